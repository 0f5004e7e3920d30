// A stand-in for the ultrasound SDK, built as libporta.so in the test tree.
#include <cstdio>
#include <cstring>
#include <string>

#include "FakeCamSdks.h"

#define FAKE_SONIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

SFakeSonix g_FakeSonix;

// Returns true for success, the reverse of a zero status code. The comparison covers the full
// text, so "portaInitMode 2" fails for mode 2 alone.
bool FakeSonixCall(const std::string& call)
{
    g_FakeSonix.log.push_back(call);
    return call != g_FakeSonix.failCall;
}

}  // namespace

FAKE_SONIX_EXPORT SFakeSonix* FakeSonixControl() { return &g_FakeSonix; }
FAKE_SONIX_EXPORT bool portaInit(int cine, const char* fw, const char*, const char*, const char* luts, int, int, int,
                                 int, int channels)
{
    // Goes to the log directly because the outcome is taken from initResult; failCall has no
    // effect on this function.
    g_FakeSonix.log.push_back("portaInit " + std::to_string(cine) + " " + fw + " " + luts + " " +
                              std::to_string(channels));
    return g_FakeSonix.initResult;
}
// The connector is used as an index and must lie within probeIds.
FAKE_SONIX_EXPORT int portaGetProbeID(int connector) { return g_FakeSonix.probeIds[connector]; }
FAKE_SONIX_EXPORT bool portaGetProbeName(char* text, int size, int id)
{
    // A name longer than the buffer the caller gave; the SDK cuts it to size - 1 characters.
    const std::string name = "probe" + std::to_string(id) + std::string(100, 'x');
    // snprintf writes at most size - 1 characters and then the terminator: size 10 and id 7 give
    // "probe7xxx".
    std::snprintf(text, size_t(size), "%s", name.c_str());
    return true;
}
FAKE_SONIX_EXPORT bool portaSelectProbe(int id) { return FakeSonixCall("portaSelectProbe " + std::to_string(id)); }
FAKE_SONIX_EXPORT bool portaActivateProbeConnector(int c)
{
    return FakeSonixCall("portaActivateProbeConnector " + std::to_string(c));
}
FAKE_SONIX_EXPORT bool portaInitMode(int mode) { return FakeSonixCall("portaInitMode " + std::to_string(mode)); }
FAKE_SONIX_EXPORT bool portaSetDisplayDimensions(int, int w, int h)
{
    return FakeSonixCall("portaSetDisplayDimensions " + std::to_string(w) + " " + std::to_string(h));
}
FAKE_SONIX_EXPORT void portaSetRawDataCallback(bool (*callback)(void*, const short*), void* context)
{
    // There is no result to fail and nothing is logged; the test finds the pair here and can
    // deliver data through it.
    g_FakeSonix.callback = callback;
    g_FakeSonix.context = context;
}
FAKE_SONIX_EXPORT bool portaRunImage() { return FakeSonixCall("portaRunImage"); }
FAKE_SONIX_EXPORT bool portaStopImage() { return FakeSonixCall("portaStopImage"); }
#ifndef WEXLO_FAKE_SDK_PARTIAL
// The partial build has no such symbol, so looking it up by name fails there while the other entry
// points still resolve.
FAKE_SONIX_EXPORT bool portaShutdown() { return FakeSonixCall("portaShutdown"); }
#else
FAKE_SONIX_EXPORT int FakeSdkPartial() { return 1; }
#endif
// Just two names are known; the rest read as 0, the same value as an rfSamples or rfLines set to
// 0.
FAKE_SONIX_EXPORT int portaGetParam(const char* name)
{
    if (std::strcmp(name, "porta-rfsamples") == 0)
        return g_FakeSonix.rfSamples;
    if (std::strcmp(name, "porta-rflines") == 0)
        return g_FakeSonix.rfLines;
    return 0;
}
// C linkage leaves the parameters out of the symbol name, so these three can be found by name
// although they are declared without any.
FAKE_SONIX_EXPORT bool portaGetBwImage() { return false; }
FAKE_SONIX_EXPORT bool portaGetDisplayDimensions() { return false; }
FAKE_SONIX_EXPORT bool portaSetDisplayCallback() { return false; }
