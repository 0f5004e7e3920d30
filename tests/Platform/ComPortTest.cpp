#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "serial/ComPort.h"

namespace {

// How long a test waits for what a healthy run has after milliseconds.
constexpr int kComPortPatienceMs = 30000;

// A pseudo-terminal pair; COM ports resolve to its slave while the fixture lives.
class ComPortPty : public testing::Test {
protected:
    void SetUp() override
    {
        char name[256] = {};
        ASSERT_EQ(openpty(&m_nMaster, &m_nSlave, name, nullptr, nullptr), 0);
        m_strSlave = name;
        m_Old = SetComPortResolver([this](unsigned port) { return port == 99 ? std::string() : m_strSlave; });
    }
    void TearDown() override
    {
        SetComPortResolver(m_Old);
        ::close(m_nSlave);
        ::close(m_nMaster);
    }
    // What the instrument side receives, until want bytes came (the line hands them on a moment
    // later) or none came for far longer than any healthy run takes.
    std::string Received(size_t want)
    {
        std::string out;
        char buffer[256];
        pollfd pfd {m_nMaster, POLLIN, 0};
        while (out.size() < want && ::poll(&pfd, 1, kComPortPatienceMs) > 0) {
            const ssize_t n = ::read(m_nMaster, buffer, std::min(sizeof buffer, want - out.size()));
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
        }
        return out;
    }
    int m_nMaster = -1;
    int m_nSlave = -1;
    std::string m_strSlave;
    FComPortResolver m_Old;
};

}  // namespace

TEST(ComPortRule, NumbersMapToFixedDevices)
{
    const std::pair<unsigned, const char*> cases[] = {
        {1, "/dev/ttyS0"},    {12, "/dev/ttyS11"},   {32, "/dev/ttyS31"}, {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"}, {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"}, {0, ""}, {97, ""}, {4000000000u, ""},
    };
    for (const auto& [port, device] : cases)
        EXPECT_EQ(ComPortDevice(port), device) << port;
}

TEST(ComPortRule, MissingDeviceFailsClosed)
{
    const FComPortResolver old = SetComPortResolver([](unsigned) { return std::string("/nonexistent/ttyX"); });
    CComPort port;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.Open(1, 9600));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[CComPort::Open] /nonexistent/ttyX: "), std::string::npos) << err;
    EXPECT_FALSE(port.IsOpen());
    char c;
    EXPECT_EQ(port.Read(&c, 1), 0);
    EXPECT_EQ(port.Write("x", 1), 0);
    SetComPortResolver(old);
}

TEST_F(ComPortPty, ReadsQueuedBytesUpToCapacityWithoutWaiting)
{
    CComPort port;
    ASSERT_TRUE(port.Open(12, 19200));
    char buffer[128];
    // Nothing queued: the read returns instead of waiting for a byte that never comes (one is
    // sent only when it has not returned long after, so that a waiting read ends the test).
    auto empty = std::async(std::launch::async, [&] { return port.Read(buffer, 64); });
    if (empty.wait_for(std::chrono::milliseconds(kComPortPatienceMs)) != std::future_status::ready) {
        ASSERT_EQ(::write(m_nMaster, "!", 1), 1);
    }
    EXPECT_EQ(empty.get(), 0);

    const std::string data(100, 'a');
    ASSERT_EQ(::write(m_nMaster, data.data(), data.size()), 100);
    int queued = 0;
    const auto patience = std::chrono::steady_clock::now() + std::chrono::milliseconds(kComPortPatienceMs);
    while (queued < 100 && std::chrono::steady_clock::now() < patience) {
        ::usleep(5000);
        ASSERT_EQ(::ioctl(m_nSlave, FIONREAD, &queued), 0);
    }
    EXPECT_EQ(port.Read(buffer, 64), 64);
    EXPECT_EQ(port.Read(buffer, 64), 36);
    EXPECT_EQ(port.Read(buffer, 64), 0);

    // Raw mode: a carriage return goes out and comes in unchanged.
    EXPECT_EQ(port.Write("+X,3200\r", 8), 8);
    EXPECT_EQ(Received(8), "+X,3200\r");
    termios tio {};
    ASSERT_EQ(::tcgetattr(m_nSlave, &tio), 0);
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_lflag & (ECHO | ICANON), tcflag_t(0));
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));
}

TEST_F(ComPortPty, OpenWhileOpenKeepsOnlyTheSamePortAndBaud)
{
    CComPort port;
    ASSERT_TRUE(port.Open(1, 9600));
    EXPECT_TRUE(port.Open(1, 9600));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.Open(7, 9600));
    EXPECT_FALSE(port.Open(1, 38400));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("COM1 is open"), std::string::npos) << err;
    EXPECT_TRUE(port.IsOpen());

    port.Close();
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    char c;
    EXPECT_EQ(port.Read(&c, 1), 0);
    EXPECT_EQ(port.Write("x", 1), 0);
    // Another port opens after the close; unknown numbers and speeds fail.
    EXPECT_TRUE(port.Open(7, 38400));
    port.Close();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.Open(99, 9600));
    EXPECT_FALSE(port.Open(1, 115200));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ComPortPty, WriteToAPeerThatNeverReadsEndsWithinItsBound)
{
    CComPort port;
    ASSERT_TRUE(port.Open(1, 9600));
    // Fill the line's buffer from a second descriptor, so the port's write cannot go on.
    const int filler = ::open(m_strSlave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::vector<char> block(4096, 'f');
    // The line hands bytes on to the other side's buffers a moment later: fill until a write
    // after a pause finds no room either.
    for (int round = 0; round < 200; ++round) {
        int accepted = 0;
        while (::write(filler, block.data(), block.size()) > 0)
            ++accepted;
        if (accepted == 0 && round > 0)
            break;
        ::usleep(20000);
    }
    ::close(filler);
    const std::vector<char> data(100, 'z');
    const auto start = std::chrono::steady_clock::now();
    const int written = port.Write(data.data(), int(data.size()));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(written, int(data.size()));
    // Not before its bound (a second, and a millisecond a byte); above it only a write that
    // never ends is caught, as a busy machine may stretch any shorter span.
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(kComPortPatienceMs));
}
