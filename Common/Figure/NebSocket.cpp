/*
 * Receives one figure message over a loopback connection and applies it to a CNebFile. Bytes come
 * through CNebSocket, whose reads and peeks each run against one deadline and leave an error code
 * when they fail. CNebFile::ReadSocket peeks at the first header to choose the data or the
 * settings reader, which then takes the same header again from the stream. ReadSocket closes a
 * non-null socket on every path, so a connection carries one message.
 */
#include "Figure/NebSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"

namespace QOR {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as no limit. Fractions are cut off, so
// 0.9 ms left already gives 0.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

CNebSocket::CNebSocket(int fd, int timeoutMs) : m_fd(fd), m_timeoutMs(timeoutMs > 0 ? timeoutMs : 1) {}

CNebSocket::~CNebSocket() { Destroy(); }

void CNebSocket::Destroy()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // The -1 makes a second call do nothing, so the destructor may follow an explicit Destroy
    // without closing a descriptor number that is in use again.
    m_fd = -1;
}

bool CNebSocket::Read(void* buffer, size_t n)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    unsigned char* p = static_cast<unsigned char*>(buffer);
    // One deadline covers all n bytes, so a sender that trickles data does not extend the wait,
    // and a retry after EINTR gets just the time still left. On failure the bytes already received
    // are gone from the stream.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_timeoutMs);
    while (n > 0) {
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            m_error = ready == 0 ? ETIMEDOUT : errno;
            return false;
        }
        const ssize_t got = ::recv(m_fd, p, n, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            m_error = got == 0 ? ECONNRESET : errno;
            return false;
        }
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool CNebSocket::Peek(void* buffer, size_t n)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_timeoutMs);
    for (;;) {
        const ssize_t got = ::recv(m_fd, buffer, n, MSG_PEEK | MSG_DONTWAIT);
        if (got == ssize_t(n))
            return true;
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            m_error = got == 0 ? ECONNRESET : errno;
            return false;
        }
        if (RemainingMs(deadline) == 0) {
            m_error = ETIMEDOUT;
            return false;
        }
        // poll would return at once while part of the bytes is queued, so only the empty case can
        // wait in it.
        if (got <= 0) {
            pollfd pfd{m_fd, POLLIN, 0};
            ::poll(&pfd, 1, RemainingMs(deadline));
        } else {
            // Part of the bytes are there: wait a little for the rest.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

bool CNebSocket::Skip(int64_t n)
{
    unsigned char chunk[4096];
    while (n > 0) {
        // Each piece is its own Read with a fresh time-out: 10000 bytes go as 4096, 4096 and 1808.
        // A zero or negative n reads nothing and succeeds.
        const size_t step = size_t(n < int64_t(sizeof chunk) ? n : int64_t(sizeof chunk));
        if (!Read(chunk, step))
            return false;
        n -= int64_t(step);
    }
    return true;
}

int CNebSocket::ListenLoopback(uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port ? *port : 0);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    if (port)
        *port = ntohs(addr.sin_port);
    return fd;
}

CNebSocket* CNebSocket::AcceptLoopback(int listenFd, int timeoutMs)
{
    pollfd pfd{listenFd, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs > 0 ? timeoutMs : 1) <= 0)
        return nullptr;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd = ::accept(listenFd, reinterpret_cast<sockaddr*>(&peer), &len);
    if (fd < 0)
        return nullptr;
    // In host order the loopback address is 0x7F000001, which leaves 127 after the shift.
    if (peer.sin_family != AF_INET || (ntohl(peer.sin_addr.s_addr) >> 24) != 127) {
        ::close(fd);
        return nullptr;
    }
    return new CNebSocket(fd, timeoutMs);
}

// ---------------------------------------------------------------- figure messages

int CNebFile::PeekSocket(CNebSocket* s)
{
    SNebHeader h;
    if (!s || !s->Peek(&h, sizeof h))
        return -1;
    // Bit 0 is shifted out, so 96 and 97 both give 48; with bit 15 set the result is -1, as for a
    // failed peek. The header stays queued for ReadSocket.
    const uint32_t word = uint32_t(h.nHeaderSize);
    if (word & 0x8000u)
        return -1;
    return int(word >> 1);
}

