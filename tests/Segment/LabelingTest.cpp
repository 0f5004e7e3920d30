/*
 * Checks connected-object labeling on small hand-made images whose answers can be read off, and on
 * random images compared with a simple flood fill. Text pictures become 0/1 pixels, a wrapper
 * turns them into float and runs ImgLabeling over the whole image, and the tests then look at the
 * object count, label image, rectangles and pixel counts. Other cases call ImgLabeling directly,
 * for partial regions, signed bytes and NaN, or ImgBiggestObj, for picking out one object. Several
 * destinations are filled beforehand with a value that is no label, so a pixel left alone can be
 * told from one written as background 0.
 */
#include "Segment/Labeling.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace QOR;

namespace {

// Builds an int image from rows of text: '#' is 1, anything else 0.
std::vector<int> FromText(const std::vector<std::string>& rows, int* w, int* h)
{
    *h = static_cast<int>(rows.size());
    *w = static_cast<int>(rows[0].size());
    // The width comes from the first row alone, so there must be at least one row and the rows
    // must share one length, or the index y * w + x no longer matches the picture.
    std::vector<int> img;
    for (const std::string& r : rows)
        for (char ch : r)
            img.push_back(ch == '#' ? 1 : 0);
    return img;
}

// Labels the whole image into a destination of the same size and returns the object count. By
// default no rectangles or counts are asked for and no size limit applies. Negative connectivities
// are passed on unchanged.
int Label(const std::vector<int>& img, int w, int h, int conn, std::vector<int>* labels,
          std::vector<CRect<int>>* rects = nullptr, std::vector<int>* counts = nullptr, int minSize = 0,
          int maxSize = 0)
{
    // The int pixels go through the float instance: 1.0 > 0.5.
    std::vector<float> f(img.begin(), img.end());
    // -7 is neither background 0 nor a label, which count from 1, so it marks pixels the call did
    // not write. The size filter test relies on it for dropped objects.
    labels->assign(img.size(), -7);
    const CRect<int> r(0, 0, w, h);
    return ImgLabeling(f.data(), w, h, r, labels->data(), w, h, r, bind2nd(std::greater<float>(), 0.5f), conn,
                       minSize, maxSize, rects, counts);
}

// Reference: breadth-first flood over the Euclidean neighbourhood, objects numbered in scan order.
std::vector<int> Reference(const std::vector<int>& img, int w, int h, int conn)
{
    const int c = conn < 0 ? 0 : conn;
    std::vector<std::pair<int, int>> offs;
    // The window reaches one past c because c = 0 still needs neighbours at distance 1; for larger
    // c the test below drops the surplus border.
    for (int dy = -c - 1; dy <= c + 1; ++dy) {
        for (int dx = -c - 1; dx <= c + 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            // 0 takes the 4 edge neighbours, 1 the 8 around the pixel, and from 2 on a disc of
            // radius c. With c = 2 the offset (2, 0) gives 4 <= 4 and joins, while (2, 1) gives 5
            // and does not. At c = 1 the disc would lose the diagonals, since 2 > 1, hence the
            // separate case.
            const bool in = c == 0 ? std::abs(dx) + std::abs(dy) == 1
                          : c == 1 ? std::abs(dx) <= 1 && std::abs(dy) <= 1
                                   : dx * dx + dy * dy <= c * c;
            if (in)
                offs.emplace_back(dx, dy);
        }
    }
    std::vector<int> lab(img.size(), 0);
    int next = 0;
    for (int i = 0; i < w * h; ++i) {
        if (!img[size_t(i)] || lab[size_t(i)])
            continue;
        // A pixel is labelled before it goes on the stack, here and below, so none is pushed twice
        // and the loop ends.
        lab[size_t(i)] = ++next;
        std::vector<int> stack{i};
        while (!stack.empty()) {
            // Taking from the back makes the flood run depth first. The order does not affect the
            // result, as pixels reached from one start share its number.
            const int p = stack.back();
            stack.pop_back();
            for (auto [dx, dy] : offs) {
                // Column and row are range-checked separately before they form an index; otherwise
                // a step left from column 0 would land at the end of the row above.
                const int x = p % w + dx, y = p / w + dy;
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const size_t q = size_t(y * w + x);
                if (img[q] && !lab[q]) {
                    lab[q] = next;
                    stack.push_back(int(q));
                }
            }
        }
    }
    return lab;
}

}  // namespace

TEST(Labeling, ConnectivityCases)
{
    struct Case {
        std::vector<std::string> rows;
        int conn;
        int objects;
    };
    // The cases sit on both sides of a distance limit: a gap of 2 joins at 2 but not at 1, the
    // offset (2, 2) with squared length 8 joins at 3 (9) but not at 2 (4), and a gap of 4 needs 4.
    const Case cases[] = {
        {{"#.", ".#"}, 0, 2},       {{"#.", ".#"}, 1, 1},        {{"#.", ".#"}, -5, 2},
        {{"#.#"}, 1, 2},            {{"#.#"}, 2, 1},             {{"#..", "..#"}, 2, 2},
        {{"#", ".", "#"}, 2, 1},    {{"#..", "...", "..#"}, 2, 2}, {{"#..", "...", "..#"}, 3, 1},
        {{"....", "...."}, 1, 0},   {{"#...#"}, 3, 2},           {{"#...#"}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0] + " conn " + std::to_string(c.conn));
        int w, h;
        const std::vector<int> img = FromText(c.rows, &w, &h);
        std::vector<int> lab;
        EXPECT_EQ(Label(img, w, h, c.conn, &lab), c.objects);
        for (size_t i = 0; i < img.size(); ++i) {
            if (!img[i]) {
                EXPECT_EQ(lab[i], 0);
            }
        }
    }
}

