#include "MeshImage/Signature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <new>
#include <random>

#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Filter/Rotate.h"
#include "Geom2D/Polygon.h"
#include "Image/ImgCopy.h"
#include "Segment/DistTrans.h"
#include "Segment/Labeling.h"

namespace QOR {

namespace {

// The largest grid: a mask byte and a 64-bit distance per cell.
constexpr int64_t kMaxSignatureCells = int64_t(1) << 24;

template <class T>
T Coord(const CPt3D<T>& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// x rounded to single precision; false when it lies beyond float's range (or is NaN).
template <class T>
bool AsFloat(T x, float* out)
{
    if (!(std::fabs(x) <= T(std::numeric_limits<float>::max()))) return false;
    *out = float(x);
    return true;
}

}  // namespace

template <class T>
bool Signature(CMesh<T>* mesh, const char* raster, int w, int h, unsigned int seed)
{
    if (!raster || w < 1 || h < 1 || mesh->vertices.empty()) return false;
    const CCube<T>& box = mesh->box;
    const T ex = box.x1 - box.x0, ey = box.y1 - box.y0, ez = box.z1 - box.z0;
    const T P = std::min({ex, ey, ez});
    // The thinnest axis is dropped; u and v are the other two in x, y, z order.
    int uAxis, vAxis;
    T extentRatio;
    if (ex == P) {
        if (ey == 0) return false;
        extentRatio = ey / ez;
        uAxis = 1;
        vAxis = 2;
    } else if (ey == P) {
        extentRatio = ex / ez;
        uAxis = 0;
        vAxis = 2;
    } else {
        extentRatio = ex / ey;
        uAxis = 0;
        vAxis = 1;
    }
    // The grid is sized in single precision in both precisions. A box flat in two axes has no
    // silhouette to place the picture in.
    float ratio;
    if (!AsFloat(extentRatio, &ratio) || !(ratio > 0)) return false;

    // About as many cells as vertices, with 3 to 15 rows per picture row.
    const double root = std::sqrt(double(mesh->vertices.size()) / ratio);
    const int64_t o = root < 1e15 ? int64_t(root) : int64_t(1e15);
    const int64_t m = o < 3 * int64_t(h) ? 3 * int64_t(h) : std::min<int64_t>(o, 15 * int64_t(h));
    const double lWide = double(ratio) * double(m);
    if (!(lWide < double(kMaxSignatureCells)) || m > kMaxSignatureCells) return false;
    const int64_t l = int64_t(float(ratio * float(m)));
    if (m == 0 || l == 0 || l * m > kMaxSignatureCells) return false;
    const int L = int(l), M = int(m);

    // Cells per unit length, single-precision values in both precisions; an extent so small
    // that they overflow gives no grid.
    const T umin = Coord(box.LTF(), uAxis), vmin = Coord(box.LTF(), vAxis);
    float su, sv;
    if (!AsFloat(T(L - 1) / (Coord(box.RBB(), uAxis) - umin), &su) ||
        !AsFloat(T(M - 1) / (Coord(box.RBB(), vAxis) - vmin), &sv))
        return false;
    auto gridPoint = [&](const CPt3D<T>& p) {
        return CPt2D<T>(T((Coord(p, uAxis) - umin) * su), T((Coord(p, vAxis) - vmin) * sv));
    };

    std::vector<char> mask;
    std::vector<int64_t> dist;
    std::vector<int> labels;
    std::vector<CRect<int>> blobs;
    std::vector<CPt3D<T>> normal;
    try {
        mask.assign(size_t(l * m), 0);
        dist.assign(size_t(l * m), 0);
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::Signature", "Insufficient memory");
        return false;
    }

    // Silhouette: every cell whose corner point lies in or on a face's grid triangle.
    for (const typename CMesh<T>::SFace& f : mesh->faces) {
        const CPt2D<T> tri[3] = {gridPoint(mesh->Corner(f, 0)), gridPoint(mesh->Corner(f, 1)),
                                 gridPoint(mesh->Corner(f, 2))};
        const CRect<T> r = BoundingRect(tri, 3);
        const int i0 = std::max(0, int(r.left)), i1 = std::min(L, int(r.right + 1));
        const int j0 = std::max(0, int(r.top)), j1 = std::min(M, int(r.bottom + 1));
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i)
                if (PointInPolygon(CPt2D<T>(T(i), T(j)), tri, 3) != 0) mask[size_t(j) * size_t(L) + size_t(i)] = 1;
    }
    const CRect<int> grid(0, 0, L, M);
    ImgDistTrans(mask.data(), L, M, grid, dist.data(), L, M, grid, binder2nd(std::equal_to<char>(), char(1)));

