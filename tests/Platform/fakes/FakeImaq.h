#pragma once
// The state of the fake NI-IMAQ library, shared with the test through FakeImaqControl.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SFakeImaq {
    std::vector<std::string> interfaces;
    std::vector<std::pair<uint32_t, uint32_t>> attributes;  // number, value
    // The bytes imgGrab copies into the caller's buffer (as many as the frame takes).
    std::vector<unsigned char> frame;
    // The logged call that fails (text as in the log).
    std::string failCall;
    std::vector<std::string> log;
};
