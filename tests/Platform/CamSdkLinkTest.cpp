// The Camera Link, Kinect and ultrasound back-ends against fake SDK libraries under the
// production file names (found through LD_LIBRARY_PATH).
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "camera/HandOver.h"
#include "camera/Imperx.h"
#include "camera/Kinect.h"
#include "camera/SdkLibrary.h"
#include "camera/Sonix.h"
#include "fakes/FakeCamSdks.h"

namespace {

// Opens a fake by its production name and returns its control record, reset; the handle keeps
// the fake's state alive across the back-end's unbinding.
template <class T>
T* OpenLinkedFakeSdk(int kind, const char* control, void** handle)
{
    *handle = dlopen(CamSdkLibraryName(kind), RTLD_NOW | RTLD_LOCAL);
    if (!*handle)
        return nullptr;
    auto fn = reinterpret_cast<T* (*)()>(dlsym(*handle, control));
    // The library stays open on this way out, and the fixture closes it in TearDown.
    if (!fn)
        return nullptr;
    T* state = fn();
    *state = T();
    return state;
}

// first may equal the size, which gives an empty list, but must not exceed it. The caller passes
// the index of a found entry plus one, which keeps to that.
std::vector<std::string> LogAfter(const std::vector<std::string>& log, size_t first)
{
    return std::vector<std::string>(log.begin() + long(first), log.end());
}

// The SDK's frame record as the Camera Link callback reads it.
struct SLinkFrameRecord {
    // Order and widths are the layout here. The callback reads at bytes 8, 16 and 20, so a field
    // added or resized above them would shift what it sees.
    uint64_t reserved = 0;
    const void* data = nullptr;  // byte 8
    uint32_t size = 0;           // byte 16
    uint32_t status = 0;         // byte 20
};

TEST(CamSdkLink, LibraryNamesAndHandOverWaitsAreBounded)
{
    EXPECT_STREQ(CamSdkLibraryName(4), "libVCECLB.so");
    EXPECT_STREQ(CamSdkLibraryName(5), "libKinect10.so");
    EXPECT_STREQ(CamSdkLibraryName(6), "libporta.so");

    // No delivery: the wait ends at its time limit, or at once on stop, and withdraws the target.
    SCamHandOver h;
    QOR::CFltImg frame;
    std::atomic<bool> stop{false};
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(h.Wait(&frame, stop, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
    // The target must be withdrawn, or a late delivery would write into a frame its owner may
    // already have given up.
    EXPECT_EQ(h.target, nullptr);
    EXPECT_FALSE(h.request);
    stop = true;
    // Stop wins over the limit: without it this call would last a whole minute.
    EXPECT_FALSE(h.Wait(&frame, stop, 60000));
    stop = false;
    // A delivery from another thread ends the wait with the frame.
    std::thread sdk([&] {
        for (;;) {
            // The lock is dropped at the end of each turn, which lets Wait get in to set its
            // target and request; until both are there the loop goes round again.
            std::lock_guard<std::mutex> lock(h.mutex);
            if (h.target && h.request) {
                // Filling the frame and clearing target and request happen under one lock, so the
                // waiting thread cannot see a half-finished delivery.
                h.target->Alloc(2, 2, 7.0f);
                h.target = nullptr;
                h.request = false;
                return;
            }
        }
    });
    EXPECT_TRUE(h.Wait(&frame, stop, 10000));
    sdk.join();
    EXPECT_EQ(frame.Width(), 2);
    EXPECT_EQ(frame.Data()[3], 7.0f);
}

// Each test gets a freshly reset record with two boards, and the back-end newly bound to it.
class CImperxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = OpenLinkedFakeSdk<SFakeImperx>(4, "FakeImperxControl", &m_hFake);
        ASSERT_NE(fake, nullptr);
        fake->boards = {"board A", "board B"};
        // Initialize would keep an existing binding, so one left from an earlier test is dropped
        // first.
        CImperx::UnInitialize();
        CImperx::Initialize();
        ASSERT_TRUE(CImperx::IsBound());
    }
    void TearDown() override
    {
        // Unbinds while this fixture's handle still holds the library, so the record outlives the
        // back-end's last calls.
        CImperx::UnInitialize();
        if (m_hFake)
            dlclose(m_hFake);
    }
    SFakeImperx* fake = nullptr;

private:
    void* m_hFake = nullptr;
};

TEST_F(CImperxTest, ListsBoardsAndDeliversOnlyUsableFrames)
{
    std::vector<std::string> names;
    EXPECT_EQ(CImperx::EnumerateCameras(&names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"board A", "board B"}));
    // The enumeration is closed after the last board was read.
    EXPECT_EQ(fake->log.back(), "EnumClose");

