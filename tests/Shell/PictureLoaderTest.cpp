#include "Display/PictureFile.h"
#include "Display/PictureTestFiles.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Picture.h"
#include "PictureLoader.h"
#include "ShellFixture.h"

#include <wx/image.h>
#include <wx/log.h>

#include <string>
#include <vector>

using QOR::Test::TempFolder;

// The toolkit's decoder for the mesh library's texture pictures (installed at start-up).
TEST_F(CShellTest, PictureLoaderDecodesTexturesThroughTheToolkit)
{
    wxInitAllImageHandlers();
    InstallPictureLoader();
    ASSERT_NE(QOR::GetPictureLoader(), nullptr);
    TempFolder folder("wexlo_picture");

    wxImage image(3, 2);
    const unsigned char rgb[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::copy(rgb, rgb + sizeof(rgb), image.GetData());
    const std::wstring png = folder.Wide(L"Donn\u00e9es.png");
    ASSERT_TRUE(image.SaveFile(wxString(png), wxBITMAP_TYPE_PNG));

    QOR::SPicture picture;
    ASSERT_TRUE(QOR::LoadPicture(png.c_str(), &picture));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.rgb, std::vector<unsigned char>(rgb, rgb + sizeof(rgb)));

    // Not a picture, and not a file at all: refused, picture cleared.
    const std::wstring text = folder.Wide(L"notes.png");
    QOR::Test::WriteBytes(text, "not a picture");
    EXPECT_FALSE(QOR::LoadPicture(text.c_str(), &picture));
    EXPECT_FALSE(picture.IsOk());
    EXPECT_FALSE(QOR::LoadPicture(folder.Wide(L"missing.png").c_str(), &picture));
}

// The header size is read without decoding; a small file declaring a huge picture is refused
// before the toolkit allocates its pixels.
TEST_F(CShellTest, PictureHeadersAreCheckedBeforeDecoding)
{
    wxInitAllImageHandlers();
    InstallPictureLoader();
    TempFolder folder("wexlo_picture_peek");

    wxImage image(5, 7);
    image.Clear(128);
    struct Case { const wchar_t* name; wxBitmapType type; };
    const Case cases[] = {{L"a.png", wxBITMAP_TYPE_PNG}, {L"a.jpg", wxBITMAP_TYPE_JPEG},
                          {L"a.bmp", wxBITMAP_TYPE_BMP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QOR::WideToUtf8(c.name));
        const std::wstring path = folder.Wide(c.name);
        ASSERT_TRUE(image.SaveFile(wxString(path), c.type));
        long long w = 0, h = 0;
        ASSERT_TRUE(PeekPictureSize(path.c_str(), &w, &h));
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 7);
    }

    // A PNG whose header claims 100000 x 100000 pixels: refused by its header alone.
    std::string png = QOR::Test::ReadBytes(folder.Wide(L"a.png"));
    const unsigned char huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    png.replace(16, 8, reinterpret_cast<const char*>(huge), 8);
    const std::wstring bomb = folder.Wide(L"bomb.png");
    QOR::Test::WriteBytes(bomb, png);
    long long w = 0, h = 0;
    ASSERT_TRUE(PeekPictureSize(bomb.c_str(), &w, &h));
    EXPECT_EQ(w, 100000);
    QOR::SPicture picture;
    EXPECT_FALSE(QOR::LoadPicture(bomb.c_str(), &picture));

    // Truncated and unknown headers give no size.
    QOR::Test::WriteBytes(bomb, png.substr(0, 20));
    EXPECT_FALSE(PeekPictureSize(bomb.c_str(), &w, &h));
    QOR::Test::WriteBytes(bomb, std::string("\xFF\xD8\xFF\xE0\x00", 5));
    EXPECT_FALSE(PeekPictureSize(bomb.c_str(), &w, &h));
}

