// Calibration commands: black circle and square grid detection, and the two-view and multi-view
// calibrations of one or two cameras into the application's camera records 1 and 2. A record
// changes only when its calibration succeeded; reports go to standard output.
#include <algorithm>
#include <iostream>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "MenuTable.h"
#include "Segment/CalibTarget.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetro3DCalib.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {

// Runs the calibration commands of a window: ask for parameters, find the target in one or more
// images, draw what was found and store camera matrices in the application's m_CamInfo1 and
// m_CamInfo2. The detection commands work on the window's own image and store no record. The
// two-view commands read the images of windows the user picks, while the multi-view ones step
// through batches, loading each entry into its window's m_FltImg, so the image size has to be read
// before the loop. Marks go into each window's m_DispMgr and show after UpdateDisp. These
// constants index m_Text for the dialog captions.
constexpr int kVYCalibTextCircle = 451;
constexpr int kVYCalibTextSquare = 452;
constexpr int kVYCalibText2V = 453;
constexpr int kVYCalibText2V2Cam = 454;
constexpr int kVYCalibTextMV = 455;
constexpr int kVYCalibTextMV2Cam = 456;

const QOR::SColor kVYCalibMarkColor(250, 50, 0);

// Called before new marks are added, because they share m_DispMgr with the shapes already there
// and would otherwise mix with those of an earlier detection.
void VYCalibClearMarks(CVYFrame* frame)
{
    frame->m_DispMgr.Clear(-1);
    frame->EndCreateShape();
}

// A circle of the marker size about every grid point.
void VYCalibMarkGrid(CVYFrame* frame, const SVYCalibGrid& grid)
{
    // The size follows the image height so that marks stay visible on large images: a height of
    // 1200 gives 8, while 480 would give 3.2 and is raised to 4.
    const double m = VYCalibMarkSize(frame->m_FltImg.Height());
    for (const QOR::CPt2D<double>& p : grid.points)
        frame->m_DispMgr.AddCircle(QOR::CCircle<double>(p, m), kVYCalibMarkColor, false);
}

// Loads the batch entry e into the window; false when it is not an image.
bool VYCalibLoadEntry(CVYFrame* frame, int e)
{
    // The selection moves first because GetFltImg reads the selected entry. It stays there when
    // loading fails, which lets VYCalibLogBoard name the entry that failed.
    frame->m_ImgBatch.SetSel(e);
    if (frame->m_ImgBatch.GetFltImg(&frame->m_FltImg, &frame->m_DispMgr, nullptr) != 1)
        return false;
    frame->SetTitle(frame->m_ImgBatch.GetFullName());
    frame->m_FltImg.FloatDataChanged();
    return true;
}

// Names the entry selected in the frame's batch, so it must be called before the selection moves
// on.
void VYCalibLogBoard(CVYFrame* frame)
{
    wxLogError("%s", wxGetTranslation("Failed to find calibration board: ") + frame->m_ImgBatch.GetFullName());
}

void VYCalibPrintRecord(const QOR::SCameraInfo& info)
{
    // Flushing first puts out the text already written to std::cout, such as the lines of the
    // stereo check, ahead of the matrix even if that is printed through another buffer.
    std::cout.flush();
    QOR::SCameraInfo::PrintCamMat(info.dCamMat);
    std::cout.flush();
}

}  // namespace

void CVYFrame::OnMetroCVBlackCircle(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYCalibTextCircle]);
    const wxString answer = VYGetText(wxGetTranslation("Enter contrast of the circle grid."), caption, "50", this);
    if (answer.empty())
        return;
    const float contrast = VYAnswerTokens(answer).ToFloat(0, 0);
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    std::vector<float> integral;
    std::vector<QOR::CPt2D<double>> centres;
    int cols = 0, rows = 0;
    // A window without an image fails here without reaching the detector, and the user gets the
    // same message as for a missing grid.
    const bool found = w > 0 && h > 0 &&
                       QOR::ImgBlackCircleGrid(m_FltImg.Data(), w, h, QOR::CRect<int>(0, 0, w, h), contrast, &integral,
                                               &centres, &cols, &rows);
    if (!found) {
        ShellMessageBox(wxGetTranslation("Failed to detect a circle grid."), caption, wxOK | wxICON_ERROR, this);
        // Drops centres a failed search may have left. The code below still runs, so a failure
        // also removes the old marks and redraws the window.
        centres.clear();
    }
    VYCalibClearMarks(this);
    // A height of 1000 gives marks of size 10; a height of 300 would give 3 and is raised to 4.
    const float size = std::max(static_cast<float>(h) / 100.0f, 4.0f);
    for (const QOR::CPt2D<double>& p : centres)
        m_DispMgr.AddPoint(p, 1, size, QOR::SColor(255, 255, 255), false);
    UpdateDisp(false, 0);
}

