#include "Display/FltImg.h"
#include "Display/PngFile.h"
#include "DisplayTestSupport.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/TempFiles.h"
#include "CraftedFiles.h"
#include "PngTestFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Test;

namespace {

// A chunk with its length and checksum, as a file holds it.
std::string PngChunk(const char* type, const std::string& data)
{
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const std::string body = std::string(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
}

// The signature and a header of the size (grey, 8 bits), without any pixel data yet.
std::string PngHead(uint32_t w, uint32_t h)
{
    const std::string header{char(w >> 24), char(w >> 16), char(w >> 8), char(w),
                             char(h >> 24), char(h >> 16), char(h >> 8), char(h), 8, 0, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header);
}

// What a whole grey file written byte by byte holds wrong, each a fault libpng refuses.
enum class EPngFault { None, WrongAdler, TextBetweenData, UnknownFilter, SecondHeader };

// A whole w x h grey file whose rows (filter byte 0, then the row) are deflated as one stream,
// with the fault: the stream's closing checksum over the inflated bytes off by one (every
// chunk's own checksum right), a text chunk between two data chunks, a row's filter byte 5, or
// a second header before the data.
std::string PngGreyFile(uint32_t w, uint32_t h, EPngFault fault)
{
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw += fault == EPngFault::UnknownFilter && y == h / 2 ? '\5' : '\0';
        for (uint32_t x = 0; x < w; ++x)
            raw += char((x * 7 + y * 13) & 0xff);
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string stream(size, '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    stream.resize(size);
    if (fault == EPngFault::WrongAdler)
        stream.back() = char(stream.back() ^ 1);
    std::string file = PngHead(w, h);
    if (fault == EPngFault::SecondHeader)
        file += PngHead(w, h).substr(8);
    if (fault == EPngFault::TextBetweenData)
        file += PngChunk("IDAT", stream.substr(0, size / 2)) + PngChunk("tEXt", std::string("Comment\0a", 9)) +
                PngChunk("IDAT", stream.substr(size / 2));
    else
        file += PngChunk("IDAT", stream);
    return file + PngChunk("IEND", "");
}

// libpng's own decoding of a file as grey or as red, green and blue; empty when it fails.
std::vector<unsigned char> PngDecodedByLibpng(const std::string& path, bool colour)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    std::vector<unsigned char> samples(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr))
        return {};
    return samples;
}

// The chunks of a file after its signature, as type and data.
std::vector<std::pair<std::string, std::string>> PngChunksOf(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        const auto byte = [&](size_t k) { return uint32_t(static_cast<unsigned char>(file[at + k])); };
        const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        chunks.emplace_back(file.substr(at + 4, 4), file.substr(at + 8, length));
        at += 12 + length;
    }
    return chunks;
}

}  // namespace

