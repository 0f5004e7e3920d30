// The metrology commands in windows: phase shifting of a batch of fringe images into a new
// window, and the batch form writing one wrapped phase per group; speckle processing of two
// batches, deflectometry of a curved mirror, and image correlation of a pair and of a batch.
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "ShellFixture.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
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

// Answers the curvature-type dialog without showing it: OK with its preset choice, or Cancel.
class CMetroWinChoiceHook : public wxModalDialogHook {
public:
    int answer = wxID_OK;
    int asked = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<wxMultiChoiceDialog*>(dialog))
            return wxID_NONE;
        ++asked;
        if (answer == wxID_OK)
            dialog->TransferDataFromWindow();  // the preset choice becomes the answer
        return answer;
    }
    void Exit(wxDialog*) override {}
};

// A window of w x h holding the image f(x, y).
template <class F>
CVYFrame* MetroWinImage(CVYApp& app, int w, int h, F f)
{
    CVYFrame* frame = app.CreateFrame("", w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame->m_FltImg.Data()[y * w + x] = static_cast<float>(f(x, y));
    frame->m_FltImg.FloatDataChanged();
    frame->UpdateDisp(true, 1);
    return frame;
}

// A speckle pattern of Gaussian spots at fixed pseudo-random places, seen at (x - dx, y).
class CMetroWinSpeckle {
public:
    CMetroWinSpeckle(int w, int h)
    {
        unsigned state = 12345;
        auto next = [&state](double range) {
            state = state * 1103515245u + 12345u;
            return range * ((state >> 8) & 0xFFFF) / 65536.0;
        };
        for (int i = 0; i < 1400; ++i) {
            m_Spots.push_back(next(w + 10) - 5);
            m_Spots.push_back(next(h + 10) - 5);
        }
    }
    double operator()(double x, double y) const
    {
        double v = 20;
        for (size_t i = 0; i < m_Spots.size(); i += 2) {
            const double dx = x - m_Spots[i], dy = y - m_Spots[i + 1];
            if (dx * dx + dy * dy < 30)
                v += 120 * std::exp(-(dx * dx + dy * dy) / 4.0);
        }
        return v;
    }
    wxString Save(const TempFolder& dir, const std::string& name, int w, int h, double shift) const
    {
        QOR::CFltImg img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.Data()[y * w + x] = static_cast<float>((*this)(x - shift, y));
        EXPECT_TRUE(img.Save(dir.WPath(name).c_str()));
        return wxString(dir.Path(name).wstring());
    }

private:
    std::vector<double> m_Spots;
};

// The mean of a float file over the middle of the correlated area.
double MetroWinMiddle(const TempFolder& dir, const std::string& name, int w, int h)
{
    QOR::CFltImg map;
    EXPECT_TRUE(map.Open(dir.WPath(name).c_str())) << name;
    if (map.Width() != w || map.Height() != h)
        return 1e9;
    double sum = 0;
    int n = 0;
    for (int y = h / 2 - 10; y < h / 2 + 10; y += 5)
        for (int x = w / 2 - 20; x < w / 2 + 20; x += 5, ++n)
            sum += map.Data()[y * w + x];
    return sum / n;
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
    MenuCommand(frame, EVYCmd::MetroPS);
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
    MenuCommand(frame, EVYCmd::MetroPS);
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

    // The wrapped phase unwraps row by row (MetroLToRUnw) and quality-guided (MetroQualUnwGradVar) to the generated
    // phase up to a whole number of turns: one per row for the former, one overall for the latter.
    const int count = VY().GetFrameCount();
    MenuCommand(phase, EVYCmd::MetroLToRUnw);
    MenuCommand(phase, EVYCmd::MetroQualUnwGradVar);
    MenuCommand(phase, EVYCmd::MetroPW);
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
    MenuCommand(frame, EVYCmd::BatchMetroPS);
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
    MenuCommand(frame, EVYCmd::MetroMFUnw);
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
    MenuCommand(frame, EVYCmd::BatchMetroPWUnw0);
    Pump();
    for (const char* name : {"m0.flt", "m1.flt", "m2.flt", "other.flt"})
        EXPECT_TRUE(fs::exists(out.Path(name))) << name;
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 1);
}

