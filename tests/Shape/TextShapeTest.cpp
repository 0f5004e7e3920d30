/*
 * Checks the text shape's measuring, alignment, mouse handling, file output and drawing. MakeText
 * builds a text at (100, 50), and the tests compare its extent, a rotated rectangle in canvas
 * units, with positions worked out from that point. Writer tests pass a lambda to TextOutput,
 * which runs it on a temporary file and returns the bytes for the DXF and SVG helpers to take
 * apart. Writing sets the shape's scale back to 1, so an extent to be compared with a file is read
 * after the write. Measuring real text needs the toolkit, hence NEED_TOOLKIT at the start of
 * nearly every test.
 */
#include "Shape/TextDisp.h"

#include "Foundation/TempFiles.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>
#include <fstream>

using namespace QOR;
using shape_test::DxfPairs;
using shape_test::DxfValues;

namespace {

// Radians per degree. The shape takes its angle in radians, while the DXF, SVG and shape file
// records hold degrees.
constexpr double kTextDeg = 3.14159265358979323846 / 180.0;


// What a writer puts into a file.
template <class F>
std::string TextOutput(F write)
{
    Test::TempFolder folder("textshape");
    const std::string path = folder.Path("out.txt").string();
    {
        // The inner block closes the stream, which flushes it; read any earlier, the file could
        // still lack its last bytes.
        std::ofstream out(path);
        write(out);
    }
    return shape_test::ReadAll(path);
}

// Literals are UTF-8; the suite runs in the C locale, so they are converted explicitly.
CTextDisp MakeText(const char* text, double angle = 0, EHorAlign h = HorAlignLeft, EVerAlign v = VerAlignTop,
                   const SFontInfo& font = SFontInfo(20, 70, 90, 400, "Arial"))
{
    return CTextDisp(wxString::FromUTF8(text), CPt2D<double>(100, 50), angle, h, v, font, SColor(10, 20, 30), true);
}

}  // namespace

TEST(TextShape, DefaultsMeasureNothing)
{
    // Runs without the toolkit: an empty text has a zero extent and needs no font to be measured.
    CTextDisp t;
    EXPECT_TRUE(t.GetText().empty());
    EXPECT_EQ(t.GetFontInfo().nPointSize, 12);
    EXPECT_EQ(t.GetFontInfo().nFamily, 70);
    EXPECT_EQ(t.GetFontInfo().nStyle, 90);
    EXPECT_EQ(t.GetFontInfo().nWeight, 400);
    EXPECT_STREQ(t.GetFontInfo().szFace, "Times New Roman");
    EXPECT_EQ(t.GetScale(), 1.0);
    EXPECT_EQ(t.GetExtent().width, 0);
    EXPECT_FALSE(t.IsDragEnabled());
    // A text has no outline and offers only the move zone.
    std::vector<CPt2D<double>> outline;
    t.ToPolygon(&outline);
    EXPECT_TRUE(outline.empty());
}

TEST(TextShape, AlignmentsPlaceTheExtentOnTheReferencePoint)
{
    NEED_TOOLKIT();
    struct Case { EHorAlign h; EVerAlign v; double x, y; };  // where the reference point lies in the box
    // The fractions run from 0 at the left or top to 1 at the right or bottom. Enumerator values
    // out of range, here 7 and -3, act like centre and middle.
    const Case cases[] = {{HorAlignLeft, VerAlignTop, 0, 0},       {HorAlignRight, VerAlignBottom, 1, 1},
                          {HorAlignCenter, VerAlignMiddle, .5, .5}, {EHorAlign(7), EVerAlign(-3), .5, .5},
                          {HorAlignLeft, VerAlignBottom, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h) * 10 + int(c.v));
        CTextDisp t = MakeText("Wexlo", 0, c.h, c.v);
        const CRect<double> r = t.BoundingRect();
        ASSERT_GT(r.Width(), 10);
        ASSERT_GT(r.Height(), 5);
        // The reference point stays at x = 100 while the box shifts around it: with fraction 1 the
        // right side is at 100, with 0.5 the middle.
        EXPECT_NEAR(r.left + c.x * r.Width(), 100, 1e-9);
        EXPECT_NEAR(r.top + c.y * r.Height(), 50, 1e-9);
        EXPECT_EQ(t.Center(), t.GetExtent().centre);
    }
}

