#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/toolbar.h>

#include "Display/FaceDetection.h"
#include "Foundation/TempFiles.h"
#include "Shape/RectDisp.h"
#include "Shape/TextDisp.h"
#include "VY/CamFaceDemo.h"
#include "ShellFixture.h"
#include "VY/CamThread.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "CamTestSupport.h"
#include "VYTestSupport.h"

namespace {

// VY windows with the fake video device; the text prompts and file dialogs of the camera
// commands are answered from two queues (an empty or missing answer cancels).
class VYCameraWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString&, const wxString& caption, const wxString& value) {
            m_Asked.push_back(caption + "|" + value);
            return Next(&m_Texts);
        };
        prompts.file = [this](const wxString& message, const wxString&, const wxString&, long) {
            m_Asked.push_back(message);
            return Next(&m_Files);
        };
        m_OldPrompts = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        CloseAll();
        SetVYPromptHandlers(m_OldPrompts);
        CShellTest::TearDown();
    }
    static wxString Next(std::deque<wxString>* answers)
    {
        if (answers->empty())
            return wxString();
        const wxString answer = answers->front();
        answers->pop_front();
        return answer;
    }
    // The bound only ends a test whose condition never comes, far beyond what a busy machine takes.
    bool PumpUntil(const std::function<bool()>& done, int ms = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    wxString ToolHelp(CVYFrame* f, int id) { return f->GetToolBar()->GetToolShortHelp(id); }

    std::deque<wxString> m_Texts;
    std::deque<wxString> m_Files;
    std::vector<wxString> m_Asked;
    SVYPromptHandlers m_OldPrompts;
};

// Holds the detections that begin while it is closed, until it opens (or a minute passed).
class CFaceGate {
public:
    void Hold(bool hold)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bHold = hold;
        }
        m_Changed.notify_all();
    }
    // A detection is held now.
    bool Holding()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_bHolding;
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_bHolding = m_bHold;
        m_Changed.wait_for(lock, std::chrono::minutes(1), [this] { return !m_bHold; });
        m_bHolding = false;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bHold = false;
    bool m_bHolding = false;
};

}  // namespace

TEST_F(VYCameraWindow, NoDeviceKeepsTheWindow)
{
    auto none = std::make_shared<SFakeCamBus>();
    none->names.clear();
    CFakeCamInstall fake(none);
    CVYFrame* f = VY().CreateFrame("batch", 0, 0, 0);
    f->m_ImgBatch.Add("x.png");
    MenuCommand(f, EVYCmd::FileCameraOnoff);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "No camera detected.");
    EXPECT_EQ(m_Boxes.back().caption, "Wexlo");
    EXPECT_EQ(f->m_ImgBatch.GetCount(), 1);
    EXPECT_EQ(f->GetTitle(), "batch");
    EXPECT_FALSE(f->IsCamThreadAlive());
    EXPECT_FALSE(f->IsCommandEnabled(EVYCmd::FileCameraSingle));  // the other camera commands wait for a thread
}

