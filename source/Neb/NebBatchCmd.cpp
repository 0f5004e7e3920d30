// The Batch menu of the NEB window: loading a batch, the batch loop shared by Merge, Export and
// the Mesh and Object operations, and the File submenu that renames and deletes the files behind
// the batch.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Mesh/Mesh.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebMesh.h"
#include "Neb/NebCommands.h"
#include "Scene/GLShape.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;
namespace fs = std::filesystem;

// ---- plain rules of the batch commands ----

int RunBatchEntries(const std::function<int()>& count, const std::function<bool(int)>& progress,
                    const std::function<int(int)>& read, const std::function<void(int)>& process)
{
    // count is asked again on every pass because reading an entry may shorten the list. The result
    // counts the entries processed: if progress refuses index 2 of 5, it is 2.
    int done = 0;
    for (int i = 0; i < count(); ++i) {
        if (!progress(i))
            break;
        // The run goes on only if read answers with the index it was asked for. With another
        // answer the window doesn't hold entry i, and process would work on the wrong document.
        if (read(i) != i)
            break;
        process(i);
        ++done;
    }
    return done;
}

// Gives each entry of a run its own output name. With the folder out and the extension stl,
// a/part.stl becomes out/part.stl and b/part.obj then becomes out/part_2.stl. Only names already
// in used count as taken; the disk is not asked. Renamed may be null.
fs::path BatchOutputPath(const fs::path& entry, const fs::path& folder, const std::string& ext,
                         std::set<fs::path>* used, bool* renamed)
{
    const fs::path dir = folder.empty() ? entry.parent_path() : folder;
    // The entry's own extension already carries its dot, so only a given ext gets one added.
    const fs::path extension = ext.empty() ? entry.extension() : fs::path("." + ext);
    for (int k = 1;; ++k) {
        fs::path name = entry.stem();
        if (k > 1)
            name += "_" + std::to_string(k);
        name += extension;
        fs::path candidate = dir / name;
        // The insert tests and reserves the name in one step. The set is finite, so some number is
        // free and the loop ends.
        if (used->insert(candidate).second) {
            if (renamed)
                *renamed = k > 1;
            return candidate;
        }
    }
}

namespace {

std::string LowerBatchText(std::string text)
{
    // The cast matters because tolower is undefined for negative values, which a plain char takes
    // for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A file-name wildcard of * and ? over lower-case texts.
bool BatchWildcardMatch(const char* pattern, const char* name)
{
    // star is the last * met and resume the place in the name up to which it has swallowed text.
    // Keeping only the last star is enough, since a later one can take over whatever an earlier
    // one could.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            // On a mismatch the star swallows one more character and the rest of the pattern
            // starts again. For *.jp* on a.b.jpg, the first dot matches but j fails against b; the
            // star then grows until .jp fits and the second star takes the g.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing at all, so *.ti* also accepts a name ending in .ti.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Entry k here is the pattern for entry k of kLoadFolderChoices, as the dialog's choice is used
// directly as the index. Both tables must be changed together, and with them the index test in
// OnBatchLoadFolder that picks the texts to translate.
const char* const kLoadFolderWildcards[] = {"*",     "*.nbs", "*.nbd", "*.bmp", "*.cur", "*.flt", "*.gif",
                                            "*.ico", "*.jp*", "*.obj", "*.pcx", "*.ply", "*.png", "*.stl",
                                            "*.ti*", "*.wrl", "*.xbm", "*.xpm", "*.im3"};

const char* const kLoadFolderChoices[] = {
    wxTRANSLATE("All supported format"), wxTRANSLATE("NEB text file *.nbs"), wxTRANSLATE("NEB binary data *.nbd"),
    "BMP  *.bmp", "CUR  *.cur", "FLT  *.flt", "GIF  *.gif", "ICON *.ico", "JPEG *.jpg", "OBJ  *.obj", "PCX  *.pcx",
    "PLY  *.ply", "PNG  *.png", "STL  *.stl", "TIFF *.tif", "VRML *.wrl", "XBM  *.xbm", "XPM  *.xpm",
    wxTRANSLATE("3D image *.im3")};

}  // namespace

// Gives the extension for a processed mesh: OBJ becomes obj, STL keeps its case, and ply or others
// become stl. The obj answer is always in lower case because WriteBatchMesh compares it exactly.
std::string MeshResultExtension(const std::string& entryExt)
{
    const std::string lower = LowerBatchText(entryExt);
    if (lower == "obj")
        return "obj";
    return lower == "stl" ? entryExt : "stl";
}

// As a scene can be saved as figure text, extensions other than obj and stl become nbs here
// instead of stl. The entry's case is kept for the file name, so WriteBatchScene lowers a copy
// before it chooses a writer.
std::string SceneResultExtension(const std::string& entryExt)
{
    const std::string lower = LowerBatchText(entryExt);
    return lower == "obj" || lower == "stl" ? entryExt : "nbs";
}

std::string LoadFolderWildcard(int k)
{
    const int n = static_cast<int>(sizeof(kLoadFolderWildcards) / sizeof(kLoadFolderWildcards[0]));
    return k >= 0 && k < n ? kLoadFolderWildcards[k] : "";
}

// Expects the extension without its dot, in either case.
bool IsBatchExtension(const std::string& ext)
{
    static const char* const kKnown[] = {"bmp", "cur", "nbd",  "nbs", "flt", "gif", "ico", "im3",  "jpg", "jpeg",
                                         "obj", "pcx", "ply",  "png", "stl", "tif", "tiff", "wrl", "xbm", "xpm"};
    const std::string lower = LowerBatchText(ext);
    return std::any_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return lower == k; });
}

