/*
 * Exercises an ordered list of file names with one selected entry, first as a plain list and then
 * against real files. The list tests use names that need not exist, while deleting, renaming and
 * loading work in a temporary folder filled beforehand. The selection is an index shared by these
 * operations: it is -1 for an empty batch, and the loading, renaming and naming calls act on the
 * entry it points to. Many checks therefore look at the list, the selection and the disk together
 * after one call.
 */
#include "Foundation/TempFiles.h"
#include "Shape/ImgBatch.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace QOR;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {

// Goes through Add, so empty names and exact duplicates would be dropped and the first name
// becomes the selection. Decoding as UTF-8 keeps names such as "\xC3\xA9" intact on any locale.
CImgBatch Batch(const std::vector<std::string>& names)
{
    CImgBatch b;
    for (const std::string& n : names)
        b.Add(wxString::FromUTF8(n));
    return b;
}

std::vector<std::string> Names(const CImgBatch& b)
{
    std::vector<std::string> out;
    for (int i = 0; i < b.GetCount(); ++i)
        out.push_back(b.GetAt(i).utf8_string());
    return out;
}

std::vector<std::string> FileNames(const CImgBatch& b)
{
    std::vector<std::string> out;
    for (int i = 0; i < b.GetCount(); ++i)
        out.push_back(std::filesystem::path(b.GetAt(i).ToStdWstring()).filename().string());
    return out;
}

// n files "f0.raw" ... in the folder, added in order.
CImgBatch FilesIn(const TempFolder& folder, int n)
{
    CImgBatch b;
    for (int i = 0; i < n; ++i) {
        const std::string name = "f" + std::to_string(i) + ".raw";
        // One byte is enough, because these files are only deleted or renamed and never loaded as
        // images.
        WriteBytes(folder.WPath(name), "x");
        b.Add(wxString(folder.Path(name).wstring()));
    }
    return b;
}

}  // namespace

TEST(ImgBatch, AddInsertAndSelection)
{
    CImgBatch b;
    EXPECT_EQ(b.GetSel(), -1);
    b.Add(wxString());
    EXPECT_EQ(b.GetCount(), 0);
    b.Add(wxString("/d/a.flt"));
    EXPECT_EQ(b.GetSel(), 0);
    // An exact repeat is ignored, but names are compared with case, so A.flt on the next line
    // counts as new.
    b.Add(wxString("/d/a.flt"));
    b.Add(wxString("/d/A.flt"));
    EXPECT_EQ(Names(b), (std::vector<std::string>{"/d/a.flt", "/d/A.flt"}));

    CImgBatch e;
    // An index beyond the count is ignored, while one equal to the count appends; in an empty
    // batch only 0 is valid.
    e.Insert(1, wxString("x"));
    EXPECT_EQ(e.GetCount(), 0);
    e.Insert(0, wxString("x"));
    EXPECT_EQ(e.GetSel(), 0);

    CImgBatch c = Batch({"a", "b", "c"});
    c.SetSel(2);
    // The selection keeps its index, not its entry: inserting in front leaves it at 2, which now
    // names b instead of c.
    c.Insert(0, wxString("z"));
    EXPECT_EQ(c.GetSel(), 2);
    EXPECT_EQ(c.GetFullPath(), wxString("b"));
    c.Replace(3, wxString("y"));
    // Replace cannot append: with four entries, index 4 is out of range and w is dropped.
    c.Replace(4, wxString("w"));
    EXPECT_EQ(Names(c), (std::vector<std::string>{"z", "a", "b", "y"}));

    CImgBatch none;
    none.Append(c);
    EXPECT_EQ(none.GetSel(), 0);
    // Appending a batch to itself must work from the count at the start, as a loop following the
    // growing count would not end. Unlike Add, Append keeps repeats, so 4 entries become 8.
    none.Append(none);
    EXPECT_EQ(none.GetCount(), 8);

    CImgBatch five = Batch({"a", "b", "c", "d", "e"});
    // The index is clamped to the list and the result tells whether the selection moved: 99
    // becomes 4 and returns true, a second 4 returns false.
    EXPECT_TRUE(five.SetSel(99));
    EXPECT_EQ(five.GetSel(), 4);
    EXPECT_FALSE(five.SetSel(4));
    EXPECT_TRUE(five.SetSel(-5));
    EXPECT_EQ(five.GetSel(), 0);
    EXPECT_FALSE(none.SetSel(0) && CImgBatch().GetSel() != -1);
}

