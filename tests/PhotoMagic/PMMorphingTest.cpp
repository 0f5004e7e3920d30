#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <tuple>
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Geom2D/Polygon.h"
#include "Mesh/Planar.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMMorphing.h"

using namespace QOR;
using namespace pm_test;

namespace {

// A closed 2-manifold: every edge used exactly once in each direction (vertices compared
// exactly, as a slicer welds them); returns the number of edges that are not.
int EdgesNotTwoManifold(const std::vector<float>& t)
{
    using P = std::tuple<float, float, float>;
    std::map<std::pair<P, P>, int> edges;
    for (size_t i = 0; i + 8 < t.size(); i += 9) {
        const P q[3] = {{t[i], t[i + 1], t[i + 2]}, {t[i + 3], t[i + 4], t[i + 5]}, {t[i + 6], t[i + 7], t[i + 8]}};
        for (int k = 0; k < 3; ++k)
            ++edges[{q[k], q[(k + 1) % 3]}];
    }
    int bad = edges.empty() ? 1 : 0;
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        bad += n != 1 || back == edges.end() || back->second != 1;
    }
    return bad;
}

}  // namespace

TEST(PMMorphing, SamplingGap)
{
    EXPECT_EQ(PMMorphGap(640, 480, 640, 480), 6);
    EXPECT_EQ(PMMorphGap(100, 100, 100, 100), 2);
    EXPECT_EQ(PMMorphGap(50, 50, 50, 50), 1);
}

// A disc seen from the front and a square from the side: the solid is a cylinder cut to the
// square's height; its volume is close to the voxel intersection of the two silhouettes.
TEST(PMMorphing, PhotoMorphIsTheIntersectionOfTheSilhouettes)
{
    const int n = 80;
    CFltImg disc = DiscPhoto(n, n, 30, 0, false);
    CFltImg square = BlobPhoto(n, n, {{20, 10, 59, 69}});
    SPMParams p;
    p.m_morMZ = 60;
    SPMMorph morph;
    std::vector<std::wstring> steps;
    SPMProgress progress;
    progress.update = [&](int, int, const std::wstring& m) {
        steps.push_back(m);
        return true;
    };
    ASSERT_TRUE(MorphPhoto(&p, &disc, &square, &morph, progress, SPMReport()));
    EXPECT_EQ(steps, std::vector<std::wstring>({L"Step 1", L"Step 2", L"Step 3"}));
    // Voxel intersection: x, z from the disc's pixels, y, z from the square's, rows shared.
    double voxels = 0;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                voxels += disc.Data()[z * n + x] > 0.5f && square.Data()[z * n + y] > 0.5f;
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawMorphing(p, morph, &figures));
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].name, "Text");
    // The sizes follow the morph's proportions; undo the scale to compare in voxels.
    const double bw = morph.box.x1 - morph.box.x0, bd = morph.box.y1 - morph.box.y0, bh = morph.box.z1 - morph.box.z0;
    EXPECT_NEAR(p.m_morMX, 60 * bw / bh, 1e-6);
    EXPECT_NEAR(p.m_morMY, 60 * bd / bh, 1e-6);
    SPMScene scene(figures);
    const double v = ClosedVolume(scene.tri);
    ASSERT_GT(v, 0);
    const double scale = (p.m_morMX / bw) * (p.m_morMY / bd) * (p.m_morMZ / bh);
    EXPECT_NEAR(v / scale, voxels, 0.12 * voxels);
    // Silhouettes: the surface seen along y covers the disc's pixels (x, z), seen along x the
    // square's rows that meet the disc (y, z); the projections rasterised on the voxel grid.
    auto projected = [&](int a, int b) {
        const int g = 2 * n;   // the carving's padding keeps the surface inside 0 .. 2n
        std::vector<char> hit(size_t(g) * size_t(g), 0);
        for (size_t t = 0; t + 8 < morph.soup.size(); t += 9) {
            const float* q = &morph.soup[t];
            const double ax = q[a], ay = q[b], bx = q[3 + a], by = q[3 + b], cx = q[6 + a], cy = q[6 + b];
            const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
            if (d == 0)
                continue;
            // Pixel (i, j) covered when its centre lies in the triangle.
            for (int i = std::max(0, int(std::min({ax, bx, cx}))); i < std::min(g, int(std::max({ax, bx, cx})) + 1); ++i)
                for (int j = std::max(0, int(std::min({ay, by, cy}))); j < std::min(g, int(std::max({ay, by, cy})) + 1); ++j) {
                    const double x = i + 0.5, y = j + 0.5;
                    const double u = ((bx - x) * (cy - y) - (by - y) * (cx - x)) / d;
                    const double v = ((cx - x) * (ay - y) - (cy - y) * (ax - x)) / d;
                    if (u >= 0 && v >= 0 && u + v <= 1)
                        hit[size_t(j) * size_t(g) + size_t(i)] = 1;
                }
        }
        return double(std::count(hit.begin(), hit.end(), 1));
    };
    double discPixels = 0, squareRows = 0;
    for (int q = 0; q < n * n; ++q)
        discPixels += disc.Data()[q] > 0.5f;
    for (int z = 0; z < n; ++z) {
        bool meets = false;
        for (int x = 0; x < n; ++x)
            meets = meets || disc.Data()[z * n + x] > 0.5f;
        for (int y = 0; y < n; ++y)
            squareRows += meets && square.Data()[z * n + y] > 0.5f;
    }
    // Voxel units are shifted by the carving's padding: compare the areas, not the positions.
    EXPECT_NEAR(projected(0, 2), discPixels, 0.12 * discPixels);
    EXPECT_NEAR(projected(1, 2), squareRows, 0.12 * squareRows);
    // The footprint's extent along x is the disc's width, along y the square's.
    EXPECT_NEAR(bw, 60, 4);
    EXPECT_NEAR(bd, 40, 4);
    EXPECT_NEAR(bh, 60, 4);   // rows of the square that meet the disc

    QOR::Test::TempFolder folder;
    ExpectAdmeshClosed(scene.scene, folder.Path("morph.stl"));
    EXPECT_TRUE(SaveMorphing(scene.scene, folder.path.wstring(), L"cat", false).empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("cat_Morphing.stl")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("cat_Morphing.obj")));
}

