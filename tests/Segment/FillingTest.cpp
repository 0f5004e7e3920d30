/*
 * Checks flood filling and thinning in place on small row-major images. The filling tests draw
 * walls as text, run the fill from a seed through a helper that translates wall values, and then
 * count filled pixels or compare them with a stack-based flood fill. Further cases call the fill
 * directly to pin down boundary predicates, NaN and region limits. The thinning tests compare a
 * hand-worked rectangle, and random blobs against a full-scan reference. Both references must be
 * computed before the call under test, because that call overwrites its input.
 */
#include "Segment/Filling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace QOR;

namespace {

struct SGrid {
    int w = 0, h = 0;
    std::vector<float> px;
};

// '#' is a boundary pixel (1), '.' fillable (0).
SGrid Grid(const std::vector<std::string>& rows)
{
    // Needs at least one row, and rows of equal length: the width comes from the first row alone,
    // while the pixels are appended from all of them.
    SGrid g;
    g.h = int(rows.size());
    g.w = int(rows[0].size());
    for (const std::string& r : rows)
        for (char ch : r)
            g.px.push_back(ch == '#' ? 1.0f : 0.0f);
    return g;
}

// Draws the grid for failure messages, with 'o' for a filled pixel (5) and '?' for a value that
// should not be there, such as a wall still raised to 6.
std::string Text(const SGrid& g)
{
    std::string s;
    for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x) {
            const float v = g.px[size_t(y * g.w + x)];
            s += v == 1.0f ? '#' : v == 0.0f ? '.' : v == 5.0f ? 'o' : '?';
        }
        s += '\n';
    }
    return s;
}

// Fills with 5 from (sx, sy) and leaves walls at 1 again, so callers can tell walls, filled and
// unreached pixels apart. Unraised walls would fail the test >= 5 and be filled like background.
void Fill(SGrid* g, int sx, int sy, int conn)
{
    // Boundary pixels are raised to 6 so that the test pixel >= 5 stops the fill at them.
    for (float& v : g->px)
        if (v == 1.0f)
            v = 5.0f + 1.0f;  // boundary marker above the fill value
    ImgFilling(g->px.data(), g->w, g->h, CRect<int>(0, 0, g->w, g->h), 5.0f, std::greater_equal<float>(),
               CPt2D<int>(sx, sy), conn);
    for (float& v : g->px)
        if (v == 6.0f)
            v = 1.0f;
}

}  // namespace

TEST(Filling, CornerGapsAndThinWallsPerConnectivity)
{
    const std::vector<std::string> diamond = {"........",
                                              "...#....",
                                              "..#.#...",
                                              ".#...#..",
                                              "..#.#...",
                                              "...#....",
                                              "........"};
    const std::vector<std::string> wall = {"...#....", "...#....", "...#....", "...#...."};
    const std::vector<std::string> gap = {"...#....", "...#....", "........", "...#...."};
    struct Case {
        const std::vector<std::string>* rows;
        int conn;
        int filled;
    };
    // The diamond has 8 wall pixels on a grid of 56 and encloses 5. Connectivity 1 slips out
    // between diagonal wall pixels and reaches 56 - 8 = 48, while 0 and -2 stay inside. The full
    // wall leaves 3 x 4 = 12 pixels on its left; connectivity 2 also gets across a wall one pixel
    // thick, giving 32 - 4 = 28. The gap lets 0 and 1 through to all 32 - 3 = 29.
    const Case cases[] = {
        {&diamond, 0, 5}, {&diamond, 1, 56 - 8}, {&diamond, -2, 5},
        {&wall, 0, 12},   {&wall, 1, 12},        {&wall, 2, 28},
        {&gap, 0, 29},    {&gap, 1, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.conn) + "\n" + Text(Grid(*c.rows)));
        SGrid g = Grid(*c.rows);
        // The diamond is seeded at its centre, the other two pictures in the top left corner, left
        // of the wall.
        const int sx = c.rows == &diamond ? 3 : 0, sy = c.rows == &diamond ? 3 : 0;
        Fill(&g, sx, sy, c.conn);
        int filled = 0;
        for (float v : g.px)
            filled += v == 5.0f;
        EXPECT_EQ(filled, c.filled) << Text(g);
        // Boundary pixels keep their value.
        const SGrid orig = Grid(*c.rows);
        for (size_t i = 0; i < g.px.size(); ++i) {
            if (orig.px[i] == 1.0f) {
                EXPECT_EQ(g.px[i], 1.0f);
            }
        }
    }
}

