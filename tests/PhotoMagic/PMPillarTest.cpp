#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Geom2D/Polygon.h"
#include "Mesh/StlFile.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMPillar.h"
#include "Shape/DispMgr.h"
#include "Shape/PtDisp.h"

using namespace QOR;
using namespace pm_test;

namespace {

// A photo brightening smoothly to the right and downward.
CFltImg PillarPhoto(int w, int h)
{
    CFltImg img;
    img.Alloc(w, h, 1.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Data()[size_t(y) * size_t(w) + size_t(x)] = float(0.2 + 0.6 * x / w + 0.2 * y / h);
    return img;
}

// Names of the plates in the preview's Z buffer.
std::vector<std::string> PlateNames(const SPMFigure& f)
{
    std::vector<std::string> names(1);
    for (float c : f.z) {
        if (c == 0)
            names.emplace_back();
        else
            names.back() += char(c);
    }
    names.pop_back();
    return names;
}

// The plates of a Plate figure, one figure each.
std::vector<SPMFigure> SplitPlates(const SPMFigure& f)
{
    std::vector<SPMFigure> out;
    size_t yi = 0, xi = 0, zi = 0;
    while (yi < f.y.size()) {
        SPMFigure one;
        one.type = NebPlate;
        const int rims = FloatToIndex(f.y[yi + 1]);
        one.y.assign(f.y.begin() + std::ptrdiff_t(yi), f.y.begin() + std::ptrdiff_t(yi + 2 + size_t(rims)));
        size_t count = 0;
        for (int k = 0; k < rims; ++k)
            count += size_t(FloatToIndex(f.y[yi + 2 + size_t(k)]));
        one.x.assign(f.x.begin() + std::ptrdiff_t(xi), f.x.begin() + std::ptrdiff_t(xi + 3 * count));
        const size_t z0 = zi;
        while (f.z[zi] != 0)
            ++zi;
        one.z.assign(f.z.begin() + std::ptrdiff_t(z0), f.z.begin() + std::ptrdiff_t(zi + 1));
        ++zi;
        xi += 3 * count;
        yi += 2 + size_t(rims);
        out.push_back(std::move(one));
    }
    return out;
}

double PlateVolume(SPMFigure f)
{
    std::vector<SPMFigure> one = {std::move(f)};
    SPMScene s(one);
    return ClosedVolume(s.tri);
}

SPMParams PillarParams()
{
    SPMParams p;
    p.m_pilH = 60;
    p.m_pilW = 3;
    p.m_pilT = 2;
    p.m_pilD = 20;
    p.m_pilCH = 5;
    p.m_pilBH = 5;
    return p;
}

}  // namespace

TEST(PMPillar, PlatesAreClosedAndNumberedLikeTheirFiles)
{
    SColorTable::Initialize();
    SPMParams p = PillarParams();
    // 100 rows over 50 model units: c = (int)(100 * 3 / 50 + 1.5) = 7 pixels, a stripe every 21.
    CFltImg photo = PillarPhoto(260, 100);
    PMRandom rng(5);
    SPMPillars pil;
    SPMFigure fig;
    ASSERT_TRUE(DrawPillar(p, &photo, &rng, &pil, &fig, SPMReport()));
    ASSERT_EQ(pil.outlines.size(), 12u);
    EXPECT_EQ(fig.type, NebPlate);
    std::vector<std::string> names = PlateNames(fig);
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names[0], "1");
    EXPECT_EQ(names[11], "12");
    EXPECT_EQ(names[12], "Base");
    EXPECT_EQ(names[13], "Cap");
    // Every plate a closed solid of its outline's area times the thickness (the plates touch
    // each other, so each is checked alone).
    const std::vector<SPMFigure> plates = SplitPlates(fig);
    ASSERT_EQ(plates.size(), 14u);
    for (size_t k = 0; k < 12; ++k) {
        const auto& o = pil.outlines[k];
        const double area = std::abs(Area2(o.data(), int(o.size()))) / 2;
        EXPECT_NEAR(PlateVolume(plates[k]), area * p.m_pilT, 1e-4 * area * p.m_pilT) << k;
    }
    double rimArea = std::abs(Area2(pil.baseCap.ORim().data(), int(pil.baseCap.ORim().size()))) / 2;
    for (int k = 0; k < pil.baseCap.CountIRim(); ++k)
        rimArea -= std::abs(Area2(pil.baseCap.IRim(k).data(), int(pil.baseCap.IRim(k).size()))) / 2;
    EXPECT_NEAR(PlateVolume(plates[12]), rimArea * p.m_pilT, 1e-4 * rimArea * p.m_pilT);
    EXPECT_NEAR(PlateVolume(plates[13]), rimArea * p.m_pilT, 1e-4 * rimArea * p.m_pilT);
    // Tabs: every pillar reaches the top (0) and the bottom (H) of the model.
    for (const auto& o : pil.outlines) {
        float lo = 1e9f, hi = -1e9f;
        for (const CPt2D<float>& q : o) {
            lo = std::min(lo, q.y);
            hi = std::max(hi, q.y);
        }
        EXPECT_FLOAT_EQ(lo, 0);
        EXPECT_FLOAT_EQ(hi, 60);
    }

