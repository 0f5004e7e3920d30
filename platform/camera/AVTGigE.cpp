/*
 * Drives a GigE camera through the PvAPI library, which is loaded at run time, so its entry points
 * are looked up by name. One binding, shared by every CAVTGigE object, holds the library, the
 * resolved functions and the last camera list. Initialize fills it, EnumerateCameras stores the
 * list, and Start opens a camera by its index in that list and begins streaming. GetImage then
 * queues the object's single buffer, waits for it and converts the pixels. Stop undoes Start, and
 * UnInitialize comes last, once the cameras are stopped.
 */
#include "camera/AVTGigE.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "Foundation/Report.h"
#include "camera/SdkLibrary.h"

namespace {

using FPvInitialize = int32_t (*)();
using FPvAttrEnumGet = int32_t (*)(void*, const char*, char*, unsigned long, unsigned long*);
using FPvAttrEnumSet = int32_t (*)(void*, const char*, const char*);
using FPvAttrFloat32Get = int32_t (*)(void*, const char*, float*);
using FPvAttrRangeUint32 = int32_t (*)(void*, const char*, uint32_t*, uint32_t*);
using FPvAttrUint32Get = int32_t (*)(void*, const char*, uint32_t*);
using FPvAttrUint32Set = int32_t (*)(void*, const char*, uint32_t);
using FPvCameraClose = int32_t (*)(void*);
using FPvCameraCount = unsigned long (*)();
using FPvCameraListEx = unsigned long (*)(SPvCameraInfoEx*, unsigned long, unsigned long*, unsigned long);
using FPvCameraOpen = int32_t (*)(unsigned long, int32_t, void**);
using FPvHandleCall = int32_t (*)(void*);
using FPvCaptureAdjustPacketSize = int32_t (*)(void*, unsigned long);
using FPvCaptureQueueFrame = int32_t (*)(void*, SPvFrame*, void*);
using FPvCaptureWaitForFrameDone = int32_t (*)(void*, const SPvFrame*, unsigned long);
using FPvCommandRun = int32_t (*)(void*, const char*);
using FPvUnInitialize = void (*)();

// The entry points after PvInitialize, in resolving order.
constexpr const char* kAvtEntryNames[] = {
    "PvAttrEnumGet",      "PvAttrEnumSet",       "PvAttrFloat32Get",    "PvAttrRangeUint32",
    "PvAttrUint32Get",    "PvAttrUint32Set",     "PvCameraClose",       "PvCameraCount",
    "PvCameraListEx",     "PvCameraOpen",        "PvCaptureAdjustPacketSize", "PvCaptureEnd",
    "PvCaptureQueueFrame", "PvCaptureQueueClear", "PvCaptureStart",     "PvCaptureWaitForFrameDone",
    "PvCommandRun",       "PvUnInitialize"};
// Taken from the table, so a new name enlarges the slot array by itself, but its accessor in
// SAvtBinding must be added by hand.
constexpr size_t kAvtEntryCount = sizeof(kAvtEntryNames) / sizeof(kAvtEntryNames[0]);
// A camera list no network holds; a larger count is a faulty reply.
constexpr unsigned long kAvtMaxCameras = 256;
// The largest side a camera may report.
constexpr uint32_t kAvtMaxSide = 32768;
// The frame wait: at most one second, in slices so that a stop is answered quickly.
constexpr unsigned long kAvtWaitSlice = 10;
constexpr int kAvtWaitSlices = 100;

// The number given to Fn is the position of the name in kAvtEntryNames: slot 0 is PvAttrEnumGet,
// slot 11 PvCaptureEnd, slot 17 PvUnInitialize. Inserting or reordering a name without renumbering
// would call a function through the wrong signature.
struct SAvtBinding : TSdkBinding<kAvtEntryCount> {
    // The result of the last enumeration; the index passed to Start refers to this list.
    std::vector<SPvCameraInfoEx> cameras;
    FPvAttrEnumGet AttrEnumGet() const { return Fn<FPvAttrEnumGet>(0); }
    FPvAttrEnumSet AttrEnumSet() const { return Fn<FPvAttrEnumSet>(1); }
    FPvAttrFloat32Get AttrFloat32Get() const { return Fn<FPvAttrFloat32Get>(2); }
    FPvAttrRangeUint32 AttrRangeUint32() const { return Fn<FPvAttrRangeUint32>(3); }
    FPvAttrUint32Get AttrUint32Get() const { return Fn<FPvAttrUint32Get>(4); }
    FPvAttrUint32Set AttrUint32Set() const { return Fn<FPvAttrUint32Set>(5); }
    FPvCameraClose CameraClose() const { return Fn<FPvCameraClose>(6); }
    FPvCameraCount CameraCount() const { return Fn<FPvCameraCount>(7); }
    FPvCameraListEx CameraListEx() const { return Fn<FPvCameraListEx>(8); }
    FPvCameraOpen CameraOpen() const { return Fn<FPvCameraOpen>(9); }
    FPvCaptureAdjustPacketSize CaptureAdjustPacketSize() const { return Fn<FPvCaptureAdjustPacketSize>(10); }
    FPvHandleCall CaptureEnd() const { return Fn<FPvHandleCall>(11); }
    FPvCaptureQueueFrame CaptureQueueFrame() const { return Fn<FPvCaptureQueueFrame>(12); }
    FPvHandleCall CaptureQueueClear() const { return Fn<FPvHandleCall>(13); }
    FPvHandleCall CaptureStart() const { return Fn<FPvHandleCall>(14); }
    FPvCaptureWaitForFrameDone CaptureWaitForFrameDone() const { return Fn<FPvCaptureWaitForFrameDone>(15); }
    FPvCommandRun CommandRun() const { return Fn<FPvCommandRun>(16); }
    FPvUnInitialize UnInitialize() const { return Fn<FPvUnInitialize>(17); }
};

// The static is built on the first call and lives for the rest of the process, so all objects see
// the same library and camera list.
TSdkBindingHolder<SAvtBinding>& AvtHolder()
{
    static TSdkBindingHolder<SAvtBinding> holder;
    return holder;
}

// The caller must hold the holder's mutex. The SDK is shut down while its code is still loaded,
// and the slots are cleared so that none points into a freed library.
void AvtForget(SAvtBinding& b)
{
    if (b.lib.IsLoaded() && b.slots[17])
        b.UnInitialize()();
    for (void*& slot : b.slots)
        slot = nullptr;
    b.cameras.clear();
    b.lib.Free();
}

}  // namespace