// Walks the folder and its subfolders and returns the files in the order the file system gives
// them, unsorted. A file must fit the wildcard and have a known extension, so the choice of all
// formats, *, still leaves out other files. An error ends the walk and what was found so far is
// returned.
std::vector<fs::path> ListBatchFolder(const fs::path& folder, const std::string& wildcard)
{
    std::vector<fs::path> files;
    const std::string pattern = LowerBatchText(wildcard);
    std::error_code error;
    // Without follow_directory_symlink a link to a folder is listed, not entered.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // increment reports through error where ++ would throw, and the loop condition tests error
    // before it touches the iterator.
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code status;
        // The status has an error code of its own, so an entry that can't be examined is skipped
        // without ending the walk. It follows links: a link to a file is taken, one to a folder is
        // not.
        if (!it->is_regular_file(status))
            continue;
        const fs::path& path = it->path();
        const std::string name = LowerBatchText(path.filename().string());
        std::string ext = path.extension().string();
        if (!ext.empty())
            ext.erase(0, 1);
        if (BatchWildcardMatch(pattern.c_str(), name.c_str()) && IsBatchExtension(ext))
            files.push_back(path);
    }
    return files;
}

std::vector<fs::path> BatchNameLines(const std::vector<fs::path>& entries)
{
    std::vector<fs::path> lines;
    bool first = true;
    fs::path last;
    for (const fs::path& entry : entries) {
        const fs::path folder = entry.parent_path();
        // An entry without a folder has an empty parent path, equal to the initial last; first
        // makes sure that it still gets its folder line.
        if (first || folder != last)
            lines.push_back(folder);
        first = false;
        last = folder;
        lines.push_back(entry.filename());
    }
    return lines;
}

std::string MeshStatisticsRow(const std::string& name, float x, float y, float z, int vertices, int triangles)
{
    // This is the volume of the bounding box, not of the solid: extents of 2, 3 and 4 give 24
    // whatever the shape within.
    const float volume = x * y * z;
    char row[256];
    std::snprintf(row, sizeof(row), "\t%g\t%g\t%g\t%g\t%d\t%d", double(x), double(y), double(z), double(volume),
                  vertices, triangles);
    // The name is joined outside the fixed buffer, which holds just the six numbers, so a long
    // file name is not cut. The column order must match the heading that OnBatchMeshStat logs.
    return name + row;
}

// Turns the typed answer into one operation that then applies to every entry of the run. op is
// reset first, so it is changed even when an unknown id makes the result false.
bool ReadBatchObjectOp(int id, const CToken& answer, SBatchObjectOp* op)
{
    *op = SBatchObjectOp();
    switch (id) {
    case ENebCmd::BatchObjectRescale: {
        op->kind = SBatchObjectOp::Rescale;
        // A single number is used for all three axes: 2 gives 2, 2, 2, while 1 2.1 0.8 is read
        // axis by axis.
        if (answer.TokenCount(0) <= 1) {
            const double s = answer.ToFloat(0, 0);
            op->value[0] = op->value[1] = op->value[2] = s;
        } else {
            for (int k = 0; k < 3; ++k)
                op->value[k] = answer.ToFloat(0, k);
        }
        // A factor of 0 would flatten the object, so it is taken as 1 and leaves that axis as it
        // is.
        for (double& s : op->value)
            if (s == 0)
                s = 1;
        return true;
    }
    case ENebCmd::BatchObjectRotateX:
    case ENebCmd::BatchObjectRotateY:
    case ENebCmd::BatchObjectRotateZ:
        op->kind = SBatchObjectOp::Rotate;
        op->value[0] = op->value[1] = op->value[2] = 0;
        // The distance from the X command picks the axis, so the three rotate ids must stay
        // consecutive in the order X, Y, Z. Degrees become radians: 90 for the Y command puts
        // about 1.5708 into value[1] and leaves the others 0.
        op->value[id - ENebCmd::BatchObjectRotateX] = answer.ToDouble(0, 0) * M_PI / 180;
        return true;
    case ENebCmd::BatchObjectTranslate:
        op->kind = SBatchObjectOp::Translate;
        for (int k = 0; k < 3; ++k)
            op->value[k] = answer.ToFloat(0, k);
        return true;
    default:
        return false;
    }
}

// The callers put the accepted name straight behind the figure's folder. A separator or a dot name
// could lead out of that folder, so both kinds of slash are refused on every platform.
bool IsPlainBatchFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Reads prefix, start index, digits and postfix from one to four tokens: a_ 12 4 _R gives a_0012_R
// for the first entry. A negative start becomes 0. digits is taken as typed, since RenameIndexText
// deals with its range. rename is written only on success.
bool ReadBatchRename(const CToken& answer, SBatchRename* rename)
{
    const int n = answer.TokenCount(0);
    if (n < 1 || n > 4)
        return false;
    SBatchRename r;
    r.prefix = answer.GetToken(0, 0);
    r.start = std::max(answer.ToInt(0, 1), 0);
    r.digits = answer.ToInt(0, 2);
    r.postfix = answer.GetToken(0, 3);
    // The new name stays in the entry's folder: no part of it may name another folder.
    if ((r.prefix + r.postfix).find_first_of("/\\") != std::string::npos)
        return false;
    *rename = r;
    return true;
}

