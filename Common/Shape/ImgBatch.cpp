/*
 * Keeps an ordered list of file paths with one selected index and runs jobs over it: loading
 * entries, renaming and deleting files, stacking images into a volume, and writing or importing
 * AVI video. The path getters and loaders take no index but work on the entry at m_nSel, so the
 * batch jobs walk the list by setting m_nSel before they call GetFltImg. The volume and video
 * writers put the old selection back when they finish. A shape file can fill both an image and a
 * shape manager, and the loader's result code tells the jobs which entries to use.
 */
#include "Shape/ImgBatch.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Image/PixelArith.h"
#include "Display/AviFile.h"
#include "Image/ImgStatistics.h"
#include "Shape/ShapeFileHeader.h"
#include "Foundation/ReadBudget.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <new>
#include <system_error>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/progdlg.h>

namespace QOR {

namespace {

// Goes by the extension alone, in any letter case, so "A.SHP" counts; the contents are not looked
// at.
bool IsShapeFile(const wxString& path)
{
    return wxFileName(path).GetExt().Lower() == wxT("shp");
}

// Both separators are refused on every platform, so a new name cannot lead RenameFile into another
// folder.
bool IsPlainFileName(const wxString& name)
{
    if (name.empty() || name == wxT(".") || name == wxT(".."))
        return false;
    return name.find_first_of(wxT("/\\")) == wxString::npos;
}

}  // namespace

void CImgBatch::Swap(CImgBatch& other)
{
    m_Paths.swap(other.m_Paths);
    std::swap(m_nSel, other.m_nSel);
}

// Run after each way of adding entries, which keeps -1 tied to the empty list; a selection that
// exists is not moved.
void CImgBatch::SelectFirstIfNone()
{
    if (m_nSel < 0 && !m_Paths.empty())
        m_nSel = 0;
}

void CImgBatch::Append(const CImgBatch& other)
{
    // Copied first: other may be this batch.
    const std::vector<wxString> paths = other.m_Paths;
    m_Paths.insert(m_Paths.end(), paths.begin(), paths.end());
    SelectFirstIfNone();
}

void CImgBatch::Add(const wxString& path)
{
    // The search is linear, so each further path costs a comparison with those already listed.
    if (path.empty() || std::find(m_Paths.begin(), m_Paths.end(), path) != m_Paths.end())
        return;
    m_Paths.push_back(path);
    SelectFirstIfNone();
}

void CImgBatch::Insert(int i, const wxString& path)
{
    // An index equal to the count is accepted and appends; in an empty batch only 0 passes, and
    // the new entry becomes the selected one.
    if (i < 0 || i > GetCount())
        return;
    m_Paths.insert(m_Paths.begin() + i, path);
    SelectFirstIfNone();
}

void CImgBatch::Replace(int i, const wxString& path)
{
    if (i >= 0 && i < GetCount())
        m_Paths[size_t(i)] = path;
}

void CImgBatch::Clear(int i)
{
    // Handled ahead of the range check, which would reject -1 like any other negative index.
    if (i == -1) {
        m_Paths.clear();
        m_nSel = -1;
        return;
    }
    if (i < 0 || i >= GetCount())
        return;
    m_Paths.erase(m_Paths.begin() + i);
    // Later entries have moved down by one. With selection 3, clearing entry 1 gives 2; with
    // selection 3 in a list of four, clearing entry 3 leaves three entries and the selection falls
    // back to 2. Clearing the only entry ends at -1.
    if (i < m_nSel)
        --m_nSel;
    if (m_nSel >= GetCount())
        m_nSel = GetCount() - 1;
}

bool CImgBatch::SetSel(int i)
{
    // std::clamp needs its lower bound not above its upper one, so the empty list is treated
    // apart. With five entries, 9 becomes 4 and -1 becomes 0.
    const int sel = m_Paths.empty() ? -1 : std::clamp(i, 0, GetCount() - 1);
    const bool changed = sel != m_nSel;
    m_nSel = sel;
    return changed;
}

void CImgBatch::Sort()
{
    // Digits are compared as characters: "img10" comes before "img2", and "Z" before "a".
    std::sort(m_Paths.begin(), m_Paths.end(),
              [](const wxString& a, const wxString& b) { return a.ToStdWstring() < b.ToStdWstring(); });
}

bool CImgBatch::Shift(int from, int to)
{
    const int n = GetCount();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return false;
    // The entries between the two positions close up by one. In A B C D, moving 0 to 2 gives B C A
    // D; moving 2 to 0 gives C A B D.
    if (from < to)
        std::rotate(m_Paths.begin() + from, m_Paths.begin() + from + 1, m_Paths.begin() + to + 1);
    else
        std::rotate(m_Paths.begin() + to, m_Paths.begin() + from, m_Paths.begin() + from + 1);
    return true;
}

wxString CImgBatch::GetFullPath() const
{
    return m_nSel < 0 ? wxString() : m_Paths[size_t(m_nSel)];
}

wxString CImgBatch::GetFullName() const
{
    return m_nSel < 0 ? wxString() : wxFileName(m_Paths[size_t(m_nSel)]).GetFullName();
}

wxString CImgBatch::GetName() const
{
    return m_nSel < 0 ? wxString() : wxFileName(m_Paths[size_t(m_nSel)]).GetName();
}

wxString CImgBatch::GetPath() const
{
    return m_nSel < 0 ? wxString()
                      : wxFileName(m_Paths[size_t(m_nSel)]).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

int CImgBatch::GetFltImg(CFltImg* img, CDispMgr* mgr, wxString* imageName) const
{
    if (m_nSel < 0)
        return 0;
    const wxString path = GetFullPath();
    // For a plain image the manager's Clear runs before the open, so it happens whether or not the
    // image then loads.
    if (!IsShapeFile(path)) {
        mgr->Clear(-3);
        return img->Open(path.wc_str()) ? 1 : 0;
    }
    if (!OpenSHP(path.wc_str(), img, mgr, true, imageName))
        return 0;
    // The image takes precedence: a shape file with both an image and shapes gives 1, so callers
    // that test for 1 pass over files with shapes only.
    if (!img->IsEmpty())
        return 1;
    return mgr->GetCount() > 0 ? 2 : 0;
}

int CImgBatch::GetFltImg(CFltImg* img, CDispMgr* mgr, wxString* imageName, std::vector<SBatchUnread>* unread) const
{
    if (!unread)
        return GetFltImg(img, mgr, imageName);
    // Must exist before the load starts, so that the readers' lines fall into it.
    CReportCapture said;
    const int loaded = GetFltImg(img, mgr, imageName);
    // A result of 2 is not recorded, since the file was read; an empty batch has no entry to name.
    if (loaded == 0 && m_nSel >= 0)
        unread->push_back(SBatchUnread{GetFullPath(), said.Take()});
    return loaded;
}

bool CImgBatch::GetwxImage(wxImage* image) const
{
    if (m_nSel < 0)
        return false;
    return image->LoadFile(GetFullPath(), wxBITMAP_TYPE_ANY);
}

bool CImgBatch::GetShp(CDispMgr* mgr) const
{
    if (m_nSel < 0 || !IsShapeFile(GetFullPath()))
        return false;
    return OpenSHP(GetFullPath().wc_str(), mgr);
}

bool CImgBatch::RenameFile(const wxString& newName)
{
    if (m_nSel < 0 || !IsPlainFileName(newName))
        return false;
    // For example, scan.tif with the new name a.b becomes a.b.tif in the same folder.
    const wxFileName old(GetFullPath());
    wxFileName target(old);
    target.SetName(newName);
    // A name with a dot is split by SetFullName; the extension must stay the old one.
    const wxString newPath = target.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + newName +
                             (old.HasExt() ? wxT(".") + old.GetExt() : wxString());
    std::error_code ec;
    // The entry's current name is refused too, because the file itself is found. If the query
    // fails, exists gives false and the rename below, told not to overwrite, decides.
    if (std::filesystem::exists(PathFromWide(newPath.ToStdWstring()), ec))
        return false;
    if (!wxRenameFile(GetFullPath(), newPath, false))
        return false;
    // Changed only after the rename on disk has succeeded, so a failure leaves the entry on the
    // old path.
    m_Paths[size_t(m_nSel)] = newPath;
    return true;
}

void CImgBatch::Delete(int first, int step)
{
    first = std::max(first, 0);
    step = std::max(step, 1);
    const int n = GetCount();
    const int span = n - 1 - first;
    if (span < 0)
        return;
    // The highest index of the series. With 10 entries, first 1 and step 3, span is 8, last is 7,
    // and the loop visits 7, 4, 1. Going downwards matters: Clear shifts only the entries behind
    // the removed one, so the indexes still to come stay valid.
    const int last = first + (span - span % step);
    for (int e = last; e >= first; e -= step) {
        // Moves the selection along, so it ends at first, or at the new last entry if the list has
        // become shorter than that.
        m_nSel = e;
        const wxString path = m_Paths[size_t(e)];
        // Only a regular file (or a link, which goes itself) is removed: never a folder.
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(PathFromWide(path.ToStdWstring()), ec);
        const bool removable = !ec && (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status));
        // An entry leaves the list only once its file is gone; a failure is reported, the entry
        // stays, and the loop goes on.
        if (removable && wxRemoveFile(path))
            Clear(e);
        else
            ReportError("CImgBatch::Delete", "Failed to delete: " + wxFileName(path).GetFullName().utf8_string());
    }
}

namespace {

// The progress dialog of a batch helper; none without a GUI application (a console program's
// application object has no display to put a window on). The instance is asked as the console
// base: wxTheApp casts it to wxApp, which a console program's object is not.
std::unique_ptr<wxGenericProgressDialog> BatchProgressDialog(const wxString& title, const wxString& message,
                                                             int maximum)
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    // A null result is normal: the callers test the pointer before each Update, and without a
    // dialog their loops cannot be aborted.
    if (!app || !app->IsGUI())
        return nullptr;
    return std::make_unique<wxGenericProgressDialog>(title, message, maximum, nullptr,
                                                     wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME |
                                                         wxPD_AUTO_HIDE);
}

}  // namespace

