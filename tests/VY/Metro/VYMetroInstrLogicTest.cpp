// The instrument commands' rules without a window: the speckle phase-map series on synthetic
// fringe sets, the RMS inside a mask, the phase-to-deformation factors, the continuous-recording
// answer and the visual-hull projections, back projections and carving.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Foundation/TempFiles.h"
#include "VY/VYAcquisition.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYMetroInstrLogic.h"
#include "VY/VYMetroLogic.h"

using QOR::CFltImg;
using QOR::CImg2D;
using QOR::CImgBatch;
using QOR::Test::TempFolder;

namespace {

const double kInstrTestPi = std::acos(-1.0);

// Adds the four 90-degree fringe frames of the phase base(x, y) + shift to the batch.
void InstrTestAddSet(const TempFolder& dir, CImgBatch* batch, int w, int h, double shift, const std::string& stem)
{
    for (int f = 0; f < 4; ++f) {
        CFltImg img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.Data()[y * w + x] =
                    float(120 + 80 * std::cos(0.35 * x + 0.02 * y * y + shift + f * kInstrTestPi / 2));
        const std::string name = stem + "_" + std::to_string(f) + ".flt";
        ASSERT_TRUE(img.Save(dir.WPath(name).c_str()));
        batch->Add(wxString(dir.Path(name).wstring()));
    }
}

bool InstrTestPhase(CImgBatch* batch, int first, CImg2D<float>* phase)
{
    SVYPhaseParams p;
    CImg2D<float> out[3];
    int ms = 0;
    if (VYComputePhase(batch, first, &p, out, &ms) != EVYPhaseResult::Ok)
        return false;
    phase->Swap(out[0]);
    return true;
}

bool InstrTestGo(int)
{
    return true;
}

// The mean of the inner pixels (one pixel off the border) of a saved float image.
double InstrTestInnerMean(const std::wstring& path, int* w = nullptr)
{
    CFltImg img;
    if (!img.Open(path.c_str()))
        return std::nan("");
    if (w)
        *w = img.Width();
    double sum = 0;
    int n = 0;
    for (int y = 1; y + 1 < img.Height(); ++y)
        for (int x = 1; x + 1 < img.Width(); ++x, ++n)
            sum += img.Data()[y * img.Width() + x];
    return sum / n;
}

}  // namespace

// Consecutive states that differ by a constant give differences of that constant in nanometres;
// one map writes nothing; a map of another size ends the run; a folder that cannot take the
// files lists them as failed.
TEST(VYMetroSeries, SubtractPhaseMaps)
{
    TempFolder dir("wexlo-series");
    const int w = 20, h = 14;
    const double c = 0.4;
    CImgBatch batch;
    for (int k = 0; k < 3; ++k)
        InstrTestAddSet(dir, &batch, w, h, c * k, "s" + std::to_string(k));
    batch.SetSel(5);
    const wxString folder(dir.path.wstring());
    SVYSeriesRun run = VYSubtractPhaseMaps(&batch, w, h, 4, folder, InstrTestPhase, InstrTestGo);
    EXPECT_EQ(run.end, EVYSeriesEnd::Done);
    ASSERT_EQ(run.written.size(), 2u);
    EXPECT_TRUE(run.failed.empty());
    EXPECT_TRUE(run.written[0].EndsWith("UWP_1.flt"));
    EXPECT_TRUE(run.written[1].EndsWith("UWP_2.flt"));
    for (const char* name : {"UWP_1.flt", "UWP_2.flt"})
        EXPECT_NEAR(InstrTestInnerMean(dir.WPath(name)), kVYNmPerRadian * c, 0.05) << name;
    EXPECT_EQ(batch.GetSel(), 5);

    // One map: nothing is written.
    CImgBatch one;
    InstrTestAddSet(dir, &one, w, h, 0, "one");
    TempFolder empty("wexlo-series-one");
    run = VYSubtractPhaseMaps(&one, w, h, 4, wxString(empty.path.wstring()), InstrTestPhase, InstrTestGo);
    EXPECT_EQ(run.end, EVYSeriesEnd::Done);
    EXPECT_TRUE(run.written.empty());

    // Writes into a folder that does not exist fail, are listed, and the run goes on.
    run = VYSubtractPhaseMaps(&batch, w, h, 4, folder + "/missing", InstrTestPhase, InstrTestGo);
    EXPECT_EQ(run.end, EVYSeriesEnd::Done);
    EXPECT_TRUE(run.written.empty());
    ASSERT_EQ(run.failed.size(), 2u);
    EXPECT_TRUE(run.failed[1].EndsWith("UWP_2.flt"));

    // A third map of another size: the first difference stays written, then the run fails.
    InstrTestAddSet(dir, &batch, w + 2, h, 0, "big");
    TempFolder third("wexlo-series-size");
    run = VYSubtractPhaseMaps(&batch, w, h, 4, wxString(third.path.wstring()), InstrTestPhase, InstrTestGo);
    EXPECT_EQ(run.end, EVYSeriesEnd::PhaseFailed);
    EXPECT_EQ(run.written.size(), 2u);

    // An abort before the second map ends the run with what was written.
    int calls = 0;
    run = VYSubtractPhaseMaps(&batch, w, h, 4, wxString(third.path.wstring()), InstrTestPhase,
                              [&](int) { return ++calls < 2; });
    EXPECT_EQ(run.end, EVYSeriesEnd::Aborted);
    EXPECT_TRUE(run.written.empty());
}

