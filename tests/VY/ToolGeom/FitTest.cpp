// The fitting rules: exact planes and polynomial surfaces of orders 0 to 5 recovered from every
// source of samples, vertex sampling, and removal against output.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "VY/VYToolGeom.h"

namespace {

// An exact surface of the given order (a plane for order < 0) with small, distinct coefficients.
double FitExact(int order, double x, double y)
{
    if (order < 0)
        return 0.3 * x - 0.2 * y + 5;
    double z = 0, k = 1;
    for (int n = 0; n <= order; ++n)
        for (int p = n; p >= 0; --p, k += 1)
            z += (std::fmod(k, 3) - 1) * 0.5 / std::pow(10.0, n) * std::pow(x, p) * std::pow(y, n - p);
    return z;
}

std::vector<float> FitImage(int order, int w, int h)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * size_t(w) + size_t(x)] = static_cast<float>(FitExact(order, x, y));
    return img;
}

}  // namespace

TEST(VYFit, ExactSurfacesAreRecoveredFromEverySource)
{
    const int w = 24, h = 20;
    const QOR::CRect<int> rect(5, 4, 17, 15);
    std::vector<float> weight(size_t(w) * size_t(h), 0);
    for (int y = 2; y < 18; ++y)
        for (int x = 3; x < 20; ++x)
            weight[size_t(y) * w + size_t(x)] = 1;
    // A polygon with 30 scattered vertices inside the image and two outside that are dropped.
    std::vector<QOR::CPt2D<double>> vertices{{-3, 4}, {4, 25}};
    for (int i = 0; i < 30; ++i)
        vertices.emplace_back((i * 7) % w + 0.2, (i * 11 + i * i) % h - 0.3);
    for (int order = -1; order <= 5; ++order) {
        const std::vector<float> img = FitImage(order, w, h);
        float peak = 0;
        for (float v : img)
            peak = std::max(peak, std::fabs(v));
        const std::vector<QOR::CPt3D<float>> points = VYFitVertexSamples(img.data(), w, h, vertices);
        ASSERT_EQ(points.size(), 30u);
        for (EVYFitSource source : {EVYFitSource::Inner, EVYFitSource::Outer, EVYFitSource::Weight,
                                    EVYFitSource::Points}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " source " << int(source));
            SVYFitSurface s;
            ASSERT_TRUE(VYFitSurface(img.data(), w, h, source, rect, weight.data(), points, order, &s));
            EXPECT_EQ(s.bPlane, order < 0);
            std::vector<float> removed = img, output(img.size(), -99);
            VYApplySurface(removed.data(), w, h, s, true);
            VYApplySurface(output.data(), w, h, s, false);
            double worst = 0, worstOut = 0;
            for (size_t i = 0; i < img.size(); ++i) {
                worst = std::max(worst, double(std::fabs(removed[i])));
                worstOut = std::max(worstOut, double(std::fabs(output[i] - img[i])));
            }
            EXPECT_LT(worst, 1e-3 * (1 + peak));
            EXPECT_LT(worstOut, 1e-3 * (1 + peak));
        }
    }
}

TEST(VYFit, SamplesAndFailures)
{
    const int w = 8, h = 6;
    const std::vector<float> img = FitImage(-1, w, h);
    // Rounding by +0.5 and truncation; -0.4 rounds into the image, -0.6 and the far edge do not.
    const std::vector<QOR::CPt3D<float>> pts =
        VYFitVertexSamples(img.data(), w, h, {{1.4, 2.5}, {-0.4, 0}, {-0.6, 0}, {7.49, 5.2}, {7.5, 1}, {2, 5.5}});
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].x, 1);
    EXPECT_EQ(pts[0].y, 3);
    EXPECT_EQ(pts[0].z, img[3 * w + 1]);
    EXPECT_EQ(pts[1].x, 0);
    EXPECT_EQ(pts[2].x, 7);
    EXPECT_EQ(pts[2].y, 5);

    EXPECT_EQ(VYFitTermCount(0), 1);
    EXPECT_EQ(VYFitTermCount(2), 6);
    EXPECT_EQ(VYFitTermCount(5), 21);

    SVYFitSurface s;
    s.a = 42;
    // A rectangle covering the image leaves no outer sample.
    EXPECT_FALSE(VYFitSurface(img.data(), w, h, EVYFitSource::Outer, QOR::CRect<int>(0, 0, w, h), nullptr, {}, -1, &s));
    // Collinear points give no plane; no weight image, no weighted fit.
    const std::vector<QOR::CPt3D<float>> line{{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 4}};
    EXPECT_FALSE(VYFitSurface(img.data(), w, h, EVYFitSource::Points, {}, nullptr, line, -1, &s));
    EXPECT_FALSE(VYFitSurface(img.data(), w, h, EVYFitSource::Weight, {}, nullptr, {}, 1, &s));
    EXPECT_EQ(s.a, 42);
    // Order 0 through one point is a constant.
    ASSERT_TRUE(VYFitSurface(img.data(), w, h, EVYFitSource::Points, {}, nullptr, {{2, 2, 7.5f}}, 0, &s));
    std::vector<float> out(size_t(w) * h);
    VYApplySurface(out.data(), w, h, s, false);
    for (float v : out)
        EXPECT_FLOAT_EQ(v, 7.5f);
}
