// Importers: token tables, float arrays, volumes, meshes, triangle soups, point clouds and
// shape lists become figures. 3D points are stored as (x, z, y): the figure's y is vertical.
#include <algorithm>
#include <cstring>
#include <new>

#include "Figure/NebFile.h"
#include "Image/ImgHistogram.h"
#include "Mesh/TriMesh.h"
#include "Volume/PointCloudSurface.h"
#include "Volume/VolumeResize.h"

namespace QOR {

namespace {

constexpr float kFloatMax = 3.4028235e38f;

struct SKeyword { const char* word; int code; };
// The codes run from 1 so that PrimitiveCode can return 0 for a word that is not in the table. The
// same numbers go as floats into a BasicShape figure's third array, so changing one here also
// changes what the literals 1.0f and 5.0f in the importers below refer to.
const SKeyword kPrimitiveWords[] = {
    {"GL_POINTS", 1},      {"GL_LINES", 2},         {"GL_LINE_STRIP", 3},   {"GL_LINE_LOOP", 4},
    {"GL_TRIANGLES", 5},   {"GL_TRIANGLE_STRIP", 6}, {"GL_TRIANGLE_FAN", 7}, {"GL_QUADS", 8},
    {"GL_QUAD_STRIP", 9},  {"GL_POLYGON", 10},      {"QOR_CUBE", 11},       {"QOR_CYLINDER", 12},
    {"QOR_SPHERE", 13},    {"QOR_TORUS", 14},       {"QOR_LEGO", 15},
};

// The match is exact and case-sensitive. ReadShape tests the result as a condition, so 0 has to
// keep meaning "not a primitive keyword".
int PrimitiveCode(const std::string& word)
{
    for (const SKeyword& k : kPrimitiveWords)
        if (word == k.word)
            return k.code;
    return 0;
}

// The point (1, 2, 3) is stored as 1, 3, 2.
void PushXZY(std::vector<float>* v, float x, float y, float z)
{
    v->push_back(x);
    v->push_back(z);
    v->push_back(y);
}

// Exchanges y and z of every corner and corners a and b of every whole triangle.
void TurnTriangles(float* xyz, size_t triangles, int a, int b)
{
    // Exchanging y and z mirrors the shape, which reverses the winding of its triangles; swapping
    // two corners reverses it again, so front faces stay front faces. Which pair is swapped only
    // changes the corner a triangle starts from. Colours kept per corner must be swapped with the
    // same a and b.
    for (size_t t = 0; t < triangles; ++t) {
        float* tri = xyz + 9 * t;
        for (int k = 0; k < 3; ++k)
            std::swap(tri[3 * k + 1], tri[3 * k + 2]);
        for (int k = 0; k < 3; ++k)
            std::swap(tri[3 * a + k], tri[3 * b + k]);
    }
}

// Figure headers hold their counts as int32_t, so sizes are checked here before they are narrowed.
bool FitsCount(size_t n) { return n <= size_t(INT32_MAX); }

// Fixed limits may come in either order. Parameters a and b are taken by value, so a caller may
// pass the same variables as input and as lo and hi. With autoLimit the vector must not be empty,
// or lo and hi keep their inverted starting values; NaN entries fail both comparisons and are
// passed over.
void Limits(const std::vector<float>& v, bool autoLimit, float a, float b, float* lo, float* hi)
{
    if (autoLimit) {
        *lo = kFloatMax;
        *hi = -kFloatMax;
        for (float x : v) {
            *lo = std::min(*lo, x);
            *hi = std::max(*hi, x);
        }
    } else {
        *lo = std::min(a, b);
        *hi = std::max(a, b);
    }
    // The bin formulas divide by hi - lo or scale with it, so a single-valued range is widened:
    // data that is 5 throughout gets 4.5 to 5.5.
    if (*lo == *hi) {
        *lo -= 0.5f;
        *hi += 0.5f;
    }
}

}  // namespace

// Appends one figure behind the existing ones and returns its index, or -1 on failure. The element
// types stay at the header's defaults, so this serves float arrays only; ReadVolume, which mixes
// types, fills in its own header. When colors is given it must hold nc entries.
int CNebFile::AddFloatFigure(ENebType type, const std::vector<float>& x, const std::vector<float>& y,
                             const std::vector<float>& z, const SColor* colors, int nc)
{
    if (!FitsCount(x.size()) || !FitsCount(y.size()) || !FitsCount(z.size()))
        return -1;
    SNebHeader h;
    h.nNebType = type;
    h.nXCount = int32_t(x.size());
    h.nYCount = int32_t(y.size());
    h.nZCount = int32_t(z.size());
    h.nColorCount = colors ? nc : 0;
    const int i = InsertNeb(NebCount(), h);
    if (i < 0)
        return -1;
    // The block exists only once InsertNeb has succeeded, so the pointers are fetched afterwards.
    // Empty arrays are skipped because data() of an empty vector may be null, which memcpy does
    // not accept.
    if (!x.empty())
        std::memcpy(XPtr(i), x.data(), x.size() * sizeof(float));
    if (!y.empty())
        std::memcpy(YPtr(i), y.data(), y.size() * sizeof(float));
    if (!z.empty())
        std::memcpy(ZPtr(i), z.data(), z.size() * sizeof(float));
    if (colors && nc > 0)
        std::memcpy(CPtr(i), colors, size_t(nc) * sizeof(SColor));
    return i;
}

// Adds to the document without clearing it and leaves the new figure selected and named. Unless
// keepBits is set, x is passed through ClearLowMantissa in place, so the caller's own vector is
// what changes.
bool CNebFile::AppendFloatFigure(ENebType type, std::vector<float>& x, const std::vector<float>& y,
                                 const std::vector<float>& z, const std::vector<SColor>& colors,
                                 const std::string& name, bool keepBits)
{
    if (x.empty() || !FitsCount(colors.size()))
        return false;
    if (!keepBits)
        ClearLowMantissa(x.data(), x.size());
    const int i = AddFloatFigure(type, x, y, z, colors.empty() ? nullptr : colors.data(), int(colors.size()));
    if (i < 0)
        return false;
    SetSel(i);
    SetNebName(i, name);
    return true;
}

// Replaces the document with one shape figure. Entry k of offsets is the place in x where
// primitive k starts, counted in floats and encoded by IndexToFloat; entry k of codes is its
// primitive code. After a primitive of three points the next one starts at 9, not 3. The old
// figures are cleared before the new one is added.
bool CNebFile::ReadBasicShape(const std::vector<float>& x, const std::vector<float>& offsets,
                              const std::vector<float>& codes, const SColor* colors, int nc)
{
    Clear(true);
    if (AddFloatFigure(NebBasicShape, x, offsets, codes, colors, nc) < 0)
        return false;
    ResetSharedInfoAxis();
    return true;
}

// Pools the tokens of every row into one list, whatever the row lengths, and plots the share of
// values per bin in percent. A bin count below 1 is taken as 1.
bool CNebFile::ReadHisto1V(const CToken& t, int bins, float lo, float hi, bool autoLimit)
{
    const int n = std::max(bins, 1);
    std::vector<float> values;
    for (int row = 0; row < t.LineCount(); ++row)
        for (int k = 0; k < t.TokenCount(row); ++k)
            values.push_back(t.ToFloat(row, k));
    if (values.empty() || !FitsCount(values.size()))
        return false;
    Limits(values, autoLimit, lo, hi, &lo, &hi);
    std::vector<int> counts(size_t(n), 0);
    // The histogram routine works on images, so the list is handed over as an image one row high.
    ImgHistogram<float>(values.data(), int(values.size()), 1, CRect<int>(0, 0, int(values.size()), 1), lo, hi,
                        counts.data(), n);
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Bars sit at bin centres: with limits 0 to 10 and 5 bins, the first is at 1 and the last
        // at 9.
        x[size_t(k)] = (float(k) + 0.5f) * (hi - lo) / float(n) + lo;
        // The divisor is the number of values read, so 3 hits among 12 values give 25.
        y[size_t(k)] = float(counts[size_t(k)]) * 100.0f / float(values.size());
    }
    Clear(true);
    if (AddFloatFigure(NebBar2D, x, y, {}, nullptr, 0) < 0)
        return false;
    ResetSharedInfoAxis();
    return true;
}