TEST_F(VYCameraWindow, LiveFramesShotsRecordingAndSeries)
{
    QOR::Test::TempFolder folder;
    auto bus = std::make_shared<SFakeCamBus>();
    bus->names = {"cam A", "cam B"};
    CFakeCamInstall fake(bus);
    CVYFrame* f = VY().CreateFrame("w", 0, 0, 0);
    f->m_ImgBatch.Add("x.png");
    f->m_pView->m_View.fScale = 2.0f;

    // Two devices: the choice; the batch goes once the thread runs.
    m_ChoiceAnswers.push_back(1);
    MenuCommand(f, EVYCmd::FileCameraOnoff);
    ASSERT_TRUE(f->IsCamThreadAlive());
    EXPECT_EQ(m_Choices.back().first, "Select a camera");
    EXPECT_EQ(f->GetTitle(), "Camera");
    EXPECT_EQ(f->m_ImgBatch.GetCount(), 0);
    EXPECT_TRUE(f->IsCommandEnabled(EVYCmd::FileCameraSingle));

    // The first frame resets the view, later ones keep it; the rate text comes after a second.
    ASSERT_TRUE(PumpUntil([&] { return !f->m_FltImg.IsEmpty(); }));
    EXPECT_EQ(f->GetImageSize(), QOR::CSize2D<int>(64, 48));
    EXPECT_EQ(f->m_pView->m_View.fScale, 1.0f);
    f->m_pView->ChangeScale(1, nullptr);
    const float zoomed = f->m_pView->m_View.fScale;
    ASSERT_TRUE(PumpUntil([&] {
        return f->m_DispMgr.GetCount() > 0 && dynamic_cast<QOR::CTextDisp*>(f->m_DispMgr.GetPtr(0));
    }));
    const auto* rate = dynamic_cast<QOR::CTextDisp*>(f->m_DispMgr.GetPtr(0));
    EXPECT_TRUE(rate->GetText().EndsWith(" fps")) << rate->GetText();
    EXPECT_EQ(rate->GetFontInfo().nPointSize, 5);
    EXPECT_NEAR(rate->GetRefPos().x, 0.99 * 64, 1e-9);
    EXPECT_EQ(f->m_pView->m_View.fScale, zoomed);

    // The same device in a second window is refused; the window stays as it was.
    CVYFrame* other = VY().CreateFrame("other", 0, 0, 0);
    m_ChoiceAnswers.push_back(1);
    MenuCommand(other, EVYCmd::FileCameraOnoff);
    EXPECT_EQ(m_Boxes.back().message, "This camera is being used.");
    EXPECT_FALSE(other->IsCamThreadAlive());
    EXPECT_EQ(other->GetTitle(), "other");

    // Single shots: one group question, then numbered files.
    const wxString rec(folder.Path("Rec.bmp").string());
    m_Files = {rec};
    MenuCommand(f, EVYCmd::FileCameraSingle);
    MenuCommand(f, EVYCmd::FileCameraSingle);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Rec_1.bmp")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Rec_2.bmp")));
    EXPECT_FALSE(f->m_bCamPause);

    // Record and subtract switch their tools.
    m_Files = {wxString(folder.Path("live.png").string())};
    MenuCommand(f, EVYCmd::FileCameraRecord);
    EXPECT_EQ(ToolHelp(f, EVYCmd::FileCameraRecord), "Stop recording");
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder.Path("live_2.png")); }));
    MenuCommand(f, EVYCmd::FileCameraSubtraction);
    EXPECT_EQ(ToolHelp(f, EVYCmd::FileCameraSubtraction), "Stop subtraction");
    EXPECT_EQ(f->m_FltImg.GetColorTable(), 0);
    ASSERT_TRUE(PumpUntil([&] { return f->m_FltImg.Data()[0] < 19.0f; }));  // a difference
    f->SetupToolBar();  // a rebuilt toolbar (a new language) shows the running state
    EXPECT_EQ(ToolHelp(f, EVYCmd::FileCameraRecord), "Stop recording");
    EXPECT_EQ(ToolHelp(f, EVYCmd::FileCameraSubtraction), "Stop subtraction");
    MenuCommand(f, EVYCmd::FileCameraRecord);  // stops, and keeps the background beside
    EXPECT_EQ(ToolHelp(f, EVYCmd::FileCameraRecord), "Start recording");
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Background.png")));
    MenuCommand(f, EVYCmd::FileCameraSubtraction);
    EXPECT_EQ(ToolHelp(f, EVYCmd::FileCameraSubtraction), "Start subtraction");

    // Multiple shots: out of range is refused; 3 x 0 s records three frames.
    m_Texts = {"0 5"};
    MenuCommand(f, EVYCmd::FileCameraMultiple);
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(VY().m_AcqInfo.nKind, 0);
    m_Texts = {"3 0"};
    m_Files = {wxString(folder.Path("ser.bmp").string())};
    MenuCommand(f, EVYCmd::FileCameraMultiple);
    EXPECT_EQ(VY().m_AcqInfo.nKind, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.back().message == "Image acquisition completed."; }));
    for (const char* name : {"ser_1.bmp", "ser_2.bmp", "ser_3.bmp"})
        EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
    EXPECT_EQ(VY().m_AcqInfo.nKind, 0);

    // Stop: at once, even in a long wait (a time lag of two minutes, taken by the wait after the
    // next frame; the stop gives up after seconds); the next single shot asks for a group again,
    // and a cancel leaves none.
    {
        wxCriticalSectionLocker lock(f->m_CamLock);
        ASSERT_NE(f->m_pCamThread, nullptr);
        f->m_pCamThread->SetTimeLag(120000);
    }
    // The camera's next wait takes the lag: the one after the next frame, or the one about to
    // start when the lag lands between a frame and its wait (then no frame comes for two minutes).
    const int lagged = bus->delivered;
    PumpUntil([&] { return bus->delivered > lagged; }, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MenuCommand(f, EVYCmd::FileCameraOnoff);
    EXPECT_FALSE(f->IsCamThreadAlive());
    EXPECT_EQ(bus->running, 0);
    const size_t asked = m_Asked.size();
    MenuCommand(f, EVYCmd::FileCameraSingle);  // cancelled
    EXPECT_EQ(m_Asked.size(), asked + 1);
    EXPECT_EQ(f->m_nSingleCount, 0);
    m_Files = {wxString(folder.Path("After.bmp").string())};
    MenuCommand(f, EVYCmd::FileCameraSingle);
    EXPECT_EQ(m_Asked.size(), asked + 2);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("After_1.bmp")));
    Pump();
}

