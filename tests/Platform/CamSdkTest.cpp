#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/IMAQ.h"
#include "camera/SdkLibrary.h"
#include "fakes/FakeImaq.h"

namespace {

TEST(CamSdkLibrary, BindsAllOrNothingAndOnlyByBareName)
{
    const char* const both[] = {"FakePartialFirst", "FakePartialSecond"};
    void* slots[2] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(1)};
    CSdkLibrary lib;
    ASSERT_TRUE(lib.Load("libwexlo_fake_partial.so"));
    EXPECT_FALSE(lib.Bind(both, slots, 2));
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_FALSE(lib.IsLoaded());

    ASSERT_TRUE(lib.Load("libwexlo_fake_partial.so"));
    EXPECT_TRUE(lib.Bind(both, slots, 1));
    EXPECT_NE(slots[0], nullptr);
    lib.Free();

    // A path is never loaded, nor is an absent library reported.
    CSdkLibrary byPath;
    EXPECT_FALSE(byPath.Load("./libwexlo_fake_partial.so"));
    EXPECT_FALSE(byPath.Load("libwexlo_not_installed.so"));
    EXPECT_FALSE(byPath.IsLoaded());
    EXPECT_STREQ(CamSdkLibraryName(3), "libimaq.so");
    EXPECT_EQ(CamSdkLibraryName(0), nullptr);
    EXPECT_EQ(CamSdkLibraryName(7), nullptr);
}

// The fake library's state, reset for each test; the test holds its own reference so the
// state lives across the back-end's unbinding.
class CImaqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hFake = dlopen(CamSdkLibraryName(3), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_hFake, nullptr);
        auto control = reinterpret_cast<SFakeImaq* (*)()>(dlsym(m_hFake, "FakeImaqControl"));
        ASSERT_NE(control, nullptr);
        fake = control();
        *fake = SFakeImaq();
        fake->interfaces = {"img0", "img1"};
        SetCamera(4, 3, 1, 8);
        CIMAQ::UnInitialize();
        CIMAQ::Initialize();
        ASSERT_TRUE(CIMAQ::IsBound());
        std::vector<std::string> names = {"before"};
        ASSERT_EQ(CIMAQ::EnumerateCameras(&names), 2);
        ASSERT_EQ(names, (std::vector<std::string>{"before", "img0", "img1"}));
    }
    void TearDown() override
    {
        CIMAQ::UnInitialize();
        if (m_hFake)
            dlclose(m_hFake);
    }
    void SetCamera(uint32_t w, uint32_t h, uint32_t bytes, uint32_t bits, bool withFrame = true)
    {
        fake->attributes = {{0x3FF6006A, w}, {0x3FF6006B, h}, {0x3FF60067, bytes}, {0x3FF60066, bits},
                            {0x3FF601C0, 2500}, {0x3FF601C2, 25}, {0x3FF601C1, 30}};
        fake->frame.assign(withFrame ? size_t(w) * h * bytes : 0, 0);
    }
    std::vector<std::string> LogFrom(size_t first) const
    {
        return std::vector<std::string>(fake->log.begin() + long(first), fake->log.end());
    }

    SFakeImaq* fake = nullptr;

private:
    void* m_hFake = nullptr;
};

