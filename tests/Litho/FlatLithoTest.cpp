// The flat lithophane as a printable solid, and the sizes of its plate, foot, hanger and support.
#include <gtest/gtest.h>

#include <random>

#include "Litho/Flat.h"
#include "Litho/FlatBase.h"
#include "Litho/Hanger.h"
#include "Litho/Support.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

namespace {

// Builds lithophanes through DrawFlat and checks them as numbers and as closed solids. DrawFlat
// fills an SLithoBuffers with primitives and writes the plate width into the parameters; AddObject
// then turns those buffers into an object of a CNebFile, which ExpectClosedSolid examines. A
// support takes another path: DrawFlat puts it into the document itself, ahead of the model. Other
// tests call the hanger, support and foot builders directly and read their vertices. These calls
// alter their parameters or buffers, so the loops over cases start from fresh ones.
CFltImg NoisePhoto(int w, int h)
{
    // The fixed seed repeats the same photo on each run. The standard fixes the output of mt19937
    // but not that of uniform_real_distribution, so pixel values may differ between standard
    // libraries and no expectation should name one.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 255);
    return Photo(w, h, [&](int, int) { return u(rng); });
}

// Small plates so that the sanitizer build stays quick.
SLithoParams SmallFlat()
{
    SLithoParams p;
    p.m_modelZ = 20;
    // 20 high at a grid step of 0.4 gives 50 rows when there is no border.
    p.m_resolution = 0.4;
    // Length 0 leaves out the foot; a case that wants one sets a length.
    p.m_baseLength = 0;
    return p;
}

}  // namespace

