#include "Display/FltImg.h"
#include "Display/CraftedFiles.h"
#include "Display/PngTestFiles.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Picture.h"
#include "PictureLoader.h"
#include "ShellFixture.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"
#include "WriteFailure.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/log.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using QOR::CFltImg;
using QOR::SColor;
using QOR::Test::TempFolder;

namespace {

void StartDisplayToolkit()
{
    wxInitAllImageHandlers();
    InstallDispToolkit();
    if (!QOR::SColorTable::ppCT[0])
        QOR::SColorTable::Initialize();
}

}  // namespace

// Display images save and open the common picture formats through the toolkit's handlers.
TEST_F(CShellTest, DisplayImagePicturesRoundTripThroughTheToolkit)
{
    StartDisplayToolkit();
    TempFolder folder("wexlo_disp");
    // Every grey level, rising in row 0 and falling in row 1: each comes back as exactly its
    // level, and so through the 16-bit TIFF as libtiff reads it.
    const int w = 256, h = 2;
    CFltImg img(w, h);
    for (int x = 0; x < w; ++x) {
        img.Data()[x] = float(x);
        img.Data()[w + x] = float(255 - x);
    }
    img.FloatDataChanged();
    img.SetDisplayMode(CFltImg::FixedLimits);
    img.SetDisplayLimit(0.0f, 255.0f);
    for (const wchar_t* name : {L"a.png", L"a.BMP", L"a.tif", L"a.pnm"}) {
        SCOPED_TRACE(QOR::WideToUtf8(name));
        const std::wstring path = folder.Wide(name);
        ASSERT_TRUE(img.Save(path.c_str()));
        CFltImg back;
        ASSERT_TRUE(back.Open(path.c_str()));
        ASSERT_EQ(back.Width(), w);
        ASSERT_EQ(back.Height(), h);
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(back.Data()[i], img.Data()[i]) << i;
        EXPECT_EQ(back.GetColorTable(), 0);
        const std::wstring tiff = folder.Wide(L"levels.tiff");
        ASSERT_TRUE(back.Save(tiff.c_str()));
        TIFF* tif = TIFFOpen(QOR::WideToUtf8(tiff.c_str()).c_str(), "r");
        ASSERT_NE(tif, nullptr);
        std::vector<int16_t> samples(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            ASSERT_GE(TIFFReadScanline(tif, samples.data() + size_t(y) * w, uint32_t(y), 0), 0);
        TIFFClose(tif);
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(float(samples[size_t(i)]), img.Data()[i]) << i;
    }
    // JPEG keeps the quality asked for: a low quality makes a smaller file.
    CFltImg noise(64, 64);
    for (int i = 0; i < 64 * 64; ++i)
        noise.Data()[i] = float((i * 7919) % 256);
    noise.FloatDataChanged();
    noise.SetJPEGQuality(10);
    ASSERT_TRUE(noise.Save(folder.Wide(L"low.jpg").c_str()));
    noise.SetJPEGQuality(95);
    ASSERT_TRUE(noise.Save(folder.Wide(L"high.jpg").c_str()));
    EXPECT_LT(QOR::Test::ReadBytes(folder.Wide(L"low.jpg")).size(),
              QOR::Test::ReadBytes(folder.Wide(L"high.jpg")).size());

    // A transparent colour and an alpha channel come in as the mask and an opaque alpha.
    wxImage masked(2, 1);
    masked.SetRGB(0, 0, 255, 0, 255);
    masked.SetRGB(1, 0, 10, 20, 30);
    masked.SetMaskColour(255, 0, 255);
    masked.SetAlpha();
    masked.GetAlpha()[1] = 0;
    ASSERT_TRUE(masked.SaveFile(wxString(folder.Wide(L"m.png")), wxBITMAP_TYPE_PNG));
    CFltImg colour;
    ASSERT_TRUE(colour.Open(folder.Wide(L"m.png").c_str()));
    EXPECT_EQ(colour.GetColorTable(), CFltImg::kTrueColor);
    ASSERT_NE(colour.DisplayPicture(), nullptr);
    for (unsigned char a : colour.DisplayPicture()->alpha)
        EXPECT_EQ(a, 255);

    CFltImg kept(1, 1, 3.0f);
    QOR::Test::WriteBytes(folder.Wide(L"bad.png"), "not a picture");
    EXPECT_FALSE(kept.Open(folder.Wide(L"bad.png").c_str()));
    EXPECT_EQ(kept.Data()[0], 3.0f);
}

// PNG, BMP, TIFF and PNM files are written grey when every pixel is grey (TIFF without an alpha
// plane), colour otherwise, with the alpha or the mask colour's transparency as the toolkit's
// default writer gives them: read back, every file holds the pixels and alpha of the default's
// file.
TEST_F(CShellTest, GreyPicturesAreWrittenGreyWithTheSamePixels)
{
    StartDisplayToolkit();
    TempFolder folder("wexlo_grey");
    const int w = 37, h = 23;
    std::mt19937 random(5);
    QOR::SDispPicture grey(w, h);
    for (size_t i = 0; i < grey.rgb.size(); i += 3)
        grey.rgb[i] = grey.rgb[i + 1] = grey.rgb[i + 2] = static_cast<unsigned char>(random());
    QOR::SDispPicture colour = grey;
    colour.rgb[3 * 200 + 2] ^= 1;  // one pixel not quite grey
    QOR::SDispPicture greyAlpha = grey;
    greyAlpha.alpha.resize(size_t(w) * h);
    for (unsigned char& a : greyAlpha.alpha)
        a = static_cast<unsigned char>(random());
    QOR::SDispPicture greyMask = grey;
    greyMask.hasMask = true;
    greyMask.maskColor = SColor(grey.rgb[30], grey.rgb[30], grey.rgb[30]);
    QOR::SDispPicture colourAlpha = colour;
    colourAlpha.alpha = greyAlpha.alpha;
    // The layout byte: PNG's colour type (0 grey, 2 RGB, 4 grey and alpha, 6 RGB and alpha) at
    // offset 25, BMP's bits per pixel at offset 28, PNM's kind at offset 1 ('5' grey, '6'
    // colour); for TIFF (at kTiffSamples) the samples a pixel of 8 bits each.
    constexpr int kTiffSamples = -1;
    struct Case { const char* name; const QOR::SDispPicture* picture; const wchar_t* ext; int at; int layout; };
    const Case cases[] = {
        {"grey", &grey, L"png", 25, 0},
        {"colour", &colour, L"png", 25, 2},
        {"grey with alpha", &greyAlpha, L"png", 25, 4},
        {"grey with a mask colour", &greyMask, L"png", 25, 4},
        {"colour with alpha", &colourAlpha, L"png", 25, 6},
        {"grey", &grey, L"bmp", 28, 8},
        {"colour", &colour, L"bmp", 28, 24},
        {"grey", &grey, L"tif", kTiffSamples, 1},
        {"colour", &colour, L"tif", kTiffSamples, 3},
        {"grey with alpha", &greyAlpha, L"tif", kTiffSamples, 4},
        {"grey", &grey, L"pnm", 1, '5'},
        {"grey with a mask colour", &greyMask, L"pnm", 1, '5'},
        {"colour", &colour, L"pnm", 1, '6'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + QOR::WideToUtf8(c.ext));
        const QOR::SDispPicture& p = *c.picture;
        const std::wstring ours = folder.Wide(std::wstring(L"ours.") + c.ext);
        const std::wstring plain = folder.Wide(std::wstring(L"default.") + c.ext);
        ASSERT_TRUE(QOR::GetDispToolkit()->SavePicture(ours.c_str(), p));
        wxImage byDefault(w, h, false);
        std::copy(p.rgb.begin(), p.rgb.end(), byDefault.GetData());
        if (!p.alpha.empty()) {
            byDefault.SetAlpha();
            std::copy(p.alpha.begin(), p.alpha.end(), byDefault.GetAlpha());
        }
        if (p.hasMask)
            byDefault.SetMaskColour(p.maskColor.r, p.maskColor.g, p.maskColor.b);
        ASSERT_TRUE(byDefault.SaveFile(wxString(plain)));
        if (c.at == kTiffSamples) {
            TIFF* tif = TIFFOpen(QOR::WideToUtf8(ours.c_str()).c_str(), "r");
            ASSERT_NE(tif, nullptr);
            uint16_t samples = 0, bits = 0;
            TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
            TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFClose(tif);
            EXPECT_EQ(int(samples), c.layout);
            EXPECT_EQ(int(bits), 8);
        } else {
            const std::string bytes = QOR::Test::ReadBytes(ours);
            ASSERT_GT(bytes.size(), size_t(c.at));
            EXPECT_EQ(int(static_cast<unsigned char>(bytes[size_t(c.at)])), c.layout);
        }
        wxImage a, b;
        ASSERT_TRUE(a.LoadFile(wxString(ours)));
        ASSERT_TRUE(b.LoadFile(wxString(plain)));
        ASSERT_EQ(a.GetWidth(), w);
        ASSERT_EQ(a.GetHeight(), h);
        EXPECT_TRUE(std::equal(a.GetData(), a.GetData() + 3 * w * h, b.GetData()));
        ASSERT_EQ(a.HasAlpha(), b.HasAlpha());
        if (a.HasAlpha()) {
            EXPECT_TRUE(std::equal(a.GetAlpha(), a.GetAlpha() + w * h, b.GetAlpha()));
        }
    }
}

// The batch's median over PNG files of every layout writes the pixels it wrote when the
// toolkit read and wrote every PNG: the file as the toolkit's picture (with its alpha plane made
// opaque, as opening does), that picture's plane, the median and the picture mapped back. Grey
// files stay grey files.
TEST_F(CShellTest, BatchMedianOverPngFilesWritesThePixelsOfTheToolkitPath)
{
    StartDisplayToolkit();
    TempFolder folder("wexlo_pngbatch");
    // The layout byte of the written file: PNG's colour type.
    struct Case { QOR::Test::SPngLayoutCase layout; int written; };
    const Case cases[] = {
        {{"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, 0}, 0},
        {{"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, 0}, 0},
        {{"grey 2 interlaced", PNG_COLOR_TYPE_GRAY, 2, true, 0}, 0},
        {{"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, 0}, 2},
        {{"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, 0}, 2},
        {{"colour 8", PNG_COLOR_TYPE_RGB, 8, false, 0}, 2},
        {{"colour 16 interlaced", PNG_COLOR_TYPE_RGB, 16, true, 0}, 2},
        {{"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0}, 4},
        {{"colour and alpha 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 0}, 6},
        {{"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, 5}, 6},
        {{"grey with a transparent value", PNG_COLOR_TYPE_GRAY, 8, false, 1}, 4},
    };
    const int w = 41, h = 29;
    unsigned seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        const std::string input = folder.Path("input.png").string();
        ASSERT_TRUE(QOR::Test::WriteTestPng(input, w, h, c.layout, ++seed));

        wxImage loaded;
        {
            wxLogNull quiet;
            ASSERT_TRUE(loaded.LoadFile(wxString::FromUTF8(input)));
        }
        QOR::SDispPicture picture(w, h);
        std::copy(loaded.GetData(), loaded.GetData() + 3 * w * h, picture.rgb.begin());
        if (loaded.HasAlpha())
            picture.alpha.assign(size_t(w) * h, 255);
        CFltImg before;
        before.SetwxImage(picture, false);

        CFltImg now;
        ASSERT_TRUE(now.Open(QOR::Utf8ToWide(input).c_str()));
        ASSERT_EQ(now.Width(), w);
        ASSERT_EQ(now.Height(), h);
        EXPECT_EQ(now.GetColorTable(), before.GetColorTable());
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(now.Data()[i], before.Data()[i]) << i;

        ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterMedian, before, 5, 5));
        ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterMedian, now, 5, 5));
        const QOR::SDispPicture* expected = before.GetwxImage();
        ASSERT_NE(expected, nullptr);
        const std::wstring output = folder.Wide(L"output.png");
        ASSERT_TRUE(now.Save(output.c_str()));
        const std::string bytes = QOR::Test::ReadBytes(output);
        ASSERT_GT(bytes.size(), 25u);
        EXPECT_EQ(int(static_cast<unsigned char>(bytes[25])), c.written);
        wxImage back;
        ASSERT_TRUE(back.LoadFile(wxString(output)));
        ASSERT_EQ(back.GetWidth(), w);
        EXPECT_TRUE(std::equal(expected->rgb.begin(), expected->rgb.end(), back.GetData()));
        if (back.HasAlpha()) {
            EXPECT_TRUE(std::all_of(back.GetAlpha(), back.GetAlpha() + w * h, [](unsigned char a) { return a == 255; }));
        }
    }
}

// Drawing puts the mapped colours at the rectangle's corner, scaled to its size.
TEST_F(CShellTest, DisplayImageDrawsIntoADeviceContext)
{
    StartDisplayToolkit();
    CFltImg img(2, 1);
    img.Data()[1] = 1.0f;
    img.FloatDataChanged();
    wxBitmap target(20, 10, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        img.Draw(&dc, QOR::CRect<int>(4, 2, 8, 6));
    }
    const wxImage shown = target.ConvertToImage();
    EXPECT_EQ(shown.GetRed(4, 2), 0);
    EXPECT_EQ(shown.GetGreen(4, 2), 0);
    EXPECT_EQ(shown.GetRed(7, 5), 255);
    EXPECT_EQ(shown.GetGreen(7, 5), 255);
    EXPECT_EQ(shown.GetGreen(3, 2), 0);  // outside: the red background
    EXPECT_EQ(shown.GetRed(3, 2), 255);
    EXPECT_EQ(shown.GetGreen(8, 5), 0);
}

// The clipboard carries the display colours and gives a picture without alpha.
TEST_F(CShellTest, DisplayImageClipboardRoundTrip)
{
    StartDisplayToolkit();
    CFltImg img(2, 2);
    img.Data()[3] = 10.0f;
    img.FloatDataChanged();
    img.SetColorTable(1);
    if (!img.SetBitmapToClipboard())
        GTEST_SKIP() << "no clipboard under this display";
    CFltImg pasted;
    ASSERT_TRUE(pasted.GetBitmapFromClipboard());
    ASSERT_EQ(pasted.Width(), 2);
    const SColor top = QOR::SColorTable::ppCT[1][255];
    EXPECT_NEAR(pasted.Data()[3], QOR::Luminance(top.r, top.g, top.b), 1e-3);
    EXPECT_TRUE(pasted.DisplayPicture()->alpha.empty());
}

namespace {

void PutLittle(std::string* s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *s += char((v >> (8 * i)) & 255);
}

// An OS/2 BMP (12-byte header, 16-bit sizes) as netpbm's ppmtobmp -os2 writes it: 24 bits a
// pixel, rows from the bottom; pixel (x, y) is (50 x, 80 y, 7).
std::string Os2Bmp(int w, int h)
{
    const int stride = (w * 3 + 3) / 4 * 4;
    std::string s = "BM";
    PutLittle(&s, uint32_t(26 + stride * h), 4);
    PutLittle(&s, 0, 4);
    PutLittle(&s, 26, 4);
    PutLittle(&s, 12, 4);
    PutLittle(&s, uint32_t(w), 2);
    PutLittle(&s, uint32_t(h), 2);
    PutLittle(&s, 1, 2);
    PutLittle(&s, 24, 2);
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += {char(7), char(80 * y), char(50 * x)};
        row.resize(size_t(stride), '\0');
        s += row;
    }
    return s;
}

}  // namespace

// Pictures of other programs come in with the values they hold whichever way they are opened
// (a window, a figure's texture, a preview), a damaged BMP is refused by our reader with its
// reason, and a file the toolkit's handlers trip over is a failed load with its reason, not an
// assertion dialog.
TEST_F(CShellTest, PicturesOfOtherProgramsComeInWithTheirValues)
{
    StartDisplayToolkit();
    InstallPictureLoader();
    TempFolder folder("wexlo_other_pictures");
    const std::wstring os2 = folder.Wide(L"os2.bmp");
    QOR::Test::WriteBytes(os2, Os2Bmp(5, 3));
    long long w = 0, h = 0;
    ASSERT_TRUE(PeekPictureSize(os2.c_str(), &w, &h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    // A comment after a header number: the toolkit's PNM reader asserted on it.
    const std::wstring ppm = folder.Wide(L"comment.ppm");
    QOR::Test::WriteBytes(ppm, std::string("P6 2 1 # written by a camera\n255\n") + std::string("\x0A\x14\x1E\xC8\x64\x00", 6));
    // A 16-bit PGM: the toolkit ignored its maxval and read it black.
    const std::wstring pgm = folder.Wide(L"deep.pgm");
    QOR::Test::WriteBytes(pgm, std::string("P5\n2 1\n65535\n\x9C\x40\xFF\xFF", 17));
    struct Case { const std::wstring* path; SColor first, second; };
    for (const Case& c : {Case{&os2, SColor(0, 0, 7), SColor(50, 0, 7)},
                          Case{&ppm, SColor(10, 20, 30), SColor(200, 100, 0)},
                          Case{&pgm, SColor(156, 156, 156), SColor(255, 255, 255)}}) {
        SCOPED_TRACE(QOR::WideToUtf8(c.path->c_str()));
        QOR::SPicture texture;
        ASSERT_TRUE(QOR::LoadPicture(c.path->c_str(), &texture));
        ASSERT_EQ(texture.width, c.path == &os2 ? 5 : 2);
        EXPECT_EQ(SColor(texture.rgb[0], texture.rgb[1], texture.rgb[2]), c.first);
        EXPECT_EQ(SColor(texture.rgb[3], texture.rgb[4], texture.rgb[5]), c.second);
        QOR::SDispPicture picture;
        ASSERT_TRUE(QOR::GetDispToolkit()->LoadPicture(c.path->c_str(), &picture, false));
        EXPECT_EQ(std::vector<unsigned char>(picture.rgb.begin(), picture.rgb.begin() + 6),
                  std::vector<unsigned char>(texture.rgb.begin(), texture.rgb.begin() + 6));
    }
    CFltImg deep;
    ASSERT_TRUE(deep.Open(pgm.c_str()));
    EXPECT_EQ(deep.Data()[0], 40000.0f);   // numbers, as a 16-bit TIFF gives them
    EXPECT_EQ(deep.Data()[1], 65535.0f);

    // An OS/2 header announcing 39685 x 166 pixels in 28 bytes, which tripped a check of the
    // toolkit, is refused by our BMP reader with its reason.
    std::string cut = "BM";
    PutLittle(&cut, 74, 4);
    PutLittle(&cut, 0, 4);
    PutLittle(&cut, 26, 4);
    PutLittle(&cut, 12, 4);
    PutLittle(&cut, 39685, 2);
    PutLittle(&cut, 166, 2);
    PutLittle(&cut, 98, 2);
    PutLittle(&cut, 24, 2);
    cut += "U|";
    const std::wstring cutBmp = folder.Wide(L"cut.bmp");
    QOR::Test::WriteBytes(cutBmp, cut);
    {
        QOR::SPicture texture;
        CFltImg kept(1, 1, 3.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(QOR::LoadPicture(cutBmp.c_str(), &texture));
        EXPECT_FALSE(kept.Open(cutBmp.c_str()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("[ReadPlainBmp] The BMP file is cut short: "), std::string::npos) << said;
        EXPECT_EQ(kept.Data()[0], 3.0f);
    }
    // A JPEG header of 16384 x 16384 in 150 bytes: its colour and the window's plane pass the
    // read budget, so the toolkit is not asked to decode it.
    const std::wstring large = folder.Wide(L"large.jpg");
    QOR::Test::WriteBytes(large, QOR::Test::CraftedJpegBytes(16384, 16384, 3, false));
    {
        QOR::CReadBudgetScope budget(1536ull << 20);   // the largest default, whatever the machine
        CFltImg kept(1, 1, 3.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(kept.Open(large.c_str()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("[LoadPicture] The picture is too large: "), std::string::npos) << said;
        EXPECT_EQ(kept.Data()[0], 3.0f);
    }
    // An icon whose picture has no width trips a check of the toolkit's reader.
    std::string tripping;
    for (uint32_t v : {0u, 1u, 1u})
        PutLittle(&tripping, v, 2);   // icon file header: one picture
    tripping += std::string(4, '\0');
    PutLittle(&tripping, 1, 2);
    PutLittle(&tripping, 24, 2);
    PutLittle(&tripping, 40, 4);      // the picture's bytes
    PutLittle(&tripping, 22, 4);      // and where they start
    PutLittle(&tripping, 40, 4);      // its info header: no width, no height, 24 bits
    PutLittle(&tripping, 0, 4);
    PutLittle(&tripping, 0, 4);
    PutLittle(&tripping, 1, 2);
    PutLittle(&tripping, 24, 2);
    tripping += std::string(24, '\0');
    const std::wstring damaged = folder.Wide(L"damaged.ico");
    QOR::Test::WriteBytes(damaged, tripping);
    const wxAssertHandler_t before = wxSetAssertHandler(nullptr);
    wxSetAssertHandler(before);
    QOR::SPicture texture;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QOR::LoadPicture(damaged.c_str(), &texture));
    CFltImg kept(1, 1, 3.0f);
    EXPECT_FALSE(kept.Open(damaged.c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[LoadPicture] The toolkit's picture reader failed a check"), std::string::npos) << said;
    EXPECT_NE(said.find("[LoadPicture] The picture file is damaged: "), std::string::npos) << said;
    EXPECT_EQ(kept.Data()[0], 3.0f);
    EXPECT_EQ(wxSetAssertHandler(before), before);   // the program's handler is back
}

// Every picture writer of the toolkit replaces its file only when the whole picture was written:
// on a full disk the old file stays byte for byte, no temporary is left and the failure names
// the file and the reason. A successful save writes the file under its own name (the XPM writer
// names its array after the file). The writers need no application, so the saves' fresh
// processes start without one.
TEST(DispToolkitWriters, KeepTheOldFileOnAFullDisk)
{
    // Without an application object the toolkit's default BMP handler is not there yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    StartDisplayToolkit();
    // The saves run in fresh processes, which share this folder.
    const QOR::Test::CSaveFolder saves;
    const std::filesystem::path folder = saves.path;
    // Noise the encoders cannot squeeze below the limit.
    const int w = 320, h = 240;
    std::mt19937 random(11);
    QOR::SDispPicture colour(w, h), grey(w, h), withAlpha(w, h);
    for (size_t i = 0; i < colour.rgb.size(); ++i)
        colour.rgb[i] = static_cast<unsigned char>(random());
    for (size_t i = 0; i < grey.rgb.size(); i += 3)
        grey.rgb[i] = grey.rgb[i + 1] = grey.rgb[i + 2] = static_cast<unsigned char>(random());
    withAlpha.rgb = colour.rgb;
    withAlpha.alpha.assign(size_t(w) * h, 0);
    for (unsigned char& a : withAlpha.alpha)
        a = static_cast<unsigned char>(random());
    struct Case { const char* name; const QOR::SDispPicture* picture; };
    // The encoders in memory, a writer that seeks back (TIFF), and the grey PGM writer of our own.
    const Case cases[] = {
        {"photo.jpg", &colour}, {"photo.tif", &colour}, {"alpha.png", &withAlpha}, {"grey.pnm", &grey},
    };
    const std::string old = "the picture that was there before";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = QOR::Utf8ToWide((folder / c.name).string());
        QOR::Test::WriteBytes(path, old);
        std::string pattern = c.name;
        pattern.replace(pattern.find('.'), 1, "\\.");
        QOR::Test::ExpectSaveFailsOnAFullDisk(
            16384, [&] { return QOR::GetDispToolkit()->SavePicture(path.c_str(), *c.picture); },
            "\\[CFltImg::Save\\] Failed to save: .*" + pattern + " \\(File too large\\)");
        EXPECT_EQ(QOR::Test::ReadBytes(path), old);
        ASSERT_TRUE(QOR::GetDispToolkit()->SavePicture(path.c_str(), *c.picture));
        wxImage back;
        ASSERT_TRUE(back.LoadFile(wxString(path)));
        EXPECT_EQ(back.GetWidth(), w);
    }
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, int(std::size(cases)));

    const std::wstring xpm = QOR::Utf8ToWide((folder / "icon.xpm").string());
    QOR::SDispPicture small(4, 3);
    ASSERT_TRUE(QOR::GetDispToolkit()->SavePicture(xpm.c_str(), small));
    EXPECT_NE(QOR::Test::ReadBytes(xpm).find("static const char *icon_xpm[]"), std::string::npos);
}
