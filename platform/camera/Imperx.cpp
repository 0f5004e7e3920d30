/*
 * Grabs 16-bit grey frames from Camera Link channels through SDK entry points that are kept in one
 * binding for the whole process. Start opens the SDK, claims a channel, learns the frame size into
 * m_Desc and registers FrameCallback; from then on frames arrive without being asked for. The
 * callback drops them until m_HandOver holds both a target and a request, then fills the target
 * with floats and clears both. Initialize must have bound the library before enumeration or Start
 * can succeed, and Stop undoes whatever Start reached.
 */
#include "camera/Imperx.h"

#include <cstring>
#include <mutex>
#include <new>

#include "Foundation/Report.h"
#include "camera/SdkLibrary.h"

namespace {

// The largest side a frame may report; a larger one is a faulty reply, not a camera.
constexpr uint32_t kImperxMaxSide = 32768;

using FImperxCallback = void (*)(void*, const void*);
using FVceDone = int32_t (*)(void*);
using FVceEnumClose = int32_t (*)(void*);
using FVceEnumInit = void* (*)();
using FVceEnumNext = int32_t (*)(void*, void*);
using FVceGetDmaAccess = int32_t (*)(void*, uint8_t);
using FVceGetTapConfig = int32_t (*)(uint32_t, void*);
using FVceInit = void* (*)();
using FVceLearnFrameSize = int32_t (*)(void*, uint8_t, uint32_t*, uint32_t*);
using FVcePrepare = int32_t (*)(void*, uint8_t, SImperxFrameDesc*);
using FVceReleaseDmaAccess = int32_t (*)(void*, uint8_t);
using FVceStartGrab = int32_t (*)(void*, uint8_t, uint32_t, FImperxCallback, void*);
using FVceStopGrab = int32_t (*)(void*, uint8_t);

// The entry points, in resolving order.
constexpr const char* kImperxEntryNames[] = {
    "VCECLB_Done",         "VCECLB_EnumClose",          "VCECLB_EnumInit",         "VCECLB_EnumNext",
    "VCECLB_GetDMAAccessEx", "VCECLB_GetPredefinedTapConfig", "VCECLB_Init",     "VCECLB_LearnFrameSizeEx",
    "VCECLB_PrepareEx",    "VCECLB_ReleaseDMAAccessEx", "VCECLB_StartGrabEx",      "VCECLB_StopGrabEx",
    "VCECLB_UnpackRawPixelsEx"};
// The count follows the table, but the numbers passed to Fn do not: Fn<FVceInit>(6) reaches
// VCECLB_Init only because that name stands seventh. Inserting or moving a name means renumbering
// the calls.
constexpr size_t kImperxEntryCount = sizeof(kImperxEntryNames) / sizeof(kImperxEntryNames[0]);

using SImperxBinding = TSdkBinding<kImperxEntryCount>;

TSdkBindingHolder<SImperxBinding>& ImperxHolder()
{
    // Built on the first call, which C++ makes thread-safe, so no start-up order between source
    // files matters.
    static TSdkBindingHolder<SImperxBinding> holder;
    return holder;
}

// The enumeration record: its size first, the device name pointer at byte 16.
struct SImperxEnumInfo {
    uint32_t size = sizeof(SImperxEnumInfo);
    uint32_t reserved4[3] = {};
    const char* name = nullptr;
};
// Four bytes of size and twelve reserved put the pointer at 16; with 8-byte pointers the record
// ends at 24.
static_assert(sizeof(SImperxEnumInfo) == 24 && offsetof(SImperxEnumInfo, name) == 16);

}  // namespace

void CImperx::Initialize()
{
    std::lock_guard<std::mutex> lock(ImperxHolder().mutex);
    SImperxBinding& b = ImperxHolder().binding;
    if (b.lib.IsLoaded())
        return;
    if (!b.lib.Load(CamSdkLibraryName(4)))
        return;
    // Bind frees the library when a name is missing, so IsLoaded stays false and a later
    // Initialize tries again.
    if (!b.lib.Bind(kImperxEntryNames, b.slots, kImperxEntryCount))
        QOR::ReportError("CImperx::Initialize", "GetProcAddress failed.");
}

void CImperx::UnInitialize()
{
    std::lock_guard<std::mutex> lock(ImperxHolder().mutex);
    SImperxBinding& b = ImperxHolder().binding;
    // The slots hold addresses inside the library and must not outlive it.
    for (void*& slot : b.slots)
        slot = nullptr;
    b.lib.Free();
}

bool CImperx::IsBound() { return ImperxHolder().Bound() != nullptr; }

int CImperx::EnumerateCameras(std::vector<std::string>* names)
{
    const SImperxBinding* b = ImperxHolder().Bound();
    if (!b)
        return 0;
    void* handle = b->Fn<FVceEnumInit>(2)();
    if (!handle)
        return 0;
    int count = 0;
    SImperxEnumInfo info;
    // A bounded walk: an SDK that never ends its list does not hang the program.
    while (count < 256 && b->Fn<FVceEnumNext>(3)(handle, &info) == 0) {
        // An entry without a name is still listed, as an empty string: Start takes the list
        // position as the channel number, so skipping one would shift those after it.
        names->push_back(info.name ? std::string(info.name, strnlen(info.name, 256)) : std::string());
        ++count;
        // A fresh record restores the size field and keeps the last name from carrying over to the
        // next entry.
        info = SImperxEnumInfo();
    }
    b->Fn<FVceEnumClose>(1)(handle);
    return count;
}

