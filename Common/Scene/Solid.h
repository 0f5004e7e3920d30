#pragma once
// The five solids of basic-shape figures and 3D bars: box, cylinder, brick with studs, sphere and
// torus. Each is a plain value built from a few parameters that precomputes its surface points.
//
// Geometry is held in model coordinates (x, y, z), z vertical. Drawing (GL and the feedback
// buffer) sends every vertex and normal in drawing order (x, z, y); DXF, OBJ, STL and triangle
// output are in model coordinates. A basic-shape buffer stores points in drawing order, so a
// buffer triple (b0, b1, b2) is the model point (b0, b2, b1); glPara writes the parameters back in
// that order. Faces drawn are counter-clockwise seen from outside in drawing order; triangles, OBJ
// faces and STL facets are counter-clockwise seen from outside in model coordinates.
//
// Parameter blocks in a basic-shape buffer (floats, drawing order):
//   11 box       6: corner, opposite corner
//   12 cylinder  9: axis start, axis end, radius, longitude count, (unused)
//   13 sphere    6: centre, radius, longitude count, (unused)
//   14 torus     9: centre, normal, major radius, segment count, minor radius
//   15 brick     9: corner, opposite corner, studs along x, (unused), studs along y
#include <iosfwd>
#include <vector>

#include "Foundation/Records.h"
#include "Mesh/Cube.h"
#include "Mesh/Shape3D.h"

namespace QOR {

class CglSink;

// Counts read from a buffer block are limited to this, so a crafted figure cannot ask for a huge
// surface; a longitude count is the nearest integer of its float, stud counts are truncated.
constexpr int kMaxSolidCount = 1024;
// Studs along one side of a brick read from a buffer.
constexpr int kMaxStudCount = 64;
// The count a float stands for: rounded to the nearest integer or truncated, not a number 0,
// held to -kMaxSolidCount .. kMaxSolidCount.
int SolidCountFromFloat(float f, bool nearest);

// Writes "v x y z" and, with a colour, " r g b " (byte / 255, fixed, three decimals; the stream's
// format restored), then a line end. Model coordinates.
void WriteObjVertex(std::ostream& os, const CPt3D<float>& p, const SColor* colour);
// The colour values of a vertex line from three floats as they are.
void WriteObjVertex(std::ostream& os, const CPt3D<float>& p, const float* rgb);
// A closed or open 3D polyline on layer "0" through the points (model coordinates); colour 0
// writes no colour group.
void WriteDxfPolyline3D(std::ostream& os, const CPt3D<float>* pts, int n, bool closed, int colour);
// A LINE entity on layer "0" between two model points.
void WriteDxfLine3D(std::ostream& os, const CPt3D<float>& a, const CPt3D<float>& b, int colour);

// Box. The owner moves, scales and rotates it through its CCube; the geometry is always taken
// from the box put in order, so a box stored with a maximum corner first is not turned inside out.
class CglCube {
public:
    CglCube() = default;
    // Made regular.
    CglCube(float x0, float y0, float z0, float x1, float y1, float z1);
    // Kept as given (the corners of a buffer block).
    explicit CglCube(const CCube<float>& box) : m_Cube(box) {}
    void SetCube(float x0, float y0, float z0, float x1, float y1, float z1);

    CCube<float>& Cube() { return m_Cube; }
    const CCube<float>& Cube() const { return m_Cube; }
    // The box with each minimum first.
    CCube<float> Regular() const;

    void Draw() const;
    void Draw(CglSink& sink) const;
    void DrawEdgeFB() const;
    void DrawSurfaceFB() const;
    void WriteDXF(std::ostream& os, int colour) const;
    void WriteOBJ(std::ostream& os, const SColor* colour) const;
    void WriteSTL(std::ostream& os) const;
    // The 12 triangles (108 floats) of the regular box appended to tri; returns floats appended.
    int AppendTri(std::vector<float>* tri) const;
    void glPara(float* out) const;

private:
    CCube<float> m_Cube;
};

class CglCylinder {
public:
    CglCylinder() = default;
    CglCylinder(const CLine3D<float>& axis, float r);
    // Longitude count n when n > 2, else 12.
    CglCylinder(const CLine3D<float>& axis, float r, int n);

    void SetCylinder(const CLine3D<float>& axis, float r);
    // Counts below 3 become 3 (the ring needs three points to close a solid).
    void SetLongitudeLine(int n);
    void CalcSurfacePoints();

    const CCylinder<float>& Cylinder() const { return m_Cylinder; }
    int GetLongitudeLine() const { return m_nLongitude; }
    // Start ring A0 .. A(n-1), then end ring B0 .. B(n-1); empty until a positive radius.
    const std::vector<CPt3D<float>>& Points() const { return m_vPt; }

