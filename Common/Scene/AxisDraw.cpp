/*
 * Draws the scene with fixed-function OpenGL: projection, light and viewport first, then the axis
 * frame, dashed grids and texts, and last the children. PrepareGLWorld turns limits and view
 * angles into matrices and stores copies of them. The text layout, the EPS output and GetEnv work
 * from those copies, so it has to run first whenever the view or canvas changes. AxisVertices and
 * GridLines return plain points in limit coordinates, which lets the screen and EPS paths share
 * one geometry.
 */
#include <algorithm>
#include <cmath>

#include <GL/gl.h>

#include "Scene/Axis.h"
#include "Scene/GLState.h"

namespace QOR {

namespace {

constexpr float kDrawPiF = 3.14159265f;
// Caps the tick positions of one axis, so that a tiny step against a wide range cannot fill
// memory. Each position adds two lines, that is four points.
constexpr int kMaxGridLines = 1000;

// v + 0.5 for v > 0 and v - 0.5 otherwise, truncated toward zero.
int RoundPixel(float v)
{
    return static_cast<int>(v > 0 ? v + 0.5f : v - 0.5f);
}

// A usable scale divisor: a zero or broken range scales by 1 rather than by infinity.
float SafeRange(float r)
{
    return r > 0 && std::isfinite(r) ? r : 1.0f;
}

void GLLines(const std::vector<CPt3D<float>>& ends)
{
    glBegin(GL_LINES);
    for (const CPt3D<float>& p : ends)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
}

}  // namespace

CRect<int> CAxis::ViewPixels(const CSize2D<int>& canvas, bool withAspect) const
{
    int L = RoundPixel(m_rcView.left * canvas.width);
    int R = RoundPixel(m_rcView.right * canvas.width);
    int Y0 = RoundPixel(m_rcView.top * canvas.height);
    int Y1 = RoundPixel(m_rcView.bottom * canvas.height);
    if (withAspect && m_bFixedAspect) {
        // The shorter side grows about its centre until the rectangle is square, even past the
        // canvas: 800 x 600 gives d = 200 and h = 100, so y runs from -100 to 700. An odd
        // difference leaves one pixel over.
        const int d = std::abs((R - L) - (Y1 - Y0));
        if (d >= 2) {
            const int h = d / 2;
            if (R - L > Y1 - Y0) {
                Y0 -= h;
                Y1 += h;
            } else {
                L -= h;
                R += h;
            }
        }
    }
    return CRect<int>(L, Y0, R, Y1);
}

void CAxis::PrepareGLWorld(const CSize2D<int>& canvas)
{
    const CRect<int> px = ViewPixels(canvas, true);

    if (GetChildCount() > 0 && !Has3DNeb())
        SetOrthoProjection(-0.6, 0.58, -0.6, 0.6, -1, 1);
    else if (m_bOrthoProj)
        SetOrthoProjection(-0.85, 0.85, -0.87, 0.87, -1, 1);
    else
        SetPerspectiveProjection(-0.5, 0.5, -0.5, 0.5, 1, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (m_bLighting) {
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, m_fAmbient);
        const float diffuse[4] = {1 - m_fAmbient[0], 1 - m_fAmbient[1], 1 - m_fAmbient[2], 1};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        // Set while the modelview matrix is still the identity, so the light stays fixed to the
        // viewer and does not turn with the scene.
        glLightfv(GL_LIGHT0, GL_POSITION, m_fLightPos);
    } else {
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_NORMALIZE);
        glDisable(GL_LIGHT0);
    }