TEST(Filling, MatchesAFloodFillForFourAndEightNeighbours)
{
    std::mt19937 rng(7);
    for (int conn : {0, 1}) {
        for (int trial = 0; trial < 20; ++trial) {
            const int w = 23, h = 17;
            SGrid g;
            g.w = w;
            g.h = h;
            for (int i = 0; i < w * h; ++i)
                g.px.push_back(rng() % 100 < 35 ? 1.0f : 0.0f);
            const int sx = int(rng() % w), sy = int(rng() % h);
            // The seed may have landed on a wall. It is cleared because the reference marks its
            // start unconditionally, whereas a seed on the boundary fills nothing.
            g.px[size_t(sy * w + sx)] = 0.0f;
            std::vector<int> ref(g.px.size(), 0);
            std::vector<int> stack{sy * w + sx};
            // Pixels are marked when pushed, not when popped, so none enters the stack twice.
            ref[size_t(sy * w + sx)] = 1;
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (conn == 0 && dx != 0 && dy != 0))
                            continue;
                        // The neighbour is checked as x and y before it becomes an index; x = -1
                        // would otherwise turn into the last pixel of the row above.
                        const int x = p % w + dx, y = p / w + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h)
                            continue;
                        const size_t q = size_t(y * w + x);
                        if (g.px[q] == 0.0f && !ref[q]) {
                            ref[q] = 1;
                            stack.push_back(int(q));
                        }
                    }
            }
            Fill(&g, sx, sy, conn);
            for (size_t i = 0; i < ref.size(); ++i)
                ASSERT_EQ(g.px[i] == 5.0f, ref[i] == 1) << "conn " << conn << " trial " << trial << "\n" << Text(g);
        }
    }
}

TEST(Filling, BoundaryTestsSeedsAndRegion)
{
    // equal_to: a seed already holding the value changes nothing.
    std::vector<float> px = {2, 0, 2, 0};
    ImgFilling(px.data(), 4, 1, CRect<int>(0, 0, 4, 1), 2.0f, std::equal_to<float>(), CPt2D<int>(0, 0), 0);
    EXPECT_EQ(px, (std::vector<float>{2, 0, 2, 0}));
    // The fill stops at index 2, which already holds 2, so the 0 at index 1 behind it is not
    // reached.
    ImgFilling(px.data(), 4, 1, CRect<int>(0, 0, 4, 1), 2.0f, std::equal_to<float>(), CPt2D<int>(3, 0), 0);
    EXPECT_EQ(px, (std::vector<float>{2, 0, 2, 2}));

    // greater_equal keeps every pixel at or above the value; less_equal the ones at or below.
    px = {1, 7, 3, 9, 0};
    ImgFilling(px.data(), 5, 1, CRect<int>(0, 0, 5, 1), 4.0f, std::greater_equal<float>(), CPt2D<int>(2, 0), 0);
    EXPECT_EQ(px, (std::vector<float>{1, 7, 4, 9, 0}));
    px = {1, 7, 3, 9, 0};
    // The 9 is above 4 and so fillable, but the 3 next to the seed is a boundary and shields it.
    ImgFilling(px.data(), 5, 1, CRect<int>(0, 0, 5, 1), 4.0f, std::less_equal<float>(), CPt2D<int>(1, 0), 0);
    EXPECT_EQ(px, (std::vector<float>{1, 4, 3, 9, 0}));

    // A NaN pixel is fillable; a NaN fill value changes nothing.
    const float nan = std::nanf("");
    px = {nan, nan, 5};
    ImgFilling(px.data(), 3, 1, CRect<int>(0, 0, 3, 1), 5.0f, std::equal_to<float>(), CPt2D<int>(0, 0), 0);
    EXPECT_EQ(px[0], 5.0f);
    EXPECT_EQ(px[1], 5.0f);
    px = {0, 0, 0};
    // NaN equals nothing, itself included, so equal_to could never recognise a pixel as already
    // filled.
    ImgFilling(px.data(), 3, 1, CRect<int>(0, 0, 3, 1), nan, std::equal_to<float>(), CPt2D<int>(0, 0), 0);
    EXPECT_EQ(px, (std::vector<float>{0, 0, 0}));

    // Outside the region nothing is touched; a seed outside it fills nothing.
    std::vector<char> bytes(6 * 3, 0);
    // The region reaches below the image and is cut to it: columns 1 to 3 of rows 1 and 2 are
    // filled, the right edge being exclusive.
    ImgFilling(bytes.data(), 6, 3, CRect<int>(1, 1, 4, 9), char(1), std::greater_equal<char>(), CPt2D<int>(2, 2),
               1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bytes[size_t(y * 6 + x)], x >= 1 && x < 4 && y >= 1 ? 1 : 0) << x << "," << y;
    // The value 3 is higher than anything in the image, so a single written pixel would show up
    // below.
    ImgFilling(bytes.data(), 6, 3, CRect<int>(1, 1, 4, 9), char(3), std::greater_equal<char>(), CPt2D<int>(0, 0),
               1);
    for (char b : bytes)
        EXPECT_LT(b, 3);
}