bool CNebFile::ReadHisto2V(const CToken& t, int nx, float xlo, float xhi, int ny, float ylo, float yhi,
                           bool autoLimit)
{
    nx = std::max(nx, 1);
    ny = std::max(ny, 1);
    // The product is formed in 64 bits, so it cannot overflow before the test, and an oversized
    // grid is refused before the counts are allocated.
    if (int64_t(nx) * ny > (int64_t(1) << 28))
        return false;
    std::vector<float> xs, ys;
    for (int row = 0; row < t.LineCount(); ++row) {
        // A row needs both values to form a pair; shorter rows are skipped, which keeps xs and ys
        // the same length.
        if (t.TokenCount(row) < 2)
            continue;
        xs.push_back(t.ToFloat(row, 0));
        ys.push_back(t.ToFloat(row, 1));
    }
    if (xs.empty())
        return false;
    Limits(xs, autoLimit, xlo, xhi, &xlo, &xhi);
    Limits(ys, autoLimit, ylo, yhi, &ylo, &yhi);
    std::vector<int> counts(size_t(nx) * size_t(ny), 0);
    // Values outside the limits are counted in the edge bins. With limits 0 to 10 and 5 bins, 7
    // gives 3.5 and lands in bin 3, while 10 gives 5 and is held at bin 4. The negated test also
    // sends NaN to bin 0 before it could reach the conversion to int, which is undefined for it.
    auto bin = [](float v, float lo, float hi, int n) {
        const float f = float(n) / (hi - lo) * (v - lo);
        if (!(f >= 0))
            return 0;
        return f >= float(n - 1) ? n - 1 : int(f);
    };
    for (size_t k = 0; k < xs.size(); ++k)
        ++counts[size_t(bin(ys[k], ylo, yhi, ny)) * size_t(nx) + size_t(bin(xs[k], xlo, xhi, nx))];
    std::vector<float> x, y, z;
    for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
            const int c = counts[size_t(iy) * size_t(nx) + size_t(ix)];
            // Empty cells get no bar, so the figure holds as many bars as there are occupied cells
            // rather than nx * ny.
            if (c == 0)
                continue;
            x.push_back((float(ix) + 0.5f) * (xhi - xlo) / float(nx) + xlo);
            // The percentage goes into y, the vertical axis; the second data column supplies z.
            y.push_back(float(c) * 100.0f / float(xs.size()));
            z.push_back((float(iy) + 0.5f) * (yhi - ylo) / float(ny) + ylo);
        }
    Clear(true);
    if (AddFloatFigure(NebBar3D, x, y, z, nullptr, 0) < 0)
        return false;
    ResetSharedInfoAxis();
    return true;
}

