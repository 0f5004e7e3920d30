/*
 * Checks the helpers that write DXF, EPS and SVG text, and the layer settings read from a layer's
 * name. The DXF writers fill a string stream, which is split into pairs of group code and value,
 * so the tests compare meaning and order and not layout. Much of the rest feeds in awkward text,
 * since a string that broke out of its value would change the structure of the written file.
 * Numbers are covered at their limits as well, including NaN and infinity.
 */
#include "Shape/Layer.h"
#include "Shape/ShapeOutput.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <cmath>
#include <sstream>

using namespace QOR;
using shape_test::DxfPairs;
using shape_test::DxfValues;

TEST(ShapeOutput, DxfEntitiesFlipYAndWriteDegrees)
{
    std::ostringstream out;
    // The height of 100 flips y, so 20 becomes 80 and 40 becomes 60. Colour 0 writes no group 62.
    WriteDxfLine(out, "cut", CPt2D<double>(10, 20), CPt2D<double>(30, 40), 100, 0);
    // The centre is flipped from 5 to 95, but the angles are just turned into degrees: 0 and 90,
    // not mirrored along with y.
    WriteDxfArc(out, "0", CPt2D<double>(5, 5), 2, 0, kHalfPi, 100, 3);
    WriteDxfCircle(out, "0", CPt2D<double>(1, 2), 0.5, 10, 7);
    const auto pairs = DxfPairs(out.str());
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "LINE"}, {8, "cut"}, {10, "10"}, {20, "80"}, {11, "30"}, {21, "60"},
        {0, "ARC"}, {8, "0"}, {10, "5"}, {20, "95"}, {40, "2"}, {50, "0"}, {51, "90"}, {62, "3"},
        {0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "8"}, {40, "0.5"}, {62, "7"},
    };
    EXPECT_EQ(pairs, expected);
}

TEST(ShapeOutput, PolylineHeadFlagsAndColour)
{
    struct Case { bool closed, threeD; int colour; const char* flags; };
    // Group 70 is a sum of bits, 1 for closed and 8 for 3D, so both give 9. A null entry means the
    // group must be missing altogether, not written as 0.
    const Case cases[] = {{true, true, 0, "9"}, {true, false, 5, "1"}, {false, true, 0, "8"}, {false, false, 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed * 2 + c.threeD);
        std::ostringstream out;
        Write_POLYLINE_header(out, "L", c.closed, c.threeD, c.colour);
        const auto pairs = DxfPairs(out.str());
        // Stops the test when the head is too short, because pairs[4] is read below.
        ASSERT_GE(pairs.size(), 5u);
        EXPECT_EQ(pairs[0], std::make_pair(0, std::string("POLYLINE")));
        EXPECT_EQ(pairs[4], std::make_pair(66, std::string("1")));
        const auto flags = DxfValues(pairs, 70);
        EXPECT_EQ(flags.size(), c.flags ? 1u : 0u);
        if (c.flags && !flags.empty()) {
            EXPECT_EQ(flags[0], c.flags);
        }
        EXPECT_EQ(DxfValues(pairs, 62).size(), c.colour ? 1u : 0u);
    }
    std::ostringstream out;
    // A bulge is the tangent of a quarter of the arc's angle, so 0.414 is about a quarter circle.
    // The second vertex has none and must not write group 42.
    WriteDxfVertex(out, "L", CPt2D<double>(1, 2), 10, 0.414);
    WriteDxfVertex(out, "L", CPt2D<double>(3, 4), 10);
    WriteDxfSeqEnd(out);
    const auto pairs = DxfPairs(out.str());
    EXPECT_EQ(DxfValues(pairs, 42), std::vector<std::string>{"0.414"});
    EXPECT_EQ(DxfValues(pairs, 20), (std::vector<std::string>{"8", "6"}));
    EXPECT_EQ(pairs.back(), std::make_pair(0, std::string("SEQEND")));
}

TEST(ShapeOutput, DxfTextValuesStayOnOneLine)
{
    // DXF text uses two percent signs to start a control code, so a plain one is written as three.
    // %%U switches underlining on.
    EXPECT_EQ(DxfText("50% off", false), "50%%% off");
    EXPECT_EQ(DxfText("a", true), "%%Ua");
    // A value from a file cannot start groups of its own.
    std::ostringstream out;
    // Written raw, the line breaks would make "0" and "LINE" a new entity. Just one group 0 may
    // appear, and the angle 0 leaves out group 50.
    WriteDxfText(out, "lay\n0\nLINE", CPt2D<double>(1, 2), 12, DxfText("x\n0\nCIRCLE", false), 0, 10, 0);
    const auto pairs = DxfPairs(out.str());
    EXPECT_EQ(DxfValues(pairs, 0), std::vector<std::string>{"TEXT"});
    EXPECT_EQ(DxfValues(pairs, 50).size(), 0u);
    EXPECT_EQ(DxfValues(pairs, 40), std::vector<std::string>{"12"});

    std::ostringstream rotated;
    WriteDxfText(rotated, "0", CPt2D<double>(0, 0), 5, "t", kPi / 4, 0, 1);
    EXPECT_EQ(DxfValues(DxfPairs(rotated.str()), 50), std::vector<std::string>{"45"});
}