TEST(FlatLitho, ClosedSolids)
{
    const std::vector<CFltImg> photos{NoisePhoto(60, 40)};
    // set edits a fresh SmallFlat, so a case names just what differs from it. With photo false,
    // DrawFlat gets an empty list.
    struct Case { const char* what; std::function<void(SLithoParams*)> set; bool photo; };
    const Case cases[] = {
        {"walls with back, dark border", [](SLithoParams*) {}, true},
        {"walls with back, bright border", [](SLithoParams* p) { p->m_brightBorder = true; }, true},
        {"walls with back, no border", [](SLithoParams* p) { p->m_borderSize = 0; }, true},
        {"no photo", [](SLithoParams*) {}, false},
        {"base with O socket and collar, hanger, support",
         [](SLithoParams* p) { p->m_baseLength = 10; p->m_hanger = true; p->m_support = true; }, true},
        {"base with O socket, no collar", [](SLithoParams* p) { p->m_baseLength = 10; p->m_socketHeight = 4; }, true},
        {"base with U socket, level", [](SLithoParams* p) { p->m_baseLength = 8; p->m_socketType = 1; p->m_slant = 0; }, true},
        {"base without socket, slant 30", [](SLithoParams* p) { p->m_baseLength = 8; p->m_socketDiameter = 0; p->m_slant = 30; }, true},
        {"base, no border, negative, no photo", [](SLithoParams* p) { p->m_baseLength = 10; p->m_borderSize = 0; p->m_positive = false; }, false},
        {"support on a bright border", [](SLithoParams* p) { p->m_support = true; p->m_brightBorder = true; p->m_hanger = true; }, true},
        {"spiral strip: no foot, hanger or support",
         [](SLithoParams* p) { p->m_shape = LPSpiral; p->m_baseLength = 10; p->m_hanger = true; p->m_support = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, because both set and DrawFlat write to it.
        SLithoParams p = SmallFlat();
        c.set(&p);
        CNebFile doc;
        SLithoBuffers b;
        std::vector<std::string> messages;
        SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
        ASSERT_TRUE(DrawFlat(&p, c.photo ? photos : std::vector<CFltImg>{}, &doc, &b, report));
        EXPECT_TRUE(messages.empty());
        litho_test::ExpectWellFormed(b);
        ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", p.m_backlight));
        const bool spiral = p.m_shape == LPSpiral;
        // The support is an object of its own, which DrawFlat has already added; AddObject adds
        // the model. The spiral strip ignores m_support, so its document holds the model alone.
        EXPECT_EQ(doc.NebCount(), p.m_support && !spiral ? 2 : 1);
        if (spiral) {
            // The four skirts' triangles alone: no tab, no foot.
            EXPECT_EQ(std::count(b.codes.begin(), b.codes.end(), float(LithoTriangles)), 4);
        }
        litho_test::ExpectClosedSolid(&doc, c.what);
    }
}

TEST(FlatLitho, RampVolumeIsAreaTimesMeanThickness)
{
    // A linear ramp along x without border: the relief is planar, so the volume is exact.
    const std::vector<CFltImg> ramp{Photo(100, 50, [](int x, int) { return float(x); })};
    // Positive runs from 3.2 thick at the darkest column to 0.8 at the brightest, negative the
    // other way round. The mean is 2 both times, so one expected volume serves both.
    for (bool positive : {true, false}) {
        SLithoParams p;
        p.m_modelZ = 10;
        // 10 high at 0.2 gives a 100 x 50 grid, the photo's own size, so resampling cannot bend
        // the ramp.
        p.m_resolution = 0.2;
        p.m_borderSize = 0;
        p.m_baseLength = 0;
        p.m_positive = positive;
        CNebFile doc;
        SLithoBuffers b;
        ASSERT_TRUE(DrawFlat(&p, ramp, &doc, &b, SLithoReport()));
        ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
        const double volume = litho_test::ExpectClosedSolid(&doc, "ramp");
        // 20 wide (10 * 100 / 50) by 10 high by 2 mean thickness is 400, with a tolerance of 0.4.
        EXPECT_NEAR(volume, 20.0 * 10.0 * (0.8 + 3.2) / 2, 1e-3 * volume);
    }
}

TEST(FlatLitho, WidthFollowsThePhotoAspect)
{
    SLithoParams p;
    p.m_resolution = 1;
    SLithoBuffers b;
    ASSERT_TRUE(DrawFlat(&p, {NoisePhoto(400, 300)}, nullptr, &b, SLithoReport()));
    // DrawFlat derives the width from the height and the photo: 50 * 400 / 300 = 66.67, written
    // back through the pointer.
    EXPECT_DOUBLE_EQ(p.m_modelX, 50.0 * 400 / 300);
    // A wrong width on purpose: without a photo DrawFlat must overwrite it with the height, giving
    // a square plate.
    p.m_modelX = 1;
    SLithoBuffers plain;
    ASSERT_TRUE(DrawFlat(&p, {}, nullptr, &plain, SLithoReport()));
    EXPECT_EQ(p.m_modelX, 50);
}

TEST(FlatLitho, RefusesBadInputWithoutAppending)
{
    struct Case { const char* what; SLithoParams p; std::vector<CFltImg> photos; };
    SLithoParams zeroReso;
    zeroReso.m_resolution = 0;
    SLithoParams thin;
    // Below the relief's greatest thickness of 3.2, so the relief would stand out beyond the
    // border.
    thin.m_borderThick = 3;
    SLithoParams lowPlate;   // 8 high: the dark border leaves 2.4 mm, under one photo row
    // The photo of 1000 x 2 makes the plate 4000 wide. Border and ledge take 2.8 from each side,
    // leaving 3994.4 x 2.4, and a crop to that aspect keeps 1000 * 2.4 / 3994.4 = 0.6 of a row.
    lowPlate.m_modelZ = 8;
    std::vector<CFltImg> nanPhoto{Photo(4, 4, [](int x, int) { return x == 2 ? std::nanf("") : 1.0f; })};
    const Case cases[] = {
        {"zero resolution", zeroReso, {}},
        {"dark border thinner than the relief", thin, {}},
        {"photo with NaN", SLithoParams(), nanPhoto},
        {"photo too thin to crop inside the border", lowPlate, {Photo(1000, 2, [](int x, int) { return float(x); })}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p = c.p;
        SLithoBuffers b;
        CNebFile doc;
        std::vector<std::string> messages;
        // A refusal returns false, reports exactly one message and leaves both the buffers and the
        // document as they were.
        EXPECT_FALSE(DrawFlat(&p, c.photos, &doc, &b, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
        EXPECT_TRUE(b.Empty());
        EXPECT_TRUE(b.starts.empty());
        EXPECT_EQ(doc.NebCount(), 0);
        EXPECT_EQ(messages.size(), 1u);
    }
}

TEST(FlatLitho, AddObjectStyleAndTruncation)
{
    SLithoBuffers b;
    CNebFile doc;
    // Empty buffers are refused, and no object is added.
    EXPECT_FALSE(AddObject(&doc, &b, "LP_Model", true));
    EXPECT_EQ(doc.NebCount(), 0);
    b.Begin(LithoTriangles);
    b.Vertex(1.0f, -1.2345678f, 3.3333333f, SColor{1, 2, 3});
    b.Vertex(0, 1, 0, kLithoWhite);
    b.Vertex(0, 0, 1, kLithoWhite);
    for (bool light : {true, false}) {
        // AddObject shortens the vertices inside the buffers it is given, so each pass needs its
        // own copy of the untouched ones.
        SLithoBuffers c = b;
        ASSERT_TRUE(AddObject(&doc, &c, "LP_Model", light));
        EXPECT_EQ(c.vertices[0], 1.0f);
        EXPECT_LT(c.vertices[1], 0.0f);
        // Truncation goes towards zero: the negative value may rise but not fall, and the positive
        // one below may fall but not rise. The error stays within 1/32768 of the value, here about
        // 0.00004, while 1.0 comes through exactly.
        EXPECT_GE(c.vertices[1], -1.2345678f);
        EXPECT_LE(std::fabs(c.vertices[1] + 1.2345678f), 1.2345678f / 32768);
        EXPECT_LE(c.vertices[2], 3.3333333f);
        const SNebInfo& info = doc.GetInfo(doc.GetSel());
        EXPECT_EQ(info.name, "LP_Model");
        EXPECT_FALSE(info.bShowEdge);
        EXPECT_TRUE(info.bShowSurf);
        // The backlight flag shows up as the colour table: -2 with it, -1 without.
        EXPECT_EQ(info.nSurfColorTable, light ? -2 : -1);
        EXPECT_EQ(info.surfRGB[0], 1.0f);
    }
    EXPECT_EQ(doc.NebCount(), 2);
}

TEST(FlatLitho, HangerNumbers)
{
    std::vector<CPt2D<float>> arc, hole;
    // The outline is an equilateral triangle with its top rounded by the inscribed circle. Its
    // radius R is 17.32 / (2 * sqrt 3) = 5, centred 5 above the base. The arc covers the upper 120
    // degrees in 12 steps, so point 0 is at (-5 cos 30, 5 + 5 sin 30) = (-4.33, 7.5) and point 6
    // is the top. The hole shares the centre and has radius R / 2.
    HangerOutline(17.32f, &arc, &hole);
    ASSERT_EQ(arc.size(), 13u);
    ASSERT_EQ(hole.size(), 18u);
    EXPECT_NEAR(arc[6].y, 10, 1e-3);   // the top, 2R above the base
    EXPECT_NEAR(arc[0].x, -4.33, 1e-3);
    EXPECT_NEAR(arc[0].y, 7.5, 1e-3);
    EXPECT_NEAR(arc[12].x, 4.33, 1e-3);
    for (const CPt2D<float>& q : hole)
        EXPECT_NEAR(std::hypot(q.x, q.y - 5), 2.5, 1e-3);

    // The flat tab: on the plate's top edge, as thick as the rim.
    SLithoBuffers b;
    // The point is given with z upwards, while the buffers have y upwards: its 50 becomes the
    // height of the tab's base and its -0.8 the middle of the thickness. Hence z runs from -1.6 to
    // 0, and x from 24 to 36 for a width of 12 about 30.
    DrawHanger(CPt3D<float>(30, -0.8f, 50), 1.6f, 12, &b);
    float top = 0, zmin = 1, zmax = -1, xmin = 1e9f, xmax = -1e9f;
    for (const litho_test::SVtx& v : litho_test::Vertices(b)) {
        top = std::max(top, v.y);
        zmin = std::min(zmin, v.z);
        zmax = std::max(zmax, v.z);
        xmin = std::min(xmin, v.x);
        xmax = std::max(xmax, v.x);
    }
    EXPECT_NEAR(top, 50 + 2 * 12 / 3.464f, 1e-4);
    EXPECT_FLOAT_EQ(zmin, -1.6f);
    EXPECT_FLOAT_EQ(zmax, 0.0f);
    EXPECT_FLOAT_EQ(xmin, 24);
    EXPECT_FLOAT_EQ(xmax, 36);
    CNebFile doc;
    ASSERT_TRUE(AddObject(&doc, &b, "Hanger", true));
    litho_test::ExpectClosedSolid(&doc, "flat tab");

    // Curved tabs: closed, and the turned copies are the same tab turned about the axis.
    SLithoBuffers c0, c1;
    DrawHanger(CPt2D<float>(0, 0), 0, 20, 2, 10, 30, &c0);
    DrawHanger(CPt2D<float>(0, 0), 2 * 3.14159265358979 / 3, 20, 2, 10, 30, &c1);
    // The loop indexes c1 by the size of c0, and compares vertex by vertex, so both must have the
    // same count in the same order.
    ASSERT_EQ(c0.vertices.size(), c1.vertices.size());
    const double a = 2 * 3.14159265358979 / 3;
    for (size_t i = 0; i < c0.vertices.size(); i += 3) {
        const double x = c0.vertices[i], z = c0.vertices[i + 2];
        // A turn about the vertical axis: at 120 degrees the point x = 1, z = 0 goes to x = -0.5,
        // z = -0.866.
        EXPECT_NEAR(c1.vertices[i], std::cos(a) * x + std::sin(a) * z, 1e-4);
        EXPECT_NEAR(c1.vertices[i + 2], std::cos(a) * z - std::sin(a) * x, 1e-4);
    }
    CNebFile curved;
    // This must follow the comparison. AddObject truncates c0 in place, and a coordinate of 20
    // could move by 0.0006, more than the 1e-4 allowed above.
    ASSERT_TRUE(AddObject(&curved, &c0, "Hanger", true));
    litho_test::ExpectClosedSolid(&curved, "curved tab");
}

TEST(FlatLitho, SupportHeightsAndBridges)
{
    struct Case { double Z; std::vector<std::pair<float, float>> bridges; };
    // A support reaches 0.9 of the plate's height. In both cases the bridges repeat every 18 and
    // fill the top quarter of each step, so 90 holds five and 18 holds one, and the last ends
    // level with the support's top.
    const Case cases[] = {
        {100, {{13.5f, 18}, {31.5f, 36}, {49.5f, 54}, {67.5f, 72}, {85.5f, 90}}},
        {20, {{13.5f, 18}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Z);
        SLithoParams p;
        p.m_modelZ = c.Z;
        SLithoBuffers b;
        BuildSupport(p, {}, &b);
        litho_test::ExpectWellFormed(b);
        std::vector<std::pair<float, float>> bridges;
        float top = 0;
        for (size_t k = 0; k < b.codes.size(); ++k) {
            // Starts are kept as floats and count single coordinates, not vertices, hence the step
            // of 3 below. A primitive ends where the next one starts, and the last ends with the
            // vertex array.
            const size_t s = size_t(FloatToIndex(b.starts[k]));
            const size_t e = k + 1 < b.codes.size() ? size_t(FloatToIndex(b.starts[k + 1])) : b.vertices.size();
            float lo = 1e9f, hi = -1e9f;
            for (size_t i = s; i < e; i += 3) {
                lo = std::min(lo, b.vertices[i + 1]);
                hi = std::max(hi, b.vertices[i + 1]);
            }
            top = std::max(top, hi);
            // Bridges are told apart from the rest of the support by their primitive code.
            if (b.codes[k] == float(LithoTriangles))
                bridges.emplace_back(lo, hi);
        }
        EXPECT_NEAR(top, 0.9 * c.Z, 1e-4);
        ASSERT_EQ(bridges.size(), 2 * c.bridges.size());   // both supports
        // The first half of the list is one support's bridges, from the bottom up; their heights
        // are compared here.
        for (size_t i = 0; i < c.bridges.size(); ++i) {
            EXPECT_NEAR(bridges[i].first, c.bridges[i].first, 1e-4);
            EXPECT_NEAR(bridges[i].second, c.bridges[i].second, 1e-4);
        }
        CNebFile doc;
        ASSERT_TRUE(AddObject(&doc, &b, "Support", true));
        litho_test::ExpectClosedSolid(&doc, "support");
    }
}

TEST(FlatLitho, FootWithoutSocketIsATrapezoid)
{
    SLithoParams p;
    p.m_modelX = 60;
    p.m_modelZ = 40;
    p.m_socketDiameter = 0;
    p.m_slant = 0;
    p.m_baseLength = 12;
    SLithoBuffers b;
    DrawFlatBase(p, -1.6f, &b);
    float depth = 0;
    for (const litho_test::SVtx& v : litho_test::Vertices(b))
        depth = std::max(depth, v.z);
    EXPECT_FLOAT_EQ(depth, 12);
    float lo = 1e9f, hi = -1e9f, top = 0;
    for (const litho_test::SVtx& v : litho_test::Vertices(b)) {
        top = std::max(top, v.y);
        // Exact comparison works because depth was taken from these same vertices.
        if (v.z == depth) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
    }
    EXPECT_FLOAT_EQ(hi - lo, 10);   // X / 6 at the far end
    EXPECT_FLOAT_EQ(top, 40);      // the flat face's top; the slab is T = 4 high
    SLithoParams none = p;
    none.m_baseLength = 0;
    SLithoBuffers empty;
    DrawFlatBase(none, -1.6f, &empty);
    EXPECT_TRUE(empty.Empty());
}

TEST(FlatLitho, NarrowPlateKeepsItsSocketInsideTheFoot)
{
    // A portrait plate 20 high and 6.7 wide: the foot's joint (6 wide) is narrower than the socket
    // end (28.8 for "O", 36 for "U"); the hole and the slot must not cut the foot's flanks.
    const std::vector<CFltImg> portrait{NoisePhoto(20, 60)};
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        SLithoParams p = SmallFlat();
        // A short foot makes the socket end larger than the foot in both directions.
        p.m_baseLength = 3;
        p.m_socketType = type;
        CNebFile doc;
        SLithoBuffers b;
        ASSERT_TRUE(DrawFlat(&p, portrait, &doc, &b, SLithoReport()));
        ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
        litho_test::ExpectClosedSolid(&doc, type == 0 ? "O" : "U");
    }
    // A foot that would reach above the plate's top is refused.
    SLithoParams tall = SmallFlat();
    // A level foot, 4 high, would still fit under 4.1; the slant is what lifts it over the top.
    tall.m_modelZ = 4.1;
    tall.m_baseLength = 5;
    tall.m_slant = 30;   // 4 / cos 30 = 4.62
    SLithoBuffers b;
    std::vector<std::string> messages;
    EXPECT_FALSE(DrawFlat(&tall, portrait, nullptr, &b, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(messages.size(), 1u);
}

TEST(FlatLitho, BackupColorCopiesEveryFigure)
{
    SLithoParams p = SmallFlat();
    p.m_support = true;
    CNebFile doc;
    SLithoBuffers b;
    ASSERT_TRUE(DrawFlat(&p, {NoisePhoto(30, 20)}, &doc, &b, SLithoReport()));
    // Taken before AddObject, which works on the buffers in place.
    const std::vector<SColor> model = b.colours;
    ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
    ASSERT_EQ(doc.NebCount(), 2);   // "Support", then "LP_Model"
    doc.SetSel(0);
    // A leftover entry, to show that BackupColor replaces the old content: the result has one list
    // for each object, not three.
    std::vector<std::vector<SColor>> backup{{kLithoWhite}};
    BackupColor(&doc, &backup);
    ASSERT_EQ(backup.size(), 2u);
    EXPECT_EQ(backup[1], model);
    std::vector<SColor> support;
    ASSERT_TRUE(doc.OutputTrueColor(0, &support));
    EXPECT_EQ(backup[0], support);
    // BackupColor must leave the selection where it found it.
    EXPECT_EQ(doc.GetSel(), 0);
}
