// The device-control commands: one setting sent once to a stage, a piezo driver, the laser or
// the tunable filter. A port an acquisition holds is never used or closed here.
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "Foundation/FieldRule.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYAcquisition.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"

namespace {

constexpr int kInstrTextWrongParameters = 16;
constexpr int kInstrTextRemindQuill = 33;
constexpr int kInstrTextFirstLabel = 426;  // "Linear stage (Zolix)", the label of MetroDCLinearZL

// The laser's percentage (below 0: leave PC control) and the filter's wavelength.
constexpr QOR::SFieldRule kInstrLaserPercent = QOR::FieldRange(-1e6, 100, 0, nullptr);
constexpr QOR::SFieldRule kInstrWavelength = QOR::FieldRange(0, 100000, 0, nullptr);          // nm

// The labels must follow the command ids in the same unbroken order: the id two after
// MetroDCLinearZL reads entry 428.
wxString InstrCaption(const CVYApp* app, int id)
{
    return MenuTextPlain(app->m_Text[kInstrTextFirstLabel + id - EVYCmd::MetroDCLinearZL]);
}

// Asks with the command's prompt; false when cancelled or empty. The answer is line 0 of token.
bool InstrAsk(CVYFrame* frame, int id, const char* prompt, const wxString& value, QOR::CToken* token)
{
    const wxString answer = VYGetText(wxGetTranslation(prompt), InstrCaption(frame->m_pVYApp, id), value, frame);
    if (answer.empty())
        return false;
    token->AddToken(std::string(answer.utf8_str()));
    // An answer without a single token is treated like a cancel, so callers can rely on at least
    // one being present.
    return token->TokenCount(0) > 0;
}

void InstrWrong(CVYFrame* frame, int id)
{
    ShellMessageBox(frame->m_pVYApp->m_Text[kInstrTextWrongParameters], InstrCaption(frame->m_pVYApp, id),
                    wxOK | wxICON_ERROR, frame);
}

// Opens the record's port for a one-shot command. A port that is already open belongs to an
// acquisition and is left alone: the command then fails like a port that cannot be opened.
CComPort* InstrOpen(CVYFrame* frame, int id, int port, int baud)
{
    CComPort* com = frame->m_pVYApp->m_AcqInfo.pComPort;
    // The order of these tests matters. IsOpen comes before Open so that a running acquisition's
    // port is not reopened, and port is checked before the cast because -1 would turn into a huge
    // unsigned number.
    if (!com || com->IsOpen() || port <= 0 || !com->Open(unsigned(port), baud)) {
        ShellMessageBox(wxString::Format(wxGetTranslation("Failed to open COM%d."), port),
                        InstrCaption(frame->m_pVYApp, id), wxOK | wxICON_ERROR, frame);
        return nullptr;
    }
    // The caller now holds the application's shared port object, not a copy, and must hand it to
    // InstrDone once its commands are sent.
    return com;
}

// Nothing is appended to the text, so a command that needs a closing carriage return must bring it
// along.
void InstrSend(CComPort* com, const std::string& text)
{
    com->Write(text.data(), int(text.size()));
}

// Closing releases the shared port; left open, it would make the next InstrOpen fail. The port
// number is remembered only here, so a port that could not be opened does not become the last one
// used.
void InstrDone(CVYFrame* frame, CComPort* com, int port)
{
    com->Close();
    frame->m_pVYApp->m_AcqInfo.nLastCOM = port;
}

}  // namespace

void CVYFrame::OnMetroDCLinearZL(wxCommandEvent&)
{
    const int id = EVYCmd::MetroDCLinearZL;
    QOR::CToken token;
    if (!InstrAsk(
            this, id,
            wxTRANSLATE(
                "Enter COM port, resolution (micron) and displacement (mm).\nResolution is determined by the model "
                "of a stage.\n\nExample 1: 1 3.125 10 (COM1,\nresolution 3.125 micron, displacement 10 mm).\n\n"
                "Example 2: 7 3.125 -50.3 (COM7,\nresolution 3.125 micron, displacement -50.3 mm)\n"),
            m_pVYApp->GetLastUsedCOM() + " 3.125 30", &token))
        return;
    const int port = token.ToInt(0, 0);
    const double resolution = token.ToDouble(0, 1);
    const double displacement = token.ToDouble(0, 2);
    // Millimetres become microns and then whole pulses: 10 mm at 3.125 micron is 10000 / 3.125 =
    // 3200, and -50.3 mm is -16096. The sign carries the direction.
    const double pulses = resolution != 0 ? std::round(displacement * 1000.0 / resolution) : 0;
    // The limit is tested while pulses is still a double, because the later cast to int is
    // undefined outside the int range. The isfinite test also catches values that overflowed or
    // are not numbers.
    if (resolution == 0 || displacement == 0 || !std::isfinite(pulses) || std::fabs(pulses) > double(INT_MAX)) {
        InstrWrong(this, id);
        return;
    }
    // A displacement below half a pulse rounds to nothing: 0.001 mm at 3.125 micron is 0.32 pulse.
    // That is no error, so the command ends quietly without opening the port.
    if (pulses == 0)
        return;
    CComPort* com = InstrOpen(this, id, port, 19200);
    if (!com)
        return;
    InstrSend(com, ZolixMoveText(int(pulses)));
    InstrDone(this, com, port);
}

