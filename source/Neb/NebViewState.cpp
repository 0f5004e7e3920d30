/*
 * Turns mouse steps, zoom steps and menu codes into new values for the document's viewport, angles
 * and clip planes. ChangeScale and ChangeROI work on a bare rectangle and test their limits before
 * writing to it. The drag functions store through the document's setters, except PanView, which
 * writes the viewport directly. For a clip drag, ClipCorners supplies the corners, ClipFaceAt
 * finds the face from their window points, ClipDragAmount turns pixels into a fraction, and
 * MoveOnePlane or MoveTwoPlane applies it. For a spin, FloatSpinPeriod scales the step once and
 * FloatTick then uses it on every tick.
 */
#include "Neb/NebViewState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Figure/NebFile.h"
#include "Geom2D/Poly2D.h"

using QOR::CCube;
using QOR::CNebFile;
using QOR::CPt2D;
using QOR::CPt3D;
using QOR::CRect;
using QOR::CSize2D;

namespace {

constexpr float kViewStateZoomStep = 0.05f;       // each side grows by 5 % of the extent
constexpr float kZoomInTest = 1.05f;
constexpr float kZoomOutLimit = 0.6f;    // smallest mean extent that may still zoom out
constexpr float kSnap = 0.001f;
constexpr float kEdgeStep = 0.01f;
constexpr float kPixelsPerRadian = 180.0f;
constexpr float kFloatPixelsPerRadian = 700.0f;
constexpr double kLightDegreesPerPixel = 0.4;
constexpr double kViewStatePi = 3.14159265358979323846;
constexpr float kClipPixels = 500.0f;

float ExtentX(const CRect<float>& r) { return r.right - r.left; }
float ExtentY(const CRect<float>& r) { return r.bottom - r.top; }

}  // namespace

bool IsMaxScale(const CRect<float>& r, const CSize2D<int>& client, const CSize2D<int>& maxViewport)
{
    return ExtentX(r) * kZoomInTest * client.width > maxViewport.width ||
           ExtentY(r) * kZoomInTest * client.height > maxViewport.height;
}

bool IsMinScale(const CRect<float>& r)
{
    // The present extent is tested, not the one after the step: 0.61 may still zoom out and lands
    // at 0.61 / 1.1, about 0.555, where the next step is refused.
    return (ExtentX(r) + ExtentY(r)) / 2 <= kZoomOutLimit;
}

bool IsNormalScale(const CRect<float>& r)
{
    // Exact float comparison works after a zoom because ChangeScale writes the literal values 0,
    // 0, 1, 1 whenever it comes close to them.
    return r.left == 0 && r.top == 0 && r.right == 1 && r.bottom == 1;
}

bool ChangeScale(CRect<float>* r, int step, const CSize2D<int>& client, const CSize2D<int>& maxViewport)
{
    // The step is worked out on a copy, so the early returns leave the caller's rectangle
    // unchanged.
    CRect<float> n = *r;
    const float ex = ExtentX(n), ey = ExtentY(n);
    if (step > 0) {
        if (IsMaxScale(n, client, maxViewport))
            return false;
        n.left -= kViewStateZoomStep * ex;
        n.top -= kViewStateZoomStep * ey;
        n.right += kViewStateZoomStep * ex;
        n.bottom += kViewStateZoomStep * ey;
    } else if (step < 0) {
        if (IsMinScale(n))
            return false;
        // Exactly one step in undone: the step in grew the extent by 1.1.
        const float fx = kViewStateZoomStep * ex / 1.1f, fy = kViewStateZoomStep * ey / 1.1f;
        // From 0..1 a step in gives -0.05..1.05, an extent of 1.1. The step out then takes 0.05 *
        // 1.1 / 1.1 = 0.05 from each side and is back at 0..1.
        n.left += fx;
        n.top += fy;
        n.right -= fx;
        n.bottom -= fy;
    } else {
        n = CRect<float>(0, 0, 1, 1);
    }
    const float nx = ExtentX(n), ny = ExtentY(n);
    // Clears the rounding error of repeated steps. Only the extents are compared, so a zoom step
    // that lands here also brings a panned viewport back to the origin.
    if (step != 0 && std::fabs(nx - ny) < kSnap && std::fabs(nx - 1) < kSnap && std::fabs(ny - 1) < kSnap)
        n = CRect<float>(0, 0, 1, 1);
    *r = n;
    return true;
}

