// The image acquisition: its record, the frame loop, the projector steps, the instrument
// protocols and their steps, and the TCP link to the companion program Quill.
#include "VY/VYAcquisition.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Foundation/Token.h"
#include "ShellDialogs.h"
#include "VY/CamThread.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "XAApp.h"

namespace {

// A static inside a function exists from its first use, whatever the order in which other files'
// statics are built. While it is empty, AcqSleep really sleeps.
FAcqSleep& AcqSleepSlot()
{
    static FAcqSleep sleep;
    return sleep;
}

int& QuillPortSlot()
{
    static int port = 2000;
    return port;
}

// A number with a fixed count of decimals and a full stop, whatever the user's locale.
std::string AcqFixed(double value, int decimals)
{
    // A value too long for the buffer gives "0". With 6 decimals, -4.5 becomes "-4.500000".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

// Polls of the rotary stage while it keeps answering (about 30 s, like the linear stage).
constexpr int kAcqRotaryPolls = 100;
// LinearStageZL pauses 300 ms after each empty read, so 100 reads make 30 s of pauses before it
// gives up.
constexpr int kAcqLinearReads = 100;

}  // namespace

// Clears the acquisition but keeps what outlives it: the time-average number, the last port
// number, the reminder flag and the two device pointers. The frame pointers are only forgotten,
// since the record does not own the windows.
void SAcqInfo::Reset()
{
    nKind = 0;
    nCycles = 1;
    nTimeLag = nCycle = nSteps = nStep = nAveCount = 0;
    strFolder.clear();
    strGroup.clear();
    strExt.clear();
    pCamFrame = pProjFrame = nullptr;
    nPulses = 0;
    fAngle = fStart = fIncrement = 0;
    bEcho = false;
    nChannels = 8;
    nStartWL = 1000;
    nStepWL = 50;
    nFailedSaves = 0;
}

// Hands back the replaced function, so a caller can put it back afterwards.
FAcqSleep SetAcqSleep(FAcqSleep sleep)
{
    FAcqSleep old = std::move(AcqSleepSlot());
    AcqSleepSlot() = std::move(sleep);
    return old;
}

void AcqSleep(int ms)
{
    if (AcqSleepSlot())
        AcqSleepSlot()(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int SetQuillPort(int port)
{
    const int old = QuillPortSlot();
    QuillPortSlot() = port;
    return old;
}

// 3200 gives "+X,3200" and -1696 gives "-X,1696", each with a carriage return: the sign is the
// direction and the number is unsigned.
std::string ZolixMoveText(int pulses)
{
    // The magnitude in 64 bits: the most negative count has no positive int.
    return pulses > 0 ? "+X," + std::to_string(pulses) + "\r" : "-X," + std::to_string(-int64_t(pulses)) + "\r";
}

std::string NewmarkMoveText(float degrees)
{
    return "MOVR " + AcqFixed(double(degrees), 6) + "\r";
}

// Maps 38 to 58 V onto 0 to 4095: the caller passes (volts - 38) x 4095, and adding 0.5 before
// truncation rounds to nearest. For 48 V this is 40950 / 20 + 0.5 = 2048.
int BeijingValue(double product)
{
    const double n = std::trunc(product / 20.0 + 0.5);
    // Keeps the conversion to int defined; NaN fails the test and gives 0. Values that pass may
    // still lie outside 0 to 4095 and are clamped in BeijingFrame.
    if (!(n > -1e9 && n < 1e9))
        return n > 0 ? 4095 : 0;
    return int(n);
}

std::string BeijingFrame(int value)
{
    // Last guard: no wrapped value leaves the encoder.
    value = std::clamp(value, 0, 4095);
    static const char kHex[] = "0123456789ABCDEF";
    std::string frame = ":00000\r\n";
    frame[1] = kHex[(value >> 8) & 15];
    frame[2] = kHex[(value >> 4) & 15];
    frame[3] = kHex[value & 15];
    // The checksum adds the character codes of the three hex digits, not their values. For 2048
    // the digits are 800, the sum is 56 + 48 + 48 = 152 = 98 hex, and the frame reads ":80098".
    // The largest sum, 210 for FFF, still fits two digits.
    const int sum = (unsigned char)frame[1] + (unsigned char)frame[2] + (unsigned char)frame[3];
    frame[4] = kHex[(sum >> 4) & 15];
    frame[5] = kHex[sum & 15];
    return frame;
}

std::string JenaValueText(float value)
{
    return "wr," + AcqFixed(double(value), 3) + "\r";
}

// 100 percent gives 1635 and 50 percent gives 817, since 817.5 is truncated. The bounds keep the
// conversion defined, and NaN gives 0.
int FianiumValue(float percent)
{
    const float q = percent / 100.0f * 1635.0f;
    if (!(q > -1e9f && q < 1e9f))
        return q > 0 ? 1000000000 : 0;
    return int(q);
}

// Two commands in one text, each ended by its own carriage return: the first sets the channel to
// 8000, where AotfAllOffText sets 0, and the second gives it the wavelength.
std::string AotfChannelText(int channel, int nm)
{
    const std::string c = std::to_string(channel);
    return "dds a " + c + " 8000\rdds f " + c + " #" + std::to_string(nm) + "\r";
}

std::string AotfAllOffText()
{
    std::string text;
    for (int c = 0; c < 8; ++c)
        text += "dds a " + std::to_string(c) + " 0\r";
    return text;
}

bool VYStepsFit(const QOR::SFieldRule& rule, float start, float increment, int steps)
{
    // The increment is tested by itself because with a single step 0 x infinity would be NaN.
    if (steps < 1 || !std::isfinite(increment))
        return false;
    // The steps are evenly spaced, so the first and last bound the rest: start -2, increment 10
    // and 3 steps end at 18.
    const float last = start + float(steps - 1) * increment;
    return QOR::FieldAccepts(rule, start) && QOR::FieldAccepts(rule, last);
}

std::string AotfAllOnText(int centre)
{
    std::string text;
    // Eight channels 10 nm apart, centred on the given wavelength: 1000 gives 965 to 1035. AOTF
    // spreads its channels the same way when it has 8.
    for (int c = 0; c < 8; ++c)
        text += AotfChannelText(c, int(int64_t(centre) - 35 + 10 * c));
    return text;
}

void CVYFrame::StopAcquisition()
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    // The kind goes to 0 before the links are closed. The serial port object is kept for the next
    // command, while the controller is deleted and its pointer cleared.
    acq.Reset();
    if (acq.pComPort)
        acq.pComPort->Close();
    if (acq.pAotf) {
        acq.pAotf->Close();
        delete acq.pAotf;
        acq.pAotf = nullptr;
    }
}

void CVYFrame::RunAcquisitionStep()
{
    const SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    // The instrument acts only on the last frame of an average, so it does not change while the
    // others are summed. With 3 steps it acts at steps 0, 1 and 2; step 3 only takes an image.
    if (acq.nAveCount != acq.nAveNum - 1 || acq.nStep >= acq.nSteps)
        return;
    switch (acq.nKind) {
    case 2: Projector(); break;
    case 3: LinearStageZL(); break;
    case 4: RotaryStageNM(); break;
    case 5: ApplyVoltageTL(); break;
    case 6: PiezoStagePJ(); break;
    case 7: ApplyVoltageBJ(); break;
    case 8: AOTF(); break;
    case 9:
    case 10: Proj_Motion(); break;
    default: break;
    }
}

void CVYFrame::Projector()
{
    CVYFrame* proj = m_pVYApp->m_AcqInfo.pProjFrame;
    if (!proj)
        return;
    proj->m_ImgBatch.SetSel(m_pVYApp->m_AcqInfo.nStep);
    proj->UpdateDisp(false, 2);
    AcqSleep(300);
}

// Goes through all patterns at one stage position before moving on. With 4 patterns and 16 steps
// the stage moves at steps 4, 8 and 12, when the selection wraps to pattern 0; step 0 uses the
// position the stage already has.
void CVYFrame::Proj_Motion()
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    CVYFrame* proj = acq.pProjFrame;
    if (!proj || proj->m_ImgBatch.GetCount() <= 0)
        return;
    proj->m_ImgBatch.SetSel(acq.nStep % proj->m_ImgBatch.GetCount());
    proj->UpdateDisp(false, 2);
    if (acq.nStep > 0 && proj->m_ImgBatch.GetSel() == 0) {
        if (acq.nKind == 10)
            RotaryStageNM();
        else if (acq.nKind == 9)
            LinearStageZL();
    }
    AcqSleep(300);
}

void CVYFrame::ImageAcquisition()
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    if (acq.nKind == 0)
        return;
    // 1. Time average.
    if (acq.nAveNum >= 2) {
        const QOR::SDispPicture* picture = m_FltImg.GetwxImage();
        const int w = picture ? picture->width : 0;
        const int h = picture ? picture->height : 0;
        // The sums are made anew at the first frame of each average, at that frame's size.
        if (acq.nAveCount == 0 && w > 0 && h > 0) {
            acq.imgSumR.Alloc(w, h, 0u);
            acq.imgSumG.Alloc(w, h, 0u);
            acq.imgSumB.Alloc(w, h, 0u);
        }
        // A frame whose size differs from the sums is left out, as its pixel index would not match
        // theirs.
        if (picture && w > 0 && acq.imgSumR.Width() == w && acq.imgSumR.Height() == h) {
            const size_t n = size_t(w) * size_t(h);
            for (size_t i = 0; i < n; ++i) {
                acq.imgSumR[int(i)] += picture->rgb[3 * i];
                acq.imgSumG[int(i)] += picture->rgb[3 * i + 1];
                acq.imgSumB[int(i)] += picture->rgb[3 * i + 2];
            }
            if (acq.nAveCount == acq.nAveNum - 1) {
                QOR::SDispPicture average = *picture;
                const unsigned count = unsigned(acq.nAveNum);
                for (size_t i = 0; i < n; ++i) {
                    average.rgb[3 * i] = static_cast<unsigned char>(acq.imgSumR[int(i)] / count);
                    average.rgb[3 * i + 1] = static_cast<unsigned char>(acq.imgSumG[int(i)] / count);
                    average.rgb[3 * i + 2] = static_cast<unsigned char>(acq.imgSumB[int(i)] / count);
                }
                // The average replaces the window's picture, so the save below writes it and not
                // the last single frame.
                m_FltImg.SetwxImage(average, false);
            }
        }
        ++acq.nAveCount;
        // Saving and advancing wait until nAveNum frames have been counted, so one step takes that
        // many camera events.
        if (acq.nAveCount < acq.nAveNum)
            return;
        acq.nAveCount = 0;
    }
    // 2. Save, under the group name and the index with leading zeros.
    if (acq.nStep > 0 || acq.nKind == 3 || acq.nKind == 4) {
        const int64_t total = int64_t(acq.nSteps) * int64_t(acq.nCycles);
        int64_t base = 10;
        while (base <= total && base < int64_t(1) << 60)
            base *= 10;
        const int64_t index = int64_t(acq.nCycle) * acq.nSteps + acq.nStep;
        // The base is a power of ten above the total, and dropping its leading 1 leaves the zeros:
        // with 10 steps in one cycle the base is 100, and index 7 gives 107 and so "07".
        const std::string digits = std::to_string(base + index).substr(1);
        const wxFileName name(acq.strFolder, acq.strGroup + "_" + wxString(digits), acq.strExt);
        if (!m_FltImg.Save(name.GetFullPath().ToStdWstring().c_str())) {
            // Logged now, shown with the completion message.
            wxLogError("%s", wxGetTranslation("Failed to save: ") + name.GetFullPath());
            ++acq.nFailedSaves;
        }
    }
    // 3. Advance.
    ++acq.nStep;
    // nStep runs from 0 to nSteps inclusive, one pass more than there are instrument steps.
    if (acq.nStep > acq.nSteps) {
        acq.nStep = 0;
        ++acq.nCycle;
        // The camera pauses between cycles (the lock is re-entrant: the camera event holds it).
        if (acq.nTimeLag > 0 && acq.nCycle < acq.nCycles) {
            wxCriticalSectionLocker lock(m_CamLock);
            if (m_pCamThread)
                m_pCamThread->SetTimeLag(acq.nTimeLag);
        }
    }
    // 4. The end.
    if (acq.nCycle == acq.nCycles) {
        // Copied before StopAcquisition, whose Reset sets the count to 0. Stopping before the
        // message also means that a camera event arriving meanwhile finds kind 0 and returns.
        const bool failed = acq.nFailedSaves > 0;
        StopAcquisition();
        if (failed)
            m_pApp->ShowLogWindow();
        ShellMessageBox(wxGetTranslation("Image acquisition completed."), m_pApp->AppName(), wxOK | wxICON_WARNING,
                        this);
    }
}

