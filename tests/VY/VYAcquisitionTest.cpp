/*
 * Runs the acquisition steps and device commands of a window against simulated devices: a
 * pseudo-terminal for the serial ports, a recording transport for the AOTF and a loopback socket
 * for the Quill link. The fixture VYAcq swaps the port resolver, the step wait and the prompts for
 * its own in SetUp and puts the former ones back in TearDown. A test fills the application's
 * shared acquisition record, calls a step method or a menu command, and then compares the bytes
 * received, the waits recorded and the record itself, where nKind 0 means idle. The series tests
 * call ImageAcquisition once per simulated camera frame and compare the files it leaves. Part of
 * the record outlives a stop, so the fixture sets those fields by hand.
 */
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "ShellFixture.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "CamTestSupport.h"
#include "VYTestSupport.h"

namespace {

// A window whose acquisition record talks to a pseudo-terminal (every COM port resolves to its
// slave), with the steps' waits recorded instead of slept. onSleep runs at each wait, so a test
// can answer as the instrument would.
class VYAcq : public CShellTest {
protected:
    // The hooks go in before the window is created and before a test can open a port, so nothing
    // here reaches a real device, a real wait or a dialog that would block the run.
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        char name[256] = {};
        ASSERT_EQ(openpty(&m_nMaster, &m_nSlave, name, nullptr, nullptr), 0);
        m_strSlave = name;
        // The port number is ignored, so a test may name any COM port and still reach the same
        // terminal. What the code writes to the slave is read from the master.
        m_OldResolver = SetComPortResolver([this](unsigned) { return m_strSlave; });
        m_OldSleep = SetAcqSleep([this](int ms) {
            // The wait is recorded before the callback runs, so a callback that looks at
            // m_Sleeps.size() already counts the wait it is called from.
            m_Sleeps.push_back(ms);
            if (m_OnSleep)
                m_OnSleep();
        });
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString& message, const wxString& caption, const wxString& value) {
            m_Asked.push_back(caption + "|" + value);
            (void)message;
            // With no answer queued the prompt returns an empty text, which the commands take as a
            // cancelled dialog. A test that only wants to see the proposed default can therefore
            // leave the queue empty and look at m_Asked.
            if (m_Texts.empty())
                return wxString();
            const wxString answer = m_Texts.front();
            m_Texts.pop_front();
            return answer;
        };
        prompts.file = [this](const wxString&, const wxString&, const wxString&, long) {
            if (m_Files.empty())
                return wxString();
            const wxString answer = m_Files.front();
            m_Files.pop_front();
            return answer;
        };
        prompts.number = [this](const wxString&, const wxString&, const wxString& caption, long value, long, long) {
            m_Asked.push_back(caption + "|" + wxString::Format("%ld", value));
            // -1 stands for a cancelled number dialog; the time average test relies on it to see
            // the old value kept.
            if (m_Numbers.empty())
                return -1L;
            const long answer = m_Numbers.front();
            m_Numbers.pop_front();
            return answer;
        };
        // The setters hand back what was installed before; TearDown needs these values to restore
        // the process-wide hooks for tests that follow.
        m_OldPrompts = SetVYPromptHandlers(prompts);
        m_pFrame = VY().CreateFrame("acq", 0, 0, 0);
        // These two fields survive StopAcquisition, so a value left by an earlier test would
        // otherwise show up in the default answers and in the Quill reminder.
        VY().m_AcqInfo.nLastCOM = 1;
        VY().m_AcqInfo.bRemindQuill = true;
    }
    void TearDown() override
    {
        // Stopping comes first, while the terminal and the hooks still exist, because it closes
        // the port. The pointer is still null when SetUp ended early at its openpty assertion,
        // since TearDown runs then too.
        if (m_pFrame)
            m_pFrame->StopAcquisition();
        // StopAcquisition keeps the average count on purpose, so it has to be put back to 1 here
        // or the next test would run averaged.
        VY().m_AcqInfo.nAveNum = 1;
        SetVYPromptHandlers(m_OldPrompts);
        SetAcqSleep(m_OldSleep);
        SetComPortResolver(m_OldResolver);
        ::close(m_nSlave);
        ::close(m_nMaster);
        CShellTest::TearDown();
    }
    SAcqInfo& Acq() { return VY().m_AcqInfo; }
    // What the instrument received: the line hands the bytes on a moment later, so it waits for
    // the want bytes expected (only a line that never brings them ends the wait, after half a
    // minute), then takes what else comes within 100 ms.
    std::string Received(size_t want = 0)
    {
        std::string out;
        char buffer[512];
        pollfd pfd {m_nMaster, POLLIN, 0};
        // The timeout is chosen anew before each read: 30 seconds while bytes are missing, then
        // 100 ms. Bytes beyond the expected ones are thus still collected and make the comparison
        // fail. With want 0 the call drains the line or proves that nothing was sent, at the cost
        // of 100 ms.
        while (::poll(&pfd, 1, out.size() < want ? 30000 : 100) > 0) {
            const ssize_t n = ::read(m_nMaster, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
        }
        return out;
    }
    // As many bytes as expected holds.
    std::string Received(const char* expected) { return Received(std::strlen(expected)); }
    // The instrument answers; the port has the bytes once the line handed them on.
    void Answer(const std::string& text)
    {
        // Bytes already queued on the slave are counted first, so that only the growth is taken as
        // the arrival of this answer. With 2 bytes waiting and a text of 4, the loop runs until 6
        // are queued. This holds as long as nobody reads the port meanwhile, which is so when the
        // call comes from inside a recorded wait.
        int before = 0;
        ASSERT_EQ(::ioctl(m_nSlave, FIONREAD, &before), 0);
        ASSERT_EQ(::write(m_nMaster, text.data(), text.size()), ssize_t(text.size()));
        int queued = before;
        // The deadline keeps a stuck line from hanging the test. When it passes, the loop just
        // ends and the checks of the calling test show the missing answer.
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (queued < before + int(text.size()) && std::chrono::steady_clock::now() < patience) {
            ::usleep(1000);
            ASSERT_EQ(::ioctl(m_nSlave, FIONREAD, &queued), 0);
        }
    }

    int m_nMaster = -1;
    // Kept open by the fixture itself: on Linux, reading the master fails once the last slave
    // descriptor is closed, and the commands close their port before the test reads what they
    // sent. Answer also uses it to count queued bytes.
    int m_nSlave = -1;
    std::string m_strSlave;
    FComPortResolver m_OldResolver;
    FAcqSleep m_OldSleep;
    SVYPromptHandlers m_OldPrompts;
    std::vector<int> m_Sleeps;
    // May hold references to locals of the running test, so it must not be called after they are
    // gone.
    std::function<void()> m_OnSleep;
    std::deque<wxString> m_Texts;
    std::deque<wxString> m_Files;  // group-name answers
    std::deque<long> m_Numbers;
    // One entry per text or number prompt, in the form caption|default value; file prompts are not
    // recorded.
    std::vector<wxString> m_Asked;
    CVYFrame* m_pFrame = nullptr;
};

}  // namespace

