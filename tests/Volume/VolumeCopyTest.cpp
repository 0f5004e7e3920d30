/*
 * Checks the volume copy routines on small byte volumes whose results can be counted by hand: box
 * and border fills, copies between a volume and 2D sections in both directions, and a linear grey
 * level map. The tests are independent, each building its own arrays and filling them with a
 * marker that the tested call is not expected to produce, so a skipped or stray write shows up.
 * Two helpers serve them: one turns voxel coordinates into an array offset, the other counts the
 * voxels holding a value.
 */
#include "Volume/VolumeCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

using namespace QOR;

namespace {

// Offset of voxel (x, y, z) with x running fastest, then y, then z. In a 10 x 10 x 10 volume (2,
// 2, 2) is 2 + 10 * (2 + 10 * 2) = 222. There is no range check, so callers must pass coordinates
// inside the volume.
size_t CopyAt(int w, int h, int x, int y, int z)
{
    return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z));
}

int CountValue(const std::vector<unsigned char>& v, unsigned char value)
{
    int n = 0;
    for (unsigned char c : v)
        n += c == value;
    return n;
}

}  // namespace

TEST(VolumeCopy, AssignClipsAndIgnoresEmptyRegions)
{
    std::vector<unsigned char> vol(1000, 0);
    ImgAssign3D(vol.data(), 10, 10, 10, CCube<int>(-5, -5, -5, 3, 3, 3), (unsigned char)7);
    // The box from -5 to 3 keeps only 0, 1 and 2 on each axis, and 3 * 3 * 3 = 27. The upper
    // corner is exclusive, which is why voxel 3 stays 0 below.
    EXPECT_EQ(CountValue(vol, 7), 27);
    EXPECT_EQ(vol[CopyAt(10, 10, 2, 2, 2)], 7);
    EXPECT_EQ(vol[CopyAt(10, 10, 3, 2, 2)], 0);

    // One box with its x bounds reversed, one with no height in y, and one wholly outside the
    // volume.
    const CCube<int> empties[] = {{5, 0, 0, 4, 10, 10}, {0, 0, 0, 10, 0, 10}, {20, 20, 20, 30, 30, 30}};
    for (const CCube<int>& e : empties) {
        ImgAssign3D(vol.data(), 10, 10, 10, e, (unsigned char)9);
        ImgAssignBorder3D(vol.data(), 10, 10, 10, e, (unsigned char)9, 1, 1, 1, 1, 1, 1);
    }
    EXPECT_EQ(CountValue(vol, 9), 0);
}

TEST(VolumeCopy, BorderFillBands)
{
    struct Case {
        int xl, yl, zl, xh, yh, zh;
        int expected;  // voxels of the 4 x 4 x 4 region set
    };
    // Thicknesses are per face, low x, y, z and then high x, y, z. All ones leave a 2 x 2 x 2
    // core, 64 - 8 = 56. Bands that meet or overlap (2 + 2, 3 + 5) fill all 64 once. Negative
    // thicknesses act as 0, so the fourth case sets just the high x layer of 16. The last leaves 3
    // * 4 * 3 = 36 unset, giving 28.
    const Case cases[] = {
        {1, 1, 1, 1, 1, 1, 56},   {0, 0, 2, 0, 0, 2, 64},  {0, 0, 3, 0, 0, 5, 64},
        {-1, -1, -1, 1, 0, 0, 16}, {0, 0, 0, 0, 0, 0, 0},  {2, 0, 0, 0, 0, 0, 32},
        {1, 0, 0, 0, 0, 1, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xl << c.yl << c.zl << c.xh << c.yh << c.zh);
        // The region 1 .. 4 leaves a margin one voxel wide on every side, so a write outside the
        // region is caught too.
        std::vector<unsigned char> vol(6 * 6 * 6, 0);
        ImgAssignBorder3D(vol.data(), 6, 6, 6, CCube<int>(1, 1, 1, 5, 5, 5), (unsigned char)1, c.xl, c.yl, c.zl, c.xh,
                          c.yh, c.zh);
        EXPECT_EQ(CountValue(vol, 1), c.expected);
        for (int z = 0; z < 6; ++z)
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) {
                    const bool inRegion = x >= 1 && x < 5 && y >= 1 && y < 5 && z >= 1 && z < 5;
                    // When two bands overlap, the bounds of this core cross and no voxel is inside
                    // it, so the whole region is expected to be set.
                    const bool inner = x >= 1 + std::max(c.xl, 0) && x < 5 - std::max(c.xh, 0) &&
                                       y >= 1 + std::max(c.yl, 0) && y < 5 - std::max(c.yh, 0) &&
                                       z >= 1 + std::max(c.zl, 0) && z < 5 - std::max(c.zh, 0);
                    ASSERT_EQ(vol[CopyAt(6, 6, x, y, z)], inRegion && !inner ? 1 : 0) << x << y << z;
                }
    }
}

