#include "Pack/PackPy.h"

#include "Filter/Morphology.h"
#include "Segment/Mask.h"
#include "SolidAudit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace QOR;

namespace {

// A star (concave) or a regular polygon (convex) of about radius r, with a hole when asked.
template <class T>
CRing2D<T> Blob(std::mt19937& rng, double r, bool concave, bool hole)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int n = concave ? 10 : 3 + int(rng() % 5);
    const double phase = u(rng) * kTwoPi;
    std::vector<CPt2D<T>> rim;
    for (int i = 0; i < n; ++i) {
        const double a = phase + i * kTwoPi / n;
        const double rr = concave && (i % 2) ? r * 0.45 : r * (0.8 + 0.2 * u(rng));
        rim.emplace_back(T(r + rr * std::cos(a)), T(r + rr * std::sin(a)));
    }
    CRing2D<T> ring(rim);
    if (hole) {
        const T c = T(r), h = T(r * 0.2);
        ring.AddIRim(std::vector<CPt2D<T>>{{c - h, c - h}, {c + h, c - h}, {c + h, c + h}, {c - h, c + h}});
    }
    return ring;
}

template <class T>
std::vector<CRing2D<T>> Blobs(int n, unsigned seed, double rMin, double rMax)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(rMin, rMax);
    std::vector<CRing2D<T>> rings;
    for (int i = 0; i < n; ++i)
        rings.push_back(Blob<T>(rng, u(rng), i % 3 != 0, i % 4 == 1));
    return rings;
}

// The caller's view of a placed part: its ring turned by the reported angle about the origin,
// its bounding rectangle's corner moved to the reported position.
template <class T>
CRing2D<T> PlacedRing(const CRing2D<T>& ring, double angle, CPt2D<int> pos)
{
    CRing2D<T> r = ring;
    r.Rotate(angle, CPt2D<T>(0, 0));
    const CRect<T> box = r.BoundingRect();
    r.Offset(T(pos.x) - box.left, T(pos.y) - box.top);
    return r;
}

// Raster check of a finished job on w x h plates: every part cell lies at least margin from the
// plate border, and parts grown by the half gap share no cell.
template <class T>
void ExpectValidLayout(const CPackPy<T>& p, const std::vector<CRing2D<T>>& rings, int w, int h, int margin,
                       int halfGap)
{
    std::vector<CPt2D<int>> binOf, pos;
    std::vector<double> angles;
    p.GetPackedInfo(&binOf, &pos, &angles);
    std::vector<std::vector<int>> owner(size_t(p.GetNumBin()), std::vector<int>(size_t(w) * h, -1));
    std::vector<char> mask(size_t(w) * h), grown(size_t(w) * h);
    const CRect<int> roi(0, 0, w, h);
    for (size_t k = 0; k < binOf.size(); ++k) {
        if (binOf[k].y < 0)
            continue;
        ASSERT_LT(binOf[k].y, p.GetNumBin());
        const CRing2D<T> placed = PlacedRing(rings[size_t(binOf[k].x)], angles[k], pos[k]);
        const CRect<T> box = placed.BoundingRect();
        EXPECT_GE(box.left, T(margin) - T(0.01));
        EXPECT_GE(box.top, T(margin) - T(0.01));
        EXPECT_LE(box.right, T(w - margin) + T(0.01));
        EXPECT_LE(box.bottom, T(h - margin) + T(0.01));
        ImgMaskRing<char, T>(mask.data(), w, h, roi, placed);
        ImgDilation<char>(mask.data(), w, h, roi, grown.data(), w, h, roi, char(2), double(halfGap));
        std::vector<int>& own = owner[size_t(binOf[k].y)];
        int clashes = 0;
        for (size_t i = 0; i < grown.size(); ++i) {
            if (grown[i] <= 0)
                continue;
            if (own[i] >= 0)
                ++clashes;
            own[i] = int(k);
        }
        EXPECT_EQ(clashes, 0) << "part " << binOf[k].x << " overlaps another";
    }
    // Exactly as the caller draws them: no two parts of a bin share material, a part set into
    // another's hole included (the rasters above are the nester's own and cannot tell).
    auto rims = [](const CRing2D<T>& r) {
        solid_audit::SPart2D part;
        auto add = [&part](const std::vector<CPt2D<T>>& rim) {
            part.emplace_back();
            for (const CPt2D<T>& q : rim)
                part.back().push_back({double(q.x), double(q.y)});
        };
        add(r.ORim());
        for (int h = 0; h < r.CountIRim(); ++h)
            add(r.IRim(h));
        return part;
    };
    // Parts whose boxes do not overlap share nothing.
    std::vector<CRing2D<T>> placed;
    std::vector<CRect<T>> boxes;
    for (size_t k = 0; k < binOf.size(); ++k) {
        placed.push_back(binOf[k].y < 0 ? CRing2D<T>() : PlacedRing(rings[size_t(binOf[k].x)], angles[k], pos[k]));
        boxes.push_back(binOf[k].y < 0 ? CRect<T>() : placed.back().BoundingRect());
    }
    for (size_t a = 0; a < binOf.size(); ++a)
        for (size_t b = a + 1; b < binOf.size(); ++b) {
            if (binOf[a].y < 0 || binOf[a].y != binOf[b].y)
                continue;
            if (boxes[a].right < boxes[b].left || boxes[b].right < boxes[a].left || boxes[a].bottom < boxes[b].top ||
                boxes[b].bottom < boxes[a].top)
                continue;
            const double shared = solid_audit::SharedArea(rims(placed[a]), rims(placed[b]));
            EXPECT_LT(shared, 1e-4) << "parts " << binOf[a].x << " and " << binOf[b].x;
        }
}

}  // namespace

