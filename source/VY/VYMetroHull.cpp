// Visual hull: parallel projections of thresholded images and volumes over half a turn and
// their back projections, and the carving of a voxel block with the silhouettes a calibrated
// camera saw while the object turned.
#include <algorithm>
#include <new>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stopwatch.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYMetro3DLogic.h"
#include "VY/VYMetroInstrLogic.h"
#include "VY/VYTool.h"
#include "Volume/VolumeCopy.h"
#include "XAApp.h"

namespace {

// The VY text of the label of MetroVHFP; the five labels follow in id order.
constexpr int kVYHullTextFirstLabel = 462;

// wxTRANSLATE only marks the text for the message catalogue. The handlers pass it through
// wxGetTranslation when they ask, so the prompt follows the language then in use.
const char* const kVYHullFPPrompt = wxTRANSLATE(
    "Enter threshold, thresholding direction (1 or -1)\nand angular step increase.\n\nExample 1: 127 1 1 (threshold: "
    "127, positive direction: \npixels > 127 are objects, 1 degree each step)\n\nExample 2: 200 -1 16 (threshold: "
    "200, negative direction: \npixels < 200 are objects, 16 degree each step)\n");
const char* const kVYHullBPPrompt = wxTRANSLATE(
    "Enter threshold, thresholding direction (1 or -1) and start angle.\n\nExample 1: 50 1 0 (threshold: 50, "
    "positive direction: \npixels > 50 are objects, start angle: 0 degree)\n\nExample 2: 200 -1 16 (threshold: 200, "
    "negative direction: \npixels < 200 are objects, start angle: 16 degree)\n");
const char* const kVYHullProjBPPrompt = wxTRANSLATE(
    "Enter backprojection parameters.\n\n(1) threshold and (2) thresholding direction (1 or -1)\n(1: pixels > "
    "threshold are objects.\n-1: pixels < threshold are objects.)\n\n(3, 4) the rotation center's x and z world "
    "coordinate,\n(5) start angle of rotation\n\n(6 ~ 11) Backprojected 3D space coordinates:\nleft, top, front, "
    "right, bottom, back.\n\n(12 ~ 14) Corresponding 3D data dimension:\nwidth, height, depth.\n");

}  // namespace

// The label of a visual-hull command, the caption of its boxes.
static wxString VYHullCaption(const CVYApp* app, int id)
{
    // Works by offset, so the command ids must run in the same order as the texts: MetroVHFP reads
    // text 462 and the id after it reads 463.
    return MenuTextPlain(app->m_Text[kVYHullTextFirstLabel + id - EVYCmd::MetroVHFP]);
}

// A result window of the asked size, volume included; null (after the memory notice) otherwise.
static CVYFrame* VYHullResult(CVYFrame* frame, const wxString& title, int w, int h, int d)
{
    CVYFrame* result = frame->ToolResultFrame(title, w, h, d);
    if (!result)
        return nullptr;
    // The callers write into the window through raw pointers, so image and volume must have the
    // asked size before it is handed out. With d at 0 no volume was asked for and only the image
    // is compared.
    if (result->m_FltImg.Width() != w || result->m_FltImg.Height() != h ||
        (d > 0 && (result->m_Img3D.Width() != w || result->m_Img3D.Height() != h || result->m_Img3D.Depth() != d))) {
        frame->ToolDiscard(result);
        frame->ToolNoMemory();
        return nullptr;
    }
    return result;
}

// Projects the thresholded image at one angle per row. VYHullParse reads the answer, VYHullRows
// turns the angular step into a row count, and VYHullProject fills an image that is then swapped
// into the result window.
void CVYFrame::OnMetroVHFP(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = VYHullCaption(m_pVYApp, event.GetId());
    const wxString answer = ToolAsk(wxGetTranslation(kVYHullFPPrompt), caption, "127 1 1");
    if (answer.empty())
        return;
    const SVYHullParams p = VYHullParse(answer.ToStdWstring());
    int rows = 0;
    // Direction 0 selects neither side of the threshold, so it is refused. Here the third number
    // is the angular step: 1 degree gives 180 rows, and a step of 0 or less is refused by
    // VYHullRows.
    if (p.direction == 0 || !VYHullRows(p.value, &rows)) {
        ToolWrongParameters(caption);
        return;
    }
    // The longer side sets the length of a projection line: a 640 by 480 image gives lines of 640
    // pixels.
    const int wp = std::max(m_FltImg.Width(), m_FltImg.Height());
    CVYFrame* result = VYHullResult(this, wxGetTranslation("Projection"), wp, rows, 0);
    if (!result)
        return;
    QOR::CImg2D<float> proj;
    try {
        VYHullProject(m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height(), p, rows, &proj);
    } catch (const std::bad_alloc&) {
        ToolDiscard(result);
        ToolNoMemory();
        return;
    }
    // VYHullProject allocated proj at wp by rows, the size the window was made with, so the swap
    // keeps the window's dimensions and needs no copy.
    result->m_FltImg.Swap(proj);
    result->m_FltImg.FloatDataChanged();
    result->m_DispMgr.AddText(wxGetTranslation("Each line stores the\nprojection at an angle.\nThe angle is in [0, PI) "
                                               "from\nthe top line to the bottom."));
    result->UpdateDisp(true, 1);
}

