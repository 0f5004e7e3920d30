/*
 * Measures triangle meshes: vertex normals, a per-vertex shape measure built on them, the mean
 * distance to another mesh, and bounding shapes of the XY projection. DistToMesh finds the nearest
 * vertex of the other mesh in a KD-tree, then has DistPtPy measure the faces around that vertex.
 * DistPtPy in turn asks IntsecLnPy3D whether the foot of the perpendicular lies in the polygon.
 * The mesh methods are const and hand their results to the caller's outputs; running out of memory
 * in a guarded allocation is reported and becomes a failure return.
 */
#include <cmath>
#include <type_traits>
#include <memory>
#include <new>

#include "Foundation/KDTree.h"
#include "Foundation/Report.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Polygon.h"
#include "Mesh/Planar.h"
#include "Mesh/TriMesh.h"

namespace QOR {

namespace {

// The angle between u and w in [0, pi] as the surface measures take it: the cross product in
// T (Angle forms it in double), its length and the dot product in double.
template <class T>
double AngleBetween(const CPt3D<T>& u, const CPt3D<T>& w)
{
    return std::atan2(CrossProduct(u, w).Norm(), DotProduct(u, w));
}

// The unit normal of a face by the right-hand rule; the raw cross product when it has no length.
template <class T>
CPt3D<T> UnitFaceNormal(const CMesh<T>& mesh, const typename CMesh<T>::SFace& f)
{
    return NormalVector(mesh.Corner(f, 0), mesh.Corner(f, 1), mesh.Corner(f, 2)).Normalize();
}

}  // namespace

// Sums the unit normals of the faces around a vertex, each weighted by the face's angle there, so
// the way a flat region is cut into triangles does not tilt the result. At a cube corner, a side
// split into two 45 degree triangles weighs 45 + 45, the same as an undivided 90 degree side. On
// false, out is empty.
template <class T>
bool CMesh<T>::CalcVertexNormal(std::vector<CPt3D<T>>* out) const
{
    out->clear();
    if (faces.empty()) return false;
    std::vector<CPt3D<T>> faceNormal;
    try {
        out->resize(vertices.size());
        faceNormal.resize(faces.size());
    } catch (const std::bad_alloc&) {
        out->clear();
        out->shrink_to_fit();
        ReportError("CMesh::CalcVertexNormal", "Insufficient memory.");
        return false;
    }
    for (size_t i = 0; i < faces.size(); ++i) faceNormal[i] = UnitFaceNormal<T>(*this, faces[i]);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const SVertex& v = vertices[i];
        CPt3D<T> sum;
        for (uint32_t fi : FacesOf(i)) {
            const SFace& f = faces[fi];
            // The corner is found by position, not by index, with corner 2 as the remaining case;
            // for k = 2 the neighbours are corners 0 and 1.
            const int k = Corner(f, 0) == v.pos ? 0 : (Corner(f, 1) == v.pos ? 1 : 2);
            const CPt3D<T> u = Corner(f, (k + 1) % 3) - v.pos;
            const CPt3D<T> w = Corner(f, (k + 2) % 3) - v.pos;
            const double a = AngleBetween(u, w);
            const CPt3D<T>& nf = faceNormal[fi];
            sum.x += T(nf.x * a);
            sum.y += T(nf.y * a);
            sum.z += T(nf.z * a);
        }
        (*out)[i] = sum.Normalize();
    }
    return true;
}

// Takes the mean angle between the vertex normal and the directions to the centroids of the
// surrounding faces. In a flat area these directions are square to the normal and the value is pi
// / 2; with outward normals it is larger on a peak and smaller in a pit.
template <class T>
bool CMesh<T>::CalcVertexQuality(std::vector<double>* out) const
{
    out->clear();
    std::vector<CPt3D<T>> normal;
    if (!CalcVertexNormal(&normal)) return false;
    try {
        out->resize(vertices.size());
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::CalcVertexQuality", "Insufficient memory.");
        return false;
    }
    const T third = T(0.33333334f);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const SVertex& v = vertices[i];
        const std::span<const uint32_t> around = FacesOf(i);
        // Without faces there is no mean: the division below would be 0 / 0.
        if (around.empty()) {
            (*out)[i] = 0;
            continue;
        }
        double sum = 0;
        for (uint32_t fi : around) {
            const SFace& f = faces[fi];
            const CPt3D<T> c = (Corner(f, 0) + Corner(f, 1) + Corner(f, 2)) * third;
            CPt3D<T> d = c - v.pos;
            d.Normalize();
            sum += AngleBetween(d, normal[i]);
        }
        (*out)[i] = sum / double(around.size());
    }
    return true;
}

