// The NEB window's document: files of every kind opened into windows, the hand-over from the
// other application, saving, the unsaved-changes question, the batch list and the overlay helpers.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "Display/DispToolkit.h"
#include "Display/TiffTestFile.h"
#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Image/Img3D.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "PictureLoader.h"
#include "SettingFile.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgBatch.h"
#include "ShellFixture.h"
#include "VY/VYFrame.h"
#include "VY/DispToolkitWx.h"

using namespace QOR;
using namespace QOR::Test;

namespace {

// The tests drive NEB windows, and VY windows for the hand-over cases, through the shell fixture:
// each writes its input into a temporary folder or passes arrays, opens frames, calls them or
// sends menu events, then checks document, title, log and message boxes. Questions are answered
// from the queues m_Answers, m_FileAnswers, m_DirAnswers and m_TextAnswers, in order, so a queue
// has to be filled before the call that asks. An exhausted or empty file or folder answer acts as
// a cancelled chooser. m_Boxes grows through a test, which is why later checks compare counts or
// look at the last box.
const char kTetraSTL[] = "solid t\n"
                         "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n"
                         "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\nendloop\nendfacet\n"
                         "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
                         "facet normal 1 1 1\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
                         "endsolid t\n";
// OBJ numbers its vertices from 1, so "f 1 3 2" joins (0,0,0), (0,1,0) and (1,0,0), the same
// triangle and winding as the first facet of the STL text.
const char kTetraOBJ[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
// One triangle is enough here. The VRML indices start at 0, and -1 ends the face.
const char kTriangleWRL[] = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n"
                            "0 0 0,\n1 0 0,\n0 1 0\n] }\ncoordIndex [ 0 1 2 -1 ] } }\n";
// The header announces 4 vertices and 4 faces, so exactly four coordinate rows and then four face
// rows must follow. Each face row starts with its corner count: "3 0 2 1" is a triangle of
// vertices 0, 2 and 1. Change the counts and the rows together.
const char kTetraPLY[] = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                         "property float z\nelement face 4\nproperty list uchar int vertex_indices\nend_header\n"
                         "0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

class NebDocument : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // wxWidgets keeps its image handlers for the whole process, so an earlier test may have
        // registered them already. The check avoids adding the full set a second time.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        InstallPictureLoader();
        InstallDispToolkit();
    }

    // The name is taken as UTF-8 and widened before it is joined to the folder. The full path
    // comes back, ready for ReadFile or for a chooser answer.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        const std::wstring path = folder.Wide(Utf8ToWide(name));
        WriteBytes(path, bytes);
        return path;
    }

    // The fixtures of every kind a window opens, by file name.
    std::wstring MakePicture(const std::string& name)
    {
        // The size of 4 by 3 is relied on elsewhere: the texture test and the batch hand-over both
        // compare against it. Red follows the column and green the row, so the pixel at x = 3, y =
        // 2 is (30, 40, 30), and mixed-up rows or columns would show in a comparison of the bytes.
        wxImage image(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                image.SetRGB(x, y, 10 * x, 20 * y, 30);
        const std::wstring path = folder.Wide(Utf8ToWide(name));
        EXPECT_TRUE(image.SaveFile(wxString(path), wxBITMAP_TYPE_PNG));
        return path;
    }

    std::wstring MakeRawImage(const std::string& name)
    {
        // 5 by 2 gives the ten samples that the loop fills with 0, 0.5, and so on up to 4.5. They
        // are fractional floats, unlike the byte values of a picture, yet the file is expected to
        // open as a height map as well.
        CImg2D<float> image(5, 2);
        for (int i = 0; i < 10; ++i)
            image.Ptr()[i] = 0.5f * float(i);
        const std::wstring path = folder.Wide(Utf8ToWide(name));
        EXPECT_TRUE(image.Save(path.c_str()));
        return path;
    }

    // The test that opens this file checks only that it becomes a volume figure, so the voxel
    // contents are of no importance there.
    std::wstring MakeVolume(const std::string& name)
    {
        CImg3D<unsigned char> volume;
        volume.Alloc(3, 2, 2, 7);
        const std::wstring path = folder.Wide(Utf8ToWide(name));
        EXPECT_TRUE(volume.Save(path.c_str()));
        return path;
    }

    std::wstring MakeFigureFile(const std::string& name)
    {
        CNebFile doc;
        const float x[3] = {0, 1, 2}, y[3] = {1, 4, 9};
        EXPECT_TRUE(doc.ReadCurve(x, y, nullptr, 3, false));
        // The window size must be set before Save, since it travels inside the file.
        // OpensEveryFileKindIntoAWindow expects a client area of 320 by 240 after opening it.
        doc.GetSharedInfo().winSize = CSize2D<int>(320, 240);
        const std::wstring path = folder.Wide(Utf8ToWide(name));
        EXPECT_TRUE(doc.Save(path.c_str()));
        return path;
    }

    // googletest constructs a new fixture object for each test, so this member is constructed anew
    // for each test too.
    TempFolder folder{"wexlo_neb_doc"};
};

}  // namespace