TEST(ImgBatch, ClearShiftAndSort)
{
    struct Case { int sel, clear, count, selAfter; };
    // An index from 0 to 2 removes that entry, -1 empties the batch, and other values such as -2
    // or 3 change nothing. With entry 2 selected, removing 1 or 2 leaves two entries and the
    // selection at 1.
    const Case cases[] = {{2, 1, 2, 1}, {2, 2, 2, 1}, {0, 2, 2, 0}, {1, -2, 3, 1}, {1, 3, 3, 1}, {1, -1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clear);
        CImgBatch b = Batch({"a", "b", "c"});
        b.SetSel(c.sel);
        b.Clear(c.clear);
        EXPECT_EQ(b.GetCount(), c.count);
        EXPECT_EQ(b.GetSel(), c.selAfter);
    }
    CImgBatch b = Batch({"a", "b", "c", "d", "e"});
    b.SetSel(3);
    // Takes the entry out at the first index and puts it back at the second; those between close
    // up by one. The reverse call restores the order, and equal or outlying indices return false.
    EXPECT_TRUE(b.Shift(0, 3));
    EXPECT_EQ(Names(b), (std::vector<std::string>{"b", "c", "d", "a", "e"}));
    EXPECT_TRUE(b.Shift(3, 0));
    EXPECT_EQ(Names(b), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_FALSE(b.Shift(2, 2));
    EXPECT_FALSE(b.Shift(-1, 2));
    EXPECT_FALSE(b.Shift(1, 5));
    EXPECT_EQ(b.GetSel(), 3);

    CImgBatch s = Batch({"b", "a", "B", "\xC3\xA9", "A"});
    s.SetSel(1);
    s.Sort();
    // The order follows character codes: capitals first, then small letters, then the accented
    // one. The selection stays at index 1, although that entry was a and is now B.
    EXPECT_EQ(Names(s), (std::vector<std::string>{"A", "B", "a", "b", "\xC3\xA9"}));
    EXPECT_EQ(s.GetSel(), 1);
}

TEST(ImgBatch, NamesOfTheSelectedEntry)
{
    CImgBatch b = Batch({"/data/run 1/img.02.tif"});
    EXPECT_EQ(b.GetFullName(), wxString("img.02.tif"));
    // Only the last dot separates the extension, so the inner .02 stays in the name, and the path
    // keeps its trailing slash.
    EXPECT_EQ(b.GetName(), wxString("img.02"));
    EXPECT_EQ(b.GetPath(), wxString("/data/run 1/"));
    CImgBatch empty;
    EXPECT_TRUE(empty.GetFullPath().empty());
    EXPECT_TRUE(empty.GetPath().empty());
}

TEST(ImgBatch, DeleteEveryStepFromTheEnd)
{
    TempFolder folder("wexlo-batch");
    ASSERT_TRUE(folder.Ok());
    CImgBatch b = FilesIn(folder, 6);
    // Start 1 and step 2 remove entries 1, 3 and 5, both from the batch and from disk.
    b.Delete(1, 2);
    EXPECT_EQ(FileNames(b), (std::vector<std::string>{"f0.raw", "f2.raw", "f4.raw"}));
    EXPECT_EQ(b.GetSel(), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::filesystem::exists(folder.Path("f" + std::to_string(i) + ".raw")), i % 2 == 0) << i;
    // A step of 0 still ends and removes every entry from the start index on.
    b.Delete(0, 0);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(b.GetSel(), -1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
    b.Delete(0, 1);  // empty batch: nothing
}

TEST(ImgBatch, DeleteKeepsWhatItCannotRemove)
{
    TempFolder folder("wexlo-batch");
    ASSERT_TRUE(folder.Ok());
    CImgBatch b = FilesIn(folder, 2);
    std::filesystem::create_directory(folder.Path("sub.raw"));
    // The file inside makes the folder non-empty, so a plain remove fails and only a recursive one
    // could delete it.
    WriteBytes(folder.WPath("sub.raw/inside.raw"), "x");
    b.Add(wxString(folder.Path("sub.raw").wstring()));
    b.Add(wxString(folder.Path("gone.raw").wstring()));
    testing::internal::CaptureStderr();
    b.Delete(0, 1);
    // The later entry is reported first, which fixes the walk from the end to the front. In that
    // direction a removal does not shift the indices still to be visited.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[CImgBatch::Delete] Failed to delete: gone.raw\n[CImgBatch::Delete] Failed to delete: sub.raw\n");
    EXPECT_EQ(FileNames(b), (std::vector<std::string>{"sub.raw", "gone.raw"}));
    EXPECT_EQ(b.GetSel(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("sub.raw/inside.raw")));
}

TEST(ImgBatch, RenameStaysInTheFolderAndKeepsTheExtension)
{
    TempFolder folder("wexlo-batch");
    ASSERT_TRUE(folder.Ok());
    CImgBatch b = FilesIn(folder, 2);
    WriteBytes(folder.WPath("taken.raw"), "y");
    std::filesystem::create_directory(folder.Path("sub"));
    // Refused are the empty name, the dot names, anything with either kind of separator, and a
    // name whose file exists once the extension is added: "taken" would become taken.raw.
    const char* refused[] = {"", ".", "..", "../up", "sub/x", "sub\\x", "/tmp/x", "taken"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(b.RenameFile(wxString(name)));
        EXPECT_EQ(FileNames(b)[0], "f0.raw");
        EXPECT_TRUE(std::filesystem::exists(folder.Path("f0.raw")));
    }
    // A rename may silently replace its target on some platforms, so the content is checked too.
    EXPECT_EQ(QOR::Test::ReadBytes(folder.WPath("taken.raw")), "y");
    // The .v2 is part of the new name and does not stand in for the old extension, which is still
    // appended.
    EXPECT_TRUE(b.RenameFile(wxString("new.v2")));
    EXPECT_EQ(b.GetFullName(), wxString("new.v2.raw"));
    EXPECT_EQ(b.GetFullPath().ToStdWstring(), folder.WPath("new.v2.raw"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("new.v2.raw")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("f0.raw")));
    EXPECT_FALSE(CImgBatch().RenameFile(wxString("x")));
}

TEST(ImgBatch, LoadsImagesAndShapeFiles)
{
    TempFolder folder("wexlo-batch");
    ASSERT_TRUE(folder.Ok());
    CFltImg(6, 4, 3.0f).Save(folder.WPath("a.flt").c_str());
    // The record names an image that does not exist, so loading through this shape file has to
    // fail.
    WriteBytes(folder.WPath("lost.shp"), "QOR++ VY shape file\nIMAGEFILE gone.flt\n\n");
    CImgBatch b;
    b.Add(wxString(folder.Path("a.flt").wstring()));
    b.Add(wxString(folder.Path("lost.shp").wstring()));
    CFltImg img;
    CDispMgr mgr;
    // A new picture of the batch keeps only the image-bound tools of the overlay.
    mgr.AddText(wxString("drawing"));
    EXPECT_EQ(b.GetFltImg(&img, &mgr, nullptr), 1);
    EXPECT_EQ(img.Width(), 6);
    EXPECT_EQ(mgr.GetCount(), 0);
    mgr.AddText(wxString("kept"));
    // The selected entry is an image, not a shape file, so nothing is read and the text stays.
    EXPECT_FALSE(b.GetShp(&mgr));
    EXPECT_EQ(mgr.GetCount(), 1);

    b.SetSel(1);
    wxString name;
    testing::internal::CaptureStderr();
    EXPECT_EQ(b.GetFltImg(&img, &mgr, &name), 0);
    testing::internal::GetCapturedStderr();
    // A shape file that cannot be read leaves the picture and the drawing as they were.
    EXPECT_EQ(img.Width(), 6);
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_FALSE(b.GetShp(&mgr));
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(CImgBatch().GetFltImg(&img, &mgr, nullptr), 0);
}

TEST(ImgBatch, StacksImagesOfTheFirstSizeIntoAVolume)
{
    TempFolder folder("wexlo-batch");
    ASSERT_TRUE(folder.Ok());
    CImgBatch b;
    for (int i = 0; i < 3; ++i) {
        // Slice i has the constant i / 4, so its position in the volume can be read back from the
        // fourth pixel on. The first three pixels are set within, below and above the mapped
        // range.
        CFltImg img(100, 80, float(i) * 0.25f);
        img.Data()[0] = 0.5f;
        img.Data()[1] = -3.0f;
        img.Data()[2] = 7.0f;
        const std::string name = "s" + std::to_string(i) + ".flt";
        ASSERT_TRUE(img.Save(folder.WPath(name).c_str()));
        b.Add(wxString(folder.Path(name).wstring()));
    }
    ASSERT_TRUE(CFltImg(64, 64, 1.0f).Save(folder.WPath("small.flt").c_str()));
    b.Add(wxString(folder.Path("small.flt").wstring()));
    b.SetSel(2);
    CImg3D<unsigned char> vol;
    // The limits are given with the larger one first, and the result is still not inverted: 1 maps
    // to 255 and 0 to 0.
    ASSERT_TRUE(b.Create3DImg(1.0f, 0.0f, &vol));
    EXPECT_EQ(vol.Width(), 100);
    EXPECT_EQ(vol.Height(), 80);
    EXPECT_EQ(vol.Depth(), 3);
    EXPECT_EQ(b.GetSel(), 2);
    const int slice = 100 * 80;
    for (int z = 0; z < 3; ++z) {
        // Scaled values are truncated: 0.5 x 255 = 127.5 gives 127, and 0.25 in slice 1 gives 63.
        // Values outside the range are clamped to 0 and 255.
        EXPECT_EQ(vol[z * slice + 0], 127);
        EXPECT_EQ(vol[z * slice + 1], 0);
        EXPECT_EQ(vol[z * slice + 2], 255);
        EXPECT_EQ(vol[z * slice + 3], int(float(z) * 0.25f * 255.0f));
    }

    CImgBatch unloadable;
    WriteBytes(folder.WPath("junk.flt"), "not an image");
    unloadable.Add(wxString(folder.Path("junk.flt").wstring()));
    CImg3D<unsigned char> none;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unloadable.Create3DImg(0, 255, &none));
    testing::internal::GetCapturedStderr();
    // Without a loadable first image there is no size to allocate, and the volume stays empty.
    EXPECT_TRUE(none.IsEmpty());
}
