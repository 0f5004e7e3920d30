// A stand-in for the PvApi library, built as libPvAPI.so in the test tree: cameras, attributes,
// frames and failures set by the test through FakeAvtControl, every call logged.
#include <algorithm>
#include <cstring>
#include <string>

#include "FakeAvt.h"
#include "camera/SdkRecords.h"

// C linkage keeps the plain function names and default visibility keeps them exported, so they can
// be looked up by name in the built library.
#define FAKE_AVT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one state behind all calls. Its address also serves as the camera handle, which the
// functions accept without looking at it.
SFakeAvt g_FakeAvt;

// The entry is stored before onCall runs, so the callback already finds its own call in the log.
void FakeAvtLog(const std::string& call)
{
    g_FakeAvt.log.push_back(call);
    if (g_FakeAvt.onCall)
        g_FakeAvt.onCall(call);
}

// The whole text has to match, arguments included: "PvAttrUint32Set Width 640" fails just that
// value, while the bare function name would match nothing. The comparison comes after onCall,
// which can therefore still set failCall for the call in progress. A match fails each time, not
// just once.
int32_t FakeAvtCall(const std::string& call, int32_t error = 3)
{
    FakeAvtLog(call);
    return call == g_FakeAvt.failCall ? error : 0;
}

}  // namespace

FAKE_AVT_EXPORT SFakeAvt* FakeAvtControl() { return &g_FakeAvt; }

// Counted but not logged, so failCall cannot reach it; initializeResult decides the outcome.
FAKE_AVT_EXPORT int32_t PvInitialize()
{
    ++g_FakeAvt.initializeCalls;
    return g_FakeAvt.initializeResult;
}

FAKE_AVT_EXPORT void PvUnInitialize() { ++g_FakeAvt.unInitializeCalls; }

FAKE_AVT_EXPORT unsigned long PvCameraCount() { return g_FakeAvt.cameras.size(); }

FAKE_AVT_EXPORT unsigned long PvCameraListEx(SPvCameraInfoEx* list, unsigned long length, unsigned long*,
                                             unsigned long size)
{
    // A caller whose record differs in size from this one is given no cameras, instead of having
    // its list filled at wrong offsets.
    if (size != sizeof(SPvCameraInfoEx))
        return 0;
    // The result is the number of records written, not of cameras present: three cameras and room
    // for two give 2.
    const unsigned long n = std::min<unsigned long>(length, g_FakeAvt.cameras.size());
    for (unsigned long i = 0; i < n; ++i) {
        std::memset(&list[i], 0, sizeof(list[i]));
        list[i].uniqueId = g_FakeAvt.cameras[i].first;
        // A full 32-byte name carries no terminator.
        std::strncpy(list[i].cameraName, g_FakeAvt.cameras[i].second.c_str(), sizeof(list[i].cameraName));
    }
    return n;
}

FAKE_AVT_EXPORT int32_t PvCameraOpen(unsigned long id, int32_t access, void** handle)
{
    if (FakeAvtCall("PvCameraOpen " + std::to_string(id) + " " + std::to_string(access)))
        return 3;
    *handle = &g_FakeAvt;
    return 0;
}

FAKE_AVT_EXPORT int32_t PvCameraClose(void*) { return FakeAvtCall("PvCameraClose"); }

FAKE_AVT_EXPORT int32_t PvAttrEnumGet(void*, const char* name, char* buffer, unsigned long size, unsigned long*)
{
    if (FakeAvtCall(std::string("PvAttrEnumGet ") + name))
        return 3;
    // The terminator counts as well: "Mono8" needs 6 bytes.
    if (g_FakeAvt.pixelFormat.size() + 1 > size)
        return 9;  // the SDK's "buffer too small"
    std::strcpy(buffer, g_FakeAvt.pixelFormat.c_str());
    return 0;
}

