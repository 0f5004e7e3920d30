// Batch > Data and Batch > Convert without a window: the answers, invert, noise repeated by an
// independent generator, thresholds, masks, and the traced outlines of small pictures.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Shape/PolyDisp.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"

using QOR::CFltImg;

namespace {

// Builds a w x h image from values given row by row. The copy does not check sizes, so v must not
// hold more than w * h values.
CFltImg DataTestImage(int w, int h, const std::vector<float>& v)
{
    CFltImg img(w, h);
    std::copy(v.begin(), v.end(), img.Data());
    return img;
}

// Copies the pixels out so that whole images can be compared with one EXPECT_EQ. The sides are
// widened to size_t before they are multiplied.
std::vector<float> DataPixels(const CFltImg& img)
{
    return std::vector<float>(img.Data(), img.Data() + size_t(img.Width()) * size_t(img.Height()));
}

// The minimal-standard generator (multiplier 16807, modulus 2^31 - 1, Schrage's factoring) with
// a 32-entry shuffle table, written from its definition: a negative word starts it afresh.
class CDataRan1 {
public:
    // The seed must be negative, as its sign is turned to get the first word: -10 starts at 10. A
    // word of 0 would stay 0 through every Step.
    explicit CDataRan1(int seed) : m_word(-seed)
    {
        // Makes 40 steps. The first eight, j from 39 to 32, only warm up the generator, and the
        // other 32 fill the table from the top slot down to slot 0.
        for (int j = 32 + 7; j >= 0; --j) {
            Step();
            if (j < 32)
                m_table[j] = m_word;
        }
        m_last = m_table[0];
    }
    double Next()
    {
        Step();
        // The divisor is 1 + 2147483646 / 32 = 67108864, or 2^26, so a word below 2^31 gives a
        // slot from 0 to 31. The previous output picks the slot, its content becomes the new
        // output, and the fresh word refills it.
        const int j = m_last / (1 + (kM - 1) / 32);
        m_last = m_table[j];
        m_table[j] = m_word;
        // The cap keeps the result below 1, and as the words are not 0 it also stays above 0.
        return std::min(double(m_last) / double(kM), 1.0 - 1.2e-7);
    }

private:
    static constexpr int kM = 2147483647;
    void Step()
    {
        // Schrage's split keeps the product within 32 bits: the remainder is below 127773, and
        // 16807 * 127772 is still less than 2^31. A negative difference is brought back by adding
        // the modulus. From the word 10, k is 0 and the next word is 168070.
        const int k = m_word / 127773;
        m_word = 16807 * (m_word - k * 127773) - 2836 * k;
        if (m_word < 0)
            m_word += kM;
    }
    int m_word;
    int m_last = 0;
    int m_table[32] = {};
};

}  // namespace

TEST(VYBatchData, AnswersSelectTheirModes)
{
    // One object is used for all the answers, so a successful parse has to set the mode itself:
    // two numbers mean amplitude and density, a single one means a ratio.
    SVYBatchNoise noise;
    ASSERT_TRUE(VYParseNoiseAnswer("100 0.3", &noise));
    EXPECT_FALSE(noise.ratioMode);
    EXPECT_EQ(noise.amplitude, 100.0);
    EXPECT_EQ(noise.density, 0.3);
    ASSERT_TRUE(VYParseNoiseAnswer("10", &noise));
    EXPECT_TRUE(noise.ratioMode);
    EXPECT_EQ(noise.ratio, 10.0);
    // Zero density and negative amplitude are refused, so the caller has to check the return value
    // before using the result.
    EXPECT_FALSE(VYParseNoiseAnswer("10 0", &noise));
    EXPECT_FALSE(VYParseNoiseAnswer("-3 0.5", &noise));
    EXPECT_FALSE(VYParseNoiseAnswer("loud 0.5", &noise));  // a word reads 0

    struct ThreCase {
        const char* answer;
        float t1, t2;
        bool band;
    };
    // Only exactly two numbers make a band. With three, the first is taken as a plain threshold
    // and the rest are dropped.
    const ThreCase thre[] = {{"127", 127, 0, false}, {"78 125", 78, 125, true}, {"1 2 3", 1, 0, false}};
    for (const ThreCase& c : thre) {
        SCOPED_TRACE(c.answer);
        // Starting at -1 shows that t2 is really written as 0 when there is no second threshold.
        float t1 = -1, t2 = -1;
        bool band = false;
        VYParseThresholdAnswer(c.answer, &t1, &t2, &band);
        EXPECT_EQ(t1, c.t1);
        EXPECT_EQ(t2, c.t2);
        EXPECT_EQ(band, c.band);
    }

    SVYBatchMaskValue v;
    VYParseMaskValueAnswer("27.7", &v);
    EXPECT_FALSE(v.colour);
    EXPECT_FLOAT_EQ(v.value, 27.7f);
    // A colour needs three numbers. Two are read as a plain value taken from the first, so "1 2"
    // gives 1.
    VYParseMaskValueAnswer("1 2", &v);
    EXPECT_FALSE(v.colour);
    EXPECT_EQ(v.value, 1.0f);
    VYParseMaskValueAnswer("0 200 100", &v);
    EXPECT_TRUE(v.colour);
    EXPECT_EQ(v.g, 200);
    EXPECT_EQ(v.b, 100);
}