bool CImgBatch::Create3DImg(float low, float high, CImg3D<unsigned char>* vol)
{
    return Create3DImg(low, high, vol, nullptr);
}

bool CImgBatch::Create3DImg(float low, float high, CImg3D<unsigned char>* vol, bool* outOfMemory,
                            std::vector<SBatchUnread>* unread)
{
    if (outOfMemory)
        *outOfMemory = false;
    const int remembered = m_nSel;
    CFltImg image;
    CDispMgr mgr;
    std::unique_ptr<wxGenericProgressDialog> progress;
    if (!m_Paths.empty())
        progress = BatchProgressDialog(_("Creating 3D image"), _("Progress"), GetCount());
    // The limits may come in either order, and equal ones would leave a range of no width to map:
    // 5 and 5 become 5 and 6.
    if (low > high)
        std::swap(low, high);
    if (low == high)
        high = low + 1;

    bool ok = true;
    int w = 0, h = 0;
    std::vector<unsigned char> slice;
    for (int i = 0; i < GetCount(); ++i) {
        m_nSel = i;
        // An abort leaves ok true, so the slices added so far still count as a result.
        if (progress && !progress->Update(i, _("Working on: ") + GetFullName()))
            break;
        if (GetFltImg(&image, &mgr, nullptr, unread) != 1)
            continue;
        // Width 0 means that no image has been accepted yet; the first one that loads, not
        // necessarily entry 0, fixes the slice size.
        if (w == 0) {
            w = image.Width();
            h = image.Height();
        }
        if (image.Width() != w || image.Height() != h)
            continue;
        const CRect<int> all(0, 0, w, h);
        slice.resize(size_t(w) * size_t(h));
        ImgLinear<float, unsigned char>(image.Data(), w, h, all, slice.data(), w, h, all, low, high, 0, 255);
        try {
            vol->AddXYImg(slice.data(), w, h);
        } catch (const std::bad_alloc&) {
            ReportError("CImgBatch::Create3DImg", "Insufficient memory.");
            if (outOfMemory)
                *outOfMemory = true;
            ok = false;
            break;
        }
    }
    m_nSel = m_Paths.empty() ? -1 : std::clamp(remembered, 0, GetCount() - 1);
    progress.reset();
    // A memory failure gives false even if earlier slices are in the volume. vol is not emptied
    // here, so voxels it held before the call count as well.
    return ok && !vol->IsEmpty();
}

