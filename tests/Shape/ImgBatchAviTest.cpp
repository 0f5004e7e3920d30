// A batch written as an AVI video and an AVI video imported as a batch of frame files.
#include "Display/AviFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Shape/CraftedAvi.h"
#include "Shape/ImgBatch.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace QOR;
using QOR::Test::EmptyRleAvi;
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
        // Values rise by one per pixel, so the first pixel is the image's minimum and the last its
        // maximum; image 1 of 6 x 4 runs from 10 to 33.
        for (int j = 0; j < w * h; ++j)
            img.Data()[j] = float(j + 10 * i);
        const std::string name = "f" + std::to_string(i) + ".flt";
        img.Save(folder.WPath(name).c_str());
        b.Add(wxString(folder.Path(name).wstring()));
    }
    return b;
}

// Only the last path component is kept, so expectations do not depend on where the temporary
// folder lies.
std::vector<std::string> AviFileNames(const CImgBatch& b)
{
    std::vector<std::string> out;
    for (int i = 0; i < b.GetCount(); ++i)
        out.push_back(std::filesystem::path(b.GetAt(i).ToStdWstring()).filename().string());
    return out;
}

// Reads until Next returns anything but 1, so a video that breaks off early shows as too low a
// count. A file that cannot be opened gives -1, which stays distinct from a video of no frames.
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

// Four entries give three frames: the first image fixes the video's size and the 5 x 5 one is left
// out without failing the call.
TEST(ImgBatchAvi, CreatesFramesOfTheFirstSizeAndRestoresTheSelection)
{
    SColorTable::Initialize();
    TempFolder folder("wexlo-avi");
    CImgBatch b = AviBatchOfImages(folder, 3, 6, 4);
    ASSERT_TRUE(CFltImg(5, 5, 1.0f).Save(folder.WPath("other.flt").c_str()));
    // Index 1 puts the odd size between f0 and f1, so skipping it must not end the run or disturb
    // the frames after it.
    b.Insert(1, wxString(folder.Path("other.flt").wstring()));
    // Entry 2 is neither the first nor the last of the four, so a selection left where a walk over
    // the batch starts or stops would be noticed.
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
        // With one range of 0 to 43 shared by all three images, the first frame would end near 136
        // (23 / 43 of 255) instead of 255.
        EXPECT_EQ(f.data.back(), 255);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(image.Width(), 6);  // the last file loaded

    CImgBatch broken;
    WriteBytes(folder.WPath("junk.flt"), "no image");
    broken.Add(wxString(folder.Path("junk.flt").wstring()));
    // Capturing starts right before the call, so the text searched below holds only what CreateAVI
    // reports.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(broken.CreateAVI(folder.WPath("w.avi").c_str(), &image, 10, false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CImgBatch::CreateAVI] Failed to open the first image."),
              std::string::npos);
}

// The callback receives the compressor labels and returns the index of the chosen one. A negative
// index cancels compression, yet the call still succeeds and leaves the plain video under the
// requested name.
TEST(ImgBatchAvi, CompressionCancelKeepsTheUncompressedVideoAndNoUserFileIsReplaced)
{
    SColorTable::Initialize();
    TempFolder folder("wexlo-avi");
    CImgBatch b = AviBatchOfImages(folder, 4, 16, 8);
    // Occupies the name the temporary video would take, so the call has to work around it and
    // leave these bytes untouched.
    WriteBytes(folder.WPath("movie_tem.avi"), "the user's own file");
    CFltImg image;
    // Minus one cannot be a label count, so a positive value afterwards proves both that the
    // callback ran and that it was offered something.
    int offered = -1;
    ASSERT_TRUE(b.CreateAVI(folder.WPath("movie.avi").c_str(), &image, 5, true, [&](const wxArrayString& labels) {
        offered = int(labels.size());
        return -1;
    }));
    EXPECT_GT(offered, 0);
    EXPECT_EQ(ReadBytes(folder.WPath("movie_tem.avi")), "the user's own file");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("movie_tem1.avi")));
    EXPECT_EQ(AviCountFrames(folder.WPath("movie.avi")), 4);
    // In an AVI file, 00db is the chunk id of an uncompressed frame of stream 0; compressed frames
    // carry 00dc.
    EXPECT_EQ(ReadBytes(folder.WPath("movie.avi")).find("00db") != std::string::npos, true);  // uncompressed

    // Index 0 takes the first compressor offered. The intermediate file must be gone once the
    // compressed video stands.
    ASSERT_TRUE(b.CreateAVI(folder.WPath("small.avi").c_str(), &image, 5, true,
                            [](const wxArrayString&) { return 0; }));
    EXPECT_EQ(AviCountFrames(folder.WPath("small.avi")), 4);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("small_tem.avi")));
    EXPECT_EQ(ReadBytes(folder.WPath("small.avi")).find("00db"), std::string::npos);  // compressed chunks
}

