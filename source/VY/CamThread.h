#pragma once
// The camera thread of a VY window: opens one capture device, grabs frames, runs the per-frame
// steps (frame-rate regulation, grid detection, strain measurement, the face demo, recording,
// background subtraction) and hands each frame to the window through the window's camera lock and a camera
// event. At most one frame is pending: the thread grabs nothing while its frame-pending flag is
// set; the window takes the frame under the lock and clears the flag.
//
// The thread is detached: it ends by itself (stop flag, device failure), clears the window's
// thread slot under the lock in OnExit, and the toolkit deletes it. The window never deletes it.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Pt2D.h"
#include "VY/CamDevice.h"
#include "VY/CamFaceDemo.h"
#include "VY/CamMeasure.h"

class CVYApp;

// Posted to the window after every frame (id 0).
wxDECLARE_EVENT(ID_CAMERA_EVENT, wxCommandEvent);

class CCamThread : public wxThread {
public:
    // Chooses the device's kind from the last enumeration and holds the device in app (which may
    // be null in tests). stop and pause belong to the window.
    CCamThread(CVYApp* app, wxCriticalSection* lock, CCamThread** slot, wxEvtHandler* sink, std::atomic<bool>* stop,
               std::atomic<bool>* pause, int device);
    ~CCamThread() override;

    // Lists every capture device in kind order; returns the number.
    static int EnumerateCaptureDevices(std::vector<std::string>* names);

    // Called by the window under its camera lock.
    void SetImageReady(bool ready) { m_bImageReady = ready; }
    void SetSubtracting(bool on) { m_bSubtracting = on; }
    void SetFlipLR(bool on) { m_bFlipLR = on; }
    void SetFlipTB(bool on) { m_bFlipTB = on; }
    // A positive exposure confirmed by the device (kinds 1 to 3) or kept as asked (the others).
    void SetExpoTime(int us);
    // Accepted for 0 < fps <= the device rate: the interval becomes int(1000 / fps + 0.5) ms.
    void SetDesiredFPS(float fps);
    // A pause before the next frame; negative values count as 0.
    void SetTimeLag(int ms) { m_nTimeLag = ms < 0 ? 0 : ms; }
    // Frames are saved as the name's folder and base name + "_k" + its extension, k from 1; an
    // empty name stops recording.
    void SetRecName(const wxString& name);
    // The window's image takes the frame by a swap; the frame first takes the image's display
    // mode, colour table and fixed limits.
    void CopyImage(QOR::CFltImg* dst);
    void CopySquareData(std::vector<QOR::CPt2D<double>>* points, std::vector<QOR::CLine2D<int>>* lines);
    void CopyDSMData(double* values, QOR::CLine2D<double>* sides, std::vector<float>* histories,
                     std::vector<QOR::CPt2D<double>>* points);
    // The face rectangles of the last frame, swapped with the caller's vector.
    void CopyFaceData(std::vector<QOR::CRect<int>>* faces);
    void SetBaseLength() { m_DSM.SetBaseLength(); }
    int FrameInterval() const { return m_nInterval; }

    // Read by the window under the camera lock.
    float m_fFPS = 0;         // measured
    float m_fDesiredFPS = 0;
    float m_fDeviceFPS = 0;   // the device's maximum
    int m_nExpoTime = 0;      // microseconds
    int m_nRecCount = -1;     // frames recorded under the current name; -1 not recording
    wxString m_strRecName;
    QOR::CFltImg m_Background;
    bool m_bSubtracting = false;
    bool m_bFlipLR = false;
    bool m_bFlipTB = false;
    // The measuring switches the window toggles.
    std::atomic<bool> m_bSquare {false};
    std::atomic<bool> m_bDSM {false};
    std::atomic<bool> m_bFace {false};  // the face demo
    int m_nKind = 0;
    int m_nDevice = 0;
    int m_nIndexInKind = 0;
    int m_nFrames = 0;  // grabbed since the start

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    bool StartDevice();
    void StopDevice();
    // 0 end the thread, 1 no frame this time, 2 a new frame.
    int GetImageFromDevice();
    void TimeStamp();
    void DetectBlock();
    void DSM();
    // False when a stop came while the faces were being found.
    bool KWENFacesDemo();
    void Record();
    void Subtract();
    void Wait();
    void SleepSliced(int ms);

    CVYApp* m_pApp;
    wxCriticalSection* m_pLock;
    CCamThread** m_pSlot;
    wxEvtHandler* m_pSink;
    std::atomic<bool>* m_pStop;
    std::atomic<bool>* m_pPause;
    std::vector<int> m_vHeld;  // list entries held in the application

    // One device call at a time: the grab on this thread, the exposure from the window.
    std::mutex m_DeviceMutex;
    std::unique_ptr<ICamBackend> m_pBackend;  // kinds 1 to 6
    std::unique_ptr<ICamVideo> m_pVideo;      // kind 0
    bool m_bDeviceStarted = false;
    bool m_bReleased = false;

    QOR::SDispPicture m_Picture;
    QOR::CFltImg m_Frame;
    std::atomic<bool> m_bImageReady {false};
    std::atomic<int> m_nTimeLag {0};
    int m_nInterval = 50;
    int m_nFramesSinceMeasure = 0;
    std::chrono::steady_clock::time_point m_tMeasure;
    std::chrono::steady_clock::time_point m_tGrab;  // when the last frame was asked for

    std::vector<float> m_vGridWork;
    std::vector<QOR::CPt2D<double>> m_vGridPoints;
    std::vector<QOR::CLine2D<int>> m_vGridLines;
    SDSMRecord m_DSM;
    std::vector<QOR::CPt2D<double>> m_vEdgePoints;
    CCamFaceDemo m_FaceDemo;
};
