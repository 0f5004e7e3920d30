// The threshold, transform and 3D filter, geometry and report commands in windows, run through
// the window's command table with answered prompts: the windows they open, their texts and
// boxes, the NEB hand-over and the in-place spectrum masks.
#include <cmath>
#include <deque>

#include <gtest/gtest.h>

#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Shape/MeasureTool.h"
#include "ShellFixture.h"
#include "VY/Dlg_Thre.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

using QOR::CPt2D;
using QOR::CRect;

class VYTool3Window : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString&, const wxString&, const wxString&) {
            if (m_Texts.empty())
                return wxString();
            const wxString answer = m_Texts.front();
            m_Texts.pop_front();
            return answer;
        };
        prompts.file = [](const wxString&, const wxString&, const wxString&, long) { return wxString(); };
        prompts.number = [this](const wxString&, const wxString&, const wxString&, long, long, long) { return m_Number; };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    CVYFrame* Newest() { return VY().GetFramePtr(VY().GetFrameCount() - 1); }
    // Runs a command; the newest window when the command opened one, else null.
    CVYFrame* Run(CVYFrame* from, int id, std::initializer_list<CVYFrame*> picks = {})
    {
        const int before = VY().GetFrameCount();
        MenuCommand(from, id);
        for (CVYFrame* f : picks)
            VY().SelectFrame(f);
        Pump();
        return VY().GetFrameCount() > before ? Newest() : nullptr;
    }
    // Clicks picture point a (a point input) or a and b (a rectangle) for a two-pass command.
    void Draw(CVYFrame* frame, int id, const CPt2D<double>& a, const CPt2D<double>* b,
              std::initializer_list<CVYFrame*> picks = {})
    {
        MenuCommand(frame, id);
        CVYView* view = frame->m_pView;
        const CRect<int> rc = view->m_View.rcImage;
        const float s = view->m_View.fScale;
        auto at = [&](const CPt2D<double>& p) {
            return wxPoint(rc.left + int(p.x * s + 0.5), rc.top + int(p.y * s + 0.5));
        };
        MouseMove(view, at(a));
        Click(view, at(a));
        if (b) {
            MouseMove(view, at(*b));
            Click(view, at(*b));
        }
        Pump();
        for (CVYFrame* f : picks)
            VY().SelectFrame(f);
        Pump();
    }
    bool Shown(const wxString& text) const
    {
        for (const SShownBox& box : m_Boxes)
            if (box.message == text)
                return true;
        return false;
    }
    static wxString LastText(CVYFrame* f)
    {
        wxString text;
        for (int i = 0; i < f->m_DispMgr.GetCount(); ++i)
            f->m_DispMgr.GetText(i, &text);
        return text;
    }
    static float Px(CVYFrame* f, int i) { return f->m_FltImg.Data()[i]; }

    std::deque<wxString> m_Texts;
    long m_Number = -1;
    SVYPromptHandlers m_Old;
};

