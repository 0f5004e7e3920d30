/*
 * Checks the drawing of polygon and ring masks, the setting of pixels through a mask, and the
 * tracing of level lines. Polygon and ring masks hold 0 outside, 1 inside and 2 on the outline,
 * and the tests compare them with simple box formulas, a point-in-polygon test or a histogram of
 * values. Level lines come back as a flat list with four numbers per segment, which the cone test
 * chains into a ring to check its position, closure and direction.
 */
#include "Segment/Mask.h"

#include "Segment/Isohypse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace QOR;

namespace {

// Counts how often each value occurs. Comparing the whole map also rules out stray values, since
// an unexpected one would add a key.
std::map<int, int> Histogram(const std::vector<char>& m)
{
    std::map<int, int> h;
    for (char v : m)
        ++h[v];
    return h;
}

}  // namespace

TEST(MaskPolygon, SquareTriangleAndRegions)
{
    const int w = 12, h = 12;
    const CPt2D<int> square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    // The fill value 9 is no mask value, so a pixel that the call skips shows up in the
    // comparison.
    std::vector<char> m(size_t(w * h), 9);
    ImgMaskPolygon(m.data(), w, h, CRect<int>(0, 0, w, h), square, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both ends count: corners at 2 and 8 cover 7 x 7 pixels, 24 on the outline and 25
            // inside.
            const bool in = x >= 2 && x <= 8 && y >= 2 && y <= 8;
            const bool rim = in && (x == 2 || x == 8 || y == 2 || y == 8);
            ASSERT_EQ(m[size_t(y * w + x)], rim ? 2 : in ? 1 : 0) << x << "," << y;
        }

    // Cut by the region: drawn and filled only inside it, nothing outside written.
    std::fill(m.begin(), m.end(), 9);
    ImgMaskPolygon(m.data(), w, h, CRect<int>(0, 0, 6, 12), square, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = x >= 2 && x <= 8 && y >= 2 && y <= 8;
            const bool rim = in && (x == 2 || x == 8 || y == 2 || y == 8);
            // The cut makes no outline of its own: (5, 5) in the last column of the region is 1,
            // and from column 6 on the 9 stays.
            ASSERT_EQ(m[size_t(y * w + x)], x >= 6 ? 9 : rim ? 2 : in ? 1 : 0) << x << "," << y;
        }

    // Entirely outside the region: the region is all 0.
    const CPt2D<int> far[] = {{20, 20}, {30, 20}, {30, 30}};
    std::fill(m.begin(), m.end(), 9);
    ImgMaskPolygon(m.data(), w, h, CRect<int>(0, 0, w, h), far, 3);
    EXPECT_EQ(Histogram(m), (std::map<int, int>{{0, w * h}}));

    // One vertex: a single outline pixel.
    const CPt2D<double> dot[] = {{4.2, 5.4}};
    // The vertex (4.2, 5.4) lands on pixel (4, 5), index 5 * 12 + 4 = 64.
    ImgMaskPolygon(m.data(), w, h, CRect<int>(0, 0, w, h), dot, 1);
    EXPECT_EQ(Histogram(m), (std::map<int, int>{{0, w * h - 1}, {2, 1}}));
    EXPECT_EQ(m[size_t(5 * w + 4)], 2);

    // A region beside the image clips to rows without columns: nothing is written.
    std::fill(m.begin(), m.end(), 9);
    ImgMaskPolygon(m.data(), w, h, CRect<int>(w + 2, 0, w + 6, h), square, 4);
    CRing2D<float> ring;
    ring.SetORim(std::vector<CPt2D<float>>{{2, 2}, {8, 2}, {8, 8}});
    ImgMaskRing(m.data(), w, h, CRect<int>(w + 2, 0, w + 6, h), ring);
    EXPECT_EQ(Histogram(m), (std::map<int, int>{{9, w * h}}));
}