    // Place: a random cell that keeps the picture's half width and half height inside.
    const int64_t needU = 50 * int64_t(w), needV = 50 * int64_t(h);
    auto fits = [&](size_t cell) { return dist[cell] >= needU && dist[cell] >= needV; };
    size_t place = 0;
    if (!fits(0)) {
        std::mt19937 random(seed);
        bool found = false;
        for (int draw = 0; draw < 100 && !found; ++draw) {
            const size_t col = size_t(random() % uint32_t(L));
            const size_t row = size_t(random() % uint32_t(M));
            place = row * size_t(L) + col;
            found = fits(place);
        }
        if (!found) place = size_t(std::max_element(dist.begin(), dist.end()) - dist.begin());
    }
    const int c = int(place % size_t(L)), r = int(place / size_t(L));

    // The picture's rectangle on the grid, clipped, the picture's own rectangle shrinking alike.
    CRect<int> target(c - w / 2, r - h / 2, c + (w + 1) / 2, r + (h + 1) / 2);
    CRect<int> picture(0, 0, w, h);
    if (target.left < 0) { picture.left -= target.left; target.left = 0; }
    if (target.top < 0) { picture.top -= target.top; target.top = 0; }
    if (target.right > L) { picture.right -= target.right - L; target.right = L; }
    if (target.bottom > M) { picture.bottom -= target.bottom - M; target.bottom = M; }
    if (picture.right <= picture.left || picture.bottom <= picture.top) return false;
    if (!mesh->CalcVertexNormal(&normal)) return false;

    // The picture on the cleared mask: as it is seen along z, turned by a half turn otherwise.
    std::fill(mask.begin(), mask.end(), 0);
    if (uAxis == 0 && vAxis == 1)
        ImgCopy(reinterpret_cast<const signed char*>(raster), w, h, picture, reinterpret_cast<signed char*>(mask.data()),
                L, M, target);
    else
        ImgRotate(raster, w, h, picture, mask.data(), L, M, target, 18000, false);
    const int tw = target.right - target.left, th = target.bottom - target.top;
    try {
        labels.assign(size_t(tw) * size_t(th), 0);
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::Signature", "Insufficient memory");
        return false;
    }
    ImgLabeling(mask.data(), L, M, target, labels.data(), tw, th, CRect<int>(0, 0, tw, th),
                binder2nd(std::greater<char>(), char(0)), 1, 0, 0, &blobs, nullptr);

    // Each vertex under a blob sinks along its normal by a bell of the blob's rectangle.
    const T depth = T(1e-4 * double(std::max({ex, ey, ez})));
    for (size_t k = 0; k < mesh->vertices.size(); ++k) {
        CPt3D<T>& pos = mesh->vertices[k].pos;
        const CPt2D<T> g = gridPoint(pos);
        const int i = int(g.x), j = int(g.y);
        if (i < 0 || i >= L || j < 0 || j >= M || mask[size_t(j) * size_t(L) + size_t(i)] <= 0) continue;
        const int ii = i - target.left, jj = j - target.top;
        for (const CRect<int>& b : blobs) {
            if (!b.PtIn(ii, jj)) continue;
            const int W = b.right - b.left, H = b.bottom - b.top;
            const float du = float(ii - b.left - W / 2) / (0.5f * float(W));
            const float dv = float(jj - b.top - H / 2) / (0.5f * float(H));
            const double bell = std::exp(-0.5 * double(float(du * du) + float(dv * dv)));
            const double s = bell * double(depth);
            const CPt3D<T>& n = normal[k];
            pos = CPt3D<T>(T(pos.x - s * n.x), T(pos.y - s * n.y), T(pos.z - s * n.z));
            break;
        }
    }
    return true;
}

template <class T>
bool Signature(CMesh<T>* mesh, const char* raster, int w, int h)
{
    return Signature(mesh, raster, w, h, static_cast<unsigned int>(std::time(nullptr)));
}

template bool Signature<float>(CMesh<float>*, const char*, int, int, unsigned int);
template bool Signature<float>(CMesh<float>*, const char*, int, int);
template bool Signature<double>(CMesh<double>*, const char*, int, int, unsigned int);
template bool Signature<double>(CMesh<double>*, const char*, int, int);

}  // namespace QOR
