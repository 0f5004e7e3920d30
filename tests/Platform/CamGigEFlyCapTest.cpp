/*
 * Checks CAVTGigE and CFlyCap against fake SDK libraries that carry the file names the two classes
 * load. A test opens the same library itself and fetches its control record, which holds the
 * cameras, frames and failures to play and a log of the calls received. The loader keeps one copy
 * of a loaded library, so the class under test and the test work on the same record. The fixtures
 * reset the record, then bind the class, and unbind it before they close their own handle.
 */
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/AVTGigE.h"
#include "camera/FlyCap.h"
#include "camera/SdkLibrary.h"
#include "fakes/FakeAvt.h"
#include "fakes/FakeFlyCap.h"

namespace {

// Opens a fake SDK by bare name (or by path) and returns its control record.
template <class T>
T* OpenFakeSdk(const std::string& file, const char* control, void** handle)
{
    *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!*handle)
        return nullptr;
    // If the entry point is absent the caller gets null while *handle stays open, so the handle
    // has to be closed in either case.
    auto fn = reinterpret_cast<T* (*)()>(dlsym(*handle, control));
    return fn ? fn() : nullptr;
}

// Compares whole log lines, arguments included: a wait logged with another time than 10 would not
// match "PvCaptureWaitForFrameDone 10".
bool LogHas(const std::vector<std::string>& log, const std::string& call)
{
    return std::find(log.begin(), log.end(), call) != log.end();
}

// A library lacking one entry point is refused with the message at every Initialize and lists
// nothing; a GigE SDK whose PvInitialize fails is freed again.
TEST(CamGigEFlyCapBinding, IncompleteOrFailingSdksListNothing)
{
    struct SCase {
        const char* file;
        const char* message;
    };
    const std::string partial = std::string(WEXLO_FAKE_PARTIAL_DIR) + "/";
    const SCase cases[] = {{"libPvAPI.so", "[CAVTGigE::Initialize] GetProcAddress failed.\n"},
                           {"libflycapture-c.so", "[CFlyCap::Initialize] GetProcAddress failed.\n"}};
    // The cases open the libraries by these names, so they must be the ones the classes load as
    // kinds 1 and 2; otherwise the partial build would not be picked up.
    EXPECT_STREQ(CamSdkLibraryName(1), cases[0].file);
    EXPECT_STREQ(CamSdkLibraryName(2), cases[1].file);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Loaded by path first, the partial build is what the load by bare name finds.
        void* handle = dlopen((partial + c.file).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr);
        // The second pass shows that a failed binding is not remembered as final: the library is
        // looked up and reported again.
        for (int pass = 0; pass < 2; ++pass) {
            testing::internal::CaptureStderr();
            std::vector<std::string> names;
            int listed = 0;
            // Compares pointers, not text. That works because c refers to an element of cases, so
            // the first case holds the very same pointer.
            if (c.file == cases[0].file) {
                CAVTGigE::Initialize();
                EXPECT_FALSE(CAVTGigE::IsBound());
                listed = CAVTGigE::EnumerateCameras(&names);
            } else {
                CFlyCap::Initialize();
                EXPECT_FALSE(CFlyCap::IsBound());
                listed = CFlyCap::EnumerateCameras(&names);
            }
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
            EXPECT_EQ(listed, 0);
            EXPECT_TRUE(names.empty());
        }
        // The GigE SDK, started by PvInitialize, is shut down again each time.
        if (auto control = reinterpret_cast<SFakeAvt* (*)()>(dlsym(handle, "FakeAvtControl"))) {
            // One start in each of the two passes, and as many shutdowns. The other library has no
            // FakeAvtControl and skips this block.
            EXPECT_EQ(control()->initializeCalls, 2);
            EXPECT_EQ(control()->unInitializeCalls, 2);
        }
        dlclose(handle);
        // Unloaded with its last handle, as a maker's library is: the load by bare name below
        // must find the full fake, not this one left in the process.
        void* left = dlopen((partial + c.file).c_str(), RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD gives a handle only if the library is still in the process, so null shows
        // that no handle was kept. A handle that does come back counts as one more reference and
        // is closed.
        EXPECT_EQ(left, nullptr);
        if (left)
            dlclose(left);
    }

    void* handle = nullptr;
    SFakeAvt* fake = OpenFakeSdk<SFakeAvt>("libPvAPI.so", "FakeAvtControl", &handle);
    ASSERT_NE(fake, nullptr);
    *fake = SFakeAvt();
    // A result other than 0 from PvInitialize counts as failure.
    fake->initializeResult = 5;
    fake->cameras = {{11, "cam"}};
    testing::internal::CaptureStderr();
    CAVTGigE::Initialize();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CAVTGigE::Initialize] pPvInitialize failed.\n");
    EXPECT_FALSE(CAVTGigE::IsBound());
    // PvInitialize did not succeed, so there is nothing to shut down. In the partial library above
    // it had succeeded and had to be undone.
    EXPECT_EQ(fake->unInitializeCalls, 0);
    // Looked for again at the next Initialize; bound once, PvUnInitialize at the end.
    fake->initializeResult = 0;
    CAVTGigE::Initialize();
    CAVTGigE::Initialize();
    EXPECT_TRUE(CAVTGigE::IsBound());
    // The failed call and the first good one make 2; the Initialize after that finds the SDK bound
    // and does not call it again.
    EXPECT_EQ(fake->initializeCalls, 2);
    CAVTGigE::UnInitialize();
    EXPECT_EQ(fake->unInitializeCalls, 1);
    dlclose(handle);
}