TEST_F(NebDocument, OpensEveryFileKindIntoAWindow)
{
    struct Case { std::string name; int type; bool mesh; };
    // Each row names a file, the figure type it must become and whether it gets the display
    // defaults of a mesh. TETRA.STL repeats the first row in capitals to show that the extension
    // is matched without regard to case.
    const Case cases[] = {
        {"tetra.stl", NebBasicShape, true}, {"TETRA.STL", NebBasicShape, true}, {"tetra.obj", NebBasicShape, true},
        {"tetra.ply", NebBasicShape, true}, {"photo.png", NebHeightMap, false}, {"cube.im3", NebVolume, false},
        {"curve.nbs", NebCurve, false}, {"plane.wrl", NebBasicShape, true}, {"ramp.flt", NebHeightMap, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path;
        // The generator is picked by a case-sensitive search in the name, so a new row must
        // contain one of these spellings. The last branch serves the text meshes: names with "stl"
        // or "STL" get the STL text, "obj" the OBJ text, and whatever is left, here tetra.ply, the
        // PLY text.
        if (c.name.find(".png") != std::string::npos)
            path = MakePicture(c.name);
        else if (c.name.find(".im3") != std::string::npos)
            path = MakeVolume(c.name);
        else if (c.name.find(".nbs") != std::string::npos)
            path = MakeFigureFile(c.name);
        else if (c.name.find(".wrl") != std::string::npos)
            path = Write(c.name, kTriangleWRL);
        else if (c.name.find(".flt") != std::string::npos)
            path = MakeRawImage(c.name);
        else
            path = Write(c.name, c.name.find("stl") != std::string::npos || c.name.find("STL") != std::string::npos
                                     ? kTetraSTL
                                 : c.name.find("obj") != std::string::npos ? kTetraOBJ
                                                                           : kTetraPLY);
        // A fresh window for each row means that the count of 1 below comes from this file alone.
        CNEBFrame* frame = Neb().CreateFrame();
        ASSERT_TRUE(frame->ReadFile(wxString(path), false));
        ASSERT_EQ(frame->m_NebFile.NebCount(), 1);
        EXPECT_EQ(frame->m_NebFile.GetNebType(0), c.type);
        // The title is the file name up to its first dot, without the folder: TETRA.STL gives
        // "TETRA", with its case kept.
        EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(c.name.substr(0, c.name.find('.'))));
        EXPECT_FALSE(frame->IsModified());
        const CSharedInfo& shared = frame->m_NebFile.GetSharedInfo();
        // Meshes are shown with equal axis scales, lit and without edges. These settings are
        // checked only for mesh rows, since the table says nothing about them for the other kinds.
        if (c.mesh) {
            EXPECT_TRUE(shared.bFixedAspect);
            EXPECT_TRUE(shared.bLighting);
            EXPECT_FALSE(frame->m_NebFile.IsEdgeEnabled());
            EXPECT_EQ(frame->m_NebFile.GetSurfColorTable(), 11);
        }
        if (c.type == NebCurve) {
            // A figure file brings its own window size.
            EXPECT_EQ(frame->GetClientSize(), wxSize(320, 240));
        }
        // A closed wxWidgets frame is destroyed later, from the event loop. Pump gives that a
        // chance to happen before the next row creates its window.
        frame->Close(true);
        Pump();
    }
    // The windows were unmodified, so even closing them must not have raised the save question.
    EXPECT_TRUE(m_Boxes.empty());
}