// Returns the mean distance over vertices 0, step, 2 * step and so on; dist and dist2 receive the
// single distances and their squares in that order. On -1 both keep their old contents, as they
// are swapped in after the work is done. Only faces touching the nearest vertex are measured, so a
// value is an upper estimate where a closer face has its corners farther away.
template <class T>
double CMesh<T>::DistToMesh(const CMesh& other, int step, std::vector<double>* dist,
                                std::vector<double>* dist2) const
{
    if (vertices.empty() || other.vertices.empty()) return -1;
    if (step < 1) step = 1;
    const size_t n = vertices.size();
    // With n = 10 and step = 3 the samples are 0, 3, 6 and 9, and 9 / 3 + 1 = 4.
    const size_t count = (n - 1) / size_t(step) + 1;
    std::unique_ptr<CKDNode<T, 3>> tree;
    std::vector<double> d, d2;
    try {
        // A vertex that no face uses (left over when the builder dropped a degenerate face) is
        // no point of the surface: only vertices with faces enter the search.
        std::vector<SIdPt<T, 3>> records;
        records.reserve(other.vertices.size());
        for (size_t i = 0; i < other.vertices.size(); ++i) {
            const SVertex& v = other.vertices[i];
            if (other.FacesOf(i).empty()) continue;
            SIdPt<T, 3> r;
            // The id leads from the tree back to other.vertices, whose indices differ from those
            // of records once a vertex is skipped.
            r.id = int(i);
            v.pos.GetCoord(r.pt);
            records.push_back(r);
        }
        if (records.empty()) return -1;
        tree.reset(CKDNode<T, 3>::ConstructKDTree(nullptr, records, 0, int(records.size()) - 1, 0));
        d.resize(count);
        d2.resize(count);
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::DistToMesh", "Insufficient memory.");
        return -1;
    }
    double total = 0;
    for (size_t i = 0, j = 0; i < n; i += size_t(step), ++j) {
        const CPt3D<T>& p = vertices[i].pos;
        T coord[3];
        p.GetCoord(coord);
        const size_t q = size_t(tree->ClosestNode(coord)->id);
        double m = 0;
        bool any = false;
        for (uint32_t fi : other.FacesOf(q)) {
            const SFace& f = other.faces[fi];
            const CPt3D<T> tri[3] = {other.Corner(f, 0), other.Corner(f, 1), other.Corner(f, 2)};
            const double e = DistPtPy(p, tri, 3);
            if (!any || e < m) m = e;
            any = true;
        }
        d[j] = m;
        d2[j] = m * m;
        total += m;
    }
    dist->swap(d);
    dist2->swap(d2);
    return total / double(count);
}

template <class T>
bool CMesh<T>::MinBoundingBoxXY(CPt2D<double>* centre, CSize2D<double>* size, double* angle) const
{
    std::vector<CPt2D<T>> xy;
    try {
        // Reserving the full count here keeps the push_back calls below, which stand outside the
        // try, from allocating.
        xy.reserve(vertices.size());
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::MinBoundingBoxXY", "Insufficient memory.");
        return false;
    }
    for (const SVertex& v : vertices) xy.push_back(CPt2D<T>(v.pos.x, v.pos.y));
    return MinBoundingBox(xy.data(), int(xy.size()), centre, size, angle);
}

template <class T>
bool CMesh<T>::MinBoundingCircleXY(CPt2D<double>* centre, double* radius) const
{
    std::vector<CPt2D<T>> xy;
    try {
        xy.reserve(vertices.size());
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::MinBoundingCircleXY", "Insufficient memory.");
        return false;
    }
    for (const SVertex& v : vertices) xy.push_back(CPt2D<T>(v.pos.x, v.pos.y));
    return MinBoundingCircle(xy.data(), int(xy.size()), centre, radius);
}

