/*
 * Copies a mesh's points and colours out and in, moves the mesh as a whole and measures it.
 * Positions live once in the vertices and faces refer to them by index, so a change of position
 * needs no work on the faces. The box has to follow every such change: Offset and Rescale
 * transform it along with the points, while SetVtx and Rotate compute it anew. Rotate and Volume
 * in turn read their centre from the box.
 */
#include <cmath>
#include <new>

#include "Foundation/Report.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Writes every face with its own corners, so a vertex shared by six faces appears six times. The
// result counts coordinates, not points: two faces return 18. Colours come one per corner and stay
// empty when the mesh has none.
template <class T>
int CMesh<T>::GetCoord(std::vector<T>* xyz, std::vector<SColor>* colors) const
{
    xyz->clear();
    if (colors) colors->clear();
    if (faces.empty()) return 0;
    try {
        xyz->reserve(9 * faces.size());
        for (const SFace& f : faces)
            for (int k = 0; k < 3; ++k) {
                xyz->push_back(Corner(f, k).x);
                xyz->push_back(Corner(f, k).y);
                xyz->push_back(Corner(f, k).z);
            }
        if (colors && hasColor) {
            colors->reserve(3 * faces.size());
            for (const SFace& f : faces)
                for (int k = 0; k < 3; ++k) colors->push_back(vertices[f.vtx[k]].color);
        }
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::GetCoord", "Insufficient memory.");
        return 0;
    }
    return int(xyz->size());
}

// Points come in vertex order, so a face's vtx values index the output directly.
template <class T>
int CMesh<T>::GetVtx(std::vector<CPt3D<T>>* pts) const
{
    pts->clear();
    try {
        pts->reserve(vertices.size());
        for (const SVertex& v : vertices) pts->push_back(v.pos);
    } catch (const std::bad_alloc&) {
        // A partly filled list must not go out beside a result of 0.
        pts->clear();
        ReportError("CMesh::GetVtx", "Insufficient memory.");
        return 0;
    }
    return int(pts->size());
}

// Same corner order as GetCoord, but counted in points: two faces return 6.
template <class T>
int CMesh<T>::GetTriVtx(std::vector<CPt3D<T>>* pts) const
{
    pts->clear();
    try {
        pts->reserve(3 * faces.size());
        for (const SFace& f : faces)
            for (int k = 0; k < 3; ++k) pts->push_back(Corner(f, k));
    } catch (const std::bad_alloc&) {
        pts->clear();
        ReportError("CMesh::GetTriVtx", "Insufficient memory.");
        return 0;
    }
    return int(pts->size());
}

template <class T>
void CMesh<T>::SetVtx(const CPt3D<T>* pts, int n)
{
    // A list that is too short or null leaves the mesh as it was; points beyond the vertex count
    // are ignored. The sign is tested first because a negative n would turn into a huge size_t.
    if (n < 0 || size_t(n) < vertices.size() || (!pts && !vertices.empty())) return;
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i].pos = pts[i];
    CalcBoundingCube();
}

template <class T>
void CMesh<T>::SetVtxColor(const SColor* colors, int n)
{
    if (n < 0 || size_t(n) < vertices.size() || (!colors && !vertices.empty())) return;
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i].color = colors[i];
    // GetCoord and Densify hand out colours only once this flag is set.
    hasColor = true;
}

template <class T>
void CMesh<T>::Offset(const CPt3D<T>& d)
{
    box.Offset(d);
    for (SVertex& v : vertices) v.pos += d;
}

// Scales about the origin, not the box centre: with s = 3 a vertex at (2, 0, 0) goes to (6, 0, 0).
template <class T>
void CMesh<T>::Rescale(T s)
{
    box = s * box;
    for (SVertex& v : vertices) v.pos = v.pos * s;
}

