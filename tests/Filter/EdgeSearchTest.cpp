/*
 * Searches synthetic step, line and ramp images for edges and compares the positions with those
 * known from the profile. A profile of 100 values is repeated as rows for the X searches and as
 * columns for the Y searches, so both directions must give the same count and mirrored points.
 * Points come line by line, which lets the tests compute the index of an edge from its line number
 * and its place in that line.
 */
#include "Filter/EdgeSearch.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace QOR;

namespace {

// A 100 x 3 image whose every row is the given profile.
std::vector<float> Rows(const std::vector<float>& profile, int rows = 3)
{
    std::vector<float> img;
    for (int y = 0; y < rows; ++y)
        img.insert(img.end(), profile.begin(), profile.end());
    return img;
}

// The transposed image: every column is the profile.
std::vector<float> Columns(const std::vector<float>& profile, int cols = 3)
{
    std::vector<float> img;
    for (float v : profile)
        img.insert(img.end(), size_t(cols), v);
    return img;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
std::vector<float> Profile(float (*f)(int))
{
    std::vector<float> p(100);
    for (int x = 0; x < 100; ++x)
        p[size_t(x)] = f(x);
    return p;
}

}  // namespace

TEST(EdgeSearch, IntegerEdgesOfSteppedRows)
{
    const auto step = Profile([](int x) { return x < 50 ? 0.0f : 100.0f; });
    const auto twoSteps = Profile([](int x) { return x < 30 ? 0.0f : (x < 60 ? 100.0f : 200.0f); });
    const auto line = Profile([](int x) { return x >= 50 && x <= 52 ? 100.0f : 0.0f; });
    const auto ramp = Profile([](int x) { return x < 40 ? 0.0f : 10.0f * float(std::min(x, 69) - 39); });
    struct Case {
        const char* name;
        const std::vector<float>* profile;
        float contrast;
        int type, h, index;
        std::vector<int> edges;
    };
    // Index 0 asks for all edges, n for the nth from the left and -n for the nth from the right;
    // an index past the last edge finds nothing. The step lies between columns 49 and 50, so a
    // search from the left reports 49 and one from the right 50. The long ramp is reported more
    // than once, 7 columns apart for h = 3. With h = 50 no centre fits into 100 columns.
    const Case cases[] = {
        {"step first", &step, 50, 1, 5, 0, {49}},      {"step index 1", &step, 50, 1, 5, 1, {49}},
        {"step last", &step, 50, 1, 5, -1, {50}},      {"step wrong type", &step, 50, -1, 5, 0, {}},
        {"step any type", &step, 50, 0, 5, 0, {49}},   {"two all", &twoSteps, 50, 1, 5, 0, {29, 59}},
        {"two 1", &twoSteps, 50, 1, 5, 1, {29}},       {"two 2", &twoSteps, 50, 1, 5, 2, {59}},
        {"two 3", &twoSteps, 50, 1, 5, 3, {}},         {"two -1", &twoSteps, 50, 1, 5, -1, {60}},
        {"two -2", &twoSteps, 50, 1, 5, -2, {30}},     {"two -3", &twoSteps, 50, 1, 5, -3, {}},
        {"bright line", &line, 20, 0, 2, 0, {49, 52}}, {"long ramp", &ramp, 20, 1, 3, 0, {42, 49, 56, 63}},
        {"h too long", &step, 50, 1, 50, 0, {}},       {"type 7 is 1", &step, 50, 7, 5, 0, {49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto img = Rows(*c.profile);
        // Starts with five stale points to show that the search replaces the contents of the list
        // instead of adding to them.
        std::vector<CPt2D<int>> pts(5, CPt2D<int>(-1, -1));
        const int n = ImgEdgeX(img.data(), 100, 3, CRect<int>(0, 0, 100, 3), c.contrast, c.type, c.h, c.index, 1, &pts);
        ASSERT_EQ(n, int(c.edges.size() * 3));
        ASSERT_EQ(pts.size(), size_t(n));
        for (int y = 0; y < 3; ++y)
            for (size_t i = 0; i < c.edges.size(); ++i)
                EXPECT_EQ(pts[size_t(y) * c.edges.size() + i], CPt2D<int>(c.edges[i], y));

        // The column search finds the same edges in the transposed image.
        const auto timg = Columns(*c.profile);
        std::vector<CPt2D<int>> tpts;
        ASSERT_EQ(ImgEdgeY(timg.data(), 3, 100, CRect<int>(0, 0, 3, 100), c.contrast, c.type, c.h, c.index, 1, &tpts), n);
        for (int x = 0; x < 3; ++x)
            for (size_t i = 0; i < c.edges.size(); ++i)
                EXPECT_EQ(tpts[size_t(x) * c.edges.size() + i], CPt2D<int>(x, c.edges[i]));
    }
}

TEST(EdgeSearch, SamplingGapAndRegions)
{
    std::vector<float> img(size_t(100) * 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 50; x < 100; ++x)
            img[size_t(y) * 100 + size_t(x)] = 100;
    std::vector<CPt2D<int>> pts;
    // Rows 5 to 99 sampled every 10 are 5, 15, up to 95, which makes ten points.
    ASSERT_EQ(ImgEdgeX(img.data(), 100, 120, CRect<int>(0, 5, 100, 100), 50.0f, 1, 5, 0, 10, &pts), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pts[size_t(i)], CPt2D<int>(49, 5 + 10 * i));
    // The region lies wholly to the right of the image. The points of the search before must be
    // cleared too.
    EXPECT_EQ(ImgEdgeX(img.data(), 100, 120, CRect<int>(200, 0, 300, 10), 50.0f, 1, 5, 0, 1, &pts), 0);
    EXPECT_TRUE(pts.empty());
    // Doubling this h would overflow an int, so the size test has to cope with it and find no
    // room.
    EXPECT_EQ(ImgEdgeX(img.data(), 100, 120, CRect<int>(0, 0, 100, 10), 50.0f, 1, std::numeric_limits<int>::max(), 0, 1,
                       &pts),
              0);
    // 2h equal to the region width: no centre fits.
    EXPECT_EQ(ImgEdgeX(img.data(), 100, 120, CRect<int>(45, 0, 55, 1), 50.0f, 1, 5, 0, 1, &pts), 0);
}

TEST(EdgeSearch, SubpixelRefinement)
{
    const auto step = Rows(Profile([](int x) { return x < 50 ? 0.0f : 100.0f; }));
    const auto ramp = Rows(Profile([](int x) { return x <= 39 ? 0.0f : (x >= 49 ? 100.0f : 10.0f * float(x - 39)); }));
    const auto quarter = Rows(Profile([](int x) { return x < 50 ? 0.0f : (x == 50 ? 25.0f : 100.0f); }));
    struct Case {
        const char* name;
        const std::vector<float>* img;
        int index;
        double x;
    };
    // The step gives 49.5 from either side, and the ramp reaches half height at 39 + 50 / 10 = 44.
    // The last value equals the point where a least-squares line through 0, 25 and 100 at columns
    // 49 to 51 crosses 50: its mean is 41.67 and its slope 50, so 50 + 8.33 / 50 = 50.167.
    const Case cases[] = {
        {"step from 49", &step, 1, 49.5}, {"step from 50", &step, -1, 49.5}, {"ramp", &ramp, 0, 44.0},
        {"three-level step", &quarter, 1, 50.0 + (50.0 - 125.0 / 3.0) / 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPt2D<double>> pts;
        ASSERT_EQ(ImgEdgeXSubpixel(c.img->data(), 100, 3, CRect<int>(0, 0, 100, 3), 20.0f, 1, 5, c.index, 1, &pts), 3);
        for (int y = 0; y < 3; ++y) {
            EXPECT_NEAR(pts[size_t(y)].x, c.x, 1e-9);
            EXPECT_EQ(pts[size_t(y)].y, y);
        }
    }
    // Columns refine y.
    const auto timg = Columns(Profile([](int x) { return x < 50 ? 0.0f : 100.0f; }));
    std::vector<CPt2D<double>> pts;
    // The refined coordinate is now y, while x stays the whole number of the column, so the second
    // point has x = 1.
    ASSERT_EQ(ImgEdgeYSubpixel(timg.data(), 3, 100, CRect<int>(0, 0, 3, 100), 50.0f, 1, 5, 1, 1, &pts), 3);
    EXPECT_DOUBLE_EQ(pts[1].y, 49.5);
    EXPECT_EQ(pts[1].x, 1.0);
}
