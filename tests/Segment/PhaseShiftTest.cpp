/*
 * Builds synthetic fringe frames from known phases, background and modulation, then checks that
 * the phase-shifting routines give those inputs back. Most tests pass phases through the fringe
 * generator, hand the stacked frames to a phase-only call and to a call that also fills background
 * and modulation, and compare pixel by pixel. The rest use hand-written samples for refused
 * shifts, missing steps and regions placed inside larger images. Images are one row high except in
 * the region test, so a pixel index is also a phase index.
 */
#include "Segment/PhaseShift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

constexpr double kShiftPiD = 3.141592653589793;

// Phases spread over (-pi, pi), keeping clear of sin = 0 and cos = 0 where the equal-step
// algorithms cannot see the step.
std::vector<double> TestPhases()
{
    // The sweep drops -1.52 (cosine about 0.05) and 0.09 (sine about 0.09) and keeps 24 phases.
    // Callers take the image width from the size, so changing the range or step needs no other
    // edit.
    std::vector<double> phis;
    for (double p = -2.9; p < 3.0; p += 0.23)
        if (std::fabs(std::sin(p)) > 0.1 && std::fabs(std::cos(p)) > 0.1)
            phis.push_back(p);
    return phis;
}

// Frames I_k = a + m cos(phi + shift_k) of a w x 1 image, one pixel per phase, frame after frame.
std::vector<float> Fringes(const std::vector<double>& phis, double a, double m, const std::vector<double>& shifts)
{
    // Frame k starts at index k * phis.size(), the stacked layout the routines read through a
    // single pointer. The sum is formed in double and rounded to float once, so the samples carry
    // only that rounding error.
    std::vector<float> frames;
    for (double s : shifts)
        for (double p : phis)
            frames.push_back(static_cast<float>(a + m * std::cos(p + s)));
    return frames;
}

struct SResult {
    std::vector<float> phase, background, modulation;
    float value = 0;
};

}  // namespace

TEST(PhaseShift, NStepRecoversPhaseBackgroundAndModulation)
{
    const std::vector<double> phis = TestPhases();
    const int w = int(phis.size());
    const CRect<int> r(0, 0, w, 1);
    struct Case { std::vector<double> shifts; double a, m; };
    // The first two sets divide a full turn evenly. The third spans only 4 pi / 5 and the fourth
    // has unequal steps, so their sums of cos(shift) and sin(shift) do not vanish, and the
    // background must be separated from the phase instead of cancelling out.
    const Case cases[] = {
        {{0, 2 * kShiftPiD / 3, 4 * kShiftPiD / 3}, 100, 50},
        {{0, kShiftPiD / 2, kShiftPiD, 3 * kShiftPiD / 2}, 1, 1},
        {{-2 * kShiftPiD / 5, -kShiftPiD / 5, 0, kShiftPiD / 5, 2 * kShiftPiD / 5}, 120, 30},
        {{0.1, 0.9, 2.0, 2.5, 3.9, 5.2}, 80, 20},  // unequal steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shifts.size());
        const std::vector<float> frames = Fringes(phis, c.a, c.m, c.shifts);
        std::vector<float> shifts(c.shifts.begin(), c.shifts.end());
        const int n = int(shifts.size());
        const size_t len = static_cast<size_t>(w);
        std::vector<float> plain(len), phase(len), bg(len), mod(len);
        ASSERT_TRUE(ImgPhaseShifting(frames.data(), w, 1, r, plain.data(), w, 1, r, shifts.data(), n));
        // With the flag true and shifts given, the result is a success value of exactly 1; with
        // the flag false, as in the tests below, it is the step in radians.
        EXPECT_EQ(ImgPhaseShifting(frames.data(), w, 1, r, phase.data(), w, 1, r, bg.data(), w, 1, r, mod.data(), w,
                                   1, r, true, shifts.data(), n),
                  1.0f);
        for (int i = 0; i < w; ++i) {
            EXPECT_NEAR(plain[size_t(i)], phis[size_t(i)], 1e-5);
            EXPECT_NEAR(phase[size_t(i)], phis[size_t(i)], 1e-5);
            EXPECT_NEAR(bg[size_t(i)], c.a, 1e-5 * c.a);
            // The tolerance scales with the background, not the modulation, because the rounding
            // of the float samples grows with their overall size: 1e-3 for a background of 100.
            EXPECT_NEAR(mod[size_t(i)], c.m, 1e-5 * c.a);
        }
    }
}

