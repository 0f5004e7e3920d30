#pragma once
#include <functional>
#include <memory>

// The USB bus as the tunable-filter controller needs it: a list of devices, one of which is
// open at a time, with a bulk OUT and a bulk IN endpoint. The libusb layer is the real one;
// tests put a fake in its place (SetAotfTransportFactory).
class IAotfTransport {
public:
    virtual ~IAotfTransport() = default;
    // Devices on the bus, 0 to 255.
    virtual int DeviceCount() = 0;
    // Makes device i the current one, closing the one before; false when it cannot be reached.
    virtual bool OpenDevice(int i) = 0;
    // USB vendor id of the current device.
    virtual int VendorId() = 0;
    // Claims the current device for use (interface 0, its bulk endpoints); false on failure.
    virtual bool Claim() = 0;
    virtual bool IsOpen() const = 0;
    virtual void CloseDevice() = 0;
    // One bulk transfer within timeoutMs; true when it completed, *moved the bytes moved.
    virtual bool BulkOut(const unsigned char* data, int length, int timeoutMs, int* moved) = 0;
    virtual bool BulkIn(unsigned char* data, int length, int timeoutMs, int* moved) = 0;
    // Largest packet of the bulk IN endpoint, in bytes.
    virtual int InPacketSize() = 0;
};

using FAotfTransportFactory = std::function<std::unique_ptr<IAotfTransport>()>;
// Replaces the maker of transports (libusb by default; an empty function restores it) and
// returns the previous one.
FAotfTransportFactory SetAotfTransportFactory(FAotfTransportFactory factory);

// The controller object: one transport, left open on the controller. Destroying it closes the
// device first.
class CAotf {
public:
    explicit CAotf(std::unique_ptr<IAotfTransport> transport) : m_pTransport(std::move(transport)) {}
    ~CAotf() { Close(); }
    CAotf(const CAotf&) = delete;
    CAotf& operator=(const CAotf&) = delete;
    bool IsOpen() const { return m_pTransport && m_pTransport->IsOpen(); }
    void Close()
    {
        if (IsOpen())
            m_pTransport->CloseDevice();
    }
    IAotfTransport* Transport() { return m_pTransport.get(); }

private:
    std::unique_ptr<IAotfTransport> m_pTransport;
};

// USB vendor id of the controller (5831).
constexpr int kAotfVendorId = 0x16C7;
// Longest command text and longest reply kept.
constexpr int kAotfMaxCommand = 255;
constexpr int kAotfMaxReply = 64 * 1024;

// Opens the first device of the controller's vendor; null when none is attached (nothing is
// printed then). The caller owns the object.
CAotf* LocateAotfController();

// Sends one command text (several "\r"-ended commands may follow each other) with a 100 ms
// bound, then reads one IN packet slot per read, 100 ms each, until a read times out or the
// reply reaches 64 KiB. With echo the reply, up to its first zero byte, goes to standard output.
// False with a line on standard error when the text is refused or cannot be sent.
bool SendCommand(CAotf* device, const char* text, bool echo);
