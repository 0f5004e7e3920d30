/*
 * Tests how CFltImg opens and saves raw number files, 16-bit TIFF, PNG, BMP, EPS and ASCII text,
 * and how it exchanges pictures with the clipboard. Typically a test builds a small image, saves
 * it into a temporary folder, then examines the result by a second route: raw bytes, libtiff, the
 * PNG reader or the pictures recorded by a fake toolkit. Opening is tested the other way round,
 * from files made with libtiff or pictures registered in the fake toolkit under a path. Failure
 * tests open a bad file into an image that already has content and check that this content
 * survives.
 */
#include "Display/FltImg.h"
#include "Display/PngFile.h"
#include "DisplayTestSupport.h"
#include "Display/TiffTestFile.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

using namespace QOR;
using namespace QOR::Test;

namespace {

// The test framework builds a new fixture for every test, so the folder and the fake toolkit's
// pictures are not shared between tests and the short file names can repeat.
class FltImgFileTest : public ::testing::Test {
protected:
    // The colour tables come first because some tests read SColorTable::ppCT directly. A fatal
    // failure here keeps the test body from running without a usable folder.
    void SetUp() override
    {
        EnsureColorTables();
        ASSERT_TRUE(dir.Ok());
    }
    // Wide path for Open, Save and the toolkit's picture map; N gives the same file as a narrow
    // path for libtiff, the standard streams and the calls ending in TIFF16.
    std::wstring W(const std::string& name) const { return dir.WPath(name); }
    std::string N(const std::string& name) const { return dir.Path(name).string(); }
    TempFolder dir{"flt"};
    FakeToolkit toolkit;
};

// Returns the EPS section exactly as written, so callers can compare it as text. A null rect is
// passed through to WriteEPS.
std::string EpsOf(CFltImg& img, const CRect<double>* rect, const std::string& path)
{
    {
        // The inner scope closes the stream before the file is opened again; without it the tail
        // could still be in the buffer and the text would come back short.
        std::ofstream out(path);
        EXPECT_TRUE(img.WriteEPS(out, rect));
    }
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a 16-bit TIFF with libtiff directly: the files of cameras and other programs.
void WriteTiff(const std::string& path, int w, int h, int samples, uint16_t format, const std::vector<uint16_t>& data,
               bool setFormat = true)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // A fatal assertion in a helper returns from the helper only; the calling test goes on and
    // fails later when it opens the file.
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    // With setFormat false the tag is left out, and a reader has to fall back on the TIFF default,
    // unsigned samples.
    if (setFormat)
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, format);
    // The samples lie row after row with the channels interleaved, so row y starts at y * w *
    // samples. The cast is there because libtiff takes a non-const buffer, although it is given
    // caller data declared const.
    for (int y = 0; y < h; ++y)
        TIFFWriteScanline(tif, const_cast<uint16_t*>(data.data()) + size_t(y) * size_t(w * samples), uint32_t(y), 0);
    TIFFClose(tif);
}

}  // namespace