// Checks the text builders alone, without a window or port; later tests use some of these
// functions to compute what they expect.
TEST(VYAcqProtocol, TextsAndFrames)
{
    // Only a positive count gets the plus sign, so 0 is written as -X,0. The magnitude follows
    // without a sign.
    const std::pair<int, const char*> moves[] = {{3200, "+X,3200\r"}, {-16096, "-X,16096\r"}, {0, "-X,0\r"},
                                                 {-250, "-X,250\r"},  {250, "+X,250\r"}};
    for (const auto& [pulses, text] : moves)
        EXPECT_EQ(ZolixMoveText(pulses), text);
    EXPECT_EQ(NewmarkMoveText(1.0f), "MOVR 1.000000\r");
    EXPECT_EQ(NewmarkMoveText(-5.0f), "MOVR -5.000000\r");
    EXPECT_EQ(JenaValueText(10.0f), "wr,10.000\r");
    EXPECT_EQ(JenaValueText(0.0f), "wr,0.000\r");

    // The 38-58 V frames, and the guard that keeps any value inside 0..4095.
    const std::pair<int, const char*> frames[] = {
        {38, ":00090\r\n"}, {48, ":80098\r\n"}, {50, ":999AB\r\n"}, {58, ":FFFD2\r\n"}};
    // The argument is the voltage above 38 times 4095, and the 20 V span maps to 0..4095. For 50 V
    // this gives 12 * 4095 / 20 = 2457, hex 999. The last two digits are the sum of the three
    // digits' character codes: 3 * 0x39 = 0xAB.
    for (const auto& [volt, frame] : frames)
        EXPECT_EQ(BeijingFrame(BeijingValue(double((volt - 38) * 4095))), frame) << volt;
    // One volt below the range gives -204.75, and BeijingValue passes it on as -204. Holding the
    // value inside the range is left to BeijingFrame, which writes 000 for it and FFF for 4505.
    EXPECT_EQ(BeijingValue(double((37 - 38) * 4095)), -204);
    EXPECT_EQ(BeijingFrame(-204), ":00090\r\n");
    EXPECT_EQ(BeijingFrame(4505), ":FFFD2\r\n");

    // The scale is 16.35 per unit and the fraction is cut: 10 gives 163.5 and becomes 163, 50
    // gives 817.5 and becomes 817.
    EXPECT_EQ(FianiumValue(10.0f), 163);
    EXPECT_EQ(FianiumValue(50.0f), 817);
    EXPECT_EQ(FianiumValue(100.0f), 1635);
    EXPECT_EQ(AotfChannelText(3, 1200), "dds a 3 8000\rdds f 3 #1200\r");
    EXPECT_EQ(AotfAllOffText(), "dds a 0 0\rdds a 1 0\rdds a 2 0\rdds a 3 0\rdds a 4 0\rdds a 5 0\rdds a 6 0\rdds a 7 0\r");
    // The eight channels are spread 10 apart with the given wavelength in the middle: 1300 - 35 =
    // 1265 for channel 0 up to 1335 for channel 7. Each channel takes 27 characters, 216 in all,
    // below the limit checked at the end.
    const std::string all = AotfAllOnText(1300);
    EXPECT_EQ(all.substr(0, 27), "dds a 0 8000\rdds f 0 #1265\r");
    EXPECT_NE(all.find("dds f 7 #1335\r"), std::string::npos);
    EXPECT_LE(all.size(), 255u);
}

TEST_F(VYAcq, LinearStageWaitsForItsControllerThenGivesUp)
{
    ASSERT_TRUE(Acq().pComPort->Open(1, 19200));
    Acq().nKind = 3;
    Acq().nSteps = 5;
    Acq().nPulses = -250;
    // The controller answers while the step waits for the 100th time.
    m_OnSleep = [this] {
        // The list already holds the current wait, so the answer arrives during the 99th one. The
        // read after it finds the bytes and the step ends with 99 entries, one short of giving up.
        if (m_Sleeps.size() == 99)
            Answer("ok");
    };
    m_pFrame->LinearStageZL();
    EXPECT_EQ(Received("-X,250\r"), "-X,250\r");
    EXPECT_EQ(m_Sleeps.size(), 99u);
    EXPECT_EQ(Acq().nKind, 3);

    // A silent stage: 100 empty reads, the log line, an idle record and a closed port.
    m_OnSleep = nullptr;
    m_Sleeps.clear();
    // The port and the record are still as the first call left them; only the answer is missing.
    // Giving up has to end the whole acquisition, not just this step, so both the kind and the
    // port are checked.
    m_pFrame->LinearStageZL();
    EXPECT_EQ(m_Sleeps.size(), 100u);
    EXPECT_EQ(Acq().nKind, 0);
    EXPECT_FALSE(Acq().pComPort->IsOpen());
    ASSERT_NE(m_pLog, nullptr);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "No communication signal."));
}