// Pads by adding a power of ten and cutting off its leading 1: n = 7 with three digits gives 1007
// and then 007. A number too wide for its digits, such as 1000 with three, is written in full, as
// is any number when digits lies outside 1 to 9.
std::string RenameIndexText(int n, int digits)
{
    if (digits >= 1 && digits <= 9 && n >= 0) {
        long long power = 1;
        for (int k = 0; k < digits; ++k)
            power *= 10;
        if (n < power)
            return std::to_string(power + n).substr(1);
    }
    return std::to_string(n);
}

// first and gap count from 1, and smaller values are taken as 1; the result counts from 0 and runs
// downwards. With count 7, first 3 and gap 2, the files 3, 5 and 7 give 6, 4, 2. Going from the
// back, an erased entry doesn't shift the positions still to come.
std::vector<int> BatchDeletePositions(int count, int first, int gap)
{
    first = std::max(first, 1);
    gap = std::max(gap, 1);
    std::vector<int> positions;
    // p is wider than int so that a huge gap can't overflow it before the comparison ends the
    // loop.
    for (long long p = first; p <= count; p += gap)
        positions.push_back(static_cast<int>(p - 1));
    std::reverse(positions.begin(), positions.end());
    return positions;
}

// count is the size after the removal. Removing position 2 moves a current 4 to 3. Removing the
// current entry itself keeps the index, which then means the next entry, or the new last one if
// there is no next. An emptied list gives -1.
int BatchIndexAfterRemoval(int current, int removed, int count)
{
    if (removed < current)
        --current;
    return std::min(current, count - 1);
}

// ---- the window's Batch commands ----