// Each test begins with the SDK bound and its two cameras listed. Start takes a position in that
// list and not an id: position 1 opens id 22.
class CAvtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = OpenFakeSdk<SFakeAvt>("libPvAPI.so", "FakeAvtControl", &m_hFake);
        ASSERT_NE(fake, nullptr);
        *fake = SFakeAvt();
        // The second name fills all 32 bytes, with no terminator.
        fake->cameras = {{11, "GC650"}, {22, std::string(32, 'N')}};
        SetCamera("Mono8", 4, 3, 12);
        // Drops a binding that an earlier test may have left. Initialize does nothing while bound,
        // so without this it would not look the SDK up again.
        CAVTGigE::UnInitialize();
        CAVTGigE::Initialize();
        ASSERT_TRUE(CAVTGigE::IsBound());
        // The entry already present has to survive: the names are appended, and the result counts
        // the new ones alone.
        std::vector<std::string> names = {"before"};
        ASSERT_EQ(CAVTGigE::EnumerateCameras(&names), 2);
        ASSERT_EQ(names, (std::vector<std::string>{"before", "GC650", std::string(32, 'N')}));
    }
    void TearDown() override
    {
        // The order matters: the shutdown still calls into the library, and this handle keeps the
        // library and its record loaded meanwhile.
        CAVTGigE::UnInitialize();
        // TearDown also runs after a failed SetUp, when the library may not have been opened.
        if (m_hFake)
            dlclose(m_hFake);
    }
    // The byte count is given apart from the sides so that a test can make them disagree, as with
    // Mono16 at 4 x 3, which needs 24 bytes and not 12.
    void SetCamera(const char* format, uint32_t w, uint32_t h, uint32_t bytes)
    {
        fake->pixelFormat = format;
        fake->uint32s = {{"TotalBytesPerFrame", bytes}, {"Width", w}, {"Height", h}, {"ExposureValue", 5000}};
        fake->frame.assign(bytes, 0);
    }

    SFakeAvt* fake = nullptr;

private:
    void* m_hFake = nullptr;
};

