// Figures built from typed arrays and raw blocks, and figure parts read back as int or float.
#include <cstring>
#include <new>
#include <type_traits>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"

namespace QOR {

namespace {

// Element codes of the types the builders are instantiated for.
template <class T> constexpr int CodeOf();
// No general definition exists, so a new element type needs its own specialization here before
// ReadBuffer can be instantiated for it. The code must match the memory layout of T, because the
// arrays are copied in byte for byte.
template <> constexpr int CodeOf<unsigned char>() { return DataUInt8; }
template <> constexpr int CodeOf<int>() { return DataInt32; }
template <> constexpr int CodeOf<float>() { return DataFloat; }
template <> constexpr int CodeOf<double>() { return DataDouble; }

// When the type, the element codes and all four counts agree, the parts start at the same offsets,
// so new values can be copied over the old block. nNebCount, nDataBytes and nPassword take no part
// in the comparison.
bool SameShape(const SNebHeader& a, const SNebHeader& b)
{
    return a.nNebType == b.nNebType && a.nXType == b.nXType && a.nYType == b.nYType && a.nZType == b.nZType &&
           a.nXCount == b.nXCount && a.nYCount == b.nYCount && a.nZCount == b.nZCount &&
           a.nColorCount == b.nColorCount;
}

// Truncation toward zero; values beyond the int range saturate and NaN gives 0.
int Truncate(double v)
{
    // NaN fails every ordered comparison, so without this test it would reach the cast, which is
    // undefined for NaN and for values out of range. In the normal case 3.9 gives 3 and -3.9 gives
    // -3.
    if (v != v)
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int(v);
}

// Reads element k of a part whose element code is known only at run time. Values go through memcpy
// because a part can start at any byte: three unsigned char x values put the y part at offset 3.
template <class T>
T Convert(const unsigned char* p, int code, int k);

template <>
int Convert<int>(const unsigned char* p, int code, int k)
{
    switch (code) {
    case DataInt8: return int8_t(p[k]);
    case DataUInt8: return p[k];
    case DataInt16: { int16_t v; std::memcpy(&v, p + 2 * k, 2); return v; }
    case DataUInt16: { uint16_t v; std::memcpy(&v, p + 2 * k, 2); return v; }
    case DataInt32: case DataUInt32: { int32_t v; std::memcpy(&v, p + 4 * k, 4); return v; }
    case DataFloat: { float v; std::memcpy(&v, p + 4 * k, 4); return Truncate(v); }
    // A code without its own case is read as an 8-byte double, so the caller must first reject
    // codes outside DataInt8 to DataDouble, as OutputData does.
    default: { double v; std::memcpy(&v, p + 8 * k, 8); return Truncate(v); }
    }
}

template <>
float Convert<float>(const unsigned char* p, int code, int k)
{
    switch (code) {
    case DataInt8: return int8_t(p[k]);
    case DataUInt8: return p[k];
    case DataInt16: { int16_t v; std::memcpy(&v, p + 2 * k, 2); return v; }
    case DataUInt16: { uint16_t v; std::memcpy(&v, p + 2 * k, 2); return v; }
    case DataInt32: { int32_t v; std::memcpy(&v, p + 4 * k, 4); return float(v); }
    case DataUInt32: { uint32_t v; std::memcpy(&v, p + 4 * k, 4); return float(v); }
    case DataFloat: { float v; std::memcpy(&v, p + 4 * k, 4); return v; }
    default: { double v; std::memcpy(&v, p + 8 * k, 8); return float(v); }
    }
}

}  // namespace

// Makes figure 0 hold the given arrays, reusing its block when the shape is unchanged. A null
// array leaves its part unwritten: zeros in a new block, the previous values in a reused one.
template <class X, class Y, class Z>
bool CNebFile::ReadBuffer(ENebType type, const X* x, int nx, const Y* y, int ny, const Z* z, int nz,
                          const SColor* c, int nc)
{
    SNebHeader h;
    h.nNebType = type;
    h.nNebCount = 1;
    h.nXCount = nx;
    h.nYCount = ny;
    h.nZCount = nz;
    h.nXType = CodeOf<X>();
    h.nYType = CodeOf<Y>();
    h.nZType = CodeOf<Z>();
    h.nColorCount = nc;
    const int64_t bytes = h.CalcDataBytes();
    // nDataBytes has 32 bits, so a larger figure is refused before the document is touched.
    if (bytes > INT32_MAX)
        return false;
    h.nDataBytes = int32_t(bytes);

    // Decided before the insertion, after which figure 0 would already have the new type.
    const bool reset = NebCount() == 0 || GetNebType(0) != type;
    if (NebCount() == 0) {
        if (InsertNeb(0, h) < 0)
            return false;
    } else if (!SameShape(m_headers[0], h)) {
        // The new figure goes in first and pushes the old one to index 1. A failed insertion thus
        // leaves the old figure in place, and the count never reaches zero, which would make
        // RemoveNeb clear the document with its view settings.
        if (InsertNeb(0, h) < 0)
            return false;
        if (GetNebType(1) == type)
            m_infos[0] = m_infos[1];
        RemoveNeb(1);
    }
    if (x && nx > 0)
        std::memcpy(XPtr(0), x, size_t(XByteSize(0)));
    if (y && ny > 0)
        std::memcpy(YPtr(0), y, size_t(YByteSize(0)));
    if (z && nz > 0)
        std::memcpy(ZPtr(0), z, size_t(ZByteSize(0)));
    if (c && nc > 0)
        std::memcpy(CPtr(0), c, size_t(CByteSize(0)));
    if (reset)
        ResetSharedInfoAxis();
    return true;
}

// Block i goes to figure i or is appended; figures beyond n stay. Only an invalid header gives
// false: a figure that cannot be allocated or whose size does not fit is skipped, and the result
// is still true.
bool CNebFile::ReadBuffer(const SNebHeader* headers, const void* const* data, int n, const int64_t* blockBytes)
{
    if (n < 1 || !headers || !data)
        return true;
    bool reset = false;
    std::vector<int> drop;
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const SNebHeader& h = headers[i];
        if (!h.IsValid()) {
            ok = false;
            break;
        }
        int placed = -1;
        if (i < NebCount()) {
            if (GetNebType(i) != h.nNebType)
                reset = true;
            // nDataBytes is compared too, because the size check below reads the stored header and
            // not h.
            if (SameShape(m_headers[size_t(i)], h) && m_headers[size_t(i)].nDataBytes == h.nDataBytes) {
                placed = i;
            } else if (InsertNeb(i, h) >= 0) {
                if (GetNebType(i + 1) == h.nNebType)
                    m_infos[size_t(i)] = m_infos[size_t(i + 1)];
                RemoveNeb(i + 1);
                placed = i;
            }
        } else {
            reset = true;
            placed = InsertNeb(NebCount(), h);
        }
        if (placed < 0)
            continue;
        // The block must hold what its header promises, counted in 64 bits.
        const int64_t need = DataByteSize(placed);
        // Without blockBytes the length of a block cannot be checked, so the caller must guarantee
        // it.
        const bool present = data[i] && (!blockBytes || blockBytes[i] >= need);
        if (int64_t(m_headers[size_t(placed)].nDataBytes) == need && present) {
            if (need > 0)
                std::memcpy(m_data[size_t(placed)], data[i], size_t(need));
        } else {
            drop.push_back(placed);
        }
    }
    // Removal waits for the end of the loop so that block i keeps matching figure i, and runs
    // backwards so that no removal shifts an index still in the list.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it)
        RemoveNeb(*it);
    if (ok && reset)
        ResetSharedInfoAxis();
    return ok;
}

