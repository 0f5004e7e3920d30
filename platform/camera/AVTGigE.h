#pragma once
// Allied Vision GigE cameras over PvApi, bound at run time (library "libPvAPI.so"). Frames are
// Mono8 or Mono16 into the float plane, or Rgb24 into the device picture and then the frame.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"
#include "camera/SdkRecords.h"

class CAVTGigE {
public:
    CAVTGigE();
    ~CAVTGigE() { Stop(); }
    CAVTGigE(const CAVTGigE&) = delete;
    CAVTGigE& operator=(const CAVTGigE&) = delete;

    // Binds the SDK and calls PvInitialize; returns at once when bound.
    static void Initialize();
    // Appends the camera names; returns how many (0 when the SDK is absent).
    static int EnumerateCameras(std::vector<std::string>* names);
    // Calls PvUnInitialize and forgets the SDK.
    static void UnInitialize();
    static bool IsBound();

    // Opens camera n of the last enumeration and starts continuous capture.
    bool Start(int n);
    int GetExpoTime();
    float GetFrameRate();
    // The exposure in effect (the request limited to the camera's range), 0 when refused.
    int SetExpoTime(int us);
    // Waits at most one second for the next frame, giving up early when stop is set.
    bool GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame, const std::atomic<bool>* stop = nullptr);
    void Stop();

private:
    void Close();

    void* m_hCamera = nullptr;
    SPvFrame m_Frame;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    std::vector<unsigned char> m_vBuf;
};
