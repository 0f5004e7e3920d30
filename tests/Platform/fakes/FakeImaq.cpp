// A stand-in for the NI-IMAQ library, built as libimaq.so in the test tree: interfaces, frame
// attributes and failures set by the test through FakeImaqControl, every call logged.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FakeImaq.h"

namespace {

SFakeImaq g_FakeImaq;

// Compares the full logged text, arguments included, so one attribute or interface can be made to
// fail while the others work.
bool FakeImaqFails(const std::string& call)
{
    g_FakeImaq.log.push_back(call);
    return call == g_FakeImaq.failCall;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) SFakeImaq* FakeImaqControl() { return &g_FakeImaq; }

__attribute__((visibility("default"))) int32_t imgInterfaceQueryNames(uint32_t index, char* name)
{
    // The negative result past the last interface is what ends a caller's enumeration. These
    // queries are not logged.
    if (index >= g_FakeImaq.interfaces.size())
        return -1;
    // The caller's name buffer must hold 256 bytes: strncpy fills 255, padding with zeros, and the
    // terminator follows.
    std::strncpy(name, g_FakeImaq.interfaces[index].c_str(), 255);
    name[255] = '\0';
    return 0;
}

__attribute__((visibility("default"))) int32_t imgInterfaceOpen(const char* name, uint32_t* id)
{
    if (FakeImaqFails(std::string("imgInterfaceOpen ") + name))
        return -10;
    *id = 7;
    return 0;
}

__attribute__((visibility("default"))) int32_t imgSessionOpen(uint32_t, uint32_t* id)
{
    if (FakeImaqFails("imgSessionOpen"))
        return -11;
    *id = 9;
    return 0;
}

__attribute__((visibility("default"))) int32_t imgGetAttribute(uint32_t, uint32_t attribute, void* value)
{
    char call[64];
    // Attributes are logged in upper-case hex without a prefix, so 0x1F reads "imgGetAttribute
    // 1F"; failCall has to use the same form.
    std::snprintf(call, sizeof(call), "imgGetAttribute %X", unsigned(attribute));
    if (FakeImaqFails(call))
        return -12;
    for (const auto& [number, v] : g_FakeImaq.attributes)
        if (number == attribute) {
            // Copies as many bytes as the stored value has, so the caller's variable must be at
            // least that large.
            std::memcpy(value, &v, sizeof(v));
            return 0;
        }
    return -13;
}

__attribute__((visibility("default"))) int32_t imgSetAttribute(uint32_t, uint32_t attribute, uint32_t value)
{
    char call[64];
    std::snprintf(call, sizeof(call), "imgSetAttribute %X %u", unsigned(attribute), unsigned(value));
    // The value is only logged: a later imgGetAttribute still returns what the test listed.
    return FakeImaqFails(call) ? -14 : 0;
}

__attribute__((visibility("default"))) int32_t imgGrabSetup(uint32_t, uint32_t startNow)
{
    return FakeImaqFails("imgGrabSetup " + std::to_string(startNow)) ? -15 : 0;
}

__attribute__((visibility("default"))) int32_t imgGrab(uint32_t, void** buffer, uint32_t)
{
    if (FakeImaqFails("imgGrab"))
        return -16;
    // Writes into the buffer the caller passes in and does not replace the pointer. No size is
    // passed, so that buffer must hold the whole test frame.
    std::memcpy(*buffer, g_FakeImaq.frame.data(), g_FakeImaq.frame.size());
    return 0;
}

__attribute__((visibility("default"))) int32_t imgSessionStopAcquisition(uint32_t)
{
    // Goes straight to the log, so failCall has no influence here, nor on imgClose.
    g_FakeImaq.log.push_back("imgSessionStopAcquisition");
    return 0;
}

__attribute__((visibility("default"))) int32_t imgClose(uint32_t id, uint32_t)
{
    // Sessions have id 9 and interfaces id 7, so the log shows which was closed and in what order.
    g_FakeImaq.log.push_back("imgClose " + std::to_string(id));
    return 0;
}

__attribute__((visibility("default"))) int32_t imgShowError(int32_t status, char* text)
{
    // Each call that can be made to fail has its own code, so a text such as "Fake IMAQ error -12"
    // points to imgGetAttribute. The text buffer must hold 256 bytes.
    std::snprintf(text, 256, "Fake IMAQ error %d", int(status));
    return 0;
}

}  // extern "C"
