#include "Segment/BoundaryTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace QOR;

namespace {

struct SImage {
    int w, h;
    std::vector<float> px;
    SImage(int w_, int h_, float v = 0) : w(w_), h(h_), px(size_t(w_) * size_t(h_), v) {}
    float& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void Fill(const CRect<int>& r, float v)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                at(x, y) = v;
    }
    void Disc(double cx, double cy, double radius, float v)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x - cx, y - cy) <= radius)
                    at(x, y) = v;
    }
};

int Trace(const SImage& img, const CRect<int>& roi, int passes, std::vector<std::vector<CPt2D<float>>>* out)
{
    return ImgTraceBoundary(img.px.data(), img.w, img.h, roi, 100.0f, passes, out);
}

CRect<int> Bounds(const std::vector<CPt2D<float>>& line)
{
    CRect<int> r(1 << 20, 1 << 20, -(1 << 20), -(1 << 20));
    for (const auto& p : line) {
        r.left = std::min(r.left, int(std::floor(p.x)));
        r.top = std::min(r.top, int(std::floor(p.y)));
        r.right = std::max(r.right, int(std::ceil(p.x)));
        r.bottom = std::max(r.bottom, int(std::ceil(p.y)));
    }
    return r;
}

}  // namespace

TEST(BoundaryTrace, CountsOfOutlines)
{
    struct Case {
        const char* name;
        void (*draw)(SImage*);
        int count;
    };
    const Case cases[] = {
        {"nothing", [](SImage*) {}, 0},
        {"everything", [](SImage* im) { im->Fill(CRect<int>(0, 0, 60, 50), 255); }, 0},
        {"one pixel", [](SImage* im) { im->at(20, 20) = 255; }, 0},
        {"disc", [](SImage* im) { im->Disc(30, 25, 12, 255); }, 1},
        {"ring", [](SImage* im) { im->Disc(30, 25, 15, 255); im->Disc(30, 25, 8, 0); }, 2},
        {"one-pixel closed stroke",
         [](SImage* im) {
             im->Fill(CRect<int>(10, 10, 40, 35), 255);
             im->Fill(CRect<int>(11, 11, 39, 34), 0);
         },
         1},
        {"two discs and a ring", [](SImage* im) {
             im->Disc(12, 12, 6, 255);
             im->Disc(45, 12, 6, 255);
             im->Disc(30, 35, 12, 255);
             im->Disc(30, 35, 5, 0);
         }, 4},
        {"hole open only diagonally",
         [](SImage* im) {
             im->Fill(CRect<int>(10, 10, 30, 30), 255);
             im->Fill(CRect<int>(13, 13, 27, 27), 0);
             for (int d = 27; d < 30; ++d)
                 im->at(d, d) = 0;  // a diagonal channel through the thick wall
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SImage img(60, 50);
        c.draw(&img);
        std::vector<std::vector<CPt2D<float>>> out(3);
        EXPECT_EQ(Trace(img, CRect<int>(0, 0, 60, 50), 5, &out), c.count);
        EXPECT_EQ(out.size(), size_t(c.count));
    }
}

TEST(BoundaryTrace, RegionCoordinatesAndPixelPositions)
{
    // A rectangle touching the region's left edge, traced without smoothing: its corners in
    // region coordinates.
    SImage img(80, 60);
    img.Fill(CRect<int>(10, 20, 30, 35), 255);
    std::vector<std::vector<CPt2D<float>>> out;
    ASSERT_EQ(Trace(img, CRect<int>(10, 5, 70, 55), 0, &out), 1);
    EXPECT_EQ(Bounds(out[0]), CRect<int>(0, 15, 19, 29));
    EXPECT_EQ(out[0].size(), 4u);  // only the corners stay
    for (const auto& p : out[0]) {
        EXPECT_TRUE(p.x == 0 || p.x == 19);
        EXPECT_TRUE(p.y == 15 || p.y == 29);
    }
    // The double instance and the char instance give the same outline.
    std::vector<std::vector<CPt2D<double>>> outD;
    ASSERT_EQ(ImgTraceBoundary(img.px.data(), 80, 60, CRect<int>(10, 5, 70, 55), 100.0f, 0, &outD), 1);
    ASSERT_EQ(outD[0].size(), out[0].size());
    std::vector<char> bytes(img.px.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = img.px[i] > 0 ? char(100) : char(-100);  // signed: -100 is below 10
    std::vector<std::vector<CPt2D<float>>> outC;
    ASSERT_EQ(ImgTraceBoundary(bytes.data(), 80, 60, CRect<int>(10, 5, 70, 55), char(10), 0, &outC), 1);
    EXPECT_EQ(outC[0].size(), out[0].size());
    EXPECT_EQ(Bounds(outC[0]), Bounds(out[0]));
    // Empty after clipping.
    EXPECT_EQ(Trace(img, CRect<int>(100, 0, 120, 10), 0, &out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(BoundaryTrace, LargeObjectsKeepTheirOutline)
{
    // Top row and left column dark, the rest bright: the frame is dark, the object touches the
    // other three sides. Its outline encloses nearly the whole region and must not be taken for
    // the frame's.
    for (int n : {100, 200}) {
        SCOPED_TRACE(n);
        SImage img(n, n, 255);
        img.Fill(CRect<int>(0, 0, n, 1), 0);
        img.Fill(CRect<int>(0, 0, 1, n), 0);
        std::vector<std::vector<CPt2D<float>>> out;
        ASSERT_EQ(ImgTraceBoundary(img.px.data(), n, n, CRect<int>(0, 0, n, n), 200.0f, 0, &out), 1);
        EXPECT_EQ(Bounds(out[0]), CRect<int>(1, 1, n - 1, n - 1));
    }
}

TEST(BoundaryTrace, BrightBorderMergesWithTheFrame)
{
    // Bright everywhere with two dark holes: the outer outline belongs to the frame and is left
    // out; the holes are outlined.
    SImage img(60, 50, 255);
    img.Disc(15, 25, 6, 0);
    img.Fill(CRect<int>(35, 15, 50, 35), 0);
    std::vector<std::vector<CPt2D<float>>> out;
    ASSERT_EQ(Trace(img, CRect<int>(0, 0, 60, 50), 0, &out), 2);
    // Ordered by point count: the square hole first. Hole outlines run on the dark pixels.
    EXPECT_EQ(Bounds(out[0]), CRect<int>(35, 15, 49, 34));
    // NaN pixels belong to neither objects nor background.
    SImage nan(40, 30);
    nan.Fill(CRect<int>(10, 10, 20, 20), 255);
    nan.at(15, 15) = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(Trace(nan, CRect<int>(0, 0, 40, 30), 0, &out), 1);  // the NaN pixel is no hole
}
