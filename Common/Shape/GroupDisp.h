#pragma once
// Shapes that hold other shapes: the group, the colour bar, the legend and the cutting or
// nesting part, and the walkers that draw and write a list of shapes.
#include "Geom2D/Ring2D.h"
#include "Shape/ShapeBase.h"

#include <wx/string.h>

namespace QOR {

// An owned list of member shapes that behaves as one shape. Style and flag setters reach every
// member; the layer does not.
class CGroupDisp : public CShape {
public:
    CGroupDisp();
    CGroupDisp(const CGroupDisp& g);
    CGroupDisp& operator=(const CGroupDisp& g);
    ~CGroupDisp() override;

    void SetColor(SColor c) override;
    void SetBKColor(SColor c) override;
    void SetSolidBK(bool solid) override;
    void SetLineWidth(int width) override;
    void SetLineStyle(int style) override;
    void EnableDrag(bool on) override;
    void EnableMove(bool on) override;
    void EnableResize(bool on) override;
    void EnableRotate(bool on) override;

    // Deletes every member.
    void Clear();
    // Appends the shape and takes it over; returns its index.
    int Add(CShape* s);
    // Inserts before index when 0 <= index < member count; otherwise the caller keeps the shape.
    void Insert(int index, CShape* s);
    const CShape* GetPtr(int index) const;
    CShape* GetPtr(int index);
    // Deletes one member; an invalid index does nothing.
    void Remove(int index);
    // Empties the list without deleting; the members then belong to the caller.
    void Detach();
    int GetCount() const { return static_cast<int>(m_shapes.size()); }
    const std::vector<CShape*>& Members() const { return m_shapes; }

    // The layer table of the manager while the list drawer draws this group; none otherwise.
    void SetLayerTable(const std::vector<SLayer>* layers) { m_pLayers = layers; }
    const std::vector<SLayer>* GetLayerTable() const { return m_pLayers; }

    CShape* Clone() const override;
    CPt2D<double> Center() const override;
    CRect<double> BoundingRect() const override;
    void Offset(const CPt2D<double>& d) override;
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

protected:
    // The container record: begin line, members, end line, then the information text.
    bool WriteContainerSHP(std::ofstream& out, const char* begin, const char* end);

    std::vector<CShape*> m_shapes;
    const std::vector<SLayer>* m_pLayers = nullptr;
};

// A column of colour patches with value labels beside it, rebuilt from its settings by
// PrepareComponents.
class CColorbar : public CGroupDisp {
public:
    CColorbar();
    // Clones the members and the font; size, table and range start at their defaults.
    CColorbar(const CColorbar& c);
    CColorbar& operator=(const CColorbar& c);

    void SetSize(const CSize2D<int>& size);
    void SetColorTable(int table);
    void SetLimit(float minimum, float maximum);
    void SetFont(const SFontInfo& font) { m_Font = font; }
    void SetFontSize(int size) { m_Font.nPointSize = size; }
    const CSize2D<int>& GetSize() const { return m_Size; }
    int GetColorTable() const { return m_nColorTable; }
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    const SFontInfo& GetFont() const { return m_Font; }

    void PrepareComponents();

    CShape* Clone() const override;
    bool WriteSHP(std::ofstream& out) override;

private:
    CSize2D<int> m_Size;
    int m_nColorTable = -1;
    float m_fMin = 0;
    float m_fMax = 1;
    SFontInfo m_Font;
};

// Rows of a text with point, line and fill samples, laid out anew on every addition.
class CLegend : public CGroupDisp {
public:
    CLegend() = default;
    CLegend(const CLegend& l) = default;
    CLegend& operator=(const CLegend& l) = default;

    // The text is UTF-8.
    void AddItem(const std::string& text, SColor textColour, const SFontInfo& font, bool showPoint,
                 SColor pointColour, int pointStyle, float pointSize, bool showLine, SColor lineColour,
                 int lineStyle, int lineWidth, bool showFill, SColor fillLineColour, bool fillSolid,
                 SColor fillColour);

    CShape* Clone() const override;
    bool WriteSHP(std::ofstream& out) override;
};

// A cutting or nesting part: member 0 is its outline region, then the shapes the outline was
// made of, its mark shapes (info text "MARK") and its name texts.
class CPart : public CGroupDisp {
public:
    CPart() = default;
    CPart(const CPart& p) = default;
    CPart& operator=(const CPart& p) = default;

    void SetLayer(int layer) override;
    void SetMark(int index);
    void SetMarkLayer(int layer);
    void SetTextLayer(int layer);
    void SetName(const wxString& name);
    wxString GetName() const;
    double GetArea() const;
    bool PtIn(const CPt2D<double>& p) const;
    bool GetRing(CRing2D<double>* out) const;

    CShape* Clone() const override;
    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;
    EMSMode HitTest(const CPt2D<double>& p, double tol) override;

private:
    bool IsShown(const CShape* s) const;
};

}  // namespace QOR