    CImperx cam;
    fake->log.clear();
    ASSERT_TRUE(cam.Start(1));
    // The board number goes to GetDMAAccessEx, and the frame size is learned before PrepareEx.
    // StartGrabEx comes last, since frames can arrive from then on.
    EXPECT_EQ(fake->log, (std::vector<std::string>{"Init", "GetDMAAccessEx 1", "GetPredefinedTapConfig",
                                                   "LearnFrameSizeEx", "PrepareEx 12 tap", "StartGrabEx"}));
    // The SDK hands this pointer back with each frame, so the camera object has to stay at its
    // address while grabbing runs.
    ASSERT_EQ(fake->context, &cam);

    // Twelve samples for the fake's 4 x 3 frame. From 60000 up they would come out negative if
    // they were taken as signed 16-bit numbers.
    std::vector<uint16_t> pixels(12);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint16_t(60000 + i);
    SLinkFrameRecord record;
    record.data = pixels.data();
    // 12 samples of 2 bytes, the size that a 4 x 3 frame must have.
    record.size = 24;

    // No request pending: dropped.
    QOR::CFltImg frame;
    fake->callback(fake->context, &record);
    EXPECT_TRUE(frame.IsEmpty());

    // A frame with a non-zero status leaves the request pending; the next good one is delivered.
    cam.m_HandOver.SetTarget(&frame);
    // Target and request are set by hand in place of Wait, so the callback can run on this thread
    // with nobody waiting.
    cam.m_HandOver.request = true;
    record.status = 3;
    fake->callback(fake->context, &record);
    // A bad status is taken as passing: the request stays open and no error is raised, unlike a
    // wrong size further down.
    EXPECT_TRUE(cam.m_HandOver.request);
    EXPECT_FALSE(cam.m_HandOver.error);
    EXPECT_TRUE(frame.IsEmpty());
    record.status = 0;
    fake->callback(fake->context, &record);
    // A delivery uses up both the request and the target, so one request gives one frame.
    EXPECT_FALSE(cam.m_HandOver.request);
    EXPECT_EQ(cam.m_HandOver.target, nullptr);
    ASSERT_EQ(frame.Width(), 4);
    ASSERT_EQ(frame.Height(), 3);
    EXPECT_EQ(frame.Data()[0], 60000.0f);
    EXPECT_EQ(frame.Data()[11], 60011.0f);

    // A wrong byte size raises the error flag and writes nothing.
    QOR::CFltImg other;
    cam.m_HandOver.SetTarget(&other);
    cam.m_HandOver.request = true;
    // 22 bytes are 11 samples, one short of the frame.
    record.size = 22;
    fake->callback(fake->context, &record);
    EXPECT_TRUE(cam.m_HandOver.error);
    EXPECT_EQ(cam.m_HandOver.target, nullptr);
    EXPECT_TRUE(other.IsEmpty());

    fake->log.clear();
    cam.Stop();
    cam.Stop();
    // One set of calls for two Stops; the second finds nothing running.
    EXPECT_EQ(fake->log, (std::vector<std::string>{"StopGrabEx", "ReleaseDMAAccessEx", "Done"}));
}

