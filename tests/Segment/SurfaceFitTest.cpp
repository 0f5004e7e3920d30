/*
 * Fits planes, polynomials and Gaussian peaks to images computed from known formulas and checks
 * the recovered coefficients, then subtracts fitted surfaces again. FitImage turns a formula into
 * pixels and Poly evaluates a coefficient list with its exponent lists, so fit and formula can be
 * compared at chosen points. The polynomial tests depend on the three parallel vectors that the
 * fit fills and the removal reads: entry k of each describes one term. Failure cases start from
 * sentinel outputs, and some also compare the exact message on stderr.
 */
#include "Segment/SurfaceFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace QOR;

namespace {

std::vector<float> FitImage(int w, int h, const std::function<double(int, int)>& f)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * size_t(w) + size_t(x)] = static_cast<float>(f(x, y));
    return img;
}

// Term k is c[k] * x^px[k] * y^py[k]. With c = {4, -0.5}, px = {0, 1} and py = {0, 0}, the value
// at x = 2 is 4 - 1 = 3.
double Poly(const std::vector<double>& c, const std::vector<int>& px, const std::vector<int>& py, double x, double y)
{
    double s = 0;
    for (size_t k = 0; k < c.size(); ++k)
        s += c[k] * std::pow(x, px[k]) * std::pow(y, py[k]);
    return s;
}

}  // namespace

TEST(SurfaceFit, PlaneInImageCoordinatesForAnyRegion)
{
    const int w = 40, h = 30;
    const std::vector<float> img = FitImage(w, h, [](int x, int y) { return 2.0 * x + 3.0 * y + 5.0; });
    // The third region reaches past the 40 x 30 image, leaving 10 x 10 pixels to sample. The last
    // one has four pixels for three unknowns.
    const CRect<int> regions[] = {{0, 0, w, h}, {10, 5, 20, 25}, {30, 20, 60, 60}, {0, 0, 2, 2}};
    for (const CRect<int>& r : regions) {
        for (int step : {1, 3}) {
            // Too few samples would fall in the region: the 2 x 2 one is skipped at step 3 (2 < 6)
            // but still runs at step 1.
            if (r.Width() < 2 * step)
                continue;
            SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " step " << step);
            double a = 0, b = 0, c = 0;
            ASSERT_TRUE(ImgFitPlane(img.data(), w, h, r, step, &a, &b, &c));
            EXPECT_NEAR(a, 2.0, 1e-6);
            EXPECT_NEAR(b, 3.0, 1e-6);
            // The offset refers to the image origin, not to the region's corner. For the region
            // starting at (10, 5), a local offset would be 20 + 15 + 5 = 40 instead of 5.
            EXPECT_NEAR(c, 5.0, 1e-4);
        }
    }
}

TEST(SurfaceFit, PlaneFailsOnSingularSamplesAndKeepsOutputs)
{
    const int w = 20, h = 10;
    const std::vector<float> img = FitImage(w, h, [](int x, int y) { return x + y; });
    const std::vector<float> zero(img.size(), 0.0f);
    double a = 7, b = 8, c = 9;
    // In a single row y is constant, so its slope cannot be told apart from the offset and the
    // equations are singular. A single column does the same to x.
    EXPECT_FALSE(ImgFitPlane(img.data(), w, h, CRect<int>(0, 4, w, 5), 1, &a, &b, &c));   // one row
    EXPECT_FALSE(ImgFitPlane(img.data(), w, h, CRect<int>(3, 0, 4, h), 1, &a, &b, &c));   // one column
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgFitPlane(img.data(), w, h, CRect<int>(0, 0, w, h), 0, &a, &b, &c));   // no step
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgFitPlane] The sampling step must be at least 1.\n");
    EXPECT_FALSE(ImgFitPlane(img.data(), w, h, CRect<int>(0, 0, w, h), zero.data(), w, h, CRect<int>(0, 0, w, h), 1,
                             &a, &b, &c));  // all weights 0
    // The three values set before the first call have to survive all four failures.
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(c, 9);
}

