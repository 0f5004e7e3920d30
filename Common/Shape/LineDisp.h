#pragma once
#include "Geom2D/Line2D.h"
#include "Shape/ShapeBase.h"

namespace QOR {

// One straight segment with an optional arrowhead at either end. An arrowhead is the triangle
// (tip, B+, B-): B+- is the point at the arrow size from the tip along the segment, turned about
// the tip by +-half the arrow angle; the shaft stops at the middle of the barb base. Arrowheads
// need a segment of non-zero length and an arrow size above 0.
// Mouse modes: 4 drags the start point, 5 the end point.
class CLineDisp : public CShape {
public:
    static constexpr double kArrowAngle = 0.6981317007977318;   // 40 degrees, the full opening

    // Black, solid background on, segment (0, 0)-(0, 0), no arrows, arrow size 30.
    CLineDisp();
    // Drawn with the mouse: a click places the start, a move the end, a second click ends it.
    CLineDisp(wxWindow* notify, int cmdId, const SColor& colour);
    // From a segment: both colours, the four switches = editable, solid background on.
    CLineDisp(const CLine2D<double>& line, const SColor& colour, bool editable);
    CLineDisp(const CLine2D<int>& line, const SColor& colour, bool editable);
    CLineDisp(const CLineDisp&) = default;
    CLineDisp& operator=(const CLineDisp&) = default;

    // Sizes below 0 (and NaN) are ignored.
    void SetArrowSize(double size);

    CShape* Clone() const override { return new CLineDisp(*this); }
    CPt2D<double> Center() const override { return m_Line.Center(); }
    CRect<double> BoundingRect() const override;
    void Offset(const CPt2D<double>& d) override { m_Line.Offset(d); }
    void Rescale(double sx, double sy, CPt2D<double> centre) override;
    void Rotate(double angle, CPt2D<double> centre) override { m_Line.Rotate(angle, centre); }
    // Replaces the content by start and end.
    void ToPolygon(std::vector<CPt2D<double>>* out) override;

    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;

    // 4 within tol of the start, else 5 within tol of the end, else 2 within tol of the segment.
    EMSMode HitTest(const CPt2D<double>& p, double tolerance) override;
    // Start, end, midpoint; a later one only when strictly nearer.
    double SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped) override;
    void OnLBUpCreate(const CPt2D<double>& p) override;
    void OnMouseCreate(const CPt2D<double>& p, CRect<double>* dirty) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode,
                     CRect<double>* dirty) override;

    // The arrowhead at the start (atStart) or the end; false when there is none.
    bool ArrowHead(bool atStart, CPt2D<double>* tip, CPt2D<double>* barbPlus, CPt2D<double>* barbMinus) const;
    // Where the drawn shaft starts and ends.
    void ShaftEnds(CPt2D<double>* start, CPt2D<double>* end) const;

    CLine2D<double> m_Line;
    bool m_bStartPlaced;   // creation state; true outside interactive creation
    bool m_bStartArrow;
    bool m_bEndArrow;
    double m_dArrowSize;   // along the segment, canvas units, never negative
    double m_dArrowAngle;  // full opening angle, radians

private:
    // Fill and outline passes shared by glDraw and WriteEPS.
    bool Fillable() const;
};

}  // namespace QOR
