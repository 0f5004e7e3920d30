/*
 * Cuts triangles until no side is longer than a given length. CMesh::Densify first rejects lengths
 * that would never finish or would give too much output, then passes each face on, either
 * unchanged or through DensifyTri, which keeps its unfinished pieces on a stack. Faces are cut
 * independently, yet no gaps open between them: whether and where a side is cut depends only on
 * its two ends, so two faces sharing a side cut it at the same points.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>

#include "Foundation/Report.h"
#include "Mesh/TriMesh.h"

namespace QOR {

namespace {

// Side length: differences in T, squares and root in double.
template <class T>
double SideLength(const CPt3D<T>& a, const CPt3D<T>& b)
{
    const double dx = double(T(a.x - b.x)), dy = double(T(a.y - b.y)), dz = double(T(a.z - b.z));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The sum is the same in either order of the ends, which neighbouring faces rely on, as they run
// along a shared side in opposite directions.
template <class T>
CPt3D<T> Midpoint(const CPt3D<T>& a, const CPt3D<T>& b)
{
    return CPt3D<T>(T(T(a.x + b.x) * T(0.5)), T(T(a.y + b.y) * T(0.5)), T(T(a.z + b.z) * T(0.5)));
}

// The pending triangles, three points (and three colours when handled) each, last in first out.
template <class T>
struct SDensifyStack {
    // Both arrays run in parallel when colours are handled, so they must be cut back to the same
    // size together.
    std::vector<CPt3D<T>> pts;
    std::vector<SColor> colors;
    // Has to be set before the first Push, or the two arrays fall out of step.
    bool withColor = false;

    void Push(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c, const SColor& ca, const SColor& cb,
              const SColor& cc)
    {
        pts.push_back(a);
        pts.push_back(b);
        pts.push_back(c);
        if (withColor) {
            colors.push_back(ca);
            colors.push_back(cb);
            colors.push_back(cc);
        }
    }
};

}  // namespace

// Takes the top triangle, and either outputs it or pushes its two, three or four pieces, until the
// stack is empty. The result counts points, three per piece; 0 means failure.
template <class T>
int DensifyTri(const CPt3D<T>* tri, const SColor* triColors, std::vector<CPt3D<T>>* pts,
               std::vector<SColor>* ptsColors, double maxLen)
{
    pts->clear();
    if (ptsColors) ptsColors->clear();
    // Written as a negation so that NaN is refused too.
    if (!(maxLen > 0)) {
        ReportError("DensifyTri", "The maximum edge length must be positive.");
        return 0;
    }
    SDensifyStack<T> stack;
    stack.withColor = triColors && ptsColors;
    // Only fills the colour parameters of Push, which ignores them when no colours are handled.
    const SColor none;
    try {
        stack.Push(tri[0], tri[1], tri[2], stack.withColor ? triColors[0] : none,
                   stack.withColor ? triColors[1] : none, stack.withColor ? triColors[2] : none);
        while (!stack.pts.empty()) {
            const size_t top = stack.pts.size() - 3;
            // Copied out before the stack shrinks, since the pushes below write over the same
            // places.
            const CPt3D<T> t[3] = {stack.pts[top], stack.pts[top + 1], stack.pts[top + 2]};
            SColor c[3];
            if (stack.withColor) {
                for (int k = 0; k < 3; ++k) c[k] = stack.colors[top + size_t(k)];
                stack.colors.resize(top);
            }
            stack.pts.resize(top);
            bool isLong[3];
            int longCount = 0;
            for (int k = 0; k < 3; ++k) {
                // Side k runs from corner k to the next one. A side of exactly maxLen counts as
                // short.
                isLong[k] = SideLength(t[k], t[(k + 1) % 3]) > maxLen;
                longCount += isLong[k];
            }
            // A long side whose midpoint rounds onto an end can never get shorter.
            for (int k = 0; k < 3; ++k) {
                if (!isLong[k]) continue;
                const CPt3D<T> m = Midpoint(t[k], t[(k + 1) % 3]);
                // The last test catches a NaN midpoint, such as the one between opposite
                // infinities.
                if (m == t[k] || m == t[(k + 1) % 3] || !(m == m)) {
                    pts->clear();
                    if (ptsColors) ptsColors->clear();
                    ReportError("DensifyTri", "The maximum edge length is too small for the coordinates.");
                    return 0;
                }
            }
            if (longCount == 0) {
                pts->insert(pts->end(), t, t + 3);
                if (stack.withColor) ptsColors->insert(ptsColors->end(), c, c + 3);
            } else if (longCount == 1) {
                // The long side j is cut from its midpoint to the opposite corner j2. Sides 4, 3,
                // 3 with maxLen 3 give two pieces with sides 2, 3 and about 2.24, both finished.
                const int j = isLong[0] ? 0 : (isLong[1] ? 1 : 2);
                const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                const CPt3D<T> m = Midpoint(t[j], t[j1]);
                const SColor cm = AveColor(c[j], c[j1]);
                stack.Push(t[j], m, t[j2], c[j], cm, c[j2]);
                stack.Push(m, t[j1], t[j2], cm, c[j1], c[j2]);
            } else if (longCount == 2) {
                // Here a is the first corner of the short side, and the two long sides meet at a2.
                // With only side 1 short, a = 1, a1 = 2 and a2 = 0. The tip at a2 is cut off, and
                // the four-sided rest is split along the line from ma to a1. The short side stays
                // whole, as the neighbouring face will leave it whole too.
                const int a = !isLong[0] ? 0 : (!isLong[1] ? 1 : 2);
                const int a1 = (a + 1) % 3, a2 = (a + 2) % 3;
                const CPt3D<T> ma = Midpoint(t[a], t[a2]), mb = Midpoint(t[a1], t[a2]);
                const SColor ca = AveColor(c[a], c[a2]), cb = AveColor(c[a1], c[a2]);
                stack.Push(t[a2], ma, mb, c[a2], ca, cb);
                stack.Push(ma, t[a], t[a1], ca, c[a], c[a1]);
                stack.Push(ma, t[a1], mb, ca, c[a1], cb);
            } else {
                // Joining the three midpoints gives four triangles of half the size, all wound
                // like the parent. An equilateral triangle of side 8 with maxLen 2 takes two
                // rounds and ends as 16 pieces, or 48 points.
                const CPt3D<T> m01 = Midpoint(t[0], t[1]), m12 = Midpoint(t[1], t[2]), m20 = Midpoint(t[2], t[0]);
                const SColor c01 = AveColor(c[0], c[1]), c12 = AveColor(c[1], c[2]), c20 = AveColor(c[2], c[0]);
                stack.Push(t[0], m01, m20, c[0], c01, c20);
                stack.Push(m20, m01, m12, c20, c01, c12);
                stack.Push(m01, t[1], m12, c01, c[1], c12);
                stack.Push(m20, m12, t[2], c20, c12, c[2]);
            }
        }
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector gives the memory back, which clear would not do.
        std::vector<CPt3D<T>>().swap(*pts);
        if (ptsColors) std::vector<SColor>().swap(*ptsColors);
        ReportError("DensifyTri", "Insufficient memory");
        return 0;
    }
    return int(pts->size());
}

// The result counts coordinates, nine per piece, while colours come three per piece. Pieces do not
// share points, and the mesh itself stays unchanged.
template <class T>
int CMesh<T>::Densify(double maxLen, std::vector<T>* xyz, std::vector<SColor>* colors) const
{
    xyz->clear();
    if (colors) colors->clear();
    const bool withColor = colors && hasColor;
    if (!(maxLen > 0)) {
        ReportError("CMesh::Densify", "The maximum edge length must be positive.");
        return 0;
    }
    if (faces.empty()) return 0;
    // Halving must shorten a long side by many units of the last place, or the subdivision never
    // ends: the length is held against the precision of the largest coordinate.
    double largest = 0;
    for (const T v : {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1}) largest = std::max(largest, std::fabs(double(v)));
    // For float and a largest coordinate of 1000 this is about 0.0019. The denorm_min term keeps
    // the limit above zero when all coordinates are 0.
    const double finest = 16 * (double(std::numeric_limits<T>::epsilon()) * largest +
                                double(std::numeric_limits<T>::denorm_min()));
    if (maxLen < finest) {
        ReportError("CMesh::Densify", "The maximum edge length is too small for the coordinates.");
        return 0;
    }
    // Every piece has sides of at most maxLen, so at most the area of an equilateral triangle of
    // that side: the total area gives a lower bound of the piece count.
    const double pieceArea = std::sqrt(3.0) / 4 * maxLen * maxLen;
    double pieces = 0;
    for (const SFace& f : faces) {
        const CPt3D<T>& a = Corner(f, 0);
        const double ux = double(Corner(f, 1).x) - a.x, uy = double(Corner(f, 1).y) - a.y,
                     uz = double(Corner(f, 1).z) - a.z;
        const double wx = double(Corner(f, 2).x) - a.x, wy = double(Corner(f, 2).y) - a.y,
                     wz = double(Corner(f, 2).z) - a.z;
        const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        const double area = std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
        // Each face yields at least one piece however small it is. An area that is not finite is
        // left out, as it would spoil the sum.
        if (std::isfinite(area)) pieces += std::max(1.0, area / pieceArea);
    }
    // Each piece takes nine coordinates and the result is an int, so a hopeless request is refused
    // before any cutting.
    if (pieces * 9 > double(INT_MAX)) {
        ReportError("CMesh::Densify", "The maximum edge length is too small: the result would hold too many triangles.");
        return 0;
    }
    std::vector<CPt3D<T>> pts;
    std::vector<SColor> ptsColors;
    // Appends n corners; false (the output emptied, the reason said) past the int count of floats.
    auto append = [&](const CPt3D<T>* corners, size_t n, const SColor* cornerColors) {
        // The estimate above is only a lower bound, so the true count is checked again before each
        // append.
        if (xyz->size() + 3 * n > size_t(INT_MAX)) {
            std::vector<T>().swap(*xyz);
            if (colors) std::vector<SColor>().swap(*colors);
            ReportError("CMesh::Densify", "The maximum edge length is too small: the result would hold too many triangles.");
            return false;
        }
        for (size_t k = 0; k < n; ++k) {
            xyz->push_back(corners[k].x);
            xyz->push_back(corners[k].y);
            xyz->push_back(corners[k].z);
        }
        if (withColor) colors->insert(colors->end(), cornerColors, cornerColors + n);
        return true;
    };
    try {
        // Reserves the lower bound; the vectors still grow when the cutting yields more pieces.
        xyz->reserve(size_t(pieces) * 9);
        if (withColor) colors->reserve(size_t(pieces) * 3);
        for (const SFace& f : faces) {
            const CPt3D<T> tri[3] = {Corner(f, 0), Corner(f, 1), Corner(f, 2)};
            const SColor triColors[3] = {vertices[f.vtx[0]].color, vertices[f.vtx[1]].color, vertices[f.vtx[2]].color};
            // Most faces of a fine mesh need no cut: they pass as they are, as DensifyTri would
            // pass them, without its work stack.
            if (SideLength(tri[0], tri[1]) <= maxLen && SideLength(tri[1], tri[2]) <= maxLen &&
                SideLength(tri[2], tri[0]) <= maxLen) {
                if (!append(tri, 3, triColors)) return 0;
                continue;
            }
            // The two work vectors serve all faces in turn; DensifyTri empties them on entry and
            // their capacity is reused.
            const int n = DensifyTri(tri, withColor ? triColors : nullptr, &pts, withColor ? &ptsColors : nullptr, maxLen);
            if (n == 0) break;
            if (!append(pts.data(), pts.size(), ptsColors.data())) return 0;
        }
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(*xyz);
        if (colors) std::vector<SColor>().swap(*colors);
        ReportError("CMesh::Densify", "Insufficient memory");
        return 0;
    }
    return int(xyz->size());
}

template int DensifyTri<float>(const CPt3D<float>*, const SColor*, std::vector<CPt3D<float>>*, std::vector<SColor>*,
                               double);
template int DensifyTri<double>(const CPt3D<double>*, const SColor*, std::vector<CPt3D<double>>*,
                                std::vector<SColor>*, double);
template int CMesh<float>::Densify(double, std::vector<float>*, std::vector<SColor>*) const;
template int CMesh<double>::Densify(double, std::vector<double>*, std::vector<SColor>*) const;

}  // namespace QOR
