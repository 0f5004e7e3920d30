#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "Foundation/TempFiles.h"
#include "Platform/fakes/FakeAvt.h"
#include "Platform/fakes/FakeFlyCap.h"
#include "ShellFixture.h"
#include "VY/CamMeasure.h"
#include "VY/CamThread.h"
#include "VY/VYCamera.h"
#include "CamTestSupport.h"
#include "VYTestSupport.h"

namespace {

using CamClock = std::chrono::steady_clock;

// How long a test waits for what a healthy run has within milliseconds: a bound only for a
// condition that never comes, which no busy machine comes near.
constexpr int kCamPatienceMs = 30000;

// A window stand-in: the lock, the thread slot, the two flags and an event sink that takes each
// frame under the lock as the window does (onFrame runs there too, before the flag is cleared).
class CCamSink : public wxEvtHandler {
public:
    wxCriticalSection lock;
    CCamThread* slot = nullptr;
    std::atomic<bool> stop {false};
    std::atomic<bool> pause {false};
    QOR::CFltImg image;
    int events = 0;
    std::vector<CamClock::time_point> times;
    std::vector<float> values;  // the frame's value at (0, 0)
    std::vector<int> widths;
    std::function<void(CCamThread*)> onFrame;
    bool holdFrames = false;  // leaves the frame pending

    CCamSink() { Bind(ID_CAMERA_EVENT, &CCamSink::OnCamera, this); }

    void OnCamera(wxCommandEvent&)
    {
        ++events;
        wxCriticalSectionLocker locker(lock);
        if (!slot || holdFrames)
            return;
        slot->CopyImage(&image);
        times.push_back(CamClock::now());
        values.push_back(image.IsEmpty() ? -1.0f : image.Data()[0]);
        widths.push_back(image.Width());
        if (onFrame)
            onFrame(slot);
        slot->SetImageReady(false);
    }