TEST(VolumeCopy, SectionsRoundTripThroughEveryPlane)
{
    // Three different sizes, so that mixing up two axes cannot go unnoticed.
    const int w = 5, h = 4, d = 3;
    std::vector<unsigned char> vol(size_t(w) * h * d);
    // The step 7 is odd, so the 60 values stay distinct modulo 256, and none of them is 0. A voxel
    // left at 0 in the write-back below is therefore one that was not written.
    for (size_t i = 0; i < vol.size(); ++i)
        vol[i] = (unsigned char)(i * 7 + 1);

    // x-z plane at y = 2: pixel (u, v) is voxel (u, 2, v).
    std::vector<float> xz(size_t(w) * d, -1.0f);
    ImgCopyXZ_2D(vol.data(), w, h, d, CRect<int>(0, 0, w, d), 2, xz.data(), w, d, CRect<int>(0, 0, w, d));
    std::vector<unsigned char> yz(size_t(h) * d, 0);
    ImgCopyYZ_2D(vol.data(), w, h, d, CRect<int>(0, 0, h, d), 3, yz.data(), h, d, CRect<int>(0, 0, h, d));
    for (int v = 0; v < d; ++v) {
        for (int u = 0; u < w; ++u)
            EXPECT_EQ(xz[size_t(v) * w + u], float(vol[CopyAt(w, h, u, 2, v)]));
        for (int u = 0; u < h; ++u)
            EXPECT_EQ(yz[size_t(v) * h + u], vol[CopyAt(w, h, 3, u, v)]);
    }

    // Writing the sections back into an empty volume puts every pixel on its voxel.
    std::vector<unsigned char> back(vol.size(), 0);
    std::vector<unsigned char> xz8(xz.begin(), xz.end());
    ImgCopy2D_XZ(xz8.data(), w, d, CRect<int>(0, 0, w, d), back.data(), w, h, d, CRect<int>(0, 0, w, d), 2);
    ImgCopy2D_YZ(yz.data(), h, d, CRect<int>(0, 0, h, d), back.data(), w, h, d, CRect<int>(0, 0, h, d), 3);
    std::vector<unsigned char> xy(size_t(w) * h);
    // Slice z = 1 is taken straight from the volume, starting at offset 5 * 4 * 1 = 20.
    for (size_t i = 0; i < xy.size(); ++i)
        xy[i] = vol[size_t(w) * h * 1 + i];
    ImgCopy2D_XY(xy.data(), w, h, CRect<int>(0, 0, w, h), back.data(), w, h, d, CRect<int>(0, 0, w, h), 1);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The three planes cross, but they all carry values of the same volume, so the
                // order of the writes does not matter.
                const bool written = y == 2 || x == 3 || z == 1;
                EXPECT_EQ(back[CopyAt(w, h, x, y, z)], written ? vol[CopyAt(w, h, x, y, z)] : 0) << x << y << z;
            }
}

TEST(VolumeCopy, SectionsCheckIndexesAndDestinationBlocks)
{
    // The first invalid plane index differs by direction: 3 for x-z planes (y axis), 4 for y-z
    // planes (x axis) and 2 for x-y planes (z axis).
    const int w = 4, h = 3, d = 2;
    std::vector<unsigned char> vol(size_t(w) * h * d, 5);
    std::vector<unsigned char> img(16, 0);
    // Plane indexes outside their axis copy nothing, in both directions.
    for (int n : {-1, 3, 100})
        ImgCopyXZ_2D(vol.data(), w, h, d, CRect<int>(0, 0, w, d), n, img.data(), 4, 4, CRect<int>(0, 0, 4, 4));
    for (int n : {-1, 4, 100})
        ImgCopyYZ_2D(vol.data(), w, h, d, CRect<int>(0, 0, h, d), n, img.data(), 4, 4, CRect<int>(0, 0, 4, 4));
    EXPECT_EQ(CountValue(img, 5), 0);
    std::vector<unsigned char> ones(16, 1);
    for (int n : {-1, 2})
        ImgCopy2D_XY(ones.data(), 4, 4, CRect<int>(0, 0, 4, 4), vol.data(), w, h, d, CRect<int>(0, 0, w, h), n);
    for (int n : {-1, 3})
        ImgCopy2D_XZ(ones.data(), 4, 4, CRect<int>(0, 0, 4, 4), vol.data(), w, h, d, CRect<int>(0, 0, w, d), n);
    for (int n : {-1, 4})
        ImgCopy2D_YZ(ones.data(), 4, 4, CRect<int>(0, 0, 4, 4), vol.data(), w, h, d, CRect<int>(0, 0, h, d), n);
    EXPECT_EQ(CountValue(vol, 1), 0);

    // A destination corner near the image's edge: the block is cut to what fits.
    std::vector<unsigned char> small(9, 0);
    ImgCopyXZ_2D(vol.data(), w, h, d, CRect<int>(0, 0, w, d), 1, small.data(), 3, 3, CRect<int>(2, 2, 3, 3));
    EXPECT_EQ(CountValue(small, 5), 1);
    EXPECT_EQ(small[8], 5);
    // A section region reaching past the plane is clipped to it: 2 x 2 of the 4 x 2 plane.
    std::vector<unsigned char> wide(16, 0);
    ImgCopyXZ_2D(vol.data(), w, h, d, CRect<int>(2, -3, 9, 9), 0, wide.data(), 4, 4, CRect<int>(0, 0, 4, 4));
    EXPECT_EQ(CountValue(wide, 5), 4);
    // Image to volume: a block that would run past the plane is cut too (volume has 2 slices).
    ImgCopy2D_XZ(ones.data(), 4, 4, CRect<int>(0, 0, 4, 4), vol.data(), w, h, d, CRect<int>(1, 1, 4, 2), 0);
    // Starting at (1, 1) in the 4 x 2 plane, 3 columns and 1 slice remain. The calls above wrote
    // no 1, so all three come from this copy.
    EXPECT_EQ(CountValue(vol, 1), 3);
}