TEST(TextShape, SmallAnglesDoNotWidenTheExtent)
{
    NEED_TOOLKIT();
    const CTextDisp flat = MakeText("Wexlo", 0);
    // 0.05 degrees still counts as flat, while 0.1 degrees counts as rotated and adds half a
    // descent to the width. The amount is the same at 90 degrees, so it does not grow with the
    // angle.
    const CTextDisp tiny = MakeText("Wexlo", 0.05 * kTextDeg);
    const CTextDisp tilted = MakeText("Wexlo", 0.1 * kTextDeg);
    const CTextDisp upright = MakeText("Wexlo", 90 * kTextDeg);
    // A zero half descent would make the widths below equal whatever the angle, and the comparison
    // would prove nothing.
    ASSERT_GT(flat.GetHalfDescent(), 0);
    EXPECT_DOUBLE_EQ(tiny.GetExtent().width, flat.GetExtent().width);
    EXPECT_DOUBLE_EQ(tilted.GetExtent().width, flat.GetExtent().width + flat.GetHalfDescent());
    EXPECT_DOUBLE_EQ(upright.GetExtent().width, flat.GetExtent().width + flat.GetHalfDescent());
    // Turned by a quarter the box stands upright above the reference point's right side.
    const CRect<double> r = upright.BoundingRect();
    // The reference point is the text's top left corner. After a quarter turn counter-clockwise it
    // is the bottom left corner of the upright box, so the bottom is at 50 and the left side at
    // 100.
    EXPECT_NEAR(r.bottom, 50, 1e-9);
    EXPECT_NEAR(r.left, 100, 1e-9);
}

TEST(TextShape, ZoomChangesTheMeasureOnlyOnce)
{
    NEED_TOOLKIT();
    CTextDisp t = MakeText("Wexlo");
    const double w1 = t.GetExtent().width;
    t.SetScale(4);
    EXPECT_EQ(t.GetScale(), 4);
    // Canvas units: the text grows with the zoom like the other shapes.
    EXPECT_NEAR(t.GetExtent().width, w1, 0.25 * w1);
    // Too small to reach one pixel: a zero box on the reference point.
    t.SetScale(0.01);
    // 20 points at scale 0.01 come to 0.2, below one pixel.
    EXPECT_EQ(t.GetExtent().width, 0);
    EXPECT_EQ(t.GetExtent().centre, CPt2D<double>(100, 50));
}

TEST(TextShape, SettersFollowTheirRules)
{
    NEED_TOOLKIT();
    CTextDisp t = MakeText("Wexlo");
    // Zero and negative sizes are ignored, so the 20 points set by MakeText remain.
    t.SetFontSize(0, true);
    t.SetFontSize(-4, true);
    EXPECT_EQ(t.GetFontInfo().nPointSize, 20);
    // Heights from files are held before they become a font or a bitmap.
    t.SetFontSize(5000000, true);
    EXPECT_EQ(t.GetFontInfo().nPointSize, kMaxTextSize);
    SFontInfo huge(2000000000, 70, 90, 400, "Arial");
    // The constructor applies the same upper limit as SetFontSize.
    CTextDisp big("x", CPt2D<double>(0, 0), 0, HorAlignLeft, VerAlignTop, huge, SColor(0, 0, 0), false);
    EXPECT_EQ(big.GetFontInfo().nPointSize, kMaxTextSize);
    wxImage raster;
    EXPECT_FALSE(big.RasterText(500, 500, &raster));  // far beyond any bitmap a text may take

    const CPt2D<double> before = t.GetExtent().centre;
    t.SetRefPos(CPt2D<double>(110, 45));
    EXPECT_EQ(t.GetRefPos(), CPt2D<double>(110, 45));
    // Moving the reference point from (100, 50) to (110, 45) carries the extent along by the same
    // (10, -5).
    EXPECT_EQ(t.GetExtent().centre, before + CPt2D<double>(10, -5));
}

