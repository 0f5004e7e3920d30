// Calibration and depth to 3D in windows: a camera calibrated from two rendered target views
// (MetroCV2VCali) serves the one-view depth command (MetroDTo3D1V), whose surface arrives in the NEB window; the
// two-view form (MetroDTo3D2V) opens its "Surface" and "Quality" windows; the detection commands mark
// their grids on rendered disc and square targets; the batch calibrations refuse empty batches
// and calibrate one camera (MetroCVMVCali) or two (MetroCVMV2CamCali) from batches of target views.
#include <cmath>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Metro/VYMetroRender.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "ShellFixture.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYMetro3DLogic.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

using VYMetroTest::SRenderCamera;

namespace {

constexpr int kM3DW = 400, kM3DH = 300;

SRenderCamera M3DCamera(double pitch, double yaw)
{
    const double target[3] = {16.5, 10.5, 0};
    return SRenderCamera::Looking(target, 75, pitch, yaw, 520, 205, 148);
}

CVYFrame* M3DWindow(CVYApp& vy, const std::vector<float>& px)
{
    CVYFrame* f = vy.CreateFrame("", kM3DW, kM3DH, 0);
    std::copy(px.begin(), px.end(), f->m_FltImg.Data());
    f->m_FltImg.FloatDataChanged();
    f->UpdateDisp(true, 1);
    return f;
}

QOR::CPt2D<double> M3DProject(const double* P, double X, double Y, double Z)
{
    const double d = P[8] * X + P[9] * Y + P[10] * Z + P[11];
    return {(P[0] * X + P[1] * Y + P[2] * Z + P[3]) / d, (P[4] * X + P[5] * Y + P[6] * Z + P[7]) / d};
}

}  // namespace

class VYMetro3DWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        VY().m_CamInfo1 = QOR::SCameraInfo();
        VY().m_CamInfo2 = QOR::SCameraInfo();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString&, const wxString&, const wxString& value) {
            m_Defaults.push_back(value);
            if (m_Texts.empty())
                return wxString();
            const wxString answer = m_Texts.front();
            m_Texts.pop_front();
            return answer;
        };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        VY().m_CamInfo1 = QOR::SCameraInfo();
        VY().m_CamInfo2 = QOR::SCameraInfo();
        CShellTest::TearDown();
    }
    void Run(CVYFrame* from, int id, std::initializer_list<CVYFrame*> picks = {})
    {
        MenuCommand(from, id);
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
    // Clicks the picture points a and b of a rectangle input.
    void DrawRect(CVYFrame* frame, const QOR::CPt2D<double>& a, const QOR::CPt2D<double>& b)
    {
        CVYView* view = frame->m_pView;
        const QOR::CRect<int> rc = view->m_View.rcImage;
        const float s = view->m_View.fScale;
        auto at = [&](const QOR::CPt2D<double>& p) {
            return wxPoint(rc.left + int(p.x * s + 0.5), rc.top + int(p.y * s + 0.5));
        };
        MouseMove(view, at(a));
        Click(view, at(a));
        MouseMove(view, at(b));
        Click(view, at(b));
        Pump();
    }
    CNEBFrame* Receiver()
    {
        for (int i = 0; i < Neb().GetFrameCount(); ++i)
            if (Neb().IsRecFrame(Neb().GetFramePtr(i)))
                return Neb().GetFramePtr(i);
        return nullptr;
    }

    std::deque<wxString> m_Texts;
    std::vector<wxString> m_Defaults;
    SVYPromptHandlers m_Old;
};

