/*
 * Builds noise pictures and a short noise video in memory, then hands one table of save functions
 * to ExpectSavesKeepTheOldFile, which drives them through failing writes. Each row pairs a file
 * name with a callable that takes a path and returns whether the save succeeded. The compressed
 * video row also needs an input video, so that is written before the table runs.
 */
#include "Display/AviFile.h"
#include "Display/FltImg.h"
#include "Display/PngFile.h"

#include "DisplayTestSupport.h"
#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QOR;
using QOR::Test::EnsureColorTables;

namespace {

// A 64 x 64 image of values that neither compress nor fit one strip: noise over -500 .. 1500.
CFltImg NoiseImage()
{
    CFltImg img(64, 64);
    unsigned state = 12345;
    for (int i = 0; i < 64 * 64; ++i) {
        // Unsigned wraparound keeps the sequence the same on every run. The first state is
        // 3554416254; shifted by 8 it is 13884438, modulo 2000 gives 438, so the first pixel is
        // -62.
        state = state * 1103515245u + 12345u;
        img.Data()[i] = float((state >> 8) % 2000) - 500.0f;
    }
    img.FloatDataChanged();
    return img;
}

// A video of five 64 x 64 colour frames of noise.
bool WriteNoiseVideo(const std::wstring& path)
{
    std::vector<unsigned char> rgb(64 * 64 * 3);
    CGenAVI avi;
    bool ok = avi.Create(path.c_str(), 64, 64, 24, 0, 5);
    unsigned state = 99;
    for (int f = 0; f < 5 && ok; ++f) {
        for (unsigned char& c : rgb) {
            state = state * 1103515245u + 12345u;
            // Bits 16 to 23 are taken because the low bits of such a generator repeat after a few
            // steps. The state runs on across frames, so they differ.
            c = static_cast<unsigned char>(state >> 16);
        }
        ok = avi.AddImage(rgb.data());
    }
    // Close comes first so that it runs even after a failed frame.
    return avi.Close() && ok;
}

}  // namespace

// Every writer of display images, pictures and videos on a full disk and killed halfway keeps
// the file that was there.
TEST(SaveFailure, PictureAndVideoWritersKeepTheOldFile)
{
    EnsureColorTables();
    QOR::Test::FakeToolkit toolkit;
    CFltImg noise = NoiseImage();
    CFltImg grey = NoiseImage();
    // Same pixel values as noise, since the generator restarts from a fixed seed.
    grey.SetColorTable(0);
    std::vector<unsigned char> rgb(64 * 64 * 3);
    unsigned state = 7;
    for (unsigned char& c : rgb) {
        state = state * 1103515245u + 12345u;
        c = static_cast<unsigned char>(state >> 16);
    }
    QOR::Test::CSaveFolder sources("sources");
    ASSERT_TRUE(WriteNoiseVideo(sources.WPath("noise.avi")));
    const std::vector<std::pair<std::string, std::string>> encoders = AviCompressEncoders();
    // Guards encoders[0] in the last row.
    ASSERT_FALSE(encoders.empty());
    // Shared by rows that differ in extension, from which Save has to pick the format.
    auto save = [&noise](const std::wstring& p) { return noise.Save(p.c_str()); };
    QOR::Test::ExpectSavesKeepTheOldFile({
        {"float image", "a.flt", "CImg2D::Save", save, true},
        {"16-bit integer image", "a.u16", "CImg2D::Save", save},
        {"ASCII matrix", "a.asc", "ImgSaveASCII", save},
        {"16-bit TIFF", "a.tiff", "CFltImg::SaveTIFF16", save, true},
        {"grey PNG", "a.png", "WritePng", [&grey](const std::wstring& p) { return grey.Save(p.c_str()); }, true},
        {"picture through the toolkit", "a.jpg", "CFltImg::Save", save},
        {"palettised BMP", "a.bmp", "CFltImg::SaveBmp256",
         [&noise](const std::wstring& p) { return noise.SaveBmp256(p.c_str()); }},
        {"colour PNG", "b.png", "WritePng",
         [&rgb](const std::wstring& p) {
             // Row y starts at byte y * 192; row 63 ends at 12288, the buffer's size.
             return WritePng(p.c_str(), 64, 64, 3, [&rgb](int y) { return rgb.data() + size_t(y) * 64 * 3; });
         }},
        {"uncompressed video", "a.avi", "CGenAVI::Close", WriteNoiseVideo, true},
        {"video frame as BMP", "c.bmp", "AviSaveBmp24",
         [&rgb](const std::wstring& p) { return AviSaveBmp24(p.c_str(), rgb.data(), 64, 64); }},
        {"compressed video", "b.avi", "CGenAVI::CompressAVI",
         [&](const std::wstring& p) { return AviCompress(sources.WPath("noise.avi").c_str(), p.c_str(), encoders[0].first); },
         true},
    });
}