TEST_F(NebDocument, UnreadableOrUnknownFilesLeaveTheFiguresUntouched)
{
    const std::wstring stl = Write("tetra.stl", kTetraSTL);
    CNEBFrame* frame = Neb().CreateFrame();
    ASSERT_TRUE(frame->ReadFile(wxString(stl), false));
    // The figure count and one view angle are remembered as a baseline. Together with the title
    // and type they show whether a failed read has touched the document, including its shared
    // settings.
    const int figures = frame->m_NebFile.NebCount();
    const float before = frame->m_NebFile.GetSharedInfo().viewAngle[0];

    // A picture of 64-bit floats, which no reader of the program takes.
    WriteGreyTiff(folder.Path("double.tif").string(), 1, 1, 64, SAMPLEFORMAT_IEEEFP);

    // The window's line, then the reason the reader gave, if any, after the file's name (a
    // reason that repeats the window's line is left out).
    struct Case { std::string name; std::string bytes; const char* logged; const char* reason; };
    // Empty bytes mean that the loop writes no file. For missing.obj the path therefore does not
    // exist, while double.tif was already written above. broken.nbs states an XCount of 99999999
    // with no data behind it, so the reader has to reject it.
    const Case cases[] = {
        {"notes.txt", "solid t\n", "Unknown file type", nullptr},
        {"noextension", "x", "Unknown file type", nullptr},
        {"broken.stl", "solid t\nfacet normal\n", "Failed to open: ", "broken.stl: File length error."},
        {"missing.obj", "", "Failed to open: ", nullptr},
        {"broken.nbs", "NebType 2\nXCount 99999999\n", "Failed to open: ", "broken.nbs: Not a figure file: "},
        {"double.tif", "", "Failed to open: ", "double.tif: TIFF files of 64-bit floating-point samples cannot be read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = c.bytes.empty() ? folder.Wide(Utf8ToWide(c.name)) : Write(c.name, c.bytes);
        // The records are cleared for each row because the exact number of lines is checked below.
        m_pLog->records.clear();
        // Both ways of reading are tried: into this window, and into a new one. The second must
        // fail before a frame is left behind, hence the count of 1 in both passes.
        for (bool newWindow : {false, true}) {
            EXPECT_FALSE(frame->ReadFile(wxString(path), newWindow));
            EXPECT_EQ(Neb().GetFrameCount(), 1);  // no window made for a file not read
        }
        EXPECT_EQ(frame->m_NebFile.NebCount(), figures);
        EXPECT_EQ(frame->m_NebFile.GetNebType(0), NebBasicShape);
        // Exact comparison of floats is right here, because the value must not have been written
        // at all.
        EXPECT_EQ(frame->m_NebFile.GetSharedInfo().viewAngle[0], before);
        EXPECT_EQ(frame->GetTitle(), "tetra");
        EXPECT_TRUE(m_pLog->Has(wxLOG_Error, c.logged));
        EXPECT_TRUE(m_pLog->Has(wxLOG_Error, wxString(path)));
        // Two reads, each with its window's line and the reason.
        EXPECT_EQ(m_pLog->records.size(), c.reason ? 4u : 2u);
        if (c.reason) {
            EXPECT_TRUE(m_pLog->Has(wxLOG_Error, c.reason));
        }
    }
}

TEST_F(NebDocument, OpenCommandOpensIntoEmptyThenNewWindows)
{
    const std::wstring a = Write("a.stl", kTetraSTL), b = Write("b.obj", kTetraOBJ);
    CNEBFrame* frame = Neb().CreateFrame();
    // An empty array stands for a file chooser closed without a choice.
    m_FileAnswers = {wxArrayString()};
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    frame->GetEventHandler()->ProcessEvent(open);  // cancelled: nothing happens
    EXPECT_TRUE(frame->IsEmpty());

    wxArrayString two;
    two.Add(wxString(a));
    two.Add(wxString(b));
    m_FileAnswers = {two};
    frame->GetEventHandler()->ProcessEvent(open);
    // The first file fills the empty window and the second gets a window of its own, so one
    // command turns one frame into two, in the order of the answer.
    ASSERT_EQ(Neb().GetFrameCount(), 2);
    EXPECT_EQ(frame->GetTitle(), "a");
    EXPECT_EQ(Neb().GetFramePtr(1)->GetTitle(), "b");

    wxArrayString many;
    // Eleven files are refused as a whole: the window count stays at 2, so none of them is opened
    // before the message appears.
    for (int i = 0; i < 11; ++i)
        many.Add(wxString(a));
    m_FileAnswers = {many};
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(Neb().GetFrameCount(), 2);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Too many images.\n\nUse Batch -> Load.");
}

// The figures of the hand-over are in no file: closing asks Save / Discard / Cancel.
TEST_F(NebDocument, ClosingUnsavedFiguresAsksFirst)
{
    const float x[3] = {0, 1, 2}, y[3] = {3, 1, 2};
    // Each call makes a new window with a modified curve. The arrays are captured by reference and
    // outlive every use of the lambda in this test.
    auto handOver = [&] {
        CNEBFrame* frame = Neb().CreateFrame();
        EXPECT_TRUE(frame->Read(NebCurve, x, 3, y, 3, static_cast<const int*>(nullptr), 0, nullptr, 0, true));
        EXPECT_TRUE(frame->IsModified());
        return frame;
    };

    // Cancel keeps the window; Save with a cancelled file chooser keeps it too.
    CNEBFrame* frame = handOver();
    // The first close takes wxCANCEL and the second wxYES. No file answer is queued, so the
    // chooser behind that Yes is cancelled and the window has to survive as well.
    m_Answers = {wxCANCEL, wxYES};
    frame->Close(false);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 1);
    frame->Close(false);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 1);
    // Two closes gave two questions, so each attempt asks once, and a cancelled save does not
    // silence the next question.
    ASSERT_EQ(m_Boxes.size(), 2u);
    // The style may carry other flags such as an icon, so it is masked first. wxYES_NO is wxYES
    // and wxNO together, so all three buttons must be present.
    EXPECT_EQ(m_Boxes[0].style & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);

    // Save writes the figure file and the window closes.
    const std::wstring saved = folder.Wide(L"kept.txt");
    m_Answers = {wxYES};
    wxArrayString savePath;
    savePath.Add(wxString(saved));
    m_FileAnswers = {savePath};
    frame->Close(false);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 0);
    CNebFile reread;
    // The chooser answered kept.txt, but the figures are found in kept.nbs: saving replaces the
    // extension.
    ASSERT_TRUE(reread.Open(folder.Wide(L"kept.nbs").c_str()));
    EXPECT_EQ(reread.NebCount(), 1);

    // Discard closes without a file; the File > Close command asks the same way.
    frame = handOver();
    // Unlike Close on the frame, the menu command empties the window and leaves it open. The first
    // event is cancelled and keeps the figure, the second discards it, and the frame can still be
    // asked for its state afterwards.
    m_Answers = {wxCANCEL, wxNO};
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(frame->m_NebFile.NebCount(), 1);
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_TRUE(frame->IsEmpty());
    EXPECT_FALSE(frame->IsModified());
    // The number of boxes is noted so that the following close can be shown to add none.
    const size_t boxes = m_Boxes.size();
    frame->Close(false);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 0);
    EXPECT_EQ(m_Boxes.size(), boxes);  // nothing left to ask about

    // A forced close (Exit all) still offers the save, but cannot be cancelled.
    frame = handOver();
    m_Answers = {wxNO};
    frame->Close(true);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 0);
    // Only the missing Cancel button is checked on the latest box: with wxNO answered, the window
    // has to go.
    EXPECT_EQ(m_Boxes.back().style & wxCANCEL, 0);
}

TEST_F(NebDocument, SaveForcesTheFigureExtensionAndReportsFailures)
{
    CNEBFrame* frame = Neb().CreateFrame();
    const float x[2] = {0, 1}, y[2] = {5, 6};
    ASSERT_TRUE(frame->Read(NebCurve, x, 2, y, 2, static_cast<const int*>(nullptr), 0, nullptr, 0, false));
    // As with the save on closing, plot.txt is written as plot.nbs, and success resets the
    // modified flag.
    EXPECT_TRUE(frame->SaveFile(wxString(folder.Wide(L"plot.txt"))));
    EXPECT_FALSE(frame->IsModified());
    CNebFile reread;
    EXPECT_TRUE(reread.Open(folder.Wide(L"plot.nbs").c_str()));

    // The save above has just cleared the flag. It is set again so that the check after the failed
    // save can tell "left alone" from "never set".
    frame->SetModified(true);
    m_pLog->records.clear();
    // The folders in this path do not exist, so the file cannot be created there.
    const std::wstring blocked = folder.Wide(L"missing/dir/plot.nbs");
    EXPECT_FALSE(frame->SaveFile(wxString(blocked)));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to save: "));
    EXPECT_TRUE(frame->IsModified());

    // Only a colour bar and a legend: no shape section is appended.
    frame->EnableColorbar(true);
    frame->EnableLegend(true);
    // Colour bar and legend are ordinary entries of the shape list, but they count as special
    // shapes. With nothing else in the list the file gets no CANVASRGB text;
    // FigureFilesCarryTheOverlayShapes checks the opposite case.
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 2);
    EXPECT_TRUE(frame->OnlyHasSpecialShapes());
    EXPECT_TRUE(frame->SaveFile(wxString(folder.Wide(L"bars.nbs"))));
    EXPECT_EQ(ReadBytes(folder.Wide(L"bars.nbs")).find("CANVASRGB"), std::string::npos);
}