namespace {

// NEB texts of the Batch menu.
enum ENebBatchText {
    // These values are indices into the application's m_Text table, so they must follow its order.
    kBatchTextWrongParameters = 20,
    kBatchTextLoadFolder = 68,
    kBatchTextMerge = 69,
    kBatchTextExport = 70,
    kBatchTextPointCloud = 80,
    kBatchTextRename = 83,
    kBatchTextDelete = 84,
    kBatchTextSimplify = 86,
    kBatchTextStatistics = 87,
    kBatchTextZeroZ = 88,
    kBatchTextMinSupport = 89,
    // The start of a run of texts: OnBatchObject adds the command's distance from
    // BatchObjectRescale, so the texts must lie in the order of the command ids.
    kBatchTextRescale = 91,
};

// Paths pass between the toolkit and the file system as UTF-8, whatever the locale.
fs::path BatchPath(const wxString& path)
{
    const std::string utf8 = path.utf8_string();
    // The char8_t string tells the path that its bytes are UTF-8; a plain std::string would be
    // read in the platform's narrow encoding.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

wxString BatchText(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return wxString::FromUTF8(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

// Unlike a bare wxLogError, this also brings up the log window.
void BatchLogError(CNEBFrame* frame, const wxString& line)
{
    wxLogError("%s", line);
    frame->m_pApp->ShowLogWindow();
}

// One run of the batch loop: the entries' output paths and the loop itself.
class CNebBatchRun {
public:
    // One object serves one command, since m_Used remembers names only for as long as it lives. An
    // empty folder means that results go beside their entries.
    CNebBatchRun(CNEBFrame* frame, const wxString& folder) : m_pFrame(frame), m_Folder(folder) {}

    // The output path of entry with extension ext (empty: the entry's own); a path that this
    // run wrote already gets a numbered name, and the log says so.
    wxString Output(const wxString& entry, const std::string& ext)
    {
        bool renamed = false;
        const fs::path folder = m_Folder.empty() ? fs::path() : BatchPath(m_Folder);
        const wxString path = BatchText(BatchOutputPath(BatchPath(entry), folder, ext, &m_Used, &renamed));
        if (renamed)
            wxLogMessage("%s", wxGetTranslation("Output name already written in this run, saved as: ") + path);
        return path;
    }

    // Reads every entry into the window and runs op on those without a password; then the
    // window shows the entry that was current before.
    void Run(const wxString& title, const std::function<void(const wxString& entry)>& op)
    {
        // Each entry is read into this window's own document and scene, and op works on them
        // there. That is why the handlers' lambdas use m_NebFile and m_Axis and get just the path
        // as an argument.
        CNEBFrame* frame = m_pFrame;
        std::vector<wxString>& batch = frame->m_vBatch;
        const int former = frame->m_nBatchIdx;
        // The path is copied before the loop because reading may drop entries, after which the
        // former index can mean another file.
        const wxString formerPath =
            former >= 0 && former < static_cast<int>(batch.size()) ? batch[size_t(former)] : wxString();
        {
            // The block limits the life of the progress object, so it is gone before the former
            // entry is read back.
            CShellProgress progress(title, wxGetTranslation("Progress"), static_cast<int>(batch.size()), frame);
            RunBatchEntries(
                [&] { return static_cast<int>(batch.size()); },
                [&](int i) {
                    return progress.Update(i, wxGetTranslation("Working on: ") +
                                                  wxFileName(batch[size_t(i)]).GetName());
                },
                [&](int i) { return frame->ReadBatchFile(i, false); },
                [&](int i) {
                    // A copy, so op keeps a valid path even if the list should change under it.
                    const wxString entry = batch[size_t(i)];
                    // Whether a file has a password is known only once it has been read. A skipped
                    // entry doesn't stop the run.
                    if (frame->m_NebFile.HasPassword()) {
                        BatchLogError(frame, wxGetTranslation("Skip password-protected file: ") +
                                                 wxFileName(entry).GetName());
                        return;
                    }
                    op(entry);
                });
            if (progress.AbortedAt() >= 0)
                ShellLogStopped(progress.AbortedAt(), static_cast<int>(batch.size()));
        }
        // Entries dropped on the way may have moved the former entry: it is found by its path.
        if (batch.empty()) {
            frame->m_nBatchIdx = -1;
            return;
        }
        // The old position is tried before the search because a path can occur twice in the batch,
        // and the search would always return the first. If the path is gone, the clamped position
        // stands.
        int back = std::clamp(former, 0, static_cast<int>(batch.size()) - 1);
        if (batch[size_t(back)] != formerPath) {
            const auto found = std::find(batch.begin(), batch.end(), formerPath);
            if (found != batch.end())
                back = static_cast<int>(found - batch.begin());
        }
        // This read also replaces whatever op did to the last entry's document. The index kept is
        // the one the read reports, not the one asked for.
        frame->m_nBatchIdx = frame->ReadBatchFile(back, false);
    }

private:
    CNEBFrame* m_pFrame;
    wxString m_Folder;
    std::set<fs::path> m_Used;
};

wxString BatchExtension(const wxString& path)
{
    return wxFileName(path).GetExt();
}

}  // namespace

void CNEBFrame::OnBatchLoad(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxArrayString paths = ShellFileDialog(wxGetTranslation("Open image"), wxEmptyString, kNebOpenWildcard,
                                                wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (paths.empty())
        return;
    CNEBFrame* target = ReceivingFrame();
    // The files join whatever the receiving window already has in its batch, where loading a
    // folder replaces it.
    for (const wxString& path : paths)
        target->AddToBatch(path);
    target->m_nBatchIdx = target->ReadBatchFile(0, true);
}

void CNEBFrame::OnBatchLoadFolder(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxString folder = ShellDirSelector(wxGetTranslation("Select an importing folder"), this, EFileKind::Image);
    if (folder.empty())
        return;
    wxArrayString choices;
    for (size_t k = 0; k < sizeof(kLoadFolderChoices) / sizeof(kLoadFolderChoices[0]); ++k) {
        // These are the indices of the choices marked with wxTRANSLATE; the others are format
        // names shown as they are.
        const bool translated = k <= 2 || k == 18;
        choices.Add(translated ? wxGetTranslation(kLoadFolderChoices[k]) : wxString(kLoadFolderChoices[k]));
    }
    const int choice = ShellChoice(wxGetTranslation("Select image format"),
                                   MenuTextPlain(m_pNebApp->m_Text[kBatchTextLoadFolder]),
                                   choices, 0, this);
    if (choice < 0)
        return;
    const std::vector<fs::path> files = ListBatchFolder(BatchPath(folder), LoadFolderWildcard(choice));
    // Leaving here, before the list is cleared, keeps the present batch when the folder holds
    // nothing suitable.
    if (files.empty())
        return;
    CNEBFrame* target = ReceivingFrame();
    target->m_vBatch.clear();
    for (const fs::path& file : files)
        target->m_vBatch.push_back(BatchText(file));
    // The old index belongs to the list just cleared and could lie past the end of the new one, so
    // it is reset before the read.
    target->m_nBatchIdx = 0;
    target->m_nBatchIdx = target->ReadBatchFile(0, true);
}

// The loop runs in this window and the result gathers in a new one: each entry is read into
// m_NebFile here and its figures are appended to doc. The new window's scene is built once, after
// the run.
void CNEBFrame::OnBatchMerge(wxCommandEvent&)
{
    CNEBFrame* merged = m_pNebApp->CreateFrame();
    if (m_pView)
        m_pView->StopTimerFloat();
    CNebFile& doc = merged->m_NebFile;
    bool first = true;
    CNebBatchRun run(this, wxEmptyString);
    run.Run(MenuTextPlain(m_pNebApp->m_Text[kBatchTextMerge]), [&](const wxString& entry) {
        // The new window has no figures yet: the first document gives its view and axes.
        if (first)
            doc.CopySetting(m_NebFile);
        first = false;
        // The count before the append is also the index of the first figure it adds.
        const int before = doc.NebCount();
        doc.Append(m_NebFile);
        // A file that brings exactly one figure names it after itself, so it can be told apart in
        // the merged window. Figures from files with several keep their names.
        if (m_NebFile.NebCount() == 1 && doc.NebCount() == before + 1)
            doc.SetNebName(before, wxFileName(entry).GetName().utf8_string());
    });
    merged->SynScene();
    merged->EnableColorbar(false);
    merged->EnableLegend(false);
    merged->UpdateDisp(0);
    m_pNebApp->RaiseLatestFrame();
}

void CNEBFrame::OnBatchExport(wxCommandEvent& event)
{
    // Indexed by the command's distance from BatchExportFigureData, so the order must be that of
    // the export ids. The range test below keeps the index inside the table.
    static const char* const kFormats[] = {"nbs", "bmp", "dxf", "eps", "jpg", "obj", "png", "stl", "tif"};
    const int id = event.GetId();
    if (id < ENebCmd::BatchExportFigureData || id > ENebCmd::BatchExportTIFF)
        return;
    const std::string format = kFormats[id - ENebCmd::BatchExportFigureData];
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kBatchTextExport]);
    // -1 goes on to WriteExport for formats other than JPEG. For JPEG it means that the entry was
    // cancelled, as valid answers start at 0.
    long quality = -1;
    bool keepSetting = false;
    if (format == "jpg") {
        quality = ShellNumberEntry(wxGetTranslation("Enter JPEG quality (0 ~ 100)."), wxGetTranslation("Quality"),
                                   wxGetTranslation("JPEG qualtiy"), 75, 0, 100, this);
        if (quality == -1)
            return;
    } else if (format == "nbs") {
        keepSetting = ShellMessageBox(wxGetTranslation("Assign current display setting to all batch files?"),
                                      caption, wxYES_NO | wxICON_QUESTION, this) == wxYES;
    }
    // The run overwrites m_NebFile with each entry, so the present display setting has to be
    // copied out before it starts.
    CNebFile setting;
    if (keepSetting)
        setting = m_NebFile;
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    CNebBatchRun run(this, folder);
    run.Run(caption, [&](const wxString& entry) {
        const wxString path = run.Output(entry, format);
        if (format == "nbs") {
            if (keepSetting)
                m_NebFile.CopySetting(setting);
            SaveFile(path);
            return;
        }
        bool noSTL = false;
        // noSTL singles out the failure for want of STL data, the one that gets its message here.
        if (!WriteExport(format, path, quality, &noSTL) && noSTL)
            BatchLogError(this, wxGetTranslation("No STL data available."));
    });
}

void CNEBFrame::OnBatchExportPtc(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    wxString folder;
    if (!SelectExportFolder(MenuTextPlain(m_pNebApp->m_Text[kBatchTextPointCloud]), &folder))
        return;
    CNebBatchRun run(this, folder);
    run.Run(MenuTextPlain(m_pNebApp->m_Text[kBatchTextExport]),
            [&](const wxString& entry) { SavePtc(run.Output(entry, "txt")); });
}

namespace {

// Writes a processed mesh by the entry's extension: OBJ for obj, binary STL otherwise.
void WriteBatchMesh(CNEBFrame* frame, CNebBatchRun* run, const wxString& entry, const CMesh<float>& mesh)
{
    // Comparing with obj exactly works because MeshResultExtension gives that extension in lower
    // case whatever the entry has.
    const std::string ext = MeshResultExtension(BatchExtension(entry).utf8_string());
    const wxString path = run->Output(entry, ext);
    const bool ok = ext == "obj" ? mesh.SaveOBJ(path.ToStdWstring().c_str()) : mesh.SaveSTL(path.ToStdWstring().c_str());
    if (!ok)
        BatchLogError(frame, wxGetTranslation("Failed to save: ") + path);
}

// Writes the changed scene by the entry's extension: OBJ, STL or a figure text file.
void WriteBatchScene(CNEBFrame* frame, CNebBatchRun* run, const wxString& entry)
{
    const std::string ext = SceneResultExtension(BatchExtension(entry).utf8_string());
    const wxString path = run->Output(entry, ext);
    // The writer is chosen by the lower-case copy, while path keeps the case of the entry's
    // extension: PART.STL stays PART.STL but is written as stl.
    const std::string lower = LowerBatchText(ext);
    if (lower == "nbs") {
        frame->SaveFile(path);
        return;
    }
    bool noSTL = false;
    if (!frame->WriteExport(lower, path, -1, &noSTL) && noSTL)
        BatchLogError(frame, wxGetTranslation("No STL data available."));
}

}  // namespace

void CNEBFrame::OnBatchMeshSimp(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kBatchTextSimplify]);
    const wxString answer = ShellTextEntry(
        // xgettext:no-c-format
        wxGetTranslation("Enter triangle reduction ratio.\n\nExample: 0.3 (Reduce 30% triangles)\n"), caption, "0.3",
        this);
    if (answer.empty())
        return;
    CToken table;
    table.SetString(answer.utf8_string());
    const double ratio = table.ToDouble(0, 0);
    // The ratio's rule holds for every mesh alike: a ratio outside it is refused before a folder is asked.
    if (PlanSimplify(ratio, 1 << 30).kind == SSimplifyPlan::Refused) {
        // The test above uses a very large face count, so that the ratio alone decides and not the
        // size of some mesh.
        ShellMessageBox(wxGetTranslation(PlanSimplify(ratio, 1 << 30).message), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    CNebBatchRun run(this, folder);
    run.Run(caption, [&](const wxString& entry) {
        CMesh<float> mesh;
        if (!GetMesh(&mesh))
            return;
        std::vector<float> xyz;
        std::vector<SColor> colors;
        // The plan is made anew for each mesh, since the target depends on its face count.
        const SSimplifyPlan plan = PlanSimplify(ratio, mesh.FaceCount());
        if (plan.kind == SSimplifyPlan::Refused) {
            wxLogError("%s", wxGetTranslation(plan.message));
            return;
        }
        // There is nothing to reduce, but the mesh is still written, so the entry has its file
        // among the results.
        if (plan.kind == SSimplifyPlan::Unchanged) {
            WriteBatchMesh(this, &run, entry, mesh);
            return;
        }
        if (mesh.Simplify(plan.target, &xyz, &colors) == 0) {
            wxLogError("%s", wxGetTranslation("Failed to simplify the mesh."));
            return;
        }
        // xyz holds nine floats for each triangle, three corners of three coordinates, so its size
        // over 9 is the number reached: 2700 floats are 300 triangles. Falling short of the target
        // is only a warning, and the mesh is still saved.
        const std::string shortfall = SimplifyShortfall(plan.target, int(xyz.size() / 9), [](const char* text) {
            return wxGetTranslation(text).utf8_string();
        });
        if (!shortfall.empty())
            wxLogWarning("%s", wxString::FromUTF8(shortfall));
        CMesh<float> simplified;
        // The second argument counts floats, not points or triangles. Without colours a null
        // pointer is passed instead of the data of an empty vector.
        if (!simplified.SetMesh(xyz.data(), static_cast<int>(xyz.size()), colors.empty() ? nullptr : colors.data())) {
            wxLogError("%s", wxGetTranslation("Failed to simplify the mesh."));
            return;
        }
        WriteBatchMesh(this, &run, entry, simplified);
    });
}

void CNEBFrame::OnBatchMeshStat(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    // The heading is logged once before the run. Its tabs match those of MeshStatisticsRow, so the
    // log can be copied as a table.
    wxLogMessage("%s", "Name\tX\tY\tZ\tVolume\tVertices\tTriangles");
    CNebBatchRun run(this, wxEmptyString);
    run.Run(MenuTextPlain(m_pNebApp->m_Text[kBatchTextStatistics]), [&](const wxString& entry) {
        CMesh<float> mesh;
        // An entry that gives no mesh has no row, so there can be fewer rows than entries.
        if (!GetMesh(&mesh))
            return;
        const CCube<float> box = mesh.BoundingCube();
        const std::string row = MeshStatisticsRow(wxFileName(entry).GetFullName().utf8_string(), box.x1 - box.x0,
                                                  box.y1 - box.y0, box.z1 - box.z0, mesh.VertexCount(),
                                                  mesh.FaceCount());
        wxLogMessage("%s", wxString::FromUTF8(row));
    });
}

void CNEBFrame::OnBatchMeshZeroZ(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kBatchTextZeroZ]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    CNebBatchRun run(this, folder);
    run.Run(caption, [&](const wxString& entry) {
        // Each basic shape rests on Z = 0 on its own; the scene keeps Z as its boxes' second axis.
        for (int k = 0; k < m_NebFile.NebCount(); ++k) {
            // Child k of the scene and figure k of the document belong together, which is why the
            // same k goes to Offset below.
            CGLObject* object = m_Axis.GetChild(k);
            // Children that are not basic shapes keep their place.
            if (!dynamic_cast<CglShape*>(object))
                continue;
            const CCube<float> box = object->BoundingCube();
            // y0 is the lowest document Z, so moving by its negative brings the shape down or up
            // to 0: a shape from 2.5 to 6 moves by -2.5 and then spans 0 to 3.5.
            object->Offset(CPt3D<float>(0, 0, -box.y0), &m_NebFile, k);
        }
        WriteBatchScene(this, &run, entry);
    });
}

void CNEBFrame::OnBatchMeshMinSupt(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kBatchTextMinSupport]);
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    CNebBatchRun run(this, folder);
    run.Run(caption, [&](const wxString& entry) {
        CMesh<float> mesh;
        if (!GetMesh(&mesh))
            return;
        std::vector<float> xyz;
        mesh.GetCoord(&xyz, nullptr);
        double angleX = 0, angleY = 0;
        // The pointer is to plain coordinates and the count is in floats. M_PI / 4 is 45 degrees,
        // in radians like the two angles that come back and go on to Rotate.
        CalcRotMeshMinSupt(xyz.data(), static_cast<int>(xyz.size()), M_PI / 4, &angleX, &angleY);
        // Two zero angles mean the mesh already stands as it should. No file is written for such
        // an entry, and the log says why.
        if (angleX == 0 && angleY == 0) {
            wxLogMessage("%s", wxFileName(entry).GetFullName() + ": " +
                                   wxGetTranslation("Change of orientation is not needed."));
            m_pApp->ShowLogWindow();
            return;
        }
        mesh.Rotate(angleX, angleY, 0);
        WriteBatchMesh(this, &run, entry, mesh);
    });
}

