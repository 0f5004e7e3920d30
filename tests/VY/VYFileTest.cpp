#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/image.h>

#include "Display/TiffTestFile.h"
#include "Image/RawFile.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"
#include "WriteFailure.h"

using QOR::CPt2D;
using QOR::CRect;

class VYFile : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.file = [this](const wxString& message, const wxString& name, const wxString& filter, long) {
            m_FileMessages.push_back(message);
            m_FileNames.push_back(name);
            m_FileFilters.push_back(filter);
            if (m_Files.empty())
                return wxString();
            const wxString answer = m_Files.front();
            m_Files.pop_front();
            return answer;
        };
        prompts.text = [this](const wxString&, const wxString&, const wxString& value) {
            m_TextDefaults.push_back(value);
            if (m_TextAnswers.empty())
                return wxString();
            const wxString answer = m_TextAnswers.front();
            m_TextAnswers.pop_front();
            return answer;
        };
        prompts.number = [](const wxString&, const wxString&, const wxString&, long, long, long) { return 90L; };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    wxString P(const std::string& name) const { return wxString(m_Folder.Path(name).string()); }
    // A new window with the file name of the test folder opened through File > Open.
    CVYFrame* OpenInNewWindow(const std::string& name)
    {
        CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
        m_Files = {P(name)};
        MenuCommand(frame, wxID_OPEN);
        return frame;
    }

    QOR::Test::TempFolder m_Folder;
    std::deque<wxString> m_Files;
    std::vector<wxString> m_FileNames;
    std::vector<wxString> m_FileMessages;
    std::vector<wxString> m_FileFilters;
    std::deque<wxString> m_TextAnswers;
    std::vector<wxString> m_TextDefaults;
    SVYPromptHandlers m_Old;
};

TEST_F(VYFile, OpensEachSupportedKind)
{
    // Fixtures: a picture, a 16-bit TIFF, float and byte raw images, a volume and a shape file.
    WritePicture(m_Folder, "pic.png", 12, 8);
    QOR::CFltImg ramp(16, 10);
    for (int i = 0; i < 160; ++i)
        ramp.Data()[i] = float(i * 100);
    ASSERT_TRUE(ramp.SaveTIFF16(m_Folder.Path("deep.tiff").string().c_str()));
    ASSERT_TRUE(ramp.Save(m_Folder.WPath("plane.flt").c_str()));
    ASSERT_TRUE(ramp.Save(m_Folder.WPath("bytes.u8").c_str()));
    QOR::CImg3D<unsigned char> volume;
    volume.Alloc(5, 4, 3, 7);
    ASSERT_TRUE(volume.Save(m_Folder.WPath("cube.im3").c_str()));
    QOR::CDispMgr drawing;
    drawing.SetCanvSize(40, 30);
    drawing.AddRect(CRect<double>(2, 2, 20, 20), QOR::SColor(255, 0, 0), true);
    ASSERT_TRUE(QOR::SaveSHP(m_Folder.WPath("drawing.shp").c_str(), &drawing));
    std::ofstream(m_Folder.Path("broken.flt")) << "not an image";

    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("broken.flt") + "\n" + P("deep.tiff") + "\n" + P("pic.png") + "\n" + P("plane.flt") + "\n" +
               P("bytes.u8") + "\n" + P("cube.im3") + "\n" + P("drawing.shp")};
    MenuCommand(frame, wxID_OPEN);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "broken.flt"));
    ASSERT_EQ(VY().GetFrameCount(), 6);
    // The unreadable first file left this window for the TIFF.
    EXPECT_EQ(frame->GetTitle(), "deep");
    EXPECT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(16, 10));
    EXPECT_EQ(frame->m_FltImg.Data()[159], 15900.0f);
    EXPECT_EQ(VY().GetFramePtr(1)->GetImageSize(), QOR::CSize2D<int>(12, 8));
    EXPECT_EQ(VY().GetFramePtr(2)->m_FltImg.Data()[5], 500.0f);
    EXPECT_EQ(VY().GetFramePtr(3)->GetImageSize(), QOR::CSize2D<int>(16, 10));
    CVYFrame* cube = VY().GetFramePtr(4);
    EXPECT_EQ(cube->m_Img3D.Depth(), 3);
    EXPECT_EQ(cube->m_FltImg.GetDisplayMode(), QOR::CFltImg::FixedLimits);
    EXPECT_EQ(cube->GetTitle(), "cube 0");
    CVYFrame* shapes = VY().GetFramePtr(5);
    EXPECT_EQ(shapes->m_DispMgr.GetCount(), 1);
    EXPECT_EQ(shapes->GetCanvasWidth(), 40);

    // A shape file whose image line leaves its folder is refused; the window stays empty.
    std::filesystem::create_directory(m_Folder.Path("sub"));
    ASSERT_TRUE(ramp.Save(m_Folder.WPath("outside.flt").c_str()));
    std::ofstream(m_Folder.Path("sub/escape.shp")) << "QOR++ VY shape file\nIMAGEFILE ../outside.flt\n\n";
    CVYFrame* empty = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("sub/escape.shp")};
    MenuCommand(empty, wxID_OPEN);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "escape.shp"));
    empty->Close(true);
    Pump();

    // Eleven files: only the message.
    wxString eleven;
    for (int i = 0; i < 11; ++i)
        eleven += P("pic.png") + "\n";
    m_Files = {eleven};
    MenuCommand(frame, wxID_OPEN);
    EXPECT_EQ(m_Boxes.back().message, "Too many images.\n\nUse Batch -> Load.");
    EXPECT_EQ(VY().GetFrameCount(), 6);

    // An image opened onto a volume-only window goes to a new window.
    cube->m_FltImg.Free();
    m_Files = {P("pic.png")};
    MenuCommand(cube, wxID_OPEN);
    EXPECT_EQ(cube->m_Img3D.Depth(), 3);
    EXPECT_EQ(VY().GetFrameCount(), 7);
}

