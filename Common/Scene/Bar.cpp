/*
 * Reads bar figures and draws them as flat rectangles or as boxes, either to OpenGL or into the
 * CVertexFB buffer used for EPS. Read fills in missing positions, picks a colour index per bar,
 * and derives the bar width from the closest spacing, widening the limits by it. Update changes
 * only the width and has to take the old one out of the limits first. Both drawing paths walk the
 * bars alike, setting a solid colour once per pass or a table colour per bar, with edges and
 * surfaces as separate passes.
 */
#include "Scene/Bar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Geom2D/Nearest.h"
#include "Image/ImgStatistics.h"
#include "Scene/FigureColor.h"
#include "Scene/GLState.h"
#include "Scene/Solid.h"
#include "Scene/VertexFB.h"

namespace QOR {

namespace {

// Half the spacing of the closest pair of distinct bar positions, measured along x and z by the
// larger difference; 1 when there are no two distinct (finite) positions, so that bars at one
// position are as wide as a single bar.
float HalfSpace(const std::vector<float>& x, const std::vector<float>* z)
{
    std::vector<CPt2D<float>> pts;
    pts.reserve(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        const CPt2D<float> p(x[k], z ? (*z)[k] : 0.0f);
        // A NaN would break the ordering that the sort relies on, so such positions are dropped.
        if (std::isfinite(p.x) && std::isfinite(p.y))
            pts.push_back(p);
    }
    std::sort(pts.begin(), pts.end(), [](const CPt2D<float>& a, const CPt2D<float>& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Removing duplicates needs the sorted order and keeps the smallest distance from being 0.
    // Positions 0, 1, 1, 4 become 0, 1, 4, and the result is 0.5.
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 2)
        return 1;
    int a = 0, b = 0;
    ClosestPointPair<float>(pts.data(), int(pts.size()), &a, &b);
    const float dx = std::fabs(pts[size_t(a)].x - pts[size_t(b)].x);
    const float dz = std::fabs(pts[size_t(a)].y - pts[size_t(b)].y);
    // Bars are as wide along z as along x, so the larger difference decides when two meet: (0, 0)
    // and (3, 4) give 2, and bars of that half width just touch along z.
    return std::max(dx, dz) / 2;
}

// 0, 1, ..., n-1 for an empty list.
void FillIndexPositions(std::vector<float>* v, size_t n)
{
    if (!v->empty())
        return;
    v->resize(n);
    for (size_t k = 0; k < n; ++k)
        (*v)[k] = float(k);
}

// The colour a pass gives bar k: per bar from a table, else nothing (the solid colour of tables
// -1 and -2 is set once before the bars).
void BarColorGL(int table, unsigned char index, float alpha)
{
    SetItemColor(table, index, alpha);
}

void PassColorGL(int table, const float* rgb, float alpha)
{
    // Both -1 and -2 stand for the solid colour here, so they are passed on as one value.
    SetPassColor(table == -2 ? -1 : table, rgb, alpha);
}

void BarColorFB(int table, unsigned char index)
{
    SColor c;
    // When the table gives no colour, the one set by PassColorFB stays in force.
    if (TableColor(table, index, &c)) {
        const float rgb[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        CVertexFB::SetColor(rgb);
    }
}

void PassColorFB(int table, const float* rgb)
{
    if (table == -1 || table == -2)
        CVertexFB::SetColor(rgb);
}

}  // namespace

// ---------------------------------------------------------------- 2D

CBar2D& CBar2D::operator=(const CBar2D& o)
{
    if (this != &o) {
        CMeshObject::operator=(o);
        m_fHalfWidth = o.m_fHalfWidth;
        m_fHalfSpace = o.m_fHalfSpace;
    }
    return *this;
}

bool CBar2D::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebBar2D)
        return false;
    if (!CMeshObject::Read(i, doc))
        return false;
    const size_t n = m_vY.size();
    // Missing positions are allowed, but a list of another length than the heights is refused,
    // because the drawing loops index both with one k.
    if (n == 0 || (!m_vX.empty() && m_vX.size() != n))
        return false;
    FillIndexPositions(&m_vX, n);
    ArrayMinMax(m_vX, &m_fLim[0], &m_fLim[1]);
    ArrayMinMax(m_vY, &m_fLim[2], &m_fLim[3]);
    // Colours are spread over the data's own minimum and maximum, so this must come before the
    // lower limit becomes 0. Otherwise heights 10 to 20 would be placed on 0 to 20 and the lowest
    // bar would count as halfway.
    m_vColorIdx.resize(n);
    for (size_t k = 0; k < n; ++k)
        m_vColorIdx[k] = ColorIndex(m_vY[k], m_fLim[2], m_fLim[3]);
    // The range box is centred on the top of the bar, so only half of it rises above: y = 5 with
    // range 2 spans 4 to 6 and raises the limit to 6.
    if (HasRanges())
        for (size_t k = 0; k < n; ++k)
            m_fLim[3] = std::max(m_fLim[3], m_vY[k] + m_vZ[k] / 2);
    m_fLim[2] = 0;   // the bars stand on 0
    m_fHalfSpace = HalfSpace(m_vX, nullptr);
    // The width setting is a fraction of half the closest spacing, so at 1 the nearest neighbours
    // touch. Positions 0, 1, 2 with 0.8 give a half width of 0.4 and x limits of -0.4 to 2.4.
    m_fHalfWidth = m_fBarWidth * (n == 1 ? 1 : m_fHalfSpace);
    m_fLim[0] -= m_fHalfWidth;
    m_fLim[1] += m_fHalfWidth;
    ValidateLimits();
    return true;
}

bool CBar2D::Update(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount())
        return false;
    // The old half width is taken out before the new one goes in; otherwise the limits would grow
    // with every call. From -0.4 to 2.4 with 0.4 they return to 0 to 2, and a new half width of
    // 0.25 gives -0.25 to 2.25. m_fHalfSpace is kept from Read, so the positions are not searched
    // again.
    m_fLim[0] += m_fHalfWidth;
    m_fLim[1] -= m_fHalfWidth;
    m_fHalfWidth = doc.GetInfo(i).fBarWidth * (m_vY.size() == 1 ? 1 : m_fHalfSpace);
    m_fLim[0] -= m_fHalfWidth;
    m_fLim[1] += m_fHalfWidth;
    return CMeshObject::Update(i, doc);
}

