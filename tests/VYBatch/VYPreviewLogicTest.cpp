// The multi-image preview's rules without a window: grid layout, paging, fitted sizes, key and
// wheel moves, the slots following a moved batch entry, the reduced JPEG decode and the
// thumbnails of pictures.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/image.h>

#include <tiffio.h>

#include "../Display/CraftedFiles.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Shape/ImgBatch.h"
#include "VY/VYPreviewLogic.h"

using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {

// A w x h JPEG whose left half is red and right half blue, saved by the toolkit.
std::wstring PreviewJpeg(const TempFolder& dir, const std::string& name, int w, int h)
{
    wxInitAllImageHandlers();
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, x < w / 2 ? 220 : 20, 30, x < w / 2 ? 20 : 220);
    const std::wstring path = dir.WPath(name);
    EXPECT_TRUE(image.SaveFile(wxString(path), wxBITMAP_TYPE_JPEG));
    return path;
}

}  // namespace

TEST(VYPreviewLogic, LayoutCentresWholeCells)
{
    struct Case { int w, h, cw, ch, columns, rows, left, top, right, bottom; };
    const Case cases[] = {
        {650, 500, 300, 225, 2, 2, 25, 25, 625, 475},
        {100, 100, 300, 225, 1, 1, -100, -62, 200, 163},  // smaller than a cell: one cell, centred
        {1280, 1024, 50, 400, 25, 2, 15, 112, 1265, 912},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        SVYPreviewGrid grid;
        ASSERT_TRUE(VYPreviewLayout(c.w, c.h, c.cw, c.ch, &grid));
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.left, c.left);
        EXPECT_EQ(grid.top, c.top);
        EXPECT_EQ(grid.right, c.right);
        EXPECT_EQ(grid.bottom, c.bottom);
        ASSERT_EQ(int(grid.cells.size()), c.columns * c.rows);
        // Row by row, each cell exactly one cell size, the last ending at the grid's corner.
        const QOR::CRect<int>& last = grid.cells.back();
        EXPECT_EQ(last.right, c.right);
        EXPECT_EQ(last.bottom, c.bottom);
        if (c.columns > 1) {
            EXPECT_EQ(grid.cells[1].left, c.left + c.cw);
        }
        for (const QOR::CRect<int>& cell : grid.cells) {
            EXPECT_EQ(cell.Width(), c.cw);
            EXPECT_EQ(cell.Height(), c.ch);
        }
    }
    // An empty client area leaves the grid as it was.
    SVYPreviewGrid grid;
    ASSERT_TRUE(VYPreviewLayout(650, 500, 300, 225, &grid));
    EXPECT_FALSE(VYPreviewLayout(0, 500, 300, 225, &grid));
    EXPECT_FALSE(VYPreviewLayout(650, -1, 300, 225, &grid));
    EXPECT_EQ(grid.columns, 2);
    // The entry under a point: only cells whose entry exists count.
    EXPECT_EQ(VYPreviewEntryAt(grid, 4, 7, 30, 30), 4);
    EXPECT_EQ(VYPreviewEntryAt(grid, 4, 7, 400, 300), -1);  // entry 7 does not exist
    EXPECT_EQ(VYPreviewEntryAt(grid, 4, 7, 10, 10), -1);    // the margin
    EXPECT_EQ(VYPreviewEntryAt(grid, 4, 7, 325, 25), 5);    // the left edge belongs to the cell
}

TEST(VYPreviewLogic, PagingMovesByWholeRows)
{
    struct Case { int first, current, columns, cells, expected; };
    const Case cases[] = {
        {0, 3, 2, 4, 0},  {0, 5, 2, 4, 2},  {6, 0, 2, 4, 0},  {6, 5, 2, 4, 4},
        {0, 9, 3, 6, 6},  {0, 4, 1, 1, 4},  {4, 3, 1, 1, 3},  // one cell: every move one row
        {1, 0, 3, 6, 0},  // a page start that is no row start (after a resize) never goes below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.current << " " << c.columns);
        const int first = VYPreviewPageStart(c.first, c.current, c.columns, c.cells);
        EXPECT_EQ(first, c.expected);
        EXPECT_GE(c.current, first);
        EXPECT_LT(c.current, first + c.cells);
    }
    EXPECT_EQ(VYPreviewClampEntry(-3, 5), 0);
    EXPECT_EQ(VYPreviewClampEntry(9, 5), 4);
    EXPECT_EQ(VYPreviewClampEntry(2, 0), 0);
}

