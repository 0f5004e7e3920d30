// The display-free arithmetic of the gamma, Wiener and threshold dialogs and of the manual set,
// replace and face commands.
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "Display/FFTRecon.h"
#include "VY/VYAdjust.h"

TEST(VYAdjust, GammaPositionsLabelsAndTables)
{
    struct SCase {
        int position;
        double gamma;
        const char* label;
    };
    const SCase cases[] = {{1, 1.0, "1"}, {0, 0.962, "0.96"}, {-20, 0.2, "0.2"}, {20, 4.8, "4.8"},
                           {2, 1.2, "1.2"}, {-1, 0.9239, "0.92"}, {10, 2.8, "2.8"}};
    for (const SCase& c : cases) {
        const double g = VYMapGamma(c.position);
        EXPECT_NEAR(g, c.gamma, 1e-9) << c.position;
        EXPECT_EQ(wxString::Format("%.2g", g), c.label) << c.position;
    }
    EXPECT_EQ(VYMapGamma(1), 1.0);  // exactly neutral

    // Tables at 0.2, 1 and 4.8 against the formula; 1 is the identity; ends fixed.
    for (double g : {0.2, 1.0, 4.8}) {
        QOR::SColor table[256];
        VYGammaTable(g, table);
        for (int i = 0; i < 256; ++i) {
            const int v = int(255 * std::pow(i / 255.0, g) + 0.5);
            ASSERT_EQ(table[i], QOR::SColor(v, v, v)) << g << " " << i;
        }
        EXPECT_EQ(table[0].r, 0);
        EXPECT_EQ(table[255].r, 255);
    }
    QOR::SColor identity[256];
    VYGammaTable(1.0, identity);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(identity[i].g, i);
    QOR::SColor bright[256];
    VYGammaTable(0.2, bright);
    EXPECT_EQ(bright[128].r, int(255 * std::pow(128 / 255.0, 0.2) + 0.5));
    EXPECT_GT(bright[128].r, 200);

    // The curve: input 0 at the left edge and output 0 at the bottom edge of the square.
    const double s = 40;
    EXPECT_EQ(VYGammaCurvePoint(2.0, s, 0), QOR::CPt2D<double>(0, s));
    EXPECT_EQ(VYGammaCurvePoint(2.0, s, 50), QOR::CPt2D<double>(s, 0));
    EXPECT_DOUBLE_EQ(VYGammaCurvePoint(2.0, s, 25).y, 0.75 * s);
}

TEST(VYAdjust, WienerSliderMappings)
{
    struct SCase {
        int position;
        float nsr;
        const char* snr;
    };
    const SCase cases[] = {{49, 0.001f, "SNR 1000"}, {45, 0.005f, "SNR 200"}, {41, 0.009f, "SNR 111.1"},
                           {40, 0.01f, "SNR 100"},   {-9, 0.5f, "SNR 2"},     {0, 0.41f, "SNR 2.439"}};
    for (const SCase& c : cases) {
        const float nsr = VYWienerNSR(c.position);
        EXPECT_FLOAT_EQ(nsr, c.nsr) << c.position;
        EXPECT_EQ(wxString::Format("SNR %.4g", 1.0 / nsr), c.snr) << c.position;
    }
    EXPECT_EQ(wxString::Format("Alpha %.3f", VYWienerAlpha(1)), "Alpha 0.000");
    EXPECT_GT(VYWienerAlpha(1), 0.0f);
    EXPECT_EQ(wxString::Format("Alpha %.3f", VYWienerAlpha(50)), "Alpha 0.010");

    // The PSF: peak 1 at (0, 0), wrapped, even in both directions.
    const int W = 16, H = 12;
    std::vector<float> psf(W * H);
    VYWienerPSF(0.01f, W, H, psf.data());
    EXPECT_EQ(psf[0], 1.0f);
    for (int y = 1; y < H; ++y)
        for (int x = 1; x < W; ++x)
            ASSERT_EQ(psf[y * W + x], psf[(H - y) * W + (W - x)]) << x << " " << y;
    EXPECT_FLOAT_EQ(psf[1], std::exp(-0.5f * (1 / (W * 0.01f)) * (1 / (W * 0.01f))));
}

