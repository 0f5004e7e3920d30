// AVI video: the writer's exact layout, its refusals and size limit, the reader over our files and
// over videos ffmpeg makes, and the compressed copy. The checks through ffmpeg and ffprobe skip
// where those programs are missing.
#include "Display/AviFile.h"
#include "DisplayTestSupport.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/md5.h>
}

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace QOR;
using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {

// True only when both programs start and exit with status 0: the && gives the shell's result the
// failure of either one. Their version text is thrown away so that it does not mix with the test
// output.
bool AviHaveFfmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
}

// Standard output of a shell command.
std::string AviRunText(const std::string& command)
{
    // The result stays empty when the pipe cannot be opened, and the command's exit status is
    // dropped, so a failed command shows up as text the caller looks for and does not find.
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        size_t n = 0;
        // Only the n bytes just read are appended, since the last block is usually shorter than
        // the buffer; a count of 0 ends the loop.
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}

// Four bytes at position at, lowest first, as RIFF stores its numbers: 40 4 0 0 (decimal) gives 40
// + 4 * 256 = 1064. The caller must make sure that at + 3 lies inside b.
uint32_t AviLe32(const std::string& b, size_t at)
{
    // The step through uint8_t keeps a byte above 127 from being sign-extended and setting all the
    // higher bits of the result.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// Position of the first chunk id after from; npos when absent.
size_t AviFind(const std::string& b, const char* id, size_t from = 0)
{
    // Exactly four characters are compared. A match at from itself counts, so a search for the
    // next chunk of the same id has to start past the current one.
    return b.find(std::string(id, 4), from);
}

// The sum as 32 lower-case hexadecimal digits, the form ffmpeg's framemd5 prints, so that it can
// be searched for in that output.
std::string AviMd5(const unsigned char* data, size_t n)
{
    uint8_t sum[16];
    av_md5_sum(sum, data, static_cast<int>(n));
    // 32 digits and a closing null. Each snprintf writes two digits and a null, which the next one
    // overwrites; the last null lands in text[32].
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", sum[i]);
    return std::string(text, 32);
}

// A w x h float ramp frame with an offset.
std::vector<float> AviRamp(int w, int h, float offset)
{
    // The values run 0 to 250 and start again: a 16 x 16 frame holds 0 to 250 and then 0 to 4,
    // each plus offset.
    std::vector<float> v(size_t(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = float(i % 251) + offset;
    return v;
}

}  // namespace

// Scale over rate is the length of a frame in seconds, in whole numbers: 29.97 frames a second
// become 1/30, while 0.3 frames a second, 3.33 seconds each, become 3/1. Rows are padded to a
// multiple of four bytes.
TEST(AviFile, ScaleRateAndStride)
{
    struct Case { double fps; int scale, rate; };
    const Case cases[] = {{10, 1, 10}, {0.2, 5, 1}, {29.97, 1, 30}, {0.3, 3, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        int scale = 0, rate = 0;
        AviScaleRate(c.fps, &scale, &rate);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(rate, c.rate);
    }
    // 101 pixels of 3 bytes are 303 bytes, padded to 304; 101 single bytes become 104; 3 pixels of
    // 2 bytes are 6 bytes, padded to 8.
    EXPECT_EQ(AviStride(101, 24), 304);
    EXPECT_EQ(AviStride(101, 8), 104);
    EXPECT_EQ(AviStride(3, 16), 8);
}

// Each case spoils one parameter and keeps the others valid, so a failure points at the check
// concerned: colour table, bit depth, frame rate, width or height.
TEST(AviFile, CreateRefusesBadParameters)
{
    QOR::Test::EnsureColorTables();
    TempFolder dir;
    struct Case { int w, h, bits, table; double fps; };
    const Case cases[] = {{4, 4, 8, 14, 10}, {4, 4, 8, -1, 10}, {4, 4, 12, 0, 10}, {4, 4, 24, 0, 0},
                          {4, 4, 24, 0, -1}, {0, 4, 24, 0, 10}, {4, -1, 8, 0, 10}};
    for (const Case& c : cases) {
        CGenAVI avi;
        EXPECT_FALSE(avi.Create(dir.WPath("x.avi").c_str(), c.w, c.h, c.bits, c.table, c.fps)) << c.bits << " " << c.table;
    }
    // The refusal has to come before the file is opened for writing, or an empty x.avi would be
    // left in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x.avi")));
    CGenAVI avi;
    // The cast selects the overload for 24-bit frames; a bare nullptr does not name a pixel type.
    EXPECT_FALSE(avi.AddImage(static_cast<const unsigned char*>(nullptr)));  // nothing created
}

// Checks the bytes of an 8-bit video by their offsets in the AVI structure, without the reader, so
// that an error shared by writer and reader cannot hide. In each lookup, + 8 steps over a chunk's
// id and its size field.
TEST(AviFile, EightBitLayoutPaletteAndScaling)
{
    QOR::Test::EnsureColorTables();
    TempFolder dir;
    const std::wstring path = dir.WPath("p.avi");
    const int w = 3, h = 2;
    {
        // The block ends the writer's life before the file is read back; Close comes first so that
        // its result can be checked.
        CGenAVI avi;
        ASSERT_TRUE(avi.Create(path.c_str(), w, h, 8, 3, 0.2));
        // The range 0 to 50 is stretched to 0 to 255, a factor of 5.1, so 10 becomes 51 and 50
        // becomes 255.
        const float first[6] = {0, 10, 20, 30, 40, 50};
        EXPECT_TRUE(avi.AddImage(first, 0, 50));
        const float flat[6] = {7, 7, 7, 7, 7, 7};
        EXPECT_TRUE(avi.AddImage(flat, 7, 7));   // low = high: widened, every value becomes 0
        const unsigned char rgb[18] = {};
        // A refused frame must leave no trace: the frame counts read below are 2, not 3.
        EXPECT_FALSE(avi.AddImage(rgb));  // 24-bit frames only for 24-bit videos
        EXPECT_TRUE(avi.Close());
    }
    const std::string b = ReadBytes(path);
    // Stops here if the file is too short to hold the header and its palette, before bytes are
    // read at fixed offsets.
    ASSERT_GT(b.size(), 1200u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own id and size field, 8 bytes together.
    EXPECT_EQ(AviLe32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 4), "AVI ");
    const size_t avih = AviFind(b, "avih");
    EXPECT_EQ(AviLe32(b, avih + 8 + 16), 2u);  // total frames
    const size_t strh = AviFind(b, "strh");
    EXPECT_EQ(b.substr(strh + 8, 4), "vids");
    // The rate of 0.2 frames a second is stored as one frame in 5 seconds.
    EXPECT_EQ(AviLe32(b, strh + 8 + 20), 5u);  // scale
    EXPECT_EQ(AviLe32(b, strh + 8 + 24), 1u);  // rate
    EXPECT_EQ(AviLe32(b, strh + 8 + 32), 2u);  // length
    const size_t strf = AviFind(b, "strf");
    // The format chunk is a 40-byte bitmap header and 256 palette entries of 4 bytes: 40 + 1024 =
    // 1064.
    EXPECT_EQ(AviLe32(b, strf + 4), 1064u);
    EXPECT_EQ(AviLe32(b, strf + 8), 40u);
    EXPECT_EQ(AviLe32(b, strf + 8 + 20), 8u);  // image size: 2 rows of 4 bytes
    const SColor* table = SColorTable::ppCT[3];
    // Palette entries are stored blue, green, red and a zero byte, the reverse of the colour order
    // in RGB data. Both ends and two entries between them are compared.
    for (int i : {0, 17, 128, 255}) {
        const size_t e = strf + 8 + 40 + size_t(4 * i);
        EXPECT_EQ(uint8_t(b[e]), table[i].b);
        EXPECT_EQ(uint8_t(b[e + 1]), table[i].g);
        EXPECT_EQ(uint8_t(b[e + 2]), table[i].r);
        EXPECT_EQ(uint8_t(b[e + 3]), 0);
    }
    const size_t frame = AviFind(b, "00db");
    EXPECT_EQ(AviLe32(b, frame + 4), 8u);
    // Bottom-up: the file's first row is the image's last (30, 40, 50 -> 153, 204, 255).
    const unsigned char expected[8] = {153, 204, 255, 0, 0, 51, 102, 0};
    EXPECT_EQ(std::memcmp(b.data() + frame + 8, expected, 8), 0);
    // The search starts past the first frame's id and size, so it cannot find the same chunk
    // again.
    const size_t second = AviFind(b, "00db", frame + 8);
    // The flat frame is zero throughout, padding included: equal limits must not lead to a
    // division by zero.
    EXPECT_EQ(b.substr(second + 8, 8), std::string(8, '\0'));
    const size_t idx = AviFind(b, "idx1");
    // Two index entries of 16 bytes each.
    EXPECT_EQ(AviLe32(b, idx + 4), 32u);
    // The flags of the first entry, after the chunk's 8-byte head and the entry's 4-byte id; 0x10
    // marks a key frame.
    EXPECT_EQ(AviLe32(b, idx + 12), 0x10u);
}

// A width of 101 makes rows of 303 bytes padded to 304, so the reader has to drop the padding,
// turn the rows the right way up and restore the colour order to give back the same bytes.
TEST(AviFile, WriterReaderRoundTrip)
{
    QOR::Test::EnsureColorTables();
    TempFolder dir;
    const int w = 101, h = 7;
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    // Neighbouring bytes differ by 7 and rows by 303 * 7 modulo 256, which is 73, so swapped
    // channels or flipped rows would show.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(i * 7);
    {
        CGenAVI avi;
        ASSERT_TRUE(avi.Create(dir.WPath("c.avi").c_str(), w, h, 24, 0, 10));
        EXPECT_TRUE(avi.AddImage(rgb.data()));
        EXPECT_TRUE(avi.AddImage(rgb.data()));
        EXPECT_TRUE(avi.Close());
    }
    const std::string b = ReadBytes(dir.WPath("c.avi"));
    EXPECT_EQ(AviLe32(b, AviFind(b, "00db") + 4), 304u * h);
    CAviReader reader;
    ASSERT_TRUE(reader.Open(dir.WPath("c.avi").c_str()));
    EXPECT_EQ(reader.FrameCount(), 2);
    int num = 0, den = 0;
    reader.FrameRate(&num, &den);
    // The quotient is compared, not the two parts, so an unreduced fraction such as 20/2 passes
    // too.
    EXPECT_EQ(num / den, 10);
    SAviFrame f;
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(reader.Next(&f), 1);
        EXPECT_FALSE(f.indexed);
        EXPECT_EQ(f.width, w);
        EXPECT_EQ(f.height, h);
        EXPECT_EQ(f.data, rgb);
    }
    // Next returns 1 with a frame and 0 at the end of the video.
    EXPECT_EQ(reader.Next(&f), 0);

    // The ramp holds 0 to 19 and is written with the limits 0 and 255, a factor of 1, so each
    // stored index equals its value.
    const std::vector<float> values = AviRamp(5, 4, 0);
    {
        CGenAVI avi;
        ASSERT_TRUE(avi.Create(dir.WPath("g.avi").c_str(), 5, 4, 8, 0, 1));
        EXPECT_TRUE(avi.AddImage(values.data(), 0, 255));
        EXPECT_TRUE(avi.Close());
    }
    CAviReader grey;
    ASSERT_TRUE(grey.Open(dir.WPath("g.avi").c_str()));
    ASSERT_EQ(grey.Next(&f), 1);
    EXPECT_TRUE(f.indexed);
    ASSERT_EQ(f.data.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(f.data[i], static_cast<unsigned char>(values[i]));
}

// A frame that would take the file past its limit is refused as a whole, and Close still finishes
// a video holding the frames accepted before it.
TEST(AviFile, SizeLimitRefusesAFrameAndKeepsTheFileValid)
{
    TempFolder dir;
    const std::vector<unsigned char> rgb(8 * 8 * 3, 100);
    // The header's size: a video without frames is the header and an empty index (8 bytes).
    uint64_t header = 0;
    {
        // The header is measured with the same size, depth and rate as the video below, so the
        // limit does not depend on a header length written into the test.
        CGenAVI empty;
        ASSERT_TRUE(empty.Create(dir.WPath("h.avi").c_str(), 8, 8, 24, 0, 5));
        ASSERT_TRUE(empty.Close());
        header = std::filesystem::file_size(dir.Path("h.avi")) - 8;
    }
    CGenAVI avi;
    ASSERT_TRUE(avi.Create(dir.WPath("l.avi").c_str(), 8, 8, 24, 0, 5));
    // Room for the header and two frames with their index entries, not a third.
    avi.SetSizeLimit(header + 2 * (8 + 192) + 8 + 16 * 3);
    // A frame takes 8 + 192 = 200 bytes, its rows of 24 bytes needing no padding. The limit leaves
    // 400 bytes for frames and room for the index; a third frame would need 600.
    EXPECT_TRUE(avi.AddImage(rgb.data()));
    EXPECT_TRUE(avi.AddImage(rgb.data()));
    EXPECT_FALSE(avi.AddImage(rgb.data()));
    avi.Close();
    CAviReader reader;
    ASSERT_TRUE(reader.Open(dir.WPath("l.avi").c_str()));
    EXPECT_EQ(reader.FrameCount(), 2);
    SAviFrame f;
    EXPECT_EQ(reader.Next(&f), 1);
    EXPECT_EQ(reader.Next(&f), 1);
    EXPECT_EQ(reader.Next(&f), 0);
}

// Files that are no video, or only part of one, must make Open fail or the frames end; no read may
// crash or go on without end.
TEST(AviFile, MalformedFilesFailOrStopCleanly)
{
    QOR::Test::EnsureColorTables();
    TempFolder dir;
    WriteBytes(dir.WPath("garbage.avi"), std::string(3000, 'x'));
    WriteBytes(dir.WPath("empty.avi"), "");
    for (const char* name : {"garbage.avi", "empty.avi", "missing.avi"}) {
        CAviReader reader;
        EXPECT_FALSE(reader.Open(dir.WPath(name).c_str())) << name;
        SAviFrame f;
        // Next on a reader that failed to open gives the ordinary end result, 0.
        EXPECT_EQ(reader.Next(&f), 0);
    }
    {
        CGenAVI avi;
        ASSERT_TRUE(avi.Create(dir.WPath("ok.avi").c_str(), 16, 16, 8, 0, 5));
        const std::vector<float> v = AviRamp(16, 16, 0);
        for (int k = 0; k < 4; ++k)
            avi.AddImage(v.data(), 0, 255);
        avi.Close();
    }
    const std::string whole = ReadBytes(dir.WPath("ok.avi"));
    // Cut inside the header, and inside the third frame.
    WriteBytes(dir.WPath("head.avi"), whole.substr(0, 100));
    CAviReader head;
    EXPECT_FALSE(head.Open(dir.WPath("head.avi").c_str()));
    // A frame is 8 + 256 = 264 bytes. The cut lies 528 + 100 bytes after the first frame's start,
    // so the third frame keeps its 8-byte head and 92 of its 256 pixels.
    WriteBytes(dir.WPath("cut.avi"), whole.substr(0, AviFind(whole, "00db") + 2 * 264 + 100));
    CAviReader cut;
    // Either outcome is accepted, a refusal or a shorter video, and so is a partial third frame;
    // more than three frames would be wrong.
    if (cut.Open(dir.WPath("cut.avi").c_str())) {
        SAviFrame f;
        int frames = 0;
        while (cut.Next(&f) == 1)
            ++frames;
        EXPECT_LE(frames, 3);
    }
}

// An independent judge of the writer: ffprobe must name the expected format, size, rate and frame
// count, and ffmpeg's sums of the stored frames must equal those worked out here from the input.
TEST(AviFile, FfprobeAndFramemd5ReadOurFiles)
{
    if (!AviHaveFfmpeg())
        GTEST_SKIP() << "ffmpeg or ffprobe missing";
    QOR::Test::EnsureColorTables();
    TempFolder dir;
    const int w = 13, h = 5;
    std::vector<std::string> sums8, sums24;
    {
        CGenAVI avi;
        ASSERT_TRUE(avi.Create(dir.WPath("p.avi").c_str(), w, h, 8, 5, 0.2));
        for (int k = 0; k < 3; ++k) {
            const std::vector<float> v = AviRamp(w, h, float(k * 9));
            ASSERT_TRUE(avi.AddImage(v.data(), 0, 300));
            // The stored frame: bottom-up rows of 16 bytes.
            std::vector<unsigned char> stored(16 * h, 0);
            for (int r = 0; r < h; ++r)
                for (int x = 0; x < w; ++x) {
                    const float value = v[size_t(r) * w + x];
                    // The writer's scaling repeated by hand: limits 0 and 300 give a factor of
                    // 0.85, and adding 0.5 before the cast rounds, so 7 becomes 5.95 and is stored
                    // as 6. Image row 0 goes to the last file row, at byte 64.
                    stored[size_t(h - 1 - r) * 16 + x] = static_cast<unsigned char>(value * (255.0f / 300.0f) + 0.5f);
                }
            sums8.push_back(AviMd5(stored.data(), stored.size()));
        }
        ASSERT_TRUE(avi.Close());
    }
    {
        CGenAVI avi;
        ASSERT_TRUE(avi.Create(dir.WPath("c.avi").c_str(), w, h, 24, 0, 29.97));
        for (int k = 0; k < 4; ++k) {
            std::vector<unsigned char> rgb(size_t(w) * h * 3);
            for (size_t i = 0; i < rgb.size(); ++i)
                rgb[i] = static_cast<unsigned char>(i * 3 + k);
            ASSERT_TRUE(avi.AddImage(rgb.data()));
            // A row of 13 pixels is 39 bytes, padded to 40; the buffer starts as zeros because the
            // padding byte is part of the sum.
            std::vector<unsigned char> stored(size_t(AviStride(w, 24)) * h, 0);
            // Rows are turned bottom-up and 2 - c swaps the channels, so the first byte of each
            // stored pixel is blue.
            for (int r = 0; r < h; ++r)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        stored[size_t(h - 1 - r) * AviStride(w, 24) + size_t(3 * x + c)] =
                            rgb[(size_t(r) * w + x) * 3 + size_t(2 - c)];
            sums24.push_back(AviMd5(stored.data(), stored.size()));
        }
        ASSERT_TRUE(avi.Close());
    }
    struct Case { const char* name; const char* format; const char* rate; int frames; const std::vector<std::string>* sums; };
    const Case cases[] = {{"p.avi", "pal8", "1/5", 3, &sums8}, {"c.avi", "bgr24", "30/1", 4, &sums24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.Path(c.name).string();
        const std::string probe =
            AviRunText("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames -of default=nw=1 '" + file + "'");
        EXPECT_NE(probe.find("codec_name=rawvideo"), std::string::npos) << probe;
        EXPECT_NE(probe.find(std::string("pix_fmt=") + c.format), std::string::npos) << probe;
        EXPECT_NE(probe.find("width=13"), std::string::npos) << probe;
        EXPECT_NE(probe.find("height=5"), std::string::npos) << probe;
        EXPECT_NE(probe.find(std::string("r_frame_rate=") + c.rate), std::string::npos) << probe;
        EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(c.frames)), std::string::npos) << probe;
        // Stream copy passes the frames on undecoded, so the sums cover the stored bytes with
        // their row order and padding. Each sum is only searched for in the text; the order of the
        // frames is not compared.
        const std::string md5 = AviRunText("ffmpeg -v error -i '" + file + "' -map 0:v -c copy -f framemd5 -");
        for (const std::string& sum : *c.sums)
            EXPECT_NE(md5.find(sum), std::string::npos) << md5;
    }
}

// The same generated picture is stored by ffmpeg in several formats and read back, then one of
// these files is compressed by every offered encoder. The tolerance is the mean difference per
// byte from the reference picture.
TEST(AviFile, ReadsVideosOfOtherMakersAndCompresses)
{
    if (!AviHaveFfmpeg())
        GTEST_SKIP() << "ffmpeg missing";
    TempFolder dir;
    struct Case { const char* name; const char* args; bool indexed; int tolerance; };
    const Case cases[] = {
        {"pal8", "-pix_fmt pal8 -c:v rawvideo", true, 0},
        {"bgr24", "-pix_fmt bgr24 -c:v rawvideo", false, 0},
        {"rgb555", "-pix_fmt rgb555le -c:v rawvideo", false, 8},
        {"bgra", "-pix_fmt bgra -c:v rawvideo", false, 0},
        {"mjpeg", "-c:v mjpeg -q:v 2", false, 40},
        {"mpeg4", "-c:v mpeg4 -q:v 2", false, 40},
    };
    // Filled by the first case that is not indexed, bgr24, which stores the picture without loss.
    // That case must therefore stay ahead of the others that are compared with it.
    std::vector<unsigned char> reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.Path(std::string(c.name) + ".avi").string();
        ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=5 -frames:v 12 " +
                               std::string(c.args) + " '" + file + "'")
                                  .c_str()),
                  0);
        CAviReader reader;
        ASSERT_TRUE(reader.Open(Utf8ToWide(file).c_str()));
        EXPECT_EQ(reader.FrameCount(), 12);
        SAviFrame f;
        int frames = 0;
        while (reader.Next(&f) == 1) {
            EXPECT_EQ(f.indexed, c.indexed);
            EXPECT_EQ(f.width, 32);
            EXPECT_EQ(f.height, 24);
            // Indexed frames hold palette positions, not colours, and cannot be compared with the
            // reference.
            if (frames == 0 && !c.indexed) {
                if (reference.empty())
                    reference = f.data;
                ASSERT_EQ(f.data.size(), reference.size());
                double diff = 0;
                for (size_t i = 0; i < f.data.size(); ++i)
                    diff += std::abs(int(f.data[i]) - int(reference[i]));
                EXPECT_LE(diff / double(f.data.size()), c.tolerance);
                if (std::string(c.name) == "rgb555") {
                    // Five bits per channel are moved up by three, so the low three bits stay
                    // zero: the highest level, 31, reads as 248.
                    for (unsigned char v : f.data)
                        ASSERT_EQ(v & 7, 0);
                }
            }
            ++frames;
        }
        EXPECT_EQ(frames, 12);
    }
    // The compressed copy through every offered encoder reads back with every frame.
    const std::wstring source = dir.Wide(L"bgr24.avi");
    // The source is the bgr24 file that the loop above left in the folder. Each entry pairs the
    // name AviCompress takes with a label.
    const auto encoders = AviCompressEncoders();
    EXPECT_FALSE(encoders.empty());
    for (const auto& [name, label] : encoders) {
        SCOPED_TRACE(name);
        const std::wstring out = dir.Wide(Utf8ToWide(name) + L"-copy.avi");
        ASSERT_TRUE(AviCompress(source.c_str(), out.c_str(), name));
        CAviReader reader;
        ASSERT_TRUE(reader.Open(out.c_str()));
        SAviFrame f;
        int frames = 0;
        while (reader.Next(&f) == 1)
            ++frames;
        // An encoder may hold frames back, so a copy that is not drained at the end would come out
        // short.
        EXPECT_EQ(frames, 12);
        const std::string codec = AviRunText("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of "
                                      "default=nw=1:nk=1 '" + WideToUtf8(out) + "'");
        // ffprobe ends the name with a line break, so only as many characters as the encoder's
        // name has are compared.
        EXPECT_EQ(codec.substr(0, name.size()), name);
    }
    EXPECT_FALSE(AviCompress(source.c_str(), dir.Wide(L"x.avi").c_str(), "no-such-encoder"));
}

