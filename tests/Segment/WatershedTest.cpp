#include "Segment/Watershed.h"

#include "Segment/DistTrans.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace QOR;

namespace {

struct SDiscs {
    int w = 0, h = 0;
    std::vector<float> img;
    std::vector<long> dist;
};

SDiscs WatershedDiscs(int w, int h, std::initializer_list<std::array<int, 3>> discs)
{
    SDiscs d;
    d.w = w;
    d.h = h;
    d.img.assign(size_t(w * h), 0.0f);
    for (const auto& [cx, cy, r] : discs)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    d.img[size_t(y * w + x)] = 255.0f;
    d.dist.resize(d.img.size());
    const CRect<int> all(0, 0, w, h);
    ImgDistTrans(d.img.data(), w, h, all, d.dist.data(), w, h, all, bind2nd(std::greater<float>(), 127.0f));
    return d;
}

int Watershed(const std::vector<long>& dist, int w, int h, int grouping, int minArea, std::vector<float>* out)
{
    out->assign(dist.size(), -5.0f);
    const CRect<int> all(0, 0, w, h);
    return ImgWatershed(dist.data(), w, h, all, out->data(), w, h, all, grouping, minArea);
}

// Pixel counts per label.
std::map<float, int> Areas(const std::vector<float>& labels)
{
    std::map<float, int> areas;
    for (float v : labels)
        ++areas[v];
    return areas;
}

}  // namespace

TEST(Watershed, OneDiscIsOneRegion)
{
    const SDiscs d = WatershedDiscs(40, 40, {{{20, 20, 12}}});
    std::vector<float> out;
    EXPECT_EQ(Watershed(d.dist, d.w, d.h, 3, 300, &out), 1);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], d.img[i] > 0 ? 1.0f : 0.0f);
}

TEST(Watershed, TwoOverlappingDiscsSplitUnlessOneBasinIsTooSmall)
{
    const SDiscs d = WatershedDiscs(80, 44, {{{22, 22, 16}}, {{52, 22, 13}}});
    std::vector<float> out;
    ASSERT_EQ(Watershed(d.dist, d.w, d.h, 3, 300, &out), 2);
    std::map<float, int> areas = Areas(out);
    EXPECT_GT(areas[1.0f], 500);
    EXPECT_GT(areas[2.0f], 400);
    // The split runs through the neck: the discs' centres fall into different regions.
    EXPECT_NE(out[size_t(22 * d.w + 22)], out[size_t(22 * d.w + 52)]);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i] != 0.0f, d.img[i] > 0);

    // A minimum area above the smaller basin merges everything into the larger one.
    const int smaller = std::min(areas[1.0f], areas[2.0f]);
    EXPECT_EQ(Watershed(d.dist, d.w, d.h, 3, smaller + 1, &out), 1);
    // A minimum area above both basins still keeps the object's largest.
    EXPECT_EQ(Watershed(d.dist, d.w, d.h, 3, 100000, &out), 1);
    EXPECT_EQ(Areas(out)[1.0f], areas[1.0f] + areas[2.0f]);
}

TEST(Watershed, PlateauGroupsAndCornerContacts)
{
    // A rectangle's ridge is one plateau group: one region.
    std::vector<float> rect(30 * 12, 0.0f);
    for (int y = 2; y < 9; ++y)
        for (int x = 3; x < 25; ++x)
            rect[size_t(y * 30 + x)] = 1.0f;
    std::vector<long> dist(rect.size());
    const CRect<int> all(0, 0, 30, 12);
    ImgDistTrans(rect.data(), 30, 12, all, dist.data(), 30, 12, all, bind2nd(std::greater<float>(), 0.5f));
    std::vector<float> out;
    EXPECT_EQ(Watershed(dist, 30, 12, 0, 0, &out), 1);

    // Two maxima touching at a corner: two groups with grouping code 0, one with code 1.
    const std::vector<long> peaks = {1, 2, 1, 0,  //
                                     2, 9, 2, 1,  //
                                     1, 2, 9, 2,  //
                                     0, 1, 2, 1};
    EXPECT_EQ(Watershed(peaks, 4, 4, 0, 0, &out), 2);
    EXPECT_EQ(Watershed(peaks, 4, 4, 1, 0, &out), 1);
}