void CBar2D::Draw(const CSize2D<int>&)
{
    if (m_bShowEdge)
        DrawPass(true);
    if (m_bShowSurf)
        DrawPass(false);
}

// Both passes send the same quads, and the polygon mode turns them into outlines or filled areas.
// The outlines get a depth range 0.005 nearer, so the fill does not hide them. Depth range and
// polygon mode have to be set before glBegin, while colours may change inside it.
void CBar2D::DrawPass(bool edge) const
{
    if (edge) {
        glDepthRange(0, 0.99);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    } else {
        glDepthRange(0.005, 0.995);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    const int table = edge ? m_nEdgeColorTable : m_nSurfColorTable;
    PassColorGL(table, edge ? m_fEdgeRGB : m_fSurfRGB, m_fAlpha);
    // The shortest list bounds the loop, so no index runs past an end. A sample of 3 draws bars 0,
    // 3, 6 and so on; values below 1 count as 1, since a step of 0 would never finish.
    const size_t n = std::min({m_vY.size(), m_vX.size(), m_vColorIdx.size()});
    const size_t step = size_t(std::max(1, m_nSample));
    const bool ranges = HasRanges();
    const float w = m_fHalfWidth, y0 = m_fLim[2];
    glBegin(GL_QUADS);
    for (size_t k = 0; k < n; k += step) {
        BarColorGL(table, m_vColorIdx[k], m_fAlpha);
        const float x = m_vX[k], y = m_vY[k];
        glVertex2f(x - w, y0);
        glVertex2f(x + w, y0);
        glVertex2f(x + w, y);
        glVertex2f(x - w, y);
        if (ranges) {
            // The range box has 0.3 of the bar's width and is centred on its top.
            const float r = 0.3f * w, lo = y - m_vZ[k] / 2, hi = y + m_vZ[k] / 2;
            glVertex2f(x - r, lo);
            glVertex2f(x + r, lo);
            glVertex2f(x + r, hi);
            glVertex2f(x - r, hi);
        }
    }
    glEnd();
}

void CBar2D::DrawFB(const CSize2D<int>&)
{
    if (m_bShowEdge)
        DrawEdgeFB();
    if (m_bShowSurf)
        DrawSurfaceFB();
}

void CBar2D::DrawEdgeFB() const
{
    PassColorFB(m_nEdgeColorTable, m_fEdgeRGB);
    const size_t n = std::min({m_vY.size(), m_vX.size(), m_vColorIdx.size()});
    const size_t step = size_t(std::max(1, m_nSample));
    const bool ranges = HasRanges();
    const float w = m_fHalfWidth, y0 = m_fLim[2];
    // The four edges of a rectangle: bottom, right, top, left.
    auto rectangle = [](float x0, float ya, float x1, float yb) {
        // The first corner is repeated at the end so that the fourth edge closes the outline. Each
        // edge is its own line item, with the token added before its two vertices.
        const float c[5][2] = {{x0, ya}, {x1, ya}, {x1, yb}, {x0, yb}, {x0, ya}};
        for (int e = 0; e < 4; ++e) {
            CVertexFB::AddLineTok();
            CVertexFB::AddVtx(c[e][0], c[e][1], 0);
            CVertexFB::AddVtx(c[e + 1][0], c[e + 1][1], 0);
        }
    };
    for (size_t k = 0; k < n; k += step) {
        BarColorFB(m_nEdgeColorTable, m_vColorIdx[k]);
        const float x = m_vX[k], y = m_vY[k];
        rectangle(x - w, y0, x + w, y);
        if (ranges)
            rectangle(x - 0.3f * w, y - m_vZ[k] / 2, x + 0.3f * w, y + m_vZ[k] / 2);
    }
}

void CBar2D::DrawSurfaceFB() const
{
    PassColorFB(m_nSurfColorTable, m_fSurfRGB);
    const size_t n = std::min({m_vY.size(), m_vX.size(), m_vColorIdx.size()});
    const size_t step = size_t(std::max(1, m_nSample));
    const bool ranges = HasRanges();
    const float w = m_fHalfWidth, y0 = m_fLim[2];
    auto quad = [](float x0, float ya, float x1, float yb) {
        // The count in the token must match the number of vertices that follow it.
        CVertexFB::AddPolyTok(4);
        CVertexFB::AddVtx(x0, ya, 0);
        CVertexFB::AddVtx(x1, ya, 0);
        CVertexFB::AddVtx(x1, yb, 0);
        CVertexFB::AddVtx(x0, yb, 0);
    };
    for (size_t k = 0; k < n; k += step) {
        BarColorFB(m_nSurfColorTable, m_vColorIdx[k]);
        const float x = m_vX[k], y = m_vY[k];
        quad(x - w, y0, x + w, y);
        if (ranges)
            quad(x - 0.3f * w, y - m_vZ[k] / 2, x + 0.3f * w, y + m_vZ[k] / 2);
    }
}

// ---------------------------------------------------------------- 3D

CBar3D& CBar3D::operator=(const CBar3D& o)
{
    if (this != &o) {
        CMeshObject::operator=(o);
        m_fHalfWidth = o.m_fHalfWidth;
        m_fHalfSpace = o.m_fHalfSpace;
    }
    return *this;
}

bool CBar3D::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebBar3D)
        return false;
    if (!CMeshObject::Read(i, doc))
        return false;
    const size_t n = m_vY.size();
    if (n == 0 || (!m_vX.empty() && m_vX.size() != n) || (!m_vZ.empty() && m_vZ.size() != n))
        return false;
    FillIndexPositions(&m_vX, n);
    // Without z positions the bars stand in one row at z = 1.
    if (m_vZ.empty())
        m_vZ.assign(n, 1.0f);
    ArrayMinMax(m_vX, &m_fLim[0], &m_fLim[1]);
    ArrayMinMax(m_vY, &m_fLim[2], &m_fLim[3]);
    ArrayMinMax(m_vZ, &m_fLim[4], &m_fLim[5]);
    // As in the 2D case, colours are indexed on the data's range before the base moves to 0.
    m_vColorIdx.resize(n);
    for (size_t k = 0; k < n; ++k)
        m_vColorIdx[k] = ColorIndex(m_vY[k], m_fLim[2], m_fLim[3]);
    m_fLim[2] = 0;
    // Here the spacing is measured in the x and z plane, and the resulting half width is used for
    // both sides of the box.
    m_fHalfSpace = HalfSpace(m_vX, &m_vZ);
    m_fHalfWidth = m_fBarWidth * (n == 1 ? 1 : m_fHalfSpace);
    m_fLim[0] -= m_fHalfWidth;
    m_fLim[1] += m_fHalfWidth;
    m_fLim[4] -= m_fHalfWidth;
    m_fLim[5] += m_fHalfWidth;
    ValidateLimits();
    return true;
}

