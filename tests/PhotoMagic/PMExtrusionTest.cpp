#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Polygon.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMExtrusion.h"

using namespace QOR;
using namespace pm_test;

namespace {

std::vector<CPt2D<float>> CircleContour(double cx, double cy, double r, int n)
{
    std::vector<CPt2D<float>> c;
    for (int k = 0; k < n; ++k)
        c.emplace_back(float(cx + r * std::cos(k * 2 * M_PI / n)), float(cy + r * std::sin(k * 2 * M_PI / n)));
    return c;
}

std::vector<CPt2D<float>> RectContour(float l, float t, float r, float b)
{
    return {CPt2D<float>(l, t), CPt2D<float>(r, t), CPt2D<float>(r, b), CPt2D<float>(l, b)};
}

double ShoelaceArea(const std::vector<CPt2D<float>>& v) { return std::abs(Area2(v.data(), int(v.size()))) / 2; }

// Traced contours set directly, then prepared without tracing.
SPMExtrusion Prepared(const SPMParams& p, std::vector<std::vector<CPt2D<float>>> contours, std::wstring* said = nullptr)
{
    SPMExtrusion ext;
    ext.contours = std::move(contours);
    std::wstring ignored;
    EXPECT_TRUE(CalcExtrusion(p, SPMSource(), false, &ext, Collect(said ? said : &ignored)));
    return ext;
}

}  // namespace

TEST(PMExtrusion, BaseOutlines)
{
    SPMParams p;
    // Rectangle, clearance 1, a 200 x 100 box: grown by 1.1 x 100 / 20 = 5.5.
    SPMExtrusion ext = Prepared(p, {RectContour(10, 20, 210, 120)});
    ASSERT_EQ(ext.outline.size(), 4u);
    const CRect<float> b = BoundingRect(ext.outline.data(), 4);
    EXPECT_NEAR(b.Width(), 211, 1e-3);
    EXPECT_NEAR(b.Height(), 111, 1e-3);
    EXPECT_EQ(ext.bounds.left, 0);
    EXPECT_NEAR(ext.bounds.top, 0.05 * 111, 1e-3);
    EXPECT_NEAR(ext.bounds.bottom - ext.bounds.top, 111, 1e-3);

    // Regular shapes about the enclosing circle (radius 50): vertex count, start angle in the
    // picture (y down) and circumradius r / cos(pi / n) + margin.
    struct Case {
        int shape, n;
        double start;
    };
    for (const Case c : {Case{2, 5, -90}, Case{3, 6, -60}, Case{4, 8, -67.5}, Case{5, 72, -90}}) {
        SCOPED_TRACE(c.shape);
        p.m_extBS = c.shape;
        ext = Prepared(p, {CircleContour(100, 80, 50, 360)});
        ASSERT_EQ(int(ext.outline.size()), c.n);
        const double dx = ext.outline[0].x - ext.centre.x, dy = -(ext.outline[0].y - ext.centre.y);
        EXPECT_NEAR(std::atan2(dy, dx) * 180 / M_PI, c.start, 0.05);
        const double margin = 1.1 * 100 / 20;
        EXPECT_NEAR(std::hypot(dx, dy), 50 / std::cos(M_PI / c.n) + margin, 0.05);
    }
    // Rounded Rect, and Photo size without a photo, are the rounded rectangle grown by
    // 0.06 x 100 + 5.5.
    for (int shape : {1, 7}) {
        p.m_extBS = shape;
        ext = Prepared(p, {RectContour(10, 20, 210, 120)});
        const CRect<float> r = BoundingRect(ext.outline.data(), int(ext.outline.size()));
        EXPECT_NEAR(r.Width(), 200 + 2 * 11.5, 1e-3);
        EXPECT_GT(ext.outline.size(), 8u);
    }
    // Without a base the bounds hug the regions.
    p.m_extBS = 0;
    p.m_extBT = 0;
    ext = Prepared(p, {RectContour(10, 20, 210, 120)});
    EXPECT_NEAR(ext.bounds.Width(), 200, 1e-3);
}