    QOR::Test::TempFolder folder;
    CDispMgr layout;
    int labels = 0;
    PMLabelMaker maker = [&](const std::string& text, const CPt2D<double>& at, bool, const SFontInfo&) -> CShape* {
        ++labels;
        EXPECT_EQ(text, std::to_string(labels));
        return new CPtDisp(at, 0, 1.0f, SColor(0, 0, 0), false);
    };
    EXPECT_TRUE(SavePillar(p, &pil, folder.path.wstring(), L"cat", maker, &layout).empty());
    EXPECT_EQ(labels, 12);
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Pillar_%02d.stl", i);
        const std::filesystem::path file = folder.path / "cat_STL" / name;
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        if (i == 1 && QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
            EXPECT_TRUE(QOR::Test::CheckSTL(file).Closed());
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path / "cat_STL" / "BaseCap.stl"));
    if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
        EXPECT_TRUE(QOR::Test::CheckSTL(folder.path / "cat_STL" / "BaseCap.stl").Closed());
    }
    // The layout goes to the image window: 12 outlines, 12 labels and the plate.
    EXPECT_EQ(layout.GetCount(), 25);
    EXPECT_GT(layout.GetCanvHeight(), 60);
    if (QOR::Test::HaveTool(QOR::Test::kAuditProbe)) {
        EXPECT_EQ(QOR::Test::AuditDXF(folder.path / "cat_Pillar.dxf"), 0);
    }
    std::ifstream svg(folder.path / "cat_Pillar.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("mm\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.path / "cat_Pillar.shp"));
}

