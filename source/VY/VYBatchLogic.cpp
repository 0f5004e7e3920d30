/*
 * Runs a piece of work over the entries of a batch and supplies the steps such work is built from:
 * output paths, folder listing, parsing of typed answers, pixel arithmetic and saving. VYRunBatch
 * loads an entry, fills an SVYBatchEntry with the image, the overlay and pointers into its result,
 * and passes it to the work. The work asks OutPath for a target and reports the save through
 * Wrote, as VYExportEntry does, so failures and written paths gather in one SVYBatchRun. The other
 * functions work on their arguments and constant tables and share no changing state.
 */
#include "VY/VYBatchLogic.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <limits>
#include <system_error>

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Image/RawFile.h"
#include "ReadReport.h"
#include "Shape/MeasureTool.h"
#include "Shape/ShapeFileHeader.h"
#include "VY/VYCommandIds.h"
#include "VY/VYTool.h"

namespace fs = std::filesystem;

// With ownName the result is named after the entry's file; without it, a non-empty imageName takes
// over the name and extension.
wxString SVYBatchEntry::OutPath(const wxString& prefix, const wxString& suffix, const wxString& ext,
                                bool ownName) const
{
    return VYBatchOutputPath(path, folder, ownName ? wxString() : imageName, prefix, suffix, ext);
}

// Files the path under written or errors and passes ok through, so a caller can save, record and
// test in one expression. Both pointers must be set, which VYRunBatch does before it calls the
// work.
bool SVYBatchEntry::Wrote(bool ok, const wxString& out) const
{
    if (ok)
        written->push_back(out);
    else
        errors->push_back(wxGetTranslation("Failed to save: ") + out);
    return ok;
}

// Gives one heading per unread entry, then its reasons prefixed with the file name. For a.bmp with
// the reasons "bad header", "bad header" and an empty text, the result is the heading and a single
// "a.bmp: bad header".
void VYUnreadLines(const std::vector<QOR::SBatchUnread>& unread, std::vector<wxString>* lines)
{
    for (const QOR::SBatchUnread& entry : unread) {
        const wxString head = wxGetTranslation("Failed to open: ") + entry.path;
        lines->push_back(head);
        const wxString name = wxFileName(entry.path).GetFullName();
        // A reader's line that only says the same again is left out.
        std::vector<wxString> said{head, "Failed to open: " + entry.path};
        for (const QOR::SReportLine& line : entry.reasons) {
            const wxString text = ReportLineText(line);
            if (text.empty() || std::find(said.begin(), said.end(), text) != said.end())
                continue;
            // Remembered without the file name, because the next reason is compared in that bare
            // form.
            said.push_back(text);
            lines->push_back(name + ": " + text);
        }
    }
}

// Reasons are added to errors whatever the return value, so an entry that did load can still leave
// lines there.
int VYReadBatchEntry(const QOR::CImgBatch& batch, QOR::CFltImg* image, QOR::CDispMgr* mgr, wxString* imageName,
                     std::vector<wxString>* errors)
{
    std::vector<QOR::SBatchUnread> unread;
    const int loaded = batch.GetFltImg(image, mgr, imageName, &unread);
    VYUnreadLines(unread, errors);
    return loaded;
}

// One image and one overlay are reused for the whole run, so the pointers in an entry hold good
// only during its call to work. aborted means that progress returned false, stopped that work did;
// in both cases the results gathered so far are returned.
SVYBatchRun VYRunBatch(QOR::CImgBatch* batch, const QOR::CDispMgr& tools, const wxString& folder, bool shapesToo,
                       const FVYBatchProgress& progress, const FVYBatchWork& work)
{
    SVYBatchRun run;
    const int remembered = batch->GetSel();
    QOR::CFltImg image;
    QOR::CDispMgr mgr;
    mgr.SetCanvSize(tools.GetCanvWidth(), tools.GetCanvHeight());
    for (int i = 0; i < batch->GetCount(); ++i) {
        // Every entry starts from the window's measuring and detection tools, so a shape-file
        // entry, which replaces the whole overlay, does not take them from the entries after it.
        mgr.Clear(-2);
        for (int k = 0; k < tools.GetCount(); ++k)
            if (QOR::HoldsImageBound(tools.GetPtr(k)))
                mgr.Add(tools.GetPtr(k)->Clone());
        mgr.SetSel(-1);
        // The selection decides which entry the name, the path and the read below refer to, so it
        // has to move before them.
        batch->SetSel(i);
        if (progress && !progress(i, batch->GetFullName())) {
            run.aborted = true;
            break;
        }
        SVYBatchEntry entry;
        entry.index = i;
        entry.path = batch->GetFullPath();
        entry.folder = folder;
        entry.loaded = VYReadBatchEntry(*batch, &image, &mgr, &entry.imageName, &run.errors);
        // The name is kept for a load result of 1 alone; otherwise OutPath falls back to the
        // entry's own file name.
        if (entry.loaded != 1)
            entry.imageName.clear();
        if (entry.loaded == 0 || (entry.loaded == 2 && !shapesToo))
            continue;
        entry.image = &image;
        entry.mgr = &mgr;
        entry.errors = &run.errors;
        entry.messages = &run.messages;
        entry.written = &run.written;
        // Counted before the work runs, so an entry whose work reports an error is included, while
        // skipped entries are not.
        ++run.processed;
        if (!work(entry)) {
            run.stopped = true;
            break;
        }
    }
    // Reached after an abort or stop as well, so the window gets its former selection back.
    if (batch->GetCount() > 0)
        batch->SetSel(remembered);
    return run;
}

