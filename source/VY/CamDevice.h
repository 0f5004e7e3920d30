#pragma once
// The camera device layer: the capture devices of every back-end in one list, and the back-end
// contract. Kinds 1 to 6 are the camera SDK back-ends, registered by the code that binds them;
// kind 0 is the system's video capture (V4L2), every entry after theirs. A device is named by
// its position in the list.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"

// One opened SDK camera.
class ICamBackend {
public:
    virtual ~ICamBackend() = default;
    virtual bool Start(int indexInKind) = 0;
    // Microseconds; frames per second (0: unknown).
    virtual int GetExpoTime() = 0;
    virtual float GetFrameRate() = 0;
    // The exposure in effect: the requested value, or 0 when refused.
    virtual int SetExpoTime(int us) = 0;
    // One frame into the device picture or straight into the frame; false when none came.
    // Back-ends that wait on their SDK's callbacks give up when stop is set.
    virtual bool GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame, const std::atomic<bool>& stop) = 0;
    virtual void Stop() = 0;
};

// One SDK back-end kind: binding of its library, its device names, and its camera objects.
struct SCamBackendKind {
    std::function<void()> initialize;
    std::function<int(std::vector<std::string>* names)> enumerate;
    std::function<std::unique_ptr<ICamBackend>()> create;
    std::function<void()> uninitialize;
};
// Registers (or with empty functions removes) the back-end of kind 1 .. 6.
void RegisterCamBackend(int kind, const SCamBackendKind& backend);
// The back-end this platform builds for kind 1 .. 6 (empty functions where none is built).
SCamBackendKind BuiltInCamBackend(int kind);
const SCamBackendKind* CamBackend(int kind);

// The system video capture as the camera thread sees it: the hand-over record of a
// callback-driven device.
class ICamVideo {
public:
    virtual ~ICamVideo() = default;
    virtual bool Start(int indexInKind) = 0;
    virtual void Stop() = 0;
    // Where the next requested frame goes (null: none requested).
    virtual void SetTarget(QOR::SDispPicture* target) = 0;
    // Set by the thread, cleared by the device once the target holds a frame.
    virtual std::atomic<bool>& Request() = 0;
    // Set by the device when capture failed.
    virtual std::atomic<bool>& Error() = 0;
};
struct SCamVideoKind {
    std::function<int(std::vector<std::string>* names)> enumerate;
    std::function<std::unique_ptr<ICamVideo>()> create;
};
// Replaces the system video capture (V4L2 by default; empty functions restore it) and returns
// the previous one.
SCamVideoKind SetCamVideo(const SCamVideoKind& video);
SCamVideoKind CamVideo();

// The number of list entries of each SDK kind 1 .. 6 at the last enumeration.
struct SCamCounts {
    int n[7] = {0, 0, 0, 0, 0, 0, 0};  // n[kind], n[0] unused
};
// Empties names and lists every device in kind order (kinds 1 .. 6, then the video devices);
// the per-kind counts go to counts. Returns the number of entries.
int EnumerateCamDevices(std::vector<std::string>* names, SCamCounts* counts);
// The kind and the index within the kind of list entry index: the first SDK kind whose range
// holds it, else kind 0 with the index after all SDK entries.
void CamDeviceKind(int index, const SCamCounts& counts, int* kind, int* indexInKind);
// The list entries a thread holds for entry index: the four streams of a Kinect sensor (kind 5),
// else the entry alone.
std::vector<int> CamHeldEntries(int index, const SCamCounts& counts);
// Unbinds the SDK back-ends at program exit (kinds 1 .. 6 in order).
void ShutdownCamBackends();
// The counts of the last EnumerateCamDevices of the program.
SCamCounts& LastCamCounts();