// Only y is required. A null x or z leaves that array empty, and the figure then stores a count of
// 0 for it.
bool CNebFile::ReadCurve(const float* x, const float* y, const float* z, int n, bool append)
{
    if (!y || n <= 0)
        return false;
    if (!append)
        Clear(true);
    std::vector<float> xs, ys(y, y + n), zs;
    if (x)
        xs.assign(x, x + n);
    if (z)
        zs.assign(z, z + n);
    if (AddFloatFigure(NebCurve, xs, ys, zs, nullptr, 0) < 0)
        return false;
    // The shared axes are reset only when this curve is the sole figure, so appending to a
    // document keeps the axes it already has.
    if (NebCount() == 1)
        ResetSharedInfoAxis();
    return true;
}

// The heights are copied in the order given, nx * ny of them, while x and z hold just the grid
// positions 0 to nx - 1 and 0 to ny - 1.
bool CNebFile::ReadHMap(const float* heights, int nx, int ny)
{
    if (!heights || nx <= 0 || ny <= 0 || int64_t(nx) * ny > INT32_MAX)
        return false;
    std::vector<float> x(static_cast<size_t>(nx)), y(heights, heights + size_t(nx) * size_t(ny)), z(static_cast<size_t>(ny));
    for (int k = 0; k < nx; ++k)
        x[size_t(k)] = float(k);
    for (int k = 0; k < ny; ++k)
        z[size_t(k)] = float(k);
    Clear(true);
    if (AddFloatFigure(NebHeightMap, x, y, z, nullptr, 0) < 0)
        return false;
    ResetSharedInfoAxis();
    return true;
}

