// The Batch menu's rules without a window: the run over a scratch image, output paths, the
// folder listing, Rename and Delete answers, typed conversion, body geometry and pixel rules.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Image/RawFile.h"
#include "Shape/MeasureTool.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"

namespace fs = std::filesystem;
using QOR::CFltImg;
using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {

// Goes through the wide string, so the name is not pushed through a narrow encoding on its way
// into wxString.
wxString BatchW(const fs::path& p)
{
    return wxString(p.wstring());
}

// Keeps the order of the list, so a comparison with the result checks sorting as well as content.
// lexically_relative works on the text alone and never asks the disk, so links are not resolved,
// and generic_string gives forward slashes on every platform.
std::vector<std::string> BatchRelative(const std::vector<wxString>& paths, const fs::path& root)
{
    std::vector<std::string> out;
    for (const wxString& p : paths)
        out.push_back(fs::path(p.ToStdWstring()).lexically_relative(root).generic_string());
    return out;
}

// A float image file of w x h holding value at every pixel.
wxString BatchFlt(const TempFolder& dir, const std::string& name, int w, int h, float value)
{
    CFltImg img(w, h, value);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // wxString cannot do.
    EXPECT_TRUE(img.Save(dir.WPath(name).c_str()));
    return BatchW(dir.Path(name));
}

}  // namespace

