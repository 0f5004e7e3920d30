// Visual hulls without a window: the projection rows and angles, the parallel projection and
// back projection of a disc (float image and 8-bit slices), the projective-carving answer and
// the carving of a sphere seen from eight calibrated silhouettes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Image/Img2D.h"
#include "VY/VYMetroInstrLogic.h"
#include "VY/VYToolGeom.h"

namespace {

const double kHullTestPi = std::acos(-1.0);

}  // namespace

TEST(VYMetroHull, RowsAnglesAndAnswers)
{
    const struct {
        double step;
        bool ok;
        int rows;
    } cases[] = {{16, true, 11},   {1, true, 180},   {0.7, true, 257}, {0.05, true, 3600}, {180, true, 1},
                 {0.001, false, 0}, {0.0499, false, 0}, {0, false, 0},  {-1, false, 0},     {400, false, 0},
                 {std::nan(""), false, 0}};
    for (const auto& c : cases) {
        int rows = -1;
        EXPECT_EQ(VYHullRows(c.step, &rows), c.ok) << c.step;
        if (c.ok) {
            EXPECT_EQ(rows, c.rows) << c.step;
        }
    }
    // Any number of rows spreads over half a turn from the start angle.
    const std::vector<double> angles = VYCTAngles(11, 10);
    ASSERT_EQ(angles.size(), 11u);
    EXPECT_NEAR(angles[0], 10 * kHullTestPi / 180, 1e-12);
    EXPECT_NEAR((angles[1] - angles[0]) * 180 / kHullTestPi, 16.3636, 1e-4);

    const SVYHullParams p = VYHullParse(L"200, -1;16");
    EXPECT_EQ(p.threshold, 200.0f);
    EXPECT_EQ(p.direction, -1);
    EXPECT_EQ(p.value, 16.0);

    SVYCarveParams c;
    ASSERT_TRUE(VYCarveParse(L"127 -1 7.2 11.1 0 0 1 7 20 21 22 600 600 450", &c));
    EXPECT_EQ(c.direction, -1);
    EXPECT_EQ(c.axis.x, 7.2);
    EXPECT_EQ(c.axis.y, 11.1);
    EXPECT_EQ(c.box.x0, 0.0);
    EXPECT_EQ(c.box.y0, 1.0);
    EXPECT_EQ(c.box.z0, 7.0);
    EXPECT_EQ(c.box.x1, 20.0);
    EXPECT_EQ(c.box.y1, 21.0);
    EXPECT_EQ(c.box.z1, 22.0);
    EXPECT_EQ(c.W, 600);
    EXPECT_EQ(c.H, 600);
    EXPECT_EQ(c.D, 450);
    EXPECT_EQ(VYCarveVoxels(c), int64_t(600) * 600 * 450);
    double sx = 0, sy = 0, sz = 0;
    VYCarveSpacing(c, &sx, &sy, &sz);
    EXPECT_NEAR(sx, 1.0 / 3, 1e-12);
    EXPECT_NEAR(sy, 1.0 / 3, 1e-12);
    EXPECT_NEAR(sz, 1.0 / 3, 1e-12);
    EXPECT_FALSE(VYCarveParse(L"127 -1 7.2 11.1 0 0 1 7 20 21 22 600 600", &c));
    EXPECT_FALSE(VYCarveParse(L"127 -1 7.2 11.1 0 0 1 7 20 21 22 600 600 450 1", &c));
    EXPECT_FALSE(VYCarveParse(L"127 -1 7.2 11.1 0 0 1 7 20 21 22 600 0 450", &c));
    ASSERT_TRUE(VYCarveParse(L"1 0 0 0 0 0 0 0 1 1 1 2000000 2000000 2000000", &c));
    EXPECT_EQ(VYCarveVoxels(c), int64_t(8000000000000000000));
}