// Returns -2 without points or for a zero direction or normal, -1 for a line within the plane, 0
// for a parallel one, and otherwise what PointInPolygon gives. Once the plane is hit, out holds
// that point even if it is outside the polygon.
template <class T>
int IntsecLnPy3D(const CPt3D<T>& dir, const CPt3D<T>& p, const CPt3D<T>* poly, int n, CPt3D<T>* out)
{
    if (n < 1) return -2;
    const CPt3D<T> normal = NormalVector(poly, n);
    const int r = IntsecLnPl(dir, p, normal, poly[0], out);
    if (r <= 0) return r;
    // Drop the axis of the largest normal component (z first, then y); the others keep order.
    const T ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // Dropping the dominant axis keeps the projection from collapsing to a line: for a normal of
    // (0.2, -0.9, 0.3) y goes and the test runs in (x, z).
    const int drop = (az >= ax && az >= ay) ? 2 : ((ay >= ax && ay >= az) ? 1 : 0);
    auto flat = [drop](const CPt3D<T>& q) {
        if (drop == 2) return CPt2D<T>(q.x, q.y);
        if (drop == 1) return CPt2D<T>(q.x, q.z);
        return CPt2D<T>(q.y, q.z);
    };
    std::vector<CPt2D<T>> projected(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) projected[size_t(i)] = flat(poly[i]);
    return PointInPolygon(flat(*out), projected.data(), n);
}

// A polygon with no usable normal makes IntsecLnPy3D return -2, so the nearest side decides, as it
// does for a foot outside the polygon. A result of -1 means there were no points and is not a
// distance.
template <class T>
double DistPtPy(const CPt3D<T>& p, const CPt3D<T>* poly, int n)
{
    if (n < 1) return -1;
    const CPt3D<T> normal = NormalVector(poly, n);
    CPt3D<T> foot;
    if (IntsecLnPy3D(normal, p, poly, n, &foot) > 0) {
        const double dx = double(p.x) - foot.x, dy = double(p.y) - foot.y, dz = double(p.z) - foot.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    auto side = [&p](const CPt3D<T>& a, const CPt3D<T>& b) {
        if constexpr (std::is_same_v<T, float>) return DistPtSeg(p, CLine3D<float>(a, b));
        else return DistPtSeg(p, a, b);
    };
    double best = side(poly[0], poly[n > 1 ? 1 : 0]);
    for (int i = 1; i < n; ++i) {
        const double d = side(poly[i], poly[(i + 1) % n]);
        if (d < best) best = d;
    }
    return best;
}

// The template bodies stand in this source file, so other translation units can link only to the
// instantiations listed here; another T needs its own lines.
template bool CMesh<float>::CalcVertexNormal(std::vector<CPt3D<float>>*) const;
template bool CMesh<float>::CalcVertexQuality(std::vector<double>*) const;
template double CMesh<float>::DistToMesh(const CMesh<float>&, int, std::vector<double>*, std::vector<double>*) const;
template bool CMesh<float>::MinBoundingBoxXY(CPt2D<double>*, CSize2D<double>*, double*) const;
template bool CMesh<float>::MinBoundingCircleXY(CPt2D<double>*, double*) const;
template bool CMesh<double>::CalcVertexNormal(std::vector<CPt3D<double>>*) const;
template bool CMesh<double>::CalcVertexQuality(std::vector<double>*) const;
template double CMesh<double>::DistToMesh(const CMesh<double>&, int, std::vector<double>*, std::vector<double>*) const;
template bool CMesh<double>::MinBoundingBoxXY(CPt2D<double>*, CSize2D<double>*, double*) const;
template bool CMesh<double>::MinBoundingCircleXY(CPt2D<double>*, double*) const;
template int IntsecLnPy3D<float>(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>*, int, CPt3D<float>*);
template int IntsecLnPy3D<double>(const CPt3D<double>&, const CPt3D<double>&, const CPt3D<double>*, int,
                                  CPt3D<double>*);
template double DistPtPy<float>(const CPt3D<float>&, const CPt3D<float>*, int);
template double DistPtPy<double>(const CPt3D<double>&, const CPt3D<double>*, int);

}  // namespace QOR