    bool Start(int device = 0)
    {
        auto* thread = new CCamThread(nullptr, &lock, &slot, this, &stop, &pause, device);
        if (thread->Create() != wxTHREAD_NO_ERROR) {
            delete thread;
            return false;
        }
        {
            wxCriticalSectionLocker locker(lock);
            slot = thread;
        }
        return thread->Run() == wxTHREAD_NO_ERROR;
    }
    bool Alive()
    {
        wxCriticalSectionLocker locker(lock);
        return slot != nullptr;
    }
    // Runs the queued camera events until done() or the time is up.
    bool PumpUntil(const std::function<bool()>& done, int ms = kCamPatienceMs)
    {
        const auto end = CamClock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (CamClock::now() > end)
                return false;
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Stops the thread; the milliseconds it took to clear its slot (kCamPatienceMs or more when
    // it did not).
    long long Stop()
    {
        const auto t0 = CamClock::now();
        stop = true;
        while (Alive() && CamClock::now() - t0 < std::chrono::milliseconds(kCamPatienceMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DeletePendingEvents();
        return std::chrono::duration_cast<std::chrono::milliseconds>(CamClock::now() - t0).count();
    }
    ~CCamSink() override
    {
        if (Alive())
            Stop();
    }
};

class CamThread : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        std::vector<std::string> names;
        CCamThread::EnumerateCaptureDevices(&names);  // the counts of the fake's list
    }
    CFakeCamInstall m_Fake;
};

long long CamMs(CamClock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The square of side s at (x0, y0) in a white w x h frame, its edges blurred as a lens does
// (a Gaussian of 1.5 pixels), sampled at the pixel centres.
std::vector<float> RenderSquare(int w, int h, double x0, double y0, double s)
{
    auto inside = [](double c, double a, double b) {
        const double k = 1.0 / (1.5 * std::sqrt(2.0));
        return 0.5 * (std::erf((c - a) * k) - std::erf((c - b) * k));
    };
    std::vector<float> frame(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[size_t(y) * size_t(w) + size_t(x)] =
                float(255.0 * (1.0 - inside(x + 0.5, x0, x0 + s) * inside(y + 0.5, y0, y0 + s)));
    return frame;
}

}  // namespace

TEST(CameraText, RateTextFontAndSeriesAnswer)
{
    struct RateCase {
        float rate;
        const char* text;
    };
    const RateCase rates[] = {{29.97f, "30 fps"}, {7.25f, "7.2 fps"}, {9.96f, "9.9 fps"}, {1.0f, "1.0 fps"},
                              {0.5f, "5.0f / 10s"}, {0.125f, "1.2f / 10s"}, {0.05f, "5.0f / 100s"}};
    for (const RateCase& c : rates)
        EXPECT_EQ(CameraRateText(c.rate), c.text) << c.rate;
    EXPECT_EQ(CameraRateFontSize(120), 5);
    EXPECT_EQ(CameraRateFontSize(179), 5);
    EXPECT_EQ(CameraRateFontSize(480), 16);

    struct SeriesCase {
        const char* answer;
        bool ok;
        int count, ms;
    };
    const SeriesCase series[] = {{"3 0", true, 3, 0},   {"20 5", true, 20, 5000}, {"1 86400", true, 1, 86400000},
                                 {"0 5", false, 0, 0},  {"-1 5", false, 0, 0},    {"2 -1", false, 0, 0},
                                 {"2 86401", false, 0, 0}, {"2", false, 0, 0},    {"x 5", false, 0, 0}};
    for (const SeriesCase& c : series) {
        SCOPED_TRACE(c.answer);
        int count = 0, ms = 0;
        EXPECT_EQ(CameraSeriesParams(c.answer, &count, &ms), c.ok);
        if (c.ok) {
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(ms, c.ms);
        }
    }
}

TEST(CameraDevices, IndexToKindHoldsAndEnumeration)
{
    // Two AVT cameras (kind 1), one FlyCapture camera (kind 2), two video devices.
    auto fakeKind = [](std::vector<std::string> list) {
        SCamBackendKind kind;
        kind.enumerate = [list](std::vector<std::string>* names) {
            names->insert(names->end(), list.begin(), list.end());
            return int(list.size());
        };
        kind.create = [] { return std::unique_ptr<ICamBackend>(); };
        return kind;
    };
    RegisterCamBackend(1, fakeKind({"avt 1", "avt 2"}));
    RegisterCamBackend(2, fakeKind({"fly"}));
    auto bus = std::make_shared<SFakeCamBus>();
    bus->names = {"video 0", "video 1"};
    {
        CFakeCamInstall fake(bus);
        std::vector<std::string> names {"old"};
        SCamCounts counts;
        EXPECT_EQ(EnumerateCamDevices(&names, &counts), 5);
        EXPECT_EQ(names, (std::vector<std::string> {"avt 1", "avt 2", "fly", "video 0", "video 1"}));
        struct Case {
            int index, kind, inKind;
        };
        for (const Case& c : {Case {0, 1, 0}, Case {1, 1, 1}, Case {2, 2, 0}, Case {3, 0, 0}, Case {4, 0, 1}}) {
            int kind = -1, inKind = -1;
            CamDeviceKind(c.index, counts, &kind, &inKind);
            EXPECT_EQ(kind, c.kind) << c.index;
            EXPECT_EQ(inKind, c.inKind) << c.index;
            EXPECT_EQ(CamHeldEntries(c.index, counts), std::vector<int> {c.index});
        }
        // A Kinect sensor after one AVT camera: its four streams are entries 1 to 4.
        SCamCounts kinect;
        kinect.n[1] = 1;
        kinect.n[5] = 4;
        EXPECT_EQ(CamHeldEntries(3, kinect), (std::vector<int> {1, 2, 3, 4}));
        EXPECT_EQ(CamHeldEntries(0, kinect), std::vector<int> {0});
    }
    RegisterCamBackend(1, BuiltInCamBackend(1));
    RegisterCamBackend(2, BuiltInCamBackend(2));
    auto none = std::make_shared<SFakeCamBus>();
    none->names.clear();
    CFakeCamInstall fake(none);
    std::vector<std::string> names {"old"};
    SCamCounts counts;
    EXPECT_EQ(EnumerateCamDevices(&names, &counts), 0);
    EXPECT_TRUE(names.empty());
}

TEST_F(CamThread, RateSettingsPendingFrameAndStop)
{
    CCamSink sink;
    ASSERT_TRUE(sink.Start());
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.values.size() >= 2; }));
    {
        wxCriticalSectionLocker lock(sink.lock);
        CCamThread* t = sink.slot;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_fDeviceFPS, 60.0f);  // the video kind's rate
        EXPECT_EQ(t->m_fDesiredFPS, 60.0f);
        EXPECT_EQ(t->m_nExpoTime, 10000);
        t->SetExpoTime(2500);  // kept as asked on a video device
        EXPECT_EQ(t->m_nExpoTime, 2500);
        t->SetExpoTime(-3);
        EXPECT_EQ(t->m_nExpoTime, 2500);
        struct Case {
            float fps;
            int interval;
        };
        for (const Case& c : {Case {30, 33}, Case {3, 333}, Case {0, 333}, Case {-2, 333}, Case {61, 333}}) {
            t->SetDesiredFPS(c.fps);
            EXPECT_EQ(t->FrameInterval(), c.interval) << c.fps;
        }
        EXPECT_EQ(t->m_fDesiredFPS, 3.0f);
    }
    // While a frame is pending nothing more is grabbed: one event, however long it waits.
    sink.holdFrames = true;
    const int before = sink.events;
    const int delivered = m_Fake.Bus().delivered;
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.events > before; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(sink.events, before + 1);
    EXPECT_LE(m_Fake.Bus().delivered, delivered + 1);
    // A stop during a long wait ends the thread within a slice: with the frame held the thread
    // waits a millisecond at a time, and a time lag of two minutes makes its next wait last
    // that long unless the stop ends it.
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.slot->SetTimeLag(120000);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread takes the lag
    EXPECT_LT(sink.Stop(), kCamPatienceMs);
    EXPECT_FALSE(sink.Alive());
    EXPECT_EQ(m_Fake.Bus().running, 0);
}