TEST(SurfaceFit, WeightsMaskOutOutliersAtTheSameOffset)
{
    const int w = 24, h = 16;
    std::vector<float> img = FitImage(w, h, [](int x, int y) { return 0.5 * x - 0.25 * y + 1.0; });
    // The weight image is larger and its region starts elsewhere: offsets pair up.
    const int ww = 40, wh = 30;
    std::vector<float> weight(size_t(ww) * size_t(wh), 1.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % 5 == 0) {
                // Image pixel (x, y) pairs with weight pixel (x + 3, y + 7). The outlier at (2, 3)
                // gets its zero at (5, 10), index 10 * 40 + 5 = 405. Pairing by absolute position
                // instead would let values of 1000 into the fit.
                img[size_t(y * w + x)] = 1000.0f;
                weight[size_t((y + 7) * ww + x + 3)] = 0.0f;
            }
    double a = 0, b = 0, c = 0;
    ASSERT_TRUE(ImgFitPlane(img.data(), w, h, CRect<int>(0, 0, w, h), weight.data(), ww, wh, CRect<int>(3, 7, ww, wh),
                            1, &a, &b, &c));
    EXPECT_NEAR(a, 0.5, 1e-5);
    EXPECT_NEAR(b, -0.25, 1e-5);
    EXPECT_NEAR(c, 1.0, 1e-4);

    std::vector<double> k;
    std::vector<int> px, py;
    ASSERT_TRUE(ImgFitPolynomialSurf(img.data(), w, h, CRect<int>(0, 0, w, h), weight.data(), ww, wh,
                                     CRect<int>(3, 7, ww, wh), 1, 1, &k, &px, &py));
    // Degree 1 lists its terms as 1, x, y, so the offset comes first here, while ImgFitPlane
    // returns it last.
    EXPECT_NEAR(k[0], 1.0, 1e-4);
    EXPECT_NEAR(k[1], 0.5, 1e-5);
    EXPECT_NEAR(k[2], -0.25, 1e-5);
}

TEST(SurfaceFit, PolynomialTermOrderAndLowDegrees)
{
    const int w = 16, h = 12;
    const std::vector<float> img = FitImage(w, h, [](int x, int y) { return (x * 7 + y * 3) % 5; });
    double mean = 0;
    for (float v : img)
        mean += v;
    mean /= double(img.size());
    // A negative degree is treated as degree 0. The single constant that fits best in the
    // least-squares sense is the mean of the pixels.
    for (int degree : {0, -3}) {
        std::vector<double> c;
        std::vector<int> px, py;
        ASSERT_TRUE(ImgFitPolynomialSurf(img.data(), w, h, CRect<int>(0, 0, w, h), degree, 1, &c, &px, &py));
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(px, std::vector<int>{0});
        EXPECT_EQ(py, std::vector<int>{0});
        EXPECT_NEAR(c[0], mean, 1e-9);
    }
    // Degree 2 recovers its six coefficients in the order 1, x, y, x^2, xy, y^2.
    const std::vector<double> truth = {4.0, -0.5, 0.25, 0.03, -0.02, 0.01};
    const std::vector<int> tx = {0, 1, 0, 2, 1, 0}, ty = {0, 0, 1, 0, 1, 2};
    const std::vector<float> quad = FitImage(w, h, [&](int x, int y) { return Poly(truth, tx, ty, x, y); });
    std::vector<double> c;
    std::vector<int> px, py;
    // The region starts at (2, 1), yet the coefficients still have to come out in image
    // coordinates.
    ASSERT_TRUE(ImgFitPolynomialSurf(quad.data(), w, h, CRect<int>(2, 1, w, h), 2, 1, &c, &px, &py));
    EXPECT_EQ(px, tx);
    EXPECT_EQ(py, ty);
    for (size_t k = 0; k < truth.size(); ++k)
        EXPECT_NEAR(c[k], truth[k], 1e-5 * (k < 3 ? 1.0 : 0.1)) << k;
    // Degree 3 continues with x^3, x^2 y, x y^2, y^3.
    ASSERT_TRUE(ImgFitPolynomialSurf(quad.data(), w, h, CRect<int>(0, 0, w, h), 3, 1, &c, &px, &py));
    // The vectors still hold the six terms of the previous fit and must be replaced, not extended.
    // Within one degree the power of x falls as that of y rises, giving (n + 1)(n + 2) / 2 terms:
    // 10 for n = 3.
    EXPECT_EQ(px, (std::vector<int>{0, 1, 0, 2, 1, 0, 3, 2, 1, 0}));
    EXPECT_EQ(py, (std::vector<int>{0, 0, 1, 0, 1, 2, 0, 1, 2, 3}));
}