// A lossless copy decodes to exactly the frames written, whatever the source's pixels: random
// colours (which a chroma-subsampled copy changes), the indices of a grey palette (which stay 8-bit
// grey, as the uncompressed video imports), and a colour palette whose first frame happens to be
// grey. The copy is read back through libavcodec and compared pixel by pixel.
TEST(AviFile, LosslessCopyDecodesToTheFramesWritten)
{
    QOR::Test::EnsureColorTables();
    // Relies on the order of the list: the FFV1 encoder, where there is one, is its last entry.
    if (AviCompressEncoders().back().first != "ffv1")
        GTEST_SKIP() << "no FFV1 encoder";
    TempFolder dir;
    // Odd sizes make padding necessary at both depths, 99 bytes to 100 and 33 to 36, and do not
    // divide evenly into the 2 x 2 blocks of subsampled colour.
    const int w = 33, h = 19, frames = 3;
    struct Case { const char* name; int bits; int table; bool greyFirst; bool eightBitCopy; };
    const Case cases[] = {
        {"colour", 24, 0, false, false},
        {"grey-palette", 8, 0, false, true},
        {"colour-palette", 8, 5, true, false},
    };
    // A fixed seed gives the same frames on every run. The top byte of the state is used because
    // the low bits of such a generator repeat after few steps.
    uint32_t seed = 12345;
    auto random = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<unsigned char>(seed >> 24);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring source = dir.Wide(Utf8ToWide(c.name) + L".avi");
        const std::wstring copy = dir.Wide(Utf8ToWide(c.name) + L"-ffv1.avi");
        std::vector<std::vector<unsigned char>> colours;  // the frames as R, G, B bytes, top row first
        std::vector<std::vector<unsigned char>> indices;
        {
            CGenAVI avi;
            ASSERT_TRUE(avi.Create(source.c_str(), w, h, c.bits, c.table, 5));
            for (int k = 0; k < frames; ++k) {
                std::vector<unsigned char> rgb(size_t(w) * h * 3);
                if (c.bits == 24) {
                    for (unsigned char& v : rgb)
                        v = random();
                    ASSERT_TRUE(avi.AddImage(rgb.data()));
                } else {
                    std::vector<unsigned char> index(size_t(w) * h);
                    std::vector<float> values(index.size());
                    for (size_t i = 0; i < index.size(); ++i) {
                        // With greyFirst the whole first frame is index 0 and the later ones are
                        // random, so a copy whose pixel format was chosen from the first frame
                        // alone would lose the colours after it.
                        index[i] = k == 0 && c.greyFirst ? 0 : random();
                        values[i] = index[i];
                    }
                    // With the limits 0 and 255 the values are stored unchanged, so the indices
                    // kept here are exactly those in the file.
                    ASSERT_TRUE(avi.AddImage(values.data(), 0, 255));
                    const SColor* table = SColorTable::ppCT[c.table];
                    for (size_t i = 0; i < index.size(); ++i) {
                        rgb[3 * i] = table[index[i]].r;
                        rgb[3 * i + 1] = table[index[i]].g;
                        rgb[3 * i + 2] = table[index[i]].b;
                    }
                    indices.push_back(index);
                }
                colours.push_back(rgb);
            }
            ASSERT_TRUE(avi.Close());
        }
        ASSERT_TRUE(AviCompress(source.c_str(), copy.c_str(), "ffv1"));
        // The same copy is read twice, once with colours demanded and once in the form the reader
        // chooses; the setting is made before Open.
        for (bool asColours : {true, false}) {
            SCOPED_TRACE(asColours ? "colours" : "as imported");
            CAviReader reader;
            reader.SetColoursOnly(asColours);
            ASSERT_TRUE(reader.Open(copy.c_str()));
            SAviFrame f;
            int k = 0;
            for (; reader.Next(&f) == 1; ++k) {
                // Stops a copy with too many frames before k indexes past the expected ones.
                ASSERT_LT(k, frames);
                ASSERT_EQ(f.width, w);
                ASSERT_EQ(f.height, h);
                EXPECT_EQ(f.indexed, !asColours && c.eightBitCopy);
                // The frame's own form decides what it is compared with: one index per pixel or
                // three colour bytes.
                const std::vector<unsigned char>& expected = f.indexed ? indices[size_t(k)] : colours[size_t(k)];
                ASSERT_EQ(f.data.size(), expected.size());
                // Differing bytes are counted so that a bad frame gives one message, not one for
                // each byte.
                size_t changed = 0;
                for (size_t i = 0; i < expected.size(); ++i)
                    changed += f.data[i] != expected[i];
                EXPECT_EQ(changed, 0u) << "frame " << k;
            }
            // k is declared outside the loop so that a copy ending too early is noticed here.
            EXPECT_EQ(k, frames);
        }
    }
}