// For entry /in/cell.tif, folder /out, prefix n_, suffix _1 and ext png the result is
// /out/n_cell_1.png. An empty folder or ext keeps that part as it is. With folder, imageName,
// prefix, suffix and ext all empty, the path is the entry itself, so a save would go over the
// source.
wxString VYBatchOutputPath(const wxString& entry, const wxString& folder, const wxString& imageName,
                           const wxString& prefix, const wxString& suffix, const wxString& ext)
{
    wxFileName file(entry);
    if (!folder.empty())
        file.SetPath(folder);
    // Has to come before SetName, since it replaces the whole name and would wipe out the prefix
    // and suffix.
    if (!imageName.empty())
        file.SetFullName(imageName);
    file.SetName(prefix + file.GetName() + suffix);
    if (!ext.empty())
        file.SetExt(ext);
    return file.GetFullPath();
}

// The position in this list is the choice given to VYListFolder, and kBatchFolderPatterns must
// keep the same order. The first and last positions are special there: readable extensions and no
// filter. wxTRANSLATE merely marks a text for the catalogue, so it still has to be translated when
// shown.
const char* const kVYLoadFolderChoices[kVYLoadFolderChoiceCount] = {
    wxTRANSLATE("All supported format"), "BMP  *.bmp", "CUR  *.cur", "FLT  *.flt", "GIF  *.gif", "ICON *.ico",
    "JPEG *.jpg", "PCX  *.pcx", "PNG  *.png", "PNM  *.pbm *.pgm *.ppm *.pnm", "SHP  *.shp", "TIFF *.tif",
    "XBM  *.xbm", "XPM  *.xpm", "Stradwin *.sw",
    wxTRANSLATE("1-byte unsigned data file *.u8"), wxTRANSLATE("1-byte signed data file *.s8"),
    wxTRANSLATE("2-byte unsigned data file *.u16"), wxTRANSLATE("2-byte signed data file *.s16"),
    wxTRANSLATE("4-byte unsigned data file *.u32"), wxTRANSLATE("4-byte signed data file *.s32"),
    wxTRANSLATE("8-byte double float data file *.dbl"), wxTRANSLATE("All files *"),
};