TEST_F(CAvtTest, StartsGrabsAndStopsInTheSdksOrder)
{
    // Pixel i holds 10 * i, so the last of the 12 pixels must read 110 in the frame.
    for (size_t i = 0; i < fake->frame.size(); ++i)
        fake->frame[i] = uint8_t(10 * i);
    CAVTGigE cam;
    ASSERT_TRUE(cam.Start(1));
    // Format and sizes are read before capture starts, so a camera refused for them needs nothing
    // but closing. AcquisitionStart comes last, when the trigger and acquisition modes are set.
    EXPECT_EQ(fake->log, (std::vector<std::string>{
                             "PvCameraOpen 22 4", "PvAttrEnumGet PixelFormat", "PvAttrUint32Get TotalBytesPerFrame",
                             "PvAttrUint32Get Width", "PvAttrUint32Get Height", "PvCaptureAdjustPacketSize 8228",
                             "PvCaptureStart", "PvAttrEnumSet FrameStartTriggerMode Freerun",
                             "PvAttrEnumSet AcquisitionMode Continuous", "PvCommandRun AcquisitionStart"}));

    // A Mono8 camera's first frame puts the frame into fixed limits 0 .. 255; later frames
    // leave the display settings alone.
    QOR::SDispPicture picture;
    QOR::CFltImg frame;
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    ASSERT_EQ(frame.Width(), 4);
    EXPECT_EQ(frame.Data()[11], 110.0f);
    float low = -1, high = -1;
    EXPECT_EQ(frame.GetDisplayMode(), QOR::CFltImg::FixedLimits);
    ASSERT_TRUE(frame.GetDisplayLimit(&low, &high));
    EXPECT_EQ(high, 255.0f);
    frame.SetDisplayMode(QOR::CFltImg::Linear);
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    EXPECT_EQ(frame.GetDisplayMode(), QOR::CFltImg::Linear);

    // A frame that never completes or completes with an error gives no frame, and the buffer
    // is taken back; a wait is given up when the thread is stopping.
    fake->waitResult = 17;
    fake->log.clear();
    EXPECT_FALSE(cam.GetImage(&picture, &frame));
    // The wait is cut into 100 short ones, which bounds the total and lets the stop flag be seen
    // between them.
    EXPECT_EQ(std::count(fake->log.begin(), fake->log.end(), "PvCaptureWaitForFrameDone 10"), 100);
    EXPECT_EQ(fake->log.back(), "PvCaptureQueueClear");
    // Set before the call, so not even the first wait may be made.
    std::atomic<bool> stop{true};
    fake->log.clear();
    EXPECT_FALSE(cam.GetImage(&picture, &frame, &stop));
    EXPECT_FALSE(LogHas(fake->log, "PvCaptureWaitForFrameDone 10"));
    fake->waitResult = 0;
    // Here the wait succeeds and the frame itself carries the error.
    fake->frameStatus = 2;
    EXPECT_FALSE(cam.GetImage(&picture, &frame));
    fake->frameStatus = 0;

    // Exposure: outside the range the nearest limit is written and returned.
    EXPECT_EQ(cam.GetExpoTime(), 5000);
    EXPECT_EQ(cam.GetFrameRate(), 30.0f);
    // 0 is not raised to the lower limit of 10, as 3 is further down; it gives 0.
    EXPECT_EQ(cam.SetExpoTime(0), 0);
    EXPECT_EQ(cam.SetExpoTime(2000), 2000);
    EXPECT_EQ(cam.SetExpoTime(500000), 100000);
    EXPECT_EQ(fake->log.back(), "PvAttrUint32Set ExposureValue 100000");
    EXPECT_TRUE(LogHas(fake->log, "PvAttrEnumSet ExposureMode Manual"));
    EXPECT_EQ(cam.SetExpoTime(3), 10);
    EXPECT_EQ(cam.GetExpoTime(), 10);
    struct SFail {
        const char* call;
        const char* message;
    };
    // The three SDK calls behind SetExpoTime in the order they are made, each failing in turn.
    const SFail fails[] = {
        {"PvAttrEnumSet ExposureMode Manual", "[CAVTGigE::SetExpoTime] pPvAttrEnumSet failed.\n"},
        {"PvAttrRangeUint32 ExposureValue", "[CAVTGigE::SetExpoTime] pPvAttrRangeUint32 failed.\n"},
        {"PvAttrUint32Set ExposureValue 300", "[CAVTGigE::SetExpoTime] pPvAttrUint32Set failed.\n"},
    };
    for (const SFail& f : fails) {
        fake->failCall = f.call;
        testing::internal::CaptureStderr();
        // 300 lies within the range of 10 to 100000, so the 0 can only mean failure.
        EXPECT_EQ(cam.SetExpoTime(300), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.message);
    }
    fake->failCall = "PvAttrFloat32Get FrameRate";
    testing::internal::CaptureStderr();
    // A frame rate that cannot be read is given as 0, not as the 30 read earlier.
    EXPECT_EQ(cam.GetFrameRate(), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CAVTGigE::GetFrameRate] pPvAttrFloat32Get failed.\n");
    fake->failCall.clear();

    fake->log.clear();
    cam.Stop();
    // Undoes Start backwards: acquisition, queued buffers, capture, camera.
    EXPECT_EQ(fake->log, (std::vector<std::string>{"PvCommandRun AcquisitionStop", "PvCaptureQueueClear",
                                                   "PvCaptureEnd", "PvCameraClose"}));
    cam.Stop();
    // Still the four calls of the first Stop; the second one reaches no SDK function.
    EXPECT_EQ(fake->log.size(), 4u);
    EXPECT_FALSE(cam.GetImage(&picture, &frame));
    EXPECT_EQ(cam.GetExpoTime(), 0);
    EXPECT_EQ(cam.SetExpoTime(100), 0);
}