TEST_F(VYTool3Window, ThresholdsAndTransforms)
{
    const int w = 8, h = 4;
    CVYFrame* src = VY().CreateFrame("src", w, h, 0);
    for (int i = 0; i < w * h; ++i)
        src->m_FltImg.Data()[i] = float(i % w < 3 ? 10 : 200);
    src->m_FltImg.Data()[0] = 255;
    src->m_FltImg.FloatDataChanged();
    src->UpdateDisp(true, 1);

    // Between: a reversed band is refused; the default band keeps both edges.
    m_Texts = {"10 5"};
    EXPECT_EQ(Run(src, EVYCmd::ToolThreBetween), nullptr);
    EXPECT_TRUE(Shown(src->m_pVYApp->m_Text[16]));
    m_Texts = {"0 255"};
    CVYFrame* band = Run(src, EVYCmd::ToolThreBetween);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetTitle(), src->GetTitle());
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(Px(band, i), 255.0f);

    // Two-peak: only 0 and 255, the level as its text.
    CVYFrame* two = Run(src, EVYCmd::ToolThreAutoTwoPeakMethod);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Px(two, 1), 0.0f);
    EXPECT_EQ(Px(two, 5), 255.0f);
    EXPECT_TRUE(LastText(two).StartsWith("Threshold: "));

    // Manual opens one dialog however often it is chosen.
    Run(src, EVYCmd::ToolThreManual);
    Dlg_Thre* dialog = src->m_pDlgThre;
    ASSERT_NE(dialog, nullptr);
    Run(src, EVYCmd::ToolThreManual);
    EXPECT_EQ(src->m_pDlgThre, dialog);

    // Halftone line: a gap below 1 is refused, an empty answer opens nothing; the dot asks nothing.
    m_Boxes.clear();
    m_Texts = {"0 5 0 0"};
    EXPECT_EQ(Run(src, EVYCmd::ToolThreHalftoneLine), nullptr);
    EXPECT_TRUE(Shown(src->m_pVYApp->m_Text[16]));
    EXPECT_EQ(Run(src, EVYCmd::ToolThreHalftoneLine), nullptr);
    CVYFrame* dot = Run(src, EVYCmd::ToolThreHalftoneDot);
    ASSERT_NE(dot, nullptr);
    for (int i = 0; i < w * h; ++i)
        ASSERT_TRUE(Px(dot, i) == 10.0f || Px(dot, i) == 255.0f) << Px(dot, i);

    // FFT of a constant: one peak of c sqrt(w h) at the centre, the time on the power window.
    CVYFrame* flat = VY().CreateFrame("flat", w, h, 0);
    for (int i = 0; i < w * h; ++i)
        flat->m_FltImg.Data()[i] = 3;
    flat->m_FltImg.FloatDataChanged();
    const int before = VY().GetFrameCount();
    Run(flat, EVYCmd::ToolTransformFFT);
    ASSERT_EQ(VY().GetFrameCount(), before + 3);
    CVYFrame* re = VY().GetFramePtr(before);
    CVYFrame* im = VY().GetFramePtr(before + 1);
    CVYFrame* power = VY().GetFramePtr(before + 2);
    EXPECT_EQ(re->GetTitle().BeforeFirst(' '), "FFT_real");
    for (int i = 0; i < w * h; ++i)
        ASSERT_NEAR(Px(re, i), i == (h / 2) * w + w / 2 ? 3 * std::sqrt(float(w * h)) : 0.0f, 1e-4) << i;
    EXPECT_TRUE(LastText(power).StartsWith("Time: "));

    // The inverse of the picked real and imaginary windows gives the constant back.
    const int beforeInverse = VY().GetFrameCount();
    Run(flat, EVYCmd::ToolTransformIFFT, {re, im});
    ASSERT_EQ(VY().GetFrameCount(), beforeInverse + 3);
    CVYFrame* back = VY().GetFramePtr(beforeInverse);
    for (int i = 0; i < w * h; ++i)
        ASSERT_NEAR(Px(back, i), 3.0f, 1e-5);
    EXPECT_TRUE(LastText(VY().GetFramePtr(beforeInverse + 2)).StartsWith("Time: "));

    // Block window over the whole spectrum clears the three windows; the drawn rectangle stays.
    const CPt2D<double> corner(w, h);
    Draw(power, EVYCmd::ToolTransformWindowBlockWindow, CPt2D<double>(0, 0), &corner, {re, im});
    for (CVYFrame* f : {re, im, power})
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(Px(f, i), 0.0f);
    EXPECT_GT(power->m_DispMgr.GetCount(), 1);
}