// File > Save writes each texture beside the figure file; reopening the file brings it back.
TEST_F(NebDocument, SaveKeepsTheTexture)
{
    // One picture serves twice, as the height map that makes the figure and as the texture laid on
    // it.
    const std::wstring picture = MakePicture("tex.png");
    CNEBFrame* frame = Neb().CreateFrame();
    ASSERT_TRUE(frame->ReadFile(wxString(picture), false));
    ASSERT_TRUE(frame->m_NebFile.OpenTexImage(picture.c_str()));
    // This is a copy, not a reference, so the comparison at the end does not depend on what saving
    // does to the document.
    const SPicture texture = frame->m_NebFile.GetInfo(0).texture;
    ASSERT_TRUE(texture.IsOk());

    wxArrayString savePath;
    savePath.Add(wxString(folder.Wide(L"textured.nbs")));
    m_FileAnswers = {savePath};
    wxCommandEvent save(wxEVT_MENU, ENebCmd::FileSave);
    frame->GetEventHandler()->ProcessEvent(save);
    // The texture's name is built from the figure file's name: textured.nbs leads to
    // textured_tex1.png. The text holds the bare name without a folder, so the two files can be
    // moved together.
    EXPECT_NE(ReadBytes(folder.Wide(L"textured.nbs")).find("TexFile textured_tex1.png\n"), std::string::npos);
    wxImage written;
    ASSERT_TRUE(written.LoadFile(wxString(folder.Wide(L"textured_tex1.png")), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(written.GetWidth(), 4);
    EXPECT_EQ(written.GetHeight(), 3);

    // A second window reads the files from disk, so the texture compared below cannot be left over
    // from the first document.
    CNEBFrame* reopened = Neb().CreateFrame();
    ASSERT_TRUE(reopened->ReadFile(wxString(folder.Wide(L"textured.nbs")), false));
    ASSERT_EQ(reopened->m_NebFile.NebCount(), 1);
    const SPicture& back = reopened->m_NebFile.GetInfo(0).texture;
    EXPECT_EQ(back.width, texture.width);
    EXPECT_EQ(back.height, texture.height);
    EXPECT_EQ(back.rgb, texture.rgb);
}

TEST_F(NebDocument, HandOverReachesTheReceiverOrTheAddressedWindow)
{
    // No NEB window: the hand-over makes one, which becomes the receiver.
    const float x[4] = {0, 1, 2, 3}, y[4] = {2, 3, 5, 7};
    ASSERT_TRUE(App().ShowNeb(NebCurve, x, 4, y, 4, static_cast<const int*>(nullptr), 0, nullptr, 0, false));
    ASSERT_EQ(Neb().GetFrameCount(), 1);
    CNEBFrame* receiver = Neb().GetFramePtr(0);
    EXPECT_TRUE(Neb().IsRecFrame(receiver));
    EXPECT_EQ(receiver->m_NebFile.NebCount(), 1);
    // The NebType line comes ahead of the Name line, and the name lands on figure 0. The same text
    // with NebType 7, a figure that does not exist, must not rename figure 0.
    ASSERT_TRUE(App().CmdNeb("NebType 0\nName primes\n", true));
    EXPECT_EQ(receiver->m_NebFile.GetNebName(0), "primes");
    // The result of the call is left open. The check fails only if the command reports success and
    // figure 0 has also taken the name "none".
    EXPECT_FALSE(App().CmdNeb("NebType 7\nName none\n", true) && receiver->m_NebFile.GetNebName(0) == "none");

    // The same figure again updates it in place; the name set by the command text stays.
    const float y2[4] = {1, 1, 2, 3};
    ASSERT_TRUE(App().ShowNeb(NebCurve, x, 4, y2, 4, static_cast<const int*>(nullptr), 0, nullptr, 0, true));
    EXPECT_EQ(receiver->m_NebFile.GetNebName(0), "primes");
    std::vector<float> out;
    // The output holds just the four y values, so it can be compared with y2 directly and shows
    // that the data was replaced.
    ASSERT_TRUE(receiver->m_NebFile.OutputData(0, 1, &out));
    EXPECT_EQ(out, std::vector<float>(y2, y2 + 4));

    // Index count: a new window, addressed again by the same index.
    const int index = Neb().GetFrameCount();
    ASSERT_TRUE(Neb().ShowNeb(NebCurve, x, 4, y, 4, static_cast<const int*>(nullptr), 0, nullptr, 0, false, index));
    ASSERT_EQ(Neb().GetFrameCount(), 2);
    ASSERT_TRUE(Neb().CmdNeb("FixedAspect 1\nNebType 0\nName second\n", true, index));
    CNEBFrame* second = Neb().GetFramePtr(1);
    // A window made by index does not take over as receiver. Calls without an index still go to
    // the first window, whose name is checked again below.
    EXPECT_FALSE(Neb().IsRecFrame(second));
    EXPECT_EQ(second->m_NebFile.GetNebName(0), "second");
    EXPECT_TRUE(second->m_NebFile.GetSharedInfo().bFixedAspect);
    EXPECT_EQ(receiver->m_NebFile.GetNebName(0), "primes");

    // Without apply the command text changes the document only; with it the window takes the view.
    const wxSize before = second->GetClientSize();
    ASSERT_TRUE(second->ReadCmd("WinSize 333 222\n", false));
    EXPECT_EQ(second->GetClientSize(), before);
    EXPECT_EQ(second->m_NebFile.GetSharedInfo().winSize, CSize2D<int>(333, 222));
    ASSERT_TRUE(second->ReadCmd("WinSize 333 222\n", true));
    EXPECT_EQ(second->GetClientSize(), wxSize(333, 222));

    // The headers form: a receiver with two figures sent one keeps its second one.
    Neb().SetRecFrame(second);
    ASSERT_TRUE(App().ShowNeb(NebCurve, x, 4, y, 4, static_cast<const int*>(nullptr), 0, nullptr, 0, false));
    CNebFile extra;
    ASSERT_TRUE(extra.ReadCurve(x, y, nullptr, 4, false));
    second->m_NebFile.Append(extra);
    ASSERT_EQ(second->m_NebFile.NebCount(), 2);
    SNebHeader header = extra.GetHeader(0);
    // The byte count is filled in here to match the data block that is passed beside the header.
    header.nDataBytes = static_cast<int32_t>(extra.DataByteSize(0));
    // The block points into the memory of extra, so extra must stay alive and unchanged until
    // ShowNeb has returned.
    void* block = extra.XPtr(0);
    ASSERT_TRUE(App().ShowNeb(&header, &block, 1, true));
    EXPECT_EQ(second->m_NebFile.NebCount(), 2);
    EXPECT_TRUE(second->IsModified());
}

TEST_F(NebDocument, BatchListDropAndFallback)
{
    CNEBFrame* frame = Neb().CreateFrame();
    // Positions out of range are clamped: -3 inserts at the front and 9 at the end. The first
    // entry also makes index 0 the current one. The three calls together give a, b, c.
    frame->InsertToBatch(-3, "b");
    EXPECT_EQ(frame->m_nBatchIdx, 0);
    frame->InsertToBatch(9, "c");
    frame->InsertToBatch(0, "a");
    EXPECT_EQ(frame->m_vBatch, (std::vector<wxString>{"a", "b", "c"}));
    // Inserting does not shift the current index. Entry 2 was "c"; after "z" goes to the front the
    // list is z, a, b, c and index 2 names "b".
    frame->m_nBatchIdx = 2;
    frame->InsertToBatch(0, "z");
    EXPECT_EQ(frame->m_nBatchIdx, 2);
    frame->ClearBatch();
    // -1 means that there is no current entry, which keeps it apart from index 0, the first one.
    EXPECT_EQ(frame->m_nBatchIdx, -1);
    EXPECT_TRUE(frame->WarnEmptyBatch("Batch"));
    EXPECT_EQ(m_Boxes.back().message, "Please load source figures into a batch.");

    // Entry 2 and 1 are missing: both are removed and entry 0 opens.
    const std::wstring good = Write("good.stl", kTetraSTL);
    frame->AddToBatch(wxString(good));
    frame->AddToBatch(wxString(folder.Wide(L"gone1.stl")));
    frame->AddToBatch(wxString(folder.Wide(L"gone2.stl")));
    // The return value is the index that was opened in the end, after the search went down from 2
    // to 0. The list shrinks from three entries to one on the way.
    EXPECT_EQ(frame->ReadBatchFile(2, false), 0);
    EXPECT_EQ(frame->m_vBatch.size(), 1u);
    EXPECT_EQ(frame->GetTitle(), "good");

    // Dropping on a window with a figure opens a new window with the regular files only.
    const std::wstring other = Write("other.obj", kTetraOBJ);
    wxArrayString dropped;
    dropped.Add(wxString(other));
    // An empty name yields the path of the folder itself. It is reported in the log and left out,
    // while the files before and after it are kept in order.
    dropped.Add(wxString(folder.Wide(L"")));  // a folder
    dropped.Add(wxString(good));
    m_pLog->records.clear();
    CNebDropTarget dropTarget(frame);
    // The first window already shows good.stl, so the drop must not replace its figure. The new
    // window takes the two files as its batch and opens entry 0.
    EXPECT_TRUE(dropTarget.OnDropFiles(0, 0, dropped));
    ASSERT_EQ(Neb().GetFrameCount(), 2);
    CNEBFrame* target = Neb().GetFramePtr(1);
    EXPECT_EQ(target->m_vBatch, (std::vector<wxString>{wxString(other), wxString(good)}));
    EXPECT_EQ(target->m_nBatchIdx, 0);
    EXPECT_EQ(target->GetTitle(), "other");
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, wxString(folder.Wide(L""))));

    // Batch navigation: Next opens entry 1.
    wxCommandEvent next(wxEVT_MENU, ENebCmd::BatchGotoNextDownOrRight);
    target->GetEventHandler()->ProcessEvent(next);
    EXPECT_EQ(target->m_nBatchIdx, 1);
    EXPECT_EQ(target->GetTitle(), "good");
}

