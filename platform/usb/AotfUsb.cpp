#include "usb/AotfUsb.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <libusb.h>

#include "Foundation/Report.h"

namespace {

// The libusb transport. The device list is taken once; the vendor id is read from the device
// descriptor without opening the device (other users' devices stay untouched), and only the
// controller is opened and claimed.
class CLibusbTransport : public IAotfTransport {
public:
    CLibusbTransport()
    {
        if (libusb_init(&m_pContext) != 0) {
            m_pContext = nullptr;
            return;
        }
        const ssize_t n = libusb_get_device_list(m_pContext, &m_ppList);
        m_nCount = n > 0 ? int(std::min<ssize_t>(n, 255)) : 0;
    }
    ~CLibusbTransport() override
    {
        CloseDevice();
        if (m_ppList)
            libusb_free_device_list(m_ppList, 1);
        if (m_pContext)
            libusb_exit(m_pContext);
    }
    int DeviceCount() override { return m_nCount; }
    bool OpenDevice(int i) override
    {
        CloseDevice();
        if (i < 0 || i >= m_nCount)
            return false;
        libusb_device_descriptor desc {};
        if (libusb_get_device_descriptor(m_ppList[i], &desc) != 0)
            return false;
        m_nCurrent = i;
        m_nVendor = desc.idVendor;
        return true;
    }
    int VendorId() override { return m_nCurrent >= 0 ? m_nVendor : -1; }
    bool Claim() override
    {
        if (m_nCurrent < 0 || m_pHandle)
            return m_pHandle != nullptr;
        libusb_device* device = m_ppList[m_nCurrent];
        if (libusb_open(device, &m_pHandle) != 0) {
            m_pHandle = nullptr;
            return false;
        }
        libusb_set_auto_detach_kernel_driver(m_pHandle, 1);
        libusb_config_descriptor* config = nullptr;
        bool ok = libusb_claim_interface(m_pHandle, 0) == 0 && libusb_get_active_config_descriptor(device, &config) == 0;
        if (ok) {
            m_bClaimed = true;
            m_nOut = m_nIn = -1;
            if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
                const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                    if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                        continue;
                    if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0) {
                        if (m_nIn < 0) {
                            m_nIn = ep.bEndpointAddress;
                            m_nInPacket = ep.wMaxPacketSize;
                        }
                    } else if (m_nOut < 0) {
                        m_nOut = ep.bEndpointAddress;
                    }
                }
            }
            libusb_free_config_descriptor(config);
            ok = m_nIn >= 0 && m_nOut >= 0;
        }
        if (!ok)
            CloseDevice();
        return ok;
    }
    bool IsOpen() const override { return m_pHandle != nullptr; }
    void CloseDevice() override
    {
        if (m_pHandle) {
            if (m_bClaimed)
                libusb_release_interface(m_pHandle, 0);
            libusb_close(m_pHandle);
        }
        m_pHandle = nullptr;
        m_bClaimed = false;
        m_nCurrent = -1;
    }
    bool BulkOut(const unsigned char* data, int length, int timeoutMs, int* moved) override
    {
        *moved = 0;
        if (!m_pHandle)
            return false;
        return libusb_bulk_transfer(m_pHandle, static_cast<unsigned char>(m_nOut), const_cast<unsigned char*>(data),
                                    length, moved, unsigned(timeoutMs)) == 0;
    }
    bool BulkIn(unsigned char* data, int length, int timeoutMs, int* moved) override
    {
        *moved = 0;
        if (!m_pHandle)
            return false;
        return libusb_bulk_transfer(m_pHandle, static_cast<unsigned char>(m_nIn), data, length, moved,
                                    unsigned(timeoutMs)) == 0;
    }
    int InPacketSize() override { return m_nInPacket; }

private:
    libusb_context* m_pContext = nullptr;
    libusb_device** m_ppList = nullptr;
    int m_nCount = 0;
    int m_nCurrent = -1;
    int m_nVendor = -1;
    libusb_device_handle* m_pHandle = nullptr;
    bool m_bClaimed = false;
    int m_nOut = -1;
    int m_nIn = -1;
    int m_nInPacket = 0;
};

FAotfTransportFactory& AotfFactorySlot()
{
    static FAotfTransportFactory factory;
    return factory;
}

}  // namespace

FAotfTransportFactory SetAotfTransportFactory(FAotfTransportFactory factory)
{
    FAotfTransportFactory old = std::move(AotfFactorySlot());
    AotfFactorySlot() = std::move(factory);
    return old;
}

CAotf* LocateAotfController()
{
    const FAotfTransportFactory& factory = AotfFactorySlot();
    std::unique_ptr<IAotfTransport> transport = factory ? factory() : std::make_unique<CLibusbTransport>();
    if (!transport) {
        QOR::ReportError("LocateAotfController", "Could not create pUSBDevice");
        return nullptr;
    }
    const int count = std::min(transport->DeviceCount(), 255);
    for (int i = 0; i < count; ++i) {
        if (!transport->OpenDevice(i))
            continue;
        if (transport->VendorId() == kAotfVendorId && transport->Claim())
            return new CAotf(std::move(transport));
        transport->CloseDevice();
    }
    return nullptr;
}

bool SendCommand(CAotf* device, const char* text, bool echo)
{
    IAotfTransport* transport = device ? device->Transport() : nullptr;
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    if (!transport || !transport->IsOpen() || length > size_t(kAotfMaxCommand)) {
        QOR::ReportError("SendCommand", std::string("Failed to send command: ") + text);
        return false;
    }
    int moved = 0;
    if (!transport->BulkOut(reinterpret_cast<const unsigned char*>(text), int(length), 100, &moved) ||
        moved != int(length)) {
        QOR::ReportError("SendCommand", std::string("Failed to send command: ") + text);
        return false;
    }
    // One zero-filled slot per read; a packet size out of USB's range reads nothing.
    const int slot = transport->InPacketSize();
    std::vector<unsigned char> reply;
    if (slot > 0 && slot <= 1024) {
        while (reply.size() + size_t(slot) <= size_t(kAotfMaxReply)) {
            reply.resize(reply.size() + size_t(slot), 0);
            int got = 0;
            const bool done = transport->BulkIn(reply.data() + reply.size() - size_t(slot), slot, 100, &got);
            if (!done)
                break;
        }
    }
    if (echo) {
        const auto end = std::find(reply.begin(), reply.end(), static_cast<unsigned char>(0));
        std::fwrite(reply.data(), 1, size_t(end - reply.begin()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return true;
}
