#include "camera/IMAQ.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "Foundation/Report.h"
#include "camera/SdkLibrary.h"

namespace {

// Attribute numbers of the SDK.
constexpr uint32_t kImaqAttrRoiWidth = 0x3FF6006A;
constexpr uint32_t kImaqAttrRoiHeight = 0x3FF6006B;
constexpr uint32_t kImaqAttrAcqWindowWidth = 0x3FF601A6;
constexpr uint32_t kImaqAttrAcqWindowHeight = 0x3FF601A7;
constexpr uint32_t kImaqAttrBytesPerPixel = 0x3FF60067;
constexpr uint32_t kImaqAttrBitsPerPixel = 0x3FF60066;
constexpr uint32_t kImaqAttrExposure = 0x3FF601C0;
constexpr uint32_t kImaqAttrFrameRate = 0x3FF601C2;
constexpr uint32_t kImaqAttrFrameRateAlt = 0x3FF601C1;
// The largest side a frame may report; a larger one is a faulty reply, not a camera.
constexpr uint32_t kImaqMaxSide = 32768;

using FImgClose = int32_t (*)(uint32_t, uint32_t);
using FImgGetAttribute = int32_t (*)(uint32_t, uint32_t, void*);
using FImgGrab = int32_t (*)(uint32_t, void**, uint32_t);
using FImgGrabSetup = int32_t (*)(uint32_t, uint32_t);
using FImgInterfaceOpen = int32_t (*)(const char*, uint32_t*);
using FImgInterfaceQueryNames = int32_t (*)(uint32_t, char*);
using FImgSessionOpen = int32_t (*)(uint32_t, uint32_t*);
using FImgSessionStopAcquisition = int32_t (*)(uint32_t);
using FImgSetAttribute = int32_t (*)(uint32_t, uint32_t, uint32_t);
using FImgShowError = int32_t (*)(int32_t, char*);

// The entry points, in resolving order.
constexpr const char* kImaqEntryNames[] = {"imgClose",           "imgGetAttribute",        "imgGrab",
                                           "imgGrabSetup",       "imgInterfaceOpen",       "imgInterfaceQueryNames",
                                           "imgSessionOpen",     "imgSessionStopAcquisition",
                                           "imgSetAttribute",    "imgShowError"};
constexpr size_t kImaqEntryCount = sizeof(kImaqEntryNames) / sizeof(kImaqEntryNames[0]);

struct SImaqBinding : TSdkBinding<kImaqEntryCount> {
    std::vector<std::string> interfaces;
    FImgClose Close() const { return Fn<FImgClose>(0); }
    FImgGetAttribute GetAttribute() const { return Fn<FImgGetAttribute>(1); }
    FImgGrab Grab() const { return Fn<FImgGrab>(2); }
    FImgGrabSetup GrabSetup() const { return Fn<FImgGrabSetup>(3); }
    FImgInterfaceOpen InterfaceOpen() const { return Fn<FImgInterfaceOpen>(4); }
    FImgInterfaceQueryNames QueryNames() const { return Fn<FImgInterfaceQueryNames>(5); }
    FImgSessionOpen SessionOpen() const { return Fn<FImgSessionOpen>(6); }
    FImgSessionStopAcquisition StopAcquisition() const { return Fn<FImgSessionStopAcquisition>(7); }
    FImgSetAttribute SetAttribute() const { return Fn<FImgSetAttribute>(8); }
    FImgShowError ShowError() const { return Fn<FImgShowError>(9); }
};

TSdkBindingHolder<SImaqBinding>& ImaqHolder()
{
    static TSdkBindingHolder<SImaqBinding> holder;
    return holder;
}

}  // namespace

void CIMAQ::Initialize()
{
    std::lock_guard<std::mutex> lock(ImaqHolder().mutex);
    SImaqBinding& b = ImaqHolder().binding;
    if (b.lib.IsLoaded())
        return;
    if (!b.lib.Load(CamSdkLibraryName(3)))
        return;
    if (!b.lib.Bind(kImaqEntryNames, b.slots, kImaqEntryCount))
        QOR::ReportError("CIMAQ::Initialize", "GetProcAddress failed.");
}

void CIMAQ::UnInitialize()
{
    std::lock_guard<std::mutex> lock(ImaqHolder().mutex);
    SImaqBinding& b = ImaqHolder().binding;
    for (void*& slot : b.slots)
        slot = nullptr;
    b.interfaces.clear();
    b.lib.Free();
}

bool CIMAQ::IsBound() { return ImaqHolder().Bound() != nullptr; }

int CIMAQ::EnumerateCameras(std::vector<std::string>* names)
{
    std::lock_guard<std::mutex> lock(ImaqHolder().mutex);
    SImaqBinding& b = ImaqHolder().binding;
    b.interfaces.clear();
    if (!b.lib.IsLoaded())
        return 0;
    // The SDK writes at most 256 bytes per name; the buffer is larger and terminated after.
    for (uint32_t i = 0; i < 1024; ++i) {
        char name[512] = {};
        if (b.QueryNames()(i, name) != 0)
            break;
        name[sizeof(name) - 1] = '\0';
        b.interfaces.push_back(name);
    }
    names->insert(names->end(), b.interfaces.begin(), b.interfaces.end());
    return int(b.interfaces.size());
}

