/*
 * Draws a plain or polar grid of nU x nV points and writes it as points, triangles, STL, OBJ and
 * DXF. Point (iu, iv) has index iv * nU + iu in the normals and colours. Emit methods send marks
 * to a sink; except for a textured surface, the first drawing records them in a buffer that later
 * ones replay, so changed data must be followed by ClearDrawCache. The feedback methods walk the
 * same points into CVertexFB. Screen, feedback and DXF step by m_nSample; the other outputs take
 * the full grid.
 */
#include "Scene/GridMap.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <ios>
#include <new>
#include <string>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Mesh/Planar.h"
#include "Mesh/StlFile.h"
#include "Scene/FigureColor.h"
#include "Scene/GLBuffer.h"
#include "Scene/GLState.h"
#include "Scene/VertexFB.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

// A plain map has one x per column and one z per row. A polar map has one m_vY entry per row and a
// full block in m_vZ, so the column count comes from a division.
int CGridMap::GridU() const
{
    if (!m_bPolar)
        return static_cast<int>(m_vX.size());
    return m_vY.empty() ? 0 : static_cast<int>(m_vZ.size() / m_vY.size());
}

int CGridMap::GridV() const
{
    return static_cast<int>(m_bPolar ? m_vY.size() : m_vZ.size());
}

bool CGridMap::GridOk() const
{
    // The products also catch a block that does not divide evenly: 10 polar z values with 3 rows
    // give nU = 3, and 9 is not 10. The drawing and output methods index the arrays without
    // further checks, so they call this first.
    const int nU = GridU(), nV = GridV();
    if (nU < 1 || nV < 1)
        return false;
    const size_t n = size_t(nU) * size_t(nV);
    const bool blocks = m_bPolar ? m_vX.size() == n && m_vZ.size() == n : m_vY.size() == n;
    return blocks && m_vColorIdx.size() == n && (m_vColor.empty() || m_vColor.size() == n);
}

bool CGridMap::HasNormals() const
{
    return m_vNormal.size() == size_t(GridU()) * size_t(GridV());
}

unsigned char CGridMap::GridColorIndex(float v, float lo, float hi)
{
    // Maps lo..hi onto 0..255, rounded to the nearest: v = 0.5 between 0 and 1 gives 127.5 + 0.5 =
    // 128.
    const float index = (v - lo) * 255.0f / (hi - lo) + 0.5f;
    // Written as a negation so that NaN also ends here, as when v, lo and hi are all equal and the
    // division is 0 / 0.
    if (!(index > 0))
        return 0;
    return index >= 255 ? 255 : static_cast<unsigned char>(static_cast<int>(index));
}

void CGridMap::DropMismatchedColors()
{
    const size_t n = size_t(GridU()) * size_t(GridV());
    if (!m_vColor.empty() && m_vColor.size() == n)
        return;
    m_vColor.clear();
    // Table -2 means the points' own colours. With those gone, -1 falls back to the solid colour.
    for (int* table : {&m_nPointColorTable, &m_nEdgeColorTable, &m_nSurfColorTable})
        if (*table == -2)
            *table = -1;
}