TEST_F(VYMetro3DWindow, CalibrateFromTargetViewsThenDepthSurfaceInNeb)
{
    const SRenderCamera cam = M3DCamera(0.12, -0.1);
    double P[12];
    cam.Matrix(P);
    CVYFrame* view1 = M3DWindow(VY(), VYMetroTest::RenderSquareTarget(cam, kM3DW, kM3DH, 6, 4, 3, 0));
    CVYFrame* view2 = M3DWindow(VY(), VYMetroTest::RenderSquareTarget(cam, kM3DW, kM3DH, 6, 4, 3, 19.7));
    CVYFrame* depth = M3DWindow(VY(), std::vector<float>(size_t(kM3DW) * kM3DH, 0.0f));

    // Without calibration the depth commands refuse.
    Run(depth, EVYCmd::MetroDTo3D1V);
    EXPECT_TRUE(Shown("Camera calibration required."));
    Run(depth, EVYCmd::MetroDTo3D2V);
    EXPECT_TRUE(Shown("Two-camera calibration required."));

    // Two-view calibration of camera 1 with the default answer: every corner marked.
    m_Texts = {"50 3 0 19.7"};
    Run(view1, EVYCmd::MetroCV2VCali, {view1, view2});
    ASSERT_FALSE(m_Defaults.empty());
    EXPECT_EQ(m_Defaults.back(), "50 3 0 19.7");
    EXPECT_FALSE(Shown("Failed to detect a square grid."));
    EXPECT_FALSE(Shown("Failed to calibrate the camera."));
    ASSERT_TRUE(VYCameraCalibrated(VY().m_CamInfo1.dCamMat));
    EXPECT_FALSE(VYCameraCalibrated(VY().m_CamInfo2.dCamMat));
    EXPECT_EQ(view1->m_DispMgr.GetCount(), 96);
    EXPECT_EQ(view2->m_DispMgr.GetCount(), 96);

    // The stereo command needs record 2 as well.
    Run(view1, EVYCmd::MetroCVStereo);
    EXPECT_TRUE(Shown("Two-camera calibration required."));

    // Square detection showing only the refined corners; circle detection on a blank picture.
    m_Texts = {"50 1 1 0 0 0"};
    Run(view2, EVYCmd::MetroCVBlackSquare);
    EXPECT_EQ(view2->m_DispMgr.GetCount(), 96);
    m_Texts = {"50"};
    Run(depth, EVYCmd::MetroCVBlackCircle);
    EXPECT_TRUE(Shown("Failed to detect a circle grid."));
    EXPECT_EQ(depth->m_DispMgr.GetCount(), 0);
    // A rendered 5 x 4 disc target: a white point on every centre, row by row.
    CVYFrame* discs = M3DWindow(VY(), VYMetroTest::RenderCircleTarget(cam, kM3DW, kM3DH, 5, 4, 8, 2));
    m_Texts = {"50"};
    Run(discs, EVYCmd::MetroCVBlackCircle);
    ASSERT_EQ(discs->m_DispMgr.GetCount(), 20);
    for (int i = 0; i < 20; ++i) {
        QOR::CPt2D<double> p;
        ASSERT_TRUE(discs->m_DispMgr.GetPoint(i, &p));
        const QOR::CPt2D<double> want = M3DProject(P, 8 * (i % 5), 8 * (i / 5), 0);
        EXPECT_NEAR(p.x, want.x, 0.5) << i;
        EXPECT_NEAR(p.y, want.y, 0.5) << i;
    }

    // A view without a target ends the command: the calibrated record stays.
    const QOR::SCameraInfo kept = VY().m_CamInfo1;
    m_Texts = {"50 3 0 19.7"};
    Run(view1, EVYCmd::MetroCV2VCali, {view1, depth});
    EXPECT_TRUE(Shown("Failed to detect a square grid."));
    EXPECT_EQ(VY().m_CamInfo1.dCamMat[11], kept.dCamMat[11]);

    // One-view depth to 3D over a drawn rectangle: the plane Z = 0 reaches the NEB receiver.
    MenuCommand(depth, EVYCmd::MetroDTo3D1V);
    DrawRect(depth, {150, 100}, {170, 115});
    CNEBFrame* receiver = Receiver();
    ASSERT_NE(receiver, nullptr);
    ASSERT_EQ(receiver->m_NebFile.NebCount(), 1);
    const QOR::SNebHeader& head = receiver->m_NebFile.GetHeader(0);
    EXPECT_EQ(head.nNebType, int(QOR::NebBasicShape));
    EXPECT_TRUE(receiver->m_NebFile.GetSharedInfo().bFixedAspect);
    ASSERT_GT(head.nXCount, 0);
    ASSERT_EQ(head.nXCount % 6, 0);
    const float* v = reinterpret_cast<const float*>(receiver->m_NebFile.XPtr(0));
    for (int i = 0; i < head.nXCount; i += 3) {
        ASSERT_EQ(v[i + 1], 0.0f);  // the height, second
        // Seen by the true camera, every vertex lies in the drawn rectangle.
        const QOR::CPt2D<double> p = M3DProject(P, v[i], v[i + 2], 0);
        ASSERT_GT(p.x, 148.0);
        ASSERT_LT(p.x, 172.0);
        ASSERT_GT(p.y, 98.0);
        ASSERT_LT(p.y, 117.0);
    }

    // Two views: with camera 2 known, the merge opens "Surface" and "Quality" of the asked size
    // and sends quads of the plane.
    const SRenderCamera cam2 = M3DCamera(-0.1, 0.12);
    VY().m_CamInfo2 = cam2.Info();
    CVYFrame* depth2 = M3DWindow(VY(), std::vector<float>(size_t(kM3DW) * kM3DH, 0.0f));
    CVYFrame* quality1 = M3DWindow(VY(), std::vector<float>(size_t(kM3DW) * kM3DH, 100.0f));
    CVYFrame* quality2 = M3DWindow(VY(), std::vector<float>(size_t(kM3DW) * kM3DH, 100.0f));
    const int before = VY().GetFrameCount();
    m_Texts = {"40 30 30"};
    Run(depth, EVYCmd::MetroDTo3D2V, {depth, quality1, depth2, quality2});
    EXPECT_EQ(m_Defaults.back(), "400 300 30");
    ASSERT_EQ(VY().GetFrameCount(), before + 2);
    CVYFrame* surface = VY().GetFramePtr(before);
    CVYFrame* quality = VY().GetFramePtr(before + 1);
    EXPECT_EQ(surface->GetTitle(), "Surface");
    EXPECT_EQ(quality->GetTitle(), "Quality");
    EXPECT_EQ(surface->m_FltImg.Width(), 40);
    EXPECT_EQ(quality->m_FltImg.Height(), 30);
    const QOR::SNebHeader& quads = receiver->m_NebFile.GetHeader(receiver->m_NebFile.NebCount() - 1);
    EXPECT_EQ(quads.nNebType, int(QOR::NebBasicShape));
    ASSERT_GT(quads.nXCount, 0);
    EXPECT_EQ(quads.nXCount % 12, 0);

    // A grid of width 0 is wrong.
    m_Texts = {"0 30 30"};
    Run(depth, EVYCmd::MetroDTo3D2V, {depth, quality1, depth2, quality2});
    EXPECT_TRUE(Shown(VY().m_Text[16]));
    EXPECT_EQ(VY().GetFrameCount(), before + 2);
}

