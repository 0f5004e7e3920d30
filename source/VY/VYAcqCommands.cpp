// The acquisition commands: each asks for its instrument's parameters, opens the instrument's
// link, asks for the group name of the image files and fills the acquisition record, kind last;
// the camera events of the camera window then do the work. A command that ends after it opened
// a port or a controller gives it back, so no later command finds it held.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include <climits>
#include <cmath>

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

// Positions in the application's m_Text table, valid only while that table keeps its order.
constexpr int kAcqCmdTextWrongParameters = 16;
constexpr int kAcqCmdTextSaveFilter = 18;
constexpr int kAcqCmdTextRemindQuill = 33;
// AcqCmdCaption counts from here, so the labels must stand in the table in the same order as the
// command ids.
constexpr int kAcqCmdTextFirstLabel = 415;  // "Projector", the label of MetroAcqProjector

// wxTRANSLATE only marks the text for the catalogue and leaves it in English; AcqCmdAsk translates
// it when the prompt is shown. The linear-stage command and the projector command with a linear
// stage share it, so its field order must match what AcqCmdLinear reads.
const char* const kAcqLinearPrompt = wxTRANSLATE(
    "Enter COM port, resolution (micron), the number of\nsteps and displacement (mm) per step.\nResolution is "
    "determined by the model of a stage.\n\nExample 1: 1 3.125 3 10 (COM1,\nresolution 3.125 micron, 3 steps, 10 "
    "mm/step).\n\nExample 2: 7 3.125 5 -5.3 (COM7,\nresolution 3.125 micron, 5 steps, -5.3 mm/step)\n");
// Shared by the rotary command and the projector command with a rotary stage. Both read port,
// steps and angle from fields 0, 1 and 2.
const char* const kAcqRotaryPrompt = wxTRANSLATE(
    "Enter COM port, number of steps and\nangle of rotation (degree) per step.\n\nExample 1: 1 360 1 (COM1, 360 "
    "steps, 1 degree/step)\nExample 2: 7 1 -4.5 (COM7, 1 step, -4.5 degrees/step)\n");

// The caption is the command's own menu label. MetroAcqProjector itself gives text 415 and the id
// one above it gives 416, so a new id in this range needs a label at the matching place.
wxString AcqCmdCaption(const CVYApp* app, int id)
{
    return MenuTextPlain(app->m_Text[kAcqCmdTextFirstLabel + id - EVYCmd::MetroAcqProjector]);
}

// The prompt of a command; false when cancelled or empty. The answer is line 0 of token.
bool AcqCmdAsk(CVYFrame* frame, int id, const char* prompt, const wxString& value, QOR::CToken* token)
{
    const wxString answer = VYGetText(wxGetTranslation(prompt), AcqCmdCaption(frame->m_pVYApp, id), value, frame);
    if (answer.empty())
        return false;
    token->AddToken(std::string(answer.utf8_str()));
    return true;
}

// Shows the message and nothing else: the record stays as it was, and a caller that already holds
// a port must give it back itself.
void AcqCmdWrong(CVYFrame* frame, int id)
{
    ShellMessageBox(frame->m_pVYApp->m_Text[kAcqCmdTextWrongParameters], AcqCmdCaption(frame->m_pVYApp, id),
                    wxOK | wxICON_ERROR, frame);
}

// The serial port of the record opened on port at baud; *opened tells whether this command
// opened it (and so must close it when it ends early).
bool AcqCmdOpen(CVYFrame* frame, int id, int port, int baud, bool* opened)
{
    CComPort* com = frame->m_pVYApp->m_AcqInfo.pComPort;
    // Read before Open, because afterwards an open port no longer tells who opened it. A port that
    // was open already is not closed by a command that ends early.
    const bool wasOpen = com && com->IsOpen();
    // The test for port <= 0 stands before the cast: a negative number would turn into a huge
    // unsigned one. On failure *opened is left untouched, so callers start it at false.
    if (!com || port <= 0 || !com->Open(unsigned(port), baud)) {
        ShellMessageBox(wxString::Format(wxGetTranslation("Failed to open COM%d."), port),
                        AcqCmdCaption(frame->m_pVYApp, id), wxOK | wxICON_ERROR, frame);
        return false;
    }
    *opened = !wasOpen;
    return true;
}

