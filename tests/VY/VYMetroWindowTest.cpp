// The metrology commands in windows: phase shifting of a batch of fringe images into a new
// window, and the batch form writing one wrapped phase per group.
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "ShellFixture.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

namespace fs = std::filesystem;
using QOR::Test::TempFolder;

namespace {

const double kMetroWinPi = std::acos(-1.0);

double MetroWinPhase(int x, int y)
{
    return 0.4 * x + 0.1 * y * y / 6.0;
}

// Frame k of w x h fringes at a step of 90 degrees, saved as a float file.
wxString MetroWinFringe(const TempFolder& dir, const std::string& name, int w, int h, int k)
{
    QOR::CFltImg img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Data()[y * w + x] = static_cast<float>(120 + 80 * std::cos(MetroWinPhase(x, y) + k * kMetroWinPi / 2));
    EXPECT_TRUE(img.Save(dir.WPath(name).c_str()));
    return wxString(dir.Path(name).wstring());
}

double MetroWinError(const float* phase, int w, int h)
{
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::fabs(std::remainder(phase[y * w + x] - MetroWinPhase(x, y), 2 * kMetroWinPi)));
    return worst;
}

// Presses OK of the phase-shifting dialog once its modal loop runs, after fill.
void MetroWinAnswerPS(CVYFrame* frame, std::function<void(Dlg_PS*)> fill)
{
    frame->CallAfter([fill]() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<Dlg_PS*>(w)) {
                fill(dialog);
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

class VYMetroWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.folder = [this](const wxString&) {
            if (m_Folders.empty())
                return wxString();
            const wxString a = m_Folders.front();
            m_Folders.pop_front();
            return a;
        };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    std::deque<wxString> m_Folders;
    SVYPromptHandlers m_Old;
};

TEST_F(VYMetroWindow, PhaseShiftingOpensWrappedPhaseBackgroundAndModulation)
{
    TempFolder dir("wexlo-metro");
    const int w = 16, h = 12;
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    // An empty batch is refused before the dialog.
    const int before = VY().GetFrameCount();
    MenuCommand(frame, 6344);
    Pump();
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_TRUE(m_Boxes.back().message.StartsWith("Please load source images into a batch."));
    EXPECT_EQ(VY().GetFrameCount(), before);

    for (int k = 0; k < 4; ++k)
        frame->m_ImgBatch.Add(MetroWinFringe(dir, "f" + std::to_string(k) + ".flt", w, h, k));
    frame->m_ImgBatch.SetSel(2);
    frame->UpdateDisp(true, 2);
    MetroWinAnswerPS(frame, [](Dlg_PS* d) {
        EXPECT_EQ(d->m_pSteps->GetValue(), 4);
        EXPECT_TRUE(d->m_pKnown->GetValue());
        EXPECT_EQ(d->m_pAngle->GetValue(), "90");
        d->m_pBackgroundBox->SetValue(true);
    });
    MenuCommand(frame, 6344);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), before + 2);
    CVYFrame* phase = VY().GetFramePtr(before);
    CVYFrame* background = VY().GetFramePtr(before + 1);
    EXPECT_EQ(phase->GetTitle(), "Wrapped phase");
    EXPECT_EQ(background->GetTitle(), "Background");
    ASSERT_EQ(phase->m_FltImg.Width(), w);
    ASSERT_EQ(phase->m_FltImg.Height(), h);
    EXPECT_LT(MetroWinError(phase->m_FltImg.Data(), w, h), 1e-4);
    EXPECT_NEAR(background->m_FltImg.Data()[5], 120, 1e-3);
    ASSERT_GE(phase->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 2);

    // The wrapped phase unwraps row by row (6352) and quality-guided (6353) to the generated
    // phase up to a whole number of turns: one per row for the former, one overall for the latter.
    const int count = VY().GetFrameCount();
    MenuCommand(phase, 6352);
    MenuCommand(phase, 6353);
    MenuCommand(phase, 6351);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), count + 3);
    CVYFrame* ltor = VY().GetFramePtr(count);
    CVYFrame* guided = VY().GetFramePtr(count + 1);
    CVYFrame* wrapped = VY().GetFramePtr(count + 2);
    EXPECT_EQ(ltor->GetTitle(), "L-to-R unwrapping");
    EXPECT_EQ(guided->GetTitle(), "PGV-guided unwrapping");
    EXPECT_EQ(wrapped->GetTitle(), "Wrapped phase");
    ASSERT_EQ(guided->m_FltImg.Width(), w);
    const double turn = 2 * kMetroWinPi;
    const double offset = guided->m_FltImg.Data()[0] - MetroWinPhase(0, 0);
    EXPECT_NEAR(std::remainder(offset, turn), 0, 1e-4);
    for (int y = 0; y < h; ++y) {
        const double rowOffset = ltor->m_FltImg.Data()[y * w] - MetroWinPhase(0, y);
        for (int x = 0; x < w; ++x) {
            EXPECT_NEAR(ltor->m_FltImg.Data()[y * w + x] - MetroWinPhase(x, y), rowOffset, 1e-3) << x << " " << y;
            EXPECT_NEAR(guided->m_FltImg.Data()[y * w + x] - MetroWinPhase(x, y), offset, 1e-3) << x << " " << y;
            EXPECT_NEAR(wrapped->m_FltImg.Data()[y * w + x], phase->m_FltImg.Data()[y * w + x], 1e-5);
        }
    }
    ASSERT_GE(ltor->m_DispMgr.GetCount(), 1);  // the time text
}

