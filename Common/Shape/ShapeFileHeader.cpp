/*
 * Reads and writes the shape text file and writes the EPS page of an image with its shapes. Both
 * readers start with ReadHeader, which checks the banner and hands back the second line; its
 * keyword selects the form, and the rest of the stream goes to the shape manager. The writers send
 * their text through CFileReplace objects and put the commit last, so a return before it leaves
 * the targets alone. Where an image or pictures belong to the shape file, they are collected and
 * committed in the same call.
 */
#include "Shape/ShapeFileHeader.h"

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Shape/ImgDisp.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <wx/filename.h>
#include <wx/string.h>

namespace QOR {

namespace {

// Shared by the writers and ReadHeader. Changing the text would make existing files fail the
// banner check.
const char* const kBanner = "QOR++ VY shape file";

// A name that stays in the folder it is joined to: no folder part, not "." or "..".
bool IsPlainHeaderName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    // The backslash is refused next to the slash on every platform, so "pics\a.png" fails even
    // where it would be a legal file name.
    return name.find_first_of(L"/\\") == std::wstring::npos;
}

// The path with its file name replaced by name.
std::wstring BesidePath(const wchar_t* path, const std::wstring& name)
{
    const std::wstring p(path);
    const size_t slash = p.find_last_of(L"/\\");
    // The cut keeps the separator: for "/data/a.shp" and "b.png" the last slash is at 5, substr(0,
    // 6) gives "/data/" and the result is "/data/b.png". A path without a separator yields the
    // bare name, relative to the current folder.
    return (slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1)) + name;
}

bool IsRegularFile(const std::wstring& path)
{
    std::error_code ec;
    // The error_code form does not throw: a missing or unreachable path simply gives false.
    // Symbolic links are followed, so a link to a regular file passes.
    return std::filesystem::is_regular_file(PathFromWide(path), ec);
}

// Begins the replacement of a shape or EPS file and opens its stream; false, reported, when the
// temporary cannot be made.
bool BeginText(CFileReplace& file, std::ofstream& out, const char* who, const wchar_t* path)
{
    return file.Begin(path, who) && file.Open(out, std::ios::out);
}

