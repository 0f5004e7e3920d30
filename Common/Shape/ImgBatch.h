#pragma once
// The ordered list of image files a VY window works through, with one selected entry (the
// window's current image). The selection is -1 exactly when the list is empty. Only Add checks
// for empty and repeated paths; the other ways of filling the list take the paths as given.
// No call touches the files on disk unless it says so; RenameFile keeps the file in its folder
// (the new name is a plain file name) and Delete removes only regular files.
#include "Display/FltImg.h"
#include "Foundation/Report.h"
#include "Image/Img3D.h"
#include "Shape/DispMgr.h"

#include <cstdint>
#include <functional>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxImage;

namespace QOR {

// An entry that a walk over the batch could not read, and what the readers said about it.
struct SBatchUnread {
    wxString path;
    std::vector<SReportLine> reasons;
};

// Whether an import of frames files of frameBytes each fits what it may write (budget) and the
// free space of its folder (freeBytes); when not, why says which and by how much.
bool AviImportFits(long long frames, uint64_t frameBytes, uint64_t budget, uint64_t freeBytes, SReason* why);

class CImgBatch {
public:
    CImgBatch() = default;
    CImgBatch(const CImgBatch& other) = default;
    CImgBatch& operator=(const CImgBatch& other) = default;

    void Swap(CImgBatch& other);
    // Every path of other, without the repeat check.
    void Append(const CImgBatch& other);
    // Nothing for an empty path or one already in the list (compared exactly).
    void Add(const wxString& path);
    // Before entry i, 0 <= i <= count.
    void Insert(int i, const wxString& path);
    void Replace(int i, const wxString& path);
    // i: that entry (the selection stays on the same entry where it can); -1: every entry.
    void Clear(int i);
    // Clamped into the list; true when the selection changed.
    bool SetSel(int i);
    int GetSel() const { return m_nSel; }
    int GetCount() const { return static_cast<int>(m_Paths.size()); }
    const wxString& GetAt(int i) const { return m_Paths[size_t(i)]; }
    // Ascending by character codes; the selection index stays.
    void Sort();
    // Moves entry from to position to; the selection index stays.
    bool Shift(int from, int to);

    // The selected entry; empty for an empty batch.
    wxString GetFullPath() const;
    wxString GetFullName() const;
    wxString GetName() const;
    // The folder with its volume and a trailing separator.
    wxString GetPath() const;
    // 0 nothing loaded (a shape file that cannot be read changes nothing), 1 an image (with its
    // shapes for a shape file), 2 only shapes.
    int GetFltImg(CFltImg* img, CDispMgr* mgr, wxString* imageName) const;
    // GetFltImg; when nothing could be loaded, the entry and the readers' lines about it are
    // added to unread (when given), so that the walk can name what it skipped. The readers'
    // lines of this call are kept here, not in a capture the caller holds open.
    int GetFltImg(CFltImg* img, CDispMgr* mgr, wxString* imageName, std::vector<SBatchUnread>* unread) const;
    bool GetwxImage(wxImage* image) const;
    // Only for a shape file of the canvas form; true when it was read (the manager then holds
    // its shapes; otherwise the manager is unchanged).
    bool GetShp(CDispMgr* mgr) const;

    // Renames the selected file to newName (a plain name: no folder part), keeping folder and
    // extension, never overwriting; the entry follows.
    bool RenameFile(const wxString& newName);
    // Deletes the files of entries first, first + step, ... from the disk and the list.
    void Delete(int first, int step);

    // Every image of the batch of the first image's size as one slice of an 8-bit volume,
    // low .. high mapped to 0 .. 255; true when the volume holds voxels.
    bool Create3DImg(float low, float high, CImg3D<unsigned char>* vol);
    // As above; *outOfMemory tells a memory failure from a batch without a usable image. The
    // entries that could not be read are added to unread (when given).
    bool Create3DImg(float low, float high, CImg3D<unsigned char>* vol, bool* outOfMemory,
                     std::vector<SBatchUnread>* unread = nullptr);

    // Every image of the first image's size as one frame of an AVI video (true colour as 24-bit
    // frames, else 8-bit frames with the first image's colour table, scaled between each image's
    // display limits). With compress, chooseEncoder then picks one of the offered encoders (its
    // index, -1 cancels, which keeps the uncompressed video under path), whose copy replaces the
    // video once complete. False when the first image cannot be used, the video cannot be created
    // or a frame could not be written, which leaves the file that stood under path as it was; an
    // abort keeps the frames so far and is true. image holds the last file loaded. The entries
    // that could not be read are added to unread (when given).
    bool CreateAVI(const wchar_t* path, CFltImg* image, double fps, bool compress,
                   const std::function<int(const wxArrayString&)>& chooseEncoder = {},
                   std::vector<SBatchUnread>* unread = nullptr);
    // Writes every frame of the AVI video into folder as <name>_<label>.u8 (palette frames) or
    // .bmp (colour frames) and adds the written files to the batch; false when the video cannot
    // be read. The frame count times the first frame's file size is checked first against
    // budget and the folder's free disk space: a video that does not fit is refused with the
    // reason before any frame is written (false). Frames beyond the announced count that would
    // pass the budget are left out, with the reason.
    static constexpr uint64_t kAviImportBudget = 4ULL << 30;
    bool ImportAVI(const wxString& path, const wxString& folder, uint64_t budget = kAviImportBudget);

private:
    void SelectFirstIfNone();

    std::vector<wxString> m_Paths;
    int m_nSel = -1;
};

}  // namespace QOR
