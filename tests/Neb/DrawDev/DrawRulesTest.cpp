// The Draw menu's rules: creating kinds and labels, picture placement, grouping, rescale answers
// and the centring of "Copy to".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Token.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebDraw.h"
#include "Neb/NebTexts.h"

using namespace QOR;

namespace {

CToken DrawRulesAnswer(const std::string& text)
{
    CToken answer;
    answer.AddLine(text);
    return answer;
}

}  // namespace

TEST(NebDrawRules, KindsPromptsAndLabels)
{
    struct Case { int id; ENebDrawInput input; const char* prompt; const char* label; };
    const Case cases[] = {
        {ENebCmd::DrawCreatePoint, ENebDrawInput::Point, "Input point", "&Point"},
        {ENebCmd::DrawCreateArrow, ENebDrawInput::Line, "Input line", "&Arrow"},
        {ENebCmd::DrawCreateRotatingRect, ENebDrawInput::Rect, "Input rectangle", "R&otating rect"},
        {ENebCmd::DrawCreateEllipse, ENebDrawInput::Rect, "Input ellipse", "&Ellipse"},
        {ENebCmd::DrawCreatePolyLine, ENebDrawInput::PolyLine, "Input polygon", "Poly li&ne"},
        {ENebCmd::DrawCreateFreeform, ENebDrawInput::Freeform, "Input freeform", "Freefor&m"},
        {ENebCmd::DrawCreateSpline, ENebDrawInput::Spline, "Input spline", "&Spline"},
        {ENebCmd::DrawCreateRuler, ENebDrawInput::Line, "Input line", "R&uler"},
        {ENebCmd::DrawCreateGridRuler, ENebDrawInput::Rect, "Input rectangle", "Gri&d ruler"},
        {ENebCmd::DrawCreateProtractor, ENebDrawInput::Fan, "Input fan", "Pro&tractor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SNebDrawKind kind;
        ASSERT_TRUE(NebDrawKind(c.id, &kind));
        EXPECT_EQ(kind.input, c.input);
        ASSERT_GE(kind.prompt, 0);
        EXPECT_STREQ(kNebTexts[kind.prompt], c.prompt);
        EXPECT_STREQ(kNebTexts[NebDrawLabelText(c.id)], c.label);
    }
    SNebDrawKind text;
    ASSERT_TRUE(NebDrawKind(ENebCmd::DrawCreateText, &text));
    EXPECT_EQ(text.input, ENebDrawInput::Text);
    EXPECT_EQ(text.prompt, -1);
    EXPECT_FALSE(NebDrawKind(ENebCmd::DrawImage, &text));
    EXPECT_FALSE(NebDrawKind(ENebCmd::ObjectAlign, &text));

    // The labels on both sides of the submenu's title.
    EXPECT_STREQ(kNebTexts[NebDrawLabelText(ENebCmd::DrawImage)], "&Image");
    EXPECT_STREQ(kNebTexts[NebDrawLabelText(ENebCmd::DrawDelAll)], "Delete all\tCtrl+Back");
    EXPECT_STREQ(kNebTexts[NebDrawLabelText(ENebCmd::DrawSelDuplicate)], "Duplicate\tIns");
    EXPECT_STREQ(kNebTexts[NebDrawLabelText(ENebCmd::DrawSelProp)], "Properties");
    EXPECT_EQ(NebDrawLabelText(ENebCmd::HelpLanguage), -1);
    EXPECT_EQ(NebDrawLabelText(ENebCmd::ObjectAlign), -1);
}

TEST(NebDrawRules, PicturePlacement)
{
    struct Case { double W, H; int w, h; double left, top, right, bottom; };
    const Case cases[] = {
        // Five steps of 60 %: 4000 x 3000 becomes 311.04 x 233.28, centred on (400, 300).
        {800, 600, 4000, 3000, 400 - 155.52, 300 - 116.64, 400 + 155.52, 300 + 116.64},
        // Small enough already: only centred.
        {800, 600, 100, 50, 350, 275, 450, 325},
        // Exactly half the canvas is not shrunk; the halves come from the rounded size.
        {799.6, 600.2, 400, 300, 200, 150, 600, 450},
        // A tall picture shrinks on both axes together.
        {800, 600, 100, 1000, 400 - 10.8, 300 - 108, 400 + 10.8, 300 + 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const CRect<double> r = PlaceDrawPicture(c.W, c.H, c.w, c.h);
        EXPECT_NEAR(r.left, c.left, 1e-9);
        EXPECT_NEAR(r.top, c.top, 1e-9);
        EXPECT_NEAR(r.right, c.right, 1e-9);
        EXPECT_NEAR(r.bottom, c.bottom, 1e-9);
    }
}

TEST(NebDrawRules, GroupScalesAndCopyTo)
{
    const std::vector<CRect<double>> boxes = {
        {10, 10, 20, 20},  // inside
        {0, 10, 20, 20},   // touches the left edge: inside
        {-1, 10, 20, 20},  // crosses the left edge
        {10, 10, 30, 40},  // touches right and bottom: inside
        {10, 10, 30, 41},  // crosses the bottom
    };
    EXPECT_EQ(BoxesInside(boxes, CRect<double>(0, 0, 30, 40)), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(BoxesInside(boxes, CRect<double>(100, 100, 200, 200)).empty());

    struct Scales { const char* answer; bool ok; double sx, sy; };
    const Scales scales[] = {
        {"2", false, 2, 0}, {"-1 1", true, -1, 1}, {"1 -1", true, 1, -1}, {"2 2", true, 2, 2},
        {"x 1", false, 0, 1}, {"0.5,3", true, 0.5, 3},
    };
    for (const Scales& c : scales) {
        SCOPED_TRACE(c.answer);
        double sx = 9, sy = 9;
        EXPECT_EQ(ParseDrawScales(DrawRulesAnswer(c.answer), &sx, &sy), c.ok);
        EXPECT_EQ(sx, c.sx);
        EXPECT_EQ(sy, c.sy);
    }

    // Whole-pixel halves of the client area: 301 x 201 centres on (150, 100).
    const CPt2D<double> move = CopyToMove(CPt2D<double>(10.5, 20), 301, 201);
    EXPECT_EQ(move.x, 139.5);
    EXPECT_EQ(move.y, 80);
}