TEST(ShapeOutput, NonAsciiTextSurvivesAsUtf8)
{
    // The literal is split before "e" because a hex escape takes in every hex digit that follows,
    // and e is one.
    const wxString text = wxString::FromUTF8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC 3\xC2\xB5m");
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC 3\xC2\xB5m");
    EXPECT_EQ(DxfText(utf8, false), utf8);
    EXPECT_EQ(XmlEscape(utf8), utf8);
    // PostScript keeps the bytes as octal escapes: the file stays 7-bit, the string unchanged.
    EXPECT_EQ(EpsString("\xC3\xB6"), "\\303\\266");
}

TEST(ShapeOutput, EpsStringsCannotBeLeft)
{
    struct Case { const char* in; const char* out; };
    // Brackets and backslashes delimit or escape in a PostScript string, so each gets a backslash.
    // Control characters become three octal digits: tab, 9, is 011 and newline, 10, is 012.
    const Case cases[] = {
        {"plain", "plain"},
        {"a(b)c", "a\\(b\\)c"},
        {") show /x (", "\\) show /x \\("},
        {"back\\slash", "back\\\\slash"},
        {"tab\tnl\n", "tab\\011nl\\012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(EpsString(c.in), c.out);
    }
    EXPECT_EQ(EpsFontName("Times New Roman"), "Times-New-Roman");
    // Blanks become hyphens and PostScript delimiters are dropped, so the name stays a single
    // token. A name of brackets and a blank still leaves "-"; the empty one falls back to
    // Helvetica.
    EXPECT_EQ(EpsFontName("Evil) show (x/y[z]{}%"), "Evil-show-xyz");
    EXPECT_EQ(EpsFontName("() "), "-");
    EXPECT_EQ(EpsFontName(""), "Helvetica");
}

TEST(ShapeOutput, EpsColourLine)
{
    std::ostringstream out;
    // Equal components are written as one grey value with sg, others as three with sc. Each is
    // divided by 255, so 51 gives 0.2.
    WriteEpsColor(out, SColor(255, 255, 255));
    WriteEpsColor(out, SColor(255, 0, 0));
    WriteEpsColor(out, SColor(51, 51, 51));
    EXPECT_EQ(out.str(), "1 sg\n1 0 0 sc\n0.2 sg\n");
}

TEST(ShapeOutput, SvgTextParsesBackUnchanged)
{
    // The last character, code 1, is not allowed in XML even when escaped, so it has to be
    // dropped; the expected strings below end without it.
    const std::string nasty = "<script>alert(\"x\") & 'y'</script>\x01";
    const std::string element = "<text x=\"1\" title=\"" + XmlEscape(nasty) + "\" >" + XmlEscape(nasty) + "</text>\n";
    std::vector<shape_test::SSvgElement> elements;
    ASSERT_TRUE(shape_test::ParseSvg(element, &elements));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].name, "text");
    EXPECT_EQ(elements[0].Attr("title"), "<script>alert(\"x\") & 'y'</script>");
    EXPECT_EQ(elements[0].content, "<script>alert(\"x\") & 'y'</script>");
    // The same text unescaped is not even well-formed.
    EXPECT_FALSE(shape_test::ParseSvg("<text>" + nasty + "</text>\n", &elements));
}

TEST(ShapeOutput, TextSizesFromFilesAreBounded)
{
    struct Case { double in; int out; };
    // The result lies between 1 and kMaxTextSize, and fractions are cut, not rounded. NaN needs
    // care because it fails every comparison, and converting it or a huge double straight to int
    // is undefined.
    const Case cases[] = {{12, 12}, {0, 1}, {-5, 1}, {NAN, 1}, {1e12, kMaxTextSize}, {INFINITY, kMaxTextSize},
                          {999.7, 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(BoundTextSize(c.in), c.out);
    }
}

TEST(ShapeLayer, GroupAndThicknessComeFromTheName)
{
    struct Case { const char* name; const char* group; int thickness; };
    // The group is the word after GR, with a leading underscore skipped. Thickness is in
    // millimetres, so 4cm gives 40. A number too large for an int counts as no thickness.
    const Case cases[] = {
        {"plain", "", 0},
        {"GR_A1 3MM", "A1", 3},
        {"GRB2", "B2", 0},
        {"x4cm", "", 40},
        {"MM5", "", 0},          // the unit must follow digits
        {"5mm 6MM", "", 6},      // "MM" is tried first
        {"2cm 3mm", "", 3},      // "mm" before "CM"
        {"a99999999999mm", "", 0},
        {"GR", "", 0},
        {"m", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLayer layer(3, c.name);
        EXPECT_TRUE(layer.bVisible);
        EXPECT_EQ(layer.strGroup, c.group);
        EXPECT_EQ(layer.nThickness, c.thickness);
    }
    // The name first sets group X and thickness 2. Renaming must clear both, not keep old values
    // when the new name holds neither, and must leave the visibility alone.
    SLayer layer(false, 1, "GRX 2mm");
    layer.SetName("none");
    EXPECT_EQ(layer.strGroup, "");
    EXPECT_EQ(layer.nThickness, 0);
    EXPECT_FALSE(layer.bVisible);
}