TEST_F(NebDocument, FigureLockAndExportFolderQuestions)
{
    struct Case { const char* answer; bool packs; unsigned packed; };
    // The first character goes into the lowest byte: 'A' is 0x41, 'b' 0x62, '1' 0x31 and 'z' 0x7a,
    // which gives 0x7a316241. Texts of three or five characters, one with a hyphen and the empty
    // one are refused.
    const Case cases[] = {
        {"Ab1z", true, 'A' | ('b' << 8) | ('1' << 16) | (unsigned('z') << 24)},
        {"abc", false, 0}, {"abcde", false, 0}, {"ab-1", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        unsigned packed = 0;
        EXPECT_EQ(PackFigureLock(c.answer, &packed), c.packs);
        if (c.packs) {
            EXPECT_EQ(packed, c.packed);
        }
    }

    CNEBFrame* frame = Neb().CreateFrame();
    const float x[2] = {0, 1}, y[2] = {5, 6};
    ASSERT_TRUE(frame->Read(NebCurve, x, 2, y, 2, static_cast<const int*>(nullptr), 0, nullptr, 0, false));
    unsigned lock = 0;
    ASSERT_TRUE(PackFigureLock("Ab1z", &lock));
    frame->m_NebFile.SetPassword(lock);
    // The three answers serve the three calls in turn: the right text, the same letters in the
    // other case, and an empty text that acts as a cancel. Case matters because the packed
    // character codes are compared.
    m_TextAnswers = {"Ab1z", "aB1Z", ""};
    EXPECT_TRUE(frame->EnterPassword("Enter old password."));
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_FALSE(frame->EnterPassword("Enter old password."));
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong password.");
    EXPECT_FALSE(frame->EnterPassword("Enter old password."));  // cancelled: no box
    EXPECT_EQ(m_Boxes.size(), 1u);

    // The old text shows that the call clears the folder. No to the first question and Yes to the
    // second gives success with an empty folder name.
    wxString exportFolder = "stale";
    m_Answers = {wxNO, wxYES};
    EXPECT_TRUE(frame->SelectExportFolder("Export", &exportFolder));
    EXPECT_TRUE(exportFolder.empty());
    // Yes leads to the folder chooser, and no folder answer is queued, so the call fails.
    m_Answers = {wxYES};
    EXPECT_FALSE(frame->SelectExportFolder("Export", &exportFolder));  // chooser cancelled
    m_Answers = {wxYES};
    m_DirAnswers = {"/tmp/out"};
    EXPECT_TRUE(frame->SelectExportFolder("Export", &exportFolder));
    EXPECT_EQ(exportFolder, "/tmp/out");
    // No to both questions gives up, whereas No followed by Yes was accepted above.
    m_Answers = {wxNO, wxNO};
    EXPECT_FALSE(frame->SelectExportFolder("Export", &exportFolder));
}

TEST_F(NebDocument, HighlightStatusLineAndLegend)
{
    // The three values fit 0.1 + 0.9 / n for n figures: 0.1 + 0.45 = 0.55 for two and 0.1 + 0.09 =
    // 0.19 for ten. A single figure stays opaque.
    EXPECT_FLOAT_EQ(HighlightAlpha(1), 1.0f);
    EXPECT_FLOAT_EQ(HighlightAlpha(2), 0.55f);
    EXPECT_FLOAT_EQ(HighlightAlpha(10), 0.19f);
    struct Angle { float radians; int degrees; };
    // The last rows pin down the rounding: half a degree goes away from zero on both sides, to 1
    // and -1. 0.5236 radians is just over 30 degrees.
    const Angle angles[] = {{0.5236f, 30}, {-0.7854f, -45}, {0.5f * float(M_PI) / 180.0f, 1},
                            {-0.5f * float(M_PI) / 180.0f, -1}, {0, 0}};
    for (const Angle& a : angles)
        EXPECT_EQ(ViewAngleDegrees(a.radians), a.degrees) << a.radians;

    CNEBFrame* frame = Neb().CreateFrame();
    const float x[2] = {0, 1}, y[2] = {5, 6};
    CNebFile three;
    // The last argument of ReadCurve appends. It is false for the first curve, which starts the
    // document, and true for the next two, giving three figures.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(three.ReadCurve(x, y, nullptr, 2, i > 0));
    three.SetXAngle(0.5236f);
    three.SetZAngle(-0.7854f);
    frame->m_NebFile.Swap(three);
    frame->m_NebFile.SetSel(1);
    frame->UpdateDisp(0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), " Viewing angle: 30, 0, -45");

    // The background is saved for comparison, since it has to be the same once the highlight has
    // ended.
    float bk[3];
    frame->m_NebFile.GetBKColor(bk);
    frame->BeginHighlight();
    EXPECT_TRUE(frame->m_pSliderObject->IsEnabled());
    EXPECT_EQ(frame->m_pSliderObject->GetMax(), 2);
    EXPECT_EQ(frame->m_pSliderObject->GetValue(), 1);
    // With three figures the others get 0.1 + 0.9 / 3 = 0.4, and the selected one, index 1, is
    // opaque. The slider runs over the figure indices, hence its maximum of 2.
    const float expected[3] = {0.4f, 1.0f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        // GetAlpha reads the selected figure, so the loop has to move the selection. It is put
        // back to 1 afterwards.
        frame->m_NebFile.SetSel(i);
        EXPECT_FLOAT_EQ(frame->m_NebFile.GetAlpha(), expected[i]) << i;
    }
    frame->m_NebFile.SetSel(1);
    // A figure removed under the highlight ends it; every figure keeps its transparency.
    frame->m_NebFile.RemoveNeb(2);
    frame->UpdateDisp(0);
    EXPECT_FALSE(frame->m_pSliderObject->IsEnabled());
    float restored[3];
    frame->m_NebFile.GetBKColor(restored);
    EXPECT_EQ(std::vector<float>(restored, restored + 3), std::vector<float>(bk, bk + 3));
    frame->m_NebFile.SetSel(0);
    EXPECT_FLOAT_EQ(frame->m_NebFile.GetAlpha(), 0.4f);
    frame->EndHighlight();  // off already: nothing changes
    EXPECT_FLOAT_EQ(frame->m_NebFile.GetAlpha(), 0.4f);

    // A legend appears only over figures, centred at its stored position the first time.
    frame->m_NebFile.GetSharedInfo().legendPos = CPt2D<float>(0.5f, 0.25f);
    frame->EnableLegend(true);
    int index = -1;
    CLegend* legend = frame->GetLegendPtr(&index);
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->GetCount() > 0, true);
    const wxSize client = frame->GetClientSize();
    EXPECT_NEAR(legend->Center().x, client.x * 0.5, 1e-3);
    EXPECT_NEAR(legend->Center().y, client.y * 0.25, 1e-3);
    EXPECT_TRUE(frame->m_NebFile.GetSharedInfo().bLegend);
    frame->m_NebFile.Clear(false);
    frame->EnableLegend(true);  // no figures: the legend goes whatever the argument
    EXPECT_EQ(frame->GetLegendPtr(nullptr), nullptr);
    EXPECT_FALSE(frame->m_NebFile.GetSharedInfo().bLegend);
    // The colour bar follows the same rule as the legend: with no figures, asking for it adds
    // nothing.
    frame->EnableColorbar(true);
    EXPECT_EQ(frame->GetColorbarPtr(nullptr), nullptr);
}

