/*
 * Checks 3D texts from their raw number lists to the drawn pixels. The first tests cover how
 * zero-terminated characters, positions and directions are matched and read from a figure, and how
 * direction and scene box become angles and letter size. The last two draw a row of letters into
 * an OpenGL context and count lit pixels in a window around each one. They skip without a context,
 * and the font state they touch is shared by all CglText objects, so the test that hides the fonts
 * puts the configuration back before it ends.
 */
#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Scene/GLText.h"
#include "Scene/Text3D.h"
#include "Scene/PixelCount.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

// Adds nothing of its own; the using declarations only make inherited members public so that the
// tests can read and set them.
class CTestText : public CText3D {
public:
    using CText3D::m_bShowEdge;
    using CText3D::m_bShowSurf;
    using CText3D::m_fLim;
    using CText3D::m_fSurfRGB;
    using CText3D::m_nSample;
    using CText3D::m_vColorIdx;
    using CText3D::TextScale;
};

std::vector<float> Chars(const std::string& s)
{
    std::vector<float> out;
    // The cast to unsigned char keeps bytes above 127 from becoming negative numbers.
    for (char c : s)
        out.push_back(c == '|' ? 0.0f : float(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

TEST(Text3D, SplitsTheCharactersIntoTexts)
{
    struct Case {
        const char* chars;   // '|' stands for a 0
        int nPos;            // values of Y and Z
        bool ok;
        std::vector<std::string> texts;
    };
    // The number of texts must equal nPos / 3 in whole numbers: 7 gives 2 and fits two texts, 5
    // gives 1 and is refused.
    const Case cases[] = {
        {"AB|C", 3, true, {"AB"}},           // the C without a final 0 is dropped
        {"||A|", 3, true, {"A"}},            // empty texts are skipped
        {"||A|", 6, false, {}},              // two positions for one text
        {"AB|CD|", 7, true, {"AB", "CD"}},   // 7 / 3 is 2; the seventh value is not used
        {"AB|CD|", 5, false, {}},
        {"ABC", 3, false, {}},               // no text at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chars);
        CText3D text;
        std::vector<float> pos(size_t(c.nPos), 1.0f), dir(size_t(c.nPos), 1.0f);
        EXPECT_EQ(text.SetDataArray(Chars(c.chars), &pos, &dir), c.ok);
        // Filled beforehand to show that GetTextArray replaces the content, also after a refused
        // call, where the list comes back empty.
        std::vector<std::string> got{"old"};
        text.GetTextArray(&got);
        EXPECT_EQ(got, c.texts);
    }
}

TEST(Text3D, ReadsTheFigureWithLimitsAndColourIndices)
{
    const std::vector<float> x = Chars("one|two|three|");
    const float y[9] = {0, 0, 0, 10, 4, -2, 5, 2, 1};
    const float z[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    CNebFile doc;
    // The inner parentheses keep the commas of the template arguments from splitting the macro's
    // argument.
    ASSERT_TRUE((doc.ReadBuffer<float, float, float>(NebText3D, x.data(), int(x.size()), y, 9, z, 9, nullptr, 0)));
    doc.GetSharedInfo().bFixedAspect = true;
    CTestText text;
    ASSERT_TRUE(text.Read(0, doc));
    EXPECT_EQ(text.GetTexts().size(), 3u);
    // Smallest and largest text position per axis, in the order x, y, z.
    const float lim[6] = {0, 10, 0, 4, -2, 1};
    for (int a = 0; a < 6; ++a)
        EXPECT_EQ(text.m_fLim[a], lim[a]) << a;
    // The place within the limits is scaled to 0 to 255: x = 5 in 0 to 10 gives 127.5 and is
    // rounded to 128.
    EXPECT_EQ(text.m_vColorIdx, (std::vector<unsigned char>{0, 255, 128}));
    EXPECT_EQ(text.GetTexts()[1].GetPos(), CPt3D<float>(10, 4, -2));

    // The same figure refused: wrong type, index outside, Y and Z of different counts.
    EXPECT_FALSE(text.Read(1, doc));
    CNebFile curve;
    ASSERT_TRUE((curve.ReadBuffer<float, float, float>(NebCurve, x.data(), int(x.size()), y, 9, z, 9, nullptr, 0)));
    EXPECT_FALSE(text.Read(0, curve));
    CNebFile uneven;
    ASSERT_TRUE((uneven.ReadBuffer<float, float, float>(NebText3D, x.data(), int(x.size()), y, 9, z, 6, nullptr, 0)));
    EXPECT_FALSE(text.Read(0, uneven));
}

TEST(Text3D, DirectionsGiveTheRotationAngles)
{
    struct Case { CPt3D<float> dir; double rx, ry; };
    // The angles are in degrees and turn the +z axis into the direction: 90 about y leads to +x,
    // -90 about x leads to +y. A zero direction has no angle and counts as unturned.
    const Case cases[] = {
        {{0, 0, 1}, 0, 0}, {{1, 0, 0}, 0, 90}, {{0, 1, 0}, -90, 0}, {{0, 0, -1}, 0, 180}, {{0, 0, 0}, 0, 0},
        {{0, 0, 5}, 0, 0},   // the length does not matter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir.x << " " << c.dir.y << " " << c.dir.z);
        const CglText t("A", CPt3D<float>(1, 2, 3), c.dir);
        EXPECT_NEAR(t.GetRotX(), c.rx, 1e-9);
        EXPECT_NEAR(t.GetRotY(), c.ry, 1e-9);
        // The stored direction has length 1, except that a zero vector stays zero instead of being
        // divided by its length.
        EXPECT_NEAR(t.GetDir().Norm(), c.dir.Norm() > 0 ? 1.0 : 0.0, 1e-6);
    }
}

TEST(Text3D, TextScaleCancelsTheAxisScaling)
{
    CTestText text;
    text.Set3DTextSize(0.05f);
    const CCube<float> box(0, 0, 0, 10, 2, 1);
    text.SetFixedAspect(true);
    const CPt3D<float> fixed = text.TextScale(box);
    // With a fixed aspect one factor serves all axes, 0.05 * 10. Otherwise each axis takes its own
    // edge, giving 0.5, 0.1 and 0.05, so letters keep their shape when the box is stretched to
    // equal sides.
    EXPECT_FLOAT_EQ(fixed.x, 0.5f);
    EXPECT_FLOAT_EQ(fixed.y, 0.5f);
    EXPECT_FLOAT_EQ(fixed.z, 0.5f);
    text.SetFixedAspect(false);
    const CPt3D<float> free = text.TextScale(box);
    EXPECT_FLOAT_EQ(free.x, 0.5f);
    EXPECT_FLOAT_EQ(free.y, 0.1f);
    EXPECT_FLOAT_EQ(free.z, 0.05f);
}

TEST(Text3D, SetDataArrayHandsBackTheOldListsAndShowsWhiteSolids)
{
    CTestText text;
    std::vector<float> pos{1, 2, 3}, dir{0, 0, 1};
    ASSERT_TRUE(text.SetDataArray(Chars("A|"), &pos, &dir));
    // The lists are swapped and not copied: the caller gets what the object held before, which is
    // nothing on the first call and the first text's values on the second.
    EXPECT_TRUE(pos.empty());
    EXPECT_TRUE(dir.empty());
    std::vector<float> pos2{4, 5, 6}, dir2{1, 0, 0};
    ASSERT_TRUE(text.SetDataArray(Chars("B|"), &pos2, &dir2));
    EXPECT_EQ(pos2, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(dir2, (std::vector<float>{0, 0, 1}));
    EXPECT_FALSE(text.m_bShowEdge);
    EXPECT_TRUE(text.m_bShowSurf);
    EXPECT_EQ(text.GetSurfColorTable(), -1);
    EXPECT_EQ(text.m_fSurfRGB[0], 1);
    EXPECT_EQ(text.m_fSurfRGB[2], 1);
}

namespace {

// Five texts "W" along x at 40-pixel steps; the scene box is 200 wide, so with size 0.15 an em
// is 30 pixels.
void MakeRow(CTestText* text)
{
    // Each text needs its own 0 in the list, and three values each in pos and dir. A failed ASSERT
    // below leaves only this helper, not the calling test.
    std::vector<float> chars, pos, dir;
    for (int k = 0; k < 5; ++k) {
        chars.insert(chars.end(), {float('W'), 0});
        pos.insert(pos.end(), {20.0f + 40 * k, 50, 0});
        dir.insert(dir.end(), {0, 0, 1});
    }
    ASSERT_TRUE(text->SetDataArray(chars, &pos, &dir));
    const float lim[6] = {0, 200, 0, 100, -50, 50};
    text->SetLimits(lim);
    text->SetFixedAspect(true);
    text->Set3DTextSize(0.15f);
}

}  // namespace

TEST(Text3D, RendersSolidLettersEveryNthText)
{
    if (!shape_test::MakeGLCurrent(200, 100))
        GTEST_SKIP() << "no OpenGL context";
    CTestText text;
    MakeRow(&text);
    // Asked only after MakeRow, because constructing a text is what starts the search for a font.
    if (!CglText::HasFont())
        GTEST_SKIP() << "no TrueType font installed";
    EXPECT_FALSE(CglText::FontFile().empty());

    scene_test::StartFrame(200, 100);
    text.Draw(CSize2D<int>(200, 100));
    // Text k is centred at 20 + 40k, so its window of 30 pixels starts at 5 + 40k and does not
    // touch its neighbours.
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(scene_test::LitPixels(5 + 40 * k, 30, 30, 40), 100) << k;
    EXPECT_EQ(scene_test::LitPixels(0, 80, 200, 20), 0);   // nothing far above the row

    // Sample 2: texts 0, 2 and 4 only.
    text.m_nSample = 2;
    scene_test::StartFrame(200, 100);
    text.Draw(CSize2D<int>(200, 100));
    for (int k = 0; k < 5; ++k) {
        const int lit = scene_test::LitPixels(5 + 40 * k, 30, 30, 40);
        if (k % 2 == 0)
            EXPECT_GT(lit, 100) << k;
        else
            EXPECT_EQ(lit, 0) << k;
    }

    // A size of 0 or below draws nothing.
    for (float size : {0.0f, -0.1f}) {
        // The texts stay loaded, so the empty frame comes from the size alone.
        text.Set3DTextSize(size);
        scene_test::StartFrame(200, 100);
        text.Draw(CSize2D<int>(200, 100));
        EXPECT_EQ(scene_test::LitPixels(0, 0, 200, 100), 0) << size;
    }
}

TEST(Text3D, WithoutAFontTextsAreSkippedWithOneLine)
{
    if (!shape_test::MakeGLCurrent(200, 100))
        GTEST_SKIP() << "no OpenGL context";
    // A fontconfig configuration that knows no fonts stands in for a system without any.
    FcConfig* saved = FcConfigReference(nullptr);
    FcConfig* empty = FcConfigCreate();
    ASSERT_TRUE(FcConfigSetCurrent(empty));
    // Drops the font found by earlier texts; without this the empty configuration would not be
    // consulted.
    CglText::Uninitialize();

    testing::internal::CaptureStderr();
    CTestText text;
    MakeRow(&text);   // five constructors, one line
    const std::string err = testing::internal::GetCapturedStderr();
    // The whole output is compared, so a second message from the other four texts would fail here.
    EXPECT_EQ(err, "[CglText::Initialize] No TrueType font found; 3D texts are not drawn.\n");
    EXPECT_FALSE(CglText::HasFont());
    scene_test::StartFrame(200, 100);
    text.Draw(CSize2D<int>(200, 100));
    EXPECT_EQ(scene_test::LitPixels(0, 0, 200, 100), 0);

    // Fonts installed in the meantime are found by the next text.
    FcConfigSetCurrent(saved);
    FcConfigDestroy(saved);
    FcConfigDestroy(empty);
    const CglText later("A", CPt3D<float>(), CPt3D<float>(0, 0, 1));
    // The machine may really have no font, so the two answers are compared with each other and not
    // with true.
    EXPECT_EQ(CglText::HasFont(), !CglText::FontFile().empty());
}
