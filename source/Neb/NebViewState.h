#pragma once
// How the NEB canvas changes the view held in the figure document: zoom and viewport edges,
// rotation, panning, the float spin, light moves and the clip box. The canvas keeps no view state
// of its own; these functions take the document (or its relative viewport) and the pixel steps of
// the mouse, so they run without a display.
//
// Mouse steps are window pixels with y downward; GL window points count from the bottom-left
// corner. Angles are radians. The relative viewport is (x0, y0, x1, y1) in fractions of the
// client size, y upward; CRect holds x0, y0, x1, y1 in left, top, right, bottom.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"

namespace QOR {
class CNebFile;
}  // namespace QOR

// ---- zoom and viewport edges ----
// Zoom in (step > 0, the extent grows by 10 % about the centre), out (step < 0, one step in
// undone) or back to 1 : 1 (step 0). A step past the GL viewport limit or below a mean extent of
// 0.6 is refused: false, r unchanged. A step that lands within 0.001 of 1 : 1 snaps to it.
bool ChangeScale(QOR::CRect<float>* r, int step, const QOR::CSize2D<int>& client, const QOR::CSize2D<int>& maxViewport);
bool IsMaxScale(const QOR::CRect<float>& r, const QOR::CSize2D<int>& client, const QOR::CSize2D<int>& maxViewport);
bool IsMinScale(const QOR::CRect<float>& r);
bool IsNormalScale(const QOR::CRect<float>& r);
// Moves one edge of the viewport by 0.01: codes 1-8 are Left +, Left -, Right +, Right -, Top +,
// Top -, Bottom +, Bottom -. False, r unchanged, when the move is refused (any other code: true,
// r unchanged).
bool ChangeROI(QOR::CRect<float>* r, int code, const QOR::CSize2D<int>& client, const QOR::CSize2D<int>& maxViewport);

// ---- drags ----
// Pan: the viewport moves by (dx/w, -dy/h).
void PanView(QOR::CNebFile* doc, int dx, int dy, const QOR::CSize2D<int>& client);
// Rotate: with the left button about X (dy) and Y (dx); with the right button alone about Z (dx).
// 180 pixels turn one radian.
void RotateView(QOR::CNebFile* doc, int dx, int dy, bool left, bool right);
// The light turns 0.4 degree per pixel about X when the drag is mostly vertical, else about Y.
void MoveLight(QOR::CNebFile* doc, int dx, int dy);

// ---- float spin ----
// The spin a release starts from the last drag step: the timer period in ms, 0 for no spin
// (a step of 5 pixels or less); the step is stretched or shrunk toward a length of 10 to 100.
int FloatSpinPeriod(QOR::CPt2D<int>* step);
// One timer tick: the view turns by step/700; a vertical step that makes no progress (held at a
// pole) reverses for the next tick.
void FloatTick(QOR::CNebFile* doc, QOR::CPt2D<int>* step);

// ---- clip box ----
// The seven corners of the selected figure's clip box inside its bounding cube as the viewer at v
// sees them: P0 the nearest corner, P1..P3 with x, y, z moved to the hidden bound, P4 x and y,
// P5 y and z, P6 x and z hidden.
void ClipCorners(const QOR::CCube<float>& bounds, const QOR::CCube<float>& clipBox, const QOR::CPt3D<float>& v,
                 QOR::CPt3D<float> corners[7]);
// The visible face of the box under the GL window point m: 0 X, 1 Y, 2 Z, -1 none; w holds the
// window points of the seven corners.
int ClipFaceAt(const QOR::CPt2D<int> w[7], const QOR::CPt2D<int>& m);
// The plane move of a drag step (dx, dy) along the box edge that runs on screen from wHidden to
// wVisible; 500 pixels cross the whole cube.
float ClipDragAmount(const QOR::CPt2D<int>& wVisible, const QOR::CPt2D<int>& wHidden, int dx, int dy);
// Moves the visible clip plane of the document's clip direction by s, or both planes.
void MoveOnePlane(QOR::CNebFile* doc, float s, const QOR::CPt3D<float>& v);
void MoveTwoPlane(QOR::CNebFile* doc, float s, const QOR::CPt3D<float>& v);