// Reads the banner line and the second line; false after the banner message.
bool ReadHeader(const wchar_t* path, std::ifstream& in, CToken& line2)
{
    if (!OpenFileStream(in, path, std::ios::in)) {
        ReportError("OpenSHP", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    CToken line(" \r\t\n", true);
    line.NextLine(in);
    // A search, not a comparison: other text on the banner line is accepted.
    if (line.GetTokens(0).find(kBanner) == std::string::npos) {
        ReportError("OpenSHP", QOR_UI_TEXT("Not an SHP file: %s"), {PathText(path)});
        return false;
    }
    // Leaves the stream just behind the two header lines, where the body reader continues.
    line2.NextLine(in);
    return true;
}

// The body of a canvas-form file into mgr; false (mgr unchanged) without a shape.
bool ReadCanvasBody(const wchar_t* path, std::ifstream& in, const CToken& line2, CDispMgr* mgr)
{
    const int w = line2.ToInt(0, 1);
    const int h = line2.ToInt(0, 2);
    // Has to come before the body is parsed, because IMG records create CImgDisp objects during
    // parsing.
    CImgDisp::ResetShpFileName(wxString(path));
    if (mgr->ReadSHP(in, w, h))
        return true;
    ReportError("OpenSHP", QOR_UI_TEXT("No shapes in: %s"), {PathText(path)});
    return false;
}

void WriteCanvasLine(std::ofstream& out, const CDispMgr& mgr)
{
    // Adding 0.5 before the cut rounds to the nearest whole number: 639.6 becomes 640, 639.4
    // becomes 639. The second line end makes the empty line that closes the header.
    out << "CANVASSIZE " << int(mgr.GetCanvWidth() + 0.5) << ' ' << int(mgr.GetCanvHeight() + 0.5) << '\n' << '\n';
}

}  // namespace

// Both readers take the file aside and change the image and the manager only on success, so a
// missing or broken file never empties the window's drawing.
bool OpenSHP(const wchar_t* path, CFltImg* img, CDispMgr* mgr, bool, wxString* imageName)
{
    std::ifstream in;
    CToken line2(" \r\t\n", true);
    if (!ReadHeader(path, in, line2))
        return false;
    const std::string keyword = line2.GetToken(0, 0);
    if (keyword == "CANVASSIZE") {
        // The body is read before the image is freed; the other way round, a file without shapes
        // would cost the caller the image.
        if (!ReadCanvasBody(path, in, line2, mgr))
            return false;
        img->Free();
        if (imageName)
            imageName->clear();
        return true;
    }
    if (keyword != "IMAGEFILE")
        return false;

    // Takes everything behind the keyword, so a name with blanks such as "my scan.png" stays
    // whole. The UTF-8 matches what SaveSHP writes.
    const std::wstring name = Utf8ToWide(line2.GetTokensAfter(0, 0));
    if (!IsPlainHeaderName(name)) {
        ReportError("OpenSHP", QOR_UI_TEXT("The image file name is not a plain file name: %s"), {PathText(path)});
        return false;
    }
    const std::wstring imagePath = BesidePath(path, name);
    if (!IsRegularFile(imagePath)) {
        ReportError("OpenSHP", QOR_UI_TEXT("The image is not a regular file: %s"), {PathText(imagePath.c_str())});
        return false;
    }
    CFltImg image;
    if (!image.Open(imagePath.c_str()))
        return false;
    CImgDisp::ResetShpFileName(wxString(path));
    // An image with an empty body is a drawing without shapes over the image.
    CDispMgr shapes;
    // The image size serves as the canvas size. When no shape is read it is set by hand, so that
    // the empty manager swapped in below still fits the image.
    if (!shapes.ReadSHP(in, image.Width(), image.Height()))
        shapes.SetCanvSize(image.Width(), image.Height());
    // Every return of false lies above this line. Moving the swap up would let a refused file
    // change the caller's drawing.
    mgr->Swap(shapes);
    *img = image;
    if (imageName)
        *imageName = wxString(name);
    return true;
}

bool OpenSHP(const wchar_t* path, CDispMgr* mgr)
{
    std::ifstream in;
    CToken line2(" \r\t\n", true);
    if (!ReadHeader(path, in, line2))
        return false;
    if (line2.GetToken(0, 0) != "CANVASSIZE")
        return false;
    return ReadCanvasBody(path, in, line2, mgr);
}

bool SaveSHP(const wchar_t* path, const wchar_t* imageName, CFltImg* img, CDispMgr* mgr,
             const std::function<bool(const wchar_t* imagePath)>& writeImage)
{
    // A null name and an empty one both mean that no image is to be written.
    const bool named = imageName && imageName[0];
    if (named && !IsPlainHeaderName(imageName)) {
        ReportError("SaveSHP", QOR_UI_TEXT("The image file name is not a plain file name: %s"), {PathText(imageName)});
        return false;
    }
    const std::wstring imagePath = named ? BesidePath(path, imageName) : std::wstring();
    // A name given with an empty image still leads to the CANVASSIZE form. Where this is false,
    // imagePath is not used.
    const bool imageForm = named && !img->IsEmpty();
    // The image goes into its temporary by name, through the writer of its format.
    CFileReplace image;
    // Returns false only when Begin fails. A failed write is recorded with Fail and still returns
    // true, so it takes effect at the commit. Call it only when imageForm holds, since imagePath
    // may otherwise be empty.
    auto writeTheImage = [&]() {
        if (!image.Begin(imagePath.c_str(), "SaveSHP"))
            return false;
        if (!(writeImage ? writeImage(image.TempPath().c_str()) : img->Save(image.TempPath().c_str())))
            image.Fail();
        return true;
    };
    // Without shapes the shape file is not touched, and the result is that of the image alone:
    // false when there is no image to write.
    if (mgr->GetCount() == 0)
        return imageForm && writeTheImage() && image.Commit();

    CFileReplace shapes;
    std::ofstream out;
    if (!BeginText(shapes, out, "SaveSHP", path))
        return false;
    out << kBanner << '\n';
    if (imageForm)
        out << "IMAGEFILE " << WideToUtf8(imageName) << '\n' << '\n';
    else
        WriteCanvasLine(out, *mgr);
    // Must exist before WriteSHP runs and be asked for Failed and Parts only afterwards, as the
    // pictures of the image shapes are gathered during that call.
    CShapePictures pictures{wxString(path)};
    mgr->WriteSHP(out);
    // Closing flushes the buffered text, which has to be in the temporary before the commit.
    shapes.Close(out);
    if (pictures.Failed() || (imageForm && !writeTheImage()))
        return false;
    // The list holds plain pointers to locals of this function, which stay alive until
    // CommitTogether has returned.
    std::vector<CFileReplace*> parts = pictures.Parts();
    parts.push_back(&shapes);
    if (imageForm)
        parts.push_back(&image);
    return CFileReplace::CommitTogether(parts);
}

bool SaveSHP(const wchar_t* path, CDispMgr* mgr)
{
    // Tested before Begin, so an empty manager starts no replacement.
    if (mgr->GetCount() == 0)
        return false;
    CFileReplace shapes;
    std::ofstream out;
    if (!BeginText(shapes, out, "SaveSHP", path))
        return false;
    out << kBanner << '\n';
    WriteCanvasLine(out, *mgr);
    CShapePictures pictures{wxString(path)};
    mgr->WriteSHP(out);
    shapes.Close(out);
    if (pictures.Failed())
        return false;
    std::vector<CFileReplace*> parts = pictures.Parts();
    parts.push_back(&shapes);
    return CFileReplace::CommitTogether(parts);
}

bool SaveEPS(const wchar_t* path, CFltImg* img, CDispMgr* mgr)
{
    int w = 0, h = 0;
    // The image decides the page size even when shapes exist; the canvas size counts only without
    // an image. A 640 by 480 image gives the box "0 0 640 480".
    if (!img->IsEmpty()) {
        w = img->Width();
        h = img->Height();
    } else if (mgr->GetCount() > 0) {
        w = int(mgr->GetCanvWidth() + 0.5);
        h = int(mgr->GetCanvHeight() + 0.5);
    } else {
        return false;
    }
    const std::time_t now = std::time(nullptr);
    // Zeroed first, so the fields have defined values even if the conversion fails.
    std::tm local{};
    localtime_r(&now, &local);
    // The C library's fixed form: "Wed Jun  3 21:49:08 1993", English names whatever the locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[64];
    // tm_mon counts from 0 and tm_year from 1900, so 5 and 93 print as "Jun" and 1993. The
    // remainders keep both indexes inside their tables.
    std::snprintf(date, sizeof(date), "%s %s %2d %02d:%02d:%02d %d", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);

    CFileReplace file;
    std::ofstream out;
    if (!BeginText(file, out, "SaveEPS", path))
        return false;
    // The body relies on the short operators defined here: WriteEpsColor, for one, emits "sg" and
    // "sc". Removing or renaming one leaves the page with an undefined name.
    out << "%!PS-Adobe-3.0 EPSF-3.0\n"
           "%%Title: none\n"
           "%%Creator: QOR++\n"
           "%%CreationDate: " << date << "\n"
           "%%Origin: 0 0\n"
           "%%BoundingBox: 0 0 " << w << ' ' << h << "\n"
           "%%LanguageLevel: 2\n"
           "%%EndComments\n"
           "\n"
           "/BeginEPSF {\n"
           "/b4_inc_state save def\n"
           "/dict_count countdictstack def\n"
           "/op_count count 1 sub def\n"
           "userdict begin\n"
           "/showpage { } def\n"
           "0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash newpath\n"
           "/languagelevel where {pop languagelevel 1 ne {false setstrokeadjust false setoverprint} if} if\n"
           "} bind def\n"
           "\n"
           "/cp {closepath} bind def\n"
           "/fi {fill} bind def\n"
           "/lt {lineto} bind def\n"
           "/lw {setlinewidth} bind def\n"
           "/mt {moveto} bind def\n"
           "/rf {rectfill} bind def\n"
           "/rs {rectstroke} bind def\n"
           "/sc {setrgbcolor} bind def\n"
           "/sg {setgray} bind def\n"
           "/sl {scale} bind def\n"
           "/st {stroke} bind def\n"
           "/tr {translate} bind def\n";
    // The image is written before the shapes because later PostScript marks cover earlier ones. If
    // it fails, the text is still completed but Fail keeps it from being committed.
    if (!img->IsEmpty() && !img->WriteEPS(out))
        file.Fail();
    mgr->WriteEPS(out);
    out << "\n"
           "/EndEPSF {\n"
           "count op_count sub {pop} repeat\n"
           "countdictstack dict_count sub {end} repeat\n"
           "b4_inc_state restore\n"
           "} bind def\n"
           "%%EOF\n";
    return file.Commit(out);
}

}  // namespace QOR
