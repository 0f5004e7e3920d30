// The line-scan and white-light commands in windows: an edge followed through a batch of step
// images (an edge index of 0 refused first), and a white-light scan with no usable image.
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

using QOR::Test::TempFolder;

namespace {

wxString FieldWinStep(const TempFolder& dir, const std::string& name, int w, int h, int column)
{
    QOR::CFltImg img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Data()[y * w + x] = x < column ? 10.0f : 220.0f;
    EXPECT_TRUE(img.Save(dir.WPath(name).c_str()));
    return wxString(dir.Path(name).wstring());
}

}  // namespace

class VYMetroFieldWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString&, const wxString&, const wxString&) {
            if (m_Texts.empty())
                return wxString();
            const wxString a = m_Texts.front();
            m_Texts.pop_front();
            return a;
        };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    std::deque<wxString> m_Texts;
    SVYPromptHandlers m_Old;
};

TEST_F(VYMetroFieldWindow, LineScanAndEmptyWhiteLightScan)
{
    TempFolder dir("wexlo-metro-field");
    const int w = 40, h = 9;
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    const int columns[3] = {12, 20, 27};
    for (int k = 0; k < 3; ++k)
        frame->m_ImgBatch.Add(FieldWinStep(dir, "e" + std::to_string(k) + ".flt", w, h, columns[k]));
    frame->m_ImgBatch.Add(FieldWinStep(dir, "wide.flt", w + 3, h, 5));  // another size: no column
    frame->m_ImgBatch.SetSel(1);
    frame->UpdateDisp(true, 2);
    const int before = VY().GetFrameCount();

    // Index 0 is refused without a window; index 1 gives one column per image of this size.
    m_Texts.push_back("100 1 3 0");
    MenuCommand(frame, EVYCmd::MetroLineScan);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), before);
    ASSERT_FALSE(m_Boxes.empty());
    m_Texts.push_back("100 1 3 1");
    MenuCommand(frame, EVYCmd::MetroLineScan);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), before + 1);
    CVYFrame* scan = VY().GetFramePtr(before);
    ASSERT_EQ(scan->m_FltImg.Width(), 3);
    ASSERT_EQ(scan->m_FltImg.Height(), h);
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < h; ++j)
            EXPECT_NEAR(scan->m_FltImg.Data()[j * 3 + k], columns[k] - 0.5f, 0.75f) << k << "," << j;
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 1);

    // A window whose size no batch image has: the white-light scan opens nothing.
    CVYFrame* other = VY().CreateFrame("", 7, 5, 0);
    other->m_ImgBatch.Add(frame->m_ImgBatch.GetFullPath());
    const int count = VY().GetFrameCount();
    MenuCommand(other, EVYCmd::MetroVSI);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), count);
}
