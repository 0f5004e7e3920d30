/*
 * Checks the volume resamplers, the quarter-turn rotation and the mirror flip against hand-worked
 * samples or a mapping recomputed voxel by voxel. A typical test builds a source vector, fills the
 * destination with a marker such as 7 or 9, makes the call and walks the result, where a surviving
 * marker shows a voxel that was not written. ResizeAt gives both suites their voxel order, and
 * ResizeLine turns a one-dimensional case into a volume call along a chosen axis. Boxes are half
 * open, so a box from 0 to the extents covers a whole volume.
 */
#include "Volume/VolumeResize.h"
#include "Volume/VolumeRotate.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace QOR;

namespace {

using Bytes = std::vector<unsigned char>;

// x runs fastest, then y, then z, so the depth is not needed: in a 3 x 2 slice (2, 0, 0) is 2 and
// (0, 1, 0) is 3. Each operand is widened before multiplying, so no product is formed in int.
size_t ResizeAt(int w, int h, int x, int y, int z)
{
    return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z));
}

// Resamples a line of samples laid along one axis (0 x, 1 y, 2 z) of a volume one voxel thick
// in the other two, into a destination of the same shape with n samples, and reads it back.
Bytes ResizeLine(const Bytes& line, int n, int axis, int method)
{
    // With extent 1 on the other two axes the samples stay contiguous whichever axis is chosen, so
    // the vectors can be passed and returned without rearranging.
    const int m = int(line.size());
    const int sw = axis == 0 ? m : 1, sh = axis == 1 ? m : 1, sd = axis == 2 ? m : 1;
    const int dw = axis == 0 ? n : 1, dh = axis == 1 ? n : 1, dd = axis == 2 ? n : 1;
    Bytes out(size_t(n), 7);
    ImgResize3D(line.data(), sw, sh, sd, CCube<int>(0, 0, 0, sw, sh, sd), out.data(), dw, dh, dd,
                CCube<int>(0, 0, 0, dw, dh, dd), method);
    return out;
}

}  // namespace

// The last row shows the averaging: 5 samples to 2 gives each result 2.5 source samples, (90 + 30
// + 60 / 2) / 2.5 = 60 and (60 / 2 + 0 + 200) / 2.5 = 92.
TEST(VolumeResize, WorkedColumnsAlongEveryAxis)
{
    struct Case {
        int method;
        Bytes source;
        // Fractions are cut, not rounded. In the first method 3 row the cubic undershoots to -15.9
        // and overshoots to 270.9; the row expects -15 and 270 modulo 256, which are 241 and 14.
        // For method 4 a natural spline through 0, 100, 0 has second derivative -300 in the
        // middle, so half way it gives 50 + 18.75, stored as 68.
        Bytes expected;
    };
    // The method 0 rows fit source index i * m / n rounded down: 3 to 4 reads 0, 0, 1, 2.
    // Enlarging with method 1 places result i at i * (m - 1) / (n - 1), so 2 to 5 moves in steps
    // of 0.25 and 12.5 becomes 12.
    const Case cases[] = {
        {0, {10, 20, 30, 40}, {10, 20, 30}},
        {0, {10, 20, 30}, {10, 10, 20, 30}},
        {1, {10, 20}, {10, 12, 15, 17, 20}},
        {1, {10, 20, 30, 41}, {15, 35}},
        {3, {0, 0, 255, 255}, {0, 241, 0, 127, 255, 14, 255}},
        {4, {0, 100, 0}, {0, 68, 100, 68, 0}},
        {2, {0, 100, 0}, {0, 50, 100, 50, 0}},  // 3 samples: linear
        {3, {0, 100, 0}, {0, 50, 100, 50, 0}},
        {4, {10, 20}, {10, 12, 15, 17, 20}},    // 2 samples: linear
        {4, {9, 8, 7, 6, 5}, {9, 8, 7, 6, 5}},  // equal extents copy
        {3, {90, 30, 60, 0, 200}, {60, 92}},   // shrinking averages for every method
    };
    for (const Case& c : cases)
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(testing::Message() << "method " << c.method << " axis " << axis << " from "
                                            << c.source.size() << " to " << c.expected.size());
            // The destination length comes from the expected vector, so a new row needs no
            // separate count.
            EXPECT_EQ(ResizeLine(c.source, int(c.expected.size()), axis, c.method), c.expected);
        }
}