namespace {

// Blank-separated patterns of each choice.
const char* const kBatchFolderPatterns[kVYLoadFolderChoiceCount] = {
    "*",     "*.bmp", "*.cur", "*.flt", "*.gif", "*.ico", "*.jp*", "*.pcx", "*.png", "*.pbm *.pgm *.ppm *.pnm",
    "*.shp", "*.ti*", "*.xbm", "*.xpm", "*.sw",  "*.u8",  "*.s8",  "*.u16", "*.s16", "*.u32", "*.s32", "*.dbl", "*",
};

// Lower-cases the extension first, so SCAN.TIF passes; a name without an extension does not.
bool BatchReadableExtension(const wxString& name)
{
    static const char* const kExts[] = {"bmp", "cur", "flt", "gif", "ico", "jpg", "jpeg", "pbm", "pcx", "pgm",
                                        "png", "pnm", "ppm", "shp", "sw", "tif", "tiff", "xbm", "xpm", "u8",
                                        "s8", "u16", "s16", "u32", "s32", "dbl"};
    const wxString ext = wxFileName(name).GetExt().Lower();
    return std::any_of(std::begin(kExts), std::end(kExts), [&](const char* e) { return ext == e; });
}

// Appends the files of the subfolders first, then those of dir itself. A folder that cannot be
// opened adds nothing, because errors go to ec and end the loop instead of throwing.
void BatchListInto(const fs::path& dir, int choice, int depth, std::vector<wxString>* out)
{
    // A tree deeper than this is not a user's folder of pictures but a link trick.
    if (depth > 64)
        return;
    std::error_code ec;
    std::vector<fs::path> folders, files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code sec;
        if (e.is_symlink(sec)) {
            // A link is taken only when it leads to a file; links to folders are not followed.
            if (e.is_regular_file(sec))
                files.push_back(e.path());
            continue;
        }
        if (e.is_directory(sec))
            folders.push_back(e.path());
        else if (e.is_regular_file(sec))
            files.push_back(e.path());
    }
    // Directory iteration has no defined order; sorting makes the batch order repeatable.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : folders)
        BatchListInto(f, choice, depth + 1, out);
    const wxArrayString patterns = wxSplit(wxString(kBatchFolderPatterns[choice]).Lower(), ' ', '\0');
    for (const fs::path& f : files) {
        const wxString path(QOR::WideFromPath(f));
        const wxString name = wxFileName(path).GetFullName();
        bool keep = true;
        // Choice 0 goes by the extension list, not by its "*" pattern, and the last choice skips
        // the test. The others compare in lower case, and the false argument lets "*" match a
        // leading dot too.
        if (choice == 0)
            keep = BatchReadableExtension(name);
        else if (choice != kVYLoadFolderChoiceCount - 1)
            keep = std::any_of(patterns.begin(), patterns.end(),
                               [&](const wxString& pattern) { return wxMatchWild(pattern, name.Lower(), false); });
        if (keep)
            out->push_back(path);
    }
}

bool BatchPlainText(const std::string& s)
{
    // Refuses path separators and control characters, so a typed prefix or postfix cannot point
    // into another folder. The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as
    // negative and so as below 0x20.
    return std::none_of(s.begin(), s.end(), [](char c) {
        return c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7f;
    });
}

}  // namespace

std::vector<wxString> VYListFolder(const wxString& folder, int choice)
{
    std::vector<wxString> out;
    if (choice < 0 || choice >= kVYLoadFolderChoiceCount || folder.empty())
        return out;
    BatchListInto(QOR::PathFromWide(folder.ToStdWstring()), choice, 0, &out);
    return out;
}

// Expects one to four tokens in the order prefix, start, digits, postfix: "img 1 3 _a" gives img,
// 1, 3 and _a. A negative start becomes 0. *out is written only when the whole answer is accepted.
bool VYParseRename(const wxString& answer, SVYRename* out)
{
    const QOR::CToken t = VYAnswerTokens(answer);
    const int n = t.LineCount() > 0 ? t.TokenCount(0) : 0;
    if (n < 1 || n > 4)
        return false;
    SVYRename r;
    r.prefix = t.GetToken(0, 0);
    r.start = std::max(t.ToInt(0, 1), 0);
    r.digits = t.ToInt(0, 2);
    r.postfix = n > 3 ? t.GetToken(0, 3) : std::string();
    if (!BatchPlainText(r.prefix) || !BatchPlainText(r.postfix) || r.digits > 9)
        return false;
    *out = r;
    return true;
}

// Pads with zeros by adding a power of ten and cutting off its leading 1. With digits 3 and start
// 1, k = 6 gives n = 7, then 1007, then "007". A number too long for the width is kept whole: 1234
// stays "1234". Digits below 1 leave p at 0, so nothing is padded.
std::string VYRenameNumber(const SVYRename& r, int k)
{
    const long long n = static_cast<long long>(k) + r.start;
    long long p = 0;
    if (r.digits >= 1 && r.digits <= 9) {
        p = 1;
        for (int i = 0; i < r.digits; ++i)
            p *= 10;
    }
    if (n < p)
        return std::to_string(p + n).substr(1);
    return std::to_string(n);
}

