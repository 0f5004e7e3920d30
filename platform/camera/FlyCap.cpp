#include "camera/FlyCap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "Foundation/Report.h"
#include "camera/SdkLibrary.h"

namespace {

using FFc2Context = int32_t (*)(void*);
using FFc2CreateContext = int32_t (*)(void**);
using FFc2Connect = int32_t (*)(void*, SFc2Guid*);
using FFc2ConvertImageTo = int32_t (*)(uint32_t, SFc2Image*, SFc2Image*);
using FFc2Image = int32_t (*)(SFc2Image*);
using FFc2GetCameraFromIndex = int32_t (*)(void*, uint32_t, SFc2Guid*);
using FFc2GetCameraInfo = int32_t (*)(void*, SFc2CameraInfo*);
using FFc2GetNumOfCameras = int32_t (*)(void*, uint32_t*);
using FFc2Property = int32_t (*)(void*, SFc2Property*);
using FFc2RetrieveBuffer = int32_t (*)(void*, SFc2Image*);
using FFc2SetImageData = int32_t (*)(SFc2Image*, const unsigned char*, uint32_t);

// The entry points, in resolving order.
constexpr const char* kFlyCapEntryNames[] = {
    "fc2Connect",          "fc2ConvertImageTo", "fc2CreateContext", "fc2CreateImage",  "fc2DestroyContext",
    "fc2Disconnect",       "fc2GetCameraFromIndex", "fc2GetCameraInfo", "fc2GetNumOfCameras", "fc2GetProperty",
    "fc2RetrieveBuffer",   "fc2DestroyImage",   "fc2SetImageData",  "fc2SetProperty",  "fc2StartCapture",
    "fc2StopCapture"};
constexpr size_t kFlyCapEntryCount = sizeof(kFlyCapEntryNames) / sizeof(kFlyCapEntryNames[0]);
constexpr uint32_t kFlyCapMaxCameras = 256;
constexpr uint32_t kFlyCapMaxSide = 32768;

struct SFlyCapBinding : TSdkBinding<kFlyCapEntryCount> {
    std::vector<uint32_t> sdkIndex;  // the SDK index of each listed camera
    FFc2Connect Connect() const { return Fn<FFc2Connect>(0); }
    FFc2ConvertImageTo ConvertImageTo() const { return Fn<FFc2ConvertImageTo>(1); }
    FFc2CreateContext CreateContext() const { return Fn<FFc2CreateContext>(2); }
    FFc2Image CreateImage() const { return Fn<FFc2Image>(3); }
    FFc2Context DestroyContext() const { return Fn<FFc2Context>(4); }
    FFc2Context Disconnect() const { return Fn<FFc2Context>(5); }
    FFc2GetCameraFromIndex GetCameraFromIndex() const { return Fn<FFc2GetCameraFromIndex>(6); }
    FFc2GetCameraInfo GetCameraInfo() const { return Fn<FFc2GetCameraInfo>(7); }
    FFc2GetNumOfCameras GetNumOfCameras() const { return Fn<FFc2GetNumOfCameras>(8); }
    FFc2Property GetProperty() const { return Fn<FFc2Property>(9); }
    FFc2RetrieveBuffer RetrieveBuffer() const { return Fn<FFc2RetrieveBuffer>(10); }
    FFc2Image DestroyImage() const { return Fn<FFc2Image>(11); }
    FFc2SetImageData SetImageData() const { return Fn<FFc2SetImageData>(12); }
    FFc2Property SetProperty() const { return Fn<FFc2Property>(13); }
    FFc2Context StartCapture() const { return Fn<FFc2Context>(14); }
    FFc2Context StopCapture() const { return Fn<FFc2Context>(15); }
};

TSdkBindingHolder<SFlyCapBinding>& FlyCapHolder()
{
    static TSdkBindingHolder<SFlyCapBinding> holder;
    return holder;
}

std::string FlyCapText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

CFlyCap::CFlyCap()
{
    std::memset(&m_rawI, 0, sizeof(m_rawI));
    std::memset(&m_conI, 0, sizeof(m_conI));
}

void CFlyCap::Initialize()
{
    std::lock_guard<std::mutex> lock(FlyCapHolder().mutex);
    SFlyCapBinding& b = FlyCapHolder().binding;
    if (b.lib.IsLoaded())
        return;
    if (!b.lib.Load(CamSdkLibraryName(2)))
        return;
    if (!b.lib.Bind(kFlyCapEntryNames, b.slots, kFlyCapEntryCount))
        QOR::ReportError("CFlyCap::Initialize", "GetProcAddress failed.");
}

void CFlyCap::UnInitialize()
{
    std::lock_guard<std::mutex> lock(FlyCapHolder().mutex);
    SFlyCapBinding& b = FlyCapHolder().binding;
    for (void*& slot : b.slots)
        slot = nullptr;
    b.sdkIndex.clear();
    b.lib.Free();
}

bool CFlyCap::IsBound() { return FlyCapHolder().Bound() != nullptr; }

int CFlyCap::EnumerateCameras(std::vector<std::string>* names)
{
    std::lock_guard<std::mutex> lock(FlyCapHolder().mutex);
    SFlyCapBinding& b = FlyCapHolder().binding;
    b.sdkIndex.clear();
    if (!b.lib.IsLoaded())
        return 0;
    void* context = nullptr;
    if (b.CreateContext()(&context) != 0) {
        QOR::ReportError("CFlyCap::EnumerateCameras", "pfc2CreateContext failed.");
        return 0;
    }
    uint32_t count = 0;
    if (b.GetNumOfCameras()(context, &count) != 0) {
        QOR::ReportError("CFlyCap::EnumerateCameras", "pfc2GetNumOfCameras failed.");
        b.DestroyContext()(context);
        return 0;
    }
    count = std::min(count, kFlyCapMaxCameras);
    for (uint32_t i = 0; i < count; ++i) {
        SFc2Guid guid = {};
        if (b.GetCameraFromIndex()(context, i, &guid) != 0) {
            QOR::ReportError("CFlyCap::EnumerateCameras", "Failed in pfc2GetCameraFromIndex() i = " + std::to_string(i));
            continue;
        }
        if (b.Connect()(context, &guid) != 0) {
            QOR::ReportError("CFlyCap::EnumerateCameras", "Failed in pfc2Connect() i = " + std::to_string(i));
            continue;
        }
        auto info = std::make_unique<SFc2CameraInfo>();
        std::memset(info.get(), 0, sizeof(SFc2CameraInfo));
        const bool read = b.GetCameraInfo()(context, info.get()) == 0;
        b.Disconnect()(context);
        if (!read) {
            QOR::ReportError("CFlyCap::EnumerateCameras", "Failed in pfc2GetCameraInfo() i = " + std::to_string(i));
            continue;
        }
        names->push_back(FlyCapText(info->modelName, sizeof(info->modelName)) + " " +
                         FlyCapText(info->sensorResolution, sizeof(info->sensorResolution)) +
                         (info->isColorCamera ? " color" : " gray"));
        b.sdkIndex.push_back(i);
    }
    b.DestroyContext()(context);
    return int(b.sdkIndex.size());
}

bool CFlyCap::Start(int n)
{
    Stop();
    const SFlyCapBinding* b = FlyCapHolder().Bound();
    uint32_t index = 0;
    {
        std::lock_guard<std::mutex> lock(FlyCapHolder().mutex);
        if (!b || n < 0 || size_t(n) >= b->sdkIndex.size())
            return false;
        index = b->sdkIndex[size_t(n)];
    }
    void* context = nullptr;
    if (b->CreateContext()(&context) != 0) {
        QOR::ReportError("CFlyCap::Start", "pfc2CreateContext failed.");
        return false;
    }
    // Undoes the steps done so far, latest first: 4 image, 3 capture, 2 connection, 1 context.
    auto undo = [&](int done, const char* message) {
        QOR::ReportError("CFlyCap::Start", message);
        if (done >= 4)
            b->DestroyImage()(&m_rawI);
        if (done >= 3)
            b->StopCapture()(context);
        if (done >= 2)
            b->Disconnect()(context);
        b->DestroyContext()(context);
        std::memset(&m_rawI, 0, sizeof(m_rawI));
        std::memset(&m_conI, 0, sizeof(m_conI));
        return false;
    };
    SFc2Guid guid = {};
    if (b->GetCameraFromIndex()(context, index, &guid) != 0)
        return undo(1, "pfc2GetCameraFromIndex failed.");
    if (b->Connect()(context, &guid) != 0)
        return undo(1, "pfc2Connect failed.");
    if (b->StartCapture()(context) != 0)
        return undo(2, "pfc2StartCapture failed.");
    if (b->CreateImage()(&m_rawI) != 0)
        return undo(3, "pfc2CreateImage(&m_rawI) failed.");
    if (b->CreateImage()(&m_conI) != 0)
        return undo(4, "pfc2CreateImage(&m_conI) failed.");
    m_hContext = context;
    return true;
}

bool CFlyCap::GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame)
{
    const SFlyCapBinding* b = FlyCapHolder().Bound();
    if (!b || !m_hContext || b->RetrieveBuffer()(m_hContext, &m_rawI) != 0)
        return false;
    const uint32_t width = m_rawI.cols, height = m_rawI.rows;
    if (width == 0 || height == 0 || width > kFlyCapMaxSide || height > kFlyCapMaxSide)
        return false;
    const size_t count = size_t(width) * height;
    if (m_rawI.format == kFc2Mono8 || m_rawI.format == kFc2Mono16) {
        // The SDK's buffer must hold every row at its stride.
        const size_t sample = m_rawI.format == kFc2Mono8 ? 1 : 2;
        const size_t stride = m_rawI.stride;
        if (!m_rawI.pData || stride < width * sample || stride * (height - 1) + width * sample > m_rawI.dataSize)
            return false;
        try {
            frame->Alloc(int(width), int(height));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (frame->Width() != int(width) || frame->Data() == nullptr)
            return false;
        float* dst = frame->Data();
        for (uint32_t y = 0; y < height; ++y) {
            const unsigned char* row = m_rawI.pData + stride * y;
            float* out = dst + size_t(width) * y;
            if (sample == 1) {
                for (uint32_t x = 0; x < width; ++x)
                    out[x] = float(row[x]);
            } else {
                for (uint32_t x = 0; x < width; ++x) {
                    uint16_t v = 0;
                    std::memcpy(&v, row + 2 * x, 2);
                    out[x] = float(v);
                }
            }
        }
        frame->FloatDataChanged();
        return true;
    }
    if (picture->width != int(width) || picture->height != int(height) || !picture->IsOk()) {
        try {
            *picture = QOR::SDispPicture(int(width), int(height));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    if (b->SetImageData()(&m_conI, picture->rgb.data(), uint32_t(3 * count)) != 0 ||
        b->ConvertImageTo()(kFc2Rgb8, &m_rawI, &m_conI) != 0)
        return false;
    frame->SetwxImage(*picture, true);
    return true;
}

bool CFlyCap::GetProperty(int32_t type, SFc2Property* property)
{
    const SFlyCapBinding* b = FlyCapHolder().Bound();
    std::memset(property, 0, sizeof(*property));
    property->type = type;
    return b && m_hContext && b->GetProperty()(m_hContext, property) == 0;
}

int CFlyCap::GetExpoTime()
{
    if (!m_hContext)
        return 0;
    SFc2Property shutter;
    if (!GetProperty(kFc2Shutter, &shutter)) {
        QOR::ReportError("CFlyCap::GetExpoTime", "pfc2GetProperty failed.");
        return 0;
    }
    const double us = double(shutter.absValue) * 1000.0;
    return us >= 0.0 && us < 2147483647.0 ? int(us) : 0;
}

float CFlyCap::GetFrameRate()
{
    if (!m_hContext)
        return 0.0f;
    SFc2Property rate;
    if (!GetProperty(kFc2FrameRate, &rate)) {
        QOR::ReportError("CFlyCap::GetFrameRate", "pfc2GetProperty failed.");
        return 0.0f;
    }
    return rate.absValue;
}

int CFlyCap::SetExpoTime(int us)
{
    const SFlyCapBinding* b = FlyCapHolder().Bound();
    if (us <= 0 || !b || !m_hContext)
        return 0;
    const float rate = GetFrameRate();
    SFc2Property shutter;
    if (!GetProperty(kFc2Shutter, &shutter)) {
        QOR::ReportError("CFlyCap::SetExpoTime", "pfc2GetProperty failed.");
        return 0;
    }
    // At most one frame period.
    if (rate > 0.0f && double(us) > 1000000.0 / double(rate))
        us = int(1000000.0 / double(rate));
    shutter.autoManualMode = 0;
    shutter.absControl = 1;
    shutter.absValue = float(us / 1000);
    if (b->SetProperty()(m_hContext, &shutter) != 0) {
        QOR::ReportError("CFlyCap::SetExpoTime", "pfc2SetProperty failed.");
        return 0;
    }
    return us;
}

void CFlyCap::Stop()
{
    if (!m_hContext)
        return;
    if (const SFlyCapBinding* b = FlyCapHolder().Bound()) {
        b->DestroyImage()(&m_rawI);
        b->DestroyImage()(&m_conI);
        b->StopCapture()(m_hContext);
        b->Disconnect()(m_hContext);
        b->DestroyContext()(m_hContext);
    }
    m_hContext = nullptr;
    std::memset(&m_rawI, 0, sizeof(m_rawI));
    std::memset(&m_conI, 0, sizeof(m_conI));
}
