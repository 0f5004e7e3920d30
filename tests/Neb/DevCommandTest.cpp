// The development tools through the window: their dialogs, messages, files and standard output.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/timer.h>

#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebDev.h"
#include "Shell/ShellFixture.h"

using namespace QOR;

namespace {

// Returns the whole file as text. A file that cannot be opened gives an empty string, the same as
// an empty file, so callers compare with known text or check existence separately.
std::string DevWindowText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a file dialog's answer. Names are only joined to the folder and need not exist, which
// lets a test select missing files or name one still to be written.
wxArrayString DevWindowFiles(const QOR::Test::TempFolder& folder, const std::vector<std::string>& names)
{
    wxArrayString files;
    for (const std::string& name : names)
        files.Add(wxString(folder.WPath(name)));
    return files;
}

}  // namespace

// Drives the development tools through one window, with queued dialog answers and recorded message
// boxes.
class NebDevCommands : public CShellTest {
protected:
    void Command(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }
};

// The steps share one frame, and m_Boxes keeps growing, so each expected count and index depends
// on the steps before it. A tool added in the middle that shows a box shifts the later numbers.
TEST_F(NebDevCommands, ToolsReportWriteAndPrint)
{
    QOR::Test::TempFolder folder("wexlo-neb-devtools");
    ASSERT_TRUE(folder.Ok());
    CNEBFrame* frame = Neb().CreateFrame();
    Pump();

    // DevPtcDist: one file is refused before the threshold is asked.
    m_FileAnswers.push_back(DevWindowFiles(folder, {"a.stl"}));
    Command(frame, &CNEBFrame::OnDevPtcDist, ENebCmd::DevPtcDist);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Please select two STL files for comparison.");
    EXPECT_EQ(m_Boxes[0].caption, "Message");
    ASSERT_EQ(m_Prompts.size(), 1u);  // the file dialog's only
    EXPECT_EQ(m_Prompts[0], "Open two STL files");
    // Twenty vertices at heights 1 .. 20 over a flat square: the distances are the heights.
    std::vector<float> a;
    // Six triangles give 18 corners with heights 3t + c + 1, that is 1 to 18. Their x and y stay
    // between 1 and 7, inside the square, so the nearest point of the square lies straight below
    // each one.
    for (int t = 0; t < 6; ++t)
        for (int c = 0; c < 3; ++c)
            a.insert(a.end(), {1.0f + c + t % 3, 1.0f + c + t / 3 * 4, float(3 * t + c + 1)});
    // Two more triangles add the heights 19 and 20 and reuse four earlier corners. The file then
    // has 24 corners but 20 distinct vertices, and the figures below count each vertex once. The
    // braced list copies the old coordinates before the vector grows, so reading a while inserting
    // into it is well defined.
    a.insert(a.end(), {8, 8, 19, a[0], a[1], a[2], a[3], a[4], a[5]});
    a.insert(a.end(), {8, 2, 20, a[6], a[7], a[8], a[9], a[10], a[11]});
    const std::vector<float> b = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0};
    // The size passed is the number of floats, not of triangles or vertices: 72 for the first mesh
    // and 18 for the square.
    ASSERT_TRUE(SaveSTL(folder.WPath("a.stl").c_str(), a.data(), int(a.size())));
    ASSERT_TRUE(SaveSTL(folder.WPath("b.stl").c_str(), b.data(), int(b.size())));
    m_FileAnswers.push_back(DevWindowFiles(folder, {"a.stl", "b.stl"}));
    m_TextAnswers = {"2"};
    Command(frame, &CNEBFrame::OnDevPtcDist, ENebCmd::DevPtcDist);
    ASSERT_EQ(m_Boxes.size(), 2u);
    // The mean, deviation and RMS cover the 19 smallest distances, 95% of 20. The mean of 1 to 19
    // is 10, the RMS is the root of 130, and the deviation is the root of 570 / 18. Below the
    // threshold of 2 lies only the distance 1, one vertex of twenty, hence 5%.
    EXPECT_EQ(m_Boxes[1].message,
              "95% mean distance: 10.000000.\n\nMaximum of 95% mean distance: 20.000000.\n\nMinimum of 95% mean "
              "distance: 1.000000.\n\n95% standard deviation: 5.627314.\n\n95% RMS distance: 11.401754.\n\n5% points "
              "are less than 2.000000");
    // An unreadable second file.
    m_FileAnswers.push_back(DevWindowFiles(folder, {"a.stl", "none.stl"}));
    Command(frame, &CNEBFrame::OnDevPtcDist, ENebCmd::DevPtcDist);
    ASSERT_EQ(m_Boxes.size(), 3u);
    EXPECT_EQ(m_Boxes[2].message, "Fail to read STL files.");

    // DevCombine: the data lines of two files, saved where asked.
    std::ofstream(folder.Path("one.txt")) << "idx a b c d e f g h i j\n1 2 3 4 5 6 7 8 9 10 11\n0 2 3 4 5 6 7 8 9 10 11\n";
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the command reads them.
    std::ofstream(folder.Path("two.txt")) << "3 2 3 4 5\n2 b c d e f g h i j k\n";
    m_FileAnswers.push_back(DevWindowFiles(folder, {"one.txt", "missing.txt", "two.txt"}));
    // The second queued answer goes to the save dialog, so it must follow the list of files to
    // open.
    m_FileAnswers.push_back(DevWindowFiles(folder, {"joined.txt"}));
    Command(frame, &CNEBFrame::OnDevCombine, ENebCmd::DevCombine);
    // Kept lines have eleven tokens and a first one that reads as a number above 0. That drops the
    // "idx" header, the line starting with 0 and the five-token line; the missing file in the
    // middle does not stop the third from being read.
    EXPECT_EQ(DevWindowText(folder.Path("joined.txt")), "1 2 3 4 5 6 7 8 9 10 11\n2 b c d e f g h i j k\n");

    // DevXML: two frames seen by four cameras; fewer than 13 tokens is an error.
    const std::filesystem::path spheres = folder.Path("spheres");
    std::filesystem::create_directory(spheres);
    for (int k = 0; k < 4; ++k) {
        std::ofstream out(folder.Path("cam" + std::to_string(k) + ".txt"));
        out << "header\n";
        // Streams print six significant digits by default; ten keep the projected positions
        // precise enough to recover the points from the four views.
        out.precision(10);
        for (int f = 0; f < 2; ++f) {
            // A line is the frame number followed by six image positions of two numbers each,
            // which makes exactly the 13 tokens required.
            out << f;
            for (int j = 0; j < 6; ++j) {
                const double x = 5.0 * j - 10, y = 3.0 * f - 2, z = 2.0 * j + f;
                const double* m = kDevCameras[k];
                // Each camera is a 3 x 4 projection matrix stored row by row. The third row gives
                // w, and dividing the first two rows by it yields the image position.
                const double w = m[8] * x + m[9] * y + m[10] * z + m[11];
                out << ' ' << (m[0] * x + m[1] * y + m[2] * z + m[3]) / w << ' '
                    << (m[4] * x + m[5] * y + m[6] * z + m[7]) / w;
            }
            out << '\n';
        }
    }
    std::ofstream(folder.Path("bad.txt")) << "header\n1 2 3\n";
    m_FileAnswers.push_back(DevWindowFiles(folder, {"cam0.txt", "cam1.txt", "cam2.txt", "cam3.txt"}));
    m_DirAnswers = {wxString(spheres.wstring())};
    Command(frame, &CNEBFrame::OnDevXML, ENebCmd::DevXML);
    ASSERT_EQ(m_Boxes.size(), 4u);
    EXPECT_EQ(m_Boxes[3].message, "Done.");
    // rfind with position 0 matches only at the very start, so this tests for a prefix. Output
    // files are numbered from 1, one per frame.
    EXPECT_EQ(DevWindowText(spheres / "file_1.txt").rfind("QOR_SPHERE\n", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(spheres / "file_2.txt"));
    m_FileAnswers.push_back(DevWindowFiles(folder, {"cam0.txt", "bad.txt"}));
    Command(frame, &CNEBFrame::OnDevXML, ENebCmd::DevXML);
    ASSERT_EQ(m_Boxes.size(), 5u);
    EXPECT_EQ(m_Boxes[4].message, "Error.");

    // DevSphere: a small box holds no sphere: the time, then the keyword alone.
    const std::vector<float> box = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 5, 1, 0, 5, 1, 1, 5};
    ASSERT_TRUE(SaveSTL(folder.WPath("box.stl").c_str(), box.data(), int(box.size())));
    m_FileAnswers.push_back(DevWindowFiles(folder, {"box.stl"}));
    // Standard output is captured only around the command, and each capture must be collected
    // before the next one starts.
    testing::internal::CaptureStdout();
    Command(frame, &CNEBFrame::OnDevSphere, ENebCmd::DevSphere);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Time: ", 0), 0u);
    // The time differs between runs, so the exact comparison starts after the number. If " ms"
    // were missing, substr would throw and the test would fail.
    EXPECT_EQ(printed.substr(printed.find(" ms\n")), " ms\nQOR_SPHERE\n");

    // DevPackCb: seed 1 gives the same cuboid files on two runs.
    for (const char* run : {"first", "second"}) {
        // Each run gets its own folder, created beforehand, and its answers are queued afresh
        // because the command asks for the seed and the folder every time.
        std::filesystem::create_directory(folder.Path(run));
        m_NumberAnswers = {1};
        m_DirAnswers = {wxString(folder.WPath(run))};
        testing::internal::CaptureStdout();
        Command(frame, &CNEBFrame::OnDevPackCb, ENebCmd::DevPackCb);
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Time: ", 0), 0u);
    }
    EXPECT_EQ(m_NumberCaptions.back(), "Seed");
    // Without this check, a run that wrote nothing would pass, since the loop below ends at the
    // first number that has no file.
    ASSERT_TRUE(std::filesystem::exists(folder.Path("first") / "Pack_1.txt"));
    for (int k = 1; std::filesystem::exists(folder.Path("first") / ("Pack_" + std::to_string(k) + ".txt")); ++k) {
        const std::string name = "Pack_" + std::to_string(k) + ".txt";
        EXPECT_EQ(DevWindowText(folder.Path("first") / name), DevWindowText(folder.Path("second") / name)) << name;
    }

    // DevPatRan: the window is emptied and hands over to the canvas; Escape ends the test.
    frame->m_DispMgr.AddPoint(CPt2D<double>(5, 5), 1, 4.0f, SColor(0, 0, 0), true);
    // The capture stays open across the two timer calls, because the table header is checked only
    // after them.
    testing::internal::CaptureStdout();
    Command(frame, &CNEBFrame::OnDevPatRan, ENebCmd::DevPatRan);
    Pump();
    EXPECT_EQ(frame->GetClientSize(), wxSize(600, 500));
    // The point added before the command is gone, and the one remaining item is the prompt text.
    ASSERT_EQ(frame->m_DispMgr.GetCount(), 1);
    wxString text;
    EXPECT_TRUE(frame->m_DispMgr.GetText(0, &text));
    EXPECT_EQ(text, "Press ESC to stop.");
    EXPECT_FALSE(frame->m_NebFile.GetSharedInfo().bAxis);
    CNEBView* view = frame->m_pView;
    ASSERT_NE(view->m_pTimerClick, nullptr);
    // The timer is fired by hand, so the test does not wait for real time. The first call adds a
    // target beside the text, giving two items.
    view->m_pTimerClick->Notify();
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 2);
    view->m_pTimerClick->Notify();
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 2);  // the previous target goes
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("idx\tcen.x", 0), 0u);
    // Built by hand and sent straight to the view, so no keyboard focus is needed. Escape must
    // undo the whole setup: the timer pointer is null again, the items are removed and the axis is
    // back on.
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(view);
    view->ProcessWindowEvent(escape);
    EXPECT_EQ(view->m_pTimerClick, nullptr);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 0);
    EXPECT_TRUE(frame->m_NebFile.GetSharedInfo().bAxis);
}