TEST_F(VYFile, RefusedAndPartlyReadFilesSayWhyInTheLog)
{
    // A TIFF of 64-bit floats, which no reader of the program takes.
    QOR::Test::WriteGreyTiff(m_Folder.Path("double.tif").string(), 2, 1, 64, SAMPLEFORMAT_IEEEFP);
    // A shape file cut inside its second shape.
    QOR::CDispMgr drawing;
    drawing.SetCanvSize(40, 30);
    drawing.AddRect(CRect<double>(2, 2, 20, 20), QOR::SColor(255, 0, 0), true);
    std::vector<CPt2D<double>> outline;
    for (int i = 0; i < 50; ++i)
        outline.emplace_back(20 + 10 * std::cos(i * 0.1256), 15 + 10 * std::sin(i * 0.1256));
    drawing.Add(new QOR::CPolyDisp(outline, true, QOR::SColor(0, 255, 0), true));
    ASSERT_TRUE(QOR::SaveSHP(m_Folder.WPath("whole.shp").c_str(), &drawing));
    std::string text;
    {
        std::ifstream in(m_Folder.Path("whole.shp"));
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(m_Folder.Path("cut.shp")) << text.substr(0, text.rfind("PLG") + 60);

    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("double.tif") + "\n" + P("cut.shp")};
    testing::internal::CaptureStderr();
    MenuCommand(frame, wxID_OPEN);
    testing::internal::GetCapturedStderr();
    // The refusal: the window's line, then the reader's reason.
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to open: " + P("double.tif")));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "double.tif: TIFF files of 64-bit floating-point samples cannot be read: " +
                                             P("double.tif")));
    // The shape file read in part: its first shape in the window, and a warning.
    ASSERT_EQ(VY().GetFrameCount(), 1);
    EXPECT_EQ(frame->GetTitle(), "cut");
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 1);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Warning, "cut.shp: The file ends inside a PLG record; the shapes before it are kept."));
    EXPECT_FALSE(m_pLog->Has(wxLOG_Error, "cut.shp"));
}

