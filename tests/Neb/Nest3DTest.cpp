// The 3D nesting dialog: its settings record, the placement of parts into bins and the bin files,
// as plain functions and through the dialog.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "Fabricate/MeshSeparate.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Mesh.h"
#include "Mesh/StlFile.h"
#include "Neb/Dlg_Nest3D.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Shell/ShellFixture.h"

using namespace QOR;

namespace {

// Writes a w x h x d box with its low corner at the origin as an STL file.
std::wstring WriteNestTestBox(const QOR::Test::TempFolder& folder, const std::string& name, float w, float h, float d)
{
    // A box has 6 faces of 2 triangles, and each triangle has 3 corners of 3 coordinates, so 12 *
    // 9 = 108 floats. GetTri writes through a bare pointer, so the vector must have its full size
    // beforehand.
    std::vector<float> list(108);
    CCube<float>(0, 0, 0, w, h, d).GetTri(list.data());
    const std::wstring path = folder.WPath(name + ".stl");
    EXPECT_TRUE(SaveSTL(path.c_str(), list.data(), int(list.size())));
    return path;
}

// The boxes of the parts in a bin file.
std::vector<CCube<float>> NestTestPartBoxes(const std::wstring& path)
{
    std::vector<float> list;
    EXPECT_TRUE(ReadSTL(path.c_str(), &list));
    CMesh<float> mesh;
    EXPECT_TRUE(mesh.SetMesh(list.data(), int(list.size()), nullptr));
    std::vector<std::vector<float>> soups;
    std::vector<std::vector<SColor>> colours;
    std::vector<CCube<float>> boxes;
    // With no more than one piece, the box comes from the whole triangle list. The loop below
    // still runs, so the count is right only while soups stays empty in this case.
    if (Separate(mesh, &soups, &colours) <= 1)
        boxes.push_back(BoundingCube<float>(list.data(), int(list.size())));
    for (const std::vector<float>& soup : soups)
        boxes.push_back(BoundingCube<float>(soup.data(), int(soup.size())));
    return boxes;
}

// Volume shared by two boxes, 0 when they are apart or only touch. Each axis is tested on its own
// because two negative extents would multiply to a positive volume: -2 * -3 * 4 gives 24 for boxes
// that do not meet. Spans 0..10 and 8..20 share 2 on that axis.
double NestTestOverlap(const CCube<float>& a, const CCube<float>& b)
{
    const double dx = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const double dy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    const double dz = std::min(a.z1, b.z1) - std::max(a.z0, b.z0);
    return dx > 0 && dy > 0 && dz > 0 ? dx * dy * dz : 0;
}

std::string NestTestStem(const std::wstring& path)
{
    return std::filesystem::path(path).stem().string();
}

// Gives each test its own folder for parts and bins on top of the shell fixture. A failed
// assertion in SetUp keeps the test body from running, so the tests use the folder without
// checking it again.
class NebNest3D : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        ASSERT_TRUE(m_Folder.Ok());
    }
    QOR::Test::TempFolder m_Folder{"wexlo-neb-nest"};
};

}  // namespace

