/*
 * Measures, tests, moves and stores a region made of an outer rim and its holes. The geometry
 * members apply the polygon functions rim by rim and combine the results: areas and containment
 * treat holes as cut-outs, while bounds and perimeter simply accumulate over the rims. Save and
 * Open share one byte layout, so a change to either must be matched in the other. Save builds the
 * whole file image in memory before writing, and Open fills a separate region that is swapped in
 * only after every check has passed.
 */
#include "Geom2D/Ring2D.h"

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Poly2D.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace QOR {

namespace {

template <class T>
int RimCount(const std::vector<CPt2D<T>>& rim)
{
    return static_cast<int>(rim.size());
}

// Twice the enclosed area with the sign dropped, since rims may run either way. Callers compare
// doubled values with each other or halve once at the end.
template <class T>
double AbsArea2(const std::vector<CPt2D<T>>& rim)
{
    return std::abs(Area2(rim.data(), RimCount(rim)));
}

// The file's coordinate word of each instance.
template <class T>
using FileWord = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

// Lowest byte first, by shifts, so the bytes do not depend on the host's byte order: 0x01020304 is
// written as 04 03 02 01.
template <class U>
void PutLittle(std::vector<unsigned char>& out, U v)
{
    for (size_t k = 0; k < sizeof(U); ++k)
        out.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

// Reads sizeof(U) bytes without a bounds check; the caller guarantees they exist. Each byte is
// widened to U before the shift, because an int could not be shifted by the 32 or more bits a
// 64-bit word needs.
template <class U>
U GetLittle(const unsigned char* in)
{
    U v = 0;
    for (size_t k = 0; k < sizeof(U); ++k)
        v |= static_cast<U>(in[k]) << (8 * k);
    return v;
}

}  // namespace

template <class T>
int CRing2D<T>::CountVtx() const
{
    size_t n = orim.size();
    for (const Rim& r : irims)
        n += r.size();
    return static_cast<int>(n);
}

template <class T>
void CRing2D<T>::RemoveIRim(int i)
{
    if (i < 0)
        irims.clear();
    else if (i < CountIRim())
        irims.erase(irims.begin() + i);
}

template <class T>
void CRing2D<T>::RemoveSmallIRim(double ratio)
{
    const double outer = orim.size() >= 3 ? AbsArea2(orim) : 0.0;
    // Both sides of the test are doubled areas, so ratio applies directly. A 10 x 10 outer rim
    // gives 200; with ratio 0.01 the limit is 2, and a 1 x 1 hole (2) stays because the comparison
    // is strict. With fewer than 3 outer vertices the limit is 0 and only empty holes go.
    const double limit = outer * ratio;
    std::erase_if(irims, [limit](const Rim& r) {
        if (r.empty())
            return true;
        const double h = r.size() >= 3 ? AbsArea2(r) : 0.0;
        return limit > h;
    });
}

// Holes are subtracted in full even where they overlap or lie outside, so the result can be
// negative. A 10 x 10 rim with a 2 x 2 hole gives (200 - 8) / 2 = 96.
template <class T>
double CRing2D<T>::Area() const
{
    double a = orim.size() >= 3 ? AbsArea2(orim) : 0.0;
    for (const Rim& r : irims)
        if (r.size() >= 3)
            a -= AbsArea2(r);
    return a / 2;
}

template <class T>
CRect<T> CRing2D<T>::BoundingRect() const
{
    CRect<T> box;
    if (!orim.empty())
        box = QOR::BoundingRect(orim.data(), RimCount(orim));
    for (const Rim& r : irims) {
        if (r.empty())
            continue;
        const CRect<T> b = QOR::BoundingRect(r.data(), RimCount(r));
        // With an empty outer rim the first non-empty hole starts the box; merging with the unset
        // rectangle would wrongly pull in the origin.
        if (box == CRect<T>()) {
            box = b;
        } else {
            box.left = std::min(box.left, b.left);
            box.top = std::min(box.top, b.top);
            box.right = std::max(box.right, b.right);
            box.bottom = std::max(box.bottom, b.bottom);
        }
    }
    return box;
}

template <class T>
double CRing2D<T>::Perimeter() const
{
    double s = Length(orim.data(), RimCount(orim), true);
    for (const Rim& r : irims)
        s += Length(r.data(), RimCount(r), true);
    return s;
}

template <class T>
int CRing2D<T>::PtIn(const CPt2D<T>& p) const
{
    bool inside = false;
    if (!orim.empty()) {
        const int code = PointInPolygon(p, orim.data(), RimCount(orim));
        if (code >= 2)
            return code;
        inside = code == 1;
    }
    for (const Rim& r : irims) {
        if (r.empty())
            continue;
        const int code = PointInPolygon(p, r.data(), RimCount(r));
        if (code >= 2)
            return code;
        // Each rim around the point flips the state: inside the outer rim and one hole gives 0,
        // inside a second hole as well gives 1 again.
        if (code == 1)
            inside = !inside;
    }
    return inside ? 1 : 0;
}

template <class T>
void CRing2D<T>::Offset(const CPt2D<T>& d)
{
    for (CPt2D<T>& p : orim)
        p += d;
    for (Rim& r : irims)
        for (CPt2D<T>& p : r)
            p += d;
}

template <class T>
void CRing2D<T>::Rotate(double angle, const CPt2D<T>& centre)
{
    RotateVertices(orim.data(), orim.size(), angle, centre);
    for (Rim& r : irims)
        RotateVertices(r.data(), r.size(), angle, centre);
}

template <class T>
void CRing2D<T>::Rescale(double sx, double sy, const CPt2D<T>& centre)
{
    RescaleVertices(orim.data(), orim.size(), sx, sy, centre);
    for (Rim& r : irims)
        RescaleVertices(r.data(), r.size(), sx, sy, centre);
}

template <class T>
bool CRing2D<T>::Save(const wchar_t* path) const
{
    using Word = FileWord<T>;
    std::vector<unsigned char> bytes;
    bytes.reserve(4 + 4 * (irims.size() + 1) + 2 * sizeof(T) * static_cast<size_t>(CountVtx()));
    // The outer rim is counted even when empty, so the stored count is at least 1.
    PutLittle(bytes, static_cast<uint32_t>(CountIRim() + 1));
    PutLittle(bytes, static_cast<uint32_t>(orim.size()));
    for (const Rim& r : irims)
        PutLittle(bytes, static_cast<uint32_t>(r.size()));
    auto putRim = [&bytes](const Rim& rim) {
        for (const CPt2D<T>& p : rim) {
            // Copies the exact bit pattern, so coordinates survive a round trip unrounded.
            PutLittle(bytes, std::bit_cast<Word>(p.x));
            PutLittle(bytes, std::bit_cast<Word>(p.y));
        }
    };
    putRim(orim);
    for (const Rim& r : irims)
        putRim(r);

    return ReplaceFile(path, "CRing2D<T>::Save", [&bytes](std::ostream& out) {
        return bool(out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
    });
}

template <class T>
bool CRing2D<T>::Open(const wchar_t* path)
{
    using Word = FileWord<T>;
    std::ifstream in;
    if (!OpenFileStream(in, path, std::ios::binary)) {
        ReportError("CRing2D<T>::Open", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    in.seekg(0, std::ios::end);
    // A failed tellg yields -1, which the size < 4 test below refuses.
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    auto lengthError = [path]() {
        ReportError("CRing2D<T>::Open", QOR_UI_TEXT("File length error: %s"), {PathText(path)});
        return false;
    };
    unsigned char word[4];
    if (size < 4 || !in.read(reinterpret_cast<char*>(word), 4))
        return lengthError();
    const int32_t rims = static_cast<int32_t>(GetLittle<uint32_t>(word));
    // Counts are checked in 64 bits against the file size before anything is allocated.
    if (rims < 0 || 4 + 4 * static_cast<int64_t>(rims) > size)
        return lengthError();
    std::vector<unsigned char> countBytes(4 * static_cast<size_t>(rims));
    if (rims > 0 && !in.read(reinterpret_cast<char*>(countBytes.data()), static_cast<std::streamsize>(countBytes.size())))
        return lengthError();
    std::vector<int32_t> counts(static_cast<size_t>(rims));
    int64_t total = 0;
    for (int32_t k = 0; k < rims; ++k) {
        counts[k] = static_cast<int32_t>(GetLittle<uint32_t>(countBytes.data() + 4 * k));
        total += counts[k];
        // Checked at every step, so a negative count can neither reach resize nor be hidden by
        // larger ones in the sum.
        if (counts[k] < 0 || total > size)
            return lengthError();
    }
    // Two float rims with 7 vertices in total need 4 + 8 + 56 = 68 bytes; the double instance
    // expects 124 and refuses that file.
    const int64_t expected = 4 + 4 * static_cast<int64_t>(rims) + 2 * static_cast<int64_t>(sizeof(Word)) * total;
    if (expected != size)
        return lengthError();

    std::vector<unsigned char> data(static_cast<size_t>(size - 4 - 4 * static_cast<int64_t>(rims)));
    if (!data.empty() && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        return lengthError();
    CRing2D<T> fresh;
    const unsigned char* cursor = data.data();
    // The cursor advances across calls, so rims must be read in file order. It needs no bounds
    // check because the exact size test already matched data to the counts.
    auto readRim = [&cursor](Rim& rim, int32_t n) {
        rim.resize(static_cast<size_t>(n));
        for (CPt2D<T>& p : rim) {
            p.x = std::bit_cast<T>(GetLittle<Word>(cursor));
            p.y = std::bit_cast<T>(GetLittle<Word>(cursor + sizeof(Word)));
            cursor += 2 * sizeof(Word);
        }
    };
    if (rims > 0) {
        readRim(fresh.orim, counts[0]);
        fresh.irims.resize(static_cast<size_t>(rims - 1));
        for (int32_t k = 1; k < rims; ++k)
            readRim(fresh.irims[k - 1], counts[k]);
    }
    Swap(fresh);
    return true;
}

// Instantiates just the members defined up to here; those defined in other sources, such as
// CombineRim, are instantiated there.
template class CRing2D<float>;
template class CRing2D<double>;

}  // namespace QOR
