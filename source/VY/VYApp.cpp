/*
 * Manages what the VY windows share: the window list, the frame selection, the capture-device
 * flags and the devices of the acquisition record. OnInit must run before the serial port is used,
 * and OnExit releases the port and the controller. A selection runs from RequestFrameSelection,
 * which sets its rules, through SelectFrame for each clicked window, to EndFrameSelection, which
 * clears them. The device flags are guarded by a lock of their own; the other state is used
 * without one.
 */
#include "VY/VYApp.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/strconv.h>

#include "FrameRegistry.h"
#include "ShellDialogs.h"
#include "VY/CamThread.h"
#include "VY/VYFrame.h"
#include "VY/VYTextIds.h"
#include "XAApp.h"

EVYPick CheckVYPick(bool selectAny, bool sameSize, const QOR::CSize2D<int>& size, bool firstPick,
                    QOR::CSize2D<int>* reference)
{
    if (selectAny)
        return EVYPick::Accept;
    // Tested before the size rule, so an empty window can never become the reference. With 640 x
    // 480 picked first, a 320 x 240 window then gives OtherSize.
    if (size == QOR::CSize2D<int>(0, 0))
        return EVYPick::NoData;
    if (sameSize) {
        // Until a window is picked, every tested window sets the reference anew.
        if (firstPick)
            *reference = size;
        else if (size != *reference)
            return EVYPick::OtherSize;
    }
    return EVYPick::Accept;
}

std::vector<std::string> PlatformCaptureDevices()
{
    std::vector<std::string> names;
    CCamThread::EnumerateCaptureDevices(&names);
    return names;
}

int ListCaptureDevices(const std::vector<std::string>& devices, std::vector<bool>* holdSet,
                       std::vector<wxString>* names, const wxString& beingUsed)
{
    names->clear();
    for (const std::string& device : devices)
        names->push_back(wxString::FromUTF8(device.c_str()));
    // Flags are matched to devices by position only, so marks are added just when the count is
    // unchanged. The first listing finds an empty set, marks nothing and creates the flags.
    if (holdSet->size() == names->size()) {
        for (size_t i = 0; i < names->size(); ++i)
            if (!(*holdSet)[i])
                (*names)[i] += beingUsed;
    } else {
        // Resizing keeps the flags of the remaining positions: a held single device followed by a
        // new one gives false, true.
        holdSet->resize(names->size(), true);
    }
    return static_cast<int>(names->size());
}

CVYApp::~CVYApp()
{
    delete m_AcqInfo.pComPort;
    delete m_AcqInfo.pAotf;
}

void CVYApp::OnInit()
{
    // The old devices are freed before the record is replaced, since the assignment overwrites
    // both pointers and would leak them on a second call.
    delete m_AcqInfo.pComPort;
    delete m_AcqInfo.pAotf;
    m_AcqInfo = SAcqInfo();
    m_AcqInfo.pComPort = new CComPort;
    m_BKColor = wxColour(0, 0, 0, 255);
    m_Select.Reset();
    m_bSelectAny = m_bSameSize = false;
    m_szSelect = QOR::CSize2D<int>(0, 0);
}

void CVYApp::OnExit()
{
    ShutdownCamBackends();
    delete m_AcqInfo.pAotf;
    // Cleared after deletion because the destructor deletes both pointers again; deleting null
    // does nothing.
    m_AcqInfo.pAotf = nullptr;
    delete m_AcqInfo.pComPort;
    m_AcqInfo.pComPort = nullptr;
}

CVYFrame* CVYApp::CreateFrame(const wxString& title, int width, int height, int depth)
{
    CVYFrame* frame = CreateOrReport([&] { return new CVYFrame(title, width, height, depth); });
    // Only a window that was built enters the list. Appending keeps the newest last, which
    // RaiseLatestFrame relies on.
    if (frame)
        m_lpFrame.push_back(frame);
    return frame;
}

CVYFrame* CVYApp::GetFramePtr(int index) const
{
    return FrameAt(m_lpFrame, index);
}

void CVYApp::RemoveFrameFromList(CVYFrame* frame)
{
    // A frame that is not in the list is tolerated, and the check below still runs.
    const auto it = std::find(m_lpFrame.begin(), m_lpFrame.end(), frame);
    if (it != m_lpFrame.end())
        m_lpFrame.erase(it);
    // Must follow the erase, so that the closing window no longer counts when the suite is asked
    // whether any frame is left.
    CXAApp& app = wxGetApp();
    if (app.IsFrameListEmpty())
        app.DeleteLogWindow();
}