TEST_F(CImperxTest, TheCameraThreadsWaitTakesAFrameFromTheSdkThread)
{
    CImperx cam;
    ASSERT_TRUE(cam.Start(0));
    std::vector<uint16_t> pixels(12, 513);
    std::atomic<bool> done{false};
    // The SDK's grab thread: frames without a pending request or with a bad status are dropped.
    std::thread grab([&] {
        SLinkFrameRecord record;
        record.data = pixels.data();
        record.size = 24;
        for (uint32_t i = 0; !done; ++i) {
            // One call in three is good, at i = 0, 3, 6 and so on, so the waiting thread regularly
            // has frames with a bad status to pass over.
            record.status = i % 3 == 0 ? 0 : 1;
            fake->callback(fake->context, &record);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::atomic<bool> stop{false};
    // Three waits one after another show that the hand-over is ready for use again after a
    // delivery.
    for (int pass = 0; pass < 3; ++pass) {
        QOR::CFltImg frame;
        ASSERT_TRUE(cam.m_HandOver.Wait(&frame, stop, 10000));
        ASSERT_EQ(frame.Width(), 4);
        EXPECT_EQ(frame.Data()[11], 513.0f);
    }
    // Has to come before the join, because the loop ends on nothing else. The camera is stopped
    // only after the join, when no callback can still be running.
    done = true;
    grab.join();
    cam.Stop();
}

TEST_F(CImperxTest, FailingStartStepsReportAndUndo)
{
    struct SCase {
        const char* failCall;
        std::vector<std::string> after;  // the calls that follow the failing one
    };
    // A failed Init leaves nothing to undo. From GetDMAAccessEx on the whole clean-up runs,
    // StopGrabEx included, even where grabbing had not begun.
    const SCase cases[] = {
        {"Init", {}},
        {"GetDMAAccessEx 0", {"StopGrabEx", "ReleaseDMAAccessEx", "Done"}},
        {"PrepareEx 12 tap", {"StopGrabEx", "ReleaseDMAAccessEx", "Done"}},
        {"StartGrabEx", {"StopGrabEx", "ReleaseDMAAccessEx", "Done"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failCall);
        fake->log.clear();
        fake->failCall = c.failCall;
        CImperx cam;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cam.Start(0));
        const std::string err = testing::internal::GetCapturedStderr();
        // The message names the function without its arguments: "PrepareEx 12 tap" is cut to
        // "PrepareEx". "Init" has no space, so find returns npos and substr keeps all of it.
        const std::string name = std::string(c.failCall).substr(0, std::string(c.failCall).find(' '));
        EXPECT_NE(err.find("[CImperx::Start] pVCECLB_" + name + " failed."), std::string::npos) << err;
        auto at = std::find(fake->log.begin(), fake->log.end(), c.failCall);
        ASSERT_NE(at, fake->log.end());
        // Index plus one skips the failing call itself and leaves the undo calls.
        EXPECT_EQ(LogAfter(fake->log, size_t(at - fake->log.begin()) + 1), c.after);
        fake->log.clear();
        cam.Stop();
        EXPECT_TRUE(fake->log.empty());
    }

    // Sides beyond any camera with a matching byte count are refused before allocating.
    fake->failCall.clear();
    fake->width = 100000;
    fake->height = 1;
    CImperx cam;
    // Start accepts these sides; the limit is applied when a frame arrives.
    ASSERT_TRUE(cam.Start(0));
    QOR::CFltImg frame;
    cam.m_HandOver.SetTarget(&frame);
    cam.m_HandOver.request = true;
    SLinkFrameRecord record;
    std::vector<uint16_t> pixels(100000);
    record.data = pixels.data();
    // 100000 x 1 samples of 2 bytes, so the size check alone would let this frame through.
    record.size = 200000;
    fake->callback(fake->context, &record);
    EXPECT_TRUE(cam.m_HandOver.error);
    EXPECT_TRUE(frame.IsEmpty());
}

class CKinectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = OpenLinkedFakeSdk<SFakeKinect>(5, "FakeKinectControl", &m_hFake);
        ASSERT_NE(fake, nullptr);
        CKinect::UnInitialize();
        CKinect::Initialize();
        ASSERT_TRUE(CKinect::IsBound());
    }
    void TearDown() override
    {
        CKinect::UnInitialize();
        if (m_hFake)
            dlclose(m_hFake);
    }
    // One 640 x 480 texture of the given bytes per pixel, each pixel's bytes from fill(i).
    void SetTexture(size_t bytesPerPixel, const std::vector<unsigned char>& pixel)
    {
        // The pixel passed in needs at least bytesPerPixel bytes, as the copy reads that many.
        // With 2 bytes the texture is 614400 long, with 4 it is 1228800.
        fake->texture.resize(640 * 480 * bytesPerPixel);
        for (size_t i = 0; i < 640 * 480; ++i)
            std::memcpy(&fake->texture[i * bytesPerPixel], pixel.data(), bytesPerPixel);
        // The length the fake reports when the texture is locked. It starts out right, and the
        // test lowers it to get a mismatch.
        fake->lockedSize = int32_t(fake->texture.size());
    }
    SFakeKinect* fake = nullptr;

private:
    void* m_hFake = nullptr;
};

TEST_F(CKinectTest, ListsFourStreamsPerSensorAndConvertsEachKind)
{
    fake->sensorCount = 2;
    std::vector<std::string> names;
    // Two sensors with four streams each. Position / 4 is the sensor and position % 4 the stream,
    // so position 5 is the infrared stream of the second sensor.
    EXPECT_EQ(CKinect::EnumerateCameras(&names), 8);
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[0], "Kinect 1: RGB");
    EXPECT_EQ(names[3], "Kinect 1: near-mode depth");
    EXPECT_EQ(names[5], "Kinect 2: infrared");
    // A negative result from the sensor count is a failure and lists nothing.
    fake->countResult = -5;
    EXPECT_EQ(CKinect::EnumerateCameras(&names), 0);

    struct SCase {
        int position;
        std::vector<unsigned char> pixel;
        const char* open;
        float value;      // the float of every pixel (kinds 1 to 3)
        size_t bytes;
    };
    // Infrared bytes C0 FF are 0xFFC0 low byte first, and 65472 / 64 = 1023. Depth pixels carry
    // the depth in their upper two bytes: 88 13 is 0x1388 = 5000, which is brought down to 4000 in
    // normal mode and to 3000 in near mode. At the lower end 100 is raised to 800 in normal mode
    // and 300 to 400 in near mode. 500 lies within the near limits and passes unchanged.
    const SCase cases[] = {
        {1, {0xC0, 0xFF}, "NuiImageStreamOpen 5 2 0 2", 1023.0f, 2},
        {2, {0, 0, 0x88, 0x13}, "NuiImageStreamOpen 4 2 0 2", 4000.0f, 4},          // 5000
        {2, {0, 0, 0x64, 0x00}, "NuiImageStreamOpen 4 2 0 2", 800.0f, 4},           // 100
        {3, {0, 0, 0x88, 0x13}, "NuiImageStreamOpen 4 2 131072 2", 3000.0f, 4},     // 5000
        {3, {0, 0, 0xF4, 0x01}, "NuiImageStreamOpen 4 2 131072 2", 500.0f, 4},      // 500
        {3, {0, 0, 0x2C, 0x01}, "NuiImageStreamOpen 4 2 131072 2", 400.0f, 4},      // 300
        {5, {0xC0, 0xFF}, "NuiImageStreamOpen 5 2 0 2", 1023.0f, 2},                // sensor 1, infrared
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.position);
        fake->log.clear();
        CKinect cam;
        ASSERT_TRUE(cam.Start(c.position));
        EXPECT_EQ(fake->log[0], "NuiCreateSensorByIndex " + std::to_string(c.position / 4));
        EXPECT_EQ(fake->log[2], c.open);
        SetTexture(c.bytes, c.pixel);
        QOR::SDispPicture picture;
        QOR::CFltImg frame;
        ASSERT_TRUE(cam.GetImage(&picture, &frame));
        ASSERT_EQ(frame.Width(), 640);
        ASSERT_EQ(frame.Height(), 480);
        EXPECT_EQ(frame.Data()[0], c.value);
        // First and last pixel together show that the conversion ran over the whole texture.
        EXPECT_EQ(frame.Data()[640 * 480 - 1], c.value);
        EXPECT_EQ(fake->log.back(), "NuiImageStreamReleaseFrame");
        // Streams 2 and 3 are the depth streams and read through a separate depth texture, asked
        // for with 1 in near mode and 0 otherwise.
        if (c.position % 4 >= 2) {
            EXPECT_NE(std::find(fake->log.begin(), fake->log.end(),
                                c.position % 4 == 3 ? "DepthTexture 1" : "DepthTexture 0"),
                      fake->log.end());
        }

        // A locked size other than the stream's is dropped: unlocked, released, false.
        fake->lockedSize -= 2;
        fake->log.clear();
        EXPECT_FALSE(cam.GetImage(&picture, &frame));
        EXPECT_EQ(fake->log.back(), "NuiImageStreamReleaseFrame");
        EXPECT_NE(std::find(fake->log.begin(), fake->log.end(), "UnlockRect"), fake->log.end());
        fake->log.clear();
        cam.Stop();
        // One shutdown ends the sensor with its stream, whichever stream was open.
        EXPECT_EQ(fake->log, (std::vector<std::string>{"NuiShutdown"}));
    }

    // Colour: B, G, R, x becomes R, G, B in the picture and the frame.
    CKinect colour;
    ASSERT_TRUE(colour.Start(0));
    SetTexture(4, {10, 20, 30, 99});
    QOR::SDispPicture picture;
    QOR::CFltImg frame;
    ASSERT_TRUE(colour.GetImage(&picture, &frame));
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.rgb[0], 30);
    EXPECT_EQ(picture.rgb[1], 20);
    EXPECT_EQ(picture.rgb[2], 10);
    EXPECT_EQ(frame.Width(), 640);
    // The call that fetches the next frame, with its wait of 2000 ms, now fails, so there is no
    // texture to convert.
    fake->failCall = "NuiImageStreamGetNextFrame 2000";
    EXPECT_FALSE(colour.GetImage(&picture, &frame));
}

