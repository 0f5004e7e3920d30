#include "Image/RawFile.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::test;

namespace {

template <class T>
std::vector<unsigned char> BytesOf(const std::vector<T>& v)
{
    std::vector<unsigned char> out(v.size() * sizeof(T));
    if (!v.empty())
        std::memcpy(out.data(), v.data(), out.size());
    return out;
}

// Headerless and headered round trips of one pixel type over a sub-region.
template <class T>
void RoundTripRegion(const TempFolder& dir, const std::string& name)
{
    SCOPED_TRACE(name);
    const int w = 7, h = 5;
    std::vector<T> img(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        img[size_t(i)] = static_cast<T>(i * 37 - 300);
    const CRect<int> roi(2, 1, 6, 4);
    std::vector<T> region;
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 6; ++x)
            region.push_back(img[size_t(y * w + x)]);

    const std::wstring raw = dir.WPath(name + ".raw");
    ASSERT_TRUE(ImgSaveRaw(img.data(), w, h, roi, raw.c_str()));
    EXPECT_EQ(ReadBytes(dir.Path(name + ".raw")), BytesOf(region));

    const std::wstring vi3 = dir.WPath(name + ".vi3");
    ASSERT_TRUE(ImgSaveVi3(img.data(), w, h, roi, vi3.c_str()));
    std::vector<unsigned char> expected = RawHeader(48, int32_t(region.size() * sizeof(T)), int32_t(sizeof(T)), 4, 3, 1);
    const std::vector<unsigned char> pixels = BytesOf(region);
    expected.insert(expected.end(), pixels.begin(), pixels.end());
    EXPECT_EQ(ReadBytes(dir.Path(name + ".vi3")), expected);

    // Read back into the same region of a fresh image, past the header as the offset.
    std::vector<T> back(size_t(w * h), T(1));
    ASSERT_TRUE(ImgReadRaw(back.data(), w, h, roi, vi3.c_str(), 48));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(back[size_t(y * w + x)], roi.PtIn(x, y) ? img[size_t(y * w + x)] : T(1)) << x << "," << y;
}

}  // namespace

TEST(RawFile, EveryPixelTypeRoundTripsByteForByte)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    RoundTripRegion<signed char>(dir, "s8");
    RoundTripRegion<char>(dir, "c8");
    RoundTripRegion<unsigned char>(dir, "u8");
    RoundTripRegion<short>(dir, "s16");
    RoundTripRegion<unsigned short>(dir, "u16");
    RoundTripRegion<int>(dir, "s32");
    RoundTripRegion<unsigned int>(dir, "u32");
    RoundTripRegion<float>(dir, "flt");
    RoundTripRegion<double>(dir, "dbl");
}

TEST(RawFile, ReadNeedsTheWholeRegionAfterTheOffset)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    // A 4 x 3 unsigned short region after 100 bytes needs 124 bytes.
    std::vector<unsigned char> bytes(123);
    std::iota(bytes.begin(), bytes.end(), 0);
    WriteBytes(dir.Path("short.raw"), bytes);
    std::vector<unsigned short> img(12, 7);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgReadRaw(img.data(), 4, 3, CRect<int>(0, 0, 4, 3), dir.WPath("short.raw").c_str(), 100));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[ImgReadRaw] File length error: ", 0), 0u);
    EXPECT_EQ(img, std::vector<unsigned short>(12, 7));

    bytes.push_back(123);
    WriteBytes(dir.Path("short.raw"), bytes);
    ASSERT_TRUE(ImgReadRaw(img.data(), 4, 3, CRect<int>(0, 0, 4, 3), dir.WPath("short.raw").c_str(), 100));
    EXPECT_EQ(img[0], 100 + 101 * 256);
    EXPECT_EQ(img[11], 122 + 123 * 256);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgReadRaw(img.data(), 4, 3, CRect<int>(0, 0, 4, 3), dir.WPath("short.raw").c_str(), -4));
    EXPECT_FALSE(ImgReadRaw(img.data(), 4, 3, CRect<int>(0, 0, 4, 3), dir.WPath("missing.raw").c_str(), 0));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ImgReadRaw] Failed to open: "), std::string::npos);
    EXPECT_NE(err.find("missing.raw"), std::string::npos);
}

