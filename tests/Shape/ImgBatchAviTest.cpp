// A batch written as an AVI video and an AVI video imported as a batch of frame files.
#include "Display/AviFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Shape/ImgBatch.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace QOR;
using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {

// n float images "f<i>.flt" of w x h whose pixel j holds j + 10 i.
CImgBatch AviBatchOfImages(const TempFolder& folder, int n, int w, int h)
{
    CImgBatch b;
    for (int i = 0; i < n; ++i) {
        CFltImg img(w, h, 0.0f);
        for (int j = 0; j < w * h; ++j)
            img.Data()[j] = float(j + 10 * i);
        const std::string name = "f" + std::to_string(i) + ".flt";
        img.Save(folder.WPath(name).c_str());
        b.Add(wxString(folder.Path(name).wstring()));
    }
    return b;
}

std::vector<std::string> AviFileNames(const CImgBatch& b)
{
    std::vector<std::string> out;
    for (int i = 0; i < b.GetCount(); ++i)
        out.push_back(std::filesystem::path(b.GetAt(i).ToStdWstring()).filename().string());
    return out;
}

int AviCountFrames(const std::wstring& path)
{
    CAviReader reader;
    if (!reader.Open(path.c_str()))
        return -1;
    SAviFrame f;
    int n = 0;
    while (reader.Next(&f) == 1)
        ++n;
    return n;
}

}  // namespace

TEST(ImgBatchAvi, CreatesFramesOfTheFirstSizeAndRestoresTheSelection)
{
    SColorTable::Initialize();
    TempFolder folder("wexlo-avi");
    CImgBatch b = AviBatchOfImages(folder, 3, 6, 4);
    ASSERT_TRUE(CFltImg(5, 5, 1.0f).Save(folder.WPath("other.flt").c_str()));
    b.Insert(1, wxString(folder.Path("other.flt").wstring()));
    b.SetSel(2);
    CFltImg image;
    ASSERT_TRUE(b.CreateAVI(folder.WPath("v.avi").c_str(), &image, 0, false));
    EXPECT_EQ(b.GetSel(), 2);
    CAviReader reader;
    ASSERT_TRUE(reader.Open(folder.WPath("v.avi").c_str()));
    int num = 0, den = 0;
    reader.FrameRate(&num, &den);
    EXPECT_EQ(num, den);  // a frame rate of 0 becomes 1
    SAviFrame f;
    int frames = 0;
    while (reader.Next(&f) == 1) {
        ASSERT_TRUE(f.indexed);
        ASSERT_EQ(f.width, 6);
        // Each frame spans its own minimum to maximum.
        EXPECT_EQ(f.data.front(), 0);
        EXPECT_EQ(f.data.back(), 255);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(image.Width(), 6);  // the last file loaded

    CImgBatch broken;
    WriteBytes(folder.WPath("junk.flt"), "no image");
    broken.Add(wxString(folder.Path("junk.flt").wstring()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(broken.CreateAVI(folder.WPath("w.avi").c_str(), &image, 10, false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CImgBatch::CreateAVI] Failed to open the first image."),
              std::string::npos);
}

TEST(ImgBatchAvi, CompressionCancelKeepsTheUncompressedVideoAndNoUserFileIsReplaced)
{
    SColorTable::Initialize();
    TempFolder folder("wexlo-avi");
    CImgBatch b = AviBatchOfImages(folder, 4, 16, 8);
    WriteBytes(folder.WPath("movie_tem.avi"), "the user's own file");
    CFltImg image;
    int offered = -1;
    ASSERT_TRUE(b.CreateAVI(folder.WPath("movie.avi").c_str(), &image, 5, true, [&](const wxArrayString& labels) {
        offered = int(labels.size());
        return -1;
    }));
    EXPECT_GT(offered, 0);
    EXPECT_EQ(ReadBytes(folder.WPath("movie_tem.avi")), "the user's own file");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("movie_tem1.avi")));
    EXPECT_EQ(AviCountFrames(folder.WPath("movie.avi")), 4);
    EXPECT_EQ(ReadBytes(folder.WPath("movie.avi")).find("00db") != std::string::npos, true);  // uncompressed

    ASSERT_TRUE(b.CreateAVI(folder.WPath("small.avi").c_str(), &image, 5, true,
                            [](const wxArrayString&) { return 0; }));
    EXPECT_EQ(AviCountFrames(folder.WPath("small.avi")), 4);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("small_tem.avi")));
    EXPECT_EQ(ReadBytes(folder.WPath("small.avi")).find("00db"), std::string::npos);  // compressed chunks
}

TEST(ImgBatchAvi, ImportLabelsFramesByTheCount)
{
    SColorTable::Initialize();
    TempFolder folder("wexlo-avi");
    std::filesystem::create_directory(folder.Path("out"));
    const wxString out(folder.Path("out").wstring());
    struct Case { const char* name; int frames, bits; const char* first; const char* last; };
    const Case cases[] = {{"long", 250, 8, "long_001.u8", "long_250.u8"},
                          {"clip", 12, 24, "clip_01.bmp", "clip_12.bmp"},
                          {"five", 5, 8, "five_1.u8", "five_5.u8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder.WPath(std::string(c.name) + ".avi");
        {
            CGenAVI avi;
            ASSERT_TRUE(avi.Create(path.c_str(), 3, 2, c.bits, 0, 10));
            for (int k = 0; k < c.frames; ++k) {
                const float values[6] = {float(k % 256), 1, 2, 3, 4, 255};
                const unsigned char rgb[18] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};
                ASSERT_TRUE(c.bits == 8 ? avi.AddImage(values, 0, 255) : avi.AddImage(rgb));
            }
            ASSERT_TRUE(avi.Close());
        }
        CImgBatch b;
        ASSERT_TRUE(b.ImportAVI(wxString(path), out));
        const std::vector<std::string> names = AviFileNames(b);
        ASSERT_EQ(int(names.size()), c.frames);
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
    // The 8-bit frames keep their indices; the colour frames are 24-bit BMP files, top row first.
    CImg2D<unsigned char> u8;
    ASSERT_TRUE(u8.Open(folder.Wide(L"out/long_010.u8").c_str()));
    EXPECT_EQ(u8.Width(), 3);
    EXPECT_EQ(u8.Ptr()[0], 9);
    EXPECT_EQ(u8.Ptr()[5], 255);
    const std::string bmp = ReadBytes(folder.Wide(L"out/clip_01.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The file's first row is the image's bottom row: pixel (0, 1) = 100, 110, 120 as B, G, R.
    EXPECT_EQ(uint8_t(bmp[54]), 120);
    EXPECT_EQ(uint8_t(bmp[55]), 110);
    EXPECT_EQ(uint8_t(bmp[56]), 100);

    WriteBytes(folder.WPath("bad.avi"), std::string(512, '\x7f'));
    CImgBatch keep;
    keep.Add("kept.flt");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(keep.ImportAVI(wxString(folder.WPath("bad.avi")), out));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CImgBatch::ImportAVI]"), std::string::npos);
    EXPECT_EQ(keep.GetCount(), 1);
}
