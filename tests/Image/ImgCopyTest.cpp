/*
 * Pins how the image copies convert pixel types and how they place clipped regions, in 2D, in 3D
 * and from one slice of a volume. Conversions go through Convert, which copies a single pixel, and
 * CheckTable, which runs a list of input and result pairs. The region tests fill the destination
 * with a marker value first, so that a pixel written by mistake shows up. Throughout, the source
 * region gives the extent and the destination region gives just its top-left corner, with both
 * images limiting what is written.
 */
#include "Image/ImgCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

using namespace QOR;

namespace {

// One element through a 1 x 1 copy.
template <class S, class D>
D Convert(S v)
{
    // The by-value parameter serves as a 1 x 1 source image and this variable as the destination.
    D out{};
    ImgCopy(&v, 1, 1, CRect<int>(0, 0, 1, 1), &out, 1, 1, CRect<int>(0, 0, 1, 1));
    return out;
}

// One table row. Brace initialisation rejects constants that do not fit the type, so a signed char
// result for 200 has to be written as -56.
template <class S, class D>
struct SCase {
    S in;
    D out;
};

// S and D cannot be deduced from nested braces, so callers name both types.
template <class S, class D>
void CheckTable(const char* name, std::initializer_list<SCase<S, D>> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(name) + " from " + std::to_string(c.in));
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((Convert<S, D>(c.in)), c.out);
    }
}

}  // namespace

// A float is truncated toward zero and then keeps its low bits: 300.5 becomes 300 and 300 - 256 =
// 44, while -1.5 becomes -1 and then 255. Values outside int, and NaN, give INT32_MIN as int,
// whose low 8 or 16 bits are 0; hence the zeros in the narrow tables.
TEST(ImgCopy, ConversionTableWrapsAndTruncates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CheckTable<float, unsigned char>("float->u8", {{255.9f, 255}, {256.0f, 0}, {300.5f, 44}, {-0.5f, 0},
                                                   {-1.5f, 255}, {3e9f, 0}, {nan, 0}, {-3e9f, 0}});
    CheckTable<float, signed char>("float->s8", {{200.0f, -56}, {-129.0f, 127}, {-1.9f, -1}, {3e9f, 0}});
    CheckTable<float, unsigned short>("float->u16",
                                      {{65535.99f, 65535}, {65536.0f, 0}, {-1.0f, 65535}, {70000.0f, 4464}});
    CheckTable<float, short>("float->s16", {{40000.0f, -25536}, {-2.9f, -2}, {nan, 0}});
    CheckTable<float, int>("float->s32", {{3e9f, INT32_MIN}, {-2.7f, -2}, {nan, INT32_MIN}, {-2147483648.0f, INT32_MIN}});
    // Unsigned int needs a range wider than int: 3e9 survives, and -1.5 wraps to 2^32 - 1. 1e20f
    // is a multiple of 2^32, so its low 32 bits are 0.
    CheckTable<float, unsigned int>("float->u32", {{-1.5f, 4294967295u}, {4294967296.0f, 0u}, {3e9f, 3000000000u},
                                                   {1e20f, 0u}, {nan, 0u}});
    // A float has 24 significant bits. 16777217 is 2^24 + 1, halfway between two floats, and
    // rounds to the even one, 16777216.
    CheckTable<int, float>("s32->float", {{16777217, 16777216.0f}, {-7, -7.0f}});
    CheckTable<unsigned int, float>("u32->float", {{4294967295u, 4294967296.0f}});
    // The shift by 40 needs a 64-bit long. The trailing -1 is lost in rounding, which leaves
    // -2^40.
    CheckTable<long, float>("long->float", {{-(1L << 40) - 1, -1099511627776.0f}});
    CheckTable<unsigned long, float>("ulong->float", {{~0UL, 18446744073709551616.0f}});
    CheckTable<unsigned short, unsigned char>("u16->u8", {{300, 44}, {65535, 255}});
    CheckTable<signed char, float>("s8->float", {{-128, -128.0f}});
    CheckTable<unsigned short, float>("u16->float", {{65535, 65535.0f}});
    CheckTable<short, float>("s16->float", {{-32768, -32768.0f}});
    CheckTable<int, double>("s32->double", {{2147483647, 2147483647.0}});
    CheckTable<float, double>("float->double", {{0.1f, double(0.1f)}});
    // Values beyond the float range become infinity of the same sign; they are not clamped to the
    // largest float.
    EXPECT_EQ((Convert<double, float>(1e300)), std::numeric_limits<float>::infinity());
    EXPECT_EQ((Convert<double, float>(-1e300)), -std::numeric_limits<float>::infinity());
    EXPECT_EQ((Convert<double, float>(0.1)), 0.1f);
}