void CGridMap::CalcNormalVector()
{
    // A polar map that has not been read holds its angles, not one x per grid point.
    if (m_bPolar && m_vX.size() != m_vZ.size())
        return;
    const int nU = GridU(), nV = GridV();
    if (nU < 1 || nV < 1)
        return;
    // The recorded surface contains the old normals, so it goes before they are made again.
    ClearDrawCache();
    // The loops advance by this stride and need it to be at least 1. The 64-bit type keeps iu + s
    // from overflowing near the int limit.
    const long long s = m_nSample;
    // Points skipped by the stride keep this zero normal; no drawing loop visits them.
    m_vNormal.assign(size_t(nU) * size_t(nV), CPt3D<float>(0, 0, 0));
    auto index = [nU](long long iu, long long iv) { return size_t(iv) * size_t(nU) + size_t(iu); };
    for (long long iv = 0; iv + s < nV; iv += s) {
        long long last = -1;
        for (long long iu = 0; iu + s < nU; iu += s) {
            const CPt3D<float> p00 = GridPoint(int(iu), int(iv)), p10 = GridPoint(int(iu + s), int(iv));
            const CPt3D<float> p01 = GridPoint(int(iu), int(iv + s)), p11 = GridPoint(int(iu + s), int(iv + s));
            // The cross product of the cell's diagonals, stored at its first corner and not
            // normalised here. For a flat cell with u along x and v along z, it is (-1, 0, -1) x
            // (-1, 0, 1), which points along +y.
            m_vNormal[index(iu, iv)] = CrossProduct(p00 - p11, p01 - p10);
            last = iu;
        }
        // The last sampled column starts no cell, so it takes the normal of the column before.
        // With a stride as wide as the grid there was no cell, and last is still -1.
        if (last >= 0)
            m_vNormal[index(last + s, iv)] = m_vNormal[index(last, iv)];
    }
    // The last sampled row likewise copies the one before: 10 rows with stride 4 sample 0, 4 and
    // 8, since 9 / 4 * 4 = 8, and row 8 takes the normals of row 4.
    const long long lastRow = (nV - 1) / s * s;
    if (lastRow >= s)
        for (long long iu = 0; iu < nU; iu += s)
            m_vNormal[index(iu, lastRow)] = m_vNormal[index(iu, lastRow - s)];
}

bool CGridMap::Update(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount())
        return false;
    // A stride below 1 in the document becomes 1, since the grid loops would not advance with 0.
    const int sample = std::max(1, static_cast<int>(doc.GetInfo(i).nSample));
    if (sample != m_nSample) {
        m_nSample = sample;
        // Cells span one stride, so another stride means other normals. This call also drops the
        // recorded marks.
        CalcNormalVector();
    }
    // The recorded marks are made again only when their colours changed: a plain refresh of
    // the view keeps them.
    const std::array<float, 13> before = StyleKey();
    // The base class takes over the new style here, which is why the key is taken both before and
    // after.
    const bool ok = CMeshObject::Update(i, doc);
    if (StyleKey() != before)
        ClearDrawCache();
    return ok;
}

// ---- colour schemes ----

bool CGridMap::PerVertex(int t) const
{
    // A table number counts only if that table exists; -2 needs colours stored with the points.
    // Other values mean one solid colour.
    if (t >= 0 && t < SColorTable::kTableCount)
        return SColorTable::ppCT[t] != nullptr;
    return t == -2 && !m_vColor.empty();
}

SColor CGridMap::VertexColor(int t, size_t k) const
{
    // Needs PerVertex(t) to be true: with t = -1 this would index before the tables.
    return t == -2 ? m_vColor[k] : SColorTable::ppCT[t][m_vColorIdx[k]];
}

void CGridMap::BeginScheme(CglSink& sink, int t, const float* rgb) const
{
    // The solid colour is sent once, ahead of the marks. With per-vertex colours nothing is sent,
    // as each vertex brings its own.
    if (!PerVertex(t))
        sink.Color4f(rgb[0], rgb[1], rgb[2], m_fAlpha);
}

void CGridMap::VertexColor(CglSink& sink, int t, size_t k) const
{
    const SColor c = VertexColor(t, k);
    sink.Color4ub(c.r, c.g, c.b, AlphaByte(m_fAlpha));
}

int CGridMap::DxfColor(int t, size_t k) const
{
    // A negative answer becomes 0, for which WriteDXF leaves the colour group out.
    return std::max(0, SColorTable::ClosestColor(12, VertexColor(t, k)));
}

// ---- drawing ----

void CGridMap::Draw(const CSize2D<int>&)
{
    if (!GridOk())
        return;
    m_Clip.DrawForViewer();
    EnableClip();
    if (m_bShowPoint)
        DrawPoint();
    if (m_bShowEdge) {
        Draw_X_Edge();
        DrawColumnEdges();
    }
    // Lighting goes on after the points and edges, so they keep their plain colours and just the
    // surface is shaded.
    if (m_bLighting)
        glEnable(GL_LIGHTING);
    if (m_bShowSurf)
        DrawSurface();
    glDisable(GL_LIGHTING);
    DisableClip();
}