bool CImgBatch::CreateAVI(const wchar_t* path, CFltImg* image, double fps, bool compress,
                          const std::function<int(const wxArrayString&)>& chooseEncoder,
                          std::vector<SBatchUnread>* unread)
{
    const int remembered = m_nSel;
    auto restore = [&]() { m_nSel = m_Paths.empty() ? -1 : std::clamp(remembered, 0, GetCount() - 1); };
    // Written as a negation so that NaN, which fails every comparison, also becomes 1.
    if (!(fps > 0))
        fps = 1;
    if (m_Paths.empty())
        return false;
    CDispMgr mgr;
    m_nSel = 0;
    // Unlike the volume, the video depends on entry 0: its size and colour table fix the format
    // before the file is created.
    if (GetFltImg(image, &mgr, nullptr, unread) != 1) {
        ReportError("CImgBatch::CreateAVI", "Failed to open the first image.");
        restore();
        return false;
    }
    const int w = image->Width(), h = image->Height();
    // The colour table the first image shows: true colour gives 24-bit frames, a built-in table
    // 8-bit frames with its palette, a custom table no video.
    const int table = image->GetColorTable();
    const int bits = table == CFltImg::kTrueColor ? 24 : 8;
    CGenAVI avi;
    if (!avi.Create(path, w, h, bits, table, fps)) {
        restore();
        return false;
    }
    std::unique_ptr<wxGenericProgressDialog> progress =
        BatchProgressDialog(_("Progress"), _("Creating AVI video"), GetCount());
    bool ok = true;
    // The first frame that cannot be written ends the loop through ok; unreadable entries or ones
    // of another size are just skipped.
    for (int i = 0; i < GetCount() && ok; ++i) {
        m_nSel = i;
        if (progress && !progress->Update(i, _("Working on: ") + GetFullName()))
            break;
        // The first image is loaded already.
        if (i > 0 && GetFltImg(image, &mgr, nullptr, unread) != 1)
            continue;
        if (image->Width() != w || image->Height() != h)
            continue;
        if (bits == 24) {
            const SDispPicture* picture = image->GetwxImage();
            ok = picture && avi.AddImage(picture->rgb.data());
        } else {
            float low = 0, high = 0;
            // Without display limits the image's own smallest and largest values are used, so the
            // grey scale can differ from frame to frame.
            if (!image->GetDisplayLimit(&low, &high))
                ImgMinMax<float>(image->Data(), w, h, CRect<int>(0, 0, w, h), &low, &high);
            ok = avi.AddImage(image->Data(), low, high);
        }
    }
    restore();
    progress.reset();
    // Close stands first so that it runs even after a failed frame; the other order would skip it.
    ok = avi.Close() && ok;
    if (!ok)
        return false;
    if (compress) {
        // The compressed copy replaces the video once complete; declined or failed, the video
        // stays as written.
        const std::vector<std::pair<std::string, std::string>> encoders = AviCompressEncoders();
        wxArrayString labels;
        for (const auto& e : encoders)
            labels.Add(wxString::FromUTF8(e.second));
        // No callback or no encoders on offer counts as a cancel. The index that comes back is
        // range-checked before it is used.
        const int chosen = chooseEncoder && !encoders.empty() ? chooseEncoder(labels) : -1;
        if (chosen >= 0 && chosen < int(encoders.size()))
            AviCompress(path, path, encoders[size_t(chosen)].first);
    }
    return true;
}