TEST(Labeling, NumbersObjectsInScanOrderOfTheirFirstPixel)
{
    int w, h;
    const std::vector<int> img = FromText({"...#..#",
                                           "##.#..#",
                                           ".#.####",
                                           "#......"}, &w, &h);
    std::vector<int> lab;
    std::vector<CRect<int>> rects;
    std::vector<int> counts;
    // With connectivity 0, (0, 3) touches (1, 2) only at a corner, so it stays an object of its
    // own.
    ASSERT_EQ(Label(img, w, h, 0, &lab, &rects, &counts), 3);
    // The U shape starts at (3, 0) and joins (6, 0) only two rows further down.
    EXPECT_EQ(lab[3], 1);
    EXPECT_EQ(lab[6], 1);
    // The right arm of the U must not use up a number, although it looks separate in row 0: this
    // object is 2, not 3.
    EXPECT_EQ(lab[7], 2);   // (0, 1): its object starts in row 1
    EXPECT_EQ(lab[21], 3);  // (0, 3)
    // Right and bottom are exclusive: the U covers columns 3 to 6 and rows 0 to 2.
    EXPECT_EQ(rects[0], CRect<int>(3, 0, 7, 3));
    EXPECT_EQ(rects[1], CRect<int>(0, 1, 2, 3));
    EXPECT_EQ(rects[2], CRect<int>(0, 3, 1, 4));
    EXPECT_EQ(counts, (std::vector<int>{8, 3, 1}));
}

TEST(Labeling, MatchesAFloodFillOnRandomImages)
{
    std::mt19937 rng(12345);
    for (int conn : {-1, 0, 1, 2, 3, 5}) {
        for (int density : {30, 55, 75}) {
            SCOPED_TRACE("conn " + std::to_string(conn) + " density " + std::to_string(density));
            const int w = 37, h = 23;
            std::vector<int> img(size_t(w * h));
            for (int& v : img)
                v = int(rng() % 100) < density ? 1 : 0;
            std::vector<int> lab;
            const int n = Label(img, w, h, conn, &lab);
            const std::vector<int> ref = Reference(img, w, h, conn);
            // Label images can be compared directly, without matching up numbers, because both
            // sides number objects by their first pixel in scan order.
            EXPECT_EQ(lab, ref);
            EXPECT_EQ(n, *std::max_element(ref.begin(), ref.end()));
        }
    }
}

TEST(Labeling, SizeFilterRenumbersSurvivorsAndKeepsOldPixelsOfDroppedObjects)
{
    // Objects of 10, 40, 35 and 20 pixels in four bands on every second row.
    const int w = 50, h = 8;
    std::vector<int> img(size_t(w * h), 0);
    const int sizes[] = {10, 40, 35, 20};
    for (int k = 0; k < 4; ++k)
        for (int x = 0; x < sizes[k]; ++x)
            img[size_t(2 * k * w + x)] = 1;
    // A maxSize of 0 means no upper limit. 35..none keeps 40 and 35, 15..36 keeps 35 and 20, 0..20
    // keeps 10 and 20, and a minimum of 41 keeps nothing.
    for (auto [minSize, maxSize, expected] : {std::tuple{35, 0, 2}, std::tuple{15, 36, 2}, std::tuple{0, 20, 2},
                                              std::tuple{41, 0, 0}}) {
        SCOPED_TRACE(std::to_string(minSize) + " " + std::to_string(maxSize));
        std::vector<int> lab;
        std::vector<CRect<int>> rects;
        std::vector<int> counts;
        const int n = Label(img, w, h, 1, &lab, &rects, &counts, minSize, maxSize);
        ASSERT_EQ(n, expected);
        ASSERT_EQ(int(rects.size()), n);
        ASSERT_EQ(int(counts.size()), n);
        int next = 1;
        for (int k = 0; k < 4; ++k) {
            // Both limits are inclusive, which the sizes 35 and 20 check by lying exactly on them.
            const bool kept = sizes[k] >= minSize && (maxSize <= 0 || sizes[k] <= maxSize);
            // A dropped object's pixels keep what the destination held before.
            EXPECT_EQ(lab[size_t(2 * k * w)], kept ? next : -7);
            // The pixel just past a band is background and must become 0 even when the band itself
            // was dropped.
            EXPECT_EQ(lab[size_t(2 * k * w + sizes[k])], 0);
            if (kept) {
                EXPECT_EQ(counts[size_t(next - 1)], sizes[k]);
                EXPECT_EQ(rects[size_t(next - 1)], CRect<int>(0, 2 * k, sizes[k], 2 * k + 1));
                ++next;
            }
        }
    }
}

