/*
 * Writes small acquisitions to a temporary folder, each a text header plus the binary data file it
 * names, and checks what CFltImg::OpenSW and ImgReadSW make of them. One SwAcquisition drives both
 * files: a test sets its fields, the header is generated from them, and the data follows as plain
 * byte frames or as 16-bit sample lines. Expected pixels come from simple index formulas for image
 * frames and from Envelope for radio-frequency frames. The last test feeds in broken acquisitions
 * and checks what the targets hold after a refusal.
 */
#include "Display/FltImg.h"
#include "Display/SwFile.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Test;

namespace {

// The defaults form a valid image acquisition of 5 frames of 4 x 3 bytes, 60 bytes of data; a test
// changes just the fields it is about.
struct SwAcquisition {
    int width = 4, height = 3, frames = 5, samples = 40, vectors = 2;
    std::string rf = "false";
    // The space in the name is also a separator in some headers, so a reader that cut the value at
    // a separator would miss the file.
    std::string dataName = "data file.bin";
    std::string separator = " ";
};

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteHeader(const TempFolder& dir, const std::string& name, const SwAcquisition& a)
{
    // The separator goes straight between key and value on each line; the first line holds no key
    // and has to be skipped.
    const std::string s = a.separator;
    WriteText(dir.Path(name), "comment line\nRES_BUF_RF" + s + a.rf + "\nRES_BUF_FRAMES" + s +
                                  std::to_string(a.frames) + "\nRES_BIN_IM_FILENAME" + s + a.dataName +
                                  "\nRES_BUF_WIDTH" + s + std::to_string(a.width) + "\nRES_BUF_HEIGHT" + s +
                                  std::to_string(a.height) + "\nRES_RF_SAMPLES" + s + std::to_string(a.samples) +
                                  "\nRES_RF_VECTORS" + s + std::to_string(a.vectors) + "\n");
}

template <class T>
void WriteData(const TempFolder& dir, const std::string& name, const std::vector<T>& data, size_t drop = 0)
{
    std::ofstream out(dir.Path(name), std::ios::binary);
    // drop cuts bytes off the end and must not exceed the data's size, as the subtraction is
    // unsigned and would wrap.
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size() * sizeof(T) - drop));
}

// Image frames: byte value frame * 10 + pixel index.
std::vector<unsigned char> ImageFrames(const SwAcquisition& a)
{
    // With the default sizes the largest value is 4 * 10 + 11 = 51, so nothing wraps in a byte.
    std::vector<unsigned char> bytes;
    for (int f = 0; f < a.frames; ++f)
        for (int i = 0; i < a.width * a.height; ++i)
            bytes.push_back(static_cast<unsigned char>(f * 10 + i));
    return bytes;
}

// The demodulated pixel of one window, in double: the reference the reader must match.
double Envelope(const std::vector<short>& line, int start)
{
    static const int inPhase[31] = {258,   874,   1408,  1168,  52,    -1017, -905,  236,  532,   -1907, -6443,
                                    -9356, -6631, 1995,  11728, 15988, 11728, 1995,  -6631, -9356, -6443, -1907,
                                    532,   236,   -905,  -1017, 52,    1168,  1408,  874,  258};
    static const int quadrature[31] = {-225,  -259,   334,    1370,   1942,  1330, 101,   -110, 1553,  3503, 2513,
                                       -3067, -10644, -14515, -10493, 0,     10493, 14515, 10644, 3067, -2513, -3503,
                                       -1553, 110,    -101,   -1330,  -1942, -1370, -334,  259,   225};
    // Both sums run over the same 31 samples, so start + 30 must still lie within the line.
    double i = 0, q = 0;
    for (int k = 0; k < 31; ++k) {
        i += inPhase[k] / 65536.0 * line[size_t(start + k)];
        q += quadrature[k] / 65536.0 * line[size_t(start + k)];
    }
    const double p = i * i + q * q;
    // At p = 0 the logarithm has no finite value, and below 1 its square would grow again as the
    // signal fades (p = 0.01 would give about 21), so weak windows become 0.
    return p > 1 ? std::log(p) * std::log(p) : 0.0;
}

}  // namespace