TEST_F(CamThread, TimeLagDelaysOneFrame)
{
    CCamSink sink;
    ASSERT_TRUE(sink.Start());
    ASSERT_TRUE(sink.PumpUntil([&] { return !sink.times.empty(); }));
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.slot->SetDesiredFPS(25);  // 40 ms
        sink.slot->SetTimeLag(-5);
    }
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.times.size() >= 4; }));
    // Sleeps last their time or longer, never less, so only lower bounds hold on any machine.
    // The next wait to begin takes the lag: before the frame it delays come at most the frame
    // grabbed already and the one after a wait begun before, so the third frame from here
    // comes a lag after the set at the earliest.
    constexpr int kLagMs = 1000;
    const size_t mark = sink.times.size();
    const CamClock::time_point set = CamClock::now();
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.slot->SetTimeLag(kLagMs);
    }
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.times.size() >= mark + 3; }));
    EXPECT_GE(CamMs(sink.times[mark + 2] - set), kLagMs);
    // One frame only: the thirty after it come in a fraction of the thirty seconds the lag
    // would add to each of their waits.
    const size_t delayed = sink.times.size();
    EXPECT_TRUE(sink.PumpUntil([&] { return sink.times.size() >= delayed + 30; }, 20 * kLagMs));
}

TEST_F(CamThread, RecordingSubtractionAndHandOver)
{
    QOR::Test::TempFolder folder;
    const wxString a(folder.Path("a.png").string());
    CCamSink sink;
    ASSERT_TRUE(sink.Start());
    ASSERT_TRUE(sink.PumpUntil([&] { return !sink.values.empty(); }));

    // The window's display settings go to the new frame, and its buffer comes back as the
    // thread's next frame.
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.image.SetColorTable(3);
        sink.image.SetDisplayMode(QOR::CFltImg::FixedLimits);
        sink.image.SetDisplayLimit(1, 2);
    }
    ASSERT_NE(sink.image.DisplayPicture(), nullptr);
    const unsigned char* windowBuffer = sink.image.DisplayPicture()->rgb.data();
    const size_t n = sink.values.size();
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.values.size() >= n + 2; }));
    {
        wxCriticalSectionLocker lock(sink.lock);
        EXPECT_EQ(sink.image.GetColorTable(), 3);
        EXPECT_EQ(sink.image.GetDisplayMode(), QOR::CFltImg::FixedLimits);
        float low = 0, high = 0;
        EXPECT_TRUE(sink.image.GetDisplayLimit(&low, &high));
        EXPECT_EQ(high, 2);
    }
    // Swapped out and back: the next grab wrote into the window's old picture.
    EXPECT_EQ(sink.image.DisplayPicture()->rgb.data(), windowBuffer);

    // Recording: a_1, a_2, a_3, then stopped; a new name starts at 1 again.
    sink.onFrame = [&](CCamThread* t) {
        if (t->m_nRecCount == 3 && t->m_strRecName == a)
            t->SetRecName(wxEmptyString);
    };
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.slot->SetRecName(a);
    }
    ASSERT_TRUE(sink.PumpUntil([&] {
        wxCriticalSectionLocker lock(sink.lock);
        return sink.slot->m_nRecCount < 0;
    }));
    for (const char* name : {"a_1.png", "a_2.png", "a_3.png"})
        EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("a_4.png")));
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.slot->SetRecName(wxString(folder.Path("b.bmp").string()));
    }
    ASSERT_TRUE(sink.PumpUntil([&] { return std::filesystem::exists(folder.Path("b_1.bmp")); }));
    sink.onFrame = [](CCamThread* t) { t->SetRecName(wxEmptyString); };
    const size_t r = sink.values.size();
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.values.size() >= r + 1; }));
    sink.onFrame = nullptr;

    // Subtraction: the first frame is shown as it is and becomes the background; later frames
    // show |frame - background| (delivered frames differ by 3 in grey); a frame of another size
    // becomes the new background.
    auto subtracted = [&](size_t from, size_t count) {
        std::vector<float> v(sink.values.begin() + long(from), sink.values.begin() + long(from + count));
        return v;
    };
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.slot->SetSubtracting(true);
    }
    size_t s = sink.values.size();
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.values.size() >= s + 4; }));
    std::vector<float> v = subtracted(s, 4);
    EXPECT_GE(v[0], 20.0f);
    EXPECT_NEAR(v[1], 3.0f, 0.01f);
    EXPECT_NEAR(v[2], 6.0f, 0.01f);
    m_Fake.Bus().width = 32;
    m_Fake.Bus().height = 24;
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.widths.back() == 32; }));
    s = sink.values.size() - 1;
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.values.size() >= s + 3; }));
    v = subtracted(s, 3);
    EXPECT_GE(v[0], 20.0f);
    EXPECT_NEAR(v[1], 3.0f, 0.01f);
    {
        wxCriticalSectionLocker lock(sink.lock);
        EXPECT_EQ(sink.slot->m_Background.Width(), 32);
        sink.slot->SetSubtracting(false);
    }
    s = sink.values.size();
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.values.size() >= s + 2; }));
    EXPECT_GE(sink.values.back(), 20.0f);
    {
        wxCriticalSectionLocker lock(sink.lock);
        EXPECT_TRUE(sink.slot->m_Background.IsEmpty());
    }
}