TEST(Nest3DSettings, DefaultsClampsAndTexts)
{
    SNest3DSettings s;
    EXPECT_TRUE(ValidateNest3DSettings(&s));
    EXPECT_EQ(s.m_nSeq, 2);
    EXPECT_EQ(s.m_nBinW, 300);
    EXPECT_EQ(s.m_nBinH, 200);
    EXPECT_EQ(s.m_nBinD, 250);

    // Fields are repaired one by one and the return value tells that something was wrong. Bin
    // sizes of 0 and -5 go back to their defaults, a negative clearance becomes 0, and the valid
    // 40 and 1.5 stay. The sequence 7 becomes 0, not the default 2.
    SNest3DSettings bad;
    bad.m_nSeq = 7;
    bad.m_nBinW = 0;
    bad.m_nBinH = -5;
    bad.m_nBinD = 40;
    bad.m_dItoB = -2;
    bad.m_dItoI = 1.5;
    EXPECT_FALSE(ValidateNest3DSettings(&bad));
    EXPECT_EQ(bad.m_nSeq, 0);
    EXPECT_EQ(bad.m_nBinW, 300);
    EXPECT_EQ(bad.m_nBinH, 200);
    EXPECT_EQ(bad.m_nBinD, 40);
    EXPECT_EQ(bad.m_dItoB, 0);
    EXPECT_EQ(bad.m_dItoI, 1.5);

    EXPECT_EQ(Nest3DSequence(0), ePackInput);
    EXPECT_EQ(Nest3DSequence(1), ePackArea);
    EXPECT_EQ(Nest3DSequence(2), ePackVolume);
    EXPECT_EQ(Nest3DSequence(-1), ePackInput);
    EXPECT_EQ(Nest3DSequence(3), ePackInput);

    // Small values keep their decimals, while 100.4 and 150.4 are written as whole numbers.
    EXPECT_EQ(Nest3DValToStr(0.25), "0.25");
    EXPECT_EQ(Nest3DValToStr(150.4), "150");
    EXPECT_EQ(Nest3DValToStr(0.0), "0");
    EXPECT_EQ(Nest3DValToStr(100.4), "100");
    EXPECT_EQ(Nest3DValToStr(250), "250");
}