TEST(SurfaceFit, PolynomialFailureFillsExponentsOnly)
{
    const int w = 8, h = 8;
    const std::vector<float> img(size_t(w * h), 1.0f);
    std::vector<double> c = {42.0};
    std::vector<int> px, py;
    // A 2 x 2 region cannot determine the six terms of degree 2.
    EXPECT_FALSE(ImgFitPolynomialSurf(img.data(), w, h, CRect<int>(0, 0, 2, 2), 2, 1, &c, &px, &py));
    EXPECT_EQ(px.size(), 6u);
    EXPECT_EQ(py.size(), 6u);
    // The coefficient vector has grown from one entry to six although the fit failed, so its size
    // does not tell success; only the return value does. The old first entry stays in place.
    EXPECT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0], 42.0);
    // A degree whose normal matrix could not be held is refused before anything is touched.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgFitPolynomialSurf(img.data(), w, h, CRect<int>(0, 0, w, h), 70000, 1, &c, &px, &py));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgFitPolynomialSurf] The degree is above 60.\n");
    // The six exponents from the failed degree 2 call are still there, which shows that the
    // refusal came before any resizing. Degree 70000 would need about 2.45 billion terms.
    EXPECT_EQ(px.size(), 6u);
}

// Degree 5 over a 4k-wide image: raw powers of x reach 1e18, so the fit must still recover the
// surface everywhere, corners included, and the removal must cancel it.
TEST(SurfaceFit, DegreeFiveStaysAccurateOnLargeImages)
{
    const int w = 4096, h = 3072, step = 32;
    // No term exceeds total degree 5, so the fitted model can represent this surface exactly and
    // any larger error comes from the arithmetic.
    auto surface = [&](int x, int y) {
        const double u = (x - 2000.0) / 2048.0, v = (y - 1500.0) / 1536.0;
        return 100.0 + 20 * u - 10 * v + 5 * u * v + 3 * u * u * u - 2 * v * v * v * v + std::pow(u, 5) +
               0.5 * u * u * std::pow(v, 3);
    };
    std::vector<float> img(size_t(w) * size_t(h), 0.0f);
    // Only the pixels at 16, 48, 80 and so on are filled, the positions the fit is expected to
    // sample at step 32. Any other pixel holds 0 and would pull the surface away.
    for (int y = step / 2; y < h; y += step)
        for (int x = step / 2; x < w; x += step)
            img[size_t(y) * size_t(w) + size_t(x)] = static_cast<float>(surface(x, y));
    std::vector<double> c;
    std::vector<int> px, py;
    ASSERT_TRUE(ImgFitPolynomialSurf(img.data(), w, h, CRect<int>(0, 0, w, h), 5, step, &c, &px, &py));
    ASSERT_EQ(c.size(), 21u);
    // The outermost samples lie at 16 and 4080 in x, so the checks at 0 and 4095 also test the
    // surface slightly beyond them.
    for (int y : {0, 777, 3071})
        for (int x : {0, 1234, 4095})
            EXPECT_NEAR(Poly(c, px, py, x, y), surface(x, y), 1e-3) << x << "," << y;
    // The removal evaluates the same coefficients: residuals of a sampled row are float noise.
    std::vector<float> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        row[size_t(x)] = static_cast<float>(surface(x, 0));
    // Row 0 of a one-row image stands for image row 0.
    ImgRemovePolynomialSurf(row.data(), w, 1, CRect<int>(0, 0, w, 1), c, px, py, 1);
    for (int x = 0; x < w; x += 97)
        EXPECT_NEAR(row[size_t(x)], 0.0f, 2e-3f) << x;
}

