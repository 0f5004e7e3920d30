#pragma once
// Small OpenGL helpers shared by every 3D drawing: saving and restoring the matrices, setting a
// projection, projecting a data point to the window with stored matrices and finding the viewing
// direction in data coordinates.
//
// Matrices are column-major as OpenGL keeps them: element (row r, column c) at index 4c + r.
// Window coordinates count pixels from the bottom-left corner; depth runs from 0 to 1.
#include "Geom2D/Pt2D.h"
#include "Mesh/Pt3D.h"

namespace QOR {

// Pushes the projection and then the modelview matrix; the modelview mode stays current.
void PushEnvironment();
// Pops the projection and then the modelview matrix; the modelview mode stays current.
void PopEnvironment();
// Loads an orthographic projection with these planes; the projection mode stays current.
void SetOrthoProjection(double left, double right, double bottom, double top, double nearPlane, double farPlane);
// Loads a perspective frustum with these planes; the projection mode stays current.
void SetPerspectiveProjection(double left, double right, double bottom, double top, double nearPlane, double farPlane);

// Window coordinates of (x, y, z): out[0] x pixels, out[1] y pixels from the bottom, out[2] depth.
// The same arithmetic as OpenGL's own transformation, so picking and ticks agree with the screen.
void GetWinCoord(float x, float y, float z, const float* mv, const float* pj, const float* vp, float* out);
CPt3D<float> GetWinCoord(float x, float y, float z, const float* mv, const float* pj, const float* vp);
// Window x and y of p, each rounded half away from zero.
CPt2D<int> GetWinPos(const CPt3D<float>& p, const float* mv, const float* pj, const float* vp);

// The data-space direction that the modelview turns into the eye's +z axis (from the scene towards
// the viewer, not normalised). False, v unchanged, when the matrix is singular.
bool GetViewingVector(const float* mv, CPt3D<float>* v);
// The same with OpenGL's current modelview matrix.
bool GetViewingVector(CPt3D<float>* v);

}  // namespace QOR