// The recorded marks of each drawing step, made on their first drawing after a change.
struct CGridMap::SDrawCache {
    // The type is completed in this source file, so the constructors and destructor that handle
    // the pointer to it are defined here too.
    CglBuffer points, rows, columns, surface;
};

CGridMap::CGridMap(bool polar) : m_bPolar(polar) {}

// The cache is not copied: the new map starts without one and records its own marks when first
// drawn.
CGridMap::CGridMap(const CGridMap& o) : CMeshObject(o), m_vNormal(o.m_vNormal), m_bPolar(o.m_bPolar) {}

CGridMap& CGridMap::operator=(const CGridMap& o)
{
    if (this != &o) {
        CMeshObject::operator=(o);
        m_vNormal = o.m_vNormal;
        m_bPolar = o.m_bPolar;
        // The recorded marks show the old grid and must not outlive the assignment.
        m_pCache.reset();
    }
    return *this;
}

CGridMap::~CGridMap() = default;

std::array<float, 13> CGridMap::StyleKey() const
{
    // Holds all that Update compares to decide on a new recording. A style value that ends up in
    // the recorded marks has to be listed here, or a change to it would not show.
    return {float(m_nPointColorTable), float(m_nEdgeColorTable), float(m_nSurfColorTable), m_fPointRGB[0],
            m_fPointRGB[1], m_fPointRGB[2], m_fEdgeRGB[0], m_fEdgeRGB[1], m_fEdgeRGB[2], m_fSurfRGB[0],
            m_fSurfRGB[1], m_fSurfRGB[2], m_fAlpha};
}

void CGridMap::ClearDrawCache()
{
    m_pCache.reset();
}

CGridMap::SDrawCache& CGridMap::Cache() const
{
    if (!m_pCache)
        m_pCache = std::make_unique<SDrawCache>();
    return *m_pCache;
}

void CGridMap::DrawRecorded(CglBuffer* buf, void (CGridMap::*emit)(CglSink&) const) const
{
    // The buffer serves as the sink for emit, then is closed and replayed. Settings made by direct
    // GL calls, such as point size and depth range, are not in it, so the callers set them at each
    // drawing.
    if (!buf->IsRecorded()) {
        (this->*emit)(*buf);
        buf->Finish();
    }
    buf->Draw();
}

void CGridMap::DrawPoint() const
{
    // Marks get window depth 0.99 d and the surface 0.005 + 0.99 d. At d = 0.5 that is 0.495
    // against 0.5, so points and edges win over the surface they lie on.
    glDepthRange(0, double(0.99f));
    glPointSize(3);
    DrawRecorded(&Cache().points, &CGridMap::EmitPoints);
}

void CGridMap::Draw_X_Edge() const
{
    glDepthRange(0, double(0.99f));
    DrawRecorded(&Cache().rows, &CGridMap::EmitRowEdges);
}

void CGridMap::DrawColumnEdges() const
{
    glDepthRange(0, double(0.99f));
    DrawRecorded(&Cache().columns, &CGridMap::EmitColumnEdges);
}

void CGridMap::DrawSurface() const
{
    glDepthRange(double(0.005f), double(0.995f));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Texture coordinates are not recorded: a textured surface is sent call by call.
    if (m_bShowTex && m_Tex.HasTex()) {
        m_Tex.Activate();
        CglImmediate direct;
        EmitSurface(direct, true);
    } else {
        DrawRecorded(&Cache().surface, &CGridMap::EmitSurfaceUntextured);
    }
    // Called in both cases, so 2D texturing is off afterwards whether or not a texture was used.
    m_Tex.Deactivate();
}

void CGridMap::EmitPoints(CglSink& sink) const
{
    const int nU = GridU(), nV = GridV();
    const long long s = m_nSample;
    const int t = m_nPointColorTable;
    const bool perVertex = PerVertex(t);
    BeginScheme(sink, t, m_fPointRGB);
    for (long long iv = 0; iv < nV; iv += s) {
        sink.Begin(GL_POINTS);
        for (long long iu = 0; iu < nU; iu += s) {
            if (perVertex)
                VertexColor(sink, t, size_t(iv) * size_t(nU) + size_t(iu));
            const CPt3D<float> p = GridPoint(int(iu), int(iv));
            sink.Vertex3f(p.x, p.y, p.z);
        }
        sink.End();
    }
}

