/*
 * Turns segments and triangle soups into marked voxels of a clipped region. A mesh goes triangle
 * by triangle through a drawer that cuts it at the half-integer z planes and paints one polygon
 * per slice through a 2D mask. Filling then floods the empty voxels from the region's corners that
 * lie outside the mesh, and takes what the flood did not reach as the inside. Segments take a
 * separate path, a stepping loop that hands voxels to a callback, so drawing and listing share the
 * same arithmetic. The mesh steps must run in order: clear, draw the shell, flood, relabel.
 */
#include "Volume/Voxelise.h"
#include "Geom2D/Polygon.h"
#include "Image/Region.h"
#include "Mesh/Geom3D.h"
#include "Segment/Mask.h"
#include "Volume/VolumeLabeling.h"
#include "Volume/VolumeSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace QOR {

namespace {

// Coordinates far outside any volume are held at +-2^30 so that conversions stay defined.
constexpr double kCoordLimit = 1073741824.0;

inline int ToInt(double v)
{
    return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// Half away from zero, in single precision.
inline int RoundF(float v)
{
    // The cast truncates towards zero, so the half is added on the side of the sign: 2.5 gives 3,
    // -2.5 gives -3, and 0 goes through the second branch as -0.5 and still gives 0.
    return v > 0 ? ToInt(double(v + 0.5f)) : ToInt(double(v - 0.5f));
}

// Half away from zero, in double precision.
inline int RoundD(double v)
{
    return v > 0 ? ToInt(v + 0.5) : ToInt(v - 0.5);
}

// Needs at least one triangle, because the box starts from the first vertex before the loop visits
// the rest. The upper bounds are the largest coordinates themselves, not one past them as in the
// integer regions.
CCube<float> SoupBox(const float* values, int triangles)
{
    CCube<float> box(values[0], values[1], values[2], values[0], values[1], values[2]);
    for (int i = 1; i < 3 * triangles; ++i) {
        const float* p = values + 3 * i;
        box.x0 = std::min(box.x0, p[0]);
        box.y0 = std::min(box.y0, p[1]);
        box.z0 = std::min(box.z0, p[2]);
        box.x1 = std::max(box.x1, p[0]);
        box.y1 = std::max(box.y1, p[1]);
        box.z1 = std::max(box.z1, p[2]);
    }
    return box;
}

// Draws triangles of nine floats into the volume, one z slice at a time. The region must already
// be clipped to the volume, since voxels are written with no other bounds check. The volume is
// borrowed and has to outlive the drawer.
template <class T>
class CTriangleDrawer {
public:
    CTriangleDrawer(T* volume, int w, int h, const CCube<int>& R, T value)
        : m_volume(volume), m_w(w), m_h(h), m_R(R), m_value(value)
    {
    }

    void Draw(const float* c)
    {
        // A NaN would pass through the clamp in ToInt and make the integer cast undefined, so a
        // triangle with any non-finite coordinate is skipped whole.
        for (int i = 0; i < 9; ++i)
            if (!std::isfinite(c[i]))
                return;
        const CPt3D<float> v[3] = {CPt3D<float>(c[0], c[1], c[2]), CPt3D<float>(c[3], c[4], c[5]),
                                   CPt3D<float>(c[6], c[7], c[8])};
        const int bx0 = RoundF(std::min({v[0].x, v[1].x, v[2].x})), bx1 = RoundF(std::max({v[0].x, v[1].x, v[2].x}));
        const int by0 = RoundF(std::min({v[0].y, v[1].y, v[2].y})), by1 = RoundF(std::max({v[0].y, v[1].y, v[2].y}));
        const int bz0 = RoundF(std::min({v[0].z, v[1].z, v[2].z})), bz1 = RoundF(std::max({v[0].z, v[1].z, v[2].z}));
        // Only z is rejected here; x and y are clipped later, when the polygon's rectangle is
        // intersected with the region.
        if (bz0 >= m_R.z1 || bz1 < m_R.z0)
            return;
        if (bx0 == bx1 && by0 == by1 && bz0 == bz1) {
            if (m_R.PtIn(bx0, by0, bz0))
                m_volume[VoxelOffset(m_w, m_h, bx0, by0, bz0)] = m_value;
            return;
        }
        // With all three vertices rounding to one slice there is no plane to cut at, so the
        // triangle's xy projection is the polygon.
        if (bz0 == bz1) {
            m_poly.assign({CPt2D<float>(v[0].x, v[0].y), CPt2D<float>(v[1].x, v[1].y), CPt2D<float>(v[2].x, v[2].y)});
            DrawPolygon(bz0);
            return;
        }
        DrawSlabs(v, bz0, bz1);
    }

private:
    void DrawSlabs(const CPt3D<float>* v, int bz0, int bz1)
    {
        // The middle vertex has the other two on opposite sides in z, or level with it, which
        // makes the product zero or negative. For z = 1, 5, 3 the products are 8, 8 and -4, so the
        // third vertex is chosen.
        int middle = 2;
        for (int i = 0; i < 3; ++i) {
            const double zi = v[i].z, zj = v[(i + 1) % 3].z, zk = v[(i + 2) % 3].z;
            if ((zi - zj) * (zi - zk) <= 0) {
                middle = i;
                break;
            }
        }
        const int mz = RoundF(v[middle].z);
        const CPt2D<float> M(v[middle].x, v[middle].y);
        const CPt3D<double> tri[3] = {CPt3D<double>(v[0].x, v[0].y, v[0].z), CPt3D<double>(v[1].x, v[1].y, v[1].z),
                                      CPt3D<double>(v[2].x, v[2].y, v[2].z)};

        // Lower edge of the lowest slice: the vertices below its upper plane.
        int first = -1, last = -1;
        // One vertex below the plane leaves first equal to last, and the lower edge shrinks to a
        // point; two vertices give a real edge.
        for (int i = 0; i < 3; ++i)
            if (double(v[i].z) < double(bz0) + 0.5) {
                if (first < 0)
                    first = i;
                last = i;
            }
        if (first < 0)
            return;
        CPt2D<float> p0(v[first].x, v[first].y), p1(v[last].x, v[last].y), p2, p3;
        // Slices below the region are not drawn: start at the region's first slice with the cut
        // at its lower plane, so a triangle reaching far below costs nothing per slice. (The
        // quad drawn is the same whichever way round its lower edge comes.)
        int kStart = bz0;
        if (bz0 < m_R.z0) {
            kStart = m_R.z0;
            CLine3D<float> cut;
            // The cut is stored as an upper edge (p3, p2) because the loop, starting above bz0,
            // moves that pair into p0 and p1 before drawing.
            if (!IntsecTriPl(tri, CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, kStart - 0.5), &cut))
                return;
            p3 = CPt2D<float>(cut.start.x, cut.start.y);
            p2 = CPt2D<float>(cut.end.x, cut.end.y);
        }
        const int kEnd = std::min(bz1, m_R.z1 - 1);
        // Slice k spans k - 0.5 to k + 0.5, and its upper edge becomes the lower edge of the next
        // slice, so each plane is cut once. A triangle from z = 0 to 3 is cut at 0.5, 1.5 and 2.5,
        // and slice 3 is closed by the vertices at or above 2.5.
        for (int k = kStart; k <= kEnd; ++k) {
            if (k > bz0) {
                p0 = p3;
                p1 = p2;
            }
            if (k < bz1) {
                CLine3D<float> cut;
                // Without this cut neither this slice nor the next has an edge to build on, so the
                // rest of the triangle is dropped.
                if (!IntsecTriPl(tri, CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, k + 0.5), &cut))
                    return;
                p2 = CPt2D<float>(cut.start.x, cut.start.y);
                p3 = CPt2D<float>(cut.end.x, cut.end.y);
            } else {
                int top0 = -1, top1 = -1;
                for (int i = 0; i < 3; ++i)
                    if (double(v[i].z) >= double(bz1) - 0.5) {
                        if (top0 < 0)
                            top0 = i;
                        top1 = i;
                    }
                if (top0 < 0)
                    return;
                p2 = CPt2D<float>(v[top0].x, v[top0].y);
                p3 = CPt2D<float>(v[top1].x, v[top1].y);
            }
            // The cut's ends come in either order, which can cross the quad's sides. Opposite
            // signs of the two halves along the diagonal p0-p2 reveal this: (0,0), (2,0), (0,1),
            // (2,1) gives areas of opposite sign, and swapping the last two points unties it.
            if (Area2(p0, p1, p2) * Area2(p0, p2, p3) < 0)
                std::swap(p2, p3);
            bool withMiddle = false;
            // In an inner slice holding the middle vertex, the triangle's outline bends at M, so
            // four points would cut that corner off. The end slices need no such point, as their
            // edges are taken from the vertices themselves.
            if (bz0 < k && k < bz1 && mz == k && Area2(p0, p1, M) * Area2(p2, p3, M) >= 0) {
                // M is appended last and so sits between p3 and p0. For the quad (0,0), (2,0),
                // (2,1), (0,1), M = (-1, 0.5) fits there, but M = (3, 0.5) lies beyond the
                // opposite side; swapping both pairs turns that side into the closing one.
                if (Area2(p0, p1, p2) * Area2(p3, M, p0) < 0) {
                    std::swap(p0, p1);
                    std::swap(p2, p3);
                }
                withMiddle = true;
            }
            m_poly.assign({p0, p1, p2, p3});
            if (withMiddle)
                m_poly.push_back(M);
            DrawPolygon(k);
        }
    }

