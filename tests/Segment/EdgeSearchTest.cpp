#include "Segment/EdgeSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// A one-row image of the given values (as T).
template <class T>
std::vector<T> Row(std::initializer_list<int> values)
{
    std::vector<T> v;
    for (int x : values)
        v.push_back(static_cast<T>(x));
    return v;
}

template <class T>
int EdgesOfRow(const std::vector<T>& row, int direction, T contrast, int n, std::vector<CPt2D<int>>* edges)
{
    const int w = int(row.size());
    return FindProfileEdges(row.data(), w, 1, CRect<int>(0, 0, w, 1), CLine2D<int>(0, 0, w - 1, 0), direction,
                            contrast, n, edges);
}

// Bright image (200) with dark discs (20) of radius 4 centred on row 10.
std::vector<float> Discs(int w, int h, const std::vector<int>& centres)
{
    std::vector<float> img(size_t(w * h), 200.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c : centres)
                if ((x - c) * (x - c) + (y - 10) * (y - 10) <= 16)
                    img[size_t(y * w + x)] = 20.0f;
    return img;
}

}  // namespace

TEST(EdgeSearch, ProfileEdgesMergeWithinTheirWindowOnly)
{
    std::vector<CPt2D<int>> edges;
    // Candidates 2 samples apart (n = 1): one edge, the first on equal responses.
    EXPECT_EQ(EdgesOfRow(Row<float>({0, 0, 0, 0, 6, 0, 12}), 0, 6.0f, 1, &edges), 1);
    EXPECT_EQ(edges[0], CPt2D<int>(3, 0));
    // 3 samples apart: two edges.
    EXPECT_EQ(EdgesOfRow(Row<unsigned char>({0, 0, 0, 6, 0, 3, 6}), 0, (unsigned char)6, 1, &edges), 2);
    EXPECT_EQ(edges[0], CPt2D<int>(2, 0));
    EXPECT_EQ(edges[1], CPt2D<int>(5, 0));
    // A stronger response later in the run replaces the edge.
    EXPECT_EQ(EdgesOfRow(Row<float>({0, 0, 0, 10, 12, 20, 20, 20}), 1, 5.0f, 1, &edges), 1);
    EXPECT_EQ(edges[0], CPt2D<int>(3, 0));
    // A profile of exactly 2n + 1 samples has one response, at c = n; one sample less has none.
    EXPECT_EQ(EdgesOfRow(Row<float>({0, 0, 0, 10, 10}), 0, 2.0f, 2, &edges), 1);
    EXPECT_EQ(edges[0], CPt2D<int>(2, 0));
    EXPECT_EQ(EdgesOfRow(Row<float>({0, 0, 10, 10}), 0, 2.0f, 2, &edges), 0);
    EXPECT_TRUE(edges.empty());
}

TEST(EdgeSearch, DarkDiscsGiveFallingThenRisingEdges)
{
    const int w = 60, h = 20;
    const std::vector<float> img = Discs(w, h, {12, 30, 48});
    std::vector<CPt2D<int>> edges;
    const CLine2D<int> line(0, 10, w - 1, 10);
    ASSERT_EQ(FindProfileEdges(img.data(), w, h, CRect<int>(0, 0, w, h), line, 0, 30.0f, 2, &edges), 6);
    const int expect[6] = {7, 16, 25, 34, 43, 52};  // the last bright sample before, first dark after
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(edges[size_t(k)].x, expect[k], 1) << k;
        EXPECT_EQ(edges[size_t(k)].y, 10);
    }
    EXPECT_EQ(FindProfileEdges(img.data(), w, h, CRect<int>(0, 0, w, h), line, -1, 30.0f, 2, &edges), 3);
    EXPECT_LT(edges[0].x, 12);
    EXPECT_EQ(FindProfileEdges(img.data(), w, h, CRect<int>(0, 0, w, h), line, 1, 30.0f, 2, &edges), 3);
    EXPECT_GT(edges[0].x, 12);
    // Too little contrast, or a line outside the region: nothing.
    EXPECT_EQ(FindProfileEdges(img.data(), w, h, CRect<int>(0, 0, w, h), line, 0, 200.0f, 2, &edges), 0);
    EXPECT_EQ(FindProfileEdges(img.data(), w, h, CRect<int>(0, 0, w, 5), line, 0, 30.0f, 2, &edges), 0);
}