TEST_F(CamThread, DeviceFailureEndsTheThreadAndFreesIt)
{
    auto& bus = m_Fake.Bus();
    CCamSink failing;
    bus.startFails = true;
    ASSERT_TRUE(failing.Start());
    EXPECT_TRUE(failing.PumpUntil([&] { return !failing.Alive(); }));
    bus.startFails = false;

    CCamSink sink;
    ASSERT_TRUE(sink.Start());
    ASSERT_TRUE(sink.PumpUntil([&] { return !sink.values.empty(); }));
    bus.fail = true;  // unplugged
    EXPECT_TRUE(sink.PumpUntil([&] { return !sink.Alive(); }));
    EXPECT_EQ(bus.running, 0);
}

// The face demo finds the faces on a thread of its own: a stop while a frame is examined is
// answered within a slice, the rectangles reach the window, and the examination left behind ends
// with the thread object.
TEST_F(CamThread, FaceDemoHandsOverFacesAndAnswersAStopAtOnce)
{
    // The second examination waits until the test lets it go, after the stop: the thread must
    // end while it still waits.
    std::atomic<int> calls {0};
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    FFaceDemoDetector old = SetFaceDemoDetector([&](const float*, int w, int h, std::vector<QOR::CRect<int>>* faces) {
        if (++calls > 1) {
            std::unique_lock<std::mutex> lock(gate);
            opened.wait_for(lock, std::chrono::milliseconds(2 * kCamPatienceMs), [&] { return open; });
        }
        faces->assign(1, QOR::CRect<int>(1, 2, w - 1, h - 2));
        return 1;
    });
    CCamSink sink;
    std::vector<QOR::CRect<int>> faces;
    sink.onFrame = [&](CCamThread* t) {
        if (t->m_bFace)
            t->CopyFaceData(&faces);
    };
    ASSERT_TRUE(sink.Start());
    {
        wxCriticalSectionLocker lock(sink.lock);
        sink.slot->m_bFace = true;
    }
    ASSERT_TRUE(sink.PumpUntil([&] { return !faces.empty(); }));
    EXPECT_EQ(faces[0], QOR::CRect<int>(1, 2, 63, 46));
    ASSERT_TRUE(sink.PumpUntil([&] { return calls >= 2; }));
    EXPECT_LT(sink.Stop(), kCamPatienceMs);
    EXPECT_FALSE(sink.Alive());
    EXPECT_EQ(m_Fake.Bus().running, 0);
    {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
    }
    opened.notify_all();
    EXPECT_TRUE(sink.PumpUntil([] { return CFaceDemoWorker::Alive() == 0; }));
    SetFaceDemoDetector(old);
}

