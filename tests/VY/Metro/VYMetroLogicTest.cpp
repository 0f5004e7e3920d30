// The phase-shifting parameters and the stacking of a batch into one phase computation, on
// synthetic fringe images written as float files.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Foundation/TempFiles.h"
#include "VY/VYMetroLogic.h"

using QOR::CFltImg;
using QOR::CImg2D;
using QOR::CImgBatch;
using QOR::Test::TempFolder;

namespace {

const double kMetroPi = std::acos(-1.0);

// The phase field of the fringe fixtures: a tilt and a bump, spanning several fringes.
double MetroPhase(int x, int y)
{
    // Over 24 x 18 pixels this runs from about -2.9 at (0, 17) to 7.1 at (23, 0), wider than one
    // period, so a wrapped result can only be compared with it modulo 2 pi.
    return 0.31 * x - 0.17 * y + 1.5 * std::exp(-((x - 12) * (x - 12) + (y - 9) * (y - 9)) / 40.0);
}
double MetroBackground(int x, int y)
{
    return 100 + 0.5 * x + 0.25 * y;
}
double MetroModulation(int x, int y)
{
    // Stays positive on the sizes used here (at x = 23, y = 0 it is 60 - 6.9 = 53.1), so a
    // recovered amplitude can be compared directly, with no sign ambiguity.
    return 60 - 0.3 * x + 0.2 * y;
}

// Frame k of w x h fringes at a step of delta radians.
CFltImg MetroFringe(int w, int h, int k, double delta)
{
    CFltImg img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Data()[y * w + x] =
                static_cast<float>(MetroBackground(x, y) + MetroModulation(x, y) * std::cos(MetroPhase(x, y) + k * delta));
    return img;
}

wxString MetroAdd(const TempFolder& dir, CImgBatch* batch, const std::string& name, const CFltImg& img)
{
    CFltImg copy = img;
    // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value and so does not
    // compile in a function that returns wxString.
    EXPECT_TRUE(copy.Save(dir.WPath(name).c_str()));
    const wxString path(dir.Path(name).wstring());
    batch->Add(path);
    return path;
}

// The largest distance modulo 2 pi between the map and the generated phase.
double MetroPhaseError(const CImg2D<float>& phase)
{
    double worst = 0;
    for (int y = 0; y < phase.Height(); ++y)
        for (int x = 0; x < phase.Width(); ++x) {
            // The remainder lies in [-pi, pi], so values on either side of a wrap count as close:
            // 3.1 against -3.1 differs by 6.2, which becomes 6.2 - 6.283 = -0.083.
            const double d = std::remainder(phase[y * phase.Width() + x] - MetroPhase(x, y), 2 * kMetroPi);
            worst = std::max(worst, std::fabs(d));
        }
    return worst;
}

}  // namespace

TEST(VYMetroLogic, DialogValues)
{
    const SVYPhaseParams defaults;
    EXPECT_EQ(defaults.nSteps, 4);
    EXPECT_TRUE(defaults.bKnownShift);
    // The step is held as float radians; the text must still come back as a plain 90, without
    // rounding digits.
    EXPECT_EQ(VYPhaseAngleText(defaults.fPhaseStep), "90");
    EXPECT_FALSE(defaults.bBackground);
    EXPECT_FALSE(defaults.bModulation);

    struct Case { const char* angle; int steps; int expectedSteps; double expectedDegrees; };
    // The leading number of the angle text counts: blanks before it and letters after it are
    // ignored, and text without a number gives 0. Step counts below 3 are raised to 3, as 2 and -1
    // show.
    const Case cases[] = {{"90", 4, 4, 90}, {"120.5deg", 3, 3, 120.5}, {"abc", 2, 3, 0}, {"", -1, 3, 0},
                          {"  45", 7, 7, 45}};
    for (const Case& c : cases) {
        const SVYPhaseParams p = VYPhaseParamsFromDialog(c.angle, c.steps, false, true, false);
        EXPECT_EQ(p.nSteps, c.expectedSteps) << c.angle;
        EXPECT_NEAR(p.fPhaseStep, c.expectedDegrees * kMetroPi / 180, 1e-6) << c.angle;
        EXPECT_FALSE(p.bKnownShift);
        EXPECT_TRUE(p.bBackground);
        EXPECT_FALSE(p.bModulation);
    }

    int low = 0, high = 0;
    // With a known step the upper limit is the number of images, but it never drops below the
    // lower limit of 3: one image gives 3 to 3. An unknown step allows only 4 or 5 frames, the
    // counts that have an algorithm.
    VYPhaseStepsRange(true, 8, &low, &high);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 8);
    VYPhaseStepsRange(false, 8, &low, &high);
    EXPECT_EQ(low, 4);
    EXPECT_EQ(high, 5);
    VYPhaseStepsRange(true, 1, &low, &high);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 3);
}