// NEB-side code hands images, shapes and batches to new VY windows; the caller keeps the
// window's former, empty object.
TEST_F(NebDocument, ObjectsMoveIntoNewVYWindows)
{
    CImg2D<float> image(3, 2);
    for (int i = 0; i < 6; ++i)
        image.Ptr()[i] = float(i);
    // The object is passed by address because its contents are moved out. Afterwards the image
    // here has width 0 and no data, while the window shows 5 in the last of its 3 by 2 pixels.
    App().CreateVYFrame(&image);
    ASSERT_EQ(VY().GetFrameCount(), 1);
    CVYFrame* first = VY().GetFramePtr(0);
    EXPECT_EQ(first->GetImageSize(), CSize2D<int>(3, 2));
    EXPECT_FLOAT_EQ(first->m_FltImg.Data()[5], 5.0f);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Ptr(), nullptr);

    CDispMgr shapes;
    shapes.SetCanvSize(50, 40);
    shapes.AddRect(CRect<double>(5, 5, 20, 15), SColor(255, 0, 0), true);
    App().CreateVYFrame(&shapes);
    ASSERT_EQ(VY().GetFrameCount(), 2);
    EXPECT_EQ(VY().GetFramePtr(1)->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(shapes.GetCount(), 0);

    const std::wstring a = MakePicture("first.png"), b = MakePicture("second.png");
    CImgBatch batch;
    batch.Add(wxString(a));
    batch.Add(wxString(b));
    // The second entry is selected before the hand-over, and the title below shows that the
    // selection moved along with the list.
    batch.SetSel(1);
    App().CreateVYFrame(&batch);
    ASSERT_EQ(VY().GetFrameCount(), 3);
    CVYFrame* third = VY().GetFramePtr(2);
    EXPECT_EQ(third->m_ImgBatch.GetCount(), 2);
    EXPECT_EQ(third->GetImageSize(), CSize2D<int>(4, 3));  // the selected entry is shown
    EXPECT_TRUE(third->GetTitle().Contains("second"));
    EXPECT_EQ(batch.GetCount(), 0);

    // Toggle opens an empty window of the other application.
    App().Toggle(false);
    ASSERT_EQ(VY().GetFrameCount(), 4);
    EXPECT_TRUE(VY().GetFramePtr(3)->IsEmpty());
    App().Toggle(true);
    ASSERT_EQ(Neb().GetFrameCount(), 1);
    EXPECT_TRUE(Neb().GetFramePtr(0)->IsEmpty());
    EXPECT_TRUE(Neb().IsRecFrame(Neb().GetFramePtr(0)));
}

