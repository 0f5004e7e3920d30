#include "video/VideoCap.h"

#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "Foundation/Parallel.h"
#include "Foundation/Report.h"

namespace {

// The largest frame side a device may report; larger is taken for a broken reply.
constexpr int kVideoMaxSide = 16384;
constexpr int kVideoBuffers = 4;
constexpr int kVideoMaxFormats = 64;

class CLibV4l2Sys : public IVideoSys {
public:
    std::vector<int> Nodes() override
    {
        std::vector<int> nodes;
        DIR* dir = ::opendir("/dev");
        if (!dir)
            return nodes;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strncmp(name, "video", 5) != 0 || name[5] == 0)
                continue;
            int n = 0;
            bool digits = true;
            for (const char* p = name + 5; *p; ++p) {
                if (*p < '0' || *p > '9' || n > 100000) {
                    digits = false;
                    break;
                }
                n = n * 10 + (*p - '0');
            }
            if (digits)
                nodes.push_back(n);
        }
        ::closedir(dir);
        std::sort(nodes.begin(), nodes.end());
        return nodes;
    }
    int Open(const std::string& path, int flags) override { return ::v4l2_open(path.c_str(), flags); }
    int Ioctl(int fd, unsigned long request, void* arg) override { return ::v4l2_ioctl(fd, request, arg); }
    void* Mmap(size_t length, int fd, int64_t offset) override
    {
        return ::v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }
    int Munmap(void* addr, size_t length) override { return ::v4l2_munmap(addr, length); }
    int Poll(pollfd* fds, int timeoutMs) override { return ::poll(fds, 1, timeoutMs); }
    int Close(int fd) override { return ::v4l2_close(fd); }
};

std::mutex& VideoSysMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<IVideoSys>& VideoSysSlot()
{
    static std::shared_ptr<IVideoSys> sys;
    return sys;
}

std::shared_ptr<IVideoSys> CurrentVideoSys()
{
    std::lock_guard<std::mutex> lock(VideoSysMutex());
    if (!VideoSysSlot())
        VideoSysSlot() = std::make_shared<CLibV4l2Sys>();
    return VideoSysSlot();
}