TEST(TextShape, RescaleMirrorsAlignmentsAndScalesTheFont)
{
    NEED_TOOLKIT();
    CTextDisp t = MakeText("Wexlo", 0.3);
    // Mirroring in x swaps left and right and turns the angle a into pi - a; the vertical
    // alignment is untouched.
    t.Rescale(-1, 1, CPt2D<double>(0, 0));
    EXPECT_EQ(t.GetHorAlign(), HorAlignRight);
    EXPECT_EQ(t.GetVerAlign(), VerAlignTop);
    EXPECT_DOUBLE_EQ(t.GetAngle(), kPi - 0.3);
    EXPECT_EQ(t.GetRefPos(), CPt2D<double>(-100, 50));
    // Works on the result of the first call: the factor 2 doubles the font from 20 to 40 points,
    // and the negative y factor swaps top and bottom and negates the angle.
    t.Rescale(2, -2, CPt2D<double>(0, 0));
    EXPECT_EQ(t.GetFontInfo().nPointSize, 40);
    EXPECT_EQ(t.GetVerAlign(), VerAlignBottom);
    EXPECT_DOUBLE_EQ(t.GetAngle(), -(kPi - 0.3));
}

TEST(TextShape, MouseMovesAndRotatesTheBox)
{
    NEED_TOOLKIT();
    CTextDisp t = MakeText("Wexlo");
    const CPt2D<double> c = t.Center();
    EXPECT_EQ(t.HitTest(c, 0), CShape::MsMove);
    // The box starts at x = 100, so this point is 5 to its left and would be a hit if the
    // tolerance of 10 counted.
    EXPECT_EQ(t.HitTest(CPt2D<double>(95, 50), 10), CShape::MsIdle);  // the tolerance is not used
    CPt2D<double> snapped;
    // The centre is the point offered for snapping, so an offset of (3, 4) gives the distance 5.
    EXPECT_DOUBLE_EQ(t.SnapPoint(c + CPt2D<double>(3, 4), &snapped), 5);
    EXPECT_EQ(snapped, c);

    CRect<double> dirty;
    CShape::EMSMode mode = CShape::MsMove;
    // The first point is the current position, the second the previous one; their difference (10,
    // 10) is added to the reference point.
    t.OnMouseDrag(CPt2D<double>(10, 10), CPt2D<double>(0, 0), &mode, &dirty);
    EXPECT_EQ(t.GetRefPos(), CPt2D<double>(110, 60));
    EXPECT_FALSE(dirty.IsEmpty());

    const CPt2D<double> c2 = t.Center();
    mode = CShape::MsRotate;
    // The pointer goes from the right of the centre to above it, with y pointing down. That is a
    // quarter turn counter-clockwise on the screen and a positive angle. The centre stays fixed,
    // and the repaint rectangle may be null.
    t.OnMouseDrag(c2 + CPt2D<double>(0, -10), c2 + CPt2D<double>(10, 0), &mode, nullptr);
    EXPECT_NEAR(t.GetAngle(), kHalfPi, 1e-12);
    EXPECT_NEAR(t.Center().x, c2.x, 1e-9);
    mode = 6;  // a handle: texts have none
    const CPt2D<double> ref = t.GetRefPos();
    t.OnMouseDrag(CPt2D<double>(0, 0), CPt2D<double>(50, 50), &mode, nullptr);
    EXPECT_EQ(t.GetRefPos(), ref);
}