// Renames the image named by the first IMAGEFILE line and rewrites that line; the shape file keeps
// its own name. With newBase n_001, "IMAGEFILE cell.tif" becomes "IMAGEFILE n_001.tif". False also
// covers a shape file without such a line.
bool VYRenameShapeImage(const wxString& shapePath, const wxString& newBase)
{
    std::vector<std::string> lines;
    {
        // The inner block closes the stream before the file is replaced further down; Windows can
        // refuse to replace a file that is still open.
        std::ifstream in(QOR::PathFromWide(shapePath.ToStdWstring()), std::ios::binary);
        if (!in)
            return false;
        std::string line;
        while (QOR::CToken::GetLine(in, &line))
            lines.push_back(line);
    }
    for (std::string& line : lines) {
        QOR::CToken t(" \t\r\n", true);
        t.SetString(line);
        if (t.LineCount() == 0 || t.GetToken(0, 0) != "IMAGEFILE")
            continue;
        // Takes everything after the keyword, so a file name containing blanks stays in one piece.
        const wxString name = wxString::FromUTF8(t.GetTokensAfter(0, 0));
        // Only a plain file name beside the shape file is carried along.
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != wxString::npos)
            return false;
        const wxFileName shape(shapePath);
        const wxString dir = shape.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
        const wxFileName image(dir + name);
        std::error_code ec;
        const fs::path imagePath = QOR::PathFromWide(image.GetFullPath().ToStdWstring());
        // symlink_status looks at the link itself, so an image that is a link is refused even when
        // it leads to a regular file.
        if (fs::is_symlink(fs::symlink_status(imagePath, ec)) || !fs::is_regular_file(imagePath, ec))
            return false;
        const wxString newName = newBase + (image.HasExt() ? "." + image.GetExt() : wxString());
        const fs::path target = QOR::PathFromWide((dir + newName).ToStdWstring());
        // Here a dangling link counts as an existing target too. The false passed to wxRenameFile
        // repeats the ban on overwriting at the moment of the rename.
        if (fs::exists(fs::symlink_status(target, ec)))
            return false;
        if (!wxRenameFile(image.GetFullPath(), dir + newName, false))
            return false;
        // line refers into lines, so this change is what the writer below puts out. The image is
        // renamed first, and that is undone if the shape file cannot be replaced.
        line = "IMAGEFILE " + std::string(newName.utf8_str());
        if (QOR::ReplaceFile(shapePath.wc_str(), "VYRenameShapeImage", [&lines](std::ostream& out) {
                for (const std::string& l : lines)
                    out << l << '\n';
                return true;
            }))
            return true;
        // The shape file still names the image by its old name.
        wxRenameFile(dir + newName, image.GetFullPath(), false);
        return false;
    }
    return false;
}

// Turns a 1-based start into an index: "delete 3 2" gives first = 2 and gap = 2. The lower limits
// keep first at 0 or more and gap at 1 or more, so a loop stepping by gap moves on. On false both
// outputs are left alone.
bool VYParseDelete(const wxString& answer, int* first, int* gap)
{
    const QOR::CToken t = VYAnswerTokens(answer);
    if (t.LineCount() == 0 || t.GetToken(0, 0) != "delete")
        return false;
    *first = std::max(t.ToInt(0, 1) - 1, 0);
    *gap = std::max(t.ToInt(0, 2), 1);
    return true;
}

template <class T>
T VYClampCast(float v)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else {
        // std::clamp would hand NaN straight through, and converting NaN to an integer is
        // undefined.
        if (std::isnan(v))
            return 0;
        // Worked in double because it holds the 32-bit limits exactly; as a float, 4294967295
        // would round up to 4294967296, which no longer fits.
        const double d = std::trunc(static_cast<double>(v));
        const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
        const double hi = static_cast<double>(std::numeric_limits<T>::max());
        return static_cast<T>(std::clamp(d, lo, hi));
    }
}

// The template body lives in this source file, so a type used from another one needs its line here
// or the link fails.
template unsigned char VYClampCast<unsigned char>(float);
template signed char VYClampCast<signed char>(float);
template unsigned short VYClampCast<unsigned short>(float);
template short VYClampCast<short>(float);
template unsigned int VYClampCast<unsigned int>(float);
template int VYClampCast<int>(float);
template float VYClampCast<float>(float);
template double VYClampCast<double>(float);

namespace {

template <class T>
bool BatchSaveRawTyped(const QOR::CFltImg& image, const wchar_t* path)
{
    const int w = image.Width(), h = image.Height();
    std::vector<T> data(size_t(w) * size_t(h));
    const float* src = image.Data();
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = VYClampCast<T>(src[i]);
    if (data.empty()) {
        // An entry without image data gives an empty file.
        return QOR::ReplaceFile(path, "VYSaveRawAs", [](std::ostream&) { return true; });
    }
    return QOR::ImgSaveRaw<T>(data.data(), w, h, QOR::CRect<int>(0, 0, w, h), path);
}

}  // namespace

