#pragma once
// The state of the fake FlyCapture library, shared with the test through FakeFlyCapControl.
#include <cstdint>
#include <string>
#include <vector>

struct SFakeFlyCapCamera {
    std::string model;
    std::string resolution;
    bool color = false;
    bool infoFails = false;  // fc2GetCameraInfo fails for this camera
};

struct SFakeFlyCap {
    std::vector<SFakeFlyCapCamera> cameras;
    float frameRate = 30.0f;
    float shutterMs = 10.0f;
    int32_t shutterAuto = 1;
    // The raw frame fc2RetrieveBuffer delivers.
    uint32_t rows = 0, cols = 0, stride = 0, format = 0x80000000u;
    std::vector<unsigned char> frame;
    // The logged call that fails (text as in the log).
    std::string failCall;
    int failSkip = 0;  // matching calls that still succeed before the failing one
    std::vector<std::string> log;
    int contexts = 0;  // created and not destroyed
    int images = 0;    // created and not destroyed
};