int CNebFile::ReadSocket(CNebSocket* s)
{
    SNebHeader h;
    if (!s || !s->Peek(&h, sizeof h)) {
        if (s)
            s->Destroy();
        return 0;
    }
    const bool bit0 = (uint32_t(h.nHeaderSize) & 1u) != 0;
    // nNebCount picks the reader and bit 0 the result within each pair: 1 or 2 after data, 3 or 4
    // after settings.
    if (h.nNebCount != 0)
        return ReadSocket_Data(s) ? (bit0 ? 1 : 2) : 0;
    return ReadSocket_Setting(s) ? (bit0 ? 3 : 4) : 0;
}

bool CNebFile::ReadSocket_Data(CNebSocket* s)
{
    bool reset = false;
    bool stopped = false;
    SNebHeader h;
    // i is both the record number and the slot of the figure it replaces; a record passed over
    // still uses up its number.
    for (int i = 0;; ++i) {
        if (i >= kNebMaxMessageFigures || !s->Read(&h, sizeof h) || !h.IsValid() || h.nDataBytes < 0 ||
            h.nDataBytes > kNebMaxRecordBytes) {
            stopped = true;
            break;
        }
        // A record whose block disagrees with its counts is passed over; its bytes are skipped
        // so that they are never taken for the next header. A block is read whole before it
        // replaces anything, in pieces, so memory follows the bytes that really arrive.
        if (h.CalcDataBytes() != int64_t(h.nDataBytes)) {
            if (!s->Skip(h.nDataBytes)) {
                stopped = true;
                break;
            }
        } else {
            std::vector<unsigned char> block;
            bool complete = true;
            while (complete && int64_t(block.size()) < int64_t(h.nDataBytes)) {
                const size_t step = size_t(std::min<int64_t>(int64_t(h.nDataBytes) - int64_t(block.size()), 1 << 16));
                block.resize(block.size() + step);
                complete = s->Read(block.data() + block.size() - step, step);
            }
            if (!complete) {
                stopped = true;
                break;
            }
            int placed = -1;
            if (i < NebCount()) {
                if (GetNebType(i) != h.nNebType)
                    reset = true;
                // The new figure goes in first and pushes the old one to i + 1, so a refused
                // insertion leaves the old figure in place. The info is carried over only between
                // equal types, and must be copied before RemoveNeb drops it.
                if (InsertNeb(i, h) >= 0) {
                    if (GetNebType(i + 1) == h.nNebType)
                        m_infos[size_t(i)] = m_infos[size_t(i + 1)];
                    RemoveNeb(i + 1);
                    placed = i;
                }
            } else {
                reset = true;
                placed = InsertNeb(NebCount(), h);
            }
            if (placed >= 0 && !block.empty())
                std::memcpy(m_data[size_t(placed)], block.data(), block.size());
        }
        // The count comes from the record just read, not from the first one: with nNebCount 3 the
        // loop ends after i = 2.
        if (i + 1 >= h.nNebCount)
            break;
    }
    s->Destroy();
    if (stopped)
        return false;
    if (reset)
        ResetSharedInfoAxis();
    return true;
}

bool CNebFile::ReadSocket_Setting(CNebSocket* s)
{
    SNebHeader h;
    if (!s->Read(&h, sizeof h) || h.nDataBytes < 0 || h.nDataBytes > kNebMaxCommandBytes) {
        s->Destroy();
        return false;
    }
    // The extra zero byte ends the text for the string built below, which stops earlier if the
    // sender's text holds a zero byte itself.
    std::vector<char> text(size_t(h.nDataBytes) + 1, '\0');
    const bool ok = s->Read(text.data(), size_t(h.nDataBytes));
    s->Destroy();
    if (!ok)
        return false;
    ReadCmd(std::string(text.data()));
    return true;
}

}  // namespace QOR