void CVYFrame::OnMetroCVBlackSquare(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYCalibTextSquare]);
    const wxString answer = VYGetText(
        wxGetTranslation("Enter (1) contrast of the square grid.\n\nDebugging information: whether to output\n(2) fine "
                         "search results (1: yes, 0: no)\n(3) square corners (1: yes, 0: no)\n(4) square edge lines "
                         "(1: yes, 0: no)\n(5) square edge points (1: yes, 0: no)\n(6) black square region (1: yes, "
                         "0: no)\n\nThe calibration grid is made of\nblack squares on white background.\n"),
        caption, "50 1 1 1 1 0", this);
    if (answer.empty())
        return;
    const QOR::CToken tokens = VYAnswerTokens(answer);
    const float contrast = tokens.ToFloat(0, 0);
    // The index equals the token's position in the answer, so flag[0] stays unused: token 0 is the
    // contrast. The default "50 1 1 1 1 0" turns on the fine search, corners, lines and edge
    // points and leaves the square regions off; a missing token counts as off.
    int flag[6] = {};
    for (int i = 1; i <= 5; ++i)
        flag[i] = tokens.ToInt(0, i);
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    std::vector<float> integral;
    std::vector<QOR::CPt2D<double>> points;
    std::vector<QOR::CRect<int>> squares;
    std::vector<QOR::CPt2D<int>> edgePoints;
    std::vector<QOR::CLine2D<int>> lines;
    int cols = 0, rows = 0;
    // The last argument is the second token reversed: an answer of 1 passes false, and 0 passes
    // true.
    const bool found = w > 0 && h > 0 &&
                       QOR::ImgBlackSquareGrid(m_FltImg.Data(), w, h, QOR::CRect<int>(0, 0, w, h), contrast, &integral,
                                               &points, &cols, &rows, &squares, &edgePoints, &lines, flag[1] < 1);
    // There is no return here, unlike in the two-view commands: whatever corners, lines, edge
    // points and squares the search collected are still drawn, which shows how far it got.
    if (!found)
        ShellMessageBox(wxGetTranslation("Failed to detect a square grid."), caption, wxOK | wxICON_ERROR, this);
    VYCalibClearMarks(this);
    const float m = VYCalibMarkSize(h);
    if (flag[2] > 0)
        for (const QOR::CPt2D<double>& p : points) {
            // AddPoint returns the index by which the new shape is fetched again to change its
            // fill; the pointer is tested before use. At a height of 1200 the mark is 1.5 * 8 =
            // 12.
            const int i = m_DispMgr.AddPoint(p, 0, 1.5f * m, kVYCalibMarkColor, false);
            if (QOR::CShape* shape = m_DispMgr.GetPtr(i))
                shape->SetSolidBK(false);
        }
    if (flag[3] > 0)
        for (const QOR::CLine2D<int>& l : lines)
            m_DispMgr.AddLine(l, QOR::SColor(0, 250, 0), false);
    if (flag[4] > 0)
        for (const QOR::CPt2D<int>& p : edgePoints)
            m_DispMgr.AddPoint(p, 1, m, QOR::SColor(200, 0, 100), false);
    if (flag[5] > 0)
        for (const QOR::CRect<int>& r : squares)
            m_DispMgr.AddRect(r, QOR::SColor(200, 0, 200), false);
    UpdateDisp(false, 0);
}