TEST(VYBatchData, InvertAndThresholdsFollowTheirRules)
{
    // Inverting maps v to minimum + maximum - v. Here the sum is -2 + 8 = 6, so -2 becomes 8, 5
    // becomes 1 and 3 stays. In a flat image of 4 the sum is 8 and nothing changes.
    CFltImg img = DataTestImage(3, 2, {-2, 0, 5, 1, 3, 8});
    ASSERT_TRUE(VYBatchInvert(img));
    EXPECT_EQ(DataPixels(img), (std::vector<float>{8, 6, 1, 5, 3, -2}));
    CFltImg flat = DataTestImage(2, 1, {4, 4});
    VYBatchInvert(flat);
    EXPECT_EQ(DataPixels(flat), (std::vector<float>{4, 4}));

    // The values sit on and just beside the limits. 127 passes a threshold of 127 and 126.9 does
    // not, and a band includes both of its ends, 78 and 125. Limits given in reverse order are not
    // swapped, so the third case selects nothing.
    const std::vector<float> values = {126.9f, 127, 77.9f, 78, 125, 125.1f};
    struct Case {
        float t1, t2;
        bool band;
        std::vector<float> out;
    };
    const Case cases[] = {{127, 0, false, {0, 255, 0, 0, 0, 0}},
                          {78, 125, true, {0, 0, 0, 255, 255, 0}},
                          {125, 78, true, {0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        CFltImg t = DataTestImage(3, 2, values);
        // True colour is added first to show that thresholding removes it. Otherwise the old
        // colours could still be displayed over the new 0 and 255 values.
        t.AllocRGB(10, 20, 30);
        ASSERT_TRUE(VYBatchThreshold(t, c.t1, c.t2, c.band));
        EXPECT_EQ(DataPixels(t), c.out);
        EXPECT_FALSE(t.HasTrueColor());
        EXPECT_EQ(t.GetDisplayMode(), CFltImg::FixedLimits);
    }
}

TEST(VYBatchData, AmplitudeNoiseRepeatsAnIndependentGenerator)
{
    // Two entries in a row carry the seed: the second entry continues the same stream.
    const int w = 7, h = 5;
    const double amplitude = 12.7, density = 0.3;
    // Both generators start from -10 outside the loop and are not reset between entries, so any
    // extra or missing draw in the first image would shift the whole second one.
    CDataRan1 ran(-10);
    int seed = -10;
    int changed = 0;
    for (int entry = 0; entry < 2; ++entry) {
        CFltImg img(w, h, 50.0f);
        ASSERT_TRUE(VYBatchAddNoise(img, amplitude, density, seed));
        for (int i = 0; i < w * h; ++i) {
            float expected = 50.0f;
            // The first draw decides whether the pixel changes, and only then does a second one
            // give the amount. The number of draws therefore varies from pixel to pixel, and the
            // order matters.
            if (ran.Next() <= density)
                expected += float((ran.Next() - 0.5) * amplitude);
            ASSERT_EQ(img.Data()[i], expected) << entry << " " << i;
            changed += img.Data()[i] != 50.0f;
            // The amount is a draw between -0.5 and 0.5 times 12.7, so it stays within 6.35.
            EXPECT_LT(std::fabs(img.Data()[i] - 50.0f), 6.35f);
        }
    }
    // Some but not all of the 70 pixels must have changed, so both branches were really exercised.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 2 * w * h);

    // Density 1 or more: every pixel takes one draw only.
    CDataRan1 all(-10);
    // The seed has moved on during the two entries, so it is set back to match the new generator.
    seed = -10;
    CFltImg img(4, 3, 0.0f);
    VYBatchAddNoise(img, 2.0, 1.0, seed);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(img.Data()[i], float((all.Next() - 0.5) * 2.0)) << i;
}

TEST(VYBatchData, MasksChangeOnlyPixelsAtOrBelowZero)
{
    // 0 and -1 are masked, while 0.001 is already above the limit and protects its pixel.
    const std::vector<float> mask = {0, 0.001f, -1, 5, 0, 2};
    CFltImg img = DataTestImage(3, 2, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(VYBatchMaskValue(img, mask.data(), 27.7f));
    EXPECT_EQ(DataPixels(img), (std::vector<float>{27.7f, 2, 27.7f, 4, 27.7f, 6}));

    QOR::SDispPicture picture(3, 2);
    // The picture starts black, so unmasked pixels are expected to stay 0 in all three channels.
    // For red, 300 - 256 = 44.
    ASSERT_TRUE(VYBatchMaskColour(picture, mask.data(), 300, 200, 100));
    for (int i = 0; i < 6; ++i) {
        const bool masked = mask[size_t(i)] <= 0;
        EXPECT_EQ(picture.rgb[size_t(i) * 3], masked ? 44 : 0) << i;  // 300 keeps its low 8 bits
        EXPECT_EQ(picture.rgb[size_t(i) * 3 + 1], masked ? 200 : 0) << i;
        EXPECT_EQ(picture.rgb[size_t(i) * 3 + 2], masked ? 100 : 0) << i;
    }
}

TEST(VYBatchConvert, ThresholdTraceGivesOneClosedOutlinePerDiscAndEdgesTraceARing)
{
    const int w = 64, h = 40;
    CFltImg discs(w, h, 0.0f);
    // The discs have radius 6, since 36 is its square. The closest two centres, (40, 14) and (30,
    // 30), are almost 19 apart, so the discs do not touch and must give three separate outlines.
    const int centres[3][2] = {{12, 12}, {40, 14}, {30, 30}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (const auto& c : centres)
                if ((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]) <= 36)
                    discs.Data()[y * w + x] = 200.0f;
    QOR::CDispMgr mgr;
    // An odd canvas colour is set first, so the 255 checked below proves that the trace replaces
    // it.
    mgr.SetCanvColor(1, 2, 3);
    ASSERT_EQ(VYBatchTraceImage(EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector, discs, 127.0f, 3, mgr), 3);
    ASSERT_EQ(mgr.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto* poly = dynamic_cast<const QOR::CPolyDisp*>(mgr.GetPtr(i));
        ASSERT_NE(poly, nullptr);
        EXPECT_TRUE(poly->IsClosed());
        EXPECT_EQ(poly->GetLineWidth(), 0);
        // Every vertex lies near the rim of one disc.
        for (const auto& v : poly->GetPolygon().VtxVec()) {
            // Takes the smallest distance to the rim of any disc, because the order in which the
            // outlines are returned is not assumed.
            double best = 1e9;
            for (const auto& c : centres)
                best = std::min(best, std::fabs(std::hypot(v.x - c[0], v.y - c[1]) - 6.0));
            EXPECT_LT(best, 1.5);
        }
    }
    EXPECT_EQ(mgr.GetCanvWidth(), w);
    EXPECT_EQ(mgr.GetCanvColor().r, 255);

    // Nothing above the threshold, a uniform photograph: no outline, an empty layer.
    EXPECT_EQ(VYBatchTraceImage(EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector, discs, 250.0f, 3, mgr), 0);
    // The manager still held the three outlines from the first trace, so a count of 0 shows that a
    // trace clears it even when it finds nothing.
    EXPECT_EQ(mgr.GetCount(), 0);
    CFltImg flat(w, h, 9.0f);
    EXPECT_EQ(VYBatchTraceImage(EVYCmd::BatchConvertBmpVecBitmapNaturalImageVector, flat, 0, 3, mgr), 0);

    // A bright ring on a dark ground: its edges become traced lines around the centre.
    CFltImg ring(w, w, 20.0f);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            const double r = std::hypot(x - 32.0, y - 32.0);
            // The ring has two edges, at radius 12 and radius 18, and either may produce lines.
            // Only a minimum of one line is therefore required.
            if (r >= 12 && r <= 18)
                ring.Data()[y * w + x] = 220.0f;
        }
    const int lines = VYBatchTraceImage(EVYCmd::BatchConvertBmpVecBitmapNaturalImageVector, ring, 0, 3, mgr);
    ASSERT_GE(lines, 1);
    for (int i = 0; i < mgr.GetCount(); ++i) {
        const auto* poly = dynamic_cast<const QOR::CPolyDisp*>(mgr.GetPtr(i));
        ASSERT_NE(poly, nullptr);
        for (const auto& v : poly->GetPolygon().VtxVec()) {
            const double r = std::hypot(v.x - 32.0, v.y - 32.0);
            // Allows three pixels on either side of the ring: 12 - 3 = 9 and 18 + 3 = 21.
            EXPECT_GT(r, 9.0);
            EXPECT_LT(r, 21.0);
        }
    }
}
