/*
 * Turns flat lists of character codes, positions and directions into solid texts and draws them in
 * an edge pass and a surface pass. Read or SetDataArray supplies the lists, then Prepare rebuilds
 * the texts, the limits and the colour indices. DrawPass does the work of both passes and walks
 * m_vText and m_vColorIdx by the same index, so changed lists need another Prepare before the next
 * draw.
 */
#include "Scene/Text3D.h"

#include <cmath>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Scene/FigureColor.h"
#include "Scene/GLState.h"

namespace QOR {

// Neither this constructor nor the assignment is defaulted, so a new member must be added to both
// by hand or copies lose it.
CText3D::CText3D(const CText3D& o) : CMeshObject(o), m_bFixedAspect(o.m_bFixedAspect), m_vText(o.m_vText) {}

CText3D& CText3D::operator=(const CText3D& o)
{
    if (this != &o) {
        CMeshObject::operator=(o);
        m_bFixedAspect = o.m_bFixedAspect;
        m_vText = o.m_vText;
    }
    return *this;
}

bool CText3D::Read(int i, const CNebFile& doc)
{
    // The range test stands first because GetHeader is then reached only with a valid index.
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebText3D)
        return false;
    if (!CMeshObject::Read(i, doc))
        return false;
    if (m_vX.empty() || m_vY.size() < 3 || m_vY.size() != m_vZ.size())
        return false;
    return Prepare();
}

bool CText3D::Update(int i, const CNebFile& doc)
{
    m_bFixedAspect = doc.GetSharedInfo().bFixedAspect;
    return CMeshObject::Update(i, doc);
}

bool CText3D::Prepare()
{
    m_vText.clear();
    std::vector<std::string> texts;
    std::string current;
    for (float v : m_vX) {
        // A value too large for an int keeps only what the low byte of its integer part says;
        // a value that is not a number ends nothing and adds nothing.
        if (!(v == v))
            continue;
        // Dropping the fraction first makes 0.7 and -0.5 end a text just as 0 does, while 321
        // gives 321 & 0xff = 65, the letter A. Values beyond 9.0e18 in size, infinities included,
        // would not fit the conversion and count as 0.
        const double t = std::trunc(double(v));
        const long long code = t > 9.0e18 || t < -9.0e18 ? 0 : static_cast<long long>(t);
        if (code == 0) {
            if (!current.empty())
                texts.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(code & 0xff));
        }
    }
    const size_t n = texts.size();
    // X of 72 105 0 0 79 gives the single text "Hi", which accepts 3 to 5 values in Y because the
    // division drops the remainder. m_vText is already empty here, so after a failure DrawPass
    // draws nothing.
    if (n != m_vY.size() / 3 || m_vY.size() != m_vZ.size())
        return false;

    m_vColorIdx.assign(n, 0);
    if (n > 0) {
        // The first position seeds both ends of each axis, so the later ones only have to widen
        // the box.
        for (int a = 0; a < 3; ++a)
            m_fLim[2 * a] = m_fLim[2 * a + 1] = m_vY[a];
        for (size_t k = 1; k < n; ++k)
            for (int a = 0; a < 3; ++a) {
                const float v = m_vY[3 * k + a];
                if (v < m_fLim[2 * a])
                    m_fLim[2 * a] = v;
                if (v > m_fLim[2 * a + 1])
                    m_fLim[2 * a + 1] = v;
            }
    }
    m_vText.reserve(n);
    for (size_t k = 0; k < n; ++k)
        m_vText.emplace_back(texts[k], CPt3D<float>(m_vY[3 * k], m_vY[3 * k + 1], m_vY[3 * k + 2]),
                             CPt3D<float>(m_vZ[3 * k], m_vZ[3 * k + 1], m_vZ[3 * k + 2]));
    ValidateLimits();
    // The indices depend on the y limits, so they are computed after ValidateLimits has finished
    // with them.
    for (size_t k = 0; k < n; ++k)
        m_vColorIdx[k] = ColorIndex(m_vY[3 * k + 1], m_fLim[2], m_fLim[3]);
    return true;
}

void CText3D::Draw(const CSize2D<int>&)
{
    m_Clip.DrawForViewer();
    EnableClip();
    if (m_bShowEdge)
        DrawEdge();
    // Lighting comes on after the edge pass, which therefore keeps its plain colours.
    if (m_bLighting)
        glEnable(GL_LIGHTING);
    if (m_bShowSurf)
        DrawSurface();
    glDisable(GL_LIGHTING);
    DisableClip();
}

void CText3D::DrawEdge() const
{
    DrawPass(true);
}

void CText3D::DrawSurface() const
{
    DrawPass(false);
}

CPt3D<float> CText3D::TextScale(const CCube<float>& b) const
{
    if (m_bFixedAspect) {
        const float s = m_f3DTxtSize * b.MaxDim();
        return CPt3D<float>(s, s, s);
    }
    return CPt3D<float>(m_f3DTxtSize * (b.x1 - b.x0), m_f3DTxtSize * (b.y1 - b.y0), m_f3DTxtSize * (b.z1 - b.z0));
}

void CText3D::DrawPass(bool edge) const
{
    // Written as a negation so that a size that is not a number also stops here.
    if (!(m_f3DTxtSize > 0) || m_vText.empty())
        return;
    if (edge) {
        // An edge at depth 0.5 lands at 0.495 and a surface at the same depth at 0.5, so the edges
        // win the depth test over their own faces.
        glDepthRange(0, 0.99);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    } else {
        glDepthRange(0.005, 0.995);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    const int table = edge ? m_nEdgeColorTable : m_nSurfColorTable;
    SetPassColor(table, edge ? m_fEdgeRGB : m_fSurfRGB, m_fAlpha);

    // The scene root's axis box; an object outside a scene scales by its own limits.
    const CCube<float> box = m_pParent ? m_pParent->BoundingCube() : BoundingCube();
    const CPt3D<float> scale = TextScale(box);
    glMatrixMode(GL_MODELVIEW);
    // A sample of 3 draws texts 0, 3, 6 and so on; values below 1 become 1, since a step of 0
    // would never end the loop.
    const size_t step = size_t(m_nSample < 1 ? 1 : m_nSample);
    for (size_t k = 0; k < m_vText.size(); k += step) {
        SetItemColor(table, m_vColorIdx[k], m_fAlpha);
        const CglText& text = m_vText[k];
        glPushMatrix();
        // The scale is issued after the translation, so it sizes the letters about their own
        // position and leaves the position in data units.
        glTranslatef(text.GetPos().x, text.GetPos().y, text.GetPos().z);
        glScalef(scale.x, scale.y, scale.z);
        text.Draw();
        glPopMatrix();
    }
}

void CText3D::GetTextArray(std::vector<std::string>* out) const
{
    out->clear();
    out->reserve(m_vText.size());
    for (const CglText& text : m_vText)
        out->push_back(text.GetText());
}

bool CText3D::SetDataArray(const std::vector<float>& chars, std::vector<float>* pos, std::vector<float>* dir)
{
    m_bShowEdge = false;
    m_bShowSurf = true;
    m_nSurfColorTable = -1;
    m_fSurfRGB[0] = m_fSurfRGB[1] = m_fSurfRGB[2] = 1;
    m_vX = chars;
    // The exchange happens before Prepare checks the counts, so the caller's lists are already
    // replaced when this returns false.
    m_vY.swap(*pos);
    m_vZ.swap(*dir);
    return Prepare();
}

}  // namespace QOR
