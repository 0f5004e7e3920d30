#pragma once
#include "Shape/ShapeBase.h"

namespace QOR {

// A marker at one canvas position. Styles (r the size): 0 square of half side r/2, 1 diagonal
// cross, 2 upright cross, 3 circle, 4 tall diamond, 5 wide diamond, 6 up triangle, 7 down
// triangle, 8 five-pointed star; every other code draws as the square. Crosses are never
// filled. The marker is also the vertex handle of other shapes.
class CPtDisp : public CShape {
public:
    // Style 1, size 4, at (0, 0), solid background on.
    CPtDisp();
    // Drawn with the mouse: the marker follows the mouse until the button is released.
    CPtDisp(wxWindow* notify, int cmdId, const SColor& colour);
    // A marker from code: both colours, the four switches = editable, solid background on.
    CPtDisp(const CPt2D<double>& p, int style, float size, const SColor& colour, bool editable);
    CPtDisp(const CPtDisp&) = default;
    CPtDisp& operator=(const CPtDisp&) = default;

    // The point rounded half away from zero.
    void GetPoint(CPt2D<int>* out) const;
    const CPt2D<double>& GetPoint() const { return m_Pt; }
    void SetPoint(const CPt2D<double>& p) { m_Pt = p; }
    int GetStyle() const { return m_nStyle; }
    // Any code is stored.
    void SetStyle(int style) { m_nStyle = style; }
    float GetSize() const { return m_fSize; }
    // Only sizes above 0 are stored.
    void SetSize(float size);

    CShape* Clone() const override { return new CPtDisp(*this); }
    CPt2D<double> Center() const override { return m_Pt; }
    // The square of half side `size` around the point, whatever the style.
    CRect<double> BoundingRect() const override;
    void Offset(const CPt2D<double>& d) override { m_Pt += d; }
    // The size is multiplied by (|sx| + |sy|) / 2.
    void Rescale(double sx, double sy, CPt2D<double> centre) override;
    // Turns the position; the marker itself never turns.
    void Rotate(double angle, CPt2D<double> centre) override { m_Pt.Rotate(angle, centre); }
    // Replaces the content by the point.
    void ToPolygon(std::vector<CPt2D<double>>* out) override;

    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    // One call per marker with the context's pen and brush.
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;

    // 2 within the tolerance (inclusive), else 0.
    EMSMode HitTest(const CPt2D<double>& p, double tolerance) override;
    double SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped) override;
    void OnMouseCreate(const CPt2D<double>& p, CRect<double>* dirty) override;
    // Move mode only: the point jumps onto the mouse.
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode,
                     CRect<double>* dirty) override;

    // The passes of the filled styles: fill (background colour), outline (foreground colour).
    void Passes(bool* fill, bool* outline) const;
    // The unit outline of a style (offsets in units of the size, y down) and its vertex count;
    // null for the crosses and the circle.
    static const CPt2D<double>* Outline(int style, int* count);

protected:
    int32_t m_nStyle;
    float m_fSize;       // marker radius in canvas units, above 0
    CPt2D<double> m_Pt;

private:
    void MoveTo(const CPt2D<double>& p, CRect<double>* dirty);
};

}  // namespace QOR