TEST(Nest3DSettings, SavingReplacesOnlyItsOwnLines)
{
    QOR::Test::TempFolder folder("wexlo-nest-settings");
    ASSERT_TRUE(folder.Ok());
    const std::wstring path = folder.WPath("XA_Setting.txt");
    {
        // The enclosing block closes the stream, so the text is on disk before the settings are
        // read.
        std::ofstream out(std::filesystem::path(path), std::ios::binary);
        out << "LP_SHAPE 3\nNEST3D_BINW 120\nNOTE mentions NEST3D_SEQ 1\nNEST3D_BINW 130\nNEST3D_ITOB 0.5\n"
               "XA_LANGUAGE English\n";
    }
    SNest3DSettings s;
    ASSERT_TRUE(ReadNest3DSettings(path, &s));
    EXPECT_EQ(s.m_nBinW, 130);  // the later line wins
    EXPECT_EQ(s.m_dItoB, 0.5);
    EXPECT_EQ(s.m_nSeq, 2);     // only a line's first token is a key

    s.m_nSeq = 1;
    s.m_dItoI = 0.125;
    ASSERT_TRUE(SaveNest3DSettings(path, s));
    std::ifstream in{std::filesystem::path(path)};
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    // Foreign lines keep their order and come first, then all six settings follow as one group.
    // The two NEST3D_BINW lines shrink to one holding 130, and the bin height and depth, absent
    // from the input, are written with their defaults.
    const std::vector<std::string> expected = {
        "LP_SHAPE 3",      "NOTE mentions NEST3D_SEQ 1", "XA_LANGUAGE English", "NEST3D_SEQ 1",
        "NEST3D_BINW 130", "NEST3D_BINH 200",            "NEST3D_BIND 250",     "NEST3D_ITOB 0.5",
        "NEST3D_ITOI 0.125",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(NebNest3D, PartsLieInsideTheirBinsWithoutOverlap)
{
    // A fixed seed repeats the same sizes from run to run. Sides of 10 to 90 let every one of
    // these boxes fit an empty bin.
    std::mt19937 random(37);
    std::uniform_int_distribution<int> side(10, 90);
    std::vector<std::wstring> files;
    files.push_back(m_Folder.WPath("missing.stl"));  // unreadable: skipped, gets no part number
    for (int k = 0; k < 24; ++k)
        files.push_back(WriteNestTestBox(m_Folder, "part" + std::to_string(k), float(side(random)),
                                         float(side(random)), float(side(random))));
    // At 400 it is longer than the longest bin side, 300, so no quarter turn would help.
    files.push_back(WriteNestTestBox(m_Folder, "huge", 400, 10, 10));  // fits no bin

    SNest3DSettings s;  // 300 x 200 x 250, one voxel per unit
    SNest3DRun run;
    std::vector<int> values;
    ASSERT_TRUE(Nest3DPlace(
        s, files, [&](int value, const std::wstring&) { values.push_back(value); return true; }, L"Processing", &run));
    EXPECT_EQ(run.m_fScale, 1.0f);
    // The 24 random boxes and the huge one are numbered, which makes 25. The missing file takes no
    // number, so part 0 is files[1].
    EXPECT_EQ(run.m_vPartFiles.size(), 25u);
    EXPECT_EQ(run.m_vPartFiles[0], files[1]);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);

    const std::filesystem::path out = m_Folder.Path("bins");
    std::filesystem::create_directories(out);
    SNest3DOutput result;
    Nest3DWriteBins(run, out.wstring(), &result);
    // The part that fits nowhere does not make placing fail; it is reported here, when the bins
    // are written.
    ASSERT_EQ(result.m_vTooBig.size(), 1u);
    EXPECT_EQ(result.m_vTooBig[0], files.back());
    EXPECT_TRUE(result.m_vFailedBins.empty());
    EXPECT_EQ(result.m_nUnreadParts, 0);
    ASSERT_FALSE(result.m_vWritten.empty());

    size_t parts = 0;
    for (size_t b = 0; b < result.m_vWritten.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(NestTestStem(result.m_vWritten[b]).substr(0, 5), "Nest_");
        const std::vector<CCube<float>> boxes = NestTestPartBoxes(result.m_vWritten[b]);
        parts += boxes.size();
        for (size_t i = 0; i < boxes.size(); ++i) {
            // The bounds allow 1e-3 for float rounding in the moved coordinates.
            EXPECT_GE(boxes[i].x0, -1e-3f);
            EXPECT_GE(boxes[i].y0, -1e-3f);
            EXPECT_GE(boxes[i].z0, -1e-3f);
            EXPECT_LE(boxes[i].x1, 300 + 1e-3f);
            EXPECT_LE(boxes[i].y1, 200 + 1e-3f);
            EXPECT_LE(boxes[i].z1, 250 + 1e-3f);
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_LT(NestTestOverlap(boxes[i], boxes[j]), 1e-3) << i << " " << j;
        }
    }
    // Of the 25 numbered parts only the huge one stays out, so a lost part or one written twice
    // would change this sum.
    EXPECT_EQ(parts, 24u);

    // A folder that cannot be written: every bin is reported, none listed as written.
    SNest3DOutput failed;
    // On Linux, /proc refuses new folders even to root. The same run is written a second time, so
    // the first writing must leave it intact.
    Nest3DWriteBins(run, L"/proc/no-such-folder", &failed);
    EXPECT_TRUE(failed.m_vWritten.empty());
    EXPECT_EQ(failed.m_vFailedBins.size(), result.m_vWritten.size());
}

TEST_F(NebNest3D, BinFilesCarryTheDigitsOfTheBinCount)
{
    std::vector<std::wstring> files;
    for (int k = 0; k < 12; ++k)
        files.push_back(WriteNestTestBox(m_Folder, "bar" + std::to_string(k), 200, 20, 20));
    SNest3DSettings s;
    // One bar of 200 x 20 x 20 fills such a bin: two end to end need 400 of 300, two side by side
    // need 40 of 30. Twelve bars thus give twelve bins and two-digit names.
    s.m_nBinW = 300;
    s.m_nBinH = 30;
    s.m_nBinD = 30;
    SNest3DRun run;
    ASSERT_TRUE(Nest3DPlace(s, files, nullptr, L"", &run));
    SNest3DOutput result;
    Nest3DWriteBins(run, m_Folder.path.wstring(), &result);
    ASSERT_EQ(result.m_vWritten.size(), 12u);
    EXPECT_EQ(NestTestStem(result.m_vWritten.front()), "Nest_01");
    EXPECT_EQ(NestTestStem(result.m_vWritten.back()), "Nest_12");

    // Aborting while placing leaves nothing for the output.
    int calls = 0;
    // The callback stops the run on its 14th call. Twelve files take the first twelve calls if
    // each is announced once while being read, so the stop falls in the placing.
    EXPECT_FALSE(Nest3DPlace(s, files, [&](int, const std::wstring&) { return ++calls < 14; }, L"", &run));
}

TEST_F(NebNest3D, DialogReadsItsFieldsNestsAndOpensTheResultWindow)
{
    CNEBFrame* frame = Neb().CreateFrame();
    std::vector<wxString> batch;
    for (int k = 0; k < 3; ++k)
        batch.push_back(wxString(WriteNestTestBox(m_Folder, "p" + std::to_string(k), 30, 20, 10)));
    Dlg_Nest3D dialog(frame, batch);

    dialog.m_pSeq->SetSelection(1);
    dialog.m_pBinX->SetValue("300.5");  // not an integer: X stays
    dialog.m_pBinY->SetValue("200");
    dialog.m_pBinZ->SetValue("250.7");  // a real number, truncated
    dialog.m_pItoB->SetValue("-3");
    dialog.m_pItoI->SetValue("0.5");
    // Read before ReadGUI, so the check holds for whatever width the dialog started with.
    const int x = dialog.m_Setting.m_nBinW;
    ASSERT_TRUE(dialog.ReadGUI());
    EXPECT_EQ(dialog.m_Setting.m_nSeq, 1);
    EXPECT_EQ(dialog.m_Setting.m_nBinW, x);
    EXPECT_EQ(dialog.m_Setting.m_nBinD, 250);
    EXPECT_EQ(dialog.m_Setting.m_dItoB, 0);  // parts never overlap: no negative clearance
    EXPECT_EQ(dialog.m_Setting.m_dItoI, 0.5);

    // Unlike the unreadable width and the negative clearance above, a zero bin size is refused
    // with a message. The single box also proves that the first ReadGUI showed none.
    dialog.m_pBinY->SetValue("0");
    EXPECT_FALSE(dialog.ReadGUI());
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");
    EXPECT_EQ(m_Boxes[0].caption, "Nesting");

    dialog.m_pBinX->SetValue("300");
    dialog.m_pBinY->SetValue("200");
    const int before = Neb().GetFrameCount();
    // The folder answer must be queued before OnOk, which asks for it during the call.
    m_DirAnswers.push_back(wxString(m_Folder.path.wstring()));
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog.OnOk(ok);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    ASSERT_EQ(Neb().GetFrameCount(), before + 1);
    // The old frame count is the index of the new window, as frames are numbered from 0.
    CNEBFrame* result = Neb().GetFramePtr(before);
    ASSERT_EQ(result->m_vBatch.size(), 1u);
    EXPECT_EQ(NestTestStem(result->m_vBatch[0].ToStdWstring()), "Nest_1");
    EXPECT_EQ(NestTestPartBoxes(result->m_vBatch[0].ToStdWstring()).size(), 3u);
    ASSERT_GE(m_ProgressSteps.size(), 6u);
    EXPECT_EQ(m_ProgressSteps[0].message, "Working on: p0");
    // Three files give six steps: the reading starts at step 0 and the placing at step 3.
    EXPECT_EQ(m_ProgressSteps[0].maximum, 6);
    EXPECT_EQ(m_ProgressSteps[3].message, "Processing... please wait...");
}

// With nothing to nest, the command shows one message and opens no result window.
TEST_F(NebNest3D, NestingWithAnEmptyBatchAsksForFiles)
{
    CNEBFrame* frame = Neb().CreateFrame();
    const int before = Neb().GetFrameCount();
    wxCommandEvent event(wxEVT_MENU, ENebCmd::MeshNesting);
    frame->OnMeshNesting(event);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Please load source figures into a batch.");
    EXPECT_EQ(m_Boxes[0].caption, "Nesting");
    EXPECT_EQ(Neb().GetFrameCount(), before);
}