// The frame record goes to the SDK as raw memory, so it starts with every byte zero.
CAVTGigE::CAVTGigE() { std::memset(&m_Frame, 0, sizeof(m_Frame)); }

// A second call returns early, so PvInitialize runs once per load. It is resolved apart from the
// table because it must succeed before the rest is bound, and it is not needed afterwards.
void CAVTGigE::Initialize()
{
    std::lock_guard<std::mutex> lock(AvtHolder().mutex);
    SAvtBinding& b = AvtHolder().binding;
    if (b.lib.IsLoaded())
        return;
    if (!b.lib.Load(CamSdkLibraryName(1)))
        return;
    auto initialize = reinterpret_cast<FPvInitialize>(b.lib.Symbol("PvInitialize"));
    if (!initialize || initialize() != 0) {
        b.lib.Free();
        QOR::ReportError("CAVTGigE::Initialize", "pPvInitialize failed.");
        return;
    }
    // An SDK that lacks an entry point is shut down again before it is freed.
    for (const char* name : kAvtEntryNames)
        if (!b.lib.Symbol(name)) {
            if (auto shutdown = reinterpret_cast<FPvUnInitialize>(b.lib.Symbol("PvUnInitialize")))
                shutdown();
            // Stopping at the first missing name keeps the shutdown from running twice when
            // several are absent.
            break;
        }
    if (!b.lib.Bind(kAvtEntryNames, b.slots, kAvtEntryCount))
        QOR::ReportError("CAVTGigE::Initialize", "GetProcAddress failed.");
}

