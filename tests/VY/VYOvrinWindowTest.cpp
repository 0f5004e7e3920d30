// The instrument menu in windows: phase to deformation on the window's image and over its batch
// into a folder, and fringe projection of a four-frame batch into a "Phase" window that goes on
// to the polynomial fit.
#include <cmath>
#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "ShellFixture.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

namespace {

const double kOvrinWinPi = std::acos(-1.0);

wxString OvrinWinSave(const QOR::Test::TempFolder& dir, const std::string& name, QOR::CFltImg& img)
{
    EXPECT_TRUE(img.Save(dir.WPath(name).c_str()));
    return wxString(dir.Path(name).wstring());
}

// Presses OK of the phase-shifting dialog once its modal loop runs.
void OvrinWinAnswerPS(CVYFrame* frame)
{
    frame->CallAfter([]() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<Dlg_PS*>(w)) {
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(ok);
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
                return;
            }
    });
}

}  // namespace

class VYOvrinWindow : public CShellTest {
protected:
    // The text prompts and folder choosers of the commands take the fixture's answers.
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString& message, const wxString&, const wxString&) {
            m_Prompts.push_back(message);
            return Next(&m_TextAnswers);
        };
        prompts.folder = [this](const wxString&) { return Next(&m_DirAnswers); };
        m_OldPrompts = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        CloseAll();
        SetVYPromptHandlers(m_OldPrompts);
        CShellTest::TearDown();
    }
    static wxString Next(std::deque<wxString>* answers)
    {
        if (answers->empty())
            return wxString();
        const wxString answer = answers->front();
        answers->pop_front();
        return answer;
    }
    SVYPromptHandlers m_OldPrompts;
};

