#include "serial/ComPort.h"

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "Foundation/Report.h"

namespace {

FComPortResolver& ComPortResolverSlot()
{
    static FComPortResolver resolver;
    return resolver;
}

bool ComPortSpeed(int baud, speed_t* speed)
{
    switch (baud) {
    case 9600: *speed = B9600; return true;
    case 19200: *speed = B19200; return true;
    case 38400: *speed = B38400; return true;
    default: return false;
    }
}

}  // namespace

std::string ComPortDevice(unsigned port)
{
    if (port >= 1 && port <= 32)
        return "/dev/ttyS" + std::to_string(port - 1);
    if (port >= 33 && port <= 64)
        return "/dev/ttyUSB" + std::to_string(port - 33);
    if (port >= 65 && port <= 96)
        return "/dev/ttyACM" + std::to_string(port - 65);
    return std::string();
}

FComPortResolver SetComPortResolver(FComPortResolver resolver)
{
    FComPortResolver old = std::move(ComPortResolverSlot());
    ComPortResolverSlot() = std::move(resolver);
    return old;
}

CComPort::~CComPort()
{
    Close();
}

bool CComPort::Open(unsigned port, int baud)
{
    if (m_nFile >= 0) {
        if (port == m_nPort && baud == m_nBaud)
            return true;
        QOR::ReportError("CComPort::Open", "COM" + std::to_string(m_nPort) + " is open at " +
                                               std::to_string(m_nBaud) + " baud");
        return false;
    }
    speed_t speed;
    if (!ComPortSpeed(baud, &speed)) {
        QOR::ReportError("CComPort::Open", "Unsupported baud rate " + std::to_string(baud));
        return false;
    }
    const FComPortResolver& resolver = ComPortResolverSlot();
    const std::string device = resolver ? resolver(port) : ComPortDevice(port);
    if (device.empty()) {
        QOR::ReportError("CComPort::Open", "COM" + std::to_string(port) + " names no device");
        return false;
    }
    // Not the controlling terminal, and no wait for the modem lines; reads stay non-blocking.
    const int file = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        QOR::ReportError("CComPort::Open", device + ": " + std::strerror(errno));
        return false;
    }
    termios tio {};
    bool ok = ::ioctl(file, TIOCEXCL) == 0 && ::tcgetattr(file, &tio) == 0;
    if (ok) {
        // Raw bytes both ways; parity, stop bits and flow control stay as the port has them.
        tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
        tio.c_oflag &= ~tcflag_t(OPOST);
        tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        tio.c_cflag &= ~tcflag_t(CSIZE);
        tio.c_cflag |= CS8 | CREAD | CLOCAL;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ok = ::cfsetispeed(&tio, speed) == 0 && ::cfsetospeed(&tio, speed) == 0 &&
             ::tcsetattr(file, TCSANOW, &tio) == 0;
    }
    if (!ok) {
        QOR::ReportError("CComPort::Open", device + ": " + std::strerror(errno));
        ::close(file);
        return false;
    }
    m_nFile = file;
    m_nPort = port;
    m_nBaud = baud;
    return true;
}

int CComPort::Read(char* buffer, unsigned capacity)
{
    if (m_nFile < 0 || !buffer || capacity == 0)
        return 0;
    int waiting = 0;
    if (::ioctl(m_nFile, FIONREAD, &waiting) != 0 || waiting <= 0)
        return 0;
    const size_t want = std::min<size_t>(size_t(waiting), capacity);
    const ssize_t got = ::read(m_nFile, buffer, want);
    return got > 0 ? int(got) : 0;
}

int CComPort::Write(const char* bytes, int count)
{
    if (m_nFile < 0 || !bytes || count <= 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(1000 + int64_t(count));
    int written = 0;
    while (written < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd pfd {m_nFile, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            break;
        const ssize_t n = ::write(m_nFile, bytes + written, size_t(count - written));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        written += int(n);
    }
    return written;
}

void CComPort::Close()
{
    if (m_nFile >= 0)
        ::close(m_nFile);
    m_nFile = -1;
    m_nPort = 0;
    m_nBaud = 0;
}