// A disc projects to rows of its diameter at every angle and back-projects to itself; the same
// slice by slice in 8 bits, where a threshold of 300 compares with its low byte, 44.
TEST(VYMetroHull, DiscProjectionAndBackProjection)
{
    const int n = 41;
    const double r = 10;
    QOR::CImg2D<float> disc(n, n, 0.0f);
    std::vector<unsigned char> slice(size_t(n) * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (std::hypot(x - 20.0, y - 20.0) <= r) {
                disc.Ptr()[y * n + x] = 255;
                slice[size_t(y) * n + x] = 50;
            }
    int rows = 0;
    ASSERT_TRUE(VYHullRows(4, &rows));
    ASSERT_EQ(rows, 45);
    SVYHullParams p;
    p.threshold = 127;
    p.direction = 1;
    p.value = 4;
    QOR::CImg2D<float> proj;
    VYHullProject(disc.Ptr(), n, n, p, rows, &proj);
    ASSERT_EQ(proj.Width(), n);
    ASSERT_EQ(proj.Height(), rows);
    for (int i = 0; i < rows; ++i) {
        int full = 0;
        for (int b = 0; b < n; ++b)
            full += proj.Ptr()[i * n + b] == 255.0f;
        EXPECT_NEAR(full, 2 * r, 2.5) << "row " << i;
    }
    p.value = 0;  // start angle
    QOR::CImg2D<float> back;
    VYHullBackproject(proj.Ptr(), n, rows, p, &back);
    ASSERT_EQ(back.Width(), n);
    ASSERT_EQ(back.Height(), n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - 20.0, y - 20.0);
            if (d < r - 1.5) {
                EXPECT_EQ(back.Ptr()[y * n + x], 255.0f) << x << "," << y;
            } else if (d > r + 1.5) {
                EXPECT_EQ(back.Ptr()[y * n + x], 0.0f) << x << "," << y;
            }
        }

    // 8 bits: 300 keeps 44, below the disc's 50; the value is 200.
    p.threshold = 300;
    p.value = 4;
    std::vector<unsigned char> proj8(size_t(n) * rows, 7), back8(size_t(n) * n, 7);
    VYHullProject8(slice.data(), n, n, p, rows, proj8.data(), n);
    for (int i = 0; i < rows * n; ++i)
        ASSERT_TRUE(proj8[size_t(i)] == 0 || proj8[size_t(i)] <= 200);
    p.value = 0;
    p.threshold = 100;
    VYHullBackproject8(proj8.data(), n, rows, p, back8.data());
    int inside = 0, outside = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - 20.0, y - 20.0);
            if (d < r - 1.5)
                inside += back8[size_t(y) * n + x] == 200;
            else if (d > r + 1.5)
                outside += back8[size_t(y) * n + x] != 0;
        }
    EXPECT_GT(inside, int(0.95 * kHullTestPi * (r - 1.5) * (r - 1.5)));
    EXPECT_EQ(outside, 0);
    // The low byte of 300 is no object here: direction -1 (below 44) sees nothing of the disc.
    p.threshold = 300;
    p.direction = -1;
    std::vector<unsigned char> none(size_t(n) * rows, 7);
    VYHullProject8(slice.data(), n, n, p, rows, none.data(), n);
    int full = 0;
    for (unsigned char v : none)
        full += v == 200;
    EXPECT_GT(full, 0);  // the background pixels (0 < 44) are the object now
    // A threshold beyond the int range reads as 0: nothing is below it.
    p.threshold = 1e30f;
    VYHullProject8(slice.data(), n, n, p, rows, none.data(), n);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](unsigned char v) { return v == 0; }));
}

// A sphere off the turning axis, seen by one calibrated camera while it turns: eight
// silhouettes over half a turn carve a block to a volume within 10 % of the sphere's that
// contains it.
TEST(VYMetroHull, SphereCarvedFromEightSilhouettes)
{
    SVYCarveParams p;
    ASSERT_TRUE(VYCarveParse(L"127 1 10 15 0 0 1 5 20 21 25 80 80 80", &p));
    const double r = 3.5, f = 420, cu = 80, cv = 60;
    const double cam[3] = {10, 11, -25};  // the camera looks along +z at the axis
    const double P[12] = {f, 0, cu, -(f * cam[0] + cu * cam[2]), 0, f, cv, -(f * cam[1] + cv * cam[2]),
                          0, 0, 1, -cam[2]};
    const double sphere[3] = {12, 11, 15.5};  // off the axis (x 10, z 15)
    const int w = 160, h = 120, views = 8;
    std::vector<unsigned char> vol(size_t(VYCarveVoxels(p)), 200);
    for (int k = 0; k < views; ++k) {
        // The object turned as the carving turns it: the sphere's centre moves about the axis.
        const double a = k * kHullTestPi / views;
        const double cx = p.axis.x + (sphere[0] - p.axis.x) * std::cos(a) - (sphere[2] - p.axis.y) * std::sin(a);
        const double cz = p.axis.y + (sphere[0] - p.axis.x) * std::sin(a) + (sphere[2] - p.axis.y) * std::cos(a);
        std::vector<float> img(size_t(w) * h, 0.0f);
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                // The ray through the pixel centre, and its distance from the centre.
                const double d[3] = {(u - cu) / f, (v - cv) / f, 1};
                const double o[3] = {cx - cam[0], sphere[1] - cam[1], cz - cam[2]};
                const double t = (o[0] * d[0] + o[1] * d[1] + o[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                const double e0 = o[0] - t * d[0], e1 = o[1] - t * d[1], e2 = o[2] - t * d[2];
                if (e0 * e0 + e1 * e1 + e2 * e2 <= r * r)
                    img[size_t(v) * w + u] = 255;
            }
        VYCarve(img.data(), w, h, vol.data(), p, P, k, views);
    }
    const double vx = (p.box.x1 - p.box.x0) / p.W, vy = (p.box.y1 - p.box.y0) / p.H, vz = (p.box.z1 - p.box.z0) / p.D;
    int64_t kept = 0, missed = 0;
    for (int i = 0; i < p.H; ++i)
        for (int j = 0; j < p.D; ++j)
            for (int c = 0; c < p.W; ++c) {
                const bool set = vol[(size_t(i) * p.D + j) * p.W + c] != 0;
                kept += set;
                const double x = p.box.x0 + c * vx, y = p.box.y0 + i * vy, z = p.box.z0 + (p.D - 1 - j) * vz;
                const double dd = std::sqrt((x - sphere[0]) * (x - sphere[0]) + (y - sphere[1]) * (y - sphere[1]) +
                                            (z - sphere[2]) * (z - sphere[2]));
                if (dd < r - 0.2 && !set)
                    ++missed;
            }
    const double volume = double(kept) * vx * vy * vz, expected = 4.0 / 3 * kHullTestPi * r * r * r;
    EXPECT_NEAR(volume, expected, 0.1 * expected);
    EXPECT_GE(volume, expected * 0.98);
    EXPECT_EQ(missed, 0);
}