bool ChangeROI(CRect<float>* r, int code, const CSize2D<int>& client, const CSize2D<int>& maxViewport)
{
    const float ex = ExtentX(*r), ey = ExtentY(*r);
    // The limit is tested with the step already added, so an accepted move cannot end beyond the
    // GL maximum.
    const bool wider = client.width * (ex + kEdgeStep) > maxViewport.width;
    const bool taller = client.height * (ey + kEdgeStep) > maxViewport.height;
    switch (code) {
    case 1:
        if (wider)
            return false;
        r->left -= kEdgeStep;
        break;
    case 2:
        // An edge cannot be pulled in once the extent is down to one step, which keeps the width
        // above zero.
        if (ex <= kEdgeStep)
            return false;
        r->left += kEdgeStep;
        break;
    case 3:
        if (wider)
            return false;
        r->right += kEdgeStep;
        break;
    case 4:
        if (ex <= kEdgeStep)
            return false;
        r->right -= kEdgeStep;
        break;
    case 5:
        if (taller)
            return false;
        // The top edge on screen is the bottom member: y runs upward in this rectangle, and bottom
        // holds the larger y.
        r->bottom += kEdgeStep;
        break;
    case 6:
        if (ey <= kEdgeStep)
            return false;
        r->bottom -= kEdgeStep;
        break;
    case 7:
        if (taller)
            return false;
        r->top -= kEdgeStep;
        break;
    case 8:
        if (ey <= kEdgeStep)
            return false;
        r->top += kEdgeStep;
        break;
    default:
        break;
    }
    return true;
}

void PanView(CNebFile* doc, int dx, int dy, const CSize2D<int>& client)
{
    // A window without area would divide by zero below.
    if (client.width <= 0 || client.height <= 0)
        return;
    CRect<float>& r = doc->GetSharedInfo().viewport;
    // In a client 500 pixels wide, a drag of 50 to the right moves the viewport by 0.1. The sign
    // of dy is turned because mouse y runs downward.
    const float mx = float(dx) / float(client.width), my = -float(dy) / float(client.height);
    r.left += mx;
    r.right += mx;
    r.top += my;
    r.bottom += my;
}

void RotateView(CNebFile* doc, int dx, int dy, bool left, bool right)
{
    const float* a = doc->GetSharedInfo().viewAngle;
    // The left button is tested first, so with both buttons held the view turns about X and Y and
    // not about Z.
    if (left) {
        doc->SetXAngle(a[0] + dy / kPixelsPerRadian);
        doc->SetYAngle(a[1] + dx / kPixelsPerRadian);
    } else if (right) {
        doc->SetZAngle(a[2] + dx / kPixelsPerRadian);
    }
}

void MoveLight(CNebFile* doc, int dx, int dy)
{
    const float* a = doc->GetSharedInfo().lightAngle;
    // One axis is moved per step, and equal amounts go to Y. A step of 100 pixels turns the light
    // by 40 degrees, about 0.7 radian.
    if (std::abs(dy) > std::abs(dx))
        doc->SetLightXAngle(static_cast<float>(a[0] + dy * kLightDegreesPerPixel * kViewStatePi / 180));
    else
        doc->SetLightYAngle(static_cast<float>(a[1] + dx * kLightDegreesPerPixel * kViewStatePi / 180));
}

int FloatSpinPeriod(CPt2D<int>* step)
{
    const int length = std::abs(step->x) + std::abs(step->y);
    if (length <= 5)
        return 0;
    // A slow step is stretched and its timer slowed by the same ratio: (3, 3) has length 6 and
    // ratio 0.6, so it becomes (5, 5) with a period of 66 ms.
    if (length <= 9) {
        const double r = length / 10.0;
        step->x = static_cast<int>(step->x / r);
        step->y = static_cast<int>(step->y / r);
        return std::min(static_cast<int>(40 / r), 100);
    }
    // A fast step is shortened and keeps the 40 ms period: (150, 50) has length 200 and becomes
    // (75, 25).
    if (length >= 101) {
        const double r = length / 100.0;
        step->x = static_cast<int>(step->x / r);
        step->y = static_cast<int>(step->y / r);
    }
    return 40;
}

void FloatTick(CNebFile* doc, CPt2D<int>* step)
{
    const float* a = doc->GetSharedInfo().viewAngle;
    // The pointer a shows the live angle, so the old value has to be copied before the setter runs
    // for the comparison below to mean anything.
    const float before = a[0];
    doc->SetXAngle(before + step->y / kFloatPixelsPerRadian);
    doc->SetYAngle(a[1] + step->x / kFloatPixelsPerRadian);
    // Held at a pole: bounce back instead of sticking there.
    if (a[0] == before)
        step->y = -step->y;
}