// A stripe without a pillar (its number missing): the files keep the plates' numbers.
TEST(PMPillar, SkippedStripeKeepsFilesAndLabelsTogether)
{
    SColorTable::Initialize();
    SPMParams p = PillarParams();
    CFltImg photo = PillarPhoto(260, 100);
    PMRandom rng(5);
    SPMPillars pil;
    SPMFigure fig;
    ASSERT_TRUE(DrawPillar(p, &photo, &rng, &pil, &fig, SPMReport()));
    ASSERT_EQ(pil.outlines.size(), 12u);
    EXPECT_EQ(pil.numbers, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    pil.outlines.erase(pil.outlines.begin() + 2);
    pil.numbers.erase(pil.numbers.begin() + 2);
    QOR::Test::TempFolder folder;
    CDispMgr layout;
    std::vector<std::string> texts;
    PMLabelMaker maker = [&](const std::string& text, const CPt2D<double>& at, bool, const SFontInfo&) -> CShape* {
        texts.push_back(text);
        return new CPtDisp(at, 0, 1.0f, SColor(0, 0, 0), false);
    };
    EXPECT_TRUE(SavePillar(p, &pil, folder.path.wstring(), L"cat", maker, &layout).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path / "cat_STL" / "Pillar_03.stl"));
    EXPECT_TRUE(std::filesystem::exists(folder.path / "cat_STL" / "Pillar_04.stl"));
    EXPECT_TRUE(std::filesystem::exists(folder.path / "cat_STL" / "Pillar_12.stl"));
    EXPECT_EQ(texts, std::vector<std::string>({"1", "2", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
}

TEST(PMPillar, DepthPatterns)
{
    CFltImg photo = PillarPhoto(260, 100);
    auto depths = [&](int pattern, double D, unsigned seed) {
        SPMParams p = PillarParams();
        p.m_pilPAT = pattern;
        p.m_pilD = D;
        PMRandom rng(seed);
        SPMPillars pil;
        SPMFigure fig;
        EXPECT_TRUE(DrawPillar(p, &photo, &rng, &pil, &fig, SPMReport()));
        // The depth is the third coordinate of each pillar's first vertex.
        std::vector<float> a;
        size_t at = 0, yi = 0;
        for (size_t k = 0; k < pil.outlines.size(); ++k) {
            a.push_back(fig.x[at + 2]);
            const int count = FloatToIndex(fig.y[yi + 2]);
            at += size_t(count) * 3;
            yi += 3;
        }
        return a;
    };
    const std::vector<float> random = depths(5, 20, 1);
    ASSERT_EQ(random.size(), 12u);
    for (size_t i = 0; i < random.size(); ++i) {
        EXPECT_GE(random[i], 0);
        EXPECT_LE(random[i], 18);
        if (i > 0) {
            EXPECT_GE(std::abs(random[i] - random[i - 1]), 1.8f - 1e-4f);
        }
    }
    EXPECT_NE(depths(5, 20, 2), random);
    for (float a : depths(5, 1, 1))   // D <= T
        EXPECT_EQ(a, 0);
    const double R = 259 * 0.5 * 50 / 100;
    const std::vector<float> circle = depths(1, 20, 1), half = depths(2, 20, 1), line = depths(0, 20, 1);
    for (size_t n = 0; n < circle.size(); ++n) {
        EXPECT_EQ(circle[n] > 0, n % 2 == 1) << n;
        EXPECT_FLOAT_EQ(std::abs(circle[n]), half[n]);
        EXPECT_LE(half[n], R + 1e-3);
        EXPECT_EQ(line[n], 0);
    }
}

TEST(PMPillar, TooLowOrNarrowGivesNoTabsOrNoPillars)
{
    CFltImg photo = PillarPhoto(260, 100);
    SPMParams p = PillarParams();
    p.m_pilBH = p.m_pilCH = 0.9;   // not above T / 2
    PMRandom rng(1);
    SPMPillars pil;
    SPMFigure fig;
    ASSERT_TRUE(DrawPillar(p, &photo, &rng, &pil, &fig, SPMReport()));
    for (const std::string& n : PlateNames(fig))
        EXPECT_TRUE(n != "Base" && n != "Cap") << n;
    QOR::Test::TempFolder folder;
    CDispMgr layout;
    EXPECT_TRUE(SavePillar(p, &pil, folder.path.wstring(), L"cat", PMLabelMaker(), &layout).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path / "cat_STL" / "BaseCap.stl"));

    std::wstring said;
    p.m_pilBH = p.m_pilCH = 30;
    EXPECT_FALSE(DrawPillar(p, &photo, &rng, &pil, &fig, Collect(&said)));
    EXPECT_EQ(said, L"Pillar height is too small.\n");
    p = PillarParams();
    p.m_pilW = 0.1;
    said.clear();
    EXPECT_FALSE(DrawPillar(p, &photo, &rng, &pil, &fig, Collect(&said)));
    EXPECT_EQ(said, L"Pillar width is too small.\n");
    CFltImg narrow = PillarPhoto(14, 100);   // not wider than 2 c
    said.clear();
    EXPECT_FALSE(DrawPillar(PillarParams(), &narrow, &rng, &pil, &fig, Collect(&said)));
    EXPECT_TRUE(pil.outlines.empty());
    EXPECT_TRUE(SavePillar(p, &pil, folder.path.wstring(), L"dog", PMLabelMaker(), &layout).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path / "dog_STL"));
}

// A pillar's trace runs through pixel centres, so a one-pixel arm of the halftone has no width:
// a spike, a lobe on a neck, a hard-edged band's thin arms. The pillar is still built, as one
// simple plate of what is joined to its stripe with some width, closed and with no degenerate
// facet; nothing is left out.
TEST(PMPillar, OnePixelArmsKeepThePillar)
{
    SColorTable::Initialize();
    const SPMParams p = PillarParams();
    // c = 7 pixels: stripe k's base line covers columns 7 + 21k to 13 + 21k, the cell right of it
    // 14 + 21k to 27 + 21k, half of it in the stripe's window. A binary photo's cells halftone
    // to the photo itself: ink where it is dark, each cell row's dark run being one.
    CFltImg arms;
    arms.Alloc(260, 100, 0.0f);
    auto bright = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                arms.Data()[size_t(y) * 260 + size_t(x)] = 1.0f;
    };
    bright(14, 21, 30, 31);   // stripe 1: a spike one row high
    bright(38, 49, 50, 61);   // stripe 2: a lobe, on a neck one row high
    bright(35, 38, 55, 56);
    // A hard-edged band across the photo: the halftone's arms along its edges.
    CFltImg band;
    band.Alloc(260, 100, 1.0f);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 260; ++x)
            if (std::abs(x - y * 2.6) < 260 / 8.0)
                band.Data()[size_t(y) * 260 + size_t(x)] = 0.3f;
    for (const CFltImg* photo : {&arms, &band}) {
        SCOPED_TRACE(photo == &arms ? "spike and neck" : "band");
        PMRandom rng(5);
        SPMPillars pil;
        SPMFigure fig;
        std::wstring said;
        ASSERT_TRUE(DrawPillar(p, photo, &rng, &pil, &fig, Collect(&said)));
        EXPECT_EQ(said, L"");
        EXPECT_EQ(pil.numbers, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        if (photo == &arms) {
            // The spike and the lobe have no width at the stripe: pillars 1 and 2 are their base
            // lines (x 3.5 to 6.5 and 14 to 17, cap top to base bottom) and at most the arms' first
            // pixels, which meet a base line's corners with some width (a pixel is 0.5 wide).
            for (size_t k = 0; k < 2; ++k) {
                const auto& o = pil.outlines[k];
                const CRect<float> box = BoundingRect(o.data(), int(o.size()));
                EXPECT_GE(box.left, 3.0f + 10.5f * float(k));
                EXPECT_LE(box.right, 7.0f + 10.5f * float(k));
                const double area = std::abs(Area2(o.data(), int(o.size()))) / 2;
                EXPECT_GE(area, 3 * 60.0);
                EXPECT_LE(area, 3 * 60.0 + 0.5);
            }
        }
        QOR::Test::TempFolder folder;
        CDispMgr layout;
        EXPECT_TRUE(SavePillar(p, &pil, folder.path.wstring(), L"cat", PMLabelMaker(), &layout).empty());
        for (int i : pil.numbers) {
            char name[32];
            std::snprintf(name, sizeof name, "Pillar_%02d.stl", i);
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL((folder.path / "cat_STL" / name).wstring().c_str(), &tri)) << name;
            const solid_audit::SAudit a = solid_audit::Audit(tri);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Bodies() == 1) << name << ": " << a.Describe();
        }
    }
}