void CGridMap::EmitEdges(CglSink& sink, bool alongRows) const
{
    const int nU = GridU(), nV = GridV();
    const long long s = m_nSample;
    const int t = m_nEdgeColorTable;
    const bool perVertex = PerVertex(t);
    BeginScheme(sink, t, m_fEdgeRGB);
    // The outer loop picks the line and the inner one walks along it; both directions share this
    // code, and iu and iv are swapped back below.
    const long long outer = alongRows ? nV : nU, inner = alongRows ? nU : nV;
    for (long long a = 0; a < outer; a += s) {
        sink.Begin(GL_LINE_STRIP);
        for (long long b = 0; b < inner; b += s) {
            const long long iu = alongRows ? b : a, iv = alongRows ? a : b;
            if (perVertex)
                VertexColor(sink, t, size_t(iv) * size_t(nU) + size_t(iu));
            const CPt3D<float> p = GridPoint(int(iu), int(iv));
            sink.Vertex3f(p.x, p.y, p.z);
        }
        sink.End();
    }
}

void CGridMap::EmitRowEdges(CglSink& sink) const
{
    EmitEdges(sink, true);
}

void CGridMap::EmitColumnEdges(CglSink& sink) const
{
    EmitEdges(sink, false);
}

void CGridMap::EmitSurfaceUntextured(CglSink& sink) const
{
    EmitSurface(sink, false);
}

void CGridMap::EmitSurface(CglSink& sink, bool texCoords) const
{
    const int nU = GridU(), nV = GridV();
    const long long s = m_nSample;
    const int t = m_nSurfColorTable;
    const bool perVertex = PerVertex(t);
    BeginScheme(sink, t, m_fSurfRGB);
    // With a stride of nV or more there is no second row to make a strip. Without a normal per
    // grid point, the lookups below would leave the array.
    if (s >= nV || !HasNormals())
        return;
    // Texture u runs over the full grid, not the sampled columns: with 10 columns and stride 4,
    // the last one drawn is 8, at 8 / 9.
    const float du = nU > 1 ? 1.0f / float(nU - 1) : 0.0f;
    auto vertex = [&](long long iu, long long iv) {
        const size_t k = size_t(iv) * size_t(nU) + size_t(iu);
        if (perVertex)
            VertexColor(sink, t, k);
        const CPt3D<float>& n = m_vNormal[k];
        // Colour, normal and texture coordinate come before the vertex, because GL gives a vertex
        // the values current when it is sent.
        sink.Normal3f(n.x, n.y, n.z);
        // Goes straight to GL and not through the sink, so texCoords must be true just for the
        // immediate sink.
        if (texCoords)
            glTexCoord2f(float(iu) * du, TexV(int(iv)));
        const CPt3D<float> p = GridPoint(int(iu), int(iv));
        sink.Vertex3f(p.x, p.y, p.z);
    };
    // Each strip alternates between two sampled rows: 5 columns with stride 2 send columns 0, 2
    // and 4, which are 6 vertices and 4 triangles.
    for (long long iv = 0; iv + s < nV; iv += s) {
        sink.Begin(GL_TRIANGLE_STRIP);
        for (long long iu = 0; iu < nU; iu += s) {
            vertex(iu, iv);
            vertex(iu, iv + s);
        }
        sink.End();
    }
}

// ---- feedback ----