void CVYFrame::OnMetroDCRotaryNM(wxCommandEvent&)
{
    const int id = EVYCmd::MetroDCRotaryNM;
    QOR::CToken token;
    if (!InstrAsk(
            this, id,
            wxTRANSLATE(
                "Enter COM port and angle of rotation.\n\nExample 1: 1 10 (COM1, rotate 10 degree)\nExample 2: 7 -5 "
                "(COM7, rotate -5 degree)\n"),
            m_pVYApp->GetLastUsedCOM() + " 10", &token))
        return;
    const int port = token.ToInt(0, 0);
    double angle = 0;
    // Reading starts at token 1, as token 0 is the port, which InstrOpen checks. The angle is
    // tested before the port is opened, so a wrong entry sends nothing.
    if (!QOR::ReadRuledNumbers(token, 1, {kVYRotationDegrees}, &angle)) {
        InstrWrong(this, id);
        return;
    }
    CComPort* com = InstrOpen(this, id, port, 9600);
    if (!com)
        return;
    InstrSend(com, NewmarkMoveText(float(angle)));
    InstrDone(this, com, port);
}

void CVYFrame::OnMetroDCPiezoBJ(wxCommandEvent&)
{
    const int id = EVYCmd::MetroDCPiezoBJ;
    QOR::CToken token;
    if (!InstrAsk(this, id,
                  wxTRANSLATE(
                      "Enter COM port and voltage (38 ~ 58V).\n\nExample 1: 1 38 (COM1, 38V)\n\nExample 2: 7 50 (COM7, "
                      "50V)\n"),
                  m_pVYApp->GetLastUsedCOM() + " 38", &token))
        return;
    const int port = token.ToInt(0, 0);
    const int volt = token.ToInt(0, 1);
    // The range check also bounds the product sent below: 38 V gives 0, 50 V gives 12 * 4095 =
    // 49140 and 58 V gives 81900, far from int overflow.
    if (volt < 38 || volt > 58) {
        InstrWrong(this, id);
        return;
    }
    CComPort* com = InstrOpen(this, id, port, 38400);
    if (!com)
        return;
    InstrSend(com, BeijingFrame(BeijingValue(double((volt - 38) * 4095))));
    InstrDone(this, com, port);
}

void CVYFrame::OnMetroDCPiezoPJ(wxCommandEvent&)
{
    const int id = EVYCmd::MetroDCPiezoPJ;
    QOR::CToken token;
    if (!InstrAsk(
            this, id,
            wxTRANSLATE(
                "Enter COM port, open/closed loop control (0 or 1)\nand voltage (V) / position (micron).\n\nIf open "
                "loop, the 3rd parameter is voltage (-10 ~ 150V).\nIf closed loop, the 3rd parameter is position (0 ~ "
                "max).\nThe max is determined by a piezo device.\n\nExample 1: 1 0 10 (COM1, open loop, 10V)\n"
                "Example 2: 7 1 10 (COM7, closed loop, 10 micron)\nExample 3: 8 (COM8, no other parameter: switch "
                "to manual)\n"),
            m_pVYApp->GetLastUsedCOM() + " 1 10", &token))
        return;
    const int port = token.ToInt(0, 0);
    // A lone port number asks for manual control. The mode and value are then neither checked nor
    // sent.
    const bool manual = token.TokenCount(0) == 1;
    const int mode = token.ToInt(0, 1);
    double value = 0;
    // The mode picks the rule for the third number, volts for 0 and microns for anything else,
    // matching the choice between "ol" and "cl" below.
    if (!manual && !QOR::ReadRuledNumbers(token, 2, {mode == 0 ? kVYOpenLoopVolts : kVYClosedLoopMicrons}, &value)) {
        InstrWrong(this, id);
        return;
    }
    CComPort* com = InstrOpen(this, id, port, 9600);
    if (!com)
        return;
    if (manual) {
        InstrSend(com, "i0\r");
    } else {
        // The sequence is fixed: leave manual control, choose the loop, then send the value, whose
        // meaning as volts or microns depends on that loop. The pauses keep the three commands
        // apart.
        InstrSend(com, "i1\r");
        AcqSleep(50);
        InstrSend(com, mode != 0 ? "cl\r" : "ol\r");
        AcqSleep(50);
        InstrSend(com, JenaValueText(float(value)));
    }
    InstrDone(this, com, port);
}