TEST(SurfaceFit, GaussPeakAndItsFailures)
{
    const int w = 40, h = 40;
    const std::vector<float> peak =
        FitImage(w, h, [](int x, int y) { return std::exp(-((x - 10.0) * (x - 10.0) + (y - 20.0) * (y - 20.0)) / 8.0); });
    double p[5] = {0, 0, 0, 0, 0};
    // The result is ordered as height, centre x, variance x, centre y, variance y. The divisor 8
    // is twice the variance, hence 4. The threshold 0.01 keeps pixels within about 6 of the
    // centre, inside the region's reach of 8.
    ASSERT_TRUE(ImgFitGauss(peak.data(), w, h, CRect<int>(2, 12, 19, 29), 0.01f, p));
    EXPECT_NEAR(p[0], 1.0, 1e-4);
    EXPECT_NEAR(p[1], 10.0, 1e-4);
    EXPECT_NEAR(p[2], 4.0, 1e-3);
    EXPECT_NEAR(p[3], 20.0, 1e-4);
    EXPECT_NEAR(p[4], 4.0, 1e-3);

    double q[5] = {1, 2, 3, 4, 5};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgFitGauss(peak.data(), w, h, CRect<int>(30, 0, 40, 10), 0.5f, q));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgFitGauss] All data < threshold.\n");
    // A bowl is no peak: false without a message.
    const std::vector<float> bowl = FitImage(w, h, [](int x, int y) { return 1.0 + (x - 20.0) * (x - 20.0) + (y - 20) * (y - 20); });
    testing::internal::CaptureStderr();
    // Values rise away from the centre of the bowl, which no positive variance can describe.
    EXPECT_FALSE(ImgFitGauss(bowl.data(), w, h, CRect<int>(10, 10, 30, 30), 0.0f, q));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A threshold of 0 does not take the logarithm of zero or negative values.
    std::vector<float> signedPeak = peak;
    // Row 0 supplies negative values. The far corner supplies zeros, since exp(-150) is too small
    // for a float. A logarithm of either would spread infinity or NaN into the fit.
    for (int x = 0; x < w; ++x)
        signedPeak[size_t(x)] = -1.0f;
    ASSERT_TRUE(ImgFitGauss(signedPeak.data(), w, h, CRect<int>(0, 0, w, h), 0.0f, q));
    EXPECT_TRUE(std::isfinite(q[0]));
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(std::isnan(q[k]));
}

TEST(SurfaceFit, RemovalModes)
{
    const int w = 12, h = 9;
    const std::vector<float> img = FitImage(w, h, [](int x, int y) { return 0.3 * x - 0.7 * y + 2 + ((x * y) % 3 - 1); });
    const CRect<int> r(2, 1, 10, 8);
    double a = 0, b = 0, c = 0;
    ASSERT_TRUE(ImgFitPlane(img.data(), w, h, r, 1, &a, &b, &c));
    std::vector<double> k;
    std::vector<int> px, py;
    ASSERT_TRUE(ImgFitPolynomialSurf(img.data(), w, h, r, 1, 1, &k, &px, &py));
    for (int mode : {1, 0, -1}) {
        SCOPED_TRACE(mode);
        std::vector<float> plane = img, poly = img;
        ImgRemovePlane(plane.data(), w, h, r, a, b, c, mode);
        ImgRemovePolynomialSurf(poly.data(), w, h, r, k, px, py, mode);
        double sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y * w + x);
                if (!r.PtIn(x, y)) {
                    EXPECT_EQ(plane[i], img[i]);
                    continue;
                }
                const float s = static_cast<float>(a * x + b * y + c);
                // With a pixel of 5 and a surface value of 3, a positive mode leaves 2, mode 0
                // writes 3 and a negative mode leaves -2.
                const float expect = mode > 0 ? img[i] - s : mode == 0 ? s : s - img[i];
                EXPECT_EQ(plane[i], expect);
                EXPECT_NEAR(poly[i], expect, 1e-5);
                sum += plane[i];
            }
        // A least-squares fit with a constant term has residuals that sum to zero over its
        // samples. Mode 0 writes the surface itself, whose mean need not be zero.
        if (mode != 0) {
            EXPECT_NEAR(sum / (r.Width() * r.Height()), 0.0, 1e-5);
        }
    }
    // Inconsistent vectors leave the image alone.
    std::vector<float> same = img;
    // The three calls cover a y exponent list shorter than the others, no terms at all, and a
    // negative exponent.
    ImgRemovePolynomialSurf(same.data(), w, h, r, k, px, std::vector<int>{0}, 1);
    ImgRemovePolynomialSurf(same.data(), w, h, r, std::vector<double>{}, {}, {}, 1);
    ImgRemovePolynomialSurf(same.data(), w, h, r, {1.0}, {-1}, {0}, 1);
    EXPECT_EQ(same, img);
}
