#pragma once
// Ultrasound probes, bound at run time (library "libporta.so"). Each connector that holds a
// probe is one device; a frame is the raw RF data of one image, signed 16-bit samples delivered
// by the SDK's raw-data callback on its own thread through the hand-over record. The SDK's
// firmware and settings folders lie under kSonixSdkFolder.
#include <string>
#include <vector>

#include "camera/HandOver.h"

constexpr const char* kSonixSdkFolder = "/opt/porta/";

class CSonix {
public:
    CSonix() = default;
    ~CSonix() { Stop(); }
    CSonix(const CSonix&) = delete;
    CSonix& operator=(const CSonix&) = delete;

    static void Initialize();
    // Starts the probe system at the first call that succeeds, then lists the probes.
    static int EnumerateCameras(std::vector<std::string>* names);
    // Shuts the probe system down when it was started and forgets the SDK.
    static void UnInitialize();
    static bool IsBound();

    // Starts imaging with the n-th connector that holds a probe.
    bool Start(int n);
    void Stop();

    // The SDK's raw-data callback: context is the object; true when the frame was taken.
    static bool GetRFData(void* context, const short* data);

    SCamHandOver m_HandOver;

private:
    bool m_bRunning = false;
};
