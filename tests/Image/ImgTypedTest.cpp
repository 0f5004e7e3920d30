#include "Image/Img2D.h"
#include "Image/Img3D.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <numeric>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::test;

namespace {

template <class Img>
bool SameImage(const Img& a, const Img& b)
{
    if (std::memcmp(&a.Header(), &b.Header(), sizeof(SImgHeader)) != 0 || a.IsEmpty() != b.IsEmpty())
        return false;
    const SImgHeader& h = a.Header();
    const int n = h.nWidth * h.nHeight * (h.nDepth > 0 ? h.nDepth : 1);
    for (int i = 0; i < n && !a.IsEmpty(); ++i)
        if (std::memcmp(&a.Ptr()[i], &b.Ptr()[i], sizeof(a[0])) != 0)
            return false;
    return true;
}

// Saves a 2D image of type T and checks the file against the layout: 48 header bytes, then
// the pixels as they lie in memory; then opens it again.
template <class T>
void RoundTrip2D(const TempFolder& dir, const std::string& name)
{
    SCOPED_TRACE(name);
    CImg2D<T> img(5, 3);
    for (int i = 0; i < img.Area(); ++i)
        img[i] = static_cast<T>(i * 53 - 200);
    const std::wstring path = dir.WPath("img." + name);
    ASSERT_TRUE(img.Save(path.c_str()));
    std::vector<unsigned char> expected = RawHeader(48, int32_t(15 * sizeof(T)), int32_t(sizeof(T)), 5, 3, 1);
    const auto* pixels = reinterpret_cast<const unsigned char*>(img.Ptr());
    expected.insert(expected.end(), pixels, pixels + 15 * sizeof(T));
    EXPECT_EQ(ReadBytes(dir.Path("img." + name)), expected);
    CImg2D<T> back;
    ASSERT_TRUE(back.Open(path.c_str()));
    EXPECT_TRUE(SameImage(back, img));
}

}  // namespace

TEST(CImg2D, DefaultImage)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    CImg2D<float> img;
    EXPECT_EQ(img.Header().nElemSize, 1);
    EXPECT_EQ(img.Header().nHeaderSize, 48);
    EXPECT_TRUE(img.IsEmpty());
    EXPECT_EQ(img.Ptr(), nullptr);
    EXPECT_FALSE(img.Save(dir.WPath("empty.flt").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("empty.flt")));
}

TEST(CImg2D, AllocKeepsMemoryOrderAndFreeKeepsSpacings)
{
    CImg2D<int> img(2, 3);
    for (int i = 0; i < 6; ++i)
        img[i] = i + 1;
    img.Alloc(3, 2);
    EXPECT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Height(), 2);
    EXPECT_EQ(img.Header().nDataBytes, 24);
    EXPECT_EQ(img.Header().nDepth, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(img[i], i + 1);
    img.Alloc(CSize2D<int>(4, 4));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(img[i], i < 6 ? i + 1 : 0);
    img.Alloc(2, 2, 7);
    EXPECT_EQ(img.Size(), CSize2D<int>(2, 2));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(img[i], 7);

    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    WriteBytes(dir.Path("sp.s32"), [] {
        std::vector<unsigned char> b = RawHeader(48, 4, 4, 1, 1, 1, 0.5, 0.5, 2.0);
        Put<int32_t>(b, 9);
        return b;
    }());
    ASSERT_TRUE(img.Open(dir.WPath("sp.s32").c_str()));
    img.Free();
    EXPECT_TRUE(img.IsEmpty());
    EXPECT_EQ(img.Header().nDepth, 0);
    EXPECT_EQ(img.Header().nDataBytes, 0);
    EXPECT_EQ(img.Header().nElemSize, 4);
    EXPECT_EQ(img.Header().dSpaceX, 0.5);
    EXPECT_EQ(img.Header().dSpaceZ, 2.0);

    EXPECT_THROW(img.Alloc(-1, 4), std::bad_alloc);
    EXPECT_THROW(CImg2D<unsigned char>(65536, 65536), std::bad_alloc);
}