TEST(PMExtrusion, EveryBaseAndSupportIsClosed)
{
    QOR::Test::TempFolder folder;
    // A ring (outline with a hole) beside a bar.
    const std::vector<std::vector<CPt2D<float>>> contours = {CircleContour(80, 80, 50, 120), CircleContour(80, 80, 20, 60),
                                                             RectContour(150, 40, 175, 130)};
    struct Setup {
        int angle;
        double elevation, base;
        bool positive;
    };
    const Setup setups[] = {{0, 0, 5, true}, {0, 10, 5, true}, {30, 5, 5, true}, {0, 0, 0, true},
                            {20, 0, 0, true}, {0, 0, 5, false}, {0, 10, 0, false}};
    for (int shape = 0; shape <= 7; ++shape)
        for (int support = 0; support <= 4; ++support)
            for (const Setup& s : setups) {
                SCOPED_TRACE(testing::Message() << "shape " << shape << " support " << support << " angle " << s.angle
                                                << " elevation " << s.elevation << " base " << s.base
                                                << (s.positive ? " positive" : " negative"));
                SPMParams p;
                p.m_extBS = shape;
                p.m_extSU = support;
                p.m_extEA = s.angle;
                p.m_extEL = s.elevation;
                p.m_extBT = s.base;
                p.m_extPOS = s.positive;
                p.m_extKH = 6;
                SPMExtrusion ext = Prepared(p, contours);
                std::vector<SPMFigure> figures;
                std::wstring said;
                ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, Collect(&said)));
                SPMScene scene(figures);
                ASSERT_FALSE(scene.tri.empty());
                EXPECT_GT(ClosedVolume(scene.tri), 0);
                if (shape == 3 && s.angle == 30)
                    ExpectAdmeshClosed(scene.scene, folder.Path("extrusion.stl"));
            }
}

TEST(PMExtrusion, VolumeIsAreaTimesHeightPlusBase)
{
    SPMParams p;
    p.m_extMZ = 7;
    p.m_extEL = 3;
    p.m_extBT = 2;
    const std::vector<std::vector<CPt2D<float>>> contours = {CircleContour(80, 80, 50, 120), CircleContour(80, 80, 20, 60)};
    SPMExtrusion ext = Prepared(p, contours);
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, SPMReport()));
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0].name, "Face");
    EXPECT_EQ(figures[1].name, "Support");
    EXPECT_EQ(figures[2].name, "Base");
    const double s = p.m_extMX / ext.bounds.Width();
    EXPECT_NEAR(p.m_extMY, ext.bounds.Height() * s, 1e-9);
    const double relief = (ShoelaceArea(contours[0]) - ShoelaceArea(contours[1])) * s * s;
    const double base = ShoelaceArea(ext.outline) * s * s;
    SPMScene scene(figures);
    EXPECT_NEAR(ClosedVolume(scene.tri), relief * (7 + 3) + base * 2, 1e-3 * (relief * 10 + base * 2));
}

