#pragma once
// A software feedback buffer for EPS pages. The figure objects draw their points, lines and
// polygons a second time through it: each vertex is projected to window coordinates with the
// matrices of the last drawing, lit by a simple model in software and appended to a float buffer
// in the token layout of OpenGL feedback mode with three-dimensional coordinates and colour:
//   1793 (point)   then one vertex;
//   1794 (line)    then two vertices;
//   1795 (polygon) then n and n vertices;
// a vertex being seven floats: window x, window y, depth, r, g, b, a.
// All state is static: one recording at a time, on the GUI thread.
#include <ostream>
#include <vector>

namespace QOR {

class CVertexFB {
public:
    CVertexFB() = delete;

    static constexpr float kPointTok = 1793.0f;
    static constexpr float kLineTok = 1794.0f;
    static constexpr float kPolyTok = 1795.0f;
    static constexpr float kLineResetTok = 1799.0f;

    // Starts a recording into buf (not cleared, not owned): copies the column-major modelview and
    // projection, the viewport (x, y, width, height), the ambient colour and the eye-space light
    // direction; switches lighting off; keeps the squares of the three limit ranges.
    static void SetEnv(bool fixedAspect, const float* mv, const float* pj, const float* vp, const float* ambient,
                       const float* lightPos, float xRange, float yRange, float zRange, std::vector<float>* buf);
    // The current colour's r, g and b; alpha stays as it is.
    static void SetColor(const float* rgb);
    // The current normal in data coordinates, of any length.
    static void SetNV(float nx, float ny, float nz);
    static void AddPointTok();
    static void AddLineTok();
    static void AddPolyTok(int n);
    // Projects (x, y, z) and appends the vertex with its (lit) colour. Nothing without a buffer.
    static void AddVtx(float x, float y, float z);

    // Writes the records of buf back to front as PostScript path commands (procedures mt, lt, st,
    // cp, fi, rf, sc of the page prolog); records with equal depth keep their recorded order.
    static void WriteSorted(std::ostream& os, const std::vector<float>& buf);

    static float s_pfMV[16];
    static float s_pfPj[16];
    static float s_pfVP[4];
    static float s_pfLTAmbient[4];
    static float s_pfLTPos[4];
    static float s_pfColor[4];
    static float s_pfNV[3];
    static float s_pfScale[3];
    // On while an object records lit surfaces.
    static bool s_bLighting;
    static bool s_bFixedAspect;
    static float s_fTok;
    static std::vector<float>* s_pvBuf;
};

}  // namespace QOR