namespace {

// Direct circular convolution of img with kernel (both W x H, kernel centred on (0, 0)).
std::vector<float> WienerConvolve(const std::vector<float>& img, const std::vector<float>& kernel, int W, int H)
{
    std::vector<float> out(img.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double sum = 0;
            for (int v = 0; v < H; ++v)
                for (int u = 0; u < W; ++u)
                    sum += double(img[((y - v + H) % H) * W + (x - u + W) % W]) * kernel[v * W + u];
            out[y * W + x] = float(sum);
        }
    return out;
}

// The deconvolution of blurred by the PSF of alpha with the given nsr; normalised or as the
// plain unitary product H* G / (|H|^2 + nsr).
std::vector<float> WienerRestore(const std::vector<float>& blurred, float alpha, float nsr, int W, int H,
                                 bool normalised)
{
    const size_t n = size_t(W) * H;
    std::vector<float> psf(n), hr(n), hi(n), gr(n), gi(n), rr(n), ri(n), out(n), outIm(n);
    VYWienerPSF(alpha, W, H, psf.data());
    QOR::FFT2D(psf.data(), W, H, hr.data(), hi.data());
    QOR::FFT2D(blurred.data(), W, H, gr.data(), gi.data());
    if (normalised) {
        EXPECT_TRUE(VYWienerNormalise(hr.data(), hi.data(), W, H));
        VYWienerFilter(hr.data(), hi.data(), gr.data(), gi.data(), nsr, n, rr.data(), ri.data());
    } else {
        for (size_t i = 0; i < n; ++i) {
            const float d = hr[i] * hr[i] + hi[i] * hi[i] + nsr;
            rr[i] = (hr[i] * gr[i] - hi[i] * gi[i]) / d;
            ri[i] = (hr[i] * gi[i] + hi[i] * gr[i]) / d;
        }
    }
    QOR::IFFT2D(rr.data(), ri.data(), W, H, out.data(), outIm.data());
    return out;
}

}  // namespace

TEST(VYAdjust, WienerRestoresAReferenceBlurAtItsScale)
{
    const int W = 32, H = 24;
    const float alpha = 0.6f / W;  // a Gaussian of about 0.6 pixels across
    std::vector<float> scene(W * H, 10.0f);
    scene[5 * W + 7] = 200;
    scene[15 * W + 20] = 120;
    scene[16 * W + 20] = 80;
    // The reference blur: the PSF scaled to sum 1, convolved directly.
    std::vector<float> kernel(W * H);
    VYWienerPSF(alpha, W, H, kernel.data());
    double sum = 0;
    for (float k : kernel)
        sum += k;
    for (float& k : kernel)
        k = float(k / sum);
    const std::vector<float> blurred = WienerConvolve(scene, kernel, W, H);
    ASSERT_LT(blurred[5 * W + 7], 150.0f);

    // Normalised: the scene comes back at its own scale.
    const std::vector<float> restored = WienerRestore(blurred, alpha, 1e-6f, W, H, true);
    for (int i = 0; i < W * H; ++i)
        ASSERT_NEAR(restored[i], scene[i], 0.05) << i;

    // The plain unitary form carries the factor sqrt(W H) / sum of the peak-1 PSF.
    const std::vector<float> plain = WienerRestore(blurred, alpha, 1e-6f, W, H, false);
    const double factor = std::sqrt(double(W) * H) / sum;
    EXPECT_GT(factor, 10.0);
    EXPECT_NEAR(plain[5 * W + 7] / scene[5 * W + 7], factor, factor * 1e-2);
    EXPECT_NEAR(plain[0] / scene[0], factor, factor * 1e-2);

    // A constant image stays that constant at any width and NSR.
    const std::vector<float> flat(W * H, 37.5f);
    for (float nsr : {0.001f, 0.5f})
        for (float a : {0.0002f, 0.01f}) {
            const std::vector<float> out = WienerRestore(flat, a, nsr, W, H, true);
            for (float v : out)
                ASSERT_NEAR(v, 37.5f, 1e-3) << nsr << " " << a;
        }
}