void CNEBFrame::OnBatchObject(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < ENebCmd::BatchObjectRescale || id > ENebCmd::BatchObjectTranslate)
        return;
    if (m_pView)
        m_pView->StopTimerFloat();
    // Works with the consecutive ids checked above: the first Object command takes the text at
    // kBatchTextRescale itself, the next one the text after it.
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kBatchTextRescale + id - ENebCmd::BatchObjectRescale]);
    wxString message, answerDefault;
    if (id == ENebCmd::BatchObjectRescale) {
        message = wxGetTranslation("Enter rescale factors in X, Y, and Z directions.\n\nExample 1: 2 (rescale 2 times "
                                   "in all directions)\n\nExample 2: 1 2.1 0.8 (rescale differently in X, Y, and Z)\n");
        answerDefault = "1";
    } else if (id == ENebCmd::BatchObjectTranslate) {
        message = wxGetTranslation("Enter translation value.\n\nExample: 2 0 -3 (X: 2, Y: 0, Z: -3)\n");
        answerDefault = "0 0 0";
    } else {
        message = wxGetTranslation("Enter angle of rotation.\n\nExample: 20 (rotate 20 degrees)\n");
        answerDefault = "90";
    }
    const wxString answer = ShellTextEntry(message, caption, answerDefault, this);
    if (answer.empty())
        return;
    CToken table;
    table.SetString(answer.utf8_string());
    SBatchObjectOp op;
    // The answer is turned into an operation before a folder is asked for, and once for the whole
    // run, so every entry gets the same change.
    if (!ReadBatchObjectOp(id, table, &op))
        return;
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    CNebBatchRun run(this, folder);
    run.Run(caption, [&](const wxString& entry) {
        switch (op.kind) {
        case SBatchObjectOp::Rescale:
            m_Axis.Rescale(float(op.value[0]), float(op.value[1]), float(op.value[2]), &m_NebFile, 0);
            break;
        case SBatchObjectOp::Rotate: {
            // The box centre in document coordinates: the scene's boxes hold Z second.
            const CCube<float> box = m_Axis.BoundingCube();
            // The second and third axes change places on the way to document coordinates. A scene
            // box with y from 0 to 10 and z from 4 to 8 gives a centre with Y = 6 and Z = 5.
            // Turning about it makes the scene spin in place instead of swinging round the origin.
            const CPt3D<float> centre((box.x0 + box.x1) / 2, (box.z0 + box.z1) / 2, (box.y0 + box.y1) / 2);
            m_Axis.Rotate(op.value[0], op.value[1], op.value[2], centre, &m_NebFile, 0);
            break;
        }
        case SBatchObjectOp::Translate:
            m_Axis.Offset(CPt3D<float>(float(op.value[0]), float(op.value[1]), float(op.value[2])), &m_NebFile, 0);
            break;
        }
        WriteBatchScene(this, &run, entry);
    });
}