// File > Camera > Enable Face detection on the fake camera showing the astronaut portrait of
// python3-skimage (skipped without it), with a mask in the demo's folder: the user's shapes stay
// while no detection runs; with it the face comes back as a red rectangle over the mask; off
// again, shapes stay; a stop while the demo works is answered at once.
TEST_F(VYCameraWindow, FaceDetectionSwitchesTheDemo)
{
    const char* const portrait = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
    if (!std::filesystem::exists(portrait))
        GTEST_SKIP() << "the portrait of python3-skimage is not installed";
    wxImage whole;
    ASSERT_TRUE(whole.LoadFile(portrait));
    // The head and shoulders alone: a smaller frame keeps the detector's time per frame short.
    const wxImage image = whole.GetSubImage(wxRect(96, 0, 256, 256));
    auto bus = std::make_shared<SFakeCamBus>();
    bus->fps = 15;
    bus->picture = QOR::SDispPicture(image.GetWidth(), image.GetHeight());
    std::copy(image.GetData(), image.GetData() + bus->picture.rgb.size(), bus->picture.rgb.begin());
    CFakeCamInstall fake(bus);
    // The demo's folder under a data folder of the test's own: one green mask.
    QOR::Test::TempFolder data;
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string keptData = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", data.path.c_str(), 1);
    const std::filesystem::path masks = FaceDemoFolder() / "FaceMask";
    std::filesystem::create_directories(masks);
    wxImage mask(200, 200);
    mask.SetRGB(wxRect(0, 0, 200, 200), 0, 200, 0);
    ASSERT_TRUE(mask.SaveFile(wxString((masks / "green_100_50.png").string()), wxBITMAP_TYPE_PNG));

    // The library's detector behind a gate the test can close: a demo takes the detector
    // installed when its camera starts.
    auto gate = std::make_shared<CFaceGate>();
    struct SRestore {
        FFaceDemoDetector old;
        ~SRestore() { SetFaceDemoDetector(old); }
    } restore {SetFaceDemoDetector([gate](const float* img, int w, int h, std::vector<QOR::CRect<int>>* faces) {
        gate->Pass();
        return QOR::ImgFaceDetection<float>(img, w, h, QOR::CRect<int>(0, 0, w, h), faces, nullptr, nullptr, nullptr,
                                            nullptr);
    })};
    CVYFrame* f = VY().CreateFrame("face", 0, 0, 0);
    MenuCommand(f, EVYCmd::FileCameraOnoff);
    ASSERT_TRUE(f->IsCamThreadAlive());
    setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    if (!oldData)
        unsetenv("XDG_DATA_HOME");
    auto label = [f] {
        wxUpdateUIEvent query(EVYCmd::FileCameraFace);
        query.SetEventObject(f);
        f->ProcessWindowEventLocally(query);
        return query.GetText();
    };
    auto redRects = [f] {
        std::vector<QOR::CRect<int>> found;
        for (int i = 0; i < f->m_DispMgr.GetCount(); ++i) {
            auto* r = dynamic_cast<QOR::CRectDisp*>(f->m_DispMgr.GetPtr(i));
            if (r && r->GetColor() == QOR::SColor(255, 0, 0) && !r->IsDragEnabled()) {
                found.emplace_back();
                r->GetRect(&found.back());
            }
        }
        return found;
    };
    auto userKept = [f] {
        for (int i = 0; i < f->m_DispMgr.GetCount(); ++i)
            if (f->m_DispMgr.GetPtr(i)->GetColor() == QOR::SColor(0, 0, 255))
                return true;
        return false;
    };
    EXPECT_EQ(label(), "Enable Face detection");

    // Both detections off: a shape of the user's stays beside the rate text.
    ASSERT_TRUE(PumpUntil([&] { return !f->m_FltImg.IsEmpty(); }));
    f->m_DispMgr.AddRect(QOR::CRect<int>(5, 5, 40, 40), QOR::SColor(0, 0, 255), true);
    const int delivered = bus->delivered;
    ASSERT_TRUE(PumpUntil([&] { return bus->delivered >= delivered + 3; }));
    Pump();
    EXPECT_TRUE(userKept());
    EXPECT_TRUE(redRects().empty());

    // On: the face comes back as one red rectangle, masked in the picture; the user's shape goes.
    MenuCommand(f, EVYCmd::FileCameraFace);
    EXPECT_EQ(label(), "Disable Face detection");
    ASSERT_TRUE(PumpUntil([&] { return !redRects().empty(); }));
    const std::vector<QOR::CRect<int>> faces = redRects();
    ASSERT_EQ(faces.size(), 1u);
    const QOR::CRect<int>& face = faces[0];
    EXPECT_GT(face.right - face.left, 40);
    EXPECT_TRUE(face.left >= 0 && face.top >= 0 && face.right <= 256 && face.bottom <= 256)
        << face.left << " " << face.top << " " << face.right << " " << face.bottom;
    float v = 0;
    unsigned char r = 0, g = 0, b = 0;
    f->m_FltImg.GetwxImage();
    ASSERT_TRUE(f->m_FltImg.GetPixelInfo((face.left + face.right) / 2, (face.top + face.bottom) / 2, &v, &r, &g, &b));
    EXPECT_TRUE(r < 10 && g > 190 && b < 10) << int(r) << " " << int(g) << " " << int(b);  // the mask
    EXPECT_FALSE(userKept());

    // Off: a new shape of the user's stays.
    MenuCommand(f, EVYCmd::FileCameraFace);
    EXPECT_EQ(label(), "Enable Face detection");
    Pump();
    f->m_DispMgr.Clear(-1);
    f->m_DispMgr.AddRect(QOR::CRect<int>(5, 5, 40, 40), QOR::SColor(0, 0, 255), true);
    const int later = bus->delivered;
    // (a detection under way when the switch went off finishes first)
    ASSERT_TRUE(PumpUntil([&] { return bus->delivered >= later + 3; }));
    Pump();
    EXPECT_TRUE(redRects().empty());
    EXPECT_TRUE(userKept());

    // A stop while the demo examines a frame ends the camera at once: the examination is held
    // until after the stop (the stop gives up after seconds).
    gate->Hold(true);
    MenuCommand(f, EVYCmd::FileCameraFace);
    ASSERT_TRUE(PumpUntil([&] { return gate->Holding(); }));
    MenuCommand(f, EVYCmd::FileCameraOnoff);
    EXPECT_FALSE(f->IsCamThreadAlive());
    EXPECT_EQ(bus->running, 0);
    gate->Hold(false);
    EXPECT_TRUE(PumpUntil([] { return CFaceDemoWorker::Alive() == 0; }));
}