bool CNebFile::ReadVolume(const unsigned char* voxels, int nx, int ny, int nz, float sx, float sy, float sz)
{
    if (!voxels || nx <= 0 || ny <= 0 || nz <= 0)
        return false;
    // Gives the largest power of two not above n: 100 becomes 64, and 64 stays 64. Comparing with
    // n / 2 keeps p from being doubled past n.
    auto pow2 = [](int n) {
        int p = 1;
        while (p <= n / 2)
            p *= 2;
        return p;
    };
    const int px = pow2(nx), py = pow2(ny), pz = pow2(nz);
    const int64_t count = int64_t(px) * py * pz;
    if (count > INT32_MAX)
        return false;
    // A volume uses the three arrays for different things: x holds three int32 grid sizes, y three
    // float spacings and z one byte per voxel. The types must be set before InsertNeb, which is
    // given nothing but this header to lay out the block from.
    SNebHeader h;
    h.nNebType = NebVolume;
    h.nXCount = 3;
    h.nXType = DataInt32;
    h.nYCount = 3;
    h.nYType = DataFloat;
    h.nZCount = int32_t(count);
    h.nZType = DataUInt8;
    Clear(true);
    if (InsertNeb(0, h) < 0)
        return false;
    const int32_t sizes[3] = {px, py, pz};
    // The spacing grows as the grid shrinks, so the physical extent is kept: 100 voxels of size 1
    // resampled to 64 get a spacing of 1.5625, and 64 * 1.5625 is 100 again.
    const float spacing[3] = {float(nx) * sx / float(px), float(ny) * sy / float(py), float(nz) * sz / float(pz)};
    std::memcpy(XPtr(0), sizes, sizeof sizes);
    std::memcpy(YPtr(0), spacing, sizeof spacing);
    // A grid that already has power-of-two sides is copied unchanged; otherwise the full source
    // box is resampled onto the full target box.
    if (px == nx && py == ny && pz == nz)
        std::memcpy(ZPtr(0), voxels, size_t(count));
    else
        ImgResize3D<unsigned char>(voxels, nx, ny, nz, CCube<int>(0, 0, 0, nx, ny, nz), ZPtr(0), px, py, pz,
                                   CCube<int>(0, 0, 0, px, py, pz), 0);
    ResetSharedInfoAxis();
    return true;
}

bool CNebFile::ReadMesh(const CMesh<float>& mesh, float scale, bool append, bool resetView)
{
    // The corners go straight into the new figure's block, turned as TurnTriangles(.., 0, 1)
    // turns a triangle list (x, z, y per corner, the first two corners swapped): a mesh of a
    // million faces is not copied into a list first.
    const size_t triangles = mesh.faces.size();
    if (triangles == 0)
        return false;
    if (!append)
        Clear(resetView);
    // Nine floats per triangle have to fit the header's int32_t count, which allows 238609294
    // triangles.
    if (!FitsCount(9 * triangles))
        return false;
    const bool withColors = mesh.HasColor();
    SNebHeader h;
    h.nNebType = NebBasicShape;
    h.nXCount = int32_t(9 * triangles);
    h.nYCount = 1;
    h.nZCount = 1;
    h.nColorCount = withColors ? int32_t(3 * triangles) : 0;
    const int i = InsertNeb(NebCount(), h);
    if (i < 0)
        return false;
    unsigned char* x = XPtr(i);
    unsigned char* colors = withColors ? CPtr(i) : nullptr;
    static constexpr int kTurned[3] = {1, 0, 2};
    for (size_t t = 0; t < triangles; ++t) {
        const CMesh<float>::SFace& f = mesh.faces[t];
        float corners[9];
        for (int k = 0; k < 3; ++k) {
            const CPt3D<float>& p = mesh.Corner(f, kTurned[k]);
            corners[3 * k] = p.x;
            corners[3 * k + 1] = p.z;
            corners[3 * k + 2] = p.y;
        }
        if (scale != 1.0f)
            for (float& v : corners)
                v *= scale;
        // XPtr yields bytes, so triangle t starts at 36 * t: nine floats of four bytes.
        std::memcpy(x + 36 * t, corners, sizeof corners);
        // Colours are read through the same kTurned order as the corners, so a colour stays with
        // its vertex.
        if (colors)
            for (int k = 0; k < 3; ++k)
                std::memcpy(colors + sizeof(SColor) * (3 * t + size_t(k)), &mesh.vertices[f.vtx[kTurned[k]]].color,
                            sizeof(SColor));
    }
    // The whole mesh is a single primitive: it starts at float 0 and has code 5, GL_TRIANGLES.
    const float offset = IndexToFloat(0), code = 5.0f;
    std::memcpy(YPtr(i), &offset, sizeof offset);
    std::memcpy(ZPtr(i), &code, sizeof code);
    if (NebCount() == 1 && resetView)
        ResetSharedInfoAxis();
    return true;
}