namespace {

// The two-view calibrations: MetroCV2VCali with two operands for camera 1, MetroCV2V2CamCali with four for cameras 1
// and 2.
void VYCalibTwoViewCommand(CVYFrame* frame, int id, bool twoCameras)
{
    CVYApp* vy = frame->m_pVYApp;
    const wxString caption = MenuTextPlain(vy->m_Text[twoCameras ? kVYCalibText2V2Cam : kVYCalibText2V]);
    const wxString prompts2[2] = {wxGetTranslation("Calibration image 1"), wxGetTranslation("Calibration image 2")};
    const wxString prompts4[4] = {wxGetTranslation("Camera 1 image 1"), wxGetTranslation("Camera 1 image 2"),
                                  wxGetTranslation("Camera 2 image 1"), wxGetTranslation("Camera 2 image 2")};
    // Sets the number of prompts, of windows to pick and of views to calibrate together. The order
    // of the prompts is the order VYCalibTwoView expects: both images of camera 1, then both of
    // camera 2.
    const int n = twoCameras ? 4 : 2;
    std::vector<CVYFrame*> picked;
    if (!frame->SelectFrame(twoCameras ? prompts4 : prompts2, n, true, id, &picked) || int(picked.size()) < n)
        return;
    const wxString answer = VYGetText(
        wxGetTranslation("Enter contrast of the calibration grid,\nsquare size, z coordinate of image 1 and 2.\n\nThe "
                         "calibration grid is made of black squares\non white background. The square size and\nz "
                         "coordinate must be in the same unit.\n"),
        caption, "50 3 0 19.7", frame);
    if (answer.empty())
        return;
    const SVYCalibTwoViewAnswer values = VYCalibParseTwoView(answer.ToStdWstring());
    // The views point into the picked windows' image data rather than copying it, so those images
    // must not change until VYCalibTwoView has returned.
    std::vector<SVYCalibView> views;
    for (CVYFrame* f : picked)
        views.push_back({f->m_FltImg.Data(), f->m_FltImg.Width(), f->m_FltImg.Height()});
    std::vector<SVYCalibGrid> grids;
    QOR::SCameraInfo cam1, cam2;
    // The grids come back even when the calibration fails, so the marks below are drawn before the
    // result is examined and the user can see which image had no grid.
    const EVYCalibResult result = VYCalibTwoView(views.data(), n, values, &grids, &cam1, &cam2);
    // Every operand up to the first without a grid loses its shapes; those with one show it.
    for (int i = 0; i < n && i <= int(grids.size()); ++i) {
        VYCalibClearMarks(picked[size_t(i)]);
        if (i < int(grids.size()))
            VYCalibMarkGrid(picked[size_t(i)], grids[size_t(i)]);
        picked[size_t(i)]->UpdateDisp(false, 0);
    }
    if (result == EVYCalibResult::NoGrid) {
        ShellMessageBox(wxGetTranslation("Failed to detect a square grid."), caption, wxOK | wxICON_ERROR, frame);
        return;
    }
    if (result != EVYCalibResult::Ok) {
        ShellMessageBox(wxGetTranslation("Failed to calibrate the camera."), caption, wxOK | wxICON_ERROR, frame);
        return;
    }
    // Reached only on Ok, so a failed run keeps the previous records. With two views cam2 was
    // never filled in, and copying it would wipe the record of camera 2.
    vy->m_CamInfo1 = cam1;
    if (twoCameras)
        vy->m_CamInfo2 = cam2;
    frame->m_pApp->ShowLogWindow();
}

}  // namespace

void CVYFrame::OnMetroCV2VCali(wxCommandEvent& event)
{
    VYCalibTwoViewCommand(this, event.GetId(), false);
}

void CVYFrame::OnMetroCV2V2CamCali(wxCommandEvent& event)
{
    VYCalibTwoViewCommand(this, event.GetId(), true);
}