TEST(VolumeResize, EveryPlanFillsTheDestinationRegionOnly)
{
    // A constant volume resampled between all combinations of shrinking, equal and enlarging
    // axes, into a region inside a larger volume: every destination voxel gets the constant (one
    // less per pass where a sum of weights rounds below 1, up to three passes), nothing outside
    // is written.
    const int sizes[3][2] = {{5, 3}, {5, 5}, {5, 8}};
    // The longest region runs from 2 to 10 in y and so ends flush with the volume, while x and z
    // keep a margin of at least one voxel on both sides.
    const int W = 10, H = 10, D = 10;
    // Only the low corner of this box is used; the high corner is computed per combination below.
    const CCube<int> at(1, 2, 1, 0, 0, 0);
    for (int method = 0; method <= 4; ++method)
        for (const auto& sx : sizes)
            for (const auto& sy : sizes)
                for (const auto& sz : sizes) {
                    SCOPED_TRACE(testing::Message() << "method " << method << ": " << sx[0] << "x" << sy[0] << "x"
                                                    << sz[0] << " to " << sx[1] << "x" << sy[1] << "x" << sz[1]);
                    const Bytes src(size_t(sx[0]) * sy[0] * sz[0], 100);
                    Bytes dst(size_t(W) * H * D, 7);
                    const CCube<int> to(at.x0, at.y0, at.z0, at.x0 + sx[1], at.y0 + sy[1], at.z0 + sz[1]);
                    ImgResize3D(src.data(), sx[0], sy[0], sz[0], CCube<int>(0, 0, 0, sx[0], sy[0], sz[0]), dst.data(),
                                W, H, D, to, method);
                    for (int z = 0; z < D; ++z)
                        for (int y = 0; y < H; ++y)
                            for (int x = 0; x < W; ++x) {
                                const unsigned char v = dst[ResizeAt(W, H, x, y, z)];
                                if (to.PtIn(x, y, z))
                                    ASSERT_TRUE(v >= 97 && v <= 100) << x << "," << y << "," << z << ": " << int(v);
                                else
                                    ASSERT_EQ(v, 7) << x << "," << y << "," << z;
                            }
                }
}

TEST(VolumeResize, SplineAlongZAfterShrinkingSlices)
{
    // 40 x 40 x 10 to 20 x 20 x 30: each slice is area-averaged to 20 x 20, then the z spline
    // makes 30 slices. Data linear in z stays linear (the spline's second derivatives are 0).
    const int w = 40, h = 40, d = 10;
    // The values run from 10 to 190, so they fit a byte without wrapping.
    Bytes src(size_t(w) * h * d);
    for (int z = 0; z < d; ++z)
        for (int i = 0; i < w * h; ++i)
            src[size_t(z) * w * h + size_t(i)] = (unsigned char)(20 * z + 10);
    // One voxel wider than the region on every side, so a write past any face hits a marker.
    const int W = 22, H = 22, D = 32;
    Bytes dst(size_t(W) * H * D, 7);
    const CCube<int> to(1, 1, 1, 21, 21, 31);
    ImgResize3D(src.data(), w, h, d, CCube<int>(0, 0, 0, w, h, d), dst.data(), W, H, D, to, 4);
    for (int z = 0; z < D; ++z)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int v = dst[ResizeAt(W, H, x, y, z)];
                if (!to.PtIn(x, y, z)) {
                    ASSERT_EQ(v, 7);
                    continue;
                }
                // Destination slices 0 .. 29 of the region span source positions 0 .. 9, ends
                // included: z = 1 gives 10, z = 30 gives 190 and z = 2 gives 16.2.
                const double exact = 10 + 20 * (z - 1) * 9.0 / 29.0;
                // The tolerance of 1 leaves room for the fraction lost when the result is stored
                // as a byte.
                ASSERT_NEAR(v, exact, 1.0) << x << "," << y << "," << z;
            }
}