TEST_F(VYFile, SaveAndReopenImageWithDrawing)
{
    CVYFrame* frame = VY().CreateFrame("scan", 32, 24, 0);
    for (int i = 0; i < 32 * 24; ++i)
        frame->m_FltImg.Data()[i] = float(i);
    frame->UpdateDisp(true, 1);
    Pump();
    // A rectangle drawn with the mouse.
    m_TextAnswers.clear();
    SVYPromptHandlers withColour = SetVYPromptHandlers({});
    SVYPromptHandlers prompts = withColour;
    prompts.colour = [](const wxString&, const wxColour&) { return wxColour(255, 0, 0); };
    SetVYPromptHandlers(prompts);
    MenuCommand(frame, EVYCmd::DrawCreateRectangle);
    const CRect<int> rc = frame->m_pView->m_View.rcImage;
    const float s = frame->m_pView->m_View.fScale;
    auto at = [&](double x, double y) { return wxPoint(rc.left + int(x * s + 0.5), rc.top + int(y * s + 0.5)); };
    Click(frame->m_pView, at(4, 4));
    MouseMove(frame->m_pView, at(20, 16));
    Click(frame->m_pView, at(20, 16));
    Pump();
    ASSERT_EQ(frame->m_DispMgr.GetCount(), 1);

    m_Files = {P("scan.png")};
    MenuCommand(frame, wxID_SAVE);
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("scan.flt")));
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("scan.shp")));
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path("scan.png")));
    EXPECT_EQ(frame->GetTitle(), "scan");
    // The files were written aside and moved in: nothing else is left in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.path)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2);

    CVYFrame* other = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("scan.shp")};
    MenuCommand(other, wxID_OPEN);
    EXPECT_EQ(other->GetImageSize(), QOR::CSize2D<int>(32, 24));
    EXPECT_EQ(other->m_FltImg.Data()[100], 100.0f);
    ASSERT_EQ(other->m_DispMgr.GetCount(), 1);
    CRect<int> rect;
    ASSERT_TRUE(other->m_DispMgr.GetRect(0, &rect));
    EXPECT_NEAR(rect.left, 4, 1);
    EXPECT_NEAR(rect.right, 20, 1);

    // Saving again asks before replacing the derived files; No writes nothing.
    const auto stamp = std::filesystem::last_write_time(m_Folder.Path("scan.flt"));
    m_Files = {P("scan.jpg")};
    m_Answers = {wxNO};
    MenuCommand(frame, wxID_SAVE);
    EXPECT_EQ(std::filesystem::last_write_time(m_Folder.Path("scan.flt")), stamp);
    EXPECT_EQ(m_Boxes.back().style & wxYES_NO, wxYES_NO);
    // A save that fails is reported.
    m_Files = {P("missing/folder/scan.flt")};
    MenuCommand(frame, wxID_SAVE);
    EXPECT_TRUE(m_Boxes.back().message.StartsWith("Failed to save: "));
    SetVYPromptHandlers(withColour);
}

