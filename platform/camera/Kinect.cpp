/*
 * Polls colour, infrared and depth streams of Kinect sensors through two library entry points and
 * the method tables of the objects they return. A list position encodes both sensor and stream
 * kind; Start decodes it, initialises the sensor and opens the stream, and m_nKind then steers how
 * GetImage sizes, reads and converts each frame. GetImage borrows a frame from the runtime, locks
 * its texture, copies the pixels and gives both back before returning. Initialize must come before
 * enumeration and Start.
 */
#include "camera/Kinect.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "Foundation/Report.h"
#include "camera/SdkLibrary.h"

namespace {

constexpr int kKinectWidth = 640;
constexpr int kKinectHeight = 480;

using FNuiGetSensorCount = int32_t (*)(int32_t*);
using FNuiCreateSensorByIndex = int32_t (*)(int32_t, SKinectSensor**);

// Callers use the positions directly: slots[0] counts sensors, slots[1] creates one.
constexpr const char* kKinectEntryNames[] = {"NuiGetSensorCount", "NuiCreateSensorByIndex"};
constexpr size_t kKinectEntryCount = 2;

using SKinectBinding = TSdkBinding<kKinectEntryCount>;

TSdkBindingHolder<SKinectBinding>& KinectHolder()
{
    static TSdkBindingHolder<SKinectBinding> holder;
    return holder;
}

}  // namespace

void CKinect::Initialize()
{
    std::lock_guard<std::mutex> lock(KinectHolder().mutex);
    SKinectBinding& b = KinectHolder().binding;
    if (b.lib.IsLoaded())
        return;
    if (!b.lib.Load(CamSdkLibraryName(5)))
        return;
    // A failed Bind has already closed the library, so the back-end counts as absent and a later
    // call may try again.
    if (!b.lib.Bind(kKinectEntryNames, b.slots, kKinectEntryCount))
        QOR::ReportError("CKinect::Initialize", "GetProcAddress failed.");
}

void CKinect::UnInitialize()
{
    std::lock_guard<std::mutex> lock(KinectHolder().mutex);
    SKinectBinding& b = KinectHolder().binding;
    // Cleared before the library closes, as the addresses point into it.
    for (void*& slot : b.slots)
        slot = nullptr;
    b.lib.Free();
}

bool CKinect::IsBound() { return KinectHolder().Bound() != nullptr; }

int CKinect::EnumerateCameras(std::vector<std::string>* names)
{
    const SKinectBinding* b = KinectHolder().Bound();
    if (!b)
        return 0;
    int32_t count = 0;
    if (reinterpret_cast<FNuiGetSensorCount>(b->slots[0])(&count) < 0 || count <= 0)
        return 0;
    // More sensors than any machine holds is a faulty reply.
    count = std::min<int32_t>(count, 64);
    // The order here is the stream kind that Start gets from n % 4 and GetImage tests; changing it
    // means changing both.
    static const char* const streams[4] = {"RGB", "infrared", "default depth", "near-mode depth"};
    for (int32_t i = 1; i <= count; ++i)
        for (const char* stream : streams)
            names->push_back("Kinect " + std::to_string(i) + ": " + stream);
    // Every sensor adds four entries whether or not it can deliver them all, which keeps the
    // arithmetic in Start valid.
    return int(count) * 4;
}

bool CKinect::Start(int n)
{
    Stop();
    const SKinectBinding* b = KinectHolder().Bound();
    if (!b || n < 0)
        return false;
    // Position 6, for example, gives kind 2 on sensor 1, listed as "Kinect 2: default depth".
    const int kind = n % 4;
    SKinectSensor* sensor = nullptr;
    if (reinterpret_cast<FNuiCreateSensorByIndex>(b->slots[1])(n / 4, &sensor) < 0 || !sensor || !sensor->methods) {
        QOR::ReportError("CKinect::Start", "pNuiCreateSensorByIndex failed.");
        return false;
    }
    // Stored before the checks below so that Stop can shut the sensor down after a failure.
    // m_hStream is still null then, which makes GetImage refuse.
    m_pSensor = sensor;
    if (sensor->methods->NuiStatus(sensor) != 0) {
        QOR::ReportError("CKinect::Start", "pNuiCreateSensorByIndex failed.");
        return false;
    }
    if (sensor->methods->NuiInitialize(sensor, 0x22) < 0) {
        QOR::ReportError("CKinect::Start", "NuiInitialize failed.");
        return false;
    }
    // Both depth kinds open image type 4; only the 0x20000 flag on the open call tells near mode
    // from the default.
    const int32_t type = kind == 0 ? 1 : kind == 1 ? 5 : 4;
    void* stream = nullptr;
    if (sensor->methods->NuiImageStreamOpen(sensor, type, 2, kind == 3 ? 0x20000u : 0u, 2, nullptr, &stream) < 0) {
        QOR::ReportError("CKinect::Start", "NuiImageStreamOpen failed.");
        Stop();
        return false;
    }
    m_hStream = stream;
    m_nKind = kind;
    return true;
}

