#pragma once
// Kinect sensors, bound at run time (library "libKinect10.so"). Each sensor is listed as four
// devices: its colour, infrared, default-depth and near-mode-depth streams; list position n opens
// stream n % 4 of sensor n / 4. Frames are polled, 640 x 480.
#include <cstdint>
#include <string>
#include <vector>

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"
#include "camera/KinectRuntime.h"

class CKinect {
public:
    CKinect() = default;
    ~CKinect() { Stop(); }
    CKinect(const CKinect&) = delete;
    CKinect& operator=(const CKinect&) = delete;

    static void Initialize();
    static int EnumerateCameras(std::vector<std::string>* names);
    static void UnInitialize();
    static bool IsBound();

    // Opens stream n % 4 of sensor n / 4. A sensor whose status or initialisation failed is kept
    // until Stop.
    bool Start(int n);
    // The next frame: colour into the picture and then the frame, the others into the float plane.
    bool GetImage(QOR::SDispPicture* picture, QOR::CFltImg* frame);
    void Stop();

private:
    SKinectSensor* m_pSensor = nullptr;
    void* m_hStream = nullptr;
    int m_nKind = 0;
};
