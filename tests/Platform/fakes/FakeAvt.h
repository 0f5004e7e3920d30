#pragma once
// The state of the fake PvApi library, shared with the test through FakeAvtControl.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct SFakeAvt {
    int32_t initializeResult = 0;
    // Cameras: unique id and name.
    std::vector<std::pair<uint32_t, std::string>> cameras;
    std::string pixelFormat = "Mono8";
    std::map<std::string, uint32_t> uint32s;  // absent: the read fails
    float frameRate = 30.0f;
    uint32_t exposureMin = 10, exposureMax = 100000;
    // The bytes a finished frame holds, and its wait result and completion status.
    std::vector<unsigned char> frame;
    int32_t waitResult = 0;
    int32_t frameStatus = 0;
    // The logged call that fails (text as in the log).
    std::string failCall;
    std::vector<std::string> log;
    // Called with each logged call, on the caller's thread, after it is logged.
    std::function<void(const std::string&)> onCall;
    int initializeCalls = 0;
    int unInitializeCalls = 0;
};