namespace {

// The bytes of the file ImportAVI writes for a frame: raw 8-bit images (a short header) and
// 24-bit BMP files.
uint64_t AviFrameFileBytes(const SAviFrame& frame)
{
    // Worked out from the frame's dimensions before a file exists, so the check ahead of the
    // import and its running total use the same measure.
    if (frame.indexed)
        return ReadBytes({frame.width, frame.height}) + 64;
    return ReadBytes({AviStride(frame.width, 24), frame.height}) + 54;
}

std::string ByteText(uint64_t bytes)
{
    char text[64];
    const double b = double(bytes);
    // Units are decimal: 9999 gives "9999 B", 10000 gives "10.0 KB" and 4294967296 gives "4.3 GB".
    if (bytes < 10000)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else if (b < 1e6)
        std::snprintf(text, sizeof text, "%.1f KB", b / 1e3);
    else if (b < 1e9)
        std::snprintf(text, sizeof text, "%.1f MB", b / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f GB", b / 1e9);
    return text;
}

// The free bytes of the disk that holds folder (or the nearest folder above it that exists);
// UINT64_MAX when that cannot be told.
uint64_t FreeBytesOf(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
        const std::filesystem::space_info info = std::filesystem::space(p, ec);
        if (!ec)
            return info.available;
        // A root is its own parent, so without this test the walk would never end there.
        if (p == p.parent_path())
            break;
    }
    // The largest value makes the disk test pass, which leaves the budget as the only limit.
    return UINT64_MAX;
}

}  // namespace