TEST(EdgeSearch, ScanLinesStandEvenlyAndTurnClockwise)
{
    const int w = 40, h = 40;
    const std::vector<float> img(size_t(w * h), 1.0f);
    const CLine2D<double> seg(5, 20, 25, 20);  // along +x: scan lines point along +y
    std::vector<CPt2D<double>> edges;
    std::vector<CLine2D<double>> lines;
    struct Case { int count; std::vector<double> xs; };
    const Case cases[] = {{1, {5}}, {2, {5, 25}}, {5, {5, 10, 15, 20, 25}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ScanLineEdges(img.data(), w, h, CRect<int>(0, 0, w, h), seg, 0, 1.0f, 2, 3, c.count, &edges,
                                &lines),
                  0);
        ASSERT_EQ(lines.size(), c.xs.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_NEAR(lines[k].Center().x, c.xs[k], 1e-9);
            EXPECT_NEAR(lines[k].Center().y, 20, 1e-9);
            EXPECT_NEAR(lines[k].end.y - lines[k].start.y, 7, 1e-9);  // 2n + span, downwards
            EXPECT_NEAR(lines[k].end.x - lines[k].start.x, 0, 1e-9);
        }
    }
    EXPECT_EQ(ScanLineEdges(img.data(), w, h, CRect<int>(0, 0, w, h), seg, 0, 1.0f, 2, 3, 0, &edges, &lines), 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ScanLineEdges(img.data(), w, h, CRect<int>(0, 0, w, h), CLine2D<double>(5, 5, 5, 5), 0, 1.0f, 2, 3, 3,
                            &edges, &lines),
              0);
}

TEST(EdgeSearch, ScanLineEdgeRefinedBetweenSamples)
{
    // Columns: 10 up to x = 18, 15 at 19, 25 at 20, 30 from 21: the ramp crosses the mid level 20
    // at x = 19.5.
    const int w = 40, h = 30;
    std::vector<float> img(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y * w + x)] = x <= 18 ? 10.0f : x == 19 ? 15.0f : x == 20 ? 25.0f : 30.0f;
    std::vector<unsigned char> bytes(img.begin(), img.end());
    const CLine2D<double> seg(20, 25, 20, 5);  // upwards: scan lines point along +x
    std::vector<CPt2D<double>> edges;
    std::vector<CLine2D<double>> lines;
    ASSERT_EQ(ScanLineEdges(img.data(), w, h, CRect<int>(0, 0, w, h), seg, 1, 2.0f, 3, 6, 3, &edges, &lines), 3);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(edges[k].x, 19.5, 0.2) << k;
        EXPECT_NEAR(edges[k].y, lines[k].start.y, 1e-9);
        EXPECT_NE(edges[k].x, std::floor(edges[k].x));
    }
    EXPECT_EQ(ScanLineEdges(bytes.data(), w, h, CRect<int>(0, 0, w, h), seg, 0, (unsigned char)2, 3, 6, 2, &edges,
                            nullptr),
              2);
    EXPECT_NEAR(edges[0].x, 19.5, 0.3);
    // A falling edge is all that is asked for: none here.
    EXPECT_EQ(ScanLineEdges(img.data(), w, h, CRect<int>(0, 0, w, h), seg, -1, 2.0f, 3, 6, 3, &edges, &lines), 0);
    EXPECT_EQ(lines.size(), 3u);
    // Scan lines cut short by the region give nothing but are still listed.
    EXPECT_EQ(ScanLineEdges(img.data(), w, h, CRect<int>(17, 0, 23, h), seg, 1, 2.0f, 3, 6, 3, &edges, &lines), 0);
    EXPECT_EQ(lines.size(), 3u);
}

TEST(EdgeSearch, SamplerStaysInsideTheImage)
{
    const int w = 5, h = 5;
    std::vector<float> img(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        img[size_t(i)] = float(i);
    std::vector<float> values;
    std::vector<CPt2D<double>> pts;
    // Along the last column and the last row: the missing neighbours weigh 0.
    ASSERT_EQ(SampleScanLine(img.data(), w, h, CRect<int>(0, 0, w, h), CPt2D<double>(4, 0), CPt2D<double>(4, 4),
                             &values, &pts),
              4);
    for (size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(values[k], 4 + 5 * pts[k].y, 1e-4);
    ASSERT_EQ(SampleScanLine(img.data(), w, h, CRect<int>(0, 0, w, h), CPt2D<double>(0, 4), CPt2D<double>(9, 4),
                             &values, &pts),
              4);
    EXPECT_NEAR(values.back(), 20 + pts.back().x, 1e-4);
    // Missing the region: nothing, outputs cleared.
    EXPECT_EQ(SampleScanLine(img.data(), w, h, CRect<int>(0, 0, 2, 2), CPt2D<double>(3, 3), CPt2D<double>(4, 4),
                             &values, &pts),
              0);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(pts.empty());
    // Bytes are truncated toward zero.
    const std::vector<unsigned char> bytes = {0, 3, 0, 3};
    std::vector<unsigned char> bv;
    ASSERT_EQ(SampleScanLine(bytes.data(), 2, 2, CRect<int>(0, 0, 2, 2), CPt2D<double>(0, 0.5), CPt2D<double>(1, 0.5),
                             &bv, &pts),
              1);
    EXPECT_EQ(bv[0], 0);  // 0.005 from the start: 3 * 0.005 truncates to 0
}
