// The geometry rules: labeling counts and rectangles by connectivity and size, filling, thinning,
// boundaries, and the per-object shapes and centroid figures against direct geometry.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VY/VYCommandIds.h"
#include "VY/VYToolGeom.h"

namespace {

struct SGeomImage {
    int w, h;
    std::vector<float> px;
    SGeomImage(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), 0) {}
    void Fill(int x0, int y0, int x1, int y1, float v = 200)  // inclusive corners
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                px[size_t(y) * size_t(w) + size_t(x)] = v;
    }
    float At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A 3 x 3 square touching a 2 x 2 square at one corner, a separate 5 x 4 block and one pixel.
SGeomImage GeomBlobs()
{
    SGeomImage img(20, 14);
    img.Fill(1, 1, 3, 3);
    img.Fill(4, 4, 5, 5);
    img.Fill(10, 2, 14, 5);
    img.Fill(17, 10, 17, 10);
    return img;
}

}  // namespace

TEST(VYGeom, LabelingByConnectivityAndSize)
{
    const SGeomImage img = GeomBlobs();
    const struct {
        int connectivity, minSize, maxSize;
        std::vector<QOR::CRect<int>> rects;
        std::vector<int> counts;
    } cases[] = {
        {0, 0, 0, {{1, 1, 4, 4}, {10, 2, 15, 6}, {4, 4, 6, 6}, {17, 10, 18, 11}}, {9, 20, 4, 1}},
        {1, 0, 0, {{1, 1, 6, 6}, {10, 2, 15, 6}, {17, 10, 18, 11}}, {13, 20, 1}},
        {1, 2, 0, {{1, 1, 6, 6}, {10, 2, 15, 6}}, {13, 20}},
        {1, 2, 15, {{1, 1, 6, 6}}, {13}},
        {0, 4, 9, {{1, 1, 4, 4}, {4, 4, 6, 6}}, {9, 4}},
        // Within 5 pixels the squares and the block join (5 apart); the pixel (5.8 away) stays apart.
        {5, 0, 0, {{1, 1, 15, 6}, {17, 10, 18, 11}}, {33, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connectivity << ' ' << c.minSize << ' ' << c.maxSize);
        std::vector<float> labels(img.px.size(), 0);
        SVYObjects o;
        const int n = VYGeomLabel(img.px.data(), img.w, img.h, 127, c.connectivity, c.minSize, c.maxSize,
                                  labels.data(), &o);
        ASSERT_EQ(n, int(c.rects.size()));
        EXPECT_EQ(o.counts, c.counts);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(o.rects[size_t(k)], c.rects[size_t(k)]) << k;
            // Every pixel of the object carries its label.
            int seen = 0;
            for (float v : labels)
                seen += v == float(k + 1);
            EXPECT_EQ(seen, c.counts[size_t(k)]);
        }
    }
    // No object pixel: no object, a blank label image.
    std::vector<float> labels(img.px.size(), 0);
    SVYObjects o;
    EXPECT_EQ(VYGeomLabel(img.px.data(), img.w, img.h, 200, 1, 0, 0, labels.data(), &o), 0);
    for (float v : labels)
        EXPECT_EQ(v, 0);
}