TEST(VolumeResize, SixteenBitLinearPlans)
{
    // The 16-bit linear resampler: a column along z, and a block shrinking in every axis.
    const unsigned short column[2] = {1000, 2000};
    std::vector<unsigned short> out(5, 0);
    ImgResize3DLinear(column, 1, 1, 2, CCube<int>(0, 0, 0, 1, 1, 2), out.data(), 1, 1, 5, CCube<int>(0, 0, 0, 1, 1, 5));
    EXPECT_EQ(out, (std::vector<unsigned short>{1000, 1250, 1500, 1750, 2000}));
    std::vector<unsigned short> block(64);
    // The row length is even, so i & 1 is the parity of x: half the voxels are 60000, half 61000,
    // with mean 60500. Their sum, 3872000, is far beyond 16 bits, so the accumulator has to be
    // wider than the voxels.
    for (int i = 0; i < 64; ++i)
        block[size_t(i)] = (unsigned short)(60000 + (i & 1) * 1000);
    unsigned short one = 0;
    ImgResize3DLinear(block.data(), 4, 4, 4, CCube<int>(0, 0, 0, 4, 4, 4), &one, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(one, 60500);
}

TEST(VolumeResize, RefusedCallsWriteNothing)
{
    const Bytes src(27, 50);
    // The values on either side of the accepted range 0 .. 4.
    for (int method : {-1, 5}) {
        Bytes dst(64, 7);
        ImgResize3D(src.data(), 3, 3, 3, CCube<int>(0, 0, 0, 3, 3, 3), dst.data(), 4, 4, 4,
                    CCube<int>(0, 0, 0, 4, 4, 4), method);
        EXPECT_EQ(dst, Bytes(64, 7));
    }
    // One array as source and destination is refused.
    Bytes same(64, 1);
    same[0] = 200;
    ImgResize3D(same.data(), 4, 4, 4, CCube<int>(0, 0, 0, 2, 2, 2), same.data(), 4, 4, 4,
                CCube<int>(0, 0, 0, 4, 4, 4), 1);
    EXPECT_EQ(same[63], 1);
}

TEST(VolumeRotate, QuarterTurnsFollowTheMappingTable)
{
    const int Sx = 3, Sy = 4, Sz = 5;
    Bytes src(size_t(Sx) * Sy * Sz);
    // The 60 voxels get distinct values, so a match below identifies the exact source voxel.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = (unsigned char)i;
    // The source voxel (a, b, c) a destination voxel (X, Y, Z) takes, per axis, for one turn of 90.
    const auto quarter = [&](int axis, int X, int Y, int Z, int sx, int sz, int* a, int* b, int* c) {
        if (axis == 2) {
            *a = sx - 1 - Y, *b = X, *c = Z;
        } else if (axis == 1) {
            *a = Z, *b = Y, *c = sz - 1 - X;
        } else {
            *a = X, *b = Z, *c = sz - 1 - Y;
        }
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int angle : {90, 180, 270, -90, 450}) {
            SCOPED_TRACE(testing::Message() << "axis " << axis << " angle " << angle);
            // The remainder of a negative angle is negative in C++, hence the added 360: -90
            // becomes 270, three turns, and 450 becomes one.
            const int turns = (((angle % 360) + 360) % 360) / 90;
            // Extents after the turns.
            int ex = Sx, ey = Sy, ez = Sz;
            for (int t = 0; t < turns; ++t) {
                if (axis == 2)
                    std::swap(ex, ey);
                else if (axis == 1)
                    std::swap(ex, ez);
                else
                    std::swap(ey, ez);
            }
            Bytes dst(size_t(ex) * ey * ez, 0);
            ImgRotate3D(src.data(), Sx, Sy, Sz, CCube<int>(0, 0, 0, Sx, Sy, Sz), dst.data(), ex, ey, ez,
                        CCube<int>(0, 0, 0, ex, ey, ez), axis, angle);
            for (int Z = 0; Z < ez; ++Z)
                for (int Y = 0; Y < ey; ++Y)
                    for (int X = 0; X < ex; ++X) {
                        // Undo the turns one at a time, from the destination back to the source.
                        int x = X, y = Y, z = Z, cx = ex, cy = ey, cz = ez;
                        for (int t = 0; t < turns; ++t) {
                            // Swapping two extents is its own inverse, so the swap that applied
                            // the turn also takes it back.
                            int px = cx, py = cy, pz = cz;  // extents before this turn
                            if (axis == 2)
                                std::swap(px, py);
                            else if (axis == 1)
                                std::swap(px, pz);
                            else
                                std::swap(py, pz);
                            int a, b, c;
                            quarter(axis, x, y, z, px, pz, &a, &b, &c);
                            // Coordinates and extents step back together; the next pass would
                            // mirror about the wrong extent if one were left behind.
                            x = a, y = b, z = c, cx = px, cy = py, cz = pz;
                        }
                        ASSERT_EQ(dst[ResizeAt(ex, ey, X, Y, Z)], src[ResizeAt(Sx, Sy, x, y, z)]) << X << "," << Y << "," << Z;
                    }
        }
}

TEST(VolumeRotate, ChecksAnglesAndExtents)
{
    const Bytes src = {0, 1, 2, 3, 4, 5};  // 3 x 2 x 1
    Bytes dst(6, 9);
    ImgRotate3D(src.data(), 3, 2, 1, CCube<int>(0, 0, 0, 3, 2, 1), dst.data(), 2, 3, 1, CCube<int>(0, 0, 0, 2, 3, 1), 2,
                90);
    EXPECT_EQ(dst[ResizeAt(2, 3, 0, 0, 0)], src[ResizeAt(3, 2, 2, 0, 0)]);
    EXPECT_EQ(dst[ResizeAt(2, 3, 1, 2, 0)], src[ResizeAt(3, 2, 0, 1, 0)]);

    // In order: extents not swapped for a quarter turn, an angle that is no multiple of 90,
    // extents swapped for a half turn, and an axis outside 0 .. 2.
    const struct {
        int w, h, axis, angle;
    } refused[] = {{3, 2, 2, 90}, {2, 3, 2, 45}, {2, 3, 2, 180}, {2, 3, 3, 90}};
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.axis << " " << r.angle);
        Bytes out(6, 9);
        ImgRotate3D(src.data(), 3, 2, 1, CCube<int>(0, 0, 0, 3, 2, 1), out.data(), r.w, r.h, 1,
                    CCube<int>(0, 0, 0, r.w, r.h, 1), r.axis, r.angle);
        EXPECT_EQ(out, Bytes(6, 9));
    }
    // A full turn moves nothing, so it is expected to copy even when the axis is not a valid one.
    for (int axis : {0, 3, 7}) {
        Bytes out(6, 9);
        ImgRotate3D(src.data(), 3, 2, 1, CCube<int>(0, 0, 0, 3, 2, 1), out.data(), 3, 2, 1,
                    CCube<int>(0, 0, 0, 3, 2, 1), axis, 360);
        EXPECT_EQ(out, src);
    }
}