// The port pointer needs no test here: opened is true only after AcqCmdOpen found a port object.
void AcqCmdGiveBack(CVYFrame* frame, bool opened)
{
    if (opened)
        frame->m_pVYApp->m_AcqInfo.pComPort->Close();
}

// The group-name dialog: folder, name and extension of the image files; false when cancelled.
bool AcqCmdGroup(CVYFrame* frame, wxString* folder, wxString* group, wxString* ext)
{
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Enter group name"), "Rec",
                                           frame->m_pVYApp->m_Text[kAcqCmdTextSaveFilter],
                                           wxFD_SAVE | wxFD_OVERWRITE_PROMPT, frame);
    if (paths.empty() || paths[0].empty())
        return false;
    // The chosen path is taken apart: run.png in some folder gives group "run" and extension
    // "png", and a name without an extension is saved as bmp. ImageAcquisition later puts an
    // underscore and the image index between group and extension.
    const wxFileName path(paths[0]);
    *folder = path.GetPath(wxPATH_GET_VOLUME);
    *group = path.GetName();
    *ext = path.GetExt().empty() ? wxString("bmp") : path.GetExt();
    return !group->empty();
}

void AcqCmdStoreGroup(SAcqInfo* acq, const wxString& folder, const wxString& group, const wxString& ext)
{
    acq->strFolder = folder;
    acq->strGroup = group;
    acq->strExt = ext;
}

// Asks for the group name: false, with a port this command opened given back, when cancelled;
// otherwise the record takes the steps, the group and the camera window.
bool AcqCmdTakeGroup(CVYFrame* frame, CVYFrame* camera, int steps, bool opened)
{
    // The dialog fills locals first, so a cancelled one leaves the group, steps and camera window
    // of the record unchanged.
    wxString folder, group, ext;
    if (!AcqCmdGroup(frame, &folder, &group, &ext)) {
        AcqCmdGiveBack(frame, opened);
        return false;
    }
    SAcqInfo& acq = frame->m_pVYApp->m_AcqInfo;
    // Callers set the instrument's own values and nKind after this returns, since nKind is what
    // makes the camera events act on the record.
    acq.nSteps = steps;
    AcqCmdStoreGroup(&acq, folder, group, ext);
    acq.pCamFrame = camera;
    return true;
}

// Linear-stage answer: port, resolution (um), steps, displacement (mm) per step. The pulses per
// step are displacement x 1000 / resolution in single precision, truncated toward zero.
bool AcqCmdLinear(const QOR::CToken& token, int minSteps, int* port, int* steps, int* pulses)
{
    *port = token.ToInt(0, 0);
    const float resolution = token.ToFloat(0, 1);
    *steps = token.ToInt(0, 2);
    const float displacement = token.ToFloat(0, 3);
    // Refused before the division below; a resolution of 0 would give an infinite or undefined
    // quotient.
    if (resolution == 0)
        return false;
    // With 3.125 micron and 10 mm per step this is 10 x 1000 / 3.125 = 3200 pulses.
    const float q = displacement * 1000.0f / resolution;
    // Converting a float outside the int range is undefined, so the range is tested first. The
    // negated form also refuses NaN, for which both comparisons are false.
    if (!(q > float(INT_MIN) && q < float(INT_MAX)))
        return false;
    *pulses = int(q);
    // A displacement shorter than one pulse truncates to 0 and is refused: 0.003 mm at 3.125
    // micron is 0.96 pulse. minSteps is 1 for the stage alone and 0 with the projector, where the
    // patterns may be taken at a single position.
    return *port >= 1 && *steps >= minSteps && *pulses != 0;
}

}  // namespace

