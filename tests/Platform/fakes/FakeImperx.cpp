// A stand-in for the Imperx Camera Link library, built as libVCECLB.so in the test tree.
#include <cstdint>
#include <cstring>
#include <string>

#include "FakeCamSdks.h"

#define FAKE_IMPERX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

SFakeImperx g_FakeImperx;
int g_FakeImperxBoard = 0;
size_t g_FakeImperxEnum = 0;

// The call is logged before it is compared, so a call that is made to fail still shows in the log.
// The whole text has to match failCall, arguments included: "GetDMAAccessEx 1" fails for channel 1
// and no other.
int32_t FakeImperxCall(const std::string& call)
{
    g_FakeImperx.log.push_back(call);
    return call == g_FakeImperx.failCall ? -1 : 0;
}

}  // namespace

FAKE_IMPERX_EXPORT SFakeImperx* FakeImperxControl() { return &g_FakeImperx; }
FAKE_IMPERX_EXPORT void* VCECLB_EnumInit()
{
    // There is one cursor for all callers, so opening a second enumeration restarts the first.
    g_FakeImperxEnum = 0;
    return &g_FakeImperxEnum;
}
FAKE_IMPERX_EXPORT int32_t VCECLB_EnumNext(void*, void* info)
{
    uint32_t size = 0;
    // The caller puts the record size in the first four bytes; a size other than 24 is refused
    // like the end of the list.
    std::memcpy(&size, info, 4);
    if (size != 24 || g_FakeImperxEnum >= g_FakeImperx.boards.size())
        return -1;
    // The record gets a pointer into the board's own string, which stays valid only while the test
    // leaves boards unchanged.
    const char* name = g_FakeImperx.boards[g_FakeImperxEnum++].c_str();
    std::memcpy(static_cast<char*>(info) + 16, &name, sizeof(name));
    return 0;
}
FAKE_IMPERX_EXPORT int32_t VCECLB_EnumClose(void*) { return FakeImperxCall("EnumClose"); }
FAKE_IMPERX_EXPORT void* VCECLB_Init() { return FakeImperxCall("Init") == 0 ? &g_FakeImperxBoard : nullptr; }
FAKE_IMPERX_EXPORT int32_t VCECLB_Done(void*) { return FakeImperxCall("Done"); }
FAKE_IMPERX_EXPORT int32_t VCECLB_GetDMAAccessEx(void*, uint8_t channel)
{
    return FakeImperxCall("GetDMAAccessEx " + std::to_string(channel));
}
FAKE_IMPERX_EXPORT int32_t VCECLB_ReleaseDMAAccessEx(void*, uint8_t) { return FakeImperxCall("ReleaseDMAAccessEx"); }
FAKE_IMPERX_EXPORT int32_t VCECLB_GetPredefinedTapConfig(uint32_t, void* tap)
{
    // This byte pattern is what PrepareEx looks for to tell that the caller passed the tap
    // configuration on.
    std::memset(tap, 0x5A, 4);
    return FakeImperxCall("GetPredefinedTapConfig");
}
FAKE_IMPERX_EXPORT int32_t VCECLB_LearnFrameSizeEx(void*, uint8_t, uint32_t* width, uint32_t* height)
{
    *width = g_FakeImperx.width;
    *height = g_FakeImperx.height;
    return FakeImperxCall("LearnFrameSizeEx");
}
FAKE_IMPERX_EXPORT int32_t VCECLB_PrepareEx(void*, uint8_t, const void* desc)
{
    uint32_t member24 = 0, tap = 0;
    std::memcpy(&member24, static_cast<const char*>(desc) + 24, 4);
    std::memcpy(&tap, static_cast<const char*>(desc) + 32, 4);
    // With 3 at offset 24 and the pattern at offset 32 the log reads "PrepareEx 3 tap"; failCall
    // must then hold the suffix too.
    return FakeImperxCall("PrepareEx " + std::to_string(member24) + (tap == 0x5A5A5A5A ? " tap" : ""));
}
FAKE_IMPERX_EXPORT int32_t VCECLB_StartGrabEx(void*, uint8_t, uint32_t, void (*callback)(void*, const void*),
                                              void* context)
{
    // The callback is kept even when the call is set to fail, so the test can invoke it through
    // the control structure.
    g_FakeImperx.callback = callback;
    g_FakeImperx.context = context;
    return FakeImperxCall("StartGrabEx");
}
FAKE_IMPERX_EXPORT int32_t VCECLB_StopGrabEx(void*, uint8_t) { return FakeImperxCall("StopGrabEx"); }
#ifndef WEXLO_FAKE_SDK_PARTIAL
FAKE_IMPERX_EXPORT int32_t VCECLB_UnpackRawPixelsEx() { return FakeImperxCall("UnpackRawPixelsEx"); }
#else
FAKE_IMPERX_EXPORT int FakeSdkPartial() { return 1; }
#endif
