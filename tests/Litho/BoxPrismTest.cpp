// Box and prism lithophanes: the numbers of their walls, holders and hangers, the part names,
// and every body and assembly as a closed solid.
#include <gtest/gtest.h>

#include <set>

#include "Litho/BoxPrism.h"
#include "Litho/FlatShell.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

namespace {

// Quick sizes for the sanitizer build.
SLithoParams SmallRing()
{
    SLithoParams p;
    p.m_resolution = 0.5;
    return p;
}

// Photo k is 30 + 7k pixels wide and 24 high, and its pattern changes with k too, so neighbouring
// sides get unlike images. The remainder keeps the grey values in 0 to 96, and a count of 0 gives
// an empty list, which the drawers accept as "no photo".
std::vector<CFltImg> RingPhotos(int count)
{
    std::vector<CFltImg> photos;
    for (int k = 0; k < count; ++k)
        photos.push_back(Photo(30 + 7 * k, 24, [k](int x, int y) { return float((x * (k + 3) + y * y) % 97); }));
    return photos;
}

// The buffers keep primitive codes as floats. The comparison is exact, which holds because small
// whole numbers convert to float without rounding.
int CountCode(const SLithoBuffers& b, int code)
{
    return int(std::count(b.codes.begin(), b.codes.end(), float(code)));
}

}  // namespace