// Eleven maps after the reference: one complete group of ten, averaged in nanometres; the
// eleventh map starts a group that is never written.
TEST(VYMetroSeries, AverageTenPhaseMaps)
{
    TempFolder dir("wexlo-average");
    const int w = 16, h = 12;
    const double c = 0.25;
    CImgBatch before, after;
    InstrTestAddSet(dir, &before, w, h, 0, "ref");
    for (int k = 0; k < 11; ++k)
        InstrTestAddSet(dir, &after, w, h, c * (k + 1), "a" + std::to_string(k));
    std::vector<int> seen;
    const SVYSeriesRun run = VYAveragePhaseMaps(&before, &after, w, h, 4, wxString(dir.path.wstring()), InstrTestPhase,
                                                [&](int m) {
                                                    seen.push_back(m);
                                                    return true;
                                                });
    EXPECT_EQ(run.end, EVYSeriesEnd::Done);
    ASSERT_EQ(run.written.size(), 1u);
    EXPECT_TRUE(run.written[0].EndsWith("Group_1.flt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("Group_2.flt")));
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[10], 40);
    // The mean of c (k + 1) for k < 10 is 5.5 c.
    EXPECT_NEAR(InstrTestInnerMean(dir.WPath("Group_1.flt")), kVYNmPerRadian * 5.5 * c, 0.1);

    // A reference of another size fails before anything is written.
    TempFolder none("wexlo-average-none");
    const SVYSeriesRun bad = VYAveragePhaseMaps(&before, &after, w + 1, h, 4, wxString(none.path.wstring()),
                                                InstrTestPhase, InstrTestGo);
    EXPECT_EQ(bad.end, EVYSeriesEnd::PhaseFailed);
    EXPECT_TRUE(bad.written.empty());
}

// RMS inside a mask against a direct computation in double; the series' log lines; an empty
// mask evaluates nothing and says so.
TEST(VYMetroSeries, RMSInAMask)
{
    const int w = 9, h = 7;
    const size_t n = size_t(w) * h;
    std::vector<float> img(n), mask(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        img[i] = float(std::sin(0.7 * double(i)) * 10 + double(i % 5));
        mask[i] = (i % 3 == 0) ? 1.0f : (i % 3 == 1 ? 0.0f : -2.0f);
    }
    double sum = 0, count = 0;
    for (size_t i = 0; i < n; ++i)
        if (mask[i] > 0) {
            sum += img[i];
            ++count;
        }
    double sq = 0;
    for (size_t i = 0; i < n; ++i)
        if (mask[i] > 0)
            sq += (img[i] - sum / count) * (img[i] - sum / count);
    ASSERT_EQ(VYMaskCount(mask.data(), n), size_t(count));
    float rms = -1;
    ASSERT_TRUE(VYMaskRMS(img.data(), mask.data(), n, size_t(count), &rms));
    EXPECT_NEAR(rms, std::sqrt(sq / count), 1e-4);
    EXPECT_FALSE(VYMaskRMS(img.data(), mask.data(), n, 0, &rms));

    TempFolder dir("wexlo-rms");
    CImgBatch batch;
    auto add = [&](const std::string& name, int iw, float scale) {
        CFltImg f(iw, h);
        for (int i = 0; i < iw * h; ++i)
            f.Data()[i] = img[size_t(i) % n] * scale;
        ASSERT_TRUE(f.Save(dir.WPath(name).c_str()));
        batch.Add(wxString(dir.Path(name).wstring()));
    };
    add("a.flt", w, 1.0f);
    add("wide.flt", w + 1, 1.0f);
    add("b.flt", w, 2.0f);
    batch.Add(wxString(dir.Path("gone.flt").wstring()));
    batch.SetSel(1);
    std::vector<wxString> names;
    SVYRMSRun run = VYSeriesRMS(&batch, mask.data(), w, h, [&](int, const wxString& name) {
        names.push_back(name);
        return true;
    });
    EXPECT_EQ(batch.GetSel(), 1);
    ASSERT_EQ(run.values.size(), 2u);
    EXPECT_NEAR(run.values[1], 2 * run.values[0], 1e-4);
    ASSERT_EQ(run.log.size(), 4u);
    EXPECT_EQ(run.log[0].text, wxString::Format("RMS 0: %g", double(run.values[0])));
    EXPECT_TRUE(run.log[1].error);
    EXPECT_EQ(run.log[1].text, "Different-sized image skipped.");
    EXPECT_TRUE(run.log[2].text.StartsWith("RMS 2: "));
    const double mean = (run.values[0] + run.values[1]) / 2;
    const double sd = std::sqrt((std::pow(run.values[0] - mean, 2) + std::pow(run.values[1] - mean, 2)) / 1);
    ASSERT_TRUE(run.log[3].text.StartsWith("StdDev: "));
    double logged = 0;
    ASSERT_TRUE(run.log[3].text.Mid(8).ToCDouble(&logged));
    EXPECT_NEAR(logged, sd, 1e-4 * sd + 1e-6);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "a.flt");

    // One evaluated image: no StdDev line.
    CImgBatch single;
    single.Add(wxString(dir.Path("a.flt").wstring()));
    run = VYSeriesRMS(&single, mask.data(), w, h, [](int, const wxString&) { return true; });
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_TRUE(run.log[0].text.StartsWith("RMS 0: "));

    // No pixel in the mask: one error line, nothing evaluated.
    const std::vector<float> zero(n, 0.0f);
    run = VYSeriesRMS(&batch, zero.data(), w, h, [](int, const wxString&) { return true; });
    EXPECT_TRUE(run.values.empty());
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_TRUE(run.log[0].error);
    EXPECT_TRUE(run.log[0].text.Contains("no pixel in the mask"));
}

