/*
 * Feeds polygon contours to one shared GLU tessellator, whose callbacks pass the resulting
 * primitives straight to OpenGL as glBegin, glVertex and glEnd calls. BeginPolygon, the
 * DrawContour calls and EndPolygon must follow in that order. The tessellator and the store of
 * crossing vertices are static, so polygons cannot be nested or built side by side.
 */
#include "Shape/GluTess.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace QOR {

GLUtesselator* CgluTess::s_pTObj = nullptr;
std::deque<std::array<double, 3>> CgluTess::s_vVtx;

namespace {

void VertexCallback(void* data)
{
    glVertex3dv(static_cast<const GLdouble*>(data));
}

void BeginCallback(GLenum mode)
{
    glBegin(mode);
}

void EndCallback()
{
    glEnd();
}

}  // namespace

// The pointer put in out comes back as the data of VertexCallback, so it must lead to three
// doubles that stay in place.
void CgluTess::Combine(double coords[3], void* /*data*/[4], float /*weight*/[4], void** out)
{
    // Only the position is carried; colours or other vertex data of the neighbours are not mixed.
    s_vVtx.push_back({coords[0], coords[1], coords[2]});
    *out = s_vVtx.back().data();
}

void CgluTess::Create()
{
    s_pTObj = gluNewTess();
    if (!s_pTObj)
        return;
    gluTessProperty(s_pTObj, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessCallback(s_pTObj, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&BeginCallback));
    gluTessCallback(s_pTObj, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&EndCallback));
    gluTessCallback(s_pTObj, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&VertexCallback));
    gluTessCallback(s_pTObj, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(&CgluTess::Combine));
}

void CgluTess::Initialize()
{
    Uninitialize();
    Create();
}

void CgluTess::Uninitialize()
{
    if (s_pTObj)
        gluDeleteTess(s_pTObj);
    s_pTObj = nullptr;
    s_vVtx.clear();
}

void CgluTess::BeginPolygon(int /*n*/)
{
    if (!s_pTObj)
        Create();
    s_vVtx.clear();
    if (s_pTObj)
        gluTessBeginPolygon(s_pTObj, nullptr);
}

void CgluTess::DrawContour(double* xyz, int count)
{
    if (!s_pTObj || !xyz || count <= 0)
        return;
    gluTessBeginContour(s_pTObj);
    // Each address is passed twice: as the position GLU reads and as the data for VertexCallback.
    for (int i = 0; i < count; ++i)
        gluTessVertex(s_pTObj, xyz + 3 * i, xyz + 3 * i);
    gluTessEndContour(s_pTObj);
}

void CgluTess::EndPolygon()
{
    if (s_pTObj)
        gluTessEndPolygon(s_pTObj);
    // Emptied last, since the callbacks read these vertices during gluTessEndPolygon.
    s_vVtx.clear();
}

void CgluTess::SetNormal(double nx, double ny, double nz)
{
    if (!s_pTObj)
        Create();
    if (s_pTObj)
        gluTessNormal(s_pTObj, nx, ny, nz);
}

}  // namespace QOR