// Only logs the value; pixelFormat stays as the test set it, and a later PvAttrEnumGet still
// returns that.
FAKE_AVT_EXPORT int32_t PvAttrEnumSet(void*, const char* name, const char* value)
{
    return FakeAvtCall(std::string("PvAttrEnumSet ") + name + " " + value);
}

FAKE_AVT_EXPORT int32_t PvAttrUint32Get(void*, const char* name, uint32_t* value)
{
    if (FakeAvtCall(std::string("PvAttrUint32Get ") + name))
        return 3;
    const auto it = g_FakeAvt.uint32s.find(name);
    // An attribute the test did not provide gives 4, which differs from the 3 of a failure forced
    // through failCall.
    if (it == g_FakeAvt.uint32s.end())
        return 4;
    *value = it->second;
    return 0;
}

FAKE_AVT_EXPORT int32_t PvAttrUint32Set(void*, const char* name, uint32_t value)
{
    if (FakeAvtCall(std::string("PvAttrUint32Set ") + name + " " + std::to_string(value)))
        return 3;
    // Kept for later reads, and added if it was absent. The value is not checked against
    // exposureMin and exposureMax.
    g_FakeAvt.uint32s[name] = value;
    return 0;
}

FAKE_AVT_EXPORT int32_t PvAttrRangeUint32(void*, const char* name, uint32_t* low, uint32_t* high)
{
    // The name only reaches the log; the exposure limits are returned for whatever attribute is
    // asked.
    if (FakeAvtCall(std::string("PvAttrRangeUint32 ") + name))
        return 3;
    *low = g_FakeAvt.exposureMin;
    *high = g_FakeAvt.exposureMax;
    return 0;
}

FAKE_AVT_EXPORT int32_t PvAttrFloat32Get(void*, const char* name, float* value)
{
    if (FakeAvtCall(std::string("PvAttrFloat32Get ") + name))
        return 3;
    *value = g_FakeAvt.frameRate;
    return 0;
}

FAKE_AVT_EXPORT int32_t PvCaptureAdjustPacketSize(void*, unsigned long size)
{
    return FakeAvtCall("PvCaptureAdjustPacketSize " + std::to_string(size));
}

FAKE_AVT_EXPORT int32_t PvCaptureStart(void*) { return FakeAvtCall("PvCaptureStart"); }
FAKE_AVT_EXPORT int32_t PvCaptureEnd(void*) { return FakeAvtCall("PvCaptureEnd"); }
FAKE_AVT_EXPORT int32_t PvCaptureQueueClear(void*) { return FakeAvtCall("PvCaptureQueueClear"); }
#ifndef WEXLO_FAKE_PARTIAL
// Absent when WEXLO_FAKE_PARTIAL is defined, which gives a library that lacks one entry point.
FAKE_AVT_EXPORT int32_t PvCommandRun(void*, const char* name) { return FakeAvtCall(std::string("PvCommandRun ") + name); }
#endif

FAKE_AVT_EXPORT int32_t PvCaptureQueueFrame(void*, SPvFrame* frame, void*)
{
    if (FakeAvtCall("PvCaptureQueueFrame"))
        return 3;
    // The frame is filled as soon as it is queued, so the test must set its bytes and status
    // beforehand. The smaller of the two sizes is copied, and the rest of a larger buffer stays
    // untouched.
    const size_t n = std::min<size_t>(frame->imageBufferSize, g_FakeAvt.frame.size());
    std::memcpy(frame->imageBuffer, g_FakeAvt.frame.data(), n);
    frame->status = g_FakeAvt.frameStatus;
    return 0;
}

FAKE_AVT_EXPORT int32_t PvCaptureWaitForFrameDone(void*, const SPvFrame*, unsigned long timeout)
{
    // Logged without a look at failCall: the result comes from waitResult alone.
    FakeAvtLog("PvCaptureWaitForFrameDone " + std::to_string(timeout));
    return g_FakeAvt.waitResult;
}
