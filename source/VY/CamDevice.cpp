/*
 * Gathers the cameras of six SDK kinds and the V4L2 devices into one list, and turns an index in
 * that list back into a kind and an index within it. Adapters give the differing camera classes
 * the common ICamBackend and ICamVideo interfaces, and a mutex-guarded registry holds the
 * functions that list and create them. EnumerateCamDevices appends kinds 1 to 6 in order and V4L2
 * last. CamDeviceKind and CamHeldEntries rely on that order and on the counts of the same
 * enumeration, so counts from an earlier one can point an index at another camera.
 */
#include "VY/CamDevice.h"

#include <mutex>

#include "camera/AVTGigE.h"
#include "camera/FlyCap.h"
#include "camera/IMAQ.h"
#include "camera/Imperx.h"
#include "camera/Kinect.h"
#include "camera/Sonix.h"
#include "video/VideoCap.h"

namespace {

// The V4L2 capture object behind the camera thread's hand-over record.
class CCamV4l2 : public ICamVideo {
public:
    bool Start(int indexInKind) override { return m_Cap.Start(indexInKind); }
    void Stop() override { m_Cap.Stop(); }
    void SetTarget(QOR::SDispPicture* target) override { m_Cap.SetTarget(target); }
    // These are the capture object's own atomics, not copies, so the references hold only as long
    // as this object lives.
    std::atomic<bool>& Request() override { return m_Cap.m_bRequest; }
    std::atomic<bool>& Error() override { return m_Cap.m_bError; }

private:
    CVideoCap m_Cap;
};

// A polled SDK camera as the camera thread sees it. Cameras that expose exposure and frame
// rate (GigE, FlyCapture, IMAQ) pass them on, the others (Kinect streams) run at the thread's
// defaults; a frame wait that can watch the stop flag (GigE) gives up when the thread is told
// to stop.
template <class TCam, bool kControls>
class CCamPolledBackend : public ICamBackend {
public:
    bool Start(int indexInKind) override { return m_Cam.Start(indexInKind); }
    int GetExpoTime() override
    {
        // The branch not taken is discarded at compile time, so a TCam without these calls still
        // builds when kControls is false.
        if constexpr (kControls)
            return m_Cam.GetExpoTime();
        return 0;
    }
    float GetFrameRate() override
    {
        if constexpr (kControls)
            return m_Cam.GetFrameRate();
        return 0.0f;
    }
    int SetExpoTime(int us) override
    {
        if constexpr (kControls)
            return m_Cam.SetExpoTime(us);
        (void)us;
        return 0;
    }
    bool GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame, const std::atomic<bool>& stop) override
    {
        // Chosen at compile time by whether TCam has a GetImage that takes the stop flag. With the
        // other form, a stop request has no effect on a wait already under way.
        if constexpr (requires { m_Cam.GetImage(picture, frame, &stop); })
            return m_Cam.GetImage(picture, frame, &stop);
        else
            return m_Cam.GetImage(picture, frame);
    }
    void Stop() override { m_Cam.Stop(); }

private:
    TCam m_Cam;
};

// How long a callback-driven SDK may take to deliver one frame before the thread gives up.
constexpr int kCamHandOverTimeoutMs = 5000;

// A Camera Link channel or an ultrasound probe: frames come through the hand-over record; these
// devices offer no exposure or frame-rate control (the thread runs them at its defaults).
template <class TCam>
class CCamHandOverBackend : public ICamBackend {
public:
    bool Start(int indexInKind) override { return m_Cam.Start(indexInKind); }
    int GetExpoTime() override { return 0; }
    float GetFrameRate() override { return 0.0f; }
    int SetExpoTime(int /*us*/) override { return 0; }
    bool GetImage(QOR::SDispPicture* /*picture*/, QOR::CFltImg* frame, const std::atomic<bool>& stop) override
    {
        // The picture is left unused; the wait is given the stop flag and the time limit.
        return m_Cam.m_HandOver.Wait(frame, stop, kCamHandOverTimeoutMs);
    }
    void Stop() override { m_Cam.Stop(); }

private:
    TCam m_Cam;
};

// Wraps TCam's static functions and a factory for TBackend in one record. The entries are
// positional, so their order must match the members of SCamBackendKind. Each create call makes a
// new object that the caller owns.
template <class TCam, class TBackend>
SCamBackendKind SdkCamBackend()
{
    return {[] { TCam::Initialize(); }, [](std::vector<std::string>* names) { return TCam::EnumerateCameras(names); },
            [] { return std::unique_ptr<ICamBackend>(new TBackend); }, [] { TCam::UnInitialize(); }};
}

SCamVideoKind DefaultCamVideo()
{
    return {[](std::vector<std::string>* names) { return CVideoCap::EnumerateCameras(names); },
            [] { return std::unique_ptr<ICamVideo>(new CCamV4l2); }};
}

std::mutex& CamRegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Indexed directly by kind; slot 0 stays empty because kind 0 stands for V4L2. The table is built
// on the first call, which its callers make with the registry mutex held, so BuiltInCamBackend
// must not lock that mutex itself.
SCamBackendKind* CamBackendSlots()
{
    // The SDK back-ends built for this platform; each lists nothing until its SDK is installed.
    static SCamBackendKind slots[7] = {{},
                                       BuiltInCamBackend(1),
                                       BuiltInCamBackend(2),
                                       BuiltInCamBackend(3),
                                       BuiltInCamBackend(4),
                                       BuiltInCamBackend(5),
                                       BuiltInCamBackend(6)};
    return slots;
}