TEST(PhaseShift, NStepRefusesShiftsThatCannotGiveAPhase)
{
    const std::vector<float> frames(12, 1.0f);
    const CRect<int> r(0, 0, 4, 1);
    // Three frames at one shift repeat the same equation, and two frames give two equations;
    // neither can fix the three unknowns of background, modulation and phase.
    const float same[3] = {0, 0, 0};
    const float two[2] = {0, 1.5f};
    std::vector<float> phase(4, 7.0f);
    EXPECT_FALSE(ImgPhaseShifting(frames.data(), 4, 1, r, phase.data(), 4, 1, r, same, 3));
    EXPECT_FALSE(ImgPhaseShifting(frames.data(), 4, 1, r, phase.data(), 4, 1, r, two, 2));
    EXPECT_EQ(ImgPhaseShifting(frames.data(), 4, 1, r, phase.data(), 4, 1, r, true, same, 3), 0.0f);
    // Without shifts only four or five frames are understood.
    EXPECT_EQ(ImgPhaseShifting(frames.data(), 4, 1, r, phase.data(), 4, 1, r, false, nullptr, 6), 0.0f);
    // Every refused call must leave the output alone, so the initial 7 survives. The frame buffer
    // holds only three frames of four pixels, so the call with a count of 6 has to be refused
    // before it reads that many.
    EXPECT_EQ(phase, std::vector<float>(4, 7.0f));
}

// Carre's modulation must hold at the usual quarter-turn step too, where the textbook quotient
// divides by cos(step) = 0.
TEST(PhaseShift, CarreAtSixtyNinetyAndHundredTwentyDegrees)
{
    const std::vector<double> phis = TestPhases();
    const int w = int(phis.size());
    const CRect<int> r(0, 0, w, 1);
    const double a = 100, m = 40;
    for (double deg : {60.0, 90.0, 120.0}) {
        SCOPED_TRACE(deg);
        const double step = deg * kShiftPiD / 180;
        // Shifts placed symmetrically about zero make the recovered phase equal to phi itself,
        // with no offset to subtract.
        const std::vector<float> frames = Fringes(phis, a, m, {-1.5 * step, -0.5 * step, 0.5 * step, 1.5 * step});
        const size_t len = static_cast<size_t>(w);
        std::vector<float> plain(len), phase(len), bg(len), mod(len);
        EXPECT_NEAR(ImgPhaseShifting_Carre(frames.data(), w, 1, r, plain.data(), w, 1, r), step, 1e-3);
        EXPECT_NEAR(ImgPhaseShifting(frames.data(), w, 1, r, phase.data(), w, 1, r, bg.data(), w, 1, r, mod.data(),
                                     w, 1, r, false, nullptr, 4),
                    step, 1e-3);
        for (int i = 0; i < w; ++i) {
            EXPECT_NEAR(plain[size_t(i)], phis[size_t(i)], 1e-4);
            // Exact equality: the general entry point with four frames and no shifts must give the
            // same phase bits as the direct call.
            EXPECT_EQ(phase[size_t(i)], plain[size_t(i)]);
            EXPECT_NEAR(mod[size_t(i)], m, 0.01);
            EXPECT_NEAR(bg[size_t(i)], a, 0.01);
        }
    }
    // Frames that do not vary: phase 0 and step 0, no modulation.
    const std::vector<float> flat(8, 5.0f);
    // Phase and modulation start at 9 so that the expected zeros prove they were written.
    std::vector<float> phase(2, 9.0f), bg(2), mod(2, 9.0f);
    EXPECT_EQ(ImgPhaseShifting_Carre(flat.data(), 2, 1, CRect<int>(0, 0, 2, 1), phase.data(), 2, 1,
                                     CRect<int>(0, 0, 2, 1), bg.data(), 2, 1, CRect<int>(0, 0, 2, 1), mod.data(), 2, 1,
                                     CRect<int>(0, 0, 2, 1)),
              0.0f);
    EXPECT_EQ(phase, std::vector<float>(2, 0.0f));
    EXPECT_EQ(mod, std::vector<float>(2, 0.0f));
    EXPECT_EQ(bg, std::vector<float>(2, 5.0f));
}

TEST(PhaseShift, FiveFramesAtSeveralSteps)
{
    const std::vector<double> phis = TestPhases();
    const int w = int(phis.size());
    const CRect<int> r(0, 0, w, 1);
    const double a = 90, m = 35;
    for (double deg : {60.0, 90.0, 120.0}) {
        SCOPED_TRACE(deg);
        const double step = deg * kShiftPiD / 180;
        // The middle frame has shift zero, so the recovered phase is again phi without an offset.
        const std::vector<float> frames = Fringes(phis, a, m, {-2 * step, -step, 0, step, 2 * step});
        const size_t len = static_cast<size_t>(w);
        std::vector<float> plain(len), phase(len), bg(len), mod(len);
        EXPECT_NEAR(ImgPhaseShifting_5Frame(frames.data(), w, 1, r, plain.data(), w, 1, r), step, 1e-3);
        EXPECT_NEAR(ImgPhaseShifting(frames.data(), w, 1, r, phase.data(), w, 1, r, bg.data(), w, 1, r, mod.data(),
                                     w, 1, r, false, nullptr, 5),
                    step, 1e-3);
        for (int i = 0; i < w; ++i) {
            EXPECT_NEAR(plain[size_t(i)], phis[size_t(i)], 1e-4);
            EXPECT_NEAR(mod[size_t(i)], m, 0.01);
            EXPECT_NEAR(bg[size_t(i)], a, 0.01);
        }
    }
}