TEST_F(CKinectTest, FailingStartsReportAndKeepOrDropTheSensor)
{
    struct SCase {
        const char* failCall;
        int32_t status;
        const char* message;
        bool shutdownAtStop;  // the sensor is kept until Stop
    };
    // The first two rows share a message but differ at Stop. In the first no sensor was made; in
    // the second one was made but reported status 2, and it is held until Stop shuts it down. A
    // stream that cannot be opened drops the sensor within Start.
    const SCase cases[] = {
        {"NuiCreateSensorByIndex 0", 0, "[CKinect::Start] pNuiCreateSensorByIndex failed.", false},
        {"", 2, "[CKinect::Start] pNuiCreateSensorByIndex failed.", true},
        {"NuiInitialize 34", 0, "[CKinect::Start] NuiInitialize failed.", true},
        {"NuiImageStreamOpen 1 2 0 2", 0, "[CKinect::Start] NuiImageStreamOpen failed.", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message);
        fake->failCall = c.failCall;
        fake->status = c.status;
        CKinect cam;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cam.Start(0));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
        QOR::SDispPicture picture;
        QOR::CFltImg frame;
        EXPECT_FALSE(cam.GetImage(&picture, &frame));
        // Emptied after Start so that only what Stop calls is counted.
        fake->log.clear();
        cam.Stop();
        EXPECT_EQ(fake->log.size(), c.shutdownAtStop ? 1u : 0u);
    }
    // A sensor index beyond the sensors fails as the runtime refuses it.
    fake->failCall.clear();
    fake->status = 0;
    CKinect cam;
    testing::internal::CaptureStderr();
    // Position 4 is stream 0 of sensor index 1, one more than the fake has by default.
    EXPECT_FALSE(cam.Start(4));
    // Takes the message off the capture so that it does not appear in the test output.
    testing::internal::GetCapturedStderr();
}

class CSonixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = OpenLinkedFakeSdk<SFakeSonix>(6, "FakeSonixControl", &m_hFake);
        ASSERT_NE(fake, nullptr);
        CSonix::UnInitialize();
        CSonix::Initialize();
        ASSERT_TRUE(CSonix::IsBound());
    }
    void TearDown() override
    {
        CSonix::UnInitialize();
        if (m_hFake)
            dlclose(m_hFake);
    }
    SFakeSonix* fake = nullptr;

private:
    void* m_hFake = nullptr;
};

TEST_F(CSonixTest, StartsTheProbeSystemOnceAndListsProbes)
{
    // Three connectors are filled, but the one with id 31 gives no list entry. Position 1 is
    // therefore probe 12 on connector 2.
    fake->probeIds[0] = 7;
    fake->probeIds[1] = 31;
    fake->probeIds[2] = 12;
    fake->initResult = false;
    std::vector<std::string> names;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CSonix::EnumerateCameras(&names), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CSonix::EnumerateCameras] pportaInit failed."),
              std::string::npos);
    CSonix early;
    // No list was built, so there is no position 0 to start.
    EXPECT_FALSE(early.Start(0));

    fake->initResult = true;
    EXPECT_EQ(CSonix::EnumerateCameras(&names), 2);
    EXPECT_EQ(CSonix::EnumerateCameras(&names), 2);
    ASSERT_EQ(fake->log.size(), 2u);  // tried again after the failure, then never
    EXPECT_EQ(fake->log[1], std::string("portaInit 67108864 ") + kSonixSdkFolder + "porta/fw/ " + kSonixSdkFolder +
                                "settings/LUTS/ 64");
    // Both successful listings append their two names, and the failed one before them added none.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].size(), 63u);  // cut by the SDK to the 64-byte buffer
    EXPECT_EQ(names[0].substr(0, 7), "probe7x");
    EXPECT_EQ(names[1].substr(0, 8), "probe12x");

    fake->log.clear();
    CSonix cam;
    EXPECT_FALSE(cam.Start(2));
    // A position past the list is refused before the SDK is called at all.
    EXPECT_TRUE(fake->log.empty());
    ASSERT_TRUE(cam.Start(1));
    // Probe id and connector number both come from the list entry, not from the position 1 passed
    // in.
    EXPECT_EQ(fake->log, (std::vector<std::string>{"portaSelectProbe 12", "portaActivateProbeConnector 2",
                                                   "portaInitMode 0", "portaSetDisplayDimensions 500 480",
                                                   "portaRunImage"}));
    ASSERT_EQ(fake->context, &cam);

    // 255 RF samples give frames 127 wide.
    fake->rfSamples = 255;
    // A frame is half the sample count wide, rounded down: 255 / 2 = 127. With 3 lines that makes
    // 381 values.
    fake->rfLines = 3;
    std::vector<short> rf(127 * 3);
    for (size_t i = 0; i < rf.size(); ++i)
        rf[i] = short(-200 + int(i));
    QOR::CFltImg frame;
    // The callback's result tells whether the frame was taken.
    EXPECT_FALSE(fake->callback(fake->context, rf.data()));  // no request
    cam.m_HandOver.SetTarget(&frame);
    cam.m_HandOver.request = true;
    // Missing data is turned away without using up the request, so the next call can still
    // deliver.
    EXPECT_FALSE(fake->callback(fake->context, nullptr));
    EXPECT_TRUE(fake->callback(fake->context, rf.data()));
    EXPECT_FALSE(cam.m_HandOver.request);
    ASSERT_EQ(frame.Width(), 127);
    ASSERT_EQ(frame.Height(), 3);
    EXPECT_EQ(frame.Data()[0], -200.0f);
    // -200 + 380 = 180: the values run through zero, which shows that the samples are kept as
    // signed numbers.
    EXPECT_EQ(frame.Data()[127 * 3 - 1], float(-200 + 127 * 3 - 1));

    // No RF lines, or a frame too large to be one: the error flag and nothing delivered.
    for (const auto& [samples, lines] : {std::pair{255, 0}, std::pair{1 << 20, 1 << 20}}) {
        fake->rfSamples = samples;
        fake->rfLines = lines;
        QOR::CFltImg other;
        // Lowered by hand in each round, or the flag from the round before would satisfy the
        // check.
        cam.m_HandOver.error = false;
        cam.m_HandOver.SetTarget(&other);
        cam.m_HandOver.request = true;
        testing::internal::CaptureStderr();
        // rf still holds just 381 values, so both sizes have to be refused before anything is
        // copied.
        EXPECT_FALSE(fake->callback(fake->context, rf.data()));
        const std::string err = testing::internal::GetCapturedStderr();
        if (lines == 0) {
            EXPECT_NE(err.find("[CSonix::GetRFData] portaGetParam failed."), std::string::npos);
        }
        EXPECT_TRUE(cam.m_HandOver.error);
        EXPECT_TRUE(other.IsEmpty());
    }

    fake->log.clear();
    cam.Stop();
    cam.Stop();
    // Stop ends the imaging once and leaves the probe system running; that is shut down by
    // UnInitialize.
    EXPECT_EQ(fake->log, (std::vector<std::string>{"portaStopImage"}));
    CSonix::UnInitialize();
    EXPECT_EQ(fake->log.back(), "portaShutdown");
}

