#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMBalloon.h"

using namespace QOR;
using namespace pm_test;

TEST(PMBalloon, SamplingFollowsTheResolution)
{
    struct Case {
        int pw, ph;
        double reso;
        int w, h;
    };
    // 4000 x 3000 at the defaults shrinks to 1000 x 750; a photo not larger both ways is used as it is.
    for (const Case c : {Case{4000, 3000, 0.1, 1000, 750}, Case{800, 600, 0.1, 800, 600}, Case{400, 300, 0, 400, 300},
                         Case{400, 300, 1, 100, 75}}) {
        SCOPED_TRACE(c.pw);
        SPMParams p;
        p.m_reso = c.reso;
        CFltImg photo = DiscPhoto(c.pw, c.ph, c.ph * 0.3, 0, false);
        SPMBalloon bal;
        ASSERT_TRUE(CalcBalloon(&p, &photo, &bal, SPMReport()));
        EXPECT_NEAR(p.m_balMZ, 100.0 * c.ph / c.pw, 1e-9);
        EXPECT_EQ(bal.grid.width, c.w);
        EXPECT_EQ(bal.grid.height, c.h);
    }
    SPMParams p;
    p.m_reso = 60;   // fewer than 2 x 2 samples
    CFltImg photo = DiscPhoto(80, 60, 20, 0, false);
    SPMBalloon bal;
    std::wstring said;
    EXPECT_FALSE(CalcBalloon(&p, &photo, &bal, Collect(&said)));
    EXPECT_FALSE(said.empty());
    said.clear();
    EXPECT_FALSE(CalcBalloon(&p, nullptr, &bal, Collect(&said)));
    EXPECT_FALSE(said.empty());
    CFltImg uniform;
    uniform.Alloc(50, 50, 3.0f);
    p.m_reso = 0.1;
    EXPECT_FALSE(CalcBalloon(&p, &uniform, &bal, SPMReport()));
    SPMFigure fig;
    EXPECT_FALSE(DrawBalloon(p, bal, &fig));
    EXPECT_TRUE(fig.Empty());
}

TEST(PMBalloon, DiscInflatesToAClosedMirroredCushion)
{
    SPMParams p;
    p.m_reso = 0;
    const double R = 60;
    CFltImg photo = DiscPhoto(200, 160, R, 0, false);
    SPMBalloon bal;
    ASSERT_TRUE(CalcBalloon(&p, &photo, &bal, SPMReport()));
    ASSERT_EQ(bal.rims.size(), 1u);
    SPMFigure fig;
    ASSERT_TRUE(DrawBalloon(p, bal, &fig));
    EXPECT_EQ(fig.name, "PM_Model");
    const float c = float(p.m_balMX / (bal.box.x1 - bal.box.x0));

    // Front and back mirror each other; heights follow the circular cross-section sqrt(R^2 - rho^2).
    // Heights in pixels, averaged over rings of 5 pixels about the centre: they fall from the
    // middle towards the outline, the middle about the disc's half thickness.
    std::map<std::pair<float, float>, std::vector<float>> depths;
    const double cx = 99.5, cy = 160 - 1 - 79.5;
    std::vector<double> sum(13, 0), count(13, 0);
    for (size_t i = 0; i + 2 < fig.x.size(); i += 3) {
        depths[{fig.x[i], fig.x[i + 1]}].push_back(fig.x[i + 2]);
        const double rho = std::hypot(fig.x[i] / c - cx, fig.x[i + 1] / c - cy);
        if (fig.x[i + 2] > 0 && rho < 65) {
            sum[size_t(rho / 5)] += (fig.x[i + 2] - 0.1) / c;
            count[size_t(rho / 5)] += 1;
        }
    }
    for (size_t k = 1; k < 12; ++k)
        EXPECT_LT(sum[k] / count[k], sum[k - 1] / count[k - 1]) << k;
    EXPECT_GT(sum[0] / count[0], 0.7 * R);
    EXPECT_LT(sum[0] / count[0], 1.05 * R);
    EXPECT_LT(sum[11] / count[11], 0.4 * R);
    for (const auto& [xy, ds] : depths) {
        float lo = 0, hi = 0;
        for (float d : ds) {
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        EXPECT_EQ(lo, -hi);
        EXPECT_GE(hi, 0.1f);
    }

    std::vector<SPMFigure> figures = {fig};
    SPMScene scene(figures);
    EXPECT_GT(ClosedVolume(scene.tri), 0);
    QOR::Test::TempFolder folder;
    ExpectAdmeshClosed(scene.scene, folder.Path("balloon.stl"));
    EXPECT_TRUE(SaveBalloon(scene.scene, folder.path.wstring(), L"cat").empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("cat_Balloon.stl")));
    EXPECT_EQ(SaveBalloon(scene.scene, (folder.path / "none").wstring(), L"cat").size(), 1u);

    // Expansion 2 doubles the depth of both faces but not the 0.1 at the seam. The depths are
    // stored ones: each is short of the exact one by less than 2^-15 of it.
    SPMParams twice = p;
    twice.m_balEX = 2;
    SPMFigure fig2;
    ASSERT_TRUE(DrawBalloon(twice, bal, &fig2));
    ASSERT_EQ(fig2.x.size(), fig.x.size());
    for (size_t i = 2; i < fig.x.size(); i += 3) {
        const double d1 = std::abs(fig.x[i]) - 0.1, d2 = std::abs(fig2.x[i]) - 0.1;
        ASSERT_NEAR(d2, 2 * d1, 1e-4 + std::ldexp(4 * d1, -15));
    }
}