TEST(MaskPolygon, FilledPixelsAreThoseInsideTheTriangle)
{
    const int w = 40, h = 30;
    const CPt2D<float> tri[] = {{3.3f, 2.6f}, {35.7f, 9.2f}, {12.1f, 27.4f}};
    std::vector<signed char> m(size_t(w * h));
    ImgMaskPolygon(m.data(), w, h, CRect<int>(0, 0, w, h), tri, 3);
    int filled = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const signed char v = m[size_t(y * w + x)];
            // Pixels with value 2 are not checked, as the drawn outline may lie to either side of
            // the exact edge. The other two values must agree with the point test, where 0 means
            // outside.
            const int pip = PointInPolygon<float, int>(CPt2D<int>(x, y), tri, 3);
            if (v == 1) {
                ++filled;
                ASSERT_NE(pip, 0) << x << "," << y;
            } else if (v == 0) {
                ASSERT_EQ(pip, 0) << x << "," << y;
            }
        }
    // Keeps the loop from passing on an empty or all-outline mask. The triangle's area is about
    // 373, so more than 300 filled pixels remain once the outline has taken its share.
    EXPECT_GT(filled, 300);

    // The float mask marks the same pixels with 2.0 and 1.0.
    const CPt2D<int> itri[] = {{3, 2}, {35, 9}, {12, 27}};
    // Starting at -1 shows that background pixels are written as well, since the comparison below
    // expects 0 there.
    std::vector<float> fm(size_t(w * h), -1.0f);
    std::vector<char> cm(size_t(w * h));
    ImgMaskPolygon(fm.data(), w, h, CRect<int>(0, 0, w, h), itri, 3);
    ImgMaskPolygon(cm.data(), w, h, CRect<int>(0, 0, w, h), itri, 3);
    for (size_t i = 0; i < fm.size(); ++i)
        ASSERT_EQ(fm[i], float(cm[i]));
}

TEST(MaskRing, HolesStayEmptyInsideTheirOutline)
{
    const int w = 14, h = 14;
    CRing2D<float> ring;
    ring.SetORim(std::vector<CPt2D<float>>{{1, 1}, {11, 1}, {11, 11}, {1, 11}});
    ring.AddIRim(std::vector<CPt2D<float>>{{4, 4}, {8, 4}, {8, 8}, {4, 8}});
    std::vector<char> m(size_t(w * h), 9);
    ImgMaskRing(m.data(), w, h, CRect<int>(0, 0, w, h), ring);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto inBox = [&](int lo, int hi) { return x >= lo && x <= hi && y >= lo && y <= hi; };
            auto onRim = [&](int lo, int hi) { return inBox(lo, hi) && (x == lo || x == hi || y == lo || y == hi); };
            // The outline is tested first because the rim of the hole also lies within the box
            // 4..8. Along row 6, x = 2 gives 1, x = 4 gives 2 and x = 6 gives 0.
            const int expected = onRim(1, 11) || onRim(4, 8) ? 2 : inBox(1, 11) && !inBox(4, 8) ? 1 : 0;
            ASSERT_EQ(m[size_t(y * w + x)], expected) << x << "," << y;
        }

    // The double ring gives the same mask; an empty ring clears the region only.
    CRing2D<double> dring;
    dring.SetORim(std::vector<CPt2D<double>>{{1, 1}, {11, 1}, {11, 11}, {1, 11}});
    dring.AddIRim(std::vector<CPt2D<double>>{{4, 4}, {8, 4}, {8, 8}, {4, 8}});
    std::vector<char> md(size_t(w * h));
    ImgMaskRing(md.data(), w, h, CRect<int>(0, 0, w, h), dring);
    EXPECT_EQ(md, m);
    // The mask still holds the ring from the call above, so a result of all 0 proves the clearing.
    ImgMaskRing(md.data(), w, h, CRect<int>(0, 0, w, h), CRing2D<double>());
    EXPECT_EQ(Histogram(md), (std::map<int, int>{{0, w * h}}));
}

TEST(Mask, SetsValueWhereTheMaskPasses)
{
    const float nan = std::nanf("");
    const std::vector<float> fmask = {0.0f, -1.0f, nan, 2.0f};
    std::vector<float> dst(6, 5.0f);
    // Only 0 and -1 pass; NaN fails the comparison and 2 is too large. The mask starts at
    // destination column 1, so columns 1 and 2 become 7. Column 5 lies in the destination region
    // but has no mask pixel, and keeps its 5.
    ImgMask(fmask.data(), 4, 1, CRect<int>(0, 0, 4, 1), dst.data(), 6, 1, CRect<int>(1, 0, 6, 1),
            bind2nd(std::less_equal<float>(), 0.0f), 7.0f);
    EXPECT_EQ(dst, (std::vector<float>{5, 7, 7, 5, 5, 5}));

    // 0x80 and 0xFF are expected to count as negative, so only 1 and 100 pass > 0.
    const std::vector<char> cmask = {1, char(0x80), char(0xFF), 0, 100};
    std::vector<unsigned char> u(5, 0);
    ImgMask(cmask.data(), 5, 1, CRect<int>(0, 0, 5, 1), u.data(), 5, 1, CRect<int>(0, 0, 5, 1),
            bind2nd(std::greater<char>(), char(0)), static_cast<unsigned char>(200));
    EXPECT_EQ(u, (std::vector<unsigned char>{200, 0, 0, 0, 200}));
}