// Labels count from 1 and are padded to the digits of the frame count: 250 frames give 001 to 250,
// 12 give 01 to 12, and 5 need no padding. The bit depth picks the file type, .u8 for 8 bits and
// .bmp for 24.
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
            // The inner scope ends the writer's life before the import opens the same path.
            CGenAVI avi;
            ASSERT_TRUE(avi.Create(path.c_str(), 3, 2, c.bits, 0, 10));
            for (int k = 0; k < c.frames; ++k) {
                // The first pixel carries the frame's number. The range 0 to 255 passed with it
                // maps whole values onto equal indices, so a frame can be recognised after the
                // import.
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
    // Label 010 belongs to the frame written with k = 9, because labels start at 1 and k at 0.
    ASSERT_TRUE(u8.Open(folder.Wide(L"out/long_010.u8").c_str()));
    EXPECT_EQ(u8.Width(), 3);
    EXPECT_EQ(u8.Ptr()[0], 9);
    EXPECT_EQ(u8.Ptr()[5], 255);
    const std::string bmp = ReadBytes(folder.Wide(L"out/clip_01.bmp"));
    // The two BMP headers take 14 + 40 = 54 bytes, and a row of 3 pixels takes 9 bytes padded to
    // 12.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The file's first row is the image's bottom row: pixel (0, 1) = 100, 110, 120 as B, G, R.
    EXPECT_EQ(uint8_t(bmp[54]), 120);
    EXPECT_EQ(uint8_t(bmp[55]), 110);
    EXPECT_EQ(uint8_t(bmp[56]), 100);

    WriteBytes(folder.WPath("bad.avi"), std::string(512, '\x7f'));
    CImgBatch keep;
    // An entry present beforehand shows that a failed import leaves the batch as it was.
    keep.Add("kept.flt");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(keep.ImportAVI(wxString(folder.WPath("bad.avi")), out));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CImgBatch::ImportAVI]"), std::string::npos);
    EXPECT_EQ(keep.GetCount(), 1);
}