// The order is the same in the serial commands: check the answer, open the port, ask for the
// group, fill the record. A wrong answer therefore never touches the port, and a cancelled group
// dialog closes it if it was opened here.
void CVYFrame::OnMetroAcqLinearZL(wxCommandEvent&)
{
    const int id = EVYCmd::MetroAcqLinearZL;
    if (WarnStartCamera())
        return;
    QOR::CToken token;
    if (!AcqCmdAsk(this, id, kAcqLinearPrompt, m_pVYApp->GetLastUsedCOM() + " 3.125 3 10", &token))
        return;
    int port = 0, steps = 0, pulses = 0;
    if (!AcqCmdLinear(token, 1, &port, &steps, &pulses)) {
        AcqCmdWrong(this, id);
        return;
    }
    bool opened = false;
    if (!AcqCmdOpen(this, id, port, 19200, &opened))
        return;
    if (!AcqCmdTakeGroup(this, this, steps, opened))
        return;
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    acq.nPulses = pulses;
    acq.nLastCOM = port;
    // Kind 3 leads RunAcquisitionStep to LinearStageZL, which sends nPulses at each step.
    // ImageAcquisition also saves the image of step 0 for this kind, so 3 steps give 4 images.
    acq.nKind = 3;
}

// Follows the linear command, but the stage takes an angle, which is kept as a float and not
// turned into pulses here.
void CVYFrame::OnMetroAcqRotaryNM(wxCommandEvent&)
{
    const int id = EVYCmd::MetroAcqRotaryNM;
    if (WarnStartCamera())
        return;
    QOR::CToken token;
    if (!AcqCmdAsk(this, id, kAcqRotaryPrompt, m_pVYApp->GetLastUsedCOM() + " 3 10", &token))
        return;
    const int port = token.ToInt(0, 0);
    const int steps = token.ToInt(0, 1);
    const float angle = token.ToFloat(0, 2);
    // The angle is tested against the rule kVYRotationDegrees, the same one the projector command
    // uses.
    if (port < 1 || steps < 1 || !QOR::FieldAccepts(kVYRotationDegrees, angle)) {
        AcqCmdWrong(this, id);
        return;
    }
    bool opened = false;
    if (!AcqCmdOpen(this, id, port, 9600, &opened))
        return;
    if (!AcqCmdTakeGroup(this, this, steps, opened))
        return;
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    acq.fAngle = angle;
    acq.nLastCOM = port;
    // Kind 4 leads to RotaryStageNM, which sends fAngle as a relative move at each step; as with
    // kind 3, step 0 is saved too.
    acq.nKind = 4;
}

// Unlike the stages, this instrument is given an absolute voltage at each step, so the record
// keeps a start and an increment from which ApplyVoltageBJ works out the value.
void CVYFrame::OnMetroAcqPiezoBJ(wxCommandEvent&)
{
    const int id = EVYCmd::MetroAcqPiezoBJ;
    if (WarnStartCamera())
        return;
    QOR::CToken token;
    if (!AcqCmdAsk(
            this, id,
            wxTRANSLATE(
                "Enter (1) COM port, (2) number of steps (>1),\n(3) start voltage (V) and (4) voltage increment "
                "per step.\n\nExample 1: 1 3 38 5 (COM1, 3 steps, start at 38V, 5V/step)\n\nExample 2: 7 5 50 -2 "
                "(COM7, 5 steps, start at 50V, -2V/step)\n"),
            m_pVYApp->GetLastUsedCOM() + " 3 38 4", &token))
        return;
    const int port = token.ToInt(0, 0);
    const int steps = token.ToInt(0, 1);
    const float start = token.ToFloat(0, 2);
    const float increment = token.ToFloat(0, 3);
    // The driver takes 38 to 58 V: the first and the last step must lie in that range.
    const float last = start + float(steps - 1) * increment;
    // The voltages change evenly, so the two ends bound all steps between them. From 50 V, 5 steps
    // of -2 V end at 42 V and pass; 5 steps of 3 V would end at 62 V and are refused. The negated
    // tests also refuse NaN.
    if (port < 1 || steps < 2 || !(start >= 38.0f && start <= 58.0f) || !(last >= 38.0f && last <= 58.0f)) {
        AcqCmdWrong(this, id);
        return;
    }
    bool opened = false;
    if (!AcqCmdOpen(this, id, port, 38400, &opened))
        return;
    if (!AcqCmdTakeGroup(this, this, steps, opened))
        return;
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    acq.fStart = start;
    acq.fIncrement = increment;
    acq.nLastCOM = port;
    acq.nKind = 7;
}

