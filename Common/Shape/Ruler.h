#pragma once
// Measuring overlays that lay a scale over the image in canvas units: the ruler (a line with
// ticks), the grid ruler (a rotated rectangle filled with a numbered grid) and the protractor
// (a fan with degree ticks).
#include "Shape/ArcDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/RectDisp.h"

namespace QOR {

class CTextDisp;

// The canvas a shape manager draws, writes or reads its scales on, while it does so (one per
// thread, innermost wins). Marks closer than a canvas unit cannot be told apart at the canvas's
// own scale, and a scale that lies on its canvas with a unit of at least one canvas unit never
// needs more than the canvas's width and height together; so while a canvas is open a scale
// makes at most TickLimit() ticks (a grid ruler as many grid lines per family): twice that
// sum, at least kMinTicks. A canvas without size bounds nothing; outside any, only the scales'
// own caps apply. A shape file's scale with a tiny unit or a huge extent thus draws and writes
// as much as its canvas can show, and weighs what it makes.
class CScaleCanvas {
public:
    static constexpr int kMinTicks = 1000;

    CScaleCanvas(double width, double height);
    ~CScaleCanvas();
    CScaleCanvas(const CScaleCanvas&) = delete;
    CScaleCanvas& operator=(const CScaleCanvas&) = delete;

    // The most ticks a scale may make now, at most cap.
    static int TickLimit(int cap);

private:
    const CScaleCanvas* m_pOuter;
    double m_dLimit;   // 0: no bound
};

// One straight scale line or one label of a scale, in drawing order.
struct SScaleMark {
    CPt2D<double> a, b;     // the line's ends, or the label point in a
    bool label = false;
    std::string text;       // label text (ASCII digits)
    int size = 0;           // label font size; 0 keeps the default
    double angle = 0;       // label angle, radians
};

class CRuler : public CLineDisp {
public:
    // More ticks than this (a tiny unit over a long ruler) are left out, so a crafted shape
    // file cannot stall drawing and export.
    static constexpr int kMaxTicks = 100000;

    CRuler();
    CRuler(const CLine2D<double>& line, const SColor& colour, bool editable);
    CRuler(const CRuler& r) = default;
    CRuler& operator=(const CRuler& r) = default;

    // Stores units above 0; any other value changes nothing.
    void SetUnit(double u);
    double GetUnit() const { return m_dUnit; }
    bool GetLabels() const { return m_bLabels; }
    void SetLabels(bool on) { m_bLabels = on; }

    // The ticks and labels in drawing order, and how many there are, as drawing and writing
    // make them now (CScaleCanvas).
    std::vector<SScaleMark> Marks() const;
    long long MarkCount() const;

    CShape* Clone() const override;
    CRect<double> BoundingRect() const override;
    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;

private:
    template <class Line, class Label>
    void VisitMarks(Line line, Label label) const;

    bool m_bLabels = true;
    double m_dUnit = 10;
};

class CGridRuler : public CRectRotDisp {
public:
    static constexpr int kMaxLines = 100000;

    CGridRuler();
    CGridRuler(const CRectRot<double>& rect, const SColor& colour, bool editable);
    CGridRuler(const CGridRuler& r) = default;
    CGridRuler& operator=(const CGridRuler& r) = default;

    void SetUnit(double u);
    double GetUnit() const { return m_dUnit; }
    bool GetLabels() const { return m_bLabels; }
    void SetLabels(bool on) { m_bLabels = on; }

    // The grid lines and labels in drawing order: the first family, then the second; and how
    // many there are (CScaleCanvas).
    std::vector<SScaleMark> Marks() const;
    long long MarkCount() const;

    CShape* Clone() const override;
    CRect<double> BoundingRect() const override;
    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;

private:
    template <class Line, class Label>
    void VisitMarks(Line line, Label label) const;

    bool m_bLabels = true;
    double m_dUnit = 10;
};

class CProtractor : public CFanDisp {
public:
    CProtractor() = default;
    CProtractor(const CFan<double>& fan, const SColor& colour, bool editable);
    CProtractor(const CProtractor& p) = default;
    CProtractor& operator=(const CProtractor& p) = default;

    // Ticks, radial lines, labels and the two centre marks in drawing order, and how many.
    std::vector<SScaleMark> Marks() const;
    long long MarkCount() const;

    CShape* Clone() const override;
    CRect<double> BoundingRect() const override;
    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;

private:
    template <class Line, class Label>
    void VisitMarks(Line line, Label label) const;
};

}  // namespace QOR
