#pragma once
// Placing the shapes of a DXF drawing: the object coordinate system of an entity (its extrusion
// direction by the arbitrary-axis rule, projected onto the drawing's x-y plane) and the affine
// maps of block insertions. Maps work in drawing coordinates (y upwards); shapes hold canvas
// coordinates (y negated), which the functions convert.
#include "Geom2D/Pt2D.h"

#include <functional>

namespace QOR {

class CShape;

// p -> (xx p.x + xy p.y + tx, yx p.x + yy p.y + ty), in drawing coordinates.
struct SDxfAffine {
    double xx = 1, xy = 0, yx = 0, yy = 1;
    double tx = 0, ty = 0;

    bool IsIdentity() const { return xx == 1 && xy == 0 && yx == 0 && yy == 1 && tx == 0 && ty == 0; }
    bool IsFinite() const;
    double Det() const { return xx * yy - xy * yx; }
    // A turn, a uniform scale and perhaps a mirror, to rounding: circles stay circles.
    bool IsConformal() const;
    // The map that applies first, then this one.
    SDxfAffine After(const SDxfAffine& first) const;
    // A canvas point, and a canvas vector (no translation).
    CPt2D<double> MapCanvas(const CPt2D<double>& p) const;
    CPt2D<double> MapCanvasVector(const CPt2D<double>& v) const;
};

// An entity's extrusion direction (codes 210, 220, 230); (0, 0, 1) when it has none.
struct SDxfExtrusion {
    double x = 0, y = 0, z = 1;
    // The unit direction; (0, 0, 1) for a zero or undefined one.
    SDxfExtrusion Unit() const;
    bool IsDefault() const { return x == 0 && y == 0 && z == 1; }
};

// The entity's object coordinates (x, y, elevation) onto the drawing's x-y plane: the object x
// axis is the world y axis (or, when the direction is more than 1/64 off the z axis, the world
// z axis) crossed with the direction, the object y axis the direction crossed with that, and the
// world z coordinate is dropped. (0, 0, 1) gives the identity and (0, 0, -1) the mirror x -> -x,
// exactly.
SDxfAffine DxfObjectToDrawing(const SDxfExtrusion& extrusion, double elevation);

// Puts a shape read from a drawing through the map. Returns the placed shape: s itself, or a new
// shape that replaces it (s deleted) where the map changes its kind (a circle becomes an ellipse,
// an arc an elliptic arc, a bulged outline a plain one: bulges describe circular arcs only).
// Null, s deleted, when the result is not finite or admit refuses the weight the placed shape
// adds (vertices, as CDxf::ShapeWeight counts them).
CShape* DxfPlaceShape(CShape* s, const SDxfAffine& map, const std::function<bool(long long)>& admit);

}  // namespace QOR
