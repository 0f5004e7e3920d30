#pragma once
// FlyCapture cameras over the SDK's C interface, bound at run time (library
// "libflycapture-c.so"). Mono 8 and 16 bits go into the float plane; every other format is
// converted by the SDK to RGB into the device picture and then the frame.
#include <cstdint>
#include <string>
#include <vector>

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"
#include "camera/SdkRecords.h"

class CFlyCap {
public:
    CFlyCap();
    ~CFlyCap() { Stop(); }
    CFlyCap(const CFlyCap&) = delete;
    CFlyCap& operator=(const CFlyCap&) = delete;

    static void Initialize();
    // Appends one name per camera whose information could be read; the SDK index of each
    // listed camera is kept for Start.
    static int EnumerateCameras(std::vector<std::string>* names);
    static void UnInitialize();
    static bool IsBound();

    // Opens the camera at list position n of the last enumeration.
    bool Start(int n);
    int GetExpoTime();
    float GetFrameRate();
    // The exposure written (at most one frame period), 0 when refused.
    int SetExpoTime(int us);
    bool GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame);
    void Stop();

private:
    bool GetProperty(int32_t type, SFc2Property* property);

    void* m_hContext = nullptr;
    SFc2Image m_rawI;
    SFc2Image m_conI;
};