TEST(VYAdjust, ThresholdTables)
{
    const QOR::SColor blue(0, 0, 100), orange(255, 150, 0), black(0, 0, 0), white(255, 255, 255);
    struct SCase {
        int t;
        bool low, high, final;
        int level;
        QOR::SColor colour;
    };
    const SCase cases[] = {
        {128, false, false, false, 127, blue},  {128, false, false, false, 128, orange},
        {128, true, false, false, 50, {50, 50, 50}}, {128, true, false, false, 200, orange},
        {128, false, true, false, 200, {200, 200, 200}}, {128, false, true, false, 3, blue},
        {128, false, false, true, 127, black},  {128, false, false, true, 128, white},
        {128, true, false, true, 5, {5, 5, 5}},  {128, false, true, true, 130, {130, 130, 130}},
        {0, false, false, false, 0, orange},    {0, false, false, true, 0, white},
        {0, false, true, true, 0, {0, 0, 0}},    {255, false, false, false, 254, blue},
        {255, false, false, false, 255, orange}, {255, false, false, true, 255, white},
    };
    for (const SCase& c : cases) {
        QOR::SColor table[256];
        VYThresholdTable(c.t, c.low, c.high, c.final, table);
        EXPECT_EQ(table[c.level], c.colour) << c.t << " " << c.low << c.high << c.final << " " << c.level;
    }
}

TEST(VYAdjust, CirclePixelsAndReplace)
{
    std::vector<QOR::CPt2D<int>> pixels;
    // Radius 0.4 on a pixel centre: that pixel only.
    VYCirclePixels(QOR::CCircle<double>(5, 6, 0.4), 20, 20, &pixels);
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0], QOR::CPt2D<int>(5, 6));
    // Against a brute force over the whole image, also cut by the border.
    for (const QOR::CCircle<double>& c : {QOR::CCircle<double>(10.3, 9.6, 4.2), QOR::CCircle<double>(1, 2, 3.5),
                                          QOR::CCircle<double>(18.5, 18.5, 6)}) {
        VYCirclePixels(c, 20, 20, &pixels);
        std::set<std::pair<int, int>> got;
        for (const QOR::CPt2D<int>& p : pixels)
            got.insert({p.x, p.y});
        EXPECT_EQ(got.size(), pixels.size());
        std::set<std::pair<int, int>> expected;
        const long ix = std::lround(c.centre.x), iy = std::lround(c.centre.y);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (float((x - ix) * (x - ix) + (y - iy) * (y - iy)) <= float(c.radius * c.radius))
                    expected.insert({x, y});
        EXPECT_EQ(got, expected) << c.centre.x << " " << c.radius;
    }
    VYCirclePixels(QOR::CCircle<double>(-50, -50, 3), 20, 20, &pixels);
    EXPECT_TRUE(pixels.empty());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v = {30, 30.0001f, -0.0f, 0, nan, 30};
    EXPECT_EQ(VYReplaceValue(v.data(), v.size(), 30, 1), 2u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 30.0001f);
    EXPECT_EQ(VYReplaceValue(v.data(), v.size(), 0, 7), 2u);  // -0 equals 0
    EXPECT_EQ(v[2], 7);
    EXPECT_EQ(VYReplaceValue(v.data(), v.size(), nan, 7), 0u);
    EXPECT_TRUE(std::isnan(v[4]));
}

TEST(VYAdjust, FaceOutlinesAndPersonNumbers)
{
    // The nine outlines cover the 68 points; only point 30 is shared (nose bridge and lower nose).
    std::vector<int> uses(68, 0);
    int closed = 0;
    for (const SVYFaceOutline& o : kVYFaceOutlines) {
        for (int i = o.first; i <= o.last; ++i)
            ++uses[i];
        closed += o.closed;
    }
    for (int i = 0; i < 68; ++i)
        EXPECT_EQ(uses[i], i == 30 ? 2 : 1) << i;
    EXPECT_EQ(closed, 5);

    // a - b and b - c lie 0.4 apart, a - c 0.8: one person by the chain; d far: another; e has
    // another length and never joins; f equals d.
    const std::vector<std::vector<float>> faces = {
        {0, 0}, {5, 5}, {0.4f, 0}, {0.8f, 0}, {0, 0, 0}, {5, 5.3f}};
    EXPECT_EQ(VYNumberPersons(faces), (std::vector<int>{0, 1, 0, 0, 2, 1}));
    // Exactly 0.5 apart does not join.
    EXPECT_EQ(VYNumberPersons({{0, 0}, {0.5f, 0}}), (std::vector<int>{0, 1}));
    EXPECT_TRUE(VYNumberPersons({}).empty());
}
