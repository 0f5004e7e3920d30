// File > Export and the multi-view sequence, driven through the window's handlers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>

#include "Figure/NebFile.h"
#include "Mesh/StlFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebCommands.h"
#include "Scene/MeshCheck.h"
#include "Shape/RectDisp.h"
#include "ShellDialogs.h"
#include "Shell/ShellFixture.h"

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// An axis-aligned box from (0, 0, 0) to (4, 3, 2), outward triangles, nine floats each.
std::vector<float> ExportBoxTriangles()
{
    // Corners 0 to 3 lie at z = 0 and 4 to 7 above them at z = 2. Two triangles for each of the
    // six sides make 12 triangles, or 108 floats. The corner order turns each triangle outward;
    // the STL test needs this to find the positive volume 4 * 3 * 2 = 24.
    const float X = 4, Y = 3, Z = 2;
    const float c[8][3] = {{0, 0, 0}, {X, 0, 0}, {X, Y, 0}, {0, Y, 0}, {0, 0, Z}, {X, 0, Z}, {X, Y, Z}, {0, Y, Z}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<float> t;
    for (const auto& f : faces)
        for (int k : f)
            t.insert(t.end(), c[k], c[k] + 3);
    return t;
}

// The triangles of a binary STL file, nine floats each; empty when it is not one.
std::vector<float> StlTriangles(const fs::path& path)
{
    std::vector<float> t;
    // A failed read may have filled part of the vector, so it is cleared; callers can then take
    // any content as a complete file.
    if (!QOR::ReadBinarySTL(path.wstring().c_str(), &t))
        t.clear();
    return t;
}

class NebExportCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // The handlers are registered for the whole process, so this looks for the PNG one first
        // and does not register them again for each test.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        ASSERT_TRUE(m_Folder.Ok());
    }

    // Opens a window on the box. ReadTri gets the number of floats, 108, not of triangles. Scene
    // and display are then brought up to date and the waiting events handled, so that an export
    // finds a finished canvas.
    CNEBFrame* BoxWindow()
    {
        CNEBFrame* frame = Neb().CreateFrame();
        const std::vector<float> box = ExportBoxTriangles();
        EXPECT_TRUE(frame->m_NebFile.ReadTri(box.data(), int(box.size()), nullptr));
        frame->SynScene();
        frame->UpdateDisp(0);
        Pump();
        return frame;
    }

    // Queues the answer to one file dialog. A command that ends before it asks for a file leaves
    // its answer in the queue, so the tests clear the queue before they go on.
    void AnswerFile(const fs::path& path) { m_FileAnswers.push_back(wxArrayString(1, wxString(path.wstring()))); }

    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    QOR::Test::TempFolder m_Folder{"wexlo-neb-export"};
};

}  // namespace

TEST(NebMultiview, NumbersHaveTheDigitsOfTheCount)
{
    struct Case { int k, n; const char* text; };
    // The width is the number of digits of the count n, and k is filled with zeros up to it. The
    // rows sit around the steps: 9 gives one digit, 10 gives two, 99 still two and 100 three. The
    // largest int has ten digits, so 7 becomes 0000000007.
    const Case cases[] = {
        {1, 4, "1"}, {4, 4, "4"}, {1, 9, "1"}, {1, 10, "01"}, {10, 10, "10"}, {12, 12, "12"},
        {1, 99, "01"}, {1, 100, "001"}, {100, 100, "100"}, {7, 2147483647, "0000000007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiviewNumber(c.k, c.n), c.text) << c.k << " of " << c.n;
}

TEST_F(NebExportCommands, PNGHoldsTheCanvasAsShownTopRowFirst)
{
    CNEBFrame* frame = BoxWindow();
    // A red marker near the top of the canvas.
    frame->m_DispMgr.Add(new CRectDisp(CRect<double>(20, 10, 60, 30), SColor(255, 0, 0), false));
    frame->Refresh();
    Pump();
    AnswerFile(m_Folder.Path("canvas"));  // no extension: png is added
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportPNG);
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(wxString(m_Folder.Path("canvas.png").wstring()), wxBITMAP_TYPE_PNG));
    const wxSize size = frame->m_pView->GetClientSize();
    EXPECT_EQ(picture.GetWidth(), size.x);
    EXPECT_EQ(picture.GetHeight(), size.y);
    // Finds the first and last row with a red pixel, counted from the top. The marker spans 10 to
    // 30; with the rows written in reverse it would appear near the lower edge instead. The colour
    // limits and the tolerance of 2 leave room for blended edges.
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (picture.GetRed(x, y) > 200 && picture.GetGreen(x, y) < 60 && picture.GetBlue(x, y) < 60) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "the marker is in the picture";
    EXPECT_NEAR(top, 10, 2);
    EXPECT_NEAR(bottom, 30, 2);
}