TEST(VYMetroLogic, KnownStepRecoversPhase)
{
    const int w = 24, h = 18;
    for (int n : {3, 4, 5}) {
        TempFolder dir;
        CImgBatch batch;
        // The n steps divide one full period evenly: 120, 90 and 72 degrees for 3, 4 and 5 frames.
        const double delta = 2 * kMetroPi / n;
        for (int k = 0; k < n; ++k)
            MetroAdd(dir, &batch, "f" + std::to_string(k) + ".flt", MetroFringe(w, h, k, delta));
        // Stacking has to walk through the batch, so a selection other than the start entry 0
        // shows that the caller's choice is put back.
        batch.SetSel(1);
        SVYPhaseParams p;
        p.nSteps = n;
        p.fPhaseStep = static_cast<float>(delta);
        p.bBackground = true;
        p.bModulation = true;
        CImg2D<float> out[3];
        // Starts at a value no measurement gives, so the check for 0 or more also proves that the
        // time was written.
        int elapsed = -1;
        ASSERT_EQ(VYComputePhase(&batch, 0, &p, out, &elapsed), EVYPhaseResult::Ok) << n;
        EXPECT_GE(elapsed, 0);
        EXPECT_EQ(batch.GetSel(), 1);
        ASSERT_EQ(out[0].Width(), w);
        ASSERT_EQ(out[0].Height(), h);
        EXPECT_LT(MetroPhaseError(out[0]), 1e-4) << n;
        double worstB = 0, worstM = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                worstB = std::max(worstB, std::fabs(out[1][y * w + x] - MetroBackground(x, y)));
                worstM = std::max(worstM, std::fabs(out[2][y * w + x] - MetroModulation(x, y)));
            }
        EXPECT_LT(worstB, 1e-3) << n;
        EXPECT_LT(worstM, 1e-3) << n;
    }
}

TEST(VYMetroLogic, UnknownStepEstimate)
{
    const int w = 24, h = 18;
    for (int n : {4, 5}) {
        TempFolder dir;
        CImgBatch batch;
        // 80 degrees differs from the default step of 90, so the estimate written back into p
        // cannot pass by leaving the field as it was.
        const double delta = 80 * kMetroPi / 180;
        for (int k = 0; k < n; ++k)
            MetroAdd(dir, &batch, "u" + std::to_string(k) + ".flt", MetroFringe(w, h, k, delta));
        SVYPhaseParams p;
        p.nSteps = n;
        p.bKnownShift = false;
        CImg2D<float> out[3];
        ASSERT_EQ(VYComputePhase(&batch, 0, &p, out, nullptr), EVYPhaseResult::Ok) << n;
        EXPECT_NEAR(p.fPhaseStep * 180 / kMetroPi, 80, 0.5) << n;
        // Background and modulation were not asked for, so their maps stay unallocated.
        EXPECT_TRUE(out[1].IsEmpty());
        EXPECT_TRUE(out[2].IsEmpty());
        // The algorithms measure the phase at their own centre frame: compare up to a constant.
        const double offset = out[0][0] - MetroPhase(0, 0);
        // The offset is taken at pixel (0, 0), where the error is therefore zero; the remainder
        // also absorbs pixels that wrapped differently from that one.
        double worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                worst = std::max(worst, std::fabs(std::remainder(out[0][y * w + x] - MetroPhase(x, y) - offset,
                                                                 2 * kMetroPi)));
        EXPECT_LT(worst, 1e-2) << n;
    }
    // An unknown step over three or six frames has no algorithm: refused, nothing written.
    TempFolder dir;
    // Six frames are enough for both counts tried below, so a refusal can only come from the
    // parameters and not from a lack of images.
    CImgBatch batch;
    for (int k = 0; k < 6; ++k)
        MetroAdd(dir, &batch, "s" + std::to_string(k) + ".flt", MetroFringe(8, 8, k, 1.0));
    for (int n : {3, 6}) {
        SVYPhaseParams p;
        p.nSteps = n;
        p.bKnownShift = false;
        CImg2D<float> out[3];
        EXPECT_EQ(VYComputePhase(&batch, 0, &p, out, nullptr), EVYPhaseResult::WrongParameters);
        EXPECT_TRUE(out[0].IsEmpty());
    }
}