// The spacings go with the values both ways.
TEST_F(FltImgFileTest, RawTypesRoundTripWithClampedConversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One value for each conversion rule: zero, a positive and a negative fraction, a value beyond
    // 8 and signed 16 bits, one below the int range, and NaN.
    const std::vector<float> values = {0.0f, 12.9f, -5.5f, 40000.7f, -1e10f, nan};
    struct Case {
        const char* ext;
        int elemSize;
        std::vector<float> expected;
    };
    // Integer types cut the fraction towards zero, then clamp, and NaN becomes 0: 12.9 gives 12,
    // -5.5 gives -5 in s8 but 0 in u8, and 40000.7 gives 255 in u8 and 32767 in s16. The floating
    // types keep the value. The upper-case FLT also shows that the case of the extension does not
    // matter.
    const Case cases[] = {
        {"u8", 1, {0, 12, 0, 255, 0, 0}},
        {"s8", 1, {0, 12, -5, 127, -128, 0}},
        {"u16", 2, {0, 12, 0, 40000, 0, 0}},
        {"s16", 2, {0, 12, -5, 32767, -32768, 0}},
        {"u32", 4, {0, 12, 0, 40000, 0, 0}},
        {"s32", 4, {0, 12, -5, 40000, float(std::numeric_limits<int>::min()), 0}},
        {"dbl", 8, {0, 12.9f, -5.5f, 40000.7f, -1e10f, nan}},
        {"FLT", 4, {0, 12.9f, -5.5f, 40000.7f, -1e10f, nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        CFltImg img = MakeImage(3, 2, values);
        img.Plane().SetXSpacing(0.25);
        img.Plane().SetYSpacing(0.5);
        img.Plane().SetZSpacing(2.0);
        const std::wstring path = W(std::string("a.") + c.ext);
        ASSERT_TRUE(img.Save(path.c_str()));
        const std::string bytes = ReadBytes(path);
        // A 48-byte header, then six elements without padding: 54 bytes for u8, 96 for dbl.
        ASSERT_EQ(bytes.size(), 48u + 6u * c.elemSize);
        int32_t elem = 0;
        // The element size is a 32-bit integer at offset 8. The three spacings are doubles at
        // offset 24 and fill the header up to byte 48. Copying with memcpy avoids unaligned reads.
        std::memcpy(&elem, bytes.data() + 8, 4);
        EXPECT_EQ(elem, c.elemSize);
        double spacings[3] = {};
        std::memcpy(spacings, bytes.data() + 24, 24);
        EXPECT_EQ(spacings[0], 0.25);
        EXPECT_EQ(spacings[1], 0.5);
        EXPECT_EQ(spacings[2], 2.0);

        // The target starts with another size, a colour and its own limits, so the checks below
        // tell what Open replaces (size, spacings, values) from what it keeps (the fixed display
        // limits).
        CFltImg back;
        back.SetDisplayMode(CFltImg::FixedLimits);
        back.SetDisplayLimit(3.0f, 9.0f);
        back.Alloc(1, 1, SColor(1, 2, 3));
        ASSERT_TRUE(back.Open(path.c_str()));
        ASSERT_EQ(back.Width(), 3);
        ASSERT_EQ(back.Height(), 2);
        EXPECT_EQ(back.Plane().XSpacing(), 0.25);
        EXPECT_EQ(back.Plane().YSpacing(), 0.5);
        EXPECT_EQ(back.Plane().ZSpacing(), 2.0);
        for (int i = 0; i < 6; ++i) {
            // NaN is unequal to itself, so an equality check would fail even when the value came
            // through correctly.
            if (std::isnan(c.expected[size_t(i)])) {
                EXPECT_TRUE(std::isnan(back.Data()[i]));
            } else {
                EXPECT_EQ(back.Data()[i], c.expected[size_t(i)]) << i;
            }
        }
        // Numbers: colour table 0, no true colour, mode 2 keeps its limits.
        EXPECT_EQ(back.GetColorTable(), 0);
        EXPECT_FALSE(back.HasTrueColor());
        float lo = 0, hi = 0;
        ASSERT_TRUE(back.GetDisplayLimit(&lo, &hi));
        EXPECT_EQ(lo, 3.0f);
        EXPECT_EQ(hi, 9.0f);
    }
}

// The bad files are derived from one good u16 file of 80 bytes (48 of header, 16 values of 2
// bytes), so each differs from a readable file in one respect.
TEST_F(FltImgFileTest, MalformedRawFilesLeaveTheImageAsItWas)
{
    CFltImg img = MakeImage(4, 4, {1.0f, 2.0f});
    ASSERT_TRUE(img.Save(W("ok.u16").c_str()));
    const std::string bytes = ReadBytes(W("ok.u16"));
    // One byte short: the header is complete and the last value is not. The next file ends inside
    // the header.
    WriteBytes(W("short.u16"), bytes.substr(0, bytes.size() - 1));
    WriteBytes(W("header.u16"), bytes.substr(0, 20));
    std::string huge = bytes;
    const int32_t big = 1 << 30;
    // Overwrites the header integer after the element size with 2^30 while the file keeps its 80
    // bytes, so the header no longer agrees with the data present.
    std::memcpy(huge.data() + 12, &big, 4);
    WriteBytes(W("huge.u16"), huge);
    for (const char* name : {"short.u16", "header.u16", "huge.u16", "absent.flt"}) {
        SCOPED_TRACE(name);
        // A fresh target per file, with a size and value that none of the files would give; both
        // must survive the failed Open.
        CFltImg target(2, 1, 5.0f);
        EXPECT_FALSE(target.Open(W(name).c_str()));
        EXPECT_EQ(target.Width(), 2);
        EXPECT_EQ(target.Data()[1], 5.0f);
    }
}

// The data mixes negative values with values beyond both signed limits, so signed samples are
// chosen and clamping occurs at both ends.
TEST_F(FltImgFileTest, Tiff16WritesSignedGreyAndReadsBack)
{
    CFltImg img = MakeImage(3, 2, {-7.9f, 40000.0f, 12.0f, -40000.0f, 0.0f, 32767.0f});
    // Two values are clamped, 40000 and -40000, yet the captured text must be one message for the
    // whole file.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(img.Save(W("a.TIFF").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[CFltImg::SaveTIFF16] Values outside -32768 .. 32767 were clamped: " + N("a.TIFF") + "\n");
    // Read back by libtiff itself (its command-line tools are not installed here).
    TIFF* tif = TIFFOpen(N("a.TIFF").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint32_t w = 0, h = 0;
    // Photometric starts at 9, which is not the expected value, so a tag missing from the file
    // cannot pass by accident.
    uint16_t bits = 0, format = 0, photometric = 9, samples = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // The defaulted getter returns 1 when the tag is absent, which is a valid way to store one
    // sample per pixel.
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(format, SAMPLEFORMAT_INT);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(samples, 1);
    int16_t row[3];
    // Row 1 holds -40000, 0 and 32767. Wrapping to 16 bits would turn -40000 into 25536, so the
    // first sample tells clamping from wrapping.
    ASSERT_GE(TIFFReadScanline(tif, row, 1, 0), 0);
    EXPECT_EQ(row[0], -32768);  // clamped, not wrapped
    EXPECT_EQ(row[2], 32767);
    TIFFClose(tif);

    CFltImg back;
    ASSERT_TRUE(back.Open(W("a.TIFF").c_str()));
    const float expected[] = {-7, 32767, 12, -32768, 0, 32767};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.Data()[i], expected[i]) << i;
    EXPECT_EQ(back.GetColorTable(), 0);
}

// The sample format follows from the data: signed when all values fit signed samples or when one
// is negative, otherwise unsigned.
TEST_F(FltImgFileTest, Tiff16WritesUnsignedWhenValuesNeedIt)
{
    // The sample format tag and the samples as another reader sees them.
    auto tags = [](const std::string& path, uint16_t* format, std::vector<uint16_t>* samples) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint32_t w = 0, h = 0;
        uint16_t bits = 0;
        *format = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, format);
        EXPECT_EQ(bits, 16);
        // Sized from the file's own width and height. Signed samples arrive here as their bit
        // patterns, so -32768 reads as 32768 and -1 as 65535.
        samples->assign(size_t(w) * h, 0);
        for (uint32_t y = 0; y < h; ++y)
            ASSERT_GE(TIFFReadScanline(tif, samples->data() + size_t(y) * w, y, 0), 0);
        TIFFClose(tif);
    };
    // Every value of 0 .. 65535 goes through unchanged.
    std::vector<float> ramp(65536);
    // All these integers are below 2^24 and so exact as floats, which lets the comparisons demand
    // equality.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i);
    CFltImg img = MakeImage(256, 256, ramp);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(img.Save(W("ramp.tiff").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    uint16_t format = 0;
    std::vector<uint16_t> samples;
    tags(N("ramp.tiff"), &format, &samples);
    EXPECT_EQ(format, SAMPLEFORMAT_UINT);
    ASSERT_EQ(samples.size(), ramp.size());
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], i) << i;
    CFltImg back;
    ASSERT_TRUE(back.Open(W("ramp.tiff").c_str()));
    ASSERT_EQ(back.Width(), 256);
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(back.Data()[i], ramp[i]) << i;

    // Values that fit signed samples keep them; values that fit neither are clamped, with one
    // message, to the unsigned range when none is negative.
    struct Case { const char* name; std::vector<float> values; uint16_t format; std::vector<uint16_t> samples; bool told; };
    // Fractions are cut before the range is judged, so 32767.9, -32768.5 and 65535.9 fit without a
    // message. In the last case -1 forces signed samples, and 60000 is therefore clamped to 32767
    // although it would fit unsigned ones.
    const Case cases[] = {
        {"signed", {0, 32767.9f, -32768.5f, 5}, SAMPLEFORMAT_INT, {0, 32767, 32768, 5}, false},
        {"unsigned", {0, 60000, 32768, 65535.9f}, SAMPLEFORMAT_UINT, {0, 60000, 32768, 65535}, false},
        {"too large", {0, 70000, 1, 2}, SAMPLEFORMAT_UINT, {0, 65535, 1, 2}, true},
        {"negative", {-1, 60000, 1, 2}, SAMPLEFORMAT_INT, {65535, 32767, 1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFltImg im = MakeImage(2, 2, c.values);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(im.SaveTIFF16(N("c.tiff").c_str()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.empty(), !c.told) << said;
        // Counting line ends checks that the message appears once and not once per clamped value.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.told ? 1 : 0);
        tags(N("c.tiff"), &format, &samples);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(samples, c.samples);
    }
}

// Covers layouts that SaveTIFF16 is not seen to write: files without a format tag, tiles, and
// three samples per pixel.
TEST_F(FltImgFileTest, Tiff16ReadsUnsignedAndTiledAndRefusesOtherLayouts)
{
    // Read as signed, 65535 would come out as -1, and 40000 in the next file as -25536. The values
    // are chosen to expose a wrong sample format.
    WriteTiff(N("u.tiff"), 2, 1, 1, SAMPLEFORMAT_UINT, {65535, 7});
    WriteTiff(N("plain.tif"), 2, 1, 1, SAMPLEFORMAT_UINT, {40000, 7}, false);
    WriteTiff(N("rgb.tiff"), 2, 1, 3, SAMPLEFORMAT_UINT, {1, 2, 3, 4, 5, 6});
    CFltImg img;
    ASSERT_TRUE(img.OpenTIFF16(N("u.tiff").c_str()));
    EXPECT_EQ(img.Data()[0], 65535.0f);
    ASSERT_TRUE(img.Open(W("plain.tif").c_str()));
    EXPECT_EQ(img.Data()[0], 40000.0f);

    {
        TIFF* tif = TIFFOpen(N("tiled.tiff").c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(16));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(16));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        // Setting the tile tags makes libtiff store tiles in place of strips. TIFF wants tile
        // sides in multiples of 16, so 16 x 16 is the smallest, and one tile of 256 samples covers
        // this whole image.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
        std::vector<uint16_t> tile(256, 5);
        ASSERT_GE(TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0), 0);
        TIFFClose(tif);
    }
    CFltImg tiled;
    ASSERT_TRUE(tiled.OpenTIFF16(N("tiled.tiff").c_str()));   // tiles are read tile by tile
    EXPECT_EQ(tiled.Width(), 16);
    EXPECT_EQ(tiled.Data()[255], 5.0f);
    // Reused by the refusals below; its single pixel of 3 shows whether a failed read touched the
    // image.
    CFltImg kept(1, 1, 3.0f);
    EXPECT_FALSE(kept.OpenTIFF16(N("rgb.tiff").c_str()));
    EXPECT_EQ(kept.Data()[0], 3.0f);
    // The picture reader takes it: 16-bit colour as 8 bits, (v + 128) / 257.
    WriteTiff(N("bright.tiff"), 2, 1, 3, SAMPLEFORMAT_UINT, {65535, 32768, 0, 257, 385, 386});
    CFltImg colour;
    ASSERT_TRUE(colour.Open(W("bright.tiff").c_str()));
    EXPECT_TRUE(colour.HasTrueColor());
    unsigned char r = 0, g = 0, b = 0;
    ASSERT_TRUE(colour.GetPixelInfo(0, 0, nullptr, &r, &g, &b));
    EXPECT_EQ(SColor(r, g, b), SColor(255, 128, 0));
    // Pixel 1 tests the rounding border: (257 + 128) / 257 and (385 + 128) / 257 both give 1,
    // while (386 + 128) / 257 = 514 / 257 gives 2. In pixel 0, (32768 + 128) / 257 is exactly 128.
    ASSERT_TRUE(colour.GetPixelInfo(1, 0, nullptr, &r, &g, &b));
    EXPECT_EQ(SColor(r, g, b), SColor(1, 1, 2));
    // A file cut short keeps the image as it was.
    const std::string bytes = ReadBytes(W("u.tiff"));
    // Twelve bytes hold the 8-byte TIFF header but no complete directory, so the file begins like
    // a TIFF and then fails.
    WriteBytes(W("cut.tiff"), bytes.substr(0, 12));
    EXPECT_FALSE(kept.OpenTIFF16(N("cut.tiff").c_str()));
    EXPECT_EQ(kept.Width(), 1);
    EXPECT_FALSE(kept.OpenTIFF16(N("absent.tiff").c_str()));
    // An 8-bit picture named .tif fails the 16-bit test quietly and goes to the toolkit.
    toolkit.files[W("eight.tif")] = MakePicture(2, 2, {{9, 9, 9}});
    WriteBytes(W("eight.tif"), "II*\0 not really");
    ASSERT_TRUE(kept.Open(W("eight.tif").c_str()));
    EXPECT_TRUE(toolkit.lastQuiet);
    EXPECT_EQ(kept.Width(), 2);
    EXPECT_EQ(kept.Data()[0], Luminance(9, 9, 9));
}

// A grey picture of all 256 levels holds each level exactly however it is opened (a grey PNG,
// an RGB PNG of equal channels, a picture the toolkit reads), and the writers give the levels
// back: the 16-bit TIFF as libtiff itself reads it, the raw integer files, the grey PNG and the
// toolkit's picture of the display colours.
TEST_F(FltImgFileTest, GreyLevelsSurviveOpeningAndTheIntegerWriters)
{
    const int w = 256, h = 2;  // row 0 rises, row 1 falls
    // Rising and falling rows put each level at two places, so a swapped or mirrored row shows up
    // as wrong levels.
    std::vector<unsigned char> levels(size_t(w) * h), rgb(size_t(w) * h * 3);
    for (int x = 0; x < w; ++x) {
        levels[size_t(x)] = static_cast<unsigned char>(x);
        levels[size_t(w + x)] = static_cast<unsigned char>(255 - x);
    }
    for (size_t i = 0; i < levels.size(); ++i)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = levels[i];
    // The writer asks for one row at a time; the callback returns the start of row y in the flat
    // array, with w bytes per row for grey and 3 * w for RGB.
    ASSERT_TRUE(WritePng(W("grey.png").c_str(), w, h, 1, [&](int y) { return levels.data() + size_t(y) * w; }));
    ASSERT_TRUE(WritePng(W("rgb.png").c_str(), w, h, 3, [&](int y) { return rgb.data() + size_t(y) * w * 3; }));
    SDispPicture picture(w, h);
    picture.rgb = rgb;
    toolkit.files[W("toolkit.bmp")] = picture;
    // The levels whose pixels do not hold exactly that level, as one line for the message.
    const auto wrongLevels = [&levels](const auto& value) {
        std::string wrong;
        for (size_t i = 0; i < levels.size(); ++i)
            if (!(value(i) == float(levels[i])))
                wrong += " " + std::to_string(levels[i]);
        return wrong;
    };

    for (const char* source : {"grey.png", "rgb.png", "toolkit.bmp"}) {
        SCOPED_TRACE(source);
        CFltImg img;
        ASSERT_TRUE(img.Open(W(source).c_str()));
        ASSERT_EQ(img.Width(), w);
        ASSERT_EQ(img.Height(), h);
        // Equal channels make a picture grey, so even the RGB sources must not open as true
        // colour.
        EXPECT_FALSE(img.HasTrueColor());
        EXPECT_EQ(wrongLevels([&](size_t i) { return img.Data()[i]; }), "");

        ASSERT_TRUE(img.Save(W("levels.tiff").c_str()));
        TIFF* tif = TIFFOpen(N("levels.tiff").c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint32_t tw = 0, th = 0;
        uint16_t bits = 0, format = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &format);
        EXPECT_EQ(bits, 16);
        // Levels 0 to 255 fit signed samples, so the signed format is expected although nothing is
        // negative.
        EXPECT_EQ(format, SAMPLEFORMAT_INT);
        ASSERT_EQ(tw, uint32_t(w));
        ASSERT_EQ(th, uint32_t(h));
        std::vector<int16_t> samples(levels.size());
        for (int y = 0; y < h; ++y)
            ASSERT_GE(TIFFReadScanline(tif, samples.data() + size_t(y) * w, uint32_t(y), 0), 0);
        TIFFClose(tif);
        EXPECT_EQ(wrongLevels([&](size_t i) { return float(samples[i]); }), "") << "16-bit TIFF";

        // The s8 type is left out because it ends at 127 and would clamp the upper half of the
        // levels.
        for (const char* ext : {"u8", "u16", "s16", "u32", "s32"}) {
            const std::wstring path = W(std::string("levels.") + ext);
            ASSERT_TRUE(img.Save(path.c_str()));
            CFltImg back;
            ASSERT_TRUE(back.Open(path.c_str()));
            ASSERT_EQ(back.Width(), w);
            ASSERT_EQ(back.Height(), h);
            EXPECT_EQ(wrongLevels([&](size_t i) { return back.Data()[i]; }), "") << ext;
        }
        // A picture opened as grey goes through the grey PNG writer; one that keeps its display
        // picture goes to the toolkit with that picture.
        std::filesystem::remove(dir.Path("levels.png"));
        ASSERT_TRUE(img.Save(W("levels.png").c_str()));
        // A picture recorded by the toolkit means the first route was taken; otherwise the file
        // must be on disk. Removing levels.png beforehand keeps a file from an earlier source from
        // being read here by mistake.
        if (const SDispPicture* shown = toolkit.Saved(W("levels.png"))) {
            EXPECT_STRNE(source, "grey.png");
            EXPECT_EQ(shown->rgb, rgb);
        } else {
            SPngPixels png;
            ASSERT_EQ(ReadPng(W("levels.png").c_str(), &png), EPngRead::Read);
            EXPECT_EQ(png.channels, 1);
            EXPECT_EQ(png.samples, levels);
        }
        ASSERT_TRUE(img.Save(W("levels.bmp").c_str()));
        ASSERT_NE(toolkit.Saved(W("levels.bmp")), nullptr);
        EXPECT_EQ(toolkit.Saved(W("levels.bmp"))->rgb, rgb);
    }
}

// When every reader declines, the user must get one message with the best known reason:
// floating-point samples are named with their bit depth, other kinds get the general text.
TEST_F(FltImgFileTest, TiffThatNoReaderTakesIsRefusedWithItsReason)
{
    // Samples of kinds neither the 16-bit grey reader nor the picture reader takes.
    WriteGreyTiff(N("double.tif"), 2, 2, 64, SAMPLEFORMAT_IEEEFP);
    WriteGreyTiff(N("float.tiff"), 2, 2, 32, SAMPLEFORMAT_IEEEFP);
    WriteGreyTiff(N("int32.tif"), 2, 2, 32, SAMPLEFORMAT_INT);
    // 4-bit grey, left to the toolkit, which does not take it here.
    WriteGreyTiff(N("four.tif"), 2, 2, 4, SAMPLEFORMAT_UINT);
    struct Case { const char* name; const char* text; std::vector<std::string> values; };
    // Must outlive the cases below, which keep pointers into its characters.
    const std::string kind = "The TIFF file is damaged or of a kind that cannot be read: %s";
    const Case cases[] = {
        {"double.tif", "TIFF files of %s-bit floating-point samples cannot be read: %s", {"64", N("double.tif")}},
        {"float.tiff", "TIFF files of %s-bit floating-point samples cannot be read: %s", {"32", N("float.tiff")}},
        {"int32.tif", kind.c_str(), {N("int32.tif")}},
        {"four.tif", kind.c_str(), {N("four.tif")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFltImg kept(1, 1, 3.0f);
        // Put in place before Open so that it catches the report; the same report is also captured
        // as a line on stderr, and the two are compared.
        CReportCapture said;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(kept.Open(W(c.name).c_str()));
        const std::string line = testing::internal::GetCapturedStderr();
        // Exactly one report, although more than one reader may have tried the file. The count is
        // fatal because the next lines index the first entry.
        ASSERT_EQ(said.Lines().size(), 1u) << line;
        EXPECT_EQ(said.Lines()[0].text, c.text);
        EXPECT_EQ(said.Lines()[0].values, c.values);
        EXPECT_EQ(line, "[CFltImg::Open] " + said.Lines()[0].message + "\n");
        EXPECT_EQ(kept.Width(), 1);
        EXPECT_EQ(kept.Data()[0], 3.0f);
    }
}

// The fake toolkit stands in for the picture library: a picture registered under a path can be
// opened from it, and saved pictures can be looked up by path.
TEST_F(FltImgFileTest, PicturesGoThroughTheToolkit)
{
    // The first pixel has the mask colour, and the alpha values are deliberately not opaque. After
    // Open the mask is kept and both alpha values are 255.
    SDispPicture photo = MakePicture(2, 1, {{255, 0, 255}, {10, 20, 30}});
    photo.hasMask = true;
    photo.maskColor = SColor(255, 0, 255);
    photo.alpha = {0, 128};
    toolkit.files[W("photo.JPG")] = photo;
    CFltImg img;
    ASSERT_TRUE(img.Open(W("photo.JPG").c_str()));
    EXPECT_FALSE(toolkit.lastQuiet);
    EXPECT_TRUE(img.HasMask());
    EXPECT_EQ(img.GetMaskColor(), SColor(255, 0, 255));
    EXPECT_EQ(img.GetColorTable(), CFltImg::kTrueColor);
    ASSERT_NE(img.DisplayPicture(), nullptr);
    EXPECT_EQ(img.DisplayPicture()->alpha, std::vector<unsigned char>({255, 255}));
    img.Draw(nullptr, CRect<int>(0, 0, 2, 1));
    EXPECT_TRUE(toolkit.lastMask);

    img.SetJPEGQuality(40);
    ASSERT_TRUE(img.Save(W("out.jpeg").c_str()));
    ASSERT_NE(toolkit.Saved(W("out.jpeg")), nullptr);
    EXPECT_EQ(toolkit.Saved(W("out.jpeg"))->jpegQuality, 40);
    EXPECT_EQ(toolkit.Saved(W("out.jpeg"))->rgb, photo.rgb);
    // The .tif extension alone does not choose the writer: this true-colour image goes to the
    // toolkit, whereas a plain number image is written as 16-bit TIFF.
    ASSERT_TRUE(img.Save(W("out.tif").c_str()));  // 8-bit display colours
    EXPECT_NE(toolkit.Saved(W("out.tif")), nullptr);

    ASSERT_TRUE(img.Save(W("matrix.asc").c_str()));
    // The floats of a colour picture are its luminance, 0.299 r + 0.587 g + 0.114 b: (255, 0, 255)
    // gives 76.245 + 29.07 = 105.315, and (10, 20, 30) gives 2.99 + 11.74 + 3.42 = 18.15.
    EXPECT_EQ(ReadBytes(W("matrix.asc")), "105.315 18.15 \n");  // the floats, not the colours

    for (const char* name : {"a.sw", "a.xyz", "noext"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(img.Save(W(name).c_str()));
    }
    CFltImg empty;
    EXPECT_FALSE(empty.Save(W("e.png").c_str()));
    // A failed Open also leaves a colour picture in place, hence the width of 2 afterwards.
    EXPECT_FALSE(img.Open(W("missing.png").c_str()));
    EXPECT_EQ(img.Width(), 2);
}

// The section is compared as text because it is embedded in a larger PostScript page, whose tr and
// sl operators it uses without defining them.
TEST_F(FltImgFileTest, EpsImageSection)
{
    CFltImg grey = MakeImage(2, 1, {0.0f, 1.0f});
    const std::string eps = EpsOf(grey, nullptr, N("g.eps"));
    // Without a rectangle the scale is the size in pixels. The matrix [w 0 0 -h 0 h] flips the
    // vertical axis, so the first image row lands on top. The values 0 and 1 are written as 00 and
    // FF, stretched over the full grey range.
    EXPECT_EQ(eps,
              "\ngsave\n2 1 sl\n/DeviceGray setcolorspace\n<<\n/ImageType 1\n/Width 2\n/Height 1\n"
              "/BitsPerComponent 8\n/Decode[0 1]\n/ImageMatrix[2 0 0 -1 0 1]\n"
              "/DataSource currentfile /ASCIIHexDecode filter\n>>\nimage\n00FF>\ngrestore\n");

    CFltImg colour;
    colour.SetwxImage(MakePicture(1, 1, {{255, 128, 16}}), false);
    // The rectangle becomes its lower corner and its extent: translate by 10 20, then scale by 110
    // - 10 = 100 and 70 - 20 = 50.
    const CRect<double> rect(10, 20, 110, 70);
    const std::string rgb = EpsOf(colour, &rect, N("c.eps"));
    EXPECT_NE(rgb.find("\n10 20 tr\n100 50 sl\n/DeviceRGB setcolorspace\n"), std::string::npos);
    EXPECT_NE(rgb.find("/Decode[0 1 0 1 0 1]\n"), std::string::npos);
    EXPECT_NE(rgb.find("image\nFF8010>\ngrestore\n"), std::string::npos);

    // A line feed after every 90th grey pixel, none before the end mark.
    CFltImg wide(180, 1, 0.0f);
    // Each grey pixel takes two hex digits, so 90 pixels make a line of 180 characters, and 180
    // pixels make exactly two lines.
    const std::string lines = EpsOf(wide, nullptr, N("w.eps"));
    EXPECT_NE(lines.find("image\n" + std::string(180, '0') + "\n" + std::string(180, '0') + ">\n"),
              std::string::npos);
    CFltImg empty;
    // The stream itself can be written, so the refusal must come from the empty image.
    std::ofstream out(N("e.eps"));
    EXPECT_FALSE(empty.WriteEPS(out, nullptr));
}

TEST_F(FltImgFileTest, ClipboardAndBakedDisplayColours)
{
    CFltImg img = MakeImage(2, 1, {0.0f, 200.0f});
    img.SetDisplayMode(CFltImg::FixedLimits);
    img.SetDisplayLimit(0.0f, 100.0f);
    ASSERT_TRUE(img.SetBitmapToClipboard());
    // The value 200 lies above the high limit of 100 and is shown as the top colour, white.
    EXPECT_EQ(DisplayColour(toolkit.clipboard, 1, 0), SColor(255, 255, 255));

    // Alpha is added to the clipboard picture to check that pasting drops it.
    toolkit.clipboard.alpha = {7, 7};
    CFltImg pasted;
    ASSERT_TRUE(pasted.GetBitmapFromClipboard());
    EXPECT_TRUE(pasted.DisplayPicture()->alpha.empty());
    // The clipboard carries colours and not numbers, so the pasted value is the luminance of white
    // and not the original 200.
    EXPECT_EQ(pasted.Data()[1], Luminance(255, 255, 255));

    img.SetColorTable(3);
    // Replaces the floats by the luminance of the colours shown. The second pixel is above the
    // limit and uses entry 255 of table 3. The table stays selected, and since the floats have
    // changed the display must count as stale.
    img.SetBitmapToFloat();
    const SColor blue = SColorTable::ppCT[3][255];
    EXPECT_EQ(img.Data()[1], Luminance(blue.r, blue.g, blue.b));
    EXPECT_EQ(img.GetColorTable(), 3);
    EXPECT_TRUE(img.IsDisplayStale());

    // An empty picture stands for a clipboard without an image; pasting must fail and leave the
    // target alone.
    toolkit.clipboard = SDispPicture();
    CFltImg kept(1, 1, 4.0f);
    EXPECT_FALSE(kept.GetBitmapFromClipboard());
    EXPECT_EQ(kept.Data()[0], 4.0f);
    CFltImg empty;
    EXPECT_FALSE(empty.SetBitmapToClipboard());
}

TEST_F(FltImgFileTest, Bmp256WritesDisplayIndicesBottomRowFirstWithThePalette)
{
    // 3 x 2 under fixed limits 0 .. 255: indices are the values, rows padded to 4 bytes.
    CFltImg img(3, 2);
    const float values[6] = {0, 100, 255, 7, 300, -5};
    for (int i = 0; i < 6; ++i)
        img.Data()[i] = values[i];
    // The values were written through the raw pointer, so the image has to be told before anything
    // derived from them is used.
    img.FloatDataChanged();
    img.SetDisplayMode(CFltImg::FixedLimits);
    img.SetDisplayLimit(0.0f, 255.0f);
    img.SetColorTable(2);
    ASSERT_TRUE(img.SaveBmp256(W("a.bmp").c_str()));
    std::ifstream in(N("a.bmp"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pixels start at 14 + 40 + 256 * 4 = 1078: file header, info header and palette. Two rows
    // of 3 bytes follow, each padded to 4.
    ASSERT_EQ(b.size(), 1078u + 2 * 4);
    // Puts the little-endian number together byte by byte, so neither alignment nor the host's
    // byte order matters.
    auto u32 = [&b](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(10), 1078u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(b[28], 8);
    const SColor c = SColorTable::ppCT[2][100];
    // Palette entries start at byte 54 and take four bytes each in the order blue, green, red, so
    // entry 100 begins at 454.
    EXPECT_EQ(b[54 + 4 * 100], c.b);
    EXPECT_EQ(b[55 + 4 * 100], c.g);
    EXPECT_EQ(b[56 + 4 * 100], c.r);
    // Bottom row first: 7, 255 (clamped), 0 (clamped); then 0, 100, 255.
    const std::vector<unsigned char> rows(b.begin() + 1078, b.end());
    EXPECT_EQ(rows, (std::vector<unsigned char>{7, 255, 0, 0, 0, 100, 255, 0}));

    // An infinite high limit writes every row 0; a folder that cannot be written fails.
    img.SetDisplayLimit(0.0f, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(img.SaveBmp256(W("inf.bmp").c_str()));
    std::ifstream inf(N("inf.bmp"), std::ios::binary);
    const std::vector<unsigned char> z((std::istreambuf_iterator<char>(inf)), std::istreambuf_iterator<char>());
    ASSERT_EQ(z.size(), 1078u + 8);
    EXPECT_TRUE(std::all_of(z.begin() + 1078, z.end(), [](unsigned char v) { return v == 0; }));
    testing::internal::CaptureStderr();
    // The folder named missing is never created, so the file cannot be opened for writing; the
    // failure is returned and also reported on stderr.
    EXPECT_FALSE(img.SaveBmp256(W("missing/a.bmp").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CFltImg::SaveBmp256] Failed to save: "), std::string::npos);
}