TEST(VYPreviewLogic, FittedSizeKeepsTheAspectRatio)
{
    struct Case { int iw, ih, cw, ch, tw, th; };
    const Case cases[] = {
        {4000, 3000, 300, 225, 300, 225}, {3000, 4000, 300, 225, 169, 225}, {100, 50, 300, 225, 300, 150},
        {10, 10, 300, 225, 225, 225},     // small pictures are enlarged
        {1, 100000, 300, 225, 1, 225},     // never thinner than a pixel
        {60000, 60000, 400, 50, 50, 50},   // products past 2^31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iw << " x " << c.ih);
        const QOR::CSize2D<int> fit = VYPreviewFittedSize(c.iw, c.ih, c.cw, c.ch);
        EXPECT_EQ(fit.width, c.tw);
        EXPECT_EQ(fit.height, c.th);
    }
}

TEST(VYPreviewLogic, KeysAndWheelStayInsideTheEntries)
{
    using K = EVYPreviewKey;
    // Seven entries in three columns: rows 0-2, 3-5 and 6.
    struct Case { K key; bool shift; int current; int target; int from; int to; };
    const Case cases[] = {
        {K::Right, true, 6, -1, -1, -1},  // Shift+Right on the last entry
        {K::Home, true, 0, -1, -1, -1},   // Shift+Home on entry 0
        {K::Home, true, 4, 0, 4, 0},      {K::End, false, 2, 6, -1, -1},  {K::End, false, 6, -1, -1, -1},
        {K::Left, false, 0, -1, -1, -1},  {K::Left, true, 3, 2, 3, 2},    {K::Up, false, 4, 1, -1, -1},
        {K::Up, false, 2, -1, -1, -1},    {K::Down, false, 1, 4, -1, -1},
        {K::Down, true, 4, 6, 4, 6},      // nothing below, a partly filled row after: to the end
        {K::Down, false, 5, 6, -1, -1},   {K::Down, false, 6, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << " shift " << c.shift << " from " << c.current);
        const SVYPreviewMove move = VYPreviewKeyMove(c.key, c.shift, c.current, 7, 3);
        EXPECT_TRUE(move.handled);
        EXPECT_EQ(move.target, c.target);
        EXPECT_EQ(move.shiftFrom, c.from);
        EXPECT_EQ(move.shiftTo, c.to);
    }
    EXPECT_TRUE(VYPreviewKeyMove(K::Enter, false, 3, 7, 3).gotoEntry);
    EXPECT_TRUE(VYPreviewKeyMove(K::AltEnter, false, 3, 7, 3).toggleMaximize);
    EXPECT_FALSE(VYPreviewKeyMove(K::Other, true, 3, 7, 3).handled);
    for (K key : {K::Home, K::End, K::Left, K::Right, K::Up, K::Down})  // an empty preview
        EXPECT_EQ(VYPreviewKeyMove(key, true, 0, 0, 2).target, -1);

    // Six entries in three columns: the wheel reaches the last entry from the last row, the
    // Down key does not.
    EXPECT_EQ(VYPreviewWheelTarget(-120, 4, 6, 3), 5);
    EXPECT_EQ(VYPreviewKeyMove(K::Down, false, 4, 6, 3).target, -1);
    EXPECT_EQ(VYPreviewWheelTarget(-120, 5, 6, 3), -1);
    EXPECT_EQ(VYPreviewWheelTarget(-120, 1, 6, 3), 4);
    EXPECT_EQ(VYPreviewWheelTarget(120, 4, 6, 3), 1);
    EXPECT_EQ(VYPreviewWheelTarget(120, 1, 6, 3), -1);
    EXPECT_EQ(VYPreviewWheelTarget(-120, 5, 7, 3), 6);
    EXPECT_EQ(VYPreviewWheelTarget(-120, 6, 7, 3), -1);
}

