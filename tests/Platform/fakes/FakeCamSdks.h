#pragma once
// The state of the fake Camera Link, Kinect and ultrasound libraries, shared with the tests through
// FakeImperxControl, FakeKinectControl and FakeSonixControl.
#include <cstdint>
#include <string>
#include <vector>

struct SFakeImperx {
    std::vector<std::string> boards;
    uint32_t width = 4, height = 3;
    std::string failCall;  // the logged call that fails
    std::vector<std::string> log;
    void (*callback)(void*, const void*) = nullptr;
    void* context = nullptr;
};

struct SFakeKinect {
    int32_t sensorCount = 1;
    int32_t countResult = 0;
    int32_t status = 0;
    std::string failCall;
    std::vector<std::string> log;
    // The bytes the locked texture holds and the size it reports.
    std::vector<unsigned char> texture;
    int32_t lockedSize = 0;
};

struct SFakeSonix {
    bool initResult = true;
    int probeIds[3] = {31, 31, 31};
    int rfSamples = 8, rfLines = 2;
    std::string failCall;
    std::vector<std::string> log;
    bool (*callback)(void*, const short*) = nullptr;
    void* context = nullptr;
};