TEST(PMExtrusion, KeyRingHole)
{
    SPMParams p;
    const std::vector<std::vector<CPt2D<float>>> disc = {CircleContour(100, 100, 50, 180)};
    SPMExtrusion ext = Prepared(p, disc);
    p.m_extMX = 0.5 * ext.bounds.Width();   // s = 0.5
    p.m_extKH = 4;                          // radius 4 pattern units
    std::vector<CPt2D<float>> hole;
    std::wstring said;
    DrawExtKeyH(p, ext, 0.5, &hole, Collect(&said));
    ASSERT_EQ(hole.size(), 36u);
    EXPECT_TRUE(said.empty());
    // The first candidate: 8 units in from the right edge and from the upper edge (y up).
    EXPECT_NEAR(hole[0].x, ext.bounds.right - 8 + 4, 1e-3);
    EXPECT_NEAR(hole[0].y, ext.bounds.bottom - 8, 1e-3);
    EXPECT_EQ(PolyInPolygon(hole.data(), 36, true, ext.outline.data(), int(ext.outline.size())), 1);
    for (const CRing2D<float>& r : ext.regions)
        EXPECT_EQ(PolyInPolygon(hole.data(), 36, true, r.ORim().data(), int(r.ORim().size())), 0);

    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, SPMReport()));
    SPMScene scene(figures);
    EXPECT_GT(ClosedVolume(scene.tri), 0);

    // Absent as listed: Negative with an elevation, Original with clearance 0, and no room.
    struct Case {
        const char* what;
        void (*set)(SPMParams*);
        bool reported;
    };
    const Case cases[] = {
        {"negative, elevation 5", [](SPMParams* q) { q->m_extPOS = false; q->m_extEL = 5; }, false},
        {"original, clearance 0", [](SPMParams* q) { q->m_extBS = 6; q->m_extBC = 0; }, false},
        {"no room", [](SPMParams* q) { q->m_extKH = 60; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPMParams q = p;
        c.set(&q);
        SPMExtrusion e = Prepared(q, disc);
        said.clear();
        DrawExtKeyH(q, e, 0.5, &hole, Collect(&said));
        EXPECT_TRUE(hole.empty());
        EXPECT_EQ(!said.empty(), c.reported);
        figures.clear();
        ASSERT_TRUE(DrawExtrusion(&q, e, &figures, SPMReport()));
        if (c.reported) {
            // Without a hole the base's bottom is one polygon.
            const SPMFigure& base = figures.back();
            EXPECT_EQ(base.name, "Base");
            EXPECT_EQ(base.z.back(), float(PMPolygon));
        }
    }
}

TEST(PMExtrusion, TextAndFailures)
{
    SPMParams p;
    p.m_extPH = false;
    CBlockTextRaster raster;
    SPMSource source;
    source.raster = &raster;
    source.text = L"O";
    SPMExtrusion ext;
    std::wstring said;
    ASSERT_TRUE(CalcExtrusion(p, source, true, &ext, Collect(&said)));
    EXPECT_EQ(ext.regions.size(), 1u);
    EXPECT_EQ(ext.regions[0].CountIRim(), 1);
    // Negative: the outline holds the letter as a hole, and the counter is a region of its own.
    p.m_extPOS = false;
    ASSERT_TRUE(CalcExtrusion(p, source, false, &ext, Collect(&said)));
    ASSERT_EQ(ext.regions.size(), 2u);
    EXPECT_EQ(ext.regions[0].ORim(), ext.outline);

    source.text = L"";
    EXPECT_FALSE(CalcExtrusion(p, source, true, &ext, Collect(&said)));
    EXPECT_TRUE(ext.regions.empty());
    std::vector<SPMFigure> figures;
    EXPECT_FALSE(DrawExtrusion(&p, ext, &figures, SPMReport()));
    EXPECT_TRUE(figures.empty());
    EXPECT_FALSE(said.empty());
}

TEST(PMExtrusion, SavingReportsFilesNotWritten)
{
    SPMParams p;
    SPMExtrusion ext = Prepared(p, {CircleContour(100, 100, 50, 90)});
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, SPMReport()));
    SPMScene scene(figures);
    QOR::Test::TempFolder folder;
    EXPECT_TRUE(SaveExtrusion(scene.scene, folder.path.wstring(), L"Text").empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Text_Extrusion.stl")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Text_Extrusion.obj")));
    const std::vector<std::wstring> failed = SaveExtrusion(scene.scene, (folder.path / "none").wstring(), L"cat");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_NE(failed[0].find(L"cat_Extrusion.stl"), std::wstring::npos);
}

TEST(PMExtrusion, RegionThatCannotBeTriangulatedIsReported)
{
    // A flat contour (three points on a line) beside a rectangle: the preparation drops it, as it
    // has no area. Set by hand, a region without area is reported and the rest drawn.
    SPMParams p;
    p.m_extBT = 0;
    const std::vector<CPt2D<float>> flat = {CPt2D<float>(150, 30), CPt2D<float>(170, 30), CPt2D<float>(190, 30)};
    SPMExtrusion ext = Prepared(p, {RectContour(10, 10, 110, 60), flat});
    ASSERT_EQ(ext.regions.size(), 1u);
    ext.regions.emplace_back(flat);
    std::vector<SPMFigure> figures;
    std::wstring said;
    ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, Collect(&said)));
    EXPECT_NE(said.find(L"could not be triangulated"), std::wstring::npos);
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures[0].name, "Face");
}

