/*
 * Saves, restores and sets the OpenGL matrices, and computes window positions and the viewing
 * direction on the CPU. Matrices are sixteen floats in OpenGL's column order, so row r, column c
 * is at 4 * c + r. The window functions all go through the array form of GetWinCoord. The matrix
 * helpers change the matrix mode: push and pop leave modelview current, the projection setters
 * leave projection current.
 */
#include "Scene/GLState.h"

#include <cmath>

#include <GL/gl.h>

#include "Foundation/NR.h"

namespace QOR {

// Each call needs one PopEnvironment. OpenGL guarantees only two projection stack levels, so
// nested calls may overflow.
void PushEnvironment()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void PopEnvironment()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void SetOrthoProjection(double left, double right, double bottom, double top, double nearPlane, double farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearPlane, farPlane);
}

void SetPerspectiveProjection(double left, double right, double bottom, double top, double nearPlane, double farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(left, right, bottom, top, nearPlane, farPlane);
}

void GetWinCoord(float x, float y, float z, const float* mv, const float* pj, const float* vp, float* out)
{
    const float in[4] = {x, y, z, 1.0f};
    float eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = mv[r] * in[0] + mv[4 + r] * in[1] + mv[8 + r] * in[2] + mv[12 + r] * in[3];
    float clip[3];
    for (int r = 0; r < 3; ++r)
        clip[r] = pj[r] * eye[0] + pj[4 + r] * eye[1] + pj[8 + r] * eye[2] + pj[12 + r] * eye[3];
    // An orthographic projection keeps w = 1 (pj[15] is 1); a perspective one has w = -eye z.
    if (std::fabs(pj[15]) < 0.5f && eye[2] != 0.0f) {
        // x, y and depth are all divided; a point with eye z of 0 skips this and stays unscaled.
        for (float& c : clip)
            c /= -eye[2];
    }
    // Maps -1 .. 1 onto the viewport: 0 in a viewport 800 wide starting at 0 gives 400.
    out[0] = (clip[0] + 1.0f) / 2.0f * vp[2] + vp[0];
    out[1] = (clip[1] + 1.0f) / 2.0f * vp[3] + vp[1];
    out[2] = (clip[2] + 1.0f) / 2.0f;
}

CPt3D<float> GetWinCoord(float x, float y, float z, const float* mv, const float* pj, const float* vp)
{
    float out[3];
    GetWinCoord(x, y, z, mv, pj, vp, out);
    return CPt3D<float>(out[0], out[1], out[2]);
}

CPt2D<int> GetWinPos(const CPt3D<float>& p, const float* mv, const float* pj, const float* vp)
{
    float out[3];
    GetWinCoord(p.x, p.y, p.z, mv, pj, vp, out);
    return CPt2D<int>(static_cast<int>(std::lround(out[0])), static_cast<int>(std::lround(out[1])));
}

// Solves for the model direction that the rotation part turns into eye +z, towards the viewer. On
// failure *v is unchanged.
bool GetViewingVector(const float* mv, CPt3D<float>* v)
{
    NRMat<double> a(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = mv[4 * c + r];
    NRVec<int> indx(3);
    NRVec<double> b(0.0, 3);
    b[2] = 1.0;
    double d = 0;
    double minPivotMerit = 0;
    try {
        NR::ludcmp(a, indx, d, minPivotMerit);
    } catch (int) {
        return false;  // a row of zeros
    }
    // A zero pivot would be replaced by a tiny number and give a huge, meaningless direction.
    if (minPivotMerit == 0.0)
        return false;
    // Uses the factors and row order ludcmp left in a and indx, and overwrites b with the
    // solution.
    NR::lubksb(a, indx, b);
    v->SetPoint(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]));
    return true;
}

bool GetViewingVector(CPt3D<float>* v)
{
    float mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    return GetViewingVector(mv, v);
}

}  // namespace QOR