SCamVideoKind& CamVideoSlot()
{
    static SCamVideoKind video = DefaultCamVideo();
    return video;
}

}  // namespace

SCamBackendKind BuiltInCamBackend(int kind)
{
    switch (kind) {
    case 1:
        return SdkCamBackend<CAVTGigE, CCamPolledBackend<CAVTGigE, true>>();
    case 2:
        return SdkCamBackend<CFlyCap, CCamPolledBackend<CFlyCap, true>>();
    case 3:
        return SdkCamBackend<CIMAQ, CCamPolledBackend<CIMAQ, true>>();
    case 4:
        return SdkCamBackend<CImperx, CCamHandOverBackend<CImperx>>();
    case 5:
        return SdkCamBackend<CKinect, CCamPolledBackend<CKinect, false>>();
    case 6:
        return SdkCamBackend<CSonix, CCamHandOverBackend<CSonix>>();
    default:
        return {};
    }
}

// Replaces the built-in entry of the kind; a record without a create function makes CamBackend
// report the kind as absent. Kinds outside 1 to 6 are ignored.
void RegisterCamBackend(int kind, const SCamBackendKind& backend)
{
    if (kind < 1 || kind > 6)
        return;
    std::lock_guard<std::mutex> lock(CamRegistryMutex());
    CamBackendSlots()[kind] = backend;
}

// Returns the slot itself, not a copy, so a later RegisterCamBackend for the kind shows through
// the pointer. The lock covers the lookup only, which lets callers run the slot's functions
// without holding it.
const SCamBackendKind* CamBackend(int kind)
{
    if (kind < 1 || kind > 6)
        return nullptr;
    std::lock_guard<std::mutex> lock(CamRegistryMutex());
    const SCamBackendKind* slot = &CamBackendSlots()[kind];
    return slot->create ? slot : nullptr;
}

SCamVideoKind SetCamVideo(const SCamVideoKind& video)
{
    std::lock_guard<std::mutex> lock(CamRegistryMutex());
    SCamVideoKind old = CamVideoSlot();
    // A record lacking either function restores the V4L2 default, so CamVideo's callers can use
    // both without testing them.
    CamVideoSlot() = video.enumerate && video.create ? video : DefaultCamVideo();
    return old;
}

SCamVideoKind CamVideo()
{
    std::lock_guard<std::mutex> lock(CamRegistryMutex());
    return CamVideoSlot();
}

int EnumerateCamDevices(std::vector<std::string>* names, SCamCounts* counts)
{
    names->clear();
    *counts = SCamCounts();
    // Initialising comes in a loop of its own, ahead of all listing. It runs at every enumeration,
    // so an initialize function can be called several times before ShutdownCamBackends.
    for (int kind = 1; kind <= 6; ++kind)
        if (const SCamBackendKind* backend = CamBackend(kind); backend && backend->initialize)
            backend->initialize();
    for (int kind = 1; kind <= 6; ++kind) {
        const SCamBackendKind* backend = CamBackend(kind);
        if (!backend || !backend->enumerate)
            continue;
        const size_t before = names->size();
        backend->enumerate(names);
        // The entries appended count, whatever the back-end returned.
        counts->n[kind] = int(names->size() - before);
    }
    // V4L2 devices go last and get no count: whatever lies beyond the six counted kinds is theirs.
    const SCamVideoKind video = CamVideo();
    video.enumerate(names);
    return int(names->size());
}

// With two cameras of kind 1 and four of kind 5, index 3 gives kind 5, index 1, and index 7 gives
// kind 0, index 1. An index past the end of the list also comes out as kind 0, since the V4L2
// count is not known here.
void CamDeviceKind(int index, const SCamCounts& counts, int* kind, int* indexInKind)
{
    int before = 0;
    for (int k = 1; k <= 6; ++k) {
        if (index >= before && index < before + counts.n[k]) {
            *kind = k;
            *indexInKind = index - before;
            return;
        }
        before += counts.n[k];
    }
    *kind = 0;
    *indexInKind = index - before;
}

// Entries of kind 5 come in groups of four that are held together; any other entry is held alone.
// With two entries before kind 5, index 7 is its entry 5, so the group starts at 2 + 4 * (5 / 4) =
// 6 and the result is 6, 7, 8, 9.
std::vector<int> CamHeldEntries(int index, const SCamCounts& counts)
{
    int kind = 0, inKind = 0;
    CamDeviceKind(index, counts, &kind, &inKind);
    if (kind != 5)
        return {index};
    int before = 0;
    for (int k = 1; k < 5; ++k)
        before += counts.n[k];
    std::vector<int> held;
    for (int j = 0; j < 4; ++j)
        held.push_back(before + 4 * (inKind / 4) + j);
    return held;
}

void ShutdownCamBackends()
{
    for (int kind = 1; kind <= 6; ++kind)
        if (const SCamBackendKind* backend = CamBackend(kind); backend && backend->uninitialize)
            backend->uninitialize();
}

// One record shared by the whole program and not guarded by the registry mutex.
// EnumerateCamDevices fills only the counts it is handed, so this one changes when a caller passes
// it there or assigns to it.
SCamCounts& LastCamCounts()
{
    static SCamCounts counts;
    return counts;
}