TEST(SwFile, ImageFramesReadTheMiddleFrameAndAllFrames)
{
    TempFolder dir("sw");
    ASSERT_TRUE(dir.Ok());
    for (const char* separator : {" ", "\t", ",", " ;\t"}) {
        // Odd and even counts both have frame 2 as their middle: 5 / 2 = 2 and 4 / 2 = 2.
        for (int frames : {5, 4}) {
            SCOPED_TRACE(std::string(separator) + std::to_string(frames));
            SwAcquisition a;
            a.frames = frames;
            a.separator = separator;
            a.rf = "1";  // anything but "true" is the image form
            WriteHeader(dir, "a.sw", a);
            WriteData(dir, a.dataName, ImageFrames(a));
            CFltImg img;
            ASSERT_TRUE(img.OpenSW(dir.WPath("a.sw").c_str()));
            ASSERT_EQ(img.Width(), 4);
            ASSERT_EQ(img.Height(), 3);
            EXPECT_EQ(img.Data()[0], 20.0f);  // frame 2
            EXPECT_EQ(img.Data()[11], 31.0f);
            CFltImg byName;  // the display image opens acquisitions by their extension too
            ASSERT_TRUE(byName.Open(dir.WPath("a.sw").c_str()));
            EXPECT_EQ(byName.Data()[11], 31.0f);
            CImg3D<unsigned char> vol;
            ASSERT_TRUE(ImgReadSW(dir.WPath("a.sw").c_str(), &vol));
            ASSERT_EQ(vol.Depth(), frames);
            // Pixel 5 of the last frame shows that the frames are stored in order, 12 pixels
            // apart: with 5 frames, index 53 holds 45.
            EXPECT_EQ(vol[12 * (frames - 1) + 5], (frames - 1) * 10 + 5);
        }
    }
}

TEST(SwFile, RadioFrequencyFramesAreDemodulated)
{
    TempFolder dir("sw");
    SwAcquisition a;
    // Upper case must count as true as well: the value is matched without regard to case, unlike
    // the keys.
    a.rf = "TRUE";
    a.samples = 64;
    a.vectors = 2;
    a.width = 2;  // as many columns as lines: the resampling copies
    a.height = 4;
    a.frames = 3;
    std::vector<short> data;
    std::vector<std::vector<short>> lines;
    for (int f = 0; f < a.frames; ++f)
        for (int l = 0; l < a.vectors; ++l) {
            std::vector<short> line(size_t(a.samples));
            for (int k = 0; k < a.samples; ++k)  // line 1 of every frame is silent
                line[size_t(k)] = l == 0 ? short((f + 1) * 900 * std::sin(0.7 * k + 0.1 * f)) : short(0);
            data.insert(data.end(), line.begin(), line.end());
            // Line l of frame f ends up at index f * 2 + l, which the checks below rely on.
            lines.push_back(line);
        }
    WriteHeader(dir, "rf.sw", a);
    WriteData(dir, a.dataName, data);

    CFltImg img;
    ASSERT_TRUE(img.OpenSW(dir.WPath("rf.sw").c_str()));
    ASSERT_EQ(img.Width(), 2);
    ASSERT_EQ(img.Height(), 4);
    // Windows start at int(j * 33/3 + 0.5): 0, 11, 22, 33 (the last ends on sample 63).
    const int starts[4] = {0, 11, 22, 33};
    for (int j = 0; j < 4; ++j) {
        const double expected = Envelope(lines[2], starts[j]);  // frame 1, line 0
        EXPECT_NEAR(img.Data()[j * 2], expected, 1e-3 * expected + 1e-3) << j;
        // Keeps the comparison meaningful: a reference of 0 would also match an image left blank.
        EXPECT_GT(expected, 1.0);
        EXPECT_EQ(img.Data()[j * 2 + 1], 0.0f);  // silent line
    }

    CImg3D<unsigned char> vol;
    ASSERT_TRUE(ImgReadSW(dir.WPath("rf.sw").c_str(), &vol));
    ASSERT_EQ(vol.Depth(), 3);
    for (int f = 0; f < 3; ++f)
        for (int j = 0; j < 4; ++j) {
            const double e = Envelope(lines[size_t(2 * f)], starts[j]);
            // The volume maps 0 to 400 onto 0 to 255 and clips above: 100 gives 63.75, cut to 63.
            // Truncation can turn a tiny rounding difference into a whole step, hence the
            // tolerance of 1.
            const int expected = e >= 400 ? 255 : int(e * 255 / 400);
            EXPECT_NEAR(vol[(f * 4 + j) * 2], expected, 1) << f << " " << j;
        }
}

