// File > Import: figures from text files, one or several at a time, and rasterised meshes.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebCommands.h"
#include "Shell/ShellFixture.h"

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// Drives the import commands by calling the frame's handlers directly and checking the figures,
// titles, batch list, log and files on disk that result. Two plain tests check the helpers behind
// the commands, which compute running statistics and give repeated output names a number. The
// others share a fixture that writes input files into a temporary folder and queues the answers
// the prompts will take, so the answers must be in place before a handler runs. Each handler has
// done its work by the time it returns, and the checks follow at once.
const char kImportTetraSTL[] =
    "solid t\n"
    "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n"
    "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
    "facet normal 1 1 1\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "endsolid t\n";

// Copies the X block of figure i into a vector of its own, so that two documents can be compared
// byte by byte with ==. The index must be below NebCount(), which is why callers assert the count
// first.
std::vector<unsigned char> Bytes(const CNebFile& doc, int i)
{
    return std::vector<unsigned char>(doc.XPtr(i), doc.XPtr(i) + doc.XByteSize(i));
}

// Adds a temporary folder and one-call imports to the shell fixture. GoogleTest builds a new
// fixture object for each test, so queued answers and input files don't carry over from one test
// to the next.
class NebImportCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to write
        // into a folder that could not be made.
        ASSERT_TRUE(m_Folder.Ok());
    }

    wxString Text(const std::string& name, const std::string& content)
    {
        // Names may hold a subfolder, such as "a/data.txt", and writing the file does not rely on
        // that folder being there already.
        fs::create_directories(m_Folder.Path(name).parent_path());
        const std::wstring path = m_Folder.Path(name).wstring();
        QOR::Test::WriteBytes(path, content);
        return wxString(path);
    }

    // Runs an import of the files with the typed answer (none: no prompt) and folder.
    CNEBFrame* Import(int id, const wxArrayString& files, const wxString& answer, const wxString& folder = {})
    {
        CNEBFrame* frame = Neb().CreateFrame();
        Pump();
        m_FileAnswers.push_back(files);
        // An empty answer is not queued at all: it stands for a command that asks nothing, and a
        // queued blank would be left over for a later prompt.
        if (!answer.empty())
            m_TextAnswers.push_back(answer);
        if (!folder.empty())
            m_DirAnswers.push_back(folder);
        wxCommandEvent event(wxEVT_MENU, id);
        frame->OnFileImport(event);
        return frame;
    }

    QOR::Test::TempFolder m_Folder{"wexlo-neb-import"};
};

}  // namespace