void CGridMap::VertexColorFB(int t, size_t k) const
{
    const SColor c = VertexColor(t, k);
    // Feedback colours are floats from 0 to 1, without the map's alpha.
    const float rgb[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
    CVertexFB::SetColor(rgb);
}

void CGridMap::DrawFB(const CSize2D<int>&)
{
    if (!GridOk())
        return;
    if (m_bShowPoint)
        DrawPointFB();
    if (m_bShowEdge) {
        Draw_X_EdgeFB();
        DrawColumnEdgesFB();
    }
    // A flag shared by all feedback drawing: raised for the surface alone and lowered again at the
    // end, so later objects do not inherit it.
    if (m_bLighting)
        CVertexFB::s_bLighting = true;
    if (m_bShowSurf)
        DrawSurfaceFB();
    CVertexFB::s_bLighting = false;
}

void CGridMap::DrawPointFB() const
{
    const int nU = GridU(), nV = GridV();
    const long long s = m_nSample;
    const int t = m_nPointColorTable;
    const bool perVertex = PerVertex(t);
    if (!perVertex)
        CVertexFB::SetColor(m_fPointRGB);
    for (long long iv = 0; iv < nV; iv += s)
        for (long long iu = 0; iu < nU; iu += s) {
            // A token opens each primitive and its vertices follow, so the order of these calls
            // matters.
            CVertexFB::AddPointTok();
            if (perVertex)
                VertexColorFB(t, size_t(iv) * size_t(nU) + size_t(iu));
            const CPt3D<float> p = GridPoint(int(iu), int(iv));
            CVertexFB::AddVtx(p.x, p.y, p.z);
        }
}

void CGridMap::EdgesFB(bool alongRows) const
{
    const int nU = GridU(), nV = GridV();
    const long long s = m_nSample;
    const int t = m_nEdgeColorTable;
    const bool perVertex = PerVertex(t);
    if (!perVertex)
        CVertexFB::SetColor(m_fEdgeRGB);
    auto vertex = [&](long long iu, long long iv) {
        if (perVertex)
            VertexColorFB(t, size_t(iv) * size_t(nU) + size_t(iu));
        const CPt3D<float> p = GridPoint(int(iu), int(iv));
        CVertexFB::AddVtx(p.x, p.y, p.z);
    };
    // Rows: lines (iu, iv) - (iu + s, iv); columns: (iu, iv) - (iu, iv + s).
    const long long outer = alongRows ? nV : nU, inner = alongRows ? nU : nV;
    // Feedback gets separate segments instead of a strip, so inner points are sent twice: 5 points
    // along a line make 4 segments.
    for (long long a = 0; a < outer; a += s)
        for (long long b = 0; b + s < inner; b += s) {
            CVertexFB::AddLineTok();
            if (alongRows) {
                vertex(b, a);
                vertex(b + s, a);
            } else {
                vertex(a, b);
                vertex(a, b + s);
            }
        }
}

void CGridMap::Draw_X_EdgeFB() const
{
    EdgesFB(true);
}

void CGridMap::DrawColumnEdgesFB() const
{
    EdgesFB(false);
}

void CGridMap::DrawSurfaceFB() const
{
    if (!HasNormals())
        return;
    const int nU = GridU(), nV = GridV();
    const long long s = m_nSample;
    const int t = m_nSurfColorTable;
    const bool perVertex = PerVertex(t);
    if (!perVertex)
        CVertexFB::SetColor(m_fSurfRGB);
    auto corner = [&](long long iu, long long iv) {
        const size_t k = size_t(iv) * size_t(nU) + size_t(iu);
        if (perVertex)
            VertexColorFB(t, k);
        const CPt3D<float>& n = m_vNormal[k];
        CVertexFB::SetNV(n.x, n.y, n.z);
        const CPt3D<float> p = GridPoint(int(iu), int(iv));
        CVertexFB::AddVtx(p.x, p.y, p.z);
    };
    // Cells are sent as whole quads, with the corners in order round the edge. A stride too wide
    // for the grid leaves the loops empty.
    for (long long iv = 0; iv + s < nV; iv += s)
        for (long long iu = 0; iu + s < nU; iu += s) {
            CVertexFB::AddPolyTok(4);
            corner(iu, iv);
            corner(iu, iv + s);
            corner(iu + s, iv + s);
            corner(iu + s, iv);
        }
}

// ---- output ----

int CGridMap::GetPtc(std::vector<CPt3D<float>>* pts) const
{
    pts->clear();
    if (!GridOk())
        return 0;
    const int nU = GridU(), nV = GridV();
    try {
        // Reserving the whole grid first brings a lack of memory to light here, before any point
        // is added; the result is then 0 and an empty list.
        pts->reserve(size_t(nU) * size_t(nV));
    } catch (const std::bad_alloc&) {
        ReportError((std::string(ClassName()) + "::GetPtc").c_str(), "Insufficient memory.");
        return 0;
    }
    for (int iv = 0; iv < nV; ++iv)
        for (int iu = 0; iu < nU; ++iu)
            pts->push_back(OutPoint(iu, iv));
    return static_cast<int>(pts->size());
}

long long CGridMap::GetNumTri() const
{
    if (!GridOk())
        return 0;
    // Two triangles per cell at full resolution, whatever the stride: 4 x 3 points have 6 cells
    // and 12 triangles. A single row or column gives 0. The 2LL makes the product 64-bit.
    return 2LL * (GridU() - 1) * (GridV() - 1);
}

int CGridMap::GetTri(std::vector<float>* tri, std::vector<SColor>* col) const
{
    tri->clear();
    // The colour list is just emptied; grid triangles are returned without colours.
    if (col)
        col->clear();
    if (!GridOk())
        return 0;
    const int nU = GridU(), nV = GridV();
    if (nU <= 1 || nV <= 1)
        return 0;
    // Two triangles of three points with three floats make 18 per cell, so 4 x 3 points give 108.
    // The product is 64-bit so that it can be compared with INT_MAX.
    const long long count = 18LL * (nU - 1) * (nV - 1);
    // The count of floats is returned as an int.
    bool ok = count <= INT_MAX;
    if (ok) {
        try {
            tri->reserve(size_t(count));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        ReportError((std::string(ClassName()) + "::GetTri").c_str(), "Insufficient memory.");
        return 0;
    }
    auto put = [tri](const CPt3D<float>& p) {
        tri->push_back(p.x);
        tri->push_back(p.y);
        tri->push_back(p.z);
    };
    for (int iv = 0; iv + 1 < nV; ++iv)
        for (int iu = 0; iu + 1 < nU; ++iu) {
            const CPt3D<float> v1 = OutPoint(iu, iv), v2 = OutPoint(iu + 1, iv);
            const CPt3D<float> v3 = OutPoint(iu, iv + 1), v4 = OutPoint(iu + 1, iv + 1);
            // The two triangles share the diagonal v2-v3 and run along it in opposite directions,
            // which gives both the same winding.
            put(v1), put(v2), put(v3);
            put(v2), put(v4), put(v3);
        }
    return static_cast<int>(tri->size());
}

void CGridMap::WriteSTL(std::ostream& os) const
{
    std::vector<float> tri;
    const int n = GetTri(&tri, nullptr);
    // The qualifier is needed because the member of the same name hides the free function. The
    // number passed is a count of floats, not of triangles.
    QOR::WriteSTL(os, tri.data(), n);
}

void CGridMap::WritePtc(std::ostream& os) const
{
    if (!GridOk())
        return;
    const int nU = GridU(), nV = GridV();
    for (int iv = 0; iv < nV; ++iv)
        for (int iu = 0; iu < nU; ++iu) {
            const CPt3D<float> p = OutPoint(iu, iv);
            os << p.x << ' ' << p.y << ' ' << p.z << '\n';
        }
}

void CGridMap::WriteOBJ(std::ostream& os) const
{
    if (!GridOk())
        return;
    const int nU = GridU(), nV = GridV();
    // Colours are written in fixed notation with three decimals. The stream's own format is put
    // back after each, so coordinates keep the caller's format.
    const std::ios_base::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    const bool coloured = !m_vColor.empty();
    for (int iv = 0; iv < nV; ++iv)
        for (int iu = 0; iu < nU; ++iu) {
            const CPt3D<float> p = OutPoint(iu, iv);
            os << "v " << p.x << ' ' << p.y << ' ' << p.z;
            if (coloured) {
                const SColor& c = m_vColor[size_t(iv) * size_t(nU) + size_t(iu)];
                os.setf(std::ios::fixed, std::ios::floatfield);
                os.precision(3);
                os << ' ' << c.r / 255.0f << ' ' << c.g / 255.0f << ' ' << c.b / 255.0f << ' ';
                os.flags(flags);
                os.precision(precision);
            }
            os << '\n';
        }
    if (nU <= 1 || nV <= 1)
        return;
    // Relative numbers, -1 the last vertex: the cells from the last one backwards.
    for (long long j = -1; j >= -(nV - 1); --j)
        for (long long i = -1; i >= -(nU - 1); --i) {
            // With nU = 4 the first face is -1 -2 -6 -5: the last two points of the last row, then
            // those of the row before in reverse, round the cell. The final c is -(nU * nV), the
            // first vertex written. Relative numbers stay right when other vertices precede these
            // in the stream.
            const long long a = (j + 1) * nU + i, b = a - 1, c = j * nU + i - 1, d = j * nU + i;
            os << "f " << a << ' ' << b << ' ' << c << ' ' << d << '\n';
        }
}

void CGridMap::WriteDXF(std::ostream& os) const
{
    if (!GridOk())
        return;
    const int nU = GridU(), nV = GridV();
    const long long s = m_nSample;
    const int t = m_nEdgeColorTable;
    auto index = [nU](long long iu, long long iv) { return size_t(iv) * size_t(nU) + size_t(iu); };

    // A polyline here has one colour, so per-vertex colours are written as separate LINE entities
    // instead, each coloured by its first end point.
    if (PerVertex(t)) {
        auto line = [&](long long u1, long long v1, long long u2, long long v2) {
            const CPt3D<float> a = OutPoint(int(u1), int(v1)), b = OutPoint(int(u2), int(v2));
            os << "0\nLINE\n8\n0\n10\n" << a.x << "\n20\n" << a.y << "\n30\n" << a.z << "\n11\n" << b.x
               << "\n21\n" << b.y << "\n31\n" << b.z << "\n";
            const int colour = DxfColor(t, index(u1, v1));
            if (colour != 0)
                os << "62\n" << colour << "\n";
        };
        for (long long iv = 0; iv < nV; iv += s)
            for (long long iu = 0; iu + s < nU; iu += s)
                line(iu, iv, iu + s, iv);
        for (long long iu = 0; iu < nU; iu += s)
            for (long long iv = 0; iv + s < nV; iv += s)
                line(iu, iv, iu, iv + s);
        return;
    }

    auto toByte = [](float v) {
        // Rounds and limits before the cast: 0.5 gives 128, values of 1 or more give 255, and
        // negative values or NaN give 0.
        const float b = 255 * v + 0.5f;
        if (!(b > 0))
            return static_cast<unsigned char>(0);
        return b >= 255 ? static_cast<unsigned char>(255) : static_cast<unsigned char>(static_cast<int>(b));
    };
    const int colour = std::max(
        0, SColorTable::ClosestColor(12, SColor(toByte(m_fEdgeRGB[0]), toByte(m_fEdgeRGB[1]), toByte(m_fEdgeRGB[2]))));
    auto vertex = [&](long long iu, long long iv) {
        const CPt3D<float> p = OutPoint(int(iu), int(iv));
        os << "0\nVERTEX\n8\n0\n10\n" << p.x << "\n20\n" << p.y << "\n30\n" << p.z << "\n70\n32\n";
    };
    for (long long iv = 0; iv < nV; iv += s) {
        // Each sampled row, and below each sampled column, is an open entity of its own: header,
        // vertices, then SEQEND to close it.
        Write_POLYLINE_header(os, "0", false, true, colour);
        for (long long iu = 0; iu < nU; iu += s)
            vertex(iu, iv);
        os << "0\nSEQEND\n";
    }
    for (long long iu = 0; iu < nU; iu += s) {
        Write_POLYLINE_header(os, "0", false, true, colour);
        for (long long iv = 0; iv < nV; iv += s)
            vertex(iu, iv);
        os << "0\nSEQEND\n";
    }
}

}  // namespace QOR