bool CBar3D::Update(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount())
        return false;
    // The old half width leaves both the x and the z limits before the new one is added, so
    // repeated calls do not widen the box.
    const float old = m_fHalfWidth;
    m_fLim[0] += old;
    m_fLim[1] -= old;
    m_fLim[4] += old;
    m_fLim[5] -= old;
    m_fHalfWidth = doc.GetInfo(i).fBarWidth * (m_vY.size() == 1 ? 1 : m_fHalfSpace);
    m_fLim[0] -= m_fHalfWidth;
    m_fLim[1] += m_fHalfWidth;
    m_fLim[4] -= m_fHalfWidth;
    m_fLim[5] += m_fHalfWidth;
    return CMeshObject::Update(i, doc);
}

void CBar3D::Draw(const CSize2D<int>&)
{
    m_Clip.DrawForViewer();
    EnableClip();
    // Edges come before lighting is turned on and so keep their plain colour. Lighting goes off
    // again at the end whatever the setting, so the next object starts without it.
    if (m_bShowEdge)
        DrawEdge();
    if (m_bLighting)
        glEnable(GL_LIGHTING);
    if (m_bShowSurf)
        DrawSurface();
    glDisable(GL_LIGHTING);
    DisableClip();
}

void CBar3D::DrawEdge() const
{
    DrawBoxes(true, false);
}