// ---- Run maps -----------------------------------------------------------------------------

TEST(PackPyMaps, TracesCutsAndSplitsRegions)
{
    // ToPolygon of a 3 x 2 block and of a single run.
    std::vector<char> raster = {1, 1, 1, 1, 1, 1};
    SPyS block;
    block.CalcSegm(raster.data(), 3, 2);
    EXPECT_EQ(block.area, 6);
    std::vector<CPt2D<int>> poly;
    block.ToPolygon(&poly);
    EXPECT_EQ(poly, (std::vector<CPt2D<int>>{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    SPyS line(0, 4, 1);
    line.ToPolygon(&poly);
    EXPECT_EQ(poly, (std::vector<CPt2D<int>>{{0, 0}, {3, 0}}));
    // An L shape closes on its start.
    raster = {1, 0, 0, 1, 0, 0, 1, 1, 1};
    SPyS ell;
    ell.CalcSegm(raster.data(), 3, 3);
    ell.ToPolygon(&poly);
    ASSERT_GE(poly.size(), 4u);
    EXPECT_EQ(poly[0], CPt2D<int>(0, 0));
    for (const CPt2D<int>& q : poly)
        EXPECT_GT(raster[size_t(q.y) * 3 + size_t(q.x)], 0);

    // Cutting a 2 x 1 part out of the middle of a 10 x 3 plate splits the middle row's run;
    // a full-height bar cuts the plate into two regions.
    SPyP part;
    part.w = 2;
    part.h = 1;
    const std::vector<char> two = {1, 1};
    part.CalcSegm(two.data(), 2, 1);
    part.x = 4;
    part.y = 1;
    SPyS plate(0, 10, 3);
    std::vector<SPyS> out;
    plate.Update(part, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].area, 28);
    EXPECT_EQ(out[0].segX.size(), 4u);
    SPyP bar;
    bar.w = 1;
    bar.h = 3;
    const std::vector<char> col = {1, 1, 1};
    bar.CalcSegm(col.data(), 1, 3);
    bar.x = 3;
    bar.y = 0;
    SPyS whole(0, 10, 3);
    whole.Update(bar, &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].area, 18);
    EXPECT_EQ(out[1].area, 9);
    EXPECT_EQ(out[0].rect, CRect<int>(4, 0, 10, 3));
    EXPECT_EQ(out[0].segY.size(), 6u);  // column runs rebuilt

    // Cells touching only at a corner form separate regions.
    raster = {1, 0, 0, 1};
    SPyS diag;
    diag.CalcSegm(raster.data(), 2, 2);
    diag.Labeling(&out);
    EXPECT_EQ(out.size(), 2u);
}

// The column runs rebuilt from the row runs are those a scan of the cells gives: random regions
// of several densities, with a rectangle cut out of them as a placement does.
TEST(PackPyMaps, ColumnRunsFromRowRunsMatchTheCells)
{
    std::mt19937 rng(5);
    struct Case { int w, h; int freePercent; };
    const Case cases[] = {{1, 1, 100}, {7, 1, 60}, {1, 9, 60}, {23, 17, 50}, {40, 31, 85}, {64, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<char> raster(size_t(c.w) * size_t(c.h));
            for (char& v : raster)
                v = int(rng() % 100) < c.freePercent ? 1 : 0;
            SPyS scanned;
            scanned.CalcSegm(raster.data(), c.w, c.h);
            SPyS rebuilt = scanned;
            rebuilt.segY.clear();
            rebuilt.GenSegYFromX();
            ASSERT_EQ(rebuilt.idxY, scanned.idxY);
            ASSERT_EQ(rebuilt.segY.size(), scanned.segY.size());
            for (size_t k = 0; k < scanned.segY.size(); ++k) {
                EXPECT_EQ(rebuilt.segY[k].start, scanned.segY[k].start);
                EXPECT_EQ(rebuilt.segY[k].end, scanned.segY[k].end);
                EXPECT_EQ(rebuilt.segY[k].line, scanned.segY[k].line);
            }
        }
    }
}

TEST(PackPyMaps, RasterisesPartsAndRemnants)
{
    const std::vector<CRing2D<float>> rings = {
        CRing2D<float>(std::vector<CPt2D<float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
    CPackPy<float> p;
    p.SetPackingInfo(ePackArea, 50, 50, 4, 0, 0, rings.data(), 1, nullptr);
    SPyP part;
    p.RasterItem(rings[0], 0, &part);
    EXPECT_EQ(part.w, 2);
    EXPECT_EQ(part.h, 2);
    EXPECT_EQ(part.area, 4);

    // With clearance 5 the square grows by 3 cells on each side: the cells whose squares come
    // within 2.5 of its own.
    p.SetPackingInfo(ePackArea, 50, 50, 4, 0, 5, rings.data(), 1, nullptr);
    p.RasterItem(rings[0], 0, &part);
    EXPECT_EQ(part.w, 8);
    EXPECT_EQ(part.h, 8);
    EXPECT_EQ(part.area, 8 * 8 - 4);   // the growth's corners are round

    // A 10 x 6 remnant outline: plain mask with margin = growth, shrunk by 1 with m = 3, g = 2.
    CRing2D<double> outline(std::vector<CPt2D<double>>{{0, 0}, {9, 0}, {9, 5}, {0, 5}});
    SPyS space;
    p.SetPackingInfo(ePackArea, 50, 50, 4, 0, 0, rings.data(), 1, nullptr);
    p.RasterBin(outline, &space);
    EXPECT_EQ(space.area, 60);
    p.SetPackingInfo(ePackArea, 50, 50, 4, 3, 3, rings.data(), 1, nullptr);
    p.RasterBin(outline, &space);
    EXPECT_EQ(space.area, 8 * 4);
}

// ---- Nesting ------------------------------------------------------------------------------

// A square frame of side s around a square hole, its sides a tenth of s wide, turned by angle.
template <class T>
CRing2D<T> Frame(double s, double angle)
{
    auto square = [&](double half) {
        std::vector<CPt2D<T>> rim;
        for (int k = 0; k < 4; ++k) {
            const double a = angle + M_PI / 4 + k * M_PI / 2;
            rim.emplace_back(T(s / 2 + half * std::sqrt(2.0) * std::cos(a)), T(s / 2 + half * std::sqrt(2.0) * std::sin(a)));
        }
        return rim;
    };
    CRing2D<T> ring(square(s / 2));
    ring.AddIRim(square(0.4 * s));
    return ring;
}

template <class T>
void NestRandomParts()
{
    // Blobs, some with holes, and two large frames whose holes take small blobs.
    std::vector<CRing2D<T>> rings = Blobs<T>(30, 17, 6, 22);
    rings.push_back(Frame<T>(70, 0.3));
    rings.push_back(Frame<T>(60, 0));
    struct Case { EPackSequence seq; int angles; double toPlate, toPart; };
    const Case cases[] = {{ePackArea, 4, 0, 0}, {ePackIrregular, 8, 2.4, 3}, {ePackInputClose, 2, 1, 5},
                          {ePackWidth, 1, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.seq));
        CPackPy<T> p;
        p.SetPackingInfo(c.seq, 120, 80, c.angles, c.toPlate, c.toPart, rings.data(), int(rings.size()), nullptr);
        for (int step = 0; step * 7 < int(rings.size()); ++step)
            p.Pack(7);
        const int m = int(c.toPlate + 0.5), g = std::max(int(c.toPart * 0.5 - 0.5), 0);
        ExpectValidLayout(p, rings, 120, 80, m, g);
        std::vector<CPt2D<int>> binOf;
        p.GetPackedInfo(&binOf, nullptr, nullptr);
        if (c.seq == ePackInputClose) {
            // Opening a plate closes the earlier ones: bins never go back in packing order.
            for (size_t k = 1; k < binOf.size(); ++k)
                EXPECT_GE(binOf[k].y, binOf[k - 1].y);
        }
        std::vector<int> counts;
        std::vector<double> usages;
        double placed = 0;
        for (const CPt2D<int>& b : binOf) {
            EXPECT_GE(b.y, 0);
            placed += rings[size_t(b.x)].Area();
        }
        EXPECT_NEAR(p.GetUsage(&counts, &usages), placed / (120.0 * 80.0 * p.GetNumBin()), 1e-9);
        int total = 0;
        for (int n : counts)
            total += n;
        EXPECT_EQ(total, int(rings.size()));
        EXPECT_EQ(int(usages.size()), p.GetNumBin());
        CSize2D<int> tight;
        ASSERT_TRUE(p.GetTightFitBinSize(0, &tight));
        EXPECT_LE(tight.width, 120);
        EXPECT_LE(tight.height, 80);
        EXPECT_FALSE(p.GetTightFitBinSize(p.GetNumBin(), &tight));
        p.Pack(5);  // nothing left to do
        EXPECT_NEAR(p.GetUsage(nullptr, nullptr), placed / (120.0 * 80.0 * p.GetNumBin()), 1e-9);
    }
}

// Thin triangles of every slant packed tightly: their slanted sides pass through cells that
// their raster lines step past, where parts could meet.
TEST(PackPy, SlantedPartsDoNotOverlap)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<CRing2D<double>> rings;
    for (int i = 0; i < 60; ++i) {
        const double a = u(rng) * kTwoPi, l = 6 + 10 * u(rng), w = 1.5 + 3 * u(rng);
        const double c = std::cos(a), s = std::sin(a);
        rings.emplace_back(std::vector<CPt2D<double>>{{20, 20}, {20 + l * c, 20 + l * s}, {20 - w * s, 20 + w * c}});
    }
    for (EPackSequence seq : {ePackArea, ePackInput}) {
        SCOPED_TRACE(int(seq));
        CPackPy<double> p;
        p.SetPackingInfo(seq, 60, 40, 8, 0, 0, rings.data(), int(rings.size()), nullptr);
        p.Pack(int(rings.size()));
        ExpectValidLayout(p, rings, 60, 40, 0, 0);
    }
}

// An octagon 20 x 20 whose hole is a strip 0.2 wide bent round a square island of material and
// almost closed at one corner: the island is walled in by the hole's outline cells, which the
// material around them fills first, so no seed of the mask reaches it.
CRing2D<float> WalledIsland()
{
    CRing2D<float> ring(std::vector<CPt2D<float>>{{6, 0}, {14, 0}, {20, 6}, {20, 14}, {14, 20}, {6, 20}, {0, 14}, {0, 6}});
    ring.AddIRim(std::vector<CPt2D<float>>{{7.9f, 7.5f}, {12.5f, 7.5f}, {12.5f, 12.5f}, {7.5f, 12.5f}, {7.5f, 7.9f},
                                            {7.7f, 7.9f}, {7.7f, 12.3f}, {12.3f, 12.3f}, {12.3f, 7.7f}, {7.9f, 7.7f}});
    return ring;
}

// Every cell whose centre lies in a part's material is a cell of its raster: the cells it leaves
// free are where other parts go.
TEST(PackPy, PartRasterHoldsAllItsMaterial)
{
    const std::vector<CRing2D<float>> rings = {WalledIsland()};
    CPackPy<float> p;
    p.SetPackingInfo(ePackArea, 50, 50, 8, 0, 0, rings.data(), 1, nullptr);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        SPyP part = p.Parts()[0];
        const double angle = k * kTwoPi / 8;
        p.RasterItem(rings[0], angle, &part);
        CRing2D<float> turned = rings[0];
        turned.Rotate(angle - part.boxAngle, CPt2D<float>(0, 0));
        const CRect<float> box = turned.BoundingRect();
        turned.Offset(-box.left, -box.top);
        std::vector<char> cells(size_t(part.w) * size_t(part.h), 0);
        for (const SSegm& r : part.runs)
            for (int x = r.start; x < r.end; ++x)
                cells[size_t(r.line) * size_t(part.w) + size_t(x)] = 1;
        int missing = 0;
        for (int y = 0; y < part.h; ++y)
            for (int x = 0; x < part.w; ++x)
                missing += !cells[size_t(y) * size_t(part.w) + size_t(x)] &&
                           turned.PtIn(CPt2D<float>(float(x), float(y))) == 1;
        EXPECT_EQ(missing, 0);
    }
    // A small square fits the island's cells; it goes beside the octagon instead.
    const std::vector<CRing2D<float>> job = {WalledIsland(),
                                             CRing2D<float>(std::vector<CPt2D<float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
    p.SetPackingInfo(ePackArea, 22, 22, 1, 0, 0, job.data(), 2, nullptr);
    p.Pack(2);
    ExpectValidLayout(p, job, 22, 22, 0, 0);
}

// Parts whose hole reaches beyond their outline (the section of a wall of no thickness, whose rims
// cross) take the room of all their rims, on the rectangle packer's rows as on the raster.
TEST(PackPy, HolesBeyondTheOutlineTakeTheirRoom)
{
    // Strips 15 x 3 with a hole of three points on one line 15 beside them: a section like this
    // comes from a slice through a wall of no thickness, grown by the ring width on both sides.
    auto strip = [](float y) {
        CRing2D<float> r(std::vector<CPt2D<float>>{{15, y}, {30, y}, {30, y + 3}, {15, y + 3}});
        r.AddIRim(std::vector<CPt2D<float>>{{0, y + 0.5f}, {0, y + 1.5f}, {0, y + 2.5f}});
        return r;
    };
    for (bool rectangular : {true, false}) {
        SCOPED_TRACE(rectangular);
        // The job goes to the rectangle packer when its parts fill their boxes (here the two
        // strips among plain rectangles); stars among them keep it on the raster.
        std::vector<CRing2D<float>> rings = {strip(0), strip(10)};
        for (int i = 0; i < 30; ++i)
            rings.emplace_back(std::vector<CPt2D<float>>{{0, 0}, {15, 0}, {15, 3}, {0, 3}});
        if (!rectangular) {
            std::mt19937 rng(4);
            for (int i = 0; i < 6; ++i)
                rings.push_back(Blob<float>(rng, 12, true, false));
        }
        CPackPy<float> p;
        p.SetPackingInfo(ePackArea, 60, 40, 8, 0, 0, rings.data(), int(rings.size()), nullptr);
        p.Pack(int(rings.size()));
        EXPECT_EQ(p.HandedOver(), rectangular);
        ExpectValidLayout(p, rings, 60, 40, 0, 0);
    }
}

TEST(PackPy, NestsRandomPartsFloat) { NestRandomParts<float>(); }
TEST(PackPy, NestsRandomPartsDouble) { NestRandomParts<double>(); }

TEST(PackPy, RefusesBadInputAndSkipsOversizedParts)
{
    std::vector<CRing2D<double>> rings = Blobs<double>(4, 3, 5, 8);
    CPackPy<double> p;
    p.SetPackingInfo(ePackArea, 4, 4, 4, 2.4, 3, rings.data(), int(rings.size()), nullptr);
    p.Pack(10);
    EXPECT_EQ(p.GetNumBin(), 0);
    EXPECT_TRUE(p.Parts().empty());
    p.SetPackingInfo(ePackArea, 100, 100, 0, 0, 0, rings.data(), int(rings.size()), nullptr);
    EXPECT_TRUE(p.Parts().empty());
    rings.emplace_back();
    p.SetPackingInfo(ePackArea, 100, 100, 4, 0, 0, rings.data(), int(rings.size()), nullptr);
    EXPECT_TRUE(p.Parts().empty());
    rings.back().ORim() = {{0, 0}, {std::nan(""), 1}, {1, 1}};
    p.SetPackingInfo(ePackArea, 100, 100, 4, 0, 0, rings.data(), int(rings.size()), nullptr);
    EXPECT_TRUE(p.Parts().empty());
    rings.pop_back();
    // Plates whose raster cannot be counted, and clearances that are not numbers, are refused.
    p.SetPackingInfo(ePackArea, 100000, 100000, 4, 0, 0, rings.data(), int(rings.size()), nullptr);
    EXPECT_TRUE(p.Parts().empty());
    p.SetPackingInfo(ePackArea, 100, 100, 4, std::nan(""), 0, rings.data(), int(rings.size()), nullptr);
    EXPECT_TRUE(p.Parts().empty());
    p.SetPackingInfo(ePackArea, 5, 5, 4, 2.4, 3, rings.data(), int(rings.size()), nullptr);
    EXPECT_EQ(p.Parts().size(), rings.size());

    // One part larger than the plate at every angle stays unplaced; the others are nested and
    // it adds nothing to the usage.
    std::mt19937 rng(9);
    rings.push_back(Blob<double>(rng, 200, false, false));
    p.SetPackingInfo(ePackArea, 60, 60, 4, 0, 0, rings.data(), int(rings.size()), nullptr);
    p.Pack(int(rings.size()));
    std::vector<CPt2D<int>> binOf;
    p.GetPackedInfo(&binOf, nullptr, nullptr);
    double placed = 0;
    for (const CPt2D<int>& b : binOf) {
        EXPECT_EQ(b.y < 0, b.x == 4);
        if (b.y >= 0)
            placed += rings[size_t(b.x)].Area();
    }
    EXPECT_NEAR(p.GetUsage(nullptr, nullptr), placed / (3600.0 * p.GetNumBin()), 1e-9);
    ExpectValidLayout(p, rings, 60, 60, 0, 0);
}

TEST(PackPy, HandsRectangularJobsToTheRectanglePacker)
{
    std::vector<CRing2D<float>> rings;
    for (int i = 0; i < 12; ++i) {
        const float w = float(10 + i * 3), h = float(8 + (i % 4) * 5);
        rings.emplace_back(std::vector<CPt2D<float>>{{0, 0}, {w, 0}, {w, h}, {0, h}});
    }
    CPackPy<float> p;
    p.SetPackingInfo(ePackArea, 100, 80, 4, 1, 2, rings.data(), int(rings.size()), nullptr);
    std::vector<CPt2D<int>> binOf;
    p.GetPackedInfo(&binOf, nullptr, nullptr);
    for (const CPt2D<int>& b : binOf)
        EXPECT_GE(b.y, 0);  // placed by the set-up alone
    EXPECT_GE(p.GetNumBin(), 1);
    ExpectValidLayout(p, rings, 100, 80, 1, 0);
    std::vector<SReBin> remnants;
    EXPECT_GE(p.GetRemnantBin(0.0, &remnants), 1);
}

TEST(PackPy, RemnantBinsExcludePlacedParts)
{
    // The result calls read the caller's rings: both arrays live until the last of them.
    const std::vector<CRing2D<double>> first = Blobs<double>(6, 23, 8, 14);
    CPackPy<double> p;
    p.SetPackingInfo(ePackArea, 150, 90, 4, 1, 3, first.data(), int(first.size()), nullptr);
    p.Pack(int(first.size()));
    ASSERT_EQ(p.GetNumBin(), 1);
    std::vector<SReBin> remnants;
    ASSERT_EQ(p.GetRemnantBin(0.2, &remnants), 1);
    EXPECT_EQ(remnants[0].outline.CountIRim(), int(first.size()));
    EXPECT_EQ(p.GetRemnantBin(1.0, &remnants), 0);
    ASSERT_EQ(p.GetRemnantBin(0.2, &remnants), 1);
    // The remnant's outline does not start at the origin: positions follow it.
    for (SReBin& r : remnants)
        r.outline.Offset(300, 40);

    const std::vector<CRing2D<double>> second = Blobs<double>(8, 29, 4, 7);
    CPackPy<double> q;
    q.SetPackingInfo(ePackArea, 150, 90, 4, 1, 3, second.data(), int(second.size()), &remnants);
    q.Pack(int(second.size()));
    std::vector<bool> flags;
    q.IsRemnantBin(&flags);
    ASSERT_GE(flags.size(), 1u);
    EXPECT_TRUE(flags[0]);
    std::vector<CPt2D<int>> binOf, pos;
    std::vector<double> angles;
    q.GetPackedInfo(&binOf, &pos, &angles);
    // Raster check in the outline's coordinates: new parts stay inside the outline and off its holes.
    const int w = 460, h = 140;
    const CRect<int> roi(0, 0, w, h);
    std::vector<char> free(size_t(w) * h), mask(size_t(w) * h);
    ImgMaskRing<char, double>(free.data(), w, h, roi, remnants[0].outline);
    int inRemnant = 0;
    for (size_t k = 0; k < binOf.size(); ++k) {
        if (binOf[k].y != 0)
            continue;
        ++inRemnant;
        ImgMaskRing<char, double>(mask.data(), w, h, roi, PlacedRing(second[size_t(binOf[k].x)], angles[k], pos[k]));
        for (size_t i = 0; i < mask.size(); ++i) {
            if (mask[i] == 1) {
                ASSERT_GT(free[i], 0) << "part " << binOf[k].x << " leaves the remnant's free area";
            }
        }
    }
    EXPECT_GT(inRemnant, 0);
    CSize2D<int> tight;
    ASSERT_TRUE(q.GetTightFitBinSize(0, &tight));
    EXPECT_EQ(tight.width, 149);
    EXPECT_GT(q.GetUsage(nullptr, nullptr), 0);
}

TEST(PackPy, FinalRepackKeepsATrialWithFewerBins)
{
    // Two plates opened before packing: the parts all go to the first, the last stays empty.
    // The final re-pack drops it and needs one plate fewer: that layout is kept.
    const std::vector<CRing2D<float>> rings = Blobs<float>(5, 31, 4, 6);
    CPackPy<float> p;
    p.SetPackingInfo(ePackArea, 100, 100, 4, 0, 0, rings.data(), int(rings.size()), nullptr);
    p.GenNewBin();
    p.GenNewBin();
    p.Pack(int(rings.size()));
    EXPECT_EQ(p.GetNumBin(), 1);
    std::vector<CPt2D<int>> binOf;
    p.GetPackedInfo(&binOf, nullptr, nullptr);
    for (const CPt2D<int>& b : binOf)
        EXPECT_EQ(b.y, 0);
    ExpectValidLayout(p, rings, 100, 100, 0, 0);
}

TEST(PackPy, HandedOverJobsNumberRemnantBinsAndSurviveCopies)
{
    std::vector<CRing2D<double>> rings;
    for (int i = 0; i < 6; ++i)
        rings.emplace_back(std::vector<CPt2D<double>>{{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    std::vector<SReBin> remnants(1);
    remnants[0].bin = 7;
    remnants[0].outline = CRing2D<double>(std::vector<CPt2D<double>>{{0, 0}, {49, 0}, {49, 29}, {0, 29}});
    remnants[0].rects.push_back(CRect<int>(0, 0, 50, 30));
    CPackPy<double> copy;
    {
        CPackPy<double> p;
        p.SetPackingInfo(ePackArea, 100, 100, 4, 0, 0, rings.data(), int(rings.size()), &remnants);
        ASSERT_TRUE(p.HandedOver());
        std::vector<bool> flags;
        p.IsRemnantBin(&flags);
        ASSERT_GE(flags.size(), 1u);
        EXPECT_TRUE(flags[0]);  // the rectangle packer opened the remnant as bin 0
        copy = p;
    }
    // The copy reads its own sizes after the original is gone.
    std::vector<SReBin> out;
    EXPECT_GE(copy.GetRemnantBin(0.0, &out), 1);
    std::vector<CPt2D<int>> binOf;
    copy.GetPackedInfo(&binOf, nullptr, nullptr);
    int inRemnant = 0;
    for (const CPt2D<int>& b : binOf)
        inRemnant += b.y == 0;
    EXPECT_EQ(inRemnant, 4);  // each part takes its rounded box of 21 x 11: four fit 50 x 30
}

namespace {

// The shortest distance between the rims of two placed parts (outlines and holes), exact but
// for rounding: 0 where they touch or cross.
template <class T>
double RimGap(const CRing2D<T>& a, const CRing2D<T>& b)
{
    auto rims = [](const CRing2D<T>& r) {
        std::vector<std::vector<CPt2D<T>>> out = {r.ORim()};
        for (int h = 0; h < r.CountIRim(); ++h)
            out.push_back(r.IRim(h));
        return out;
    };
    auto pointSeg = [](const CPt2D<T>& p, const CPt2D<T>& s0, const CPt2D<T>& s1) {
        const double ex = double(s1.x) - s0.x, ey = double(s1.y) - s0.y;
        const double px = double(p.x) - s0.x, py = double(p.y) - s0.y;
        const double ee = ex * ex + ey * ey;
        const double t = ee > 0 ? std::clamp((px * ex + py * ey) / ee, 0.0, 1.0) : 0.0;
        return std::hypot(px - t * ex, py - t * ey);
    };
    auto cross = [](const CPt2D<T>& o, const CPt2D<T>& p, const CPt2D<T>& q) {
        return (double(p.x) - o.x) * (double(q.y) - o.y) - (double(p.y) - o.y) * (double(q.x) - o.x);
    };
    double best = HUGE_VAL;
    for (const std::vector<CPt2D<T>>& ra : rims(a))
        for (const std::vector<CPt2D<T>>& rb : rims(b))
            for (size_t i = 0; i < ra.size(); ++i)
                for (size_t j = 0; j < rb.size(); ++j) {
                    const CPt2D<T>& p0 = ra[i];
                    const CPt2D<T>& p1 = ra[(i + 1) % ra.size()];
                    const CPt2D<T>& q0 = rb[j];
                    const CPt2D<T>& q1 = rb[(j + 1) % rb.size()];
                    if ((cross(p0, p1, q0) > 0) != (cross(p0, p1, q1) > 0) &&
                        (cross(q0, q1, p0) > 0) != (cross(q0, q1, p1) > 0))
                        return 0;
                    best = std::min({best, pointSeg(p0, q0, q1), pointSeg(p1, q0, q1), pointSeg(q0, p0, p1),
                                     pointSeg(q1, p0, p1)});
                }
    return best;
}

}  // namespace

// Parts nested with a clearance keep at least that gap between their exact outlines, whatever
// the raster's cells make of it: rings of about 110 as a stack export gives them on a plate of
// 250 x 200, slanted triangles, stars and squares (the rectangle packer's jobs), clearances of
// fractions of a cell to several cells.
TEST(PackPy, ExactOutlinesKeepTheClearance)
{
    auto circle = [](double cx, double cy, double r, int n, bool reverse) {
        std::vector<CPt2D<double>> rim;
        for (int i = 0; i < n; ++i) {
            const double a = (reverse ? -1 : 1) * i * kTwoPi / n;
            rim.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        return rim;
    };
    std::vector<CRing2D<double>> rings110;
    for (int i = 0; i < 8; ++i) {
        CRing2D<double> ring(circle(55, 55, 55 - 0.7 * i, 96, false));
        ring.AddIRim(circle(55, 55, 40, 64, true));
        rings110.push_back(ring);
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<CRing2D<double>> slanted;
    for (int i = 0; i < 40; ++i) {
        const double a = u(rng) * kTwoPi, l = 8 + 14 * u(rng), w = 2 + 4 * u(rng);
        const double c = std::cos(a), s = std::sin(a);
        slanted.emplace_back(std::vector<CPt2D<double>>{{20, 20}, {20 + l * c, 20 + l * s}, {20 - w * s, 20 + w * c}});
    }
    const std::vector<CRing2D<double>> stars = Blobs<double>(30, 29, 6, 18);
    std::vector<CRing2D<double>> squares;
    for (int i = 0; i < 14; ++i) {
        const double w = 10.3 + i * 2.7, h = 7.6 + (i % 4) * 4.9;
        squares.emplace_back(std::vector<CPt2D<double>>{{0, 0}, {w, 0}, {w, h}, {0, h}});
    }
    struct Case {
        const char* name;
        const std::vector<CRing2D<double>>* rings;
        int w, h, angles;
        double toPart;
    };
    const Case cases[] = {
        {"rings 110, 2", &rings110, 250, 200, 4, 2},   {"rings 110, 5", &rings110, 250, 200, 4, 5},
        {"rings 110, 0.5", &rings110, 250, 200, 8, 0.5}, {"triangles, 1", &slanted, 90, 70, 8, 1},
        {"triangles, 2.6", &slanted, 120, 90, 8, 2.6},  {"stars, 3.3", &stars, 150, 120, 4, 3.3},
        {"stars, 0.2", &stars, 120, 100, 2, 0.2},       {"squares, 2.7", &squares, 120, 100, 4, 2.7},
        {"squares, 1", &squares, 100, 100, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CRing2D<double>>& rings = *c.rings;
        CPackPy<double> p;
        p.SetPackingInfo(ePackArea, c.w, c.h, c.angles, 0, c.toPart, rings.data(), int(rings.size()), nullptr);
        p.Pack(int(rings.size()));
        std::vector<CPt2D<int>> binOf, pos;
        std::vector<double> angles;
        p.GetPackedInfo(&binOf, &pos, &angles);
        ASSERT_EQ(binOf.size(), rings.size());
        double gap = HUGE_VAL;
        int pairs = 0;
        for (size_t a = 0; a < binOf.size(); ++a) {
            ASSERT_GE(binOf[a].y, 0);
            const CRing2D<double> pa = PlacedRing(rings[size_t(binOf[a].x)], angles[a], pos[a]);
            const CRect<double> box = pa.BoundingRect();
            EXPECT_GE(box.left, -1e-6);
            EXPECT_GE(box.top, -1e-6);
            EXPECT_LE(box.right, c.w + 1e-6);
            EXPECT_LE(box.bottom, c.h + 1e-6);
            for (size_t b = a + 1; b < binOf.size(); ++b)
                if (binOf[b].y == binOf[a].y) {
                    gap = std::min(gap, RimGap(pa, PlacedRing(rings[size_t(binOf[b].x)], angles[b], pos[b])));
                    ++pairs;
                }
        }
        EXPECT_GT(pairs, 0);   // the case puts parts side by side
        EXPECT_GE(gap, c.toPart - 1e-6);
        std::printf("[ gap ] %s: %d pairs on %d plates, least gap %.3f\n", c.name, pairs, p.GetNumBin(), gap);
    }
}

// With open bins set, a part goes only into the last bins opened before it: the work per part
// stays bounded however many plates are full. Without, small parts late in the sequence still
// fill the gaps of the first plates.
TEST(PackPy, OpenBinsBoundWhereLaterPartsGo)
{
    const std::vector<CRing2D<float>> rings = [] {
        std::vector<CRing2D<float>> r = Blobs<float>(60, 41, 8, 16);
        const std::vector<CRing2D<float>> small = Blobs<float>(60, 43, 2, 3);
        r.insert(r.end(), small.begin(), small.end());
        return r;
    }();
    struct Case { int open; bool bounded; };
    for (const Case& c : {Case{0, false}, Case{2, true}, Case{1, true}}) {
        SCOPED_TRACE(c.open);
        CPackPy<float> p;
        p.SetOpenBins(c.open);
        p.SetPackingInfo(ePackArea, 70, 60, 4, 0, 1, rings.data(), int(rings.size()), nullptr);
        for (int k = 0; k * 13 < int(rings.size()); ++k)
            p.Pack(13);
        std::vector<CPt2D<int>> binOf;
        p.GetPackedInfo(&binOf, nullptr, nullptr);
        ASSERT_EQ(binOf.size(), rings.size());
        ASSERT_GE(p.GetNumBin(), 4);
        int highest = -1, behind = 0;
        for (const CPt2D<int>& b : binOf) {
            ASSERT_GE(b.y, 0);
            behind = std::max(behind, highest - b.y);
            highest = std::max(highest, b.y);
        }
        if (c.bounded)
            EXPECT_LT(behind, c.open);
        else
            EXPECT_GE(behind, 2);
        ExpectValidLayout(p, rings, 70, 60, 0, 0);
    }
}

// Plates of hundreds of small parts hold hundreds of free fragments, and a part's search tries a
// bounded number of them (without clearance, hundreds of parts reach that bound here): every part
// is still placed, the exact outlines keep the clearance, no two parts share material, and the
// same job gives the same layout.
TEST(PackPy, ManySmallPartsInFragmentedPlatesStayApart)
{
    const std::vector<CRing2D<float>> rings = [] {
        std::vector<CRing2D<float>> r = Blobs<float>(40, 51, 4, 8);
        const std::vector<CRing2D<float>> small = Blobs<float>(900, 53, 0.8, 2.5);
        r.insert(r.end(), small.begin(), small.end());
        return r;
    }();
    for (const double clearance : {0.0, 1.0}) {
        SCOPED_TRACE(clearance);
        auto layout = [&](std::vector<CPt2D<int>>* binOf, std::vector<CPt2D<int>>* pos, std::vector<double>* angles) {
            CPackPy<float> p;
            p.SetOpenBins(2);
            p.SetPackingInfo(ePackArea, 110, 80, 8, 0, clearance, rings.data(), int(rings.size()), nullptr);
            for (int k = 0; k * 10 < int(rings.size()); ++k)
                p.Pack(10);
            p.GetPackedInfo(binOf, pos, angles);
            ExpectValidLayout(p, rings, 110, 80, 0, 0);
            return p.GetNumBin();
        };
        std::vector<CPt2D<int>> binOf, pos, binOf2, pos2;
        std::vector<double> angles, angles2;
        const int bins = layout(&binOf, &pos, &angles);
        ASSERT_EQ(binOf.size(), rings.size());
        EXPECT_GE(bins, 2);
        // The least gap between parts of a plate whose boxes come within the clearance (or a cell)
        // of each other: the others are farther apart than that anyway.
        double gap = HUGE_VAL;
        std::vector<CRing2D<float>> placed;
        std::vector<CRect<float>> boxes;
        for (size_t a = 0; a < binOf.size(); ++a) {
            ASSERT_GE(binOf[a].y, 0) << "part " << binOf[a].x << " not placed";
            placed.push_back(PlacedRing(rings[size_t(binOf[a].x)], angles[a], pos[a]));
            boxes.push_back(placed.back().BoundingRect());
        }
        const float reach = float(clearance) + 1;
        for (size_t a = 0; a < binOf.size(); ++a)
            for (size_t b = a + 1; b < binOf.size(); ++b) {
                const CRect<float>& p = boxes[a];
                const CRect<float>& q = boxes[b];
                if (binOf[b].y != binOf[a].y || p.right + reach < q.left || q.right + reach < p.left ||
                    p.bottom + reach < q.top || q.bottom + reach < p.top)
                    continue;
                gap = std::min(gap, RimGap(placed[a], placed[b]));
            }
        EXPECT_GE(gap, clearance - 1e-4);
        EXPECT_EQ(layout(&binOf2, &pos2, &angles2), bins);
        EXPECT_EQ(binOf2, binOf);
        EXPECT_EQ(pos2, pos);
        EXPECT_EQ(angles2, angles);
        std::printf("[ small parts ] clearance %.1f: %zu parts on %d plates, least gap %.3f\n", clearance, rings.size(),
                    bins, gap);
    }
}
