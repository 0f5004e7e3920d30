// A stand-in for the Kinect runtime, built as libKinect10.so in the test tree: one sensor object
// and one texture whose contents the test sets.
#include <cstdint>
#include <string>

#include "FakeCamSdks.h"
#include "camera/KinectRuntime.h"

#define FAKE_KINECT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

SFakeKinect g_FakeKinect;
int g_FakeKinectStream = 0;

// Logs first and compares afterwards, so a failing call is logged as well. Because the arguments
// are part of the text, failCall can pick out a single variant, such as "LockRect 0".
int32_t FakeKinectCall(const std::string& call)
{
    g_FakeKinect.log.push_back(call);
    return call == g_FakeKinect.failCall ? -1 : 0;
}

int32_t FakeKinectLock(SKinectTexture*, uint32_t level, SKinectLockedRect* rect, void*, uint32_t)
{
    // The caller reads the test's own bytes without a copy, so the texture must not be resized
    // while it is locked. The reported size is a separate setting and need not agree with the
    // vector.
    rect->bits = g_FakeKinect.texture.data();
    rect->size = g_FakeKinect.lockedSize;
    rect->pitch = 0;
    return FakeKinectCall("LockRect " + std::to_string(level));
}
int32_t FakeKinectUnlock(SKinectTexture*, uint32_t) { return FakeKinectCall("UnlockRect"); }
// The table is filled by position: the order must stay that of the fields in
// SKinectTextureMethods.
const SKinectTextureMethods g_FakeKinectTextureMethods = {FakeKinectLock, FakeKinectUnlock};
SKinectTexture g_FakeKinectTexture = {&g_FakeKinectTextureMethods};

int32_t FakeNuiInitialize(SKinectSensor*, uint32_t flags) { return FakeKinectCall("NuiInitialize " + std::to_string(flags)); }
void FakeNuiShutdown(SKinectSensor*) { FakeKinectCall("NuiShutdown"); }
int32_t FakeNuiOpen(SKinectSensor*, int32_t type, int32_t resolution, uint32_t flags, uint32_t limit, void*, void** stream)
{
    *stream = &g_FakeKinectStream;
    // The log holds type, resolution, flags and limit in this order; the stream has been handed
    // out even if the call then fails.
    return FakeKinectCall("NuiImageStreamOpen " + std::to_string(type) + " " + std::to_string(resolution) + " " +
                          std::to_string(flags) + " " + std::to_string(limit));
}
int32_t FakeNuiNext(SKinectSensor*, void*, uint32_t waitMs, SKinectImageFrame* frame)
{
    frame->texture = &g_FakeKinectTexture;
    return FakeKinectCall("NuiImageStreamGetNextFrame " + std::to_string(waitMs));
}
int32_t FakeNuiRelease(SKinectSensor*, void*, SKinectImageFrame*) { return FakeKinectCall("NuiImageStreamReleaseFrame"); }
// Not logged, so asking for the status does not disturb a comparison of the whole log.
int32_t FakeNuiStatus(SKinectSensor*) { return g_FakeKinect.status; }
int32_t FakeNuiDepthTexture(SKinectSensor*, void*, SKinectImageFrame*, int32_t* nearMode, SKinectTexture** texture)
{
    *texture = &g_FakeKinectTexture;
    // The value behind nearMode is read here, so the caller has to set it before the call.
    return FakeKinectCall("DepthTexture " + std::to_string(*nearMode));
}
const SKinectSensorMethods g_FakeKinectSensorMethods = {FakeNuiInitialize, FakeNuiShutdown, FakeNuiOpen, FakeNuiNext,
                                                        FakeNuiRelease,    FakeNuiStatus,   FakeNuiDepthTexture};
// Only NuiCreateSensorByIndex uses the sensor, and the partial build drops that function; the
// attribute keeps that build free of a warning.
[[maybe_unused]] SKinectSensor g_FakeKinectSensor = {&g_FakeKinectSensorMethods};

}  // namespace

FAKE_KINECT_EXPORT SFakeKinect* FakeKinectControl() { return &g_FakeKinect; }
FAKE_KINECT_EXPORT int32_t NuiGetSensorCount(int32_t* count)
{
    *count = g_FakeKinect.sensorCount;
    // Count and result are set independently, so a test can pair a failure with any count.
    return g_FakeKinect.countResult;
}
#ifndef WEXLO_FAKE_SDK_PARTIAL
FAKE_KINECT_EXPORT int32_t NuiCreateSensorByIndex(int32_t index, SKinectSensor** sensor)
{
    // An index past the end is logged before it is refused: with one sensor, index 1 returns -1
    // and leaves the caller's pointer untouched.
    if (FakeKinectCall("NuiCreateSensorByIndex " + std::to_string(index)) != 0 || index >= g_FakeKinect.sensorCount)
        return -1;
    *sensor = &g_FakeKinectSensor;
    return 0;
}
#else
FAKE_KINECT_EXPORT int FakeSdkPartial() { return 1; }
#endif