TEST(VYPreviewLogic, SlotsFollowAMovedBatchEntry)
{
    struct Case { int from, to; };
    for (const Case& c : {Case {1, 3}, Case {3, 0}, Case {0, 4}, Case {4, 0}, Case {2, 2}, Case {-1, 2}, Case {1, 5}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        QOR::CImgBatch batch;
        std::vector<wxString> slots;
        for (const char* name : {"/a.png", "/b.png", "/c.png", "/d.png", "/e.png"}) {
            batch.Add(name);
            slots.push_back(name);
        }
        if (VYPreviewCanShift(c.from, c.to, batch.GetCount()))
            batch.Shift(c.from, c.to);
        VYPreviewRotate(slots, c.from, c.to);
        for (int i = 0; i < batch.GetCount(); ++i)
            EXPECT_EQ(slots[size_t(i)], batch.GetAt(i)) << i;
    }
    EXPECT_FALSE(VYPreviewCanShift(4, 4, 5));
    EXPECT_FALSE(VYPreviewCanShift(0, 5, 5));
    EXPECT_TRUE(VYPreviewCanShift(0, 4, 5));
}

TEST(VYPreviewLogic, PictureListAndJpegReduction)
{
    for (const char* ext : {"bmp", "CUR", "gif", "ico", "jpg", "JPEG", "pcx", "png", "tif", "Tiff", "xbm", "xpm"})
        EXPECT_TRUE(VYPreviewIsPicture(ext)) << ext;
    for (const char* ext : {"flt", "shp", "u8", "im3", "", "pngx"})
        EXPECT_FALSE(VYPreviewIsPicture(ext)) << ext;

    struct Case { int iw, ih, cw, ch, scale; };
    const Case cases[] = {
        {4000, 3000, 300, 225, 8}, {1000, 750, 300, 225, 2}, {300, 225, 300, 225, 1},
        {2400, 1800, 300, 225, 8}, {2399, 1799, 300, 225, 8},  // 300 x 225 after rounding up
        {2392, 1792, 300, 225, 4}, {3000, 4000, 300, 225, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VYPreviewJpegScale(c.iw, c.ih, c.cw, c.ch), c.scale) << c.iw << " x " << c.ih;
}

// A file of several scans is decoded through a buffer of all its coefficients at full size,
// whatever the reduction: headers of a few hundred bytes whose buffer passes the read budget are
// refused before it is made (and not handed to the toolkit's reader, which needs more), and a
// file of more scans than its size allows ends. A single scan needs no such buffer and reads.
TEST(VYPreviewLogic, ReducedJpegDecodeHoldsTheCoefficientsToTheBudget)
{
    using QOR::Test::CraftedJpegBytes;
    TempFolder dir("wexlo-preview");
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t budget;       // 0: the default
        const char* reason;    // null: read, flat grey
    };
    const Case cases[] = {
        {"progressive 16384 x 16384 RGB", CraftedJpegBytes(16384, 16384, 3, true), 0, "Too large for the memory"},
        {"the same with 256 scans", CraftedJpegBytes(16384, 16384, 3, true, 255), 0, "Too large for the memory"},
        {"progressive 4096 x 4096 RGB under a budget of 64 MiB", CraftedJpegBytes(4096, 4096, 3, true, 2), 64u << 20,
         "Too large for the memory"},
        {"the same at the default budget", CraftedJpegBytes(4096, 4096, 3, true, 2), 0, nullptr},
        {"progressive 1024 x 1024 grey of 300 scans", CraftedJpegBytes(1024, 1024, 1, true, 299), 0, "Too many scans"},
        {"progressive 8192 x 4096 grey of 140 scans: a large picture is allowed fewer (128)",
         CraftedJpegBytes(8192, 4096, 1, true, 139), 0, "Too many scans"},
        {"the same of 20 scans", CraftedJpegBytes(8192, 4096, 1, true, 19), 0, nullptr},
        {"baseline 16384 x 16384 RGB", CraftedJpegBytes(16384, 16384, 3, false), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.bytes.size(), 20000u);
        const std::wstring path = dir.WPath("crafted.jpg");
        WriteBytes(path, c.bytes);
        QOR::CReadBudgetScope budget(c.budget);
        SVYJpegPicture picture;
        bool overBudget = true;
        testing::internal::CaptureStderr();
        const bool read = VYReadJpegReduced(path, 100, 75, &picture, &overBudget);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.reason) {
            EXPECT_FALSE(read);
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            EXPECT_EQ(overBudget, std::string(c.reason) == "Too large for the memory");
            EXPECT_EQ(picture.width, 0);
            if (overBudget) {
                wxImage thumb;
                testing::internal::CaptureStderr();
                EXPECT_FALSE(VYPreviewPictureThumb(wxString(path), 100, 75, &thumb));
                testing::internal::GetCapturedStderr();
            }
            continue;
        }
        ASSERT_TRUE(read) << said;
        EXPECT_FALSE(overBudget);
        ASSERT_EQ(picture.rgb.size(), size_t(picture.width) * picture.height * 3);
        EXPECT_EQ(std::count(picture.rgb.begin(), picture.rgb.end(), 128), std::ptrdiff_t(picture.rgb.size()));
    }
}