void CVYFrame::OnMetroDCPiezoTL(wxCommandEvent&)
{
    const int id = EVYCmd::MetroDCPiezoTL;
    if (m_pVYApp->m_AcqInfo.bRemindQuill) {
        const int answer = ShellMessageBox(m_pVYApp->m_Text[kInstrTextRemindQuill], InstrCaption(m_pVYApp, id),
                                           wxYES_NO | wxICON_INFORMATION, this);
        // Yes keeps the reminder for the next time and No turns it off. The choice is stored
        // before the voltage is asked for, so it holds even if that prompt is cancelled.
        m_pVYApp->m_AcqInfo.bRemindQuill = answer == wxYES;
    }
    QOR::CToken token;
    if (!InstrAsk(this, id, wxTRANSLATE("Enter voltage.\n\nExample: 5 (5V)\n"), "30", &token))
        return;
    double volts = 0;
    if (!QOR::ReadRuledNumbers(token, 0, {kVYQuillVolts}, &volts)) {
        InstrWrong(this, id);
        return;
    }
    // No port is typed for this device: the voltage goes through SendVoltageTL instead of
    // InstrOpen and InstrDone, and the last used port stays as it was.
    SendVoltageTL(float(volts));
}

void CVYFrame::OnMetroDCFianium(wxCommandEvent&)
{
    const int id = EVYCmd::MetroDCFianium;
    QOR::CToken token;
    if (!InstrAsk(this, id,
                  wxTRANSLATE(
                      // xgettext:no-c-format
                      "Enter COM port and percentage of power.\n\nExample 1: 1 10 (COM1, 10% power)\nExample 2: 7 100 "
                      "(COM7, 100% power)\nExample 3: 8 -1 (COM8, exit PC control)\n"),
                  m_pVYApp->GetLastUsedCOM() + " 10", &token))
        return;
    const int port = token.ToInt(0, 0);
    double number = 0;
    if (!QOR::ReadRuledNumbers(token, 1, {kInstrLaserPercent}, &number)) {
        InstrWrong(this, id);
        return;
    }
    const float percent = float(number);
    CComPort* com = InstrOpen(this, id, port, 19200);
    if (!com)
        return;
    // Every negative entry, not just the -1 of the prompt, gives up PC control; 0 still counts as
    // a power setting and goes out as a Q command.
    if (percent / 100.0f < 0)
        InstrSend(com, "switch=0\r");
    else
        InstrSend(com, "Q=" + std::to_string(FianiumValue(percent)) + "\r");
    // The pause leaves the text time to go out before InstrDone closes the port.
    AcqSleep(50);
    InstrDone(this, com, port);
}

void CVYFrame::OnMetroDCAOTF(wxCommandEvent&)
{
    const int id = EVYCmd::MetroDCAOTF;
    QOR::CToken token;
    if (!InstrAsk(
            this, id,
            wxTRANSLATE(
                "Enter channel (0 ~ 7 or 8) and wavelength.\n\nExample 1: 0 1100 (Channel 0, 1100 nm)\nExample 2: 7 "
                "1500 (Channel 7, 1500 nm)\nExample 3: 8 1300 (Open all channels,\ncentral wavelength 1300 nm.)\n"
                "Example 4: 0 (Close all channels.)\n"),
            "8 1200", &token))
        return;
    const int numbers = token.TokenCount(0);
    // Out-of-range channels are pulled to the nearest end, so -3 acts as 0 and 12 as 8. The count
    // of numbers is kept apart because "0" and "0 1100" mean different things.
    const int channel = std::clamp(token.ToInt(0, 0), 0, 8);
    const int nm = token.ToInt(0, 1);
    // There is no channel 8: only "8 w" (all channels around w) may name it. A wavelength beyond
    // any filter's is refused, so that the channel wavelengths around it stay whole numbers.
    if ((channel == 8 && numbers != 2) || !QOR::FieldAccepts(kInstrWavelength, nm)) {
        InstrWrong(this, id);
        return;
    }
    // The unique_ptr takes over the controller and deletes it on every way out of the function.
    std::unique_ptr<CAotf> aotf(LocateAotfController());
    if (!aotf) {
        ShellMessageBox(wxGetTranslation("No AOTF device found."), InstrCaption(m_pVYApp, id),
                        wxOK | wxICON_INFORMATION, this);
        return;
    }
    // "0" alone closes all channels, "0 1100" sets channel 0 and "8 1300" opens all of them around
    // 1300 nm. The single-number test must come first, or "0" would be sent as channel 0 with a
    // wavelength.
    std::string text;
    if (channel == 0 && numbers == 1)
        text = AotfAllOffText();
    else if (channel == 8)
        text = AotfAllOnText(nm);
    else
        text = AotfChannelText(channel, nm);
    // A failed send is only reported; control still reaches Close, so the device is released
    // either way.
    if (!SendCommand(aotf.get(), text.c_str(), true))
        ShellMessageBox(wxGetTranslation("Failed to send command."), InstrCaption(m_pVYApp, id),
                        wxOK | wxICON_ERROR, this);
    aotf->Close();
}