TEST(RawFile, NarrowRegionReadsRowsIntoItsColumns)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    std::vector<unsigned char> bytes = {1, 2, 3, 4, 5, 6};
    WriteBytes(dir.Path("narrow.raw"), bytes);
    std::vector<unsigned char> img(5 * 4, 0);
    ASSERT_TRUE(ImgReadRaw(img.data(), 5, 4, CRect<int>(2, 1, 4, 4), dir.WPath("narrow.raw").c_str(), 0));
    const std::vector<unsigned char> expected = {0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 5, 6, 0};
    EXPECT_EQ(img, expected);
}

TEST(RawFile, Vi3HeaderOfAFloatRegion)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    const std::vector<float> img = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(ImgSaveVi3(img.data(), 3, 2, CRect<int>(0, 0, 3, 2), dir.WPath("a.flt").c_str()));
    const std::vector<unsigned char> bytes = ReadBytes(dir.Path("a.flt"));
    ASSERT_EQ(bytes.size(), 72u);
    const int32_t fields[] = {48, 24, 4, 3, 2, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Get<int32_t>(bytes, size_t(4 * i)), fields[i]) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Get<double>(bytes, size_t(24 + 8 * i)), 1.0);
    EXPECT_EQ(Get<float>(bytes, 48 + 5 * 4), 6.0f);
}

TEST(RawFile, VolumeBoxesInAllThreeShapes)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    const int w = 4, h = 3, d = 3;
    std::vector<unsigned char> vol(size_t(w * h * d));
    std::iota(vol.begin(), vol.end(), 10);
    const CCube<int> boxes[] = {
        CCube<int>(0, 0, 1, 4, 3, 3),    // whole slices
        CCube<int>(0, 1, 0, 4, 3, 2),    // whole rows
        CCube<int>(1, 0, 1, 3, 2, 3),    // parts of rows
        CCube<int>(-2, -2, -2, 2, 1, 1), // clipped
    };
    for (const CCube<int>& box : boxes) {
        SCOPED_TRACE(std::to_string(box.x0) + " " + std::to_string(box.y0) + " " + std::to_string(box.z0));
        const CCube<int> clipped = CCube<int>(0, 0, 0, w, h, d) & box;
        std::vector<unsigned char> expected;
        for (int z = clipped.z0; z < clipped.z1; ++z)
            for (int y = clipped.y0; y < clipped.y1; ++y)
                for (int x = clipped.x0; x < clipped.x1; ++x)
                    expected.push_back(vol[size_t((z * h + y) * w + x)]);
        ASSERT_TRUE(ImgSaveRaw3D(vol.data(), w, h, d, box, dir.WPath("box.raw").c_str()));
        EXPECT_EQ(ReadBytes(dir.Path("box.raw")), expected);
        std::vector<unsigned char> back(vol.size(), 0);
        ASSERT_TRUE(ImgReadRaw3D(back.data(), w, h, d, box, dir.WPath("box.raw").c_str(), 0));
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const size_t i = size_t((z * h + y) * w + x);
                    const bool in = x >= clipped.x0 && x < clipped.x1 && y >= clipped.y0 && y < clipped.y1 &&
                                    z >= clipped.z0 && z < clipped.z1;
                    ASSERT_EQ(back[i], in ? vol[i] : 0) << x << "," << y << "," << z;
                }
    }
    std::vector<long> labels = {-1, 2, 3, 4};
    ASSERT_TRUE(ImgSaveRaw3D(labels.data(), 2, 2, 1, CCube<int>(0, 0, 0, 2, 2, 1), dir.WPath("l.raw").c_str()));
    EXPECT_EQ(ReadBytes(dir.Path("l.raw")), BytesOf(labels));

    std::vector<unsigned char> untouched(vol.size(), 5);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgReadRaw3D(untouched.data(), w, h, d, CCube<int>(0, 0, 0, 4, 3, 3), dir.WPath("box.raw").c_str(), 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ImgReadRaw3D] File length error: "), std::string::npos);
    EXPECT_EQ(untouched, std::vector<unsigned char>(vol.size(), 5));
}