TEST(PMMorphing, CancelAndMissingObjectsAreReported)
{
    CFltImg disc = DiscPhoto(60, 60, 20, 0, false);
    CFltImg square = BlobPhoto(60, 60, {{10, 10, 49, 49}});
    SPMParams p;
    SPMMorph morph;
    // Cancelled at step 2: the carved soup stays, unsimplified.
    SPMProgress cancel;
    cancel.update = [](int step, int, const std::wstring&) { return step < 1; };
    EXPECT_FALSE(MorphPhoto(&p, &disc, &square, &morph, cancel, SPMReport()));
    EXPECT_FALSE(morph.soup.empty());
    const size_t full = morph.soup.size();
    ASSERT_TRUE(MorphPhoto(&p, &disc, &square, &morph, SPMProgress(), SPMReport()));
    EXPECT_LT(morph.soup.size(), full / 5);
    // A uniform photo has no object, and says so.
    CFltImg flat;
    flat.Alloc(60, 60, 0.5f);
    std::wstring said;
    EXPECT_FALSE(MorphPhoto(&p, &disc, &flat, &morph, SPMProgress(), Collect(&said)));
    EXPECT_EQ(said, L"The second photo shows no object.\n");
    EXPECT_TRUE(morph.soup.empty());
    said.clear();
    EXPECT_FALSE(MorphPhoto(&p, &disc, nullptr, &morph, SPMProgress(), Collect(&said)));
    EXPECT_FALSE(said.empty());
    std::vector<SPMFigure> figures;
    EXPECT_FALSE(DrawMorphing(p, morph, &figures));
}