// A save onto a full disk leaves the image and the shape file that were there byte for byte,
// says which file failed and why, and leaves the window unsaved, so that closing it still asks:
// a large image that does not fit, and a drawing whose shape file does not fit beside an image
// that would (neither replaces its file).
TEST_F(VYFile, FailedSaveLeavesTheOldFilesAndTheWindowUnsaved)
{
    // The saves run in fresh processes, which share this folder.
    const QOR::Test::CSaveFolder saves;
    const std::filesystem::path folder = saves.path;
    const wxString target((folder / "scan.flt").string());
    CVYFrame* frame = VY().CreateFrame("scan", 16, 16, 0);
    for (int i = 0; i < 16 * 16; ++i)
        frame->m_FltImg.Data()[i] = float(i);
    frame->m_DispMgr.Add(new QOR::CRectDisp(CRect<double>(1, 1, 5, 4), QOR::SColor(255, 0, 0), false));
    m_Files = {target};
    MenuCommand(frame, wxID_SAVE);
    ASSERT_FALSE(frame->IsModified());
    const std::string oldImage = QOR::Test::ReadBytes((folder / "scan.flt").wstring());
    const std::string oldShapes = QOR::Test::ReadBytes((folder / "scan.shp").wstring());
    ASSERT_EQ(oldImage.size(), 48u + 16 * 16 * 4);
    const QOR::CFltImg saved = frame->m_FltImg;

    // What the save in its own process showed, and whether the window stayed unsaved and asks.
    auto failedSave = [&] {
        m_Files = {target};
        MenuCommand(frame, wxID_SAVE);
        const SShownBox box = m_Boxes.back();
        std::fprintf(stderr, "box: %s\n", box.message.utf8_str().data());
        const bool refused = (box.style & wxICON_ERROR) && frame->IsModified();
        m_Answers = {wxCANCEL};
        frame->Close(false);
        Pump();
        const bool asked = VY().GetFrameCount() == 1 && m_Boxes.back().message.Contains("has not been saved");
        return !(refused && asked);
    };
    struct Case { const char* what; std::function<void()> change; const char* said; };
    const Case cases[] = {
        {"a large image",
         [&] {
             QOR::CFltImg large(200, 200);
             for (int i = 0; i < 200 * 200; ++i)
                 large.Data()[i] = float(i % 977);
             frame->m_FltImg.Swap(large);
         },
         "box: Failed to save: [^\n]*scan\\.flt \\(File too large\\)"},
        {"a large drawing",
         [&] {
             frame->m_FltImg = saved;
             for (int k = 0; k < 2000; ++k)
                 frame->m_DispMgr.Add(
                     new QOR::CRectDisp(CRect<double>(k % 10, 1, k % 10 + 5, 4), QOR::SColor(0, 255, 0), false));
         },
         "box: Failed to save: [^\n]*scan\\.flt\nFailed to save: [^\n]*scan\\.shp \\(File too large\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(frame->IsModified());
        QOR::Test::ExpectSaveFailsOnAFullDisk(24 * 1024, failedSave, c.said);
        EXPECT_EQ(QOR::Test::ReadBytes((folder / "scan.flt").wstring()), oldImage);
        EXPECT_EQ(QOR::Test::ReadBytes((folder / "scan.shp").wstring()), oldShapes);
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 2);
    }
}