// ---- File submenu ----

void CNEBFrame::OnBatchFileList(wxCommandEvent&)
{
    m_pApp->ShowLogWindow();
    wxLogMessage(wxGetTranslation("Batch contains %d files:"), static_cast<int>(m_vBatch.size()));
    std::vector<fs::path> entries;
    for (const wxString& entry : m_vBatch)
        entries.push_back(BatchPath(entry));
    // The folder lines come in between, so the log can have more lines than the number of files
    // announced above.
    for (const fs::path& line : BatchNameLines(entries))
        wxLogMessage("%s", BatchText(line));
}

namespace {

// Gives the data file named by a renamed figure text file the text file's new name, and the
// text file's DATAFILE line the data file's new name. False, logged, when that failed.
bool RenameBatchDataFile(CNEBFrame* frame, const wxString& textPath)
{
    // Expects the text file to have its new name already. The data file is renamed first and the
    // text saved after; if the save fails the rename is undone, so that the text and the data file
    // still agree. A text that can't be opened or names no data file leaves nothing to do and
    // counts as success.
    CToken table;
    if (!table.Open(textPath.ToStdWstring().c_str()))
        return true;
    for (int row = 0; row < table.LineCount(); ++row) {
        if (table.GetToken(row, 0) != "DATAFILE")
            continue;
        const std::string dataName = table.GetTokensAfter(row, 0);
        if (dataName.empty())
            return true;
        const wxFileName text(textPath);
        // The name comes from the file's contents, so it is checked before it is joined to the
        // folder.
        if (!IsPlainBatchFileName(dataName)) {
            BatchLogError(frame, wxGetTranslation("Data file outside the figure's folder, not renamed: ") +
                                     wxString::FromUTF8(dataName));
            return false;
        }
        const wxString folder = text.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
        const wxString oldData = folder + wxString::FromUTF8(dataName);
        // The base name is the text file's new one: after a rename to bc00.nbs the data file
        // becomes bc00.nbd.
        const wxString newName = text.GetName() + ".nbd";
        const wxString newData = folder + newName;
        std::error_code error;
        // symlink_status doesn't follow links, so even a link to nowhere counts as a taken name.
        // The false passed to wxRenameFile also forbids overwriting.
        if (fs::exists(fs::symlink_status(BatchPath(newData), error)) || !wxRenameFile(oldData, newData, false)) {
            BatchLogError(frame, wxGetTranslation("Failed to rename: ") + oldData);
            return false;
        }
        // This changes the table in memory only; the file itself changes with Save.
        table.ReplaceLine(row, "DATAFILE " + newName.utf8_string());
        if (!table.Save(textPath.ToStdWstring().c_str())) {
            // The figure text still names the data file by its old name.
            wxRenameFile(newData, oldData, false);
            BatchLogError(frame, wxGetTranslation("Failed to save: ") + textPath);
            return false;
        }
        return true;
    }
    return true;
}

}  // namespace

