#pragma once
// Imperx Camera Link frame grabbers, bound at run time (library "libVCECLB.so"). Each channel
// the SDK enumerates is one device; frames are unsigned 16-bit grey, delivered by the SDK's
// frame callback on its own thread through the hand-over record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/HandOver.h"

// The SDK's frame description, as far as this program touches it.
struct SImperxFrameDesc {
    uint32_t reserved0 = 0;
    uint32_t width = 0;  // byte 4
    uint32_t reserved8[2] = {};
    uint32_t height = 0;  // byte 16
    uint32_t reserved20 = 0;
    uint32_t member24 = 12;  // byte 24
    uint32_t reserved28 = 0;
    uint32_t tapConfig[32] = {};  // byte 32
};
static_assert(offsetof(SImperxFrameDesc, height) == 16 && offsetof(SImperxFrameDesc, tapConfig) == 32);

class CImperx {
public:
    CImperx() = default;
    ~CImperx() { Stop(); }
    CImperx(const CImperx&) = delete;
    CImperx& operator=(const CImperx&) = delete;

    static void Initialize();
    static int EnumerateCameras(std::vector<std::string>* names);
    static void UnInitialize();
    static bool IsBound();

    // Opens channel n and starts grabbing; false leaves the object closed.
    bool Start(int n);
    void Stop();

    // The SDK's frame callback: context is the object, record the SDK's frame record.
    static void FrameCallback(void* context, const void* record);

    SCamHandOver m_HandOver;

private:
    void* m_hBoard = nullptr;
    uint8_t m_nChannel = 0;
    SImperxFrameDesc m_Desc;
};