// Close, Ctrl+Q, File > Close and Exit all ask before a changed image or drawing goes.
TEST_F(VYFile, ClosingAChangedWindowAsksFirst)
{
    WritePicture(m_Folder, "pic.png", 8, 6);
    CVYFrame* frame = OpenInNewWindow("pic.png");
    ASSERT_FALSE(frame->m_FltImg.IsEmpty());
    EXPECT_FALSE(frame->IsModified());
    frame->m_DispMgr.Add(new QOR::CRectDisp(CRect<double>(1, 1, 5, 4), QOR::SColor(255, 0, 0), false));
    EXPECT_TRUE(frame->IsModified());

    // Cancel keeps the window; Save with a cancelled file chooser or a failed write too.
    m_Answers = {wxCANCEL};
    frame->Close(false);
    Pump();
    ASSERT_EQ(VY().GetFrameCount(), 1);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].style & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);
    EXPECT_EQ(m_Boxes[0].caption, "pic");
    m_Answers = {wxYES};
    MenuCommand(frame, wxID_EXIT);  // Ctrl+Q
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 1);
    m_Answers = {wxYES};
    m_Files = {P("missing/folder/pic.flt")};
    frame->Close(false);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 1);
    EXPECT_TRUE(m_Boxes.back().message.StartsWith("Failed to save: "));
    // Exit all asks each window the same way.
    m_Answers = {wxCANCEL};
    MenuCommand(frame, EVYCmd::FileExitAll);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 1);
    // File > Close asks before emptying; Save writes image and drawing and the window closes.
    const size_t asked = m_Boxes.size();
    m_Answers = {wxCANCEL};
    MenuCommand(frame, wxID_CLOSE);
    EXPECT_EQ(m_Boxes.size(), asked + 1);
    EXPECT_FALSE(frame->IsEmpty());
    m_Answers = {wxYES};
    m_Files = {P("kept.flt")};
    frame->Close(false);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("kept.flt")));
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("kept.shp")));

    // A reopened, unchanged window closes without a question; a changed pixel asks, Discard closes.
    frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("kept.shp")};
    MenuCommand(frame, wxID_OPEN);
    ASSERT_EQ(frame->m_DispMgr.GetCount(), 1);
    const size_t before = m_Boxes.size();
    EXPECT_FALSE(frame->IsModified());
    frame->m_FltImg.Data()[3] += 1.0f;
    m_Answers = {wxNO};
    frame->Close(false);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);
    EXPECT_EQ(m_Boxes.size(), before + 1);

    // A forced close (session end) asks Save or Discard only, and a failed save still closes.
    frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_DispMgr.SetCanvSize(40, 30);
    frame->m_DispMgr.Add(new QOR::CRectDisp(CRect<double>(1, 1, 5, 4), QOR::SColor(255, 0, 0), false));
    m_Answers = {wxYES};
    frame->Close(true);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);
    EXPECT_EQ(m_Boxes.back().style & (wxYES_NO | wxCANCEL), wxYES_NO);
    // Escape on that question closes the window too: such a close cannot be refused.
    frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_DispMgr.SetCanvSize(40, 30);
    frame->m_DispMgr.Add(new QOR::CRectDisp(CRect<double>(1, 1, 5, 4), QOR::SColor(255, 0, 0), false));
    m_Answers = {wxCANCEL};
    frame->Close(true);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);

    // An empty window or an untouched new one closes without asking.
    const size_t quiet = m_Boxes.size();
    VY().CreateFrame("", 0, 0, 0)->Close(false);
    VY().CreateFrame("blank", 16, 16, 0)->Close(false);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);
    EXPECT_EQ(m_Boxes.size(), quiet);
}

// A filter that reads a colour picture into a new window splits the colour out of the picture:
// no change of the source, which closes without a question; an edit in place still asks.
TEST_F(VYFile, ReadingAColourPictureIsNoChange)
{
    WritePicture(m_Folder, "colour.png", 12, 9);
    CVYFrame* frame = OpenInNewWindow("colour.png");
    ASSERT_TRUE(frame->m_FltImg.HasTrueColor());
    m_TextAnswers = {"3 3"};
    MenuCommand(frame, EVYCmd::ToolFilterMedian);  // Tool > Filter > Median, into a new window
    ASSERT_EQ(VY().GetFrameCount(), 2);
    ASSERT_FALSE(frame->m_FltImg.Red().IsEmpty());
    EXPECT_FALSE(frame->IsModified());
    frame->m_FltImg.SetColorTable(3);  // a view, as on a grey picture
    frame->UpdateDisp(false, 0);
    EXPECT_FALSE(frame->IsModified());
    const size_t asked = m_Boxes.size();
    frame->Close(false);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 1);
    EXPECT_EQ(m_Boxes.size(), asked);

    frame = OpenInNewWindow("colour.png");
    MenuCommand(frame, EVYCmd::ToolBodyFlipLeftRight);  // Tool > Body > Flip, in place
    EXPECT_TRUE(frame->IsModified());
}

