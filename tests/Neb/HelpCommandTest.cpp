// The Help menu's mask-strap stacker: copies, gaps, tube and colours.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Cube.h"
#include "Mesh/StlFile.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebHelp.h"
#include "Scene/MeshCheck.h"
#include "Shell/ShellFixture.h"

using namespace QOR;

namespace {

std::vector<float> StrapTestBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    std::vector<float> soup(108);
    CCube<float>(x0, y0, z0, x1, y1, z1).GetTri(soup.data());
    return soup;
}

std::vector<float> StrapTestX(const CNebFile& doc, int i)
{
    std::vector<float> x;
    doc.OutputData(i, 0, &x);
    return x;
}

// The lowest and highest stored vertical coordinate (second of each vertex) of figure i.
std::pair<float, float> StrapTestHeights(const CNebFile& doc, int i)
{
    const std::vector<float> x = StrapTestX(doc, i);
    float lo = x[1], hi = x[1];
    for (size_t k = 1; k < x.size(); k += 3) {
        lo = std::min(lo, x[k]);
        hi = std::max(hi, x[k]);
    }
    return {lo, hi};
}

}  // namespace

TEST(NebMaskStraps, CopiesGapsTubeAndColours)
{
    if (!SColorTable::ppCT[13])
        SColorTable::Initialize();
    // The default answer on a strap 1.2 high: bottoms at zmin + 1.4 k, no tube.
    const std::vector<float> thin = StrapTestBox(0, 0, 3, 10, 4, 4.2f);
    CNebFile doc;
    ASSERT_TRUE(StackMaskStraps(thin, 10, 0.2f, 0, 0, 0, &doc));
    ASSERT_EQ(doc.NebCount(), 10);
    for (int k = 0; k < 10; ++k) {
        EXPECT_NEAR(StrapTestHeights(doc, k).first, 3 + 1.4 * k, 1e-4);
        EXPECT_EQ(doc.GetNebType(k), NebBasicShape);
    }
    // x and depth of each copy equal the input's x and y.
    const std::vector<float> first = StrapTestX(doc, 0);
    float xmax = 0, ymax = 0;
    for (size_t k = 0; k + 2 < first.size(); k += 3) {
        xmax = std::max(xmax, first[k]);
        ymax = std::max(ymax, first[k + 2]);
    }
    EXPECT_EQ(xmax, 10.0f);
    EXPECT_EQ(ymax, 4.0f);

    // 3 0.5 0.4 on a strap 2 high with zmin 0: a tube of radius 0.2 from 0 to 7, colour entry 4.
    const std::vector<float> strap = StrapTestBox(0, 0, 0, 10, 4, 2);
    float tx = -1, ty = -1;
    StrapTubePosition(strap, &tx, &ty);
    EXPECT_NEAR(tx, 5.0f, 0.6f);
    EXPECT_NEAR(ty, 2.0f, 0.6f);
    ASSERT_TRUE(StackMaskStraps(strap, 3, 0.5f, 0.2f, tx, ty, &doc));
    ASSERT_EQ(doc.NebCount(), 4);
    EXPECT_NEAR(StrapTestHeights(doc, 2).first, 5.0, 1e-5);
    EXPECT_NEAR(StrapTestHeights(doc, 2).second, 7.0, 1e-5);
    const std::vector<float> tube = StrapTestX(doc, 3);
    ASSERT_EQ(tube.size(), 9u);
    EXPECT_EQ(tube[0], tx);
    EXPECT_EQ(tube[1], 0.0f);
    EXPECT_EQ(tube[4], 7.0f);
    EXPECT_EQ(tube[2], ty);
    EXPECT_FLOAT_EQ(tube[6], 0.2f);
    EXPECT_EQ(tube[7], 72.0f);
    std::vector<float> code;
    doc.OutputData(3, 2, &code);
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0], 12.0f);
    for (int i = 0; i < 4; ++i) {
        doc.SetSel(i);
        float rgb[3];
        doc.GetSurfColor(rgb);
        const SColor want = SColorTable::ppCT[13][i + 1];
        EXPECT_FLOAT_EQ(rgb[0], want.r / 255.0f);
        EXPECT_FLOAT_EQ(rgb[2], want.b / 255.0f);
        EXPECT_FALSE(doc.IsEdgeEnabled());
        EXPECT_TRUE(doc.IsSurfEnabled());
    }

    // The 256th strap takes colour entry 1 again; a negative count gives an empty stack.
    ASSERT_TRUE(StackMaskStraps(strap, 256, 0.1f, 0, 0, 0, &doc));
    doc.SetSel(255);
    float rgb[3];
    doc.GetSurfColor(rgb);
    EXPECT_FLOAT_EQ(rgb[1], SColorTable::ppCT[13][1].g / 255.0f);
    ASSERT_TRUE(StackMaskStraps(strap, -2, 0.1f, 0, 0, 0, &doc));
    EXPECT_EQ(doc.NebCount(), 0);

    // A strap without a usable mid-height cut puts the tube at (0, 0).
    StrapTubePosition({}, &tx, &ty);
    EXPECT_EQ(tx, 0.0f);
    EXPECT_EQ(ty, 0.0f);
}