// Damaged files fail with one line naming the file and the reason, before any pixel memory is
// taken for a size the file cannot hold; the image keeps what it held.
TEST(PngFile, DamagedFilesFailWithAClearMessage)
{
    EnsureColorTables();
    TempFolder dir("wexlo_png");
    ASSERT_TRUE(dir.Ok());
    const std::wstring good = dir.WPath("good.png");
    std::vector<unsigned char> grey(64 * 48);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>(i * 37 / 11);
    ASSERT_TRUE(WritePng(good.c_str(), 64, 48, 1, [&grey](int y) { return grey.data() + size_t(y) * 64; }));
    const std::string bytes = ReadBytes(good);
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x40;  // inside the pixel data: its checksum no longer matches
    struct Case { const char* name; std::string file; const char* reason; };
    const Case cases[] = {
        {"cut in the pixel data", bytes.substr(0, bytes.size() / 2), "Damaged PNG file"},
        {"cut after the signature", bytes.substr(0, 12), "Damaged PNG file"},
        {"a changed pixel byte", flipped, "Damaged PNG file"},
        {"a header of 100000 x 100000", PngHead(100000, 100000) + PngChunk("IDAT", "xx"), "too large"},
        {"a header of 8000 x 8000 and two data bytes", PngHead(8000, 8000) + PngChunk("IDAT", "xx"),
         "File length error"},
        {"a header of 64 x 48 and no data", PngHead(64, 48) + PngChunk("IEND", ""), "Damaged PNG file"},
        {"a wrong checksum of the inflated pixel data", PngGreyFile(64, 48, EPngFault::WrongAdler), "Damaged PNG file"},
        {"a text chunk between the pixel data", PngGreyFile(64, 48, EPngFault::TextBetweenData), "Damaged PNG file"},
        {"a row of filter 5", PngGreyFile(64, 48, EPngFault::UnknownFilter), "Damaged PNG file"},
        {"a second header", PngGreyFile(64, 48, EPngFault::SecondHeader), "Damaged PNG file"},
    };
    // The file made wrong below reads without its fault.
    const std::wstring sound = dir.WPath("sound.png");
    WriteBytes(sound, PngGreyFile(64, 48, EPngFault::None));
    SPngPixels soundPixels;
    ASSERT_EQ(ReadPng(sound.c_str(), &soundPixels), EPngRead::Read);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = dir.WPath("damaged.png");
        WriteBytes(path, c.file);
        SPngPixels pixels;
        pixels.width = 7;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadPng(path.c_str(), &pixels), EPngRead::Failed);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("[ReadPng] "), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("damaged.png"), std::string::npos) << message;
        EXPECT_EQ(pixels.width, 7);
        EXPECT_TRUE(pixels.samples.empty());

        CFltImg image(3, 2, 5.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.Open(path.c_str()));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(image.Width(), 3);
        EXPECT_EQ(image.Data()[0], 5.0f);
    }
}