TEST_F(VYMetroWindow, BatchPhaseShiftingWritesOnePhasePerGroup)
{
    TempFolder dir("wexlo-metro-b"), out("wexlo-metro-out");
    const int w = 10, h = 8;
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    for (int k = 0; k < 8; ++k)
        frame->m_ImgBatch.Add(MetroWinFringe(dir, "g" + std::to_string(k) + ".flt", w, h, k % 4));
    frame->m_ImgBatch.SetSel(5);
    frame->UpdateDisp(true, 2);
    MetroWinAnswerPS(frame, [](Dlg_PS* d) { d->m_pModulationBox->SetValue(true); });
    m_Answers.push_back(wxYES);
    m_Folders.push_back(wxString(out.path.wstring()));
    MenuCommand(frame, 6127);
    Pump();
    for (const char* name : {"WP_g0.flt", "WP_g4.flt", "MD_g0.flt", "MD_g4.flt"}) {
        QOR::CFltImg img;
        ASSERT_TRUE(img.Open(out.WPath(name).c_str())) << name;
        EXPECT_EQ(img.Width(), w);
        if (name[0] == 'W')
            EXPECT_LT(MetroWinError(img.Data(), w, h), 1e-4) << name;
        else
            EXPECT_NEAR(img.Data()[3], 80, 1e-3) << name;
    }
    EXPECT_FALSE(fs::exists(out.Path("BK_g0.flt")));
    EXPECT_FALSE(fs::exists(out.Path("WP_g1.flt")));
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 5);
}

TEST_F(VYMetroWindow, MultiFrequencyUnwrappingAndBatchWrapping)
{
    // Three wrapped maps at frequencies 1, 3, 9 of a ramp, and one of another size (skipped).
    TempFolder dir("wexlo-metro-mf"), out("wexlo-metro-mf-out");
    const int w = 12, h = 6;
    auto low = [](int x, int y) { return -2.8 + 0.4 * x + 0.1 * y; };
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        QOR::CFltImg img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.Data()[y * w + x] = float(std::remainder(std::pow(3.0, k) * low(x, y), 2 * kMetroWinPi));
        const std::string name = "m" + std::to_string(k) + ".flt";
        ASSERT_TRUE(img.Save(dir.WPath(name).c_str()));
        frame->m_ImgBatch.Add(wxString(dir.Path(name).wstring()));
    }
    QOR::CFltImg other(3, 3, 1.0f);
    ASSERT_TRUE(other.Save(dir.WPath("other.flt").c_str()));
    frame->m_ImgBatch.Add(wxString(dir.Path("other.flt").wstring()));
    frame->m_ImgBatch.SetSel(1);
    frame->UpdateDisp(true, 2);

    SVYPromptHandlers prompts = SetVYPromptHandlers(SVYPromptHandlers());
    long asked = 0;
    prompts.number = [&asked](const wxString&, const wxString&, const wxString&, long value, long minimum,
                              long maximum) {
        asked = value * 100 + minimum * 10 + maximum;
        return 3L;
    };
    SetVYPromptHandlers(prompts);
    const int before = VY().GetFrameCount();
    MenuCommand(frame, 6356);
    Pump();
    EXPECT_EQ(asked, 2 * 100 + 2 * 10 + 10);
    ASSERT_EQ(VY().GetFrameCount(), before + 1);
    CVYFrame* result = VY().GetFramePtr(before);
    EXPECT_EQ(result->GetTitle(), "Unwrapped phase");
    ASSERT_EQ(result->m_FltImg.Width(), w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(result->m_FltImg.Data()[y * w + x], 9 * low(x, y), 1e-3) << x << " " << y;
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 1);

    // Batch phase wrapping writes every entry, the odd-sized one too, under its own name.
    m_Answers.push_back(wxYES);
    m_Folders.push_back(wxString(out.path.wstring()));
    MenuCommand(frame, 6130);
    Pump();
    for (const char* name : {"m0.flt", "m1.flt", "m2.flt", "other.flt"})
        EXPECT_TRUE(fs::exists(out.Path(name))) << name;
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 1);
}