TEST_F(CamThread, SdkKindWithoutRateRunsAt15)
{
    // An SDK camera that reports no frame rate and fills the frame itself.
    class CNoRate : public ICamBackend {
    public:
        bool Start(int) override { return true; }
        int GetExpoTime() override { return 777; }
        float GetFrameRate() override { return 0; }
        int SetExpoTime(int us) override { return us > 1000 ? us : 0; }
        bool GetImage(QOR::SDispPicture*, QOR::CFltImg* frame, const std::atomic<bool>&) override
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frame->Alloc(8, 8, 7.0f);
            return true;
        }
        void Stop() override {}
    };
    SCamBackendKind kind;
    kind.enumerate = [](std::vector<std::string>* names) {
        names->push_back("sdk");
        return 1;
    };
    kind.create = [] { return std::unique_ptr<ICamBackend>(new CNoRate); };
    RegisterCamBackend(2, kind);
    std::vector<std::string> names;
    ASSERT_EQ(CCamThread::EnumerateCaptureDevices(&names), 2);  // the SDK camera, then the video device
    {
        CCamSink sink;
        ASSERT_TRUE(sink.Start(0));
        ASSERT_TRUE(sink.PumpUntil([&] { return !sink.values.empty(); }));
        wxCriticalSectionLocker lock(sink.lock);
        EXPECT_EQ(sink.slot->m_nKind, 2);
        EXPECT_EQ(sink.slot->m_fDeviceFPS, 15.0f);
        EXPECT_EQ(sink.slot->m_fDesiredFPS, 15.0f);
        EXPECT_EQ(sink.slot->m_nExpoTime, 777);
        sink.slot->SetExpoTime(500);  // refused by the camera
        EXPECT_EQ(sink.slot->m_nExpoTime, 777);
        sink.slot->SetExpoTime(5000);
        EXPECT_EQ(sink.slot->m_nExpoTime, 5000);
        EXPECT_EQ(sink.values.front(), 7.0f);
    }
    RegisterCamBackend(2, BuiltInCamBackend(2));
    CCamThread::EnumerateCaptureDevices(&names);
}