// Grey and colour files of 8 bits, not interlaced and without transparency, are decoded by the
// reader itself: every row filter, rows of one pixel or one byte, the pixel data cut into many
// chunks with a text chunk and a suggested palette before them. It gives libpng's samples.
// What a PNG's samples take once expanded (palettes and low depths to a byte a sample), with the
// window's float plane and the decode rows, is held to the read budget before anything is
// allocated: a 65 KB 1-bit palette file of 65536 x 8191, and files of zeros that passed the
// stored-bytes bound. Below the budget the same kinds read right.
TEST(PngFile, ExpandedSamplesAndThePlaneAreHeldToTheBudget)
{
    TempFolder dir("wexlo_png");
    ASSERT_TRUE(dir.Ok());
    struct Case {
        const char* what;
        uint32_t w, h;
        int bitDepth, colourType;
        uint64_t budget;   // 0: the default
    };
    const Case cases[] = {
        {"1-bit palette of 65536 x 8191 in 65 KB", 65536, 8191, 1, 3, 0},
        {"8-bit grey of 2000 x 2000 zeros, under a budget of 16 MiB", 2000, 2000, 8, 0, 16u << 20},
        {"8-bit RGB of 1600 x 1600 zeros, under it", 1600, 1600, 8, 2, 16u << 20},
        {"1-bit palette of 2048 x 2048, under it", 2048, 2048, 1, 3, 16u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = CraftedPngBytes(c.w, c.h, c.bitDepth, c.colourType);
        ASSERT_LT(bytes.size(), 70000u);
        const std::wstring path = dir.WPath("large.png");
        WriteBytes(path, bytes);
        {
            CReadBudgetScope budget(c.budget);
            SPngPixels pixels;
            pixels.width = 7;
            CFltImg image(3, 2, 5.0f);
            testing::internal::CaptureStderr();
            EXPECT_EQ(ReadPng(path.c_str(), &pixels), EPngRead::Failed);
            EXPECT_FALSE(image.Open(path.c_str()));
            const std::string message = testing::internal::GetCapturedStderr();
            EXPECT_NE(message.find("[ReadPng] The picture is too large"), std::string::npos) << message;
            EXPECT_EQ(pixels.width, 7);
            EXPECT_EQ(image.Width(), 3);
        }
        if (c.budget == 0)
            continue;
        // At the default budget: zeros, or the palette's first colour, everywhere.
        SPngPixels pixels;
        ASSERT_EQ(ReadPng(path.c_str(), &pixels), EPngRead::Read);
        ASSERT_EQ(pixels.samples.size(), size_t(c.w) * c.h * (c.colourType == 0 ? 1 : 3));
        const unsigned char first = c.colourType == 3 ? 0x10 : 0;
        EXPECT_EQ(pixels.samples[0], first);
        EXPECT_EQ(std::count(pixels.samples.begin(), pixels.samples.end(), first),
                  std::ptrdiff_t(pixels.samples.size() / (c.colourType == 3 ? 3 : 1)));
        CFltImg image;
        ASSERT_TRUE(image.Open(path.c_str()));
        EXPECT_EQ(image.Width(), int(c.w));
    }
}

TEST(PngFile, PlainFilesGiveTheSamplesLibpngGives)
{
    TempFolder dir("wexlo_png");
    ASSERT_TRUE(dir.Ok());
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                           PNG_ALL_FILTERS};
    struct Size { int w, h; };
    // The last of more rows than one inflating window (256 KB) holds.
    const Size sizes[] = {{1, 1}, {1, 9}, {3, 7}, {67, 130}, {401, 700}};
    unsigned seed = 3;
    for (const bool colour : {false, true})
        for (const int filter : filters)
            for (const Size size : sizes)
                for (const bool rechunked : {false, true}) {
                    SCOPED_TRACE(testing::Message() << (colour ? "colour" : "grey") << " filters " << filter << " "
                                                    << size.w << " x " << size.h << (rechunked ? " rechunked" : ""));
                    const int colourType = colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
                    const SPngLayoutCase layout{"plain", colourType, 8, false, 0};
                    const std::string written = dir.Path("written.png").string();
                    ASSERT_TRUE(WriteTestPng(written, size.w, size.h, layout, ++seed, filter));
                    std::string path = written;
                    if (rechunked) {
                        // Text and (for colour) a palette first, then the pixel data 50 bytes a chunk.
                        std::string file = ReadBytes(Utf8ToWide(written)), data, rebuilt = file.substr(0, 8);
                        for (const auto& [type, body] : PngChunksOf(file)) {
                            if (type == "IDAT") {
                                data += body;
                                continue;
                            }
                            if (type == "IEND") {
                                for (size_t at = 0; at < data.size(); at += 50)
                                    rebuilt += PngChunk("IDAT", data.substr(at, 50));
                            }
                            rebuilt += PngChunk(type.c_str(), body);
                            if (type == "IHDR") {
                                rebuilt += PngChunk("tEXt", std::string("Title\0plain", 11));
                                if (colour)
                                    rebuilt += PngChunk("PLTE", std::string(6, '\x40'));
                            }
                        }
                        path = dir.Path("rechunked.png").string();
                        WriteBytes(Utf8ToWide(path), rebuilt);
                    }
                    const std::vector<unsigned char> expected = PngDecodedByLibpng(path, colour);
                    ASSERT_EQ(expected.size(), size_t(size.w) * size.h * (colour ? 3 : 1));
                    SPngPixels pixels;
                    ASSERT_EQ(ReadPng(Utf8ToWide(path).c_str(), &pixels), EPngRead::Read);
                    EXPECT_EQ(pixels.width, size.w);
                    EXPECT_EQ(pixels.height, size.h);
                    EXPECT_EQ(pixels.channels, colour ? 3 : 1);
                    EXPECT_EQ(pixels.samples, expected);
                }
}

