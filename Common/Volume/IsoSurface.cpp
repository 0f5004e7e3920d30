#include "Volume/IsoSurface.h"

#include "Foundation/Parallel.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/Simd.h"
#include "Foundation/SmallFunctions.h"
#include "Image/PixelCast.h"
#include "Image/Region.h"
#include "Mesh/Geom3D.h"
#include "Volume/VolumeFilter.h"
#include "Volume/VolumeReference.h"
#include "Volume/VolumeResize.h"
#include "Volume/VolumeSupport.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace QOR {

namespace {

// Plain char voxels are signed 8-bit values on every platform.
template <class T>
using SValue = std::conditional_t<std::is_same_v<T, char>, signed char, T>;

template <class V>
constexpr V Missing()
{
    return std::numeric_limits<V>::max();
}

// Below every level: the value of the two voxel layers that surround the region.
template <class V>
constexpr V Pad()
{
    return std::numeric_limits<V>::lowest();
}

// The crossing of the level on the edge (a, b), computed from the end that comes first in the
// z, y, x order, so both tetrahedra sharing the edge get the same point.
[[gnu::always_inline]] inline CPt3D<float> Crossing(const CPt3D<float>* p, const float* v, float level, int a, int b)
{
    if (p[b] < p[a])
        std::swap(a, b);
    float t = (level - v[a]) / (v[b] - v[a]);
    if (!(t >= 0.01f))  // also when the float values of the two ends coincide
        t = 0.01f;
    if (t > 0.99f)
        t = 0.99f;
    return CPt3D<float>(p[a].x + (p[b].x - p[a].x) * t, p[a].y + (p[b].y - p[a].y) * t,
                        p[a].z + (p[b].z - p[a].z) * t);
}

void AppendTriangle(std::vector<float>* out, const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c)
{
    const float xyz[9] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    out->insert(out->end(), xyz, xyz + 9);
}

// The same into room already made: *cursor advances by nine floats.
[[gnu::always_inline]] inline void AppendTriangle(float** cursor, const CPt3D<float>& a, const CPt3D<float>& b,
                                                  const CPt3D<float>& c)
{
    float* o = *cursor;
    o[0] = a.x, o[1] = a.y, o[2] = a.z, o[3] = b.x, o[4] = b.y, o[5] = b.z, o[6] = c.x, o[7] = c.y, o[8] = c.z;
    *cursor = o + 9;
}

// The triangles of a tetrahedron whose corners are all present, k (1 ... 14) telling which are
// inside (bit i: corner i). orientation (may be null): per pattern k, whether the tetrahedron is
// positively oriented after the first swaps below (see TetraOrientations); null: computed.
template <class V, class Out>
bool TetraOfSides(const CPt3D<float>* corners, const V* values, int k, V level, Out out,
                  const signed char* orientation)
{
    CPt3D<float> p[4];
    float v[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = corners[i];
        v[i] = float(values[i]);
    }
    const float lf = float(level);
    const auto swapCorners = [&](int a, int b) {
        std::swap(p[a], p[b]);
        std::swap(v[a], v[b]);
    };
    try {
        const int count = ((k & 1) + ((k >> 1) & 1) + ((k >> 2) & 1) + ((k >> 3) & 1));
        if (count == 1 || count == 3) {
            // The lone corner: the only inside one (count 1) or the only outside one (count 3).
            const int lonely = count == 1 ? k : (~k & 15);
            const int lone = lonely == 1 ? 0 : lonely == 2 ? 1 : lonely == 4 ? 2 : 3;
            const bool inside = count == 1;
            if (lone != 0)
                swapCorners(0, lone);
            const bool positive = orientation ? orientation[k] > 0 : Volume(p[0], p[1], p[2], p[3]) > 0;
            if (inside != positive)
                swapCorners(1, 3);
            AppendTriangle(out, Crossing(p, v, lf, 0, 1), Crossing(p, v, lf, 0, 2), Crossing(p, v, lf, 0, 3));
            return true;
        }
        bool pairInside = true;
        switch (k) {
        case 3:
            break;
        case 5:
            swapCorners(1, 2);
            break;
        case 6:
            swapCorners(1, 3);
            pairInside = false;
            break;
        case 9:
            swapCorners(1, 3);
            break;
        case 10:
            swapCorners(1, 2);
            pairInside = false;
            break;
        default:  // 12
            pairInside = false;
            break;
        }
        const bool positive = orientation ? orientation[k] > 0 : Volume(p[0], p[1], p[2], p[3]) > 0;
        if (pairInside != positive)
            swapCorners(2, 3);
        const CPt3D<float> c02 = Crossing(p, v, lf, 0, 2), c13 = Crossing(p, v, lf, 1, 3);
        AppendTriangle(out, c02, c13, Crossing(p, v, lf, 1, 2));
        AppendTriangle(out, c13, c02, Crossing(p, v, lf, 0, 3));
        return true;
    } catch (const std::bad_alloc&) {
        ReportError("TriInTetra", "Insufficient memory.");
        return false;
    }
}

// The triangles of a tetrahedron: nothing for a missing corner or all corners on one side.
template <class V, class Out>
bool Tetra(const CPt3D<float>* corners, const V* values, V level, Out out, const signed char* orientation = nullptr)
{
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (values[i] == Missing<V>())
            return true;
        if (values[i] >= level)
            k |= 1 << i;
    }
    if (k == 0 || k == 15)
        return true;
    return TetraOfSides(corners, values, k, level, out, orientation);
}