    if (!m_bOrthoProj)
        glTranslatef(0, 0, -2);
    // OpenGL multiplies each new matrix on the right, so a vertex meets these calls from the last
    // to the first: centred on the limits, scaled, then turned.
    const float degPerRad = 180.0f / kDrawPiF;
    glRotatef(m_fViewAngle[0] * degPerRad, 1, 0, 0);
    glRotatef(m_fViewAngle[1] * degPerRad, 0, 1, 0);
    glRotatef(-m_fViewAngle[2] * degPerRad, 0, 0, 1);
    if (m_bFixedAspect) {
        // One scale for all axes keeps proportions: ranges 10, 5 and 2 become 1, 0.5 and 0.2
        // units. The negative z factor puts larger z farther from the viewer before rotation.
        const float s = 1.0f / SafeRange(std::max({Range(0), Range(1), Range(2)}));
        glScalef(s, s, -s);
    } else {
        glScalef(1.0f / SafeRange(Range(0)), 1.0f / SafeRange(Range(1)), -1.0f / SafeRange(Range(2)));
    }
    glTranslatef(-(m_fLim[0] + m_fLim[1]) / 2, -(m_fLim[2] + m_fLim[3]) / 2, -(m_fLim[4] + m_fLim[5]) / 2);

    // The left and bottom edges are inset by 20 pixels plus one percent: w = 800 gives mx = 8, an
    // offset of 28 and a width of 772.
    const int w = px.right - px.left, h = px.bottom - px.top;
    const int mx = w / 100, my = h / 100;
    glViewport(px.left + mx + 20, px.top + my + 20, w - (mx + 20), h - (my + 20));

    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Read back after the last matrix and viewport call, since window positions computed later
    // must match exactly what is drawn.
    glGetFloatv(GL_MODELVIEW_MATRIX, m_fMV);
    glGetFloatv(GL_PROJECTION_MATRIX, m_fPj);
    glGetFloatv(GL_VIEWPORT, m_fVP);
}

void CAxis::Draw(const CSize2D<int>& canvas)
{
    PushEnvironment();
    PrepareGLWorld(canvas);
    if (m_bShowAxis) {
        // Moves the frame and grids slightly back in depth, so that a bar drawn with a range
        // starting at 0 or 0.005 wins where both lie in one plane.
        glDepthRange(0.01f, 1);
        glColor3fv(m_fAxisRGB);
        DrawAxis();
        // The low bits come first: two pixels on and six off, the same dash as [2 6] in WriteEPS.
        glLineStipple(1, 0x0303);
        glEnable(GL_LINE_STIPPLE);
        if (m_bGrid[0])
            Draw_X_Grid();
        if (m_bGrid[1])
            Draw_Y_Grid();
        if (m_bGrid[2])
            Draw_Z_Grid();
        glDisable(GL_LINE_STIPPLE);
        DrawTitleTick(canvas);
    }
    CGLObject::Draw(canvas);
    PopEnvironment();
}

void CAxis::DrawVolume(const CSize2D<int>& canvas)
{
    PushEnvironment();
    PrepareGLWorld(canvas);
    for (CGLObject* child : m_vChild)
        if (child->IsVolume())
            child->Draw(canvas);
    PopEnvironment();
}

void CAxis::GetEnv(float* mv, float* pj, float* vp) const
{
    std::copy(m_fMV, m_fMV + 16, mv);
    std::copy(m_fPj, m_fPj + 16, pj);
    std::copy(m_fVP, m_fVP + 4, vp);
}

// The path is one vertical edge and then two edges of the floor; the sign of the first angle picks
// which corner the floor part turns at. The quarter turns are open below and closed above, so t =
// 0 belongs to the second case and -pi to none.
std::vector<CPt3D<float>> CAxis::AxisVertices() const
{
    const float x0 = m_fLim[0], x1 = m_fLim[1], y0 = m_fLim[2], y1 = m_fLim[3], z0 = m_fLim[4], z1 = m_fLim[5];
    const float t = m_fViewAngle[1];
    const bool qPos = m_fViewAngle[0] >= 0;
    using P = CPt3D<float>;
    if (t > -kDrawPiF && t <= -kDrawPiF / 2)
        return {P(x1, y1, z0), P(x1, y0, z0), qPos ? P(x1, y0, z1) : P(x0, y0, z0), P(x0, y0, z1)};
    if (t > -kDrawPiF / 2 && t <= 0)
        return {P(x0, y1, z0), P(x0, y0, z0), qPos ? P(x1, y0, z0) : P(x0, y0, z1), P(x1, y0, z1)};
    if (t > 0 && t <= kDrawPiF / 2)
        return {P(x0, y1, z1), P(x0, y0, z1), qPos ? P(x0, y0, z0) : P(x1, y0, z1), P(x1, y0, z0)};
    if (t > kDrawPiF / 2 && t <= kDrawPiF)
        return {P(x1, y1, z1), P(x1, y0, z1), qPos ? P(x0, y0, z1) : P(x1, y0, z0), P(x0, y0, z0)};
    return {};
}

