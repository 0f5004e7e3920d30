/*
 * Tessellates boxes, cylinders, studded bricks, spheres and tori for drawing, line and polygon
 * feedback, DXF, OBJ, STL and triangle arrays. The round solids cache their surface points:
 * setters, Rescale and Rotate rebuild them from the stored shape, Offset shifts them, and the mesh
 * and drawing output only reads them. The box has no cache and works from a regularised copy,
 * while the brick passes its work on to one box and its stud cylinders. Files and triangles use
 * model coordinates; drawing exchanges y and z, a mirroring that reverses the sense of a vertex
 * loop.
 */
#include "Scene/Solid.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include <GL/gl.h>

#include "Geom2D/Pt2D.h"
#include "Mesh/Hull3D.h"
#include "Mesh/Ring3D.h"
#include "Mesh/StlFile.h"
#include "Scene/GLBuffer.h"
#include "Scene/VertexFB.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

namespace {

// Drawing order exchanges the second and third coordinates.
void Vertex(CglSink& sink, const CPt3D<float>& p) { sink.Vertex3f(p.x, p.z, p.y); }
void Normal(CglSink& sink, const CPt3D<float>& n) { sink.Normal3f(n.x, n.z, n.y); }
void VertexFB(const CPt3D<float>& p) { CVertexFB::AddVtx(p.x, p.z, p.y); }
void NormalFB(const CPt3D<float>& n) { CVertexFB::SetNV(n.x, n.z, n.y); }
void SegmentFB(const CPt3D<float>& a, const CPt3D<float>& b)
{
    CVertexFB::AddLineTok();
    VertexFB(a);
    VertexFB(b);
}
void PutDrawingOrder(const CPt3D<float>& p, float* out)
{
    out[0] = p.x;
    out[1] = p.z;
    out[2] = p.y;
}
void AppendTri(std::vector<float>* tri, const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c)
{
    tri->insert(tri->end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
}
// Needed as a free helper because inside the solid classes the name WriteSTL finds the member and
// hides the function called here. The length passed on counts floats, nine per triangle.
void WriteTriangles(std::ostream& os, const std::vector<float>& tri)
{
    WriteSTL(os, tri.data(), static_cast<int>(tri.size()));
}

// A unit direction across the unit-or-zero axis a: a x (1, 1, 1), or a x (1, 0, 0) when a lies
// along (1, 1, 1), where the first product vanishes.
CPt3D<float> AcrossAxis(const CPt3D<float>& a)
{
    // For a = (0, 0, 1) this gives (-1, 1, 0) before normalising. The tolerance is relative to the
    // length of a, so an axis nearly along (1, 1, 1) also takes the second product. A zero axis
    // makes both products vanish and ends at (1, 0, 0), which keeps Normalize away from a zero
    // vector.
    CPt3D<float> u(a.y - a.z, a.z - a.x, a.x - a.y);
    if (u.NormSq() <= 1e-12 * a.NormSq())
        u = CPt3D<float>(0, a.z, -a.y);
    if (u.NormSq() == 0)
        u = CPt3D<float>(1, 0, 0);
    u.Normalize();
    return u;
}

// The index triples of a ring of n points triangulated as a polygon.
std::vector<int> CapTriangles(const CPt3D<float>* ring, int n)
{
    std::vector<int> idx;
    TriangulatePolygon(ring, n, &idx);
    return idx;
}

}  // namespace

// Clamps before converting, since casting a NaN or a value beyond the int range is undefined in
// C++. The cast cuts off the fraction: 7.6 gives 7, or 8 with nearest set, because 8.1 is cut
// instead. NaN gives 0.
int SolidCountFromFloat(float f, bool nearest)
{
    if (std::isnan(f))
        return 0;
    const double v = nearest ? double(f) + 0.5 : double(f);
    if (v >= kMaxSolidCount)
        return kMaxSolidCount;
    if (v <= -kMaxSolidCount)
        return -kMaxSolidCount;
    return static_cast<int>(v);
}

void WriteObjVertex(std::ostream& os, const CPt3D<float>& p, const float* rgb)
{
    os << "v " << p.x << " " << p.y << " " << p.z;
    if (rgb) {
        // The fixed three-digit format is meant for the colour alone. Without restoring flags and
        // precision, the coordinates of later vertices would be written with three decimals as
        // well.
        const std::ios_base::fmtflags flags = os.flags();
        const std::streamsize precision = os.precision();
        os << std::fixed << std::setprecision(3) << " " << rgb[0] << " " << rgb[1] << " " << rgb[2] << " ";
        os.flags(flags);
        os.precision(precision);
    }
    os << "\n";
}

void WriteObjVertex(std::ostream& os, const CPt3D<float>& p, const SColor* colour)
{
    if (!colour) {
        // The cast selects the float overload; a bare nullptr would fit both pointer overloads and
        // not compile.
        WriteObjVertex(os, p, static_cast<const float*>(nullptr));
        return;
    }
    const float rgb[3] = {colour->r / 255.0f, colour->g / 255.0f, colour->b / 255.0f};
    WriteObjVertex(os, p, rgb);
}

void WriteDxfPolyline3D(std::ostream& os, const CPt3D<float>* pts, int n, bool closed, int colour)
{
    // The closed state goes into the header, so callers pass each corner once and don't repeat the
    // first point. Group 70 with value 32 marks each entry as a vertex of a 3D polyline, and
    // SEQEND has to end the list.
    Write_POLYLINE_header(os, "0", closed, true, colour);
    for (int k = 0; k < n; ++k)
        os << "0\nVERTEX\n8\n0\n10\n" << pts[k].x << "\n20\n" << pts[k].y << "\n30\n" << pts[k].z << "\n70\n32\n";
    os << "0\nSEQEND\n";
}

void WriteDxfLine3D(std::ostream& os, const CPt3D<float>& a, const CPt3D<float>& b, int colour)
{
    os << "0\nLINE\n8\n0\n10\n" << a.x << "\n20\n" << a.y << "\n30\n" << a.z << "\n11\n" << b.x << "\n21\n" << b.y
       << "\n31\n" << b.z << "\n";
    // Without group 62 the line takes the colour of its layer.
    if (colour != 0)
        os << "62\n" << colour << "\n";
}

namespace {

// The lines of a grid of rows x columns points stored row by row: every row as a closed
// polyline, then every column, closed or open.
void WriteDxfGrid(std::ostream& os, const std::vector<CPt3D<float>>& pts, int rows, int columns,
                  bool closedColumns, int colour)
{
    for (int k = 0; k < rows; ++k)
        WriteDxfPolyline3D(os, &pts[size_t(k) * columns], columns, true, colour);
    // The points of one column lie a whole row apart in pts, so they are gathered here first: the
    // polyline writer needs them next to each other.
    std::vector<CPt3D<float>> column(static_cast<size_t>(rows));
    for (int j = 0; j < columns; ++j) {
        for (int k = 0; k < rows; ++k)
            column[size_t(k)] = pts[size_t(k) * columns + j];
        WriteDxfPolyline3D(os, column.data(), rows, closedColumns, colour);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Box

CglCube::CglCube(float x0, float y0, float z0, float x1, float y1, float z1)
{
    SetCube(x0, y0, z0, x1, y1, z1);
}

void CglCube::SetCube(float x0, float y0, float z0, float x1, float y1, float z1)
{
    m_Cube.SetCube(x0, y0, z0, x1, y1, z1);
    m_Cube.Regularize();
}

// Gives the box with its corners in order, whatever was done to it through Cube(), as the brick
// does when it scales or rotates. The corner table, the OBJ faces and the triangles count on x0,
// y0 and z0 being the smaller values; otherwise the faces would point inwards.
CCube<float> CglCube::Regular() const
{
    CCube<float> b = m_Cube;
    b.Regularize();
    return b;
}

namespace {

// The six faces in drawing order: normal, then four corners, each corner's bits choosing the
// maximum (1) of X, Y and Z (bit 0, 1, 2).
struct SBoxFace {
    float n[3];
    int corner[4];
};
constexpr int kX = 1, kY = 2, kZ = 4;
// The corners of each face run counterclockwise seen from outside in drawing order, matching the
// normal. Keep that sense when changing a row. In the first row the path (0,0,0), (0,0,1), (0,1,1)
// has the cross product (-1, 0, 0).
const SBoxFace kBoxFaces[6] = {
    {{-1, 0, 0}, {0, kZ, kY | kZ, kY}},
    {{1, 0, 0}, {kX | kY, kX | kY | kZ, kX | kZ, kX}},
    {{0, 0, -1}, {kY, kX | kY, kX, 0}},
    {{0, 0, 1}, {kZ, kX | kZ, kX | kY | kZ, kY | kZ}},
    {{0, -1, 0}, {0, kX, kX | kZ, kZ}},
    {{0, 1, 0}, {kY | kZ, kX | kY | kZ, kX | kY, kY}},
};

// Corner of the drawing-order box [X0, X1] x [Y0, Y1] x [Z0, Z1] = [x0, x1] x [z0, z1] x [y0, y1].
void BoxCorner(const CCube<float>& b, int bits, float* out)
{
    out[0] = (bits & kX) ? b.x1 : b.x0;
    out[1] = (bits & kY) ? b.z1 : b.z0;
    out[2] = (bits & kZ) ? b.y1 : b.y0;
}

}  // namespace

void CglCube::Draw() const
{
    CglImmediate sink;
    Draw(sink);
}

void CglCube::Draw(CglSink& sink) const
{
    const CCube<float> b = Regular();
    sink.Begin(GL_QUADS);
    for (const SBoxFace& f : kBoxFaces) {
        sink.Normal3f(f.n[0], f.n[1], f.n[2]);
        for (int bits : f.corner) {
            float p[3];
            BoxCorner(b, bits, p);
            sink.Vertex3f(p[0], p[1], p[2]);
        }
    }
    sink.End();
}

void CglCube::DrawEdgeFB() const
{
    const CCube<float> b = Regular();
    auto corner = [&](int bits) {
        float p[3];
        BoxCorner(b, bits, p);
        CVertexFB::AddVtx(p[0], p[1], p[2]);
    };
    auto segment = [&](int a, int c) {
        CVertexFB::AddLineTok();
        corner(a);
        corner(c);
    };
    // Corner 0 stands at both ends so that loop[k + 1] needs no wrap-around. Four sides at each of
    // the two drawing z levels and four connecting edges make the 12 edges, each sent once.
    const int loop[5] = {0, kY, kX | kY, kX, 0};
    for (int z : {0, kZ})
        for (int k = 0; k < 4; ++k)
            segment(loop[k] | z, loop[k + 1] | z);
    for (int xy : {0, kY, kX, kX | kY})
        segment(xy, xy | kZ);
}

void CglCube::DrawSurfaceFB() const
{
    const CCube<float> b = Regular();
    for (const SBoxFace& f : kBoxFaces) {
        // The polygon token announces how many vertices follow, so its count has to match the
        // corners added below. The normal is set ahead of them and serves the whole face.
        CVertexFB::AddPolyTok(4);
        CVertexFB::SetNV(f.n[0], f.n[1], f.n[2]);
        for (int bits : f.corner) {
            float p[3];
            BoxCorner(b, bits, p);
            CVertexFB::AddVtx(p[0], p[1], p[2]);
        }
    }
}

// Writes the outlines of the six faces in model coordinates. Every box edge belongs to two faces
// and so appears twice in the output.
void CglCube::WriteDXF(std::ostream& os, int colour) const
{
    const CCube<float> b = Regular();
    const float xs[2] = {b.x0, b.x1}, ys[2] = {b.y0, b.y1}, zs[2] = {b.z0, b.z1};
    for (float x : xs) {
        const CPt3D<float> face[4] = {{x, b.y0, b.z0}, {x, b.y1, b.z0}, {x, b.y1, b.z1}, {x, b.y0, b.z1}};
        WriteDxfPolyline3D(os, face, 4, true, colour);
    }
    for (float y : {ys[1], ys[0]}) {
        const CPt3D<float> face[4] = {{b.x0, y, b.z0}, {b.x1, y, b.z0}, {b.x1, y, b.z1}, {b.x0, y, b.z1}};
        WriteDxfPolyline3D(os, face, 4, true, colour);
    }
    for (float z : zs) {
        const CPt3D<float> face[4] = {{b.x0, b.y0, z}, {b.x1, b.y0, z}, {b.x1, b.y1, z}, {b.x0, b.y1, z}};
        WriteDxfPolyline3D(os, face, 4, true, colour);
    }
}

void CglCube::WriteOBJ(std::ostream& os, const SColor* colour) const
{
    const CCube<float> b = Regular();
    // Here the bits choose model x, y and z directly, unlike in kBoxFaces. Negative OBJ indices
    // count back from the vertex written last, so corner v is v - 8 and the faces stay right when
    // other shapes precede them in the stream. The first face, -4 -2 -6 -8, uses corners 4, 6, 2
    // and 0, the side at x0.
    for (int v = 0; v < 8; ++v)
        WriteObjVertex(os, CPt3D<float>((v & 1) ? b.x1 : b.x0, (v & 2) ? b.y1 : b.y0, (v & 4) ? b.z1 : b.z0), colour);
    os << "f -4 -2 -6 -8\nf -7 -5 -1 -3\nf -8 -7 -3 -4\nf -5 -6 -2 -1\nf -6 -5 -7 -8\nf -4 -3 -1 -2\n";
}

// Adds to the end of tri and leaves its contents alone, unlike the GetTri methods below, which
// clear it first. The size is 12 triangles of 9 floats, 108; the pointer is taken after the resize
// because growing may move the data.
int CglCube::AppendTri(std::vector<float>* tri) const
{
    const size_t at = tri->size();
    tri->resize(at + 108);
    Regular().GetTri(tri->data() + at);
    return 108;
}

void CglCube::WriteSTL(std::ostream& os) const
{
    std::vector<float> tri;
    AppendTri(&tri);
    WriteTriangles(os, tri);
}

// Fills six floats, the smallest corner and then the largest, both in drawing order.
void CglCube::glPara(float* out) const
{
    const CCube<float> b = Regular();
    PutDrawingOrder(CPt3D<float>(b.x0, b.y0, b.z0), out);
    PutDrawingOrder(CPt3D<float>(b.x1, b.y1, b.z1), out + 3);
}

// ---------------------------------------------------------------------------------------------
// Cylinder

CglCylinder::CglCylinder(const CLine3D<float>& axis, float r) : m_Cylinder(axis, r)
{
    CalcSurfacePoints();
}

// Fewer than 3 sides can't bound a solid; here such counts become 12, whereas SetLongitudeLine
// raises them to 3.
CglCylinder::CglCylinder(const CLine3D<float>& axis, float r, int n) : m_Cylinder(axis, r), m_nLongitude(n > 2 ? n : 12)
{
    CalcSurfacePoints();
}

void CglCylinder::SetCylinder(const CLine3D<float>& axis, float r)
{
    m_Cylinder.SetCylinder(axis, r);
    CalcSurfacePoints();
}

void CglCylinder::SetLongitudeLine(int n)
{
    m_nLongitude = std::max(3, n);
    CalcSurfacePoints();
}

// Fills m_vPt with two rings of n points: the start ring at 0 .. n - 1 and the end ring at n .. 2n
// - 1, where point n + k is point k moved along the axis. The methods below rely on this pairing.
// The negated test also turns away a NaN radius.
void CglCylinder::CalcSurfacePoints()
{
    const float r = m_Cylinder.radius;
    if (!(r > 0))
        return;
    const int n = m_nLongitude;
    const CPt3D<float> p0 = m_Cylinder.line.start;
    const CPt3D<float> a = m_Cylinder.line.end - p0;
    m_vPt.resize(size_t(2) * n);
    CPt3D<float> dir = a;
    dir.Normalize();
    CPt3D<float> a0;
    if (a.NormSq() == 0) {
        // A zero-length axis: a flat ring in the horizontal plane.
        dir = CPt3D<float>(0, 0, 1);
        a0 = p0 + CPt3D<float>(r, 0, 0);
    } else {
        // Takes a point on the axis line at r from its start and swings it a quarter turn about a
        // direction across the axis. This gives a first ring point at distance r for any axis
        // direction.
        m_Cylinder.line.GetPointAt(r, &a0);
        a0.Rotate(kPi / 2, AcrossAxis(dir), p0);
    }
    m_vPt[0] = a0;
    for (int k = 1; k < n; ++k) {
        CPt3D<float> p = a0;
        // Each point is turned from a0 by its full angle instead of from its neighbour, so
        // rounding errors don't add up round the ring. With n = 12 the step is 30 degrees.
        p.Rotate(k * (2 * kPi / n), dir, p0);
        m_vPt[size_t(k)] = p;
    }
    for (int k = 0; k < n; ++k)
        m_vPt[size_t(n + k)] = m_vPt[size_t(k)] + a;
}

void CglCylinder::Draw() const
{
    CglImmediate sink;
    Draw(sink);
}

void CglCylinder::Draw(CglSink& sink) const
{
    // The count comes from the stored points, not from m_nLongitude, so a cylinder that never had
    // a positive radius has no points and draws nothing.
    const int n = static_cast<int>(m_vPt.size() / 2);
    if (n < 1)
        return;
    const CPt3D<float> p0 = m_Cylinder.line.start;
    const CPt3D<float> a = m_Cylinder.line.end - p0;
    const CPt3D<float>* A = m_vPt.data();
    const CPt3D<float>* B = A + n;
    // The strip starts with pair 0 and then runs from n - 1 down to 0; the repeated pair closes
    // the seam. The normals are plain radial vectors of length r, not unit vectors. Descending
    // order makes the wall face outwards once y and z are exchanged.
    sink.Begin(GL_QUAD_STRIP);
    Normal(sink, A[0] - p0);
    Vertex(sink, B[0]);
    Vertex(sink, A[0]);
    for (int k = n - 1; k >= 0; --k) {
        Normal(sink, A[k] - p0);
        Vertex(sink, B[k]);
        Vertex(sink, A[k]);
    }
    sink.End();
    // The exchange of y and z reverses loops, so the start cap runs upwards through the ring and
    // the end cap downwards to have both face away from the solid.
    sink.Begin(GL_POLYGON);
    Normal(sink, CPt3D<float>() - a);
    for (int k = 0; k < n; ++k)
        Vertex(sink, A[k]);
    sink.End();
    sink.Begin(GL_POLYGON);
    Normal(sink, a);
    for (int k = n - 1; k >= 0; --k)
        Vertex(sink, B[k]);
    sink.End();
}

void CglCylinder::DrawEdgeFB() const
{
    const int n = static_cast<int>(m_vPt.size() / 2);
    const CPt3D<float>* A = m_vPt.data();
    const CPt3D<float>* B = A + n;
    for (int k = 0; k < n; ++k)
        SegmentFB(A[k], B[k]);
    for (const CPt3D<float>* ring : {A, B})
        for (int k = 0; k < n; ++k)
            SegmentFB(ring[k], ring[(k + 1) % n]);
}

void CglCylinder::DrawSurfaceFB() const
{
    const int n = static_cast<int>(m_vPt.size() / 2);
    if (n < 1)
        return;
    const CPt3D<float> p0 = m_Cylinder.line.start;
    const CPt3D<float> a = m_Cylinder.line.end - p0;
    const CPt3D<float>* A = m_vPt.data();
    const CPt3D<float>* B = A + n;
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        CVertexFB::AddPolyTok(4);
        NormalFB(A[k] - p0);
        VertexFB(A[k]);
        VertexFB(B[k]);
        // The wall normal changes halfway through the quad: the first two vertices lie on ring
        // position k, the other two on k1.
        NormalFB(A[k1] - p0);
        VertexFB(B[k1]);
        VertexFB(A[k1]);
    }
    CVertexFB::AddPolyTok(n);
    NormalFB(CPt3D<float>() - a);
    for (int k = n - 1; k >= 0; --k)
        VertexFB(A[k]);
    CVertexFB::AddPolyTok(n);
    NormalFB(a);
    for (int k = 0; k < n; ++k)
        VertexFB(B[k]);
}

void CglCylinder::WriteDXF(std::ostream& os, int colour) const
{
    const int n = static_cast<int>(m_vPt.size() / 2);
    if (n < 1)
        return;
    const CPt3D<float>* A = m_vPt.data();
    const CPt3D<float>* B = A + n;
    for (int k = 0; k < n; ++k)
        WriteDxfLine3D(os, A[k], B[k], colour);
    WriteDxfPolyline3D(os, A, n, true, colour);
    WriteDxfPolyline3D(os, B, n, true, colour);
}

// Vertices go out in pairs A[k], B[k], and the faces refer to them by negative indices. With n =
// 12, A[0] is -24, B[0] is -23 and B[11] is -1. All vertices have to be written before the first
// face, because a vertex in between would shift these indices.
void CglCylinder::WriteOBJ(std::ostream& os, const SColor* colour) const
{
    const int n = static_cast<int>(m_vPt.size() / 2);
    if (n < 1)
        return;
    const CPt3D<float>* A = m_vPt.data();
    const CPt3D<float>* B = A + n;
    for (int k = 0; k < n; ++k) {
        WriteObjVertex(os, A[k], colour);
        WriteObjVertex(os, B[k], colour);
    }
    auto ia = [n](int k) { return 2 * k - 2 * n; };
    auto ib = [n](int k) { return 2 * k + 1 - 2 * n; };
    for (int k = 0; k + 1 < n; ++k)
        os << "f " << ia(k + 1) << " " << ib(k + 1) << " " << ib(k) << " " << ia(k) << "\n";
    // The wall between the last and the first ring point, which the loop leaves out.
    os << "f " << ia(0) << " " << ib(0) << " " << ib(n - 1) << " " << ia(n - 1) << "\n";
    os << "f";
    // The start ring is listed backwards so that its face points away from the end ring.
    for (int k = n - 1; k >= 0; --k)
        os << " " << ia(k);
    os << "\nf";
    for (int k = 0; k < n; ++k)
        os << " " << ib(k);
    os << "\n";
}

int CglCylinder::GetTri(std::vector<float>* tri) const
{
    tri->clear();
    const int n = static_cast<int>(m_vPt.size() / 2);
    if (n < 1)
        return 0;
    const CPt3D<float>* A = m_vPt.data();
    const CPt3D<float>* B = A + n;
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        AppendTri(tri, A[k1], B[k1], B[k]);
        AppendTri(tri, B[k], A[k], A[k1]);
    }
    // One triangulation serves both caps, since the end ring is a shifted copy of the start ring
    // with the same numbering.
    std::vector<int> idx = CapTriangles(A, n);
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        AppendTri(tri, B[idx[t]], B[idx[t + 1]], B[idx[t + 2]]);
    // Reversing the whole list turns every triple round and keeps the triples together: 0 1 2, 0 2
    // 3 becomes 3 2 0, 2 1 0. The start cap needs this because it faces the other way.
    std::reverse(idx.begin(), idx.end());
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        AppendTri(tri, A[idx[t]], A[idx[t + 1]], A[idx[t + 2]]);
    return static_cast<int>(tri->size());
}

// Triangulates the cap again instead of assuming n - 2 triangles, so the number agrees with
// GetTri. For n = 12 and caps of 10 triangles each it is 24 + 20 = 44.
long long CglCylinder::GetNumTri() const
{
    const int n = static_cast<int>(m_vPt.size() / 2);
    if (n < 1)
        return 0;
    return 2LL * n + 2LL * static_cast<long long>(CapTriangles(m_vPt.data(), n).size() / 3);
}

void CglCylinder::WriteSTL(std::ostream& os) const
{
    std::vector<float> tri;
    GetTri(&tri);
    WriteTriangles(os, tri);
}

CCube<float> CglCylinder::BoundingCube() const
{
    // Without surface points only the axis is left to measure.
    if (m_vPt.empty())
        return m_Cylinder.line.BoundingCube();
    return QOR::BoundingCube(m_vPt.data(), static_cast<int>(m_vPt.size()));
}

void CglCylinder::Offset(const CPt3D<float>& d)
{
    m_Cylinder.Offset(d);
    for (CPt3D<float>& p : m_vPt)
        p += d;
}

// Scales about the origin and then builds the rings anew, because the solid remains a circular
// cylinder with a single radius.
void CglCylinder::Rescale(float sx, float sy, float sz)
{
    m_Cylinder.Rescale(sx, sy, sz, CPt3D<float>());
    CalcSurfacePoints();
}

// The rings are built anew from the turned axis, so point k need not be the turned image of the
// former point k.
void CglCylinder::Rotate(const double* m, const CPt3D<float>& c)
{
    m_Cylinder.Rotate(m, c);
    CalcSurfacePoints();
}

void CglCylinder::glPara(float* out) const
{
    PutDrawingOrder(m_Cylinder.line.start, out);
    PutDrawingOrder(m_Cylinder.line.end, out + 3);
    out[6] = m_Cylinder.radius;
}

// ---------------------------------------------------------------------------------------------
// Brick with studs

CglLego::CglLego(float x0, float y0, float z0, float x1, float y1, float z1, int nx, int ny)
{
    SetLego(x0, y0, z0, x1, y1, z1, nx, ny);
}

// A negative stud count keeps the current one, so a caller can change the box alone; zero removes
// the studs.
void CglLego::SetLego(float x0, float y0, float z0, float x1, float y1, float z1, int nx, int ny)
{
    m_Box.SetCube(x0, y0, z0, x1, y1, z1);
    if (nx >= 0)
        m_nStudX = nx;
    if (ny >= 0)
        m_nStudY = ny;
    PrepareCap();
}

// Places the studs row by row along y, stud (i, j) at i * m_nStudX + j. Has to run after every
// change of the box's size or the stud counts. The product is formed in 64 bits because two large
// int counts could overflow.
void CglLego::PrepareCap()
{
    const long long count = static_cast<long long>(m_nStudX) * m_nStudY;
    m_vStud.resize(count > 0 ? size_t(count) : 0);
    if (count <= 0 || m_nStudY <= 0)
        return;
    const CCube<float>& b = m_Box.Cube();
    // The absolute values allow for a box whose corners are out of order. A box of 4 x 2 x 1 with
    // 4 x 2 studs has a pitch of 1 both ways, so each stud is 0.2 high with radius 0.3, and the
    // first stands 0.5 from x0 and y0.
    const float h = 0.2f * std::fabs(b.z1 - b.z0);
    const float px = std::fabs(b.x1 - b.x0) / m_nStudX;
    const float py = std::fabs(b.y1 - b.y0) / m_nStudY;
    const float rs = 0.3f * std::min(px, py);
    for (int i = 0; i < m_nStudY; ++i) {
        for (int j = 0; j < m_nStudX; ++j) {
            const float xc = static_cast<float>(b.x0 + (j + 0.5) * px);
            const float yc = static_cast<float>(b.y0 + (i + 0.5) * py);
            m_vStud[size_t(i) * m_nStudX + j].SetCylinder(CLine3D<float>(xc, yc, b.z1, xc, yc, b.z1 + h), rs);
        }
    }
}

void CglLego::Draw() const
{
    CglImmediate sink;
    Draw(sink);
}

void CglLego::Draw(CglSink& sink) const
{
    m_Box.Draw(sink);
    for (const CglCylinder& s : m_vStud)
        s.Draw(sink);
}

void CglLego::DrawEdgeFB() const
{
    m_Box.DrawEdgeFB();
    for (const CglCylinder& s : m_vStud)
        s.DrawEdgeFB();
}

void CglLego::DrawSurfaceFB() const
{
    m_Box.DrawSurfaceFB();
    for (const CglCylinder& s : m_vStud)
        s.DrawSurfaceFB();
}

void CglLego::WriteDXF(std::ostream& os, int colour) const
{
    m_Box.WriteDXF(os, colour);
    for (const CglCylinder& s : m_vStud)
        s.WriteDXF(os, colour);
}

// Works part by part: each solid writes its vertices and then its faces, whose indices count back
// over its own vertices only.
void CglLego::WriteOBJ(std::ostream& os, const SColor* colour) const
{
    m_Box.WriteOBJ(os, colour);
    for (const CglCylinder& s : m_vStud)
        s.WriteOBJ(os, colour);
}

int CglLego::GetTri(std::vector<float>* tri) const
{
    tri->clear();
    m_Box.AppendTri(tri);
    // A separate buffer is needed because the cylinder's GetTri clears the vector it receives,
    // which would discard the box and the earlier studs.
    std::vector<float> stud;
    for (const CglCylinder& s : m_vStud) {
        s.GetTri(&stud);
        tri->insert(tri->end(), stud.begin(), stud.end());
    }
    return static_cast<int>(tri->size());
}

long long CglLego::GetNumTri() const
{
    // The box always has two triangles on each of six faces.
    long long n = 12;
    for (const CglCylinder& s : m_vStud)
        n += s.GetNumTri();
    return n;
}

void CglLego::WriteSTL(std::ostream& os) const
{
    std::vector<float> tri;
    GetTri(&tri);
    WriteTriangles(os, tri);
}

CCube<float> CglLego::BoundingCube() const
{
    CCube<float> box = m_Box.Regular();
    // Studs without points are left out, as they have nothing to add to the box.
    for (const CglCylinder& s : m_vStud)
        if (!s.Points().empty())
            box |= QOR::BoundingCube(s.Points().data(), static_cast<int>(s.Points().size()));
    return box;
}

// A shift leaves sizes and spacing alone, so the studs can move along without a new PrepareCap.
void CglLego::Offset(const CPt3D<float>& d)
{
    m_Box.Cube().Offset(d);
    for (CglCylinder& s : m_vStud)
        s.Offset(d);
}

void CglLego::Rescale(float sx, float sy, float sz)
{
    m_Box.Cube().Rescale(sx, sy, sz, CPt3D<float>());
    PrepareCap();
}

// Only the box is rotated. The studs are then set up afresh on its z1 side and so always stand
// along the z axis.
void CglLego::Rotate(const double* m, const CPt3D<float>& c)
{
    m_Box.Cube().Rotate(m, c);
    PrepareCap();
}

void CglLego::glPara(float* out) const
{
    m_Box.glPara(out);
}

// ---------------------------------------------------------------------------------------------
// Sphere

CglSphere::CglSphere(const CPt3D<float>& c, float r) : m_Sphere(c, r)
{
    CalcSurfacePoints();
}

// Uses n meridians and n / 2 parallels, so 24 gives 12 x 24. Small counts would leave too few
// parallels: 3 to 5 keep their meridians but get 9 parallels, and 2 or less gives 9 x 18.
CglSphere::CglSphere(const CPt3D<float>& c, float r, int n) : m_Sphere(c, r)
{
    m_nLatitude = n / 2;
    m_nLongitude = n;
    if (n <= 5) {
        m_nLatitude = 9;
        if (n <= 2)
            m_nLongitude = 18;
    }
    CalcSurfacePoints();
}

void CglSphere::SetSphere(const CPt3D<float>& c, float r)
{
    m_Sphere.SetSphere(c, r);
    CalcSurfacePoints();
}

void CglSphere::SetLongitudeLine(int n)
{
    if (n < 4)
        return;
    m_nLatitude = n / 2;
    m_nLongitude = n;
    CalcSurfacePoints();
}

// Fills M parallels of N points each, from the lowest z to the highest, point (k, j) at k * N + j.
// No point lies on a pole: the parallels sit half a step away from it, and the output closes the
// two openings with flat caps. For M = 9 the step is 20 degrees and the latitudes run from -80 to
// 80.
void CglSphere::CalcSurfacePoints()
{
    const float r = m_Sphere.radius;
    if (!(r > 0))
        return;
    const int M = m_nLatitude, N = m_nLongitude;
    m_vPt.resize(size_t(M) * size_t(N));
    if (M <= 0)
        return;
    const CPt3D<float> c = m_Sphere.center;
    const float latStep = static_cast<float>(kPi / M);
    const float lonStep = static_cast<float>(2 * kPi / N);
    for (int k = 0; k < M; ++k) {
        const float lat = static_cast<float>((k - (M - 1) * 0.5) * latStep);
        const float cl = std::cos(lat), sl = std::sin(lat);
        for (int j = 0; j < N; ++j) {
            const float lon = j * lonStep;
            m_vPt[size_t(k) * N + j] = CPt3D<float>(c.x + r * std::cos(lon) * cl, c.y + r * std::sin(lon) * cl,
                                                    c.z + r * sl);
        }
    }
}

// The counts can be set while the radius isn't positive, and then no points are built for them.
// The size check keeps the output from indexing past the stored points.
bool CglSphere::HasGrid() const
{
    return m_nLatitude > 0 && m_nLongitude > 0 && m_vPt.size() == size_t(m_nLatitude) * size_t(m_nLongitude);
}

void CglSphere::Draw() const
{
    CglImmediate sink;
    Draw(sink);
}

void CglSphere::Draw(CglSink& sink) const
{
    if (!HasGrid())
        return;
    const int M = m_nLatitude, N = m_nLongitude;
    const CPt3D<float> c = m_Sphere.center;
    auto pt = [&](int k, int j) { return m_vPt[size_t(k) * N + j]; };
    auto put = [&](int k, int j) {
        Normal(sink, pt(k, j) - c);
        Vertex(sink, pt(k, j));
    };
    for (int k = 0; k + 1 < M; ++k) {
        sink.Begin(GL_QUAD_STRIP);
        for (int j = 0; j < N; ++j) {
            put(k, j);
            put(k + 1, j);
        }
        // Repeats the first meridian to close the band; M parallels give M - 1 bands.
        put(k, 0);
        put(k + 1, 0);
        sink.End();
    }
    sink.Begin(GL_POLYGON);
    // The caps are flat, so one normal serves all their vertices. Model z is the drawing y axis,
    // which makes (0, -1, 0) the normal of the lowest parallel.
    sink.Normal3f(0, -1, 0);
    for (int j = 0; j < N; ++j)
        Vertex(sink, pt(0, j));
    sink.End();
    sink.Begin(GL_POLYGON);
    sink.Normal3f(0, 1, 0);
    for (int j = N - 1; j >= 0; --j)
        Vertex(sink, pt(M - 1, j));
    sink.End();
}

void CglSphere::DrawEdgeFB() const
{
    if (!HasGrid())
        return;
    const int M = m_nLatitude, N = m_nLongitude;
    auto pt = [&](int k, int j) { return m_vPt[size_t(k) * N + j]; };
    for (int k = 0; k < M; ++k) {
        for (int j = 0; j + 1 < N; ++j)
            SegmentFB(pt(k, j), pt(k, j + 1));
        // Joins the last meridian to the first, which the loop above leaves open.
        SegmentFB(pt(k, 0), pt(k, N - 1));
    }
    for (int j = 0; j < N; ++j)
        for (int k = 0; k + 1 < M; ++k)
            SegmentFB(pt(k, j), pt(k + 1, j));
}

void CglSphere::DrawSurfaceFB() const
{
    if (!HasGrid())
        return;
    const int M = m_nLatitude, N = m_nLongitude;
    const CPt3D<float> c = m_Sphere.center;
    auto pt = [&](int k, int j) { return m_vPt[size_t(k) * N + j]; };
    auto put = [&](int k, int j) {
        NormalFB(pt(k, j) - c);
        VertexFB(pt(k, j));
    };
    for (int k = 0; k + 1 < M; ++k) {
        for (int j = 0; j < N; ++j) {
            const int j1 = (j + 1) % N;
            CVertexFB::AddPolyTok(4);
            put(k, j);
            put(k, j1);
            put(k + 1, j1);
            put(k + 1, j);
        }
    }
    CVertexFB::AddPolyTok(N);
    CVertexFB::SetNV(0, -1, 0);
    for (int j = 0; j < N; ++j)
        VertexFB(pt(0, j));
    CVertexFB::AddPolyTok(N);
    CVertexFB::SetNV(0, 1, 0);
    for (int j = N - 1; j >= 0; --j)
        VertexFB(pt(M - 1, j));
}

void CglSphere::WriteDXF(std::ostream& os, int colour) const
{
    if (!HasGrid())
        return;
    // Parallels closed, meridians open from pole to pole.
    WriteDxfGrid(os, m_vPt, m_nLatitude, m_nLongitude, false, colour);
}

void CglSphere::WriteOBJ(std::ostream& os, const SColor* colour) const
{
    if (!HasGrid())
        return;
    const int M = m_nLatitude, N = m_nLongitude;
    for (const CPt3D<float>& p : m_vPt)
        WriteObjVertex(os, p, colour);
    // Negative index of point (k, j), counted back from the last vertex. With 9 x 18 points (0, 0)
    // is -162 and (8, 17) is -1.
    auto idx = [&](int k, int j) { return (k - M) * N + j; };
    for (int k = 0; k + 1 < M; ++k)
        for (int j = 0; j < N; ++j) {
            const int j1 = (j + 1) % N;
            os << "f " << idx(k, j) << " " << idx(k, j1) << " " << idx(k + 1, j1) << " " << idx(k + 1, j) << "\n";
        }
    os << "f";
    // Reversed so that the lowest cap faces down; the highest parallel keeps its order and faces
    // up.
    for (int j = N - 1; j >= 0; --j)
        os << " " << idx(0, j);
    os << "\nf";
    for (int j = 0; j < N; ++j)
        os << " " << idx(M - 1, j);
    os << "\n";
}

int CglSphere::GetTri(std::vector<float>* tri) const
{
    tri->clear();
    if (!HasGrid())
        return 0;
    const int M = m_nLatitude, N = m_nLongitude;
    auto pt = [&](int k, int j) { return m_vPt[size_t(k) * N + j]; };
    for (int k = 0; k + 1 < M; ++k)
        for (int j = 0; j < N; ++j) {
            const int j1 = (j + 1) % N;
            AppendTri(tri, pt(k, j), pt(k, j1), pt(k + 1, j));
            AppendTri(tri, pt(k + 1, j1), pt(k + 1, j), pt(k, j1));
        }
    // Triangulates the lowest parallel and uses the same indices for the highest, which has the
    // same radius and the same longitudes. The order as returned serves the upper cap, the
    // reversed one the lower.
    std::vector<int> idx = CapTriangles(m_vPt.data(), N);
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        AppendTri(tri, pt(M - 1, idx[t]), pt(M - 1, idx[t + 1]), pt(M - 1, idx[t + 2]));
    std::reverse(idx.begin(), idx.end());
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        AppendTri(tri, pt(0, idx[t]), pt(0, idx[t + 1]), pt(0, idx[t + 2]));
    return static_cast<int>(tri->size());
}

long long CglSphere::GetNumTri() const
{
    if (!HasGrid())
        return 0;
    const long long M = m_nLatitude, N = m_nLongitude;
    // Two triangles for each quad of the M - 1 bands, plus both caps. With 9 x 18 points and 16
    // triangles in each cap that is 288 + 32 = 320.
    return 2 * N * (M - 1) + 2 * static_cast<long long>(CapTriangles(m_vPt.data(), int(N)).size() / 3);
}

void CglSphere::WriteSTL(std::ostream& os) const
{
    std::vector<float> tri;
    GetTri(&tri);
    WriteTriangles(os, tri);
}

// Measured from the centre and radius, not from the points, so it encloses the ideal sphere and
// also takes in the poles, where there are no points.
CCube<float> CglSphere::BoundingCube() const
{
    const CPt3D<float> c = m_Sphere.center;
    const float r = m_Sphere.radius;
    return CCube<float>(c.x - r, c.y - r, c.z - r, c.x + r, c.y + r, c.z + r);
}

void CglSphere::Offset(const CPt3D<float>& d)
{
    m_Sphere.Offset(d);
    for (CPt3D<float>& p : m_vPt)
        p += d;
}

void CglSphere::Rescale(float sx, float sy, float sz)
{
    m_Sphere.Rescale(sx, sy, sz, CPt3D<float>());
    CalcSurfacePoints();
}

// Only the centre can move visibly: the points are rebuilt with level parallels, so the grid
// itself doesn't turn.
void CglSphere::Rotate(const double* m, const CPt3D<float>& c)
{
    m_Sphere.Rotate(m, c);
    CalcSurfacePoints();
}

// Fills four floats, the centre in drawing order and then the radius.
void CglSphere::glPara(float* out) const
{
    PutDrawingOrder(m_Sphere.center, out);
    out[3] = m_Sphere.radius;
}

// ---------------------------------------------------------------------------------------------
// Torus

CglTorus::CglTorus(const CPt3D<float>& c, const CPt3D<float>& normal, float R, float r) : m_Torus(c, normal, R, r)
{
    CalcSurfacePoints();
}

CglTorus::CglTorus(const CPt3D<float>& c, const CPt3D<float>& normal, float R, float r, int n)
    : m_Torus(c, normal, R, r)
{
    m_nMajor = n > 2 ? std::min(n, kMaxSolidCount) : 24;
    // Chooses the count round the tube in the ratio r / R, so that facets are about as long round
    // the tube as along the ring. With n = 24, R = 4 and r = 1 it is 6. A thin tube would round to
    // fewer than 3, which can't enclose anything, hence the lower bound below.
    const float q = static_cast<float>(m_nMajor) * r / R;
    const double rounded = double(q) + 0.5;
    // A crafted ratio (huge, infinite or not a number) is held to the largest count.
    m_nMinor = rounded < kMaxSolidCount ? static_cast<int>(rounded) : kMaxSolidCount;
    if (std::isnan(q))
        m_nMinor = kMaxSolidCount;
    if (m_nMinor < 3)
        m_nMinor = 3;
    CalcSurfacePoints();
}

void CglTorus::SetTorus(const CPt3D<float>& c, const CPt3D<float>& normal, float R, float r)
{
    m_Torus.SetTorus(c, normal, R, r);
    CalcSurfacePoints();
}

// Builds one tube section and turns it about the axis to get the others: point j of section i is
// at i * N + j, and m_vCenter[i] is the middle of that section. The distances R and R + r are
// measured along the normal, so it has to have unit length; a zero normal is replaced by the z
// axis.
void CglTorus::CalcSurfacePoints()
{
    const float R = m_Torus.majorR, r = m_Torus.minorR;
    if (!(R > 0))
        return;
    if (m_Torus.normal.NormSq() == 0)
        m_Torus.normal = CPt3D<float>(0, 0, 1);
    const CPt3D<float> n = m_Torus.normal;
    const CPt3D<float> c = m_Torus.center;
    const int M = m_nMajor, N = m_nMinor;
    m_vPt.resize(size_t(M) * size_t(N));
    m_vCenter.resize(size_t(M));
    const CPt3D<float> u = AcrossAxis(n);
    CPt3D<float> s0 = c + n * (R + r);
    CPt3D<float> c0 = c + n * R;
    // A quarter turn about u moves both points from the axis into the plane of the ring: s0 to its
    // outermost rim and c0 to the middle of the tube.
    s0.Rotate(kPi / 2, u, c);
    c0.Rotate(kPi / 2, u, c);
    m_vPt[0] = s0;
    for (int j = 1; j < N; ++j) {
        CPt3D<float> p = s0;
        // The first section lies in the plane across u, so its points are s0 turned about u with
        // c0 as the pivot.
        p.Rotate(j * 2 * kPi / N, u, c0);
        m_vPt[size_t(j)] = p;
    }
    m_vCenter[0] = c0;
    // Starts at 1 because section 0 is the source for all others and has to stay unchanged.
    // Turning from it by the full angle also keeps rounding errors from building up.
    for (int i = 1; i < M; ++i) {
        const double angle = i * 2 * kPi / M;
        for (int j = 0; j < N; ++j) {
            CPt3D<float> p = m_vPt[size_t(j)];
            p.Rotate(angle, n, c);
            m_vPt[size_t(i) * N + j] = p;
        }
        CPt3D<float> ci = c0;
        ci.Rotate(angle, n, c);
        m_vCenter[size_t(i)] = ci;
    }
}

// Checks the section centres along with the points, since drawing reads both to form the normals.
bool CglTorus::HasGrid() const
{
    return m_nMajor > 0 && m_nMinor > 0 && m_vPt.size() == size_t(m_nMajor) * size_t(m_nMinor) &&
           m_vCenter.size() == size_t(m_nMajor);
}

void CglTorus::Draw() const
{
    CglImmediate sink;
    Draw(sink);
}

void CglTorus::Draw(CglSink& sink) const
{
    if (!HasGrid())
        return;
    const int M = m_nMajor, N = m_nMinor;
    auto put = [&](int i, int j) {
        const CPt3D<float>& p = m_vPt[size_t(i) * N + j];
        // The normal runs from the middle of the tube section to the point; the centre of the
        // torus would give a wrong direction.
        Normal(sink, p - m_vCenter[size_t(i)]);
        Vertex(sink, p);
    };
    for (int i = 0; i < M; ++i) {
        const int i1 = (i + 1) % M;
        sink.Begin(GL_QUAD_STRIP);
        for (int j = 0; j < N; ++j) {
            put(i, j);
            put(i1, j);
        }
        put(i, 0);
        put(i1, 0);
        sink.End();
    }
}

void CglTorus::DrawEdgeFB() const
{
    if (!HasGrid())
        return;
    const int M = m_nMajor, N = m_nMinor;
    auto pt = [&](int i, int j) { return m_vPt[size_t(i) * N + j]; };
    // Both directions close on themselves, so each grid point starts one segment in either: 24 x 6
    // points give 288 segments.
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < N; ++j)
            SegmentFB(pt(i, j), pt(i, (j + 1) % N));
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < M; ++i)
            SegmentFB(pt(i, j), pt((i + 1) % M, j));
}