namespace {

// A black square of side s at (x0, y0) on white, its edges blurred over about a pixel and a half,
// as grey levels of a w x h frame.
std::vector<unsigned char> CamWinSquare(int w, int h, double x0, double y0, double s)
{
    auto inside = [](double c, double a, double b) {
        const double k = 1.0 / (1.5 * std::sqrt(2.0));
        return 0.5 * (std::erf((c - a) * k) - std::erf((c - b) * k));
    };
    std::vector<unsigned char> grey(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey[size_t(y) * size_t(w) + size_t(x)] = static_cast<unsigned char>(
                std::lround(255.0 * (1.0 - inside(x + 0.5, x0, x0 + s) * inside(y + 0.5, y0, y0 + s))));
    return grey;
}

}  // namespace

// The instrument menu on a live camera: strain measurement switched on and off (OvrinDSMOnoff) with its
// label, the reference taken (OvrinDSMZero) only while it runs, and the continuous recording (OvrinConRecord)
// filling the acquisition record after the companion-program reminder.
TEST_F(VYCameraWindow, StrainMeasurementAndContinuousRecording)
{
    QOR::Test::TempFolder folder;
    auto bus = std::make_shared<SFakeCamBus>();
    bus->width = 640;
    bus->height = 480;
    bus->fps = 20;
    bus->picture = FakeCamGreyPicture(640, 480, CamWinSquare(640, 480, 140.3, 60.6, 360.0));
    CFakeCamInstall fake(bus);
    CVYFrame* f = VY().CreateFrame("w", 0, 0, 0);
    auto label = [f] {
        wxUpdateUIEvent update(EVYCmd::OvrinDSMOnoff);
        f->OnUpdateOvrinDSMOnoff(update);
        return update.GetText();
    };

    // Without a camera: the warning; the reference command does nothing and is disabled.
    MenuCommand(f, EVYCmd::OvrinDSMOnoff);
    EXPECT_EQ(m_Boxes.back().message, "Camera must be started on this frame.");
    const size_t boxes = m_Boxes.size();
    MenuCommand(f, EVYCmd::OvrinDSMZero);
    EXPECT_EQ(m_Boxes.size(), boxes);
    EXPECT_FALSE(f->IsCommandEnabled(EVYCmd::OvrinDSMZero));
    EXPECT_EQ(label(), "Start");

    MenuCommand(f, EVYCmd::FileCameraOnoff);
    ASSERT_TRUE(f->IsCamThreadAlive());
    EXPECT_FALSE(f->IsCommandEnabled(EVYCmd::OvrinDSMZero));
    MenuCommand(f, EVYCmd::OvrinDSMOnoff);
    EXPECT_EQ(label(), "Stop");
    EXPECT_TRUE(f->IsCommandEnabled(EVYCmd::OvrinDSMZero));
    auto strain = [f](double* values) {
        wxCriticalSectionLocker lock(f->m_CamLock);
        QOR::CLine2D<double> sides[4];
        std::vector<float> histories[4];
        std::vector<QOR::CPt2D<double>> points;
        if (f->m_pCamThread)
            f->m_pCamThread->CopyDSMData(values, sides, histories, &points);
    };
    double values[4] = {0, 0, 0, 0};
    // Before a reference the values are the averaged side lengths.
    ASSERT_TRUE(PumpUntil([&] {
        strain(values);
        return values[0] > 0;
    }));
    for (double v : values)
        EXPECT_NEAR(v, 360.0, 1.0);
    MenuCommand(f, EVYCmd::OvrinDSMZero);
    ASSERT_TRUE(PumpUntil([&] {
        strain(values);
        return values[0] < 100;
    }));
    for (double v : values)
        EXPECT_NEAR(v, 0.0, 1.0);  // parts per million of an unchanged square
    MenuCommand(f, EVYCmd::OvrinDSMOnoff);
    EXPECT_EQ(label(), "Start");
    EXPECT_FALSE(f->IsCommandEnabled(EVYCmd::OvrinDSMZero));

    // Continuous recording: "No" stops the reminder; wrong answers send nothing.
    const int oldPort = SetQuillPort(1);  // nothing listens there: the voltage fails at once
    m_Answers.push_back(wxNO);
    m_Texts = {"1 20 3 10"};
    MenuCommand(f, EVYCmd::OvrinConRecord);
    EXPECT_EQ(m_Boxes[m_Boxes.size() - 2].message.Left(30), "Please make sure Quill.exe is ");
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(m_Boxes.back().caption, "Continuous recording");
    EXPECT_FALSE(VY().m_AcqInfo.bRemindQuill);
    EXPECT_EQ(VY().m_AcqInfo.nKind, 0);
    const size_t shown = m_Boxes.size();
    m_Texts = {"7 62 -4.5 100 10"};
    m_Files = {wxString(folder.Path("Ser.png").string())};
    MenuCommand(f, EVYCmd::OvrinConRecord);
    EXPECT_EQ(m_Boxes.size(), shown);  // no reminder any more
    const SAcqInfo& acq = VY().m_AcqInfo;
    EXPECT_EQ(acq.nKind, 5);
    EXPECT_EQ(acq.nSteps, 7);
    EXPECT_EQ(acq.nCycles, 100);
    EXPECT_EQ(acq.nTimeLag, 10000);
    EXPECT_EQ(acq.fStart, 62.0f);
    EXPECT_EQ(acq.fIncrement, -4.5f);
    EXPECT_EQ(acq.strGroup, "Ser");
    EXPECT_EQ(acq.strExt, "png");
    EXPECT_EQ(acq.pCamFrame, f);
    f->StopAcquisition();
    SetQuillPort(oldPort);
    VY().m_AcqInfo.bRemindQuill = true;
    MenuCommand(f, EVYCmd::FileCameraOnoff);
    EXPECT_FALSE(f->IsCamThreadAlive());
    Pump();
}