// The same record fields hold volts in open loop and microns in closed loop, so the mode sent to
// the driver must agree with the rule the values were checked against.
void CVYFrame::OnMetroAcqPiezoPJ(wxCommandEvent&)
{
    const int id = EVYCmd::MetroAcqPiezoPJ;
    if (WarnStartCamera())
        return;
    QOR::CToken token;
    if (!AcqCmdAsk(
            this, id,
            wxTRANSLATE(
                "Enter (1) COM port,\n(2) open/closed loop control (0 or 1),\n(3) number of steps (>1),\n(4) start "
                "voltage (V) or position (micron) and\n(5) voltage or position increment per step.\n\nIf open "
                "loop, parameters 4 and 5 are voltages (-10 ~ 150V).\nIf closed loop, parameters 4 and 5 are "
                "positions (0 ~ max).\nThe max is determined by a piezo device.\n\nExample 1: 1 0 3 -2 10 (COM1, "
                "open loop,\n3 steps, start at -2V, 10V/step)\n\nExample 2: 7 1 5 0 10 (COM7, closed loop,\n5 "
                "steps, start at 0, 10 microns/step)\n"),
            m_pVYApp->GetLastUsedCOM() + " 1 3 0 10", &token))
        return;
    const int port = token.ToInt(0, 0);
    // Any number other than 0 means closed loop.
    const bool closedLoop = token.ToInt(0, 1) != 0;
    const int steps = token.ToInt(0, 2);
    const float start = token.ToFloat(0, 3);
    const float increment = token.ToFloat(0, 4);
    // Every step's voltage or position lies in the driver's range.
    const bool stepsOk = VYStepsFit(closedLoop ? kVYClosedLoopMicrons : kVYOpenLoopVolts, start, increment, steps);
    if (port < 1 || steps < 2 || !stepsOk) {
        AcqCmdWrong(this, id);
        return;
    }
    bool opened = false;
    if (!AcqCmdOpen(this, id, port, 9600, &opened))
        return;
    if (!AcqCmdTakeGroup(this, this, steps, opened))
        return;
    CComPort* com = m_pVYApp->m_AcqInfo.pComPort;
    // Sent only after the group name is given, so a cancelled dialog leaves the driver's mode
    // alone. Each text is three bytes including its carriage return, and a pause of 50 ms follows
    // each.
    com->Write("i1\r", 3);
    AcqSleep(50);
    com->Write(closedLoop ? "cl\r" : "ol\r", 3);
    AcqSleep(50);
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    acq.fStart = start;
    acq.fIncrement = increment;
    acq.nLastCOM = port;
    // Kind 6 leads to PiezoStagePJ, which sends start + step x increment as the value for the mode
    // chosen above.
    acq.nKind = 6;
}

// This instrument is reached over TCP through SendVoltageTL and not over the serial port, so there
// is no port to ask for or to give back.
void CVYFrame::OnMetroAcqPiezoTL(wxCommandEvent&)
{
    const int id = EVYCmd::MetroAcqPiezoTL;
    if (WarnStartCamera())
        return;
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    if (acq.bRemindQuill) {
        const int answer = ShellMessageBox(m_pVYApp->m_Text[kAcqCmdTextRemindQuill], AcqCmdCaption(m_pVYApp, id),
                                           wxYES_NO | wxICON_INFORMATION, this);
        // Yes keeps the reminder for the next time and any other answer turns it off.
        // SAcqInfo::Reset leaves the flag alone, so the choice outlives an acquisition.
        acq.bRemindQuill = answer == wxYES;
    }
    QOR::CToken token;
    if (!AcqCmdAsk(
            this, id,
            wxTRANSLATE(
                "Enter number of steps (>1), start voltage and\nvoltage increment per step.\n\nExample 1: 4 20 3 "
                "(4 steps, start at 20V, 3V/step)\nExample 2: 7 62 -4.5 (7 steps, start at 62V, -4.5V/step)\n"),
            "4 30 1", &token))
        return;
    const int steps = token.ToInt(0, 0);
    const float start = token.ToFloat(0, 1);
    const float increment = token.ToFloat(0, 2);
    // The tests refuse a negative or NaN start first; VYStepsFit then checks both ends. The
    // suggested answer 4 30 1 runs through 30, 31, 32 and 33 V.
    if (steps < 2 || !(start >= 0.0f) || !VYStepsFit(kVYQuillVolts, start, increment, steps)) {
        AcqCmdWrong(this, id);
        return;
    }
    // The start voltage goes out before the group name is asked, so it has been sent even when
    // that dialog is cancelled.
    SendVoltageTL(start);
    if (!AcqCmdTakeGroup(this, this, steps, false))
        return;
    acq.fStart = start;
    acq.fIncrement = increment;
    acq.nKind = 5;
}