// Soft waves of brightness: every bright halftone stripe is one region from the picture's top
// row to its bottom row, so every pillar spans the picture's height and stands in the base.
TEST(PMPillar, BrightPillarsSpanThePicture)
{
    const int w = 300, h = 200;
    CFltImg photo;
    photo.Alloc(w, h, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            photo.Data()[size_t(y) * w + size_t(x)] = float(128 + 100 * std::sin(x / 40.0) * std::cos(y / 30.0));
    SPMParams p;
    PMRandom rng(1);
    SPMPillars pil;
    SPMFigure fig;
    std::wstring said;
    ASSERT_TRUE(DrawPillar(p, &photo, &rng, &pil, &fig, Collect(&said)));
    EXPECT_TRUE(said.empty()) << std::string(said.begin(), said.end());
    // Rows 0 and h - 1 of the picture lie at CH and CH + (h - 1) x PH / h in the outline.
    const double PH = p.m_pilH - p.m_pilBH - p.m_pilCH;
    const float top = float(p.m_pilCH), bottom = float(p.m_pilCH + (h - 1) * PH / h);
    EXPECT_EQ(pil.numbers, std::vector<int>({1, 2, 3, 4, 5, 6}));
    for (size_t k = 0; k < pil.outlines.size(); ++k) {
        float lo = 1e9f, hi = -1e9f;
        for (const CPt2D<float>& q : pil.outlines[k]) {
            lo = std::min(lo, q.y);
            hi = std::max(hi, q.y);
        }
        EXPECT_LE(lo, top) << "pillar " << pil.numbers[k];
        EXPECT_GE(hi, bottom) << "pillar " << pil.numbers[k];
    }
    // Six pillars, the base and the cap, each a closed solid.
    const std::vector<SPMFigure> plates = SplitPlates(fig);
    ASSERT_EQ(plates.size(), 8u);
    for (size_t k = 0; k < plates.size(); ++k)
        EXPECT_GT(PlateVolume(plates[k]), 0) << k;
}