// Through the window: an unreadable STL is reported; a strap gives a stack written as one STL
// that admesh reports closed.
class NebHelpCommands : public CShellTest {};

TEST_F(NebHelpCommands, MaskStackShownAndWritten)
{
    QOR::Test::TempFolder folder("wexlo-neb-help");
    ASSERT_TRUE(folder.Ok());
    CNEBFrame* frame = Neb().CreateFrame();
    Pump();
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("missing.stl")));
    wxCommandEvent event(wxEVT_MENU, ENebCmd::HelpMask);
    frame->OnHelpMask(event);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Fail to read STL file.");
    EXPECT_EQ(frame->m_NebFile.NebCount(), 0);

    const std::vector<float> strap = StrapTestBox(0, 0, 0, 10, 4, 2);
    ASSERT_TRUE(SaveSTL(folder.WPath("strap.stl").c_str(), strap.data(), int(strap.size())));
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("strap.stl")));
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("stack.stl")));
    m_TextAnswers = {"3 0.5"};
    frame->OnHelpMask(event);
    EXPECT_EQ(frame->m_NebFile.NebCount(), 3);
    EXPECT_TRUE(frame->m_NebFile.GetSharedInfo().bLighting);
    EXPECT_TRUE(frame->m_NebFile.GetSharedInfo().bFixedAspect);
    ASSERT_TRUE(std::filesystem::exists(folder.Path("stack.stl")));
    EXPECT_EQ(std::filesystem::file_size(folder.Path("stack.stl")), 84u + 50u * 36u);
    if (std::system(QOR::Test::kAdmeshProbe) == 0) {
        EXPECT_TRUE(QOR::Test::CheckSTL(folder.Path("stack.stl")).Closed());
    }
    // Every edge of the written stack is met once in each direction, and the copies face out.
    std::vector<float> written;
    ASSERT_TRUE(ReadSTL(folder.WPath("stack.stl").c_str(), &written));
    EXPECT_TRUE(scene_test::EdgesSharedTwice(written));
    EXPECT_NEAR(scene_test::SignedVolume6(written), 6 * 3 * 80.0, 1e-3);

    // With the tube: the tube is a closed solid of its own.
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("strap.stl")));
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("tube.stl")));
    m_TextAnswers = {"3 0.5 0.4"};
    frame->OnHelpMask(event);
    EXPECT_EQ(frame->m_NebFile.NebCount(), 4);
    ASSERT_TRUE(ReadSTL(folder.WPath("tube.stl").c_str(), &written));
    EXPECT_GT(written.size(), 36u * 9u);
    EXPECT_TRUE(scene_test::EdgesSharedTwice(written));
}

// Development tool DevTime: the lowest byte of every coordinate cleared (1.0 kept, 0.1 changed).
TEST_F(NebHelpCommands, DevToolClearsTheLowestByteOfEveryCoordinate)
{
    QOR::Test::TempFolder folder("wexlo-neb-dev");
    ASSERT_TRUE(folder.Ok());
    const float in[9] = {1.0f, 0.1f, 0, 0, 1.0f, 0.1f, 0.1f, 0, 1.0f};
    ASSERT_TRUE(SaveSTL(folder.WPath("in.stl").c_str(), in, 9));
    CNEBFrame* frame = Neb().CreateFrame();
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("in.stl")));
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("out.stl")));
    wxCommandEvent event(wxEVT_MENU, ENebCmd::DevTime);
    frame->OnDevTime(event);
    std::vector<float> out;
    ASSERT_TRUE(ReadSTL(folder.WPath("out.stl").c_str(), &out));
    ASSERT_EQ(out.size(), 9u);
    uint32_t cleared = 0;
    const float tenth = 0.1f;
    std::memcpy(&cleared, &tenth, 4);
    cleared &= ~uint32_t(0xFF);
    for (size_t k = 0; k < 9; ++k) {
        uint32_t bits = 0;
        std::memcpy(&bits, &out[k], 4);
        if (in[k] == 1.0f) {
            EXPECT_EQ(out[k], 1.0f);
        } else if (in[k] != 0) {
            EXPECT_EQ(bits, cleared);
        }
    }
    EXPECT_EQ(cleared, 0x3DCCCC00u);
}