// A key-ring hole wider than the base fits nowhere: no hole outside the base, the message, and a
// closed model. A hole that fits lies inside the base and clear of the relief.
TEST(PMExtrusion, KeyRingHoleStaysInsideTheBase)
{
    CFltImg photo = DiscPhoto(80, 60, 20, 0, false);
    SPMSource source;
    source.photo = &photo;
    struct Case {
        int shape, clearance;
        bool positive;
        double hole;
        bool fits;
    };
    const Case cases[] = {{0, 1, true, 130, false}, {0, 1, true, 1e6, false}, {0, 1, false, 130, false},
                          {5, 1, true, 1e6, false}, {1, 1, true, 1e6, false}, {0, 1, true, 8, true},
                          {0, 1, false, 8, true},   {5, 10, true, 8, true},   {5, 10, true, 90, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " clearance " << c.clearance
                                        << (c.positive ? " positive" : " negative") << " hole " << c.hole);
        SPMParams p;
        p.m_extBS = c.shape;
        p.m_extBC = c.clearance;
        p.m_extPOS = c.positive;
        p.m_extMX = 100;
        p.m_extEL = 0;
        p.m_extKH = c.hole;
        SPMExtrusion ext;
        std::wstring said;
        ASSERT_TRUE(CalcExtrusion(p, source, true, &ext, Collect(&said)));
        const double s = p.m_extMX / ext.bounds.Width();
        std::vector<CPt2D<float>> hole;
        DrawExtKeyH(p, ext, s, &hole, Collect(&said));
        EXPECT_EQ(!hole.empty(), c.fits);
        EXPECT_EQ(said.find(L"No space for the key-ring hole.") != std::wstring::npos, !c.fits);
        if (!hole.empty()) {
            EXPECT_EQ(PolyInPolygon(hole.data(), 36, true, ext.outline.data(), int(ext.outline.size())), 1);
            for (const CRing2D<float>& r : ext.regions)
                for (int k = -1; k < r.CountIRim(); ++k) {
                    const std::vector<CPt2D<float>>& rim = k < 0 ? r.ORim() : r.IRim(k);
                    // The relief plate of Negative mode: its outer rim is the outline.
                    if (!c.positive && k < 0 && std::abs(Area2(rim.data(), int(rim.size()))) >=
                                                    0.999 * std::abs(Area2(ext.outline.data(), int(ext.outline.size()))))
                        continue;
                    EXPECT_EQ(PolyInPolygon(hole.data(), 36, true, rim.data(), int(rim.size())), 0);
                    EXPECT_EQ(PolyInPolygon(rim.data(), int(rim.size()), true, hole.data(), 36), 0);
                }
        }
        std::vector<SPMFigure> figures;
        ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, SPMReport()));
        ASSERT_EQ(figures.size(), 2u);   // Face and Base
        SPMScene scene(figures);
        EXPECT_GT(ClosedVolume(scene.tri), 0);
    }
}

// The Original base grown about a narrow V notch: the grown outline's tail in the notch must not
// run back across the shape, or the base's top face and the relief's walls leave edges unpaired.
TEST(PMExtrusion, OriginalBaseKeepsClearOfANarrowNotch)
{
    struct Case { float width, depth; };
    for (const Case c : {Case{1, 10}, Case{2, 20}, Case{4, 40}}) {
        SCOPED_TRACE(testing::Message() << "notch " << c.width << " wide, " << c.depth << " deep");
        SPMParams p;
        p.m_extBS = 6;
        const std::vector<CPt2D<float>> notched = {{0, 0}, {100, 0}, {100, 60}, {50 + c.width / 2, 60}, {50, 60 - c.depth},
                                                   {50 - c.width / 2, 60}, {0, 60}};
        SPMExtrusion ext = Prepared(p, {notched});
        ASSERT_EQ(ext.regions.size(), 1u);
        const std::vector<CPt2D<float>>& rim = ext.regions[0].ORim();
        EXPECT_EQ(PolyInPolygon(rim.data(), int(rim.size()), true, ext.outline.data(), int(ext.outline.size())), 1);
        std::vector<SPMFigure> figures;
        ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, SPMReport()));
        SPMScene scene(figures);
        EXPECT_GT(ClosedVolume(scene.tri), 0);
    }
}