TEST_F(VYFile, ExportsReadBack)
{
    CVYFrame* frame = VY().CreateFrame("pic", 20, 10, 0);
    for (int i = 0; i < 200; ++i)
        frame->m_FltImg.Data()[i] = float(i % 20) * 10;
    frame->m_FltImg.SetColorTable(2);
    frame->UpdateDisp(true, 1);
    struct Case { int id; const char* typed; const char* written; };
    const Case pictures[] = {
        {EVYCmd::FileExportBMP, "a.bmp", "a.bmp"},
        {EVYCmd::FileExportJPEG, "b.jpeg", "b.jpg"},
        {EVYCmd::FileExportPNG, "c.png", "c.png"},
        {EVYCmd::FileExportTIFFRGB24Bit, "d.tif", "d.tif"},
        {EVYCmd::FileExportTIFFRGB24Bit, "d2.tiff", "d2.tiff"},
        {EVYCmd::FileExportTIFFRGB24Bit, "d3.png", "d3.tif"},
        {EVYCmd::FileExportXPM, "e.xpm", "e.xpm"},
        {EVYCmd::FileExportICO, "f.ico", "f.ico"},
    };
    for (const Case& c : pictures) {
        SCOPED_TRACE(c.id);
        m_Files = {P(c.typed)};
        MenuCommand(frame, c.id);
        wxImage back;
        ASSERT_TRUE(back.LoadFile(P(c.written)));
        EXPECT_EQ(back.GetWidth(), 20);
        EXPECT_EQ(back.GetHeight(), 10);
    }
    // The BMP of a built-in colour table is an 8-bit palettised file.
    const std::string bmp = QOR::Test::ReadBytes(m_Folder.WPath("a.bmp"));
    ASSERT_GT(bmp.size(), 30u);
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 8);

    const Case numbers[] = {
        {EVYCmd::FileExportTIFFGray16Bit, "g.tiff", "g.tiff"},  {EVYCmd::FileExportTIFFGray16Bit, "g2.tif", "g2.tif"},
        {EVYCmd::FileExportTIFFGray16Bit, "g3.png", "g3.tiff"}, {EVYCmd::FileExport1ByteUnsignedU8, "i.u8", "i.u8"},
        {EVYCmd::FileExport2ByteSignedS16, "j.s16", "j.s16"},   {EVYCmd::FileExport8ByteFloatDbl, "k.dbl", "k.dbl"},
        {EVYCmd::FileExport4ByteUnsignedU32, "l.u32", "l.u32"},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.id);
        m_Files = {P(c.typed)};
        MenuCommand(frame, c.id);
        QOR::CFltImg back;
        ASSERT_TRUE(back.Open(m_Folder.WPath(c.written).c_str()));
        EXPECT_EQ(back.Width(), 20);
        EXPECT_EQ(back.Data()[19], 190.0f);
    }
    // Both TIFF entries write their own kind under either TIFF extension the user typed.
    auto tiffBits = [this](const char* name) {
        uint16_t bits = 0;
        if (TIFF* tif = TIFFOpen(m_Folder.Path(name).string().c_str(), "r")) {
            TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFClose(tif);
        }
        return int(bits);
    };
    EXPECT_EQ(tiffBits("d2.tiff"), 8);
    EXPECT_EQ(tiffBits("g2.tif"), 16);

    m_Files = {P("h.asc")};
    MenuCommand(frame, EVYCmd::FileExportASCII);
    std::vector<float> ascii;
    int aw = 0, ah = 0;
    ASSERT_TRUE(QOR::ImgReadASCII<float>(m_Folder.WPath("h.asc").c_str(), &ascii, &aw, &ah));
    EXPECT_EQ(aw, 20);
    EXPECT_EQ(ascii[19], 190.0f);

    // Raw data: the size in the proposed name and 2 bytes per element for u16.
    m_Files = {P("raw.raw")};
    m_ChoiceAnswers = {2};
    MenuCommand(frame, EVYCmd::FileExportRawData);
    EXPECT_EQ(m_FileNames.back(), "pic_20_10.raw");
    EXPECT_EQ(std::filesystem::file_size(m_Folder.Path("raw.raw")), 2u * 20 * 10);

    // With shapes a picture export writes the shape file beside it; the drawing formats need shapes.
    frame->m_DispMgr.AddRect(CRect<double>(1, 1, 8, 8), QOR::SColor(0, 0, 0), true);
    frame->m_DispMgr.AddPolygon(QOR::CPoly2D<double>(std::vector<CPt2D<double>>{{1, 1}, {9, 1}, {9, 9}}), true,
                                QOR::SColor(0, 0, 0), true);
    m_Files = {P("m.png")};
    MenuCommand(frame, EVYCmd::FileExportPNG);
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("m.shp")));
    const Case drawings[] = {{EVYCmd::FileExportDXF, "n.dxf", "n.dxf"},
                             {EVYCmd::FileExportEPS, "o.eps", "o.eps"},
                             {EVYCmd::FileExportSVG, "p.svg", "p.svg"},
                             {EVYCmd::FileExportSTL, "q.stl", "q.stl"}};
    for (const Case& c : drawings) {
        SCOPED_TRACE(c.id);
        m_Files = {P(c.typed)};
        m_TextAnswers = {"10"};
        MenuCommand(frame, c.id);
        EXPECT_GT(std::filesystem::file_size(m_Folder.Path(c.written)), 0u);
    }
    // The STL export's dialog says what it writes.
    EXPECT_EQ(m_FileMessages.back(), "Export STL file");
    EXPECT_EQ(m_FileMessages.front(), "Export image");
    EXPECT_NE(QOR::Test::ReadBytes(m_Folder.WPath("o.eps")).find("%!PS-Adobe"), std::string::npos);
    EXPECT_NE(QOR::Test::ReadBytes(m_Folder.WPath("p.svg")).find("<svg"), std::string::npos);

    // The volume exports.
    frame->m_Img3D.Alloc(4, 3, 2, 9);
    m_Files = {P("v.im3")};
    MenuCommand(frame, EVYCmd::FileExport3DImage);
    QOR::CImg3D<unsigned char> volume;
    ASSERT_TRUE(volume.Open(m_Folder.WPath("v.im3").c_str()));
    EXPECT_EQ(volume.Depth(), 2);
    m_Files = {P("v.raw")};
    MenuCommand(frame, EVYCmd::FileExport3DRawData);
    EXPECT_EQ(m_FileNames.back(), "pic_4_3_2.raw");
    EXPECT_EQ(std::filesystem::file_size(m_Folder.Path("v.raw")), 24u);
}