bool CKinect::GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame)
{
    if (!m_pSensor || !m_hStream || !KinectHolder().Bound())
        return false;
    // The destination is made ready before a frame is fetched, so running out of memory leaves no
    // frame to give back.
    const size_t count = size_t(kKinectWidth) * kKinectHeight;
    try {
        if (m_nKind == 0)
            *picture = QOR::SDispPicture(kKinectWidth, kKinectHeight);
        else
            frame->Alloc(kKinectWidth, kKinectHeight);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (m_nKind != 0 && (frame->Width() != kKinectWidth || !frame->Data()))
        return false;
    const SKinectSensorMethods* s = m_pSensor->methods;
    SKinectImageFrame image;
    // Waits up to 2000 ms. Once this succeeds, every way out must release the frame.
    if (s->NuiImageStreamGetNextFrame(m_pSensor, m_hStream, 2000, &image) < 0)
        return false;
    SKinectTexture* texture = image.texture;
    // For depth, the frame's own texture is set aside and the pixels come from the one this call
    // supplies.
    if (m_nKind >= 2) {
        int32_t nearMode = m_nKind == 3 ? 1 : 0;
        texture = nullptr;
        if (s->NuiImageFrameGetDepthImagePixelFrameTexture(m_pSensor, m_hStream, &image, &nearMode, &texture) < 0) {
            s->NuiImageStreamReleaseFrame(m_pSensor, m_hStream, &image);
            return false;
        }
    }
    if (!texture || !texture->methods) {
        s->NuiImageStreamReleaseFrame(m_pSensor, m_hStream, &image);
        return false;
    }
    SKinectLockedRect rect;
    if (texture->methods->LockRect(texture, 0, &rect, nullptr, 0) < 0) {
        s->NuiImageStreamReleaseFrame(m_pSensor, m_hStream, &image);
        return false;
    }
    const size_t bytesPerPixel = m_nKind == 1 ? 2 : 4;
    // The conversion loops rely on this exact size: 307200 pixels make 614400 bytes for infrared
    // and 1228800 for the other kinds. The sign is tested before the cast, which would turn a
    // negative size into a huge one.
    if (!rect.bits || rect.size < 0 || size_t(rect.size) != count * bytesPerPixel) {
        texture->methods->UnlockRect(texture, 0);
        s->NuiImageStreamReleaseFrame(m_pSensor, m_hStream, &image);
        return false;
    }
    const unsigned char* src = rect.bits;
    if (m_nKind == 0) {
        unsigned char* dst = picture->rgb.data();
        for (size_t i = 0; i < count; ++i) {
            // Reverses the first three bytes and drops the fourth: 10, 20, 30, 0 becomes 30, 20,
            // 10.
            dst[3 * i] = src[4 * i + 2];
            dst[3 * i + 1] = src[4 * i + 1];
            dst[3 * i + 2] = src[4 * i];
        }
    } else {
        float* dst = frame->Data();
        // Depths outside the range are moved to its nearer end, not marked: a reading of 0 becomes
        // 800 by default and 400 in near mode.
        const float low = m_nKind == 3 ? 400.0f : 800.0f;
        const float high = m_nKind == 3 ? 3000.0f : 4000.0f;
        for (size_t i = 0; i < count; ++i) {
            uint16_t v = 0;
            if (m_nKind == 1) {
                std::memcpy(&v, src + 2 * i, 2);
                // Keeps the upper ten bits, so 65535 becomes 1023 and 640 becomes 10.
                dst[i] = float(v >> 6);
            } else {
                // The depth is the second 16-bit half of each four-byte pixel; the first half is
                // not read.
                std::memcpy(&v, src + 4 * i + 2, 2);
                dst[i] = std::clamp(float(v), low, high);
            }
        }
    }
    // src points into the locked texture and must not be used after this.
    texture->methods->UnlockRect(texture, 0);
    s->NuiImageStreamReleaseFrame(m_pSensor, m_hStream, &image);
    if (m_nKind == 0)
        frame->SetwxImage(*picture, true);
    else
        frame->FloatDataChanged();
    return true;
}

void CKinect::Stop()
{
    if (m_pSensor) {
        // The sensor's methods belong to the library, so they are called only while it is bound.
        if (KinectHolder().Bound())
            m_pSensor->methods->NuiShutdown(m_pSensor);
        m_pSensor = nullptr;
    }
    m_hStream = nullptr;
}