void CVYApp::SendMessageToAll(int id)
{
    PostToAll(m_lpFrame, id);
}

void CVYApp::RaiseLatestFrame()
{
    if (!m_lpFrame.empty())
        m_lpFrame.back()->Raise();
}

void CVYApp::SetBKColor(const wxColour& colour)
{
    if (colour == m_BKColor)
        return;
    // Stored before the refresh, so the repaints find the new colour.
    m_BKColor = colour;
    for (CVYFrame* frame : m_lpFrame)
        frame->Refresh(true);
}

bool CVYApp::RequestFrameSelection(const wxString* prompts, int n, bool selectAny, bool sameSize, int commandId,
                                   CVYFrame* requester)
{
    // The rules are taken only when a new selection starts. A request made while one is pending or
    // complete, such as the second pass of a command, must not change the rules its windows are
    // picked under.
    if (n >= 0 && !m_Select.IsPending() && !m_Select.IsComplete()) {
        m_bSelectAny = selectAny;
        m_bSameSize = sameSize;
    }
    return m_Select.Request(prompts, n, commandId, requester);
}

void CVYApp::SelectFrame(CVYFrame* frame)
{
    const wxString& caption = m_Text[kVYTextImageSelection];
    // The callback returns true to refuse the clicked window, after telling the user why, and
    // false to accept it. The pick counts as the first while no window has been selected, which
    // lets it set the reference size.
    m_Select.Select(frame, caption, [&](CVYFrame* picked) {
        switch (CheckVYPick(m_bSelectAny, m_bSameSize, picked->GetImageSize(), m_Select.m_vpSelected.empty(),
                            &m_szSelect)) {
        case EVYPick::Accept:
            return false;
        case EVYPick::NoData:
            ShellMessageBox(m_Text[kVYTextNoImageData], caption, wxOK | wxICON_ERROR, nullptr);
            return true;
        case EVYPick::OtherSize:
            ShellMessageBox(wxGetTranslation("Invalid selection. Image size different.\n\nSelect images with "
                                             "identical size.\n\nOr press <ESC> to cancel the selection process."),
                            caption, wxOK | wxICON_ERROR, nullptr);
            return true;
        }
        return true;
    });
}

void CVYApp::EndFrameSelection()
{
    m_Select.End();
    m_bSelectAny = m_bSameSize = false;
    m_szSelect = QOR::CSize2D<int>(0, 0);
}

int CVYApp::EnumerateCaptureDevices(std::vector<wxString>* names)
{
    // Devices are enumerated before the lock is taken, so a camera thread releasing its device
    // does not wait for the enumeration.
    const std::vector<std::string> devices = PlatformCaptureDevices();
    std::lock_guard<std::mutex> lock(m_CamLock);
    return ListCaptureDevices(devices, &m_vbCamFree, names, wxGetTranslation(" (being used)"));
}

bool CVYApp::IsCameraReady(int index) const
{
    std::lock_guard<std::mutex> lock(m_CamLock);
    // An index outside the last listing counts as not ready, so before the first listing no camera
    // is ready.
    return index >= 0 && index < static_cast<int>(m_vbCamFree.size()) && m_vbCamFree[static_cast<size_t>(index)];
}

void CVYApp::HoldCamera(int index)
{
    std::lock_guard<std::mutex> lock(m_CamLock);
    // Indexes outside the flags are ignored, as the set may have shrunk since the camera was
    // listed.
    if (index >= 0 && index < static_cast<int>(m_vbCamFree.size()))
        m_vbCamFree[static_cast<size_t>(index)] = false;
}

void CVYApp::UnholdCamera(int index)
{
    std::lock_guard<std::mutex> lock(m_CamLock);
    if (index >= 0 && index < static_cast<int>(m_vbCamFree.size()))
        m_vbCamFree[static_cast<size_t>(index)] = true;
}

wxString CVYApp::GetLastUsedCOM() const
{
    return wxString::Format("%d", m_AcqInfo.nLastCOM);
}

void CVYApp::SetLanguage(const QOR::ELanguage&)
{
    // The shared texts change first, so that whatever the windows read from the table while
    // rebuilding is already in the new language.
    TranslateVYTexts(m_Text);
    // Each window's menu bar before its toolbar, window by window in list order.
    for (int i = 0; i < GetFrameCount(); ++i) {
        CVYFrame* frame = GetFramePtr(i);
        frame->SetupMenu();
        frame->SetupToolBar();
        frame->OnLanguageChanged();
    }
}