// Takes each row of the image as the projection at one angle, as OnMetroVHFP lays them out, and
// builds a square slice from them. The third number is the start angle here, not a step, so
// VYHullRows is not used.
void CVYFrame::OnMetroVHBP(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = VYHullCaption(m_pVYApp, event.GetId());
    const wxString answer = ToolAsk(wxGetTranslation(kVYHullBPPrompt), caption, "127 1 0");
    if (answer.empty())
        return;
    const SVYHullParams p = VYHullParse(answer.ToStdWstring());
    if (p.direction == 0) {
        ToolWrongParameters(caption);
        return;
    }
    // The line length is the side of the result: a projection image of 640 by 180 gives a slice of
    // 640 by 640, and the 180 rows only set the number of angles.
    const int w = m_FltImg.Width();
    CVYFrame* result = VYHullResult(this, wxGetTranslation("Back projection"), w, w, 0);
    if (!result)
        return;
    // Started after the question is answered and the window is made, so the time shown covers the
    // back projection and not the user.
    wxStopWatch watch;
    QOR::CImg2D<float> back;
    try {
        VYHullBackproject(m_FltImg.Data(), w, m_FltImg.Height(), p, &back);
    } catch (const std::bad_alloc&) {
        ToolDiscard(result);
        ToolNoMemory();
        return;
    }
    result->m_FltImg.Swap(back);
    result->m_FltImg.FloatDataChanged();
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 1);
}

// Projects a volume slice by slice and stores the lines so that a frame of the result holds one
// angle. A volume of 512 by 400 by 100 with a 1 degree step becomes 512 by 100 by 180: line
// length, source slice, angle.
void CVYFrame::OnMetroVHFP3D(wxCommandEvent& event)
{
    const wxString caption = VYHullCaption(m_pVYApp, event.GetId());
    if (m_Img3D.IsEmpty()) {
        ShellMessageBox(wxGetTranslation("This function works on 3D image only."), caption, wxOK | wxICON_EXCLAMATION,
                        this);
        return;
    }
    const wxString answer = ToolAsk(wxGetTranslation(kVYHullFPPrompt), caption, "127 1 1");
    if (answer.empty())
        return;
    const SVYHullParams p = VYHullParse(answer.ToStdWstring());
    int rows = 0;
    if (p.direction == 0 || !VYHullRows(p.value, &rows)) {
        ToolWrongParameters(caption);
        return;
    }
    const int X = m_Img3D.Width(), Y = m_Img3D.Height(), Z = m_Img3D.Depth(), wp = std::max(X, Y);
    std::vector<unsigned char> work;
    try {
        // The scratch plane is allocated before the result window, so running out of memory here
        // leaves no window to discard.
        work.assign(size_t(wp) * size_t(rows), 0);
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    CVYFrame* result = VYHullResult(this, wxGetTranslation("Projection"), wp, Z, rows);
    if (!result)
        return;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), Z, result);
        const QOR::CRect<int> whole(0, 0, wp, rows);
        for (int z = 0; z < Z; ++z) {
            // Asked before the slice is worked on. A stop keeps the slices already copied, and the
            // window is still refreshed below.
            if (!progress.Update(z, wxString::Format(wxGetTranslation("Working on frame %d"), z)))
                break;
            // The offset is computed in size_t because the product of the three dimensions can
            // pass the range of int in a large volume.
            VYHullProject8(m_Img3D.Ptr() + size_t(z) * size_t(X) * size_t(Y), X, Y, p, rows, work.data(), wp);
            // The scratch plane holds line position by angle for one source slice. It is written
            // as the XZ plane at height z, which spreads its rows over the depth of the result,
            // one angle per frame.
            QOR::ImgCopy2D_XZ(work.data(), wp, rows, whole, result->m_Img3D.Ptr(), wp, Z, rows, whole, z);
        }
    }
    result->UpdateDisp(true, 3);
}