void CVYFrame::OnMetroCVMVCali(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYCalibTextMV]);
    if (WarnEmptyBatch(caption))
        return;
    const wxString answer = VYGetText(
        wxGetTranslation("Enter contrast of the calibration grid, square size,\nand index of the frame to set the world "
                         "coordinate.\n\nThe calibration grid is made of\nblack squares on white background.\n"),
        caption, "50 10 1", this);
    if (answer.empty())
        return;
    const SVYCalibMultiAnswer values = VYCalibParseMulti(answer.ToStdWstring());
    // The image shown at the start sets the size for the whole run. It is read here because the
    // loop replaces m_FltImg; AddView turns down entries of another size.
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    const int count = m_ImgBatch.GetCount();
    const int k = VYCalibChosenView(values.view, count);
    CVYCalibMultiView cali(values.size);
    for (int e = 0; e < count; ++e) {
        SVYCalibGrid grid;
        // The load is tested first, so after a failed load AddView is not called with image data
        // that does not belong to entry e.
        if (!VYCalibLoadEntry(this, e) ||
            !cali.AddView({m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height()}, w, h, values.contrast, &grid)) {
            // An unusable entry is logged and left out, and the run goes on with the rest; the
            // two-camera command stops instead.
            VYCalibLogBoard(this);
            continue;
        }
        VYCalibMarkGrid(this, grid);
        UpdateDisp(true, 0);
    }
    // A skipped entry bypasses the redraw in the loop, so this one brings the window up to date
    // when the last entry had no grid.
    UpdateDisp(true, 0);
    if (!cali.Calibrate(w, h)) {
        ShellMessageBox(wxGetTranslation("Failed to calibrate the camera."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    cali.CameraInfo(k, &m_pVYApp->m_CamInfo1);
    VYCalibPrintRecord(m_pVYApp->m_CamInfo1);
    m_pApp->ShowLogWindow();
}

void CVYFrame::OnMetroCVMV2CamCali(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYCalibTextMV2Cam]);
    if (WarnEmptyBatch(caption))
        return;
    const wxString prompts[2] = {wxGetTranslation("Camera 1 calibration images"),
                                 wxGetTranslation("Camera 2 calibration images")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    // An operand without views would leave the chosen view below 0 and its record list empty.
    for (CVYFrame* f : picked)
        if (f->WarnEmptyBatch(caption))
            return;
    const wxString answer = VYGetText(
        wxGetTranslation("Enter contrast of the calibration grid, square size,\nand index of the frame to set the world "
                         "coordinate.\n\nThe calibration grid is made of\nblack squares on white background.\n"),
        caption, "50 10 1", this);
    if (answer.empty())
        return;
    const SVYCalibMultiAnswer values = VYCalibParseMulti(answer.ToStdWstring());
    // Camera 1's shown image sets the size that the entries of both cameras must have; it is read
    // before loading replaces that image.
    const int w = picked[0]->m_FltImg.Width(), h = picked[0]->m_FltImg.Height();
    // The view must exist in both batches. Asked for view 12 with batches of 10 and 8 entries,
    // VYCalibChosenView gives 9 and the minimum is 7, the last entry of the shorter batch.
    const int k = std::min(VYCalibChosenView(values.view, picked[0]->m_ImgBatch.GetCount()),
                           picked[1]->m_ImgBatch.GetCount() - 1);
    CVYCalibStereoCamera cams[2];
    std::vector<QOR::SCameraInfo> records[2];
    // Camera 1 has to be finished first, since its first grid sets the size required of camera 2.
    // That grid exists by then: the batch is not empty and a single refused entry ends the
    // command.
    for (int c = 0; c < 2; ++c) {
        CVYFrame* f = picked[size_t(c)];
        // Camera 2's views must show camera 1's grid size, so the stereo check pairs whole grids.
        const int needCols = c == 1 ? cams[0].Grids()[0].cols : 0, needRows = c == 1 ? cams[0].Grids()[0].rows : 0;
        for (int e = 0; e < f->m_ImgBatch.GetCount(); ++e) {
            SVYCalibGrid grid;
            // The order of the tests matters: the grid search is told the image is w x h, so the
            // size is compared before the data is handed over, and the grid is added after it has
            // been found.
            const bool ok = VYCalibLoadEntry(f, e) && f->m_FltImg.Width() == w && f->m_FltImg.Height() == h &&
                            VYCalibFindGrid(f->m_FltImg.Data(), w, h, values.contrast, &grid) &&
                            cams[c].AddView(grid, needCols, needRows);
            // One bad entry ends the whole command, because views of the two cameras are paired by
            // index; leaving one out would shift the later pairs and the meaning of k.
            if (!ok) {
                VYCalibLogBoard(f);
                f->UpdateDisp(true, 0);
                m_pApp->ShowLogWindow();
                return;
            }
            VYCalibMarkGrid(f, grid);
            f->UpdateDisp(true, 0);
        }
        // Each camera is calibrated on its own and yields one record per view, so records[c] lines
        // up with the batch entries and k can index both lists.
        if (!cams[c].Calibrate(values.size, w, h, &records[c])) {
            ShellMessageBox(wxGetTranslation("Failed to calibrate the camera."), caption, wxOK | wxICON_ERROR, this);
            return;
        }
    }
    // A chosen view without a calibrated record would overwrite good records with zeros.
    if (!VYCameraCalibrated(records[0][size_t(k)].dCamMat) || !VYCameraCalibrated(records[1][size_t(k)].dCamMat)) {
        ShellMessageBox(wxGetTranslation("Failed to calibrate the camera."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // Both records are replaced together, after both cameras have passed every test, so a failure
    // with camera 2 cannot leave a new camera 1 beside an old camera 2.
    m_pVYApp->m_CamInfo1 = records[0][size_t(k)];
    m_pVYApp->m_CamInfo2 = records[1][size_t(k)];
    // Uses the records and grids of all views, not just view k, and only reports: the stored
    // records stay the same however large the printed deviation is.
    VYCalibStereoCheck(records[0], records[1], cams[0].Grids(), cams[1].Grids(), w, h, std::cout);
    VYCalibPrintRecord(m_pVYApp->m_CamInfo1);
    VYCalibPrintRecord(m_pVYApp->m_CamInfo2);
    m_pApp->ShowLogWindow();
}
