#include "Pack/PackRc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace QOR;

namespace {

struct SPlaced {
    int bin;
    CRect<int> rect;
};

// The real rectangles of every item (input size, turned when reported so).
std::vector<SPlaced> PlacedRc(const CPackRc& p, const std::vector<CSize2D<int>>& sizes)
{
    std::vector<CPt2D<int>> binOf, pos;
    std::vector<bool> rot;
    p.GetPackedInfo(&binOf, &pos, &rot);
    std::vector<SPlaced> out;
    for (size_t k = 0; k < binOf.size(); ++k) {
        const CSize2D<int>& s = sizes[size_t(binOf[k].x)];
        const int w = rot[k] ? s.height : s.width, h = rot[k] ? s.width : s.height;
        out.push_back({binOf[k].y, CRect<int>(pos[k].x, pos[k].y, pos[k].x + w, pos[k].y + h)});
    }
    return out;
}

// Every placed item inside its w x h bin at least b from the border and c from the others.
void ExpectValidRc(const std::vector<SPlaced>& placed, int w, int h, int b, int c)
{
    for (size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].bin < 0)
            continue;
        const CRect<int>& r = placed[i].rect;
        EXPECT_GE(r.left, b);
        EXPECT_GE(r.top, b);
        EXPECT_LE(r.right, w - b);
        EXPECT_LE(r.bottom, h - b);
        for (size_t j = 0; j < i; ++j) {
            if (placed[j].bin != placed[i].bin)
                continue;
            CRect<int> g = placed[j].rect;
            g.Inflate(c, c);
            EXPECT_TRUE((r & g).IsEmpty()) << "items " << i << " and " << j << " closer than " << c;
        }
    }
}

}  // namespace

TEST(PackRc, PerfectTilingFillsOneBin)
{
    // A 100 x 60 bin cut into a guillotine tiling of seven rectangles, some given upright.
    const std::vector<CSize2D<int>> sizes = {{30, 40}, {40, 30}, {20, 60}, {60, 20}, {20, 20}, {20, 20}, {20, 20}};
    for (EPackSequence seq : {ePackArea, ePackWidth, ePackHeight}) {
        SCOPED_TRACE(int(seq));
        CPackRc p;
        p.Pack(seq, 100, 60, true, 0, 0, sizes.data(), int(sizes.size()), nullptr);
        EXPECT_EQ(p.GetNumBin(), 1);
        EXPECT_DOUBLE_EQ(p.GetUsage(), 1.0);
        ExpectValidRc(PlacedRc(p, sizes), 100, 60, 0, 0);
        CSize2D<int> tight;
        EXPECT_TRUE(p.GetTightFitBinSize(0, &tight));
        EXPECT_EQ(tight.width, 100);
        EXPECT_EQ(tight.height, 60);
        EXPECT_FALSE(p.GetTightFitBinSize(1, &tight));
    }
}

TEST(PackRc, RandomItemsKeepClearancesAndRotationRule)
{
    std::mt19937 rng(5);
    std::vector<CSize2D<int>> sizes;
    for (int i = 0; i < 120; ++i)
        sizes.emplace_back(5 + int(rng() % 60), 5 + int(rng() % 60));
    sizes.emplace_back(150, 20);  // fits only turned in 120 x 200 bins
    struct Case { EPackSequence seq; bool rot; int b, c; };
    const Case cases[] = {{ePackArea, true, 0, 0}, {ePackRows, true, 2, 3}, {ePackRows, false, 1, 4},
                          {ePackInput, false, 3, 0}, {ePackHeight, true, 0, 5}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(int(cs.seq) * 100 + cs.b * 10 + cs.c);
        CPackRc p;
        p.Pack(cs.seq, 120, 200, cs.rot, cs.b, cs.c, sizes.data(), int(sizes.size()), nullptr);
        const std::vector<SPlaced> placed = PlacedRc(p, sizes);
        ExpectValidRc(placed, 120, 200, cs.b, cs.c);
        int unplaced = 0;
        std::vector<bool> rot;
        p.GetPackedInfo(nullptr, nullptr, &rot);
        for (size_t k = 0; k < placed.size(); ++k) {
            unplaced += placed[k].bin < 0;
            if (!cs.rot) {
                EXPECT_FALSE(rot[k]);  // rows of equal height do not turn items either
            }
        }
        EXPECT_EQ(unplaced, cs.rot ? 0 : 1);
        EXPECT_GT(p.GetUsage(), 0.5);
        EXPECT_LE(p.GetUsage(), 1.0);
    }
}

