// File > Import of the VY window: ASCII matrices, DXF drawings, raw data and STL meshes.
#include <functional>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stopwatch.h>

#include "Display/DcmImg.h"
#include "Foundation/Token.h"
#include "Image/RawFile.h"
#include "Mesh/StlFile.h"
#include "ReadReport.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/Dlg_Raw.h"
#include "VY/VYFrame.h"
#include "VY/VYImportLogic.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

namespace {

// These constants index the application's m_Text table, so each must stay in step with the order
// of its entries.
constexpr int kImportTextProcessing = 15;
constexpr int kImportTextWrong = 16;
constexpr int kImportTextFailedOpen = 17;
constexpr int kImportTextFolder = 23;

// Reads one file into the receiving window; true when it was read.
using FImportRead = std::function<bool(CVYFrame* frame, const wxString& path)>;
// Writes the receiving window's content converted into path; true when written.
using FImportWrite = std::function<bool(CVYFrame* frame, const wxString& path)>;

// The pattern shared by the ASCII and DXF imports: several files are converted into a folder
// and collected in the receiving window's batch. Files that fail to read or write, and files
// read only in part, are logged, and the log window is shown once after the loop. Returns the
// receiving window and the number of files read (null when nothing ran).
CVYFrame* ImportFiles(CVYFrame* self, const wxString& message, const wxString& wildcard, const wxString& title,
                      const wxString& ext, const std::function<bool(CVYFrame*)>& beforeLoop, const FImportRead& read,
                      const FImportWrite& write, int* readCount, bool* single)
{
    // Labels come from the window that started the import, while the data goes to the window
    // ReceivingFrame returns, which need not be the same one.
    const wxString* texts = self->m_pVYApp->m_Text;
    const wxArrayString paths = VYGetFiles(message, wxEmptyString, wildcard, wxFD_OPEN | wxFD_MULTIPLE, self);
    if (paths.empty())
        return nullptr;
    // Only a selection of two or more files is converted and written to disk. A single file is
    // read into the window and no folder is asked for.
    const bool several = paths.size() > 1;
    wxString folder;
    if (several) {
        folder = VYGetFolder(texts[kImportTextFolder], self);
        if (folder.empty())
            return nullptr;
    }
    // The receiving window is asked for only after the dialogs are answered, so cancelling either
    // of them leaves every window as it was.
    CVYFrame* frame = self->ReceivingFrame();
    if (!frame)
        return nullptr;
    // The hook runs once, when the receiving window is known but before the progress window opens,
    // so it can ask a question that holds for all the files.
    if (beforeLoop && !beforeLoop(frame))
        return nullptr;
    bool failed = false;
    int count = 0;
    {
        CShellProgress progress(title, wxGetTranslation("Progress"), int(paths.size()), frame);
        for (size_t i = 0; i < paths.size(); ++i) {
            // Cancelling ends the loop but not the import: files already converted stay in the
            // batch, and the code after the loop still runs.
            if (!progress.Update(int(i), wxGetTranslation("Working on: ") + paths[i]))
                break;
            bool ok = false;
            {
                // The report lives in its own block around the read, so it is gone before the
                // converted file is written.
                CReadReport report;
                ok = read(frame, paths[i]);
                // Log stands left of the || on purpose: with the operands swapped,
                // short-circuiting would stop logging after the first failure.
                failed = report.Log(ok, texts[kImportTextFailedOpen], paths[i]) || failed;
            }
            if (!ok)
                continue;
            ++count;
            if (!several)
                continue;
            // Only the base name of the source is kept: run1.asc with folder out and extension flt
            // becomes run1.flt in out.
            wxFileName out(folder, wxFileName(paths[i]).GetName(), ext);
            if (write(frame, out.GetFullPath())) {
                // Only files that were really written enter the batch, so each path added here
                // named a saved file at that moment.
                frame->m_ImgBatch.Add(out.GetFullPath());
            } else {
                wxLogError("%s", wxGetTranslation("Failed to save: ") + out.GetFullPath());
                failed = true;
            }
        }
    }
    if (failed)
        self->m_pApp->ShowLogWindow();
    *readCount = count;
    *single = !several;
    // The title changes only when the one chosen file was read; a failed read or a batch keeps the
    // old title.
    if (!several && count == 1)
        frame->SetTitle(wxFileName(paths[0]).GetName());
    // The window is returned even when count is 0, for instance after a cancel at the first file,
    // so callers refresh it then too.
    return frame;
}

}  // namespace

