#include "VY/CamThread.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "VY/VYApp.h"

wxDEFINE_EVENT(ID_CAMERA_EVENT, wxCommandEvent);

namespace {

// The frame rate, exposure and device rate of devices that report none.
constexpr int kCamDefaultExpo = 10000;
constexpr float kCamDefaultFPS = 60.0f;
constexpr int kCamSlice = 10;  // ms: a stop is answered within one slice
constexpr int kCamRetryMs = 10;  // ms between passes after a GigE camera gave no frame

}  // namespace

CCamThread::CCamThread(CVYApp* app, wxCriticalSection* lock, CCamThread** slot, wxEvtHandler* sink,
                       std::atomic<bool>* stop, std::atomic<bool>* pause, int device)
    : wxThread(wxTHREAD_DETACHED), m_nDevice(device), m_pApp(app), m_pLock(lock), m_pSlot(slot), m_pSink(sink),
      m_pStop(stop), m_pPause(pause), m_tMeasure(std::chrono::steady_clock::now()), m_FaceDemo(FaceDemoFolder())
{
    const SCamCounts& counts = LastCamCounts();
    CamDeviceKind(device, counts, &m_nKind, &m_nIndexInKind);
    if (m_nKind == 0) {
        m_pVideo = CamVideo().create();
    } else if (const SCamBackendKind* backend = CamBackend(m_nKind)) {
        m_pBackend = backend->create();
    }
    m_vHeld = CamHeldEntries(device, counts);
    if (m_pApp)
        for (int entry : m_vHeld)
            m_pApp->HoldCamera(entry);
}

CCamThread::~CCamThread()
{
    // A thread that never ran still gives its device back.
    StopDevice();
    if (!m_bReleased && m_pApp)
        for (int entry : m_vHeld)
            m_pApp->UnholdCamera(entry);
}

int CCamThread::EnumerateCaptureDevices(std::vector<std::string>* names)
{
    return EnumerateCamDevices(names, &LastCamCounts());
}

void CCamThread::SetExpoTime(int us)
{
    int done = us;
    if (m_nKind >= 1 && m_nKind <= 3) {
        std::lock_guard<std::mutex> device(m_DeviceMutex);
        done = m_pBackend && m_bDeviceStarted ? m_pBackend->SetExpoTime(us) : 0;
    }
    if (done > 0)
        m_nExpoTime = done;
}

void CCamThread::SetDesiredFPS(float fps)
{
    if (!(fps > 0 && fps <= m_fDeviceFPS))
        return;
    m_fDesiredFPS = fps;
    m_nInterval = int(1000.0f / fps + 0.5f);
}

void CCamThread::SetRecName(const wxString& name)
{
    m_strRecName = name;
    m_nRecCount = name.empty() ? -1 : 0;
}

void CCamThread::CopyImage(QOR::CFltImg* dst)
{
    if (!dst->IsEmpty()) {
        m_Frame.SetDisplayMode(dst->GetDisplayMode());
        const int table = dst->GetColorTable();
        if (table == QOR::CFltImg::kCustomTable) {
            if (!dst->CustomTable().empty())
                m_Frame.SetColorTable(dst->CustomTable().data());
        } else {
            m_Frame.SetColorTable(table);
        }
        float low = 0, high = 0;
        if (dst->GetDisplayMode() == QOR::CFltImg::FixedLimits && dst->GetDisplayLimit(&low, &high))
            m_Frame.SetDisplayLimit(low, high);
    }
    m_Frame.Swap(*dst);
}

void CCamThread::CopySquareData(std::vector<QOR::CPt2D<double>>* points, std::vector<QOR::CLine2D<int>>* lines)
{
    points->swap(m_vGridPoints);
    lines->swap(m_vGridLines);
}

void CCamThread::CopyDSMData(double* values, QOR::CLine2D<double>* sides, std::vector<float>* histories,
                             std::vector<QOR::CPt2D<double>>* points)
{
    for (int i = 0; i < 4; ++i) {
        values[i] = m_DSM.strain[i];
        sides[i] = m_DSM.sides[i];
        histories[i] = m_DSM.history[i];
    }
    points->swap(m_vEdgePoints);
}

void CCamThread::CopyFaceData(std::vector<QOR::CRect<int>>* faces)
{
    faces->swap(m_FaceDemo.m_vFaces);
}