    // Marks the rasterised outline and inside of m_poly in slice k through a scratch mask.
    void DrawPolygon(int k)
    {
        if (k < m_R.z0 || k >= m_R.z1)
            return;
        const CRect<float> box = BoundingRect(m_poly.data(), int(m_poly.size()));
        // The margin leaves room for the rounded outline after truncation: x from 3.7 to 5.2 gives
        // the half-open range 2 to 7, while the ends round to 4 and 5.
        CRect<int> rect(ToInt(double(box.left) - 1), ToInt(double(box.top) - 1), ToInt(double(box.right) + 2),
                        ToInt(double(box.bottom) + 2));
        rect &= CRect<int>(m_R.x0, m_R.y0, m_R.x1, m_R.y1);
        if (rect.Width() <= 0 || rect.Height() <= 0)
            return;
        const int mw = rect.Width(), mh = rect.Height();
        m_mask.resize(size_t(mw) * size_t(mh));
        // Shifts m_poly itself into mask coordinates, so it must be refilled before the next call.
        // The slab loop keeps its own points in volume coordinates for this reason.
        for (CPt2D<float>& p : m_poly) {
            p.x -= float(rect.left);
            p.y -= float(rect.top);
        }
        const CRect<int> whole(0, 0, mw, mh);
        ImgMaskPolygon(m_mask.data(), mw, mh, whole, m_poly.data(), int(m_poly.size()));
        ImgMask(m_mask.data(), mw, mh, whole, m_volume + VoxelOffset(m_w, m_h, 0, 0, k), m_w, m_h, rect,
                bind2nd(std::greater<char>(), 0), m_value);
    }