void CIMAQ::ReportStatus(int32_t status)
{
    char text[256] = {};
    if (const SImaqBinding* b = ImaqHolder().Bound())
        b->ShowError()(status, text);
    text[sizeof(text) - 1] = '\0';
    QOR::ReportError("CIMAQ::Start", text);
    Stop();
}

bool CIMAQ::Start(int n)
{
    Stop();
    const SImaqBinding* b = ImaqHolder().Bound();
    std::string name;
    {
        std::lock_guard<std::mutex> lock(ImaqHolder().mutex);
        if (!b || n < 0 || size_t(n) >= b->interfaces.size())
            return false;
        name = b->interfaces[size_t(n)];
    }
    int32_t status = b->InterfaceOpen()(name.c_str(), &m_nInterface);
    if (status != 0) {
        m_nInterface = 0;
        ReportStatus(status);
        return false;
    }
    status = b->SessionOpen()(m_nInterface, &m_nSession);
    if (status != 0) {
        m_nSession = 0;
        ReportStatus(status);
        return false;
    }
    uint32_t width = 0, height = 0, bytesPerPixel = 0, bitsPerPixel = 0;
    if ((status = b->GetAttribute()(m_nSession, kImaqAttrRoiWidth, &width)) != 0 ||
        (status = b->GetAttribute()(m_nSession, kImaqAttrRoiHeight, &height)) != 0 ||
        (status = b->SetAttribute()(m_nSession, kImaqAttrAcqWindowWidth, width)) != 0 ||
        (status = b->SetAttribute()(m_nSession, kImaqAttrAcqWindowHeight, height)) != 0 ||
        (status = b->GetAttribute()(m_nSession, kImaqAttrBytesPerPixel, &bytesPerPixel)) != 0 ||
        (status = b->GetAttribute()(m_nSession, kImaqAttrBitsPerPixel, &bitsPerPixel)) != 0) {
        ReportStatus(status);
        return false;
    }
    if (bytesPerPixel != 1 && bytesPerPixel != 2) {
        Stop();
        return false;
    }
    if (width == 0 || height == 0 || width > kImaqMaxSide || height > kImaqMaxSide) {
        QOR::ReportError("CIMAQ::Start", "Image and frame size error.");
        Stop();
        return false;
    }
    try {
        m_vBuf.assign(size_t(width) * height * bytesPerPixel, 0);
    } catch (const std::bad_alloc&) {
        QOR::ReportError("CIMAQ::Start", "m_vBuf.resize() failed.");
        Stop();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = bitsPerPixel;
    if ((status = b->GrabSetup()(m_nSession, 1)) != 0) {
        ReportStatus(status);
        return false;
    }
    return true;
}

bool CIMAQ::GetImage(QOR::SDispPicture* /*picture*/, QOR::CFltImg* frame)
{
    const SImaqBinding* b = ImaqHolder().Bound();
    if (!b || m_nInterface == 0 || m_nSession == 0 || m_vBuf.empty())
        return false;
    void* address = m_vBuf.data();
    if (b->Grab()(m_nSession, &address, 1) != 0 || address != m_vBuf.data())
        return false;
    if (frame->IsEmpty()) {
        const uint32_t bits = m_nBitsPerPixel >= 1 && m_nBitsPerPixel <= 32 ? m_nBitsPerPixel : 8;
        frame->SetDisplayMode(QOR::CFltImg::FixedLimits);
        frame->SetDisplayLimit(0.0f, float(std::ldexp(1.0, int(bits)) - 1.0));
    }
    const size_t count = size_t(m_nWidth) * m_nHeight;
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
    } else if (m_vBuf.size() == 2 * count) {
        for (size_t i = 0; i < count; ++i) {
            uint16_t v = 0;
            std::memcpy(&v, &m_vBuf[2 * i], 2);
            dst[i] = float(v);
        }
    } else {
        return false;
    }
    frame->FloatDataChanged();
    return true;
}

int CIMAQ::GetExpoTime()
{
    const SImaqBinding* b = ImaqHolder().Bound();
    if (!b || m_nSession == 0)
        return 0;
    uint32_t value = 0;
    if (b->GetAttribute()(m_nSession, kImaqAttrExposure, &value) != 0)
        return 0;
    return int(value);
}

float CIMAQ::GetFrameRate()
{
    const SImaqBinding* b = ImaqHolder().Bound();
    if (!b || m_nSession == 0)
        return 0.0f;
    uint32_t value = 0;
    if (b->GetAttribute()(m_nSession, kImaqAttrFrameRate, &value) == 0 ||
        b->GetAttribute()(m_nSession, kImaqAttrFrameRateAlt, &value) == 0)
        return float(int32_t(value));
    return 60.0f;
}

int CIMAQ::SetExpoTime(int us)
{
    const SImaqBinding* b = ImaqHolder().Bound();
    if (us <= 0 || !b || m_nSession == 0)
        return 0;
    return b->SetAttribute()(m_nSession, kImaqAttrExposure, uint32_t(us)) == 0 ? us : 0;
}

void CIMAQ::Stop()
{
    const SImaqBinding* b = ImaqHolder().Bound();
    if (m_nSession != 0) {
        if (b) {
            b->StopAcquisition()(m_nSession);
            b->Close()(m_nSession, 1);
        }
        m_nSession = 0;
    }
    if (m_nInterface != 0) {
        if (b)
            b->Close()(m_nInterface, 1);
        m_nInterface = 0;
    }
    m_vBuf.clear();
}
