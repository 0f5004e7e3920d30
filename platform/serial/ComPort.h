#pragma once
#include <functional>
#include <string>

// The one serial port of the VY application: a thin synchronous channel to the instrument
// controllers on numbered COM ports, over termios. COM n names one device by a fixed rule
// (ComPortDevice). At most one port is open; the port is opened raw with 8 data bits, the
// receiver on and the modem lines ignored, for this process alone.
// The operations are virtual so tests can put a fake port in its place.
class CComPort {
public:
    CComPort() = default;
    virtual ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // Opens COM port at baud (9600, 19200 or 38400). On a port already open: true only for the
    // same port at the same baud; any other port or baud fails with a line naming the open one,
    // so a text meant for one instrument never reaches another.
    virtual bool Open(unsigned port, int baud);
    // Copies at most capacity of the bytes already waiting; never waits. 0 when nothing waits,
    // the port is closed or the read fails.
    virtual int Read(char* buffer, unsigned capacity);
    // Writes count bytes within 1 ms per byte plus 1000 ms; the count written, 0 when closed or
    // failing.
    virtual int Write(const char* bytes, int count);
    // Closes the port; harmless when closed.
    virtual void Close();
    virtual bool IsOpen() const { return m_nFile >= 0; }

private:
    int m_nFile = -1;
    unsigned m_nPort = 0;
    int m_nBaud = 0;
};

// The device of COM port: COM1-32 /dev/ttyS0-31, COM33-64 /dev/ttyUSB0-31, COM65-96
// /dev/ttyACM0-31; empty for any other number.
std::string ComPortDevice(unsigned port);

// The resolver Open uses (ComPortDevice unless replaced); returns the previous one. An empty
// function restores the rule.
using FComPortResolver = std::function<std::string(unsigned port)>;
FComPortResolver SetComPortResolver(FComPortResolver resolver);
