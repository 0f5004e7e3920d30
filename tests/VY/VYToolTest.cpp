// The display-free rules of the Tool and 3D commands.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "VY/Dlg_Rotate.h"
#include "VY/VYCommandIds.h"
#include "VY/VYTool.h"

// Spaces, commas, semicolons and tabs separate the tokens, and a run of them counts as one break,
// so "3 ; 3" has two tokens and not three. The second argument of ToInt picks the token.
TEST(VYToolRules, AnswersReadByPosition)
{
    for (const char* answer : {"3 3", "3,3", "3 ; 3", "  3\t3  "}) {
        const QOR::CToken t = VYAnswerTokens(answer);
        EXPECT_EQ(t.TokenCount(0), 2) << answer;
        EXPECT_EQ(t.ToInt(0, 0), 3) << answer;
        EXPECT_EQ(t.ToInt(0, 1), 3) << answer;
    }
    // A fraction read as an integer is cut, not rounded: "2.9" gives 2.
    const QOR::CToken frac = VYAnswerTokens("2.9 3");
    EXPECT_EQ(frac.ToInt(0, 0), 2);
    EXPECT_EQ(frac.ToInt(0, 1), 3);
    // A missing or unreadable token reads 0; "2,5" is two tokens.
    const QOR::CToken partial = VYAnswerTokens("12abc x");
    // Reading takes the leading digits and stops at the first character that does not fit, so
    // "12abc" gives 12. Position 5 lies past the two tokens. A caller cannot tell a typed 0 from
    // an absent token by the value alone.
    EXPECT_EQ(partial.ToInt(0, 0), 12);
    EXPECT_EQ(partial.ToInt(0, 1), 0);
    EXPECT_EQ(partial.ToInt(0, 5), 0);
    EXPECT_FLOAT_EQ(VYAnswerTokens("2,5").ToFloat(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(VYAnswerTokens("2.5").ToFloat(0, 0), 2.5f);

    // The argument counts thousandths of a millisecond and the division cuts: 999 still shows 0ms
    // and 12345 shows 12ms.
    EXPECT_EQ(VYTimeText(0), "Time: 0ms");
    EXPECT_EQ(VYTimeText(999), "Time: 0ms");
    EXPECT_EQ(VYTimeText(12345), "Time: 12ms");

    // A side may run from 1 to 65536, both ends included. 65537, zero and negative sides are
    // refused, whichever side it is.
    EXPECT_TRUE(VYResultSizeAllowed(1, 65536));
    EXPECT_FALSE(VYResultSizeAllowed(0, 10));
    EXPECT_FALSE(VYResultSizeAllowed(65537, 1));
    EXPECT_FALSE(VYResultSizeAllowed(10, -3));
}

TEST(VYToolRules, EnablingOfTheToolAndThe3DMenu)
{
    // A default state stands for a window with neither pixels nor shapes; the states below switch
    // on one condition at a time, so a failure points at that condition.
    SVYUpdateState none;
    SVYUpdateState shapes;
    shapes.nShapes = 1;
    // Vector -> Bitmap follows the shapes alone; everything else needs pixels.
    EXPECT_FALSE(VYToolEnabled(EVYCmd::ToolConvertVecBmp, none));
    EXPECT_TRUE(VYToolEnabled(EVYCmd::ToolConvertVecBmp, shapes));
    // The loop walks the numeric range of ids, so it also covers commands that are not named in
    // this test. A new command in the range has to need pixels too, or be skipped here like the
    // vector one.
    for (int id = EVYCmd::ToolMenuFirst; id <= EVYCmd::ToolMenuLast; ++id) {
        if (id == EVYCmd::ToolConvertVecBmp)
            continue;
        EXPECT_FALSE(VYToolEnabled(id, shapes)) << id;
    }

    SVYUpdateState image;
    image.bImage = true;
    SVYUpdateState input = image;
    input.bInput = true;
    SVYUpdateState colour = image;
    colour.bTrueColor = true;
    SVYUpdateState acquiring = image;
    acquiring.bAcquiring = true;
    // These commands take part in drawn or otherwise pending input, so an image enables them and
    // bInput alone turns them off again.
    const int pending[] = {EVYCmd::ToolBodyCrop, EVYCmd::ToolDataEqualize, EVYCmd::ToolDataManualSetLine, EVYCmd::ToolDataManualSetFreeForm, EVYCmd::ToolFilterMosaic, EVYCmd::ToolFitPlane, EVYCmd::ToolFitPlaneBasedOnPoints, EVYCmd::ToolFitPolynomial, EVYCmd::ToolFitPolynomialBasedOnPoints, EVYCmd::ToolGeomFilling, EVYCmd::ToolGeomLineDet, EVYCmd::ToolGeomEllipseDet, EVYCmd::ToolReportHisto, EVYCmd::ToolReportPMap, EVYCmd::ToolTransformWindowPassWindow, EVYCmd::ToolTransformWindowBlockWindow};
    for (int id : pending) {
        EXPECT_TRUE(VYToolEnabled(id, image)) << id;
        EXPECT_FALSE(VYToolEnabled(id, input)) << id;
    }
    // Counterpart of the list above: an input in progress must leave these enabled. ToolMenuLast
    // is in the list so that the upper end of the range is tried as well.
    for (int id : {EVYCmd::ToolArithTwoImagesImg1PlusImg2, EVYCmd::ToolBodyResize, EVYCmd::ToolBodyRotateAnticlockwise,
                   EVYCmd::ToolColorSepRGB, EVYCmd::ToolColorCopyTrue, EVYCmd::ToolConvertBmpVecBitmapBinaryImageVector,
                   EVYCmd::ToolFitPlaneWithWeight, EVYCmd::ToolFitPolynomialWithWeight, EVYCmd::ToolGeomWatershed,
                   EVYCmd::ToolReportGMap, EVYCmd::ToolMenuLast})
        EXPECT_TRUE(VYToolEnabled(id, input)) << id;
    // Pixels are not enough here; the image must also carry true colour.
    for (int id : {EVYCmd::ToolColorRemoveTrue, EVYCmd::ToolColorRGBToInt}) {
        EXPECT_FALSE(VYToolEnabled(id, image)) << id;
        EXPECT_TRUE(VYToolEnabled(id, colour)) << id;
    }
    for (int id :
         {EVYCmd::MetroAcqProjector, EVYCmd::MetroAcqLinearZL, EVYCmd::MetroAcqRotaryNM, EVYCmd::MetroAcqPiezoPJ,
          EVYCmd::MetroAcqPiezoTL, EVYCmd::MetroAcqProjTraZL, EVYCmd::MetroAcqProjRotNM, EVYCmd::MetroAcqTimeAve}) {
        EXPECT_TRUE(VYToolEnabled(id, image)) << id;
        EXPECT_FALSE(VYToolEnabled(id, acquiring)) << id;
    }
    // Unlike the acquisition commands in the loop above, these two stay enabled while bAcquiring
    // is set.
    EXPECT_TRUE(VYToolEnabled(EVYCmd::MetroAcqPiezoBJ, acquiring));
    EXPECT_TRUE(VYToolEnabled(EVYCmd::MetroAcqAOTF, acquiring));

    // The 3D menu depends on the depth: the same image state without nDepth disables the whole
    // range in the loop below.
    SVYUpdateState volume = image;
    volume.nDepth = 5;
    SVYUpdateState volumeInput = volume;
    volumeInput.bInput = true;
    for (int id = EVYCmd::ThreeDMenuFirst; id <= EVYCmd::ThreeDMenuLast; ++id) {
        EXPECT_FALSE(VY3DEnabled(id, image)) << id;
        EXPECT_TRUE(VY3DEnabled(id, volume)) << id;
        const bool waits = id == EVYCmd::ThreeDBodyCrop || id == EVYCmd::ThreeDGeomFilling || id == EVYCmd::ThreeDReportVolume || id == EVYCmd::ThreeDReportZCS;
        // One comparison checks both directions: the four waiting commands must be off during
        // input and the rest of the range on. A further command that waits for input has to be
        // added to waits.
        EXPECT_EQ(VY3DEnabled(id, volumeInput), !waits) << id;
    }
}

TEST(VYToolRules, ArithmeticPixels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        int id;
        float a, b, expected;
    };
    // Min and Max appear with their operands in both orders, since a function that simply returned
    // its first operand would pass 1, 2 for Min but fail 2, 1.
    const SCase cases[] = {
        {EVYCmd::ToolArithTwoImagesImg1PlusImg2, 1.5f, 2.25f, 3.75f},
        {EVYCmd::ToolArithTwoImagesImg1MinusImg2, 5, 7, -2},
        {EVYCmd::ToolArithTwoImagesImg1TimesImg2, 3, -2, -6},
        {EVYCmd::ToolArithTwoImagesImg1OverImg2, 3, 4, 0.75f},
        {EVYCmd::ToolArithTwoImagesAtan2Img1Img2, 1, 0, float(std::atan2(1.0f, 0.0f))},
        {EVYCmd::ToolArithTwoImagesNormImg1PlusJTimesImg2, 3, 4, 5},
        {EVYCmd::ToolArithTwoImagesMinImg1Img2, 1, 2, 1},
        {EVYCmd::ToolArithTwoImagesMinImg1Img2, 2, 1, 1},
        {EVYCmd::ToolArithTwoImagesMaxImg1Img2, 1, 2, 2},
        {EVYCmd::ToolArithTwoImagesMaxImg1Img2, 2, 1, 2},
    };
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(VYArithPixel(c.id, c.a, c.b), c.expected) << c.id << " " << c.a << " " << c.b;
    // Ties take Img2; NaN in either takes Img1.
    EXPECT_FALSE(VYArithTakesFirst(EVYCmd::ToolArithTwoImagesMinImg1Img2, 2, 2));
    EXPECT_FALSE(VYArithTakesFirst(EVYCmd::ToolArithTwoImagesMaxImg1Img2, 2, 2));
    // Ties and NaN both fit a test of the form not (a >= b) for Min. For 2 and 2 the comparison
    // holds, so Img2 is taken; with NaN it fails, so Img1 is taken. Writing it as a < b would keep
    // the tie but change the NaN case.
    EXPECT_TRUE(VYArithTakesFirst(EVYCmd::ToolArithTwoImagesMinImg1Img2, nan, 2));
    EXPECT_TRUE(VYArithTakesFirst(EVYCmd::ToolArithTwoImagesMaxImg1Img2, 2, nan));
    // The root is taken of the magnitude and the sign is put back, so -4 gives -2 and not NaN.
    EXPECT_FLOAT_EQ(VYSignedSqrt(-4), -2);
    EXPECT_FLOAT_EQ(VYSignedSqrt(9), 3);
    // Merge RGB bytes.
    EXPECT_EQ(VYMergeByte(254.5f), 255);
    // Values are rounded to the nearest byte and held within 0..255. Range and NaN have to be
    // dealt with before the conversion, because converting a float that does not fit an integer
    // type is undefined in C++.
    EXPECT_EQ(VYMergeByte(255.2f), 255);
    EXPECT_EQ(VYMergeByte(-0.3f), 0);
    EXPECT_EQ(VYMergeByte(0.4f), 0);
    EXPECT_EQ(VYMergeByte(std::numeric_limits<float>::quiet_NaN()), 0);

    // 3D voxels: + 1.9 adds 1, 255 stays; -300 gives 0; x of a word (0) gives 0.
    EXPECT_EQ(VYVoxelAdd(10, 1.9), 11);
    EXPECT_EQ(VYVoxelAdd(255, 1.9), 255);
    EXPECT_EQ(VYVoxelAdd(10, 0.5), 10);
    // The fraction is dropped, not rounded: 10 + 2.7 gives 12. Sums and products outside 0..255
    // stop at the nearer end, as 100 x 3 does at 255.
    EXPECT_EQ(VYVoxelAdd(10, 2.7), 12);
    EXPECT_EQ(VYVoxelAdd(200, -300), 0);
    EXPECT_EQ(VYVoxelAdd(1, -1.5), 0);
    EXPECT_EQ(VYVoxelMul(100, 0), 0);
    EXPECT_EQ(VYVoxelMul(100, 1.5), 150);
    EXPECT_EQ(VYVoxelMul(100, 3), 255);
    EXPECT_EQ(VYVoxelMul(100, -1), 0);
}

TEST(VYToolRules, BodySizes)
{
    struct SFan {
        double degrees, r, R;
        int64_t w, h;
    };
    // For 45 degrees the width is the outer chord, 2 * 500 * sin(22.5) = 382.7, and the height
    // runs from the inner corners to the outer arc, 500 - 150 * cos(22.5) = 361.4. Rounded, that
    // is 383 x 361. An angle of 0 gives the size of the full circle.
    const SFan fans[] = {{45, 150, 500, 383, 361}, {180, 150, 500, 1000, 500}, {360, 150, 500, 1000, 1000},
                         {0, 150, 500, 1000, 1000}};
    for (const SFan& f : fans) {
        double angle = 0;
        int64_t w = 0, h = 0;
        ASSERT_TRUE(VYFanSize(f.degrees, f.r, f.R, &angle, &w, &h)) << f.degrees;
        EXPECT_EQ(w, f.w) << f.degrees;
        EXPECT_EQ(h, f.h) << f.degrees;
    }
    double angle = 0;
    int64_t w = 0, h = 0;
    EXPECT_FALSE(VYFanSize(45, 0, 500, &angle, &w, &h));
    // The inner radius must be above 0 and strictly below the outer one, so equal radii are
    // refused.
    EXPECT_FALSE(VYFanSize(45, 500, 500, &angle, &w, &h));
    // Numbers that are none, or whose radians overflow, are refused before any size is made.
    const double inf = std::numeric_limits<double>::infinity();
    for (double degrees : {inf, -inf, std::nan(""), 1e308, -1e308}) {
        // Both sizes start at 7, so a sum of 14 after the refusal shows that the outputs were not
        // written.
        w = h = 7;
        EXPECT_FALSE(VYFanSize(degrees, 150, 500, &angle, &w, &h)) << degrees;
        EXPECT_EQ(w + h, 14);
    }
    EXPECT_FALSE(VYFanSize(45, 150, inf, &angle, &w, &h));
    EXPECT_FALSE(VYFanSize(45, 150, std::nan(""), &angle, &w, &h));
    // An unbounded fan is measured in 64 bits and then refused.
    ASSERT_TRUE(VYFanSize(180, 1, 1e9, &angle, &w, &h));
    // The width is 2 * 1e9, far above 65536. VYFanSize itself accepts such a fan, so callers must
    // follow it with VYResultSizeAllowed.
    EXPECT_FALSE(VYResultSizeAllowed(w, h));

    // Unfan: lines meeting above the image keep their angle; meeting inside the rows, 2 pi minus.
    const double pi = std::acos(-1.0);
    QOR::CPt2D<double> c;
    // The two lines cross at (100, 0) at a right angle. The height of 100 is the distance from
    // that centre to the last row, 101 - 1.
    ASSERT_EQ(VYUnfanGeometry(QOR::CLine2D<double>(0, 100, 50, 50), QOR::CLine2D<double>(200, 100, 150, 50), 101, &c,
                              &angle, &w, &h),
              0);
    EXPECT_NEAR(c.x, 100, 1e-9);
    EXPECT_NEAR(c.y, 0, 1e-9);
    EXPECT_NEAR(angle, pi / 2, 1e-9);
    EXPECT_EQ(h, 100);
    // The width is the arc length at half the outer radius: 100 * pi / 2 * 0.5 = 78.54, and adding
    // 0.5 before the cut gives 79.
    EXPECT_EQ(w, static_cast<int64_t>(100 * pi / 2 * 0.5 + 0.5));
    // Here the lines cross at (100, 100), inside the 201 rows, so the fan is the large part around
    // the centre: 2 pi - pi / 2 = 1.5 pi.
    ASSERT_EQ(VYUnfanGeometry(QOR::CLine2D<double>(0, 200, 50, 150), QOR::CLine2D<double>(200, 200, 150, 150), 201, &c,
                              &angle, &w, &h),
              0);
    EXPECT_NEAR(c.y, 100, 1e-9);
    EXPECT_NEAR(angle, 1.5 * pi, 1e-9);
    EXPECT_EQ(h, 100);
    // Parallel lines have no crossing and give code 1, apart from code 2 for a centre that leaves
    // no height.
    EXPECT_EQ(VYUnfanGeometry(QOR::CLine2D<double>(0, 0, 1, 0), QOR::CLine2D<double>(0, 5, 1, 5), 10, &c, &angle, &w, &h), 1);
    // The centre on the only row: no size.
    EXPECT_EQ(VYUnfanGeometry(QOR::CLine2D<double>(0, 0, 1, 0), QOR::CLine2D<double>(5, 0, 5, 1), 1, &c, &angle, &w, &h), 2);

    VYRadialSize(100, 50, -0.3, true, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    // A positive k enlarges both sides by 1 + k: 100 x 1.1 = 110 and 50 x 1.1 = 55. A negative k,
    // as above, leaves the size as it is.
    VYRadialSize(100, 50, 0.1, true, &w, &h);
    EXPECT_EQ(w, 110);
    EXPECT_EQ(h, 55);
    VYRadialSize(100, 50, 1e12, true, &w, &h);
    EXPECT_FALSE(VYResultSizeAllowed(w, h));

    struct SRot {
        int axis, angle, reduced;
        int size[3];
    };
    // A quarter turn about an axis exchanges the other two sizes; a half turn keeps them. Angles
    // are reduced to 0..270, so -90 becomes 270 and 450 becomes 90.
    const SRot rots[] = {{0, 90, 90, {4, 7, 5}}, {1, -90, 270, {7, 5, 4}}, {2, 450, 90, {5, 4, 7}},
                         {0, 180, 180, {4, 5, 7}}, {2, 0, 0, {4, 5, 7}}};
    for (const SRot& r : rots) {
        int size[3] = {4, 5, 7};
        double spacing[3] = {1, 2, 3};
        int a = r.angle;
        ASSERT_TRUE(VYRotate3DSize(r.axis, &a, size, spacing)) << r.axis << " " << r.angle;
        EXPECT_EQ(a, r.reduced);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(size[k], r.size[k]) << r.axis << " " << r.angle << " " << k;
            // Spacings travel with their sizes.
            EXPECT_EQ(spacing[k], size[k] == 4 ? 1 : size[k] == 5 ? 2 : 3);
        }
    }
    int size[3] = {4, 5, 7};
    double spacing[3] = {1, 1, 1};
    int a = 45;
    EXPECT_FALSE(VYRotate3DSize(0, &a, size, spacing));
    // The angle is set back to a valid quarter turn, so that the axis, which must be 0 to 2, is
    // the sole reason for the next refusal.
    a = 90;
    EXPECT_FALSE(VYRotate3DSize(3, &a, size, spacing));
}

TEST(VYToolRules, RotationDialogSizes)
{
    struct SCase {
        int degrees;
        EVYRotateSize choice;
        int w, h;
    };
    // Quarter and half turns keep or exchange the sides whatever the choice.
    for (EVYRotateSize choice : {EVYRotateSize::Full, EVYRotateSize::Compact, EVYRotateSize::Same}) {
        int W = 0, H = 0;
        VYRotateTargetSize(0, 120, 80, choice, &W, &H);
        EXPECT_EQ(W, 120);
        EXPECT_EQ(H, 80);
        VYRotateTargetSize(-180, 120, 80, choice, &W, &H);
        EXPECT_EQ(W, 120);
        EXPECT_EQ(H, 80);
        VYRotateTargetSize(90, 120, 80, choice, &W, &H);
        EXPECT_EQ(W, 80);
        EXPECT_EQ(H, 120);
        VYRotateTargetSize(-90, 120, 80, choice, &W, &H);
        EXPECT_EQ(W, 80);
        EXPECT_EQ(H, 120);
    }
    int W = 0, H = 0;
    VYRotateTargetSize(45, 100, 100, EVYRotateSize::Full, &W, &H);
    // The bounding side is 100 * cos 45 + 100 * sin 45 = 141.4, rounded to 141.
    EXPECT_EQ(W, 141);
    EXPECT_EQ(H, 141);
    // The compact square inside a square turned by 45 degrees: 100 / sqrt 2, less the integer
    // rounding of the turned corners and the crossings.
    VYRotateTargetSize(45, 100, 100, EVYRotateSize::Compact, &W, &H);
    EXPECT_NEAR(W, 70.7, 2.5);
    EXPECT_EQ(W, H);
    int Ws = 0, Hs = 0;
    // For a slanted angle this function answers Same with the compact size. The dialog keeps the
    // source size for that choice, as RotationDialogPreviewsAndCancels expects.
    VYRotateTargetSize(45, 100, 100, EVYRotateSize::Same, &Ws, &Hs);
    EXPECT_EQ(Ws, W);
    EXPECT_EQ(Hs, H);
    // 30 degrees of 200 x 100: the bounding box 223 x 187; the compact rectangle fits inside the
    // turned source, so it is smaller than the source along both sides' projections.
    VYRotateTargetSize(30, 200, 100, EVYRotateSize::Full, &W, &H);
    // 200 * cos 30 + 100 * sin 30 = 223.2 and 200 * sin 30 + 100 * cos 30 = 186.6, both rounded to
    // the nearest integer.
    EXPECT_EQ(W, 223);
    EXPECT_EQ(H, 187);
    VYRotateTargetSize(30, 200, 100, EVYRotateSize::Compact, &W, &H);
    EXPECT_GT(W, 0);
    EXPECT_GT(H, 0);
    EXPECT_LT(W, 200);
    EXPECT_LT(H, 100);
}

namespace {

// The minimal-standard generator with a 32-entry shuffle table, written out here so the noise
// of the command is checked against an independent sequence.
class CToolTestRan {
public:
    // A word of 0 would stay 0 for good, as Step multiplies it, so seeds that are not negative
    // start from 1.
    explicit CToolTestRan(int seed) : m_word(seed < 0 ? -seed : 1)
    {
        // Forty steps are made: the first eight only warm the generator up, the other 32 fill the
        // table from its end to slot 0.
        for (int j = 39; j >= 0; --j) {
            Step();
            if (j < 32)
                m_table[j] = m_word;
        }
        m_last = m_table[0];
    }
    double Next()
    {
        Step();
        // The previous output picks the slot. The divisor is 67108864, so the largest word,
        // 2147483646, gives 31 and the index stays in the table.
        const int j = m_last / (1 + (2147483647 - 1) / 32);
        m_last = m_table[j];
        // The slot is refilled after it was read; the other order would return the fresh word and
        // undo the shuffle.
        m_table[j] = m_word;
        // The cap keeps the result below 1 even after rounding to float.
        return std::min(m_last * (1.0 / 2147483647), 1.0 - 1.2e-7);
    }

private:
    void Step()
    {
        // The split avoids overflow: 2147483647 = 127773 * 16807 + 2836, so the product stays
        // under 2^31. A negative difference is brought back by adding the modulus once.
        const int k = m_word / 127773;
        m_word = 16807 * (m_word - k * 127773) - 2836 * k;
        if (m_word < 0)
            m_word += 2147483647;
    }
    int m_word;
    int m_last = 0;
    int m_table[32] = {};
};

}  // namespace

TEST(VYToolRules, NoiseOfTheAmplitudeForm)
{
    struct Case {
        double amplitude, density;
        bool applied;
    };
    const Case cases[] = {{12.7, 1, true}, {12.7, 0.3, true}, {100, 0.5, true}, {0, 0.3, false}, {5, 0, false},
                          {-1, 1, false}, {std::nan(""), 1, false},
                          // beyond the float range every pixel would become infinite or no number
                          {std::numeric_limits<double>::infinity(), 1, false}, {1e308, 1, false},
                          {1e39, 0.5, false}, {12.7, std::numeric_limits<double>::infinity(), false},
                          {12.7, std::nan(""), false}};
    for (const Case& c : cases) {
        std::vector<float> img(400);
        for (size_t i = 0; i < img.size(); ++i)
            img[i] = static_cast<float>(i % 17);
        const std::vector<float> before = img;
        int seed = -10;
        ASSERT_EQ(VYNoiseAmplitude(img.data(), img.size(), c.amplitude, c.density, seed), c.applied) << c.amplitude;
        // A refusal must leave both the pixels and the seed alone, so that a later call still
        // starts the same sequence.
        if (!c.applied) {
            EXPECT_EQ(img, before);
            EXPECT_EQ(seed, -10);
            continue;
        }
        CToolTestRan ran(-10);
        int changed = 0;
        for (size_t i = 0; i < img.size(); ++i) {
            float want = before[i];
            // The order of draws is part of the result. At density 1 no selection number is drawn
            // and a pixel uses one number; below 1 a pixel uses one for the choice and a second
            // one if it is chosen.
            if (c.density >= 1 || ran.Next() <= c.density)
                want += static_cast<float>((ran.Next() - 0.5) * c.amplitude);
            ASSERT_EQ(img[i], want) << c.amplitude << " " << c.density << " pixel " << i;
            EXPECT_LE(std::fabs(img[i] - before[i]), c.amplitude / 2);
            changed += img[i] != before[i];
        }
        if (c.density < 1) {
            // With 400 pixels and a density of 0.3, between 88 and 152 changed pixels are
            // accepted.
            EXPECT_NEAR(changed / 400.0, c.density, 0.08) << c.density;
        }
    }
}

TEST(VYToolRules, ExtremaMarkerSize)
{
    // The values fit a twentieth of sqrt(1000 * 1000 / 100) = 100, held within 0.5 and 20. One
    // marker would give 50 and stops at 20; 10 x 10 with 100 markers would give 0.05 and is raised
    // to 0.5. A count of 0 gives the upper limit.
    EXPECT_FLOAT_EQ(VYExtremaMarkerSize(1000, 1000, 100), 5.0f);
    EXPECT_FLOAT_EQ(VYExtremaMarkerSize(1000, 1000, 1), 20.0f);
    EXPECT_FLOAT_EQ(VYExtremaMarkerSize(10, 10, 100), 0.5f);
    EXPECT_FLOAT_EQ(VYExtremaMarkerSize(10, 10, 0), 20.0f);
}

TEST(VYToolRules, FilterSizes)
{
    struct Case {
        const char* answer;
        bool mean, ok;
        int nx, ny, iterations;
    };
    // With mean set, both sizes must be given and a third token sets the iterations, 1 if absent.
    // Without it, a single size serves both sides and a third token is ignored. Sizes run from 1
    // to 31, iterations from 1 to 100.
    const Case cases[] = {
        {"3 3", true, true, 3, 3, 1},       {"1 7", true, true, 1, 7, 1},     {"3 6 7", true, true, 3, 6, 7},
        {"5", true, false, 5, 0, 1},        {"3 3 0", true, false, 3, 3, 0}, {"3 3 101", true, false, 3, 3, 101},
        {"32 3", true, false, 32, 3, 1},    {"5", false, true, 5, 5, 1},      {"3 6 9", false, true, 3, 6, 1},
        {"32 3", false, false, 32, 3, 1},   {"0", false, false, 0, 0, 1},    {"31 31 100", true, true, 31, 31, 100},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the outputs are written even when the sizes are refused: "5"
        // for the mean leaves 5, 0 and 1.
        int nx = -1, ny = -1, it = -1;
        EXPECT_EQ(VYFilterSizes(VYAnswerTokens(c.answer), c.mean, &nx, &ny, &it), c.ok) << c.answer << c.mean;
        EXPECT_EQ(nx, c.nx) << c.answer;
        EXPECT_EQ(ny, c.ny) << c.answer;
        EXPECT_EQ(it, c.iterations) << c.answer;
    }
}