namespace {

// The extrusion at the settings, as written: closed, no face without area, one body with a
// base; returns the volume (0 when the checks failed).
double WrittenVolume(SPMParams p, const SPMExtrusion& ext, std::wstring* said)
{
    std::vector<SPMFigure> figures;
    EXPECT_TRUE(DrawExtrusion(&p, ext, &figures, Collect(said)));
    SPMScene scene(figures);
    const solid_audit::SAudit a = solid_audit::Audit(scene.tri);
    EXPECT_TRUE(a.Closed()) << a.Describe();
    EXPECT_TRUE(a.Clean()) << a.Describe();
    EXPECT_TRUE(a.Outward()) << a.Describe();
    if (p.m_extBT > 0) {
        EXPECT_EQ(a.Bodies(), 1) << a.Describe();
    }
    return a.Closed() && a.Clean() ? a.volume : 0;
}

// The volume of a relief whose footprint has the area (pattern units) on its pedestal and base,
// as built without support or tilt.
double ExpectedVolume(const SPMParams& p, const SPMExtrusion& ext, double footprint)
{
    const double s = p.m_extMX / ext.bounds.Width();
    return (footprint * (p.m_extMZ + p.m_extEL) + ShoelaceArea(ext.outline) * p.m_extBT) * s * s;
}

// The footprint of outer contours and, after them, holes.
double Footprint(const std::vector<std::vector<CPt2D<float>>>& contours, size_t holes = 0)
{
    double area = 0;
    for (size_t i = 0; i < contours.size(); ++i)
        area += (i + holes < contours.size() ? 1 : -1) * ShoelaceArea(contours[i]);
    return area;
}

}  // namespace