void CBar3D::DrawSurface() const
{
    DrawBoxes(false, false);
}

void CBar3D::DrawEdgeFB() const
{
    DrawBoxes(true, true);
}

void CBar3D::DrawSurfaceFB() const
{
    DrawBoxes(false, true);
}

void CBar3D::DrawFB(const CSize2D<int>&)
{
    if (m_bShowEdge)
        DrawEdgeFB();
    // The flag is shared by everything that writes to CVertexFB, so it is raised only for the
    // surfaces and dropped at once; left on, it would also apply to the next object's edges.
    if (m_bLighting)
        CVertexFB::s_bLighting = true;
    if (m_bShowSurf)
        DrawSurfaceFB();
    CVertexFB::s_bLighting = false;
}

// One loop serves four callers: edge picks the colours and, for OpenGL, the depth range and
// polygon mode, while fb picks the buffer instead of OpenGL. Keeping it shared means screen and
// EPS show the same bars.
void CBar3D::DrawBoxes(bool edge, bool fb) const
{
    if (m_vY.empty())
        return;
    const int table = edge ? m_nEdgeColorTable : m_nSurfColorTable;
    const float* rgb = edge ? m_fEdgeRGB : m_fSurfRGB;
    if (fb) {
        PassColorFB(table, rgb);
    } else {
        if (edge) {
            glDepthRange(0, 0.99);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        } else {
            glDepthRange(0.005, 0.995);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        }
        PassColorGL(table, rgb, m_fAlpha);
    }
    const size_t n = std::min({m_vY.size(), m_vX.size(), m_vZ.size(), m_vColorIdx.size()});
    const size_t step = size_t(std::max(1, m_nSample));
    const float w = m_fHalfWidth, y0 = m_fLim[2];
    CglCube box;
    for (size_t k = 0; k < n; k += step) {
        // Model coordinates with the third axis vertical: the box stands on y0 in the scene.
        box.SetCube(m_vX[k] - w, m_vZ[k] - w, m_vY[k], m_vX[k] + w, m_vZ[k] + w, y0);
        if (fb) {
            BarColorFB(table, m_vColorIdx[k]);
            if (edge)
                box.DrawEdgeFB();
            else
                box.DrawSurfaceFB();
        } else {
            BarColorGL(table, m_vColorIdx[k], m_fAlpha);
            box.Draw();
        }
    }
}

}  // namespace QOR
