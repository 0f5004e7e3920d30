#include "Filter/FanWarp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace QOR;

namespace {

// Source pixel value 1000 * row + column.
std::vector<float> Indexed(int w, int h)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * size_t(w) + size_t(x)] = float(1000 * y + x);
    return img;
}

}  // namespace

TEST(FanWarp, FanGeometry)
{
    const int sw = 21, sh = 41, dw = 101, dh = 60;
    const auto src = Indexed(sw, sh);
    for (bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        std::vector<float> dst(size_t(dw) * dh, -1.0f);
        // Apex at (50, 10); inner radius 10, outer 50; a quarter turn.
        ImgFan(src.data(), sw, sh, CRect<int>(0, 0, sw, sh), dst.data(), dw, dh, CRect<int>(0, 0, dw, dh), kPi / 2, 10.0,
               50.0, linear);
        auto at = [&](int x, int y) { return dst[size_t(y) * dw + size_t(x)]; };
        EXPECT_EQ(at(50, 15), -1.0f);  // inside the inner arc
        EXPECT_EQ(at(5, 50), -1.0f);   // beyond the fan's left edge (45 degrees)
        EXPECT_EQ(at(95, 50), -1.0f);
        if (linear) {
            EXPECT_NEAR(at(50, 40), 20010.0f, 1e-2);  // both footprints symmetric about the sample
            continue;
        }
        EXPECT_EQ(at(50, 40), 20010.0f);  // straight down at distance 30: middle column, middle row
        EXPECT_EQ(at(50, 20), 10.0f);     // on the inner arc: top row
        // On the 45-degree edges the first and last source columns are sampled.
        const int e = 10 + 28;
        EXPECT_EQ(std::fmod(at(50 - 28, e), 1000.0f), 0.0f);
        EXPECT_EQ(std::fmod(at(50 + 28, e), 1000.0f), 20.0f);
    }
    // A full circle (angle 0) reaches above the apex; a bottom radius below the top one becomes top + 1.
    std::vector<float> dst(size_t(dw) * dh, -1.0f);
    ImgFan(src.data(), sw, sh, CRect<int>(0, 0, sw, sh), dst.data(), dw, dh, CRect<int>(0, 0, dw, dh), 0.0, 10.0, 50.0,
           false);
    EXPECT_NE(dst[size_t(10) * dw + 30], -1.0f);  // left of the apex, 20 away
    std::fill(dst.begin(), dst.end(), -1.0f);
    ImgFan(src.data(), sw, sh, CRect<int>(0, 0, sw, sh), dst.data(), dw, dh, CRect<int>(0, 0, dw, dh), kPi / 2, 30.0, 5.0,
           false);
    int written = 0;
    for (float v : dst)
        written += v != -1.0f;
    EXPECT_GT(written, 0);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            if (dst[size_t(y) * dw + size_t(x)] != -1.0f) {
                const double r = std::hypot(x - 50.0, y - (dh - 31));
                EXPECT_GE(r, 29.4);
                EXPECT_LE(r, 31.6);
            }
}

