#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Geom2D/Polygon.h"
#include "Mesh/StlFile.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMPuzzle.h"

using namespace QOR;
using namespace pm_test;

namespace {

// A photo with a brightness ramp and a bright disc.
CFltImg PuzzlePhoto(int w, int h, bool colour)
{
    CFltImg img;
    img.Alloc(w, h, 0.0f);
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t q = size_t(y) * size_t(w) + size_t(x);
            img.Data()[q] = float(x + y) / float(w + h) + (std::hypot(x - w / 2.0, y - h / 2.0) < h / 4.0 ? 1.0f : 0.0f);
            rgb[3 * q] = (unsigned char)(x * 255 / w);
            rgb[3 * q + 1] = (unsigned char)(y * 255 / h);
            rgb[3 * q + 2] = 128;
        }
    if (colour) {
        EXPECT_TRUE(img.SetTrueColor(rgb.data(), rgb.size()));
    }
    return img;
}

double Dist(const CPt2D<float>& q, const std::vector<CPt3D<float>>& rim)
{
    double best = 1e30;
    for (size_t i = 0; i < rim.size(); ++i) {
        const CPt3D<float>& a = rim[i];
        const CPt3D<float>& b = rim[(i + 1) % rim.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y));
    }
    return best;
}

// The volume a triangle list (nine floats each, vertices compared exactly) encloses, with what
// keeps it from being a closed 2-manifold in fault: a triangle with two equal corners, a
// directed edge not met by exactly one reverse edge, or a vertex whose faces form more than one
// fan. Sorted arrays rather than maps: the test runs it over some hundred thousand triangles.
double PuzManifoldVolume(const std::vector<float>& t, std::string* fault)
{
    fault->clear();
    const size_t nt = t.size() / 9;
    // Corners sorted by their coordinates' bits (equal floats, equal bits: no NaN here) number
    // the vertices.
    std::vector<std::array<uint32_t, 4>> corners(3 * nt);
    for (size_t c = 0; c < corners.size(); ++c)
        corners[c] = {std::bit_cast<uint32_t>(t[3 * c]), std::bit_cast<uint32_t>(t[3 * c + 1]),
                      std::bit_cast<uint32_t>(t[3 * c + 2]), uint32_t(c)};
    std::sort(corners.begin(), corners.end());
    std::vector<int> id(3 * nt);
    int next = -1;
    for (size_t i = 0; i < corners.size(); ++i) {
        if (i == 0 || !std::equal(corners[i].begin(), corners[i].begin() + 3, corners[i - 1].begin()))
            ++next;
        id[corners[i][3]] = next;
    }
    std::vector<std::pair<int, int>> edges;
    std::vector<std::tuple<int, int, int>> fans;   // vertex, then the opposite edge of each face
    double v6 = 0;
    for (size_t k = 0; k < nt; ++k) {
        const int v[3] = {id[3 * k], id[3 * k + 1], id[3 * k + 2]};
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
            *fault = "a triangle with two equal corners at " + std::to_string(t[9 * k]) + "," +
                     std::to_string(t[9 * k + 1]) + "," + std::to_string(t[9 * k + 2]);
            return 0;
        }
        for (int c = 0; c < 3; ++c) {
            edges.emplace_back(v[c], v[(c + 1) % 3]);
            fans.emplace_back(v[c], v[(c + 1) % 3], v[(c + 2) % 3]);
        }
        const float* q = &t[9 * k];
        v6 += double(q[0]) * (double(q[4]) * q[8] - double(q[5]) * q[7]) -
              double(q[1]) * (double(q[3]) * q[8] - double(q[5]) * q[6]) +
              double(q[2]) * (double(q[3]) * q[7] - double(q[4]) * q[6]);
    }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size(); ++i) {
        const auto& [a, b] = edges[i];
        const bool twice = i + 1 < edges.size() && edges[i + 1] == edges[i];
        const size_t back = size_t(std::lower_bound(edges.begin(), edges.end(), std::pair(b, a)) - edges.begin());
        const bool unmatched = back == edges.size() || edges[back] != std::pair(b, a) ||
                               (back + 1 < edges.size() && edges[back + 1] == edges[back]);
        if (twice || unmatched) {
            *fault = std::string("an edge ") + (twice ? "used twice one way" : "without its one reverse edge");
            return 0;
        }
    }
    // With every edge used once each way, the faces round a vertex form cycles; one cycle is a fan.
    std::sort(fans.begin(), fans.end());
    for (size_t s = 0, e = 0; s < fans.size(); s = e) {
        while (e < fans.size() && std::get<0>(fans[e]) == std::get<0>(fans[s]))
            ++e;
        const int first = std::get<1>(fans[s]);
        int at = first;
        size_t steps = 0;
        do {
            const auto it = std::lower_bound(fans.begin() + std::ptrdiff_t(s), fans.begin() + std::ptrdiff_t(e),
                                             std::tuple(std::get<0>(fans[s]), at, INT_MIN));
            if (it == fans.begin() + std::ptrdiff_t(e) || std::get<1>(*it) != at)
                break;
            at = std::get<2>(*it);
            ++steps;
        } while (at != first && steps <= e - s);
        if (steps != e - s) {
            *fault = "a vertex whose " + std::to_string(e - s) + " faces form more than one fan";
            return 0;
        }
    }
    return v6 / 6;
}

}  // namespace