TEST(PackRc, RemnantBinsExcludePlacedItems)
{
    std::vector<CSize2D<int>> sizes(6, CSize2D<int>(30, 20));
    CPackRc first;
    first.Pack(ePackArea, 100, 100, true, 0, 0, sizes.data(), int(sizes.size()), nullptr);
    ASSERT_EQ(first.GetNumBin(), 1);
    std::vector<SReBin> remnants;
    EXPECT_EQ(first.GetRemnantBin(1.0, &remnants), 0);
    ASSERT_EQ(first.GetRemnantBin(0.1, &remnants), 1);
    ASSERT_EQ(remnants[0].outline.CountIRim(), 6);
    ASSERT_FALSE(remnants[0].rects.empty());

    // Holes and free rectangles do not overlap.
    const std::vector<SPlaced> placedFirst = PlacedRc(first, sizes);
    for (const CRect<int>& r : remnants[0].rects)
        for (const SPlaced& p : placedFirst)
            EXPECT_TRUE((r & p.rect).IsEmpty());

    // A second job into the remnant stays off the first job's items.
    std::vector<CSize2D<int>> more(4, CSize2D<int>(15, 10));
    CPackRc second;
    second.Pack(ePackArea, 100, 100, true, 0, 0, more.data(), int(more.size()), &remnants);
    std::vector<bool> flags;
    second.IsRemnantBin(&flags);
    ASSERT_GE(flags.size(), 1u);
    EXPECT_TRUE(flags[0]);
    const std::vector<SPlaced> placed = PlacedRc(second, more);
    int inRemnant = 0;
    for (const SPlaced& q : placed) {
        if (q.bin != 0)
            continue;
        ++inRemnant;
        for (const SPlaced& p : placedFirst)
            EXPECT_TRUE((q.rect & p.rect).IsEmpty());
    }
    EXPECT_EQ(inRemnant, 4);
    EXPECT_EQ(second.GetNumBin(), 1);

    // The remnant of the remnant keeps its name and outline, gains the new items as holes, and
    // its free rectangles, back in the remnant's frame, miss the items of both jobs.
    remnants[0].name = "offcut";
    second.Pack(ePackArea, 100, 100, true, 0, 0, more.data(), int(more.size()), &remnants);
    std::vector<SReBin> again;
    ASSERT_EQ(second.GetRemnantBin(0.0, &again), 1);
    EXPECT_EQ(again[0].name, "offcut");
    EXPECT_EQ(again[0].outline.CountIRim(), 10);
    ASSERT_FALSE(again[0].rects.empty());
    const std::vector<SPlaced> placedSecond = PlacedRc(second, more);
    for (const CRect<int>& r : again[0].rects) {
        EXPECT_TRUE(CRect<int>(0, 0, 100, 100).RectIn(r));
        for (const SPlaced& p : placedFirst)
            EXPECT_TRUE((r & p.rect).IsEmpty());
        for (const SPlaced& p : placedSecond)
            EXPECT_TRUE((r & p.rect).IsEmpty());
    }
}

TEST(PackRc, RefusesAndEdgeCases)
{
    const std::vector<CSize2D<int>> sizes = {{10, 10}};
    CPackRc p;
    p.Pack(ePackArea, 50, 50, false, 0, 0, sizes.data(), 1, nullptr);
    EXPECT_EQ(p.GetNumBin(), 1);
    p.Pack(ePackArea, 50, 50, false, 0, 0, nullptr, 1, nullptr);  // keeps the previous job
    p.Pack(ePackArea, 50, 50, false, 0, 0, sizes.data(), 0, nullptr);
    EXPECT_EQ(p.GetNumBin(), 1);
    std::vector<CPt2D<int>> binOf, pos;
    p.GetPackedInfo(&binOf, &pos, nullptr);
    EXPECT_EQ(pos[0], CPt2D<int>(0, 0));

    // c = 3, b = 1: the working bin is the bin itself; a 50 x 50 item with clearance 3 does not fit.
    const std::vector<CSize2D<int>> big = {{48, 48}, {47, 47}};
    p.Pack(ePackInput, 50, 50, false, 1, 3, big.data(), 2, nullptr);
    p.GetPackedInfo(&binOf, &pos, nullptr);
    EXPECT_EQ(binOf[0].y, -1);
    EXPECT_EQ(pos[0], CPt2D<int>(1, 1));
    EXPECT_EQ(binOf[1].y, 0);
    EXPECT_EQ(pos[1], CPt2D<int>(1, 1));

    // c = 0, b = 2: the working bin is 46 x 46.
    const std::vector<CSize2D<int>> edge = {{46, 46}, {47, 10}};
    p.Pack(ePackInput, 50, 50, false, 2, 0, edge.data(), 2, nullptr);
    p.GetPackedInfo(&binOf, &pos, nullptr);
    EXPECT_EQ(binOf[0].y, 0);
    EXPECT_EQ(pos[0], CPt2D<int>(2, 2));
    EXPECT_EQ(binOf[1].y, -1);

    // A remnant record without rectangles still takes a bin and counts as a whole bin.
    std::vector<SReBin> empty(1);
    p.Pack(ePackInput, 50, 50, false, 0, 0, sizes.data(), 1, &empty);
    EXPECT_EQ(p.GetNumBin(), 2);
    EXPECT_DOUBLE_EQ(p.GetUsage(), 100.0 / (2 * 2500.0));
}
