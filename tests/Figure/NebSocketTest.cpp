/*
 * Builds figure messages in memory, writes them to one end of a local connection and checks what a
 * CNebFile makes of them when it reads the other end through a CNebSocket. A message is a raw
 * SNebHeader followed by float data or command text, and the checks look at the result code of
 * ReadSocket, the figures held afterwards and whether the socket is still open. Each test does its
 * writing before it reads, on one thread, so the messages have to stay small enough for the
 * socket's buffer.
 */
#include "Figure/NebFile.h"
#include "Figure/NebSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace QOR {
namespace {

// A connected pair: the reader's socket and the sender's descriptor.
struct Pair {
    // Stays null, and sender stays -1, when the socket pair cannot be made.
    CNebSocket* reader = nullptr;
    int sender = -1;
    explicit Pair(int timeoutMs = 2000)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            reader = new CNebSocket(fds[0], timeoutMs);
            sender = fds[1];
        }
    }
    ~Pair()
    {
        delete reader;
        if (sender >= 0)
            ::close(sender);
    }
    // A failed ASSERT here leaves Send only, not the test that called it.
    void Send(const std::string& bytes) const { ASSERT_EQ(::write(sender, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
};

// Marks a length that was not given. Zero or -1 would not do, because the tests pass negative
// lengths on purpose.
constexpr int kDefault = INT32_MIN;

// Builds one data record. Unless dataBytes is given, the header announces the true size, so {1, 2}
// gives 8; a given value changes the announced length but not the bytes that follow.
std::string Record(int word, int count, int type, const std::vector<float>& y, int yCode = DataFloat, int dataBytes = kDefault)
{
    SNebHeader h;
    h.nHeaderSize = word;
    h.nNebCount = count;
    h.nNebType = type;
    h.nYCount = int(y.size());
    h.nYType = yCode;
    h.nDataBytes = dataBytes != kDefault ? dataBytes : int(4 * y.size());
    std::string s(reinterpret_cast<const char*>(&h), sizeof h);
    s.append(reinterpret_cast<const char*>(y.data()), 4 * y.size());
    return s;
}

// A figure count of 0 with text behind the header makes this a settings message instead of a data
// record.
std::string Settings(int word, const std::string& text, int dataBytes = kDefault)
{
    SNebHeader h;
    h.nHeaderSize = word;
    h.nNebCount = 0;
    h.nDataBytes = dataBytes != kDefault ? dataBytes : int(text.size());
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + text;
}

TEST(NebSocket, DataMessageInstallsFigures)
{
    // The two words differ in their lowest bit alone, so both peek as 24, while ReadSocket answers
    // 2 for 48 and 1 for 49.
    for (int word : {48, 49}) {
        SCOPED_TRACE(word);
        Pair p;
        p.Send(Record(word, 2, NebCurve, {1, 2}) + Record(48, 2, NebHeightMap, {3}));
        CNebFile doc;
        // Peeking must leave the message in the socket, since the read that follows still needs
        // its first header.
        EXPECT_EQ(doc.PeekSocket(p.reader), word >> 1);
        EXPECT_EQ(doc.ReadSocket(p.reader), word == 49 ? 1 : 2);
        ASSERT_EQ(doc.NebCount(), 2);
        EXPECT_EQ(doc.GetNebType(1), NebHeightMap);
        EXPECT_EQ(doc.GetTitle(2), "Z");
        EXPECT_FALSE(p.reader->IsOpen());
    }
}

TEST(NebSocket, SettingsMessageAppliesCommandText)
{
    Pair p;
    CNebFile doc;
    const float y[1] = {1};
    // Gives the document a figure for the commands to act on.
    doc.ReadCurve(nullptr, y, nullptr, 1, false);
    p.Send(Settings(48, "NebType 0\nName sent\n"));
    EXPECT_EQ(doc.ReadSocket(p.reader), 4);
    EXPECT_EQ(doc.GetNebName(), "sent");
    Pair q;
    // The last command has no newline and must still be applied.
    q.Send(Settings(0x8001, "XTitle t"));
    EXPECT_EQ(doc.PeekSocket(q.reader), -1);
    EXPECT_EQ(doc.ReadSocket(q.reader), 3);
    EXPECT_EQ(doc.GetTitle(0), "t");
}

TEST(NebSocket, BadRecordsStopOrAreSkipped)
{
    {   // An invalid second header: the first figure stays, the result is 0.
        Pair p;
        p.Send(Record(48, 2, NebCurve, {1}) + Record(48, 2, NebCurve, {2}, 0));
        CNebFile doc;
        EXPECT_EQ(doc.ReadSocket(p.reader), 0);
        EXPECT_EQ(doc.NebCount(), 1);
        EXPECT_FALSE(p.reader->IsOpen());
    }
    {   // A block that disagrees with its counts is skipped, not read as a header.
        Pair p;
        std::string wrong = Record(48, 3, NebCurve, {1, 2});
        // The length sits at byte 4 of the header. Four filler bytes are added below so that 12
        // bytes really follow, and the reader finds the next header only if it skips by this
        // length.
        std::memcpy(&wrong[4], "\x0c\0\0\0", 4);   // 12 data bytes for two floats
        wrong.append(4, '\x7f');
        p.Send(Record(48, 3, NebCurve, {5}) + wrong + Record(48, 3, NebBar2D, {7}));
        CNebFile doc;
        EXPECT_EQ(doc.ReadSocket(p.reader), 2);
        ASSERT_EQ(doc.NebCount(), 2);
        EXPECT_EQ(doc.GetNebType(1), NebBar2D);
    }
    {   // Oversized or negative lengths and short messages are refused.
        const std::string cases[] = {
            Record(48, 1, NebCurve, {1}, DataFloat, int(kNebMaxRecordBytes + 1)),
            Record(48, 1, NebCurve, {}, DataFloat, -4),
            Record(48, 1, NebCurve, {1, 2}).substr(0, 52),
            Settings(48, "Name x", int(kNebMaxCommandBytes + 1)),
            Settings(48, "", -1),
            Settings(48, "short", 100),
            std::string(20, '\0'),
        };
        for (const std::string& bytes : cases) {
            SCOPED_TRACE(&bytes - cases);
            // The sender stays open, so a short message ends in a time-out and not an end of
            // stream; 100 ms keeps that wait brief.
            Pair p(100);
            p.Send(bytes);
            CNebFile doc;
            const float y[1] = {1};
            doc.ReadCurve(nullptr, y, nullptr, 1, false);
            EXPECT_EQ(doc.ReadSocket(p.reader), 0);
            // The curve that was there before the refused message must survive it.
            EXPECT_EQ(doc.NebCount(), 1);
            EXPECT_EQ(doc.GetNebType(0), NebCurve);
        }
    }
}

TEST(NebSocket, ListensOnLoopbackOnly)
{
    uint16_t port = 0;
    const int listenFd = CNebSocket::ListenLoopback(&port);
    ASSERT_GE(listenFd, 0);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_NE(port, 0);

    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    // Connecting to the reported port also proves that ListenLoopback returned the one it is bound
    // to.
    addr.sin_port = htons(port);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string msg = Record(48, 1, NebCurve, {4});
    ASSERT_EQ(::write(client, msg.data(), msg.size()), ssize_t(msg.size()));
    // The client could connect and write before this call because the system queues connections on
    // a listening socket.
    CNebSocket* s = CNebSocket::AcceptLoopback(listenFd, 1000);
    ASSERT_NE(s, nullptr);
    CNebFile doc;
    EXPECT_EQ(doc.ReadSocket(s), 2);
    EXPECT_EQ(doc.NebCount(), 1);
    delete s;
    ::close(client);
    EXPECT_EQ(CNebSocket::AcceptLoopback(listenFd, 10), nullptr);   // nobody calling: time-out
    ::close(listenFd);
}

}  // namespace
}  // namespace QOR