// Undoes the layout of OnMetroVHFP3D: height counts the object's slices and depth counts the
// angles. A projection volume of 512 by 100 by 180 gives a block of 512 by 512 by 100, one square
// slice per source row.
void CVYFrame::OnMetroVHBP3D(wxCommandEvent& event)
{
    const wxString caption = VYHullCaption(m_pVYApp, event.GetId());
    if (m_Img3D.IsEmpty()) {
        ShellMessageBox(wxGetTranslation("This function works on 3D image only."), caption, wxOK | wxICON_EXCLAMATION,
                        this);
        return;
    }
    const wxString answer = ToolAsk(wxGetTranslation(kVYHullBPPrompt), caption, "127 1 0");
    if (answer.empty())
        return;
    const SVYHullParams p = VYHullParse(answer.ToStdWstring());
    if (p.direction == 0) {
        ToolWrongParameters(caption);
        return;
    }
    const int X = m_Img3D.Width(), Y = m_Img3D.Height(), Z = m_Img3D.Depth();
    std::vector<unsigned char> work;
    try {
        work.assign(size_t(X) * size_t(Z), 0);
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    CVYFrame* result = VYHullResult(this, wxGetTranslation("Back projection"), X, X, Y);
    if (!result)
        return;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), Y, result);
        const QOR::CRect<int> whole(0, 0, X, Z);
        for (int y = 0; y < Y; ++y) {
            if (!progress.Update(y, wxString::Format(wxGetTranslation("Working on frame %d"), y)))
                break;
            // Collects row y from the Z frames into one X by Z plane, so that VYHullBackproject8
            // gets an ordinary projection image with an angle in each row.
            QOR::ImgCopyXZ_2D(m_Img3D.Ptr(), X, Y, Z, whole, y, work.data(), X, Z, whole);
            // Each result slice takes X times X bytes, so slice y starts at y times that area.
            VYHullBackproject8(work.data(), X, Z, p, result->m_Img3D.Ptr() + size_t(y) * size_t(X) * size_t(X));
        }
    }
    result->UpdateDisp(true, 3);
}

// Carves a voxel block with the images of the batch, taken in order as views of a turning object.
// The answer and the block size are checked before the result window is made; after the loop the
// batch selection is put back and the voxel spacing is set from the box.
void CVYFrame::OnMetroVHProjBP(wxCommandEvent& event)
{
    const wxString caption = VYHullCaption(m_pVYApp, event.GetId());
    if (!VYCameraCalibrated(m_pVYApp->m_CamInfo1.dCamMat)) {
        ShellMessageBox(wxGetTranslation("Camera calibration required."), caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (WarnEmptyBatch(caption))
        return;
    const wxString answer =
        ToolAsk(wxGetTranslation(kVYHullProjBPPrompt), caption, "127 -1 7.2 11.1 0 0 1 7 20 21 22 600 600 450");
    if (answer.empty())
        return;
    SVYCarveParams p;
    if (!VYCarveParse(answer.ToStdWstring(), &p)) {
        ToolWrongParameters(caption);
        return;
    }
    // The window's own image sets the size the silhouettes must have, and it is read before the
    // loop moves the batch selection.
    const int w0 = m_FltImg.Width(), h0 = m_FltImg.Height();
    const int selected = m_ImgBatch.GetSel();
    // The block is counted in 64 bits; one the volume cannot index is refused like one that
    // cannot be allocated.
    if (VYCarveVoxels(p) > int64_t(INT32_MAX)) {
        ToolNoMemory();
        return;
    }
    // The block lies with its height along the volume's depth: a frame is W by D, seen from above,
    // and there are H frames. VYCarve and VYCarveSpacing use the same order.
    CVYFrame* result = VYHullResult(this, wxGetTranslation("Back projection"), p.W, p.D, p.H);
    if (!result)
        return;
    const int n = m_ImgBatch.GetCount();
    const double* camera = m_pVYApp->m_CamInfo1.dCamMat;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), n, result);
        // Carving starts from a solid block, so the fill has to come before the first silhouette.
        // If no entry can be used, the result stays solid.
        std::fill(result->m_Img3D.Ptr(), result->m_Img3D.Ptr() + VYCarveVoxels(p), static_cast<unsigned char>(200));
        const wxString working = wxGetTranslation("Working on: ");
        bool logged = false;
        for (int k = 0; k < n; ++k) {
            m_ImgBatch.SetSel(k);
            if (!progress.Update(k, working + wxFileName(m_ImgBatch.GetFullPath()).GetFullName()))
                break;
            // Entries are read aside; the window shows its selected entry again at the end.
            QOR::CFltImg silhouette;
            QOR::CDispMgr shapes;
            // A skipped entry still counts in k and n, so the views after it keep their own
            // angles.
            if (m_ImgBatch.GetFltImg(&silhouette, &shapes, nullptr) != 1)
                continue;
            // VYCarve is told w0 and h0 for each view, so an image of another size would be read
            // with the wrong row length.
            if (silhouette.Width() != w0 || silhouette.Height() != h0) {
                wxLogError("%s", wxGetTranslation("Different-sized image skipped."));
                logged = true;
                continue;
            }
            VYCarve(silhouette.Data(), w0, h0, result->m_Img3D.Ptr(), p, camera, k, n);
        }
        // Shown once after the loop, however many entries were skipped.
        if (logged)
            m_pApp->ShowLogWindow();
    }
    // Reached after a stop as well, so the window gets its entry back in both cases.
    m_ImgBatch.SetSel(selected);
    FinishBatchRun();
    double sx = 1, sy = 1, sz = 1;
    VYCarveSpacing(p, &sx, &sy, &sz);
    result->m_Img3D.SetXSpacing(sx);
    result->m_Img3D.SetYSpacing(sy);
    result->m_Img3D.SetZSpacing(sz);
    result->UpdateDisp(true, 3);
}