// The instruments hand over to the acquisition by the serial piezo driver and to image
// correlation, through the command table.
TEST(VYMetroInstr, ForwardedCommandsAndFactors)
{
    const struct {
        int id;
        int target;
        const char* handler;
    } forwards[] = {{EVYCmd::OvrinForward1, EVYCmd::MetroAcqPiezoBJ, "OnMetroAcqPiezoBJ"},
                    {EVYCmd::OvrinForward2, EVYCmd::MetroAcqPiezoBJ, "OnMetroAcqPiezoBJ"},
                    {EVYCmd::OvrinForward3, EVYCmd::MetroAcqPiezoBJ, "OnMetroAcqPiezoBJ"},
                    {EVYCmd::OvrinForward4, EVYCmd::MetroDIC, "OnMetroDIC"}};
    for (const auto& f : forwards) {
        EXPECT_EQ(VYOvrinForwardId(f.id), f.target) << f.id;
        ASSERT_NE(FindVYCommand(f.id), nullptr) << f.id;
        EXPECT_STREQ(FindVYCommand(f.id)->name, "OnOvrinForward");
        ASSERT_NE(FindVYCommand(f.target), nullptr);
        EXPECT_STREQ(FindVYCommand(f.target)->name, f.handler) << f.id;
    }
    EXPECT_EQ(VYOvrinForwardId(EVYCmd::OvrinPtoD1), 0);
    for (int id = EVYCmd::OvrinForward1; id <= EVYCmd::OvrinRMS; ++id)
        EXPECT_NE(FindVYCommand(id), nullptr) << id;

    const double gradient = 0.000532 / ((1 + std::cos(10 * kInstrTestPi / 180)) * 2 * kInstrTestPi) / 10;
    const struct {
        int id;
        const wchar_t* answer;
        EVYPtoD result;
        double k;
        double tolerance;
    } cases[] = {
        {EVYCmd::OvrinPtoD1, L"90", EVYPtoD::Ok, 42.335217, 1e-6},
        {EVYCmd::OvrinPtoD1, L"30", EVYPtoD::Ok, 84.670434, 1e-4},
        {EVYCmd::OvrinPtoD1, L"", EVYPtoD::Cancelled, 0, 0},
        {EVYCmd::OvrinPtoD1, L"0", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD1, L"-5", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD1, L"abc", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD2, L"", EVYPtoD::Ok, 42.335217, 1e-6},
        {EVYCmd::OvrinPtoD3, L"10 10", EVYPtoD::Ok, gradient, 1e-12},
        {EVYCmd::OvrinPtoD3, L"10", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD3, L"-10 10", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD3, L"10,0", EVYPtoD::WrongRange, 0, 0},
        // Angles at or beyond the ends, and numbers that are none, would fill the map with an
        // infinite, a negative or a meaningless factor.
        {EVYCmd::OvrinPtoD1, L"180", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD1, L"1e308", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD1, L"nan", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD1, L"inf", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD1, L"179", EVYPtoD::Ok, 42.335217 / std::sin(179 * kInstrTestPi / 180), 0.1},
        {EVYCmd::OvrinPtoD3, L"180 1", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD3, L"30 inf", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD3, L"30 nan", EVYPtoD::WrongRange, 0, 0},
        {EVYCmd::OvrinPtoD3, L"30 1e-45", EVYPtoD::WrongRange, 0, 0},
    };
    for (const auto& c : cases) {
        float k = -1;
        EXPECT_EQ(VYPhaseToDeformationFactor(c.id, c.answer, &k), c.result) << c.id << " " << c.answer;
        if (c.result == EVYPtoD::Ok) {
            EXPECT_NEAR(k, c.k, c.tolerance) << c.id << " " << c.answer;
        }
    }
    float k90 = 0;
    VYPhaseToDeformationFactor(EVYCmd::OvrinPtoD1, L"90", &k90);
    EXPECT_EQ(k90, 42.335217f);
    EXPECT_NEAR(gradient, 4.27e-6, 0.01e-6);

    // A constant phase map of 2 rad becomes 2 k everywhere.
    std::vector<float> map(12, 2.0f);
    VYScaleFloats(map.data(), map.size(), 42.335217f);
    for (float v : map)
        EXPECT_EQ(v, 2.0f * 42.335217f);
}