TEST(Labeling, WorksInsideRegionsAndWritesFromTheDestinationCorner)
{
    // Every pixel passes; only the 3 x 2 region at (1, 1) is labelled, into a destination at (4, 0).
    const std::vector<float> src(5 * 4, 1.0f);
    std::vector<float> dst(8 * 3, -1.0f);
    // The vector starts with a stale rectangle, so the size check below also shows that old
    // contents are replaced.
    std::vector<CRect<int>> rects{CRect<int>(1, 1, 1, 1)};
    const int n = ImgLabeling(src.data(), 5, 4, CRect<int>(1, 1, 4, 3), dst.data(), 8, 3, CRect<int>(4, 0, 8, 3),
                              bind2nd(std::greater<float>(), 0.0f), 0, 0, 0, &rects, nullptr);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(rects.size(), 1u);
    // Rectangles are in destination coordinates: the 3 x 2 block starts at (4, 0), not at its
    // source corner (1, 1).
    EXPECT_EQ(rects[0], CRect<int>(4, 0, 7, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst[size_t(y * 8 + x)], x >= 4 && x < 7 && y < 2 ? 1.0f : -1.0f) << x << "," << y;

    // A destination region too small for the block takes only what fits, nothing beyond it.
    std::vector<int> small(3 * 2, -1);
    // Only 2 x 1 pixels fit at (1, 1), which are the indices 4 and 5 of the 3 x 2 image.
    EXPECT_EQ(ImgLabeling(src.data(), 5, 4, CRect<int>(0, 0, 5, 4), small.data(), 3, 2, CRect<int>(1, 1, 3, 2),
                          bind2nd(std::greater<float>(), 0.0f), 1, 0, 0, nullptr, nullptr),
              1);
    EXPECT_EQ(small, (std::vector<int>{-1, -1, -1, -1, 1, 1}));

    // An empty region writes nothing and empties the vectors.
    std::vector<int> counts{4};
    // The region starts at column 6 of an image 5 wide, so nothing is left after clipping. Both
    // vectors hold an entry at this point.
    EXPECT_EQ(ImgLabeling(src.data(), 5, 4, CRect<int>(6, 0, 9, 2), small.data(), 3, 2, CRect<int>(0, 0, 3, 2),
                          bind2nd(std::greater<float>(), 0.0f), 1, 0, 0, &rects, &counts),
              0);
    EXPECT_TRUE(rects.empty());
    EXPECT_TRUE(counts.empty());
}

TEST(Labeling, SignedBytesAndNaNFailTheTest)
{
    // As signed values 0x80 is -128 and 0xFF is -1, so both fail > 0 and separate 5 from 7. Read
    // as unsigned they would pass and leave one object.
    const char bytes[] = {5, char(0x80), char(0xFF), 7};
    std::vector<int> lab(4);
    const CRect<int> r(0, 0, 4, 1);
    EXPECT_EQ(ImgLabeling(bytes, 4, 1, r, lab.data(), 4, 1, r, bind2nd(std::greater<char>(), char(0)), 0, 0, 0,
                          nullptr, nullptr),
              2);
    EXPECT_EQ(lab, (std::vector<int>{1, 0, 0, 2}));
    // A comparison with NaN is false, so the middle pixel is background and splits the row in two.
    const float f[] = {1.0f, std::nanf(""), 1.0f};
    EXPECT_EQ(ImgLabeling(f, 3, 1, CRect<int>(0, 0, 3, 1), lab.data(), 3, 1, CRect<int>(0, 0, 3, 1),
                          bind2nd(std::greater<float>(), 0.0f), 0, 0, 0, nullptr, nullptr),
              2);
}

TEST(Labeling, BiggestObjectKeepsTheLowerLabelOnTies)
{
    int w, h;
    const std::vector<int> img = FromText({"##..##", "......", ".#...."}, &w, &h);
    std::vector<float> f(img.begin(), img.end());
    std::vector<int> mask(img.size(), 9);
    CRect<int> rect;
    const CRect<int> r(0, 0, w, h);
    // The result is the pixel count of the chosen object, not the number of objects, which is 3
    // here. The two pairs tie at 2 pixels, and the left one has the lower label.
    EXPECT_EQ(ImgBiggestObj(f.data(), w, h, r, mask.data(), w, h, r, bind2nd(std::equal_to<float>(), 1.0f), 0,
                            &rect),
              2);
    EXPECT_EQ(rect, CRect<int>(0, 0, 2, 1));
    EXPECT_EQ(mask, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    std::vector<float> flabels(img.size());
    // No pixel exceeds 5, so the count is 0 and the rectangle left from the call above must be
    // reset.
    EXPECT_EQ(ImgBiggestObj(f.data(), w, h, r, flabels.data(), w, h, r, bind2nd(std::greater<float>(), 5.0f), 1,
                            &rect),
              0);
    EXPECT_EQ(rect, CRect<int>(0, 0, 0, 0));
}