// The type number selects the sample type, and pixels pass through VYClampCast on the way. An
// unknown number returns false without touching the path.
bool VYSaveRawAs(const QOR::CFltImg& image, int type, const wchar_t* path)
{
    switch (type) {
    case 0: return BatchSaveRawTyped<unsigned char>(image, path);
    case 1: return BatchSaveRawTyped<signed char>(image, path);
    case 2: return BatchSaveRawTyped<unsigned short>(image, path);
    case 3: return BatchSaveRawTyped<short>(image, path);
    case 4: return BatchSaveRawTyped<unsigned int>(image, path);
    case 5: return BatchSaveRawTyped<int>(image, path);
    case 6: return BatchSaveRawTyped<float>(image, path);
    case 7: return BatchSaveRawTyped<double>(image, path);
    default: return false;
    }
}

// Alignment counts 0 to 8 row by row from the top left: 5 is column 2, row 1, so the right edge at
// mid-height. Values outside that range centre the piece. A piece larger than the image gives
// negative positions, as w = 10 and pw = 16 give x = w - pw = -6 at the right edge.
QOR::CPt2D<int> VYInsertAnchor(int alignment, int w, int h, int pw, int ph)
{
    const int cx = static_cast<int>((w - pw) * 0.5 + 0.5);
    const int cy = static_cast<int>((h - ph) * 0.5 + 0.5);
    if (alignment < 0 || alignment > 8)
        return QOR::CPt2D<int>(cx, cy);
    const int col = alignment % 3, row = alignment / 3;
    const int x = col == 0 ? 0 : col == 2 ? w - pw : cx;
    const int y = row == 0 ? 0 : row == 2 ? h - ph : cy;
    return QOR::CPt2D<int>(x, y);
}

// Gives the box that encloses the turned image. -90 is normalized to 270 and swaps the sides
// exactly, with no sine or cosine rounding. At 45 degrees 100 x 50 gives 106.07 both ways, hence
// 106 x 106.
void VYRotateSize(int angle, int w, int h, int* rw, int* rh, int* normalized)
{
    int a = angle % 360;
    if (a < 0)
        a += 360;
    *normalized = a;
    if (a == 0 || a == 180) {
        *rw = w;
        *rh = h;
    } else if (a == 90 || a == 270) {
        *rw = h;
        *rh = w;
    } else {
        const double r = a * M_PI / 180.0;
        const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
        *rw = static_cast<int>(c * w + s * h + 0.5);
        *rh = static_cast<int>(s * w + c * h + 0.5);
    }
}

// Writes the result into a, as a + b, a - b, a * b, a / b or the root of the sum of squares.
bool VYPairOp(int op, float* a, const float* b, size_t n)
{
    switch (op) {
    case 0:
        for (size_t i = 0; i < n; ++i)
            a[i] = static_cast<float>(1.0 * b[i] + 1.0 * a[i]);
        return true;
    case 1:
        for (size_t i = 0; i < n; ++i)
            a[i] = static_cast<float>(-1.0 * b[i] + 1.0 * a[i]);
        return true;
    case 2:
        for (size_t i = 0; i < n; ++i)
            a[i] = a[i] * b[i];
        return true;
    case 3:
        for (size_t i = 0; i < n; ++i) {
            // Stops at the first zero divisor. The elements before it are already divided, so
            // after false the caller must not use a as either the old or the new image.
            if (b[i] == 0.0f)
                return false;
            a[i] = a[i] / b[i];
        }
        return true;
    case 4:
        for (size_t i = 0; i < n; ++i)
            a[i] = std::sqrt(a[i] * a[i] + b[i] * b[i]);
        return true;
    default:
        return false;
    }
}

void VYValueOp(int id, float* f, size_t n, float v)
{
    for (size_t i = 0; i < n; ++i) {
        switch (id) {
        case EVYCmd::BatchArithOneBatchPlusValue: f[i] = f[i] + v; break;
        case EVYCmd::BatchArithOneBatchTimesValue: f[i] = f[i] * v; break;
        case EVYCmd::BatchArithOneBatchAbsolute: f[i] = std::fabs(f[i]); break;
        // A root that keeps the sign: 9 gives 3 and -9 gives -3. NaN fails both comparisons and is
        // kept.
        case EVYCmd::BatchArithOneBatchSqrt: f[i] = f[i] >= 0 ? std::sqrt(f[i]) : f[i] < 0 ? -std::sqrt(-f[i]) : f[i]; break;
        default: return;
        }
    }
}