TEST(PMPuzzle, PartNumbersArePaddedToTheCount)
{
    EXPECT_EQ(PMPartNumber(1, 4), "1");
    EXPECT_EQ(PMPartNumber(9, 9), "9");
    EXPECT_EQ(PMPartNumber(7, 10), "07");
    EXPECT_EQ(PMPartNumber(1, 100), "001");
    EXPECT_EQ(PMPartNumber(100, 100), "100");
}

TEST(PMPuzzle, BadInputIsReported)
{
    SPMParams p;
    PMRandom rng(1);
    SPMPuzzle puz;
    std::wstring said;
    EXPECT_FALSE(CalcPuzzle(&p, nullptr, &rng, &puz, Collect(&said)));
    EXPECT_FALSE(said.empty());
    CFltImg photo = PuzzlePhoto(100, 80, false);
    p.m_reso = 60;
    said.clear();
    EXPECT_FALSE(CalcPuzzle(&p, &photo, &rng, &puz, Collect(&said)));
    EXPECT_FALSE(said.empty());
    EXPECT_TRUE(puz.rims.empty());
    std::vector<SPMFigure> figures;
    EXPECT_FALSE(DrawPuzzle(p, puz, &photo, &figures));
    // Pieces too small to triangulate: the failing piece is named, nothing is kept.
    CFltImg tiny = PuzzlePhoto(6, 6, false);
    p.m_reso = 0;
    p.m_puzXS = p.m_puzYS = 5;
    said.clear();
    EXPECT_FALSE(CalcPuzzle(&p, &tiny, &rng, &puz, Collect(&said)));
    EXPECT_EQ(said.rfind(L"Piece ", 0), 0u) << std::string(said.begin(), said.end());
    EXPECT_NE(said.find(L" of the puzzle could not be triangulated."), std::wstring::npos);
    EXPECT_TRUE(puz.rims.empty());
    EXPECT_TRUE(puz.cuts.empty());
}

