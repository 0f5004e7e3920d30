// Picture files of other programs read by our own readers: PNM, BMP and TIFF. The expected
// samples are those the netpbm tools (pamdepth, pnmtoplainpnm, bmptopnm), Pillow and libtiff
// give for the same files, and for plain BMP those the toolkit gave (tests/Shell compares the
// two directly).
#include "Display/BmpFile.h"
#include "Display/FltImg.h"
#include "Display/PictureFile.h"
#include "Display/PngFile.h"
#include "Display/PnmFile.h"
#include "Display/TiffFile.h"
#include "DisplayTestSupport.h"
#include "PictureTestFiles.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Picture.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Test;

namespace {

// The samples are widened to int so that they compare directly with the int lists of the cases,
// and so that a failing EXPECT_EQ prints numbers and not characters.
std::vector<int> Bytes(const SPictureSamples& s) { return std::vector<int>(s.bytes.begin(), s.bytes.end()); }
std::vector<int> Words(const SPictureSamples& s) { return std::vector<int>(s.words.begin(), s.words.end()); }

// PNM stores the samples of a raw raster high byte first once the maxval is above 255. 4660, which
// is 0x1234, becomes the bytes 0x12 0x34. Values must lie in 0..65535, since the high byte is not
// masked before the conversion to char.
std::string Be16(const std::vector<int>& values)
{
    std::string s;
    for (int v : values) {
        s += char(v >> 8);
        s += char(v & 255);
    }
    return s;
}

// Appends the low bytes of v, least significant first, as BMP headers and pixels hold their
// numbers. 2835 (0x0B13) written in 4 bytes gives 13 0B 00 00. A negative height goes through the
// uint32_t conversion and is stored as its two's complement.
void PutLe(std::string* s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *s += char((v >> (8 * i)) & 255);
}

// A BMP of one row-major list of pixel values: info header of headerSize bytes (40, 108 or
// 124), bits 16 or 32, masks after a 40-byte header or inside a longer one.
std::string MakeBmp(int headerSize, int bits, uint32_t compression, const std::vector<uint32_t>& masks, int w, int h,
                    const std::vector<uint32_t>& pixels, bool topDown = false)
{
    // BMP rows are padded to whole groups of 32 bits. Three 16-bit pixels take 48 bits, (48 + 31)
    // / 32 = 2 groups, so 8 bytes are stored for 6 bytes of pixels.
    const int rowBytes = (w * bits + 31) / 32 * 4;
    std::string data;
    for (int r = 0; r < h; ++r) {
        // r counts rows in stored order, y in the caller's order from the top. Without topDown the
        // first row stored is y = h - 1, so the same pixel list describes the same picture in both
        // orders.
        const int y = topDown ? r : h - 1 - r;
        std::string row;
        for (int x = 0; x < w; ++x)
            PutLe(&row, pixels[size_t(y * w + x)], bits / 8);
        row.resize(size_t(rowBytes), '\0');
        data += row;
    }
    std::string info;
    PutLe(&info, uint32_t(headerSize), 4);
    PutLe(&info, uint32_t(w), 4);
    // A negative height in the header is how BMP marks rows stored from the top; it has to agree
    // with the order chosen for the data above.
    PutLe(&info, uint32_t(topDown ? -h : h), 4);
    PutLe(&info, 1, 2);
    PutLe(&info, uint32_t(bits), 2);
    PutLe(&info, compression, 4);
    PutLe(&info, uint32_t(data.size()), 4);
    // The last four fields of the 40-byte header: the two resolutions get 2835 pixels a metre, and
    // the colours used and colours important stay 0.
    for (int i = 0; i < 4; ++i)
        PutLe(&info, i < 2 ? 2835 : 0, 4);
    std::string extra;
    // After a 40-byte header the masks are a block of their own that the header size does not
    // count. They are written as given, three for compression 3 or four for compression 6. With
    // compression 0 they are left out, even if the caller passes some.
    if (headerSize == 40 && compression != 0)
        for (uint32_t m : masks)
            PutLe(&extra, m, 4);
    // The longer headers have room for four masks directly behind the first 40 bytes. A missing
    // alpha mask is written as 0, and the remaining fields are zeros up to headerSize.
    if (headerSize > 40) {
        for (size_t i = 0; i < 4; ++i)
            PutLe(&info, i < masks.size() ? masks[i] : 0, 4);
        info.resize(size_t(headerSize), '\0');
    }
    // The pixel offset counts from the start of the file: 14 bytes of file header, the info header
    // and the separate masks. With a 40-byte header and three masks that is 14 + 40 + 12 = 66,
    // with a 124-byte header 138.
    const uint32_t offset = uint32_t(14 + info.size() + extra.size());
    std::string file = "BM";
    PutLe(&file, uint32_t(offset + data.size()), 4);
    PutLe(&file, 0, 4);
    PutLe(&file, offset, 4);
    return file + info + extra + data;
}

// A zlib stream of the bytes, as deflated TIFF strips and tiles hold them.
std::string Deflated(const std::string& bytes)
{
    // compressBound gives the largest size the stream can take. compress2 then replaces size by
    // the length it really used, and the string is cut to that, so no stray zeros follow the
    // stream in the file.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    // EXPECT and not ASSERT, because the fatal gtest macros return without a value and cannot
    // stand in a function that returns a string.
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                        uLong(bytes.size()), 1),
              Z_OK);
    out.resize(size);
    return out;
}

// A deflated TIFF of w x h pixels in strips of one row (or one tile of tile x h pixels), every
// strip or tile pointing at the one stored block.
std::string SharedBlockTiff(uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, const std::string& block,
                            int pieces, uint32_t tile = 0, uint16_t compression = COMPRESSION_ADOBE_DEFLATE)
{
    SCraftedTiff t;
    t.width = w;
    t.height = h;
    t.bits = bits;
    t.samples = samples;
    t.photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    t.compression = compression;
    t.tileWidth = tile;
    // A tiled picture gets tiles as high as itself, so h must be a valid TIFF tile length, a
    // multiple of 16; the callers use 16 and 1536. With tile 0 the length stays 0 as well and the
    // file is made of strips.
    t.tileLength = tile ? h : 0;
    t.blocks = {block};
    // Each entry names the block its strip or tile points at, and here they are all block 0. The
    // caller has to pass the number of pieces that fits the size: 127 rows in strips of one row
    // need 127 entries.
    t.pieces.assign(size_t(pieces), 0);
    return CraftedTiffBytes(t);
}

// Each test gets a fresh fixture, so a folder and a toolkit of its own. As the toolkit fails
// whatever reaches it, a window that opens a picture in these tests must have got it from our own
// readers.
class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureColorTables();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on to
        // write into a folder that could not be made.
        ASSERT_TRUE(dir.Ok());
    }
    // Writing the same name again replaces the file. The loops over cases rely on this: they reuse
    // one name and read each file back before the next case writes its own.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.WPath(name), bytes);
        return dir.WPath(name);
    }
    TempFolder dir{"pictures"};
    FakeToolkit toolkit;   // knows no file: whatever reaches it fails
};

constexpr int kTiffW = 37, kTiffH = 21;   // the layouts' own size

}  // namespace