TEST(FanWarp, LinearFanAveragesTheFootprintNearTheApex)
{
    // A source whose value is its column: sampling averages columns around sx, so values stay near sx.
    const int sw = 200, sh = 20, dw = 81, dh = 45;
    std::vector<float> src(size_t(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            src[size_t(y) * sw + size_t(x)] = float(x);
    std::vector<float> dst(size_t(dw) * dh, -1.0f);
    ImgFan(src.data(), sw, sh, CRect<int>(0, 0, sw, sh), dst.data(), dw, dh, CRect<int>(0, 0, dw, dh), kPi / 2, 2.0, 40.0,
           true);
    // Near the apex (5, 40 rows up) one destination pixel spans about 200 / (pi/2 * 4) columns.
    const int apexY = dh - 40;
    const double phi = std::atan2(2.0, 4.0);
    const double sx = (phi / (kPi / 2) + 0.5) * (sw - 1);
    EXPECT_NEAR(dst[size_t(apexY + 4) * dw + 42], sx, 1.0);
    // Farther out, the footprint along the arc is narrower.
    const double phiFar = std::atan2(10.0, 36.0);
    EXPECT_NEAR(dst[size_t(apexY + 36) * dw + 50], (phiFar / (kPi / 2) + 0.5) * (sw - 1), 0.1);
}

TEST(FanWarp, UnfanReadsArcs)
{
    // A source whose value is the distance from the centre: every unfanned row is one radius.
    const int sw = 120, sh = 80;
    struct Case {
        const char* name;
        CPt2D<double> centre;
        double rho0, rho1;
    };
    const Case cases[] = {
        {"centre above", {60, -20}, 20, 99},
        {"centre on the middle row", {60, 40}, 0, 39},
        {"centre in the lower half", {60, 60}, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> src(size_t(sw) * sh);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                src[size_t(y) * sw + size_t(x)] = float(std::hypot(x - c.centre.x, y - c.centre.y));
        const int dw = 31, dh = 21;
        for (bool linear : {true, false}) {
            std::vector<float> dst(size_t(dw) * dh, -1.0f);
            ImgUnfan(src.data(), sw, sh, CRect<int>(0, 0, sw, sh), dst.data(), dw, dh, CRect<int>(0, 0, dw, dh), c.centre,
                     kPi / 3, linear);
            int written = 0;
            for (int v = 0; v < dh; ++v) {
                const double rho = c.rho0 + (c.rho1 - c.rho0) * v / (dh - 1);
                for (int a = 0; a < dw; ++a) {
                    const float got = dst[size_t(v) * dw + size_t(a)];
                    if (got == -1.0f)
                        continue;
                    ++written;
                    // The cone is not bilinear near its tip.
                    EXPECT_NEAR(got, rho, linear ? (rho < 5 ? 0.5 : 0.05) : 1.5) << a << "," << v;
                }
            }
            EXPECT_GT(written, dw * dh / 2);
        }
    }
    // A destination one row high writes nothing.
    std::vector<float> src(size_t(sw) * sh, 1.0f), dst(10, -1.0f);
    ImgUnfan(src.data(), sw, sh, CRect<int>(0, 0, sw, sh), dst.data(), 10, 1, CRect<int>(0, 0, 10, 1), CPt2D<double>(60, 0),
             1.0, true);
    EXPECT_EQ(dst, std::vector<float>(10, -1.0f));
}

TEST(FanWarp, RadialDistortion)
{
    const int w = 41, h = 31;
    // k = 0 with equal sizes and an integer centre copies, for both pixel types.
    const auto src = Indexed(w, h);
    std::vector<float> dst(src.size(), -1.0f);
    ImgRadial(src.data(), w, h, CRect<int>(0, 0, w, h), dst.data(), w, h, CRect<int>(0, 0, w, h), CPt2D<double>(20, 15), 0.0);
    EXPECT_EQ(dst, src);
    std::vector<unsigned char> bytes(src.size()), out(src.size(), 7);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37);
    ImgRadial(bytes.data(), w, h, CRect<int>(0, 0, w, h), out.data(), w, h, CRect<int>(0, 0, w, h), CPt2D<double>(10, 5), 0.0);
    EXPECT_EQ(out, bytes);

    // A source whose value is the distance from the centre shows where each radius went.
    const CPt2D<double> c(20, 15);
    std::vector<float> radius(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            radius[size_t(y) * w + size_t(x)] = float(std::hypot(x - c.x, y - c.y));
    const double Rs = std::hypot(20.0, 15.0);  // 25
    for (double k : {0.3, -0.5}) {
        SCOPED_TRACE(k);
        ImgRadial(radius.data(), w, h, CRect<int>(0, 0, w, h), dst.data(), w, h, CRect<int>(0, 0, w, h), c, k);
        for (int x = 21; x < w; ++x) {
            const double r = x - c.x;
            // The source radius s with s (1 + k (s / Rs)^2) = r, when there is one below the turning point.
            double s = r, lo = 0, hi = Rs;
            // The table holds whole radii: both neighbours of r must be reachable.
            const bool reachable = k > 0 || (std::floor(r) + 1) / Rs <= 2.0 / 3.0 / std::sqrt(-3 * k);
            if (reachable) {
                for (int it = 0; it < 100; ++it) {
                    s = (lo + hi) / 2;
                    (s * (1 + k * (s / Rs) * (s / Rs)) < r ? lo : hi) = s;
                }
            }
            const float got = dst[size_t(15) * w + size_t(x)];
            if (!reachable) {
                EXPECT_EQ(got, 0.0f) << x;
            } else if (s <= 20) {
                EXPECT_NEAR(got, s, 0.05) << x;
            }
        }
    }
    // k > 0: the corner radius Rs appears at Rs (1 + k) in an expanded destination.
    const double k = 0.2;
    const int ew = int(std::lround(w * (1 + k))), eh = int(std::lround(h * (1 + k)));
    std::vector<float> expanded(size_t(ew) * eh, -1.0f);
    ImgRadial(radius.data(), w, h, CRect<int>(0, 0, w, h), expanded.data(), ew, eh, CRect<int>(0, 0, ew, eh), c, k);
    const double dcx = 20.0 * (ew - 1) / (w - 1);
    const double dcy = 15.0 * (eh - 1) / (h - 1);
    for (int i = 0; i < 20; ++i) {
        const double ang = 0.3 * i;
        const double rr = 0.6 * Rs * (1 + k * 0.36);
        const int px = int(std::lround(dcx + rr * std::cos(ang))), py = int(std::lround(dcy + rr * std::sin(ang)));
        if (px < 0 || py < 0 || px >= ew || py >= eh)
            continue;
        const double rPix = std::hypot(px - dcx, py - dcy);
        // Invert the distortion at that pixel's radius.
        double lo = 0, hi = Rs, s = 0;
        for (int it = 0; it < 100; ++it) {
            s = (lo + hi) / 2;
            (s * (1 + k * (s / Rs) * (s / Rs)) < rPix ? lo : hi) = s;
        }
        EXPECT_NEAR(expanded[size_t(py) * ew + size_t(px)], s, 0.1) << i;
    }
    // Regions under two pixels write nothing.
    std::vector<float> tiny(4, -1.0f);
    ImgRadial(radius.data(), w, h, CRect<int>(0, 0, 1, h), tiny.data(), 2, 2, CRect<int>(0, 0, 2, 2), c, k);
    EXPECT_EQ(tiny, std::vector<float>(4, -1.0f));
}

TEST(FanWarp, ArgumentsWithoutMeaningWriteNothing)
{
    const int w = 20, h = 16;
    const std::vector<float> src(size_t(w) * h, 5.0f);
    const CRect<int> all(0, 0, w, h);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<float> dst(src.size(), -1.0f);
    const std::vector<float> untouched = dst;
    ImgFan(src.data(), w, h, all, dst.data(), w, h, all, nan, 2.0, 10.0, true);
    ImgFan(src.data(), w, h, all, dst.data(), w, h, all, 1.0, 2.0, 1e300, false);
    ImgFan(src.data(), w, h, all, dst.data(), w, h, all, 1.0, inf, 10.0, true);
    ImgUnfan(src.data(), w, h, all, dst.data(), w, h, all, CPt2D<double>(nan, 3), 1.0, true);
    ImgUnfan(src.data(), w, h, all, dst.data(), w, h, all, CPt2D<double>(1e200, 3), 1.0, false);
    ImgRadial(src.data(), w, h, all, dst.data(), w, h, all, CPt2D<double>(10, 8), nan);
    ImgRadial(src.data(), w, h, all, dst.data(), w, h, all, CPt2D<double>(-1e15, 8), 0.1);
    EXPECT_EQ(dst, untouched);
    // A fan angle within a hair of a half turn keeps its row spans finite.
    ImgFan(src.data(), w, h, all, dst.data(), w, h, all, kPi - 1e-15, 2.0, 10.0, false);
}