// Pieces fit: at tolerance 0 a neighbour's rim runs through every point of a shared edge; at
// -0.2 the gap is 0.4 model units; the border edges are straight.
TEST(PMPuzzle, TabsFitTheirSlotsWithTheToleranceGap)
{
    for (const double tol : {0.0, -0.2}) {
        SCOPED_TRACE(tol);
        SPMParams p;
        p.m_reso = 0;
        p.m_puzMX = 200;
        p.m_puzXS = 3;
        p.m_puzYS = 2;
        p.m_tol = tol;
        CFltImg photo = PuzzlePhoto(201, 141, false);
        PMRandom rng(7);
        SPMPuzzle puz;
        ASSERT_TRUE(CalcPuzzle(&p, &photo, &rng, &puz, SPMReport()));
        ASSERT_EQ(puz.rims.size(), 6u);
        ASSERT_EQ(puz.cuts.size(), 3u);   // two vertical, one horizontal
        EXPECT_DOUBLE_EQ(p.m_puzMY, 141 * 200.0 / 201);
        const double gap = -2 * tol;      // one model unit a pixel here
        // Every cut point lies |tol| from both pieces beside it (away from the jittered grid
        // nodes, where three pieces meet). Pieces are 66.7 x 70 pixels.
        auto check = [&](const std::vector<CPt2D<float>>& cut, bool vertical, int line) {
            int n = 0;
            for (const CPt2D<float>& q : cut) {
                const float along = vertical ? q.y : q.x, span = vertical ? 70.0f : 200.0f / 3;
                const float offNode = std::fmod(along, span);
                if (std::min(offNode, span - offNode) < 12)
                    continue;
                const int k = int(along / span);
                const int a = vertical ? k * 3 + line : line * 3 + k, b = vertical ? a + 1 : a + 3;
                const CPt2D<float> f(q.x, 140 - q.y);
                const double da = Dist(f, puz.rims[size_t(a)]), db = Dist(f, puz.rims[size_t(b)]);
                EXPECT_NEAR(da + db, gap, 0.05 + 0.02 * gap) << q.x << "," << q.y << " " << da << " " << db;
                ++n;
            }
            EXPECT_GT(n, 60);
        };
        check(puz.cuts[0], true, 0);
        check(puz.cuts[1], true, 1);
        check(puz.cuts[2], false, 0);
        // Tabs bulge: a vertical cut leaves its grid line by about 0.2 of a piece.
        float lo = 1e9f, hi = -1e9f;
        for (const CPt2D<float>& q : puz.cuts[0]) {
            lo = std::min(lo, q.x);
            hi = std::max(hi, q.x);
        }
        EXPECT_GT(hi - lo, 0.15 * 200 / 3);
        // Border edges straight: piece 0's rim has points on x = -tol and y = 140 + tol only
        // along straight runs.
        int left = 0;
        for (const CPt3D<float>& q : puz.rims[0])
            left += std::abs(q.x + tol) < 1e-3;
        EXPECT_GT(left, 30);
    }
}

TEST(PMPuzzle, PiecesAreClosedReliefsNamedInOrder)
{
    SColorTable::Initialize();
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour);
        SPMParams p;
        p.m_reso = 2;
        p.m_puzMX = 120;
        p.m_puzXS = 4;
        p.m_puzYS = 3;
        p.m_tol = -0.1;
        CFltImg photo = PuzzlePhoto(240, 160, colour);
        PMRandom rng(3);
        SPMPuzzle puz;
        ASSERT_TRUE(CalcPuzzle(&p, &photo, &rng, &puz, SPMReport()));
        EXPECT_EQ(puz.w, 60);
        EXPECT_EQ(puz.h, 40);
        std::vector<SPMFigure> figures;
        ASSERT_TRUE(DrawPuzzle(p, puz, &photo, &figures));
        ASSERT_EQ(figures.size(), 12u);
        EXPECT_EQ(figures[0].name, "Part_01");
        EXPECT_EQ(figures[11].name, "Part_12");
        EXPECT_EQ(figures[0].c.empty(), !colour);
        double total = 0;
        for (const SPMFigure& f : figures) {
            SCOPED_TRACE(f.name);
            std::vector<SPMFigure> one = {f};
            SPMScene s(one);
            const double v = ClosedVolume(s.tri);
            EXPECT_GT(v, 0);
            total += v;
        }
        // Between the thinnest and the thickest slab over the puzzle's area.
        EXPECT_GT(total, 120 * 80 * p.m_puzT1 * 0.9);
        EXPECT_LT(total, 120 * 80 * p.m_puzT2);

        SPMScene scene(figures);
        QOR::Test::TempFolder folder;
        EXPECT_TRUE(SavePuzzle(p, puz, colour, &scene.scene, &scene.doc, folder.path.wstring(), L"cat").empty());
        const std::filesystem::path stl = folder.path / "cat_STL";
        for (const char* name : {"Part_01.stl", "Part_12.stl", "AllInOne.stl"})
            EXPECT_TRUE(std::filesystem::exists(stl / name)) << name;
        EXPECT_EQ(std::filesystem::exists(folder.path / "cat_OBJ" / "Part_05.obj"), colour);
        EXPECT_EQ(std::filesystem::exists(folder.path / "cat_OBJ" / "AllInOne.obj"), colour);
        for (const char* name : {"cat_Pillar.dxf", "cat_Pillar.shp", "cat_Pillar.svg"})
            EXPECT_TRUE(std::filesystem::exists(folder.path / name)) << name;
        if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
            for (const char* name : {"Part_01.stl", "Part_06.stl", "AllInOne.stl"})
                EXPECT_TRUE(QOR::Test::CheckSTL(stl / name).Closed()) << name;
        }
        if (QOR::Test::HaveTool(QOR::Test::kAuditProbe)) {
            EXPECT_EQ(QOR::Test::AuditDXF(folder.path / "cat_Pillar.dxf"), 0);
        }
        // The pieces are back in place after saving.
        std::vector<float> again;
        for (int i = 0; i < scene.scene.GetChildCount(); ++i) {
            std::vector<float> t;
            scene.scene.GetChild(i)->GetTri(&t, nullptr);
            again.insert(again.end(), t.begin(), t.end());
        }
        EXPECT_EQ(again, scene.tri);
        // A folder that cannot be made is reported, not written.
        { std::ofstream(folder.path / "file") << "x"; }
        EXPECT_FALSE(SavePuzzle(p, puz, colour, &scene.scene, &scene.doc, (folder.path / "file").wstring(), L"cat").empty());
    }
}