namespace {

// Log line, log window, stop: the steps' way of giving up on a silent instrument.
void AcqInstrumentFailed(CVYFrame* frame, const char* message)
{
    wxLogError("%s", wxGetTranslation(message));
    frame->m_pApp->ShowLogWindow();
    // This clears the record and deletes any controller, so a step must return right after calling
    // here.
    frame->StopAcquisition();
}

int AcqWrite(CComPort* port, const std::string& text)
{
    return port ? port->Write(text.data(), int(text.size())) : 0;
}

}  // namespace

void CVYFrame::LinearStageZL()
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    AcqWrite(acq.pComPort, ZolixMoveText(acq.nPulses));
    char reply[64];
    for (int i = 0; i < kAcqLinearReads; ++i) {
        // Any reply counts as the end of the move; its content is not looked at.
        if (acq.pComPort && acq.pComPort->Read(reply, sizeof reply) > 0)
            return;
        AcqSleep(300);
    }
    AcqInstrumentFailed(this, wxTRANSLATE("No communication signal."));
}

void CVYFrame::RotaryStageNM()
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    AcqWrite(acq.pComPort, NewmarkMoveText(acq.fAngle));
    for (int poll = 0; poll < kAcqRotaryPolls; ++poll) {
        AcqWrite(acq.pComPort, "PRINT MVG\r");
        AcqSleep(300);
        char reply[65] = {};
        const int got = acq.pComPort ? acq.pComPort->Read(reply, 64) : 0;
        // Silence after a single poll ends the wait at once, and so does running out of polls;
        // both are reported as a failure. Only a FALSE in the first column of a reply ends the
        // step normally.
        if (got <= 0)
            break;
        QOR::CToken token;
        token.SetString(std::string(reply, size_t(got)));
        if (token.FindInColumn(0, "FALSE") >= 0)
            return;
    }
    AcqInstrumentFailed(this, wxTRANSLATE("No communication signal."));
}