TEST(TextShape, DxfWritesOneTextPerLine)
{
    NEED_TOOLKIT();
    CTextDisp t = MakeText("one\ntwo 50%\n\xC2\xB5m");
    t.SetScale(3);  // files always hold the scale-1 extent
    const std::vector<SLayer> layers = {SLayer(1, "cut")};
    t.SetLayer(0);
    const auto pairs = DxfPairs(TextOutput([&](std::ofstream& o) { t.WriteDXF(o, 300, 5, layers); }));
    EXPECT_EQ(t.GetScale(), 1);
    // Taken only after the write, because the writer has by then brought the scale from 3 to 1 and
    // this extent is the one in the file.
    const CRectRot<double>& e = t.GetExtent();
    const auto texts = DxfValues(pairs, 1);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "one");
    // Two percent signs start a control code in DXF text, so a literal percent sign is written as
    // three.
    EXPECT_EQ(texts[1], "two 50%%%");
    EXPECT_EQ(texts[2], "\xC2\xB5m");  // UTF-8 whatever the C locale
    const auto xs = DxfValues(pairs, 10), ys = DxfValues(pairs, 20);
    ASSERT_EQ(xs.size(), 3u);
    // The box is split evenly among the three lines, and each baseline lies 0.77 of a line height
    // below the top of its line. The writer flips y with the canvas height 300, which the check
    // undoes.
    const double top = e.centre.y - e.height / 2, lineHeight = e.height / 3;
    for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(std::stod(xs[n]), e.centre.x - e.width / 2, 1e-3);
        EXPECT_NEAR(300 - std::stod(ys[n]), top + (n + 0.77) * lineHeight, 1e-3);
    }
    EXPECT_EQ(DxfValues(pairs, 40), std::vector<std::string>(3, "20"));
    EXPECT_EQ(DxfValues(pairs, 8), std::vector<std::string>(3, "cut"));
    // Group 62 carries the colour number passed to the writer; the second text below passes 0 and
    // gets no such group.
    EXPECT_EQ(DxfValues(pairs, 62), std::vector<std::string>(3, "5"));
    // An unrotated text leaves out the angle group instead of writing 0.
    EXPECT_TRUE(DxfValues(pairs, 50).empty());

    SFontInfo underlined(20, 70, 90, 400, "Arial");
    underlined.bUnderline = true;
    CTextDisp u = MakeText("a", 30 * kTextDeg, HorAlignLeft, VerAlignTop, underlined);
    const auto upairs = DxfPairs(TextOutput([&](std::ofstream& o) { u.WriteDXF(o, 300, 0, {}); }));
    // Underlining has no group of its own and goes into the text as the prefix %%U.
    EXPECT_EQ(DxfValues(upairs, 1), std::vector<std::string>{"%%Ua"});
    ASSERT_EQ(DxfValues(upairs, 50).size(), 1u);
    EXPECT_NEAR(std::stod(DxfValues(upairs, 50)[0]), 30, 1e-4);
    EXPECT_TRUE(DxfValues(upairs, 62).empty());
    // With an empty layer table the name falls back to "0".
    EXPECT_EQ(DxfValues(upairs, 8), std::vector<std::string>{"0"});
}