TEST(VolumeCopy, LinearMapCases)
{
    struct Case {
        long in1, in2;
        unsigned char out1, out2;
        long value;
        unsigned char expected;
    };
    // Inside the bounds the result is truncated: 150 gives 50 * 255 / 100 = 127.5, hence 127. Each
    // pair of bounds works in either order and the map still rises, so outputs 255, 0 send 101 to
    // 2, not 252. Equal input bounds make a step: 50 gives 10 and 51 gives 20.
    const Case cases[] = {
        {100, 200, 0, 255, 100, 0},   {100, 200, 0, 255, 50, 0},     {100, 200, 0, 255, 200, 255},
        {100, 200, 0, 255, 900, 255}, {100, 200, 0, 255, 150, 127},  {100, 200, 0, 255, 101, 2},
        {200, 100, 255, 0, 150, 127}, {100, 200, 255, 0, 101, 2},    {50, 50, 10, 20, 50, 10},
        {50, 50, 10, 20, 51, 20},     {-10, 10, 0, 200, -5, 50},     {-10, 10, 0, 200, -20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in1 << " " << c.in2 << " " << c.value);
        const long src = c.value;
        // No case expects 77, so a voxel that was not written fails the check.
        unsigned char dst = 77;
        ImgLinear3D(&src, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1), &dst, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1), c.in1,
                    c.in2, c.out1, c.out2);
        EXPECT_EQ(dst, c.expected);
        // Repeats the case with 16-bit input where the values fit that type; the rows with
        // negative bounds are left out.
        if (c.in1 >= 0 && c.value >= 0 && c.value < 65536) {
            const unsigned short src16 = (unsigned short)c.value;
            dst = 77;
            ImgLinear3D(&src16, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1), &dst, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1),
                        (unsigned short)c.in1, (unsigned short)c.in2, c.out1, c.out2);
            EXPECT_EQ(dst, c.expected);
        }
    }
    // Equal bounds at the top of the type, and the whole long range, stay defined.
    const long extremes[2] = {LONG_MIN, LONG_MAX};
    unsigned char out[2] = {7, 7};
    ImgLinear3D(extremes, 2, 1, 1, CCube<int>(0, 0, 0, 2, 1, 1), out, 2, 1, 1, CCube<int>(0, 0, 0, 2, 1, 1), LONG_MAX,
                LONG_MAX, (unsigned char)0, (unsigned char)255);
    EXPECT_EQ(out[0], 0);
    // Here the value equal to both bounds takes the high output, unlike 50 in the 50, 50 case
    // above, which takes the low one.
    EXPECT_EQ(out[1], 255);
}

TEST(VolumeCopy, LinearMapPlacesTheBlockAtTheDestinationCorner)
{
    const int w = 3, h = 2, d = 2;
    std::vector<unsigned short> src(size_t(w) * h * d);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = (unsigned short)(i * 10);
    // The map 0 .. 110 to 0 .. 110 changes no value, so each result names its source voxel. All
    // are multiples of 10, so none equals the fill value 9 and the count of changed voxels is
    // exact.
    std::vector<unsigned char> dst(size_t(4) * 4 * 4, 9);
    // A 2 x 2 x 2 block from (1, 0, 0), placed at (2, 2, 2): the corner (3, 3, 3) takes (2, 1, 1).
    ImgLinear3D(src.data(), w, h, d, CCube<int>(1, 0, 0, 3, 2, 2), dst.data(), 4, 4, 4, CCube<int>(2, 2, 2, 9, 9, 9),
                (unsigned short)0, (unsigned short)110, (unsigned char)0, (unsigned char)110);
    EXPECT_EQ(dst[CopyAt(4, 4, 2, 2, 2)], 10);
    EXPECT_EQ(dst[CopyAt(4, 4, 3, 3, 3)], 110);
    // Comes from source voxel (2, 0, 1), offset 2 + 3 * (0 + 2 * 1) = 8, value 80. Its y and z
    // offsets differ, so swapping those axes would show.
    EXPECT_EQ(dst[CopyAt(4, 4, 3, 2, 3)], 80);
    int changed = 0;
    for (unsigned char c : dst)
        changed += c != 9;
    EXPECT_EQ(changed, 8);
}
