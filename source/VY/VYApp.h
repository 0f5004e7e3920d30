#pragma once
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "Foundation/Records.h"
#include "FrameSelection.h"
#include "Geom2D/Pt2D.h"
#include "Image/Img2D.h"
#include "Segment/Camera.h"
#include "VY/VYAcquisition.h"
#include "VY/VYTexts.h"

class CVYFrame;

// The VY application: a part of the suite object, which holds exactly one. It keeps the registry
// of open VY windows (oldest first, not owned), the frame selection of VY commands, the
// background colour of every VY canvas, the capture-device hold set, the shared records of the
// acquisition and instrument commands and the VY text table. All members are public: windows,
// dialogs and the camera thread read and write them directly.
class CVYApp {
public:
    // Calibrated models of the first and second camera: filled by the calibration commands,
    // read by the stereo, depth and back-projection commands. A model whose last camera-matrix
    // element is 0 counts as not calibrated; both start all zero and keep their values until
    // the program ends.
    QOR::SCameraInfo m_CamInfo1;
    QOR::SCameraInfo m_CamInfo2;
    // The acquisition record with the serial port and the tunable-filter controller.
    SAcqInfo m_AcqInfo;
    wxColour m_BKColor;
    std::list<CVYFrame*> m_lpFrame;

    // Frame selection; the reference size of the same-size rule is set before it is compared.
    CFrameSelection<CVYFrame> m_Select;
    bool m_bSelectAny = false;
    bool m_bSameSize = false;
    QOR::CSize2D<int> m_szSelect;

    // One bit per capture device of the last listing: true free, false held by a camera thread.
    // A camera thread releases its device from its own thread, so every access takes m_CamLock.
    std::vector<bool> m_vbCamFree;
    // The folder of the trained face models; it starts at the folder of Debian's libdlib-data.
    wxString m_strFaceDir = "/usr/share/dlib";

    // Text k of the VY text table; empty until the first language switch.
    wxString m_Text[kVYTextCount];

    CVYApp() = default;
    ~CVYApp();
    CVYApp(const CVYApp&) = delete;
    CVYApp& operator=(const CVYApp&) = delete;

    void OnInit();
    void OnExit();

    // Opens a VY window; a window that cannot be built is reported as "Insufficient memory." in
    // the log window, which is shown, and null is returned.
    CVYFrame* CreateFrame(const wxString& title, int width, int height, int depth);
    CVYFrame* GetFramePtr(int index) const;
    int GetFrameCount() const { return static_cast<int>(m_lpFrame.size()); }
    void RemoveFrameFromList(CVYFrame* frame);
    void SendMessageToAll(int id);
    void RaiseLatestFrame();
    // Stores a new colour and refreshes every window; the current colour changes nothing.
    void SetBKColor(const wxColour& colour);

    // Frame selection of two-pass commands. accept-any takes every window without a data test.
    bool RequestFrameSelection(const wxString* prompts, int n, bool selectAny, bool sameSize, int commandId,
                               CVYFrame* requester);
    void SelectFrame(CVYFrame* frame);
    void GetSelectedFrames(std::vector<CVYFrame*>* out) const { m_Select.GetSelected(out); }
    void EndFrameSelection();
    bool IsFrameSelected(const CVYFrame* frame) const { return m_Select.IsSelected(frame); }
    bool IsSelecting() const { return m_Select.IsPending(); }

    // Lists the capture devices; a device held by a camera thread is marked " (being used)"
    // when the list has as many devices as the previous one.
    int EnumerateCaptureDevices(std::vector<wxString>* names);
    bool IsCameraReady(int index) const;
    void HoldCamera(int index);
    void UnholdCamera(int index);
    wxString GetLastUsedCOM() const;

    // Re-translates the text table, then rebuilds the menus and toolbar of every window in order.
    void SetLanguage(const QOR::ELanguage& language);

private:
    mutable std::mutex m_CamLock;
};

// The data test of a VY frame selection for one clicked window: any window with accept-any;
// otherwise a window with image data, and with the same-size rule one of the size of the first
// pick (while nothing is picked, every tested window sets the reference size).
enum class EVYPick { Accept, NoData, OtherSize };
EVYPick CheckVYPick(bool selectAny, bool sameSize, const QOR::CSize2D<int>& size, bool firstPick,
                    QOR::CSize2D<int>* reference);

// The names (UTF-8) of the capture devices of every back-end, in the order the camera threads
// number them.
std::vector<std::string> PlatformCaptureDevices();

// The listing step of EnumerateCaptureDevices on a given device list: fills names, marks held
// devices when the hold set matches the list, otherwise resizes the hold set (new bits free).
int ListCaptureDevices(const std::vector<std::string>& devices, std::vector<bool>* holdSet,
                       std::vector<wxString>* names, const wxString& beingUsed);