// An untitled window offers no file name (".shp" alone would be saved as ".shp.shp"); a titled one
// offers its title. File > Open and Batch > Load offer the PNM family among the supported formats.
TEST_F(VYFile, OfferedNamesAndTheSupportedFormats)
{
    CVYFrame* untitled = VY().CreateFrame("", 10, 8, 0);
    CVYFrame* drawing = VY().CreateFrame("", 0, 0, 0);
    drawing->m_DispMgr.SetCanvSize(20, 20);
    drawing->m_DispMgr.AddRect(CRect<double>(1, 1, 8, 8), QOR::SColor(0, 0, 0), true);
    CVYFrame* titled = VY().CreateFrame("pic", 10, 8, 0);
    struct Case { CVYFrame* frame; int id; const char* offered; };
    const Case cases[] = {
        {untitled, wxID_SAVE, ""},
        {drawing, wxID_SAVE, ""},
        {untitled, EVYCmd::FileExportPNG, ""},
        {drawing, EVYCmd::FileExportSVG, ""},
        {titled, wxID_SAVE, "pic.flt"},
        {titled, EVYCmd::FileExportPNG, "pic.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_FileNames.clear();
        m_Files.clear();  // the dialog is cancelled
        MenuCommand(c.frame, c.id);
        ASSERT_EQ(m_FileNames.size(), 1u);
        EXPECT_EQ(m_FileNames[0], c.offered);
    }

    m_FileFilters.clear();
    MenuCommand(untitled, wxID_OPEN);
    MenuCommand(untitled, EVYCmd::BatchLoad);  // Batch > Load
    ASSERT_EQ(m_FileFilters.size(), 2u);
    for (const wxString& filter : m_FileFilters) {
        const wxString all = filter.BeforeFirst('|') + "|" + filter.AfterFirst('|').BeforeFirst('|');
        for (const char* ext : {"*.pbm;", "*.pgm;", "*.ppm;", "*.pnm;", "*.PGM;", "*.png;"})
            EXPECT_NE(all.Find(ext), wxNOT_FOUND) << ext << " in " << all;
    }
}

TEST_F(VYFile, ViewCommands)
{
    CVYFrame* frame = VY().CreateFrame("v", 100, 80, 0);
    frame->UpdateDisp(true, 0);
    MenuCommand(frame, EVYCmd::ViewDispModeEqualization);
    EXPECT_EQ(frame->m_FltImg.GetDisplayMode(), QOR::CFltImg::Equalized);
    MenuCommand(frame, EVYCmd::ViewDispModeEqualization);
    EXPECT_EQ(frame->m_FltImg.GetDisplayMode(), QOR::CFltImg::Linear);
    m_TextAnswers = {"-3.14 3.14"};
    MenuCommand(frame, EVYCmd::ViewDispModeNormalization);
    EXPECT_EQ(m_TextDefaults.back(), "0 255");
    float low = 0, high = 0;
    ASSERT_TRUE(frame->m_FltImg.GetDisplayLimit(&low, &high));
    EXPECT_FLOAT_EQ(high, 3.14f);
    m_TextAnswers = {"5 5"};
    MenuCommand(frame, EVYCmd::ViewDispModeNormalization);
    EXPECT_EQ(m_TextDefaults.back(), "-3.14 3.14");
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");

    const float scale = frame->m_pView->m_View.fScale;
    MenuCommand(frame, wxID_ZOOM_IN);
    EXPECT_NEAR(frame->m_pView->m_View.fScale, scale * 1.26f, 1e-4);
    EXPECT_TRUE(frame->IsCommandEnabled(wxID_ZOOM_100));
    MenuCommand(frame, wxID_ZOOM_100);
    EXPECT_FALSE(frame->IsCommandEnabled(wxID_ZOOM_100));
    MenuCommand(frame, EVYCmd::ViewColorBlue);
    EXPECT_EQ(frame->m_FltImg.GetColorTable(), 3);
    MenuCommand(frame, EVYCmd::ViewZoomMagnifier);
    EXPECT_TRUE(frame->m_pView->m_bMagnifier);

    // Stepping through a batch.
    QOR::Test::TempFolder folder;
    for (int i = 0; i < 3; ++i)
        frame->m_ImgBatch.Add(WritePicture(folder, "b" + std::to_string(i) + ".png", 6 + i, 5));
    frame->m_ImgBatch.SetSel(1);
    MenuCommand(frame, EVYCmd::ViewGotoPageDown);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 2);
    EXPECT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(8, 5));
    EXPECT_FALSE(frame->IsCommandEnabled(EVYCmd::ViewGotoNextDownOrRight));
    // The arrow keys on the canvas step when no shape is selected.
    PressKey(frame->m_pView, WXK_LEFT, wxMOD_NONE);
    Pump();
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 1);

    // Copy and paste through the clipboard: the picture arrives in a new window. The display is
    // shared with tests that run beside this one, so only the arrival is checked.
    MenuCommand(frame, wxID_COPY);
    if (!wxTheClipboard->IsSupported(wxDF_BITMAP))
        GTEST_SKIP() << "no clipboard on this display";
    MenuCommand(frame, wxID_PASTE);
    ASSERT_EQ(VY().GetFrameCount(), 2);
    EXPECT_EQ(VY().GetFramePtr(1)->GetTitle(), "Clipboard");
    EXPECT_FALSE(VY().GetFramePtr(1)->m_FltImg.IsEmpty());
}
