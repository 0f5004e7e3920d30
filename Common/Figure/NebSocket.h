#pragma once
// The receiving end of figure messages: a connected stream socket with a read time-out. A
// message is a run of 48-byte figure headers, each followed by its data block (a data message)
// or by a figure command text (a settings message); CNebFile::ReadSocket reads one.
// Listening is on the loopback interface only: figure messages never come from another host.
#include <cstddef>
#include <cstdint>

namespace QOR {

// Limits on what one message may ask the reader to take.
constexpr int64_t kNebMaxRecordBytes = int64_t(256) << 20;   // data block of one figure
constexpr int64_t kNebMaxCommandBytes = int64_t(1) << 20;    // command text of a settings message
constexpr int kNebMaxMessageFigures = 4096;

class CNebSocket {
public:
    // Takes over a connected stream socket; every read waits at most timeoutMs for its bytes.
    explicit CNebSocket(int fd, int timeoutMs = 10000);
    ~CNebSocket();
    CNebSocket(const CNebSocket&) = delete;
    CNebSocket& operator=(const CNebSocket&) = delete;

    // All n bytes, or false (and LastError set) on time-out, end of stream or a socket error.
    bool Read(void* buffer, size_t n);
    // The next n bytes without taking them.
    bool Peek(void* buffer, size_t n);
    // Reads and drops n bytes.
    bool Skip(int64_t n);
    int LastError() const { return m_error; }
    // Closes the connection; later reads fail.
    void Destroy();
    bool IsOpen() const { return m_fd >= 0; }

    // A listening socket on 127.0.0.1 at the port (0: any free port, written to *port); -1 on
    // failure.
    static int ListenLoopback(uint16_t* port);
    // Accepts one connection from the listening socket; a peer that is not on the loopback
    // network is closed at once. Null on failure.
    static CNebSocket* AcceptLoopback(int listenFd, int timeoutMs = 10000);

private:
    int m_fd;
    int m_timeoutMs;
    int m_error = 0;
};

}  // namespace QOR