TEST_F(VYMetroWindow, SpeckleAndDeflectometry)
{
    // Speckle: two batches of four fringe images before and after a smooth phase change.
    TempFolder dir("wexlo-metro-sp"), out("wexlo-metro-sp-out");
    const int w = 72, h = 64;
    auto phase = [](int x, int y) { return 0.9 * x - 0.4 * y + 0.01 * x * y; };
    auto change = [](int x, int y) { return 0.08 * x + 0.05 * y; };
    auto fringes = [&](const std::string& name, int fw, int fh, int k, double amount) {
        QOR::CFltImg img(fw, fh);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                img.Data()[y * fw + x] =
                    static_cast<float>(120 + 80 * std::cos(phase(x, y) + amount * change(x, y) + k * kMetroWinPi / 2));
        EXPECT_TRUE(img.Save(dir.WPath(name).c_str()));
        return wxString(dir.Path(name).wstring());
    };
    CVYFrame* before = VY().CreateFrame("", 0, 0, 0);
    CVYFrame* after = VY().CreateFrame("", 0, 0, 0);
    // A window showing an image of the others' size over a batch of narrower frames.
    CVYFrame* odd = VY().CreateFrame("", w, h, 0);
    for (int k = 0; k < 4; ++k) {
        before->m_ImgBatch.Add(fringes("b" + std::to_string(k) + ".flt", w, h, k, 0));
        after->m_ImgBatch.Add(fringes("a" + std::to_string(k) + ".flt", w, h, k, 1));
        odd->m_ImgBatch.Add(fringes("o" + std::to_string(k) + ".flt", w - 8, h, k, 1));
    }
    for (CVYFrame* f : {before, after})
        f->UpdateDisp(true, 2);
    odd->UpdateDisp(true, 1);
    int count = VY().GetFrameCount();
    MenuCommand(before, EVYCmd::MetroSpeckle);
    VY().SelectFrame(before);
    VY().SelectFrame(after);
    MetroWinAnswerPS(before, [](Dlg_PS*) {});
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), count + 2);
    CVYFrame* wrapped = VY().GetFramePtr(count);
    CVYFrame* unwrapped = VY().GetFramePtr(count + 1);
    EXPECT_EQ(wrapped->GetTitle(), "Wrapped phase");
    EXPECT_EQ(unwrapped->GetTitle(), "Unwrapped phase");
    ASSERT_EQ(unwrapped->m_FltImg.Width(), w);
    ASSERT_EQ(unwrapped->m_FltImg.Height(), h);
    // The change up to one whole number of turns, away from the borders the smoothing reaches.
    const float* u = unwrapped->m_FltImg.Data();
    const double offset = u[32 * w + 36] - change(36, 32);
    EXPECT_NEAR(std::remainder(offset, 2 * kMetroWinPi), 0.0, 0.03);
    for (int y = 24; y < 40; y += 3)
        for (int x = 24; x < 48; x += 3) {
            EXPECT_NEAR(u[y * w + x] - offset, change(x, y), 0.03) << x << "," << y;
            EXPECT_NEAR(std::remainder(wrapped->m_FltImg.Data()[y * w + x] - u[y * w + x], 2 * kMetroWinPi), 0, 1e-3);
        }
    // Phases of two sizes: refused, nothing opened.
    count = VY().GetFrameCount();
    const size_t boxes = m_Boxes.size();
    MenuCommand(before, EVYCmd::MetroSpeckle);
    VY().SelectFrame(before);
    VY().SelectFrame(odd);
    MetroWinAnswerPS(before, [](Dlg_PS*) {});
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), count);
    ASSERT_GT(m_Boxes.size(), boxes);
    EXPECT_EQ(m_Boxes.back().message, "Not enough identical-sized images.");

    // Deflectometry: a concave mirror inside a bright disk, fringes along x then along y, four
    // frames each at 90 degrees; the fringe phase grows with the square of the distance from the
    // centre, so the principal curvatures where the slopes are opposite are -/+ 2 a d 4.
    const int dw = 56, dh = 48;
    const double a = 0.01, cx = dw / 2.0, cy = dh / 2.0;
    CVYFrame* mirror = VY().CreateFrame("", 0, 0, 0);
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < 4; ++k) {
            QOR::CFltImg img(dw, dh);
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    const double d = set == 0 ? x - cx : y - cy;
                    const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 18 * 18;
                    img.Data()[y * dw + x] =
                        static_cast<float>(120 + (inside ? 80 : 4) * std::cos(a * d * d + k * kMetroWinPi / 2));
                }
            const std::string name = "d" + std::to_string(set * 4 + k) + ".flt";
            ASSERT_TRUE(img.Save(dir.WPath(name).c_str()));
            mirror->m_ImgBatch.Add(wxString(dir.Path(name).wstring()));
        }
    mirror->m_ImgBatch.SetSel(3);
    mirror->UpdateDisp(true, 2);
    CMetroWinChoiceHook hook;
    hook.Register();
    count = VY().GetFrameCount();
    MetroWinAnswerPS(mirror, [](Dlg_PS*) {});
    MenuCommand(mirror, EVYCmd::MetroDeflect);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), count + 2);  // the preset choice: Min and Max curvature
    CVYFrame* minimum = VY().GetFramePtr(count);
    CVYFrame* maximum = VY().GetFramePtr(count + 1);
    EXPECT_EQ(minimum->GetTitle(), "Min curvature");
    EXPECT_EQ(maximum->GetTitle(), "Max curvature");
    const double expected = 2 * a * 6 * 4;
    const int corner = (int(cy) + 6) * dw + int(cx) + 6;
    ASSERT_EQ(minimum->m_FltImg.Width(), dw);
    EXPECT_NEAR(minimum->m_FltImg.Data()[corner], -expected, 0.03 * expected);
    EXPECT_NEAR(maximum->m_FltImg.Data()[corner], expected, 0.03 * expected);
    EXPECT_EQ(minimum->m_FltImg.Data()[2 * dw + 2], 0.0f);  // outside the bright disk

    // The batch form writes the same maps of set 1; Cancel in the curvature-type dialog ends
    // either command with nothing opened or written.
    m_Folders.push_back(wxString(out.path.wstring()));
    MetroWinAnswerPS(mirror, [](Dlg_PS*) {});
    MenuCommand(mirror, EVYCmd::BatchMetroDeflect);
    Pump();
    QOR::CFltImg min1;
    ASSERT_TRUE(min1.Open(out.WPath("Min_1.flt").c_str()));
    EXPECT_NEAR(min1.Data()[corner], -expected, 0.03 * expected);
    EXPECT_TRUE(fs::exists(out.Path("Max_1.flt")));
    EXPECT_FALSE(fs::exists(out.Path("Gau_1.flt")));
    EXPECT_EQ(mirror->m_ImgBatch.GetSel(), 3);
    fs::remove(out.Path("Min_1.flt"));
    hook.answer = wxID_CANCEL;
    count = VY().GetFrameCount();
    for (int id : {EVYCmd::MetroDeflect, EVYCmd::BatchMetroDeflect}) {
        m_Folders.push_back(wxString(out.path.wstring()));
        MetroWinAnswerPS(mirror, [](Dlg_PS*) {});
        MenuCommand(mirror, id);
        Pump();
    }
    EXPECT_EQ(hook.asked, 4);
    EXPECT_EQ(VY().GetFrameCount(), count);
    EXPECT_FALSE(fs::exists(out.Path("Min_1.flt")));
    hook.Unregister();
    m_Folders.clear();
}

