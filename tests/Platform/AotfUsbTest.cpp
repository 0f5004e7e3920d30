/*
 * Runs the controller lookup and SendCommand against a bus kept in memory. The fixture installs a
 * factory whose transports all work on its one bus record, where a test queues reply packets and
 * then reads back what was sent, how many reads were made and whether the device was claimed and
 * closed. The factory has to be in place before LocateAotfController runs, and the former one is
 * put back afterwards. The last test runs without the fake.
 */
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "usb/AotfUsb.h"

namespace {

// A bus of devices given by vendor id; the current device answers with the queued packets.
struct SFakeBus {
    std::vector<int> vendors;
    std::deque<std::string> packets;  // each one IN read; the read after the last times out
    bool failSend = false;
    bool infinite = false;            // answers every read
    int packetSize = 64;
    // Set by Claim and not by OpenDevice, so a device that was merely looked at leaves this at -1.
    int opened = -1;
    bool claimed = false;
    bool closed = false;
    std::string sent;
    // Counts the read that times out too.
    int reads = 0;
};

class CFakeTransport : public IAotfTransport {
public:
    explicit CFakeTransport(SFakeBus* bus) : m_pBus(bus) {}
    int DeviceCount() override { return int(m_pBus->vendors.size()); }
    bool OpenDevice(int i) override
    {
        m_nCur = i;
        return true;
    }
    // Needs OpenDevice first: with m_nCur still -1 the index would be out of range.
    int VendorId() override { return m_pBus->vendors[size_t(m_nCur)]; }
    bool Claim() override
    {
        m_pBus->opened = m_nCur;
        return m_pBus->claimed = true;
    }
    bool IsOpen() const override { return m_pBus->claimed && !m_pBus->closed; }
    void CloseDevice() override
    {
        // Closing an unclaimed device leaves no mark, so closed means that the claimed controller
        // was given back.
        if (m_pBus->claimed)
            m_pBus->closed = true;
    }
    bool BulkOut(const unsigned char* data, int length, int, int* moved) override
    {
        *moved = m_pBus->failSend ? 0 : length;
        // Recorded even when the send fails, which is why RefusalsAndBounds empties it before
        // checking that a refused text never got here.
        m_pBus->sent.assign(reinterpret_cast<const char*>(data), size_t(length));
        return !m_pBus->failSend;
    }
    bool BulkIn(unsigned char* data, int length, int, int* moved) override
    {
        ++m_pBus->reads;
        *moved = 0;
        if (m_pBus->infinite) {
            data[0] = 'x';
            *moved = 1;
            return true;
        }
        if (m_pBus->packets.empty())
            return false;
        // The packet leaves the queue whole; what does not fit into length is lost.
        const std::string p = m_pBus->packets.front();
        m_pBus->packets.pop_front();
        *moved = std::min(int(p.size()), length);
        std::copy(p.begin(), p.begin() + *moved, data);
        return true;
    }
    int InPacketSize() override { return m_pBus->packetSize; }

private:
    SFakeBus* m_pBus;
    int m_nCur = -1;
};

class AotfFake : public testing::Test {
protected:
    void SetUp() override
    {
        m_Old = SetAotfTransportFactory([this] { return std::make_unique<CFakeTransport>(&m_Bus); });
    }
    void TearDown() override { SetAotfTransportFactory(m_Old); }
    SFakeBus m_Bus;
    FAotfTransportFactory m_Old;
};

}  // namespace

TEST_F(AotfFake, LocatesTheControllerAmongOtherDevices)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // An empty bus is a normal result: null, with nothing printed.
    EXPECT_EQ(LocateAotfController(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    m_Bus.vendors = {0x1234, 0x16C7};
    CAotf* aotf = LocateAotfController();
    ASSERT_NE(aotf, nullptr);
    EXPECT_EQ(m_Bus.opened, 1);
    EXPECT_TRUE(aotf->IsOpen());
    delete aotf;
    EXPECT_TRUE(m_Bus.closed);
}

TEST_F(AotfFake, ReplyIsCollectedPerSlotAndEchoedToTheFirstZero)
{
    m_Bus.vendors = {0x16C7};
    std::unique_ptr<CAotf> aotf(LocateAotfController());
    ASSERT_TRUE(aotf);
    m_Bus.packets = {"OK\r", "more"};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(SendCommand(aotf.get(), "dds a 0 8000\r", true));
    // Each packet starts a slot of its own, so zeros follow the three bytes of "OK\r" and the echo
    // ends before "more".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OK\r\n");
    EXPECT_EQ(m_Bus.sent, "dds a 0 8000\r");
    EXPECT_EQ(m_Bus.reads, 3);  // two packets, then the read that times out

    // Without echo nothing is printed; a silent controller still accepts.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(SendCommand(aotf.get(), "dds a 0 0\r", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AotfFake, RefusalsAndBounds)
{
    m_Bus.vendors = {0x16C7};
    std::unique_ptr<CAotf> aotf(LocateAotfController());
    ASSERT_TRUE(aotf);

    m_Bus.failSend = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SendCommand(aotf.get(), "dds a 1 0\r", false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SendCommand] Failed to send command: dds a 1 0\r\n");
    m_Bus.failSend = false;

    // Too long a text is refused before anything is sent.
    m_Bus.sent.clear();
    // 256 characters are one too many; 255, tried below, still go out.
    const std::string longText(256, 'a');
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SendCommand(aotf.get(), longText.c_str(), false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to send command"), std::string::npos);
    EXPECT_EQ(m_Bus.sent, "");
    EXPECT_TRUE(SendCommand(aotf.get(), std::string(255, 'a').c_str(), false));

    // A controller that never stops answering is cut off at 64 KiB.
    m_Bus.infinite = true;
    m_Bus.reads = 0;
    EXPECT_TRUE(SendCommand(aotf.get(), "x\r", false));
    // Each read brings one byte but uses up a whole 64-byte slot: 65536 / 64 = 1024 reads.
    EXPECT_EQ(m_Bus.reads, kAotfMaxReply / 64);
}

TEST(AotfLibusb, NoMatchingDeviceGivesNull)
{
    // The test machine has no controller attached.
    CAotf* aotf = LocateAotfController();
    EXPECT_EQ(aotf, nullptr);
    delete aotf;
}