TEST_F(CImaqTest, StartGrabsSixteenBitFramesWithTheBitDepthAsLimits)
{
    SetCamera(3, 2, 2, 12);
    for (size_t i = 0; i < fake->frame.size() / 2; ++i) {
        fake->frame[2 * i] = uint8_t(i);
        fake->frame[2 * i + 1] = 0x0F;  // 0x0F00 + i
    }
    CIMAQ cam;
    ASSERT_TRUE(cam.Start(1));
    EXPECT_EQ(fake->log.front(), "imgInterfaceOpen img1");
    EXPECT_EQ(fake->log.back(), "imgGrabSetup 1");
    // The frame size is written back as the acquisition window.
    EXPECT_NE(std::find(fake->log.begin(), fake->log.end(), "imgSetAttribute 3FF601A6 3"), fake->log.end());
    EXPECT_NE(std::find(fake->log.begin(), fake->log.end(), "imgSetAttribute 3FF601A7 2"), fake->log.end());

    QOR::SDispPicture picture;
    QOR::CFltImg frame;
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    ASSERT_EQ(frame.Width(), 3);
    EXPECT_EQ(frame.Data()[0], float(0x0F00));
    EXPECT_EQ(frame.Data()[5], float(0x0F05));
    float low = -1, high = -1;
    EXPECT_EQ(frame.GetDisplayMode(), QOR::CFltImg::FixedLimits);
    ASSERT_TRUE(frame.GetDisplayLimit(&low, &high));
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 4095.0f);
    EXPECT_TRUE(picture.rgb.empty());

    EXPECT_EQ(cam.GetExpoTime(), 2500);
    EXPECT_EQ(cam.GetFrameRate(), 25.0f);
    EXPECT_EQ(cam.SetExpoTime(0), 0);
    EXPECT_EQ(cam.SetExpoTime(1200), 1200);
    EXPECT_EQ(fake->log.back(), "imgSetAttribute 3FF601C0 1200");
    fake->failCall = "imgGetAttribute 3FF601C2";
    EXPECT_EQ(cam.GetFrameRate(), 30.0f);
    fake->failCall = "imgGrab";
    EXPECT_FALSE(cam.GetImage(&picture, &frame));

    const size_t mark = fake->log.size();
    cam.Stop();
    EXPECT_EQ(LogFrom(mark), (std::vector<std::string>{"imgSessionStopAcquisition", "imgClose 9", "imgClose 7"}));
    cam.Stop();
    EXPECT_EQ(fake->log.size(), mark + 3);
    EXPECT_EQ(cam.GetExpoTime(), 0);
    EXPECT_EQ(cam.GetFrameRate(), 0.0f);
    EXPECT_EQ(cam.SetExpoTime(100), 0);
    EXPECT_FALSE(cam.GetImage(&picture, &frame));
}

TEST_F(CImaqTest, FailingStartStepsUndoWhatWasOpened)
{
    struct SCase {
        const char* failCall;
        std::vector<std::string> undo;  // the calls after the failing one
    };
    const std::vector<SCase> cases = {
        {"imgInterfaceOpen img0", {}},
        {"imgSessionOpen", {"imgClose 7"}},
        {"imgGetAttribute 3FF6006B", {"imgSessionStopAcquisition", "imgClose 9", "imgClose 7"}},
        {"imgSetAttribute 3FF601A7 3", {"imgSessionStopAcquisition", "imgClose 9", "imgClose 7"}},
        {"imgGetAttribute 3FF60066", {"imgSessionStopAcquisition", "imgClose 9", "imgClose 7"}},
        {"imgGrabSetup 1", {"imgSessionStopAcquisition", "imgClose 9", "imgClose 7"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failCall);
        fake->log.clear();
        fake->failCall = c.failCall;
        CIMAQ cam;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cam.Start(0));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("[CIMAQ::Start] Fake IMAQ error -", 0), 0u) << err;
        const auto failed = std::find(fake->log.begin(), fake->log.end(), c.failCall);
        ASSERT_NE(failed, fake->log.end());
        EXPECT_EQ(std::vector<std::string>(failed + 1, fake->log.end()), c.undo);
        QOR::SDispPicture picture;
        QOR::CFltImg frame;
        EXPECT_FALSE(cam.GetImage(&picture, &frame));
    }
}

TEST_F(CImaqTest, RefusesOddCamerasAndFallsBackToSixtyFramesPerSecond)
{
    CIMAQ cam;
    EXPECT_FALSE(cam.Start(2));
    EXPECT_FALSE(cam.Start(-1));

    // Three bytes per pixel: refused without a message, the session closed.
    SetCamera(4, 3, 3, 24);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cam.Start(0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fake->log.back(), "imgClose 7");

    // A frame size no camera has is refused before anything is allocated.
    SetCamera(0x7FFFFFFF, 0x7FFFFFFF, 2, 16, false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cam.Start(0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CIMAQ::Start] Image and frame size error.\n");

    // An 8-bit camera whose frame rate attributes both fail.
    SetCamera(4, 3, 1, 8);
    fake->attributes.resize(4);
    fake->frame.assign(12, 200);
    ASSERT_TRUE(cam.Start(0));
    EXPECT_EQ(cam.GetFrameRate(), 60.0f);
    EXPECT_EQ(cam.GetExpoTime(), 0);
    QOR::SDispPicture picture;
    QOR::CFltImg frame;
    ASSERT_TRUE(cam.GetImage(&picture, &frame));
    EXPECT_EQ(frame.Data()[11], 200.0f);
    float low = -1, high = -1;
    ASSERT_TRUE(frame.GetDisplayLimit(&low, &high));
    EXPECT_EQ(high, 255.0f);

    // Unbound: every operation fails quietly and nothing is listed.
    cam.Stop();
    CIMAQ::UnInitialize();
    std::vector<std::string> names;
    EXPECT_EQ(CIMAQ::EnumerateCameras(&names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(cam.Start(0));
}

}  // namespace