// An empty folder falls back to the folder of the entry. A given image name replaces the entry's
// name but not its folder, and an empty extension keeps the one the name has. For s.shp with image
// photo.png, suffix _real and extension flt, the stem photo gives /out/photo_real.flt.
TEST(VYBatchLogic, OutputPathRule)
{
    struct Case { const char* entry; const char* folder; const char* image; const char* prefix; const char* suffix;
                  const char* ext; const char* expected; };
    const Case cases[] = {
        {"/data/a.png", "/out", "", "R_", "", "u8", "/out/R_a.u8"},
        {"/data/a.png", "", "", "R_", "", "u8", "/data/R_a.u8"},
        {"/data/s.shp", "/out", "photo.png", "", "_real", "flt", "/out/photo_real.flt"},
        {"/data/s.shp", "", "photo.png", "", "", "", "/data/photo.png"},
        {"/data/a.png", "/out", "", "", "", "flt", "/out/a.flt"},
        {"/data/a.jpg", "/out", "", "", "", "flt", "/out/a.flt"},  // a.png and a.jpg meet: the second replaces
        {"/data/a.b.flt", "/out/", "", "", "", "", "/out/a.b.flt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(VYBatchOutputPath(c.entry, c.folder, c.image, c.prefix, c.suffix, c.ext), c.expected);
    }
}

TEST(VYBatchLogic, LoadFolderListsTheTreeWithoutFollowingFolderLinks)
{
    TempFolder dir("wexlo-batch");
    const fs::path root = dir.path;
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / "only");
    // One byte of content is enough because the listing goes by name: these files are no valid
    // images and are still expected below. The mixed case of the extensions checks that matching
    // ignores case.
    for (const char* f : {"X.JPG", "x.jpeg", "b.jp2", "y.TIFF", "z.txt", ".hidden.png", "sub/c.png", "sub/A.BMP",
                          "sub/deeper/d.flt", "only/e.u8", "noext", "g.PGM", "sub/h.pbm", "p.ppm"})
        WriteBytes((root / f).wstring(), "x");
    // A link back to the top: the listing must end and not repeat the tree.
    fs::create_directory_symlink(root, root / "sub" / "loop");
    struct Case { int choice; std::vector<std::string> expected; };
    // Expected order: the contents of subfolders come before a folder's own files, at each level,
    // so sub/deeper/d.flt precedes sub/A.BMP. Names sort by character code, which puts .hidden.png
    // before X.JPG and X.JPG before g.PGM. Choice 0 leaves out b.jp2, noext and z.txt, choice 6
    // takes jp2 together with jpg and jpeg, and choice 22 takes every file, even one without an
    // extension.
    const Case cases[] = {
        {0, {"only/e.u8", "sub/deeper/d.flt", "sub/A.BMP", "sub/c.png", "sub/h.pbm", ".hidden.png", "X.JPG", "g.PGM",
             "p.ppm", "x.jpeg", "y.TIFF"}},
        {6, {"X.JPG", "b.jp2", "x.jpeg"}},
        {9, {"sub/h.pbm", "g.PGM", "p.ppm"}},
        {11, {"y.TIFF"}},
        {1, {"sub/A.BMP"}},
        {22, {"only/e.u8", "sub/deeper/d.flt", "sub/A.BMP", "sub/c.png", "sub/h.pbm", ".hidden.png", "X.JPG", "b.jp2",
              "g.PGM", "noext", "p.ppm", "x.jpeg", "y.TIFF", "z.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(BatchRelative(VYListFolder(BatchW(root), c.choice), root), c.expected);
    }
    // Files only in subfolders fill the list from them.
    EXPECT_EQ(BatchRelative(VYListFolder(BatchW(root / "only"), 0), root / "only"), std::vector<std::string>{"e.u8"});
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(VYListFolder(BatchW(root / "missing"), 0).empty());
    // The count is the first index past the valid choices. The folder does hold files, so the
    // empty list comes from the choice.
    EXPECT_TRUE(VYListFolder(BatchW(root), kVYLoadFolderChoiceCount).empty());
}

// An answer is a prefix, then optionally a start number, a digit count and a postfix. "a_ 12 4 _R"
// starts at 12 padded to four digits, giving a_0012_R and then a_0013_R.
TEST(VYBatchLogic, RenameAnswersAndCounters)
{
    struct Case { const char* answer; bool ok; std::vector<std::string> names; };
    // The digit count is a minimum width, so x999 is followed by x1000. A negative start becomes
    // 0, and nine digits are accepted where ten are refused. Separators alone, a fifth field, or a
    // slash in the prefix or postfix refuse the answer; a slash would lead the new name into
    // another folder.
    const Case cases[] = {
        {"img", true, {"img0", "img1", "img2"}},
        {"bc 0 2", true, {"bc00", "bc01", "bc02"}},
        {"a_ 12 4 _R", true, {"a_0012_R", "a_0013_R", "a_0014_R"}},
        {"x 5 3", true, {"x005", "x006", "x007"}},
        {"x 998 3", true, {"x998", "x999", "x1000"}},
        {"s -5 0", true, {"s0", "s1", "s2"}},
        {"d 0 9", true, {"d000000000", "d000000001", "d000000002"}},
        {" , ;", false, {}},
        {"a 1 2 b c", false, {}},
        {"a/b 1 2", false, {}},
        {"a 1 2 ../x", false, {}},
        {"a 0 10", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SVYRename r;
        ASSERT_EQ(VYParseRename(c.answer, &r), c.ok);
        // k is the position in the renamed sequence, counted from 0 and added to the start number.
        // Refused answers have no names, so the loop does not run for them.
        for (int k = 0; k < int(c.names.size()); ++k)
            EXPECT_EQ(r.prefix + VYRenameNumber(r, k) + r.postfix, c.names[size_t(k)]);
    }
    SVYRename bc;
    ASSERT_TRUE(VYParseRename("bc 0 2", &bc));
    // Two digits were asked for, yet 100 keeps all three: cutting it would make it collide with an
    // earlier name.
    EXPECT_EQ(VYRenameNumber(bc, 100), "100");
    EXPECT_EQ(VYRenameNumber(bc, 99), "99");
}

TEST(VYBatchLogic, RenameCarriesAShapeFilesImageOnlyBesideIt)
{
    TempFolder dir("wexlo-batch");
    QOR::CFltImg img(4, 3, 1.0f);
    QOR::CDispMgr mgr;
    mgr.SetCanvSize(4, 3);
    mgr.Add(new QOR::CRectDisp(QOR::CRect<double>(0, 0, 2, 2), QOR::SColor(1, 2, 3), false));
    // Saving with an image name writes the image beside the shape file, and the shape file refers
    // to it by that name.
    ASSERT_TRUE(QOR::SaveSHP(dir.WPath("s.shp").c_str(), L"photo.flt", &img, &mgr));
    ASSERT_TRUE(fs::exists(dir.Path("photo.flt")));
    // The order matters: the shape file itself is renamed first, then VYRenameShapeImage gets its
    // new path and the new stem. The image keeps its own extension, so photo.flt becomes n0.flt.
    fs::rename(dir.Path("s.shp"), dir.Path("n0.shp"));
    EXPECT_TRUE(VYRenameShapeImage(BatchW(dir.Path("n0.shp")), "n0"));
    EXPECT_TRUE(fs::exists(dir.Path("n0.flt")));
    EXPECT_FALSE(fs::exists(dir.Path("photo.flt")));
    QOR::CFltImg back;
    QOR::CDispMgr shapes;
    wxString name;
    // Opening the file again shows that the reference inside it was rewritten too; moving the
    // image alone would leave the shape file pointing at photo.flt.
    ASSERT_TRUE(QOR::OpenSHP(dir.WPath("n0.shp").c_str(), &back, &shapes, true, &name));
    EXPECT_EQ(name, "n0.flt");

    // A taken name, a missing image and a path outside the folder leave the shape file as it was.
    WriteBytes(dir.WPath("n1.flt"), "taken");
    EXPECT_FALSE(VYRenameShapeImage(BatchW(dir.Path("n0.shp")), "n1"));
    const std::string before = ReadBytes(dir.WPath("n0.shp"));
    fs::create_directories(dir.Path("inner"));
    // This file really exists at ../x.flt as seen from inner, so the refusal below is due to the
    // place of the image and not to its absence.
    WriteBytes(dir.WPath("x.flt"), "outside");
    std::string text = before;
    // 16 is the length of "IMAGEFILE n0.flt". If that text were not in the file, find would return
    // npos and replace would throw, so the test cannot pass on an unedited copy.
    text.replace(text.find("IMAGEFILE n0.flt"), 16, "IMAGEFILE ../x.flt");
    WriteBytes(dir.WPath("inner/t.shp"), text);
    EXPECT_FALSE(VYRenameShapeImage(BatchW(dir.Path("inner/t.shp")), "t"));
    EXPECT_TRUE(fs::exists(dir.Path("x.flt")));
    EXPECT_EQ(ReadBytes(dir.WPath("inner/t.shp")), text);
    // The shape file still names n0.flt, which is now gone: the rename must fail without touching
    // the reference.
    fs::remove(dir.Path("n0.flt"));
    EXPECT_FALSE(VYRenameShapeImage(BatchW(dir.Path("n0.shp")), "n5"));
    EXPECT_EQ(ReadBytes(dir.WPath("n0.shp")), before);
}

// The answer counts entries from 1 and the result from 0, so "delete 3 2" gives first 2 and gap 2.
// Missing numbers count as 1 and smaller ones are raised to 1, so "delete -4 -1" acts like plain
// "delete". The word must match exactly, including its case.
TEST(VYBatchLogic, DeleteAnswers)
{
    struct Case { const char* answer; bool ok; int first, gap; };
    const Case cases[] = {{"delete", true, 0, 1}, {"delete 3 2", true, 2, 2}, {"delete 5 8", true, 4, 8},
                          {"delete -4 -1", true, 0, 1}, {"Delete", false, 0, 0}, {"yes", false, 0, 0},
                          {"deleted 1 1", false, 0, 0}, {"delete 12", true, 11, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // -7 is no possible result, so an accepted answer that leaves an output unset is noticed.
        // For refused answers the outputs are not checked.
        int first = -7, gap = -7;
        ASSERT_EQ(VYParseDelete(c.answer, &first, &gap), c.ok);
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(gap, c.gap);
        }
    }
}

TEST(VYBatchLogic, TypedExportClampsAndMapsNaNToZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(VYClampCast<unsigned char>(-1.0f), 0);
    EXPECT_EQ(VYClampCast<unsigned char>(300.0f), 255);
    EXPECT_EQ(VYClampCast<unsigned char>(nan), 0);
    EXPECT_EQ(VYClampCast<unsigned char>(1e10f), 255);
    EXPECT_EQ(VYClampCast<short>(-1.7f), -1);
    EXPECT_EQ(VYClampCast<short>(40000.5f), 32767);
    EXPECT_EQ(VYClampCast<short>(-1e10f), -32768);
    EXPECT_EQ(VYClampCast<short>(nan), 0);
    EXPECT_EQ(VYClampCast<unsigned int>(-1.0f), 0u);
    // 4294967295 has no exact float; the nearest is 4294967296, one past the range. A limit
    // compared in float must therefore not let that value reach the cast.
    EXPECT_EQ(VYClampCast<unsigned int>(1e10f), 4294967295u);
    EXPECT_EQ(VYClampCast<unsigned int>(300.0f), 300u);
    EXPECT_EQ(VYClampCast<int>(nan), 0);

    TempFolder dir("wexlo-batch");
    CFltImg img(2, 2, 0.0f);
    const float values[4] = {-1, 300, nan, 1e10f};
    std::copy(values, values + 4, img.Data());
    // Type 3 writes two bytes per pixel and no header, so four pixels give 8 bytes. Comparing them
    // with a short array expects the byte order of the machine.
    ASSERT_TRUE(VYSaveRawAs(img, 3, dir.WPath("s16.raw").c_str()));
    const std::string s16 = ReadBytes(dir.WPath("s16.raw"));
    ASSERT_EQ(s16.size(), 8u);
    const short expected[4] = {-1, 300, 0, 32767};
    EXPECT_EQ(std::memcmp(s16.data(), expected, 8), 0);
    ASSERT_TRUE(VYSaveRawAs(img, 7, dir.WPath("d.raw").c_str()));
    // Type 7 takes eight bytes per pixel: 4 x 8 = 32.
    EXPECT_EQ(ReadBytes(dir.WPath("d.raw")).size(), 32u);
    // An entry without image data gives an empty file; an unknown type nothing.
    ASSERT_TRUE(VYSaveRawAs(CFltImg(), 0, dir.WPath("empty.raw").c_str()));
    EXPECT_TRUE(fs::exists(dir.Path("empty.raw")));
    EXPECT_EQ(fs::file_size(dir.Path("empty.raw")), 0u);
    EXPECT_FALSE(VYSaveRawAs(img, 8, dir.WPath("none.raw").c_str()));
}

TEST(VYBatchLogic, BodyGeometry)
{
    // A 10 x 10 image into a 100 x 80 entry.
    struct Anchor { int alignment, x, y; };
    // Alignments 0 to 8 run row by row over a 3 x 3 grid. The free space is 100 - 10 = 90 across
    // and 80 - 10 = 70 down, taken as none, half or all of it: 5 is the last column of the middle
    // row, so (90, 35). Numbers outside the grid, such as 12 and -1, mean the centre.
    const Anchor anchors[] = {{0, 0, 0},  {1, 45, 0},  {2, 90, 0},  {3, 0, 35}, {4, 45, 35}, {5, 90, 35},
                              {6, 0, 70}, {7, 45, 70}, {8, 90, 70}, {12, 45, 35}, {-1, 45, 35}};
    for (const Anchor& a : anchors) {
        SCOPED_TRACE(a.alignment);
        const QOR::CPt2D<int> p = VYInsertAnchor(a.alignment, 100, 80, 10, 10);
        EXPECT_EQ(p.x, a.x);
        EXPECT_EQ(p.y, a.y);
    }
    struct Turn { int angle, w, h, rw, rh, norm; };
    // The angle is brought into 0 to 359 first: -90 becomes 270 and 450 becomes 90. Quarter turns
    // swap the sides exactly. Other angles take the rounded bounding box: at 30 degrees 100 x 50
    // needs 86.6 + 25 = 111.6 by 50 + 43.3 = 93.3, so 112 x 93.
    const Turn turns[] = {{-90, 40, 30, 30, 40, 270}, {450, 40, 30, 30, 40, 90}, {30, 100, 50, 112, 93, 30},
                          {180, 40, 30, 40, 30, 180}, {720, 4, 3, 4, 3, 0}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.angle);
        int rw = 0, rh = 0, a = 0;
        VYRotateSize(t.angle, t.w, t.h, &rw, &rh, &a);
        EXPECT_EQ(rw, t.rw);
        EXPECT_EQ(rh, t.rh);
        EXPECT_EQ(a, t.norm);
    }
}

TEST(VYBatchLogic, PixelRulesMatchDirectResults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> a0 = {1, -4, 9, 2.5f, nan}, b = {3, 2, -1, 0.5f, 1};
    // One row per operation: sum, difference, product, quotient and the root of the sum of
    // squares. The first column pairs 1 with 3; the last starts from a NaN, which must survive all
    // five.
    const float expected[5][5] = {{4, -2, 8, 3, nan},
                                  {-2, -6, 10, 2, nan},
                                  {3, -8, -9, 1.25f, nan},
                                  {1.0f / 3, -2, -9, 5, nan},
                                  {std::sqrt(10.0f), std::sqrt(20.0f), std::sqrt(82.0f), std::sqrt(6.5f), nan}};
    for (int op = 0; op < 5; ++op) {
        SCOPED_TRACE(op);
        // VYPairOp writes its result over the first operand, so each operation needs a fresh copy.
        std::vector<float> a = a0;
        ASSERT_TRUE(VYPairOp(op, a.data(), b.data(), a.size()));
        for (size_t i = 0; i < a.size(); ++i) {
            // A NaN compares unequal even to itself, so it needs its own check.
            if (std::isnan(expected[op][i]))
                EXPECT_TRUE(std::isnan(a[i]));
            else
                EXPECT_FLOAT_EQ(a[i], expected[op][i]);
        }
    }
    std::vector<float> a = a0;
    const std::vector<float> zero = {1, 0, 1, 1, 1};
    // A single zero among the divisors makes the whole division fail.
    EXPECT_FALSE(VYPairOp(3, a.data(), zero.data(), a.size()));

    std::vector<float> f = {-4, 9, 0, nan, -0.0f};
    // The root keeps the sign of its input, so -4 gives -2 and not a NaN.
    VYValueOp(EVYCmd::BatchArithOneBatchSqrt, f.data(), f.size(), 0);
    EXPECT_EQ(f[0], -2);
    EXPECT_EQ(f[1], 3);
    EXPECT_EQ(f[2], 0);
    EXPECT_TRUE(std::isnan(f[3]));
    f = {-4, 9};
    VYValueOp(EVYCmd::BatchArithOneBatchAbsolute, f.data(), f.size(), 0);
    EXPECT_EQ(f, (std::vector<float>{4, 9}));
    VYValueOp(EVYCmd::BatchArithOneBatchPlusValue, f.data(), f.size(), 1.5f);
    VYValueOp(EVYCmd::BatchArithOneBatchTimesValue, f.data(), f.size(), 2);
    // The two steps build on each other in place: (4 + 1.5) x 2 = 11 and (9 + 1.5) x 2 = 21.
    EXPECT_EQ(f, (std::vector<float>{11, 21}));

    // Minimum and maximum replace only on a strict comparison: a NaN never enters, a NaN stays.
    std::vector<float> r = {nan, 5, 1}, p = {1, nan, 7};
    VYFoldOp(EVYCmd::BatchArithAveMinMaxMaximumOfBatch, r.data(), p.data(), r.size());
    EXPECT_TRUE(std::isnan(r[0]));
    EXPECT_EQ(r[1], 5);
    EXPECT_EQ(r[2], 7);
    VYFoldOp(EVYCmd::BatchArithAveMinMaxMinimumOfBatch, r.data(), p.data(), r.size());
    EXPECT_EQ(r[2], 7);
    r = {1, 2};
    p = {3, 4};
    // For the average the fold only adds up, 1 + 3 = 4 and 2 + 4 = 6. Dividing by the number of
    // images is not part of this step.
    VYFoldOp(EVYCmd::BatchArithAveMinMaxAverageOfBatch, r.data(), p.data(), r.size());
    EXPECT_EQ(r, (std::vector<float>{4, 6}));

    EXPECT_NEAR(VYIntensity(255, 0, 0, 0.299f, 0.587f, 0.114f), 76.245f, 1e-3f);
    EXPECT_NEAR(VYIntensity(255, 255, 255, 0.299f, 0.587f, 0.114f), 255.0f, 1e-3f);
    // Weights may be negative and the result is not clamped: -200 + 100 = -100.
    EXPECT_EQ(VYIntensity(200, 100, 50, -1, 1, 0), -100.0f);
}

TEST(VYBatchLogic, RunSkipsWhatCannotBeReadAndAbortLetsTheEntryFinish)
{
    QOR::SColorTable::Initialize();
    TempFolder dir("wexlo-batch");
    QOR::CImgBatch batch;
    batch.Add(BatchFlt(dir, "a.flt", 4, 3, 1));
    WriteBytes(dir.WPath("junk.flt"), "not an image");
    batch.Add(BatchW(dir.Path("junk.flt")));
    QOR::CDispMgr shapesOnly;
    shapesOnly.SetCanvSize(10, 10);
    shapesOnly.Add(new QOR::CRectDisp(QOR::CRect<double>(1, 1, 5, 5), QOR::SColor(9, 9, 9), false));
    ASSERT_TRUE(QOR::SaveSHP(dir.WPath("canvas.shp").c_str(), &shapesOnly));
    batch.Add(BatchW(dir.Path("canvas.shp")));
    batch.Add(BatchFlt(dir, "b.flt", 2, 2, 5));
    batch.Add(BatchFlt(dir, "c.flt", 2, 2, 6));
    // Entry 3 is selected so that the checks after the runs can tell a restored selection from one
    // left at the first or last entry.
    batch.SetSel(3);

    // The window's overlay: a measuring tool, which the run carries, and a plain shape, which it does not.
    CFltImg windowImage(4, 3, 0.0f);
    QOR::CDispMgr windowShapes;
    windowShapes.SetCanvSize(4, 3);
    windowShapes.Add(new QOR::CRectDisp(QOR::CRect<double>(0, 0, 1, 1), QOR::SColor(1, 1, 1), false));
    // The tool holds the address of windowImage. That image is declared before windowShapes and so
    // is destroyed after it, which keeps the pointer valid for the life of the tool.
    windowShapes.Add(new QOR::CRectStat(&windowImage, QOR::CRect<int>(0, 0, 2, 2), QOR::SColor(1, 1, 1),
                                        QOR::CRectStat::ERectStatMode(0)));

    std::vector<int> seen, loaded, shapes;
    auto work = [&](SVYBatchEntry& e) {
        seen.push_back(e.index);
        // The second run shows the values: 1 for an entry with an image, 2 for one with shapes
        // only.
        loaded.push_back(e.loaded);
        shapes.push_back(e.mgr->GetCount());
        return true;
    };
    // The false leaves out entries that have shapes but no image. Entry 1 cannot be read and entry
    // 2 is canvas.shp, so the work sees 0, 3 and 4, with their original indices.
    SVYBatchRun run = VYRunBatch(&batch, windowShapes, "/out", false, nullptr, work);
    EXPECT_EQ(seen, (std::vector<int>{0, 3, 4}));
    // One shape for each entry: the measuring tool, given anew every time and not piling up from
    // entry to entry.
    EXPECT_EQ(shapes, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(run.processed, 3);
    EXPECT_EQ(batch.GetSel(), 3);
    EXPECT_EQ(batch.GetCount(), 5);
    // The unreadable entry is named, then what the reader said about it; the shape-only entry is
    // no failure.
    ASSERT_GE(run.errors.size(), 2u);
    EXPECT_EQ(run.errors[0], "Failed to open: " + BatchW(dir.Path("junk.flt")));
    for (size_t i = 1; i < run.errors.size(); ++i)
        EXPECT_TRUE(run.errors[i].StartsWith("junk.flt: ")) << run.errors[i];
    // How many lines the reader adds is left open, so the count is kept as the base for the
    // failed-write check further down.
    const size_t unreadLines = run.errors.size();

    seen.clear();
    loaded.clear();
    // With true, the shape-only entry 2 takes part as well; the unreadable entry 1 is still
    // skipped.
    run = VYRunBatch(&batch, windowShapes, "", true, nullptr, work);
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(loaded, (std::vector<int>{1, 2, 1, 1}));

    // Abort asked while entry 3 works: entry 3 finishes, entry 4 never starts.
    seen.clear();
    bool abortNext = false;
    // The callback is asked before an entry starts, and false ends the run. Entry 3 sets the flag
    // while it works, so the answer changes only when entry 4 is due.
    run = VYRunBatch(
        &batch, windowShapes, "", false, [&](int, const wxString&) { return !abortNext; },
        [&](SVYBatchEntry& e) {
            seen.push_back(e.index);
            abortNext = e.index == 3;
            return true;
        });
    EXPECT_EQ(seen, (std::vector<int>{0, 3}));
    EXPECT_TRUE(run.aborted);
    EXPECT_EQ(batch.GetSel(), 3);

    // Work that stops the run.
    seen.clear();
    // Returning false from the work ends the run after that entry and is reported as stopped,
    // apart from an abort asked through the callback.
    run = VYRunBatch(&batch, windowShapes, "", false, nullptr, [&](SVYBatchEntry& e) {
        seen.push_back(e.index);
        return false;
    });
    EXPECT_EQ(seen, (std::vector<int>{0}));
    EXPECT_TRUE(run.stopped);

    // A failed write is logged, never listed as written.
    run = VYRunBatch(&batch, windowShapes, BatchW(dir.Path("no-such-folder")), false, nullptr, [&](SVYBatchEntry& e) {
        const wxString out = e.OutPath("", "", "flt", true);
        e.Wrote(e.image->Save(out.wc_str()), out);
        return true;
    });
    EXPECT_TRUE(run.written.empty());
    EXPECT_EQ(run.errors.size(), unreadLines + 3u);
    EXPECT_EQ(std::count_if(run.errors.begin(), run.errors.end(),
                            [](const wxString& line) { return line.StartsWith("Failed to save: "); }),
              3);
    EXPECT_EQ(windowImage.Width(), 4);  // the window's own image never changes
}

TEST(VYBatchLogic, StatisticsLinesMatchDirectSums)
{
    EXPECT_STREQ(kVYBatchStatHeader, "Name\tW\tH\tMin\tMax\tMean\tStdDev\tRMS");

    // A 3 x 2 image against sums formed here: divisor n - 1, RMS over w x h.
    const float values[6] = {1.5f, -2.0f, 4.0f, 0.25f, 3.0f, -1.0f};
    CFltImg img(3, 2, 0.0f);
    std::memcpy(img.Data(), values, sizeof values);
    // The pixels were written straight through Data(), so the image is told of the change before
    // its statistics are read.
    img.FloatDataChanged();
    double sum = 0, squares = 0;
    for (float v : values) {
        sum += v;
        // The square is formed in float and only then widened; the sum itself runs in double.
        squares += double(v * v);
    }
    // The sum is 5.75 and the squares add up to 32.3125. The deviation is the root of (32.3125 -
    // 5.75 x 5.75 / 6) / 5, about 2.315, and the RMS the root of 32.3125 / 6, about 2.321.
    const double mean = sum / 6, sd = std::sqrt((squares - sum * sum / 6) / 5), rms = std::sqrt(squares / 6);
    const wxString expected =
        wxString::Format("%%d.flt\t3\t2\t%g\t%g\t%g\t%g\t%g", -2.0, 4.0, double(float(mean)), sd, rms);
    // "%d" in the name stays as it is.
    EXPECT_EQ(VYBatchStatLine("%d.flt", img), expected);

    // Edge cases: one pixel (deviation 0) and a constant image of 5.
    EXPECT_EQ(VYBatchStatLine("one.u8", CFltImg(1, 1, 7.0f)), "one.u8\t1\t1\t7\t7\t7\t0\t7");
    EXPECT_EQ(VYBatchStatLine("five.flt", CFltImg(4, 3, 5.0f)), "five.flt\t4\t3\t5\t5\t5\t0\t5");
}