TEST(VolumeRotate, FlipMirrorsTheRegionOnly)
{
    const int w = 7, h = 5, d = 6;
    std::mt19937 rng(4);
    Bytes vol(size_t(w) * h * d);
    for (auto& c : vol)
        c = (unsigned char)(rng() & 255);
    const CCube<int> r(1, 0, 1, 6, 4, 6);  // 5 x 4 x 5
    // Any axis below 1 mirrors x and any above 1 mirrors z, so out-of-range values still flip.
    for (int axis : {-3, 0, 1, 2, 9}) {
        SCOPED_TRACE(axis);
        Bytes f = vol;
        ImgFlip3D(f.data(), w, h, d, r, axis);
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Outside the region a voxel must keep its own value. Inside, low + high - 1 -
                    // x swaps the ends: for x from 1 to 5 it is 6 - x, so 1 and 5 trade places and
                    // 3 stays.
                    int sx = x, sy = y, sz = z;
                    if (r.PtIn(x, y, z)) {
                        if (axis < 1)
                            sx = r.x0 + r.x1 - 1 - x;
                        else if (axis == 1)
                            sy = r.y0 + r.y1 - 1 - y;
                        else
                            sz = r.z0 + r.z1 - 1 - z;
                    }
                    ASSERT_EQ(f[ResizeAt(w, h, x, y, z)], vol[ResizeAt(w, h, sx, sy, sz)]) << x << "," << y << "," << z;
                }
        // Mirroring twice is the identity, so the second flip must restore the whole volume.
        ImgFlip3D(f.data(), w, h, d, r, axis);
        EXPECT_EQ(f, vol);
    }
}
