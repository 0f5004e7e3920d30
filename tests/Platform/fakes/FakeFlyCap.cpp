// A stand-in for the FlyCapture C library, built as libflycapture-c.so in the test tree.
#include <cstring>
#include <string>

#include "FakeFlyCap.h"
#include "camera/SdkRecords.h"

#define FAKE_FC2_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

SFakeFlyCap g_FakeFlyCap;
// The first word of the last connected camera's guid, from which fc2GetCameraInfo works out the
// index.
uint32_t g_FakeFlyCapConnected = 0;

int32_t FakeFlyCapCall(const std::string& call)
{
    g_FakeFlyCap.log.push_back(call);
    if (call != g_FakeFlyCap.failCall)
        return 0;
    // failSkip counts down on matching calls only. With 2, the first two matches succeed and the
    // third fails; the counter is then negative, so later matches fail too.
    return g_FakeFlyCap.failSkip-- > 0 ? 0 : 1;
}

}  // namespace

FAKE_FC2_EXPORT SFakeFlyCap* FakeFlyCapControl() { return &g_FakeFlyCap; }

FAKE_FC2_EXPORT int32_t fc2CreateContext(void** context)
{
    if (FakeFlyCapCall("fc2CreateContext"))
        return 1;
    // Counted only on success, while the destroy call counts down even when it reports a failure.
    // A balanced caller therefore ends at 0.
    ++g_FakeFlyCap.contexts;
    *context = &g_FakeFlyCap;
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2DestroyContext(void*)
{
    --g_FakeFlyCap.contexts;
    return FakeFlyCapCall("fc2DestroyContext");
}

FAKE_FC2_EXPORT int32_t fc2GetNumOfCameras(void*, uint32_t* n)
{
    if (FakeFlyCapCall("fc2GetNumOfCameras"))
        return 1;
    *n = uint32_t(g_FakeFlyCap.cameras.size());
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2GetCameraFromIndex(void*, uint32_t i, SFc2Guid* guid)
{
    if (FakeFlyCapCall("fc2GetCameraFromIndex " + std::to_string(i)) || i >= g_FakeFlyCap.cameras.size())
        return 1;
    // Offset by 100 so that a guid cannot be mistaken for an index: camera 1 is logged as
    // "fc2Connect 101".
    guid->value[0] = 100 + i;
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2Connect(void*, SFc2Guid* guid)
{
    if (FakeFlyCapCall("fc2Connect " + std::to_string(guid->value[0])))
        return 1;
    g_FakeFlyCapConnected = guid->value[0];
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2Disconnect(void*) { return FakeFlyCapCall("fc2Disconnect"); }

FAKE_FC2_EXPORT int32_t fc2GetCameraInfo(void*, SFc2CameraInfo* info)
{
    // Before the first connection the value is 0, and 0 - 100 wraps to a huge unsigned number that
    // the range check below rejects.
    const uint32_t i = g_FakeFlyCapConnected - 100;
    if (FakeFlyCapCall("fc2GetCameraInfo") || i >= g_FakeFlyCap.cameras.size() || g_FakeFlyCap.cameras[i].infoFails)
        return 1;
    const SFakeFlyCapCamera& cam = g_FakeFlyCap.cameras[i];
    // The last byte of the field is left alone, so the caller has to pass a cleared record for a
    // name of full length to be terminated.
    std::strncpy(info->modelName, cam.model.c_str(), sizeof(info->modelName) - 1);
    std::strncpy(info->sensorResolution, cam.resolution.c_str(), sizeof(info->sensorResolution) - 1);
    info->isColorCamera = cam.color ? 1 : 0;
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2StartCapture(void*) { return FakeFlyCapCall("fc2StartCapture"); }
#ifndef WEXLO_FAKE_PARTIAL
// Left out of the partial build, so that library has no such symbol to find.
FAKE_FC2_EXPORT int32_t fc2StopCapture(void*) { return FakeFlyCapCall("fc2StopCapture"); }
#endif

FAKE_FC2_EXPORT int32_t fc2CreateImage(SFc2Image* image)
{
    if (FakeFlyCapCall("fc2CreateImage"))
        return 1;
    std::memset(image, 0, sizeof(*image));
    ++g_FakeFlyCap.images;
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2DestroyImage(SFc2Image*)
{
    --g_FakeFlyCap.images;
    return FakeFlyCapCall("fc2DestroyImage");
}

FAKE_FC2_EXPORT int32_t fc2RetrieveBuffer(void*, SFc2Image* image)
{
    if (FakeFlyCapCall("fc2RetrieveBuffer"))
        return 1;
    image->rows = g_FakeFlyCap.rows;
    image->cols = g_FakeFlyCap.cols;
    image->stride = g_FakeFlyCap.stride;
    image->format = g_FakeFlyCap.format;
    // Points into the test's own frame vector instead of copying it, so the image is valid only as
    // long as that vector is unchanged.
    image->pData = g_FakeFlyCap.frame.data();
    image->dataSize = uint32_t(g_FakeFlyCap.frame.size());
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2SetImageData(SFc2Image* image, const unsigned char* data, uint32_t size)
{
    if (FakeFlyCapCall("fc2SetImageData " + std::to_string(size)))
        return 1;
    // The buffer stays the caller's, and fc2DestroyImage does not free it. The const is cast away
    // because fc2ConvertImageTo writes through this pointer.
    image->pData = const_cast<unsigned char*>(data);
    image->dataSize = size;
    return 0;
}

// Converts a 4-byte-per-pixel "colour" frame (R, G, B, unused) to RGB.
FAKE_FC2_EXPORT int32_t fc2ConvertImageTo(uint32_t format, SFc2Image* in, SFc2Image* out)
{
    if (FakeFlyCapCall("fc2ConvertImageTo " + std::to_string(format)))
        return 1;
    // A frame of 2 rows and 3 columns needs 18 bytes of output. Widening before the product keeps
    // large sizes from wrapping at 32 bits.
    if (size_t(in->rows) * in->cols * 3 > out->dataSize)
        return 2;
    // Pixels are read as one packed run and stride is not used, so colour frames must come without
    // row padding. The target format only shows up in the log.
    for (size_t i = 0; i < size_t(in->rows) * in->cols; ++i)
        std::memcpy(out->pData + 3 * i, in->pData + 4 * i, 3);
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2GetProperty(void*, SFc2Property* p)
{
    if (FakeFlyCapCall("fc2GetProperty " + std::to_string(p->type)))
        return 1;
    // A type other than the frame rate reads as the shutter, and the automatic flag is the
    // shutter's in either case.
    p->absValue = p->type == kFc2FrameRate ? g_FakeFlyCap.frameRate : g_FakeFlyCap.shutterMs;
    p->autoManualMode = g_FakeFlyCap.shutterAuto;
    return 0;
}

FAKE_FC2_EXPORT int32_t fc2SetProperty(void*, SFc2Property* p)
{
    if (FakeFlyCapCall("fc2SetProperty " + std::to_string(p->type)))
        return 1;
    // Only the shutter is stored and read back later; setting another property succeeds without
    // effect.
    if (p->type == kFc2Shutter) {
        g_FakeFlyCap.shutterMs = p->absValue;
        g_FakeFlyCap.shutterAuto = p->autoManualMode;
    }
    return 0;
}