    T* m_volume;
    int m_w, m_h;
    CCube<int> m_R;
    T m_value;
    // Kept as members so that their storage is reused from one slice and triangle to the next.
    std::vector<CPt2D<float>> m_poly;
    std::vector<char> m_mask;
};

}  // namespace

namespace {

// The voxels ImgMaskLine3D draws for the segment, each handed to put as (x, y, z), in drawing
// order (a voxel may come twice where the clamping to the region meets).
template <class Put>
void LineVoxels(int w, int h, int d, const CCube<int>& region, CLine3D<float>* segment, Put put)
{
    const CCube<int> R = ClipToVolume(w, h, d, region);
    if (R.IsEmpty())
        return;
    CLine3D<float> clipped = *segment;
    if (!IntsecLnCube(R, &clipped))
        return;
    *segment = clipped;
    const float s[3] = {clipped.start.x, clipped.start.y, clipped.start.z};
    const float e[3] = {clipped.end.x, clipped.end.y, clipped.end.z};
    int a[3], b[3], delta[3], step[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = RoundF(s[i]);
        b[i] = RoundF(e[i]);
        delta[i] = std::abs(b[i] - a[i]);
        step[i] = a[i] < b[i] ? 1 : -1;
    }
    // The longest axis sets the number of steps, so n + 1 voxels are handed out, the start
    // included.
    const int n = std::max({delta[0], delta[1], delta[2]});
    const int lo[3] = {R.x0, R.y0, R.z0}, hi[3] = {R.x1 - 1, R.y1 - 1, R.z1 - 1};
    auto clamped = [&](const int* p) {
        int q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = std::clamp(p[i], lo[i], hi[i]);
        put(q[0], q[1], q[2]);
    };
    clamped(a);
    if (n == 0)
        return;
    const int drive = delta[0] == n ? 0 : delta[1] == n ? 1 : 2;
    double pos[3], inc[3];
    for (int i = 0; i < 3; ++i) {
        // The other axes advance from the unrounded start, which keeps the line's true slope. From
        // (0,0,0) to (4,2,0) n is 4 and y grows by 0.5, so y runs 0, 1, 1, 2, 2 while x counts 0
        // to 4.
        pos[i] = double(s[i]);
        inc[i] = double((e[i] - s[i]) / float(n));
    }
    for (int k = 1; k <= n; ++k) {
        int p[3];
        for (int i = 0; i < 3; ++i) {
            if (i == drive) {
                // The driving axis counts in integers, free of accumulated rounding error, so no
                // slab is skipped or visited twice before clamping.
                p[i] = a[i] + k * step[i];
            } else {
                pos[i] += inc[i];
                p[i] = RoundD(pos[i]);
            }
        }
        clamped(p);
    }
}

}  // namespace