// A figure file keeps the window's own 2D shapes: they are appended on save and come back on open.
TEST_F(NebDocument, FigureFilesCarryTheOverlayShapes)
{
    CNEBFrame* frame = Neb().CreateFrame();
    ASSERT_TRUE(frame->ReadFile(wxString(Write("t.stl", kTetraSTL)), false));
    const wxSize client = frame->m_pView->GetClientSize();
    // The canvas size is set before the rectangle is added, so that its coordinates belong to a
    // canvas as large as the view.
    frame->m_DispMgr.SetCanvSize(client.x, client.y);
    frame->m_DispMgr.AddRect(CRect<double>(10, 10, 40, 30), SColor(0, 255, 0), true);
    frame->EnableColorbar(true);
    ASSERT_EQ(frame->m_DispMgr.GetCount(), 2);
    // One ordinary rectangle beside the colour bar is enough to make the save append the shape
    // section.
    EXPECT_FALSE(frame->OnlyHasSpecialShapes());
    ASSERT_TRUE(frame->SaveFile(wxString(folder.Wide(L"withshapes.nbs"))));
    EXPECT_NE(ReadBytes(folder.Wide(L"withshapes.nbs")).find("CANVASRGB"), std::string::npos);

    CNEBFrame* other = Neb().CreateFrame();
    ASSERT_TRUE(other->ReadFile(wxString(folder.Wide(L"withshapes.nbs")), false));
    EXPECT_EQ(other->m_NebFile.NebCount(), 1);
    EXPECT_GE(other->m_DispMgr.GetCount(), 1);
    // The rectangle is looked for by size, not by position in the list, because other shapes may
    // be restored with it. It was drawn 30 wide, from 10 to 40, and the limit of 25 leaves room
    // for a small change.
    bool rect = false;
    for (int i = 0; i < other->m_DispMgr.GetCount(); ++i)
        rect = rect || other->m_DispMgr.GetPtr(i)->BoundingRect().Width() > 25;
    EXPECT_TRUE(rect);
}