wxThread::ExitCode CCamThread::Entry()
{
    const wxCommandEvent event(ID_CAMERA_EVENT, 0);
    if (!StartDevice())
        return nullptr;
    while (!*m_pStop) {
        if (*m_pPause || m_bImageReady) {
            Wait();
            continue;
        }
        const int got = GetImageFromDevice();
        if (got == 0)
            break;
        if (got == 1) {
            // A GigE camera that gave no frame is asked again after a pause, not at once.
            SleepSliced(kCamRetryMs);
            continue;
        }
        ++m_nFrames;
        TimeStamp();
        DetectBlock();
        DSM();
        if (!KWENFacesDemo())
            break;
        Record();
        Subtract();
        {
            wxCriticalSectionLocker lock(*m_pLock);
            m_bImageReady = true;
        }
        wxQueueEvent(m_pSink, event.Clone());
    }
    return nullptr;
}

void CCamThread::OnExit()
{
    StopDevice();
    if (m_pApp)
        for (int entry : m_vHeld)
            m_pApp->UnholdCamera(entry);
    m_bReleased = true;
    wxCriticalSectionLocker lock(*m_pLock);
    *m_pSlot = nullptr;
}

bool CCamThread::StartDevice()
{
    int expo = kCamDefaultExpo;
    float rate = kCamDefaultFPS;
    {
        std::lock_guard<std::mutex> device(m_DeviceMutex);
        if (m_nKind == 0) {
            if (!m_pVideo || !m_pVideo->Start(m_nIndexInKind))
                return false;
        } else {
            if (!m_pBackend || !m_pBackend->Start(m_nIndexInKind))
                return false;
            if (m_nKind <= 3) {
                expo = m_pBackend->GetExpoTime();
                rate = m_pBackend->GetFrameRate();
            }
        }
        m_bDeviceStarted = true;
    }
    if (!(rate > 0))
        rate = 15;
    wxCriticalSectionLocker lock(*m_pLock);
    m_nExpoTime = expo;
    m_fDeviceFPS = m_fDesiredFPS = rate;
    return true;
}

void CCamThread::StopDevice()
{
    std::lock_guard<std::mutex> device(m_DeviceMutex);
    if (!m_bDeviceStarted)
        return;
    m_bDeviceStarted = false;
    if (m_pVideo)
        m_pVideo->Stop();
    if (m_pBackend)
        m_pBackend->Stop();
}