TEST(Isohypse, ConeGivesOneClosedRingAtTheLevel)
{
    const int w = 61, h = 57;
    // The level 80.5 lies 19.5 from the centre. That circle spans about 10.8 to 49.8 across and
    // 8.3 to 47.3 down, inside the image, so the line closes without being cut by the border.
    const double cx = 30.3, cy = 27.8;
    std::vector<float> cone(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cone[size_t(y * w + x)] = float(100.0 - std::hypot(x - cx, y - cy));
    // The three old values must be gone afterwards, or the size would not be exactly 4 * n.
    std::vector<float> seg{1, 2, 3};
    const int n = ImgIsohypse(cone.data(), w, h, CRect<int>(0, 0, w, h), 80.5f, 3, &seg);
    ASSERT_GT(n, 40);
    ASSERT_EQ(seg.size(), size_t(4 * n));

    // Every end point lies on the level between its two pixels (linear interpolation of a cone).
    for (size_t i = 0; i < seg.size(); i += 2)
        EXPECT_NEAR(std::hypot(seg[i] - cx, seg[i + 1] - cy), 19.5, 0.06);

    // Chained by exact end points, the segments form one ring that visits each once.
    std::map<std::pair<float, float>, int> next;
    // Keyed by start point; a failed insertion would mean two segments starting at the same place.
    // The float keys match only if neighbouring cells compute a shared crossing to exactly the
    // same value.
    for (int k = 0; k < n; ++k)
        ASSERT_TRUE(next.emplace(std::make_pair(seg[size_t(4 * k)], seg[size_t(4 * k + 1)]), k).second);
    std::vector<CPt2D<double>> ring;
    int k = 0;
    for (int steps = 0; steps < n; ++steps) {
        ring.emplace_back(seg[size_t(4 * k)], seg[size_t(4 * k + 1)]);
        // Follows the end of segment k to the segment that starts there. A gap in the line would
        // leave an end point without a successor and stop the test.
        const auto it = next.find({seg[size_t(4 * k + 2)], seg[size_t(4 * k + 3)]});
        ASSERT_NE(it, next.end());
        k = it->second;
    }
    EXPECT_EQ(k, 0);
    // Higher ground on the left: counter-clockwise on the screen, a positive area.
    double area2 = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const CPt2D<double>& a = ring[i];
        const CPt2D<double>& b = ring[(i + 1) % ring.size()];
        // The sign is the reverse of the usual shoelace sum because y grows downwards. The turn
        // (0, 0), (0, 1), (1, 0) is counter-clockwise on the screen and adds up to 1, twice its
        // area.
        area2 += a.y * b.x - a.x * b.y;
    }
    EXPECT_NEAR(area2 / 2, 3.14159 * 19.5 * 19.5, 15.0);
}

TEST(Isohypse, FlatNaNAndThinRegions)
{
    std::vector<float> img(16, 5.0f);
    std::vector<float> seg{1};
    EXPECT_EQ(ImgIsohypse(img.data(), 4, 4, CRect<int>(0, 0, 4, 4), 127.0f, 3, &seg), 0);
    EXPECT_TRUE(seg.empty());
    img[5] = 200.0f;  // one peak pixel at (1, 1): a diamond of four segments
    // The peak is a corner of four 2 x 2 cells, and the line crosses each of them once.
    EXPECT_EQ(ImgIsohypse(img.data(), 4, 4, CRect<int>(0, 0, 4, 4), 127.0f, 3, &seg), 4);
    // A region one pixel wide contains no 2 x 2 cell, so there is no segment although the peak
    // lies in it.
    EXPECT_EQ(ImgIsohypse(img.data(), 4, 4, CRect<int>(1, 0, 2, 4), 127.0f, 3, &seg), 0);
    img[0] = std::nanf("");  // the cell at (0, 0) drops out
    EXPECT_EQ(ImgIsohypse(img.data(), 4, 4, CRect<int>(0, 0, 4, 4), 127.0f, 3, &seg), 3);
    // A saddle: the mean of the corners decides which corners join.
    const std::vector<float> saddle = {10, 0, 0, 10};
    // The mean 5 is above the level 4, so the two tens join and each zero is cut off by its own
    // segment. On the right edge 0 rises to 10, which puts the crossing at y = 0.4; along the top
    // 10 falls to 0, which puts it at x = 0.6.
    EXPECT_EQ(ImgIsohypse(saddle.data(), 2, 2, CRect<int>(0, 0, 2, 2), 4.0f, 0, &seg), 2);
    EXPECT_EQ(seg, (std::vector<float>{1.0f, 0.4f, 0.6f, 0.0f, 0.0f, 0.6f, 0.4f, 1.0f}));
}
