/*
 * Stateless helpers that outline shapes call while drawing, hit testing, tracking the mouse and
 * writing files. The box helpers return rectangles meant to be united into a redraw box, and the
 * handle helpers build a temporary point shape and let it draw itself. The writers emit vertex
 * lists alone, so the header, the closing and the paint operators stay with the caller.
 */
#include "Shape/OutlineDraw.h"

#include <GL/gl.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "Geom2D/Intersection.h"
#include "Shape/PtDisp.h"
#include "Shape/ShapeBase.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

int RoundAway(double v)
{
    return static_cast<int>(std::lround(v));
}

double DragAngle(const CPt2D<double>& c, const CPt2D<double>& p, const CPt2D<double>& prev)
{
    // Canvas y grows downwards, so both terms take y negated. About c = (0,0), going from prev
    // (1,0) to p (0,-1) gives atan2(1,0) - atan2(0,1), a quarter turn. Crossing the negative x
    // axis adds or removes a full turn, which leaves a rotation unchanged.
    return std::atan2(c.y - p.y, p.x - c.x) - std::atan2(c.y - prev.y, prev.x - c.x);
}

CRect<double> FlatSafeBox(CRect<double> r)
{
    if (r.Width() == 0 || r.Height() == 0)
        r.Inflate(0.5, 0.5);
    return r;
}

CRect<double> SegmentBox(const CPt2D<double>& a, const CPt2D<double>& b)
{
    CRect<double> r(a, b);
    r.Regularize();
    return FlatSafeBox(r);
}

bool EdgeHit(const CPt2D<double>* pts, int n, bool closed, const CPt2D<double>& p, double tol)
{
    // With no or one vertex the loop does not run and pts is not read.
    for (int j = 0; j + 1 < n; ++j)
        if (DistPtSeg(p, CLine2D<double>(pts[j], pts[j + 1]), nullptr) < tol)
            return true;
    if (closed && n > 1 && DistPtSeg(p, CLine2D<double>(pts[n - 1], pts[0]), nullptr) < tol)
        return true;
    return false;
}

void GLColour(const SColor& c)
{
    glColor3f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
}

void glDrawHandle(const CShape& owner, const CPt2D<double>& p, const CPt2D<int>& origin, double sx, double sy)
{
    CPtDisp handle(p, 0, 4, owner.GetColor(), false);
    handle.glDraw(origin, sx, sy);
}

void DrawHandle(wxDC* dc, const CShape& owner, const CPt2D<double>& p, const CPt2D<int>& origin, double sx,
                double sy)
{
    CPtDisp handle(p, 0, 4, owner.GetColor(), false);
    handle.Draw(dc, origin, sx, sy);
}

bool SetSolidPenForHandles(wxDC* dc, int lineStyle)
{
    if (lineStyle == 0)
        return false;
    wxPen pen = dc->GetPen();
    pen.SetStyle(wxPENSTYLE_SOLID);
    dc->SetPen(pen);
    return true;
}

void WriteEPSPath(std::ostream& out, const std::vector<CPt2D<double>>& pts)
{
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0)
            out << "\n";
        out << pts[i].x << " " << pts[i].y << (i == 0 ? " mt" : " lt");
    }
}

void WriteSVGPoints(std::ostream& out, const std::vector<CPt2D<double>>& pts)
{
    for (size_t i = 0; i < pts.size(); ++i)
        out << (i > 0 ? " " : "") << pts[i].x << "," << pts[i].y;
}

void WriteDxfVertices(std::ostream& out, const std::string& layer, const std::vector<CPt2D<double>>& pts,
                      const std::vector<double>* bulges, double height)
{
    // A bulge list shorter than pts counts as 0 for the remaining vertices.
    for (size_t i = 0; i < pts.size(); ++i)
        WriteDxfVertex(out, layer, pts[i], height, bulges && i < bulges->size() ? (*bulges)[i] : 0.0);
}

}  // namespace QOR
