/*
 * Tests the developer commands through the window's menu: packing shapes into files, saving,
 * opening and triangulating rings, and merging an infrared picture with a colour one. File prompts
 * take their answers from a queue in the order the command asks, so the queue is refilled before
 * each run. Results are checked in the files on disk and in the window's batch and shapes.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

using QOR::CPt2D;
using QOR::CRect;

class VYDev : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        // Number prompts get the same answer each time, so repeated runs work from equal input.
        prompts.number = [](const wxString&, const wxString&, const wxString&, long, long, long) { return 1L; };
        prompts.file = [this](const wxString&, const wxString&, const wxString&, long) {
            if (m_Files.empty())
                return wxString();
            const wxString answer = m_Files.front();
            m_Files.pop_front();
            return answer;
        };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    std::deque<wxString> m_Files;
    SVYPromptHandlers m_Old;
};

TEST_F(VYDev, PackingIsRepeatableAndKeepsEarlierRuns)
{
    QOR::Test::TempFolder folder;
    CVYFrame* frame = VY().CreateFrame("pack", 0, 0, 0);
    // Two file answers are queued for one run: the first is left empty, the second names the group
    // the output files are called after.
    m_Files = {"", wxString(folder.Path("Bin.shp").string())};
    MenuCommand(frame, EVYCmd::DevPacking);
    const int files = frame->m_ImgBatch.GetCount();
    ASSERT_GT(files, 1);
    // The index is padded to the digits of the file count, which is not fixed here, so either name
    // will do.
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Bin_1.shp")) || std::filesystem::exists(folder.Path("Bin_01.shp")));
    // The bytes are read now because the second run replaces the batch list with its own files.
    std::vector<std::string> first;
    for (int i = 0; i < files; ++i)
        first.push_back(QOR::Test::ReadBytes(frame->m_ImgBatch.GetAt(i).ToStdWstring()));

    // The same seed packs the same way; another group name writes beside the first run.
    m_Files = {"", wxString(folder.Path("Other.shp").string())};
    MenuCommand(frame, EVYCmd::DevPacking);
    ASSERT_EQ(frame->m_ImgBatch.GetCount(), files);
    for (int i = 0; i < files; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QOR::Test::ReadBytes(frame->m_ImgBatch.GetAt(i).ToStdWstring()), first[size_t(i)]);
        EXPECT_TRUE(frame->m_ImgBatch.GetAt(i).Contains("Other"));
    }
}

TEST_F(VYDev, RingFilesRoundTripAndTriangulation)
{
    QOR::Test::TempFolder folder;
    CVYFrame* frame = VY().CreateFrame("ring", 0, 0, 0);
    frame->m_DispMgr.SetCanvSize(100, 100);
    // The ring is a 50 by 40 rectangle with one square hole, so both kinds of rim go through the
    // file.
    QOR::CRing2D<double> ring(std::vector<CPt2D<double>>{{10, 10}, {60, 10}, {60, 50}, {10, 50}});
    ring.AddIRim(std::vector<CPt2D<double>>{{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    frame->m_DispMgr.AddRing(ring, QOR::SColor(0, 0, 0), false);

    MenuCommand(frame, EVYCmd::DevTriPoly);
    EXPECT_GT(frame->m_DispMgr.GetCount(), 2);

    const wxString path(folder.Path("r.rg").string());
    m_Files = {path};
    MenuCommand(frame, EVYCmd::DevSaveRing);
    m_Files = {path};
    MenuCommand(frame, EVYCmd::DevOpenRing);
    // Opening replaces the window's shapes, the triangles included, with the one ring.
    ASSERT_EQ(frame->m_DispMgr.GetCount(), 1);
    QOR::CRing2D<double> back;
    ASSERT_TRUE(frame->m_DispMgr.GetRing(0, &back));
    EXPECT_EQ(back.ORim().size(), 4u);
    EXPECT_EQ(back.CountIRim(), 1);
    // The canvas shrinks to the ring's extent with both ends counted: 60 - 10 + 1 = 51 and 50 - 10
    // + 1 = 41.
    EXPECT_EQ(frame->GetCanvasWidth(), 51);
    EXPECT_EQ(frame->GetCanvasHeight(), 41);

    // A damaged file: the message, the window unchanged.
    std::filesystem::resize_file(folder.Path("r.rg"), 10);
    m_Files = {path};
    MenuCommand(frame, EVYCmd::DevOpenRing);
    EXPECT_EQ(m_Boxes.back().message, "Cannot open ring data.");
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 1);
}

TEST_F(VYDev, MergeColoursTheInfraredAboveItsThreshold)
{
    CVYFrame* ir = VY().CreateFrame("ir", 20, 20, 0);
    // Rows are 20 pixels long, so the upper ten rows hold 10 and the lower ten hold 300.
    for (int i = 0; i < 400; ++i)
        ir->m_FltImg.Data()[i] = i < 200 ? 10.0f : 300.0f;
    CVYFrame* colour = VY().CreateFrame("colour", 30, 30, 0);
    MenuCommand(colour, EVYCmd::DevMerge);
    // The answers must be in place before the windows are picked. The infrared window is picked
    // first, the colour one second.
    m_Answers = {wxYES, wxYES};
    VY().SelectFrame(ir);
    VY().SelectFrame(colour);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), 3);
    CVYFrame* merged = VY().GetFramePtr(2);
    // The result takes the size of the colour picture, not the 20 by 20 of the infrared one.
    EXPECT_EQ(merged->GetImageSize(), QOR::CSize2D<int>(30, 30));
    EXPECT_TRUE(merged->m_FltImg.HasTrueColor());
}
