#pragma once
// The text shape: one or more lines in a toolkit font, placed by a reference point, two
// alignments and an angle. Every other shape carries one as its information text; rulers,
// colour bars, legends and parts draw their labels with it.
#include "Geom2D/RectRot.h"
#include "Image/Img2D.h"
#include "Shape/ShapeBase.h"
#include "Shape/ShapeOutput.h"

#include <wx/string.h>

class wxImage;

namespace QOR {
class CRectRotDisp;
}

namespace QOR {

// Which part of the text lies on the reference point. Any other value acts like the centre.
enum EHorAlign : int32_t { HorAlignLeft = 0, HorAlignRight = 1, HorAlignCenter = 2 };
enum EVerAlign : int32_t { VerAlignTop = 0, VerAlignBottom = 1, VerAlignMiddle = 2 };

class CTextDisp : public CShape {
public:
    // Font sizes from files and dialogs are held to kMaxTextSize before they reach a toolkit
    // font; the zoomed size used for drawing and the raster of a text are bounded as well.
    static constexpr int kMaxScaledFontSize = 8000;
    static constexpr long long kMaxRasterPixels = 1LL << 26;

    CTextDisp();
    CTextDisp(const wxString& text, const CPt2D<double>& ref, double angle, EHorAlign h, EVerAlign v,
              const SFontInfo& font, const SColor& colour, bool drag);
    CTextDisp(const CTextDisp& t);
    CTextDisp& operator=(const CTextDisp& t);
    ~CTextDisp() override;

    void SetAlignment(EHorAlign h, EVerAlign v, bool recalc);
    void SetHorAlign(EHorAlign h, bool recalc);
    void SetVerAlign(EVerAlign v, bool recalc);
    void SetFontSize(int size, bool recalc);
    void SetFontInfo(const SFontInfo& font, bool recalc);
    void SetAngle(double radians, bool recalc);
    void SetScale(double scale);
    void SetText(const wxString& text, int size, bool recalc);
    void SetRefPos(const CPt2D<double>& p);

    const wxString& GetText() const { return m_strText; }
    const CPt2D<double>& GetRefPos() const { return m_ptRef; }
    EHorAlign GetHorAlign() const { return m_eHorAlign; }
    EVerAlign GetVerAlign() const { return m_eVerAlign; }
    const SFontInfo& GetFontInfo() const { return m_Font; }
    const CRectRot<double>& GetExtent() const { return m_rcExtent; }
    double GetAngle() const { return m_rcExtent.angle; }
    double GetScale() const { return m_dScale; }
    double GetHalfDescent() const { return m_dHalfDescent; }

    // Measures the text at the stored scale and places the extent by the reference point.
    void CalcTextROI();
    // The text white on black, at the scale min(sx, sy); false when nothing can be rendered.
    bool RasterText(double sx, double sy, wxImage* out);
    // The glyph mask at scale 1: 127 on the glyphs, 0 elsewhere.
    bool GetTextImage(CImg2D<char>* out);

    // The lines the writers put out: the text as UTF-8, split at line breaks, each from its
    // first to its last token.
    std::vector<std::string> OutputLines() const;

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

private:
    // The box of background colour drawn and written under a text with a solid background.
    CRectRotDisp BackgroundBox() const;
    // Anchors of the output lines (left end of each baseline) at scale 1; empty when nothing is
    // written.
    bool PrepareOutput(std::vector<std::string>* lines, std::vector<CPt2D<double>>* anchors);

    wxString m_strText;
    CPt2D<double> m_ptRef;
    EHorAlign m_eHorAlign = HorAlignLeft;
    EVerAlign m_eVerAlign = VerAlignTop;
    SFontInfo m_Font;
    CRectRot<double> m_rcExtent;
    double m_dScale = 1.0;
    double m_dHalfDescent = 0;
};

}  // namespace QOR