TEST(VYMetroLogic, StackingSkipsAndRefusals)
{
    const int w = 20, h = 16;
    const double delta = kMetroPi / 2;
    TempFolder dir;
    CImgBatch batch;
    // Entry 0 is before the start; a missing file, an image of another size and a shape file
    // without its image are skipped on the way.
    MetroAdd(dir, &batch, "a0.flt", CFltImg(w, h, 7.0f));
    MetroAdd(dir, &batch, "a1.flt", MetroFringe(w, h, 0, delta));
    batch.Add(wxString(dir.Path("missing.flt").wstring()));
    // One column too wide and with the same phase step as a3; were it stacked, the sizes would
    // clash and the later frames would move out of step.
    MetroAdd(dir, &batch, "a2.flt", MetroFringe(w + 1, h, 1, delta));
    MetroAdd(dir, &batch, "a3.flt", MetroFringe(w, h, 1, delta));
    {
        std::FILE* f = std::fopen(dir.Path("b.shp").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a shape file", f);
        // Closed before the batch uses it, so that the buffered text is really in the file.
        std::fclose(f);
        batch.Add(wxString(dir.Path("b.shp").wstring()));
    }
    MetroAdd(dir, &batch, "a4.flt", MetroFringe(w, h, 2, delta));
    MetroAdd(dir, &batch, "a5.flt", MetroFringe(w, h, 3, delta));
    batch.SetSel(3);

    SVYPhaseParams p;
    CImg2D<float> out[3];
    // The defaults, four frames at 90 degrees, match the fixture. From entry 1 the stack takes
    // entries 1, 4, 6 and 7, which hold frames 0 to 3, and passes over 2, 3 and 5.
    ASSERT_EQ(VYComputePhase(&batch, 1, &p, out, nullptr), EVYPhaseResult::Ok);
    EXPECT_EQ(batch.GetSel(), 3);
    EXPECT_LT(MetroPhaseError(out[0]), 1e-4);
    EXPECT_TRUE(out[1].IsEmpty());

    // Not enough from a later start: out untouched, selection back.
    CImg2D<float> none[3];
    // A recognisable 2 x 2 map of fives: a failed call must neither resize nor overwrite it.
    none[0].Alloc(2, 2, 5.0f);
    // From entry 4 only a3, a4 and a5 are usable, three of the four frames needed.
    EXPECT_EQ(VYComputePhase(&batch, 4, &p, none, nullptr), EVYPhaseResult::NotEnoughImages);
    EXPECT_EQ(none[0].Width(), 2);
    EXPECT_EQ(none[0][0], 5.0f);
    EXPECT_EQ(batch.GetSel(), 3);

    // A known step of 0 cannot give a phase: refused rather than a map of zeros.
    SVYPhaseParams zero;
    zero.fPhaseStep = 0;
    CImg2D<float> flat[3];
    // The same start gave a phase above, so the images suffice and the zero step alone causes the
    // refusal.
    EXPECT_EQ(VYComputePhase(&batch, 1, &zero, flat, nullptr), EVYPhaseResult::WrongParameters);
    EXPECT_TRUE(flat[0].IsEmpty());

    // An empty batch.
    CImgBatch empty;
    EXPECT_EQ(VYComputePhase(&empty, 0, &p, flat, nullptr), EVYPhaseResult::NotEnoughImages);
}

TEST(VYMetroLogic, BatchGroupsAndOutputNames)
{
    struct Case { int count; int n; std::vector<int> starts; };
    // A last, incomplete group still gets a start: 9 entries in fours give 0, 4 and 8, although
    // only one entry is left at 8. A group size of 0 gives no starts instead of a division by zero
    // or an endless loop.
    const Case cases[] = {{8, 4, {0, 4}}, {9, 4, {0, 4, 8}}, {0, 4, {}}, {3, 3, {0}}, {5, 0, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(VYPhaseGroupStarts(c.count, c.n), c.starts) << c.count << " " << c.n;

    wxString names[3];
    VYPhaseOutputNames("/data/run/frame_01.png", "/out", names);
    EXPECT_EQ(names[0], "/out/WP_frame_01.flt");
    EXPECT_EQ(names[1], "/out/BK_frame_01.flt");
    EXPECT_EQ(names[2], "/out/MD_frame_01.flt");
    // An empty output folder means the folder of the source image.
    VYPhaseOutputNames("/data/run/s.shp", "", names);
    EXPECT_EQ(names[0], "/data/run/WP_s.flt");
}

TEST(VYMetroLogic, WrapGivesThePrincipalValue)
{
    // Values inside and outside the principal range on both sides, some several periods away: 7
    // becomes 7 - 6.283 = 0.717, and 100 becomes 100 - 16 * 6.283 = -0.531.
    const std::vector<float> v = {0.0f, 3.0f, 3.3f, -3.3f, 7.0f, -20.0f, 100.0f, 1e-7f};
    std::vector<float> out(v.size());
    VYWrapPhase(v.data(), out.data(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // The slack is needed because pi rounded to float is slightly larger than pi in double.
        EXPECT_GT(out[i], -kMetroPi - 1e-6) << v[i];
        EXPECT_LE(out[i], kMetroPi + 1e-6) << v[i];
        // The range check alone would accept all zeros, and this one alone would accept an
        // unchanged copy; together they pin down the principal value.
        EXPECT_NEAR(std::remainder(double(out[i]) - v[i], 2 * kMetroPi), 0, 1e-5) << v[i];
    }
}