void CVYFrame::ApplyVoltageBJ()
{
    const SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    // Step 0 sends the start voltage itself. With start 38 and increment 5, step 2 gives 48 V,
    // which becomes the frame ":80098".
    const float volt = float(acq.nStep) * acq.fIncrement + acq.fStart;
    const float product = (volt - 38.0f) * 4095.0f;
    AcqWrite(acq.pComPort, BeijingFrame(BeijingValue(double(product))));
    AcqSleep(300);
}

void CVYFrame::PiezoStagePJ()
{
    const SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    AcqWrite(acq.pComPort, JenaValueText(float(acq.nStep) * acq.fIncrement + acq.fStart));
    AcqSleep(300);
}

void CVYFrame::ApplyVoltageTL()
{
    const SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    SendVoltageTL(float(acq.nStep) * acq.fIncrement + acq.fStart);
    AcqSleep(300);
}

void CVYFrame::AOTF()
{
    SAcqInfo& acq = m_pVYApp->m_AcqInfo;
    if (!acq.pAotf) {
        StopAcquisition();
        return;
    }
    const int channels = std::clamp(acq.nChannels, 0, 8);
    const int64_t centre = int64_t(acq.nStartWL) + int64_t(acq.nStep) * acq.nStepWL;
    for (int i = 0; i < channels; ++i) {
        // Centres the channels on this step's wavelength: 5 channels at 1650 nm take 1630 to 1670
        // nm. The sum is kept in 64 bits and clamped to the int range before it becomes text.
        const int64_t nm = centre + 10 * i - 5 * channels + 5;
        const std::string text = AotfChannelText(i, int(std::clamp<int64_t>(nm, INT32_MIN, INT32_MAX)));
        if (!SendCommand(acq.pAotf, text.c_str(), acq.bEcho)) {
            AcqInstrumentFailed(this, wxTRANSLATE("Failed to send command."));
            return;
        }
    }
    AcqSleep(50);
}

bool CVYFrame::SendVoltageTL(float voltage)
{
    bool sent = false;
    // Non-blocking, so that connect returns at once and the poll below sets the longest wait.
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock >= 0) {
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(QuillPortSlot()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int rc = ::connect(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        if (rc != 0 && errno == EINPROGRESS) {
            // The connection is bounded by 1 s.
            pollfd pfd {sock, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            // A failed connection also makes the socket ready, so SO_ERROR must be read to tell
            // success from refusal.
            if (::poll(&pfd, 1, 1000) == 1 && ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                error == 0)
                rc = 0;
        }
        if (rc == 0) {
            unsigned char bytes[4];
            // The message is just the four bytes of the float in this machine's byte order, with
            // no header or terminator. MSG_NOSIGNAL keeps a peer that has closed from raising
            // SIGPIPE, which would end the program.
            std::memcpy(bytes, &voltage, 4);
            ::send(sock, bytes, 4, MSG_NOSIGNAL);
            sent = true;
        }
        ::close(sock);
    }
    if (!sent) {
        std::fputs("[CVYFrame::SendVoltageTL] Timeout\n", stdout);
        std::fflush(stdout);
    }
    return sent;
}