// The record owns the controller found here: StopAcquisition closes and deletes it, as does this
// command when it seeks a new one.
void CVYFrame::OnMetroAcqAOTF(wxCommandEvent&)
{
    const int id = EVYCmd::MetroAcqAOTF;
    if (WarnStartCamera())
        return;
    QOR::CToken token;
    if (!AcqCmdAsk(
            this, id,
            wxTRANSLATE(
                "Enter number of channels, number of steps (>1),\nstart wavelength and wavelength increment per "
                "step.\n\nExample 1: 8 4 1200 100 (8 channels,\n4 steps, start at 1200nm, 100nm/step)\n\nExample 2: "
                "5 7 1650 -50 (5 channels,\n7 steps, start at 1650nm, -50nm/step)\n\nWavelength difference between "
                "two channels is 10nm.\n"),
            "8 4 1000 50", &token))
        return;
    const int channels = token.ToInt(0, 0);
    const int steps = token.ToInt(0, 1);
    const int startWL = token.ToInt(0, 2);
    const int stepWL = token.ToInt(0, 3);
    // Eight is the limit because the command texts address channels 0 to 7.
    if (channels < 1 || channels > 8 || steps < 2) {
        AcqCmdWrong(this, id);
        return;
    }
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    // One object per device: a held controller is closed and destroyed before another is sought.
    if (acq.pAotf) {
        acq.pAotf->Close();
        delete acq.pAotf;
        acq.pAotf = nullptr;
    }
    acq.pAotf = LocateAotfController();
    if (!acq.pAotf) {
        ShellMessageBox(wxGetTranslation("No AOTF device found."), AcqCmdCaption(m_pVYApp, id),
                        wxOK | wxICON_INFORMATION, this);
        return;
    }
    // All eight channels are switched off first, so one left on by earlier use does not add to a
    // sweep with fewer channels.
    SendCommand(acq.pAotf, AotfAllOffText().c_str(), false);
    wxString folder, group, ext;
    if (!AcqCmdGroup(this, &folder, &group, &ext)) {
        // Given back unless a running sweep drives it.
        if (acq.nKind != 8) {
            acq.pAotf->Close();
            delete acq.pAotf;
            acq.pAotf = nullptr;
        }
        return;
    }
    acq.nSteps = steps;
    AcqCmdStoreGroup(&acq, folder, group, ext);
    acq.pCamFrame = this;
    // A fifth field in the answer turns echo on, whatever its value: "8 4 1000 50 1" does, "8 4
    // 1000 50" does not. AOTF hands the flag to SendCommand.
    acq.bEcho = token.TokenCount(0) == 5;
    acq.nChannels = channels;
    acq.nStartWL = startWL;
    acq.nStepWL = stepWL;
    acq.nKind = 8;
}

