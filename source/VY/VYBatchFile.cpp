// Batch > File: list the names, rename the files with a counter, delete files from the disk.
#include <climits>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "Shape/MeasureTool.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

// Lists, renames and deletes the files behind a batch. The batch reports names and renames through
// its current selection, so the list and rename handlers walk the selection over the entries and
// put the remembered one back afterwards. Deletion works by index instead and has to choose a new
// selection, because the old one may be gone. Failures are logged one by one and counted for the
// closing message.
void CVYFrame::OnBatchFileList(wxCommandEvent&)
{
    const int remembered = m_ImgBatch.GetSel();
    m_pApp->ShowLogWindow();
    wxLogMessage(wxGetTranslation("Batch contains %d files:"), m_ImgBatch.GetCount());
    wxString lastFolder;
    for (int i = 0; i < m_ImgBatch.GetCount(); ++i) {
        m_ImgBatch.SetSel(i);
        const wxString folder = m_ImgBatch.GetPath();
        // A folder is printed when it differs from the entry before, so entries from folders A, A,
        // B, A print three folder lines.
        if (i == 0 || folder != lastFolder)
            wxLogMessage("%s", folder);
        lastFolder = folder;
        wxLogMessage("%s", m_ImgBatch.GetFullName());
    }
    m_ImgBatch.SetSel(remembered);
}

// Renames every entry in batch order and carries on after a failure, so some files may have new
// names while others keep theirs.
void CVYFrame::OnBatchFileRename(wxCommandEvent&)
{
    const wxString caption = wxGetTranslation("Rename");
    const wxString answer = VYGetText(
        wxGetTranslation("Enter (1) prefix, (2) start index, (3) the number\nof digits to index the files, and (4) "
                         "postfix.\n\nExample 1: bc 0 2\nFiles are renamed as bc00, bc01, ...\n\nExample 2: a_ 12 4 "
                         "_R\nFiles are renamed as a_0012_R, a_0013_R, ...\n\nNote: if a new file name is used by\nan "
                         "existing file, renaming will fail.\n"),
        caption, wxEmptyString, this);
    if (answer.empty())
        return;
    SVYRename r;
    if (!VYParseRename(answer, &r)) {
        ToolWrongParameters(caption);
        return;
    }
    const int remembered = m_ImgBatch.GetSel();
    int failed = 0;
    for (int k = 0; k < m_ImgBatch.GetCount(); ++k) {
        m_ImgBatch.SetSel(k);
        // The number comes from the entry's position, not from a count of successes. With "a_ 12 4
        // _R" the third entry becomes a_0014_R even if the second one failed.
        const wxString newBase = wxString::FromUTF8(r.prefix + VYRenameNumber(r, k) + r.postfix);
        // The old name is read before the attempt, since the log line needs it afterwards.
        const wxString oldName = m_ImgBatch.GetFullName();
        if (!m_ImgBatch.RenameFile(newBase)) {
            wxLogError("%s", wxGetTranslation("Failed to rename: ") + oldName);
            m_pApp->ShowLogWindow();
            ++failed;
            continue;
        }
        // The path is read again after the rename, because the companion image of a shape file is
        // handled starting from the file's present path.
        if (wxFileName(m_ImgBatch.GetFullPath()).GetExt().Lower() == "shp")
            VYRenameShapeImage(m_ImgBatch.GetFullPath(), newBase);
    }
    m_ImgBatch.SetSel(remembered);
    UpdateDisp(false, 2);
    if (failed == 0)
        ShellMessageBox(wxGetTranslation("Source files have been renamed."), caption, wxOK | wxICON_INFORMATION, this);
    else
        ShellMessageBox(wxString::Format(wxGetTranslation("%d of %d files could not be renamed."), failed,
                                         m_ImgBatch.GetCount()),
                        caption, wxOK | wxICON_ERROR, this);
}

void CVYFrame::OnBatchFileDelete(wxCommandEvent&)
{
    const wxString caption = wxGetTranslation("Delete");
    const wxString answer = VYGetText(
        wxGetTranslation("Enter \"delete\" to confirm deletion of the source files,\nindex of the first file to delete "
                         "and gap of deletion.\n\nExample 1: delete (delete all source files)\n\nExample 2: delete 3 2 "
                         "(start from the 3rd file,\ndelete every other file)\n\nExample 3: delete 5 8 (start from the "
                         "5th file,\ndelete every eighth file)\n"),
        caption, wxEmptyString, this);
    if (answer.empty())
        return;
    int first = 0, gap = 1;
    if (!VYParseDelete(answer, &first, &gap))
        return;
    int failed = 0;
    const int n = m_ImgBatch.GetCount();
    if (first < n) {
        // The index of the last file that the steps reach: with n = 10, first = 2 and gap = 2 it
        // is 2 + (7 / 2) * 2 = 8. gap must be at least 1 for the division.
        const int last = first + ((n - 1 - first) / gap) * gap;
        // Working from the back keeps the smaller indexes valid while entries disappear; the
        // example removes 8, 6, 4 and 2.
        for (int e = last; e >= first; e -= gap) {
            const int before = m_ImgBatch.GetCount();
            const wxString name = wxFileName(m_ImgBatch.GetAt(e)).GetFullName();
            // One entry at a time (a step past the list), so each failure is known.
            m_ImgBatch.Delete(e, INT_MAX);
            // An unchanged count is the sign that this file could not be deleted; its name was
            // fetched beforehand for the log.
            if (m_ImgBatch.GetCount() == before) {
                wxLogError("%s", wxGetTranslation("Failed to delete: ") + name);
                ++failed;
            }
        }
    }
    for (int i = m_DispMgr.GetCount() - 1; i >= 0; --i)
        if (dynamic_cast<QOR::CPtLnStat*>(m_DispMgr.GetPtr(i))) {
            // The input handler is told about the shape while the index still refers to it, then
            // the shape is removed. The loop runs backwards so that removals do not shift the
            // shapes still to be visited.
            m_Input.OnShapeRemoved(i);
            m_DispMgr.Clear(i);
        }
    if (m_ImgBatch.GetCount() == 0) {
        UpdateDisp(false, 0);
    } else {
        // The selection goes to the entry now at the first deleted position, or to the last one if
        // the list became shorter: first = 5 with 3 entries left selects 2.
        m_ImgBatch.SetSel(std::min(first, m_ImgBatch.GetCount() - 1));
        UpdateDisp(false, 2);
    }
    if (failed == 0) {
        ShellMessageBox(wxGetTranslation("Source files have been deleted."), caption, wxOK | wxICON_INFORMATION, this);
    } else {
        m_pApp->ShowLogWindow();
        ShellMessageBox(wxString::Format(wxGetTranslation("%d files could not be deleted."), failed), caption,
                        wxOK | wxICON_ERROR, this);
    }
}