// Plain BMP and TIFF of strips, which the toolkit read before our own readers took them, come out
// of our readers exactly as the toolkit reads them: every byte of the picture and of its alpha.
// Left out are indices beyond the palette, for which the toolkit gives whatever its memory holds,
// and absolute runs of an RLE picture beyond a row's end, which it writes on past the row (past
// its picture for the bottom row); our readers give black and cut such runs at the edge.
TEST_F(CShellTest, OurReadersGiveThePicturesTheToolkitGave)
{
    wxInitAllImageHandlers();
    TempFolder folder("wexlo_toolkit_pictures");
    using QOR::Test::SPlainBmp;
    auto plain = [](int header, int bits, int w, int h, bool grey, bool topDown, uint32_t alpha = 0) {
        std::vector<uint32_t> palette;
        if (bits <= 8)
            palette = grey ? QOR::Test::BmpGreyPalette(1 << bits) : QOR::Test::BmpColourPalette(1 << bits);
        return QOR::Test::PlainBmpOf(header, bits, w, h, palette,
                                     QOR::Test::BmpValues(w, h, bits <= 8 ? 1u << bits : 0u, alpha), topDown);
    };
    auto runs = [](int bits, bool topDown, const std::string& codes) {
        SPlainBmp b;
        b.bits = bits;
        b.compression = bits == 8 ? 1 : 2;
        b.width = 7;
        b.height = 4;
        b.topDown = topDown;
        b.palette = QOR::Test::BmpColourPalette(1 << bits);
        b.pixels = codes;
        return b;
    };
    SPlainBmp intoPalette = plain(40, 8, 9, 5, false, false);
    intoPalette.offset = 20;
    SPlainBmp noLastPad = plain(40, 24, 5, 3, false, false);
    noLastPad.pixels.pop_back();
    struct SBmpCase { const char* what; SPlainBmp bmp; };
    const SBmpCase bmps[] = {
        {"1 bit", plain(40, 1, 13, 5, false, false)},
        {"1 bit, OS/2", plain(12, 1, 13, 5, false, false)},
        {"4 bits, from the top", plain(40, 4, 13, 5, false, true)},
        {"4 bits, grey, V5", plain(124, 4, 13, 5, true, false)},
        {"8 bits", plain(40, 8, 9, 5, false, false)},
        {"8 bits, grey, OS/2", plain(12, 8, 9, 5, true, false)},
        {"8 bits, offset inside the header", intoPalette},
        {"24 bits", plain(40, 24, 5, 3, false, false)},
        {"24 bits, from the top, V4", plain(108, 24, 5, 3, false, true)},
        {"24 bits, OS/2", plain(12, 24, 5, 3, false, false)},
        {"24 bits, the last padding missing", noLastPad},
        {"32 bits, fourth bytes 0", plain(40, 32, 5, 3, false, false)},
        {"32 bits with alpha", plain(40, 32, 5, 3, false, true, 37)},
        {"32 bits with alpha, OS/2", plain(12, 32, 5, 3, false, false, 91)},
        {"RLE8", runs(8, false, std::string("\x03\x01\0\x04\x05\x06\x07\x08\0\0\x07\x02\0\x02\x02\x01\x02\x09\0\0\0\x01", 22))},
        {"RLE8, runs beyond the edge", runs(8, false, std::string("\x09\x03\0\0\x05\x04\x04\x01\0\0\x07\x05\0\x01", 14))},
        {"RLE8, no end", runs(8, true, std::string("\x07\x01\x07\x02\x07\x03\x07\x04", 8))},
        {"RLE4", runs(4, false, std::string("\x07\x12\0\x05\x34\x56\x70\0\0\0\0\x02\x01\x01\x03\xAB\0\x01", 18))},
    };
    auto same = [](const std::wstring& path) {
        QOR::SPictureSamples own;
        testing::internal::CaptureStderr();
        const QOR::EPictureRead read = QOR::ReadOwnPicture(path.c_str(), &own, false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(read, QOR::EPictureRead::Read);
        const QOR::SDispPicture ours = QOR::SamplesToPicture(own);
        wxImage image;
        {
            wxLogNull quiet;
            ASSERT_TRUE(image.LoadFile(wxString(path), wxBITMAP_TYPE_ANY));
        }
        ASSERT_EQ(ours.width, image.GetWidth());
        ASSERT_EQ(ours.height, image.GetHeight());
        const size_t pixels = size_t(ours.width) * size_t(ours.height);
        EXPECT_EQ(ours.rgb, std::vector<unsigned char>(image.GetData(), image.GetData() + 3 * pixels));
        ASSERT_EQ(!ours.alpha.empty(), image.HasAlpha());
        if (image.HasAlpha()) {
            EXPECT_EQ(ours.alpha, std::vector<unsigned char>(image.GetAlpha(), image.GetAlpha() + pixels));
        }
    };
    for (const SBmpCase& c : bmps) {
        SCOPED_TRACE(c.what);
        const std::wstring path = folder.Wide(L"p.bmp");
        QOR::Test::WriteBytes(path, QOR::Test::PlainBmpBytes(c.bmp));
        same(path);
    }
    const uint16_t contig = PLANARCONFIG_CONTIG, separate = PLANARCONFIG_SEPARATE;
    const QOR::Test::STiffLayout tiffs[] = {
        {"8-bit grey", 8, 1, PHOTOMETRIC_MINISBLACK, contig, 0, 0, 0, 4},
        {"8-bit min-is-white, LZW", 8, 1, PHOTOMETRIC_MINISWHITE, contig, 0, 0, 0, 5, COMPRESSION_LZW},
        {"16-bit grey", 16, 1, PHOTOMETRIC_MINISBLACK, contig, 0, 0, 0, 3},
        {"16-bit min-is-white", 16, 1, PHOTOMETRIC_MINISWHITE, contig, 0, 0},
        {"8-bit RGB", 8, 3, PHOTOMETRIC_RGB, contig, 0, 0},
        {"8-bit RGB, separate planes", 8, 3, PHOTOMETRIC_RGB, separate, 0, 0, 0, 6},
        {"16-bit RGB, deflated", 16, 3, PHOTOMETRIC_RGB, contig, 0, 0, 0, 7, COMPRESSION_ADOBE_DEFLATE},
        {"8-bit palette", 8, 1, PHOTOMETRIC_PALETTE, contig, 0, 0, 0, 2},
    };
    for (const QOR::Test::STiffLayout& l : tiffs) {
        SCOPED_TRACE(l.what);
        const std::wstring path = folder.Wide(L"s.tif");
        QOR::Test::WriteLayoutTiff(QOR::WideToUtf8(path.c_str()), l);
        same(path);
    }
}