// Stop open cameras first: once the binding is gone, Stop can only drop its handle without telling
// the SDK.
void CAVTGigE::UnInitialize()
{
    std::lock_guard<std::mutex> lock(AvtHolder().mutex);
    AvtForget(AvtHolder().binding);
}

bool CAVTGigE::IsBound() { return AvtHolder().Bound() != nullptr; }

// Names are appended, so an index in the caller's vector matches the index Start expects only if
// the vector was empty. The stored list is cleared first, so after an early return Start refuses
// every index.
int CAVTGigE::EnumerateCameras(std::vector<std::string>* names)
{
    std::lock_guard<std::mutex> lock(AvtHolder().mutex);
    SAvtBinding& b = AvtHolder().binding;
    b.cameras.clear();
    if (!b.lib.IsLoaded())
        return 0;
    // A reply of 5000 is cut to 256 before it sizes the allocation.
    const unsigned long count = std::min(b.CameraCount()(), kAvtMaxCameras);
    if (count == 0)
        return 0;
    std::vector<SPvCameraInfoEx> list(count);
    std::memset(list.data(), 0, count * sizeof(SPvCameraInfoEx));
    // Cameras may come or go between the two calls. A smaller answer shrinks the list, and a
    // larger one is held to the room that was given.
    const unsigned long filled = std::min(b.CameraListEx()(list.data(), count, nullptr, sizeof(SPvCameraInfoEx)), count);
    list.resize(filled);
    // strnlen stops at the end of the field, so a name that fills it without a terminator is still
    // read within bounds.
    for (const SPvCameraInfoEx& info : list)
        names->push_back(std::string(info.cameraName, strnlen(info.cameraName, sizeof(info.cameraName))));
    b.cameras = std::move(list);
    return int(filled);
}

// Gives back the handle alone. A running capture has to be ended first, as Stop and the last
// failure path of Start do.
void CAVTGigE::Close()
{
    if (const SAvtBinding* b = AvtHolder().Bound(); b && m_hCamera)
        b->CameraClose()(m_hCamera);
    m_hCamera = nullptr;
}

