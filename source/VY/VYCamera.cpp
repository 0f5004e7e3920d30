// File > Camera of the VY window: starting and stopping the camera thread, the camera event that
// takes each frame, and the commands that save, record and set the thread.
#include "VY/VYCamera.h"

#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>

#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Shape/PtDisp.h"
#include "Shape/TextDisp.h"
#include "ShellDialogs.h"
#include "VY/CamThread.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYIcons.h"
#include "VY/VYPrompts.h"
#include "ReadReport.h"
#include "XAApp.h"

namespace {

// These are positions in m_pVYApp->m_Text. The order of that text table fixes the values, so an
// entry inserted or moved there has to be followed here. Start and stop texts form pairs, and the
// current state picks one of the two.
enum ECameraText {
    kCamTextProcessing = 15,
    kCamTextWrongParameters = 16,
    kCamTextSaveFilter = 18,
    kCamTextStart = 81,
    kCamTextStop = 82,
    kCamTextStartRecording = 85,
    kCamTextStopRecording = 86,
    kCamTextStartSubtraction = 87,
    kCamTextStopSubtraction = 88,
    kCamTextEnableSquare = 93,
    kCamTextDisableSquare = 94,
    kCamTextEnableFace = 95,
    kCamTextDisableFace = 96,
};

// The seven constants are EVYCmd ids under shorter names; being constexpr, they can serve as case
// labels in OnUpdateFileCamera.
constexpr int kCamCmdMultiple = EVYCmd::FileCameraMultiple;
constexpr int kCamCmdExpo = EVYCmd::FileCameraExpoTime;
constexpr int kCamCmdRate = EVYCmd::FileCameraFramerate;
constexpr int kCamCmdFlipLR = EVYCmd::FileCameraFlipLeftRight;
constexpr int kCamCmdFlipTB = EVYCmd::FileCameraFlipTopBottom;
constexpr int kCamCmdSquare = EVYCmd::FileCameraSquare;
constexpr int kCamCmdFace = EVYCmd::FileCameraFace;

// The group-name dialog of Single shot, Multiple shots and Record: the chosen path split into
// folder, name and extension ("bmp" when none was typed); false when cancelled.
bool CamAskGroup(CVYFrame* frame, wxString* folder, wxString* name, wxString* ext)
{
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Enter group name"), "Rec",
                                           frame->m_pVYApp->m_Text[kCamTextSaveFilter],
                                           wxFD_SAVE | wxFD_OVERWRITE_PROMPT, frame);
    if (paths.empty() || paths[0].empty())
        return false;
    const wxFileName path(paths[0]);
    *folder = path.GetPath(wxPATH_GET_VOLUME);
    *name = path.GetName();
    *ext = path.GetExt().empty() ? wxString("bmp") : path.GetExt();
    // An empty name counts as a cancel, but the three outputs are already written by now. A caller
    // that passes members has to clear them on false, as OnFileCameraSingle does.
    return !name->empty();
}

}  // namespace

// Scales the rate up by tens until it is at least 1, while n keeps the matching number of seconds.
// 0.5 becomes 5.0 with n = 10 and gives "5.0f / 10s"; 29.97 needs no scaling and gives "30 fps".
// OnCamera calls this only for a rate above 0.
wxString CameraRateText(float rate)
{
    int n = 1;
    float b = rate;
    // Frames per 10^k seconds; the loop stops while n still fits an int.
    while (b < 1.0f && n < 100000000) {
        b = b * 10.0f;
        n = n * 10;
    }
    // b is 10 or more only when the rate was so from the start, since the loop stops at the first
    // value that reaches 1. So n is still 1 here and can be left out. Adding 0.5 rounds to the
    // nearest whole number.
    if (b >= 10.0f)
        return wxString::Format("%d fps", int(b + 0.5f));
    // The casts cut the decimals: 7.26 gives int(72.6) = 72, whose last digit is the 2 of "7.2
    // fps".
    if (n == 1)
        return wxString::Format("%d.%d fps", int(b), int(b * 10.0f) % 10);
    return wxString::Format("%d.%df / %ds", int(b), int(b * 10.0f) % 10, n);
}

int CameraRateFontSize(int h)
{
    // Integer division, so 480 rows give size 16. Frames below 180 rows are held at 5, the
    // smallest size used.
    return h < 180 ? 5 : h / 30;
}