// Outlines that meet at a point would share the walls standing on it (an edge of four faces),
// and the base's top face around them cannot be clipped into ears: such outlines are kept apart
// by a cut too small to change the shape. A photo: two one-pixel slits of a scanned page whose
// traced outlines end in one point.
TEST(PMExtrusion, OutlinesThatMeetStayApart)
{
    const char* rows[] = {
        "################", "################", "################", "################",
        "####.########..#", ".###....####.#..", "..##.###.##.###.", "..######.##.....",
        "..##.###.##.####", "#.##.###.##.####", "#.##.###.##..###", "..##....####...#",
        "################", "################", "################", "################",
    };
    CFltImg photo;
    photo.Alloc(20, 20, 0.0f);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            photo.Data()[(y + 2) * 20 + x + 2] = rows[y][x] == '#' ? 1.0f : 0.0f;
    SPMSource source;
    source.photo = &photo;
    SPMParams p;
    SPMExtrusion ext;
    std::wstring said;
    ASSERT_TRUE(CalcExtrusion(p, source, true, &ext, Collect(&said)));
    EXPECT_GT(WrittenVolume(p, ext, &said), 0);
    EXPECT_EQ(said, L"");

    // Contours given directly: the point where they meet, and how.
    const std::vector<CPt2D<float>> left = {{0, 0}, {40, 0}, {50, 30}, {40, 60}, {0, 60}};
    // Once moved into place (x + 5.5 crosses 512, where floats grow coarser) the two tips are one
    // point: 508 + 3 x 2^-15 and 508 + 2^-13 both round to 513.5 + 2^-13.
    const float tipA = 508 + std::ldexp(3.0f, -15), tipB = 508 + std::ldexp(1.0f, -13);
    struct Case {
        const char* what;
        std::vector<std::vector<CPt2D<float>>> contours;
        size_t holes = 0;
    };
    const Case cases[] = {
        {"tip to tip", {left, {{100, 0}, {100, 60}, {60, 60}, {50, 30}, {60, 0}}}},
        {"a tip on an edge", {left, {{50, 0}, {100, 0}, {100, 60}, {50, 60}}}},
        {"a hole's tip on its rim", {{{0, 0}, {100, 0}, {100, 60}, {0, 60}}, {{20, 20}, {100, 30}, {20, 40}}}, 1},
        {"tips one point once moved", {{{0, 0}, {400, 0}, {tipA, 50}, {400, 100}, {0, 100}},
                                       {{600, 0}, {600, 100}, {550, 100}, {tipB, 50}, {550, 0}}}},
        {"rims crossing by a hair", {CircleContour(40, 40, 30, 90), CircleContour(99.999, 40, 30, 90)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        said.clear();
        const SPMExtrusion e = Prepared(p, c.contours);
        const double expected = ExpectedVolume(p, e, Footprint(c.contours, c.holes));
        EXPECT_NEAR(WrittenVolume(p, e, &said), expected, 1e-3 * expected);
        EXPECT_EQ(said, L"");
    }
}

// The figure document keeps 16 significant bits of each coordinate: rim points closer than that
// become one point and corners nearly in line fall in line. The extrusion is built from the kept
// values, with and without tilt and growth, and is written closed and without a flat face.
TEST(PMExtrusion, StoredCoordinatesLeaveNoFaceWithoutArea)
{
    struct Case {
        const char* what;
        std::vector<CPt2D<float>> contour;
    };
    const Case cases[] = {
        {"two points one storing step apart", {{10, 10}, {110, 10}, {110, 35}, {110, 35.00001f}, {110, 60}, {10, 60}}},
        {"a spike back along a side, out", {{10, 10}, {60, 10}, {59.96f, 9.9999f}, {64, 10}, {110, 10}, {110, 60}, {10, 60}}},
        {"a spike back along a side, in", {{10, 10}, {60, 10}, {59.96f, 10.0001f}, {64, 10}, {110, 10}, {110, 60}, {10, 60}}},
        {"a spike back along a side, up", {{10, 10}, {110, 10}, {110, 35}, {110.0001f, 34.96f}, {110, 39}, {110, 60}, {10, 60}}},
    };
    struct Setup {
        int angle, support;
        double expansion;
    };
    for (const Case& c : cases)
        for (const Setup& s : {Setup{0, 0, 1}, Setup{30, 1, 1.5}, Setup{45, 2, 0.5}}) {
            SCOPED_TRACE(testing::Message() << c.what << ", angle " << s.angle << " support " << s.support
                                            << " expansion " << s.expansion);
            SPMParams p;
            p.m_extEA = s.angle;
            p.m_extSU = s.support;
            p.m_extEX = s.expansion;
            std::wstring said;
            const SPMExtrusion ext = Prepared(p, {c.contour, RectContour(130, 10, 150, 60)});
            const double v = WrittenVolume(p, ext, &said);
            EXPECT_EQ(said, L"");
            if (s.angle == 0) {
                EXPECT_NEAR(v, ExpectedVolume(p, ext, Footprint({c.contour, RectContour(130, 10, 150, 60)})), 1e-3 * v);
            }
        }
}

// A base whose top face cannot be clipped into ears (here two regions set by hand that overlap)
// is left out with the message, and the relief then stands closed on faces of its own.
TEST(PMExtrusion, BaseThatCannotBeBuiltLeavesAClosedRelief)
{
    SPMParams p;
    SPMExtrusion ext = Prepared(p, {RectContour(10, 10, 60, 60), RectContour(100, 10, 150, 60)});
    ASSERT_EQ(ext.regions.size(), 2u);
    ext.regions[1].Offset(CPt2D<float>(-60, 0));
    std::vector<SPMFigure> figures;
    std::wstring said;
    ASSERT_TRUE(DrawExtrusion(&p, ext, &figures, Collect(&said)));
    EXPECT_NE(said.find(L"The base could not be triangulated and is left out."), std::wstring::npos);
    for (const SPMFigure& f : figures)
        EXPECT_NE(f.name, "Base");
    SPMScene scene(figures);
    EXPECT_GT(ClosedVolume(scene.tri), 0);
}