TEST(VYGeom, FillingThinningAndBoundaries)
{
    // A closed ring of 255 around an inner area of 4 x 3 zeros; the fill from inside stops at it.
    SGeomImage ring(10, 8);
    ring.Fill(2, 1, 7, 5, 255);
    ring.Fill(3, 2, 6, 4, 0);
    const struct {
        float value;
        double type;
        int filled;  // pixels holding the fill value afterwards
    } fills[] = {{255, 0, 30}, {255, 0.5, 30}, {255, 1, 30}, {10, -0.5, 0}, {-1, -1, 80}};
    for (const auto& f : fills) {
        SGeomImage img = ring;
        VYGeomFill(img.px.data(), img.w, img.h, f.value, f.type, {4, 3}, 0);
        int n = 0;
        for (float v : img.px)
            n += v == f.value;
        EXPECT_EQ(n, f.filled) << f.value << ' ' << f.type;
    }
    // From outside, the ring keeps the fill from its inside.
    SGeomImage outside = ring;
    VYGeomFill(outside.px.data(), outside.w, outside.h, 100, 1, {0, 0}, 0);
    EXPECT_EQ(outside.At(0, 0), 100);
    EXPECT_EQ(outside.At(9, 7), 100);
    EXPECT_EQ(outside.At(2, 1), 255);
    EXPECT_EQ(outside.At(4, 3), 0);

    // A bar 3 pixels high thins to a line one pixel high.
    SGeomImage bar(24, 9);
    bar.Fill(3, 3, 20, 5);
    std::vector<float> thin(bar.px.size(), -1);
    long long us = -1;
    EXPECT_EQ(VYGeomThin(bar.px.data(), bar.w, bar.h, 127, thin.data(), &us), 1);
    EXPECT_GE(us, 0);
    std::set<int> rows;
    int kept = 0;
    for (int y = 0; y < bar.h; ++y)
        for (int x = 0; x < bar.w; ++x) {
            const float v = thin[size_t(y) * bar.w + size_t(x)];
            EXPECT_TRUE(v == 0 || v == 1) << x << ' ' << y;
            if (v == 1) {
                rows.insert(y);
                ++kept;
            }
        }
    EXPECT_EQ(rows, std::set<int>{4});
    EXPECT_GE(kept, 12);

    // The boundary of a 5 x 5 square: its 16 rim pixels at 255 on zeros, ordered or not.
    SGeomImage square(9, 9);
    square.Fill(2, 2, 6, 6);
    for (bool ordered : {true, false}) {
        std::vector<float> out(square.px.size(), -1);
        EXPECT_EQ(VYGeomBoundary(square.px.data(), 9, 9, 127, ordered, out.data(), &us), 1);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool rim = x >= 2 && x <= 6 && y >= 2 && y <= 6 && (x == 2 || x == 6 || y == 2 || y == 6);
                EXPECT_EQ(out[size_t(y) * 9 + size_t(x)], rim ? 255.0f : 0.0f) << ordered << ' ' << x << ' ' << y;
            }
    }
    // No object: zeros and 0 objects.
    std::vector<float> out(square.px.size(), -1);
    EXPECT_EQ(VYGeomBoundary(square.px.data(), 9, 9, 250, true, out.data(), &us), 0);
    for (float v : out)
        EXPECT_EQ(v, 0);
}

TEST(VYGeom, ShapesPerObjectAgainstDirectGeometry)
{
    // A 9 x 4 block (columns 2..10, rows 3..6) and a single pixel.
    SGeomImage img(16, 12);
    img.Fill(2, 3, 10, 6);
    img.Fill(14, 10, 14, 10);
    const std::set<std::pair<int, int>> corners{{2, 3}, {10, 3}, {2, 6}, {10, 6}};
    auto pointSet = [](const std::vector<QOR::CPt2D<int>>& pts) {
        std::set<std::pair<int, int>> s;
        for (const auto& p : pts)
            s.insert({p.x, p.y});
        return s;
    };
    for (int id : {EVYCmd::ToolGeomOthersOuterCorners, EVYCmd::ToolGeomOthersConvexHull,
                   EVYCmd::ToolGeomOthersSmallestBoundingPolygon}) {
        SVYGeomResult r;
        ASSERT_TRUE(VYGeomMeasure(id, img.px.data(), img.w, img.h, 127, 1, 0, 0, 0, &r));
        ASSERT_EQ(r.n, 2);
        ASSERT_EQ(r.objects.size(), 2u);
        EXPECT_EQ(pointSet(r.objects[0].points), corners) << id;
    }
    SVYGeomResult r;
    ASSERT_TRUE(
        VYGeomMeasure(EVYCmd::ToolGeomOthersSmallestBoundingBox, img.px.data(), img.w, img.h, 127, 1, 0, 0, 0, &r));
    EXPECT_NEAR(r.objects[0].width, 8, 1e-9);
    EXPECT_NEAR(r.objects[0].height, 3, 1e-9);
    EXPECT_NEAR(r.objects[0].centre.x, 6, 1e-9);
    EXPECT_NEAR(r.objects[0].centre.y, 4.5, 1e-9);
    EXPECT_NEAR(std::fmod(std::fabs(r.objects[0].angle), M_PI), 0, 1e-9);
    // The fixed angle takes the typed angle and no size limit from the third number.
    ASSERT_TRUE(VYGeomMeasure(EVYCmd::ToolGeomOthersFixedAngleBoundingBox, img.px.data(), img.w, img.h, 127, 1, 30, 0,
                              M_PI / 2, &r));
    ASSERT_EQ(r.n, 2);
    EXPECT_NEAR(r.objects[0].width, 3, 1e-9);
    EXPECT_NEAR(r.objects[0].height, 8, 1e-9);
    EXPECT_EQ(r.objects[0].angle, M_PI / 2);
    // The smallest circle through the four corner centres.
    ASSERT_TRUE(
        VYGeomMeasure(EVYCmd::ToolGeomOthersSmallestBoundingCircle, img.px.data(), img.w, img.h, 127, 1, 0, 0, 0, &r));
    EXPECT_NEAR(r.objects[0].centre.x, 6, 1e-6);
    EXPECT_NEAR(r.objects[0].centre.y, 4.5, 1e-6);
    EXPECT_NEAR(r.objects[0].radius, std::sqrt(16 + 2.25), 1e-6);
    EXPECT_NEAR(r.objects[1].radius, 1, 1e-9);
    // Size limits apply to the other variants.
    ASSERT_TRUE(
        VYGeomMeasure(EVYCmd::ToolGeomOthersSmallestBoundingCircle, img.px.data(), img.w, img.h, 127, 1, 2, 0, 0, &r));
    EXPECT_EQ(r.n, 1);
    EXPECT_FALSE(VYGeomMeasure(EVYCmd::ToolGeomDistance, img.px.data(), img.w, img.h, 127, 1, 0, 0, 0, &r));

    const struct {
        double degrees;
        int shown;
    } angles[] = {{-0.4, 0}, {44.5, 45}, {-44.5, -45}, {89.6, 90}, {0, 0}};
    for (const auto& a : angles)
        EXPECT_EQ(VYGeomAngleDegrees(a.degrees * M_PI / 180), a.shown) << a.degrees;
}