// Takes the count from token (0, 0) and the seconds from (0, 1): "20 5" sets count to 20 and
// intervalMs to 5000. The outputs are written only when all checks pass, so the caller's values
// stay as they were on false.
bool CameraSeriesParams(const wxString& answer, int* count, int* intervalMs)
{
    QOR::CToken token;
    token.AddToken(std::string(answer.utf8_str()));
    bool countOk = false, intervalOk = false;
    const int n = token.ToInt(0, 0, &countOk);
    const int seconds = token.ToInt(0, 1, &intervalOk);
    // The upper limit also keeps the product below inside an int: 86400 * 1000 is 86,400,000.
    if (!countOk || !intervalOk || n < 1 || seconds < 0 || seconds > 86400)
        return false;
    *count = n;
    *intervalMs = seconds * 1000;
    return true;
}

// The lock covers just this one test, so the answer can be out of date as soon as it is returned.
// Handlers that go on to use m_pCamThread test it again under a lock of their own.
bool CVYFrame::IsCamThreadAlive()
{
    wxCriticalSectionLocker lock(m_CamLock);
    return m_pCamThread != nullptr;
}

// Creates the thread, publishes it in m_pCamThread and runs it; a window that already has one gets
// false. The thread receives the addresses of this window's lock, pointer and two flags, so these
// must outlive it. The second parameter is ignored.
bool CVYFrame::StartCamThread(int device, int)
{
    if (IsCamThreadAlive())
        return false;
    // Both flags are reset before the thread exists; a stop or pause left from an earlier run
    // would otherwise meet the new thread at its start.
    m_bCamStop = false;
    m_bCamPause = false;
    auto* thread = new CCamThread(m_pVYApp, &m_CamLock, &m_pCamThread, this, &m_bCamStop, &m_bCamPause, device);
    // A thread the system does not start (no room for its stack, a limit on threads) leaves the
    // window without a camera; the line says why.
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        // The object has not been put in m_pCamThread yet, so no other code can reach it and it is
        // deleted without the lock.
        delete thread;
        QOR::ReportError("CVYFrame::StartCamThread", "The camera thread could not be started.");
        return false;
    }
    {
        wxCriticalSectionLocker lock(m_CamLock);
        // The pointer is set before Run because OnCamera drops an event while it is null; set
        // later, the first frames could be lost.
        m_pCamThread = thread;
    }
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        wxCriticalSectionLocker lock(m_CamLock);
        // Taking the pointer back makes IsCamThreadAlive false again, so a later start is not
        // refused.
        m_pCamThread = nullptr;
        QOR::ReportError("CVYFrame::StartCamThread", "The camera thread could not be started.");
        return false;
    }
    return true;
}

// Here stop means that the activity is running and the button must offer to end it. An id other
// than FileCameraRecord is treated as the subtraction button. Without a toolbar there is nothing
// to change.
void CVYFrame::SetCameraTool(int id, bool stop)
{
    wxToolBar* toolbar = GetToolBar();
    if (!toolbar)
        return;
    const bool record = id == EVYCmd::FileCameraRecord;
    const EVYTool picture =
        record ? (stop ? EVYTool::StopRecord : EVYTool::Record) : (stop ? EVYTool::StopSubtract : EVYTool::Subtract);
    const int text = record ? (stop ? kCamTextStopRecording : kCamTextStartRecording)
                            : (stop ? kCamTextStopSubtraction : kCamTextStartSubtraction);
    const wxString help = MenuTextPlain(m_pVYApp->m_Text[text]);
    toolbar->SetToolNormalBitmap(id, VYToolBitmap(picture));
    toolbar->SetToolShortHelp(id, help);
    toolbar->SetToolLongHelp(id, help);
}

