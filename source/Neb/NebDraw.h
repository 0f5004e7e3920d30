#pragma once
// The rules behind the NEB window's Draw menu, free of the toolkit so tests call them without a
// window. Canvas coordinates are pixels, x to the right and y downwards.
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

namespace QOR {
class CToken;
}  // namespace QOR

// How a creating item of the Draw menu takes its shape from the mouse.
enum class ENebDrawInput { Text, Point, Line, Rect, Fan, Circle, Polygon, PolyLine, Freeform, Spline };

struct SNebDrawKind {
    ENebDrawInput input = ENebDrawInput::Text;
    int prompt = -1;  // NEB text of the canvas message while drawing ("Input point", ...); -1 none
};

// The kind of creating item id (DrawCreatePoint .. DrawCreateProtractor); false for any other id.
bool NebDrawKind(int id, SNebDrawKind* kind);

// The NEB text of the Draw menu item id (DrawCreatePoint .. DrawSelProp: its label); -1 for any other id.
int NebDrawLabelText(int id);

// Where Draw > Image puts a w x h picture on a canvas of W x H: centred on (int(W + 0.5) / 2,
// int(H + 0.5) / 2) as reals, and while wider than that half width or higher than that half
// height, 20 % of its width and height taken off each side.
QOR::CRect<double> PlaceDrawPicture(double W, double H, int w, int h);

// The positions, in list order, of the boxes that lie inside area, edges included.
std::vector<int> BoxesInside(const std::vector<QOR::CRect<double>>& boxes, const QOR::CRect<double>& area);

// The answer of Rescale (line 0): sx and sy from tokens 0 and 1 (0 when missing or no number);
// false when either is 0.
bool ParseDrawScales(const QOR::CToken& answer, double* sx, double* sy);

// The move that puts a shape's centre on the middle of a client area of cw x ch (both halves in
// whole pixels).
QOR::CPt2D<double> CopyToMove(const QOR::CPt2D<double>& centre, int cw, int ch);
