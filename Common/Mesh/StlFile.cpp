/*
 * Moves triangles between STL files and either a flat list of floats, nine per triangle, or a
 * CMesh. Binary files are handled in blocks of fixed-size records, with normals computed afresh on
 * writing and skipped on reading. Both ReadSTL functions look at the first five bytes, try the
 * text reader when they spell "solid", and otherwise, or when that yields nothing, use the binary
 * reader. The mesh versions convert block by block, so a binary file needs no complete float list
 * in between.
 */
#include "Mesh/StlFile.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/LargeBuffer.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Facet floats are copied with memcpy and the count is read straight into an int32_t, so both rely
// on this byte order.
static_assert(std::endian::native == std::endian::little, "STL records are written as the host stores them");

namespace {

// 12 bytes of normal, 36 of corners and 2 of attribute, without padding.
constexpr int kFacetBytes = 50;
constexpr int kFacetsPerBlock = 4096;

// One facet record: normal, nine corner values, zero attribute.
void PutFacet(char* rec, const float* normal, const float* corners)
{
    // Records follow each other every 50 bytes, so their floats are often not aligned for direct
    // access; memcpy works at any address.
    std::memcpy(rec, normal, 12);
    std::memcpy(rec + 12, corners, 36);
    rec[48] = 0;
    rec[49] = 0;
}

// The longest leading number of the token; 0 when there is none or it is out of float range.
float TokenToFloat(const std::string& token)
{
    // strtof sets errno on a range error but does not reset it on success, so an old ERANGE would
    // turn a good number into 0.
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(token.c_str(), &end);
    // "1.5abc" gives 1.5, while "abc" and "1e99" give 0.
    if (end == token.c_str() || errno == ERANGE) return 0.0f;
    return v;
}

// The triangle count of a binary STL stream: the file must be exactly 84 + 50 x count bytes,
// and the soup's float count must fit the int that carries it on.
bool ReadBinaryCount(std::istream& in, const char* who, int32_t* count)
{
    in.seekg(0, std::ios::end);
    const long long size = static_cast<long long>(in.tellg());
    *count = -1;
    // A shorter file leaves the count at -1, which the next test refuses.
    if (size >= 84) {
        in.seekg(80, std::ios::beg);
        in.read(reinterpret_cast<char*>(count), 4);
    }
    // The product is formed in 64 bits, so a large count cannot wrap round to a matching size. Two
    // triangles need exactly 84 + 100 = 184 bytes.
    if (!in || *count < 0 || size != 84 + 50LL * *count) {
        ReportError(who, QOR_UI_TEXT("File length error."));
        return false;
    }
    if (9LL * *count > INT_MAX) {
        ReportError(who, "Insufficient memory.");
        return false;
    }
    // The stream now stands at byte 84, the first record, and the callers read on from there
    // without seeking.
    return true;
}

}  // namespace

// The normal follows the right-hand rule over corners 0, 1, 2: (0,0,0), (1,0,0), (0,1,0) gives
// (0,0,1). Widening to double before subtracting keeps the products of large float coordinates
// from overflowing.
void StlFacetNormal(const float* c, float* n)
{
    const double ux = double(c[3]) - c[0], uy = double(c[4]) - c[1], uz = double(c[5]) - c[2];
    const double wx = double(c[6]) - c[0], wy = double(c[7]) - c[1], wz = double(c[8]) - c[2];
    const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The negated test also catches NaN. A triangle without area or with non-finite corners gets a
    // zero normal instead of a division by zero.
    if (!(len > 0) || !std::isfinite(len)) {
        n[0] = n[1] = n[2] = 0;
        return;
    }
    n[0] = float(nx / len);
    n[1] = float(ny / len);
    n[2] = float(nz / len);
}