TEST(CImg2D, CopySwapAndVectorSwap)
{
    CImg2D<short> a(2, 2, 5);
    CImg2D<short> b(a);
    EXPECT_TRUE(SameImage(a, b));
    b = *&b;  // self-assignment, spelled so no compiler warns
    EXPECT_TRUE(SameImage(a, b));
    CImg2D<short> c(3, 1, 1);
    c.Swap(a);
    EXPECT_EQ(c.Width(), 2);
    EXPECT_EQ(a.Width(), 3);

    std::vector<short> eight(8, 4);
    c.Swap(eight, 3, 3);
    EXPECT_EQ(eight.size(), 8u);
    EXPECT_EQ(c.Width(), 2);
    EXPECT_EQ(c[0], 5);
    std::vector<short> six(6, 4);
    c.Swap(six, 3, 2);
    EXPECT_EQ(c.Size(), CSize2D<int>(3, 2));
    EXPECT_EQ(c[5], 4);
    EXPECT_EQ(six, std::vector<short>(4, 5));
    std::vector<short> negative(6, 1);
    c.Swap(negative, -3, -2);
    EXPECT_EQ(negative.size(), 6u);
    EXPECT_EQ(c.Size(), CSize2D<int>(3, 2));
}

TEST(CImg2D, EveryRawTypeRoundTripsByteForByte)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    RoundTrip2D<signed char>(dir, "s8");
    RoundTrip2D<char>(dir, "c8");
    RoundTrip2D<unsigned char>(dir, "u8");
    RoundTrip2D<short>(dir, "s16");
    RoundTrip2D<unsigned short>(dir, "u16");
    RoundTrip2D<int>(dir, "s32");
    RoundTrip2D<unsigned int>(dir, "u32");
    RoundTrip2D<float>(dir, "flt");
    RoundTrip2D<double>(dir, "dbl");
}