template <class T>
void CMesh<T>::Reverse()
{
    // Swapping two corners turns each face's normal round, so the flag has to turn with them.
    normalOutward = !normalOutward;
    // Corners 0 and 1 swap and edge links 1 and 2 swap, so edge k again runs from corner k to
    // corner k + 1; every record turns round with its side (sides 1 and 2 trade places), and the
    // pairing stays valid.
    for (size_t fi = 0; fi < faces.size(); ++fi) {
        SFace& f = faces[fi];
        std::swap(f.vtx[0], f.vtx[1]);
        std::swap(f.edge[1], f.edge[2]);
        // A side marked kNoEdge has no record to rewrite.
        for (uint32_t k = 0; k < 3; ++k)
            if (f.edge[k] != kNoEdge) edges[f.edge[k]].Set(uint32_t(fi), k);
    }
}

template <class T>
void CMesh<T>::Rotate(double a, double b, double c)
{
    // The centre is taken before any vertex moves and stays fixed for the whole loop.
    const CPt3D<T> centre(T((box.x0 + box.x1) * T(0.5)), T((box.y0 + box.y1) * T(0.5)), T((box.z0 + box.z1) * T(0.5)));
    T m[9];
    RotationMat<T>(a, b, c, m);
    for (SVertex& v : vertices) {
        // The difference is a copy, so overwriting x does not disturb the sums for y and z.
        const CPt3D<T> d = v.pos - centre;
        v.pos.x = T(T(T(m[0] * d.x + m[1] * d.y) + m[2] * d.z) + centre.x);
        v.pos.y = T(T(T(m[3] * d.x + m[4] * d.y) + m[5] * d.z) + centre.y);
        v.pos.z = T(T(T(m[6] * d.x + m[7] * d.y) + m[8] * d.z) + centre.z);
    }
    // Turning the old box would not give the axis-aligned box of the turned points, so it is
    // computed anew.
    CalcBoundingCube();
}

// Adds the signed tetrahedra from each face to the box centre. On a closed, evenly wound surface
// the parts outside cancel and the choice of apex does not matter; a central one keeps the terms
// small. The absolute value makes the result the same for either winding.
template <class T>
double CMesh<T>::Volume() const
{
    if (faces.empty()) return 0;
    const CPt3D<T> centre(T((box.x0 + box.x1) * T(0.5)), T((box.y0 + box.y1) * T(0.5)), T((box.z0 + box.z1) * T(0.5)));
    double sum = 0;
    for (const SFace& f : faces) sum += QOR::Volume(Corner(f, 0), Corner(f, 1), Corner(f, 2), centre);
    return std::fabs(sum);
}

// Interpolates between the edge's two vertices, each weighted by the distance to the other one.
// With quality 10 and 20 and distances 1 and 3 the result is (10 * 3 + 20 * 1) / 4 = 12.5. The
// quality array is indexed by vertex.
template <class T>
double CMesh<T>::SEdge::GetQualAt(const CMesh& mesh, const std::vector<double>& quality, const CPt3D<T>& x) const
{
    const uint32_t from = From(mesh.faces), to = To(mesh.faces);
    const double d0 = Distance(x, mesh.vertices[from].pos);
    const double d1 = Distance(x, mesh.vertices[to].pos);
    return (quality[from] * d1 + quality[to] * d0) / (d0 + d1);
}

// Builds the row-major product Rx(a) Ry(b) Rz(c), angles in radians. Rotate multiplies it by
// column vectors, so the turn about z acts first and the one about x last.
template <class T>
void RotationMat(double a, double b, double c, T* m)
{
    // Each factor whose angle is exactly 0 is left out of the product.
    T r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto multiply = [&r](const T* f) {
        // The product is gathered in p because r is still being read until the last element is
        // done.
        T p[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                T s = 0;
                for (int k = 0; k < 3; ++k) s += r[3 * i + k] * f[3 * k + j];
                p[3 * i + j] = s;
            }
        for (int i = 0; i < 9; ++i) r[i] = p[i];
    };
    if (a != 0) {
        const T ca = T(std::cos(a)), sa = T(std::sin(a));
        const T rx[9] = {1, 0, 0, 0, ca, T(-sa), 0, sa, ca};
        multiply(rx);
    }
    if (b != 0) {
        const T cb = T(std::cos(b)), sb = T(std::sin(b));
        const T ry[9] = {cb, 0, sb, 0, 1, 0, T(-sb), 0, cb};
        multiply(ry);
    }
    if (c != 0) {
        const T cc = T(std::cos(c)), sc = T(std::sin(c));
        const T rz[9] = {cc, T(-sc), 0, sc, cc, 0, 0, 0, 1};
        multiply(rz);
    }
    for (int i = 0; i < 9; ++i) m[i] = r[i];
}