int CCamThread::GetImageFromDevice()
{
    m_tGrab = std::chrono::steady_clock::now();
    const int table = m_Frame.IsEmpty() ? QOR::CFltImg::kTrueColor : m_Frame.GetColorTable();
    if (m_nKind == 0) {
        m_pVideo->SetTarget(&m_Picture);
        m_pVideo->Request() = true;
        // The device converts the next frame into the picture and clears the request.
        while (m_pVideo->Request()) {
            if (m_pVideo->Error() || *m_pStop) {
                m_pVideo->SetTarget(nullptr);
                StopDevice();
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_Frame.SetwxImage(m_Picture, true);
    } else {
        bool got = false;
        {
            std::lock_guard<std::mutex> device(m_DeviceMutex);
            got = m_pBackend->GetImage(&m_Picture, &m_Frame, *m_pStop);
        }
        if (!got)
            return m_nKind == 1 ? 1 : 0;
    }
    if (table != QOR::CFltImg::kCustomTable)
        m_Frame.SetColorTable(table);
    bool flipLR = false, flipTB = false;
    {
        wxCriticalSectionLocker lock(*m_pLock);
        flipLR = m_bFlipLR;
        flipTB = m_bFlipTB;
    }
    if (flipLR)
        m_Frame.Flip(true);
    if (flipTB)
        m_Frame.Flip(false);
    return 2;
}

void CCamThread::TimeStamp()
{
    if (m_Frame.IsEmpty())
        return;
    const auto now = std::chrono::steady_clock::now();
    const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_tMeasure).count();
    ++m_nFramesSinceMeasure;
    if (elapsed < 1000)
        return;
    m_tMeasure = now;
    {
        wxCriticalSectionLocker lock(*m_pLock);
        m_fFPS = float(m_nFramesSinceMeasure) * 1000.0f / float(elapsed);
        const float d = 1000.0f / m_fDesiredFPS - 1000.0f / m_fFPS;
        const int step = int(d > 0 ? d + 0.5f : d - 0.5f);
        m_nInterval = std::max(10, m_nInterval + step);
    }
    m_nFramesSinceMeasure = 0;
}

void CCamThread::DetectBlock()
{
    if (m_Frame.IsEmpty() || !m_bSquare)
        return;
    CamDetectGrid(m_Frame.Data(), m_Frame.Width(), m_Frame.Height(), &m_vGridWork, &m_vGridPoints, &m_vGridLines);
}

void CCamThread::DSM()
{
    // The edge points are found aside and handed over under the lock, which CopyDSMData holds
    // while it takes them.
    std::vector<QOR::CPt2D<double>> edges;
    QOR::CLine2D<double> sides[4];
    double lengths[4];
    const bool measured = !m_Frame.IsEmpty() && m_bDSM &&
                          DSMFrame(m_Frame.Data(), m_Frame.Width(), m_Frame.Height(), &edges, sides, lengths);
    // The reference is taken on the GUI thread under the same lock.
    wxCriticalSectionLocker lock(*m_pLock);
    m_vEdgePoints.swap(edges);
    if (!measured)
        return;
    for (int i = 0; i < 4; ++i)
        m_DSM.sides[i] = sides[i];
    m_DSM.DSM_TimeAve(lengths);
}

bool CCamThread::KWENFacesDemo()
{
    if (!m_bFace) {
        // No faces of an earlier frame reach the window when the demo is switched on again.
        m_FaceDemo.m_vFaces.clear();
        return true;
    }
    if (m_Frame.IsEmpty())
        return true;
    float fps = 0;
    {
        wxCriticalSectionLocker lock(*m_pLock);
        fps = m_fDesiredFPS;
    }
    // The faces are found on the demo's own thread; a stop is answered while it works.
    return m_FaceDemo.KWENFacesDemo(&m_Frame, true, fps, m_nFrames, *m_pStop);
}

void CCamThread::Record()
{
    wxString name;
    int count = 0;
    {
        wxCriticalSectionLocker lock(*m_pLock);
        if (m_nRecCount < 0)
            return;
        count = ++m_nRecCount;
        name = m_strRecName;
    }
    wxFileName path(name);
    path.SetName(path.GetName() + wxString::Format("_%d", count));
    // A failed save is reported by the writer; the numbering goes on.
    m_Frame.Save(path.GetFullPath().ToStdWstring().c_str());
}

void CCamThread::Subtract()
{
    {
        wxCriticalSectionLocker lock(*m_pLock);
        if (!m_bSubtracting) {
            if (!m_Background.IsEmpty())
                m_Background.Free();
            return;
        }
        // The first frame, and a frame of another size, become the background and are shown as
        // they are.
        if (m_Background.IsEmpty() || m_Background.Width() != m_Frame.Width() ||
            m_Background.Height() != m_Frame.Height()) {
            m_Background = m_Frame.Plane();
            return;
        }
    }
    // The window only reads the background, so the difference needs no lock.
    float* frame = m_Frame.Data();
    const float* background = m_Background.Data();
    const size_t n = size_t(m_Frame.Width()) * size_t(m_Frame.Height());
    for (size_t i = 0; i < n; ++i)
        frame[i] = std::fabs(frame[i] - background[i]);
    m_Frame.FloatDataChanged();
}

void CCamThread::SleepSliced(int ms)
{
    while (ms > 0 && !*m_pStop) {
        const int slice = std::min(ms, kCamSlice);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        ms -= slice;
    }
}

void CCamThread::Wait()
{
    int interval = 0;
    {
        wxCriticalSectionLocker lock(*m_pLock);
        interval = m_nInterval;
    }
    // The interval runs from the last grab, so the time the frame took to arrive and be
    // processed counts; the flags are still checked at least every millisecond.
    const long long sinceGrab =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_tGrab).count();
    const int remaining = int(std::max<long long>(1, interval - sinceGrab));
    // The lag is taken when the wait starts; one set meanwhile delays the next wait.
    int lag = m_nTimeLag.exchange(0);
    if (lag + remaining <= 100) {
        SleepSliced(lag + remaining);
        return;
    }
    int slept = 0;
    while ((slept < remaining || lag > 0) && !*m_pStop) {
        lag = std::max(0, lag - kCamSlice);
        std::this_thread::sleep_for(std::chrono::milliseconds(kCamSlice));
        slept += kCamSlice;
    }
}