void CVYFrame::OnFileImportASC(wxCommandEvent&)
{
    int count = 0;
    bool single = false;
    CVYFrame* frame = ImportFiles(
        this, wxGetTranslation("Import ASCII data"),
        wxGetTranslation("ASCII data (*.asc)|*.asc;*.ASC|All files (*)|*"), wxGetTranslation("Importing ASCII data"),
        "flt", nullptr,
        [](CVYFrame* f, const wxString& path) {
            std::vector<float> values;
            int w = 0, h = 0;
            if (!QOR::ImgReadASCII<float>(path.wc_str(), &values, &w, &h))
                return false;
            // The image is replaced only after the whole parse succeeded, so an unreadable file
            // leaves the previous picture in place. With several files, each one replaces the last
            // after it was saved.
            f->m_FltImg.Swap(values, w, h);
            return true;
        },
        [](CVYFrame* f, const wxString& path) { return f->m_FltImg.Save(path.wc_str()); }, &count, &single);
    if (!frame)
        return;
    frame->m_bSliceTitle = false;
    // The second argument follows where the result went: 1 for m_FltImg, 2 for the batch. The
    // other imports pass 0 for shapes and 3 for a volume.
    frame->UpdateDisp(true, single ? 1 : 2);
}

void CVYFrame::OnFileImportDXF(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    bool advanced = false;
    int count = 0;
    bool single = false;
    CVYFrame* frame = ImportFiles(
        this, wxGetTranslation("Import DXF figure"), wxGetTranslation("DXF figure (*.dxf)|*.dxf|All files (*)|*"),
        wxGetTranslation("Importing DXF figure"), "shp",
        [&](CVYFrame* f) {
            // The answer is stored through the reference capture and read later by the read
            // callback. Answering No picks the basic method and does not cancel, hence the fixed
            // true below.
            advanced = ShellMessageBox(wxGetTranslation("Use advanced or basic importing method?\n\nAdvanced method "
                                                        "does\n1. Connect line and arc segments,\n2. Close broken "
                                                        "polygons.\n3. Generate hollow shapes,\n4. Group shape and "
                                                        "text.\n\nYes: advanced.  No: basic."),
                                       caption, wxYES_NO | wxICON_QUESTION, f) == wxYES;
            return true;
        },
        [&](CVYFrame* f, const wxString& path) {
            f->m_Input.Reset();
            // One answer drives all four options together: connecting, closing, hollow shapes and
            // grouping are either all on or all off.
            return f->m_DispMgr.OpenDXF(path.wc_str(), advanced, advanced, advanced, advanced);
        },
        [](CVYFrame* f, const wxString& path) { return QOR::SaveSHP(path.wc_str(), &f->m_DispMgr); }, &count,
        &single);
    if (!frame)
        return;
    frame->m_bSliceTitle = false;
    frame->UpdateDisp(true, single ? 0 : 2);
}

void CVYFrame::OnFileImportRAW(wxCommandEvent&)
{
    // The whole import happens inside the modal dialog, which gets this window as its parent;
    // nothing is left to do once it closes.
    Dlg_Raw dialog(this);
    dialog.ShowModal();
}