std::vector<CPt3D<float>> CAxis::GridLines(int axis) const
{
    std::vector<CPt3D<float>> ends;
    const int k = axis == 0 ? 0 : axis == 1 ? 1 : 2;
    const float step = GetGridStep(k);
    if (!(step > 0))
        return ends;
    const float x0 = m_fLim[0], x1 = m_fLim[1], y0 = m_fLim[2], y1 = m_fLim[3], z0 = m_fLim[4], z1 = m_fLim[5];
    const float t = m_fViewAngle[1];
    // The lines of a grid lie on two faces of the box, chosen by the view angles: yw is the floor
    // or the ceiling, zw and xw are the walls.
    const float yw = m_fViewAngle[0] >= 0 ? y0 : y1;
    const float zw = t > -kDrawPiF / 2 && t <= kDrawPiF / 2 ? z1 : z0;
    const float xw = t > -kDrawPiF && t <= 0 ? x0 : x1;
    const float mn = m_fLim[2 * k], mx = m_fLim[2 * k + 1];

    // Counted from a whole multiple of the step so that a long run does not drift.
    double first = mn / double(step);
    double offset = 0;
    // Automatic ticks sit on multiples of the step, starting at or below the limit; manual ones
    // count from the limit itself. For 0.3 to 2 with step 0.5 the first way gives 0.3 (0 clamped),
    // 0.5, 1, 1.5, 2 and the second 0.3, 0.8, 1.3, 1.8, 2.
    if (m_bAutoTick[k]) {
        first = mn < 0 ? -std::floor(-first + 0.5) : std::floor(first + 0.5);
        if (first * step > mn)
            first -= 1;
    } else {
        offset = mn;
        first = 0;
    }
    using P = CPt3D<float>;
    for (int j = 0; j < kMaxGridLines; ++j) {
        const double v = offset + (first + j) * step;
        // Allows one position past the upper limit, which the clamp below moves onto it, so the
        // far end gets a line too. The negated test also stops on NaN.
        if (!(v < double(mx) + step))
            break;
        const float c = std::clamp(static_cast<float>(v), mn, mx);
        if (k == 0) {
            ends.insert(ends.end(), {P(c, yw, z0), P(c, yw, z1), P(c, y0, zw), P(c, y1, zw)});
        } else if (k == 1) {
            ends.insert(ends.end(), {P(xw, c, z0), P(xw, c, z1), P(x0, c, zw), P(x1, c, zw)});
        } else {
            ends.insert(ends.end(), {P(xw, y0, c), P(xw, y1, c), P(x0, yw, c), P(x1, yw, c)});
        }
    }
    return ends;
}

void CAxis::DrawAxis() const
{
    glBegin(GL_LINE_STRIP);
    for (const CPt3D<float>& p : AxisVertices())
        glVertex3f(p.x, p.y, p.z);
    glEnd();
}

void CAxis::Draw_X_Grid() const
{
    GLLines(GridLines(0));
}

void CAxis::Draw_Y_Grid() const
{
    GLLines(GridLines(1));
}

void CAxis::Draw_Z_Grid() const
{
    GLLines(GridLines(2));
}

void CAxis::DrawTitleTick(const CSize2D<int>& canvas)
{
    // The layout projects with the stored matrices, so this class's PrepareGLWorld must have run
    // for the view. The shape world set up next has to be paired with RestoreGLWorld before the
    // children are drawn.
    LayoutTitleTick(canvas);
    CShape::PrepareGLWorld(canvas);
    for (CTextDisp& title : m_Title)
        title.glDraw(CPt2D<int>(0, 0), 1, 1);
    for (std::vector<CTextDisp>& texts : m_vTickText)
        for (CTextDisp& text : texts)
            text.glDraw(CPt2D<int>(0, 0), 1, 1);
    CShape::RestoreGLWorld();
}

}  // namespace QOR