TEST(VYPreviewLogic, ReducedJpegDecodeAndThumbnails)
{
    TempFolder dir("wexlo-preview");
    const std::wstring jpeg = PreviewJpeg(dir, "photo.jpg", 640, 480);
    SVYJpegPicture picture;
    ASSERT_TRUE(VYReadJpegReduced(jpeg, 100, 75, &picture));
    EXPECT_EQ(picture.scale, 4);
    EXPECT_EQ(picture.width, 160);
    EXPECT_EQ(picture.height, 120);
    EXPECT_EQ(picture.fullWidth, 640);
    EXPECT_EQ(picture.fullHeight, 480);
    ASSERT_EQ(picture.rgb.size(), size_t(160 * 120 * 3));
    // The halves keep their colours (within the JPEG's loss).
    const unsigned char* left = &picture.rgb[(60 * 160 + 20) * 3];
    const unsigned char* right = &picture.rgb[(60 * 160 + 140) * 3];
    EXPECT_NEAR(left[0], 220, 12);
    EXPECT_NEAR(left[2], 20, 12);
    EXPECT_NEAR(right[0], 20, 12);
    EXPECT_NEAR(right[2], 220, 12);

    // Files that are no JPEG, or whose header announces a picture too large to decode, fail
    // and leave the picture as it was.
    std::string bytes = ReadBytes(jpeg);
    size_t sof = 0;
    for (size_t i = 0; i + 9 < bytes.size(); ++i)
        if (uint8_t(bytes[i]) == 0xFF && (uint8_t(bytes[i + 1]) == 0xC0 || uint8_t(bytes[i + 1]) == 0xC2)) {
            sof = i;
            break;
        }
    ASSERT_GT(sof, 0u);
    std::string huge = bytes;
    for (size_t k : {5u, 6u, 7u, 8u})
        huge[sof + k] = char(0xFD);  // 65021 x 65021
    WriteBytes(dir.WPath("huge.jpg"), huge);
    WriteBytes(dir.WPath("text.jpg"), "not a picture");
    WriteBytes(dir.WPath("empty.jpg"), "");
    WriteBytes(dir.WPath("cut.jpg"), bytes.substr(0, 40));
    for (const char* name : {"huge.jpg", "text.jpg", "empty.jpg", "cut.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(VYReadJpegReduced(dir.WPath(name), 100, 75, &picture));
        EXPECT_EQ(picture.width, 160);
    }

    // Thumbnails: the fitted size; a PNG named .jpg goes through the toolkit's loader.
    wxImage png(40, 20);
    ASSERT_TRUE(png.SaveFile(wxString(dir.WPath("small.png")), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(png.SaveFile(wxString(dir.WPath("named.jpg")), wxBITMAP_TYPE_PNG));
    struct Case { const char* name; int w, h; };
    for (const Case& c : {Case {"photo.jpg", 100, 75}, Case {"small.png", 100, 50}, Case {"named.jpg", 100, 50}}) {
        SCOPED_TRACE(c.name);
        wxImage thumb;
        ASSERT_TRUE(VYPreviewPictureThumb(wxString(dir.WPath(c.name)), 100, 75, &thumb));
        EXPECT_EQ(thumb.GetWidth(), c.w);
        EXPECT_EQ(thumb.GetHeight(), c.h);
    }
    wxImage thumb;
    EXPECT_FALSE(VYPreviewPictureThumb(wxString(dir.WPath("text.jpg")), 100, 75, &thumb));
    WriteBytes(dir.WPath("broken.png"), "\x89PNG\r\n\x1a\n broken");
    EXPECT_FALSE(VYPreviewPictureThumb(wxString(dir.WPath("broken.png")), 100, 75, &thumb));
    // A PNG whose header announces 100000 x 100000 pixels is refused before it is decoded.
    std::string announced = ReadBytes(dir.WPath("small.png"));
    const char side[4] = {0x00, 0x01, char(0x86), char(0xA0)};
    std::memcpy(&announced[16], side, 4);
    std::memcpy(&announced[20], side, 4);
    WriteBytes(dir.WPath("announced.png"), announced);
    EXPECT_FALSE(VYPreviewPictureThumb(wxString(dir.WPath("announced.png")), 100, 75, &thumb));
}

// Thumbnails of pictures the toolkit refuses: a BMP of 565 bit fields after a 40-byte header,
// and an 8-bit grey TIFF in 16 x 16 tiles, partial tiles at its edges.
TEST(VYPreviewLogic, ThumbnailsOfBitFieldBmpAndTiledTiff)
{
    wxInitAllImageHandlers();
    TempFolder dir("wexlo-preview-own");
    auto le = [](std::string* s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *s += char((v >> (8 * i)) & 255);
    };
    std::string bmp = "BM";
    le(&bmp, 14 + 40 + 12 + 8, 4);
    le(&bmp, 0, 4);
    le(&bmp, 66, 4);
    for (uint32_t v : {40u, 2u, 2u})
        le(&bmp, v, 4);
    le(&bmp, 1, 2);
    le(&bmp, 16, 2);
    le(&bmp, 3, 4);   // bit fields
    for (int i = 0; i < 5; ++i)
        le(&bmp, 0, 4);
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
        le(&bmp, mask, 4);
    for (uint32_t pixel : {0x001Fu, 0x001Fu, 0xF800u, 0xF800u})   // bottom row blue, top row red
        le(&bmp, pixel, 2);
    WriteBytes(dir.WPath("fields.bmp"), bmp);
    wxImage thumb;
    ASSERT_TRUE(VYPreviewPictureThumb(wxString(dir.WPath("fields.bmp")), 100, 75, &thumb));
    EXPECT_EQ(thumb.GetWidth(), 75);
    EXPECT_EQ(thumb.GetHeight(), 75);
    EXPECT_GT(thumb.GetRed(0, 0), 200);   // red above, blue below
    EXPECT_LT(thumb.GetBlue(0, 0), 60);
    EXPECT_GT(thumb.GetBlue(0, 74), 200);
    EXPECT_LT(thumb.GetRed(0, 74), 60);

    TIFF* tif = TIFFOpen(QOR::WideToUtf8(dir.WPath("tiles.tif")).c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(40));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(20));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(16));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
    std::vector<unsigned char> tile(256, 200);
    for (uint32_t y = 0; y < 20; y += 16)
        for (uint32_t x = 0; x < 40; x += 16)
            ASSERT_GE(TIFFWriteTile(tif, tile.data(), x, y, 0, 0), 0);
    TIFFClose(tif);
    ASSERT_TRUE(VYPreviewPictureThumb(wxString(dir.WPath("tiles.tif")), 100, 75, &thumb));
    EXPECT_EQ(thumb.GetWidth(), 100);
    EXPECT_EQ(thumb.GetHeight(), 50);
    EXPECT_EQ(thumb.GetGreen(99, 49), 200);
}