TEST(CameraMeasure, StrainOfARenderedSquare)
{
    const int w = 640, h = 480;
    const SDSMSizes sizes = DSMSizes(w, h);
    EXPECT_EQ(sizes.half, 4);
    EXPECT_EQ(sizes.gap, 24);
    EXPECT_EQ(sizes.e, 4);

    SDSMRecord record;
    std::vector<QOR::CPt2D<double>> edges;
    QOR::CLine2D<double> sides[4];
    double lengths[4];
    // The coarse search looks for the sides in the outer quarters of the frame, so the square
    // reaches into all four of them.
    const std::vector<float> steady = RenderSquare(w, h, 140.3, 60.6, 360.0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(DSMFrame(steady.data(), w, h, &edges, sides, lengths));
        record.DSM_TimeAve(lengths);
    }
    EXPECT_GT(edges.size(), 40u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(record.strain[i], 360.0, 0.5) << i;  // before the reference: the lengths
        EXPECT_TRUE(record.history[i].empty());
    }
    // The top side starts at the top-left corner (the edge search places an edge within half a
    // pixel of the boundary).
    EXPECT_NEAR(sides[0].start.x, 140.3, 0.6);
    EXPECT_NEAR(sides[0].start.y, 60.6, 0.6);
    EXPECT_NEAR(sides[0].end.x, 500.3, 0.6);
    record.SetBaseLength();
    SDSMRecord grown = record;
    ASSERT_TRUE(DSMFrame(steady.data(), w, h, &edges, sides, lengths));
    record.DSM_TimeAve(lengths);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(record.strain[i], 0.0, 1.0) << i;
        EXPECT_EQ(record.history[i].size(), 1u);
    }
    // Sides 0.1 % longer: about 1000 parts per million.
    const std::vector<float> larger = RenderSquare(w, h, 140.12, 60.42, 360.36);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(DSMFrame(larger.data(), w, h, &edges, sides, lengths));
        grown.DSM_TimeAve(lengths);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(grown.strain[i], 1000.0, 150.0) << i;

    // No square: the frame is skipped and nothing of the record changes.
    const std::vector<float> white(size_t(w) * size_t(h), 255.0f);
    EXPECT_FALSE(DSMFrame(white.data(), w, h, &edges, sides, lengths));
    // No grid either: both lists come back empty.
    std::vector<float> work;
    std::vector<QOR::CPt2D<double>> points {QOR::CPt2D<double>(1, 1)};
    std::vector<QOR::CLine2D<int>> lines {QOR::CLine2D<int>(0, 0, 1, 1)};
    CamDetectGrid(white.data(), w, h, &work, &points, &lines);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(lines.empty());
}

TEST(CameraMeasure, AveragingWindowAndHistoryKeepTheNewest)
{
    SDSMRecord record;
    const double one[4] = {1, 1, 1, 1};
    for (int i = 0; i < 100; ++i)
        record.DSM_TimeAve(one);
    const double big[4] = {101, 101, 101, 101};
    record.DSM_TimeAve(big);  // the 101st drops the first
    EXPECT_EQ(record.window[0].size(), 100u);
    EXPECT_NEAR(record.average[0], 2.0, 1e-9);
    EXPECT_NEAR(record.strain[0], 2.0, 1e-9);

    record.SetBaseLength();
    EXPECT_EQ(record.base[0], 2.0);
    EXPECT_TRUE(record.window[0].empty());
    for (int i = 0; i < 501; ++i) {
        const double l = 2.0 + i;  // averages grow by one a frame
        const double lengths[4] = {l, l, l, l};
        record.DSM_TimeAve(lengths);
    }
    ASSERT_EQ(record.history[1].size(), 500u);
    // The history starts with the second strain value: average (2 + 3) / 2 = 2.5 against 2.
    EXPECT_NEAR(record.history[1].front(), 250000.0f, 1.0f);
    EXPECT_NEAR(record.history[1].back(), float(record.strain[1]), 1.0f);
}

