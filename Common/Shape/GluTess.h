#pragma once
// The shared polygon tessellator of all OpenGL drawing: fills polygons and regions with holes
// through one GLU tessellator with the odd winding rule, so a hole is any area covered an even
// number of times and a self-crossing outline fills even-odd.
//
// Use with a GL context current, on the GUI thread, one polygon at a time:
//   CgluTess::BeginPolygon(3 * n); CgluTess::DrawContour(xyz, n); ...; CgluTess::EndPolygon();
// The tessellator keeps the addresses of the coordinates it is given until EndPolygon, so the
// caller's arrays must neither move nor die before then.
#include <array>
#include <cstddef>
#include <deque>

class GLUtesselator;

namespace QOR {

class CgluTess {
public:
    // Creates a new shared tessellator (odd winding rule; begin, end and vertex callbacks issue
    // the triangles to OpenGL; crossings are combined into the vertex store).
    static void Initialize();
    // Deletes the shared tessellator and empties the vertex store; called once at exit.
    static void Uninitialize();

    // Begins a polygon, creating the tessellator on first use; empties the vertex store. n is the
    // room callers ask for the vertices made at crossings (three doubles each); the store never
    // moves a vertex it has handed out, so the figure is only a hint.
    static void BeginPolygon(int n);
    // One contour of count points given as consecutive x, y, z doubles; outer boundary and holes
    // in any order and orientation.
    static void DrawContour(double* xyz, int count);
    // Ends the polygon: the filled triangles are drawn; then empties the vertex store.
    static void EndPolygon();
    // Sets the polygon normal hint, creating the tessellator when needed.
    static void SetNormal(double nx, double ny, double nz);

    // Vertices made at crossings during the current polygon.
    static size_t CombinedCount() { return s_vVtx.size(); }

private:
    static void Create();
    static void Combine(double coords[3], void* data[4], float weight[4], void** out);

    static GLUtesselator* s_pTObj;
    // A deque grows without moving its elements: GLU keeps pointers into it until EndPolygon.
    static std::deque<std::array<double, 3>> s_vVtx;
};

}  // namespace QOR