TEST(PMPuzzle, UniformPhotoGivesTheMinimumThicknessAndSeedsDiffer)
{
    SPMParams p;
    p.m_reso = 0;
    p.m_puzXS = p.m_puzYS = 2;
    p.m_puzCH = 0;
    CFltImg photo;
    photo.Alloc(90, 60, 5.0f);
    PMRandom rng(11);
    SPMPuzzle puz;
    ASSERT_TRUE(CalcPuzzle(&p, &photo, &rng, &puz, SPMReport()));
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawPuzzle(p, puz, &photo, &figures));
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[3].name, "Part_4");
    for (const SPMFigure& f : figures) {
        std::vector<SPMFigure> one = {f};
        SPMScene s(one);
        for (size_t i = 2; i < s.tri.size(); i += 3)   // heights
            ASSERT_TRUE(std::abs(s.tri[i]) < 1e-4 || std::abs(s.tri[i] - p.m_puzT1) < 1e-4) << s.tri[i];
        EXPECT_GT(ClosedVolume(s.tri), 0);
    }
    // Another seed, another pattern; the same seed, the same.
    PMRandom again(11), other(12);
    SPMPuzzle a, b;
    ASSERT_TRUE(CalcPuzzle(&p, &photo, &again, &a, SPMReport()));
    ASSERT_TRUE(CalcPuzzle(&p, &photo, &other, &b, SPMReport()));
    EXPECT_EQ(a.cuts, puz.cuts);
    EXPECT_NE(b.cuts, puz.cuts);
}