TEST(NebImport, ProgressiveStatisticsInAnyLayout)
{
    // Spaces, line breaks, commas, semicolons, tabs and blank lines all separate numbers, so each
    // layout must read as the same three values.
    const char* layouts[] = {"1 2 3", "1\n2\n3\n", "1,2;3", "1\t2\n\n3"};
    for (const char* text : layouts) {
        SCOPED_TRACE(text);
        CToken t;
        t.SetString(text);
        std::vector<float> means, deviations;
        ProgressiveStatistics(t, &means, &deviations);
        // Entry k is the mean of the first k + 1 values: 1, then (1 + 2) / 2 = 1.5, then 6 / 3 =
        // 2. These are exact in binary, so plain equality holds.
        EXPECT_EQ(means, (std::vector<float>{1, 1.5f, 2}));
        // Deviations start at the second value, so there is one fewer than means. They divide by n
        // - 1: for 1 and 2 the squares sum to 0.5, giving sqrt(0.5 / 1), and for 1, 2, 3 they sum
        // to 2, giving sqrt(2 / 2) = 1.
        ASSERT_EQ(deviations.size(), 2u);
        EXPECT_NEAR(deviations[0], std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(deviations[1], 1, 1e-6);
    }
    // A large offset keeps the deviations' digits (two passes: 0.7071 and 1).
    CToken large;
    // Near 1e8 neighbouring floats are 8 apart, so these three numbers would collapse into one
    // float and the deviation into 0. The sums have to be kept in a wider type, with only the
    // results stored as float.
    large.SetString("100000001 100000002 100000003");
    std::vector<float> means, deviations;
    ProgressiveStatistics(large, &means, &deviations);
    ASSERT_EQ(deviations.size(), 2u);
    EXPECT_NEAR(deviations[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(deviations[1], 1, 1e-6);
    EXPECT_EQ(means[2], 100000002.0f);

    CToken single;
    single.SetString("4 x");  // a token that is no number counts as 0
    ProgressiveStatistics(single, &means, &deviations);
    // The x counts as 0, so the second mean is (4 + 0) / 2 = 2. The vectors still held the
    // previous run's results, so these sizes also show that a call replaces their content instead
    // of appending.
    EXPECT_EQ(means, (std::vector<float>{4, 2}));
    EXPECT_EQ(deviations.size(), 1u);
}

TEST(NebImport, SameNamesGetNumbers)
{
    std::set<std::string> used;
    EXPECT_EQ(UniqueOutputName("data", &used), "data");
    EXPECT_EQ(UniqueOutputName("data", &used), "data_2");
    EXPECT_EQ(UniqueOutputName("other", &used), "other");
    EXPECT_EQ(UniqueOutputName("data", &used), "data_3");
    // Names handed out with a number count as used too: "data_2" was given to the second "data",
    // so a file really called "data_2" must get a suffix of its own.
    EXPECT_EQ(UniqueOutputName("data_2", &used), "data_2_2");
}

TEST_F(NebImportCommands, HistogramsTakeTheDataRangeWithoutAFullRange)
{
    // The values run from 1 to 5, so a range of 0 to 100 spreads the bins differently from the
    // data's own range.
    const wxString file = Text("values.txt", "1 2 3\n4 5\n");
    struct Case { int id; const char* answer; const char* sameAs; bool same; };
    // A range counts only when all its limits are typed. "4 0" has a lower limit without an upper
    // one and must match plain "4", and "2 2 0 10 0" lacks the last of its four limits and must
    // match "2 2".
    const Case cases[] = {
        {ENebCmd::FileImport1ValueHistogram, "4 0", "4", true},
        {ENebCmd::FileImport1ValueHistogram, "4 0 100", "4", false},
        {ENebCmd::FileImport2ValueHistogram, "2 2 0 10 0", "2 2", true},
        {ENebCmd::FileImport2ValueHistogram, "2 2 0 10 0 10", "2 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CNEBFrame* typed = Import(c.id, wxArrayString(1, file), c.answer);
        CNEBFrame* reference = Import(c.id, wxArrayString(1, file), c.sameAs);
        ASSERT_EQ(typed->m_NebFile.NebCount(), 1);
        ASSERT_EQ(reference->m_NebFile.NebCount(), 1);
        EXPECT_EQ(Bytes(typed->m_NebFile, 0) == Bytes(reference->m_NebFile, 0), c.same);
        EXPECT_EQ(typed->GetTitle(), "values");
        CloseAll();
    }
}

TEST_F(NebImportCommands, SeveralFilesBecomeFigureFilesAndABatch)
{
    wxArrayString files;
    files.Add(Text("a/data.txt", "1 2 3"));
    // The suffix is added after the file is written, so this path names a file that does not
    // exist. It sits in the middle to show that a failure does not stop the files after it.
    files.Add(Text("missing.txt", "") + "-not-there");
    files.Add(Text("b/data.txt", "4 5 6 7"));
    files.Add(Text("c/last.txt", "8 9"));
    const fs::path out = m_Folder.Path("out");
    fs::create_directories(out);
    CNEBFrame* frame = Import(ENebCmd::FileImport1ValueHistogram, files, "3", wxString(out.wstring()));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to import: missing.txt-not-there"));
    // Both folders hold a data.txt, so the second one is written as data_2. The failed file takes
    // no place in the batch.
    const std::vector<wxString> expected = {wxString((out / "data.nbs").wstring()),
                                            wxString((out / "data_2.nbs").wstring()),
                                            wxString((out / "last.nbs").wstring())};
    EXPECT_EQ(frame->m_vBatch, expected);
    for (const wxString& path : expected)
        EXPECT_TRUE(fs::exists(fs::path(path.ToStdWstring()))) << path;
    EXPECT_EQ(frame->m_nBatchIdx, 0);
    EXPECT_EQ(frame->GetTitle(), "data") << "the first entry is shown";
    // Progress takes one step per input, the failed one included. Step 2 is b/data.txt, and its
    // message shows the input's name, not the numbered output name.
    EXPECT_EQ(m_ProgressSteps.size(), 4u);
    EXPECT_EQ(m_ProgressSteps[2].message, "Working on: data");
}

TEST_F(NebImportCommands, AbortKeepsTheFilesWritten)
{
    wxArrayString files;
    files.Add(Text("one.txt", "1 2"));
    files.Add(Text("two.txt", "3 4"));
    const fs::path out = m_Folder.Path("abort");
    fs::create_directories(out);
    // Steps count from 0, so the abort comes at the second file: one.nbs is already written and
    // stays in the batch, while two.nbs is never made.
    m_nProgressAbortAt = 1;
    CNEBFrame* frame = Import(ENebCmd::FileImport1ValueHistogram, files, "3", wxString(out.wstring()));
    EXPECT_EQ(frame->m_vBatch, std::vector<wxString>{wxString((out / "one.nbs").wstring())});
    EXPECT_FALSE(fs::exists(out / "two.nbs"));
}

TEST_F(NebImportCommands, StatisticsOfOneFileOpenMeanAndDeviation)
{
    CNEBFrame* frame =
        Import(ENebCmd::FileImportProgressiveStatistics, wxArrayString(1, Text("series.txt", "1\n2\n3\n")), "");
    // The means go into the frame that ran the command, and the deviations open a second one,
    // found at index 1.
    ASSERT_EQ(Neb().GetFrameCount(), 2);
    EXPECT_EQ(frame->GetTitle(), "series_Mean");
    CNEBFrame* deviation = Neb().GetFramePtr(1);
    EXPECT_EQ(deviation->GetTitle(), "series_StdDev");
    EXPECT_EQ(deviation->m_NebFile.NebCount(), 1);
    EXPECT_EQ(deviation->m_NebFile.GetNebType(0), NebCurve);

    // Closes both frames first, or the count of 1 below would include them.
    CloseAll();
    CNEBFrame* single = Import(ENebCmd::FileImportProgressiveStatistics, wxArrayString(1, Text("one.txt", "5")), "");
    EXPECT_EQ(Neb().GetFrameCount(), 1) << "one number: the mean only";
    EXPECT_EQ(single->GetTitle(), "one_Mean");
}

TEST_F(NebImportCommands, RasterizeCapsTheSizeAt300)
{
    const wxString stl = Text("tetra.stl", kImportTetraSTL);
    CNEBFrame* frame = Neb().CreateFrame();
    Pump();
    m_FileAnswers.push_back(wxArrayString(1, stl));
    // The first number is the size. The 1000 must be cut to 300, so the result is compared with a
    // direct rasterisation at 300 with the same remaining options.
    m_TextAnswers = {"1000 0 0"};
    wxCommandEvent event(wxEVT_MENU, ENebCmd::FileImportSTL);
    frame->OnFileImportSTL(event);
    ASSERT_EQ(frame->m_NebFile.NebCount(), 1);
    EXPECT_EQ(frame->GetTitle(), "tetra");
    EXPECT_TRUE(frame->m_NebFile.GetSharedInfo().bFixedAspect);
    CNebFile capped;
    ASSERT_TRUE(capped.RasterizeSTL(stl.ToStdWstring().c_str(), 300, false, 0));
    EXPECT_EQ(frame->m_NebFile.XByteSize(0), capped.XByteSize(0));
    EXPECT_EQ(Bytes(frame->m_NebFile, 0), Bytes(capped, 0));

    // This text has no facets. The frame still holds the tetrahedron, so a failed import must
    // leave its title alone and open no other frame.
    m_FileAnswers.push_back(wxArrayString(1, Text("broken.stl", "solid nothing")));
    m_TextAnswers = {"50 0 2"};
    frame->OnFileImportSTL(event);
    EXPECT_EQ(Neb().GetFrameCount(), 1) << "an unreadable mesh changes nothing";
    EXPECT_EQ(frame->GetTitle(), "tetra");
}

TEST_F(NebImportCommands, ShapeAndPointFilesBecomeBasicShapes)
{
    // Builds 36 points on a 6 by 6 grid with heights from 0 to 2, for example x = 2, y = 2 gives 4
    // % 3 = 1.
    std::string grid;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            grid += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * y) % 3) + "\n";
    struct Case { int id; const char* file; std::string content; const char* answer; bool built; };
    const Case cases[] = {
        {ENebCmd::FileImportBasicShapes, "triangle.txt", "GL_TRIANGLES\n0 0 0\n1 0 0\n0 1 0\n", "", true},
        {ENebCmd::FileImportBasicShapes, "words.txt", "no shape here\n", "", false},
        {ENebCmd::FileImportPointCloud, "grid.txt", grid, "8 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CNEBFrame* frame = Import(c.id, wxArrayString(1, Text(c.file, c.content)), c.answer);
        if (c.built) {
            ASSERT_GE(frame->m_NebFile.NebCount(), 1);
            EXPECT_EQ(frame->m_NebFile.GetNebType(0), NebBasicShape);
            // Each figure needs its own axis child, so the two counts must agree after an import.
            EXPECT_EQ(frame->m_Axis.GetChildCount(), frame->m_NebFile.NebCount());
            EXPECT_EQ(frame->GetTitle(), wxFileName(c.file).GetName());
            EXPECT_TRUE(frame->IsModified());
        } else {
            EXPECT_TRUE(frame->IsEmpty());
            EXPECT_TRUE(m_pLog->Has(wxLOG_Error, wxString("Failed to import: ") + c.file));
        }
        CloseAll();
    }
}
