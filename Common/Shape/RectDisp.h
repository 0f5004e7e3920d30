#pragma once
// The axis-parallel and the rotated rectangle shapes, each with an optional corner radius. A
// radius in use is limited to half the width and half the height; a radius of 0 or less means
// square corners. Mouse modes: 6 to 9 drag the corners (left-top, right-top, left-bottom,
// right-bottom; for the rotated rectangle its corners K0 to K3).
#include "Geom2D/RectRot.h"
#include "Shape/ShapeBase.h"

namespace QOR {

class CRectDisp : public CShape {
public:
    // Drawn with the mouse: a click places a corner, a move the opposite one, a click ends it.
    CRectDisp(wxWindow* notify, int cmdId, const SColor& colour);
    // From geometry, as given (not reordered): both colours, the four switches = editable.
    CRectDisp(const CRect<double>& rect, const SColor& colour, bool editable, double radius = 0);
    CRectDisp(const CRect<int>& rect, const SColor& colour, bool editable, double radius = 0);
    CRectDisp(const CRectDisp&) = default;
    CRectDisp& operator=(const CRectDisp&) = default;

    // Each edge rounded half away from zero.
    void GetRect(CRect<int>* out) const;
    // min(radius, width / 2, height / 2).
    double LimitedRadius() const;

    CShape* Clone() const override { return new CRectDisp(*this); }
    CPt2D<double> Center() const override;
    CRect<double> BoundingRect() const override { return m_Rect; }
    void Offset(const CPt2D<double>& d) override { m_Rect.Offset(d); }
    // The corner radius does not change.
    void Rescale(double sx, double sy, CPt2D<double> centre) override;
    // The centre goes round c; the rectangle stays axis-parallel and keeps its size.
    void Rotate(double angle, CPt2D<double> centre) override;
    // Replaces the content: four corners, or four quarter arcs starting at (right, bottom - r).
    void ToPolygon(std::vector<CPt2D<double>>* out) override;

    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;

    // A corner strictly within tol, else 2 by the outline rule of closed shapes.
    EMSMode HitTest(const CPt2D<double>& p, double tolerance) override;
    // Corners, centre, middles of the top, left, right and bottom edges.
    double SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped) override;
    void OnLBUpCreate(const CPt2D<double>& p) override;
    void OnMouseCreate(const CPt2D<double>& p, CRect<double>* dirty) override;
    // Moves (2) or drags a corner (6 to 9); a corner dragged across the opposite edge goes on
    // as the mirrored corner.
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode,
                     CRect<double>* dirty) override;

    double m_dRadius;
    CRect<double> m_Rect;
    CPt2D<double> m_Anchor;   // the first corner of a mouse creation
    bool m_bPlaced;           // creation state; true outside interactive creation
};

class CRectRotDisp : public CShape {
public:
    CRectRotDisp(const CRectRot<double>& r, const SColor& colour, bool editable, double radius = 0);
    CRectRotDisp(const CRectRot<int>& r, const SColor& colour, bool editable, double radius = 0);
    CRectRotDisp(const CRectRotDisp&) = default;
    CRectRotDisp& operator=(const CRectRotDisp&) = default;

    double LimitedRadius() const;

    CShape* Clone() const override { return new CRectRotDisp(*this); }
    CPt2D<double> Center() const override { return m_RectRot.centre; }
    CRect<double> BoundingRect() const override { return m_RectRot.BoundingRect(); }
    void Offset(const CPt2D<double>& d) override { m_RectRot.Offset(d); }
    // Width and height times (|sx| + |sy|) / 2; a mirror turns the angle.
    void Rescale(double sx, double sy, CPt2D<double> centre) override;
    void Rotate(double angle, CPt2D<double> centre) override { m_RectRot.Rotate(angle, centre); }
    void ToPolygon(std::vector<CPt2D<double>>* out) override;

    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;

    EMSMode HitTest(const CPt2D<double>& p, double tolerance) override;
    double SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped) override;
    // Moves, rotates about its centre (3), or resizes with the opposite corner fixed.
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode,
                     CRect<double>* dirty) override;

    CRectRot<double> m_RectRot;
    double m_dRadius;
};

// The hit rule of a closed outline: 2 when p is strictly within tol of a vertex; else with a
// solid background 2 inside or on the outline; else 2 strictly within tol of an edge; else 0.
CShape::EMSMode ClosedOutlineHit(const std::vector<CPt2D<double>>& pts, bool solid, const CPt2D<double>& p,
                                 double tolerance);

}  // namespace QOR
