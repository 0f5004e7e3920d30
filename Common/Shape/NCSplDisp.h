#pragma once
// The spline shape: a natural cubic spline through knots in canvas units, with optional arrow
// heads at its ends. The curve is sampled anew for every drawing and every writer (about five
// window pixels a step; five canvas units for the writers); the heads sit on the sampled ends
// and the curve stops where it enters a head. Each sampling renews the drawing box, which is
// what the shape reports as its bounding rectangle.
#include "Geom2D/NCSpl.h"
#include "Shape/ShapeBase.h"

namespace QOR {

class CNCSplDisp : public CShape {
public:
    CNCSplDisp();
    // Drawn with the mouse knot by knot, ended by a double click.
    CNCSplDisp(wxWindow* win, int cmdId, const SColor& colour);
    CNCSplDisp(const std::vector<CPt2D<double>>& knots, const SColor& colour, bool flag, bool startArrow,
               bool endArrow, double arrowSize);
    // As above from a spline, with the solid background set (the heads are filled).
    CNCSplDisp(const CNCSpl<double>& spl, const SColor& colour, bool flag, bool startArrow, bool endArrow,
               double arrowSize);
    CNCSplDisp(const CNCSplDisp&) = default;
    CNCSplDisp& operator=(const CNCSplDisp&) = default;

    const CNCSpl<double>& GetSpline() const { return m_spl; }
    bool HasStartArrow() const { return m_bStartArrow; }
    bool HasEndArrow() const { return m_bEndArrow; }
    double GetArrowSize() const { return m_dArrowSize; }
    void SetArrow(bool start, bool end) { m_bStartArrow = start; m_bEndArrow = end; }
    // Sizes of 0 or more; a negative size is ignored. 0 hides both heads.
    void SetArrowSize(double size);

    // Samples the curve into pts (window coordinates), fills the corners of each head that is
    // drawn (tip first) and renews the drawing box. False, pts empty, with fewer than 2 knots.
    bool GetDrawingData(const CPt2D<int>& origin, double sx, double sy, CPt2D<double>* startHead,
                        CPt2D<double>* endHead, std::vector<CPt2D<double>>* pts);

    CShape* Clone() const override;
    CPt2D<double> Center() const override;
    CRect<double> BoundingRect() const override;
    void Offset(const CPt2D<double>& v) override;
    void Rescale(double sx, double sy, CPt2D<double> c) override;
    void Rotate(double angle, CPt2D<double> c) override;
    void ToPolygon(std::vector<CPt2D<double>>* out) override;
    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;
    EMSMode HitTest(const CPt2D<double>& p, double tol) override;
    double SnapPoint(const CPt2D<double>& p, CPt2D<double>* out) override;
    void OnLBDClick(const CPt2D<double>& p) override;
    void OnLBUpCreate(const CPt2D<double>& p) override;
    void OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

private:
    bool StartHeadDrawn() const { return m_bStartArrow && m_dArrowSize > 0; }
    bool EndHeadDrawn() const { return m_bEndArrow && m_dArrowSize > 0; }
    bool AnyHeadDrawn() const { return StartHeadDrawn() || EndHeadDrawn(); }
    // Unites a canvas box into the drawing box; flat boxes count too.
    void AddToDrawingBox(const CRect<double>& r);
    // The knots' box grown by the handle size, united into the drawing box.
    void AddHandleBoxes();
    // The box of the knots, for repainting after an edit that the drawing box does not know yet.
    CRect<double> KnotBox() const;

    CNCSpl<double> m_spl;
    bool m_bStartArrow = false;
    bool m_bEndArrow = false;
    double m_dArrowSize = 30;
    double m_dArrowAngle = 0.6981317007977318;
    CRect<double> m_rcDraw;
    bool m_bBoxStarted = false;
    // Whether the last sampling could place each head (a head needs a direction).
    bool m_bStartPlaced = false;
    bool m_bEndPlaced = false;
};

}  // namespace QOR