// An ioctl repeated while a signal interrupts it.
int VideoIoctl(IVideoSys* sys, int fd, unsigned long request, void* arg)
{
    int rc;
    do {
        rc = sys->Ioctl(fd, request, arg);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

std::string VideoNodePath(int node)
{
    return "/dev/video" + std::to_string(node);
}

// A node that captures video frames by streaming; its card name in name.
bool VideoIsCaptureNode(IVideoSys* sys, int fd, std::string* name)
{
    v4l2_capability cap {};
    if (VideoIoctl(sys, fd, VIDIOC_QUERYCAP, &cap) < 0)
        return false;
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
        return false;
    if (name) {
        const char* card = reinterpret_cast<const char*>(cap.card);
        *name = std::string(card, strnlen(card, sizeof cap.card));
    }
    return true;
}

// The capture nodes with their names, in node order.
std::vector<std::pair<int, std::string>> VideoCaptureNodes(IVideoSys* sys)
{
    std::vector<std::pair<int, std::string>> list;
    for (int node : sys->Nodes()) {
        const int fd = sys->Open(VideoNodePath(node), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            continue;
        std::string name;
        if (VideoIsCaptureNode(sys, fd, &name))
            list.emplace_back(node, name);
        sys->Close(fd);
    }
    return list;
}

inline unsigned char VideoClampByte(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The integer BT.601 studio-range conversion of Foundation's YUV_RGB, split so that a pair of
// pixels sharing U and V computes the chroma terms once: luma term c = 298 (Y - 16) + 128.
struct SVideoChroma {
    int r, g, b;
};
inline SVideoChroma VideoChroma(int u, int v)
{
    const int d = u - 128;
    const int e = v - 128;
    return {409 * e, -100 * d - 208 * e, 516 * d};
}
// (c + chroma) >> 8 lies within -223 .. 480 for every Y, U and V; a table clamps it to a byte.
struct SVideoClampTable {
    unsigned char byte[1024];
    SVideoClampTable()
    {
        for (int i = 0; i < 1024; ++i)
            byte[i] = VideoClampByte(i - 384);
    }
};
const SVideoClampTable kVideoClamp;

inline void VideoPixel(int y, const SVideoChroma& k, unsigned char* rgb)
{
    const int c = 298 * (y - 16) + 128;
    const unsigned char* clamp = kVideoClamp.byte + 384;
    rgb[0] = clamp[(c + k.r) >> 8];
    rgb[1] = clamp[(c + k.g) >> 8];
    rgb[2] = clamp[(c + k.b) >> 8];
}

}  // namespace

std::shared_ptr<IVideoSys> SetVideoSys(std::shared_ptr<IVideoSys> sys)
{
    std::lock_guard<std::mutex> lock(VideoSysMutex());
    std::shared_ptr<IVideoSys> old = std::move(VideoSysSlot());
    VideoSysSlot() = std::move(sys);
    return old;
}

uint32_t ChooseVideoFormat(const std::vector<uint32_t>& native, bool emulatedBgr)
{
    for (uint32_t format : {V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_GREY})
        if (std::find(native.begin(), native.end(), format) != native.end())
            return format;
    return emulatedBgr ? V4L2_PIX_FMT_BGR24 : 0;
}

bool ConvertVideoFrame(const unsigned char* buffer, ptrdiff_t stride, size_t length, int width, int height,
                       uint32_t format, QOR::SDispPicture* target)
{
    if (!buffer || !target || width <= 0 || height <= 0 || width > kVideoMaxSide || height > kVideoMaxSide ||
        stride == 0)
        return false;
    // The stride's magnitude without negating PTRDIFF_MIN; the rows are checked against the
    // buffer by division, so that a stride near 2^63 cannot wrap the product.
    const uint64_t s = stride < 0 ? uint64_t(-(stride + 1)) + 1 : uint64_t(stride);
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    const uint64_t evenW = w + (w & 1);
    enum { kBgr, kYuyv, kNv12, kGrey } rule = kGrey;
    uint64_t rowBytes = w, rows = h;
    switch (format) {
    case V4L2_PIX_FMT_BGR24: rule = kBgr; rowBytes = 3 * w; break;
    case V4L2_PIX_FMT_YUYV: rule = kYuyv; rowBytes = 2 * evenW; break;
    case V4L2_PIX_FMT_NV12:
        // Two luma rows share a row of chroma pairs: the height must be even and the chroma rows there.
        if (height & 1)
            return false;
        rule = kNv12;
        rowBytes = evenW;
        rows = 3 * h / 2;
        break;
    default: break;
    }
    // Every row must hold its format's bytes, and all rows, in whole strides as the device
    // delivers them, must lie inside the buffer.
    if (rowBytes > s || s > uint64_t(length) / rows)
        return false;
    try {
        if (!target->IsOk() || target->width != width || target->height != height || !target->alpha.empty())
            *target = QOR::SDispPicture(width, height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A bottom-up block starts its first row at its last row in memory (inside the buffer: checked above).
    const unsigned char* first = stride < 0 ? buffer + size_t((rows - 1) * s) : buffer;
    unsigned char* out = target->rgb.data();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = first + ptrdiff_t(y) * stride;
        unsigned char* dst = out + size_t(y) * size_t(width) * 3;
        switch (rule) {
        case kBgr:
            for (int x = 0; x < width; ++x, row += 3, dst += 3) {
                dst[0] = row[2];
                dst[1] = row[1];
                dst[2] = row[0];
            }
            break;
        case kYuyv:
            // Y0 U Y1 V: two pixels per four bytes; an odd width ends with half a pair.
            for (int x = 0; x < width; x += 2, row += 4, dst += 6) {
                const SVideoChroma k = VideoChroma(row[1], row[3]);
                VideoPixel(row[0], k, dst);
                if (x + 1 < width)
                    VideoPixel(row[2], k, dst + 3);
            }
            break;
        case kNv12: {
            const unsigned char* chroma = first + ptrdiff_t(height + y / 2) * stride;
            for (int x = 0; x < width; x += 2, chroma += 2, dst += 6) {
                const SVideoChroma k = VideoChroma(chroma[0], chroma[1]);
                VideoPixel(row[x], k, dst);
                if (x + 1 < width)
                    VideoPixel(row[x + 1], k, dst + 3);
            }
            break;
        }
        default:
            for (int x = 0; x < width; ++x, dst += 3)
                dst[0] = dst[1] = dst[2] = row[x];
            break;
        }
    }
    return true;
}

int CVideoCap::EnumerateCameras(std::vector<std::string>* names)
{
    const std::shared_ptr<IVideoSys> sys = CurrentVideoSys();
    const auto list = VideoCaptureNodes(sys.get());
    for (const auto& entry : list)
        names->push_back(entry.second);
    return int(list.size());
}

void CVideoCap::SetTarget(QOR::SDispPicture* target)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pTarget = target;
}

bool CVideoCap::Start(int n)
{
    Stop();
    m_bError = false;
    if (n < 0)
        return false;
    m_pSys = CurrentVideoSys();
    IVideoSys* sys = m_pSys.get();
    const auto list = VideoCaptureNodes(sys);
    if (n >= int(list.size())) {
        QOR::ReportError("CVideoCap::Start", "No video device " + std::to_string(n) + ".");
        return false;
    }
    const std::string path = VideoNodePath(list[size_t(n)].first);
    auto fail = [&](const std::string& what) {
        QOR::ReportError("CVideoCap::Start", path + ": " + what);
        CloseAll();
        return false;
    };
    m_fd = sys->Open(path, O_RDWR | O_NONBLOCK);
    if (m_fd < 0)
        return fail(std::string("cannot open (") + std::strerror(errno) + ").");
    if (!VideoIsCaptureNode(sys, m_fd, nullptr))
        return fail("not a streaming capture device.");

    // The formats the device sends itself, and libv4l2's converted BGR24.
    std::vector<uint32_t> native;
    bool emulatedBgr = false;
    for (uint32_t i = 0; i < kVideoMaxFormats; ++i) {
        v4l2_fmtdesc desc {};
        desc.index = i;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (VideoIoctl(sys, m_fd, VIDIOC_ENUM_FMT, &desc) < 0)
            break;
        if (desc.flags & V4L2_FMT_FLAG_EMULATED)
            emulatedBgr = emulatedBgr || desc.pixelformat == V4L2_PIX_FMT_BGR24;
        else
            native.push_back(desc.pixelformat);
    }
    const uint32_t chosen = ChooseVideoFormat(native, emulatedBgr);
    if (chosen == 0)
        return fail("no readable pixel format.");

    v4l2_format fmt {};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (VideoIoctl(sys, m_fd, VIDIOC_G_FMT, &fmt) < 0)
        return fail("cannot read the frame size.");
    const uint32_t w = fmt.fmt.pix.width, h = fmt.fmt.pix.height;
    fmt = {};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = w;
    fmt.fmt.pix.height = h;
    fmt.fmt.pix.pixelformat = chosen;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (VideoIoctl(sys, m_fd, VIDIOC_S_FMT, &fmt) < 0)
        return fail("cannot set the pixel format.");
    const v4l2_pix_format& pix = fmt.fmt.pix;
    if (pix.pixelformat != chosen || pix.width == 0 || pix.height == 0 || pix.width > kVideoMaxSide ||
        pix.height > kVideoMaxSide)
        return fail("the device refused its format.");
    m_nFormat = chosen;
    m_nWidth = int(pix.width);
    m_nHeight = int(pix.height);
    const uint32_t evenWidth = pix.width + (pix.width & 1);
    const uint32_t minStride =
        chosen == V4L2_PIX_FMT_BGR24 ? 3 * pix.width
                                     : (chosen == V4L2_PIX_FMT_YUYV ? 2 * evenWidth
                                                                    : (chosen == V4L2_PIX_FMT_NV12 ? evenWidth : pix.width));
    // A row the device says is shorter than its format needs would have every frame misread.
    if ((pix.bytesperline != 0 && pix.bytesperline < minStride) ||
        (chosen == V4L2_PIX_FMT_NV12 && (pix.height & 1)))
        return fail("the device's frame layout does not fit its pixel format.");
    m_nStride = int(pix.bytesperline != 0 && pix.bytesperline <= 4u * kVideoMaxSide ? pix.bytesperline : minStride);

    v4l2_requestbuffers req {};
    req.count = kVideoBuffers;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (VideoIoctl(sys, m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count == 0 || req.count > 32)
        return fail("cannot get frame buffers.");
    m_vBuffers.resize(req.count);
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf {};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (VideoIoctl(sys, m_fd, VIDIOC_QUERYBUF, &buf) < 0 || buf.length == 0)
            return fail("cannot query a frame buffer.");
        void* data = sys->Mmap(buf.length, m_fd, int64_t(buf.m.offset));
        if (data == MAP_FAILED || !data)
            return fail("cannot map a frame buffer.");
        m_vBuffers[i] = {data, buf.length};
        if (VideoIoctl(sys, m_fd, VIDIOC_QBUF, &buf) < 0)
            return fail("cannot queue a frame buffer.");
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (VideoIoctl(sys, m_fd, VIDIOC_STREAMON, &type) < 0)
        return fail("cannot start streaming.");
    m_bStreaming = true;
    m_bQuit = false;
    if (!QOR::TryStartThread(&m_Reader, [this] { ReaderLoop(); }))
        return fail("cannot start the reader thread.");
    return true;
}

void CVideoCap::ReaderLoop()
{
    IVideoSys* sys = m_pSys.get();
    while (!m_bQuit) {
        pollfd pfd {m_fd, POLLIN, 0};
        const int ready = sys->Poll(&pfd, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (ready > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))))
            break;  // the device vanished
        if (ready == 0 || !(pfd.revents & POLLIN))
            continue;
        v4l2_buffer buf {};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (VideoIoctl(sys, m_fd, VIDIOC_DQBUF, &buf) < 0) {
            if (errno == EAGAIN)
                continue;
            break;
        }
        if (buf.index >= m_vBuffers.size() || buf.bytesused > m_vBuffers[buf.index].length)
            break;  // a reply that names no buffer of ours
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_pTarget && m_bRequest) {
                ConvertVideoFrame(static_cast<const unsigned char*>(m_vBuffers[buf.index].data), m_nStride,
                                  buf.bytesused, m_nWidth, m_nHeight, m_nFormat, m_pTarget);
                m_pTarget = nullptr;
                m_bRequest = false;
            }
        }
        if (VideoIoctl(sys, m_fd, VIDIOC_QBUF, &buf) < 0)
            break;
    }
    if (!m_bQuit)
        m_bError = true;
}

void CVideoCap::Stop()
{
    m_bQuit = true;
    if (m_Reader.joinable())
        m_Reader.join();
    CloseAll();
}

void CVideoCap::CloseAll()
{
    if (!m_pSys)
        return;
    IVideoSys* sys = m_pSys.get();
    if (m_fd >= 0 && m_bStreaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        VideoIoctl(sys, m_fd, VIDIOC_STREAMOFF, &type);
    }
    m_bStreaming = false;
    for (const SBuffer& b : m_vBuffers)
        if (b.data)
            sys->Munmap(b.data, b.length);
    m_vBuffers.clear();
    if (m_fd >= 0) {
        v4l2_requestbuffers req {};
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        VideoIoctl(sys, m_fd, VIDIOC_REQBUFS, &req);
        sys->Close(m_fd);
    }
    m_fd = -1;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pTarget = nullptr;
}