void ClipCorners(const CCube<float>& b, const CCube<float>& c, const CPt3D<float>& v, CPt3D<float> p[7])
{
    // The clip box is held in fractions of the bounds: with x from 10 to 30 and a fraction of 0.25
    // the plane lies at 15.
    const CPt3D<float> lo(b.x0 + c.x0 * (b.x1 - b.x0), b.y0 + c.y0 * (b.y1 - b.y0), b.z0 + c.z0 * (b.z1 - b.z0));
    const CPt3D<float> hi(b.x0 + c.x1 * (b.x1 - b.x0), b.y0 + c.y1 * (b.y1 - b.y0), b.z0 + c.z1 * (b.z1 - b.z0));
    // The sign of each viewer component picks the bound on that side; a component of 0 picks the
    // upper one.
    const CPt3D<float> seen(v.x < 0 ? lo.x : hi.x, v.y < 0 ? lo.y : hi.y, v.z < 0 ? lo.z : hi.z);
    const CPt3D<float> hidden(v.x < 0 ? hi.x : lo.x, v.y < 0 ? hi.y : lo.y, v.z < 0 ? hi.z : lo.z);
    p[0] = seen;
    p[1] = CPt3D<float>(hidden.x, seen.y, seen.z);
    p[2] = CPt3D<float>(seen.x, hidden.y, seen.z);
    p[3] = CPt3D<float>(seen.x, seen.y, hidden.z);
    p[4] = CPt3D<float>(hidden.x, hidden.y, seen.z);
    p[5] = CPt3D<float>(seen.x, hidden.y, hidden.z);
    p[6] = CPt3D<float>(hidden.x, seen.y, hidden.z);
}

int ClipFaceAt(const CPt2D<int> w[7], const CPt2D<int>& m)
{
    // Each row goes round its face in outline order, so the polygon does not cross itself. The
    // indexes depend on the corner order of ClipCorners: 0, 2, 5 and 3 all share the visible x.
    const int faces[3][4] = {{0, 2, 5, 3}, {0, 1, 6, 3}, {0, 1, 4, 2}};
    for (int d = 0; d < 3; ++d) {
        QOR::CPoly2D<int> quad;
        for (int k : faces[d])
            quad.AddVertex(w[k]);
        if (quad.PtIn(m))
            return d;
    }
    return -1;
}

float ClipDragAmount(const CPt2D<int>& wVisible, const CPt2D<int>& wHidden, int dx, int dy)
{
    const int ex = wVisible.x - wHidden.x, ey = wVisible.y - wHidden.y;
    float s;
    // The longer screen direction of the edge decides which mouse axis counts. The result is
    // positive when the drag goes toward the visible end: with that end on the right, 50 pixels to
    // the right give 0.1.
    if (std::abs(ex) < std::abs(ey)) {
        const float t = float(-dy);  // GL window y runs upward
        s = wVisible.y > wHidden.y ? t : -t;
    } else {
        const float t = float(dx);
        s = wVisible.x > wHidden.x ? t : -t;
    }
    return s / kClipPixels;
}

void MoveOnePlane(CNebFile* doc, float s, const CPt3D<float>& v)
{
    switch (doc->GetClipDir()) {
    case 2:
        // With a negative component the lower plane is the visible one, and lowering it opens the
        // box. A positive s therefore moves the visible plane outward on either side.
        if (v.z < 0)
            doc->SetClipZmin(doc->GetClipZmin() - s);
        else
            doc->SetClipZmax(doc->GetClipZmax() + s);
        break;
    case 1:
        if (v.y < 0)
            doc->SetClipYmin(doc->GetClipYmin() - s);
        else
            doc->SetClipYmax(doc->GetClipYmax() + s);
        break;
    case 0:
        if (v.x < 0)
            doc->SetClipXmin(doc->GetClipXmin() - s);
        else
            doc->SetClipXmax(doc->GetClipXmax() + s);
        break;
    default:
        break;
    }
}

void MoveTwoPlane(CNebFile* doc, float s, const CPt3D<float>& v)
{
    switch (doc->GetClipDir()) {
    case 2:
        // Both planes shift together, and the sign is turned so that a positive s again means
        // toward the viewer.
        doc->ShiftClipZ(v.z < 0 ? -s : s);
        break;
    case 1:
        doc->ShiftClipY(v.y < 0 ? -s : s);
        break;
    case 0:
        doc->ShiftClipX(v.x < 0 ? -s : s);
        break;
    default:
        break;
    }
}