// Stop comes first, so starting again on the same object releases the previous camera. Each
// failure after the open closes the handle, which leaves m_hCamera null and makes GetImage refuse.
bool CAVTGigE::Start(int n)
{
    Stop();
    const SAvtBinding* b = AvtHolder().Bound();
    uint32_t uniqueId = 0;
    {
        std::lock_guard<std::mutex> lock(AvtHolder().mutex);
        if (!b || n < 0 || size_t(n) >= b->cameras.size())
            return false;
        // Only the id is copied out under the lock, so a new enumeration may replace the list
        // while the camera is being opened.
        uniqueId = b->cameras[size_t(n)].uniqueId;
    }
    void* handle = nullptr;
    if (b->CameraOpen()(uniqueId, 4, &handle) != 0 || !handle) {
        QOR::ReportError("CAVTGigE::Start", "pPvCameraOpen failed.");
        return false;
    }
    m_hCamera = handle;
    // Room for any format name, terminated whatever the SDK writes.
    char format[64] = "Unknown";
    if (b->AttrEnumGet()(m_hCamera, "PixelFormat", format, sizeof(format) - 1, nullptr) != 0)
        std::strcpy(format, "Unknown");
    format[sizeof(format) - 1] = '\0';
    int bytesPerPixel = 0;
    if (std::strcmp(format, "Mono8") == 0)
        bytesPerPixel = 1;
    else if (std::strcmp(format, "Mono16") == 0)
        bytesPerPixel = 2;
    else if (std::strcmp(format, "Rgb24") == 0)
        bytesPerPixel = 3;
    if (bytesPerPixel == 0) {
        QOR::ReportError("CAVTGigE::Start", std::string("Unsupported image format: ") + format +
                                                ".\nSupported formats are: Mono8, Mono16 and Rgb24.");
        Close();
        return false;
    }
    uint32_t bytes = 0, width = 0, height = 0;
    // The product is formed in 64 bits and must match exactly: 640 x 480 in Mono16 needs 614400
    // bytes. GetImage relies on this, as it tells the format from the buffer size alone.
    if (b->AttrUint32Get()(m_hCamera, "TotalBytesPerFrame", &bytes) != 0 ||
        b->AttrUint32Get()(m_hCamera, "Width", &width) != 0 || b->AttrUint32Get()(m_hCamera, "Height", &height) != 0 ||
        width == 0 || height == 0 || width > kAvtMaxSide || height > kAvtMaxSide ||
        uint64_t(bytes) != uint64_t(width) * height * uint64_t(bytesPerPixel)) {
        QOR::ReportError("CAVTGigE::Start", "Image and frame size error.");
        Close();
        return false;
    }
    try {
        m_vBuf.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        QOR::ReportError("CAVTGigE::Start", "m_vBuf.resize() failed.");
        Close();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    std::memset(&m_Frame, 0, sizeof(m_Frame));
    // The frame points into m_vBuf, so the vector must not be resized until Stop.
    m_Frame.imageBuffer = m_vBuf.data();
    m_Frame.imageBufferSize = bytes;
    if (b->CaptureAdjustPacketSize()(m_hCamera, 8228) != 0) {
        QOR::ReportError("CAVTGigE::Start", "pPvCaptureAdjustPacketSize failed.");
        Close();
        return false;
    }
    if (b->CaptureStart()(m_hCamera) != 0) {
        QOR::ReportError("CAVTGigE::Start", "pPvCaptureStart failed.");
        Close();
        return false;
    }
    if (b->AttrEnumSet()(m_hCamera, "FrameStartTriggerMode", "Freerun") != 0 ||
        b->AttrEnumSet()(m_hCamera, "AcquisitionMode", "Continuous") != 0 ||
        b->CommandRun()(m_hCamera, "AcquisitionStart") != 0) {
        QOR::ReportError("CAVTGigE::Start", "Failed to set camera attributes.");
        // Capture is already running here, so it is emptied and ended before the handle closes, in
        // the same order as in Stop.
        b->CaptureQueueClear()(m_hCamera);
        b->CaptureEnd()(m_hCamera);
        Close();
        return false;
    }
    return true;
}

// Takes one frame and returns true only when it is complete. Mono formats go into the frame's
// float plane and leave the picture untouched; Rgb24 fills the picture and hands it to the frame.
bool CAVTGigE::GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame, const std::atomic<bool>* stop)
{
    const SAvtBinding* b = AvtHolder().Bound();
    if (!b || !m_hCamera || m_vBuf.empty())
        return false;
    m_Frame.status = 0;
    if (b->CaptureQueueFrame()(m_hCamera, &m_Frame, nullptr) != 0)
        return false;
    const size_t count = size_t(m_nWidth) * m_nHeight;
    // One byte per pixel means Mono8. The 0 to 255 limits are set only on an empty frame, so
    // limits changed later survive the following images.
    if (frame->IsEmpty() && m_vBuf.size() == count) {
        frame->SetDisplayMode(QOR::CFltImg::FixedLimits);
        frame->SetDisplayLimit(0.0f, 255.0f);
    }
    int32_t result = kPvErrTimeout;
    for (int slice = 0; slice < kAvtWaitSlices && result == kPvErrTimeout; ++slice) {
        if (stop && *stop)
            break;
        result = b->CaptureWaitForFrameDone()(m_hCamera, &m_Frame, kAvtWaitSlice);
    }
    // A stop request leaves the result at timeout and so ends here too.
    if (result != 0 || m_Frame.status != 0) {
        // The buffer is taken back so that it is never queued twice.
        b->CaptureQueueClear()(m_hCamera);
        return false;
    }
    if (m_vBuf.size() == count || m_vBuf.size() == 2 * count) {
        try {
            frame->Alloc(int(m_nWidth), int(m_nHeight));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (frame->Width() != int(m_nWidth) || frame->Data() == nullptr)
            return false;
        float* dst = frame->Data();
        if (m_vBuf.size() == count) {
            for (size_t i = 0; i < count; ++i)
                dst[i] = float(m_vBuf[i]);
        } else {
            // Samples are copied bytewise in the machine's order: on a little-endian machine the
            // bytes 34 12 (hex) give 4660.
            for (size_t i = 0; i < count; ++i) {
                uint16_t v = 0;
                std::memcpy(&v, &m_vBuf[2 * i], 2);
                dst[i] = float(v);
            }
        }
        frame->FloatDataChanged();
        return true;
    }
    // What remains is three bytes per pixel. The picture is reallocated only when its size differs
    // or it is not usable.
    if (picture->width != int(m_nWidth) || picture->height != int(m_nHeight) || !picture->IsOk()) {
        try {
            *picture = QOR::SDispPicture(int(m_nWidth), int(m_nHeight));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::memcpy(picture->rgb.data(), m_vBuf.data(), 3 * count);
    frame->SetwxImage(*picture, true);
    return true;
}

int CAVTGigE::GetExpoTime()
{
    const SAvtBinding* b = AvtHolder().Bound();
    if (!b || !m_hCamera)
        return 0;
    uint32_t value = 0;
    if (b->AttrUint32Get()(m_hCamera, "ExposureValue", &value) != 0) {
        QOR::ReportError("CAVTGigE::GetExpoTime", "pPvAttrUint32Get failed.");
        return 0;
    }
    // Values above the int range are capped, so 3000000000 returns 2147483647 instead of turning
    // negative.
    return int(std::min<uint32_t>(value, 0x7FFFFFFF));
}

float CAVTGigE::GetFrameRate()
{
    const SAvtBinding* b = AvtHolder().Bound();
    if (!b || !m_hCamera)
        return 0.0f;
    float value = 0.0f;
    if (b->AttrFloat32Get()(m_hCamera, "FrameRate", &value) != 0) {
        QOR::ReportError("CAVTGigE::GetFrameRate", "pPvAttrFloat32Get failed.");
        return 0.0f;
    }
    return value;
}

// Returns the exposure sent after clamping, or 0 on failure. With a range of 10 to 60000, asking
// for 5 sets and returns 10. The mode stays Manual even if a later step fails.
int CAVTGigE::SetExpoTime(int us)
{
    const SAvtBinding* b = AvtHolder().Bound();
    if (us <= 0 || !b || !m_hCamera)
        return 0;
    if (b->AttrEnumSet()(m_hCamera, "ExposureMode", "Manual") != 0) {
        QOR::ReportError("CAVTGigE::SetExpoTime", "pPvAttrEnumSet failed.");
        return 0;
    }
    uint32_t low = 0, high = 0;
    // A reversed range is refused because std::clamp is undefined when low exceeds high.
    if (b->AttrRangeUint32()(m_hCamera, "ExposureValue", &low, &high) != 0 || low > high) {
        QOR::ReportError("CAVTGigE::SetExpoTime", "pPvAttrRangeUint32 failed.");
        return 0;
    }
    const uint32_t value = std::clamp(uint32_t(us), low, high);
    if (b->AttrUint32Set()(m_hCamera, "ExposureValue", value) != 0) {
        QOR::ReportError("CAVTGigE::SetExpoTime", "pPvAttrUint32Set failed.");
        return 0;
    }
    // The exposure in effect, so that the window shows what the camera uses.
    return int(std::min<uint32_t>(value, 0x7FFFFFFF));
}

// Does nothing without an open camera, so repeated calls are harmless. The queue is emptied and
// capture ended before m_vBuf is cleared, as the SDK could otherwise still write into it. GetImage
// uses the same handle and buffer without a lock, so it must have returned first.
void CAVTGigE::Stop()
{
    if (!m_hCamera)
        return;
    if (const SAvtBinding* b = AvtHolder().Bound()) {
        b->CommandRun()(m_hCamera, "AcquisitionStop");
        b->CaptureQueueClear()(m_hCamera);
        b->CaptureEnd()(m_hCamera);
        b->CameraClose()(m_hCamera);
    }
    m_hCamera = nullptr;
    m_vBuf.clear();
    std::memset(&m_Frame, 0, sizeof(m_Frame));
}