void CglTorus::DrawSurfaceFB() const
{
    if (!HasGrid())
        return;
    const int M = m_nMajor, N = m_nMinor;
    auto put = [&](int i, int j) {
        const CPt3D<float>& p = m_vPt[size_t(i) * N + j];
        NormalFB(p - m_vCenter[size_t(i)]);
        VertexFB(p);
    };
    for (int i = 0; i < M; ++i) {
        const int i1 = (i + 1) % M;
        for (int j = 0; j < N; ++j) {
            const int j1 = (j + 1) % N;
            CVertexFB::AddPolyTok(4);
            put(i, j);
            put(i, j1);
            put(i1, j1);
            put(i1, j);
        }
    }
}

void CglTorus::WriteDXF(std::ostream& os, int colour) const
{
    if (!HasGrid())
        return;
    WriteDxfGrid(os, m_vPt, m_nMajor, m_nMinor, true, colour);
}

void CglTorus::WriteOBJ(std::ostream& os, const SColor* colour) const
{
    if (!HasGrid())
        return;
    const int M = m_nMajor, N = m_nMinor;
    for (const CPt3D<float>& p : m_vPt)
        WriteObjVertex(os, p, colour);
    auto idx = [&](int k, int j) { return (k - M) * N + j; };
    for (int k = 0; k < M; ++k) {
        const int k1 = (k + 1) % M;
        for (int j = 0; j < N; ++j) {
            const int j1 = (j + 1) % N;
            os << "f " << idx(k, j1) << " " << idx(k1, j1) << " " << idx(k1, j) << " " << idx(k, j) << "\n";
        }
    }
}