TEST_F(VYAcq, RotaryStagePollsUntilALineStartsWithFalse)
{
    ASSERT_TRUE(Acq().pComPort->Open(1, 9600));
    Acq().nKind = 4;
    Acq().nSteps = 2;
    Acq().fAngle = 1.0f;
    // The first reply contains FALSE but does not start with it, so polling must go on. In the
    // second reply the first line says TRUE and only the next line starts with FALSE, so every
    // line has to be looked at, not just the first.
    std::deque<std::string> replies = {"MOVING FALSE\r\n", "TRUE\r\nFALSE\r\n"};
    m_OnSleep = [&] {
        if (!replies.empty()) {
            Answer(replies.front());
            replies.pop_front();
        }
    };
    m_pFrame->RotaryStageNM();
    // One move followed by one query per poll. Two replies are needed, hence two queries and two
    // waits of 300.
    const char* const polled = "MOVR 1.000000\rPRINT MVG\rPRINT MVG\r";
    EXPECT_EQ(Received(polled), polled);
    EXPECT_EQ(m_Sleeps, std::vector<int>({300, 300}));
    EXPECT_EQ(Acq().nKind, 4);

    // A stage that keeps answering without ever stopping is given up after 100 polls.
    m_Sleeps.clear();
    m_OnSleep = [this] { Answer("TRUE\r\n"); };
    m_pFrame->RotaryStageNM();
    EXPECT_EQ(m_Sleeps.size(), 100u);
    EXPECT_EQ(Acq().nKind, 0);

    // A silent stage ends after its first poll.
    ASSERT_TRUE(Acq().pComPort->Open(1, 9600));
    // Giving up has set the record to idle and closed the port. Without a new kind the final check
    // for 0 would pass even if the step did nothing.
    Acq().nKind = 4;
    // Drains the move and the 100 queries of the run before, so that the line starts empty.
    Received();
    m_Sleeps.clear();
    m_OnSleep = nullptr;
    m_pFrame->RotaryStageNM();
    EXPECT_EQ(m_Sleeps.size(), 1u);
    EXPECT_EQ(Acq().nKind, 0);
}

TEST_F(VYAcq, PiezoStepsSendTheValueOfTheirStep)
{
    ASSERT_TRUE(Acq().pComPort->Open(1, 38400));
    Acq().nKind = 7;
    Acq().nSteps = 4;
    Acq().fStart = 38.0f;
    Acq().fIncrement = 10.0f;
    // The value comes from start and step number: 38 + 1 * 10 = 48 V, whose frame is :80098. The
    // second half does the same with 2.5 + 3 * 2.5 = 10.
    Acq().nStep = 1;
    m_pFrame->ApplyVoltageBJ();
    EXPECT_EQ(Received(":80098\r\n"), ":80098\r\n");
    Acq().fStart = 2.5f;
    Acq().fIncrement = 2.5f;
    Acq().nStep = 3;
    m_pFrame->PiezoStagePJ();
    EXPECT_EQ(Received("wr,10.000\r"), "wr,10.000\r");
    // One wait of 300 for each of the two steps, with no reply awaited.
    EXPECT_EQ(m_Sleeps, std::vector<int>({300, 300}));
}

namespace {

// Lives in the test, outside the transport, because the code under test owns the transport and may
// destroy it before the test looks at the results. It must outlive any transport that points to
// it.
struct SAcqFakeUsb {
    std::vector<std::string> sent;
    // Number of texts accepted before one is refused; -1 matches no count, so nothing fails.
    int failAt = -1;
    bool closed = false;
};

class CAcqFakeTransport : public IAotfTransport {
public:
    explicit CAcqFakeTransport(SAcqFakeUsb* usb) : m_pUsb(usb) {}
    int DeviceCount() override { return 1; }
    bool OpenDevice(int) override { return true; }
    int VendorId() override { return kAotfVendorId; }
    // The assignment is intended: claiming marks the device open and reports success in one go.
    bool Claim() override { return m_bOpen = true; }
    bool IsOpen() const override { return m_bOpen; }
    void CloseDevice() override
    {
        m_bOpen = false;
        m_pUsb->closed = true;
    }
    bool BulkOut(const unsigned char* data, int length, int, int* moved) override
    {
        *moved = length;
        // The count of texts already stored is the index of this one, so failAt 2 refuses the
        // third. A refused text is not stored, and sent holds only what was accepted.
        if (int(m_pUsb->sent.size()) == m_pUsb->failAt)
            return false;
        m_pUsb->sent.emplace_back(reinterpret_cast<const char*>(data), size_t(length));
        return true;
    }
    bool BulkIn(unsigned char*, int, int, int* moved) override
    {
        *moved = 0;
        // The simulated device never answers, so a caller that needed a reply would fail here.
        return false;
    }
    int InPacketSize() override { return 64; }

private:
    SAcqFakeUsb* m_pUsb;
    bool m_bOpen = false;
};

}  // namespace

TEST_F(VYAcq, AotfStepDrivesChannelsAroundTheStepWavelength)
{
    SAcqFakeUsb usb;
    // The factory is process-wide and captures the local usb by reference, so the former one has
    // to be put back before the test returns.
    const FAotfTransportFactory old = SetAotfTransportFactory([&] { return std::make_unique<CAcqFakeTransport>(&usb); });
    Acq().pAotf = LocateAotfController();
    ASSERT_NE(Acq().pAotf, nullptr);
    Acq().nKind = 8;
    Acq().nSteps = 4;
    Acq().nChannels = 5;
    Acq().nStartWL = 1650;
    Acq().nStepWL = -50;
    Acq().nStep = 2;
    m_pFrame->AOTF();
    ASSERT_EQ(usb.sent.size(), 5u);
    // Step 2 lies at 1650 - 2 * 50 = 1550. Five channels 10 apart around it begin 20 lower, so
    // they run from 1530 to 1570.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(usb.sent[size_t(i)], AotfChannelText(i, 1530 + 10 * i));
    // The wait belongs to the step, not to the channel: five texts, one wait.
    EXPECT_EQ(m_Sleeps, std::vector<int>({50}));

    // A refused text stops the acquisition and destroys the controller.
    usb.sent.clear();
    usb.failAt = 2;
    testing::internal::CaptureStderr();
    m_pFrame->AOTF();
    testing::internal::GetCapturedStderr();
    // Channels 0 and 1 went out and the third text was refused; the remaining channels are not
    // tried.
    EXPECT_EQ(usb.sent.size(), 2u);
    EXPECT_EQ(Acq().nKind, 0);
    EXPECT_EQ(Acq().pAotf, nullptr);
    EXPECT_TRUE(usb.closed);
    SetAotfTransportFactory(old);
}

