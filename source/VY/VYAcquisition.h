#pragma once
#include <functional>
#include <string>

#include <wx/string.h>

#include "Foundation/FieldRule.h"
#include "Image/Img2D.h"
#include "serial/ComPort.h"
#include "usb/AotfUsb.h"

class CVYFrame;

// The acquisition record: the whole state of the one image acquisition of the process, held by
// the VY application object. The starting commands fill it and write nKind last; the camera
// events advance it (CVYFrame::ImageAcquisition), the instrument steps read it and
// CVYFrame::StopAcquisition resets it.
struct SAcqInfo {
    // Whether the commands that drive the piezo behind Quill first remind the user of it.
    bool bRemindQuill = true;
    CComPort* pComPort = nullptr;  // the one serial port of the process; owned by CVYApp
    CAotf* pAotf = nullptr;        // controller held during an AOTF acquisition; owned
    // Per-pixel sums of the red, green and blue bytes of the frames of one time average.
    QOR::CImg2D<unsigned int> imgSumR;
    QOR::CImg2D<unsigned int> imgSumG;
    QOR::CImg2D<unsigned int> imgSumB;
    // 0 none, 1 multiple images, 2 projector, 3 linear stage, 4 rotary stage, 5 piezo behind
    // Quill, 6 serial piezo stage, 7 38-58 V piezo driver, 8 AOTF sweep, 9 projector with
    // linear stage, 10 projector with rotary stage.
    int nKind = 0;
    int nCycles = 1;
    int nTimeLag = 0;  // milliseconds the camera pauses after each cycle but the last
    int nCycle = 0;
    int nSteps = 0;
    int nStep = 0;     // 0 .. nSteps between events
    int nAveNum = 1;   // frames averaged into one saved image
    int nAveCount = 0;
    int nLastCOM = 1;  // the serial port last used; the default answer of the port prompts
    wxString strFolder;
    wxString strGroup;
    wxString strExt;
    CVYFrame* pCamFrame = nullptr;   // compared only, never followed
    CVYFrame* pProjFrame = nullptr;  // the window whose batch holds the patterns
    int nPulses = 0;                 // linear-stage pulses per step, signed
    float fAngle = 0;                // rotary-stage degrees per step
    float fStart = 0;                // piezo value of step 0 (V, or microns in closed loop)
    float fIncrement = 0;
    bool bEcho = false;              // AOTF replies to standard output
    int nChannels = 8;
    int nStartWL = 1000;
    int nStepWL = 50;
    // Frames of the running series that could not be saved: the log window opens with the
    // completion message when any failed.
    int nFailedSaves = 0;

    // The reset of StopAcquisition: every field but nAveNum, nLastCOM, bRemindQuill, the sums
    // and the two device pointers.
    void Reset();
};

// The waits of the instrument steps go through one replaceable sleep, so tests do not wait.
using FAcqSleep = std::function<void(int ms)>;
FAcqSleep SetAcqSleep(FAcqSleep sleep);
void AcqSleep(int ms);

// TCP port of the companion program Quill on the loopback address (2000; tests choose their
// own). Returns the previous port.
int SetQuillPort(int port);

// What the instruments may be sent, for the device commands and the acquisitions alike. The
// prompts name the piezo drivers' ranges; a rotation, a closed-loop position and the companion
// program's voltage get bounds far beyond any stage's travel, so that only finite values of sane
// length reach a device.
inline constexpr QOR::SFieldRule kVYRotationDegrees = QOR::FieldRange(-36000, 36000, 0, nullptr);
inline constexpr QOR::SFieldRule kVYOpenLoopVolts = QOR::FieldRange(-10, 150, 0, nullptr);
inline constexpr QOR::SFieldRule kVYClosedLoopMicrons = QOR::FieldRange(0, 1e6, 0, nullptr);
inline constexpr QOR::SFieldRule kVYQuillVolts = QOR::FieldRange(-1000, 1000, 0, nullptr);
// True when the first and the last of steps values start + k x increment, as the acquisition
// makes them in single precision, are both accepted by the rule (so every step between is).
bool VYStepsFit(const QOR::SFieldRule& rule, float start, float increment, int steps);

// Command texts of the instruments.
// Linear stage: "+X,n\r" for a positive count, else "-X,|n|\r".
std::string ZolixMoveText(int pulses);
// Rotary stage: "MOVR %f\r".
std::string NewmarkMoveText(float degrees);
// 38-58 V piezo driver: the frame value N = trunc((V - 38) x 4095 / 20 + 0.5), where the
// product (V - 38) x 4095 is given; and the 8-byte frame ":NNNSS\r\n" for N, clamped to 0..4095.
int BeijingValue(double product);
std::string BeijingFrame(int value);
// Open/closed-loop piezo driver: "wr,%.3f\r".
std::string JenaValueText(float value);
// Laser: trunc(p / 100 x 1635) in single precision.
int FianiumValue(float percent);
// AOTF: one channel at amplitude 8000 and wavelength nm.
std::string AotfChannelText(int channel, int nm);
// All eight channels off; all eight on around a centre wavelength.
std::string AotfAllOffText();
std::string AotfAllOnText(int centre);