TEST_F(CSonixTest, FailingStartStepsReport)
{
    // The only probe sits on connector 1, so list position 0 must select id 4 and activate
    // connector 1.
    fake->probeIds[1] = 4;
    std::vector<std::string> names;
    // Has to come before the starts: it starts the probe system and builds the list from which
    // they take their probe.
    ASSERT_EQ(CSonix::EnumerateCameras(&names), 1);
    // Start's five calls in the order they are made.
    const std::pair<const char*, const char*> cases[] = {
        {"portaSelectProbe 4", "pportaSelectProbe failed."},
        {"portaActivateProbeConnector 1", "pportaActivateProbeConnector failed."},
        {"portaInitMode 0", "pportaInitMode failed."},
        {"portaSetDisplayDimensions 500 480", "pportaSetDisplayDimensions failed."},
        {"portaRunImage", "pportaRunImage failed."},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(call);
        fake->failCall = call;
        fake->log.clear();
        CSonix cam;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cam.Start(0));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("[CSonix::Start] ") + message),
                  std::string::npos);
        // The failing call is the last one logged, so no later step was tried and nothing was
        // undone.
        EXPECT_EQ(fake->log.back(), call);
        fake->log.clear();
        cam.Stop();
        EXPECT_TRUE(fake->log.empty());  // imaging never ran
    }
}

}  // namespace