TEST(SwFile, MalformedAcquisitionsAreRefused)
{
    TempFolder dir("sw");
    struct Case {
        const char* name;
        void (*edit)(SwAcquisition&);
        size_t drop;  // bytes missing from the data file
        // True where the header is accepted and the data file then fails; a refused header leaves
        // the volume as it was.
        bool volumeEmptied;
    };
    // 30 samples are one fewer than a window needs, and the huge frame has 2^40 pixels, more than
    // a 32-bit count holds.
    const Case cases[] = {
        {"one byte short", [](SwAcquisition&) {}, 1, true},
        {"zero width", [](SwAcquisition& a) { a.width = 0; }, 0, false},
        {"RF with too few samples", [](SwAcquisition& a) { a.rf = "true"; a.samples = 30; }, 0, false},
        {"data name with a folder", [](SwAcquisition& a) { a.dataName = "../data file.bin"; }, 0, false},
        {"huge frames", [](SwAcquisition& a) { a.width = 1 << 20; a.height = 1 << 20; }, 0, false},
        {"missing data file", [](SwAcquisition& a) { a.dataName = "absent.bin"; }, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwAcquisition a;
        // Written before the edit, so the data keeps its default name and size and the edit
        // reaches the header alone; "absent.bin" is therefore never created.
        WriteData(dir, a.dataName, ImageFrames(a), c.drop);
        c.edit(a);
        WriteHeader(dir, "bad.sw", a);
        // A recognisable image, to show that a failed open leaves size and pixels untouched.
        CFltImg img(2, 2, 7.0f);
        EXPECT_FALSE(img.OpenSW(dir.WPath("bad.sw").c_str()));
        EXPECT_EQ(img.Width(), 2);
        EXPECT_EQ(img.Data()[0], 7.0f);
        CImg3D<unsigned char> vol(1, 1, 1, 9);
        EXPECT_FALSE(ImgReadSW(dir.WPath("bad.sw").c_str(), &vol));
        EXPECT_EQ(vol.IsEmpty(), c.volumeEmptied);
    }
    // A key in lower case is not found; neither is a header that does not exist.
    SwAcquisition a;
    WriteData(dir, a.dataName, ImageFrames(a));
    WriteHeader(dir, "ok.sw", a);
    std::string text = ReadBytes(dir.WPath("ok.sw"));
    // 13 is the length of the key, and the replacement is as long, so the rest of the header stays
    // identical.
    text.replace(text.find("RES_BUF_WIDTH"), 13, "res_buf_width");
    WriteText(dir.Path("lower.sw"), text);
    CFltImg img;
    EXPECT_FALSE(img.OpenSW(dir.WPath("lower.sw").c_str()));
    EXPECT_FALSE(img.OpenSW(dir.WPath("none.sw").c_str()));
    // The unaltered header opens, so the refusal of lower.sw is down to the key's case alone.
    EXPECT_TRUE(img.OpenSW(dir.WPath("ok.sw").c_str()));
}
