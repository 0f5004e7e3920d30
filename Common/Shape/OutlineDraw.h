#pragma once
// Drawing and writing helpers shared by the outline shapes (arcs, fans, circles, ellipses,
// polygons, regions and splines): window rounding, vertex handles, redraw boxes, and the
// vertex lists of their DXF, EPS and SVG output.
#include <iosfwd>
#include <string>
#include <vector>

#include "Foundation/Records.h"
#include "Geom2D/Rect.h"

class wxDC;

namespace QOR {

class CShape;

// A window coordinate rounded to the nearest integer, halves away from zero.
int RoundAway(double v);

// The turn of the mouse about c from prev to p, counter-clockwise on the screen (radians).
double DragAngle(const CPt2D<double>& c, const CPt2D<double>& p, const CPt2D<double>& prev);

// The regularized box of a segment, widened by 0.5 on every side when it is flat, so that a
// horizontal or vertical segment still has an area to repaint.
CRect<double> SegmentBox(const CPt2D<double>& a, const CPt2D<double>& b);
// A bounding rectangle widened by 0.5 on every side when it has zero width or height.
CRect<double> FlatSafeBox(CRect<double> r);

// True when p lies nearer than tol to an edge of the vertex list (the closing edge included
// when closed).
bool EdgeHit(const CPt2D<double>* pts, int n, bool closed, const CPt2D<double>& p, double tol);

// OpenGL colour of the bytes.
void GLColour(const SColor& c);

// The vertex handle of the polygon, region and spline shapes at canvas point p: a point shape
// of style 0 and size 4, both colours the owner's foreground, solid background.
void glDrawHandle(const CShape& owner, const CPt2D<double>& p, const CPt2D<int>& origin, double sx, double sy);
// The same on a device context, with its current pen and brush.
void DrawHandle(wxDC* dc, const CShape& owner, const CPt2D<double>& p, const CPt2D<int>& origin, double sx,
                double sy);
// Handles are drawn with a solid pen: for a dashed line style the current pen is copied, made
// solid and installed. True when the pen was changed.
bool SetSolidPenForHandles(wxDC* dc, int lineStyle);

// "x y mt", then a line break, "x y lt" for every further vertex; no line end.
void WriteEPSPath(std::ostream& out, const std::vector<CPt2D<double>>& pts);
// The x,y pairs of an SVG points attribute, separated by single blanks.
void WriteSVGPoints(std::ostream& out, const std::vector<CPt2D<double>>& pts);
// The VERTEX entities of a point list (y flipped to height - y), each with its bulge when
// bulges are given (the 42 pair only for a bulge other than 0).
void WriteDxfVertices(std::ostream& out, const std::string& layer, const std::vector<CPt2D<double>>& pts,
                      const std::vector<double>* bulges, double height);

}  // namespace QOR