// Each file is read twice, once narrowed to 8 bits and once with wide set. Wide changes the result
// for grey files with a maxval above 255; colour and 8-bit files must come out as bytes both
// times.
TEST_F(PictureFileTest, PnmSamplesAsNetpbmScalesThem)
{
    struct Case {
        const char* what;
        std::string bytes;
        int w, h, channels;
        std::vector<int> bytesOut;   // 8 bits, as pamdepth 255 gives them
        std::vector<int> wideOut;    // grey kept wide (empty: the same as bytesOut, 8 bits)
    };
    // The lists take values at both ends of the range and around its middle, where rounding shows.
    // Samples scale to the nearest level: with maxval 1000, 2 * 255 / 1000 = 0.51 gives 1 while 1
    // gives 0, and 500 gives 127.5, rounded up to 128. Kept wide, 1 * 65535 / 1000 = 65.5 gives
    // 66.
    const std::vector<int> m1000 = {0, 1, 2, 3, 499, 500, 501, 998, 999, 1000};
    const std::vector<int> m65535 = {0, 1, 2, 32767, 32768, 65534, 65535, 256, 255, 4660};
    const std::vector<int> m4095 = {0, 1, 2, 3, 2047, 2048, 4094, 4095, 100, 4000};
    // In PBM a 1 is black, so it reads as 0 and a 0 as 255. Raw PBM rows start on a byte: ten
    // pixels take 0xAA 0x40, the bits 10101010 01, and the last six bits are passed over. Strings
    // holding zero bytes need their explicit length, since a plain literal would end at the first
    // of them.
    const Case cases[] = {
        {"raw 8-bit", "P5\n3 1\n255\n\x01\x02\xFF", 3, 1, 1, {1, 2, 255}, {}},
        {"raw maxval 9", std::string("P5\n10 1\n9\n") + std::string("\0\1\2\3\4\5\6\7\x08\x09", 10), 10, 1, 1,
         {0, 28, 57, 85, 113, 142, 170, 198, 227, 255}, {}},
        {"plain maxval 9", "P2\n10 1\n9\n0 1 2 3 4 5 6 7 8 9\n", 10, 1, 1, {0, 28, 57, 85, 113, 142, 170, 198, 227, 255}, {}},
        {"raw maxval 1000", "P5\n10 1\n1000\n" + Be16(m1000), 10, 1, 1, {0, 0, 1, 1, 127, 128, 128, 254, 255, 255},
         {0, 66, 131, 197, 32702, 32768, 32833, 65404, 65469, 65535}},
        {"raw maxval 65535", "P5\n10 1\n65535\n" + Be16(m65535), 10, 1, 1, {0, 0, 0, 127, 128, 255, 255, 1, 1, 18}, m65535},
        {"raw maxval 4095", "P5 10 1 4095\n" + Be16(m4095), 10, 1, 1, {0, 0, 0, 0, 127, 128, 255, 255, 6, 249},
         {0, 16, 32, 48, 32759, 32776, 65519, 65535, 1600, 64015}},
        {"plain maxval 65535", "P2\n3 1\n65535\n0 32768 65535\n", 3, 1, 1, {0, 128, 255}, {0, 32768, 65535}},
        {"raw 16-bit colour", "P6\n2 1\n65535\n" + Be16({65535, 32768, 0, 256, 4660, 65534}), 2, 1, 3,
         {255, 128, 0, 1, 18, 255}, {}},
        {"plain colour maxval 7", "P3\n2 1\n7\n7 0 3 1 6 4\n", 2, 1, 3, {255, 0, 109, 36, 219, 146}, {}},
        {"plain PBM, digits with and without blanks", "P1\n5 2\n10101\n0 1 0 1 0\n", 5, 2, 1,
         {0, 255, 0, 255, 0, 255, 0, 255, 0, 255}, {}},
        {"raw PBM", std::string("P4\n10 2\n\xAA\x40\x55\x80", 12), 10, 2, 1,
         {0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255}, {}},
        {"comments after header numbers", "P2 3 1#c\n9#x\n1 2 9\n", 3, 1, 1, {28, 57, 255}, {}},
        {"comment after the size on its line", "P5\n3 1 # made by a camera\n255\n\x01\x02\x03", 3, 1, 1, {1, 2, 3}, {}},
        {"comments between the numbers", "P6 1#w\n1 #h\n255#m\n\x01\x02\x03", 1, 1, 3, {1, 2, 3}, {}},
        {"carriage return after the maxval", "P5\n3 1\n255\r\x01\x02\x03", 3, 1, 1, {1, 2, 3}, {}},
        {"a second picture after the first", "P5\n1 1\n255\n\x07P5\n1 1\n255\n\x08", 1, 1, 1, {7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("p.pnm", c.bytes);
        for (bool wide : {false, true}) {
            SPictureSamples s;
            // The capture is taken up anew for each read, so a message is tied to the case and
            // mode that caused it. A good file has to read without a word on stderr.
            testing::internal::CaptureStderr();
            ASSERT_EQ(ReadOwnPicture(path.c_str(), &s, wide), EPictureRead::Read);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(s.width, c.w);
            EXPECT_EQ(s.height, c.h);
            EXPECT_EQ(s.channels, c.channels);
            // Samples come back in one of the two vectors, and the other must stay empty; a caller
            // can tell by that whether a picture was kept at 16 bits. An empty wideOut stands for
            // a file that wide does not affect.
            if (wide && !c.wideOut.empty()) {
                EXPECT_TRUE(s.bytes.empty());
                EXPECT_EQ(Words(s), c.wideOut);
            } else {
                EXPECT_TRUE(s.words.empty());
                EXPECT_EQ(Bytes(s), c.bytesOut);
            }
        }
    }
}

// A refused file must give its reason and its name on stderr, leave the caller's samples untouched
// and not end up in a window. The reason is compared as text, so rewording a message in the reader
// means changing it here too.
TEST_F(PictureFileTest, DamagedPnmIsRefusedWithItsReason)
{
    struct Case { const char* what; std::string bytes; const char* reason; };
    // The two short P2 files differ in trailing blanks alone. Six samples of one digit need at
    // least 11 characters with their separators, and "1 2 3 4 5" with its newline has 10, so that
    // file is cut short by its length. With the blanks the length suffices, and the missing sixth
    // number is found while parsing.
    const Case cases[] = {
        {"sample above the maxval", "P5\n3 1\n9\n\x01\x0C\x09", "A sample of the PNM file exceeds its maxval"},
        {"plain sample above the maxval", "P2\n3 1\n9\n1 12 9\n", "A sample of the PNM file exceeds its maxval"},
        {"16-bit sample above the maxval", "P5\n1 1\n1000\n" + Be16({1001}), "A sample of the PNM file exceeds its maxval"},
        {"raw raster cut short", "P5\n3 2\n255\n\x01\x02\x03", "The PNM file is cut short"},
        {"16-bit raster cut short", "P6\n1 1\n65535\n" + Be16({1, 2}), "The PNM file is cut short"},
        {"plain raster shorter than its size", "P2\n3 2\n255\n1 2 3 4 5\n", "The PNM file is cut short"},
        {"plain raster cut short", "P2\n3 2\n255\n1 2 3 4 5         \n", "The PNM raster is damaged or cut short"},
        {"plain raster not numbers", "P3\n1 1\n255\n1 x 3\n", "The PNM raster is damaged or cut short"},
        {"PBM digit 2", "P1\n3 1\n012\n", "The PBM raster is damaged or cut short"},
        {"letter in the size", "P5\n3x 1\n255\n\x01\x02\x03", "The PNM header is damaged"},
        {"maxval above 65535", "P5\n1 1\n65536\n\0\0\0", "The PNM header is damaged"},
        {"maxval 0", "P5\n1 1\n0\n\0", "The PNM header gives no picture"},
        {"no width", "P5\n\n", "The PNM header is damaged"},
        {"zero width", "P5\n0 1\n255\n", "The PNM header gives no picture"},
        {"a huge size in a small file", "P5\n100000 100000\n255\n\0\0\0", "The PNM file is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("bad.pgm", c.bytes);
        SPictureSamples s;
        // A width no case has: if the reader filled in the size before it found the damage, the 99
        // would be gone.
        s.width = 99;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Failed);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("[ReadPnm] ") + c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("bad.pgm"), std::string::npos) << said;
        EXPECT_EQ(s.width, 99);   // unchanged
        // Opening it in a window fails too, without the toolkit.
        CFltImg img(1, 1, 4.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(img.Open(path.c_str()));
        // The text is dropped, but the capture still has to be ended before the next case can
        // start one.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(img.Data()[0], 4.0f);
    }
    // A caller's own pixel limit is met before anything is allocated.
    const std::wstring small = Write("six.pgm", "P5\n3 2\n255\n\x01\x02\x03\x04\x05\x06");
    SPictureSamples s;
    testing::internal::CaptureStderr();
    // The limit counts pixels and includes its own value: 3 x 2 pixels are refused with a limit of
    // 5 and read with 6.
    EXPECT_EQ(ReadOwnPicture(small.c_str(), &s, false, 5), EPictureRead::Failed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The picture is too large: "), std::string::npos);
    EXPECT_EQ(ReadOwnPicture(small.c_str(), &s, false, 6), EPictureRead::Read);
    // Other files are the toolkit's.
    const std::wstring png = Write("x.png", "\x89PNG\r\n\x1A\n");
    // NotHandled is not a failure: it leaves the file to the toolkit. A file that is absent gets
    // the same answer here, and not Failed.
    EXPECT_EQ(ReadOwnPicture(png.c_str(), &s, false), EPictureRead::NotHandled);
    EXPECT_EQ(ReadOwnPicture(dir.WPath("absent.pgm").c_str(), &s, false), EPictureRead::NotHandled);
}

// The pixels of the 565 and 555 tests hold every 5- and 6-bit value: pixel k has red k % 32,
// green k (565) or k / 2 (555) and blue 31 - k % 32; Pillow and bmptopnm give v * 255 / 31 and
// v * 255 / 63 rounded down.
TEST_F(PictureFileTest, BitFieldBmpAsNetpbmAndPillowReadIt)
{
    std::vector<uint32_t> p565, p555, p8888, p1010;
    for (uint32_t k = 0; k < 64; ++k) {
        // Shifts bind tighter than |, so the fields need no further parentheses. For k = 1 the 565
        // pixel is 1 << 11 | 1 << 5 | 30 = 0x083E.
        p565.push_back((k % 32) << 11 | k << 5 | (31 - k % 32));
        p555.push_back((k % 32) << 10 | (k / 2) << 5 | (31 - k % 32));
        // The top byte is 0x80 in each pixel. The expected colours leave it out, so a reader that
        // let it run into red, or gave it back as a fourth channel, would fail with and without
        // the alpha mask.
        p8888.push_back((k * 3) << 16 | (k * 2) << 8 | (255 - k) | 0x80000000u);
        // The three values stay within 10 bits for k up to 63: 1008, 1023 and 315 at most. No
        // field can spill into its neighbour.
        p1010.push_back((k * 16) << 20 | (1023 - k) << 10 | (k * 5));
    }
    // Integer division cuts the fraction off, unlike the rounding of the PNM samples. For k = 5
    // blue is 26 * 255 / 31 = 213.9 and gives 213, and green of six bits is 5 * 255 / 63 = 20.2
    // and gives 20.
    auto expected565 = [](bool six) {
        std::vector<int> rgb;
        for (int k = 0; k < 64; ++k) {
            rgb.push_back((k % 32) * 255 / 31);
            rgb.push_back(six ? k * 255 / 63 : (k / 2) * 255 / 31);
            rgb.push_back((31 - k % 32) * 255 / 31);
        }
        return rgb;
    };
    std::vector<int> rgb8888, rgb1010;
    for (int k = 0; k < 64; ++k) {
        rgb8888.insert(rgb8888.end(), {k * 3, k * 2, 255 - k});
        rgb1010.insert(rgb1010.end(), {k * 16 * 255 / 1023, (1023 - k) * 255 / 1023, k * 5 * 255 / 1023});
    }
    // The first pixels as Pillow shows them, the table's own check.
    const std::vector<int> first565 = expected565(true);
    // This compares the formula with written-out numbers. The cases below use the same lambda, so
    // a mistake in it would otherwise look like a mistake of the reader.
    EXPECT_EQ(std::vector<int>(first565.begin(), first565.begin() + 18),
              (std::vector<int>{0, 0, 255, 8, 4, 246, 16, 8, 238, 24, 12, 230, 32, 16, 222, 41, 20, 213}));
    const std::vector<uint32_t> m565 = {0xF800, 0x07E0, 0x001F}, m555 = {0x7C00, 0x03E0, 0x001F};
    const std::vector<uint32_t> m8888 = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    struct Case { const char* what; std::string bytes; int w, h; std::vector<int> rgb; };
    // The 64 pixels are laid out as 64 x 1 or 8 x 8, and MakeBmp takes them from the top in either
    // row order, so one expected list serves the different layouts. Compression 3 means bit fields
    // with three masks, 6 the same with a fourth mask for alpha, and 16 bits with compression 0
    // are read as 555.
    const Case cases[] = {
        {"565, masks after a 40-byte header", MakeBmp(40, 16, 3, m565, 64, 1, p565), 64, 1, expected565(true)},
        {"555, masks after a 40-byte header", MakeBmp(40, 16, 3, m555, 64, 1, p555), 64, 1, expected565(false)},
        {"16-bit without masks is 555", MakeBmp(40, 16, 0, {}, 64, 1, p555), 64, 1, expected565(false)},
        {"565 in a V4 header", MakeBmp(108, 16, 3, m565, 64, 1, p565), 64, 1, expected565(true)},
        {"565 in a V5 header, rows from the top", MakeBmp(124, 16, 3, m565, 8, 8, p565, true), 8, 8, expected565(true)},
        {"565 in a V5 header, rows from the bottom", MakeBmp(124, 16, 3, m565, 8, 8, p565), 8, 8, expected565(true)},
        {"32-bit masks after a 40-byte header", MakeBmp(40, 32, 3, {m8888.begin(), m8888.begin() + 3}, 64, 1, p8888), 64,
         1, rgb8888},
        {"32-bit with alpha mask, V5", MakeBmp(124, 32, 3, m8888, 64, 1, p8888), 64, 1, rgb8888},
        {"alpha bit fields after a 40-byte header", MakeBmp(40, 32, 6, m8888, 64, 1, p8888), 64, 1, rgb8888},
        {"10-bit fields", MakeBmp(40, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 64, 1, p1010), 64, 1, rgb1010},
        {"odd width pads its rows", MakeBmp(40, 16, 3, m565, 3, 2, p565), 3, 2, expected565(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("b.bmp", c.bytes);
        SPictureSamples s;
        ASSERT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Read);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.channels, 3);
        // The lists cover 64 pixels, but the case of odd width holds the first 3 x 2 of them, so
        // the comparison takes 3 * 3 * 2 = 18 values of its list.
        EXPECT_EQ(Bytes(s), std::vector<int>(c.rgb.begin(), c.rgb.begin() + 3 * c.w * c.h));
        // A window opens it as true colour.
        CFltImg img;
        ASSERT_TRUE(img.Open(path.c_str()));
        EXPECT_TRUE(img.HasTrueColor());
        float value = 0;
        unsigned char r = 0, g = 0, b = 0;
        // Pixel (1, 0) is the second of the list, hence entries 3 to 5. This checks the colour the
        // window reports and not just the samples it was given.
        ASSERT_TRUE(img.GetPixelInfo(1, 0, &value, &r, &g, &b));
        EXPECT_EQ(SColor(r, g, b), SColor((unsigned char)c.rgb[3], (unsigned char)c.rgb[4], (unsigned char)c.rgb[5]));
    }
}

// Two outcomes must be told apart. A layout these readers do not take is left to the toolkit
// without a message, while a bit-field BMP that is recognised but damaged fails with a reason.
TEST_F(PictureFileTest, BmpOfOtherLayoutsIsTheToolkitsAndDamagedBitFieldsAreRefused)
{
    std::vector<uint32_t> pixels(12, 0x1234);
    std::string cut = MakeBmp(40, 16, 3, {0xF800, 0x07E0, 0x001F}, 4, 3, pixels);
    // Rows of four 16-bit pixels fill 8 bytes without padding, so the three missing bytes belong
    // to pixels and the file cannot pass as one that merely lacks its last padding.
    cut.resize(cut.size() - 3);
    struct Case { const char* what; std::string bytes; EPictureRead read; const char* reason; };
    // The replace calls patch a finished header: the info header starts at byte 14, which puts the
    // width at 18, the height at 22, the bits a pixel at 28 and the compression at 30. For the
    // masks left out, a file without masks has its pixels at 54, and setting compression 3
    // afterwards leaves no room for them. The bytes A0 86 01 00 are 100000.
    const Case cases[] = {
        {"2 bits a pixel", MakeBmp(40, 16, 0, {}, 4, 3, pixels).replace(28, 1, 1, '\x02'), EPictureRead::NotHandled, ""},
        {"JPEG inside", MakeBmp(40, 24, 0, {}, 4, 3, pixels).replace(30, 1, 1, '\x04'), EPictureRead::NotHandled, ""},
        {"OS/2 header of 16 bits", "BM" + std::string(12, '\0') + std::string("\x0C\0\0\0\x04\0\x03\0\x01\0\x10\0", 12) +
                                       std::string(40, '\0'), EPictureRead::NotHandled, ""},
        {"cut short", cut, EPictureRead::Failed, "The BMP file is cut short"},
        {"masks left out, the pixels right after the header",
         MakeBmp(40, 16, 0, {}, 4, 3, pixels).replace(30, 1, 1, '\x03'), EPictureRead::Failed,
         "The BMP file lacks its bit-field masks"},
        {"no masks", MakeBmp(40, 16, 3, {0, 0, 0}, 4, 3, pixels), EPictureRead::Failed,
         "The BMP bit-field masks name no colour of the pixels"},
        {"masks beyond 16 bits", MakeBmp(40, 16, 3, {0xF8000, 0x07E0, 0x001F}, 4, 3, pixels), EPictureRead::Failed,
         "The BMP bit-field masks name no colour"},
        {"no width", MakeBmp(40, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, 3, {}), EPictureRead::Failed,
         "The BMP header gives no picture"},
        {"huge in a small file", MakeBmp(40, 32, 3, {0xFF0000, 0xFF00, 0xFF}, 1, 1, {1}).replace(18, 8,
                                 std::string("\xA0\x86\x01\0\xA0\x86\x01\0", 8)), EPictureRead::Failed,
         "The BMP file is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("o.bmp", c.bytes);
        SPictureSamples s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, false), c.read);
        const std::string said = testing::internal::GetCapturedStderr();
        // The tag names the reader that refused the file, so a case that another BMP reader picks
        // up fails here, even if the wording of the reason is the same.
        if (c.read == EPictureRead::Failed)
            EXPECT_NE(said.find(std::string("[ReadBitFieldBmp] ") + c.reason), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

// Expected picture of a plain BMP: each pixel's palette entry (black beyond the palette) or its
// own colour, 0xRRGGBB top row first, as red, green, blue bytes.
std::vector<int> PlainBmpRgb(const SPlainBmp& b, const std::vector<uint32_t>& values)
{
    std::vector<int> rgb;
    for (uint32_t v : values) {
        // Up to 8 bits the value is an index, above that the colour itself. With a palette of 20
        // entries index 19 still has its colour and index 20 gives black. The shifts below drop a
        // fourth byte: 0x800A141E becomes 10, 20, 30.
        const uint32_t c = b.bits > 8 ? v : v < b.palette.size() ? b.palette[v] : 0;
        rgb.insert(rgb.end(), {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)});
    }
    return rgb;
}

TEST_F(PictureFileTest, PlainBmpReadsAsTheToolkitReadIt)
{
    struct Case {
        const char* what;
        SPlainBmp bmp;
        std::vector<uint32_t> values;   // top row first
        int channels;
        bool alpha;
    };
    // The widths make rows end off a 4-byte boundary at the depths that can: 13 pixels take 2
    // bytes at 1 bit, 7 at 4 bits and 13 at 8 bits, and 5 pixels take 15 bytes at 24 bits. A
    // reader that forgot the padding would shift every row after the first.
    const std::vector<uint32_t> i1 = BmpValues(13, 3, 2), i4 = BmpValues(13, 3, 16), i8 = BmpValues(13, 3, 256);
    const std::vector<uint32_t> c24 = BmpValues(5, 3, 0), c32 = BmpValues(5, 3, 0, 0), a32 = BmpValues(5, 3, 0, 37);
    SPlainBmp shortPalette = PlainBmpOf(40, 8, 13, 3, BmpColourPalette(20), i8);
    // The count in the header tells how many entries the palette has; at 8 bits a reader would
    // otherwise expect 256 and take pixels for colours.
    shortPalette.colours = 20;
    SPlainBmp intoPalette = PlainBmpOf(40, 8, 13, 3, BmpColourPalette(256), i8);
    intoPalette.offset = 54;   // points into the palette: the pixels follow the palette
    SPlainBmp gap = PlainBmpOf(40, 4, 13, 3, BmpColourPalette(16), i4);
    // 14 + 40 bytes of headers and 64 bytes for 16 palette entries, then 30 bytes that belong to
    // nothing. The pixels must be taken at the stored offset here, in contrast to the offset into
    // the palette above.
    gap.offset = 14 + 40 + 64 + 30;
    SPlainBmp noLastPad = PlainBmpOf(40, 24, 5, 3, {}, c24);
    noLastPad.pixels.pop_back();   // the padding of the last row stored, the top one
    SPlainBmp usedFour = PlainBmpOf(108, 4, 13, 3, BmpColourPalette(4), BmpValues(13, 3, 4));
    usedFour.colours = 4;
    // A palette of greys reads as one channel and other pictures as three. Alpha is expected in
    // the last case alone; with fourth bytes of 0 it has to stay absent, as the picture would
    // otherwise be wholly transparent.
    const Case cases[] = {
        {"1 bit, rows from the bottom", PlainBmpOf(40, 1, 13, 3, BmpColourPalette(2), i1), i1, 3, false},
        {"4 bits, rows from the top", PlainBmpOf(40, 4, 13, 3, BmpColourPalette(16), i4, true), i4, 3, false},
        {"8 bits, V5 header", PlainBmpOf(124, 8, 13, 3, BmpColourPalette(256), i8), i8, 3, false},
        {"8 bits, grey palette", PlainBmpOf(40, 8, 13, 3, BmpGreyPalette(256), i8), i8, 1, false},
        {"4 bits, grey palette, OS/2 header", PlainBmpOf(12, 4, 13, 3, BmpGreyPalette(16), i4), i4, 1, false},
        {"1 bit, OS/2 header", PlainBmpOf(12, 1, 13, 3, BmpColourPalette(2), i1), i1, 3, false},
        {"4 bits, a V4 header counting 4 colours", usedFour, BmpValues(13, 3, 4), 3, false},
        {"8 bits, indices beyond a palette of 20", shortPalette, i8, 3, false},
        {"offset into the palette", intoPalette, i8, 3, false},
        {"a gap before the pixels", gap, i4, 3, false},
        {"24 bits", PlainBmpOf(40, 24, 5, 3, {}, c24), c24, 3, false},
        {"24 bits, OS/2 header", PlainBmpOf(12, 24, 5, 3, {}, c24), c24, 3, false},
        {"24 bits, rows from the top, V3 header", PlainBmpOf(56, 24, 5, 3, {}, c24, true), c24, 3, false},
        {"24 bits, the last row's padding missing", noLastPad, c24, 3, false},
        {"32 bits, fourth bytes 0", PlainBmpOf(40, 32, 5, 3, {}, c32), c32, 3, false},
        {"32 bits, fourth bytes kept as alpha", PlainBmpOf(40, 32, 5, 3, {}, a32, true), a32, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("p.bmp", PlainBmpBytes(c.bmp));
        SPictureSamples s;
        testing::internal::CaptureStderr();
        ASSERT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Read);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(s.width, c.bmp.width);
        ASSERT_EQ(s.height, c.bmp.height);
        EXPECT_EQ(s.channels, c.channels);
        // SamplesToPicture brings grey and colour to the same three bytes a pixel, so one expected
        // list serves both. The channel count is checked before it, since the difference can no
        // longer be seen afterwards.
        const SDispPicture picture = SamplesToPicture(s);
        EXPECT_EQ(std::vector<int>(picture.rgb.begin(), picture.rgb.end()), PlainBmpRgb(c.bmp, c.values));
        // Stays empty for a case without alpha, so the comparison below also proves that the
        // picture then carries no alpha at all. Otherwise it is the top byte of each value, row by
        // row from the top.
        std::vector<int> alpha;
        for (uint32_t v : c.values)
            if (c.alpha)
                alpha.push_back(int(v >> 24));
        EXPECT_EQ(std::vector<int>(picture.alpha.begin(), picture.alpha.end()), alpha);
    }
}

// Run-length pictures of 5 x 3 pixels; the rows are given top first as palette indices. An
// absolute run beyond a row's end is cut at the edge: the toolkit wrote it on into the row below
// (and past its picture from the bottom row).
TEST_F(PictureFileTest, RunLengthBmpReadsAsTheToolkitReadIt)
{
    // In the codes a count above 0 repeats the next value. A 0 is followed by 0 for the end of the
    // line, 1 for the end of the picture, 2 for a move right and on by rows, or a number from 3 up
    // for that many single values, padded to an even number of bytes.
    struct Case {
        const char* what;
        int bits;
        bool topDown;
        std::vector<int> codes;
        std::vector<std::string> rows;
    };
    // The move 0 2 2 1 follows one pixel at the left of the bottom row: from column 1 it goes to
    // column 3 of the row above, where the next run puts its 3. Pixels no run touches have index
    // 0. A run met at the edge of a full row starts the next row, unless an end of line follows
    // it, in which case it was padding and is dropped.
    const Case cases[] = {
        {"runs, an end of line and the end of the picture", 8, false, {5, 1, 0, 0, 2, 2, 0, 1}, {"00000", "22000", "11111"}},
        {"an absolute run of odd length and its pad", 8, false, {0, 3, 1, 2, 3, 0, 2, 4, 0, 0, 0, 1},
         {"00000", "00000", "12344"}},
        {"a run beyond the right edge is cut there", 8, false, {7, 1, 0, 0, 0, 1}, {"00000", "00000", "11111"}},
        {"an absolute run beyond the edge is cut, its bytes passed", 8, false, {3, 1, 0, 4, 5, 6, 7, 8, 3, 9, 0, 1},
         {"00000", "99900", "11156"}},
        {"an end of line at a row's start changes nothing", 8, false, {5, 1, 0, 0, 0, 0, 5, 2, 0, 1},
         {"00000", "22222", "11111"}},
        {"a move within the picture", 8, false, {1, 1, 0, 2, 2, 1, 1, 3, 0, 1}, {"00000", "00030", "10000"}},
        {"a move beyond the right edge ends its row", 8, false, {0, 2, 9, 0, 2, 4, 0, 1}, {"00000", "44000", "00000"}},
        {"a move above the picture and a run to the edge end it", 8, false, {0, 2, 0, 5, 5, 1}, {"00000", "00000", "00000"}},
        {"no end of the picture after the last row", 8, false, {5, 1, 5, 2, 5, 3}, {"33333", "22222", "11111"}},
        {"a run at the right edge of a full row, then an end of line, is the row's padding", 8, false,
         {5, 1, 3, 0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 1}, {"00000", "22000", "11111"}},
        {"an absolute run at the edge, then an end of line, likewise", 8, false, {5, 1, 0, 3, 4, 4, 4, 0, 0, 0, 5, 2, 0, 1},
         {"00000", "22222", "11111"}},
        {"rows from the top", 8, true, {5, 1, 0, 1}, {"11111", "00000", "00000"}},
        {"RLE4: runs of two alternating indices, absolute nibbles", 4, false, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
         {"00000", "34500", "12121"}},
        {"RLE4: an absolute run of 5 nibbles in 3 bytes and a pad", 4, false, {0, 5, 0x67, 0x89, 0xA0, 0, 0, 1},
         {"00000", "00000", "6789a"}},
    };
    const std::vector<uint32_t> palette = BmpColourPalette(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPlainBmp b;
        b.bits = c.bits;
        // Compression 1 is RLE8 and goes with 8 bits a pixel, 2 is RLE4 and goes with 4; the test
        // of damaged files shows that a mixed pair is refused.
        b.compression = c.bits == 8 ? 1 : 2;
        b.width = 5;
        b.height = 3;
        b.topDown = c.topDown;
        b.palette = palette;
        b.colours = uint32_t(palette.size());
        for (int v : c.codes)
            b.pixels += char(v);
        std::vector<uint32_t> values;
        // One character is one pixel, read as a hexadecimal digit, so that RLE4 indices above 9
        // fit into the pictures: 'a' stands for index 10.
        for (const std::string& row : c.rows)
            for (char k : row)
                values.push_back(uint32_t(std::stoi(std::string(1, k), nullptr, 16)));
        const std::wstring path = Write("r.bmp", PlainBmpBytes(b));
        SPictureSamples s;
        ASSERT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Read);
        const SDispPicture picture = SamplesToPicture(s);
        EXPECT_EQ(std::vector<int>(picture.rgb.begin(), picture.rgb.end()), PlainBmpRgb(b, values));
    }
}

// An RLE8 picture of odd width as ImageMagick writes it: each row bottom first, runs of equal
// bytes over the row padded to four bytes (so a run of the padding starts at the right edge
// whenever the last pixel is not 0), an end of line after every row, the end of the picture. It
// reads as Pillow reads it: the picture, the padding cut.
TEST_F(PictureFileTest, RunLengthBmpOfOddWidthReadsAsOtherProgramsReadIt)
{
    // Both widths are one more than a multiple of four, so a row gets three bytes of padding. The
    // larger picture, with its many rows, shows an error that adds up from row to row.
    for (const auto& [w, h] : {std::pair{9, 7}, std::pair{97, 61}}) {
        SCOPED_TRACE(w);
        std::vector<uint32_t> values;   // top row first; the last pixel of every row not 0
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values.push_back(uint32_t(x < 3 ? y % 4 : (x * 5 + y) % 15 + 1));
        SPlainBmp b;
        b.compression = 1;
        b.width = w;
        b.height = h;
        b.palette = BmpColourPalette(16);
        b.colours = 16;
        for (int r = 0; r < h; ++r) {
            // A width of 9 is rounded up to 12 bytes, and the three bytes behind the pixels stay
            // 0.
            std::vector<unsigned char> row(size_t(w + 3) / 4 * 4, 0);
            // h - 1 - r turns the order round: the values are listed from the top, while the first
            // row encoded has to be the bottom one.
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = (unsigned char)values[size_t(h - 1 - r) * size_t(w) + size_t(x)];
            for (size_t x = 0; x < row.size();) {
                size_t n = 1;
                // The count is stored in one byte, so a run ends at 255 at the latest. It may run
                // on over the padding, as the loop goes by the size of the padded row and not by
                // w.
                while (x + n < row.size() && row[x + n] == row[x] && n < 255)
                    ++n;
                b.pixels += char(n);
                b.pixels += char(row[x]);
                x += n;
            }
            // The length 2 is needed: built from the bare literal, the string would be empty and
            // the rows would have no end of line.
            b.pixels += std::string("\0\0", 2);
        }
        b.pixels += std::string("\0\x01", 2);
        SPictureSamples s;
        ASSERT_EQ(ReadOwnPicture(Write("odd.bmp", PlainBmpBytes(b)).c_str(), &s, true), EPictureRead::Read);
        const SDispPicture picture = SamplesToPicture(s);
        const std::vector<int> expected = PlainBmpRgb(b, values);
        // Fatal, because the loop below indexes both lists by the size of the expected one.
        ASSERT_EQ(picture.rgb.size(), expected.size());
        // Counting the wrong pixels keeps a failure to one line; printing both vectors for 97 x 61
        // pixels would give two lists of 17751 numbers.
        int differing = 0;
        for (size_t i = 0; i < expected.size(); i += 3)
            differing += picture.rgb[i] != expected[i] || picture.rgb[i + 1] != expected[i + 1] ||
                         picture.rgb[i + 2] != expected[i + 2];
        EXPECT_EQ(differing, 0) << "pixels of " << w * h;
    }
}

// These files pass as plain or run-length BMP by their headers, so a refusal has to come from that
// reader, with the samples and the window left as they were. Files that merely lack the last
// padding are good, as the test of plain BMP shows; here real pixels or codes are missing.
TEST_F(PictureFileTest, DamagedPlainBmpIsRefusedWithItsReason)
{
    auto make = [](int bits, uint32_t compression, int w, int h, const std::string& pixels, int paletteSize = 16) {
        SPlainBmp b;
        b.bits = bits;
        b.compression = compression;
        b.width = w;
        b.height = h;
        b.palette = BmpColourPalette(paletteSize);
        b.colours = uint32_t(paletteSize);
        b.pixels = pixels;
        return PlainBmpBytes(b);
    };
    const std::string rows = BmpRows(8, 5, 3, BmpValues(5, 3, 16), false);
    const std::string tooManyColours = make(8, 0, 5, 3, rows, 257);
    // A palette of 256 colours takes 1024 bytes. The file ends after 1000 of them, so it stops
    // before any pixel.
    std::string paletteCut = make(8, 0, 5, 3, rows, 256);
    paletteCut.resize(14 + 40 + 1000);
    struct Case { const char* what; std::string bytes; const char* reason; };
    // The first case keeps two rows of 8 bytes and four bytes of the third, whose five pixels need
    // five. In the RLE8 case with five single values each of the 5 x 2 pixels has its index, yet
    // the file is refused, as an odd number of values must be followed by a pad byte.
    const Case cases[] = {
        {"a pixel short", make(8, 0, 5, 3, rows).substr(0, 14 + 40 + 64 + 8 + 8 + 4), "The BMP file is cut short"},
        {"the palette cut", paletteCut, "The BMP file is cut short"},
        {"a huge size in a small file", make(24, 0, 100000, 100000, rows), "The BMP file is cut short"},
        {"no width", make(8, 0, 0, 3, rows), "The BMP header gives no picture"},
        {"no height", make(24, 0, 5, 0, rows), "The BMP header gives no picture"},
        {"more than 256 colours", tooManyColours, "The BMP palette holds more than 256 colours"},
        {"RLE8 in a 4-bit picture", make(4, 1, 5, 3, std::string("\x05\x01\0\x01", 4)),
         "The BMP compression does not fit its bits a pixel"},
        {"runs ending before the picture", make(8, 1, 5, 3, std::string("\x05\x01\0\0", 4)), "The BMP file is cut short"},
        {"the pad of the last absolute run missing", make(8, 1, 5, 2, std::string("\x05\x01\0\x05\x01\x02\x03\x04\x05", 9)),
         "The BMP file is cut short"},
        {"a move cut short", make(8, 1, 5, 3, std::string("\0\x02\x01", 3)), "The BMP file is cut short"},
        {"runs of a huge picture in a small file", make(8, 1, 20000, 20000, std::string("\0\x01", 2)),
         "The BMP runs are too few for the size of the picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("bad.bmp", c.bytes);
        SPictureSamples s;
        s.width = 99;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Failed);
        const std::string said = testing::internal::GetCapturedStderr();
        // The ": " behind the reason makes it match as a whole, so a longer message that merely
        // begins the same way does not pass.
        EXPECT_NE(said.find(std::string("[ReadPlainBmp] ") + c.reason + ": "), std::string::npos) << said;
        EXPECT_EQ(s.width, 99);
        CFltImg img(1, 1, 4.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(img.Open(path.c_str()));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(img.Data()[0], 4.0f);
    }
}

// A window opens a grey BMP as levels in the plane, a colour one as true colour, and a 32-bit one
// with alpha with an opaque alpha, as it opened the toolkit's pictures.
TEST_F(PictureFileTest, WindowsOpenPlainBmpAsTheyOpenedTheToolkits)
{
    SPlainBmp grey;
    grey.bits = 8;
    grey.width = 3;
    grey.height = 2;
    grey.palette = BmpGreyPalette(256);
    // Six levels in two rows of three, given from the top. A row takes 3 bytes and is padded to 4,
    // and the plane must hold the levels without the padding and in the order of this list.
    grey.pixels = BmpRows(8, 3, 2, {0, 100, 255, 7, 8, 9}, false);
    CFltImg img;
    ASSERT_TRUE(img.Open(Write("grey.bmp", PlainBmpBytes(grey)).c_str()));
    EXPECT_EQ(std::vector<float>(img.Data(), img.Data() + 6), (std::vector<float>{0, 100, 255, 7, 8, 9}));
    EXPECT_FALSE(img.HasTrueColor());
    EXPECT_EQ(img.GetColorTable(), 0);

    // The copy keeps the size of 3 x 2. The palette has to go, because 32-bit pixels are colours
    // themselves and palette bytes would only stand between the header and the pixels.
    SPlainBmp colour = grey;
    colour.bits = 32;
    colour.palette.clear();
    // The fourth bytes 0x80, 0x01 and 0 differ, so a window that passed the stored alpha on would
    // not show the six values of 255 expected below.
    colour.pixels = BmpRows(32, 3, 2, {0x800A141E, 0x01FFFFFF, 0, 0, 0, 0x00102030}, false);
    ASSERT_TRUE(img.Open(Write("colour.bmp", PlainBmpBytes(colour)).c_str()));
    EXPECT_TRUE(img.HasTrueColor());
    // The plane of a colour picture holds the luminance of each pixel, here of 0x0A141E, while the
    // colours are kept in the display picture.
    EXPECT_EQ(img.Data()[0], Luminance(10, 20, 30));
    ASSERT_NE(img.DisplayPicture(), nullptr);
    EXPECT_EQ(img.DisplayPicture()->alpha, std::vector<unsigned char>(6, 255));
    EXPECT_TRUE(toolkit.files.empty());
}

// Each layout in tiles and in strips reads as libtiff's RGBA reader (the toolkit's) gives its
// strips; strips larger than the reader decodes whole (the last two layouts) come a row at a time.
TEST_F(PictureFileTest, TiffOfStripsAndTilesReadsAsLibtiffGivesIt)
{
    const uint16_t contig = PLANARCONFIG_CONTIG, separate = PLANARCONFIG_SEPARATE;
    const STiffLayout layouts[] = {
        {"8-bit grey, 16 x 16 tiles", 8, 1, PHOTOMETRIC_MINISBLACK, contig, 16, 16},
        {"8-bit grey, 32 x 16 tiles, strips of 4 rows", 8, 1, PHOTOMETRIC_MINISBLACK, contig, 32, 16, 0, 4},
        {"8-bit min-is-white, one tile larger than the picture", 8, 1, PHOTOMETRIC_MINISWHITE, contig, 48, 32},
        {"16-bit grey, 16 x 16 tiles", 16, 1, PHOTOMETRIC_MINISBLACK, contig, 16, 16},
        {"16-bit grey, 32 x 16 tiles, LZW strips of 5 rows", 16, 1, PHOTOMETRIC_MINISBLACK, contig, 32, 16, 0, 5,
         COMPRESSION_LZW},
        {"16-bit min-is-white, strips of 3 rows", 16, 1, PHOTOMETRIC_MINISWHITE, contig, 16, 16, 0, 3},
        {"8-bit RGB, 16 x 16 tiles", 8, 3, PHOTOMETRIC_RGB, contig, 16, 16},
        {"8-bit RGB, separate planes, strips of 2 rows", 8, 3, PHOTOMETRIC_RGB, separate, 16, 32, 0, 2},
        {"8-bit RGB, deflated strips of 6 rows", 8, 3, PHOTOMETRIC_RGB, contig, 16, 16, 0, 6, COMPRESSION_ADOBE_DEFLATE},
        {"16-bit RGB, 16 x 16 tiles", 16, 3, PHOTOMETRIC_RGB, contig, 16, 16},
        {"16-bit RGB, separate planes, 64 x 16 tiles", 16, 3, PHOTOMETRIC_RGB, separate, 64, 16},
        {"8-bit RGB with alpha", 8, 3, PHOTOMETRIC_RGB, contig, 16, 16, 1},
        {"8-bit grey with alpha, separate planes", 8, 1, PHOTOMETRIC_MINISBLACK, separate, 16, 16, 1},
        {"8-bit palette of 16-bit entries, strips of 7 rows", 8, 1, PHOTOMETRIC_PALETTE, contig, 16, 16, 0, 7},
        {"8-bit RGB in one strip of 4.2 MB", 8, 3, PHOTOMETRIC_RGB, contig, 0, 0, 0, 1000, COMPRESSION_NONE, 1400, 1000},
        {"16-bit grey in one LZW strip of 4.2 MB", 16, 1, PHOTOMETRIC_MINISBLACK, contig, 0, 0, 0, 1450, COMPRESSION_LZW,
         1450, 1450},
    };
    for (const STiffLayout& l : layouts) {
        SCOPED_TRACE(l.what);
        const std::string tiles = dir.Path("tiles.tif").string(), strips = dir.Path("strips.tif").string();
        // A tile width of 0 makes WriteLayoutTiff lay the same picture out in strips. That file
        // exists for each layout, as libtiff's reference is taken from it, also for the comparison
        // with the tiles.
        STiffLayout asStrips = l;
        asStrips.tileWidth = asStrips.tileLength = 0;
        WriteLayoutTiff(strips, asStrips);
        const std::vector<unsigned char> reference = LibtiffRgba(strips, l.width, l.height);
        if (l.tileWidth) {
            STiffLayout asTiles = l;
            asTiles.rowsPerStrip = 0;
            WriteLayoutTiff(tiles, asTiles);
        }
        const bool grey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
        // The two paths are told apart by address further down. Layouts without a tile size skip
        // the first one; tiles.tif may then still hold the picture of an earlier layout.
        for (const std::string* file : {&tiles, &strips}) {
            if (file == &tiles && !l.tileWidth)
                continue;
            SCOPED_TRACE(*file);
            const std::wstring wide = Utf8ToWide(*file);
            SPictureSamples s;
            testing::internal::CaptureStderr();
            const EPictureRead read = ReadOwnPicture(wide.c_str(), &s, false);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            // The toolkit keeps the alpha of strips with extra samples: those stay its own.
            if (file == &strips && l.extra) {
                // The decision goes by strips and extra samples together: the same layout in tiles
                // is read by our reader and has to give libtiff's colours.
                EXPECT_EQ(read, EPictureRead::NotHandled);
                continue;
            }
            ASSERT_EQ(read, EPictureRead::Read);
            ASSERT_EQ(s.width, l.width);
            ASSERT_EQ(s.height, l.height);
            ASSERT_EQ(s.channels, grey ? 1 : 3);
            const SDispPicture picture = SamplesToPicture(s);
            // Compared inside ASSERT_TRUE so that a difference does not print megabytes of
            // samples; the trace names the layout and the file.
            ASSERT_TRUE(picture.rgb == reference);
            // 16-bit grey kept wide holds the file's samples, as the float plane takes them.
            if (grey && l.bits == 16) {
                // The same expectation holds for min-is-black and min-is-white: wide samples come
                // as stored, without being inverted, whereas the 8-bit samples above follow
                // libtiff's rendering.
                ASSERT_EQ(ReadOwnPicture(wide.c_str(), &s, true), EPictureRead::Read);
                std::vector<uint16_t> samples(size_t(l.width) * size_t(l.height));
                uint16_t* sample = samples.data();
                for (int y = 0; y < l.height; ++y)
                    for (int x = 0; x < l.width; ++x)
                        *sample++ = uint16_t(TiffSample(x, y, 0, 16));
                ASSERT_TRUE(s.words == samples);
                CFltImg img;
                ASSERT_TRUE(img.Open(wide.c_str()));
                EXPECT_EQ(img.Data()[l.width - 1], float(TiffSample(l.width - 1, 0, 0, 16)));   // in the partial tile
                EXPECT_EQ(img.Data()[size_t(l.width) * size_t(l.height) - 1],
                          float(TiffSample(l.width - 1, l.height - 1, 0, 16)));
                EXPECT_FALSE(img.HasTrueColor());
            }
        }
    }
}

// Covers three kinds of refusal: a block that lies outside the file, a file too short for its size
// and a limit set by the caller. The first is checked for tiles and for strips, as the message has
// to name the right place in each.
TEST_F(PictureFileTest, DamagedTiffIsRefusedWithItsReason)
{
    // The second tile's or strip's offset points beyond the file: the picture is refused, with
    // the place, whichever way it is opened (a TIFF name tries the 16-bit grey reader first).
    struct Case { const char* what; STiffLayout layout; uint32_t tag; const char* reason; };
    // The second tile of the first row starts at column 16 and the second strip of four rows at
    // row 4, which is where the expected places come from.
    const Case cases[] = {
        {"tiles", {"", 16, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 16, 16}, TIFFTAG_TILEOFFSETS,
         "[ReadTiff] The TIFF tile at 16, 0 cannot be read"},
        {"strips", {"", 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 0, 0, 0, 4}, TIFFTAG_STRIPOFFSETS,
         "[ReadTiff] The TIFF strip of row 4 cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path("t.tif").string();
        WriteLayoutTiff(path, c.layout);
        const std::string bytes = ReadBytes(dir.WPath("t.tif"));
        uint32_t directory = 0;
        // In a classic TIFF bytes 4 to 7 hold the offset of the first directory. The copy takes
        // them in the byte order of this machine, the one libtiff writes by default.
        std::memcpy(&directory, bytes.data() + 4, 4);
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint64_t* offsets = nullptr;
        ASSERT_EQ(TIFFGetField(tif, c.tag, &offsets), 1);
        // The array belongs to the open TIFF, so the value has to be copied out before TIFFClose.
        const uint32_t second = uint32_t(offsets[1]);
        TIFFClose(tif);
        std::string beyond = bytes;
        // The offset is found by its four bytes. The search starts at the directory, since the
        // same bytes might turn up by chance among the samples stored before it.
        const size_t at = beyond.find(std::string(reinterpret_cast<const char*>(&second), 4), directory);
        ASSERT_NE(at, std::string::npos);
        const uint32_t far = 0x7FFFFFF0u;
        beyond.replace(at, 4, reinterpret_cast<const char*>(&far), 4);
        WriteBytes(dir.WPath("beyond.tif"), beyond);
        SPictureSamples s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(dir.WPath("beyond.tif").c_str(), &s, true), EPictureRead::Failed);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        CFltImg img(1, 1, 2.0f);
        testing::internal::CaptureStderr();
        // Only the end of the message is compared here, as the name ends in .tif and the refusal
        // may come from the grey reader and not from ReadTiff.
        EXPECT_FALSE(img.Open(dir.WPath("beyond.tif").c_str()));
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
        EXPECT_EQ(img.Data()[0], 2.0f);
    }
    // An uncompressed file holding fewer samples than its size needs (only its first rows were
    // written) is refused before anything is allocated.
    TIFF* cut = TIFFOpen(dir.Path("cut.tif").string().c_str(), "w");
    ASSERT_NE(cut, nullptr);
    TIFFSetField(cut, TIFFTAG_IMAGEWIDTH, uint32_t(600));
    TIFFSetField(cut, TIFFTAG_IMAGELENGTH, uint32_t(400));
    TIFFSetField(cut, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(cut, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(cut, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(cut, TIFFTAG_ROWSPERSTRIP, uint32_t(4));
    const std::vector<unsigned char> row(600 * 3, 7);
    // Eight of 400 rows are written, which fills two of 100 strips: 14,400 bytes where the header
    // calls for 600 * 400 * 3 = 720,000.
    for (uint32_t y = 0; y < 8; ++y)
        ASSERT_GE(TIFFWriteScanline(cut, const_cast<unsigned char*>(row.data()), y, 0), 0);
    TIFFClose(cut);
    const std::string path = dir.Path("t.tif").string();
    SPictureSamples s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadOwnPicture(dir.WPath("cut.tif").c_str(), &s, false), EPictureRead::Failed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ReadTiff] The TIFF file is cut short"), std::string::npos);
    // A caller's own limit.
    testing::internal::CaptureStderr();
    // t.tif is still the undamaged file of the last case above, since the damage went into
    // beyond.tif. The refusal is therefore due to the limit of 100 pixels alone.
    EXPECT_EQ(ReadOwnPicture(dir.WPath("t.tif").c_str(), &s, true, 100), EPictureRead::Failed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The picture is too large"), std::string::npos);
}

// Headers of a few hundred bytes that promise gigabytes: each is refused with its reason before
// its memory is asked for (bench_Display's BM_CraftedPicturePeakMemory measures the memory),
// by the picture reader and by a window opening it under a picture's and a TIFF's name.
TEST_F(PictureFileTest, CraftedSizesAreRefusedBeforeTheirMemory)
{
    // A valid stream, so the refusal cannot come from a decoding error at the start: it simply
    // holds 64 bytes, far fewer than the sizes below need.
    const std::string tiny = Deflated(std::string(64, '\0'));
    const uint32_t big = 2147483646;   // 2^31 - 2
    SPlainBmp bmp;
    bmp.bits = 32;
    // Rows times columns times 4 bytes come to just under 2^64, more than a signed 64-bit number
    // holds. A size check that overflowed might take the 16 bytes of pixels for enough.
    bmp.width = int(big);
    bmp.height = int(big);
    bmp.pixels = std::string(16, '\0');
    std::string fields = MakeBmp(40, 32, 3, {0xFF0000, 0xFF00, 0xFF}, 1, 1, {0});
    // The width and height of a small valid file are overwritten with 2^31 - 2, little-endian. The
    // masks and the pixel offset stay right, so the size is the one thing wrong.
    for (int at : {18, 22})
        fields.replace(size_t(at), 4, std::string("\xFE\xFF\xFF\x7F", 4));
    struct Case { const char* what; std::string bytes; const char* reason; };
    // The cases fall on both sides of the budget. 20,000,000 pixels at 3 bytes of samples and 4 of
    // plane need 140 MB, which would be allowed, so the short stream has to be the reason.
    // 536,870,911 pixels need 3.7 GB and fail as too large, whatever the file holds.
    const Case cases[] = {
        {"one deflated strip of a row of 20,000,000 16-bit RGB pixels", SharedBlockTiff(20000000, 1, 16, 3, tiny, 1),
         "[ReadTiff] The TIFF strip of row 0 holds less data than its rows need"},
        {"the same of 100,000,000 8-bit grey", SharedBlockTiff(100000000, 1, 8, 1, tiny, 1),
         "[ReadTiff] The TIFF strip of row 0 holds less data than its rows need"},
        {"a tile one pixel wider than its picture of 2,097,151 x 16",
         SharedBlockTiff(2097151, 16, 16, 3, tiny, 1, 2097152),
         "[ReadTiff] The TIFF tile at 0, 0 holds less data than its pixels need"},
        {"one deflated strip of a row of 536,870,911 16-bit RGB pixels", SharedBlockTiff(536870911, 1, 16, 3, tiny, 1),
         "[ReadTiff] The picture is too large"},
        {"a tile one pixel wider than its picture of 33,554,431 x 16",
         SharedBlockTiff(33554431, 16, 16, 3, tiny, 1, 33554432), "[ReadTiff] The picture is too large"},
        {"2.13 gigapixels of 16-bit grey in strips of one stream", SharedBlockTiff(16777216, 127, 16, 1, tiny, 127),
         "The picture is too large"},
        {"16,777,216 x 36 of them", SharedBlockTiff(16777216, 36, 16, 1, tiny, 36), "The picture is too large"},
        {"a compression libtiff cannot decode", SharedBlockTiff(4, 4, 8, 1, tiny, 4, 0, 34712),
         "[ReadTiff] The TIFF compression cannot be decoded"},
        {"a BMP of 2^31 - 2 rows of as many 32-bit pixels", PlainBmpBytes(bmp), "[ReadPlainBmp] The BMP file is cut short"},
        {"the same with bit fields", fields, "[ReadBitFieldBmp] The BMP file is cut short"},
        {"P6 of 2^31 - 1 squared", "P6 2147483647 2147483647 255\n" + std::string(16, '\0'),
         "[ReadPnm] The PNM file is cut short"},
        {"the same of 16 bits", "P6 2147483647 2147483647 65535\n" + std::string(16, '\0'),
         "[ReadPnm] The PNM file is cut short"},
        {"P3 of 2^31 - 1 squared", "P3 2147483647 2147483647 255\n0 0 0\n", "[ReadPnm] The PNM file is cut short"},
    };
    // The largest default, whatever the machine: every case is refused before its memory.
    CReadBudgetScope budget(1536ull << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the point of the test: the file itself must stay tiny compared with what its
        // header asks for.
        ASSERT_LT(c.bytes.size(), 2000u);
        const std::wstring path = Write("crafted", c.bytes);
        SPictureSamples s;
        s.width = 99;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Failed);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(s.width, 99);
        // The same bytes under two names, because a TIFF name sends Open to another reader first.
        // Both ways must end with the same reason and leave the one-pixel picture in place.
        for (const char* name : {"crafted.png", "crafted.tif"}) {
            SCOPED_TRACE(name);
            CFltImg img(1, 1, 3.0f);
            testing::internal::CaptureStderr();
            EXPECT_FALSE(img.Open(Write(name, c.bytes).c_str()));
            said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            EXPECT_EQ(img.Width(), 1);
            EXPECT_EQ(img.Data()[0], 3.0f);
        }
    }
    EXPECT_TRUE(toolkit.files.empty());
}

// zstd (and any compression) may expand far beyond what the stored-bytes bound allows for it,
// so the picture with its buffers is held to the read budget and no row or tile buffer passes a
// fixed bound before anything is allocated: files of a few kilobytes that asked for gigabytes
// (one row of 400 million 16-bit RGB pixels, one 19200 x 19200 tile, zstd runs of zeros) are
// refused with their reason, by the reader and by a window under a picture's and a TIFF's name.
TEST_F(PictureFileTest, ZstdPicturesAndTheirBuffersAreHeldToTheBudget)
{
    // zstd is an optional part of libtiff, so a build without it skips the test and does not fail
    // it.
    if (!TIFFIsCODECConfigured(COMPRESSION_ZSTD))
        GTEST_SKIP() << "libtiff has no zstd";
    auto zstd = [](uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint32_t rowsPerStrip, std::string block,
                   uint32_t tile = 0) {
        SCraftedTiff t;
        t.width = w;
        t.height = h;
        t.bits = bits;
        t.samples = samples;
        t.photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
        t.compression = COMPRESSION_ZSTD;
        t.rowsPerStrip = rowsPerStrip;
        t.tileWidth = tile;
        t.tileLength = tile;
        t.blocks = {std::move(block)};
        // Both counts round up, so that a last partial strip or tile has its entry: 23000 rows in
        // strips of 91 give 253 pieces. Each of them points at the single block.
        const uint32_t pieces = tile ? ((w + tile - 1) / tile) * ((h + tile - 1) / tile) : (h + rowsPerStrip - 1) / rowsPerStrip;
        t.pieces.assign(pieces, 0);
        return CraftedTiffBytes(t);
    };
    struct Case { const char* what; std::string bytes; const char* reason; };
    // The row of 45,000,000 pixels would need 315 MB of samples and plane, within the budget; its
    // 270 MB row buffer is what gets it refused. The last two have small strips and fail by their
    // size: 16000 x 16000 at 3 + 4 bytes a pixel is 1.79 GB, and the budget is 1.61 GB.
    const Case cases[] = {
        {"a row of 400,000,000 16-bit RGB pixels in 73 KB", zstd(400000000, 1, 16, 3, 1, std::string(73300, '\0')),
         "[ReadTiff] The picture is too large"},
        {"a 19200 x 19200 tile of a 19200 x 9600 picture in 68 KB",
         zstd(19200, 9600, 16, 3, 1, std::string(67600, '\0'), 19200), "[ReadTiff] The TIFF tiles are too large"},
        {"a row of 45,000,000 16-bit RGB pixels of zstd zeros: a 270 MB row buffer",
         zstd(45000000, 1, 16, 3, 1, ZstdRunFrame(270000000ull, 0)), "[ReadTiff] The picture is too large"},
        {"23000 x 23000 16-bit grey zstd zeros in strips of 4 MB",
         zstd(23000, 23000, 16, 1, 91, ZstdRunFrame(23000ull * 2 * 91, 0)), "[ReadTiff] The picture is too large"},
        {"16000 x 16000 8-bit RGB of them", zstd(16000, 16000, 8, 3, 87, ZstdRunFrame(16000ull * 3 * 87, 0)),
         "[ReadTiff] The picture is too large"},
    };
    CReadBudgetScope largest(1536ull << 20);   // the largest default, whatever the machine
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.bytes.size(), 80000u);
        const std::wstring path = Write("crafted", c.bytes);
        // Wide samples take more memory than narrow ones, so the check has to hold in either mode.
        for (bool wide : {false, true}) {
            SPictureSamples s;
            s.width = 99;
            testing::internal::CaptureStderr();
            EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, wide), EPictureRead::Failed);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            EXPECT_EQ(s.width, 99);
        }
        for (const char* name : {"crafted.png", "crafted.tif"}) {
            SCOPED_TRACE(name);
            CFltImg img(1, 1, 3.0f);
            testing::internal::CaptureStderr();
            EXPECT_FALSE(img.Open(Write(name, c.bytes).c_str()));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            EXPECT_EQ(img.Width(), 1);
            EXPECT_EQ(img.Data()[0], 3.0f);
        }
    }

    // An ordinary zstd picture reads right, each strip its own value, as samples and as numbers;
    // with a budget below its samples and plane it is refused before them.
    const uint32_t w = 1200, h = 800, rows = 50;
    SCraftedTiff t;
    t.width = w;
    t.height = h;
    t.bits = 16;
    t.compression = COMPRESSION_ZSTD;
    t.rowsPerStrip = rows;
    // Here each of the 16 strips has a block of its own, filled with one byte value from 1 to 136.
    // A strip decoded from the wrong place would show the value of another one.
    for (uint32_t strip = 0; strip < h / rows; ++strip) {
        t.blocks.push_back(ZstdRunFrame(uint64_t(w) * rows * 2, (unsigned char)(strip * 9 + 1)));
        t.pieces.push_back(int(strip));
    }
    const std::wstring ordinary = Write("ordinary.tif", CraftedTiffBytes(t));
    SPictureSamples s;
    ASSERT_EQ(ReadOwnPicture(ordinary.c_str(), &s, true), EPictureRead::Read);
    ASSERT_EQ(s.words.size(), size_t(w) * h);
    for (uint32_t y = 0; y < h; y += 7) {
        // A sample is made of two equal bytes, so its value is that byte times 257 in either byte
        // order. Row 120 lies in strip 2, whose byte is 19, and reads 4883.
        const uint16_t v = uint16_t((y / rows * 9 + 1) * 257);
        // Steps of 7 rows meet each strip of 50 rows several times, and the column moves along by
        // 13 a row, so the check reaches across the picture without comparing all 960,000 samples.
        ASSERT_EQ(s.words[size_t(y) * w + (y * 13) % w], v) << y;
    }
    CFltImg img;
    ASSERT_TRUE(img.Open(ordinary.c_str()));
    EXPECT_EQ(img.Data()[size_t(h - 1) * w + 5], float((15 * 9 + 1) * 257));
    {
        // Wide samples and the plane pass it; samples of a byte, or the plane alone, do not.
        CReadBudgetScope budget(PictureOpenBytes(w, h, 2) - 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(ordinary.c_str(), &s, true), EPictureRead::Failed);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("[ReadTiff] The picture is too large"), std::string::npos) << said;
        EXPECT_EQ(ReadOwnPicture(ordinary.c_str(), &s, false), EPictureRead::Read);
        CFltImg numbers;
        EXPECT_TRUE(numbers.Open(ordinary.c_str()));
    }
    {
        // One byte less than the 3,840,000 bytes of the plane alone, so not even the window's own
        // way of reading fits.
        CReadBudgetScope budget(PictureOpenBytes(w, h, 0) - 1);
        CFltImg small(1, 1, 3.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(small.Open(ordinary.c_str()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("[ReadTiff] The picture is too large"), std::string::npos) << said;
        EXPECT_EQ(small.Width(), 1);
    }
    EXPECT_TRUE(toolkit.files.empty());
}

// The uncompressed readers hold their samples with the window's plane to the same budget: a
// picture just beyond it is refused with the reason, and reads at the default.
TEST_F(PictureFileTest, PnmAndBmpSamplesAndThePlaneAreHeldToTheBudget)
{
    const int w = 600, h = 400;
    struct Case { const char* what; std::string bytes; long long sampleBytes; const char* reason; };
    // sampleBytes is what one pixel takes once read, which differs from what it takes in the file
    // only where samples are narrowed. The 16-bit file counts 2, since the reads below ask for
    // wide.
    const Case cases[] = {
        {"8-bit PGM", "P5 600 400 255\n" + std::string(size_t(w) * h, '\x07'), 1, "[ReadPnm] The picture is too large"},
        {"16-bit PGM kept wide", "P5 600 400 65535\n" + std::string(size_t(w) * h * 2, '\x07'), 2,
         "[ReadPnm] The picture is too large"},
        {"8-bit PPM", "P6 600 400 255\n" + std::string(size_t(w) * h * 3, '\x07'), 3, "[ReadPnm] The picture is too large"},
        {"24-bit BMP", PlainBmpBytes(PlainBmpOf(40, 24, w, h, {}, BmpValues(w, h, 1u << 24))), 3,
         "[ReadPlainBmp] The picture is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("budget", c.bytes);
        SPictureSamples s;
        {
            // The budget is met exactly or missed by one byte: the 24-bit BMP needs 240,000 * (3 +
            // 4) = 1,680,000 bytes, fails with 1,679,999 and reads with 1,680,000. Were a reader
            // to count further buffers, the second read would fail.
            CReadBudgetScope budget(PictureOpenBytes(w, h, c.sampleBytes) - 1);
            testing::internal::CaptureStderr();
            EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Failed);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
        {
            CReadBudgetScope budget(PictureOpenBytes(w, h, c.sampleBytes));
            ASSERT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Read);
            EXPECT_EQ(s.width, w);
            EXPECT_EQ(s.height, h);
        }
    }
}

// What the file holds is what it may ask memory for: rows and tiles larger than the readers take
// unchecked read right from deflated data, also where every strip points at one stream.
TEST_F(PictureFileTest, LargeRowsAndTilesOfDeflatedDataReadRight)
{
    const uint32_t w = 1500000;   // rows of 4.5 MB
    std::string row(size_t(w) * 3, '\0');
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = char((i * 7) % 251);
    SPictureSamples s;
    // Two strips of one row point at the one stream, so the picture must be the same row twice.
    ASSERT_EQ(ReadOwnPicture(Write("rows.tif", SharedBlockTiff(w, 2, 8, 3, Deflated(row), 2)).c_str(), &s, false),
              EPictureRead::Read);
    ASSERT_EQ(s.bytes.size(), 2 * row.size());
    EXPECT_TRUE(std::string(s.bytes.begin(), s.bytes.end()) == row + row);

    // One 16-bit grey tile of 4.7 MB reaching beyond its picture, into a window as numbers.
    const uint32_t side = 1536, pw = side - 6;
    std::string tile(size_t(side) * side * 2, '\0');
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const uint16_t v = uint16_t(x * 3 + y * 5);
            std::memcpy(&tile[(size_t(y) * side + x) * 2], &v, 2);
        }
    CFltImg img;
    ASSERT_TRUE(img.Open(Write("tile.tif", SharedBlockTiff(pw, side, 16, 1, Deflated(tile), 1, side)).c_str()));
    ASSERT_EQ(img.Width(), int(pw));
    ASSERT_EQ(img.Height(), int(side));
    EXPECT_EQ(img.Data()[pw - 1], float((pw - 1) * 3));
    // The plane's rows are pw long and not side. A copy that kept the tile's row length would
    // agree in the first row and be 6 pixels further off with each row after it, so the last row
    // is the one to check: 21 + 7675 = 7696.
    EXPECT_EQ(img.Data()[size_t(side - 1) * pw + 7], float(uint16_t(7 * 3 + (side - 1) * 5)));
}

// A window opens the pictures of these readers as it opens the toolkit's: 16-bit grey as
// numbers with the display settings kept, 8-bit grey as levels, colour as true colour; named
// by any extension, as the toolkit finds its formats by their contents.
TEST_F(PictureFileTest, WindowsOpenThemWithoutTheToolkit)
{
    const std::wstring pgm16 = Write("depth.pgm", "P5\n3 1\n65535\n" + Be16({0, 40000, 65535}));
    CFltImg img(2, 2, 1.0f);
    // Set before Open so that the test can tell whether opening a 16-bit picture resets the
    // display mode, as the user may be comparing several pictures at fixed limits.
    img.SetDisplayMode(CFltImg::FixedLimits);
    img.SetDisplayLimit(-5, 70000);
    ASSERT_TRUE(img.Open(pgm16.c_str()));
    ASSERT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Data()[1], 40000.0f);
    EXPECT_EQ(img.GetDisplayMode(), CFltImg::FixedLimits);
    EXPECT_EQ(img.GetColorTable(), 0);
    EXPECT_FALSE(img.HasTrueColor());

    // The name gives no hint of PNM, and the colour picture below is even called .png, so both
    // must be recognised by their contents.
    const std::wstring pgm8 = Write("levels.data", "P2\n2 1\n255\n7 200\n");
    ASSERT_TRUE(img.Open(pgm8.c_str()));
    EXPECT_EQ(img.Data()[1], 200.0f);
    EXPECT_FALSE(img.HasTrueColor());

    const std::wstring ppm = Write("colour.png", "P6\n1 1\n255\n\x0A\x14\x1E");
    ASSERT_TRUE(img.Open(ppm.c_str()));
    EXPECT_TRUE(img.HasTrueColor());
    EXPECT_EQ(img.Data()[0], Luminance(10, 20, 30));
    EXPECT_EQ(img.GetColorTable(), CFltImg::kTrueColor);

    const std::wstring pbm = Write("mask.pbm", "P1\n2 1\n01\n");
    ASSERT_TRUE(img.Open(pbm.c_str()));
    // The digit 0 of a PBM is white and opens as level 255, the digit 1 as 0.
    EXPECT_EQ(img.Data()[0], 255.0f);
    EXPECT_EQ(img.Data()[1], 0.0f);
    EXPECT_TRUE(toolkit.files.empty());
}

// A window opens a picture beyond the texture limit: a grey PNG of 8193 x 8192 pixels.
TEST_F(PictureFileTest, PicturesBeyondTheTextureLimitOpenInAWindow)
{
    const int w = 8193, h = 8192;
    // Checks the assumption of the test: were the texture limit raised above these 67,117,056
    // pixels, the test would no longer show what it is meant to.
    ASSERT_GT((long long)w * h, kMaxPicturePixels);
    std::vector<unsigned char> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        row[size_t(x)] = (unsigned char)(x % 251);
    const std::wstring path = dir.WPath("large.png");
    // The writer asks for each row through the callback and gets the same buffer each time, so the
    // picture of 67 MB never has to exist in memory here.
    ASSERT_TRUE(WritePng(path.c_str(), w, h, 1, [&row](int) { return row.data(); }));
    CFltImg img;
    ASSERT_TRUE(img.Open(path.c_str()));
    ASSERT_EQ(img.Width(), w);
    ASSERT_EQ(img.Height(), h);
    // The very last pixel, 160 by the pattern. The index is computed in size_t, and it is reached
    // correctly only if no row before it was lost or shortened.
    EXPECT_EQ(img.Data()[size_t(h - 1) * w + 8192], float(8192 % 251));
}

// A plain TEST, since these are calculations that need neither files nor a toolkit.
TEST(PictureFitsMemory, HoldsWhatTheMemoryAndTheToolkitHold)
{
    CReadBudgetScope largest(1536ull << 20);   // the largest default, whatever the machine
    // At 1 byte of samples and 4 of plane, 256,000,000 pixels need 1.28 GB, which fits the 1.61 GB
    // of the budget.
    EXPECT_TRUE(PictureFitsMemory(16000, 16000));   // beyond the texture limit
    EXPECT_GT(16000LL * 16000, kMaxPicturePixels);
    EXPECT_FALSE(PictureFitsMemory(0, 5));
    EXPECT_FALSE(PictureFitsMemory(5, -1));
    EXPECT_FALSE(PictureFitsMemory(100000, 100000));
    // The side alone is beyond 32 bits, so the sizes have to be taken as 64-bit numbers and not
    // cut down on the way.
    EXPECT_FALSE(PictureFitsMemory(1LL << 40, 1));
    EXPECT_TRUE(PictureFitsMemory(3, 2, 6));
    EXPECT_FALSE(PictureFitsMemory(3, 2, 5));
    // One pixel more than the physical memory holds at kOpenBytesPerPixel, so it is refused on a
    // machine of any size, even where the read budget would be the looser bound.
    const long long pixels = static_cast<long long>(PhysicalMemoryBytes() / uint64_t(kOpenBytesPerPixel)) + 1;
    EXPECT_FALSE(PictureFitsMemory(pixels, 1));

    // The samples, four bytes a pixel of plane and the buffers, saturated; at least a byte of
    // samples a pixel must fit the read budget.
    EXPECT_EQ(PictureOpenBytes(4000, 3000, 3, 77), 4000ull * 3000 * 7 + 77);
    // A product of 2^80 does not fit 64 bits. Giving the largest number and not a wrapped one
    // makes a later comparison with the budget refuse the picture; a negative side gets the same
    // answer.
    EXPECT_EQ(PictureOpenBytes(1LL << 40, 1LL << 40, 3), UINT64_MAX);
    EXPECT_EQ(PictureOpenBytes(-1, 5, 1), UINT64_MAX);
    // The budget is 16,000,000 * 5 = 80,000,000 bytes and may be used up to the last one. One more
    // row needs 20,000 bytes more and is refused, and so is a single byte of buffers, the fourth
    // argument below.
    CReadBudgetScope budget(PictureOpenBytes(4000, 4000, 1));
    EXPECT_TRUE(PictureFitsMemory(4000, 4000));
    EXPECT_FALSE(PictureFitsMemory(4000, 4001));
    EXPECT_TRUE(PictureFitsBudget(4000, 4000, 1));
    EXPECT_FALSE(PictureFitsBudget(4000, 4000, 1, 1));
}
