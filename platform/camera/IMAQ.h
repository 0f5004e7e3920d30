#pragma once
// NI-IMAQ frame-grabber interfaces, bound at run time (library "libimaq.so"). Each interface
// the SDK names is one device; frames are grey, 8 or 16 bits per sample.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"

class CIMAQ {
public:
    CIMAQ() = default;
    ~CIMAQ() { Stop(); }
    CIMAQ(const CIMAQ&) = delete;
    CIMAQ& operator=(const CIMAQ&) = delete;

    // Binds the SDK when installed; returns at once when bound.
    static void Initialize();
    // Appends the interface names; returns how many (0 when the SDK is absent).
    static int EnumerateCameras(std::vector<std::string>* names);
    // Forgets the SDK and its entry points.
    static void UnInitialize();
    static bool IsBound();

    // Opens interface n of the last enumeration and starts acquiring; false leaves it closed.
    bool Start(int n);
    int GetExpoTime();
    float GetFrameRate();
    int SetExpoTime(int us);
    // The next frame into the float plane of frame; the picture is not used.
    bool GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame);
    void Stop();

private:
    void ReportStatus(int32_t status);

    uint32_t m_nInterface = 0;
    uint32_t m_nSession = 0;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nBitsPerPixel = 0;
    std::vector<unsigned char> m_vBuf;
};