// Folds one more image into the running result r. The average case just adds, so the division by
// the number of images is left to the caller. For minimum and maximum, r has to start as a real
// image: started from zeros, the minimum of positive images would stay 0.
void VYFoldOp(int id, float* r, const float* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (id == EVYCmd::BatchArithAveMinMaxAverageOfBatch)
            r[i] = r[i] + p[i];
        else if (id == EVYCmd::BatchArithAveMinMaxMinimumOfBatch && r[i] > p[i])
            r[i] = p[i];
        else if (id == EVYCmd::BatchArithAveMinMaxMaximumOfBatch && p[i] > r[i])
            r[i] = p[i];
    }
}

namespace {

const char* const kBatchExportExt[22] = {"bmp", "ico", "dxf", "eps", "flt", "jpg", "png", "shp",
                                         "stl", "svg", "tif", "tiff", "xpm", "asc", "raw", "u8",
                                         "s8",  "u16", "s16", "u32", "s32", "dbl"};

}  // namespace

const char* VYExportExtension(int id)
{
    // The table is indexed by distance from BatchExportBMP, so its order must follow the command
    // ids. An id outside the range gives "", which makes OutPath keep the present extension.
    const bool known = id >= EVYCmd::BatchExportBMP && id <= EVYCmd::BatchExport8ByteFloatDbl;
    return known ? kBatchExportExt[id - EVYCmd::BatchExportBMP] : "";
}

void VYExportEntry(int id, const SVYExportParams& params, SVYBatchEntry& e)
{
    // Kept in a named variable because path points into it until the save is done.
    const wxString out = e.OutPath(wxEmptyString, wxEmptyString, VYExportExtension(id), true);
    const wchar_t* path = out.wc_str();
    QOR::CFltImg& image = *e.image;
    QOR::CDispMgr& mgr = *e.mgr;
    switch (id) {
    case EVYCmd::BatchExportDXF:
        if (mgr.GetCount() > 0)
            e.Wrote(mgr.SaveDXF(path), out);
        break;
    case EVYCmd::BatchExportEPS:
        if (!image.IsEmpty() || mgr.GetCount() > 0)
            e.Wrote(QOR::SaveEPS(path, &image, &mgr), out);
        break;
    case EVYCmd::BatchExportSHP: {
        wxString imageName = e.imageName;
        // An entry with no image name of its own gets its file's name, so the shape file can refer
        // to the image.
        if (imageName.empty() && !image.IsEmpty()) {
            imageName = wxFileName(e.path).GetFullName();
            // Without shapes only the image would be written: over the source itself, nothing.
            wxFileName beside(out);
            beside.SetFullName(imageName);
            if (mgr.GetCount() == 0 && beside.SameAs(wxFileName(e.path)))
                break;
        }
        if (imageName.empty())
            e.Wrote(QOR::SaveSHP(path, &mgr), out);
        else
            e.Wrote(QOR::SaveSHP(path, imageName.wc_str(), &image, &mgr), out);
        break;
    }
    case EVYCmd::BatchExportSTL:
        // No closed part: no file, and nothing to report; a writer's failure line means a file
        // that could not be written.
        if (mgr.GetCount() > 0) {
            QOR::CReportCapture said;
            // The capture has to exist before SaveSTL runs, since its lines tell a failed write
            // from a model with nothing to save.
            const bool written = mgr.SaveSTL(path, params.thickness);
            if (written || !said.Lines().empty())
                e.Wrote(written, out);
        }
        break;
    case EVYCmd::BatchExportSVG:
        if (mgr.GetCount() > 0)
            e.Wrote(mgr.SaveSVG(path), out);
        break;
    case EVYCmd::BatchExportRawData: e.Wrote(VYSaveRawAs(image, params.rawType, path), out); break;
    default:
        if (image.IsEmpty())
            break;
        // Must be set before Save, which does the encoding.
        if (id == EVYCmd::BatchExportJPEG)
            image.SetJPEGQuality(params.quality);
        e.Wrote(image.Save(path), out);
        break;
    }
}