// Over many tab patterns and a table of photos, piece counts and options (the panel's defaults
// first): every piece is a closed 2-manifold whose figure holds its whole rim, the rims meet
// their neighbours along every cut with the gap the tolerance gives, and the written all-in-one
// scene is closed as well.
TEST(PMPuzzle, EveryPatternGivesClosedPiecesThatFit)
{
    SColorTable::Initialize();
    struct Case {
        const char* what;
        int w, h;
        bool disc;
        double reso, mx;
        int xs, ys;
        double tol, ch;
        unsigned seeds;
    };
    // The panel's export test (48 x 40, 2 x 2, the defaults) first: six of its first 16 seeds
    // gave a chamfered piece with a triangle of two equal corners or an edge used twice.
    const Case cases[] = {
        {"panel export test", 48, 40, true, 1, 100, 2, 2, 0, 0.2, 16},
        {"tolerance, wide chamfer", 201, 141, false, 0, 200, 3, 2, -0.2, 0.5, 3},
        {"shrunk photo", 240, 160, false, 2, 120, 4, 3, -0.1, 0.2, 3},
        {"defaults on a small photo", 120, 90, false, 0.1, 100, 4, 4, 0, 0.2, 2},
        {"no chamfer", 90, 60, true, 0, 100, 2, 3, 0, 0, 3},
        {"many small pieces", 160, 128, false, 0, 100, 8, 8, -0.05, 0.2, 1},
    };
    const bool admesh = QOR::Test::HaveTool(QOR::Test::kAdmeshProbe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFltImg photo = c.disc ? DiscPhoto(c.w, c.h, c.h * 0.4, 0, false) : PuzzlePhoto(c.w, c.h, false);
        for (unsigned seed = 1; seed <= c.seeds; ++seed) {
            SCOPED_TRACE(seed);
            SPMParams p;
            p.m_reso = c.reso;
            p.m_puzMX = c.mx;
            p.m_puzXS = c.xs;
            p.m_puzYS = c.ys;
            p.m_tol = c.tol;
            p.m_puzCH = c.ch;
            PMRandom rng(seed);
            SPMPuzzle puz;
            ASSERT_TRUE(CalcPuzzle(&p, &photo, &rng, &puz, SPMReport()));
            std::vector<SPMFigure> figures;
            ASSERT_TRUE(DrawPuzzle(p, puz, &photo, &figures));
            ASSERT_EQ(figures.size(), size_t(c.xs * c.ys));
            SPMScene scene(figures);   // stores the figures' coordinates as the panel does
            const double sx = p.m_puzMX / (puz.w - 1), sy = p.m_puzMY / (puz.h - 1);
            for (size_t k = 0; k < figures.size(); ++k) {
                SCOPED_TRACE(figures[k].name);
                std::vector<float> tri;
                scene.scene.GetChild(int(k))->GetTri(&tri, nullptr);
                std::string fault;
                EXPECT_GT(PuzManifoldVolume(tri, &fault), 0) << fault;
                // The walls stand on the whole rim: every rim point is a vertex of the figure.
                std::vector<std::pair<float, float>> xy;
                const std::vector<float>& x = figures[k].x;
                for (size_t i = 0; i + 2 < x.size(); i += 3)
                    xy.emplace_back(x[i], x[i + 2]);
                std::sort(xy.begin(), xy.end());
                int missing = 0;
                for (const CPt3D<float>& q : puz.rims[k]) {
                    float mx = float(q.x * sx), my = float(q.y * sy);
                    ClearLowMantissa(&mx, 1);
                    ClearLowMantissa(&my, 1);
                    missing += !std::binary_search(xy.begin(), xy.end(), std::pair(mx, my));
                }
                EXPECT_EQ(missing, 0);
            }
            // Neighbours meet: a cut point away from the grid nodes lies |tol| from both pieces.
            const float pw = float(puz.w - 1) / c.xs, ph = float(puz.h - 1) / c.ys;
            const double gap = -2 * (puz.w - 1) * c.tol / c.mx;
            int checked = 0, off = 0;
            for (size_t l = 0; l < puz.cuts.size(); ++l) {
                const bool vertical = int(l) < c.xs - 1;
                const int line = vertical ? int(l) : int(l) - (c.xs - 1);
                for (const CPt2D<float>& q : puz.cuts[l]) {
                    const float along = vertical ? q.y : q.x, span = vertical ? ph : pw;
                    const float inSpan = std::fmod(along, span);
                    if (std::min(inSpan, span - inSpan) < 0.2f * span)
                        continue;
                    const int k = int(along / span);
                    const int a = vertical ? k * c.xs + line : line * c.xs + k, b = vertical ? a + 1 : a + c.xs;
                    const CPt2D<float> flipped(q.x, float(puz.h - 1) - q.y);
                    const double sum = Dist(flipped, puz.rims[size_t(a)]) + Dist(flipped, puz.rims[size_t(b)]);
                    off += std::abs(sum - gap) > 0.05 + 0.02 * gap;
                    ++checked;
                }
            }
            EXPECT_GT(checked, 4 * int(puz.cuts.size()));
            EXPECT_EQ(off, 0);
            // The all-in-one file as written, its pieces spread apart (the union of the pieces
            // checked above: twice a case is enough).
            if (seed > 2)
                continue;
            QOR::Test::TempFolder folder;
            ASSERT_TRUE(SavePuzzle(p, puz, false, &scene.scene, &scene.doc, folder.path.wstring(), L"cat").empty());
            const std::filesystem::path all = folder.path / "cat_STL" / "AllInOne.stl";
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(all.wstring().c_str(), &tri));
            std::string fault;
            EXPECT_GT(PuzManifoldVolume(tri, &fault), 0) << fault;
            if (admesh && seed == 1) {
                EXPECT_TRUE(QOR::Test::CheckSTL(all).Closed());
            }
        }
    }
}