TEST_F(VYMetro3DWindow, BatchCalibrationRefusesEmptyBatchesAndCalibratesFromViews)
{
    CVYFrame* frame = VY().CreateFrame("", kM3DW, kM3DH, 0);
    CVYFrame* other = VY().CreateFrame("", kM3DW, kM3DH, 0);
    Run(frame, EVYCmd::MetroCVMVCali);
    EXPECT_TRUE(Shown("Please load source images into a batch."));
    m_Boxes.clear();
    Run(frame, EVYCmd::MetroCVMV2CamCali);
    EXPECT_TRUE(Shown("Please load source images into a batch."));
    EXPECT_TRUE(m_Defaults.empty());

    QOR::Test::TempFolder dir("wexlo-m3d");
    const double poses[4][2] = {{0.25, 0}, {-0.25, 0.05}, {0, 0.28}, {0.05, -0.28}};
    for (int v = 0; v < 4; ++v) {
        QOR::CFltImg img(kM3DW, kM3DH);
        const std::vector<float> px =
            VYMetroTest::RenderSquareTarget(M3DCamera(poses[v][0], poses[v][1]), kM3DW, kM3DH, 6, 4, 3, 0);
        std::copy(px.begin(), px.end(), img.Data());
        const std::string name = "view" + std::to_string(v) + ".flt";
        ASSERT_TRUE(img.Save(dir.WPath(name).c_str()));
        frame->m_ImgBatch.Add(wxString(dir.Path(name).wstring()));
    }
    // An operand window with an empty batch is refused before the prompt.
    m_Boxes.clear();
    Run(frame, EVYCmd::MetroCVMV2CamCali, {frame, other});
    EXPECT_TRUE(Shown("Please load source images into a batch."));
    EXPECT_TRUE(m_Defaults.empty());

    // The fourth view sets the world frame; the window shows the last view with its marks.
    m_Texts = {"50 3 4"};
    Run(frame, EVYCmd::MetroCVMVCali);
    EXPECT_FALSE(Shown("Failed to calibrate the camera."));
    ASSERT_TRUE(VYCameraCalibrated(VY().m_CamInfo1.dCamMat));
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 3);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 96);
    double P[12];
    M3DCamera(poses[3][0], poses[3][1]).Matrix(P);
    const QOR::CPt2D<double> want = M3DProject(P, 18, 9, 0);
    const QOR::CPt2D<double> got = M3DProject(VY().m_CamInfo1.dCamMat, 18, 9, 0);
    EXPECT_NEAR(got.x, want.x, 1.0);
    EXPECT_NEAR(got.y, want.y, 1.0);

    // Two cameras: camera 2's views of the same target placements in the second window's batch.
    const double poses2[4][2] = {{0.25, 0.12}, {-0.25, 0.17}, {0, 0.16}, {0.05, -0.16}};
    std::vector<wxString> second;
    for (int v = 0; v < 4; ++v) {
        QOR::CFltImg img(kM3DW, kM3DH);
        const std::vector<float> px =
            VYMetroTest::RenderSquareTarget(M3DCamera(poses2[v][0], poses2[v][1]), kM3DW, kM3DH, 6, 4, 3, 0);
        std::copy(px.begin(), px.end(), img.Data());
        const std::string name = "cam2_" + std::to_string(v) + ".flt";
        ASSERT_TRUE(img.Save(dir.WPath(name).c_str()));
        second.push_back(wxString(dir.Path(name).wstring()));
        other->m_ImgBatch.Add(second.back());
    }
    m_Texts = {"50 3 1"};
    testing::internal::CaptureStdout();
    Run(frame, EVYCmd::MetroCVMV2CamCali, {frame, other});
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Shown("Failed to calibrate the camera."));
    ASSERT_TRUE(VYCameraCalibrated(VY().m_CamInfo2.dCamMat));
    for (int e = 0; e < 4; ++e)
        EXPECT_NE(report.find("Frame " + std::to_string(e) + " error: mean "), std::string::npos) << e;
    EXPECT_NE(report.find("Extrinsic camera matrix:"), std::string::npos);
    // Record 2 is camera 2 in the first placement.
    M3DCamera(poses2[0][0], poses2[0][1]).Matrix(P);
    const QOR::CPt2D<double> want2 = M3DProject(P, 18, 9, 0);
    const QOR::CPt2D<double> got2 = M3DProject(VY().m_CamInfo2.dCamMat, 18, 9, 0);
    EXPECT_NEAR(got2.x, want2.x, 1.0);
    EXPECT_NEAR(got2.y, want2.y, 1.0);

    // A camera 2 view of another grid ends the command; both records stay.
    QOR::CFltImg odd(kM3DW, kM3DH);
    const std::vector<float> px =
        VYMetroTest::RenderSquareTarget(M3DCamera(poses2[2][0], poses2[2][1]), kM3DW, kM3DH, 5, 4, 3, 0);
    std::copy(px.begin(), px.end(), odd.Data());
    ASSERT_TRUE(odd.Save(dir.WPath("cam2_2.flt").c_str()));
    const QOR::SCameraInfo kept1 = VY().m_CamInfo1, kept2 = VY().m_CamInfo2;
    m_Boxes.clear();
    m_Texts = {"50 3 2"};
    Run(frame, EVYCmd::MetroCVMV2CamCali, {frame, other});
    EXPECT_EQ(other->m_ImgBatch.GetSel(), 2);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(VY().m_CamInfo1.dCamMat[i], kept1.dCamMat[i]);
        EXPECT_EQ(VY().m_CamInfo2.dCamMat[i], kept2.dCamMat[i]);
    }
}
