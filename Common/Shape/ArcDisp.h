/*
 * Wraps one Geom2D value per class in the CShape interface, so that CDispMgr can keep arcs, fans,
 * circles and ellipses in a single list and treat them alike. The geometry member is held in
 * canvas units, while drawing receives the pixel origin and the scales with the call. A shape
 * starts either from a finished geometry value or, for fans and circles, from the mouse
 * constructor, with placement flags to track which points are set. In later editing HitTest names
 * the zone under the cursor, and OnMouseDrag works with the mode that results from it.
 */
#pragma once
// Curved overlay shapes: a circular arc, a fan (circular sector), a circle and a rotated
// ellipse. Canvas units, y downwards; angles in radians, counter-clockwise on the screen.
#include "Geom2D/Arc.h"
#include "Geom2D/Circle.h"
#include "Geom2D/Ellipse.h"
#include "Shape/ShapeBase.h"

namespace QOR {

// Has no mouse constructor and no creation handlers of its own, so an arc joins a drawing as a
// finished CArc.
class CArcDisp : public CShape {
public:
    CArcDisp() = default;
    CArcDisp(const CArc<double>& arc, const SColor& colour, bool editable);
    CArcDisp(const CArcDisp&) = default;
    CArcDisp& operator=(const CArcDisp&) = default;

    // The reference points into the shape and dies with it; copy the value if the shape may be
    // deleted or changed in the meantime.
    const CArc<double>& GetArc() const { return m_arc; }
    // Replaces the geometry alone. No redraw is requested, so the caller has to refresh the view.
    void SetArc(const CArc<double>& arc) { m_arc = arc; }

    // The caller owns the copy: CDispMgr puts clones straight into its list and deletes them
    // later.
    CShape* Clone() const override;
    CPt2D<double> Center() const override;
    CRect<double> BoundingRect() const override;
    void Offset(const CPt2D<double>& v) override;
    void Rescale(double sx, double sy, CPt2D<double> c) override;
    void Rotate(double angle, CPt2D<double> c) override;
    void ToPolygon(std::vector<CPt2D<double>>* out) override;
    // The origin is in pixels and sx, sy are pixels per canvas unit: with origin.x = 2 and sx = 4,
    // canvas x = 10 lands on pixel 42.
    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;
    // MsIdle means a miss. Another value is the zone hit, which CDispMgr stores as the mode of a
    // draggable shape on a press. Both p and tol are in canvas units.
    EMSMode HitTest(const CPt2D<double>& p, double tol) override;
    // Returns the distance to the candidate point written to out. CDispMgr compares these
    // distances across shapes and keeps the smallest one within its tolerance.
    double SnapPoint(const CPt2D<double>& p, CPt2D<double>* out) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

private:
    CArc<double> m_arc;
};

// The geometry and the placement flags are protected rather than private, so a derived shape can
// work on the same CFan.
class CFanDisp : public CShape {
public:
    CFanDisp() = default;
    // Drawn with the mouse: centre, then the start point, then the end point.
    CFanDisp(wxWindow* notify, int cmdId, const SColor& colour);
    CFanDisp(const CFan<double>& fan, const SColor& colour, bool editable);
    CFanDisp(const CFanDisp&) = default;
    CFanDisp& operator=(const CFanDisp&) = default;

    const CFan<double>& GetFan() const { return m_fan; }
    void SetFan(const CFan<double>& fan) { m_fan = fan; }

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
    // CDispMgr::OnLBUp calls this on button release while the mode is MsCreate; in other modes a
    // release ends the drag instead.
    void OnLBUpCreate(const CPt2D<double>& p) override;
    void OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

protected:
    CFan<double> m_fan;
    // Starts true, as does the start flag, so a fan not being drawn with the mouse counts as fully
    // placed.
    bool m_bCenterSet = true;
    bool m_bStartSet = true;

private:
    // While the start is not placed during creation the fan shows as one radius line.
    bool ShowsRadiusOnly() const;
};

// Takes two placements where the fan takes three, which is why one flag is enough here.
class CCircleDisp : public CShape {
public:
    CCircleDisp() = default;
    // Drawn with the mouse: the centre, then the radius.
    CCircleDisp(wxWindow* notify, int cmdId, const SColor& colour);
    CCircleDisp(const CCircle<double>& circle, const SColor& colour, bool editable);
    CCircleDisp(const CCircleDisp&) = default;
    CCircleDisp& operator=(const CCircleDisp&) = default;

    const CCircle<double>& GetCircle() const { return m_circle; }
    void SetCircle(const CCircle<double>& circle) { m_circle = circle; }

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
    void OnLBUpCreate(const CPt2D<double>& p) override;
    void OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

protected:
    CCircle<double> m_circle;
    // Tells the two creation steps apart: while it is false the centre is still open, afterwards
    // the radius is.
    bool m_bCenterSet = true;
};

// Like the arc, it is created from finished geometry and then edited through HitTest and
// OnMouseDrag.
class CEllipseDisp : public CShape {
public:
    CEllipseDisp() = default;
    CEllipseDisp(const CEllipse<double>& ellipse, const SColor& colour, bool editable);
    CEllipseDisp(const CEllipseDisp&) = default;
    CEllipseDisp& operator=(const CEllipseDisp&) = default;

    const CEllipse<double>& GetEllipse() const { return m_ellipse; }
    void SetEllipse(const CEllipse<double>& ellipse) { m_ellipse = ellipse; }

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
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

private:
    CEllipse<double> m_ellipse;
};

}  // namespace QOR