TEST(Thinning, RectangleBecomesItsMiddleLineAndEndsSurvive)
{
    const int w = 14, h = 7;
    std::vector<float> px(size_t(w * h), 0.0f);
    for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 12; ++x)
            px[size_t(y * w + x)] = 3.0f;
    px[0] = 3.0f;  // an isolated pixel in the corner: the border counts as background
    // Removed pixels get -1 rather than 0, which tells them apart from untouched background. By
    // the rules of the reference in the next test, the first subiteration takes the bottom row,
    // the right column and the top left corner. The second takes the rest of the top row and the
    // ends (2, 3) and (10, 3), leaving columns 3 to 9 of row 3.
    ImgThinning(px.data(), w, h, CRect<int>(0, 0, w, h), bind2nd(std::equal_to<float>(), 3.0f), -1.0f);
    std::vector<float> expected(size_t(w * h), 0.0f);
    expected[0] = 3.0f;
    for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 12; ++x)
            expected[size_t(y * w + x)] = y == 3 && x >= 3 && x < 10 ? 3.0f : -1.0f;
    EXPECT_EQ(px, expected);

    // A line one pixel wide is already thin; a removal value that passes the test changes nothing.
    std::vector<float> line(8, 0.0f);
    std::fill(line.begin() + 2, line.begin() + 6, 3.0f);
    const std::vector<float> before = line;
    // Inner pixels have two separate neighbours and the ends have just one, so neither kind may be
    // removed.
    ImgThinning(line.data(), 8, 1, CRect<int>(0, 0, 8, 1), bind2nd(std::equal_to<float>(), 3.0f), 0.0f);
    EXPECT_EQ(line, before);
    std::vector<float> block(9, 3.0f);
    ImgThinning(block.data(), 3, 3, CRect<int>(0, 0, 3, 3), bind2nd(std::equal_to<float>(), 3.0f), 3.0f);
    EXPECT_EQ(block, std::vector<float>(9, 3.0f));
}

TEST(Thinning, MatchesTheFullScanOnRandomBlobs)
{
    // Reference: every pass scans the whole region, marks from the image before the subiteration.
    auto reference = [](std::vector<float> px, int w, const CRect<int>& r) {
        // Reads the working copy as it stands at the time of the call. The region test comes
        // first, so pixels outside the region count as background without being indexed.
        auto obj = [&](int x, int y) { return r.PtIn(x, y) && px[size_t(y * w + x)] == 1.0f ? 1 : 0; };
        for (bool changed = true; changed;) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<size_t> marked;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) {
                        if (!obj(x, y))
                            continue;
                        // Clockwise from the pixel above: even indices are the up, right, down and
                        // left neighbours, odd ones the diagonals.
                        const int p[8] = {obj(x, y - 1), obj(x + 1, y - 1), obj(x + 1, y), obj(x + 1, y + 1),
                                          obj(x, y + 1), obj(x - 1, y + 1), obj(x - 1, y), obj(x - 1, y - 1)};
                        // b counts object neighbours and a the steps from background to object
                        // around the ring. a == 1 means the neighbours form one run, so removal
                        // does not split them; b >= 2 protects line ends and isolated pixels.
                        int b = 0, a = 0;
                        for (int k = 0; k < 8; ++k) {
                            b += p[k];
                            a += p[k] == 0 && p[(k + 1) % 8] == 1;
                        }
                        // Pass 0 takes pixels open to the right or below, or to both above and
                        // left; pass 1 is the mirror image. Peeling both sides at once would erase
                        // a line two pixels thick.
                        const bool cut = pass == 0 ? p[0] * p[2] * p[4] == 0 && p[2] * p[4] * p[6] == 0
                                                   : p[0] * p[2] * p[6] == 0 && p[0] * p[4] * p[6] == 0;
                        if (b >= 2 && b <= 6 && a == 1 && cut)
                            marked.push_back(size_t(y * w + x));
                    }
                // Clearing waits until the scan is over, since obj would otherwise see pixels
                // removed earlier in the same pass.
                for (size_t i : marked)
                    px[i] = 0.0f;
                // Thinning ends only after a round in which both passes marked nothing.
                changed = changed || !marked.empty();
            }
        }
        return px;
    };
    std::mt19937 rng(21);
    for (int trial = 0; trial < 8; ++trial) {
        const int w = 48, h = 40;
        std::vector<float> px(size_t(w * h), 0.0f);
        for (int k = 0; k < 5; ++k) {
            const int cx = int(rng() % w), cy = int(rng() % h), rad = 3 + int(rng() % 9);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad)
                        px[size_t(y * w + x)] = 1.0f;
        }
        // The region may cut through blobs on the left, top and right, which tests that its edge
        // acts as background and that pixels beyond it keep their value.
        const CRect<int> r(int(rng() % 5), int(rng() % 5), w - int(rng() % 5), h);
        const std::vector<float> expected = reference(px, w, r);
        ImgThinning(px.data(), w, h, r, bind2nd(std::equal_to<float>(), 1.0f), 0.0f);
        ASSERT_EQ(px, expected) << "trial " << trial;
    }
}