// Serves three menu commands and tells them apart by the event's id: patterns alone, patterns with
// a linear stage, or patterns with a rotary stage. The other two handlers only forward their
// event, so it must arrive with its own id.
void CVYFrame::OnMetroAcqProjector(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = AcqCmdCaption(m_pVYApp, id);
    const wxString prompts[2] = {wxGetTranslation("Projection window"), wxGetTranslation("Camera window")};
    std::vector<CVYFrame*> frames;
    if (!SelectFrame(prompts, 2, id, &frames) || frames.size() != 2)
        return;
    CVYFrame* proj = frames[0];
    CVYFrame* cam = frames[1];
    const int patterns = proj->m_ImgBatch.GetCount();
    if (patterns <= 0) {
        ShellMessageBox(wxGetTranslation("Fringe patterns must be loaded into\nthe batch of the projection window."),
                        caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    // The camera is tested on the window picked as camera window, which need not be the one that
    // received the command.
    if (!cam->IsCamThreadAlive()) {
        ShellMessageBox(wxGetTranslation("Camera must be started on the camera window."), caption,
                        wxOK | wxICON_INFORMATION, this);
        return;
    }
    int port = 0, stageSteps = 0, pulses = 0;
    float angle = 0;
    bool opened = false;
    if (id == EVYCmd::MetroAcqProjTraZL) {
        QOR::CToken token;
        if (!AcqCmdAsk(this, id, kAcqLinearPrompt, m_pVYApp->GetLastUsedCOM() + " 3.125 3 10", &token))
            return;
        if (!AcqCmdLinear(token, 0, &port, &stageSteps, &pulses)) {
            AcqCmdWrong(this, id);
            return;
        }
        if (!AcqCmdOpen(this, id, port, 19200, &opened))
            return;
    } else if (id == EVYCmd::MetroAcqProjRotNM) {
        QOR::CToken token;
        if (!AcqCmdAsk(this, id, kAcqRotaryPrompt, m_pVYApp->GetLastUsedCOM() + " 3 10", &token))
            return;
        port = token.ToInt(0, 0);
        stageSteps = token.ToInt(0, 1);
        angle = token.ToFloat(0, 2);
        if (port < 1 || stageSteps < 0 || !QOR::FieldAccepts(kVYRotationDegrees, angle)) {
            AcqCmdWrong(this, id);
            return;
        }
        if (!AcqCmdOpen(this, id, port, 9600, &opened))
            return;
    }
    // Every pattern at every one of the stage steps + 1 positions.
    const long long steps = id == EVYCmd::MetroAcqProjector ? patterns : (long long)(stageSteps + 1LL) * patterns;
    // With 3 stage steps and 4 patterns this is (3 + 1) x 4 = 16. The product is formed in 64
    // bits, since nSteps is an int and a large answer could exceed it.
    if (steps > INT_MAX) {
        // The port is already open at this point, so it is given back before the message.
        AcqCmdGiveBack(this, opened);
        AcqCmdWrong(this, id);
        return;
    }
    if (!AcqCmdTakeGroup(this, cam, int(steps), opened))
        return;
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    // RunAcquisitionStep shows the patterns in this window, while the images are taken from the
    // camera window stored by AcqCmdTakeGroup.
    acq.pProjFrame = proj;
    if (id == EVYCmd::MetroAcqProjTraZL) {
        acq.nPulses = pulses;
        acq.nLastCOM = port;
        // Kinds 9 and 10 both lead to Proj_Motion, which picks the linear or the rotary stage by
        // this number.
        acq.nKind = 9;
    } else if (id == EVYCmd::MetroAcqProjRotNM) {
        acq.fAngle = angle;
        acq.nLastCOM = port;
        acq.nKind = 10;
    } else {
        acq.nKind = 2;
    }
}

void CVYFrame::OnMetroAcqProjTraZL(wxCommandEvent& event)
{
    OnMetroAcqProjector(event);
}

void CVYFrame::OnMetroAcqProjRotNM(wxCommandEvent& event)
{
    OnMetroAcqProjector(event);
}

void CVYFrame::OnMetroAcqTimeAve(wxCommandEvent&)
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    const long n = VYGetNumber(wxGetTranslation("Enter a time-average number (1 ~ 1000).\n\nExample: 10 (Each "
                                                "recorded image\nis time-averaged over 10 frames.)\n"),
                               wxGetTranslation("Time average"), AcqCmdCaption(m_pVYApp, EVYCmd::MetroAcqTimeAve),
                               acq.nAveNum, 1, 1000, this);
    // An answer out of range leaves the number as it was. Reset does not touch nAveNum, so it
    // holds for later acquisitions too.
    if (n >= 1 && n <= 1000)
        acq.nAveNum = int(n);
}