TEST_F(VYMetroWindow, ImageCorrelationOfAPairAndOfABatch)
{
    // A speckle image, the same moved 0.4 pixel to the right, a mask sparing a 20-pixel border.
    TempFolder dir("wexlo-metro-dic"), one("wexlo-metro-dic1"), first("wexlo-metro-dic2"), pairs("wexlo-metro-dic3");
    const int w = 160, h = 120;
    const CMetroWinSpeckle speckle(w, h);
    CVYFrame* img1 = MetroWinImage(VY(), w, h, [&](int x, int y) { return speckle(x, y); });
    CVYFrame* img2 = MetroWinImage(VY(), w, h, [&](int x, int y) { return speckle(x - 0.4, y); });
    CVYFrame* mask =
        MetroWinImage(VY(), w, h, [&](int x, int y) { return x >= 20 && x < w - 20 && y >= 20 && y < h - 20; });
    CVYFrame* zero = MetroWinImage(VY(), w, h, [](int, int) { return 0.0; });

    // MetroDIC: five maps into the folder, their shape files the batch of a new window showing the
    // first; the displacement leads from image 2 back to image 1.
    int count = VY().GetFrameCount();
    m_Folders.push_back(wxString(one.path.wstring()));
    MenuCommand(img1, EVYCmd::MetroDIC);
    VY().SelectFrame(img1);
    VY().SelectFrame(img2);
    VY().SelectFrame(mask);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), count + 1);
    CVYFrame* result = VY().GetFramePtr(count);
    ASSERT_EQ(result->m_ImgBatch.GetCount(), 5);
    EXPECT_EQ(result->m_ImgBatch.GetSel(), 0);
    EXPECT_EQ(result->m_ImgBatch.GetFullName(), "DispX.shp");
    EXPECT_EQ(result->m_FltImg.Width(), w);
    for (const char* name : {"DispX", "DispY", "Dxx", "Dyy", "Shear"})
        for (const char* ext : {".flt", ".jpg", ".shp"})
            EXPECT_TRUE(fs::exists(one.Path(std::string(name) + ext))) << name << ext;
    EXPECT_NEAR(MetroWinMiddle(one, "DispX.flt", w, h), -0.4, 0.05);
    EXPECT_NEAR(MetroWinMiddle(one, "DispY.flt", w, h), 0.0, 0.05);
    EXPECT_NEAR(MetroWinMiddle(one, "Dxx.flt", w, h), 0.0, 0.5);
    // A mask without a pixel inside: no window stays, nothing is written.
    count = VY().GetFrameCount();
    m_Folders.push_back(wxString(first.path.wstring()));
    MenuCommand(img1, EVYCmd::MetroDIC);
    VY().SelectFrame(img1);
    VY().SelectFrame(img2);
    VY().SelectFrame(zero);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), count);
    EXPECT_TRUE(fs::is_empty(first.path));

    // BatchMetroDIC over a batch: the reference, moved by 0.4, one of another size, moved by 0.8.
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_ImgBatch.Add(speckle.Save(dir, "s0.flt", w, h, 0));
    frame->m_ImgBatch.Add(speckle.Save(dir, "s1.flt", w, h, 0.4));
    frame->m_ImgBatch.Add(speckle.Save(dir, "s2.flt", w / 2, h, 0.4));
    frame->m_ImgBatch.Add(speckle.Save(dir, "s3.flt", w, h, 0.8));
    frame->m_ImgBatch.SetSel(2);
    frame->UpdateDisp(true, 2);
    for (int sequence : {0, 1}) {
        SCOPED_TRACE(sequence);
        const TempFolder& folder = sequence == 0 ? first : pairs;
        count = VY().GetFrameCount();
        MenuCommand(frame, EVYCmd::BatchMetroDIC);
        VY().SelectFrame(mask);
        m_ChoiceAnswers.push_back(sequence);
        m_Folders.push_back(wxString(folder.path.wstring()));
        Pump();
        ASSERT_EQ(VY().GetFrameCount(), count + 1);
        CVYFrame* batchResult = VY().GetFramePtr(count);
        EXPECT_EQ(batchResult->m_ImgBatch.GetCount(), 10);
        EXPECT_EQ(batchResult->m_ImgBatch.GetFullName(), "DispX_1_2.shp");
        EXPECT_NEAR(MetroWinMiddle(folder, "DispX_1_2.flt", w, h), -0.4, 0.05);
        // With the first image the last pair moved 0.8; each pair against the last one read.
        EXPECT_NEAR(MetroWinMiddle(folder, sequence == 0 ? "DispX_1_4.flt" : "DispX_3_4.flt", w, h),
                    sequence == 0 ? -0.8 : -0.4, 0.05);
        EXPECT_FALSE(fs::exists(folder.Path(sequence == 0 ? "DispX_1_3.flt" : "DispX_2_3.flt")));
        EXPECT_EQ(frame->m_ImgBatch.GetSel(), 2);
        EXPECT_EQ(frame->m_FltImg.Width(), w / 2);  // the window's own image untouched
    }
    EXPECT_TRUE(m_pLog->Has(wxLOG_Message, "Different-sized image skipped."));
    // A mask of another size than the first entry: the message box, no window.
    CVYFrame* small = MetroWinImage(VY(), w / 2, h, [](int, int) { return 1.0; });
    count = VY().GetFrameCount();
    MenuCommand(frame, EVYCmd::BatchMetroDIC);
    VY().SelectFrame(small);
    m_ChoiceAnswers.push_back(0);
    m_Folders.push_back(wxString(pairs.path.wstring()));
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), count);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "Image size different from the mask image.");
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 2);
}