TEST_F(VYAcq, QuillLinkSendsFourBytesOrTimesOut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr {};
    // Port 0 is left in the address, so the system picks a free one. getsockname reads it back and
    // SetQuillPort passes it to the code, which keeps parallel runs from colliding.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    const int old = SetQuillPort(ntohs(addr.sin_port));
    // The call can succeed before accept because the system completes the connection in the listen
    // queue and keeps the bytes until they are read.
    EXPECT_TRUE(CVYFrame::SendVoltageTL(12.5f));
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    unsigned char bytes[8] = {};
    ssize_t got = 0;
    pollfd pfd {peer, POLLIN, 0};
    // The buffer holds 8 bytes although 4 are expected, so extra bytes would be counted. Reading
    // ends when the sender closes or stays silent for half a second.
    while (::poll(&pfd, 1, 500) > 0) {
        const ssize_t n = ::read(peer, bytes + got, sizeof bytes - size_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    EXPECT_EQ(got, 4);
    float value = 0;
    // The four bytes are the float as it lies in memory, in the byte order of the machine, without
    // a text form or a header.
    std::memcpy(&value, bytes, 4);
    EXPECT_EQ(value, 12.5f);
    ::close(peer);
    ::close(listener);

    // Nobody listens now: false and the standard-output line, without waiting on (the bound
    // only catches a wait without end; a busy machine may stretch the one-second bound itself).
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CVYFrame::SendVoltageTL(1.0f));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[CVYFrame::SendVoltageTL] Timeout\n");
    SetQuillPort(old);
}

namespace {

// The names of the files in folder, sorted.
std::vector<std::string> AcqFiles(const QOR::Test::TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Builds the expected names with the number padded to digits: group Rec, 1 to 12 and 2 digits give
// Rec_01.flt to Rec_12.flt. The max keeps a number longer than digits from turning into a huge
// padding length.
std::vector<std::string> AcqNames(const char* group, int first, int last, int digits)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        std::string n = std::to_string(i);
        names.push_back(std::string(group) + "_" + std::string(size_t(std::max(0, digits - int(n.size()))), '0') + n + ".flt");
    }
    // Sorted as text like the listing, so the two vectors can be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(VYAcq, FramesAreSavedUnderNumberedNamesAndTheSeriesEnds)
{
    struct SCase {
        int kind;
        int steps;
        int cycles;
        int events;
        int first;
        int last;
        int digits;
    };
    // Kind 6 drops the frame of step 0; the stage kinds keep it; kind 1 saves one frame per cycle.
    const SCase cases[] = {{6, 12, 1, 13, 1, 12, 2}, {3, 9, 1, 10, 0, 9, 1}, {7, 10, 1, 11, 1, 10, 2},
                           {1, 1, 3, 6, 1, 3, 1}};
    // events is the exact number of frames until the series ends. Kind 6 with 12 steps takes 13
    // frames, as the frame of step 0 counts but is not saved. Kind 3 with 9 steps saves all 10,
    // numbered 0 to 9. Kind 1 needs two frames for each of its 3 cycles. The digits follow the
    // highest number.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new folder for each case, so the listing holds nothing from the case before.
        QOR::Test::TempFolder folder;
        m_pFrame->m_FltImg.Alloc(8, 6, 0.5f);
        Acq().strFolder = wxString(folder.Path("").string());
        Acq().strGroup = "Rec";
        Acq().strExt = "flt";
        Acq().pCamFrame = m_pFrame;
        Acq().nSteps = c.steps;
        Acq().nCycles = c.cycles;
        Acq().nTimeLag = c.kind == 1 ? 5000 : 0;
        Acq().nKind = c.kind;
        m_Boxes.clear();
        for (int e = 0; e < c.events; ++e) {
            // The series must still be running before each frame; together with the check for 0
            // after the loop this pins the end to the last one.
            ASSERT_NE(Acq().nKind, 0) << e;
            m_pFrame->ImageAcquisition();
        }
        EXPECT_EQ(AcqFiles(folder), AcqNames("Rec", c.first, c.last, c.digits));
        EXPECT_EQ(Acq().nKind, 0);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, "Image acquisition completed.");
        EXPECT_EQ(m_Boxes[0].caption, "Wexlo");
        EXPECT_NE(m_Boxes[0].style & wxICON_WARNING, 0);
    }
}

