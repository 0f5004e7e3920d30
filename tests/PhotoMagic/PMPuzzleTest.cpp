#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Geom2D/Polygon.h"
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