// The built-in GigE and FlyCapture back-ends over the fake SDK libraries of tests/Platform, loaded
// here by path so that the back-ends' loads by bare name find them in the process.
TEST_F(CamThread, SdkCamerasListedBeforeVideoDevicesAndAGigECameraRuns)
{
    void* avtLib = dlopen(WEXLO_FAKE_AVT_LIB, RTLD_NOW | RTLD_LOCAL);
    void* flyLib = dlopen(WEXLO_FAKE_FLYCAP_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(avtLib, nullptr);
    ASSERT_NE(flyLib, nullptr);
    SFakeAvt* avt = reinterpret_cast<SFakeAvt* (*)()>(dlsym(avtLib, "FakeAvtControl"))();
    SFakeFlyCap* fly = reinterpret_cast<SFakeFlyCap* (*)()>(dlsym(flyLib, "FakeFlyCapControl"))();
    *avt = SFakeAvt();
    *fly = SFakeFlyCap();
    avt->cameras = {{11, "GC650"}, {22, "GC1380"}};
    avt->uint32s = {{"TotalBytesPerFrame", 12}, {"Width", 4}, {"Height", 3}, {"ExposureValue", 5000}};
    avt->frame.assign(12, 90);
    avt->frameRate = 200.0f;
    fly->cameras = {{"Flea3", "1280x1024", false}};
    m_Fake.Bus().names = {"video 0", "video 1"};

    // Two AVT cameras, one FlyCapture camera, two video devices: five entries in kind order.
    std::vector<std::string> names;
    SCamCounts counts;
    ASSERT_EQ(EnumerateCamDevices(&names, &counts), 5);
    EXPECT_EQ(names, (std::vector<std::string>{"GC650", "GC1380", "Flea3 1280x1024 gray", "video 0", "video 1"}));
    int kind = -1, inKind = -1;
    CamDeviceKind(2, counts, &kind, &inKind);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(inKind, 0);
    CamDeviceKind(4, counts, &kind, &inKind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(inKind, 1);
    ASSERT_EQ(CCamThread::EnumerateCaptureDevices(&names), 5);

    // The second AVT camera runs in its own thread; its exposure is clamped to the range.
    {
        CCamSink sink;
        ASSERT_TRUE(sink.Start(1));
        ASSERT_TRUE(sink.PumpUntil([&] { return !sink.values.empty(); }));
        {
            wxCriticalSectionLocker lock(sink.lock);
            EXPECT_EQ(sink.slot->m_nKind, 1);
            EXPECT_EQ(sink.slot->m_nExpoTime, 5000);
            sink.slot->SetExpoTime(500000);
            EXPECT_EQ(sink.slot->m_nExpoTime, 100000);
        }
        EXPECT_EQ(sink.values.front(), 90.0f);
        EXPECT_EQ(sink.widths.front(), 4);
        sink.Stop();
    }
    EXPECT_EQ(avt->log.front(), "PvCameraOpen 22 4");
    EXPECT_EQ(avt->log.back(), "PvCameraClose");

    // A camera that delivers nothing is asked again after a pause of 10 ms, not in a busy loop,
    // and a stop is answered between the frame wait's slices: the fake raises it during the
    // fifth wait of the third pass. (The counts are the camera thread's until it ended.)
    avt->waitResult = 17;
    avt->log.clear();
    {
        int passes = 0, waits = 0;
        CamClock::time_point firstPass, thirdPass;
        // The fake forgets the hook before the counts go, and the thread ends before that.
        struct SForgetHook {
            SFakeAvt* fake;
            ~SForgetHook() { fake->onCall = nullptr; }
        } forget {avt};
        CCamSink sink;
        avt->onCall = [&](const std::string& call) {
            if (call == "PvCaptureQueueFrame") {
                waits = 0;
                if (++passes == 1)
                    firstPass = CamClock::now();
                else if (passes == 3)
                    thirdPass = CamClock::now();
            } else if (call.rfind("PvCaptureWaitForFrameDone", 0) == 0 && passes == 3 && ++waits == 5) {
                sink.stop = true;
            }
        };
        ASSERT_TRUE(sink.Start(0));
        ASSERT_TRUE(sink.PumpUntil([&] { return !sink.Alive(); }));
        EXPECT_EQ(sink.events, 0);
        EXPECT_EQ(passes, 3);
        // Two pauses, and a sleep never ends early; a busy loop takes microseconds.
        EXPECT_GE(thirdPass - firstPass, std::chrono::milliseconds(20));
    }
    const auto third = std::find_if(avt->log.begin(), avt->log.end(), [n = 0](const std::string& call) mutable {
        return call == "PvCaptureQueueFrame" && ++n == 3;
    });
    ASSERT_NE(third, avt->log.end());
    EXPECT_EQ(std::count(third, avt->log.end(), "PvCaptureWaitForFrameDone 10"), 5);

    ShutdownCamBackends();
    dlclose(avtLib);
    dlclose(flyLib);
}