TEST_F(NebExportCommands, ExtensionsAndQualityOfThePictures)
{
    CNEBFrame* frame = BoxWindow();
    // The extension is replaced, not added to: view.tiff must come out as view.tif, and no file
    // may appear under the typed name.
    AnswerFile(m_Folder.Path("view.tiff"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportTIFF);
    EXPECT_TRUE(fs::exists(m_Folder.Path("view.tif")));
    EXPECT_FALSE(fs::exists(m_Folder.Path("view.tiff")));

    AnswerFile(m_Folder.Path("cancelled.jpg"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportJPEG);  // the quality prompt is cancelled
    EXPECT_FALSE(fs::exists(m_Folder.Path("cancelled.jpg")));
    EXPECT_EQ(m_NumberCaptions, (std::vector<wxString>{"JPEG qualtiy"}));

    m_FileAnswers.clear();
    m_NumberAnswers = {75};
    AnswerFile(m_Folder.Path("view.jpg"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportJPEG);
    wxImage picture;
    EXPECT_TRUE(picture.LoadFile(wxString(m_Folder.Path("view.jpg").wstring()), wxBITMAP_TYPE_JPEG));

    // The folder "missing" is never created, so the picture cannot be written there.
    AnswerFile(m_Folder.Path("missing") / "view.bmp");
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportBMP);
    ASSERT_FALSE(m_Boxes.empty()) << "a failed write is said";
    EXPECT_TRUE(m_Boxes.back().message.StartsWith("Failed to save: ")) << m_Boxes.back().message;
}

TEST_F(NebExportCommands, LockedSTLAsksForTheLockAndIsClosed)
{
    CNEBFrame* frame = BoxWindow();
    // The password is four characters packed into one number, the first in the lowest byte: "abcd"
    // becomes 0x64636261.
    frame->m_NebFile.SetPassword(unsigned('a') | unsigned('b') << 8 | unsigned('c') << 16 | unsigned('d') << 24);

    // Differs from the password just in the case of its last letter, so the comparison must tell
    // capitals from small letters.
    m_TextAnswers = {"abcD"};
    AnswerFile(m_Folder.Path("wrong.stl"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportSTL);
    EXPECT_FALSE(fs::exists(m_Folder.Path("wrong.stl")));
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong password.");
    EXPECT_EQ(m_Prompts.front(), "Enter password.") << "the lock is asked before the file";

    // The refused run stopped before its file dialog, so wrong.stl is still queued and would
    // otherwise be taken as the answer for this run.
    m_FileAnswers.clear();
    m_TextAnswers = {"abcd"};
    AnswerFile(m_Folder.Path("box"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportSTL);
    const fs::path stl = m_Folder.Path("box.stl");
    const std::vector<float> triangles = StlTriangles(stl);
    ASSERT_EQ(triangles.size(), 12u * 9u);
    // In a closed surface each edge belongs to two triangles. The helper returns six times the
    // volume, hence the division, and the result is positive only if the triangles still face
    // outward after the export.
    EXPECT_TRUE(scene_test::EdgesSharedTwice(triangles));
    EXPECT_NEAR(scene_test::SignedVolume6(triangles) / 6, 24.0, 1e-3);
    // The skip comes after the checks that need no outside tool, so those run on each machine.
    if (!QOR::Test::HaveTool(QOR::Test::kAdmeshProbe))
        GTEST_SKIP() << "admesh is not installed";
    EXPECT_TRUE(QOR::Test::CheckSTL(stl).Closed());
}

TEST_F(NebExportCommands, STLOfNothingSaysSo)
{
    CNEBFrame* frame = Neb().CreateFrame();
    AnswerFile(m_Folder.Path("empty.stl"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportSTL);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "No STL data available.");
    EXPECT_EQ(m_Boxes[0].caption, "STL");
}

TEST_F(NebExportCommands, DrawingsPassTheirReaders)
{
    CNEBFrame* frame = BoxWindow();
    AnswerFile(m_Folder.Path("view.dxf"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportDXF);
    AnswerFile(m_Folder.Path("view.eps"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportEPS);
    AnswerFile(m_Folder.Path("view.obj"));
    Run(frame, &CNEBFrame::OnFileExport, ENebCmd::FileExportOBJ);
    ASSERT_TRUE(fs::exists(m_Folder.Path("view.dxf")));
    ASSERT_TRUE(fs::exists(m_Folder.Path("view.eps")));
    EXPECT_GT(fs::file_size(m_Folder.Path("view.obj")), 0u);
    // A missing tool passes over its own check alone. GTEST_SKIP here would leave the test and
    // lose the EPS check too.
    if (QOR::Test::HaveTool(QOR::Test::kAuditProbe)) {
        EXPECT_EQ(QOR::Test::AuditDXF(m_Folder.Path("view.dxf")), 0);
    }
    if (QOR::Test::HaveTool(QOR::Test::kGhostscriptProbe)) {
        EXPECT_EQ(QOR::Test::RenderEPS(m_Folder.Path("view.eps"), m_Folder.Path("view.ppm")), 0);
    }
}

TEST_F(NebExportCommands, RegularisedCloudOfABoxLiesOnItsFaces)
{
    CNEBFrame* frame = BoxWindow();
    // 0 is refused with a message before a file is needed, so no file answer is queued for this
    // run.
    m_TextAnswers = {"0"};
    Run(frame, &CNEBFrame::OnFileExportRegPtc, ENebCmd::FileExportRegPtc);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");

    m_TextAnswers = {"1"};
    AnswerFile(m_Folder.Path("cloud.txt"));
    Run(frame, &CNEBFrame::OnFileExportRegPtc, ENebCmd::FileExportRegPtc);
    std::ifstream in(m_Folder.Path("cloud.txt"));
    std::string line;
    int points = 0;
    while (std::getline(in, line)) {
        std::istringstream values(line);
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(values >> x >> y >> z) << line;
        ++points;
        const double e = 1e-3;
        EXPECT_TRUE(x > -e && x < 4 + e && y > -e && y < 3 + e && z > -e && z < 2 + e) << line;
        // Being within the box is not enough: one coordinate must also lie on a side. The point
        // (2, 1, 1) would pass the check above and fail this one.
        const bool onFace = std::fabs(x) < e || std::fabs(x - 4) < e || std::fabs(y) < e || std::fabs(y - 3) < e ||
                            std::fabs(z) < e || std::fabs(z - 2) < e;
        EXPECT_TRUE(onFace) << line;
    }
    // An empty or missing file would skip the loop and its checks, so a minimum number of points
    // is required.
    EXPECT_GT(points, 10);
}

// A picture that cannot be written is told once the real progress dialog has gone: the box would
// otherwise stand over the dialog still shown, with the window under them unpainted.
TEST_F(NebExportCommands, AMultiviewFailureIsToldAfterItsProgressHasGone)
{
    CNEBFrame* frame = BoxWindow();
    m_TextAnswers = {"3 90"};
    AnswerFile(m_Folder.Path("missing/View.png"));
    int boxes = 0;
    bool progressAtBox = false;
    const FShellProgress keptProgress = SetShellProgress(nullptr);
    // Looks through the open top-level windows at the moment the box would appear, because after
    // the command has returned the dialog is gone in either case.
    const FShellMessageBox keptBox = SetShellMessageBox([&](const wxString&, const wxString&, long, wxWindow*) {
        ++boxes;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown())
                progressAtBox = true;
        return wxOK;
    });
    Run(frame, &CNEBFrame::OnFileMultiview, ENebCmd::FileMultiview);
    // The replacement refers to local variables of this test, so it has to be taken out before
    // they go out of scope.
    SetShellMessageBox(keptBox);
    SetShellProgress(keptProgress);
    // Three views are asked for, but the failure is told once and not for each picture.
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(progressAtBox);
    EXPECT_FALSE(fs::exists(m_Folder.Path("missing")));
}

TEST_F(NebExportCommands, MultiviewWritesNumberedPicturesAndTurnsTheView)
{
    CNEBFrame* frame = BoxWindow();
    frame->m_NebFile.SetYAngle(0);
    m_TextAnswers = {"4 90"};
    AnswerFile(m_Folder.Path("View.png"));
    Run(frame, &CNEBFrame::OnFileMultiview, ENebCmd::FileMultiview);
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(fs::exists(m_Folder.Path("View_" + std::to_string(k) + ".png"))) << k;
    EXPECT_FALSE(fs::exists(m_Folder.Path("View_5.png")));
    // The view turns between pictures and not after the last one, so four views make three turns
    // of 90 degrees. The resulting 270 is stored as -90 degrees, which is -pi / 2.
    EXPECT_NEAR(frame->m_NebFile.GetSharedInfo().viewAngle[1], -M_PI / 2, 1e-5) << "turned by 270 degrees";
    ASSERT_EQ(m_ProgressSteps.size(), 4u);
    // The first step shows the name that was chosen, and the second step the first numbered
    // picture, so the message runs one picture behind.
    EXPECT_EQ(m_ProgressSteps[0].message, "Working on: View.png");
    EXPECT_EQ(m_ProgressSteps[1].message, "Working on: View_1.png");

    // Ten views are numbered 01 to 10; an abort keeps what was written.
    m_ProgressSteps.clear();
    // The abort comes at the third step, and the third picture is still written; the fourth is the
    // first one missing.
    m_nProgressAbortAt = 3;
    m_TextAnswers = {"10 36"};
    AnswerFile(m_Folder.Path("Ten.png"));
    Run(frame, &CNEBFrame::OnFileMultiview, ENebCmd::FileMultiview);
    EXPECT_TRUE(fs::exists(m_Folder.Path("Ten_01.png")));
    EXPECT_TRUE(fs::exists(m_Folder.Path("Ten_03.png")));
    EXPECT_FALSE(fs::exists(m_Folder.Path("Ten_04.png")));
}