void CVYFrame::OnCamera(wxCommandEvent&)
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    // The instrument moves before the lock is taken, while the thread waits for this frame to be
    // taken; only this window's frames advance its acquisition.
    if (acq.nKind != 0 && acq.pCamFrame == this)
        RunAcquisitionStep();
    // Read before CopyImage fills m_FltImg, as UpdateDisp at the end needs to know whether this is
    // the first picture.
    const bool wasEmpty = m_FltImg.IsEmpty();
    float rate = 0;
    bool square = false, face = false;
    std::vector<QOR::CPt2D<double>> points;
    std::vector<QOR::CLine2D<int>> lines;
    std::vector<QOR::CRect<int>> faces;
    {
        // Whatever is needed from the thread is copied to locals and m_FltImg in this one block;
        // the shapes are drawn after the lock is released, so drawing does not hold up the thread.
        wxCriticalSectionLocker lock(m_CamLock);
        if (!m_pCamThread)
            return;
        rate = m_pCamThread->m_fFPS;
        square = m_pCamThread->m_bSquare;
        face = m_pCamThread->m_bFace;
        m_pCamThread->CopyImage(&m_FltImg);
        if (square)
            m_pCamThread->CopySquareData(&points, &lines);
        if (face)
            m_pCamThread->CopyFaceData(&faces);
        // acq is a reference, so this test sees the state that RunAcquisitionStep left behind.
        if (acq.nKind != 0 && acq.pCamFrame == this)
            ImageAcquisition();
        // The pointer is tested again because ImageAcquisition has run since the first test. The
        // flag is cleared last, after the copies, since it tells the waiting thread that the frame
        // has been taken.
        if (m_pCamThread)
            m_pCamThread->SetImageReady(false);
    }
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    // The overlays of a detection replace every shape; without one the user's shapes stay.
    if (square || face) {
        m_DispMgr.Clear(-1);
        EndCreateShape();
    }
    if (rate > 0) {
        const wxString text = CameraRateText(rate);
        const int size = CameraRateFontSize(h);
        const QOR::CPt2D<double> ref(0.99 * w, 0.99 * h);
        // The rate text lives at index 0. A text shape found there is updated in place, so labels
        // do not pile up frame by frame; after the Clear above, or with another kind of shape in
        // front, a new one is inserted.
        auto* first = m_DispMgr.GetCount() > 0 ? dynamic_cast<QOR::CTextDisp*>(m_DispMgr.GetPtr(0)) : nullptr;
        if (first) {
            first->SetText(text, size, true);
            first->SetRefPos(ref);
        } else {
            m_DispMgr.Insert(0, new QOR::CTextDisp(text, ref, 0, QOR::HorAlignRight, QOR::VerAlignBottom,
                                                   QOR::SFontInfo(size, 70, 90, 400, "Times New Roman"),
                                                   QOR::SColor(255, 255, 255), false));
        }
    }
    if (square) {
        for (const QOR::CLine2D<int>& line : lines)
            m_DispMgr.AddLine(line, QOR::SColor(0, 250, 0), false);
        // The point size grows with the picture but not below 6: 600 rows give 8, while 240 rows
        // would give 3.2 and are raised to 6.
        const float size = std::max(float(h) / 75.0f, 6.0f);
        for (const QOR::CPt2D<double>& p : points) {
            const int index = m_DispMgr.AddPoint(p, 0, size, QOR::SColor(250, 50, 0), false);
            if (QOR::CShape* shape = m_DispMgr.GetPtr(index))
                shape->SetSolidBK(false);
        }
    }
    for (const QOR::CRect<int>& r : faces)
        m_DispMgr.AddRect(r, QOR::SColor(255, 0, 0), false);
    UpdateDisp(wasEmpty, 4);
}

