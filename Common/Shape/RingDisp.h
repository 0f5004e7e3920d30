#pragma once
// The ring shape: a planar region with holes (the outline of a cut part). Rims are closed and
// may carry DXF bulges; the drawn rims hold the arc vertices of every bulged edge. Rim index 0
// is the outer rim, rim k the (k - 1)-th hole. Never drawn with the mouse.
#include "Geom2D/Ring2D.h"
#include "Shape/ShapeBase.h"

namespace QOR {

class CPolyDisp;

class CRingDisp : public CShape {
public:
    CRingDisp() = default;
    // The outer rim is the first sizes[0] points, hole k - 1 the next sizes[k] points; the sizes
    // must not add up to more than pts holds (the caller's limit; excess sizes are cut short).
    CRingDisp(const std::vector<CPt2D<double>>& pts, const int* sizes, int count, const SColor& colour, bool flag);
    // The same with bulges parallel to pts.
    CRingDisp(const std::vector<CPt2D<double>>& pts, const std::vector<double>& bulges, const int* sizes, int count,
              const SColor& colour, bool flag);
    CRingDisp(const CRing2D<float>& ring, const SColor& colour, bool flag);
    CRingDisp(const CRing2D<double>& ring, const SColor& colour, bool flag);
    CRingDisp(const CRingDisp&) = default;
    CRingDisp& operator=(const CRingDisp&) = default;

    const CRing2D<double>& GetRing() const { return m_ring; }
    const std::vector<std::vector<double>>& GetBulges() const { return m_vvBulge; }
    const std::vector<std::vector<CPt2D<double>>>& GetBaseVertices() const { return m_vvBase; }
    // Whether rim k (0 the outer rim) carries bulges.
    bool RimHasBulges(int rim) const;

    // The cutting paths of the region as new polygon shapes (owned by the caller): each hole,
    // then the outer rim, either opened into paths between bridges of tabLength at most
    // tabSpacing apart, or, when no bridge fits, one path with lead-in and lead-out points.
    // Returns their number; the region itself is unchanged.
    int BreakEdge_LeadIO(double tabLength, double tabSpacing, double leadIn, double leadOut,
                         std::vector<CPolyDisp*>* out) const;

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
    int RimCount() const { return 1 + m_ring.CountIRim(); }
    std::vector<CPt2D<double>>& Rim(int k) { return k == 0 ? m_ring.ORim() : m_ring.IRim(k - 1); }
    const std::vector<CPt2D<double>>& Rim(int k) const { return k == 0 ? m_ring.ORim() : m_ring.IRim(k - 1); }
    // Drops the bulges of rim k: its drawn vertices stay as they are.
    void DropBulges(int rim);

    CRing2D<double> m_ring;
    std::vector<std::vector<double>> m_vvBulge;
    std::vector<std::vector<CPt2D<double>>> m_vvBase;
};

}  // namespace QOR