TEST_F(VYAcq, AveragingRunsTheStepOncePerAverage)
{
    QOR::Test::TempFolder folder;
    CVYFrame* proj = VY().CreateFrame("patterns", 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        proj->m_ImgBatch.Add(WritePicture(folder, "p" + std::to_string(i) + ".png", 4, 3));
    // The patterns lie in the folder above, so the saved frames get one of their own and the
    // listing holds nothing else.
    const std::filesystem::path out = folder.Path("out");
    std::filesystem::create_directory(out);
    m_pFrame->m_FltImg.Alloc(8, 6, 0.25f);
    Acq().strFolder = wxString(out.string());
    Acq().strGroup = "Rec";
    Acq().strExt = "flt";
    Acq().pCamFrame = m_pFrame;
    Acq().pProjFrame = proj;
    Acq().nSteps = 3;
    Acq().nAveNum = 5;
    Acq().nKind = 2;
    std::vector<int> stepEvents;
    // 20 frames are 5 for each of the 4 positions 0 to 3. Each turn calls the step first and the
    // save second.
    for (int e = 1; e <= 20; ++e) {
        const size_t before = m_Sleeps.size();
        m_pFrame->RunAcquisitionStep();
        // A step that really ran shows itself by a recorded wait.
        if (m_Sleeps.size() > before)
            stepEvents.push_back(e);
        m_pFrame->ImageAcquisition();
    }
    // The step runs on the last frame of each group of five. Frame 20 closes the last group, and
    // no step is left to run.
    EXPECT_EQ(stepEvents, std::vector<int>({5, 10, 15}));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // The averages are numbered by step, and the one of step 0 is not saved.
    EXPECT_EQ(files, AcqNames("Rec", 1, 3, 1));
    EXPECT_EQ(Acq().nKind, 0);
    EXPECT_EQ(Acq().nAveNum, 5);
    // The third and last step leaves the third pattern selected.
    EXPECT_EQ(proj->m_ImgBatch.GetSel(), 2);
}

TEST_F(VYAcq, LoweredAverageCountSavesEveryFrameWithoutSteps)
{
    QOR::Test::TempFolder folder;
    m_pFrame->m_FltImg.Alloc(8, 6, 0.5f);
    Acq().strFolder = wxString(folder.Path("").string());
    Acq().strGroup = "Rec";
    Acq().strExt = "flt";
    Acq().nSteps = 4;
    Acq().nKind = 7;
    // The running count is already above the wanted number, as happens when the average is lowered
    // during a series. The count must not go on searching for an equality that never comes.
    Acq().nAveCount = 2;
    Acq().nAveNum = 1;
    for (int e = 0; e < 5; ++e) {
        m_pFrame->RunAcquisitionStep();
        m_pFrame->ImageAcquisition();
    }
    // No wait means that no step moved a device, yet each frame still advances the series: five
    // frames, of which the one of step 0 is not saved.
    EXPECT_TRUE(m_Sleeps.empty());
    EXPECT_EQ(AcqFiles(folder), AcqNames("Rec", 1, 4, 1));
    EXPECT_EQ(Acq().nKind, 0);
}

TEST_F(VYAcq, FailedSavesOpenTheLogWithTheCompletion)
{
    if (!App().m_pLogWindow)
        App().CreateLogWindow();
    // Hidden first, so that finding it shown at the end proves that the completion opened it.
    App().m_pLogWindow->GetFrame()->Hide();
    m_pFrame->m_FltImg.Alloc(8, 6, 0.5f);
    Acq().strFolder = "/nonexistent/folder";
    Acq().strGroup = "Rec";
    Acq().strExt = "flt";
    Acq().nSteps = 2;
    Acq().nKind = 6;
    testing::internal::CaptureStderr();
    // Three frames for two steps: the first is not saved, and the saves of Rec_1 and Rec_2 fail. A
    // failed save must not hold up the series, which still ends with its one box.
    for (int e = 0; e < 3; ++e)
        m_pFrame->ImageAcquisition();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Acq().nKind, 0);
    ASSERT_EQ(m_Boxes.size(), 1u);
    ASSERT_NE(App().m_pLogWindow, nullptr);
    EXPECT_TRUE(App().m_pLogWindow->GetFrame()->IsShown());
    const wxString shown = LogWindowText();
    EXPECT_TRUE(shown.Contains("Rec_2.flt")) << shown;
    App().m_pLogWindow->GetFrame()->Hide();
}

TEST_F(VYAcq, StopResetsTheRecordAndKeepsWhatOutlivesIt)
{
    ASSERT_TRUE(Acq().pComPort->Open(1, 9600));
    Acq().nKind = 9;
    Acq().nCycles = 4;
    Acq().nTimeLag = 100;
    Acq().nCycle = 2;
    Acq().nSteps = 7;
    Acq().nStep = 3;
    Acq().nAveNum = 6;
    Acq().nAveCount = 4;
    Acq().nLastCOM = 5;
    Acq().bRemindQuill = false;
    Acq().strGroup = "G";
    Acq().pCamFrame = Acq().pProjFrame = m_pFrame;
    Acq().nPulses = 9;
    Acq().fAngle = Acq().fStart = Acq().fIncrement = 1;
    Acq().bEcho = true;
    Acq().nChannels = 3;
    Acq().nStartWL = 7;
    Acq().nStepWL = 1;
    m_pFrame->StopAcquisition();
    // A newly made record supplies the defaults of the AOTF fields, so the checks need not repeat
    // their numbers.
    SAcqInfo fresh;
    EXPECT_EQ(Acq().nKind, 0);
    EXPECT_EQ(Acq().nCycles, 1);
    // One sum covers six fields. This works because the values set above are all positive and
    // cannot cancel each other out; the three floats below are checked the same way.
    EXPECT_EQ(Acq().nTimeLag + Acq().nCycle + Acq().nSteps + Acq().nStep + Acq().nAveCount + Acq().nPulses, 0);
    EXPECT_TRUE(Acq().strGroup.empty());
    EXPECT_EQ(Acq().pCamFrame, nullptr);
    EXPECT_EQ(Acq().pProjFrame, nullptr);
    EXPECT_EQ(Acq().fAngle + Acq().fStart + Acq().fIncrement, 0.0f);
    EXPECT_FALSE(Acq().bEcho);
    EXPECT_EQ(Acq().nChannels, fresh.nChannels);
    EXPECT_EQ(Acq().nStartWL, fresh.nStartWL);
    EXPECT_EQ(Acq().nStepWL, fresh.nStepWL);
    // The average count, the last port and the Quill reminder are settings of the user rather than
    // part of one run, and so they are kept.
    EXPECT_EQ(Acq().nAveNum, 6);
    EXPECT_EQ(Acq().nLastCOM, 5);
    EXPECT_FALSE(Acq().bRemindQuill);
    EXPECT_FALSE(Acq().pComPort->IsOpen());
    m_pFrame->StopAcquisition();  // idle: harmless

    // Closing the projection window ends a running acquisition.
    CVYFrame* proj = VY().CreateFrame("patterns", 0, 0, 0);
    Acq().pProjFrame = proj;
    Acq().nKind = 2;
    proj->Close(true);
    // Lets the pending close and destroy events run. Afterwards the record must not point to the
    // destroyed window.
    Pump();
    EXPECT_EQ(Acq().nKind, 0);
    EXPECT_EQ(Acq().pProjFrame, nullptr);
}