TEST(PMMorphing, LettersArePairedInOrder)
{
    struct Case {
        const wchar_t *t1, *t2;
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        std::vector<std::pair<int, int>> blanks;
    };
    const Case cases[] = {
        {L"AB", L"XYZ", {{L"A", L"XY"}, {L"B", L"Z"}}, {{0, 0}, {0, 0}}},
        // Text 1 has more letters: the chunks come from it, the front still shows text 1.
        {L"HELLO", L"HI", {{L"HEL", L"H"}, {L"LO", L"I"}}, {{0, 0}, {0, 0}}},
        // A blank inside a chunk stays in it; lower case and outer blanks do not matter.
        {L" a ", L"xy z", {{L"A", L"XY Z"}}, {{0, 0}}},
        {L"A B", L"X  Y", {{L"A", L"X"}, {L"B", L"Y"}}, {{0, 0}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.t1, c.t1 + std::wcslen(c.t1)));
        const std::vector<SPMLetterPair> pairs = PMPairLetters(c.t1, c.t2);
        ASSERT_EQ(pairs.size(), c.pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].part1, c.pairs[i].first);
            EXPECT_EQ(pairs[i].part2, c.pairs[i].second);
            EXPECT_EQ(pairs[i].blanks1, c.blanks[i].first);
            EXPECT_EQ(pairs[i].blanks2, c.blanks[i].second);
        }
    }
    EXPECT_TRUE(PMPairLetters(L"  ", L"AB").empty());
}

TEST(PMMorphing, TextMorphStandsOnItsBase)
{
    CBlockTextRaster raster;
    SPMParams p;
    p.m_morPH = false;
    SPMMorph morph;
    std::vector<std::wstring> steps;
    SPMProgress progress;
    progress.update = [&](int, int, const std::wstring& m) {
        steps.push_back(m);
        return true;
    };
    ASSERT_TRUE(MorphText(&p, L"ix", L"XI", SFontInfo(12, 70, 90, 700, "Arial"), &raster, &morph, progress, SPMReport()));
    EXPECT_EQ(steps, std::vector<std::wstring>({L"Letter 1", L"Letter 2"}));
    EXPECT_EQ(raster.lastSize, 200);
    EXPECT_FALSE(morph.baseOutline.empty());
    EXPECT_GE(morph.baselines.size(), 2u);
    for (const auto& c : morph.baselines) {
        std::vector<CPt2D<float>> xy;
        for (const auto& q : c)
            xy.emplace_back(q.x, q.y);
        EXPECT_GT(Area2(xy.data(), int(xy.size())), 0);   // counter-clockwise seen from above
    }
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawMorphing(p, morph, &figures));
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].name, "Text");
    EXPECT_EQ(figures[1].name, "Base");
    // The letters' cuts meet their walls and the base top's holes edge for edge, in the stored
    // coordinates of the figures (nearby cut points of a sliver used to become one point there
    // and leave edges of four and six faces).
    SPMScene scene(figures);
    EXPECT_EQ(EdgesNotTwoManifold(scene.tri), 0);
    QOR::Test::TempFolder folder;
    EXPECT_TRUE(SaveMorphing(scene.scene, folder.path.wstring(), L"Text", true).empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Text_Morphing.stl")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Text_Morphing.obj")));

    // Base thickness 0: the whole letters, no base, the same sizes.
    const double mx = p.m_morMX, my = p.m_morMY;
    p.m_morBT = 0;
    figures.clear();
    ASSERT_TRUE(DrawMorphing(p, morph, &figures));
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(p.m_morMX, mx);
    EXPECT_EQ(p.m_morMY, my);
    std::vector<SPMFigure> whole = figures;
    SPMScene wholeScene(whole);
    EXPECT_EQ(EdgesNotTwoManifold(wholeScene.tri), 0);

    // Cancelled after the first letter: that letter stays, without a base outline.
    SPMProgress cancel;
    cancel.update = [](int step, int, const std::wstring&) { return step < 1; };
    EXPECT_FALSE(MorphText(&p, L"ix", L"XI", SFontInfo(), &raster, &morph, cancel, SPMReport()));
    EXPECT_FALSE(morph.soup.empty());
    EXPECT_TRUE(morph.baseOutline.empty());
    std::wstring said;
    EXPECT_FALSE(MorphText(&p, L"  ", L"OI", SFontInfo(), &raster, &morph, SPMProgress(), Collect(&said)));
    EXPECT_FALSE(said.empty());
}

