#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <wx/toolbar.h>

#include "Foundation/TempFiles.h"
#include "Shape/TextDisp.h"
#include "ShellFixture.h"
#include "VY/VYApp.h"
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
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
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

}  // namespace

TEST_F(VYCameraWindow, NoDeviceKeepsTheWindow)
{
    auto none = std::make_shared<SFakeCamBus>();
    none->names.clear();
    CFakeCamInstall fake(none);
    CVYFrame* f = VY().CreateFrame("batch", 0, 0, 0);
    f->m_ImgBatch.Add("x.png");
    MenuCommand(f, 6039);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "No camera detected.");
    EXPECT_EQ(m_Boxes.back().caption, "Wexlo");
    EXPECT_EQ(f->m_ImgBatch.GetCount(), 1);
    EXPECT_EQ(f->GetTitle(), "batch");
    EXPECT_FALSE(f->IsCamThreadAlive());
    EXPECT_FALSE(f->IsCommandEnabled(6040));  // the other camera commands wait for a thread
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
    MenuCommand(f, 6039);
    ASSERT_TRUE(f->IsCamThreadAlive());
    EXPECT_EQ(m_Choices.back().first, "Select a camera");
    EXPECT_EQ(f->GetTitle(), "Camera");
    EXPECT_EQ(f->m_ImgBatch.GetCount(), 0);
    EXPECT_TRUE(f->IsCommandEnabled(6040));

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
    MenuCommand(other, 6039);
    EXPECT_EQ(m_Boxes.back().message, "This camera is being used.");
    EXPECT_FALSE(other->IsCamThreadAlive());
    EXPECT_EQ(other->GetTitle(), "other");

    // Single shots: one group question, then numbered files.
    const wxString rec(folder.Path("Rec.bmp").string());
    m_Files = {rec};
    MenuCommand(f, 6040);
    MenuCommand(f, 6040);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Rec_1.bmp")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Rec_2.bmp")));
    EXPECT_FALSE(f->m_bCamPause);

    // Record and subtract switch their tools.
    m_Files = {wxString(folder.Path("live.png").string())};
    MenuCommand(f, ID_VY_FILE_CAMERA_RECORD);
    EXPECT_EQ(ToolHelp(f, ID_VY_FILE_CAMERA_RECORD), "Stop recording");
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder.Path("live_2.png")); }));
    MenuCommand(f, ID_VY_FILE_CAMERA_SUBTRACTION);
    EXPECT_EQ(ToolHelp(f, ID_VY_FILE_CAMERA_SUBTRACTION), "Stop subtraction");
    EXPECT_EQ(f->m_FltImg.GetColorTable(), 0);
    ASSERT_TRUE(PumpUntil([&] { return f->m_FltImg.Data()[0] < 19.0f; }));  // a difference
    f->SetupToolBar();  // a rebuilt toolbar (a new language) shows the running state
    EXPECT_EQ(ToolHelp(f, ID_VY_FILE_CAMERA_RECORD), "Stop recording");
    EXPECT_EQ(ToolHelp(f, ID_VY_FILE_CAMERA_SUBTRACTION), "Stop subtraction");
    MenuCommand(f, ID_VY_FILE_CAMERA_RECORD);  // stops, and keeps the background beside
    EXPECT_EQ(ToolHelp(f, ID_VY_FILE_CAMERA_RECORD), "Start recording");
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Background.png")));
    MenuCommand(f, ID_VY_FILE_CAMERA_SUBTRACTION);
    EXPECT_EQ(ToolHelp(f, ID_VY_FILE_CAMERA_SUBTRACTION), "Start subtraction");

    // Multiple shots: out of range is refused; 3 x 0 s records three frames.
    m_Texts = {"0 5"};
    MenuCommand(f, 6041);
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(VY().m_AcqInfo.nKind, 0);
    m_Texts = {"3 0"};
    m_Files = {wxString(folder.Path("ser.bmp").string())};
    MenuCommand(f, 6041);
    EXPECT_EQ(VY().m_AcqInfo.nKind, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.back().message == "Image acquisition completed."; }));
    for (const char* name : {"ser_1.bmp", "ser_2.bmp", "ser_3.bmp"})
        EXPECT_TRUE(std::filesystem::exists(folder.Path(name))) << name;
    EXPECT_EQ(VY().m_AcqInfo.nKind, 0);

    // Stop: at once; the next single shot asks for a group again, and a cancel leaves none.
    const auto t0 = std::chrono::steady_clock::now();
    MenuCommand(f, 6039);
    EXPECT_FALSE(f->IsCamThreadAlive());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    EXPECT_EQ(bus->running, 0);
    const size_t asked = m_Asked.size();
    MenuCommand(f, 6040);  // cancelled
    EXPECT_EQ(m_Asked.size(), asked + 1);
    EXPECT_EQ(f->m_nSingleCount, 0);
    m_Files = {wxString(folder.Path("After.bmp").string())};
    MenuCommand(f, 6040);
    EXPECT_EQ(m_Asked.size(), asked + 2);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("After_1.bmp")));
    Pump();
}
