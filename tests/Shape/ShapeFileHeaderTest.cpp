/*
 * Tests reading and writing of shape files, with and without an image beside them, and the EPS
 * pages made from an image and shapes. Each test works in its own temporary folder and judges a
 * call by its result, the bytes written, the messages on stderr and the files left behind. Before
 * a load, targets are often filled with old content, which a success must replace and a refusal
 * must leave alone. The EPS tests set up the colour tables first if no earlier test has done so.
 */
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Shape/ShapeFileHeader.h"
#include "Shape/ImgDisp.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <sys/stat.h>

using namespace QOR;
using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {

// A w x h image of a ramp saved as a raw float file.
void SaveRamp(const std::wstring& path, int w, int h)
{
    // The function returns void because ASSERT_TRUE needs that; a failed save ends only this
    // helper, and the calling test goes on.
    CFltImg img(w, h);
    for (int i = 0; i < w * h; ++i)
        img.Data()[i] = float(i % 17);
    // The pixels were written directly through Data(), so the image is told of the change before
    // it is saved.
    img.FloatDataChanged();
    ASSERT_TRUE(img.Save(path.c_str()));
}

size_t HeaderCount(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count, as do
    // matches inside longer words.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(ShapeFileHeader, ImageFormReadsThePictureBesideTheShapeFile)
{
    TempFolder folder("wexlo-shp");
    ASSERT_TRUE(folder.Ok());
    SaveRamp(folder.WPath("my picture.flt"), 12, 7);
    // CR LF line ends, blanks inside the name belong to it.
    WriteBytes(folder.WPath("a.shp"), "QOR++ VY shape file\r\nIMAGEFILE my picture.flt\r\n\r\n");
    // Image, drawing and name start with old content, so the checks below show that a successful
    // load replaces all three.
    CFltImg img(3, 3);
    CDispMgr mgr;
    mgr.AddText(wxString("old"));
    wxString name("stale");
    EXPECT_TRUE(OpenSHP(folder.WPath("a.shp").c_str(), &img, &mgr, true, &name));
    EXPECT_EQ(img.Width(), 12);
    EXPECT_EQ(img.Height(), 7);
    EXPECT_EQ(name, wxString("my picture.flt"));
    // The file holds no shape records, so the old text is gone and nothing takes its place; the
    // canvas takes the size of the image.
    EXPECT_EQ(mgr.GetCount(), 0);
    EXPECT_EQ(mgr.GetCanvWidth(), 12);
    EXPECT_EQ(mgr.GetCanvHeight(), 7);
    // The call passes only a number, so the "a" must come from the shape file opened above.
    EXPECT_EQ(CImgDisp::NextPictureName(0), "a_0.png");

    // The canvas-only reader refuses the image form without a message.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenSHP(folder.WPath("a.shp").c_str(), &mgr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ShapeFileHeader, BannerAndSecondLine)
{
    TempFolder folder("wexlo-shp");
    ASSERT_TRUE(folder.Ok());
    SaveRamp(folder.WPath("p.flt"), 4, 4);
    // notShp tells the two refusals apart: a bad first line is reported as not being a shape file,
    // a bad or missing second line is refused without that message. The banner may stand anywhere
    // in its line, as "# " before and " v2" after it are accepted, but its blanks must match
    // exactly.
    struct Case { const char* text; bool loads; bool notShp; };
    const Case cases[] = {
        {"# QOR++ VY shape file v2\nIMAGEFILE p.flt\n\n", true, false},
        {"QOR++  VY shape file\nIMAGEFILE p.flt\n\n", false, true},
        {"VY shape file\nIMAGEFILE p.flt\n\n", false, true},
        {"QOR++ VY shape file\nPICTURE p.flt\n\n", false, false},
        {"QOR++ VY shape file", false, false},
        {"", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteBytes(folder.WPath("c.shp"), c.text);
        CFltImg img;
        CDispMgr mgr;
        // Only one stderr capture can run at a time, so each one is fetched before the next
        // begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenSHP(folder.WPath("c.shp").c_str(), &img, &mgr, false, nullptr), c.loads);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("[OpenSHP] Not an SHP file: ") == 0, c.notShp);
        // A refused file must leave the image empty, not partly loaded.
        EXPECT_EQ(img.IsEmpty(), !c.loads);
    }
    CFltImg img;
    CDispMgr mgr;
    testing::internal::CaptureStderr();
    // A missing file gets its own message, distinct from that of a file with the wrong content.
    EXPECT_FALSE(OpenSHP(folder.WPath("missing.shp").c_str(), &img, &mgr, false, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[OpenSHP] Failed to open: ", 0), 0u);
}

TEST(ShapeFileHeader, ImageNameMustBeAPlainRegularFileBeside)
{
    TempFolder outer("wexlo-shp");
    ASSERT_TRUE(outer.Ok());
    const std::filesystem::path inner = outer.Path("inner");
    std::filesystem::create_directory(inner);
    std::filesystem::create_directory(inner / "dir.flt");
    std::filesystem::create_directory(inner / "sub");
    // This image and down.flt exist and can be loaded, so their refusal must come from the path in
    // the name and not from a missing file.
    SaveRamp(outer.WPath("up.flt"), 4, 4);
    SaveRamp((inner / "sub" / "down.flt").wstring(), 4, 4);
    // Opening a pipe without a writer for reading would block, so the test would hang if the
    // loader opened the file before checking its type.
    ASSERT_EQ(mkfifo((inner / "pipe.flt").c_str(), 0600), 0);
    const std::string names[] = {
        "../up.flt", outer.Path("up.flt").string(), "sub/down.flt", "sub\\down.flt",
        "..", "dir.flt", "pipe.flt", "absent.flt", "",
    };
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        WriteBytes((inner / "s.shp").wstring(), "QOR++ VY shape file\nIMAGEFILE " + n + "\n\n");
        CFltImg img(2, 2);
        CDispMgr mgr;
        mgr.AddText(wxString("x"));
        wxString name;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenSHP((inner / "s.shp").wstring().c_str(), &img, &mgr, true, &name));
        const std::string err = testing::internal::GetCapturedStderr();
        // Every refusal has to print a message that starts with the name of the function.
        EXPECT_EQ(err.rfind("[OpenSHP] ", 0), 0u);
        // Refused files leave the window's picture and drawing alone.
        EXPECT_EQ(img.Width(), 2);
        EXPECT_EQ(mgr.GetCount(), 1);
        EXPECT_TRUE(name.empty());
    }
}

TEST(ShapeFileHeader, SavingWithoutShapesWritesOnlyTheImage)
{
    TempFolder folder("wexlo-shp");
    ASSERT_TRUE(folder.Ok());
    CFltImg img(5, 3, 2.0f);
    CDispMgr mgr;
    // With no shapes to store the save still succeeds, but the image is the only file it produces.
    EXPECT_TRUE(SaveSHP(folder.WPath("w.shp").c_str(), L"w.flt", &img, &mgr));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("w.flt")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("w.shp")));
    // With neither an image name nor any shape there is nothing to write, which counts as failure.
    // The same holds for the form without an image in the next line.
    EXPECT_FALSE(SaveSHP(folder.WPath("v.shp").c_str(), nullptr, &img, &mgr));
    EXPECT_FALSE(SaveSHP(folder.WPath("v.shp").c_str(), &mgr));
    // An image name must stay beside the shape file.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSHP(folder.WPath("v.shp").c_str(), L"../v.flt", &img, &mgr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[SaveSHP]"), std::string::npos);
    // Only w.flt may be in the folder; the refused saves must not leave even a temporary file. The
    // {} is the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST(ShapeFileHeader, EpsPageOfAnImage)
{
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();
    TempFolder folder("wexlo-shp");
    ASSERT_TRUE(folder.Ok());
    CFltImg img(320, 200, 1.0f);
    img.Data()[0] = 5.0f;
    img.FloatDataChanged();
    CDispMgr mgr;
    ASSERT_TRUE(SaveEPS(folder.WPath("p.eps").c_str(), &img, &mgr));
    const std::string eps = ReadBytes(folder.WPath("p.eps"));
    EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: none\n%%Creator: QOR++\n%%CreationDate: ", 0), 0u);
    // 16 is the length of "%%CreationDate: ", so date points at the first character of the value.
    // Its 24 characters are the length of a ctime string without the line end.
    const size_t date = eps.find("%%CreationDate: ") + 16;
    EXPECT_EQ(eps.find('\n', date) - date, 24u);
    EXPECT_NE(eps.find("\n%%Origin: 0 0\n%%BoundingBox: 0 0 320 200\n%%LanguageLevel: 2\n%%EndComments\n\n/BeginEPSF {\n"),
              std::string::npos);
    EXPECT_NE(eps.find("\n0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash newpath\n"),
              std::string::npos);
    EXPECT_NE(eps.find("/st {stroke} bind def\n/tr {translate} bind def\n\ngsave\n320 200 sl\n"), std::string::npos);
    // One gsave with one grestore shows that the graphics state is balanced and that no section
    // for shapes was written for the empty drawing.
    EXPECT_EQ(HeaderCount(eps, "gsave"), 1u);
    EXPECT_EQ(HeaderCount(eps, "grestore"), 1u);
    EXPECT_EQ(HeaderCount(eps, "showpage"), 1u);  // only the definition that silences embedded pages
    const std::string trailer =
        "grestore\n\n/EndEPSF {\ncount op_count sub {pop} repeat\ncountdictstack dict_count sub {end} repeat\n"
        "b4_inc_state restore\n} bind def\n%%EOF\n";
    // Must stop the test on failure, as the unsigned subtraction in the next line would wrap for a
    // shorter file.
    ASSERT_GE(eps.size(), trailer.size());
    EXPECT_EQ(eps.substr(eps.size() - trailer.size()), trailer);
}

TEST(ShapeFileHeader, FailedWritesLeaveNothingBehind)
{
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();
    TempFolder folder("wexlo-shp");
    ASSERT_TRUE(folder.Ok());
    CFltImg img(4, 4, 1.0f);
    CFltImg empty;
    CDispMgr mgr;
    // With neither pixels nor shapes there is no page, so no file may appear.
    EXPECT_FALSE(SaveEPS(folder.WPath("e.eps").c_str(), &empty, &mgr));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("e.eps")));
    // A folder in the way: the temporary file is removed and the folder stays.
    std::filesystem::create_directory(folder.Path("busy.eps"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveEPS(folder.WPath("busy.eps").c_str(), &img, &mgr));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[SaveEPS] Failed to save: ", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("busy.eps")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
    std::filesystem::create_directory(folder.Path("busy.shp"));
    // SaveSHP already fails for a drawing without shapes; the text makes sure that it gets as far
    // as writing the file.
    mgr.AddText(wxString("note"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSHP(folder.WPath("busy.shp").c_str(), &mgr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[SaveSHP] Failed to save: "), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("busy.shp")));
    // Only the two folders made by the test remain, so the failed saves cleaned up after
    // themselves.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2);
    testing::internal::CaptureStderr();
    // The parent folders do not exist, and the save reports this instead of creating them.
    EXPECT_FALSE(SaveEPS(folder.WPath("no/such/folder.eps").c_str(), &img, &mgr));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[SaveEPS] Failed to save: ", 0), 0u);
}

TEST(ShapeFileHeader, EpsPageOfShapes)
{
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();
    TempFolder folder("wexlo-shp");
    ASSERT_TRUE(folder.Ok());
    CFltImg empty;
    CDispMgr mgr;
    // Fractional sizes show the rounding of the bounding box: 100.5 becomes 101 and 50.2 becomes
    // 50.
    mgr.SetCanvSize(100.5, 50.2);
    mgr.AddLine(CLine2D<double>(1, 2, 30, 40), SColor(128, 128, 128), true);
    ASSERT_TRUE(SaveEPS(folder.WPath("s.eps").c_str(), &empty, &mgr));
    const std::string eps = ReadBytes(folder.WPath("s.eps"));
    EXPECT_NE(eps.find("\n%%BoundingBox: 0 0 101 50\n"), std::string::npos);
    // The shapes' y-down canvas lands on pixel centres of the y-up page.
    const std::string section = "/tr {translate} bind def\n\ngsave\n0.5 49.7 tr\n1 -1 sl\n0.501961 sg\n1 lw\n[] 0 setdash\n";
    EXPECT_NE(eps.find(section), std::string::npos) << eps;
    EXPECT_NE(eps.find("1 lw [] 0 setdash\ngrestore\n\n/EndEPSF {\n"), std::string::npos);
    EXPECT_EQ(HeaderCount(eps, "gsave"), 1u);

    // Image and shapes: the image section first, then the shapes.
    CFltImg img(320, 200, 1.0f);
    ASSERT_TRUE(SaveEPS(folder.WPath("b.eps").c_str(), &img, &mgr));
    const std::string both = ReadBytes(folder.WPath("b.eps"));
    // With an image the page takes the image's size and no longer that of the canvas, while the
    // shapes keep their own offset of 0.5 49.7.
    EXPECT_NE(both.find("\n%%BoundingBox: 0 0 320 200\n"), std::string::npos);
    EXPECT_EQ(HeaderCount(both, "gsave"), 2u);
    // PostScript paints in file order, so the image must come first or it would cover the shapes.
    EXPECT_LT(both.find("320 200 sl"), both.find("0.5 49.7 tr"));
}