TEST(TextShape, EpsStringsAndFontNamesCannotInjectPostScript)
{
    NEED_TOOLKIT();
    // Parentheses, blanks and slashes would end or split a PostScript name. The expected name
    // drops the parentheses and the slash and turns the blanks into hyphens, and slant and weight
    // are added as suffixes.
    SFontInfo evil(20, 70, 93, 700, "Ev(il) show /x");
    CTextDisp t = MakeText("a(b)\\c) show\n\xC2\xB5m", 0, HorAlignLeft, VerAlignTop, evil);
    const std::string eps = TextOutput([&](std::ofstream& o) { EXPECT_FALSE(t.WriteEPS(o)); });
    EXPECT_NE(eps.find("/Evil-show-x-Oblique-Bold [26 "), std::string::npos) << eps;
    // Parentheses and backslashes in the text are escaped, so the string ends where the writer
    // closes it and the word show inside it stays text.
    EXPECT_NE(eps.find(" mt (a\\(b\\)\\\\c\\) show) show\n"), std::string::npos) << eps;
    // Bytes outside ASCII are written as octal escapes: C2 B5 becomes \302\265.
    EXPECT_NE(eps.find(" mt (\\302\\265m) show\n"), std::string::npos) << eps;
    for (const char c : eps)
        EXPECT_LT(static_cast<unsigned char>(c), 128);
    // No background colour without a solid background; with one, the box is filled first.
    EXPECT_EQ(eps.find(" fi"), std::string::npos);
    t.SetSolidBK(true);
    t.SetBKColor(SColor(255, 255, 255));
    const std::string solid = TextOutput([&](std::ofstream& o) { t.WriteEPS(o); });
    // White is written as the single grey level 1, and it has to come first so that the glyphs are
    // painted over the box.
    EXPECT_EQ(solid.rfind("1 sg\n", 0), 0u) << solid;
    EXPECT_NE(solid.find(" lt cp fi\n"), std::string::npos);
}

TEST(TextShape, SvgTextIsEscapedAndReadsBack)
{
    NEED_TOOLKIT();
    CTextDisp t = MakeText("<b>&\"x\"\n\xC2\xB5m", 30 * kTextDeg);
    const std::string svg = TextOutput([&](std::ofstream& o) { t.WriteSVG(o); });
    std::vector<shape_test::SSvgElement> elements;
    ASSERT_TRUE(shape_test::ParseSvg(svg, &elements)) << svg;
    // The line break splits the text into one element per line. The contents compared below have
    // been through the parser, which undoes the escapes, so they must equal the original
    // characters.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].name, "text");
    EXPECT_EQ(elements[0].content, "<b>&\"x\"");
    EXPECT_EQ(elements[1].content, "\xC2\xB5m");
    EXPECT_EQ(elements[0].Attr("fill"), "rgb(10,20,30)");
    EXPECT_EQ(elements[0].Attr("style"), "font:20pt Arial");
    // SVG turns clockwise for positive angles, the shape counter-clockwise, hence the changed
    // sign.
    EXPECT_EQ(elements[0].Attr("transform").rfind("rotate(-30 ", 0), 0u);
    EXPECT_EQ(elements[0].attributes[0].first, "x");
    EXPECT_EQ(elements[0].attributes[1].first, "y");

    CTextDisp flat = MakeText("a");
    flat.SetSolidBK(true);
    const std::string svg2 = TextOutput([&](std::ofstream& o) { flat.WriteSVG(o); });
    ASSERT_TRUE(shape_test::ParseSvg(svg2, &elements));
    // The background rectangle comes before the text element, because SVG paints in document
    // order.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].name, "rect");
    // Starts as true, so that the false checked below can only come from Attr.
    bool has = true;
    elements[1].Attr("transform", &has);
    EXPECT_FALSE(has);

    // An empty text writes nothing.
    CTextDisp empty;
    EXPECT_TRUE(TextOutput([&](std::ofstream& o) { empty.WriteSVG(o); empty.WriteDXF(o, 10, 0, {}); }).empty());
}

TEST(TextShape, ShapeFileRecord)
{
    NEED_TOOLKIT();
    CTextDisp t = MakeText("Grüße", 90 * kTextDeg, HorAlignRight, VerAlignMiddle);
    const std::string shp = TextOutput([&](std::ofstream& o) { EXPECT_FALSE(t.WriteSHP(o)); });
    // The literal is split before the e because a hexadecimal escape takes in all hex digits that
    // follow, and \x9Fe would be one escape. The second line holds the position, the angle in
    // degrees and the two alignments, the third the font.
    EXPECT_EQ(shp, "TXT { Gr\xC3\xBC\xC3\x9F" "e }\n100 50 90 1 2\n20 70 90 400 0 Arial\n");
}

