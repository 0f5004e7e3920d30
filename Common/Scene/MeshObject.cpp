/*
 * Loads a figure's arrays, texture and style from the document and keeps its data limits and clip
 * box. Read replaces the data and ends in Update, which takes the style and maps the relative clip
 * box into data units from the limits in force at that call. Derived classes set the limits from
 * their own data and bracket their drawing with EnableClip and DisableClip.
 */
#include "Scene/MeshObject.h"

#include <algorithm>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Scene/GLState.h"

namespace QOR {

void CClipBox::DrawForViewer() const
{
    CPt3D<float> view;
    if (m_nDir >= 0 && m_nDir <= 2 && GetViewingVector(&view))
        Draw(view);
}

void CClipBox::SetRelativeBox(const CCube<float>& rel, const float* lim)
{
    const float rel0[3] = {rel.x0, rel.y0, rel.z0};
    const float rel1[3] = {rel.x1, rel.y1, rel.z1};
    float box0[3], box1[3];
    for (int a = 0; a < 3; ++a) {
        // Linear interpolation per axis: limits 10 .. 30 with a relative range 0.25 .. 1 give a
        // box from 15 to 30.
        const float lo = lim[2 * a], hi = lim[2 * a + 1];
        box0[a] = lo + rel0[a] * (hi - lo);
        box1[a] = lo + rel1[a] * (hi - lo);
    }
    m_Box = CCube<float>(box0[0], box0[1], box0[2], box1[0], box1[1], box1[2]);
}

void CClipBox::Draw(const CPt3D<float>& view) const
{
    if (m_nDir < 0 || m_nDir > 2)
        return;
    const float lo[3] = {m_Box.x0, m_Box.y0, m_Box.z0};
    const float hi[3] = {m_Box.x1, m_Box.y1, m_Box.z1};
    const float dir[3] = {view.x, view.y, view.z};
    float back[3], front[3];
    for (int a = 0; a < 3; ++a) {
        // A negative view component puts the viewer on the low side of that axis, so the low side
        // is the front there; zero counts as positive.
        back[a] = dir[a] < 0 ? hi[a] : lo[a];
        front[a] = dir[a] < 0 ? lo[a] : hi[a];
    }
    // The two axes across the clip direction, in x, y, z order.
    const int u = m_nDir == 0 ? 1 : 0;
    // Direction 0 gives u, w = 1, 2; direction 1 gives 0, 2; direction 2 gives 0, 1.
    const int w = m_nDir == 2 ? 1 : 2;
    // Neighbouring entries differ in one axis, so a line loop through the four corners follows the
    // rectangle's sides and not its diagonals.
    const float cu[4] = {front[u], back[u], back[u], front[u]};
    const float cw[4] = {front[w], front[w], back[w], back[w]};
    auto corner = [&](int k, float along) {
        float p[3];
        p[m_nDir] = along;
        p[u] = cu[k];
        p[w] = cw[k];
        glVertex3fv(p);
    };

    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; ++k)
        corner(k, back[m_nDir]);
    glEnd();
    glBegin(GL_LINES);
    for (int k = 0; k < 4; ++k) {
        corner(k, back[m_nDir]);
        corner(k, front[m_nDir]);
    }
    glEnd();
    glColor3f(1.0f, 0.3f, 0.3f);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; ++k)
        corner(k, front[m_nDir]);
    glEnd();
}

CMeshObject::CMeshObject(const CMeshObject& o) : CGLObject()
{
    CopyFrom(o);
}

CMeshObject& CMeshObject::operator=(const CMeshObject& o)
{
    if (this != &o)
        CopyFrom(o);
    return *this;
}

// Both copy operations go through this list, so a new style or data member has to be added here
// too. m_Clip is left out; Update sets it again.
void CMeshObject::CopyFrom(const CMeshObject& o)
{
    m_bLighting = o.m_bLighting;
    m_nSample = o.m_nSample;
    m_nLineWidth = o.m_nLineWidth;
    m_nLineStyle = o.m_nLineStyle;
    m_nPointStyle = o.m_nPointStyle;
    m_fPointSize = o.m_fPointSize;
    m_fBarWidth = o.m_fBarWidth;
    m_f3DTxtSize = o.m_f3DTxtSize;
    m_bShowPoint = o.m_bShowPoint;
    m_bShowEdge = o.m_bShowEdge;
    m_bShowSurf = o.m_bShowSurf;
    m_bShowTex = o.m_bShowTex;
    m_nPointColorTable = o.m_nPointColorTable;
    m_nEdgeColorTable = o.m_nEdgeColorTable;
    m_nSurfColorTable = o.m_nSurfColorTable;
    std::copy(o.m_fPointRGB, o.m_fPointRGB + 3, m_fPointRGB);
    std::copy(o.m_fEdgeRGB, o.m_fEdgeRGB + 3, m_fEdgeRGB);
    std::copy(o.m_fSurfRGB, o.m_fSurfRGB + 3, m_fSurfRGB);
    m_fAlpha = o.m_fAlpha;
    std::copy(o.m_fLim, o.m_fLim + 6, m_fLim);
    m_Tex = o.m_Tex;
    m_RelClip = o.m_RelClip;
    m_vX = o.m_vX;
    m_vY = o.m_vY;
    m_vZ = o.m_vZ;
    m_vColor = o.m_vColor;
    m_vColorIdx = o.m_vColorIdx;
}