// Signed volume of a tetrahedron, (b - a) . ((c - a) x (d - a)) / 6. The origin with the unit
// points on x, y and z gives +1/6; swapping two points flips the sign and coplanar points give 0.
// The cross product is formed in T, so for int its terms must fit in an int.
template <class T>
double Volume(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c, const CPt3D<T>& d)
{
    const CPt3D<T> u = c - a, w = d - a, v = b - a;
    const T cx = T(u.y * w.z - u.z * w.y), cy = T(u.z * w.x - u.x * w.z), cz = T(u.x * w.y - u.y * w.x);
    return (double(v.x) * double(cx) + double(v.y) * double(cy) + double(v.z) * double(cz)) / 6;
}

template <class T>
double Distance(const CPt3D<T>& a, const CPt3D<T>& b)
{
    // Squaring in double keeps large float differences from overflowing.
    const double dx = double(T(a.x - b.x)), dy = double(T(a.y - b.y)), dz = double(T(a.z - b.z));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The template bodies live in this source file, so other sources can link only to the types listed
// from here on.
template int CMesh<float>::GetCoord(std::vector<float>*, std::vector<SColor>*) const;
template int CMesh<double>::GetCoord(std::vector<double>*, std::vector<SColor>*) const;
template int CMesh<float>::GetVtx(std::vector<CPt3D<float>>*) const;
template int CMesh<double>::GetVtx(std::vector<CPt3D<double>>*) const;
template int CMesh<float>::GetTriVtx(std::vector<CPt3D<float>>*) const;
template int CMesh<double>::GetTriVtx(std::vector<CPt3D<double>>*) const;
template void CMesh<float>::SetVtx(const CPt3D<float>*, int);
template void CMesh<double>::SetVtx(const CPt3D<double>*, int);
template void CMesh<float>::SetVtxColor(const SColor*, int);
template void CMesh<double>::SetVtxColor(const SColor*, int);
template void CMesh<float>::Offset(const CPt3D<float>&);
template void CMesh<double>::Offset(const CPt3D<double>&);
template void CMesh<float>::Rescale(float);
template void CMesh<double>::Rescale(double);
template void CMesh<float>::Reverse();
template void CMesh<double>::Reverse();
template void CMesh<float>::Rotate(double, double, double);
template void CMesh<double>::Rotate(double, double, double);
template double CMesh<float>::Volume() const;
template double CMesh<double>::Volume() const;
template double CMesh<float>::SEdge::GetQualAt(const CMesh<float>&, const std::vector<double>&,
                                                const CPt3D<float>&) const;
template double CMesh<double>::SEdge::GetQualAt(const CMesh<double>&, const std::vector<double>&,
                                                 const CPt3D<double>&) const;
template void RotationMat<float>(double, double, double, float*);
template void RotationMat<double>(double, double, double, double*);
template double Volume<int>(const CPt3D<int>&, const CPt3D<int>&, const CPt3D<int>&, const CPt3D<int>&);
template double Volume<float>(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&);
template double Volume<double>(const CPt3D<double>&, const CPt3D<double>&, const CPt3D<double>&,
                               const CPt3D<double>&);
template double Distance<float>(const CPt3D<float>&, const CPt3D<float>&);
template double Distance<double>(const CPt3D<double>&, const CPt3D<double>&);

}  // namespace QOR