// Here n counts floats, not points, and colors, when given, must hold n / 3 entries: 18 floats are
// two triangles with six colours. The caller's colour array is reordered in place to follow the
// corner swap made by TurnTriangles.
bool CNebFile::ReadTri(const float* xyz, int n, SColor* colors)
{
    if (!xyz || n <= 0)
        return false;
    const size_t triangles = size_t(n) / 9;
    std::vector<float> x(size_t(n), 0.0f);
    std::memcpy(x.data(), xyz, triangles * 9 * sizeof(float));
    TurnTriangles(x.data(), triangles, 0, 2);
    if (colors)
        for (size_t t = 0; t < triangles; ++t)
            std::swap(colors[3 * t], colors[3 * t + 2]);
    return ReadBasicShape(x, {IndexToFloat(0)}, {5.0f}, colors, n / 3);
}

// Builds the point cloud figure first and then tries to add a surface in front of it. The import
// counts as successful with the cloud alone when no surface comes out.
bool CNebFile::ReadPtc(const CToken& t, int neighbours, float strength, bool withNormals)
{
    std::vector<CPt3D<float>> points, normals;
    const int need = withNormals ? 6 : 3;
    for (int row = 0; row < t.LineCount(); ++row) {
        // Rows too short for a point, or for a point with its normal, are skipped whole, so points
        // and normals keep matching indices.
        if (t.TokenCount(row) < need)
            continue;
        points.emplace_back(t.ToFloat(row, 0), t.ToFloat(row, 1), t.ToFloat(row, 2));
        if (withNormals) {
            CPt3D<float> nv(t.ToFloat(row, 3), t.ToFloat(row, 4), t.ToFloat(row, 5));
            normals.push_back(nv.Normalize());
        }
    }
    if (points.empty() || !FitsCount(points.size() * 3))
        return false;
    std::vector<float> cloud;
    cloud.reserve(points.size() * 3);
    for (const CPt3D<float>& p : points)
        PushXZY(&cloud, p.x, p.y, p.z);
    Clear(true);
    const int pc = AddFloatFigure(NebBasicShape, cloud, {IndexToFloat(0)}, {1.0f}, nullptr, 0);
    if (pc < 0)
        return false;
    m_infos[size_t(pc)].name = "Point cloud";

    std::vector<float> surface;
    // The surface is computed from the points in their original axis order and turned afterwards,
    // so points and normals go in unswapped.
    const int floats = withNormals ? PtcToSurf(points.data(), normals.data(), int(points.size()), neighbours, strength,
                                               &surface)
                                   : PtcToSurf(points.data(), int(points.size()), neighbours, strength, &surface);
    if (floats <= 0 || surface.size() < 9)
        return true;
    // This has to happen before the insertion below: pc is the cloud's index only until the
    // surface takes index 0 and moves the cloud to 1.
    m_infos[size_t(pc)].bShowEdge = false;
    // Drops a trailing partial triangle, for example 20 floats become 18, so that TurnTriangles
    // covers the whole array.
    surface.resize(surface.size() / 9 * 9);
    TurnTriangles(surface.data(), surface.size() / 9, 0, 2);
    // Inserted in front of the point cloud.
    SNebHeader h;
    h.nNebType = NebBasicShape;
    h.nXCount = int32_t(surface.size());
    h.nYCount = 1;
    h.nZCount = 1;
    if (!FitsCount(surface.size()) || InsertNeb(0, h) < 0)
        return true;
    std::memcpy(XPtr(0), surface.data(), surface.size() * sizeof(float));
    const float offset = IndexToFloat(0), code = 5.0f;
    std::memcpy(YPtr(0), &offset, 4);
    std::memcpy(ZPtr(0), &code, 4);
    m_infos[0].name = "Surface";
    m_infos[0].bShowEdge = false;
    m_infos[0].nSurfColorTable = 11;
    ResetSharedInfoAxis();
    // Set after ResetSharedInfoAxis, so these values hold whatever the reset does.
    m_shared.bFixedAspect = true;
    m_shared.bLighting = true;
    m_sel = 0;
    SetSel(0);
    return true;
}