TEST(PMBalloon, DarkShapeOnWhiteInflatesTheBackground)
{
    SPMParams p;
    p.m_reso = 0;
    CFltImg photo = DiscPhoto(160, 120, 30, 0, true);
    SPMBalloon bal;
    ASSERT_TRUE(CalcBalloon(&p, &photo, &bal, SPMReport()));
    ASSERT_EQ(bal.rims.size(), 1u);
    EXPECT_EQ(bal.rims[0].CountIRim(), 1);
    SPMFigure fig;
    ASSERT_TRUE(DrawBalloon(p, bal, &fig));
    std::vector<SPMFigure> figures = {fig};
    SPMScene scene(figures);
    EXPECT_GT(ClosedVolume(scene.tri), 0);
}

namespace {

// Draws the balloon into a scratch scene and checks the solid: every edge of two faces turning
// against each other, no face without area, every shell an outward body. Then writes it as the
// export does and audits the file the same way (and with admesh, where installed). Returns the
// drawn solid's volume.
double ExpectClosedBalloon(const SPMParams& p, const SPMBalloon& bal)
{
    SPMFigure fig;
    EXPECT_TRUE(DrawBalloon(p, bal, &fig));
    std::vector<SPMFigure> figures = {fig};
    SPMScene scene(figures);
    const solid_audit::SAudit drawn = solid_audit::Audit(scene.tri);
    QOR::Test::TempFolder folder;
    EXPECT_TRUE(SaveBalloon(scene.scene, folder.path.wstring(), L"photo").empty());
    const std::filesystem::path stl = folder.Path("photo_Balloon.stl");
    std::vector<float> tri;
    EXPECT_TRUE(ReadSTL(stl.wstring().c_str(), &tri));
    for (const solid_audit::SAudit& a : {drawn, solid_audit::Audit(tri)}) {
        EXPECT_TRUE(a.Closed()) << a.Describe();
        EXPECT_TRUE(a.Clean()) << a.Describe();
        EXPECT_TRUE(a.Outward()) << a.Describe();
        EXPECT_EQ(a.Bodies(), a.Shells()) << a.Describe();
    }
    if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
        const QOR::Test::SAdmeshReport r = QOR::Test::CheckSTL(stl);
        EXPECT_TRUE(r.Closed()) << "facets " << r.facets << " disconnected " << r.disconnectedFacets << " degenerate "
                                << r.degenerateFacets << " backwards " << r.backwardsEdges;
    }
    return drawn.volume;
}

}  // namespace

// A hole of two pixels traces as two points: an outline without area, which would inflate to a
// seam alone, a flat shell without volume. Such outlines are left out; the plate is one body.
TEST(PMBalloon, HoleWithoutAreaIsLeftOut)
{
    SPMParams p;
    p.m_reso = 0;
    CFltImg photo = BlobPhoto(60, 40, {{10, 8, 49, 31}});
    // Across, down and diagonal.
    for (const auto& [x, y, dx, dy] : {std::tuple{20, 15, 1, 0}, std::tuple{35, 22, 0, 1}, std::tuple{42, 12, 1, 1}}) {
        photo.Data()[y * 60 + x] = 0;
        photo.Data()[(y + dy) * 60 + x + dx] = 0;
    }
    SPMBalloon bal;
    ASSERT_TRUE(CalcBalloon(&p, &photo, &bal, SPMReport()));
    for (const CRing3D<float>& rims : bal.rims) {
        EXPECT_GE(rims.ORim().size(), 3u);
        for (int k = 0; k < rims.CountIRim(); ++k)
            EXPECT_GE(rims.IRim(k).size(), 3u);
    }
    ExpectClosedBalloon(p, bal);
}