TEST(VYGeom, CentroidFigures)
{
    // Four 3 x 3 squares centred at the corners of a rectangle, one more in its middle.
    SGeomImage img(40, 30);
    const int cx[] = {5, 30, 5, 30, 17}, cy[] = {5, 5, 22, 22, 13};
    for (int i = 0; i < 5; ++i)
        img.Fill(cx[i] - 1, cy[i] - 1, cx[i] + 1, cy[i] + 1);
    SVYGeomResult r;
    ASSERT_TRUE(
        VYGeomMeasure(EVYCmd::ToolGeomOthersDelaunayTriangulation, img.px.data(), img.w, img.h, 127, 1, 0, 0, 0, &r));
    EXPECT_EQ(r.n, 5);
    ASSERT_EQ(r.centroids.size(), 5u);
    std::set<std::pair<int, int>> found;
    for (const auto& p : r.centroids)
        found.insert({p.x, p.y});
    EXPECT_EQ(found, (std::set<std::pair<int, int>>{{5, 5}, {30, 5}, {5, 22}, {30, 22}, {17, 13}}));
    // The middle point joins the four corners: four triangles, each using it.
    ASSERT_EQ(r.triangles.size(), 12u);
    for (size_t t = 0; t < 4; ++t) {
        int middle = 0;
        for (size_t k = 0; k < 3; ++k)
            middle += r.centroids[size_t(r.triangles[3 * t + k])] == QOR::CPt2D<int>(17, 13);
        EXPECT_EQ(middle, 1);
    }
    // Three objects give one triangle, two none.
    SGeomImage three = img;
    three.Fill(29, 21, 31, 23, 0);
    three.Fill(16, 12, 18, 14, 0);
    ASSERT_TRUE(
        VYGeomMeasure(EVYCmd::ToolGeomOthersDelaunayTriangulation, three.px.data(), 40, 30, 127, 1, 0, 0, 0, &r));
    EXPECT_EQ(r.triangles.size(), 3u);
    three.Fill(29, 4, 31, 6, 0);
    ASSERT_TRUE(
        VYGeomMeasure(EVYCmd::ToolGeomOthersDelaunayTriangulation, three.px.data(), 40, 30, 127, 1, 0, 0, 0, &r));
    EXPECT_TRUE(r.triangles.empty());

    // The k-d partition: one split per centroid, each inside the image and through its point.
    ASSERT_TRUE(
        VYGeomMeasure(EVYCmd::ToolGeomOthersKDTreeSpacePartition, img.px.data(), img.w, img.h, 127, 1, 0, 0, 0, &r));
    ASSERT_EQ(r.splits.size(), 5u);
    for (const QOR::CLine2D<int>& line : r.splits) {
        EXPECT_TRUE(line.start.x == line.end.x || line.start.y == line.end.y);
        for (const QOR::CPt2D<int>& p : {line.start, line.end}) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 40);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, 30);
        }
    }
    // No object: nothing at all.
    SGeomImage empty(8, 8);
    ASSERT_TRUE(VYGeomMeasure(EVYCmd::ToolGeomOthersKDTreeSpacePartition, empty.px.data(), 8, 8, 127, 1, 0, 0, 0, &r));
    EXPECT_EQ(r.n, 0);
    EXPECT_TRUE(r.splits.empty());
}