// Asks the kernel to back a large output with huge pages where it gives them on request
// (Linux): writing it then takes far fewer page faults, which on a virtual machine cost more
// than the writing from a few megabytes on. Only a hint.
void AdviseHugePages(const void* p, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (bytes < 2 * kHuge)
        return;
    const uintptr_t first = (uintptr_t(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t last = (uintptr_t(p) + bytes) & ~(kHuge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

// Tetra's orientation per pattern k = 1 ... 14 for these corners: the sign of the volume after
// its first swaps (the lone corner to 0; or the inside pair to 0 and 1 ... as in Tetra). The
// volume's sign does not change when the corners move by whole voxels while their coordinates
// stay below 2^21 (their differences and products are then exact), so one cell's table holds
// for all cells.
void TetraOrientations(const CPt3D<float>* corners, signed char* out)
{
    for (int k = 1; k < 15; ++k) {
        CPt3D<float> p[4] = {corners[0], corners[1], corners[2], corners[3]};
        const int count = ((k & 1) + ((k >> 1) & 1) + ((k >> 2) & 1) + ((k >> 3) & 1));
        if (count == 1 || count == 3) {
            const int lonely = count == 1 ? k : (~k & 15);
            const int lone = lonely == 1 ? 0 : lonely == 2 ? 1 : lonely == 4 ? 2 : 3;
            if (lone != 0)
                std::swap(p[0], p[lone]);
        } else if (k == 5 || k == 10) {
            std::swap(p[1], p[2]);
        } else if (k == 6 || k == 9) {
            std::swap(p[1], p[3]);
        }
        out[k] = Volume(p[0], p[1], p[2], p[3]) > 0 ? 1 : 0;
    }
    out[0] = out[15] = 0;
}

// The level form over the clipped, non-empty region r, coordinates relative to origin. Throws
// std::bad_alloc when its working memory cannot be had; false when appending triangles failed.
template <class V>
bool IsoLevelReference(const V* src, int w, int h, const CCube<int>& r, V level, const CPt3D<int>& origin,
                       std::vector<float>* out)
{
    // The padded region: two pad layers on every side.
    const int px0 = r.x0 - 2, py0 = r.y0 - 2, pz0 = r.z0 - 2, pz1 = r.z1 + 2;
    const int pw = r.Width() + 4, ph = r.Height() + 4;
    const size_t sliceSize = size_t(pw) * size_t(ph);
    // Padded voxel slices z, z + 1, z + 2 in a ring (slot (z - pz0) % 3).
    std::vector<V> slices(3 * sliceSize);
    // Block means of three block layers in rotating planes; cell (c, row) stands for the centre
    // (px0 + c - 0.5, py0 + row - 0.5); the outermost cells stay missing.
    const int cw = pw + 1, ch = ph + 1;
    const size_t planeSize = size_t(cw) * size_t(ch);
    std::vector<V> planes(3 * planeSize, Missing<V>());
    V* prev = planes.data();
    V* cur = prev + planeSize;
    V* free = cur + planeSize;

    int nextSlice = pz0;
    const auto slice = [&](int z) { return slices.data() + size_t((z - pz0) % 3) * sliceSize; };
    const auto load = [&](int z) {
        V* s = slice(z);
        std::fill(s, s + sliceSize, Pad<V>());
        if (z >= r.z0 && z < r.z1)
            for (int y = r.y0; y < r.y1; ++y) {
                const V* row = src + VoxelOffset(w, h, r.x0, y, z);
                std::copy(row, row + r.Width(), s + size_t(y - py0) * pw + 2);
            }
    };
    const auto blockMean = [](const V* a, const V* b, size_t i, int pw) {
        const V c[8] = {a[i], a[i + 1], a[i + pw], a[i + pw + 1], b[i], b[i + 1], b[i + pw], b[i + pw + 1]};
        double sum = 0;
        int n = 0;
        for (V v : c)
            if (v != Missing<V>()) {
                sum += double(v);
                ++n;
            }
        return n == 0 ? Missing<V>() : StorePixel<V>(sum / double(n));
    };

    const float ox = float(origin.x), oy = float(origin.y), oz = float(origin.z);
    for (int e = pz0 - 1; e <= pz1 - 2; ++e) {
        V* recycled = prev;
        prev = cur;
        cur = free;
        free = recycled;
        while (nextSlice <= std::min(e + 2, pz1 - 1))
            load(nextSlice++);
        if (e + 2 < pz1) {
            const V* a = slice(e + 1);
            const V* b = slice(e + 2);
            for (int ly = 0; ly + 1 < ph; ++ly)
                for (int lx = 0; lx + 1 < pw; ++lx)
                    free[size_t(ly + 1) * cw + size_t(lx + 1)] = blockMean(a, b, size_t(ly) * pw + size_t(lx), pw);
        } else {
            std::fill(free, free + planeSize, Missing<V>());
        }
        if (e < pz0)
            continue;
        const V* s0 = slice(e);
        const V* s1 = slice(e + 1);
        const float Z = float(e) - oz;
        for (int ly = 0; ly + 1 < ph; ++ly) {
            const float Y = float(py0 + ly) - oy;
            for (int lx = 0; lx + 1 < pw; ++lx) {
                const size_t i = size_t(ly) * pw + size_t(lx);
                const size_t c = size_t(ly + 1) * cw + size_t(lx + 1);
                // Voxels (X,Y,Z) (X,Y+1,Z) (X,Y+1,Z+1) (X,Y,Z+1) (X+1,Y,Z) (X+1,Y,Z+1) (X+1,Y+1,Z);
                // centres: shared P1, then P0 of the x, y and z faces.
                const V vox[7] = {s0[i], s0[i + pw], s1[i + pw], s1[i], s0[i + 1], s1[i + 1], s0[i + pw + 1]};
                const V ctr[4] = {cur[c], cur[c - 1], cur[c - cw], prev[c]};
                // Nothing crosses where every corner is present and on one side.
                bool present = true, anyIn = false, anyOut = false;
                for (V v : vox) {
                    present &= v != Missing<V>();
                    (v >= level ? anyIn : anyOut) = true;
                }
                for (V v : ctr) {
                    present &= v != Missing<V>();
                    (v >= level ? anyIn : anyOut) = true;
                }
                if (present && !(anyIn && anyOut))
                    continue;
                const float X = float(px0 + lx) - ox;
                const CPt3D<float> pv[7] = {{X, Y, Z},         {X, Y + 1, Z},         {X, Y + 1, Z + 1}, {X, Y, Z + 1},
                                            {X + 1, Y, Z},     {X + 1, Y, Z + 1},     {X + 1, Y + 1, Z}};
                const CPt3D<float> p1(X + 0.5f, Y + 0.5f, Z + 0.5f);
                const CPt3D<float> p0[3] = {
                    {X - 0.5f, Y + 0.5f, Z + 0.5f}, {X + 0.5f, Y - 0.5f, Z + 0.5f}, {X + 0.5f, Y + 0.5f, Z - 0.5f}};
                // The four edges of each face as voxel index pairs (P2, P3), in emission order.
                static const int kEdges[3][4][2] = {{{0, 1}, {2, 1}, {2, 3}, {0, 3}},
                                                    {{0, 4}, {5, 4}, {5, 3}, {0, 3}},
                                                    {{0, 4}, {6, 4}, {6, 1}, {0, 1}}};
                for (int f = 0; f < 3; ++f)
                    for (int k = 0; k < 4; ++k) {
                        const int a = kEdges[f][k][0], b = kEdges[f][k][1];
                        const CPt3D<float> corners[4] = {p0[f], p1, pv[a], pv[b]};
                        const V values[4] = {ctr[f + 1], ctr[0], vox[a], vox[b]};
                        if (!Tetra(corners, values, level, out))
                            return false;
                    }
            }
        }
    }
    return true;
}

// ---- The fast level form ---------------------------------------------------------------------
//
// The same cells in the same order as IsoLevelReference, with three changes that leave every
// triangle as it was: block means of small integer voxels in integer arithmetic (exact: the
// truncated quotient of a small integer sum by 8 or by the count), a vectorised pass per row
// that marks the cells with a crossing or a missing corner (only those reach the tetrahedra),
// and slabs of z cells on several threads, their triangles joined in z order.

// The block means of slices a and b for the cells of plane rows [1, ph), columns [1, pw).
template <class V>
inline void IsoBlockMeansBody(const V* a, const V* b, int pw, int ph, V* plane)
{
    const int cw = pw + 1;
    for (int ly = 0; ly + 1 < ph; ++ly) {
        V* out = plane + size_t(ly + 1) * size_t(cw) + 1;
        const V* a0 = a + size_t(ly) * size_t(pw);
        const V* a1 = a0 + pw;
        const V* b0 = b + size_t(ly) * size_t(pw);
        const V* b1 = b0 + pw;
        if constexpr (std::is_integral_v<V> && sizeof(V) <= 2) {
            int missing = 0;
            for (int lx = 0; lx + 1 < pw; ++lx) {
                const int sum = int(a0[lx]) + int(a0[lx + 1]) + int(a1[lx]) + int(a1[lx + 1]) + int(b0[lx]) +
                                int(b0[lx + 1]) + int(b1[lx]) + int(b1[lx + 1]);
                missing |= int(a0[lx] == Missing<V>()) | int(a0[lx + 1] == Missing<V>()) |
                           int(a1[lx] == Missing<V>()) | int(a1[lx + 1] == Missing<V>()) |
                           int(b0[lx] == Missing<V>()) | int(b0[lx + 1] == Missing<V>()) |
                           int(b1[lx] == Missing<V>()) | int(b1[lx + 1] == Missing<V>());
                out[lx] = V(sum / 8);
            }
            if (missing == 0)
                continue;
            for (int lx = 0; lx + 1 < pw; ++lx) {
                const V c[8] = {a0[lx], a0[lx + 1], a1[lx], a1[lx + 1], b0[lx], b0[lx + 1], b1[lx], b1[lx + 1]};
                int sum = 0, n = 0;
                for (V v : c)
                    if (v != Missing<V>()) {
                        sum += int(v);
                        ++n;
                    }
                if (n < 8)
                    out[lx] = n == 0 ? Missing<V>() : V(sum / n);
            }
        } else {
            for (int lx = 0; lx + 1 < pw; ++lx) {
                const V c[8] = {a0[lx], a0[lx + 1], a1[lx], a1[lx + 1], b0[lx], b0[lx + 1], b1[lx], b1[lx + 1]};
                double sum = 0;
                int n = 0;
                for (V v : c)
                    if (v != Missing<V>()) {
                        sum += double(v);
                        ++n;
                    }
                out[lx] = n == 0 ? Missing<V>() : StorePixel<V>(sum / double(n));
            }
        }
    }
}

// Marks (1) the cells lx of a row whose seven voxels and four centres are not all present and
// on one side of the level.
template <class V>
inline void IsoActiveCellsBody(const V* s0, const V* s1, const V* cur, const V* prev, int pw, int cw, V level,
                               unsigned char* active)
{
    for (int lx = 0; lx + 1 < pw; ++lx) {
        const V v[11] = {s0[lx], s0[lx + pw], s1[lx + pw], s1[lx], s0[lx + 1], s1[lx + 1], s0[lx + pw + 1],
                         cur[lx + 1], cur[lx], cur[lx + 1 - cw], prev[lx + 1]};
        int in = 1, out = 1, present = 1;
        for (V x : v) {
            in &= int(x >= level);
            out &= int(x < level);
            present &= int(x != Missing<V>());
        }
        active[lx] = (unsigned char)(1 - (present & (in | out)));
    }
}

// The values of a cell's seven voxels and four centres, as IsoLevelReference lists them: voxels
// (X,Y,Z) (X,Y+1,Z) (X,Y+1,Z+1) (X,Y,Z+1) (X+1,Y,Z) (X+1,Y,Z+1) (X+1,Y+1,Z); centres: the
// cell's own, then those of its x, y and z faces below.
template <class V>
struct SIsoCellValues {
    V vox[7];
    V ctr[4];
};

template <class V>
inline SIsoCellValues<V> IsoCellValuesAt(const V* s0, const V* s1, const V* cur, const V* prev, size_t i, size_t c,
                                         int pw, int cw)
{
    return SIsoCellValues<V>{{s0[i], s0[i + pw], s1[i + pw], s1[i], s0[i + 1], s1[i + 1], s0[i + pw + 1]},
                             {cur[c], cur[c - 1], cur[c - cw], prev[c]}};
}

// A cell's pattern: bit n set where its corner n (the seven voxels, then the four centres, as
// SIsoCellValues lists them) is at or above the level, bit kIsoMissingShift + n where it is
// missing.
constexpr int kIsoMissingShift = 16;

template <class V>
inline unsigned IsoCellPattern(const SIsoCellValues<V>& cell, V level)
{
    unsigned pattern = 0;
    for (int n = 0; n < 11; ++n) {
        const V v = n < 7 ? cell.vox[n] : cell.ctr[n - 7];
        pattern |= unsigned(v >= level) << n | unsigned(v == Missing<V>()) << (kIsoMissingShift + n);
    }
    return pattern;
}

template <class V>
void IsoBlockMeans(const V* a, const V* b, int pw, int ph, V* plane)
{
    IsoBlockMeansBody(a, b, pw, ph, plane);
}
template <class V>
void IsoActiveCells(const V* s0, const V* s1, const V* cur, const V* prev, int pw, int cw, V level,
                    unsigned char* active)
{
    IsoActiveCellsBody(s0, s1, cur, prev, pw, cw, level, active);
}
#if QOR_HAVE_AVX2_CLONES
template <class V>
QOR_TARGET_AVX2 void IsoBlockMeansAvx2(const V* a, const V* b, int pw, int ph, V* plane)
{
    IsoBlockMeansBody(a, b, pw, ph, plane);
}
template <class V>
QOR_TARGET_AVX2 void IsoActiveCellsAvx2(const V* s0, const V* s1, const V* cur, const V* prev, int pw, int cw,
                                        V level, unsigned char* active)
{
    IsoActiveCellsBody(s0, s1, cur, prev, pw, cw, level, active);
}
#endif

// The voxel pairs of the four edges of each face of a cell, in the tetrahedra's emission order
// (as IsoLevelReference lists them).
constexpr int kIsoFaceEdges[3][4][2] = {
    {{0, 1}, {2, 1}, {2, 3}, {0, 3}}, {{0, 4}, {5, 4}, {5, 3}, {0, 3}}, {{0, 4}, {6, 4}, {6, 1}, {0, 1}}};

// Per pattern of a cell's sides (IsoCellPattern's low bits): its tetrahedra that cross the level
// (bit 4 f + k for edge k of face f) and, without a missing corner, the floats their triangles
// take; per pattern of its missing corners: the tetrahedra that have none of them.
struct SIsoCellPatterns {
    std::uint16_t crossing[2048];
    std::uint8_t floats[2048];
    std::uint16_t present[2048];

    // The tetrahedra of the cell that yield triangles.
    unsigned Tetrahedra(unsigned pattern) const
    {
        return unsigned(crossing[pattern & 2047]) & unsigned(present[pattern >> kIsoMissingShift]);
    }
};

// Tetrahedron 4 f + k's corners inside, as Tetra numbers them (face centre, cell centre, the
// edge's two voxels), from the cell's pattern.
inline int IsoTetraSides(unsigned pattern, int f, int k)
{
    const int a = kIsoFaceEdges[f][k][0], b = kIsoFaceEdges[f][k][1];
    return int((pattern >> (8 + f)) & 1) | int((pattern >> 7) & 1) << 1 | int((pattern >> a) & 1) << 2 |
           int((pattern >> b) & 1) << 3;
}

const SIsoCellPatterns& IsoCellPatterns()
{
    static const SIsoCellPatterns table = [] {
        SIsoCellPatterns t{};
        for (unsigned pattern = 0; pattern < 2048; ++pattern) {
            unsigned crossing = 0, floats = 0;
            for (int f = 0; f < 3; ++f)
                for (int k = 0; k < 4; ++k) {
                    const int inside = std::popcount(unsigned(IsoTetraSides(pattern, f, k)));
                    if (inside == 0 || inside == 4)
                        continue;
                    crossing |= 1u << (4 * f + k);
                    floats += inside == 2 ? 18 : 9;
                }
            t.crossing[pattern] = std::uint16_t(crossing);
            t.floats[pattern] = std::uint8_t(floats);
            // pattern as the missing corners: the tetrahedra with corners 8 + f, 7, a and b.
            unsigned present = 0;
            for (int f = 0; f < 3; ++f)
                for (int k = 0; k < 4; ++k) {
                    const unsigned corners = 1u << (8 + f) | 1u << 7 | 1u << kIsoFaceEdges[f][k][0] |
                                             1u << kIsoFaceEdges[f][k][1];
                    if ((pattern & corners) == 0)
                        present |= 1u << (4 * f + k);
                }
            t.present[pattern] = std::uint16_t(present);
        }
        return t;
    }();
    return table;
}

// The tetrahedra of one cell, as IsoLevelReference forms them, given the cell's pattern
// (IsoCellPattern): only those that yield triangles are formed, their sides known.
// orientations (may be null): TetraOrientations of the twelve tetrahedra, in emission order.
template <class V, class Out>
bool IsoCellOfPattern(const SIsoCellValues<V>& cell, float X, float Y, float Z, V level, Out out,
                      const signed char (*orientations)[16], unsigned pattern, const SIsoCellPatterns& patterns)
{
    const V* vox = cell.vox;
    const V* ctr = cell.ctr;
    const CPt3D<float> pv[7] = {{X, Y, Z},     {X, Y + 1, Z},     {X, Y + 1, Z + 1}, {X, Y, Z + 1},
                                {X + 1, Y, Z}, {X + 1, Y, Z + 1}, {X + 1, Y + 1, Z}};
    const CPt3D<float> p1(X + 0.5f, Y + 0.5f, Z + 0.5f);
    const CPt3D<float> p0[3] = {
        {X - 0.5f, Y + 0.5f, Z + 0.5f}, {X + 0.5f, Y - 0.5f, Z + 0.5f}, {X + 0.5f, Y + 0.5f, Z - 0.5f}};
    for (unsigned m = patterns.Tetrahedra(pattern); m != 0; m &= m - 1) {
        const int n = std::countr_zero(m), f = n / 4, k = n % 4;
        const int a = kIsoFaceEdges[f][k][0], b = kIsoFaceEdges[f][k][1];
        const V values[4] = {ctr[f + 1], ctr[0], vox[a], vox[b]};
        const CPt3D<float> corners[4] = {p0[f], p1, pv[a], pv[b]};
        if (!TetraOfSides(corners, values, IsoTetraSides(pattern, f, k), level, out,
                          orientations ? orientations[n] : nullptr))
            return false;
    }
    return true;
}

// The floats the tetrahedra of one cell append (nine per triangle), from its pattern: one
// triangle where one or three corners are inside, two where two are, none with a missing corner.
inline size_t IsoCellFloats(unsigned pattern, const SIsoCellPatterns& patterns)
{
    if ((pattern >> kIsoMissingShift) == 0)
        return patterns.floats[pattern];
    size_t floats = 0;
    for (unsigned m = patterns.Tetrahedra(pattern); m != 0; m &= m - 1) {
        const int n = std::countr_zero(m);
        floats += std::popcount(unsigned(IsoTetraSides(pattern, n / 4, n % 4))) == 2 ? 18 : 9;
    }
    return floats;
}

// The cells of z = e0 ... e1 - 1 (pz0 <= e0, e1 <= pz1 - 1) into out. Throws std::bad_alloc when
// its working memory cannot be had; false when appending triangles failed.
template <class V, class Cell>
bool IsoSlab(const V* src, int srcZ0, int w, int h, const CCube<int>& r, V level, const CPt3D<int>& origin, int e0,
             int e1, bool avx2, Cell cell)
{
    const int px0 = r.x0 - 2, py0 = r.y0 - 2, pz0 = r.z0 - 2;
    const int pw = r.Width() + 4, ph = r.Height() + 4;
    const size_t sliceSize = size_t(pw) * size_t(ph);
    const int cw = pw + 1, ch = ph + 1;
    const size_t planeSize = size_t(cw) * size_t(ch);
    std::vector<V> slices(3 * sliceSize);
    std::vector<V> planes(2 * planeSize, Missing<V>());
    std::vector<unsigned char> active(static_cast<size_t>(pw));
    V* prev = planes.data();
    V* cur = prev + planeSize;
    const auto slice = [&](int z) { return slices.data() + size_t(z - pz0) % 3 * sliceSize; };
    const auto load = [&](int z) {
        V* s = slice(z);
        std::fill(s, s + sliceSize, Pad<V>());
        if (z >= r.z0 && z < r.z1)
            for (int y = r.y0; y < r.y1; ++y) {
                const V* row = src + VoxelOffset(w, h, r.x0, y, z - srcZ0);
                std::copy(row, row + r.Width(), s + size_t(y - py0) * pw + 2);
            }
    };
    const auto means = [&](const V* a, const V* b, V* plane) {
#if QOR_HAVE_AVX2_CLONES
        if (avx2) {
            IsoBlockMeansAvx2(a, b, pw, ph, plane);
            return;
        }
#endif
        (void)avx2;
        IsoBlockMeans(a, b, pw, ph, plane);
    };
    // The block plane of slices e0 - 1 and e0 (none below the padded volume).
    if (e0 > pz0) {
        load(e0 - 1);
        load(e0);
        means(slice(e0 - 1), slice(e0), prev);
    } else {
        load(e0);
    }
    const float ox = float(origin.x), oy = float(origin.y), oz = float(origin.z);
    for (int e = e0; e < e1; ++e) {
        load(e + 1);
        const V* s0 = slice(e);
        const V* s1 = slice(e + 1);
        means(s0, s1, cur);
        const float Z = float(e) - oz;
        for (int ly = 0; ly + 1 < ph; ++ly) {
            const size_t rowFirst = size_t(ly) * pw;
            const size_t planeFirst = size_t(ly + 1) * cw;
#if QOR_HAVE_AVX2_CLONES
            if (avx2)
                IsoActiveCellsAvx2(s0 + rowFirst, s1 + rowFirst, cur + planeFirst, prev + planeFirst, pw, cw, level,
                                   active.data());
            else
#endif
                IsoActiveCells(s0 + rowFirst, s1 + rowFirst, cur + planeFirst, prev + planeFirst, pw, cw, level,
                               active.data());
            const float Y = float(py0 + ly) - oy;
            for (int lx = 0; lx + 1 < pw; ++lx) {
                // Eight cells at once: most rows cross nothing.
                if (lx % 8 == 0 && lx + 8 < pw) {
                    std::uint64_t eight;
                    std::memcpy(&eight, active.data() + lx, 8);
                    if (eight == 0) {
                        lx += 7;
                        continue;
                    }
                }
                if (!active[size_t(lx)])
                    continue;
                const float X = float(px0 + lx) - ox;
                const size_t i = rowFirst + size_t(lx), c = planeFirst + size_t(lx + 1);
                const unsigned pattern = IsoCellPattern(IsoCellValuesAt(s0, s1, cur, prev, i, c, pw, cw), level);
                if (!cell(s0, s1, cur, prev, i, c, pw, cw, X, Y, Z, pattern))
                    return false;
            }
        }
        std::swap(prev, cur);
    }
    return true;
}

// The last touches of n floats of whole triangles: the eight least significant mantissa bits
// cleared, then, with scale (may be null), x, y and z multiplied by scale[0], [1] and [2].
void FinishTriangles(float* t, size_t n, const float* scale)
{
    if (!scale) {
        ClearLowMantissa(t, n);
        return;
    }
    // Four points at a time against the factors repeated four times, so the loop runs in lanes.
    float factor[12];
    for (int j = 0; j < 12; ++j)
        factor[j] = scale[j % 3];
    const auto finish = [](float v, float f) {
        return std::bit_cast<float>(std::bit_cast<uint32_t>(v) & ~uint32_t(0xFF)) * f;   // as ClearLowMantissa
    };
    size_t i = 0;
    for (; i + 12 <= n; i += 12)
        for (int j = 0; j < 12; ++j)
            t[i + size_t(j)] = finish(t[i + size_t(j)], factor[j]);
    for (; i < n; ++i)
        t[i] = finish(t[i], factor[i % 12]);
}

// Cells' triangles written into a small buffer, finished there and appended to a list in bulk
// (Flush at the end): the list's room is reserved for all of them, so appending only copies.
struct SIsoAppender {
    static constexpr size_t kFloats = 9 * 512;
    static constexpr size_t kCellFloats = 9 * 24;   // the most a cell's twelve tetrahedra append
    std::vector<float>* out = nullptr;
    const float* scale = nullptr;
    size_t used = 0;
    float buffer[kFloats];

    // Where the next cell's triangles go, with room for all of them.
    float* Cursor()
    {
        if (used + kCellFloats > kFloats)
            Flush();
        return buffer + used;
    }
    void Advance(const float* cursor) { used = size_t(cursor - buffer); }
    void Flush()
    {
        FinishTriangles(buffer, used, scale);
        out->insert(out->end(), buffer, buffer + used);
        used = 0;
    }
};

std::atomic<uint64_t> g_isoMemoryLimit{0};  // 0: the machine's physical memory

// What a run of the fast level form came to: Refused when the triangles would not fit the
// memory limit (said so already, nothing allocated for them).
enum class EIsoOutcome { Done, Failed, Refused };

// True when a list of that many floats fits the memory limit; otherwise says how many triangles
// were refused and what they would take.
bool IsoTrianglesFit(uint64_t floats)
{
    const uint64_t limit = IsoSurfaceMemoryLimit();
    if (floats <= limit / sizeof(float))
        return true;
    const uint64_t megabytes = (floats * sizeof(float) + (1u << 20) - 1) >> 20;
    ReportError("ImgIsoSurface", "Insufficient memory for " + std::to_string(floats / 9) + " triangles (" +
                                     std::to_string(megabytes) + " MB).");
    return false;
}

// A cell the counting pass found yielding triangles: its values, its first voxel's coordinates
// and its pattern (IsoCellPattern).
template <class V>
struct SIsoCellRecord {
    SIsoCellValues<V> values;
    float X, Y, Z;
    unsigned pattern;
};

// The most the counting pass may set aside for the writing pass, reckoned for every cell.
constexpr size_t kIsoRecordBytes = size_t(64) << 20;

// The level form over the clipped, non-empty region r, coordinates relative to origin, in slabs
// on the row-band threads: the triangles counted first, then written into room for all of them
// and finished (FinishTriangles with scale) while they are at hand. Throws std::bad_alloc when
// its working memory cannot be had.
template <class V>
EIsoOutcome IsoLevel(const V* src, int srcZ0, int w, int h, const CCube<int>& r, V level, const CPt3D<int>& origin,
                     const float* scale, int cellZ0, int cellZ1, std::vector<float>* out)
{
    const int pz0 = r.z0 - 2, pz1 = r.z1 + 2;
    // z cells e = pz0 ... pz1 - 2 in all; those of cellZ0 ... cellZ1 - 1 here.
    const int e0 = std::max(cellZ0, pz0), e1 = std::min(cellZ1, pz1 - 1);
    const int cells = std::max(e1 - e0, 0);
    const bool avx2 = UseAvx2();
    const SIsoCellPatterns& cellPatterns = IsoCellPatterns();
    // The orientations of the twelve tetrahedra of a cell, when every coordinate stays below 2^21.
    signed char orientationTable[12][16];
    const signed char(*orientations)[16] = nullptr;
    const int64_t farthest = std::max({std::abs(int64_t(r.x0) - 3 - origin.x), std::abs(int64_t(r.x1) + 3 - origin.x),
                                       std::abs(int64_t(r.y0) - 3 - origin.y), std::abs(int64_t(r.y1) + 3 - origin.y),
                                       std::abs(int64_t(pz0) - 1 - origin.z), std::abs(int64_t(pz1) + 1 - origin.z)});
    if (farthest < (int64_t(1) << 21)) {
        const float X = 0, Y = 0, Z = 0;
        const CPt3D<float> pv[7] = {{X, Y, Z},     {X, Y + 1, Z},     {X, Y + 1, Z + 1}, {X, Y, Z + 1},
                                    {X + 1, Y, Z}, {X + 1, Y, Z + 1}, {X + 1, Y + 1, Z}};
        const CPt3D<float> p1(X + 0.5f, Y + 0.5f, Z + 0.5f);
        const CPt3D<float> p0[3] = {
            {X - 0.5f, Y + 0.5f, Z + 0.5f}, {X + 0.5f, Y - 0.5f, Z + 0.5f}, {X + 0.5f, Y + 0.5f, Z - 0.5f}};
        static const int kTableEdges[3][4][2] = {{{0, 1}, {2, 1}, {2, 3}, {0, 3}},
                                                 {{0, 4}, {5, 4}, {5, 3}, {0, 3}},
                                                 {{0, 4}, {6, 4}, {6, 1}, {0, 1}}};
        for (int f = 0; f < 3; ++f)
            for (int k = 0; k < 4; ++k) {
                const CPt3D<float> corners[4] = {p0[f], p1, pv[kTableEdges[f][k][0]], pv[kTableEdges[f][k][1]]};
                TetraOrientations(corners, orientationTable[4 * f + k]);
            }
        orientations = orientationTable;
    }
    // First the floats each slab appends, then room for all of them at once, then every slab's
    // triangles written in place (the order of the slabs is that of z).
    std::vector<std::pair<int, int>> slabs;
    std::mutex slabLock;
    ForEachRowBand(cells, 8, [&](int first, int last) {
        std::lock_guard<std::mutex> guard(slabLock);
        slabs.emplace_back(first, last);
    });
    std::sort(slabs.begin(), slabs.end());
    // The counting pass keeps the cells that yield triangles (values, corner, pattern) for the
    // writing pass, when even a record of every cell would stay within kIsoRecordBytes and a
    // quarter of the memory limit: the writing pass then need not form the slices and block
    // planes again.
    const uint64_t recordBytes = std::min<uint64_t>(kIsoRecordBytes, IsoSurfaceMemoryLimit() / 4);
    const int64_t allCells = int64_t(r.Width() + 3) * int64_t(r.Height() + 3) * int64_t(cells);
    const bool recorded = uint64_t(allCells) <= recordBytes / sizeof(SIsoCellRecord<V>);
    std::vector<std::vector<SIsoCellRecord<V>>> records(recorded ? slabs.size() : 0);
    std::vector<size_t> counts(slabs.size() + 1, 0);
    ForEachRowBand(int(slabs.size()), 1, [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            size_t floats = 0;
            IsoSlab(src, srcZ0, w, h, r, level, origin, e0 + slabs[size_t(k)].first, e0 + slabs[size_t(k)].second, avx2,
                    [&](const V* s0, const V* s1, const V* cur, const V* prev, size_t i, size_t c, int pw, int cw,
                        float X, float Y, float Z, unsigned pattern) {
                        floats += IsoCellFloats(pattern, cellPatterns);
                        if (recorded && cellPatterns.Tetrahedra(pattern) != 0)
                            records[size_t(k)].push_back(
                                SIsoCellRecord<V>{IsoCellValuesAt(s0, s1, cur, prev, i, c, pw, cw), X, Y, Z, pattern});
                        return true;
                    });
            counts[size_t(k) + 1] = floats;
        }
    });
    for (size_t k = 1; k < counts.size(); ++k)
        counts[k] += counts[k - 1];
    if (!IsoTrianglesFit(counts.back()))
        return EIsoOutcome::Refused;
    // Slab k's cells, recorded or formed again, into out (Out: the cursor forms of AppendTriangle);
    // room(out) is called before each cell, done(out) after it.
    const auto writeSlab = [&](size_t k, float** cursor, auto room, auto done) {
        if (recorded) {
            for (const SIsoCellRecord<V>& cell : records[k]) {
                room(cursor);
                const bool made = IsoCellOfPattern(cell.values, cell.X, cell.Y, cell.Z, level, cursor, orientations,
                                                   cell.pattern, cellPatterns);
                done(cursor);
                if (!made)
                    return false;
            }
            std::vector<SIsoCellRecord<V>>().swap(records[k]);
            return true;
        }
        return IsoSlab(src, srcZ0, w, h, r, level, origin, e0 + slabs[k].first, e0 + slabs[k].second, avx2,
                       [&](const V* s0, const V* s1, const V* cur, const V* prev, size_t i, size_t c, int pw, int cw,
                           float X, float Y, float Z, unsigned pattern) {
                           room(cursor);
                           const bool made = IsoCellOfPattern(IsoCellValuesAt(s0, s1, cur, prev, i, c, pw, cw), X, Y,
                                                              Z, level, cursor, orientations, pattern, cellPatterns);
                           done(cursor);
                           return made;
                       });
    };
    if (slabs.size() == 1) {
        // One slab: appended to the room reserved, without filling it first.
        out->reserve(counts.back());
        AdviseHugePages(out->data(), out->capacity() * sizeof(float));
        const std::unique_ptr<SIsoAppender> appender = std::make_unique<SIsoAppender>();
        appender->out = out;
        appender->scale = scale;
        float* cursor = nullptr;
        if (!writeSlab(
                0, &cursor, [&](float** at) { *at = appender->Cursor(); },
                [&](float** at) { appender->Advance(*at); }))
            return EIsoOutcome::Failed;
        appender->Flush();
        return EIsoOutcome::Done;
    }
    out->reserve(counts.back());
    AdviseHugePages(out->data(), out->capacity() * sizeof(float));
    out->resize(counts.back());
    float* const base = out->data();
    ForEachRowBand(int(slabs.size()), 1, [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            float* cursor = base + counts[size_t(k)];
            writeSlab(size_t(k), &cursor, [](float**) {}, [](float**) {});
            FinishTriangles(base + counts[size_t(k)], counts[size_t(k) + 1] - counts[size_t(k)], scale);
        }
    });
    return EIsoOutcome::Done;
}

// The level form's cells cellZ0 .. cellZ1 - 1 with its failure handling, on an already clipped
// region, from src holding the voxel layers from srcZ0 on; scale (may be null): the factors of x,
// y and z applied to the finished coordinates (the reference form takes every cell, src from
// layer 0). -1 (message, out emptied) on failure.
template <class V>
int64_t IsoSurfaceRun(const V* src, int srcZ0, int w, int h, const CCube<int>& r, V level, const CPt3D<int>& origin,
                      const float* scale, int cellZ0, int cellZ1, bool reference, std::vector<float>* out)
{
    out->clear();
    if (r.IsEmpty())
        return 0;
    EIsoOutcome outcome = EIsoOutcome::Failed;
    try {
        // The fast form finishes each slab's triangles itself.
        if (!reference) {
            outcome = IsoLevel(src, srcZ0, w, h, r, level, origin, scale, cellZ0, cellZ1, out);
        } else if (IsoLevelReference(src, w, h, r, level, origin, out)) {
            FinishTriangles(out->data(), out->size(), scale);
            outcome = EIsoOutcome::Done;
        }
    } catch (const std::bad_alloc&) {
        outcome = EIsoOutcome::Failed;
    }
    if (outcome != EIsoOutcome::Done) {
        if (outcome == EIsoOutcome::Failed)
            ReportError("ImgIsoSurface", "Insufficient memory.");
        std::vector<float>().swap(*out);
        return -1;
    }
    return int64_t(out->size());
}

// The level form with its failure handling (0 for a failure), on an already clipped region; scale
// (may be null): the factors of x, y and z applied to the finished coordinates.
template <class V>
int64_t IsoSurfaceOf(const V* src, int w, int h, const CCube<int>& r, V level, const CPt3D<int>& origin,
                     std::vector<float>* out, bool reference = false, const float* scale = nullptr)
{
    return std::max<int64_t>(IsoSurfaceRun(src, 0, w, h, r, level, origin, scale, INT_MIN, INT_MAX, reference, out), 0);
}

}  // namespace

template <class T>
bool TriInTetra(const CPt3D<float>* corners, const T* values, T level, std::vector<float>* triangles)
{
    using V = SValue<T>;
    const V v[4] = {V(values[0]), V(values[1]), V(values[2]), V(values[3])};
    return Tetra(corners, v, V(level), triangles);
}

uint64_t IsoSurfaceMemoryLimit()
{
    const uint64_t set = g_isoMemoryLimit.load();
    return set > 0 ? set : PhysicalMemoryBytes();
}

void SetIsoSurfaceMemoryLimit(uint64_t bytes)
{
    g_isoMemoryLimit.store(bytes);
}

template <class T>
int64_t ImgIsoSurface(const T* src, int w, int h, int d, const CCube<int>& region, T level, std::vector<float>* triangles)
{
    using V = SValue<T>;
    return IsoSurfaceOf(reinterpret_cast<const V*>(src), w, h, ClipToVolume(w, h, d, region), V(level),
                        CPt3D<int>(0, 0, 0), triangles);
}

template <class T>
int64_t ImgIsoSurfaceLayers(const T* layers, int firstLayer, int w, int h, int d, const CCube<int>& region, T level,
                            int cellZ0, int cellZ1, std::vector<float>* triangles)
{
    using V = SValue<T>;
    return IsoSurfaceRun(reinterpret_cast<const V*>(layers), firstLayer, w, h, ClipToVolume(w, h, d, region), V(level),
                         CPt3D<int>(0, 0, 0), nullptr, cellZ0, cellZ1, false, triangles);
}

template <class T>
int64_t ImgIsoSurfaceReference(const T* src, int w, int h, int d, const CCube<int>& region, T level,
                               std::vector<float>* triangles)
{
    using V = SValue<T>;
    return IsoSurfaceOf(reinterpret_cast<const V*>(src), w, h, ClipToVolume(w, h, d, region), V(level),
                        CPt3D<int>(0, 0, 0), triangles, true);
}

bool IsoSurfaceGrid(int sw, int sh, int sd, double spacingX, double spacingY, double spacingZ, int gap,
                    SIsoGrid* grid)
{
    const double lx = sw * spacingX, ly = sh * spacingY, lz = sd * spacingZ;
    const double m = std::min(spacingX, std::min(spacingY, spacingZ));
    const double g = std::max(gap, 1);
    const double ex = std::trunc(lx / m / g + 0.5), ey = std::trunc(ly / m / g + 0.5), ez = std::trunc(lz / m / g + 0.5);
    if (!(ex >= 1 && ey >= 1 && ez >= 1)) {
        ReportError("ImgIsoSurface", "Sampling gap too big.");
        return false;
    }
    // Working volumes follow the volume rule: fewer than 2^31 voxels.
    if (!(ex * ey * ez < 2147483648.0)) {
        ReportError("ImgIsoSurface", "Insufficient memory.");
        return false;
    }
    grid->nx = int(ex);
    grid->ny = int(ey);
    grid->nz = int(ez);
    grid->lx = lx;
    grid->ly = ly;
    grid->lz = lz;
    return true;
}

namespace {

// The spacing form from its working volume on: the work region (the grid's extents) filtered
// into a grid-sized volume when window >= 2, the level form and the scaling. resampled (may be
// null) is released once filtered.
template <class T>
int64_t IsoSurfaceOfWork(const T* work, int ww, int wh, int wd, CCube<int> workRegion, CPt3D<int> origin,
                         std::vector<T>* resampled, const SIsoGrid& grid, T level, int window,
                         std::vector<float>* triangles)
{
    const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
    const CCube<int> whole(0, 0, 0, nx, ny, nz);
    std::vector<T> filtered;
    try {
        if (window >= 2) {
            filtered.resize(size_t(nx) * size_t(ny) * size_t(nz));
            if (!ImgFltMean3D(work, ww, wh, wd, workRegion, filtered.data(), nx, ny, nz, whole, window,
                              window, window))
                throw std::bad_alloc();
            if (resampled)
                std::vector<T>().swap(*resampled);
            work = filtered.data();
            ww = nx, wh = ny, wd = nz, workRegion = whole, origin = CPt3D<int>(0, 0, 0);
        }
    } catch (const std::bad_alloc&) {
        ReportError("ImgIsoSurface", "Insufficient memory.");
        return 0;
    }
    using V = SValue<T>;
    const float scale[3] = {float(grid.lx / nx), float(grid.ly / ny), float(grid.lz / nz)};
    return IsoSurfaceOf(reinterpret_cast<const V*>(work), ww, wh, workRegion, V(level), origin, triangles, false,
                        scale);
}

}  // namespace

template <class T>
int64_t ImgIsoSurfaceOfGrid(std::vector<T>* samples, const SIsoGrid& grid, T level, int window,
                            std::vector<float>* triangles)
{
    triangles->clear();
    return IsoSurfaceOfWork(samples->data(), grid.nx, grid.ny, grid.nz, CCube<int>(0, 0, 0, grid.nx, grid.ny, grid.nz),
                            CPt3D<int>(0, 0, 0), samples, grid, level, window, triangles);
}

template <class T>
int64_t ImgIsoSurface(const T* src, int w, int h, int d, const CCube<int>& region, double spacingX, double spacingY,
                      double spacingZ, T level, int gap, int window, std::vector<float>* triangles)
{
    triangles->clear();
    const CCube<int> r = ClipToVolume(w, h, d, region);
    const int sw = std::max(r.Width(), 0), sh = std::max(r.Height(), 0), sd = std::max(r.Depth(), 0);
    SIsoGrid grid;
    if (!IsoSurfaceGrid(sw, sh, sd, spacingX, spacingY, spacingZ, gap, &grid))
        return 0;
    const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
    if (nx == sw && ny == sh && nz == sd)
        return IsoSurfaceOfWork(src, w, h, d, r, CPt3D<int>(r.x0, r.y0, r.z0), static_cast<std::vector<T>*>(nullptr),
                                grid, level, window, triangles);
    std::vector<T> resampled;
    try {
        resampled.resize(size_t(nx) * size_t(ny) * size_t(nz));
        ImgResize3DLinear(src, w, h, d, r, resampled.data(), nx, ny, nz, CCube<int>(0, 0, 0, nx, ny, nz));
    } catch (const std::bad_alloc&) {
        ReportError("ImgIsoSurface", "Insufficient memory.");
        return 0;
    }
    return ImgIsoSurfaceOfGrid(&resampled, grid, level, window, triangles);
}

#define QOR_ISO_LEVEL(T)                                                                                           \
    template int64_t ImgIsoSurface<T>(const T*, int, int, int, const CCube<int>&, T, std::vector<float>*);         \
    template int64_t ImgIsoSurfaceLayers<T>(const T*, int, int, int, int, const CCube<int>&, T, int, int,           \
                                            std::vector<float>*);                                                 \
    template bool TriInTetra<T>(const CPt3D<float>*, const T*, T, std::vector<float>*);                          \
    template int64_t ImgIsoSurfaceReference<T>(const T*, int, int, int, const CCube<int>&, T, std::vector<float>*);
QOR_ISO_LEVEL(unsigned char)
QOR_ISO_LEVEL(unsigned short)
QOR_ISO_LEVEL(char)
QOR_ISO_LEVEL(long)
#undef QOR_ISO_LEVEL

template int64_t ImgIsoSurface<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, double, double,
                                              double, unsigned char, int, int, std::vector<float>*);
template int64_t ImgIsoSurface<unsigned short>(const unsigned short*, int, int, int, const CCube<int>&, double,
                                               double, double, unsigned short, int, int, std::vector<float>*);
template int64_t ImgIsoSurfaceOfGrid<unsigned char>(std::vector<unsigned char>*, const SIsoGrid&, unsigned char, int,
                                                    std::vector<float>*);
template int64_t ImgIsoSurfaceOfGrid<unsigned short>(std::vector<unsigned short>*, const SIsoGrid&, unsigned short,
                                                     int, std::vector<float>*);

}  // namespace QOR