// A one-pixel line beside a shape, a pixel apart and touching it diagonally (as coins' rims
// have them): smoothing twists its trace, whose way out and way back cross. The rim must still
// be met by the front and the back, or the seam leaves a sliver hole on either side.
TEST(PMBalloon, TwistedTraceStillMeetsTheSeam)
{
    const char* rows[] = {
        "...........................", "...........................", "............#############..",
        ".............############..", ".........#.##############..", "...........##############..",
        ".........#.##############..", "........#.###############..", "........#.###############..",
        "........#...#############..", "........#..##############..", ".........#.##############..",
        ".........#.##############..", ".........#.##############..", "............#############..",
        "...........................", "...........................",
    };
    const int w = 27, h = int(std::size(rows));
    CFltImg photo;
    photo.Alloc(w, h, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            photo.Data()[y * w + x] = rows[y][x] == '#' ? 1.0f : 0.0f;
    SPMParams p;
    p.m_reso = 0;
    SPMBalloon bal;
    std::wstring said;
    ASSERT_TRUE(CalcBalloon(&p, &photo, &bal, Collect(&said)));
    EXPECT_TRUE(said.empty());
    ASSERT_EQ(bal.rims.size(), 1u);
    ExpectClosedBalloon(p, bal);
}

// A square cushion whose rim holds points closer than a stored coordinate's step: one pair
// becomes one point once stored, and an ear's tip falls onto its base (a face without area). The
// written solid must still be closed, hold no such face and keep its shape; the same rim with
// the points well apart is the check that the fixture itself is sound.
TEST(PMBalloon, CloseRimPointsStayClosedWhenStored)
{
    // Pixels, y up: the square 30 ... 70 scales by exactly 2.5 to the model's 100. Stored in steps
    // of 2^-9 there, the model's 75.0005 and 75 are one value, as are 125.001 and 125.
    auto cushion = [](const std::vector<CPt2D<float>>& rim, int earTip) {
        SPMBalloon bal;
        std::vector<CPt3D<float>> outer;
        for (const CPt2D<float>& q : rim)
            outer.emplace_back(q.x, q.y, 0.0f);
        // Fanned from an apex over each rim edge, except the ear's two edges, which its own
        // triangle covers (the fan spans its base instead). The surface turns clockwise, as the
        // rim does once reversed.
        const CPt3D<float> apex(50, 50, 10);
        std::vector<CPt3D<float>> surf;
        const int n = int(rim.size());
        for (int j = 0; j < n; ++j) {
            int k = (j + 1) % n;
            if (j == earTip)
                continue;
            if (k == earTip) {
                const CPt3D<float>&A = outer[size_t(j)], &B = outer[size_t(k)], &D = outer[size_t((k + 1) % n)];
                surf.insert(surf.end(), {A, D, B});
                k = (k + 1) % n;
            }
            surf.insert(surf.end(), {apex, outer[size_t(k)], outer[size_t(j)]});
        }
        std::reverse(outer.begin(), outer.end());
        bal.rims.emplace_back();
        bal.rims.back().SetORim(outer);
        bal.box = bal.rims.back().BoundingCube();
        bal.box |= BoundingCube(surf.data(), int(surf.size()));
        bal.surfaces.push_back(std::move(surf));
        return bal;
    };
    struct Case {
        const char* what;
        float baseY, tipY, pairGap;
    };
    const std::vector<CPt2D<float>> plain = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
    SPMParams p;
    const double volume = ExpectClosedBalloon(p, cushion(plain, -1));
    for (const Case c : {Case{"apart", 30.0f, 29.9f, 0.2f}, Case{"close", 30.0002f, 30.0f, 0.0004f}}) {
        SCOPED_TRACE(c.what);
        const std::vector<CPt2D<float>> rim = {{30, 30},        {50, c.baseY}, {60, c.tipY}, {70, c.baseY},
                                               {70, 50},        {70, 50 + c.pairGap},        {70, 70},
                                               {30, 70}};
        EXPECT_NEAR(ExpectClosedBalloon(p, cushion(rim, 2)), volume, 1e-3 * volume);
    }
}

// A crack one pixel wide bent round an island of the object, which joins the rest at one pixel
// (as in the letters of a scanned page): the hole's trace runs round the crack and back, and after
// smoothing touches itself at the crack's far bend. Cut there, its two loops still meet at that
// point, and the seams of two rims through one point would share their edge there.
TEST(PMBalloon, HoleTouchingItselfGivesAClosedBalloon)
{
    const char* crack[] = {"....#", ".###.", "####.", ".###.", ".###.", ".###.", "....#"};
    const int n = 32, x0 = 14, y0 = 13;
    CFltImg photo;
    photo.Alloc(n, n, 1.0f);
    for (int y = 0; y < int(std::size(crack)); ++y)
        for (int x = 0; x < 5; ++x)
            if (crack[y][x] == '.')
                photo.Data()[(y0 + y) * n + x0 + x] = 0;
    SPMParams p;
    SPMBalloon bal;
    std::wstring said;
    ASSERT_TRUE(CalcBalloon(&p, &photo, &bal, Collect(&said)));
    EXPECT_TRUE(said.empty());
    ASSERT_EQ(bal.rims.size(), 1u);
    // No two rims share a point.
    std::map<std::pair<float, float>, int> rimOf;
    const CRing3D<float>& rims = bal.rims[0];
    for (int r = -1; r < rims.CountIRim(); ++r)
        for (const CPt3D<float>& q : r < 0 ? rims.ORim() : rims.IRim(r)) {
            const auto [at, added] = rimOf.emplace(std::pair(q.x, q.y), r);
            EXPECT_TRUE(added || at->second == r) << "(" << q.x << ", " << q.y << ") on rims " << at->second << " and " << r;
        }
    ExpectClosedBalloon(p, bal);
}