TEST(CImg2D, FileOpensByElementSizeOnly)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    CImg2D<unsigned short> img(5, 4);
    for (int i = 0; i < img.Area(); ++i)
        img[i] = static_cast<unsigned short>(65535 - i);
    const std::wstring path = dir.WPath("a.u16");
    ASSERT_TRUE(img.Save(path.c_str()));
    const std::vector<unsigned char> bytes = ReadBytes(dir.Path("a.u16"));
    ASSERT_EQ(bytes.size(), 88u);
    const int32_t fields[] = {48, 40, 2, 5, 4, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Get<int32_t>(bytes, size_t(4 * i)), fields[i]);

    CImg2D<short> same;
    ASSERT_TRUE(same.Open(path.c_str()));
    EXPECT_EQ(same[0], -1);
    CImg2D<float> asFloat(1, 1, 3.0f);
    CImg2D<unsigned char> asBytes;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(asFloat.Open(path.c_str()));
    EXPECT_FALSE(asBytes.Open(path.c_str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[CImg2D::Open] Image data error: ", 0), 0u);
    EXPECT_NE(err.find("a.u16\n[CImg2D::Open] Image data error: "), std::string::npos);
    EXPECT_EQ(asFloat[0], 3.0f);
    EXPECT_TRUE(asBytes.IsEmpty());

    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    WriteBytes(dir.Path("b.u16"), longer);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(same.Open(dir.WPath("b.u16").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[CImg2D::Open] File length error: ", 0), 0u);
}

TEST(CImg2D, LongerHeaderKeepsThePreviousSpacings)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    std::vector<unsigned char> b = RawHeader(64, 6, 1, 3, 2, 1, 9.0, 9.0, 9.0);
    b.insert(b.end(), 16, 0xEE);
    for (unsigned char v : {1, 2, 3, 4, 5, 6})
        b.push_back(v);
    WriteBytes(dir.Path("h64.u8"), b);

    WriteBytes(dir.Path("sp.u8"), [] {
        std::vector<unsigned char> s = RawHeader(48, 1, 1, 1, 1, 1, 0.5, 0.5, 2.0);
        s.push_back(42);
        return s;
    }());
    CImg2D<unsigned char> img;
    ASSERT_TRUE(img.Open(dir.WPath("sp.u8").c_str()));
    EXPECT_EQ(img.Header().dSpaceY, 0.5);
    ASSERT_TRUE(img.Save(dir.WPath("sp2.u8").c_str()));
    EXPECT_EQ(ReadBytes(dir.Path("sp2.u8")), ReadBytes(dir.Path("sp.u8")));

    ASSERT_TRUE(img.Open(dir.WPath("h64.u8").c_str()));
    EXPECT_EQ(img.Header().nHeaderSize, 48);
    EXPECT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Height(), 2);
    EXPECT_EQ(img.Header().dSpaceX, 0.5);  // not the file's 9.0
    EXPECT_EQ(img.Header().dSpaceZ, 2.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(img[i], i + 1);
}

TEST(CImg2D, MalformedFilesFailCleanly)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    auto withData = [](std::vector<unsigned char> header, size_t n) {
        header.insert(header.end(), n, 1);
        return header;
    };
    struct Case { const char* name; std::vector<unsigned char> bytes; const char* message; };
    const Case cases[] = {
        {"short header", std::vector<unsigned char>(20, 0), "File length error: "},
        {"empty file", {}, "File length error: "},
        {"truncated pixels", withData(RawHeader(48, 16, 4, 2, 2, 1), 12), "File length error: "},
        {"negative data bytes", withData(RawHeader(48, -16, 4, 2, 2, 1), 0), "File length error: "},
        {"header size below 48", withData(RawHeader(16, 48, 4, 2, 2, 1), 32), "File length error: "},
        {"negative header size", withData(RawHeader(-48, 112, 4, 2, 2, 1), 16), "File length error: "},
        {"length sum overflows 32 bits", withData(RawHeader(2147483647, 16, 4, 2, 2, 1), 16), "File length error: "},
        {"negative width", withData(RawHeader(48, 16, 4, -2, -2, 1), 16), "Image data error: "},
        {"zero width", withData(RawHeader(48, 0, 4, 0, 7, 1), 0), "Image data error: "},
        {"zero depth", withData(RawHeader(48, 16, 4, 2, 2, 0), 16), "Image data error: "},
        {"wrong element size", withData(RawHeader(48, 16, 2, 4, 2, 1), 16), "Image data error: "},
        // 32768 x 32768 floats: the 32-bit product wraps to 0 and so does the data size.
        {"wrapped product", withData(RawHeader(48, 0, 4, 32768, 32768, 1), 0), "Image data error: "},
        {"count beyond 32 bits", withData(RawHeader(48, 0, 4, 65536, 65536, 1), 0), "Insufficient memory."},
        // The byte count of the largest extents lies beyond 64 bits.
        {"size beyond 64 bits", withData(RawHeader(48, 0, 4, 2147483647, 2147483647, 1), 0), "Image data error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.Path("bad.flt"), c.bytes);
        CImg2D<float> img(2, 1, 6.5f);
        const CImg2D<float> before(img);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(img.Open(dir.WPath("bad.flt").c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(std::string("[CImg2D::Open] ") + c.message, 0), 0u) << err;
        EXPECT_TRUE(SameImage(img, before));
    }
    CImg2D<float> img;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(img.Open(dir.WPath("none.flt").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[CImg2D::Open] Failed to open: " + dir.Path("none.flt").string() + "\n");
}

TEST(CImg3D, ExtentsSpacingsAndFree)
{
    CImg3D<unsigned char> vol(4, 3, 2, 9);
    EXPECT_EQ(vol.Volume(), 24);
    EXPECT_EQ(vol.Size(), CSize3D<int>(4, 3, 2));
    EXPECT_EQ(vol.Header().nDataBytes, 24);
    vol.SetXSpacing(0.25);
    vol.SetZSpacing(3.0);
    vol.Free();
    EXPECT_EQ(vol.Depth(), 0);
    EXPECT_EQ(vol.XSpacing(), 1.0);
    EXPECT_EQ(vol.ZSpacing(), 1.0);
    EXPECT_TRUE(vol.IsEmpty());
    EXPECT_THROW(vol.Alloc(65536, 65536, 2), std::bad_alloc);
    EXPECT_THROW(CImg3D<float>(4, 4, -1), std::bad_alloc);

    std::vector<float> v(12, 1.5f);
    CImg3D<float> f;
    f.Swap(v, 3, 2, 2);
    EXPECT_EQ(f.Depth(), 2);
    EXPECT_TRUE(v.empty());
}

TEST(CImg3D, VolumeFileRoundTripsByteForByte)
{
    TempFolder dir("wexlo-image");
    ASSERT_TRUE(dir.Ok());
    CImg3D<unsigned char> vol(3, 2, 4);
    for (int i = 0; i < vol.Volume(); ++i)
        vol[i] = static_cast<unsigned char>(i * 11);
    vol.SetXSpacing(0.5);
    vol.SetYSpacing(0.75);
    vol.SetZSpacing(2.0);
    ASSERT_TRUE(vol.Save(dir.WPath("v.im3").c_str()));
    std::vector<unsigned char> expected = RawHeader(48, 24, 1, 3, 2, 4, 0.5, 0.75, 2.0);
    expected.insert(expected.end(), vol.Ptr(), vol.Ptr() + 24);
    EXPECT_EQ(ReadBytes(dir.Path("v.im3")), expected);
    CImg3D<unsigned char> back;
    ASSERT_TRUE(back.Open(dir.WPath("v.im3").c_str()));
    EXPECT_TRUE(SameImage(back, vol));
    EXPECT_EQ(back.YSpacing(), 0.75);

    // Depth 3 is not a 2D image; depth 1 is, and a 2D file is a volume of depth 1.
    CImg2D<unsigned char> flat;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(flat.Open(dir.WPath("v.im3").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[CImg2D::Open] Image data error: ", 0), 0u);
    CImg3D<unsigned char> one(3, 2, 1, 4);
    ASSERT_TRUE(one.Save(dir.WPath("one.im3").c_str()));
    ASSERT_TRUE(flat.Open(dir.WPath("one.im3").c_str()));
    EXPECT_EQ(flat.Area(), 6);
    CImg2D<unsigned char> img(2, 2, 8);
    ASSERT_TRUE(img.Save(dir.WPath("two.u8").c_str()));
    ASSERT_TRUE(back.Open(dir.WPath("two.u8").c_str()));
    EXPECT_EQ(back.Size(), CSize3D<int>(2, 2, 1));

    // Extents whose 32-bit product matches the data bytes but overflow the voxel count.
    WriteBytes(dir.Path("huge.im3"), RawHeader(48, 0, 1, 65536, 65536, 2));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(back.Open(dir.WPath("huge.im3").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CImg3D::Open] Insufficient memory.\n");
    EXPECT_EQ(back.Size(), CSize3D<int>(2, 2, 1));
}

TEST(CImg3D, JoinAlongEachAxis)
{
    CImg3D<short> a(4, 3, 2, 1), b(5, 3, 2, 2);
    b[0] = 77;
    CImg3D<short> joined;
    joined.SetZSpacing(4.0);
    ASSERT_TRUE(joined.Join(a, b, -1));
    EXPECT_EQ(joined.Size(), CSize3D<int>(9, 3, 2));
    EXPECT_EQ(joined[4], 77);       // b's voxel (0, 0, 0) at (4, 0, 0)
    EXPECT_EQ(joined[3], 1);
    EXPECT_EQ(joined[9 * 3 + 8], 2);  // (8, 0, 1)
    EXPECT_EQ(joined.ZSpacing(), 4.0);

    CImg3D<short> c(4, 2, 2, 3);
    ASSERT_TRUE(joined.Join(a, c, 1));
    EXPECT_EQ(joined.Size(), CSize3D<int>(4, 5, 2));
    EXPECT_EQ(joined[3 * 4], 3);
    ASSERT_TRUE(joined.Join(a, a, 7));
    EXPECT_EQ(joined.Size(), CSize3D<int>(4, 3, 4));

    // Mismatching or empty operands change nothing.
    EXPECT_FALSE(joined.Join(a, b, 1));
    EXPECT_FALSE(joined.Join(a, CImg3D<short>(), 0));
    EXPECT_EQ(joined.Size(), CSize3D<int>(4, 3, 4));
    // The result may replace one of its operands.
    ASSERT_TRUE(a.Join(a, b, 0));
    EXPECT_EQ(a.Size(), CSize3D<int>(9, 3, 2));
    EXPECT_EQ(a[4], 77);
}

TEST(CImg3D, AddXYImgBuildsAStack)
{
    CImg3D<float> stack;
    for (int k = 0; k < 3; ++k) {
        std::vector<float> slice(6, float(k + 1));
        stack.AddXYImg(slice.data(), 3, 2);
        EXPECT_EQ(stack.Depth(), k + 1);
    }
    EXPECT_EQ(stack.Header().nDataBytes, 72);
    EXPECT_EQ(stack[0], 1.0f);
    EXPECT_EQ(stack[17], 3.0f);
    EXPECT_EQ(stack[12], 3.0f);
    EXPECT_EQ(stack[11], 2.0f);
}