TEST_F(VYTool3Window, VolumeFilterGeometryAndReport)
{
    const int w = 12, h = 10, d = 8;
    CVYFrame* v = VY().CreateFrame("vol", w, h, d);
    // Two separate blocks of 200.
    for (int z = 1; z < 4; ++z)
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 4; ++x) {
                v->m_Img3D[x + w * (y + h * z)] = 200;
                v->m_Img3D[(x + 6) + w * ((y + 5) + h * (z + 3))] = 200;
            }
    v->m_Img3D.SetXSpacing(2);
    v->UpdateDisp(true, 3);

    // Mean keeps the spacing and times itself; its title is the window's plus the label.
    m_Number = 3;
    CVYFrame* mean = Run(v, EVYCmd::ThreeDFilterMean);
    ASSERT_NE(mean, nullptr);
    EXPECT_DOUBLE_EQ(mean->m_Img3D.XSpacing(), 2);
    EXPECT_TRUE(LastText(mean).StartsWith("Time: "));

    // Labeling counts both blocks, shows them on the high-contrast table.
    m_Texts = {"127 0"};
    CVYFrame* labels = Run(v, EVYCmd::ThreeDGeomLabeling);
    ASSERT_NE(labels, nullptr);
    EXPECT_TRUE(LastText(labels).EndsWith(", 2 objects")) << LastText(labels);
    EXPECT_EQ(labels->m_FltImg.GetColorTable(), 13);
    EXPECT_EQ(labels->m_Img3D[2 + w * (2 + h * 2)], 1);
    EXPECT_EQ(labels->m_Img3D[8 + w * (7 + h * 5)], 2);

    // Watershed and distance map open their windows.
    m_Texts = {"127 5"};
    CVYFrame* basins = Run(v, EVYCmd::ThreeDGeomWatershed);
    ASSERT_NE(basins, nullptr);
    EXPECT_TRUE(LastText(basins).EndsWith(", 2 objects")) << LastText(basins);
    m_Texts = {"127"};
    CVYFrame* dist = Run(v, EVYCmd::ThreeDGeomDistance);
    ASSERT_NE(dist, nullptr);
    EXPECT_EQ(dist->GetTitle().BeforeFirst(' '), "Distance");

    // Pixel spacing: fields not above 0 read as 1.
    m_Texts = {"0 0.7 -2"};
    Run(v, EVYCmd::ThreeDReportPixSpa);
    EXPECT_DOUBLE_EQ(v->m_Img3D.XSpacing(), 1);
    EXPECT_DOUBLE_EQ(v->m_Img3D.YSpacing(), 0.7);
    EXPECT_DOUBLE_EQ(v->m_Img3D.ZSpacing(), 1);

    // Iso-contour without a plane says so; with the X-Y planes it goes to NEB, as the surface does
    // after clearing the window's shapes.
    m_Boxes.clear();
    m_Texts = {"127"};
    Run(v, EVYCmd::ThreeDReportContour);
    EXPECT_TRUE(Shown("No contour found."));
    const int nebWindows = Neb().GetFrameCount();
    m_Texts = {"127 1 0 0"};
    Run(v, EVYCmd::ThreeDReportContour);
    EXPECT_EQ(Neb().GetFrameCount(), nebWindows + 1);
    v->m_DispMgr.AddText("old");
    m_Texts = {"128 1 0"};
    Run(v, EVYCmd::ThreeDReportIsoSurf);
    ASSERT_EQ(v->m_DispMgr.GetCount(), 1);
    EXPECT_TRUE(LastText(v).EndsWith(" triangles")) << LastText(v);
    EXPECT_FALSE(LastText(v).EndsWith(" 0 triangles"));

    // Volume of the whole window sends 8 x 8 x 8 voxels with the scaled spacing.
    m_Texts = {"0 7"};
    const CPt2D<double> far(w, h);
    Draw(v, EVYCmd::ThreeDReportVolume, CPt2D<double>(0, 0), &far);
    const QOR::CNebFile& figures = Neb().m_lpFrame.back()->m_NebFile;
    ASSERT_GE(figures.NebCount(), 1);
    EXPECT_EQ(figures.GetHeader(0).nNebType, QOR::NebVolume);
    EXPECT_EQ(figures.GetHeader(0).nXCount, 3);
    EXPECT_EQ(figures.GetHeader(0).nZCount, 8 * 8 * 8);

    // Filling from a clicked point on the current slice fills the block it hits.
    v->m_nSlice = 2;
    v->UpdateDisp(false, 3);
    m_Texts = {"90 0.5 0"};
    const int before = VY().GetFrameCount();
    Draw(v, EVYCmd::ThreeDGeomFilling, CPt2D<double>(2, 2), nullptr);
    ASSERT_EQ(VY().GetFrameCount(), before + 1);
    CVYFrame* filled = Newest();
    EXPECT_EQ(filled->m_Img3D[2 + w * (2 + h * 2)], 200) << "the seed on a wall fills nothing";
    m_Texts = {"90 0.5 0"};
    Draw(v, EVYCmd::ThreeDGeomFilling, CPt2D<double>(8, 2), nullptr);
    filled = Newest();
    EXPECT_EQ(filled->m_Img3D[8 + w * (2 + h * 2)], 90);
    EXPECT_EQ(filled->m_Img3D[2 + w * (2 + h * 2)], 200);
}