TEST(BoxPrism, WallNumbers)
{
    SLithoParams p;
    const SLithoWallPlan box = LithoWallPlan(p, 4);
    EXPECT_FLOAT_EQ(box.a, 4);
    EXPECT_FLOAT_EQ(box.Length(0), 50);
    EXPECT_FLOAT_EQ(box.Length(1), 50);
    const std::vector<CPt2D<float>> holder = LithoHolderOutline(box, 0, box.a);
    ASSERT_EQ(holder.size(), 16u);
    const float expected[][2] = {{20, 4}, {20, 10.858f}, {10.858f, 10.858f}, {17.929f, 17.929f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(holder[size_t(i)].x, expected[i][0], 1e-3);
        EXPECT_NEAR(holder[size_t(i)].y, expected[i][1], 1e-3);
    }
    // Points 3 to 12 lie on the socket's circle, radius 10 about (25, 25), at steps of 10 degrees
    // from 45 to -45. Point 7 is at 5 degrees: x = 25 - 10 sin 5 = 24.128, y = 25 - 10 cos 5 =
    // 15.038. The outline is symmetric about x = 25, so points i and 15 - i have x values that add
    // up to 50, as 24.128 + 25.872 do.
    EXPECT_NEAR(holder[7].x, 24.128, 1e-3);
    EXPECT_NEAR(holder[7].y, 15.038, 1e-3);
    EXPECT_NEAR(holder[8].x, 25.872, 1e-3);
    EXPECT_NEAR(holder[12].x, 32.071, 1e-3);
    EXPECT_NEAR(holder[13].x, 39.142, 1e-3);
    EXPECT_NEAR(holder[15].x, 30, 1e-3);
    EXPECT_NEAR(holder[15].y, 4, 1e-3);
    EXPECT_TRUE(box.fitsOneBody);
    EXPECT_FALSE(box.fitsAssembly);   // 0.5 x (50 - 8 - 8) = 17 < 20

    // A box of 50 x 40 takes a socket of 20, no more; without a dark border its walls are shorter.
    SLithoParams narrow;
    narrow.m_modelY = 40;
    EXPECT_TRUE(LithoWallPlan(narrow, 4).fitsOneBody);
    narrow.m_socketDiameter = 20.5;
    EXPECT_FALSE(LithoWallPlan(narrow, 4).fitsOneBody);
    narrow.m_brightBorder = true;
    // Each end loses 3.2 - 0.72 = 2.48, which leaves 45.04 of the 50.
    EXPECT_FLOAT_EQ(LithoWallPlan(narrow, 4).Length(0), 50 - 2 * (3.2f - 0.72f));

    struct Case { int N; float W; float hanger; int holderPoints; };
    // W is the chord of a circle of diameter 50, 50 sin(180 / N degrees): 25, 19.134 and 12.941.
    // The hanger is 2/7 of W for six and eight sides but 4/7 for twelve. The holder has fewer
    // points as N grows because its arc spans a smaller angle.
    for (const Case& c : {Case{6, 25, 7.143f, 13}, Case{8, 19.134f, 2 * 19.134f / 7, 11}, Case{12, 12.941f, 4 * 12.941f / 7, 10}}) {
        SCOPED_TRACE(c.N);
        const SLithoWallPlan plan = LithoWallPlan(p, c.N);
        EXPECT_NEAR(plan.W, c.W, 1e-3);
        EXPECT_NEAR(plan.hangerWidth, c.hanger, 1e-3);
        EXPECT_EQ(LithoHolderOutline(plan, 0, plan.a).size(), size_t(c.holderPoints));
    }
    const SLithoWallPlan hex = LithoWallPlan(p, 6);
    // The distance from the axis to the middle of a side: 25 cos 30 degrees = 21.651.
    EXPECT_NEAR(hex.A, 21.651, 1e-3);
    EXPECT_NEAR(hex.h, 5, 1e-4);
    EXPECT_TRUE(hex.fitsOneBody);   // 0.4 x 50 = 20

    // Box placement: side 1's (0, 0) lands at (0, H), its (H, 0) at (0, 0).
    float x = 0, z = 0;
    box.Place(1, &x, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 50);
    // Place overwrites its arguments, so both coordinates have to be set again before the second
    // call.
    x = 50, z = 0;
    box.Place(1, &x, &z);
    // Compared without a tolerance: a turn computed with a rounded cosine of 90 degrees would
    // leave a tiny x here and fail.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);

    EXPECT_EQ(LithoFaceName(0, 4), "Face_1");
    EXPECT_EQ(LithoFaceName(5, 6), "Face_6");
    // Side indices start at 0 and names at 1. With twelve sides the number is padded to two
    // digits.
    EXPECT_EQ(LithoFaceName(0, 12), "Face_01");
    EXPECT_EQ(LithoFaceName(11, 12), "Face_12");
}

TEST(BoxPrism, HangersPerShape)
{
    struct Case { int N; int hangers; };
    for (const Case& c : {Case{4, 4}, Case{6, 3}, Case{8, 4}, Case{12, 3}}) {
        SCOPED_TRACE(c.N);
        SLithoParams p = SmallRing();
        p.m_hanger = true;
        SLithoBuffers b;
        ASSERT_TRUE(c.N == 4 ? DrawRect(p, {}, nullptr, &b, SLithoReport()) : DrawPoly(p, c.N, {}, nullptr, &b, SLithoReport()));
        // This count works only while nothing else in a body without photos is emitted as a
        // triangle list. A new primitive of that code elsewhere in the body would raise it.
        EXPECT_EQ(CountCode(b, LithoTriangles), c.hangers);   // one triangle list per tab
    }
}

TEST(BoxPrism, ClosedBodies)
{
    // photos is the number of generated photos: 0 draws without one, and -1 selects a single image
    // of 1000 x 2 pixels instead.
    struct Case { const char* what; int N; int photos; std::function<void(SLithoParams*)> set; };
    const Case cases[] = {
        {"box, holder, hangers", 4, 2, [](SLithoParams* p) { p->m_hanger = true; }},
        {"box, no border, inverted", 4, 3, [](SLithoParams* p) { p->m_borderSize = 0; p->m_upright = false; }},
        {"box 60 x 40, bright, no socket", 4, 1, [](SLithoParams* p) { p->m_modelX = 60; p->m_modelY = 40; p->m_brightBorder = true; p->m_socketDiameter = 0; }},
        {"hexagon with holder", 6, 4, [](SLithoParams* p) { p->m_hanger = true; }},
        {"octagon", 8, 1, [](SLithoParams*) {}},
        {"dodecagon with a photo too thin to crop", 12, -1, [](SLithoParams*) {}},
        {"dodecagon, no border", 12, 0, [](SLithoParams* p) { p->m_borderSize = 0; p->m_modelX = 80; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p = SmallRing();
        c.set(&p);
        SLithoBuffers b;
        CNebFile doc;
        const std::vector<CFltImg> photos =
            c.photos >= 0 ? RingPhotos(c.photos) : std::vector<CFltImg>{Photo(1000, 2, [](int x, int) { return float(x); })};
        ASSERT_TRUE(c.N == 4 ? DrawRect(p, photos, &doc, &b, SLithoReport()) : DrawPoly(p, c.N, photos, &doc, &b, SLithoReport()));
        // The buffers are checked before AddObject gets them through a mutable pointer. The
        // closed-solid check afterwards works on the document, so the body has to be added there
        // first.
        litho_test::ExpectWellFormed(b);
        ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
        litho_test::ExpectClosedSolid(&doc, c.what);
    }
}

TEST(BoxPrism, Assemblies)
{
    struct Case { const char* what; int N; std::function<void(SLithoParams*)> set; };
    const Case cases[] = {
        {"box at the defaults", 4, [](SLithoParams*) {}},
        {"box with the holder in its base", 4, [](SLithoParams* p) { p->m_modelX = 80; p->m_modelY = 80; }},
        {"hexagon, no border", 6, [](SLithoParams* p) { p->m_borderSize = 0; }},
        {"dodecagon, bright, no pillars", 12, [](SLithoParams* p) { p->m_brightBorder = true; p->m_pillar = false; p->m_modelX = 90; }},
        {"octagon with the holder", 8, [](SLithoParams* p) { p->m_modelX = 100; p->m_borderSize = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p = SmallRing();
        // As an assembly the parts go straight into the document and the buffers stay empty. The
        // order is fixed: faces 0 to N - 1, then the base at N and the cap at N + 1.
        p.m_oneBody = false;
        p.m_hanger = true;   // never on assembled faces
        for (int k = 0; k < 12; ++k)
            p.m_filamentColor[k] = SColor{static_cast<unsigned char>(20 * k), 100, 200};
        c.set(&p);
        SLithoBuffers b;
        CNebFile doc;
        const std::vector<CFltImg> photos = RingPhotos(2);
        ASSERT_TRUE(c.N == 4 ? DrawRect(p, photos, &doc, &b, SLithoReport()) : DrawPoly(p, c.N, photos, &doc, &b, SLithoReport()));
        EXPECT_TRUE(b.Empty());
        // Fatal on a mismatch, because the indices used below rely on this count.
        ASSERT_EQ(doc.NebCount(), c.N + 2);
        for (int k = 0; k < c.N; ++k) {
            EXPECT_EQ(doc.GetInfo(k).name, LithoFaceName(k, c.N));
            // Each face is lit through its own filament: its brightest relief pixel has that colour.
            std::vector<SColor> colours;
            ASSERT_TRUE(doc.OutputTrueColor(k, &colours));
            const SColor full = LithoReliefColour(p.m_backlightColor, p.m_filamentColor[k], 1.0f);
            EXPECT_NE(std::find(colours.begin(), colours.end(), full), colours.end()) << k;
        }
        EXPECT_EQ(doc.GetInfo(c.N).name, "Base");
        EXPECT_EQ(doc.GetInfo(c.N + 1).name, "Cap");
        litho_test::ExpectClosedParts(&doc, c.what);   // the parts touch along the mitres
    }
}

TEST(BoxPrism, AssemblyDepthsAtTheDefaults)
{
    SLithoParams p;
    p.m_oneBody = false;
    p.m_resolution = 1;
    CNebFile doc;
    SLithoBuffers b;
    ASSERT_TRUE(DrawRect(p, {}, &doc, &b, SLithoReport()));
    ASSERT_EQ(doc.NebCount(), 6);
    CAxis root;
    root.SynNebFile(&doc);
    // The base (figure 4): side 0 is not moved, so its depths are the frame's: -4.3, -0.3, 4.3, 8.3.
    std::vector<float> tri;
    // Child 4 is the base, since the four faces come first.
    root.GetChild(4)->GetTri(&tri, nullptr);
    ASSERT_FALSE(tri.empty());
    float ymin = 1e9f, ymax = -1e9f, zmin = 1e9f;
    std::set<int> depths;
    // Each step of three floats is one vertex, not one triangle.
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        // Scene triangles are in model coordinates (x, z, y) of the buffers' (x, y, z).
        const float x = tri[i], depth = tri[i + 1], y = tri[i + 2];
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        zmin = std::min(zmin, depth);
        if (x > 40 && depth < 10 && std::fabs(y - 2) < 1e-3)   // the rims' tops, 2 above the groove floor
            depths.insert(int(std::lround(depth * 10)));
    }
    EXPECT_NEAR(ymin, -4, 1e-3);
    EXPECT_NEAR(ymax, 25.3, 1e-3);   // the pillars
    EXPECT_NEAR(zmin, -4.3, 1e-3);
    EXPECT_EQ(depths, (std::set<int>{-43, -3, 43, 83}));
}

TEST(BoxPrism, RefusesBadInput)
{
    SLithoParams p;
    SLithoBuffers b;
    std::vector<std::string> messages;
    const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
    // Five sides are refused while p is still valid, so the side count alone is the cause. The
    // next call spoils p, which is why the third case starts from fresh parameters.
    EXPECT_FALSE(DrawPoly(p, 5, {}, nullptr, &b, report));
    p.m_minThick = 5;
    EXPECT_FALSE(DrawRect(p, {}, nullptr, &b, report));
    SLithoParams assembly;
    assembly.m_oneBody = false;
    // An assembly needs a document to put its parts in, so a null one is refused, although
    // one-body drawing accepts it.
    EXPECT_FALSE(DrawRect(assembly, {}, nullptr, &b, report));
    EXPECT_TRUE(b.Empty());
    // Buffer and message list are shared by the three calls: each refusal reports exactly once and
    // appends nothing.
    EXPECT_EQ(messages.size(), 3u);
}

TEST(BoxPrism, PhotosPerSideAndInverted)
{
    // Four photos of different sizes on a hexagon: the sides take photos 0, 1, 2, 3, 0, 1, seen
    // in the faces' vertex counts (the photos are smaller than the grid, so they keep their size).
    SLithoParams p = SmallRing();
    // Separate parts let each face's vertices be counted on their own.
    p.m_oneBody = false;
    std::vector<CFltImg> photos;
    for (int k = 0; k < 4; ++k)
        photos.push_back(Photo(8 + 4 * k, 3 * (8 + 4 * k), [k](int x, int y) { return float(x * y + k); }));
    CNebFile doc;
    SLithoBuffers b;
    ASSERT_TRUE(DrawPoly(p, 6, photos, &doc, &b, SLithoReport()));
    std::vector<size_t> counts;
    for (int k = 0; k < 6; ++k) {
        std::vector<SColor> colours;
        ASSERT_TRUE(doc.OutputTrueColor(k, &colours));
        counts.push_back(colours.size());
    }
    EXPECT_EQ(counts[4], counts[0]);
    EXPECT_EQ(counts[5], counts[1]);
    EXPECT_LT(counts[0], counts[1]);
    EXPECT_LT(counts[1], counts[2]);
    EXPECT_LT(counts[2], counts[3]);

    // Inverted: every photo turned by a half turn, not mirrored.
    const CFltImg photo = Photo(13, 9, [](int x, int y) { return float(x * x + 3 * y); });
    // Pixel (0, 0) here is 144 + 24 = 168, the value of photo at (12, 8). Mirroring in x alone
    // would give 144 there, so the pattern tells a half turn from a mirror image.
    const CFltImg turned = Photo(13, 9, [](int x, int y) { return float((12 - x) * (12 - x) + 3 * (8 - y)); });
    SLithoParams inverted = SmallRing();
    inverted.m_upright = false;
    SLithoBuffers a, c;
    ASSERT_TRUE(DrawRect(inverted, {photo}, nullptr, &a, SLithoReport()));
    ASSERT_TRUE(DrawRect(SmallRing(), {turned}, nullptr, &c, SLithoReport()));
    // Exact equality: inverting has to give the same floats as drawing the turned photo upright.
    EXPECT_EQ(a.vertices, c.vertices);
    EXPECT_EQ(a.colours, c.colours);
}