// What the reader takes itself and what it leaves to the toolkit: transparency and files that
// are no PNG, whatever their name says.
TEST(PngFile, ReadsLayoutsWithoutTransparencyAndLeavesTheRest)
{
    TempFolder dir("wexlo_png");
    ASSERT_TRUE(dir.Ok());
    struct Case { SPngLayoutCase layout; EPngRead read; int channels; };
    const Case cases[] = {
        {{"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, 0}, EPngRead::Read, 1},
        {{"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, 0}, EPngRead::Read, 1},
        {{"grey 16 interlaced", PNG_COLOR_TYPE_GRAY, 16, true, 0}, EPngRead::Read, 1},
        {{"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, 0}, EPngRead::Read, 3},
        {{"colour 16", PNG_COLOR_TYPE_RGB, 16, false, 0}, EPngRead::Read, 3},
        {{"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0}, EPngRead::NotHandled, 0},
        {{"colour and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 0}, EPngRead::NotHandled, 0},
        {{"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, 3}, EPngRead::NotHandled, 0},
        {{"grey with a transparent value", PNG_COLOR_TYPE_GRAY, 8, false, 1}, EPngRead::NotHandled, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        const std::string path = dir.Path("layout.png").string();
        ASSERT_TRUE(WriteTestPng(path, 21, 13, c.layout, 3));
        SPngPixels pixels;
        ASSERT_EQ(ReadPng(Utf8ToWide(path).c_str(), &pixels), c.read);
        if (c.read == EPngRead::Read) {
            EXPECT_EQ(pixels.width, 21);
            EXPECT_EQ(pixels.height, 13);
            EXPECT_EQ(pixels.channels, c.channels);
            EXPECT_EQ(pixels.samples.size(), size_t(21 * 13 * c.channels));
        }
    }
    const std::wstring jpeg = dir.WPath("named.png");
    WriteBytes(jpeg, std::string("\xff\xd8\xff\xe0", 4) + std::string(100, 'x'));
    SPngPixels pixels;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadPng(jpeg.c_str(), &pixels), EPngRead::NotHandled);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A grey file opens as the values its picture in red, green and blue gives (the luminance of
// equal channels: the bytes themselves), and writes back as the same bytes.
TEST(PngFile, GreyFilesOpenAsTheirLuminanceAndWriteBack)
{
    EnsureColorTables();
    TempFolder dir("wexlo_png");
    ASSERT_TRUE(dir.Ok());
    std::vector<unsigned char> grey(256 * 3);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>(i % 256 ^ i / 256);
    const std::wstring path = dir.WPath("levels.png");
    ASSERT_TRUE(WritePng(path.c_str(), 256, 3, 1, [&grey](int y) { return grey.data() + size_t(y) * 256; }));
    CFltImg image;
    ASSERT_TRUE(image.Open(path.c_str()));
    ASSERT_EQ(image.Width(), 256);
    ASSERT_EQ(image.Height(), 3);
    for (size_t i = 0; i < grey.size(); ++i)
        ASSERT_EQ(image.Data()[i], float(grey[i])) << i;
    // Written without any toolkit, grey, as the same bytes.
    const std::wstring copy = dir.WPath("copy.png");
    ASSERT_TRUE(image.Save(copy.c_str()));
    SPngPixels back;
    ASSERT_EQ(ReadPng(copy.c_str(), &back), EPngRead::Read);
    EXPECT_EQ(back.channels, 1);
    EXPECT_EQ(back.samples, grey);
    EXPECT_EQ(image.GetColorTable(), 0);
    // The display picture is mapped from the plane when asked for, with the file's bytes.
    float v = 0;
    unsigned char r = 0, g = 0, b = 0;
    ASSERT_NE(image.GetwxImage(), nullptr);
    ASSERT_TRUE(image.GetPixelInfo(5, 1, &v, &r, &g, &b));
    EXPECT_EQ(int(r), int(grey[256 + 5]));
    EXPECT_EQ(int(b), int(grey[256 + 5]));
}