void CNEBFrame::OnBatchFileRename(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kBatchTextRename]);
    const wxString answer = ShellTextEntry(
        wxGetTranslation("Enter (1) prefix, (2) start index, (3) the number\nof digits to index the files, and (4) "
                         "postfix.\n\nExample 1: bc 0 2\nFiles are renamed as bc00, bc01, ...\n\nExample 2: a_ 12 4 "
                         "_R\nFiles are renamed as a_0012_R, a_0013_R, ...\n\nNote: if a new file name is used by\nan "
                         "existing file, renaming will fail.\n"),
        caption, wxEmptyString, this);
    if (answer.empty())
        return;
    CToken table;
    table.SetString(answer.utf8_string());
    SBatchRename rename;
    if (!ReadBatchRename(table, &rename)) {
        ShellMessageBox(m_pNebApp->m_Text[kBatchTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    int failed = 0;
    for (size_t t = 0; t < m_vBatch.size(); ++t) {
        const wxString entry = m_vBatch[t];
        // The number comes from the position in the batch, so an entry that fails uses up its
        // number and the others keep theirs. With start 12 the third entry gets 14. The sum is
        // taken in long long, as a start close to INT_MAX would overflow int.
        const long long n = static_cast<long long>(rename.start) + static_cast<long long>(t);
        const std::string index = n <= INT_MAX ? RenameIndexText(static_cast<int>(n), rename.digits) : std::to_string(n);
        const wxFileName old(entry);
        const wxString name = wxString::FromUTF8(rename.prefix + index + rename.postfix);
        // The entry keeps its folder and its extension, case included; only the base name changes.
        const wxString newPath = old.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + name +
                                 (old.HasExt() ? "." + old.GetExt() : wxString());
        std::error_code error;
        // A name already in use is refused, never overwritten. The entry then stays in the batch
        // under its old name and the loop goes on.
        if (fs::exists(fs::symlink_status(BatchPath(newPath), error)) || !wxRenameFile(entry, newPath, false)) {
            BatchLogError(this, wxGetTranslation("Failed to rename: ") + entry);
            ++failed;
            continue;
        }
        // The list follows the disk at once, before the data file is tried: if that second step
        // fails, the text file still has its new name, and the entry is counted as failed.
        m_vBatch[t] = newPath;
        if (old.GetExt().Lower() == "nbs" && !RenameBatchDataFile(this, newPath))
            ++failed;
    }
    // The entry on display may have been renamed, so the title is taken from the list again.
    if (m_nBatchIdx >= 0 && m_nBatchIdx < static_cast<int>(m_vBatch.size()))
        SetTitle(wxFileName(m_vBatch[size_t(m_nBatchIdx)]).GetName());
    if (failed == 0)
        ShellMessageBox(wxGetTranslation("Source files have been renamed."), caption, wxOK | wxICON_INFORMATION, this);
    else
        ShellMessageBox(wxString::Format(wxGetTranslation("%d files could not be renamed; the log lists them."), failed),
                        caption, wxOK | wxICON_WARNING, this);
}

void CNEBFrame::OnBatchFileDelete(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kBatchTextDelete]);
    const wxString answer = ShellTextEntry(
        wxGetTranslation("Enter \"delete\" to confirm deletion of the source files,\nindex of the first file to delete "
                         "and gap of deletion.\n\nExample 1: delete (delete all source files)\n\nExample 2: delete 3 2 "
                         "(start from the 3rd file,\ndelete every other file)\n\nExample 3: delete 5 8 (start from the "
                         "5th file,\ndelete every eighth file)\n"),
        caption, wxEmptyString, this);
    if (answer.empty())
        return;
    CToken table;
    table.SetString(answer.utf8_string());
    // The word must be typed exactly so, in lower case; any other answer ends the command without
    // a change.
    if (table.GetToken(0, 0) != "delete")
        return;
    const std::vector<int> positions =
        BatchDeletePositions(static_cast<int>(m_vBatch.size()), table.ToInt(0, 1), table.ToInt(0, 2));
    int deleted = 0, failed = 0;
    // The positions run from the back of the list, so the erase below leaves those still to come
    // valid.
    for (int position : positions) {
        const wxString entry = m_vBatch[size_t(position)];
        const wxFileName file(entry);
        if (file.GetExt().Lower() == "nbs") {
            CToken text(" \t\r\n", true);
            // An nbs extension alone is not enough: only a text whose first line has the NEB
            // marker is searched for a data file to delete with it. This happens before the entry
            // goes, since its text is what names the data file.
            if (text.Open(entry.ToStdWstring().c_str()) && text.GetTokens(0).find("QOR++ NEB token") != std::string::npos) {
                const int row = text.FindInColumn(0, "DATAFILE");
                if (row >= 0 && text.TokenCount(row) > 1) {
                    const std::string dataName = text.GetTokensAfter(row, 0);
                    if (IsPlainBatchFileName(dataName)) {
                        const wxString data = file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) +
                                              wxString::FromUTF8(dataName);
                        std::error_code error;
                        // The status is that of the name itself, so a link in place of the data
                        // file is left alone and a missing one is passed over without a message.
                        if (fs::is_regular_file(fs::symlink_status(BatchPath(data), error)))
                            wxRemoveFile(data);
                    } else {
                        BatchLogError(this, wxGetTranslation("Data file outside the figure's folder, not deleted: ") +
                                                wxString::FromUTF8(dataName));
                    }
                }
            }
        }
        // Only a regular file (or a link, which goes itself) is removed, never a folder.
        std::error_code error;
        const fs::file_status status = fs::symlink_status(BatchPath(entry), error);
        const bool removable = !error && (fs::is_regular_file(status) || fs::is_symlink(status));
        if (!removable || !wxRemoveFile(entry)) {
            // The entry stays in the batch, as its file may still exist.
            BatchLogError(this, wxGetTranslation("Failed to delete: ") + entry);
            ++failed;
            continue;
        }
        m_vBatch.erase(m_vBatch.begin() + position);
        // Called after the erase, because BatchIndexAfterRemoval expects the new size.
        m_nBatchIdx = BatchIndexAfterRemoval(m_nBatchIdx, position, static_cast<int>(m_vBatch.size()));
        ++deleted;
    }
    // The entry on display may be among those deleted, so the window reads the one its index now
    // means. An index of -1 is raised to 0 for the read.
    if (!m_vBatch.empty())
        m_nBatchIdx = ReadBatchFile(std::max(m_nBatchIdx, 0), false);
    else
        m_nBatchIdx = -1;
    // A first index past the end of the batch, say 9 with 5 files, selects nothing; the message
    // then names 0 files instead of reporting a deletion.
    if (positions.empty())
        ShellMessageBox(wxString::Format(wxGetTranslation("%d source files have been deleted."), 0), caption,
                        wxOK | wxICON_INFORMATION, this);
    else if (failed == 0)
        ShellMessageBox(wxGetTranslation("Source files have been deleted."), caption, wxOK | wxICON_INFORMATION, this);
    else
        ShellMessageBox(wxString::Format(wxGetTranslation("%d source files have been deleted, %d could not be deleted; "
                                                          "the log lists them."),
                                         deleted, failed),
                        caption, wxOK | (failed > 0 ? wxICON_WARNING : wxICON_INFORMATION), this);
}
