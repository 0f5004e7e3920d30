#pragma once
// Shapes that measure the image under them: the point-profile, line-profile and rectangle
// statistics tools, and the line and circle detectors. They read their window's image on every
// recomputation, so they never leave that window: a manager copying or moving shapes into another
// window leaves them out (CShape::DependOnImage, HoldsImageBound).
#include "Display/FltImg.h"
#include "Image/Img3D.h"
#include "Shape/ArcDisp.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"

#include <wx/string.h>

#include <string>

namespace QOR {

// The hand-over of plots to a figure window. The program installs one; without it every plot
// fails, which turns a tool's plotting off as any failed hand-over does.
class CNebPlotter {
public:
    virtual ~CNebPlotter() = default;
    virtual bool ShowNeb(ENebType type, const float* x, int nx, const float* y, int ny, const int* z, int nz,
                         const SColor* colours, int ncolours, bool update) = 0;
    virtual bool ShowNeb(ENebType type, const int* x, int nx, const float* y, int ny, const int* z, int nz,
                         const SColor* colours, int ncolours, bool update) = 0;
    virtual bool ShowNeb(SNebHeader* headers, void** data, int count, bool update) = 0;
    virtual bool CmdNeb(const std::string& text, bool update) = 0;
};

// Installed once by the program, owned by it; null uninstalls.
void SetNebPlotter(CNebPlotter* plotter);
CNebPlotter* GetNebPlotter();

// True when the shape reads a window's image, itself or through a member of a group at any depth.
bool HoldsImageBound(const CShape* s);

// Size of the information texts of the tools: 5 below 240 rows, else rows / 40.
int ToolInfoSize(int imageHeight);

class CPtLnStat : public CPtDisp {
public:
    CPtLnStat(const CImg3D<unsigned char>* volume, const CPt2D<int>& pixel, const SColor& colour);
    // Takes the volume's contents; the caller's volume is left empty.
    CPtLnStat(CImg3D<float>* volume, const CPt2D<int>& pixel, const SColor& colour);
    // Takes first as the X series and second as the measured volume when both are of one size.
    CPtLnStat(CImg3D<float>* first, CImg3D<float>* second, const CPt2D<int>& pixel, const SColor& colour);
    // Copies carry the byte volume, the main volume and the plot flag, not the second volume.
    CPtLnStat(const CPtLnStat& s);
    CPtLnStat& operator=(const CPtLnStat& s);

    void GetPtLnStatistics(CRect<double>* redraw);
    bool PlotEnabled() const { return m_bPlot; }
    // The information text made anew in the language now in force; no plot is shown.
    void RetranslateInfo();

    CShape* Clone() const override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void OnKeyDown(CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

protected:
    bool IsImageBound() const override { return true; }

private:
    const CImg3D<unsigned char>* m_pVolume = nullptr;
    CImg3D<float> m_Second;
    CImg3D<float> m_Main;
    bool m_bPlot = true;
};

class CLineStat : public CLineDisp {
public:
    CLineStat(const CFltImg* image, const CLine2D<double>& line, const SColor& colour);
    CLineStat(const CLineStat& s) = default;
    CLineStat& operator=(const CLineStat& s) = default;

    void GetLineStatistics(CRect<double>* redraw);
    bool PlotEnabled() const { return m_bPlot; }
    // The information text made anew in the language now in force; no plot is shown.
    void RetranslateInfo();

    CShape* Clone() const override;
    void OnKeyDown(CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

protected:
    bool IsImageBound() const override { return true; }

private:
    const CFltImg* m_pImage = nullptr;
    bool m_bPlot = true;
};

class CRectStat : public CRectDisp {
public:
    enum ERectStatMode : int32_t { StatOnly = 0, StatHisto = 1, StatRGBHisto = 2, StatHeiMap = 3 };

    CRectStat(CFltImg* image, const CRect<int>& rect, const SColor& colour, ERectStatMode mode);
    CRectStat(const CRectStat& s) = default;
    CRectStat& operator=(const CRectStat& s) = default;

    void GetRectStatistics(CRect<double>* redraw);
    void GetHisto(const CRect<int>& region, float minimum, float maximum);
    void GetRGBHisto(const CRect<int>& region);
    void GetHeiMap(const CRect<int>& region);
    ERectStatMode GetMode() const { return m_eMode; }
    // The information text made anew in the language now in force; no histogram or map is shown.
    void RetranslateInfo();

    CShape* Clone() const override;
    void OnKeyDown(CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

protected:
    bool IsImageBound() const override { return true; }

private:
    CFltImg* m_pImage = nullptr;
    ERectStatMode m_eMode = StatOnly;
};

class CLineDet : public CRectRotDisp {
public:
    CLineDet(const CFltImg* image, const CRect<int>& rect, const SColor& colour);
    CLineDet(const CLineDet& s) = default;
    CLineDet& operator=(const CLineDet& s) = default;

    void DetectLine(CRect<double>* redraw);
    void GetDisplayPara(bool* showPoints, bool* showLines) const;
    void SetDisplayPara(bool showPoints, bool showLines);
    void GetDetectionPara(int* scanLength, int* gap, float* threshold) const;
    void SetDetectionPara(int scanLength, int gap, float threshold);
    const CGroupDisp& Results() const { return m_Results; }

    CShape* Clone() const override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;
    void OnKeyDown(CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

protected:
    bool IsImageBound() const override { return true; }

private:
    const CFltImg* m_pImage = nullptr;
    CGroupDisp m_Results;
    bool m_bShowPoints = true;
    bool m_bShowLines = true;
    int m_nScanLength = 7;
    int m_nGap = 20;
    float m_fThreshold = 50;
};

class CCircleDet : public CCircleDisp {
public:
    CCircleDet(const CFltImg* image, const CCircle<double>& circle, const SColor& colour);
    CCircleDet(const CCircleDet& s) = default;
    CCircleDet& operator=(const CCircleDet& s) = default;

    void Detect(CRect<double>* redraw);
    void GetDisplayPara(bool* showPoints, bool* showLines) const;
    void SetDisplayPara(bool showPoints, bool showLines);
    void GetDetectionPara(int* scanLength, int* gap, float* threshold) const;
    void SetDetectionPara(int scanLength, int gap, float threshold);
    const CGroupDisp& Results() const { return m_Results; }

    CShape* Clone() const override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) override;
    bool WriteEPS(std::ofstream& out) override;
    bool WriteSHP(std::ofstream& out) override;
    void WriteSVG(std::ofstream& out) override;
    void OnKeyDown(CRect<double>* redraw) override;
    void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw) override;

    // Fit an ellipse instead of a circle from the next detection on.
    bool m_bEllipse = false;

protected:
    bool IsImageBound() const override { return true; }

private:
    const CFltImg* m_pImage = nullptr;
    CGroupDisp m_Results;
    bool m_bShowPoints = true;
    bool m_bShowLines = true;
    int m_nScanLength = 7;
    int m_nGap = 20;
    float m_fThreshold = 50;
};

}  // namespace QOR