TEST(TextShape, ArialAndTimesResolveToMetricCompatibleFaces)
{
    NEED_TOOLKIT();
    // Same metrics as the Liberation faces: texts measured in both have the same box.
    const std::pair<const char*, const char*> pairs[] = {{"Arial", "Liberation Sans"},
                                                         {"Times New Roman", "Liberation Serif"}};
    for (const auto& [face, liberation] : pairs) {
        SCOPED_TRACE(face);
        const CTextDisp a = MakeText("Measure 0123", 0, HorAlignLeft, VerAlignTop, SFontInfo(30, 70, 90, 400, face));
        const CTextDisp b =
            MakeText("Measure 0123", 0, HorAlignLeft, VerAlignTop, SFontInfo(30, 70, 90, 400, liberation));
        // Rules out a match between two boxes of zero width.
        ASSERT_GT(a.GetExtent().width, 0);
        EXPECT_EQ(a.GetExtent().width, b.GetExtent().width);
        EXPECT_EQ(a.GetExtent().height, b.GetExtent().height);
    }
}

TEST(TextShape, TextImageIsAGlyphMask)
{
    NEED_TOOLKIT();
    CTextDisp empty;
    // Filled with 9 beforehand, so that the checks show a failed call leaves both size and
    // contents alone.
    CImg2D<char> mask(3, 3, char(9));
    EXPECT_FALSE(empty.GetTextImage(&mask));
    EXPECT_EQ(mask.Width(), 3);
    EXPECT_EQ(mask[0], 9);

    CTextDisp t = MakeText("HH", 0, HorAlignLeft, VerAlignTop, SFontInfo(40, 70, 90, 400, "Arial"));
    t.SetScale(2);
    const CRect<double> r = t.BoundingRect();  // the raster takes the box held on entry
    ASSERT_TRUE(t.GetTextImage(&mask));
    EXPECT_EQ(t.GetScale(), 1);
    // The sides are rounded to whole pixels: a width of 61.5 would give 62.
    EXPECT_EQ(mask.Width(), int(r.Width() + 0.5));
    EXPECT_EQ(mask.Height(), int(r.Height() + 0.5));
    int glyph = 0, other = 0;
    for (int i = 0; i < mask.Area(); ++i) {
        if (mask[i] == 127) ++glyph;
        else if (mask[i] != 0) ++other;
    }
    // The two limits catch a mask that is blank, completely filled or inverted.
    EXPECT_GT(glyph, 50);
    EXPECT_LT(glyph, mask.Area() / 2);
    EXPECT_EQ(other, 0);
}

TEST(TextShape, SolidBackgroundFillsTheExtent)
{
    NEED_TOOLKIT();
    wxBitmap bitmap(200, 120);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(wxColour(0, 0, 255)));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    CTextDisp t("Wx", CPt2D<double>(20, 20), 0, HorAlignLeft, VerAlignTop, SFontInfo(20, 70, 90, 400, "Arial"),
                SColor(0, 0, 0), false);
    t.SetSolidBK(true);
    t.SetBKColor(SColor(0, 0, 255));
    EXPECT_FALSE(t.Draw(&dc, CPt2D<int>(0, 0), 2, 2));
    // Releases the bitmap from the device context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage img = bitmap.ConvertToImage();
    int blue = 0, dark = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
            const int r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
            // Antialiased pixels between blue and black may fall into neither class, which the
            // margin of 15 percent below allows for.
            if (b > 200 && r < 60 && g < 60) ++blue;
            else if (r < 60 && g < 60 && b < 60) ++dark;
        }
    const CRectRot<double>& e = t.GetExtent();
    // The extent is in canvas units, and both sides double at scale 2, hence the factor 4.
    const double area = e.width * e.height * 4;  // drawn at scale 2
    EXPECT_GT(dark, 20);
    EXPECT_NEAR(blue + dark, area, 0.15 * area);
}