TEST(ImgBatchAvi, ImportBeyondItsBudgetIsRefusedBeforeAnyFrameIsWritten)
{
    // 50 frames of 64 x 64 in about 2 KB: 50 raw 8-bit files of 4096 bytes and a header. Below
    // their size the video is refused with the reason and the folder stays empty; at it, every
    // frame comes in black.
    SColorTable::Initialize();
    TempFolder folder("wexlo-avi");
    const std::wstring rle = folder.WPath("rle.avi");
    WriteBytes(rle, EmptyRleAvi(64, 64, 50));
    // The input stays under 3000 bytes while its frames need 208000, so the size of the video file
    // says nothing about the cost of importing it.
    ASSERT_LT(ReadBytes(rle).size(), 3000u);
    // One file takes 4096 pixel bytes and a 64-byte header, 4160 in all, and 50 of them take
    // 208000.
    const uint64_t frameFiles = 50 * (64 * 64 + 64);
    struct Case { const char* name; const std::wstring* path; uint64_t budget; bool imports; int frames; };
    const std::wstring made = folder.WPath("made.avi");
    {
        CGenAVI avi;
        ASSERT_TRUE(avi.Create(made.c_str(), 32, 16, 24, 0, 10));
        const std::vector<unsigned char> rgb(32 * 16 * 3, 7);
        for (int k = 0; k < 30; ++k)
            ASSERT_TRUE(avi.AddImage(rgb.data()));
        ASSERT_TRUE(avi.Close());
    }
    // A row of 32 pixels is 96 bytes, already a multiple of 4, so no padding is added: 1590 bytes
    // per file and 47700 for 30.
    const uint64_t bmpFiles = 30 * (54 + 32 * 16 * 3);
    // 1200 frames of 2048 x 2048 in 32 KB would write 5 GB: beyond the default budget.
    const std::wstring crafted = folder.WPath("crafted.avi");
    WriteBytes(crafted, EmptyRleAvi(2048, 2048, 1200));
    // The budget is inclusive: the exact total imports and one byte less is refused. A budget of
    // 10000 would hold two whole files, so the empty folder there shows that the total is judged
    // before the first write.
    const Case cases[] = {
        {"rle below", &rle, frameFiles - 1, false, 0},
        {"rle lowered", &rle, 10000, false, 0},
        {"rle at", &rle, frameFiles, true, 50},
        {"colour below", &made, bmpFiles - 1, false, 0},
        {"colour at", &made, bmpFiles, true, 30},
        {"crafted", &crafted, CImgBatch::kAviImportBudget, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path out = folder.Path(std::string("out_") + c.name);
        std::filesystem::create_directory(out);
        CImgBatch b;
        // Imported frames are appended after this entry, hence the count of 1 + frames, and a
        // refusal leaves it alone.
        b.Add("kept.flt");
        CReportCapture said;
        EXPECT_EQ(b.ImportAVI(wxString(*c.path), wxString(out.wstring()), c.budget), c.imports);
        EXPECT_EQ(b.GetCount(), 1 + c.frames);
        EXPECT_EQ(int(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator())),
                  c.frames);
        if (!c.imports) {
            ASSERT_EQ(said.Lines().size(), 1u);
            EXPECT_EQ(said.Lines()[0].function, "CImgBatch::ImportAVI");
            EXPECT_NE(said.Lines()[0].message.find("more than an import may write"), std::string::npos);
        }
    }
    CImg2D<unsigned char> u8;
    ASSERT_TRUE(u8.Open(folder.Wide(L"out_rle at/rle_50.u8").c_str()));
    EXPECT_EQ(u8.Width(), 64);
    EXPECT_EQ(u8.Height(), 64);
    EXPECT_EQ(*std::max_element(u8.Ptr(), u8.Ptr() + 64 * 64), 0);
}

TEST(ImgBatchAvi, ImportFitsItsBudgetAndTheFreeSpace)
{
    // The frames' bytes against the budget and the folder's free space, products saturated.
    struct Case { long long frames; uint64_t frameBytes, budget, freeBytes; bool fits; const char* says; };
    // Both limits are inclusive. The crafted size gives 1200 x 4194368 = 5033241600 bytes, above 4
    // GiB. For 2^40 frames a product that wrapped would be 2^64 - 2^40 and pass the budget, while
    // the saturated one exceeds it by one. No frames fit even into nothing.
    const Case cases[] = {
        {10, 100, 1000, 1000, true, ""},
        {10, 100, 999, 5000, false, "10 frames of 100 B each would take 1000 B, more than an import may write (999 B)"},
        {10, 100, 5000, 999, false, "more than the free space of the folder (999 B)"},
        {1200, 4194368, 4ULL << 30, UINT64_MAX, false, "1200 frames of 4.2 MB each would take 5.0 GB"},
        {1LL << 40, UINT64_MAX, UINT64_MAX - 1, UINT64_MAX, false, "more than an import may write"},
        {0, 100, 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        SReason why;
        EXPECT_EQ(AviImportFits(c.frames, c.frameBytes, c.budget, c.freeBytes, &why), c.fits);
        if (!c.fits) {
            std::string said = why.text;
            // Fills the placeholders from left to right. The text needs one %s for each value,
            // since replace throws when find comes back empty-handed.
            for (const std::string& v : why.values)
                said.replace(said.find("%s"), 2, v);
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
        }
    }
}