TEST_F(VYOvrinWindow, PhaseToDeformationAndFringeProjection)
{
    QOR::Test::TempFolder dir("wexlo-ovrin");
    QOR::Test::TempFolder out("wexlo-ovrin-out");

    // An empty window ignores the conversions without a word.
    CVYFrame* empty = VY().CreateFrame("empty", 0, 0, 0);
    const size_t prompts = m_Prompts.size(), boxes = m_Boxes.size();
    for (int id : {EVYCmd::OvrinPtoD1, EVYCmd::OvrinPtoD2, EVYCmd::OvrinPtoD3})
        MenuCommand(empty, id);
    EXPECT_EQ(m_Prompts.size(), prompts);
    EXPECT_EQ(m_Boxes.size(), boxes);

    // The image is scaled, then every batch entry into the chosen folder; the window keeps its
    // scaled image.
    CVYFrame* f = VY().CreateFrame("map", 0, 0, 0);
    QOR::CFltImg one(5, 4), three(5, 4);
    for (int i = 0; i < 20; ++i) {
        one.Data()[i] = 1.0f;
        three.Data()[i] = 3.0f;
    }
    f->m_ImgBatch.Add(OvrinWinSave(dir, "one.flt", one));
    f->m_ImgBatch.Add(OvrinWinSave(dir, "three.flt", three));
    f->m_ImgBatch.SetSel(0);
    f->UpdateDisp(true, 2);
    for (int i = 0; i < 20; ++i)
        f->m_FltImg.Data()[i] = 2.0f;
    f->m_FltImg.FloatDataChanged();
    m_TextAnswers = {"90"};
    m_DirAnswers = {wxString(out.path.wstring())};
    MenuCommand(f, EVYCmd::OvrinPtoD1);
    EXPECT_EQ(m_Prompts.back(), "Enter calibrated angle (degree).");
    EXPECT_EQ(f->m_FltImg.Data()[7], 2.0f * 42.335217f);
    QOR::CFltImg read;
    ASSERT_TRUE(read.Open(out.WPath("three.flt").c_str()));
    EXPECT_EQ(read.Data()[19], 3.0f * 42.335217f);
    ASSERT_TRUE(read.Open(out.WPath("one.flt").c_str()));
    EXPECT_EQ(read.Data()[0], 42.335217f);
    EXPECT_EQ(f->m_ImgBatch.GetSel(), 0);

    // Out of range: the message and nothing changed.
    m_TextAnswers = {"10 0"};
    MenuCommand(f, EVYCmd::OvrinPtoD3);
    EXPECT_EQ(m_Boxes.back().message, "Angle and shearing distance must be > 0.");
    EXPECT_EQ(m_Boxes.back().caption, "Phase to deformation gradient");
    EXPECT_EQ(f->m_FltImg.Data()[7], 2.0f * 42.335217f);

    // Fringe projection: an empty batch is refused; four fringe frames give the unwrapped
    // phase in a new "Phase" window, which then asks for the fit's polygon.
    CVYFrame* fringe = VY().CreateFrame("fringe", 0, 0, 0);
    MenuCommand(fringe, EVYCmd::OvrinFringeProjection);
    EXPECT_EQ(m_Boxes.back().message, "Please load source images into a batch.");
    const int w = 24, h = 16;
    auto phase = [](int x, int y) { return 0.5 * x + 0.01 * x * y; };  // beyond one turn: unwrapping matters
    for (int k = 0; k < 4; ++k) {
        QOR::CFltImg frame(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame.Data()[y * w + x] = float(120 + 80 * std::cos(phase(x, y) + k * kOvrinWinPi / 2));
        fringe->m_ImgBatch.Add(OvrinWinSave(dir, "fr" + std::to_string(k) + ".flt", frame));
    }
    fringe->m_ImgBatch.SetSel(0);
    fringe->UpdateDisp(true, 2);
    const int before = VY().GetFrameCount();
    OvrinWinAnswerPS(fringe);
    MenuCommand(fringe, EVYCmd::OvrinFringeProjection);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), before + 1);
    CVYFrame* result = VY().GetFramePtr(before);
    EXPECT_EQ(result->GetTitle(), "Phase");
    ASSERT_EQ(result->GetImageSize(), QOR::CSize2D<int>(w, h));
    // Unwrapped: the phase up to one constant, and no jumps of a turn.
    const double offset = result->m_FltImg.Data()[0] - phase(0, 0);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::fabs(result->m_FltImg.Data()[y * w + x] - phase(x, y) - offset));
    EXPECT_LT(worst, 1e-3);
    EXPECT_NEAR(std::remainder(offset, 2 * kOvrinWinPi), 0.0, 1e-3);
    EXPECT_TRUE(result->m_Input.IsPending());
    EXPECT_EQ(result->m_Input.Command(), EVYCmd::ToolFitPolynomialBasedOnPoints);

    // Subtract phase maps over the same batch shifted a second time: one difference, in the
    // chosen folder, and the window on the batch's last entry.
    for (int k = 0; k < 4; ++k) {
        QOR::CFltImg frame(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame.Data()[y * w + x] = float(120 + 80 * std::cos(phase(x, y) + 0.5 + k * kOvrinWinPi / 2));
        fringe->m_ImgBatch.Add(OvrinWinSave(dir, "sh" + std::to_string(k) + ".flt", frame));
    }
    QOR::Test::TempFolder series("wexlo-ovrin-series");
    m_DirAnswers = {wxString(series.path.wstring())};
    MenuCommand(fringe, EVYCmd::OvrinSubtractPhaseMaps);
    ASSERT_TRUE(read.Open(series.WPath("UWP_1.flt").c_str()));
    EXPECT_NEAR(read.Data()[5 * w + 5], 0.5 * 42.335217, 0.05);
    EXPECT_EQ(fringe->m_ImgBatch.GetSel(), 7);

    // Visual hull: a step of 0.001 degree is refused; the disc's projection has one row per
    // angle and its note; carving needs a calibrated camera.
    CVYFrame* disc = VY().CreateFrame("disc", 0, 0, 0);
    QOR::CFltImg img(21, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            img.Data()[y * 21 + x] = std::hypot(x - 10, y - 10) <= 6 ? 255.0f : 0.0f;
    disc->m_FltImg.Swap(img);
    disc->UpdateDisp(true, 1);
    const int frames = VY().GetFrameCount();
    m_TextAnswers = {"127 1 0.001"};
    MenuCommand(disc, EVYCmd::MetroVHFP);
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(VY().GetFrameCount(), frames);
    m_TextAnswers = {"127 1 4"};
    MenuCommand(disc, EVYCmd::MetroVHFP);
    ASSERT_EQ(VY().GetFrameCount(), frames + 1);
    CVYFrame* proj = VY().GetFramePtr(frames);
    EXPECT_EQ(proj->GetTitle(), "Projection");
    EXPECT_EQ(proj->GetImageSize(), QOR::CSize2D<int>(21, 45));
    EXPECT_EQ(proj->m_DispMgr.GetCount(), 1);
    m_TextAnswers = {"127 1 0"};
    MenuCommand(proj, EVYCmd::MetroVHBP);
    ASSERT_EQ(VY().GetFrameCount(), frames + 2);
    CVYFrame* back = VY().GetFramePtr(frames + 1);
    EXPECT_EQ(back->GetTitle(), "Back projection");
    EXPECT_EQ(back->m_FltImg.Data()[10 * 21 + 10], 255.0f);
    EXPECT_EQ(back->m_FltImg.Data()[0], 0.0f);
    disc->m_ImgBatch.Add(dir.Path("one.flt").string());
    MenuCommand(disc, EVYCmd::MetroVHProjBP);
    EXPECT_EQ(m_Boxes.back().message, "Camera calibration required.");
    EXPECT_EQ(VY().GetFrameCount(), frames + 2);
}