TEST(Watershed, ObjectsWithoutMaximumAndRegions)
{
    // The left object's pixels all see a higher pixel diagonally in the right object.
    const std::vector<long> map = {3, -1, -1,  //
                                   -1, 9, 9,   //
                                   -1, 9, 9};
    std::vector<float> out;
    EXPECT_EQ(Watershed(map, 3, 3, 1, 0, &out), 1);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 0, 1, 1, 0, 1, 1}));

    // Only the output block is written; its maximum may lie outside the source region.
    const std::vector<long> hill = {1, 2, 3, 4, 5, 6};
    std::vector<float> o(8, -5.0f);
    EXPECT_EQ(ImgWatershed(hill.data(), 6, 1, CRect<int>(0, 0, 4, 1), o.data(), 8, 1, CRect<int>(2, 0, 6, 1), 0, 0),
              0);
    EXPECT_EQ(o, (std::vector<float>{-5, -5, 0, 0, 0, 0, -5, -5}));
    EXPECT_EQ(ImgWatershed(hill.data(), 6, 1, CRect<int>(9, 0, 9, 1), o.data(), 8, 1, CRect<int>(0, 0, 8, 1), 0, 0),
              0);
    EXPECT_EQ(o, std::vector<float>(8, 0.0f));
    // An output region beside the image has rows but no columns: nothing is written.
    std::vector<float> beside(8, -5.0f);
    EXPECT_EQ(ImgWatershed(hill.data(), 6, 1, CRect<int>(0, 0, 6, 1), beside.data(), 8, 1, CRect<int>(10, 0, 12, 1), 0,
                           0),
              0);
    EXPECT_EQ(beside, std::vector<float>(8, -5.0f));
}

TEST(Watershed, SeedNumbersNeverPassForLaterObjects)
{
    // Object 1 is a column with three separate maxima (seeds 3, 2, 1 from the top); object 2 is a
    // U-shaped plateau around it whose maxima rectangle covers the column's middle seed.
    const int w = 9, h = 7;
    std::vector<long> map(size_t(w * h), -100);
    const long column[5] = {50, 10, 50, 10, 50};
    for (int y = 0; y < 5; ++y)
        map[size_t(y * w + 4)] = column[y];
    for (int y = 1; y < 7; ++y) {
        map[size_t(y * w + 1)] = 20;
        map[size_t(y * w + 7)] = 20;
    }
    for (int x = 1; x < 8; ++x)
        map[size_t(6 * w + x)] = 20;
    std::vector<float> out;
    EXPECT_EQ(Watershed(map, w, h, 0, 0, &out), 4);
    std::set<float> columnLabels, uLabels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = out[size_t(y * w + x)];
            if (x == 4 && y < 5)
                columnLabels.insert(v);
            else if (map[size_t(y * w + x)] >= 0)
                uLabels.insert(v);
        }
    EXPECT_EQ(columnLabels.size(), 3u);
    EXPECT_EQ(uLabels, (std::set<float>{4.0f}));
}

TEST(Watershed, MoreThanSixtyFiveThousandGroupsInOneObject)
{
    // Isolated maxima on every second row and column of one object: 257 x 257 groups.
    const int side = 514;
    std::vector<long> map(size_t(side * side), 1);
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 2)
            map[size_t(y * side + x)] = 2;
    std::vector<float> out;
    ASSERT_EQ(Watershed(map, side, side, 0, 0, &out), 257 * 257);
    // Every maximum holds its own region number.
    std::set<float> atMaxima;
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 2)
            atMaxima.insert(out[size_t(y * side + x)]);
    EXPECT_EQ(atMaxima.size(), size_t(257 * 257));
}