TEST_F(VYTool3Window, ReportCommands)
{
    const int w = 21, h = 21;
    CVYFrame* cone = VY().CreateFrame("cone", w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cone->m_FltImg.Data()[y * w + x] = 200.0f - 10.0f * float(std::hypot(x - 10.0, y - 10.0));
    cone->m_FltImg.FloatDataChanged();
    cone->UpdateDisp(true, 1);
    CVYFrame* flat = VY().CreateFrame("flat", 4, 3, 0);
    for (int i = 0; i < 12; ++i)
        flat->m_FltImg.Data()[i] = 7;
    flat->m_FltImg.FloatDataChanged();

    // Statistics of all reaches every window with an image.
    Run(cone, EVYCmd::ToolReportStatAll);
    Pump();
    EXPECT_TRUE(LastText(flat).StartsWith("W * H = 4 * 3\nRange = [7, 7]")) << LastText(flat);
    EXPECT_TRUE(LastText(cone).StartsWith("W * H = 21 * 21")) << LastText(cone);

    // Pixel value outside the image is refused.
    m_Boxes.clear();
    m_Texts = {"4 3"};
    Run(flat, EVYCmd::ToolReportPixVal);
    EXPECT_TRUE(Shown(flat->m_pVYApp->m_Text[16]));

    // Isohypse clears the overlay and draws the ring as red lines.
    m_Texts = {"127"};
    Run(cone, EVYCmd::ToolReportIsohypse);
    EXPECT_GT(cone->m_DispMgr.GetCount(), 8);
    wxString text;
    EXPECT_FALSE(cone->m_DispMgr.GetText(0, &text));

    // Projection X goes to a NEB window; the rectangle stays.
    const int nebWindows = Neb().GetFrameCount();
    const int shapes = cone->m_DispMgr.GetCount();
    const CPt2D<double> corner(12, 6);
    Draw(cone, EVYCmd::ToolReportProjProjectionX, CPt2D<double>(2, 3), &corner);
    EXPECT_EQ(Neb().GetFrameCount(), nebWindows + 1);
    EXPECT_EQ(cone->m_DispMgr.GetCount(), shapes + 1);
    const QOR::CNebFile& figures = Neb().m_lpFrame.back()->m_NebFile;
    ASSERT_GE(figures.NebCount(), 1);
    EXPECT_EQ(figures.GetHeader(0).nNebType, QOR::NebCurve);
    // One mean per row of the rectangle as it was drawn.
    CRect<int> drawn;
    ASSERT_TRUE(cone->m_DispMgr.GetRect(cone->m_DispMgr.GetCount() - 1, &drawn));
    EXPECT_EQ(figures.GetHeader(0).nYCount, drawn.Height());
    EXPECT_EQ(figures.GetHeader(0).nXCount, 0);

    // Gradient map of the cone with distance 9: a 2 x 2 grid of vectors in the same receiver.
    m_Number = 9;
    Run(cone, EVYCmd::ToolReportGMap);
    ASSERT_GE(figures.NebCount(), 1);
    EXPECT_EQ(figures.GetHeader(0).nNebType, QOR::NebVectorMap2D);
    EXPECT_EQ(figures.GetHeader(0).nXCount, 4);
    EXPECT_EQ(figures.GetHeader(0).nZCount, 2);

    // Min path leaves the source alone, opens the cost window and draws its polyline.
    const float before = cone->m_FltImg.Data()[0];
    CVYFrame* cost = Run(cone, EVYCmd::ToolReportMinPath);
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cone->m_FltImg.Data()[0], before);
    EXPECT_TRUE(LastText(cost).StartsWith("Time: "));
    EXPECT_EQ(cone->m_DispMgr.GetCount(), shapes + 2);
}