// Reads the rows as a small state machine. A keyword row selects what the rows after it mean, and
// data rows before the first keyword are ignored. Vertices collect in one shape figure and texts
// in a second one; the document is cleared only after the whole input has been read and its sizes
// checked.
bool CNebFile::ReadShape(const CToken& t)
{
    enum { None, Vertex, Text } mode = None;
    std::vector<float> x, offsets, codes, text, pos, dir;
    std::vector<SColor> colors;
    SColor current(0, 0, 0);
    bool anyRGB = false;
    // Colours are filled in late: vertices added since the last call receive the current colour.
    // It must therefore run before current changes. With 4 vertices, then RGB 255 0 0, then 3
    // more, the first 4 become black and the last 3 red.
    auto fillColors = [&]() { colors.resize(x.size() / 3, current); };
    for (int row = 0; row < t.LineCount(); ++row) {
        if (t.TokenCount(row) == 0)
            continue;
        const std::string key = t.GetToken(row, 0);
        if (key == "RGB") {
            fillColors();
            anyRGB = true;
            current = SColor(static_cast<unsigned char>(t.ToInt(row, 1)), static_cast<unsigned char>(t.ToInt(row, 2)),
                             static_cast<unsigned char>(t.ToInt(row, 3)));
        } else if (const int code = PrimitiveCode(key)) {
            // The primitive starts where the vertex list now ends, in floats. The clamp only keeps
            // the cast to int in range; a list that long is rejected by FitsCount further down.
            offsets.push_back(IndexToFloat(int(std::min(x.size(), size_t(INT32_MAX)))));
            codes.push_back(float(code));
            mode = Vertex;
        } else if (key == "QOR_TEXT") {
            mode = Text;
        } else if (mode == Vertex) {
            PushXZY(&x, t.ToFloat(row, 0), t.ToFloat(row, 1), t.ToFloat(row, 2));
        } else if (mode == Text) {
            // Characters are stored as one float each, with a 0 closing the string so that several
            // texts can share the array. Going through signed char makes bytes above 127 negative:
            // 0xE9 is stored as -23.
            for (char c : t.GetTokens(row))
                text.push_back(float(static_cast<signed char>(c)));
            text.push_back(0.0f);
            PushXZY(&pos, t.ToFloat(row + 1, 0), t.ToFloat(row + 1, 1), t.ToFloat(row + 1, 2));
            PushXZY(&dir, -t.ToFloat(row + 2, 0), -t.ToFloat(row + 2, 1), -t.ToFloat(row + 2, 2));
            // A text takes three rows: the string, its position and its direction, which is stored
            // negated. The two extra rows are skipped here so that they are not read as further
            // strings; the mode stays Text, so another text may follow without a new keyword.
            row += 2;
        }
    }
    // Colours the vertices that came after the last RGB row. Without an RGB row the list stays
    // empty and the figure is added without colours.
    if (anyRGB)
        fillColors();
    if (!FitsCount(x.size()) || !FitsCount(text.size()))
        return false;
    bool built = false;
    if (!x.empty() && !offsets.empty()) {
        Clear(true);
        if (AddFloatFigure(NebBasicShape, x, offsets, codes, anyRGB ? colors.data() : nullptr,
                           int(colors.size())) < 0)
            return false;
        built = true;
    }
    if (!text.empty() && !pos.empty()) {
        // Clears only when no shape was added above; otherwise the text is appended behind that
        // shape.
        if (!built)
            Clear(true);
        if (AddFloatFigure(NebText3D, text, pos, dir, nullptr, 0) < 0)
            return false;
        built = true;
    }
    if (!built)
        return false;
    ResetSharedInfoAxis();
    return true;
}

}  // namespace QOR