TEST(ImgCopy, PlainCharIsSignedEightBit)
{
    // Other libraries hand plain char buffers; their bytes are signed values on every platform.
    CheckTable<char, float>("char->float", {{char(0x80), -128.0f}, {char(0xFF), -1.0f}, {char(100), 100.0f}});
    // Where plain char is unsigned, this byte would compare as 200, so the result is cast before
    // the comparison.
    EXPECT_EQ(static_cast<signed char>(Convert<float, char>(200.0f)), -56);
    EXPECT_EQ(static_cast<signed char>(Convert<char, char>(char(0x9C))), -100);
    const char minusOne = char(-1);
    unsigned char voxel = 0;
    // The 3D copy must treat plain char the same way: -1 has all bits set and reads as 255 in an
    // unsigned char.
    ImgCopy3D(&minusOne, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1), &voxel, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(voxel, 255);
    char copied = 0;
    ImgCopy3D(&minusOne, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1), &copied, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(copied, minusOne);
}

TEST(ImgCopy, RegionOutsideOrEmptyCopiesNothing)
{
    std::vector<float> src(100, 1.0f), dst(100, 7.0f);
    const CRect<int> whole(0, 0, 10, 10);
    // In order: a region starting just past the right edge, one of zero width, one wholly above
    // the image, and one with its edges reversed.
    for (const CRect<int>& roi : {CRect<int>(10, 0, 15, 5), CRect<int>(3, 3, 3, 8), CRect<int>(0, -6, 10, -1),
                                  CRect<int>(5, 5, 2, 2)}) {
        SCOPED_TRACE(std::to_string(roi.left) + "," + std::to_string(roi.top));
        ImgCopy(src.data(), 10, 10, roi, dst.data(), 10, 10, whole);
        EXPECT_EQ(dst, std::vector<float>(100, 7.0f));
    }
    // A destination region outside the destination image: nothing is written either.
    ImgCopy(src.data(), 10, 10, whole, dst.data(), 10, 10, CRect<int>(-8, -8, -1, -1));
    EXPECT_EQ(dst, std::vector<float>(100, 7.0f));
}

TEST(ImgCopy, ClipsSourceAndLandsAtDestinationCorner)
{
    std::vector<unsigned char> src(100 * 100);
    // Rows are 100 apart and 251 is prime, so no two rows hold the same value in one column, and a
    // copy from the wrong row is noticed.
    for (int i = 0; i < 100 * 100; ++i)
        src[size_t(i)] = static_cast<unsigned char>(i % 251);
    std::vector<unsigned char> dst(20 * 20, 0);
    // 10 x 10 at (-5, -5) is the 5 x 5 block at (0, 0); it lands at (3, 4).
    ImgCopy(src.data(), 100, 100, CRect<int>(-5, -5, 5, 5), dst.data(), 20, 20, CRect<int>(3, 4, 20, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inBlock = x >= 3 && x < 8 && y >= 4 && y < 9;
            // The corner of the clipped block lands at (3, 4), not the corner of the region as
            // passed. Destination (4, 5) therefore holds source (1, 1), which is 101.
            const unsigned char expected = inBlock ? src[size_t((y - 4) * 100 + (x - 3))] : 0;
            ASSERT_EQ(dst[size_t(y * 20 + x)], expected) << x << "," << y;
        }
}

TEST(ImgCopy, DestinationRegionGivesOnlyTheCorner)
{
    std::vector<short> src(6 * 4);
    // Values start at 1, so none can be mistaken for the -1 background.
    std::iota(src.begin(), src.end(), 1);
    std::vector<short> dst(10 * 10, -1);
    // A one-pixel destination region still receives the whole source extent.
    ImgCopy(src.data(), 6, 4, CRect<int>(1, 1, 4, 3), dst.data(), 10, 10, CRect<int>(2, 5, 3, 6));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = x >= 2 && x < 5 && y >= 5 && y < 7;
            // The 3 x 2 source block starts at (1, 1), so destination (2, 5) receives src[7],
            // which is 8.
            const short expected = in ? src[size_t((y - 5 + 1) * 6 + (x - 2 + 1))] : short(-1);
            ASSERT_EQ(dst[size_t(y * 10 + x)], expected) << x << "," << y;
        }
}

