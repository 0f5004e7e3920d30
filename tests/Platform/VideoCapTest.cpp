/*
 * Tests frame conversion, the choice of a pixel format and camera capture, mostly against an
 * in-memory video bus. The fixture installs that bus with SetVideoSys, and CVideoCap then opens,
 * queries, maps and polls it from the test's thread and its own reader thread. A test pushes frame
 * bytes, a dequeue copies them into a queued buffer, and the reader converts them into the target
 * picture when a frame was requested. Tests wait on the dequeue count or on the request and error
 * flags, since delivery happens on the other thread. The conversion tests need no device, and the
 * last test uses a real one if present.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <gtest/gtest.h>

#include "Foundation/AddressLimit.h"

#include "video/VideoCap.h"

namespace {

// One fake /dev/videoN node.
struct SFakeVideoNode {
    int node = 0;
    uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::string card;
    // Pixel formats with their emulated flag, in the device's order.
    std::vector<std::pair<uint32_t, bool>> formats;
    uint32_t width = 8;
    uint32_t height = 4;
    uint32_t rowBytes = 0;  // the bytes per line the device reports; 0: those its format needs
};

// A video bus: nodes, and frames queued by the test that the open node hands out one per
// dequeue. Thread-safe: the reader thread of the capture object calls in.
class CFakeVideoSys : public IVideoSys {
public:
    // Filled before a capture starts and left alone while a descriptor is open: m_Open stores
    // indexes into this vector, and Nodes() reads it without taking the lock.
    std::vector<SFakeVideoNode> nodes;

    void PushFrame(std::vector<unsigned char> bytes)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Frames.push_back(std::move(bytes));
    }
    // From here on each Ioctl fails with ENODEV and Poll reports a hang-up, even if frames are
    // still waiting. Close keeps working, so a capture object can still give its descriptor back.
    void Unplug()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bUnplugged = true;
    }
    // Counts frames taken out of the bus, whether or not the reader converted them, so a test can
    // tell that an unrequested frame was consumed.
    int Dequeued()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_nDequeued;
    }
    // Descriptors opened and not yet closed; tests expect 0 after a refused start to show that
    // nothing leaked.
    int OpenCount()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return int(m_Open.size());
    }
    uint32_t Format()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_nFormat;
    }

    std::vector<int> Nodes() override
    {
        std::vector<int> list;
        for (const SFakeVideoNode& n : nodes)
            list.push_back(n.node);
        return list;
    }
    // Matches on the node number, not on the position in the vector: with nodes 0 and 2,
    // "/dev/video2" is found at index 1. Descriptors count up from 100 and are not reused, so one
    // used after its close is rejected by Ioctl instead of reaching another node.
    int Open(const std::string& path, int) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (size_t i = 0; i < nodes.size(); ++i)
            if (path == "/dev/video" + std::to_string(nodes[i].node)) {
                m_Open[m_nNextFd] = i;
                return m_nNextFd++;
            }
        errno = ENOENT;
        return -1;
    }
    int Ioctl(int fd, unsigned long request, void* arg) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Open.find(fd);
        if (it == m_Open.end() || m_bUnplugged) {
            errno = ENODEV;
            return -1;
        }
        const SFakeVideoNode& n = nodes[it->second];
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(arg);
            *cap = {};
            // V4L2_CAP_DEVICE_CAPS announces that device_caps is filled in, which is the field
            // that describes this one node.
            cap->capabilities = n.caps | V4L2_CAP_DEVICE_CAPS;
            cap->device_caps = n.caps;
            // The last byte is never written, so the zero from clearing the record ends even a
            // name that was cut.
            std::strncpy(reinterpret_cast<char*>(cap->card), n.card.c_str(), sizeof cap->card - 1);
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto* desc = static_cast<v4l2_fmtdesc*>(arg);
            // An index past the list ends in EINVAL, which is how V4L2 tells a caller that the
            // enumeration is over.
            if (desc->index >= n.formats.size())
                break;
            desc->pixelformat = n.formats[desc->index].first;
            desc->flags = n.formats[desc->index].second ? V4L2_FMT_FLAG_EMULATED : 0;
            return 0;
        }
        case VIDIOC_G_FMT:
        // Only the set request changes the format; both then answer with the node's own size,
        // whatever size was asked for, as a driver may. The caller has to read the record back to
        // learn what it got.
        case VIDIOC_S_FMT: {
            auto* fmt = static_cast<v4l2_format*>(arg);
            if (request == VIDIOC_S_FMT)
                m_nFormat = fmt->fmt.pix.pixelformat;
            fmt->fmt.pix.width = n.width;
            fmt->fmt.pix.height = n.height;
            fmt->fmt.pix.pixelformat = m_nFormat;
            // NV12 counts as 1 because bytesperline describes its luma rows. A node 8 pixels wide
            // thus reports 24 for BGR24, 16 for YUYV and 8 for NV12 or grey, unless rowBytes
            // overrides it.
            const uint32_t bpp = m_nFormat == V4L2_PIX_FMT_BGR24 ? 3 : (m_nFormat == V4L2_PIX_FMT_YUYV ? 2 : 1);
            fmt->fmt.pix.bytesperline = n.rowBytes ? n.rowBytes : n.width * bpp;
            fmt->fmt.pix.sizeimage = n.width * n.height * 3;
            return 0;
        }
        case VIDIOC_REQBUFS: {
            auto* req = static_cast<v4l2_requestbuffers*>(arg);
            // At most 4 buffers are granted, so the caller must go by the returned count. Asking
            // for 0 drops them all, and pointers handed out by Mmap do not outlive a new request.
            req->count = std::min<uint32_t>(req->count, 4);
            m_Buffers.assign(req->count, std::vector<unsigned char>(n.width * n.height * 3));
            m_Queued.assign(req->count, false);
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto* buf = static_cast<v4l2_buffer*>(arg);
            if (buf->index >= m_Buffers.size())
                break;
            buf->length = uint32_t(m_Buffers[buf->index].size());
            // Serves as a token that Mmap divides by 4096 again: buffer 2 gets offset 8192 and
            // comes back as index 2.
            buf->m.offset = buf->index * 4096;
            return 0;
        }
        case VIDIOC_QBUF: {
            auto* buf = static_cast<v4l2_buffer*>(arg);
            if (buf->index >= m_Buffers.size())
                break;
            m_Queued[buf->index] = true;
            return 0;
        }
        case VIDIOC_DQBUF: {
            auto* buf = static_cast<v4l2_buffer*>(arg);
            // Picks the queued buffer with the lowest index, not the one queued longest ago. If no
            // buffer is queued, the frame stays in m_Frames and the call ends in EAGAIN.
            for (size_t i = 0; i < m_Buffers.size() && !m_Frames.empty(); ++i) {
                if (!m_Queued[i])
                    continue;
                std::vector<unsigned char> frame = std::move(m_Frames.front());
                m_Frames.pop_front();
                // A frame longer than the buffer is cut; a shorter one leaves older bytes behind
                // it, so bytesused is the only sign of how much is new.
                const size_t used = std::min(frame.size(), m_Buffers[i].size());
                std::memcpy(m_Buffers[i].data(), frame.data(), used);
                // The buffer now belongs to the caller and receives no further frame until
                // VIDIOC_QBUF hands it back.
                m_Queued[i] = false;
                buf->index = uint32_t(i);
                buf->bytesused = uint32_t(used);
                ++m_nDequeued;
                return 0;
            }
            errno = EAGAIN;
            return -1;
        }
        // No streaming state is kept: whether a dequeue succeeds depends only on queued buffers
        // and waiting frames.
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF:
            return 0;
        default:
            break;
        }
        errno = EINVAL;
        return -1;
    }
    void* Mmap(size_t, int, int64_t offset) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const size_t i = size_t(offset / 4096);
        // Hands out the buffer's own storage, so what a later dequeue copies in shows up directly
        // in the caller's mapping.
        return i < m_Buffers.size() ? m_Buffers[i].data() : MAP_FAILED;
    }
    // The storage belongs to m_Buffers, so there is nothing to release here.
    int Munmap(void*, size_t) override { return 0; }
    // Looks only at the unplugged flag and the waiting frames. Unplugging is tested first, so it
    // wins over frames still in the queue. POLLIN does not promise a queued buffer, and the
    // dequeue after it can still say EAGAIN.
    int Poll(pollfd* fds, int timeoutMs) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            fds->revents = 0;
            if (m_bUnplugged) {
                fds->revents = POLLERR | POLLHUP;
                return 1;
            }
            if (!m_Frames.empty()) {
                fds->revents = POLLIN;
                return 1;
            }
        }
        // Sleeps outside the lock so that the test can push a frame meanwhile. A push does not
        // wake the sleeper, hence the cap of 2 ms: a timeout of 500 returns after about 2 and the
        // caller polls again. A negative timeout returns at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 2)));
        return 0;
    }
    int Close(int fd) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Open.erase(fd) ? 0 : -1;
    }

private:
    // Guards the members below, which the test's thread and the reader thread both use.
    std::mutex m_Mutex;
    std::map<int, size_t> m_Open;
    int m_nNextFd = 100;
    // One format for the whole bus, not one per node; it stays 0 until the first VIDIOC_S_FMT.
    uint32_t m_nFormat = 0;
    std::vector<std::vector<unsigned char>> m_Buffers;
    // Runs parallel to m_Buffers; true while the buffer waits to be filled.
    std::vector<bool> m_Queued;
    std::deque<std::vector<unsigned char>> m_Frames;
    bool m_bUnplugged = false;
    int m_nDequeued = 0;
};

// Installs a fake for one test and restores the real calls afterwards.
class VideoCap : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_shared<CFakeVideoSys>();
        // SetVideoSys returns the implementation it replaces, which TearDown puts back. A
        // CVideoCap local to a test body is destroyed before TearDown runs, so the bus is not
        // swapped under a live capture.
        old = SetVideoSys(fake);
    }
    void TearDown() override { SetVideoSys(old); }
    std::shared_ptr<CFakeVideoSys> fake;
    std::shared_ptr<IVideoSys> old;
};

// Waits for done(); the bound only ends a test whose condition never comes, far beyond what a
// busy machine takes.
template <class F>
bool WaitUntil(F done, int ms = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // bound of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Expects packed rows, top row first: in a picture 2 wide, pixel (1, 1) starts at (1 * 2 + 1) * 3
// = 9. The coordinates are not checked and must lie inside the picture.
std::vector<unsigned char> Pixel(const QOR::SDispPicture& p, int x, int y)
{
    const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

using Bytes = std::vector<unsigned char>;

}  // namespace

TEST(VideoConvert, EachFormatByItsRule)
{
    struct Case {
        const char* name;
        uint32_t format;
        Bytes buffer;
        int stride, width, height;
        bool converted;
        Bytes first, last;  // RGB of pixel (0, 0) and of the last pixel
    };
    // The expected colours agree with BT.601 integer arithmetic on C = Y - 16, D = U - 128 and E =
    // V - 128, clipped to 0..255. For Y 81 and V 240, red is (298 * 65 + 409 * 112 + 128) >> 8 =
    // 255. In the nv12 row the last pixel has luma 145 but shares the chroma 90, 240 of the first,
    // so its green is (298 * 129 + 100 * 38 - 208 * 112 + 128) >> 8 = 74.
    const Case cases[] = {
        // YUY2 black and white at U = V = 128, then the two colour examples as Y0 and Y1.
        {"yuyv grey", V4L2_PIX_FMT_YUYV, {16, 128, 235, 128}, 4, 2, 1, true, {0, 0, 0}, {255, 255, 255}},
        {"yuyv colour", V4L2_PIX_FMT_YUYV, {81, 90, 81, 240}, 4, 2, 1, true, {255, 0, 0}, {255, 0, 0}},
        {"yuyv green", V4L2_PIX_FMT_YUYV, {145, 54, 145, 34}, 4, 2, 1, true, {0, 255, 1}, {0, 255, 1}},
        // BGR bytes become RGB; a negative stride turns a bottom-up block upright.
        {"bgr", V4L2_PIX_FMT_BGR24, {1, 2, 3, 4, 5, 6}, 3, 1, 2, true, {3, 2, 1}, {6, 5, 4}},
        {"bgr bottom-up", V4L2_PIX_FMT_BGR24, {1, 2, 3, 4, 5, 6}, -3, 1, 2, true, {6, 5, 4}, {3, 2, 1}},
        // NV12: two luma rows, one chroma row.
        {"nv12", V4L2_PIX_FMT_NV12, {81, 81, 145, 145, 90, 240}, 2, 2, 2, true, {255, 0, 0}, {255, 74, 74}},
        // Unknown formats are grey from the first width bytes of each row.
        {"grey padded", V4L2_PIX_FMT_GREY, {7, 8, 99, 9, 10, 99}, 3, 2, 2, true, {7, 7, 7}, {10, 10, 10}},
        {"mjpeg as grey", V4L2_PIX_FMT_MJPEG, {5, 6}, 2, 2, 1, true, {5, 5, 5}, {6, 6, 6}},
        // Too short for its rows, or rows narrower than the width: nothing converted.
        {"bgr short", V4L2_PIX_FMT_BGR24, {1, 2, 3, 4, 5}, 3, 1, 2, false, {}, {}},
        {"grey narrow stride", V4L2_PIX_FMT_GREY, {1, 2, 3, 4}, 1, 2, 2, false, {}, {}},
        {"zero stride", V4L2_PIX_FMT_GREY, {1, 2}, 0, 1, 1, false, {}, {}},
        // A known format whose rows or frame do not fit it is refused, not read as grey.
        {"bgr row short of 3 x width", V4L2_PIX_FMT_BGR24, {1, 2, 3, 4, 5, 6}, 2, 1, 3, false, {}, {}},
        {"yuyv odd width in 2 x width", V4L2_PIX_FMT_YUYV, {16, 128, 235, 128, 16, 128}, 6, 3, 1, false, {}, {}},
        {"nv12 odd height", V4L2_PIX_FMT_NV12, {10, 20, 30, 40, 50, 60}, 2, 2, 3, false, {}, {}},
        {"nv12 without chroma rows", V4L2_PIX_FMT_NV12, {81, 81, 145, 145}, 2, 2, 2, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QOR::SDispPicture target(1, 1);
        // A marker colour in a 1 x 1 picture, so a refusal that had already resized or written the
        // target would show.
        target.rgb = {42, 42, 42};
        // The pointer is the start of the block even for a negative stride. In the bottom-up case
        // the bytes 4, 5, 6 lie last in memory and become the top row, so pixel (0, 0) is {6, 5,
        // 4}.
        const bool done = ConvertVideoFrame(c.buffer.data(), c.stride, c.buffer.size(), c.width, c.height,
                                            c.format, &target);
        EXPECT_EQ(done, c.converted);
        if (!c.converted) {
            EXPECT_EQ(target.width, 1);  // the picture is left as it was
            EXPECT_EQ(target.rgb, Bytes({42, 42, 42}));
            continue;
        }
        // Fatal checks, because Pixel below indexes the picture by these sizes.
        ASSERT_EQ(target.width, c.width);
        ASSERT_EQ(target.height, c.height);
        EXPECT_EQ(Pixel(target, 0, 0), c.first);
        EXPECT_EQ(Pixel(target, c.width - 1, c.height - 1), c.last);
    }
    QOR::SDispPicture target;
    // Strides whose products wrap 64 bits, or whose negation does not fit, are refused.
    const Bytes small(64, 7);
    // With 4 rows, a stride of 2^62 makes a product of 2^64, which wraps to 0 and would seem to
    // fit the 64 bytes. PTRDIFF_MIN has no positive counterpart, so it cannot simply be negated.
    for (ptrdiff_t stride : {ptrdiff_t(1) << 62, -(ptrdiff_t(1) << 62), PTRDIFF_MAX, PTRDIFF_MIN, PTRDIFF_MIN + 1})
        for (uint32_t format : {V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_GREY}) {
            SCOPED_TRACE(stride);
            EXPECT_FALSE(ConvertVideoFrame(small.data(), stride, small.size(), 2, 4, format, &target));
        }
    EXPECT_FALSE(ConvertVideoFrame(nullptr, 3, 0, 1, 1, V4L2_PIX_FMT_BGR24, &target));
    // The three bytes are just enough for one BGR pixel, which leaves the null target as the only
    // ground for refusal.
    EXPECT_FALSE(ConvertVideoFrame(Bytes(3).data(), 3, 3, 1, 1, V4L2_PIX_FMT_BGR24, nullptr));
}

TEST(VideoConvert, FormatChoiceOrder)
{
    // The formats a device delivers itself, whether converted ones are on offer as well, and the
    // expected choice, where 0 means that none is usable.
    struct Case {
        std::vector<uint32_t> native;
        bool emulated;
        uint32_t chosen;
    };
    // In the first three rows the expected format stands last, so taking the first usable entry
    // would fail. The grey row shows that even grey, when native, is preferred to an emulated
    // BGR24.
    const Case cases[] = {
        {{V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_BGR24}, true, V4L2_PIX_FMT_BGR24},
        {{V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_YUYV}, true, V4L2_PIX_FMT_YUYV},
        {{V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_NV12}, false, V4L2_PIX_FMT_NV12},
        {{V4L2_PIX_FMT_GREY}, true, V4L2_PIX_FMT_GREY},
        {{V4L2_PIX_FMT_MJPEG}, true, V4L2_PIX_FMT_BGR24},  // compressed only: libv4l2 converts
        {{V4L2_PIX_FMT_MJPEG}, false, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseVideoFormat(c.native, c.emulated), c.chosen);
}

TEST_F(VideoCap, ListsStreamingCaptureNodesInNodeOrder)
{
    fake->nodes = {{2, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Caméra B", {}},
                   {0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam A", {}},
                   {1, V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, "Cam A metadata", {}},
                   {3, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE, "Read only", {}}};
    // Nodes() returns the vector's order as it is, so sorting here makes the bus list nodes 0, 1,
    // 2, 3.
    std::sort(fake->nodes.begin(), fake->nodes.end(),
              [](const SFakeVideoNode& a, const SFakeVideoNode& b) { return a.node < b.node; });
    // The entry already present must survive: names are appended, not replaced.
    std::vector<std::string> names {"kept"};
    // Node 1 lacks the video capture flag and node 3 the streaming flag, which leaves nodes 0 and
    // 2.
    EXPECT_EQ(CVideoCap::EnumerateCameras(&names), 2);
    EXPECT_EQ(names, (std::vector<std::string> {"kept", "Cam A", "Caméra B"}));
    EXPECT_EQ(fake->OpenCount(), 0);

    fake->nodes.clear();
    names.clear();
    EXPECT_EQ(CVideoCap::EnumerateCameras(&names), 0);
    EXPECT_TRUE(names.empty());
}

TEST_F(VideoCap, DeliversOnlyRequestedFramesAndFailsOnUnplug)
{
    fake->nodes = {{0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam",
                    {{V4L2_PIX_FMT_MJPEG, false}, {V4L2_PIX_FMT_YUYV, false}, {V4L2_PIX_FMT_BGR24, true}}, 2, 1}};
    CVideoCap cap;
    EXPECT_FALSE(cap.Start(1));  // n equal to the number of devices
    EXPECT_FALSE(cap.Start(-1));
    EXPECT_EQ(fake->OpenCount(), 0);
    ASSERT_TRUE(cap.Start(0));
    // YUYV is native here while BGR24 is only emulated, so the native one is taken although it
    // needs converting.
    EXPECT_EQ(fake->Format(), V4L2_PIX_FMT_YUYV);
    EXPECT_EQ(cap.Width(), 2);

    // Frames that arrive while nothing is requested are queued again unread.
    QOR::SDispPicture picture;
    for (int i = 0; i < 3; ++i)
        fake->PushFrame({16, 128, 16, 128});
    // Once all three black frames have left the queue, none of them can be waiting there to answer
    // the request made below.
    ASSERT_TRUE(WaitUntil([&] { return fake->Dequeued() == 3; }));
    EXPECT_FALSE(picture.IsOk());

    cap.SetTarget(&picture);
    // Raised only after the target is set, because the reader may deliver from this moment on. The
    // picture is read again only after the reader has cleared the flag.
    cap.m_bRequest = true;
    // Two pixels sharing neutral chroma: Y 235 gives white and Y 16 gives black.
    fake->PushFrame({235, 128, 16, 128});
    ASSERT_TRUE(WaitUntil([&] { return !cap.m_bRequest; }));
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(Pixel(picture, 0, 0), Bytes({255, 255, 255}));
    EXPECT_EQ(Pixel(picture, 1, 0), Bytes({0, 0, 0}));
    EXPECT_FALSE(cap.m_bError);

    // A short frame is delivered without touching the picture.
    cap.SetTarget(&picture);
    cap.m_bRequest = true;
    // Two bytes where a 2 x 1 YUYV frame needs four. This is also the fifth dequeue, and the bus
    // grants at most 4 buffers, so it can arrive only if the reader has queued buffers again.
    fake->PushFrame({16, 128});
    ASSERT_TRUE(WaitUntil([&] { return !cap.m_bRequest; }));
    EXPECT_EQ(Pixel(picture, 0, 0), Bytes({255, 255, 255}));

    cap.SetTarget(&picture);
    cap.m_bRequest = true;
    fake->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return cap.m_bError.load(); }));
    // No frame was delivered, so the request stays set. Code that waits for a frame must therefore
    // watch m_bError too.
    EXPECT_TRUE(cap.m_bRequest);
    cap.Stop();
    EXPECT_EQ(fake->OpenCount(), 0);
}

TEST_F(VideoCap, RefusesDevicesWithoutReadableFormat)
{
    // The only format is native MJPEG with no emulated one beside it, for which ChooseVideoFormat
    // returns 0.
    fake->nodes = {{0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam", {{V4L2_PIX_FMT_MJPEG, false}}, 2, 1}};
    CVideoCap cap;
    EXPECT_FALSE(cap.Start(0));
    EXPECT_EQ(fake->OpenCount(), 0);
}

// A device whose rows are shorter than its format needs (or an NV12 frame of odd height) would
// have every frame misread: its start is refused.
TEST_F(VideoCap, RefusesDevicesWhoseFrameLayoutDoesNotFitTheirFormat)
{
    // BGR24 at width 8 needs 24 bytes per row but 8 are reported; YUYV needs 16 and gets 15. The
    // NV12 node reports its natural 8 bytes, so only its height of 3 is at fault.
    const SFakeVideoNode nodes[] = {
        {0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam", {{V4L2_PIX_FMT_BGR24, false}}, 8, 4, 8},
        {0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam", {{V4L2_PIX_FMT_YUYV, false}}, 8, 4, 15},
        {0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam", {{V4L2_PIX_FMT_NV12, false}}, 8, 3, 0},
    };
    for (const SFakeVideoNode& node : nodes) {
        SCOPED_TRACE(node.rowBytes);
        fake->nodes = {node};
        CVideoCap cap;
        EXPECT_FALSE(cap.Start(0));
        EXPECT_EQ(fake->OpenCount(), 0);
    }
    // 32 bytes per row against the 24 needed leaves 8 bytes of padding.
    fake->nodes = {{0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam", {{V4L2_PIX_FMT_BGR24, false}}, 8, 4, 32}};
    CVideoCap padded;
    EXPECT_TRUE(padded.Start(0));  // rows longer than needed are fine
    padded.Stop();
}

// A reader thread the system does not start (no room for its stack) is a clear failure: the
// start says why and leaves nothing open.
TEST_F(VideoCap, ReaderThreadThatCannotStartFailsTheStart)
{
    if (QOR::Test::kFailuresEndTheProcess)
        GTEST_SKIP() << "the sanitizer runtime ends the process when a thread cannot start";
    fake->nodes = {{0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "Cam", {{V4L2_PIX_FMT_YUYV, false}}, 2, 1}};
    QOR::Test::ExpectUnderAddressLimit(
        size_t(1) << 20,
        [&] {
            CVideoCap cap;
            const bool started = cap.Start(0);
            // Printed while cap is still alive, so a count of 0 shows that Start itself closed the
            // descriptor and not the destructor. The pattern below is anchored at both ends and
            // matches this line right after the message from Start.
            std::fprintf(stderr, "%s, %d open\n", started ? "started" : "refused", fake->OpenCount());
            return 0;
        },
        "^\\[CVideoCap::Start\\] [^\n]*: cannot start the reader thread\\.\nrefused, 0 open\n$");
}

// Runs only where a capture node exists (vivid or v4l2loopback); CI has none.
TEST(VideoCapDevice, GrabsOneFrameFromARealDevice)
{
    // A plain test without the fixture, so no fake is installed and the calls reach the system.
    std::vector<std::string> names;
    if (CVideoCap::EnumerateCameras(&names) == 0)
        GTEST_SKIP() << "no video capture device";
    CVideoCap cap;
    ASSERT_TRUE(cap.Start(0));
    QOR::SDispPicture picture;
    cap.SetTarget(&picture);
    cap.m_bRequest = true;
    // An error leaves the request set, so waiting for the request alone would run into the 30
    // second bound.
    EXPECT_TRUE(WaitUntil([&] { return !cap.m_bRequest || cap.m_bError; }));
    EXPECT_FALSE(cap.m_bError);
    EXPECT_EQ(picture.width, cap.Width());
    EXPECT_EQ(picture.height, cap.Height());
    cap.Stop();
}