// The continuous-recording answer and the record it fills.
TEST(VYMetroInstr, ContinuousRecordingAnswer)
{
    const struct {
        const wchar_t* answer;
        bool ok;
        int lagMs;
    } cases[] = {
        {L"4 20 3 10", true, 0},          {L"7 62 -4.5 100 10", true, 10000}, {L"4 20 3 10 86400", true, 86400000},
        {L"1 20 3 10", false, 0},         {L"4 -1 3 10", false, 0},           {L"4 20 3 0", false, 0},
        {L"4 20 3 10 -1", false, 0},      {L"4 20 3 10 86401", false, 0},     {L"4 20 3 10 1e30", false, 0},
        // Every step's voltage must be a finite number: the start and the last step.
        {L"10 inf 1 1 0", false, 0},      {L"10 nan 1 1 0", false, 0},        {L"2147483647 0 3e38 1 0", false, 0},
        {L"3 3e38 3e38 1 0", false, 0},   {L"3 1 inf 1 0", false, 0},
    };
    for (const auto& c : cases) {
        SVYConRecord p;
        ASSERT_EQ(VYConRecordParse(c.answer, &p), c.ok) << c.answer;
        if (!c.ok)
            continue;
        SAcqInfo acq;
        acq.nCycle = 3;  // counters are not reset
        acq.nAveNum = 2;
        VYConRecordFill(p, "/data/run/Rec.png", nullptr, &acq);
        EXPECT_EQ(acq.nKind, 5);
        EXPECT_EQ(acq.nTimeLag, c.lagMs) << c.answer;
        EXPECT_EQ(acq.nCycle, 3);
        EXPECT_EQ(acq.nAveNum, 2);
        EXPECT_EQ(acq.strFolder, "/data/run");
        EXPECT_EQ(acq.strGroup, "Rec");
        EXPECT_EQ(acq.strExt, "png");
    }
    SVYConRecord p;
    ASSERT_TRUE(VYConRecordParse(L"7 62 -4.5 100 10", &p));
    SAcqInfo acq;
    VYConRecordFill(p, "/data/Ser", nullptr, &acq);
    EXPECT_EQ(acq.nSteps, 7);
    EXPECT_EQ(acq.nCycles, 100);
    EXPECT_EQ(acq.fStart, 62.0f);
    EXPECT_EQ(acq.fIncrement, -4.5f);
    EXPECT_EQ(acq.strExt, "bmp");
}