TEST(ImgCopy, SourceLargerThanRoomWritesOnlyInsideTheDestination)
{
    std::vector<float> src(8 * 8, 2.5f);
    std::vector<float> dst(6 * 5, 0.0f);  // ASan guards the buffer's end
    // From (4, 3) there is room for 2 columns and 2 rows, so 4 of the 64 source pixels are
    // written.
    ImgCopy(src.data(), 8, 8, CRect<int>(0, 0, 8, 8), dst.data(), 6, 5, CRect<int>(4, 3, 6, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst[size_t(y * 6 + x)], (x >= 4 && y >= 3) ? 2.5f : 0.0f) << x << "," << y;
}

TEST(ImgCopy, WholeImageAndSubRegionConversionsAgree)
{
    // The width is odd, so rows do not end on a block boundary if pixels are converted in groups,
    // and one pass over the image groups them differently from row-by-row copies.
    const int w = 37, h = 11;
    std::vector<float> src(size_t(w * h));
    // The values run from -200 to about 356, so wrapping is exercised below 0 and above 255.
    for (int i = 0; i < w * h; ++i)
        src[size_t(i)] = float(i) * 1.37f - 200.0f;
    std::vector<unsigned char> whole(size_t(w * h)), rows(size_t(w * h));
    ImgCopy(src.data(), w, h, CRect<int>(0, 0, w, h), whole.data(), w, h, CRect<int>(0, 0, w, h));
    for (int y = 0; y < h; ++y)
        ImgCopy(src.data(), w, h, CRect<int>(0, y, w, y + 1), rows.data(), w, h, CRect<int>(0, y, w, y + 1));
    EXPECT_EQ(whole, rows);
    // The cast goes through int because converting an out-of-range float straight to unsigned char
    // is undefined in C++. The first value, -200, becomes 56.
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(whole[size_t(i)], static_cast<unsigned char>(static_cast<int>(src[size_t(i)]))) << i;
}

TEST(ImgCopy3D, CopiesBoxToDestinationCornerAndConvertsBitPattern)
{
    const int w = 4, h = 3, d = 2;
    std::vector<signed char> src(size_t(w * h * d));
    for (int i = 0; i < w * h * d; ++i)
        src[size_t(i)] = static_cast<signed char>(-i);
    std::vector<unsigned char> dst(size_t(5 * 5 * 5), 9);
    // The source box is 3 x 2 x 2 and the destination box 1 x 1 x 1; the whole source box is still
    // copied, starting at (2, 0, 3).
    ImgCopy3D(src.data(), w, h, d, CCube<int>(1, 1, 0, 4, 3, 2), dst.data(), 5, 5, 5, CCube<int>(2, 0, 3, 3, 1, 4));
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                // Depth needs no upper limit here, since slices 3 and 4 are the last of the five.
                const bool in = x >= 2 && x < 5 && y < 2 && z >= 3;
                unsigned char expected = 9;
                if (in) {
                    const int sx = x - 2 + 1, sy = y + 1, sz = z - 3;
                    expected = static_cast<unsigned char>(src[size_t((sz * h + sy) * w + sx)]);
                }
                ASSERT_EQ(dst[size_t((z * 5 + y) * 5 + x)], expected) << x << "," << y << "," << z;
            }
    EXPECT_EQ(dst[size_t((3 * 5 + 0) * 5 + 2)], static_cast<unsigned char>(-5));  // -5 keeps its bits: 251
}

TEST(ImgCopy3D, BoxWithoutDepthAfterClippingCopiesNothing)
{
    std::vector<float> src(27, 1.0f), dst(27, 0.0f);
    // The box starts at z = 3, just past the last slice, although it covers the full width and
    // height.
    ImgCopy3D(src.data(), 3, 3, 3, CCube<int>(0, 0, 3, 3, 3, 6), dst.data(), 3, 3, 3, CCube<int>(0, 0, 0, 3, 3, 3));
    EXPECT_EQ(dst, std::vector<float>(27, 0.0f));
    // The same buffers with a valid box give a full copy, so the zeros above come from the depth
    // alone.
    ImgCopy3D(src.data(), 3, 3, 3, CCube<int>(0, 0, 0, 3, 3, 3), dst.data(), 3, 3, 3, CCube<int>(0, 0, 0, 3, 3, 3));
    EXPECT_EQ(dst, src);
}

TEST(ImgCopyXY_2D, ReadsTheChosenSliceOnly)
{
    const int w = 3, h = 2, d = 3;
    std::vector<unsigned char> vol(size_t(w * h * d));
    // Each voxel holds its own index, so the results show directly where they were read; slice 2
    // starts at 12.
    std::iota(vol.begin(), vol.end(), 0);
    std::vector<float> img(size_t(w * h), -1.0f);
    ImgCopyXY_2D(vol.data(), w, h, d, CRect<int>(0, 0, w, h), 0, img.data(), w, h, CRect<int>(0, 0, w, h));
    EXPECT_EQ(img, (std::vector<float>{0, 1, 2, 3, 4, 5}));
    // Columns 1 and 2 of slice 2 land in columns 0 and 1. The last column keeps 2 and 5 from the
    // copy before, so this check depends on that order.
    ImgCopyXY_2D(vol.data(), w, h, d, CRect<int>(1, 0, 3, 2), 2, img.data(), w, h, CRect<int>(0, 0, w, h));
    EXPECT_EQ(img, (std::vector<float>{13, 14, 2, 16, 17, 5}));
    // A slice index outside the volume copies nothing.
    std::vector<unsigned char> bytes(size_t(w * h), 99);
    // These are the nearest indexes outside the valid range 0 to 2.
    for (int z : {-1, 3}) {
        ImgCopyXY_2D(vol.data(), w, h, d, CRect<int>(0, 0, w, h), z, bytes.data(), w, h, CRect<int>(0, 0, w, h));
        EXPECT_EQ(bytes, std::vector<unsigned char>(size_t(w * h), 99));
    }
}