bool CMeshObject::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount())
        return false;
    // A re-read must show the figure's present image: give up the old texture first.
    m_Tex.DeleteTex();
    const SPicture& picture = doc.GetInfo(i).texture;
    if (picture.IsOk())
        m_Tex.GenerateTex(picture.rgb.data(), picture.width, picture.height);
    // Blocks 0, 1 and 2 are X, Y and Z. When one fails, the texture and the blocks before it have
    // already been replaced, so the object does not keep its former content.
    if (!doc.OutputData<float>(i, 0, &m_vX) || !doc.OutputData<float>(i, 1, &m_vY) ||
        !doc.OutputData<float>(i, 2, &m_vZ) || !doc.OutputTrueColor(i, &m_vColor))
        return false;
    // The qualified call keeps a derived Update from running before the derived class has checked
    // the new arrays.
    return CMeshObject::Update(i, doc);
}

bool CMeshObject::Update(int i, const CNebFile& doc)
{
    // Lighting belongs to the whole document, so it is taken even when the figure index is out of
    // range.
    m_bLighting = doc.GetSharedInfo().bLighting;
    if (i < 0 || i >= doc.NebCount())
        return false;
    const SNebInfo& info = doc.GetInfo(i);
    // Every loop over the data steps by the sample: one below 1 would never advance.
    m_nSample = std::max(1, static_cast<int>(info.nSample));
    m_nLineWidth = info.nLineWidth;
    m_nLineStyle = info.nLineStyle;
    m_nPointStyle = info.nPointStyle;
    m_fPointSize = info.fPointSize;
    m_fBarWidth = info.fBarWidth;
    m_f3DTxtSize = info.f3DTextSize;
    m_bShowPoint = info.bShowPoint;
    m_bShowEdge = info.bShowEdge;
    m_bShowSurf = info.bShowSurf;
    m_bShowTex = info.bShowTex;
    m_nPointColorTable = info.nPointColorTable;
    m_nEdgeColorTable = info.nEdgeColorTable;
    m_nSurfColorTable = info.nSurfColorTable;
    m_fAlpha = info.fAlpha;
    m_RelClip = info.clipBox;

    m_Clip.SetRelativeBox(m_RelClip, m_fLim);
    m_Clip.SetClipDir(info.nClipDir);

    std::copy(info.pointRGB, info.pointRGB + 3, m_fPointRGB);
    std::copy(info.edgeRGB, info.edgeRGB + 3, m_fEdgeRGB);
    std::copy(info.surfRGB, info.surfRGB + 3, m_fSurfRGB);

    // The table numbers were just copied afresh, so the fallback from missing true colours to the
    // solid colour is repeated in each Update.
    if (m_vColor.empty()) {
        for (int* table : {&m_nPointColorTable, &m_nEdgeColorTable, &m_nSurfColorTable})
            if (*table == -2)
                *table = -1;
    }
    return true;
}

void CMeshObject::GetMinMax(float* min, float* max) const
{
    *min = m_fLim[2];
    *max = m_fLim[3];
}

CCube<float> CMeshObject::BoundingCube() const
{
    return CCube<float>(m_fLim[0], m_fLim[2], m_fLim[4], m_fLim[1], m_fLim[3], m_fLim[5]);
}

void CMeshObject::SetLimits(const float* lim)
{
    std::copy(lim, lim + 6, m_fLim);
}

void CMeshObject::ValidateLimits()
{
    for (int a = 0; a < 3; ++a) {
        float& lo = m_fLim[2 * a];
        float& hi = m_fLim[2 * a + 1];
        // The negated comparison also catches NaN. Equal limits open by 0.5 each way, so 3 and 3
        // become 2.5 and 3.5; hi is set first because it needs the old lo.
        if (!(lo < hi)) {
            hi = lo + 0.5f;
            lo = lo - 0.5f;
        }
        // Still unordered when lo is NaN, infinite or so large that 0.5 is lost in rounding, such
        // as 1e9 in single precision.
        if (!(lo < hi)) {
            lo = 0;
            hi = 1;
            ReportError("CMeshObject::ValidateLimits", "Float data overflow");
        }
    }
}

void CMeshObject::EnableClip() const
{
    const CCube<float>& b = m_Clip.GetBox();
    // OpenGL keeps points where the plane equation is not negative: (1, 0, 0, -x0) keeps x >= x0
    // and (-1, 0, 0, x1) keeps x <= x1. A side within 0.001 of the full range gets no plane, so
    // data lying exactly on the limits is not cut by rounding.
    const struct {
        GLenum plane;
        bool on;
        GLdouble eq[4];
    } planes[6] = {
        {GL_CLIP_PLANE0, m_RelClip.x0 > 0.001f, {1, 0, 0, -b.x0}},
        {GL_CLIP_PLANE1, m_RelClip.x1 < 0.999f, {-1, 0, 0, b.x1}},
        {GL_CLIP_PLANE2, m_RelClip.y0 > 0.001f, {0, 1, 0, -b.y0}},
        {GL_CLIP_PLANE3, m_RelClip.y1 < 0.999f, {0, -1, 0, b.y1}},
        {GL_CLIP_PLANE4, m_RelClip.z0 > 0.001f, {0, 0, 1, -b.z0}},
        {GL_CLIP_PLANE5, m_RelClip.z1 < 0.999f, {0, 0, -1, b.z1}},
    };
    for (const auto& p : planes) {
        if (!p.on)
            continue;
        // OpenGL transforms the equation by the model-view matrix current at this call, so the
        // matrix for data coordinates must already be loaded.
        glClipPlane(p.plane, p.eq);
        glEnable(p.plane);
    }
}

void CMeshObject::DisableClip() const
{
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane)
        glDisable(plane);
}

}  // namespace QOR
