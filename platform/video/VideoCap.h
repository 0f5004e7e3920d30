#pragma once
// System video capture over V4L2 (through libv4l2, which also converts compressed formats): the
// camera back-end of the video devices (/dev/video*). A reader thread of the object dequeues the
// frames the driver fills and converts one into the target picture only while the camera thread
// asks for one (the request flag); frames that arrive meanwhile are queued again unread.
//
// The device calls go through a small seam (IVideoSys) that tests replace with a fake device.
#include <poll.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Display/DispToolkit.h"

// The calls of the video layer: libv4l2's by default.
class IVideoSys {
public:
    virtual ~IVideoSys() = default;
    // The numbers n of the nodes /dev/videon present, in increasing order.
    virtual std::vector<int> Nodes() = 0;
    virtual int Open(const std::string& path, int flags) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void* Mmap(size_t length, int fd, int64_t offset) = 0;
    virtual int Munmap(void* addr, size_t length) = 0;
    virtual int Poll(pollfd* fds, int timeoutMs) = 0;
    virtual int Close(int fd) = 0;
};

// Replaces the calls (an empty pointer restores libv4l2's) and returns the previous ones.
std::shared_ptr<IVideoSys> SetVideoSys(std::shared_ptr<IVideoSys> sys);

// The pixel formats the conversion knows, by their V4L2 codes; any other is read as grey.
// stride: bytes from one row to the next; negative for a bottom-up picture whose first row lies
// at buffer + (height - 1) x |stride|. length: the bytes the buffer holds. The target becomes
// width x height (kept when it already has that size). False, with the target untouched, when
// the buffer is too short for its rows, a row is narrower than its format needs (3 x width for
// BGR24, 2 x the even width for YUYV, the even width for NV12, width for grey) or an NV12 frame
// has an odd height: the frame is then delivered as it was.
bool ConvertVideoFrame(const unsigned char* buffer, ptrdiff_t stride, size_t length, int width, int height,
                       uint32_t format, QOR::SDispPicture* target);

// The format a device is run with: the first of BGR24, YUYV, NV12 and GREY the device sends
// itself (not emulated by libv4l2), else the emulated BGR24 (0 when even that is missing).
uint32_t ChooseVideoFormat(const std::vector<uint32_t>& native, bool emulatedBgr);

class CVideoCap {
public:
    CVideoCap() = default;
    ~CVideoCap() { Stop(); }
    CVideoCap(const CVideoCap&) = delete;
    CVideoCap& operator=(const CVideoCap&) = delete;

    // Appends the card names of the video-capture nodes with streaming, in node order; returns
    // their number.
    static int EnumerateCameras(std::vector<std::string>* names);
    // Opens capture node n of that list at its current frame size, maps four buffers, starts
    // streaming and the reader thread. False when any step fails (nothing stays open).
    bool Start(int n);
    // Stops the reader thread, streaming, the buffers and the node; harmless when closed.
    void Stop();

    // The hand-over record: the camera thread sets the target and then the request flag and
    // polls until the request is cleared (a frame is in the target) or the error flag is set
    // (the device failed or vanished; no frame will come).
    void SetTarget(QOR::SDispPicture* target);
    std::atomic<bool> m_bRequest {false};
    std::atomic<bool> m_bError {false};

    // The format and size of the running device.
    uint32_t Format() const { return m_nFormat; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    struct SBuffer {
        void* data = nullptr;
        size_t length = 0;
    };
    void ReaderLoop();
    void CloseAll();

    std::shared_ptr<IVideoSys> m_pSys;
    int m_fd = -1;
    std::vector<SBuffer> m_vBuffers;
    bool m_bStreaming = false;
    uint32_t m_nFormat = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    std::thread m_Reader;
    std::atomic<bool> m_bQuit {false};
    // Guards the target and the conversion into it.
    std::mutex m_Mutex;
    QOR::SDispPicture* m_pTarget = nullptr;
};