template <class T>
bool CNebFile::OutputData(int i, int axis, std::vector<T>* out) const
{
    out->clear();
    if (!ValidIndex(i) || axis < 0 || axis > 2)
        return false;
    const SNebHeader& h = m_headers[size_t(i)];
    const int count = axis == 0 ? h.nXCount : axis == 1 ? h.nYCount : h.nZCount;
    const int code = axis == 0 ? h.nXType : axis == 1 ? h.nYType : h.nZType;
    const unsigned char* p = axis == 0 ? XPtr(i) : axis == 1 ? YPtr(i) : ZPtr(i);
    if (count <= 0)
        return true;
    try {
        out->resize(size_t(count));
    } catch (const std::bad_alloc&) {
        ReportError("CNebFile::OutputData", "Insufficient memory.");
        return false;
    }
    if (code < DataInt8 || code > DataDouble)
        return false;
    // Floats read as floats are copied as they are: a large figure is not converted one by one.
    if (std::is_same_v<T, float> && code == DataFloat) {
        std::memcpy(out->data(), p, size_t(count) * sizeof(float));
        return true;
    }
    for (int k = 0; k < count; ++k)
        (*out)[size_t(k)] = Convert<T>(p, code, k);
    return true;
}

bool CNebFile::OutputTrueColor(int i, std::vector<SColor>* out) const
{
    out->clear();
    if (!ValidIndex(i))
        return false;
    const int count = m_headers[size_t(i)].nColorCount;
    if (count <= 0)
        return true;
    try {
        out->resize(size_t(count));
    } catch (const std::bad_alloc&) {
        ReportError("CNebFile::OutputTrueColor", "Insufficient memory.");
        return false;
    }
    // The part holds 3 bytes per colour, so this copy relies on SColor being exactly three bytes.
    std::memcpy(out->data(), CPtr(i), size_t(CByteSize(i)));
    return true;
}

// The template bodies are visible only in this source file, so other files can link only to the
// combinations listed here. A new one needs a line here and a CodeOf for each of its types.
template bool CNebFile::ReadBuffer<int, float, int>(ENebType, const int*, int, const float*, int, const int*, int,
                                                    const SColor*, int);
template bool CNebFile::ReadBuffer<int, float, unsigned char>(ENebType, const int*, int, const float*, int,
                                                              const unsigned char*, int, const SColor*, int);
template bool CNebFile::ReadBuffer<float, float, int>(ENebType, const float*, int, const float*, int, const int*,
                                                      int, const SColor*, int);
template bool CNebFile::ReadBuffer<float, float, float>(ENebType, const float*, int, const float*, int,
                                                        const float*, int, const SColor*, int);
template bool CNebFile::ReadBuffer<double, double, double>(ENebType, const double*, int, const double*, int,
                                                           const double*, int, const SColor*, int);
template bool CNebFile::OutputData<int>(int, int, std::vector<int>*) const;
template bool CNebFile::OutputData<float>(int, int, std::vector<float>*) const;

}  // namespace QOR