bool CImperx::Start(int n)
{
    Stop();
    const SImperxBinding* b = ImperxHolder().Bound();
    // The channel is stored in one byte; without the upper limit, 256 would open channel 0.
    if (!b || n < 0 || n > 255)
        return false;
    m_nChannel = uint8_t(n);
    m_hBoard = b->Fn<FVceInit>(6)();
    if (!m_hBoard) {
        QOR::ReportError("CImperx::Start", "pVCECLB_Init failed.");
        return false;
    }
    // From here m_hBoard is set, so every failure leaves through Stop, which closes the handle.
    if (b->Fn<FVceGetDmaAccess>(4)(m_hBoard, m_nChannel) != 0) {
        QOR::ReportError("CImperx::Start", "pVCECLB_GetDMAAccessEx failed.");
        Stop();
        return false;
    }
    // Starting from a blank description keeps the size of an earlier channel from surviving.
    // FrameCallback refuses frames while either side is zero.
    m_Desc = SImperxFrameDesc();
    b->Fn<FVceGetTapConfig>(5)(1, m_Desc.tapConfig);
    b->Fn<FVceLearnFrameSize>(7)(m_hBoard, m_nChannel, &m_Desc.width, &m_Desc.height);
    if (b->Fn<FVcePrepare>(8)(m_hBoard, m_nChannel, &m_Desc) != 0) {
        QOR::ReportError("CImperx::Start", "pVCECLB_PrepareEx failed.");
        Stop();
        return false;
    }
    // m_Desc must be complete by now, since the callback reads it and may run before Start
    // returns.
    if (b->Fn<FVceStartGrab>(10)(m_hBoard, m_nChannel, 0, &CImperx::FrameCallback, this) != 0) {
        QOR::ReportError("CImperx::Start", "pVCECLB_StartGrabEx failed.");
        Stop();
        return false;
    }
    return true;
}

void CImperx::FrameCallback(void* context, const void* record)
{
    auto* self = static_cast<CImperx*>(context);
    if (!self || !record)
        return;
    // The frame record: data pointer at byte 8, byte size at byte 16, status at byte 20.
    const auto* bytes = static_cast<const unsigned char*>(record);
    const unsigned char* data = nullptr;
    uint32_t size = 0, status = 0;
    std::memcpy(&data, bytes + 8, sizeof(data));
    std::memcpy(&size, bytes + 16, 4);
    std::memcpy(&status, bytes + 20, 4);

    SCamHandOver& h = self->m_HandOver;
    // Held until the last pixel is written, so code that changes the target under this mutex waits
    // for the copy to end.
    std::lock_guard<std::mutex> lock(h.mutex);
    // A frame with a non-zero status is passed over without an error; the request stays open for
    // the next one.
    if (!h.target || !h.request || status != 0)
        return;
    const uint32_t w = self->m_Desc.width, hgt = self->m_Desc.height;
    // Widened before multiplying: in 32 bits, 65536 x 65536 x 2 would wrap to 0 and match an empty
    // frame. A 2048 x 1024 frame must report 4194304 bytes.
    const uint64_t expected = uint64_t(w) * hgt * 2;
    bool ok = data && w > 0 && hgt > 0 && w <= kImperxMaxSide && hgt <= kImperxMaxSide && size == expected;
    if (ok) {
        try {
            // The exception is caught here because it must not travel up into the SDK's calling
            // code.
            h.target->Alloc(int(w), int(hgt));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        ok = ok && h.target->Width() == int(w) && h.target->Height() == int(hgt) && h.target->Data();
    }
    // Without a target, later callbacks return early until a new one is set.
    if (!ok) {
        h.error = true;
        h.target = nullptr;
        return;
    }
    float* dst = h.target->Data();
    const size_t count = size_t(w) * hgt;
    for (size_t i = 0; i < count; ++i) {
        uint16_t v = 0;
        // Copied bytewise, so the SDK's buffer need not be aligned. Values are not scaled: 4095
        // becomes 4095.0.
        std::memcpy(&v, data + 2 * i, 2);
        dst[i] = float(v);
    }
    h.target->FloatDataChanged();
    // Letting go of the target keeps the next frame from overwriting an image its owner may
    // already be reading.
    h.target = nullptr;
    h.error = false;
    h.request = false;
}

void CImperx::Stop()
{
    if (m_hBoard) {
        if (const SImperxBinding* b = ImperxHolder().Bound()) {
            // Grabbing ends first, then channel access, then the handle that both calls need. With
            // the SDK unbound, the handle is merely forgotten.
            b->Fn<FVceStopGrab>(11)(m_hBoard, m_nChannel);
            b->Fn<FVceReleaseDmaAccess>(9)(m_hBoard, m_nChannel);
            b->Fn<FVceDone>(0)(m_hBoard);
        }
        m_hBoard = nullptr;
    }
    m_HandOver.SetTarget(nullptr);
}