TEST_F(VYAcq, SerialDeviceCommandsSendTheirTexts)
{
    struct SCase {
        int id;
        const char* answer;
        const char* sent;  // empty: nothing
        const char* box;   // empty: no box
        int lastCOM;
    };
    // Lengths become pulses as length / 3.125 * 1000: 10 gives 3200 and -50.3 gives -16096. A
    // length of 0.001 gives 0.32 and so no pulse; nothing is sent, but it is no error. 50.9 V is
    // sent as 50. A refused answer leaves the last port at 1, even if it named port 3.
    const SCase cases[] = {
        {EVYCmd::MetroDCLinearZL, "1 3.125 10", "+X,3200\r", "", 1},
        {EVYCmd::MetroDCLinearZL, "7 3.125 -50.3", "-X,16096\r", "", 7},
        {EVYCmd::MetroDCLinearZL, "1 3.125 0.001", "", "", 1},
        {EVYCmd::MetroDCLinearZL, "1 0 10", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCLinearZL, "1 3.125", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCRotaryNM, "2 10", "MOVR 10.000000\r", "", 2},
        {EVYCmd::MetroDCPiezoBJ, "1 50.9", ":999AB\r\n", "", 1},
        {EVYCmd::MetroDCPiezoBJ, "1 37", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCPiezoBJ, "1 60", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCPiezoPJ, "8", "i0\r", "", 8},
        {EVYCmd::MetroDCPiezoPJ, "8 0", "i1\rol\rwr,0.000\r", "", 8},
        {EVYCmd::MetroDCPiezoPJ, "3 1 10", "i1\rcl\rwr,10.000\r", "", 3},
        {EVYCmd::MetroDCPiezoPJ, "3 0 150.5", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCPiezoPJ, "3 0 -10.5", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCPiezoPJ, "3 1 -0.5", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCFianium, "8 -1", "switch=0\r", "", 8},
        {EVYCmd::MetroDCFianium, "1 50", "Q=817\r", "", 1},
        {EVYCmd::MetroDCFianium, "1 100.5", "", "Wrong parameters", 1},
        // Numbers that are no finite value of the device's range never reach it.
        {EVYCmd::MetroDCRotaryNM, "1 nan", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCRotaryNM, "1 inf", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCRotaryNM, "1 -1e308", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCRotaryNM, "1", "MOVR 0.000000\r", "", 1},  // a missing angle reads as 0
        {EVYCmd::MetroDCRotaryNM, "4 -720", "MOVR -720.000000\r", "", 4},
        {EVYCmd::MetroDCPiezoPJ, "1 1 inf", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCPiezoPJ, "1 1 nan", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCPiezoPJ, "1 1 1e308", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCPiezoPJ, "1 0 nan", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCFianium, "1 nan", "", "Wrong parameters", 1},
        {EVYCmd::MetroDCFianium, "1 -inf", "", "Wrong parameters", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " to " + std::to_string(c.id));
        // Set back for each row, so that a port remembered by one case cannot hide a missing
        // update in the next.
        Acq().nLastCOM = 1;
        m_Boxes.clear();
        m_Texts = {c.answer};
        MenuCommand(m_pFrame, c.id);
        // Where nothing may be sent, this listens for 100 ms and expects silence.
        EXPECT_EQ(Received(c.sent), c.sent);
        EXPECT_EQ(m_Boxes.empty() ? wxString() : m_Boxes[0].message, c.box);
        EXPECT_EQ(Acq().nLastCOM, c.lastCOM);
        // A device command holds the port only for its own text, so that an acquisition can open
        // it later.
        EXPECT_FALSE(Acq().pComPort->IsOpen());
    }
}

TEST_F(VYAcq, SerialDeviceCommandsLeaveAnAcquisitionsPortAlone)
{
    // The default answer starts with the last port.
    Acq().nLastCOM = 7;
    // An empty answer cancels the command; only the proposed default is of interest here.
    m_Texts = {""};
    MenuCommand(m_pFrame, EVYCmd::MetroDCLinearZL);
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_EQ(m_Asked[0], "Linear stage (Zolix)|7 3.125 30");

    ASSERT_TRUE(Acq().pComPort->Open(1, 19200));
    Acq().nKind = 3;
    m_Texts = {"1 3.125 10"};
    MenuCommand(m_pFrame, EVYCmd::MetroDCLinearZL);
    EXPECT_EQ(Received(""), "");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Failed to open COM1.");
    EXPECT_NE(m_Boxes[0].style & wxICON_ERROR, 0);
    EXPECT_TRUE(Acq().pComPort->IsOpen());
    // The answer named port 1, but a port that could not be opened is not remembered. The same
    // holds for port 3 at the end.
    EXPECT_EQ(Acq().nLastCOM, 7);
    // Frees the port, so that the next failure comes from the missing device and not from the
    // running acquisition.
    m_pFrame->StopAcquisition();

    // A port without a device.
    SetComPortResolver([](unsigned) { return std::string("/nonexistent/tty"); });
    m_Boxes.clear();
    m_Texts = {"3 10"};
    testing::internal::CaptureStderr();
    MenuCommand(m_pFrame, EVYCmd::MetroDCFianium);
    // Only the start of the line is compared, as the rest is the system's error text.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CComPort::Open] /nonexistent/tty: "), std::string::npos);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Failed to open COM3.");
    EXPECT_EQ(Acq().nLastCOM, 7);
}