TEST_F(CAvtTest, SixteenBitAndColourFramesAndRefusedCameras)
{
    CAVTGigE cam;
    // With two cameras listed, positions 0 and 1 are valid; one past the end and a negative one
    // are refused.
    EXPECT_FALSE(cam.Start(2));
    EXPECT_FALSE(cam.Start(-1));

    SetCamera("Mono16", 2, 2, 8);
    // Samples are read low byte first: 01 02 becomes 0x0201 = 513, and the last pair, 10 00,
    // becomes 16. The 8 bytes are 2 x 2 pixels of 2 bytes.
    fake->frame = {0x01, 0x02, 0xFF, 0xFF, 0, 0, 0x10, 0};
    ASSERT_TRUE(cam.Start(0));
    QOR::SDispPicture picture;
    QOR::CFltImg frame;
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    EXPECT_EQ(frame.Data()[0], float(0x0201));
    EXPECT_EQ(frame.Data()[1], 65535.0f);
    EXPECT_EQ(frame.Data()[3], 16.0f);
    // The fixed limits of 0 to 255 belong to Mono8; a 16-bit frame does not get them.
    EXPECT_NE(frame.GetDisplayMode(), QOR::CFltImg::FixedLimits);

    SetCamera("Rgb24", 2, 1, 6);
    fake->frame = {1, 2, 3, 4, 5, 6};
    // Started again without a Stop in between: the running camera takes on the new format.
    ASSERT_TRUE(cam.Start(0));
    QOR::CFltImg colour;
    ASSERT_TRUE(cam.GetImage(&picture, &colour));
    EXPECT_EQ(picture.width, 2);
    // The bytes arrive already in R, G, B order and are passed on unchanged.
    EXPECT_EQ(picture.rgb, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(colour.Width(), 2);

    // Refusals: each writes its message and leaves the camera closed.
    struct SCase {
        const char* format;
        uint32_t w, h, bytes;
        // Empty where the camera's own format or sizes are the reason for the refusal.
        const char* failCall;
        const char* message;
        std::vector<std::string> undo;  // the calls after the last Start step
    };
    // The sizes of the Mono12 row agree, 4 x 3 x 2 = 24, so only its format can be at fault. In
    // the 0x10000 x 0x10000 row the product is 2 to the power 32, which wraps to 0 in 32 bits and
    // would then equal the byte count 0; the check has to calculate in a wider type to refuse it.
    const std::vector<SCase> cases = {
        {"Mono12", 4, 3, 24, "",
         "[CAVTGigE::Start] Unsupported image format: Mono12.\nSupported formats are: Mono8, Mono16 and Rgb24.\n",
         {"PvCameraClose"}},
        {"Bayer8WithALongFormatName", 4, 3, 12, "",
         "[CAVTGigE::Start] Unsupported image format: Bayer8WithALongFormatName.\nSupported formats are: Mono8, "
         "Mono16 and Rgb24.\n",
         {"PvCameraClose"}},
        {"Mono16", 4, 3, 12, "", "[CAVTGigE::Start] Image and frame size error.\n", {"PvCameraClose"}},
        {"Mono8", 0x10000, 0x10000, 0, "", "[CAVTGigE::Start] Image and frame size error.\n", {"PvCameraClose"}},
        {"Mono8", 4, 3, 12, "PvCameraOpen 11 4", "[CAVTGigE::Start] pPvCameraOpen failed.\n", {}},
        {"Mono8", 4, 3, 12, "PvCaptureAdjustPacketSize 8228",
         "[CAVTGigE::Start] pPvCaptureAdjustPacketSize failed.\n", {"PvCameraClose"}},
        {"Mono8", 4, 3, 12, "PvCaptureStart", "[CAVTGigE::Start] pPvCaptureStart failed.\n", {"PvCameraClose"}},
        {"Mono8", 4, 3, 12, "PvAttrEnumSet AcquisitionMode Continuous",
         "[CAVTGigE::Start] Failed to set camera attributes.\n",
         {"PvCaptureQueueClear", "PvCaptureEnd", "PvCameraClose"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.format + std::string(" ") + c.failCall);
        SetCamera(c.format, c.w, c.h, c.bytes);
        fake->failCall = c.failCall;
        CAVTGigE refused;
        fake->log.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(refused.Start(0));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // Takes as many calls from the end of the log as undo lists. The min keeps the start
        // inside a log shorter than that, which then fails the comparison below.
        const std::vector<std::string> tail(fake->log.end() - long(std::min(fake->log.size(), c.undo.size())),
                                            fake->log.end());
        EXPECT_EQ(tail, c.undo);
        fake->log.clear();
        refused.Stop();
        // The failed Start has already undone its steps, so Stop may not close or end anything a
        // second time.
        EXPECT_TRUE(fake->log.empty());
        EXPECT_FALSE(refused.GetImage(&picture, &frame));
    }
}

class CFlyCapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = OpenFakeSdk<SFakeFlyCap>("libflycapture-c.so", "FakeFlyCapControl", &m_hFake);
        ASSERT_NE(fake, nullptr);
        *fake = SFakeFlyCap();
        // The second camera cannot be read, which makes list positions and SDK indices differ from
        // there on.
        fake->cameras = {{"Flea3", "1280x1024", false}, {"Broken", "", false, true}, {"Chameleon", "640x480", true}};
        CFlyCap::UnInitialize();
        CFlyCap::Initialize();
        ASSERT_TRUE(CFlyCap::IsBound());
    }
    void TearDown() override
    {
        CFlyCap::UnInitialize();
        if (m_hFake)
            dlclose(m_hFake);
    }
    // Tests call this before they start a camera by position. An ASSERT that fails in here ends
    // this helper alone, and the calling test goes on.
    void List()
    {
        std::vector<std::string> names;
        testing::internal::CaptureStderr();
        ASSERT_EQ(CFlyCap::EnumerateCameras(&names), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[CFlyCap::EnumerateCameras] Failed in pfc2GetCameraInfo() i = 1\n");
        EXPECT_EQ(names, (std::vector<std::string>{"Flea3 1280x1024 gray", "Chameleon 640x480 color"}));
        // The context made for the listing is destroyed again, although one camera failed.
        EXPECT_EQ(fake->contexts, 0);
    }

    SFakeFlyCap* fake = nullptr;

private:
    void* m_hFake = nullptr;
};

TEST_F(CFlyCapTest, ListsReadableCamerasAndStartsTheOnePicked)
{
    List();
    // List position 1 is the camera at SDK index 2, past the unreadable one.
    CFlyCap cam;
    fake->log.clear();
    ASSERT_TRUE(cam.Start(1));
    // The fake's id is 100 plus the SDK index, so 102 shows that index 2 was used and not list
    // position 1. Of the two images one takes the raw frame and the other the converted one.
    EXPECT_EQ(fake->log, (std::vector<std::string>{"fc2CreateContext", "fc2GetCameraFromIndex 2", "fc2Connect 102",
                                                   "fc2StartCapture", "fc2CreateImage", "fc2CreateImage"}));
    EXPECT_FALSE(CFlyCap().Start(2));

    // Exposure: at 30 fps 50000 us is one frame period, 33 ms, returned as 33333 us; below
    // 1000 us the shutter becomes 0 ms.
    EXPECT_EQ(cam.SetExpoTime(50000), 33333);
    // The shutter is written in whole milliseconds, so the 33333 us returned by the setter reads
    // back as 33000.
    EXPECT_EQ(fake->shutterMs, 33.0f);
    EXPECT_EQ(fake->shutterAuto, 0);
    EXPECT_EQ(cam.GetExpoTime(), 33000);
    EXPECT_EQ(cam.SetExpoTime(999), 999);
    // 999 / 1000 is 0 in whole milliseconds, yet the caller gets back the 999 asked for.
    EXPECT_EQ(fake->shutterMs, 0.0f);
    EXPECT_EQ(cam.SetExpoTime(-5), 0);
    EXPECT_EQ(cam.GetFrameRate(), 30.0f);
    fake->failCall = "fc2SetProperty 12";
    testing::internal::CaptureStderr();
    EXPECT_EQ(cam.SetExpoTime(2000), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CFlyCap::SetExpoTime] pfc2SetProperty failed.\n");
    fake->failCall = "fc2GetProperty 12";
    testing::internal::CaptureStderr();
    EXPECT_EQ(cam.GetExpoTime(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CFlyCap::GetExpoTime] pfc2GetProperty failed.\n");
    fake->failCall.clear();

    // Mono8 with a row stride wider than the row; a short buffer gives no frame.
    fake->rows = 2;
    fake->cols = 3;
    fake->stride = 4;
    fake->frame = {1, 2, 3, 99, 4, 5, 6, 99};
    QOR::SDispPicture picture;
    QOR::CFltImg frame;
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    ASSERT_EQ(frame.Width(), 3);
    // Pixel 3 opens the second row, which starts at byte 4 because of the stride. Counting without
    // the stride would give the padding value 99.
    EXPECT_EQ(frame.Data()[3], 4.0f);
    EXPECT_EQ(frame.Data()[5], 6.0f);
    // Six bytes are enough for the six pixels, but not for two rows of stride 4.
    fake->frame.resize(6);
    EXPECT_FALSE(cam.GetImage(&picture, &frame));
    // Mono16.
    fake->format = 0x04000000u;
    fake->rows = 1;
    fake->cols = 2;
    fake->stride = 4;
    // Low byte first: 34 12 is 0x1234 = 4660.
    fake->frame = {0x34, 0x12, 0xFF, 0xFF};
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    EXPECT_EQ(frame.Data()[0], float(0x1234));
    EXPECT_EQ(frame.Data()[1], 65535.0f);
    // Any other format is converted to RGB into the picture.
    fake->format = 0x40000000u;
    fake->stride = 8;
    fake->frame = {1, 2, 3, 0, 4, 5, 6, 0};
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    EXPECT_EQ(picture.rgb, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
    // 2 pixels of 3 bytes: the size of the buffer handed over for the converted image.
    EXPECT_TRUE(LogHas(fake->log, "fc2SetImageData 6"));
    EXPECT_TRUE(LogHas(fake->log, "fc2ConvertImageTo 134217728"));
    fake->failCall = "fc2RetrieveBuffer";
    EXPECT_FALSE(cam.GetImage(&picture, &frame));
    fake->failCall.clear();

    fake->log.clear();
    cam.Stop();
    // Start's steps backwards, with both images gone before the capture ends and the context last.
    EXPECT_EQ(fake->log, (std::vector<std::string>{"fc2DestroyImage", "fc2DestroyImage", "fc2StopCapture",
                                                   "fc2Disconnect", "fc2DestroyContext"}));
    EXPECT_EQ(fake->contexts, 0);
    EXPECT_EQ(fake->images, 0);
    cam.Stop();
    EXPECT_EQ(fake->log.size(), 5u);
    EXPECT_EQ(cam.GetExpoTime(), 0);
    EXPECT_EQ(cam.SetExpoTime(1000), 0);
}

TEST_F(CFlyCapTest, FailingStepsUndoInReverseOrder)
{
    List();
    struct SCase {
        const char* failCall;
        // The number of matching calls let through before one fails. fc2CreateImage is called
        // twice in Start, so 0 fails the first and 1 the second.
        int failSkip;
        const char* message;
        std::vector<std::string> undo;
    };
    // Each undo list covers just the steps that had succeeded: a failed fc2Connect is not followed
    // by fc2Disconnect, but the context made before it is destroyed.
    const std::vector<SCase> cases = {
        {"fc2CreateContext", 0, "[CFlyCap::Start] pfc2CreateContext failed.\n", {}},
        {"fc2GetCameraFromIndex 0", 0, "[CFlyCap::Start] pfc2GetCameraFromIndex failed.\n", {"fc2DestroyContext"}},
        {"fc2Connect 100", 0, "[CFlyCap::Start] pfc2Connect failed.\n", {"fc2DestroyContext"}},
        {"fc2StartCapture", 0, "[CFlyCap::Start] pfc2StartCapture failed.\n", {"fc2Disconnect", "fc2DestroyContext"}},
        {"fc2CreateImage", 0, "[CFlyCap::Start] pfc2CreateImage(&m_rawI) failed.\n",
         {"fc2StopCapture", "fc2Disconnect", "fc2DestroyContext"}},
        {"fc2CreateImage", 1, "[CFlyCap::Start] pfc2CreateImage(&m_conI) failed.\n",
         {"fc2DestroyImage", "fc2StopCapture", "fc2Disconnect", "fc2DestroyContext"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failCall);
        fake->failCall = c.failCall;
        fake->failSkip = c.failSkip;
        fake->log.clear();
        CFlyCap cam;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cam.Start(0));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // Searched from the back because the failing call can also appear earlier as a success, as
        // the first fc2CreateImage does with failSkip 1. The base() of a reverse iterator points
        // one past the match, so the range below starts with the first undo call.
        const auto failed = std::find(fake->log.rbegin(), fake->log.rend(), c.failCall);
        ASSERT_NE(failed, fake->log.rend());
        EXPECT_EQ(std::vector<std::string>(failed.base(), fake->log.end()), c.undo);
        EXPECT_EQ(fake->contexts, 0);
        EXPECT_EQ(fake->images, 0);
        QOR::SDispPicture picture;
        QOR::CFltImg frame;
        EXPECT_FALSE(cam.GetImage(&picture, &frame));
    }
    fake->failCall = "fc2GetNumOfCameras";
    std::vector<std::string> names;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CFlyCap::EnumerateCameras(&names), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CFlyCap::EnumerateCameras] pfc2GetNumOfCameras failed.\n");
    // The context is released on this early way out too.
    EXPECT_EQ(fake->contexts, 0);
    // After a listing that failed, position 0 no longer starts a camera.
    EXPECT_FALSE(CFlyCap().Start(0));
}

}  // namespace