// A new window takes the background and axis settings of the settings file; saving writes them.
TEST_F(NebDocument, NewWindowsReadTheWindowSettings)
{
    const std::wstring path = SettingFilePath();
    // The settings file is shared with other tests, so its bytes are kept here and put back at the
    // end.
    const std::string kept = ReadBytes(path);
    // The file must be in place before CreateFrame, because a window takes these values when it is
    // made. Colours are stored as bytes and used as fractions: 255 becomes 1.0 and 51 becomes 51 /
    // 255 = 0.2.
    WriteBytes(path, "XA_LANGUAGE English\nXA_3D_BK_COLOR 255 0 51\nXA_3D_AXIS_SHOW 0\n");
    CNEBFrame* frame = Neb().CreateFrame();
    float bk[3];
    frame->m_NebFile.GetBKColor(bk);
    EXPECT_FLOAT_EQ(bk[0], 1.0f);
    EXPECT_FLOAT_EQ(bk[2], 0.2f);
    EXPECT_FALSE(frame->m_NebFile.GetSharedInfo().bAxis);
    frame->m_NebFile.GetSharedInfo().bAxis = true;
    frame->SaveSetting();
    const std::string text = ReadBytes(path);
    // rfind with position 0 tests for a prefix. The language line is kept and the known keys stay
    // where they were with the axis flag now 1, while XA_3D_AXIS_COLOR, which was not in the file,
    // follows them.
    EXPECT_EQ(text.rfind("XA_LANGUAGE English\nXA_3D_BK_COLOR 255 0 51\nXA_3D_AXIS_SHOW 1\nXA_3D_AXIS_COLOR ", 0), 0u);
    // Empty contents are treated as no file, which is then removed. The checks above are EXPECTs,
    // which carry on after a failure, so this step is still reached when one of them fails.
    if (kept.empty())
        std::remove(WideToUtf8(path).c_str());
    else
        WriteBytes(path, kept);
}

// The two-pass input of a drawn shape and the grid spacing a new window takes over.
TEST_F(NebDocument, ShapeInputAndGridSpacing)
{
    CNEBFrame* frame = Neb().CreateFrame();
    frame->m_DispMgr.SetGridSize(5);
    CRect<double> rect;
    // The first call returns false: it only starts the shape, stores its index in m_nInputShape
    // and shows the prompt. A command therefore has to return on false and be run again once the
    // shape is drawn.
    EXPECT_FALSE(frame->CreateRect(ENebCmd::DrawCreateRectangle, "Input rectangle", &rect, true));
    const int index = frame->m_nInputShape;
    ASSERT_GE(index, 0);
    EXPECT_EQ(frame->m_pView->GetMessage(), "Input rectangle");
    // While the rectangle is pending, the command's next call reads it.
    EXPECT_TRUE(frame->CreateRect(ENebCmd::DrawCreateRectangle, "Input rectangle", &rect, true));
    EXPECT_EQ(frame->m_nInputShape, index);
    // A line is another kind: a new shape starts.
    CLine2D<double> line;
    EXPECT_FALSE(frame->CreateLine(ENebCmd::DrawCreateLine, "Input line", &line, false));
    EXPECT_NE(frame->m_nInputShape, index);
    // The count is taken while the line is still pending, so an equal count after EndCreateShape
    // means that the line stayed.
    const int shapes = frame->m_DispMgr.GetCount();
    frame->EndCreateShape();  // kept: remove-after-use was false
    EXPECT_EQ(frame->m_DispMgr.GetCount(), shapes);
    EXPECT_EQ(frame->m_nInputShape, -1);
    EXPECT_TRUE(frame->m_pView->GetMessage().empty());
    // The same steps with true as the last argument: the pending rectangle is removed again by
    // EndCreateShape, and the count returns to its former value.
    EXPECT_FALSE(frame->CreateRect(ENebCmd::DrawCreateRectangle, "Input rectangle", &rect, true));
    frame->EndCreateShape();
    EXPECT_EQ(frame->m_DispMgr.GetCount(), shapes);  // the rectangle drawn for use went again

    // The new window takes the grid size of 5 that was set on the first window above.
    CNEBFrame* second = Neb().CreateFrame();
    EXPECT_EQ(second->m_DispMgr.GetGridSize(), 5.0);
}

// The refresh keeps the mouse mode in step with the document: 2D figures are neither rotated
// nor lit, and light moves need the light on.
TEST_F(NebDocument, RefreshAdjustsTheMouseMode)
{
    CNEBFrame* frame = Neb().CreateFrame();
    CNEBView* view = frame->m_pView;
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSRotate);
    frame->UpdateDisp(0);  // empty: unchanged
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSRotate);

    const float x[3] = {0, 1, 2}, y[3] = {1, 0, 1};
    CNebFile curve;
    ASSERT_TRUE(curve.ReadCurve(x, y, nullptr, 3, false));
    // The light is switched on by hand, so that the refresh has something to turn off for a 2D
    // figure.
    curve.GetSharedInfo().bLighting = true;
    frame->m_NebFile.Swap(curve);
    frame->UpdateDisp(0);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSNone);
    EXPECT_FALSE(frame->m_NebFile.GetSharedInfo().bLighting);
    // Shifting suits 2D figures too, so the refresh must leave this mode alone and reset only the
    // modes that do not fit.
    view->SetMouseCode(CNEBView::MSShift);
    frame->UpdateDisp(0);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSShift);

    ASSERT_TRUE(frame->ReadFile(wxString(Write("t.stl", kTetraSTL)), false));
    frame->m_NebFile.GetSharedInfo().bLighting = false;
    // Moving the light makes no sense with the light off. For a mesh the refresh falls back to
    // rotating, not to MSNone as it did for the curve.
    view->SetMouseCode(CNEBView::MSMoveLight);
    frame->UpdateDisp(0);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSRotate);

    // The View menu's mode items toggle the mode.
    wxCommandEvent shift(wxEVT_MENU, ENebCmd::ViewMouseCodeShift);
    frame->GetEventHandler()->ProcessEvent(shift);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSShift);
    // Choosing the active mode again switches it off. It ends at MSNone and does not return to the
    // MSRotate that was active before.
    frame->GetEventHandler()->ProcessEvent(shift);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSNone);
}