bool AviImportFits(long long frames, uint64_t frameBytes, uint64_t budget, uint64_t freeBytes, SReason* why)
{
    // The cap keeps a huge frame size from turning negative in the signed conversion.
    const uint64_t total = ReadBytes({frames, static_cast<long long>(std::min<uint64_t>(frameBytes, INT64_MAX))});
    const bool overBudget = total > budget;
    // A total equal to either limit still fits, and why is left untouched. When both limits are
    // passed, the message names the budget.
    if (!overBudget && total <= freeBytes)
        return true;
    *why = {overBudget ? QOR_UI_TEXT("%s frames of %s each would take %s, more than an import may write (%s)")
                       : QOR_UI_TEXT("%s frames of %s each would take %s, more than the free space of the folder (%s)"),
            {std::to_string(frames), ByteText(frameBytes), ByteText(total), ByteText(overBudget ? budget : freeBytes)}};
    return false;
}

bool CImgBatch::ImportAVI(const wxString& path, const wxString& folder, uint64_t budget)
{
    CAviReader reader;
    if (!reader.Open(path.wc_str()))
        return false;
    const int n = reader.FrameCount();
    // The first frame tells the size of every frame file; the video is weighed before any of
    // them is written.
    SAviFrame frame;
    // Read ahead of the loop, which therefore fetches a new frame only from i = 1 on. If there is
    // no frame, nothing is weighed or written.
    int rc = reader.Next(&frame);
    SReason why;
    if (rc > 0 && !AviImportFits(std::max(n, 1), AviFrameFileBytes(frame), budget,
                                 FreeBytesOf(std::filesystem::path(folder.ToStdWstring())), &why)) {
        ReportReason("CImgBatch::ImportAVI", why, PathText(path.wc_str()));
        return false;
    }
    std::unique_ptr<wxGenericProgressDialog> progress =
        BatchProgressDialog(_("Progress"), _("Importing AVI video"), std::max(n, 1));
    // Becomes the smallest power of ten above n, and at least 10: n = 9 gives 10, n = 120 gives
    // 1000.
    long long p = 10;
    while (p <= n)
        p *= 10;
    const wxString base = wxFileName(path).GetName();
    wxFileName dir = wxFileName::DirName(folder);
    uint64_t written = 0;
    for (int i = 0;; ++i) {
        // The position is capped because a video can hold more frames than it announced, and the
        // dialog's maximum was set from that count.
        if (progress && !progress->Update(std::min(i, std::max(n, 1)), _("Importing all frames ...")))
            break;
        if (i > 0)
            rc = reader.Next(&frame);
        if (rc <= 0)
            break;
        // Frames past the announced count, or of another size, stay within the budget too.
        written = AddReadBytes(written, AviFrameFileBytes(frame));
        if (written > budget) {
            ReportReason("CImgBatch::ImportAVI",
                         {QOR_UI_TEXT("The frames reach what an import may write (%s); the frames from %s on are left out"),
                          {ByteText(budget), std::to_string(i + 1)}},
                         PathText(path.wc_str()));
            break;
        }
        // Frames past the announced count keep counting with more digits.
        const wxString label = i + 1 < p ? wxString::Format("%lld", p + i + 1).Mid(1) : wxString::Format("%d", i + 1);
        wxFileName out(dir);
        out.SetFullName(base + "_" + label + (frame.indexed ? ".u8" : ".bmp"));
        const wxString outPath = out.GetFullPath();
        bool saved = false;
        if (frame.indexed) {
            CImg2D<unsigned char> img;
            try {
                img.Alloc(frame.width, frame.height);
            } catch (const std::bad_alloc&) {
                ReportError("CImgBatch::ImportAVI", "Insufficient memory.");
                // Leaves the frame loop, not just the try block; the frames saved before stay on
                // disk and in the batch.
                break;
            }
            std::copy(frame.data.begin(), frame.data.end(), img.Ptr());
            saved = img.Save(outPath.wc_str());
        } else {
            saved = AviSaveBmp24(outPath.wc_str(), frame.data.data(), frame.width, frame.height);
        }
        // Add passes over paths already listed, so importing the same video again does not repeat
        // entries.
        if (saved)
            Add(outPath);
    }
    // Also reached after an abort, a full budget or a failed save, so true does not mean that
    // every frame was written.
    return true;
}

}  // namespace QOR