template <class T>
void ImgMaskLine3D(T* volume, int w, int h, int d, const CCube<int>& region, CLine3D<float>* segment, T value)
{
    LineVoxels(w, h, d, region, segment,
               [&](int x, int y, int z) { volume[VoxelOffset(w, h, x, y, z)] = value; });
}

void Line3DVoxels(int w, int h, int d, const CCube<int>& region, CLine3D<float>* segment,
                  std::vector<CPt3D<int>>* voxels)
{
    LineVoxels(w, h, d, region, segment, [&](int x, int y, int z) { voxels->emplace_back(x, y, z); });
}

template <class T>
void ImgMaskMesh(T* volume, int w, int h, int d, const CCube<int>& region, const float* triangles, int n, bool fill)
{
    const CCube<int> R = ClipToVolume(w, h, d, region);
    if (R.IsEmpty())
        return;
    // Clearing comes before the soup is checked, so a null or too short soup still leaves zeros.
    // The fill also relies on it, as it reads 0 as not yet visited.
    for (int z = R.z0; z < R.z1; ++z)
        for (int y = R.y0; y < R.y1; ++y)
            std::fill_n(volume + VoxelOffset(w, h, R.x0, y, z), R.x1 - R.x0, T(0));
    const int count = triangles && n >= 9 ? n / 9 : 0;
    if (count == 0)
        return;
    CTriangleDrawer<T> drawer(volume, w, h, R, T(2));
    for (int t = 0; t < count; ++t)
        drawer.Draw(triangles + 9 * size_t(t));
    if (!fill)
        return;
    const CCube<float> box = SoupBox(triangles, count);
    const CPt3D<int> corners[8] = {
        CPt3D<int>(R.x0, R.y0, R.z0),         CPt3D<int>(R.x1 - 1, R.y0, R.z0),
        CPt3D<int>(R.x0, R.y1 - 1, R.z0),     CPt3D<int>(R.x1 - 1, R.y1 - 1, R.z0),
        CPt3D<int>(R.x0, R.y0, R.z1 - 1),     CPt3D<int>(R.x1 - 1, R.y0, R.z1 - 1),
        CPt3D<int>(R.x0, R.y1 - 1, R.z1 - 1), CPt3D<int>(R.x1 - 1, R.y1 - 1, R.z1 - 1),
    };
    // A corner that is already non-zero is either on the shell (2) or was reached from an earlier
    // corner (1), so the costly inside test and a second flood are skipped. The shell must be
    // complete by now, because it is what stops the flood; through a gap in it the inside would be
    // reached too and end up empty.
    for (const CPt3D<int>& c : corners) {
        if (volume[VoxelOffset(w, h, c.x, c.y, c.z)] != T(0))
            continue;
        if (PointInMesh(triangles, 9 * count, box, c) != 0)
            continue;
        ImgFilling3D(volume, w, h, d, R, T(1), std::greater_equal<T>(), c, 0);
    }
    // At this point 1 marks the outside and 0 the voxels no flood reached, the reverse of the
    // result, so the two are exchanged and the shell's 2 stays.
    for (int z = R.z0; z < R.z1; ++z)
        for (int y = R.y0; y < R.y1; ++y) {
            T* row = volume + VoxelOffset(w, h, 0, y, z);
            for (int x = R.x0; x < R.x1; ++x) {
                if (row[x] == T(0))
                    row[x] = T(1);
                else if (row[x] == T(1))
                    row[x] = T(0);
            }
        }
}

// The template bodies live in this source file, so other sources can link only against the types
// instantiated here; a new voxel type needs its own line.
template void ImgMaskLine3D<unsigned short>(unsigned short*, int, int, int, const CCube<int>&, CLine3D<float>*,
                                            unsigned short);
template void ImgMaskMesh<char>(char*, int, int, int, const CCube<int>&, const float*, int, bool);
template void ImgMaskMesh<unsigned char>(unsigned char*, int, int, int, const CCube<int>&, const float*, int, bool);

}  // namespace QOR