TEST_F(VYAcq, AotfCommandChoosesItsText)
{
    SAcqFakeUsb usb;
    const FAotfTransportFactory old = SetAotfTransportFactory([&] { return std::make_unique<CAcqFakeTransport>(&usb); });
    // A lone 0 switches all channels off. With a wavelength, a number below 0 is taken as channel
    // 0, and 8 or more means all channels.
    const std::pair<const char*, std::string> cases[] = {
        {"0", AotfAllOffText()},
        {"-3 1200", AotfChannelText(0, 1200)},
        {"12 1300", AotfAllOnText(1300)},
        {"8 1300", AotfAllOnText(1300)},
        {"5 1500", AotfChannelText(5, 1500)},
    };
    for (const auto& [answer, text] : cases) {
        SCOPED_TRACE(answer);
        usb.sent.clear();
        usb.closed = false;
        m_Texts = {answer};
        testing::internal::CaptureStdout();
        MenuCommand(m_pFrame, EVYCmd::MetroDCAOTF);
        testing::internal::GetCapturedStdout();
        // Even the texts for all channels go out in a single transfer, and the device is closed
        // after it.
        ASSERT_EQ(usb.sent.size(), 1u);
        EXPECT_EQ(usb.sent[0], text);
        EXPECT_TRUE(usb.closed);
        EXPECT_TRUE(m_Boxes.empty());
    }
    // There is no channel 8, and no wavelength beyond any filter's.
    for (const char* answer : {"8 1300 5", "3 -5", "8 2147483647"}) {
        // A wavelength near the largest int has to be refused before the channel offsets of up to
        // 35 are added, since that sum would overflow.
        SCOPED_TRACE(answer);
        usb.sent.clear();
        m_Boxes.clear();
        m_Texts = {answer};
        MenuCommand(m_pFrame, EVYCmd::MetroDCAOTF);
        EXPECT_TRUE(usb.sent.empty());
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");
    }

    // No controller attached.
    SetAotfTransportFactory([] { return std::unique_ptr<IAotfTransport>(); });
    m_Boxes.clear();
    m_Texts = {"0 1100"};
    testing::internal::CaptureStderr();
    MenuCommand(m_pFrame, EVYCmd::MetroDCAOTF);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "No AOTF device found.");
    // A controller that is not there is reported as information, unlike the error box for a port
    // that fails to open.
    EXPECT_NE(m_Boxes[0].style & wxICON_INFORMATION, 0);
    SetAotfTransportFactory(old);
}