// One command both stops and starts. The start path goes through listing, choosing and testing a
// device, and each way out before StartCamThread succeeds leaves the window's contents as they
// were.
void CVYFrame::OnFileCameraOnoff(wxCommandEvent&)
{
    if (IsCamThreadAlive()) {
        StopCamThread();
        SetCameraTool(EVYCmd::FileCameraRecord, false);
        return;
    }
    std::vector<wxString> names;
    int count = 0;
    {
        // The inner block ends the busy window before a message or choice dialog can open.
        wxBusyInfo busy(m_pVYApp->m_Text[kCamTextProcessing], this);
        count = m_pVYApp->EnumerateCaptureDevices(&names);
    }
    if (count == 0) {
        ShellMessageBox(wxGetTranslation("No camera detected."), m_pApp->AppName(), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // A single camera is taken as device 0 without a question; a negative choice further down
    // means cancelled.
    int device = 0;
    if (count > 1) {
        wxArrayString choices;
        for (const wxString& name : names)
            choices.Add(name);
        const wxString select = wxGetTranslation("Select a camera");
        device = ShellChoice(select, select, choices, 0, this);
        if (device < 0)
            return;
    }
    if (!m_pVYApp->IsCameraReady(device)) {
        ShellMessageBox(wxGetTranslation("This camera is being used."), m_pApp->AppName(), wxOK | wxICON_INFORMATION,
                        this);
        return;
    }
    if (!StartCamThread(device, 0))
        return;
    // The live picture replaces the batch and the volume.
    m_ImgBatch.Clear(-1);
    m_Img3D.Free();
    SetTitle("Camera");
}

void CVYFrame::OnFileCameraSingle(wxCommandEvent&)
{
    // The pause is set before the dialog and the save so that m_FltImg keeps the picture the user
    // chose; both ways out of the handler clear it.
    m_bCamPause = true;
    const int old = m_nSingleCount;
    m_nSingleCount = old + 1;
    // The name is asked for only at the first shot. With the name "run" the files become
    // run_1.bmp, run_2.bmp and so on; a cancel puts the counter back to 0, so the next shot asks
    // again.
    if (old == 0 && !CamAskGroup(this, &m_strSingleDir, &m_strSingleName, &m_strSingleExt)) {
        m_nSingleCount = 0;
        m_strSingleDir.clear();
        m_strSingleName.clear();
        m_strSingleExt.clear();
        m_bCamPause = false;
        return;
    }
    const wxFileName path(m_strSingleDir, m_strSingleName + wxString::Format("_%d", m_nSingleCount), m_strSingleExt);
    CSaveReport report;
    if (!m_FltImg.Save(path.GetFullPath().ToStdWstring().c_str())) {
        report.Log(wxGetTranslation("Failed to save: "), path.GetFullPath());
        m_pApp->ShowLogWindow();
    }
    m_bCamPause = false;
}

void CVYFrame::OnFileCameraMultiple(wxCommandEvent&)
{
    const wxString caption = Caption(kCamCmdMultiple);
    const wxString answer =
        VYGetText(wxGetTranslation("Enter the number of images to record and the\ntime interval (second) between "
                                   "each two images.\n\nExample: 20 5 (Record 20 images, 5s per image)\n"),
                  caption, "2 5", this);
    if (answer.empty())
        return;
    int count = 0, interval = 0;
    if (!CameraSeriesParams(answer, &count, &interval)) {
        ShellMessageBox(m_pVYApp->m_Text[kCamTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    wxString folder, name, ext;
    if (!CamAskGroup(this, &folder, &name, &ext))
        return;
    // These fields only describe the series; no picture is taken here. A nonzero nKind with this
    // window in pCamFrame is what OnCamera tests, so the work begins with the window's next camera
    // event.
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    acq.nCycles = count;
    acq.nTimeLag = interval;
    acq.nSteps = 1;
    acq.strFolder = folder;
    acq.strGroup = name;
    acq.strExt = ext;
    acq.pCamFrame = this;
    acq.nKind = 1;
}

void CVYFrame::OnFileCameraRecord(wxCommandEvent&)
{
    bool recording = false;
    wxString recName;
    {
        wxCriticalSectionLocker lock(m_CamLock);
        if (!m_pCamThread)
            return;
        // m_nRecCount is negative while nothing is recorded, so 0 already means a recording. The
        // name is copied here because the stop below empties it in the thread.
        recording = m_pCamThread->m_nRecCount >= 0;
        recName = m_pCamThread->m_strRecName;
    }
    if (recording) {
        QOR::CFltImg background;
        {
            wxCriticalSectionLocker lock(m_CamLock);
            if (m_pCamThread) {
                m_pCamThread->SetRecName(wxEmptyString);
                // The background is copied under the lock and saved after it, so the thread does
                // not wait for the disk.
                background = m_pCamThread->m_Background;
            }
        }
        SetCameraTool(EVYCmd::FileCameraRecord, false);
        if (!background.IsEmpty()) {
            wxFileName path(recName);
            // Only the name part changes: the background goes into the recording's folder with the
            // recording's extension.
            path.SetName(wxGetTranslation("Background"));
            CSaveReport report;
            if (!background.Save(path.GetFullPath().ToStdWstring().c_str())) {
                report.Log(wxGetTranslation("Failed to save: "), path.GetFullPath());
                m_pApp->ShowLogWindow();
            }
        }
        return;
    }
    wxString folder, name, ext;
    if (!CamAskGroup(this, &folder, &name, &ext))
        return;
    SetCameraTool(EVYCmd::FileCameraRecord, true);
    wxCriticalSectionLocker lock(m_CamLock);
    if (m_pCamThread)
        m_pCamThread->SetRecName(wxFileName(folder, name, ext).GetFullPath());
}

void CVYFrame::OnFileCameraSubtraction(wxCommandEvent&)
{
    bool on = false;
    {
        wxCriticalSectionLocker lock(m_CamLock);
        if (!m_pCamThread)
            return;
        m_pCamThread->SetSubtracting(!m_pCamThread->m_bSubtracting);
        on = m_pCamThread->m_bSubtracting;
    }
    if (on) {
        m_FltImg.SetColorTable(0);
        m_FltImg.SetDisplayMode(QOR::CFltImg::Linear);
    } else {
        m_FltImg.SetColorTable(QOR::CFltImg::kTrueColor);
    }
    SetCameraTool(EVYCmd::FileCameraSubtraction, on);
}

void CVYFrame::OnFileCameraExpoTime(wxCommandEvent&)
{
    bool running = false;
    int expo = 0;
    {
        wxCriticalSectionLocker lock(m_CamLock);
        running = m_pCamThread != nullptr;
        expo = running ? m_pCamThread->m_nExpoTime : 0;
    }
    const wxString caption = Caption(kCamCmdExpo);
    // An exposure time of 0 is taken to mean that the camera has no such setting.
    if (!running || expo == 0) {
        ShellMessageBox(wxGetTranslation("The camera does not support this function."), caption,
                        wxOK | wxICON_INFORMATION, this);
        return;
    }
    const wxString answer = VYGetText(wxGetTranslation("Enter exposure time in microsecond."), caption,
                                      wxString::Format("%d", expo), this);
    if (answer.empty())
        return;
    QOR::CToken token;
    token.AddToken(std::string(answer.utf8_str()));
    const int us = token.ToInt(0, 0);
    // The lock is not held while the dialog is open, so the thread may have gone meanwhile and is
    // tested again.
    wxCriticalSectionLocker lock(m_CamLock);
    if (m_pCamThread)
        m_pCamThread->SetExpoTime(us);
}

void CVYFrame::OnFileCameraFramerate(wxCommandEvent&)
{
    float desired = 30, maximum = 30;
    {
        wxCriticalSectionLocker lock(m_CamLock);
        if (m_pCamThread) {
            desired = m_pCamThread->m_fDesiredFPS;
            maximum = m_pCamThread->m_fDeviceFPS;
        }
    }
    const wxString message = wxString::Format(
        wxGetTranslation("Enter desired frame rate (0 ~ %f).\n\nExample 1: 15 (15 frames/second)\nExample 2: 0.1 "
                         "(1 frame / 10 seconds)"),
        double(maximum));
    const wxString answer = VYGetText(message, Caption(kCamCmdRate), wxString::Format("%f", double(desired)), this);
    if (answer.empty())
        return;
    QOR::CToken token;
    token.AddToken(std::string(answer.utf8_str()));
    const float rate = token.ToFloat(0, 0);
    // Written as a negated comparison so that a NaN is turned away along with 0 and negative
    // rates.
    if (!(rate > 0))
        return;
    wxCriticalSectionLocker lock(m_CamLock);
    if (m_pCamThread)
        m_pCamThread->SetDesiredFPS(rate);
}

void CVYFrame::OnFileCameraFlip(wxCommandEvent& event)
{
    wxCriticalSectionLocker lock(m_CamLock);
    if (!m_pCamThread)
        return;
    if (event.GetId() == kCamCmdFlipLR)
        m_pCamThread->SetFlipLR(!m_pCamThread->m_bFlipLR);
    else if (event.GetId() == kCamCmdFlipTB)
        m_pCamThread->SetFlipTB(!m_pCamThread->m_bFlipTB);
}

void CVYFrame::OnFileCameraSquare(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(m_CamLock);
    // Only the flag changes here; OnCamera reads it with the next frame and then fetches and draws
    // the overlays.
    if (m_pCamThread)
        m_pCamThread->m_bSquare = !m_pCamThread->m_bSquare;
}

void CVYFrame::OnFileCameraFace(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(m_CamLock);
    if (m_pCamThread)
        m_pCamThread->m_bFace = !m_pCamThread->m_bFace;
}

void CVYFrame::OnUpdateFileCameraOnoff(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.SetText(m_pVYApp->m_Text[IsCamThreadAlive() ? kCamTextStop : kCamTextStart]);
}

// Without a thread the item is disabled and keeps its text and check mark. Ids that have no case
// of their own are only enabled or disabled.
void CVYFrame::OnUpdateFileCamera(wxUpdateUIEvent& event)
{
    wxCriticalSectionLocker lock(m_CamLock);
    const CCamThread* thread = m_pCamThread;
    event.Enable(thread != nullptr);
    if (!thread)
        return;
    switch (event.GetId()) {
    case EVYCmd::FileCameraRecord:
        event.SetText(m_pVYApp->m_Text[thread->m_nRecCount >= 0 ? kCamTextStopRecording : kCamTextStartRecording]);
        break;
    case kCamCmdFlipLR:
        event.Check(thread->m_bFlipLR);
        break;
    case kCamCmdFlipTB:
        event.Check(thread->m_bFlipTB);
        break;
    case kCamCmdSquare:
        event.SetText(m_pVYApp->m_Text[thread->m_bSquare ? kCamTextDisableSquare : kCamTextEnableSquare]);
        break;
    case kCamCmdFace:
        event.SetText(m_pVYApp->m_Text[thread->m_bFace ? kCamTextDisableFace : kCamTextEnableFace]);
        break;
    default:
        break;
    }
}