void WriteSTLHeader(std::ostream& stream, uint32_t count)
{
    // An all-zero header also cannot begin with "solid", so ReadSTL takes the file straight to the
    // binary reader.
    const char header[80] = {};
    stream.write(header, sizeof header);
    const unsigned char le[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                 static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    stream.write(reinterpret_cast<const char*>(le), 4);
}

void WriteSTL(std::ostream& stream, const float* triangles, int n)
{
    // n counts floats, not triangles, and an incomplete last triangle is dropped: 20 floats give 2
    // triangles.
    if (n < 9 || !triangles) return;
    const size_t count = size_t(n) / 9;
    std::vector<char> block(size_t(kFacetsPerBlock) * kFacetBytes);
    for (size_t first = 0; first < count; first += kFacetsPerBlock) {
        const size_t last = std::min(count, first + kFacetsPerBlock);
        char* rec = block.data();
        for (size_t t = first; t < last; ++t, rec += kFacetBytes) {
            float normal[3];
            StlFacetNormal(triangles + 9 * t, normal);
            PutFacet(rec, normal, triangles + 9 * t);
        }
        stream.write(block.data(), std::streamsize((last - first) * kFacetBytes));
    }
}

bool SaveSTL(const wchar_t* path, const float* triangles, int n)
{
    return ReplaceFile(path, "SaveSTL", [&](std::ostream& out) {
        // This must round as WriteSTL does, since ReadBinaryCount refuses a file whose size
        // disagrees with its count. Fewer than nine floats give a bare header with count 0.
        const int count = n < 9 ? 0 : n / 9;
        WriteSTLHeader(out, uint32_t(count));
        WriteSTL(out, triangles, n);
        return true;
    });
}

bool ReadASCIISTL(const wchar_t* path, std::vector<float>* triangles)
{
    triangles->clear();
    std::ifstream in;
    if (!OpenFileStream(in, path, std::ios::in)) {
        ReportError("ReadASCIISTL", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    try {
        std::string token;
        while (in >> token) {
            // Everything but the word "vertex" and the three tokens after it is passed over,
            // including the stored normals.
            if (token != "vertex") continue;
            // An unreadable token still adds a 0, so the later coordinates keep their places.
            for (int k = 0; k < 3 && in >> token; ++k) triangles->push_back(TokenToFloat(token));
        }
    } catch (const std::bad_alloc&) {
        ReportError("ReadASCIISTL", "Insufficient memory.");
        return false;
    }
    // A file that ends inside a vertex leaves one or two stray values: 11 become 9.
    triangles->resize(triangles->size() / 3 * 3);
    return !triangles->empty();
}

bool ReadBinarySTL(const wchar_t* path, std::vector<float>* triangles)
{
    triangles->clear();
    std::ifstream in;
    if (!OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("ReadBinarySTL", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    int32_t count = -1;
    if (!ReadBinaryCount(in, "ReadBinarySTL", &count))
        return false;
    try {
        // The count has already been matched against the file size, so a damaged count cannot ask
        // for an arbitrary amount of memory.
        ResizeLarge(triangles, size_t(count) * 9);
    } catch (const std::bad_alloc&) {
        ReportError("ReadBinarySTL", "Insufficient memory.");
        return false;
    }
    std::vector<char> block(size_t(kFacetsPerBlock) * kFacetBytes);
    float* dst = triangles->data();
    for (int32_t first = 0; first < count; first += kFacetsPerBlock) {
        const int32_t n = std::min<int32_t>(kFacetsPerBlock, count - first);
        if (!in.read(block.data(), std::streamsize(n) * kFacetBytes)) {
            triangles->clear();
            ReportError("ReadBinarySTL", QOR_UI_TEXT("Failed to read: %s"), {PathText(path)});
            return false;
        }
        const char* rec = block.data();
        for (int32_t t = 0; t < n; ++t, rec += kFacetBytes, dst += 9) std::memcpy(dst, rec + 12, 36);
    }
    // A valid file with no triangles also gives false, but without a message.
    return !triangles->empty();
}

bool ReadSTL(const wchar_t* path, std::vector<float>* triangles)
{
    char head[5] = {};
    {
        // The inner scope closes this stream before a reader opens the path again.
        std::ifstream in;
        if (!OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
            ReportError("ReadSTL", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
            return false;
        }
        in.read(head, 5);
        if (in.gcount() < 5) return ReadBinarySTL(path, triangles);
    }
    if (std::memcmp(head, "solid", 5) != 0) return ReadBinarySTL(path, triangles);
    if (ReadASCIISTL(path, triangles)) return true;
    // A binary header may begin with "solid" too. The text reader then usually finds no vertex and
    // returns false without a message, so the binary reader gets its turn.
    return ReadBinarySTL(path, triangles);
}

template <class T>
bool CMesh<T>::SaveSTL(const wchar_t* path) const
{
    if (faces.empty()) return false;
    CFileReplace file;
    if (!file.Begin(path, "CMesh::SaveSTL")) return false;
    std::ostream& out = file.Stream();
    WriteSTLHeader(out, uint32_t(faces.size()));
    std::vector<char> block(size_t(kFacetsPerBlock) * kFacetBytes);
    for (size_t first = 0; first < faces.size(); first += kFacetsPerBlock) {
        const size_t last = std::min(faces.size(), first + kFacetsPerBlock);
        char* rec = block.data();
        for (size_t i = first; i < last; ++i, rec += kFacetBytes) {
            const SFace& f = faces[i];
            float corners[9];
            for (int k = 0; k < 3; ++k) {
                // The normal is computed from the corners after rounding to float, so it fits the
                // triangle that is stored, not the finer one in a double mesh.
                corners[3 * k] = float(Corner(f, k).x);
                corners[3 * k + 1] = float(Corner(f, k).y);
                corners[3 * k + 2] = float(Corner(f, k).z);
            }
            float normal[3];
            StlFacetNormal(corners, normal);
            PutFacet(rec, normal, corners);
        }
        if (!out.write(block.data(), std::streamsize((last - first) * kFacetBytes))) break;
    }
    return file.Commit();
}

namespace {

// The facet records of an open binary STL stream, read block by block into corner points.
template <class T>
struct SStlCornerSource {
    std::ifstream* in;
    std::vector<char> block;

    // A static function with a context pointer, because BuildFromCornerBlocks takes a plain
    // function; the caller keeps source and its stream alive during the build. Facet t fills
    // corners 3t to 3t + 2, so the target needs room for 3 * count points.
    static bool Read(void* context, CPt3D<T>* corners, size_t count)
    {
        auto* self = static_cast<SStlCornerSource*>(context);
        if (self->block.size() < count * kFacetBytes) self->block.resize(count * kFacetBytes);
        if (!self->in->read(self->block.data(), std::streamsize(count * kFacetBytes))) return false;
        // Starting 12 bytes in skips the first normal, and each step of 50 lands on the next
        // record's corners.
        const char* rec = self->block.data() + 12;
        for (size_t t = 0; t < count; ++t, rec += kFacetBytes) {
            float v[9];
            std::memcpy(v, rec, sizeof v);
            for (int k = 0; k < 3; ++k) corners[3 * t + size_t(k)] = CPt3D<T>(T(v[3 * k]), T(v[3 * k + 1]), T(v[3 * k + 2]));
        }
        return true;
    }
};

}  // namespace

template <class T>
bool CMesh<T>::ReadSTL(const wchar_t* path)
{
    std::ifstream in;
    if (!OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CMesh::ReadSTL", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    // The mesh is built aside and swapped in only on success, so a failed read leaves the present
    // one as it was.
    CMesh fresh;
    char head[5] = {};
    in.read(head, 5);
    if (in.gcount() == 5 && std::memcmp(head, "solid", 5) == 0) {
        // Text files go through the triangle list, as they are read token by token.
        std::vector<float> soup;
        if (ReadASCIISTL(path, &soup)) {
            std::vector<T> values(soup.begin(), soup.end());
            // Swapping with an empty vector releases the memory before the mesh is built; clear()
            // would keep the capacity.
            std::vector<float>().swap(soup);
            if (!fresh.SetMesh(values.data(), int(values.size()), nullptr)) return false;
            Swap(fresh);
            return true;
        }
    }
    // A file of under five bytes has set the fail bit, which would make the following seeks fail.
    in.clear();
    int32_t count = -1;
    if (!ReadBinaryCount(in, "CMesh::ReadSTL", &count))
        return false;
    if (count == 0) return false;
    SStlCornerSource<T> source{&in, {}};
    if (!fresh.BuildFromCornerBlocks(size_t(count), &SStlCornerSource<T>::Read, &source)) {
        // A build can also fail with the stream intact; the read message is given only when the
        // stream itself failed.
        if (!in) ReportError("CMesh::ReadSTL", QOR_UI_TEXT("Failed to read: %s"), {PathText(path)});
        return false;
    }
    Swap(fresh);
    return true;
}

// The member templates are defined in a source file, so the types that others can link against are
// instantiated here.
template bool CMesh<float>::ReadSTL(const wchar_t*);
template bool CMesh<double>::ReadSTL(const wchar_t*);
template bool CMesh<float>::SaveSTL(const wchar_t*) const;
template bool CMesh<double>::SaveSTL(const wchar_t*) const;

}  // namespace QOR