TEST_F(VYAcq, QuillCommandRemindsUntilToldNotTo)
{
    const int old = SetQuillPort(1);  // nobody listens there
    // No only switches the reminder off; the voltage is sent all the same, as the timeout line
    // shows.
    m_Answers = {wxNO};
    m_Texts = {"5"};
    testing::internal::CaptureStdout();
    MenuCommand(m_pFrame, EVYCmd::MetroDCPiezoTL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[CVYFrame::SendVoltageTL] Timeout\n");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(m_Boxes[0].message.StartsWith("Please make sure Quill.exe is running."));
    EXPECT_FALSE(Acq().bRemindQuill);
    m_Boxes.clear();
    // A cancelled second call is enough to see that no reminder comes up any more.
    m_Texts = {""};
    MenuCommand(m_pFrame, EVYCmd::MetroDCPiezoTL);
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(Acq().nLastCOM, 1);
    // A voltage that is no finite number is refused before the companion program is called.
    for (const char* answer : {"inf", "nan", "1e308"}) {
        SCOPED_TRACE(answer);
        m_Boxes.clear();
        m_Texts = {answer};
        testing::internal::CaptureStdout();
        MenuCommand(m_pFrame, EVYCmd::MetroDCPiezoTL);
        // No timeout line means that no connection was tried. 1e308 is finite as a double but too
        // large for the float that is sent.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");
    }
    SetQuillPort(old);
}

TEST_F(VYAcq, AcquisitionCommandsCheckOpenAndFillTheRecord)
{
    CFakeCamInstall fake;
    QOR::Test::TempFolder folder;
    // The chosen file name supplies both the group, Rec, and the extension, bmp, for the numbered
    // files.
    const wxString rec(folder.Path("Rec.bmp").string());
    // Without a camera on this window nothing is asked.
    m_Texts = {"1 3.125 3 10"};
    MenuCommand(m_pFrame, EVYCmd::MetroAcqLinearZL);
    EXPECT_EQ(m_Boxes.back().message, "Camera must be started on this frame.");
    // The queued answer is still there, so the camera is checked before the prompt opens.
    EXPECT_EQ(m_Texts.size(), 1u);
    std::vector<wxString> names;
    ASSERT_EQ(VY().EnumerateCaptureDevices(&names), 1);
    ASSERT_TRUE(m_pFrame->StartCamThread(0, 0));

    struct SCase {
        int id;
        const char* answer;
        bool group;      // the group-name dialog is answered
        const char* box; // empty: none
        int kind;        // 0: the record stays idle
        int steps;
        const char* sent;
    };
    // The limits are checked at the first and the last position, and the last is start + (steps -
    // 1) * increment: 38 + 2 * 15 = 68 V is refused, 38 + 2 * 5 = 48 V passes. In the last row
    // 3e38 still fits a float, but the end of the series does not.
    const SCase cases[] = {
        {EVYCmd::MetroAcqLinearZL, "1 3.125 3 10", true, "", 3, 3, ""},
        {EVYCmd::MetroAcqLinearZL, "1 3.125 3 -5.3", true, "", 3, 3, ""},
        {EVYCmd::MetroAcqLinearZL, "1 3.125 0 10", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqLinearZL, "1 3.125 3 0.001", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqLinearZL, "1 3.125 3 10", false, "", 0, 0, ""},  // cancelled: the port is closed again
        {EVYCmd::MetroAcqRotaryNM, "2 4 -4.5", true, "", 4, 4, ""},
        {EVYCmd::MetroAcqPiezoBJ, "1 3 38 5", true, "", 7, 3, ""},
        {EVYCmd::MetroAcqPiezoBJ, "1 3 38 15", true, "Wrong parameters", 0, 0, ""},  // the last step would be 68 V
        {EVYCmd::MetroAcqPiezoBJ, "1 3 37 1", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoPJ, "1 0 3 -20 10", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoPJ, "1 1 3 -2 10", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoPJ, "1 0 3 -2 10", true, "", 6, 3, "i1\rol\r"},
        {EVYCmd::MetroAcqPiezoTL, "1 30 1", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoTL, "4 -1 1", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqAOTF, "9 4 1000 50", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqAOTF, "0 4 1000 50", true, "Wrong parameters", 0, 0, ""},
        // Angles, voltages and positions that are no finite value of the device's range (at the
        // first step or the last) are refused before the port opens or anything is sent.
        {EVYCmd::MetroAcqRotaryNM, "2 4 nan", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqRotaryNM, "2 4 inf", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoPJ, "1 0 3 140 10", true, "Wrong parameters", 0, 0, ""},  // the last step would be 160 V
        {EVYCmd::MetroAcqPiezoPJ, "1 1 3 0 inf", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoPJ, "1 1 3 inf 1", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoTL, "4 inf 1", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoTL, "4 30 inf", true, "Wrong parameters", 0, 0, ""},
        {EVYCmd::MetroAcqPiezoTL, "2147483647 0 3e38", true, "Wrong parameters", 0, 0, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " to " + std::to_string(c.id));
        m_Boxes.clear();
        m_Texts = {c.answer};
        m_Files.clear();
        if (c.group)
            m_Files = {rec};
        MenuCommand(m_pFrame, c.id);
        EXPECT_EQ(m_Boxes.empty() ? wxString() : m_Boxes.back().message, c.box);
        EXPECT_EQ(Acq().nKind, c.kind);
        EXPECT_EQ(Received(c.sent), c.sent);
        if (c.kind != 0) {
            EXPECT_EQ(Acq().nSteps, c.steps);
            EXPECT_EQ(Acq().pCamFrame, m_pFrame);
            EXPECT_EQ(Acq().strGroup, "Rec");
            EXPECT_EQ(Acq().strExt, "bmp");
            EXPECT_EQ(Acq().pComPort->IsOpen(), c.kind != 5);
            if (c.kind == 3) {
                // The sign in the answer tells the two accepted rows apart: -5.3 / 3.125 * 1000 =
                // -1696 pulses, and 10 gives 3200.
                EXPECT_EQ(Acq().nPulses, std::string(c.answer).find('-') != std::string::npos ? -1696 : 3200);
            } else if (c.kind == 4) {
                EXPECT_EQ(Acq().fAngle, -4.5f);
            } else if (c.kind == 7) {
                EXPECT_EQ(Acq().fIncrement, 5.0f);
            }
        }
        // The port is open exactly when an acquisition runs. The row with the cancelled file
        // dialog depends on this: its port was opened and has to be closed again.
        EXPECT_EQ(Acq().pComPort->IsOpen(), c.kind != 0);
        // Gives the port back, as the next row could not open it otherwise.
        m_pFrame->StopAcquisition();
    }

    // The default answer starts with the last port; the time average keeps its value on cancel.
    Acq().nLastCOM = 4;
    m_Asked.clear();
    m_Texts.clear();
    MenuCommand(m_pFrame, EVYCmd::MetroAcqLinearZL);
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_EQ(m_Asked[0], "Linear stage (Zolix)|4 3.125 3 10");
    Acq().nAveNum = 7;
    // No number is queued, so the prompt answers -1 and the old average has to stay.
    MenuCommand(m_pFrame, EVYCmd::MetroAcqTimeAve);
    EXPECT_EQ(Acq().nAveNum, 7);
    EXPECT_EQ(m_Asked.back(), "Time average|7");
    m_Numbers = {12};
    MenuCommand(m_pFrame, EVYCmd::MetroAcqTimeAve);
    EXPECT_EQ(Acq().nAveNum, 12);

    // The projector: the two windows picked in turn; an empty pattern batch is refused, then
    // every pattern at every stage position.
    CVYFrame* proj = VY().CreateFrame("proj", 0, 0, 0);
    MenuCommand(m_pFrame, EVYCmd::MetroAcqProjRotNM);
    // Each window picked is confirmed with a box, so two answers are needed: first for the
    // projection window, then for the camera window.
    m_Answers = {wxYES, wxYES};
    VY().SelectFrame(proj);
    VY().SelectFrame(m_pFrame);
    Pump();
    EXPECT_EQ(m_Boxes.back().message, "Fringe patterns must be loaded into\nthe batch of the projection window.");
    for (const char* name : {"p1.png", "p2.png", "p3.png"})
        proj->m_ImgBatch.Add(wxString(folder.Path(name).string()));
    m_Texts = {"1 2 90"};
    m_Files = {rec};
    MenuCommand(m_pFrame, EVYCmd::MetroAcqProjRotNM);
    m_Answers = {wxYES, wxYES};
    VY().SelectFrame(proj);
    VY().SelectFrame(m_pFrame);
    Pump();
    EXPECT_EQ(Acq().nKind, 10);
    // Two moves of 90 give three stage positions, and with three patterns at each that makes 9
    // steps.
    EXPECT_EQ(Acq().nSteps, 9);
    EXPECT_EQ(Acq().fAngle, 90.0f);
    EXPECT_EQ(Acq().pProjFrame, proj);
    EXPECT_EQ(Acq().pCamFrame, m_pFrame);
    // The acquisition is stopped before the camera that feeds it.
    m_pFrame->StopAcquisition();
    m_pFrame->StopCamThread();
}