namespace {

// Run by its own test entry against the fakes that lack one entry point each; skipped against
// the complete ones.
TEST(CamSdkPartial, AnyMissingEntryPointLeavesTheSdkUnused)
{
    // One row of function pointers for each back-end, so all three go through the same steps.
    struct SCase {
        int kind;
        void (*initialize)();
        int (*enumerate)(std::vector<std::string>*);
        bool (*bound)();
        void (*uninitialize)();
        const char* message;
    };
    const SCase cases[] = {
        {4, CImperx::Initialize, CImperx::EnumerateCameras, CImperx::IsBound, CImperx::UnInitialize,
         "[CImperx::Initialize] GetProcAddress failed."},
        {5, CKinect::Initialize, CKinect::EnumerateCameras, CKinect::IsBound, CKinect::UnInitialize,
         "[CKinect::Initialize] GetProcAddress failed."},
        {6, CSonix::Initialize, CSonix::EnumerateCameras, CSonix::IsBound, CSonix::UnInitialize,
         "[CSonix::Initialize] GetProcAddress failed."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message);
        void* fake = dlopen(CamSdkLibraryName(c.kind), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(fake, nullptr);
        // The incomplete fakes export this marker symbol; its address is not used, only whether it
        // exists.
        const bool partial = dlsym(fake, "FakeSdkPartial") != nullptr;
        dlclose(fake);
        // The skip leaves the whole test at the first complete fake, so the back-ends after it are
        // not tried either.
        if (!partial)
            GTEST_SKIP() << "run by the entry that finds the incomplete fakes";
        // Starts unbound, so that the first Initialize really loads the library.
        c.uninitialize();
        // At every enumeration the message again, and no devices.
        for (int pass = 0; pass < 2; ++pass) {
            testing::internal::CaptureStderr();
            c.initialize();
            EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
            EXPECT_FALSE(c.bound());
            std::vector<std::string> names;
            EXPECT_EQ(c.enumerate(&names), 0);
            EXPECT_TRUE(names.empty());
        }
        c.uninitialize();
    }
}

}  // namespace