TEST(PMMorphing, RingLettersStandOnTheBase)
{
    // Ring letters against bars and rings, on the base and whole.
    for (const auto& [a, b] : {std::pair{L"OI", L"IO"}, std::pair{L"OO", L"OX"}}) {
        SCOPED_TRACE(std::string(a, a + std::wcslen(a)) + "/" + std::string(b, b + std::wcslen(b)));
        CBlockTextRaster raster;
        SPMParams p;
        p.m_morPH = false;
        SPMMorph morph;
        ASSERT_TRUE(MorphText(&p, a, b, SFontInfo(12, 70, 90, 700, "Arial"), &raster, &morph, SPMProgress(), SPMReport()));
        for (double thickness : {p.m_morBT, 0.0}) {
            p.m_morBT = thickness;
            std::vector<SPMFigure> figures;
            ASSERT_TRUE(DrawMorphing(p, morph, &figures));
            EXPECT_EQ(figures.size(), thickness > 0 ? 2u : 1u);
            SPMScene scene(figures);
            EXPECT_EQ(EdgesNotTwoManifold(scene.tri), 0);
        }
    }
}

// Storing the figure's coordinates with fewer bits lines up the corners of a thin face: a
// five-cornered solid whose corner b lies 0.0001 off the side from a to c. The written solid
// must still be closed and hold no face without area.
TEST(PMMorphing, ThinFacesStayFacesWhenStored)
{
    const CPt3D<float> a(0, 40, 0), b(32, 40.0001f, 0), c(64, 40, 0), d(32, 0, 0), e(32, 20, 30);
    const CPt3D<float> faces[6][3] = {{a, b, c}, {a, c, d}, {a, b, e}, {b, c, e}, {c, d, e}, {d, a, e}};
    const CPt3D<float> mid(32, 20, 8);   // inside
    SPMMorph morph;
    for (const auto& f : faces) {
        const CPt3D<float> u = f[1] - f[0], v = f[2] - f[0];
        const CPt3D<float> n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        const bool outward = DotProduct(n, f[0] - mid) > 0;
        for (int k : {0, outward ? 1 : 2, outward ? 2 : 1})
            morph.soup.insert(morph.soup.end(), {f[k].x, f[k].y, f[k].z});
    }
    morph.box = BoundingCube(morph.soup.data(), int(morph.soup.size()));
    SPMParams p;
    // The model sizes of the morph's own: the coordinates are stored unscaled.
    p.m_morMX = double(morph.box.x1 - morph.box.x0);
    p.m_morMY = double(morph.box.y1 - morph.box.y0);
    p.m_morMZ = double(morph.box.z1 - morph.box.z0);
    ASSERT_EQ(EdgesNotTwoManifold(morph.soup), 0);
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawMorphing(p, morph, &figures));
    SPMScene scene(figures);
    const solid_audit::SAudit audit = solid_audit::Audit(scene.tri);
    EXPECT_EQ(audit.zeroArea, 0u) << audit.Describe();
    EXPECT_EQ(audit.repeatedCorner, 0u);
    EXPECT_EQ(EdgesNotTwoManifold(scene.tri), 0);
    EXPECT_TRUE(audit.Closed());
}

// Two photos of a few small blocks whose carving leaves three small bodies. Simplified to a tenth
// with the rest, one of them folded through itself into a shell facing inward; every body must
// stay an outward solid and none be lost.
TEST(PMMorphing, SimplifiedBodiesStayOutward)
{
    const int n = 40;
    const CFltImg front = BlobPhoto(n, n, {{34, 22, 36, 24}, {16, 29, 18, 32}, {35, 12, 38, 13}});
    const CFltImg side = BlobPhoto(n, n, {{26, 24, 26, 27}, {25, 21, 28, 24}, {11, 12, 14, 13}, {33, 33, 34, 35}});
    SPMParams p;
    SPMMorph morph;
    ASSERT_TRUE(MorphPhoto(&p, &front, &side, &morph, SPMProgress(), SPMReport()));
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawMorphing(p, morph, &figures));
    SPMScene scene(figures);
    const solid_audit::SAudit audit = solid_audit::Audit(scene.tri);
    EXPECT_TRUE(audit.Closed()) << audit.Describe();
    EXPECT_TRUE(audit.Clean()) << audit.Describe();
    EXPECT_TRUE(audit.Outward()) << audit.Describe();
    EXPECT_EQ(audit.Bodies(), 3) << audit.Describe();
}