int CglTorus::GetTri(std::vector<float>* tri) const
{
    tri->clear();
    if (!HasGrid())
        return 0;
    const int M = m_nMajor, N = m_nMinor;
    auto pt = [&](int i, int j) { return m_vPt[size_t(i) * N + j]; };
    for (int i = 0; i < M; ++i) {
        const int i1 = (i + 1) % M;
        for (int j = 0; j < N; ++j) {
            const int j1 = (j + 1) % N;
            // The two triangles share the diagonal from (i1, j) to (i, j1) and run through it in
            // opposite senses, which makes both face the same side.
            AppendTri(tri, pt(i, j1), pt(i1, j), pt(i, j));
            AppendTri(tri, pt(i1, j), pt(i, j1), pt(i1, j1));
        }
    }
    return static_cast<int>(tri->size());
}

long long CglTorus::GetNumTri() const
{
    // A torus has no caps, so two triangles per grid point are the full count.
    return HasGrid() ? 2LL * m_nMajor * m_nMinor : 0;
}

void CglTorus::WriteSTL(std::ostream& os) const
{
    std::vector<float> tri;
    GetTri(&tri);
    WriteTriangles(os, tri);
}

CCube<float> CglTorus::BoundingCube() const
{
    // Without points the box shrinks to the centre.
    if (m_vPt.empty()) {
        const CPt3D<float> c = m_Torus.center;
        return CCube<float>(c, c);
    }
    return QOR::BoundingCube(m_vPt.data(), static_cast<int>(m_vPt.size()));
}

void CglTorus::Offset(const CPt3D<float>& d)
{
    m_Torus.Offset(d);
    for (CPt3D<float>& p : m_vPt)
        p += d;
    // The section centres have to move with the points, or the normals formed from their
    // difference would tilt.
    for (CPt3D<float>& p : m_vCenter)
        p += d;
}

void CglTorus::Rescale(float sx, float sy, float sz)
{
    m_Torus.Rescale(sx, sy, sz, CPt3D<float>());
    CalcSurfacePoints();
}

void CglTorus::Rotate(const double* m, const CPt3D<float>& c)
{
    m_Torus.Rotate(m, c);
    CalcSurfacePoints();
}

// Fills slots 0 to 6 and slot 8, so out needs room for nine floats; slot 7 keeps the caller's
// value.
void CglTorus::glPara(float* out) const
{
    PutDrawingOrder(m_Torus.center, out);
    PutDrawingOrder(m_Torus.normal, out + 3);
    out[6] = m_Torus.majorR;
    out[8] = m_Torus.minorR;
}

}  // namespace QOR