TEST(PhaseShift, FiveFrameBackgroundGuardedWithoutAStep)
{
    // Pixel 0: I2 = I4 (no step seen); pixel 1: a step so small that cos(step) lies within
    // 1.3e-7 of 1, where the quotient would blow the background up to about -1.6e9; pixel 2: a
    // normal quarter-turn set with background 50 and modulation 40.
    const int w = 3;
    // Rows are frames I1 to I5 and columns are pixels. For pixel 1, cos(step) = (I5 - I1) / (2 (I4
    // - I2)) = 1999.999756 / 2000, about 1.2e-7 below 1. The small offset spans two float spacings
    // at this size, so it survives the conversion.
    const float i[5][w] = {{3.0f, 2000.0f - 0.000244f, 50.0f},
                           {7.0f, 1000.0f, 90.0f},
                           {6.0f, 700.0f, 50.0f},
                           {7.0f, 0.0f, 10.0f},
                           {4.0f, 0.0f, 50.0f}};
    std::vector<float> frames;
    for (int k = 0; k < 5; ++k)
        for (int x = 0; x < w; ++x)
            frames.push_back(i[k][x]);
    const CRect<int> r(0, 0, w, 1);
    std::vector<float> phase(w), bg(w), mod(w);
    ImgPhaseShifting_5Frame(frames.data(), w, 1, r, phase.data(), w, 1, r, bg.data(), w, 1, r, mod.data(), w, 1, r);
    // The guarded background is exactly 1, a fixed fallback and not an estimate, hence the
    // equality here and for pixel 1.
    EXPECT_EQ(bg[0], 1.0f);
    // The second argument is 5, so the expected phase is atan2(1, 5), about 0.197. I2 = I4 gives
    // no sign, and the result must then come out positive.
    EXPECT_NEAR(phase[0], std::atan2(1.0, 2 * 6.0 - 3 - 4), 1e-6);
    EXPECT_GE(phase[0], 0.0f);
    EXPECT_TRUE(std::isfinite(bg[1]));
    EXPECT_EQ(bg[1], 1.0f);
    EXPECT_NEAR(bg[2], 50.0f, 1e-4);
    EXPECT_NEAR(mod[2], 40.0f, 1e-4);
    // The modulation of pixels 0 and 1 has no expected value; it only has to be finite and not
    // negative.
    for (int x = 0; x < w; ++x) {
        EXPECT_TRUE(std::isfinite(mod[size_t(x)]));
        EXPECT_GE(mod[size_t(x)], 0.0f);
    }
}

TEST(PhaseShift, OutputsStartAtTheirOwnCorners)
{
    // Source region columns 2..4 of row 1 in 6 x 3 frames; outputs in an 8 x 4 image at (5, 2).
    const int w = 6, h = 3;
    const float shifts[4] = {0, float(kShiftPiD / 2), float(kShiftPiD), float(3 * kShiftPiD / 2)};
    std::vector<float> frames(size_t(4 * w * h), 0.0f);
    // Only the source region gets fringes, with phase 0.5 x, that is 1.0, 1.5 and 2.0 for columns
    // 2 to 4. Reading from a wrong corner would pick up zeros and miss these values.
    for (int k = 0; k < 4; ++k)
        for (int x = 2; x < 5; ++x)
            frames[size_t(k * w * h + 1 * w + x)] = static_cast<float>(1 + std::cos(0.5 * x + shifts[k]));
    // -9 lies outside the range of a wrapped phase, so a pixel written by mistake shows up.
    std::vector<float> phase(32, -9.0f);
    ASSERT_TRUE(ImgPhaseShifting(frames.data(), w, h, CRect<int>(2, 1, 5, 2), phase.data(), 8, 4,
                                 CRect<int>(5, 2, 8, 3), shifts, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const float v = phase[size_t(y * 8 + x)];
            // Output column x takes source column x - 3: column 5 shows 0.5 * 2 = 1.0 and column 7
            // shows 2.0. Right and bottom bounds are exclusive, so row 2 is the only one written.
            if (y == 2 && x >= 5)
                EXPECT_NEAR(v, 0.5 * (x - 3), 1e-5);
            else
                EXPECT_EQ(v, -9.0f);
        }
}