    void Draw() const;
    void Draw(CglSink& sink) const;
    void DrawEdgeFB() const;
    void DrawSurfaceFB() const;
    void WriteDXF(std::ostream& os, int colour) const;
    void WriteOBJ(std::ostream& os, const SColor* colour) const;
    void WriteSTL(std::ostream& os) const;
    int GetTri(std::vector<float>* tri) const;
    // Exactly the triangles GetTri gives.
    long long GetNumTri() const;
    CCube<float> BoundingCube() const;
    void Offset(const CPt3D<float>& d);
    void Rescale(float sx, float sy, float sz);
    void Rotate(const double* m, const CPt3D<float>& c);
    void glPara(float* out) const;

private:
    CCylinder<float> m_Cylinder;
    int m_nLongitude = 12;
    std::vector<CPt3D<float>> m_vPt;
};

class CglLego {
public:
    CglLego() = default;
    // Box made regular; a negative count leaves 0.
    CglLego(float x0, float y0, float z0, float x1, float y1, float z1, int nx, int ny);
    // As the constructor, but a negative count keeps the current one.
    void SetLego(float x0, float y0, float z0, float x1, float y1, float z1, int nx, int ny);
    // Rebuilds the studs on the top face from the box and the counts.
    void PrepareCap();

    const CglCube& Box() const { return m_Box; }
    int GetStudX() const { return m_nStudX; }
    int GetStudY() const { return m_nStudY; }
    // Stud (i, j) at i * studX + j, i along y.
    const std::vector<CglCylinder>& Studs() const { return m_vStud; }

    void Draw() const;
    void Draw(CglSink& sink) const;
    void DrawEdgeFB() const;
    void DrawSurfaceFB() const;
    void WriteDXF(std::ostream& os, int colour) const;
    void WriteOBJ(std::ostream& os, const SColor* colour) const;
    void WriteSTL(std::ostream& os) const;
    int GetTri(std::vector<float>* tri) const;
    long long GetNumTri() const;
    CCube<float> BoundingCube() const;
    void Offset(const CPt3D<float>& d);
    void Rescale(float sx, float sy, float sz);
    void Rotate(const double* m, const CPt3D<float>& c);
    void glPara(float* out) const;

private:
    int m_nStudX = 0;
    int m_nStudY = 0;
    CglCube m_Box;
    std::vector<CglCylinder> m_vStud;
};

// A sphere of M latitude rings of N points, closed by flat caps on the lowest and highest ring.
class CglSphere {
public:
    CglSphere() = default;
    CglSphere(const CPt3D<float>& c, float r);
    // M = n / 2, N = n; n <= 5 gives 9 rings, n <= 2 also 18 points per ring.
    CglSphere(const CPt3D<float>& c, float r, int n);

    void SetSphere(const CPt3D<float>& c, float r);
    // n >= 4: M = n / 2, N = n; smaller n changes nothing.
    void SetLongitudeLine(int n);
    void CalcSurfacePoints();

    const CSphere<float>& Sphere() const { return m_Sphere; }
    int GetLatitude() const { return m_nLatitude; }
    int GetLongitude() const { return m_nLongitude; }
    // Point (k, j) at k * N + j, ring 0 lowest.
    const std::vector<CPt3D<float>>& Points() const { return m_vPt; }

    void Draw() const;
    void Draw(CglSink& sink) const;
    void DrawEdgeFB() const;
    void DrawSurfaceFB() const;
    void WriteDXF(std::ostream& os, int colour) const;
    void WriteOBJ(std::ostream& os, const SColor* colour) const;
    void WriteSTL(std::ostream& os) const;
    int GetTri(std::vector<float>* tri) const;
    long long GetNumTri() const;
    CCube<float> BoundingCube() const;
    void Offset(const CPt3D<float>& d);
    void Rescale(float sx, float sy, float sz);
    void Rotate(const double* m, const CPt3D<float>& c);
    void glPara(float* out) const;

private:
    bool HasGrid() const;

    CSphere<float> m_Sphere;
    int m_nLatitude = 9;
    int m_nLongitude = 18;
    std::vector<CPt3D<float>> m_vPt;
};

// A torus of M cross-sections of N points around the major circle.
class CglTorus {
public:
    CglTorus() = default;
    CglTorus(const CPt3D<float>& c, const CPt3D<float>& normal, float R, float r);
    // M = n when n > 2, else 24; N = M r / R rounded, at least 3.
    CglTorus(const CPt3D<float>& c, const CPt3D<float>& normal, float R, float r, int n);

    void SetTorus(const CPt3D<float>& c, const CPt3D<float>& normal, float R, float r);
    void CalcSurfacePoints();

    const CTorus<float>& Torus() const { return m_Torus; }
    int GetMajor() const { return m_nMajor; }
    int GetMinor() const { return m_nMinor; }
    // Point (i, j) at i * N + j.
    const std::vector<CPt3D<float>>& Points() const { return m_vPt; }
    const std::vector<CPt3D<float>>& Centers() const { return m_vCenter; }

    void Draw() const;
    void Draw(CglSink& sink) const;
    void DrawEdgeFB() const;
    void DrawSurfaceFB() const;
    void WriteDXF(std::ostream& os, int colour) const;
    void WriteOBJ(std::ostream& os, const SColor* colour) const;
    void WriteSTL(std::ostream& os) const;
    int GetTri(std::vector<float>* tri) const;
    long long GetNumTri() const;
    CCube<float> BoundingCube() const;
    void Offset(const CPt3D<float>& d);
    void Rescale(float sx, float sy, float sz);
    void Rotate(const double* m, const CPt3D<float>& c);
    void glPara(float* out) const;

private:
    bool HasGrid() const;

    CTorus<float> m_Torus;
    int m_nMajor = 24;
    int m_nMinor = 12;
    std::vector<CPt3D<float>> m_vPt;
    std::vector<CPt3D<float>> m_vCenter;
};

}  // namespace QOR
