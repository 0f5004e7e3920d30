#pragma once
// The polygon shape: a closed polygon or an open polyline in canvas units, optionally with DXF
// bulges (one per base vertex, for the edge that starts there); then the drawn outline holds
// the base vertices with the arc vertices of every bulged edge inserted.
#include "Geom2D/Poly2D.h"
#include "Shape/ShapeBase.h"

namespace QOR {

class CPolyDisp : public CShape {
public:
    // How the mouse draws the shape: vertex by vertex (ended by a double click) or free hand
    // (ended by releasing the button).
    enum ECreateMode { eByVertex = 0, eFreeHand = 1 };

    CPolyDisp() = default;
    CPolyDisp(wxWindow* win, int cmdId, const SColor& colour, bool closed, ECreateMode mode);
    CPolyDisp(const std::vector<CPt2D<double>>& pts, bool closed, const SColor& colour, bool flag);
    // Bulges parallel to pts; lists of different lengths (or empty) give a plain polygon.
    CPolyDisp(const std::vector<CPt2D<double>>& pts, const std::vector<double>& bulges, bool closed,
              const SColor& colour, bool flag);
    CPolyDisp(const CPoly2D<int>& poly, bool closed, const SColor& colour, bool flag);
    CPolyDisp(const CPoly2D<double>& poly, bool closed, const SColor& colour, bool flag);
    CPolyDisp(const CPolyDisp&) = default;
    CPolyDisp& operator=(const CPolyDisp&) = default;

    bool IsClosed() const { return m_bClosed; }
    const CPoly2D<double>& GetPolygon() const { return m_poly; }
    const std::vector<double>& GetBulges() const { return m_vBulge; }
    const std::vector<CPt2D<double>>& GetBaseVertices() const { return m_vBase; }

    // Replaces bulges and base vertices; the drawn outline is left as it is.
    void SetBulge(const std::vector<double>& bulges, const std::vector<CPt2D<double>>& base);
    // Replaces the drawn outline and the closed flag; bulges and base vertices stay.
    void SetOutline(const std::vector<CPt2D<double>>& pts, bool closed)
    {
        m_poly.SetPolygon(pts);
        m_bClosed = closed;
    }
    // Opens a closed outline into a cutting path: it starts and ends at the vertex nearest a
    // corner of the bounding box, with a lead-in point before and a lead-out point after
    // (outer: the outer rim of a part, else a hole; lengths in canvas units).
    void GenLeadIO(bool outer, double leadIn, double leadOut);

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
    void OnLBDownCreate(const CPt2D<double>& p) override;
    void OnLBUpCreate(const CPt2D<double>& p) override;
    void OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

private:
    // The redraw box of the creation segments ending at the last vertex.
    void AddCreationBoxes(CRect<double>* redraw) const;

    bool m_bClosed = true;
    CPoly2D<double> m_poly;
    ECreateMode m_eCreate = eByVertex;
    std::vector<double> m_vBulge;
    std::vector<CPt2D<double>> m_vBase;
};

}  // namespace QOR