TEST(RawFile, WritersReportAFolderThatCannotBeWritten)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    const std::vector<float> img = {1};
    const std::wstring bad = dir.WPath("no/such/folder/a.raw");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgSaveRaw(img.data(), 1, 1, CRect<int>(0, 0, 1, 1), bad.c_str()));
    EXPECT_FALSE(ImgSaveVi3(img.data(), 1, 1, CRect<int>(0, 0, 1, 1), bad.c_str()));
    EXPECT_FALSE(ImgSaveASCII(img.data(), 1, 1, CRect<int>(0, 0, 1, 1), bad.c_str()));
    const unsigned char voxel = 1;
    EXPECT_FALSE(ImgSaveRaw3D(&voxel, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1), bad.c_str()));
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* who : {"[ImgSaveRaw] Failed to save: ", "[ImgSaveVi3] Failed to save: ",
                            "[ImgSaveASCII] Failed to save: ", "[ImgSaveRaw3D] Failed to save: "})
        EXPECT_NE(err.find(who), std::string::npos) << who;
}

TEST(AsciiFile, SavesDefaultNotationWithTrailingBlanks)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    const std::vector<float> img = {1, 0.5f, -2, 1e7f};
    ASSERT_TRUE(ImgSaveASCII(img.data(), 2, 2, CRect<int>(0, 0, 2, 2), dir.WPath("m.asc").c_str()));
    EXPECT_EQ(ReadText(dir.Path("m.asc")), "1 0.5 \n-2 1e+07 \n");
    std::vector<float> values;
    int w = 0, h = 0;
    ASSERT_TRUE(ImgReadASCII(dir.WPath("m.asc").c_str(), &values, &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(values, img);
}

TEST(AsciiFile, ReadsLinesOfEqualLength)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    struct Case { const char* text; bool ok; int w, h; std::vector<float> values; const char* message; };
    const Case cases[] = {
        {"1 2 3\n4 5 6\n", true, 3, 2, {1, 2, 3, 4, 5, 6}, nullptr},
        {"1 2 3\n4 5\n", false, 0, 0, {}, "[ImgReadASCII] Line 2 has different number of elements from previous lines."},
        {"1 2\n\n3 4", true, 2, 2, {1, 2, 3, 4}, nullptr},
        {"1 2\n3", false, 0, 0, {}, "[ImgReadASCII] Line 2 has different number of elements from previous lines."},
        {"Size: 2 2\n1 2\n3 4\n", true, 2, 3, {2, 2, 1, 2, 3, 4}, nullptr},
        {"no numbers here\n", false, 0, 0, {}, "[ImgReadASCII] No data detected."},
        {"", false, 0, 0, {}, "[ImgReadASCII] No data detected."},
        // A leading sign belongs to the first number; commas separate like blanks.
        {"-1.5 2\n-.5 +4\n", true, 2, 2, {-1.5f, 2, -0.5f, 4}, nullptr},
        {"Data:\n1,2\r\n3,\t4\r\n", true, 2, 2, {1, 2, 3, 4}, nullptr},
        // A value that is not a number is an error, not 0.
        {"1 x 3\n", false, 0, 0, {}, "[ImgReadASCII] Line 1 holds a value that is not a number: x"},
        {"1 2\n3 4abc\n", false, 0, 0, {}, "[ImgReadASCII] Line 2 holds a value that is not a number: 4abc"},
        {"1 +-2\n", false, 0, 0, {}, "[ImgReadASCII] Line 1 holds a value that is not a number: +-2"},
        {"1 nan inf\n", true, 3, 1, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(dir.Path("t.asc"), c.text);
        std::vector<float> values = {99};
        int w = -1, h = -1;
        testing::internal::CaptureStderr();
        const bool ok = ImgReadASCII(dir.WPath("t.asc").c_str(), &values, &w, &h);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        if (!c.values.empty() || !c.ok) {
            EXPECT_EQ(values, c.values);
        }
        EXPECT_EQ(err, c.message ? std::string(c.message) + "\n" : std::string());
    }
    std::vector<float> values;
    int w = 0, h = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImgReadASCII(dir.WPath("absent.asc").c_str(), &values, &w, &h));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[ImgReadASCII] Failed to open: ", 0), 0u);
}