void CVYFrame::OnFileImportSTL(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    const wxString* texts = m_pVYApp->m_Text;
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Import STL mesh"), wxEmptyString,
                                           wxGetTranslation("STL file (*.stl)|*.stl|All files (*)|*"), wxFD_OPEN, this);
    if (paths.empty() || paths[0].empty())
        return;
    std::vector<float> triangles;
    {
        // Log can return true for a read that succeeded only in part. The log window is then
        // shown, yet the import goes on with the triangles that were read.
        CReadReport report;
        const bool read = QOR::ReadSTL(paths[0].wc_str(), &triangles);
        if (report.Log(read, texts[kImportTextFailedOpen], paths[0]))
            m_pApp->ShowLogWindow();
        if (!read)
            return;
    }
    const wxString answer = VYGetText(
        wxGetTranslation("Enter size of the longest side and\nwhether to fill the interior of the mesh.\n\nExample 1: "
                         "256 1 (Max size: 256, fill interior)\n\nExample 2: 600 0 (Max size: 600, no filling)\n\nIf "
                         "the mesh is not closed, the entire image is filled.\n"),
        caption, "256 1", this);
    if (answer.empty())
        return;
    QOR::CToken token;
    token.AddToken(std::string(answer.utf8_str()));
    const int n = token.ToInt(0, 0);
    const bool fill = token.ToInt(0, 1) > 0;
    SStlRaster size;
    // The size is checked before a receiving window is requested, so a bad number or a degenerate
    // mesh ends here with a message only.
    const EStlRaster sized = StlRasterSize(triangles, n, &size);
    if (sized == EStlRaster::WrongParameters) {
        ShellMessageBox(texts[kImportTextWrong], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    if (sized == EStlRaster::Point) {
        ShellMessageBox(wxGetTranslation("The entire mesh is a point."), caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (sized == EStlRaster::NoMemory) {
        ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK, this);
        return;
    }
    CVYFrame* frame = ReceivingFrame();
    if (!frame)
        return;
    wxBusyInfo busy(texts[kImportTextProcessing], this);
    wxStopWatch watch;
    // The volume is built in a local and swapped into the window only on success, so running out
    // of memory leaves the displayed data alone.
    QOR::CImg3D<unsigned char> volume;
    if (RasterizeStl(triangles, size, fill, &volume) != EStlRaster::Ok) {
        ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK, this);
        return;
    }
    const long elapsed = watch.Time();
    frame->m_Img3D.Swap(volume);
    // Slice 0 exists in every volume, whereas the old slice number could lie beyond the depth of
    // the new one.
    frame->m_nSlice = 0;
    frame->m_DispMgr.SetCanvSize(size.w, size.h);
    frame->m_DispMgr.AddText(wxString::Format(wxGetTranslation("Time: %dms"), int(elapsed)));
    frame->UpdateDisp(true, 3);
}

void CVYFrame::OnFileImportDICOM(wxCommandEvent& event)
{
    const wxString* texts = m_pVYApp->m_Text;
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Import DICOM image"), wxEmptyString,
                                           wxGetTranslation("DICOM image (*)|*"), wxFD_OPEN | wxFD_MULTIPLE, this);
    if (paths.empty())
        return;
    // Unlike ImportFiles, the folder is asked for even with a single file, since every opened
    // DICOM file is exported.
    const wxString folder = VYGetFolder(texts[kImportTextFolder], this);
    if (folder.empty())
        return;
    CVYFrame* frame = ReceivingFrame();
    if (!frame)
        return;
    QOR::CDcmImg dicom;
    // These lists are handed to ExportFiles for each file and read only after the loop, so one
    // batch and one round of error messages cover the whole selection.
    std::vector<std::string> written, failedWrites;
    QOR::CImg3D<unsigned char> volume;
    bool failed = false;
    bool volumes = false;
    wxString volumeName;
    {
        CShellProgress progress(wxGetTranslation("Importing DICOM image"), wxGetTranslation("Progress"),
                                int(paths.size()), frame);
        for (size_t i = 0; i < paths.size(); ++i) {
            if (!progress.Update(int(i), wxGetTranslation("Working on: ") + wxFileName(paths[i]).GetFullName()))
                break;
            CReadReport report;
            const bool ok = dicom.Open(paths[i].utf8_str());
            failed = report.Log(ok, texts[kImportTextFailedOpen], paths[i]) || failed;
            if (!ok)
                continue;
            // A result of 2 marks a file that held a volume. The name is taken at once because the
            // same dicom object is reopened for the next file.
            if (dicom.ExportFiles(std::string(folder.utf8_str()), &written, &volume, &failedWrites) == 2) {
                volumes = true;
                volumeName = wxString::FromUTF8(dicom.Name());
            }
        }
    }
    for (const std::string& path : failedWrites) {
        wxLogError("%s", wxGetTranslation("Failed to save: ") + wxString::FromUTF8(path));
        failed = true;
    }
    if (failed)
        m_pApp->ShowLogWindow();
    frame->m_bSliceTitle = false;
    // Written files take precedence over a volume: three flat images and one volume show a batch
    // of three plus a message. The volume itself is displayed only when no path was recorded as
    // written.
    if (!written.empty()) {
        QOR::CImgBatch batch;
        for (const std::string& path : written)
            batch.Add(wxString::FromUTF8(path));
        // The swap replaces the window's whole batch, whereas ImportFiles adds to the existing
        // one.
        frame->m_ImgBatch.Swap(batch);
        frame->UpdateDisp(true, 2);
        if (volumes)
            ShellMessageBox(wxGetTranslation("3D image is exported to the folder\nbut not included in the batch."),
                            Caption(event.GetId()), wxOK | wxICON_INFORMATION, this);
    } else if (volumes && !volume.IsEmpty()) {
        frame->m_Img3D.Swap(volume);
        frame->m_nSlice = 0;
        // The window showing the volume takes the DICOM file's name.
        frame->SetTitle(volumeName);
        // 0 to 255 is the full range of the volume's unsigned char voxels.
        frame->SetNormalizedDisplay(0, 255);
        frame->UpdateDisp(true, 3);
    }
}
