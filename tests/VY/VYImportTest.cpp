/*
 * Tests the import of text pictures, DXF drawings, STL meshes and DICOM files, first through the
 * sizing and rasterizing functions alone, then through the menu commands of a window. Small
 * helpers build the inputs in memory or on disk. The fixture replaces the file, text and folder
 * questions with scripted replies, so a test sets its replies first, then runs the command, and
 * then reads the window, the output folder, the message boxes or the log. A reply left over or
 * missing would shift the answers of later commands.
 */
#include <deque>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "Mesh/StlFile.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYImportLogic.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

namespace {

// The twelve triangles of the box [0, sx] x [0, sy] x [0, sz].
std::vector<float> ImportBox(float sx, float sy, float sz)
{
    // Corners 0 to 3 run round the bottom face and 4 to 7 round the top in the same order, so
    // corner k + 4 lies straight above corner k.
    const float c[8][3] = {{0, 0, 0}, {sx, 0, 0}, {sx, sy, 0}, {0, sy, 0},
                           {0, 0, sz}, {sx, 0, sz}, {sx, sy, sz}, {0, sy, sz}};
    // Each two neighbouring triangles make one face, wound so that the right-hand normal points
    // out of the box: {0, 2, 1} faces down, {4, 5, 6} up. Keep that winding when changing the
    // table.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<float> t;
    for (const auto& tri : f)
        for (int k : tri)
            t.insert(t.end(), {c[k][0], c[k][1], c[k][2]});
    // Nine floats a triangle with no shared corners, 108 in all.
    return t;
}

// A DICOM file of frames x 3 x 2 pixels: 16-bit signed CT values with intercept -1024, or 8-bit.
void WriteImportDicom(const std::filesystem::path& path, bool ct, int frames)
{
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    d->putAndInsertUint16(DCM_Columns, 3);
    d->putAndInsertUint16(DCM_Rows, 2);
    d->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    if (ct) {
        d->putAndInsertUint16(DCM_BitsAllocated, 16);
        d->putAndInsertUint16(DCM_BitsStored, 12);
        // The high bit is the stored bits less one. The stored value 1000 stays below 2048, the
        // sign bit of a 12-bit signed number, so it reads as positive.
        d->putAndInsertUint16(DCM_HighBit, 11);
        d->putAndInsertUint16(DCM_PixelRepresentation, 1);
        // Slope and intercept turn the stored 1000 into 1000 * 1 - 1024 = -24, the value the DICOM
        // test expects.
        d->putAndInsertString(DCM_RescaleIntercept, "-1024");
        d->putAndInsertString(DCM_RescaleSlope, "1");
        // Six values a frame, 3 columns by 2 rows, all equal, so a test can read any pixel.
        std::vector<Uint16> v(size_t(6 * frames), 1000);
        d->putAndInsertUint16Array(DCM_PixelData, v.data(), v.size());
    } else {
        d->putAndInsertUint16(DCM_BitsAllocated, 8);
        d->putAndInsertUint16(DCM_BitsStored, 8);
        d->putAndInsertUint16(DCM_HighBit, 7);
        d->putAndInsertUint16(DCM_PixelRepresentation, 0);
        std::vector<Uint8> v(size_t(6 * frames), 77);
        d->putAndInsertUint8Array(DCM_PixelData, v.data(), v.size());
    }
    file.saveFile(path.string().c_str(), EXS_LittleEndianExplicit);
}

int CountValue(const QOR::CImg3D<unsigned char>& v, unsigned char value)
{
    int n = 0;
    // The cast stands on the first factor so that the whole product is computed in size_t rather
    // than int.
    const size_t count = size_t(v.Width()) * v.Height() * v.Depth();
    for (size_t i = 0; i < count; ++i)
        n += v.Ptr()[i] == value;
    return n;
}

}  // namespace

// The expected numbers follow from giving the longest side the full size and the others their
// share, rounded down: 256 * 5 / 10 = 128 and 256 * 2 / 10 = 51. The scale is the smallest of
// (cells - 1) / length over the axes: 255 / 10 = 25.5, 127 / 5 = 25.4 and 50 / 2 = 25, so 25.
TEST(VYImportLogic, StlRasterSizes)
{
    SStlRaster r;
    ASSERT_EQ(StlRasterSize(ImportBox(10, 5, 2), 256, &r), EStlRaster::Ok);
    EXPECT_EQ(r.w, 256);
    EXPECT_EQ(r.h, 128);
    EXPECT_EQ(r.d, 51);
    EXPECT_FLOAT_EQ(r.scale, 25.0f);
    // A flat mesh: depth 1, the scale from x and y.
    std::vector<float> flat = {0, 0, 1, 4, 0, 1, 4, 2, 1};
    ASSERT_EQ(StlRasterSize(flat, 100, &r), EStlRaster::Ok);
    EXPECT_EQ(r.d, 1);
    EXPECT_EQ(r.w, 100);
    EXPECT_EQ(r.h, 50);
    // 99 / 4 = 24.75 on x and 49 / 2 = 24.5 on y, and the smaller one counts. The z axis has no
    // length and must stay out of the division.
    EXPECT_FLOAT_EQ(r.scale, 49.0f / 2);
    const std::vector<float> point = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(StlRasterSize(point, 256, &r), EStlRaster::Point);
    EXPECT_EQ(StlRasterSize(ImportBox(1, 1, 1), 0, &r), EStlRaster::WrongParameters);
    EXPECT_EQ(StlRasterSize(ImportBox(1, 1, 1), -3, &r), EStlRaster::WrongParameters);
    // A working volume above 2^31 voxels is refused, not wrapped.
    EXPECT_EQ(StlRasterSize(ImportBox(1, 1, 1), 2000, &r), EStlRaster::NoMemory);
    // The cube of this size does not fit in 64 bits either, so the refusal has to hold where the
    // product itself would overflow; 2000 cubed, 8e9, only passes the limit.
    EXPECT_EQ(StlRasterSize(ImportBox(1, 1, 1), 2147483647, &r), EStlRaster::NoMemory);
}

TEST(VYImportLogic, StlRasterFillsSurfaceAndInterior)
{
    const std::vector<float> box = ImportBox(10, 5, 2);
    for (bool fill : {true, false}) {
        SStlRaster r;
        ASSERT_EQ(StlRasterSize(box, 64, &r), EStlRaster::Ok);
        QOR::CImg3D<unsigned char> v;
        ASSERT_EQ(RasterizeStl(box, r, fill, &v), EStlRaster::Ok);
        EXPECT_EQ(v.Width(), r.w);
        EXPECT_EQ(v.Depth(), r.d);
        // The raster uses three values: 250 for the surface, 125 for the interior and 0 for the
        // rest. That their counts add up to the whole volume shows that no fourth value was
        // written.
        const int surface = CountValue(v, 250), inside = CountValue(v, 125), empty = CountValue(v, 0);
        EXPECT_GT(surface, 0);
        EXPECT_EQ(surface + inside + empty, r.w * r.h * r.d);
        if (fill) {
            EXPECT_GT(inside, 0);
            // The centre of the box lies inside it.
            EXPECT_EQ(v.Ptr()[(size_t(r.d / 2) * r.h + r.h / 2) * r.w + r.w / 2], 125);
        } else {
            // Without filling, the cavity keeps the value 0 and is counted as empty.
            EXPECT_EQ(inside, 0);
        }
    }
}

// Answers the prompts from the members below. File and text replies are used up one per question,
// while the folder reply stays until a test changes it.
class VYImport : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.file = [this](const wxString&, const wxString&, const wxString&, long) {
            // With no reply left the handler returns an empty string, which stands for a cancelled
            // question.
            if (m_Files.empty())
                return wxString();
            const wxString answer = m_Files.front();
            m_Files.pop_front();
            return answer;
        };
        prompts.text = [this](const wxString&, const wxString&, const wxString&) {
            if (m_Texts.empty())
                return wxString();
            const wxString answer = m_Texts.front();
            m_Texts.pop_front();
            return answer;
        };
        prompts.folder = [this](const wxString&) {
            ++m_FolderAsked;
            return m_FolderAnswer;
        };
        // The handlers capture this, so the old ones are kept here and put back in TearDown before
        // the fixture goes away.
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    wxString P(const std::string& name) const { return wxString(m_Folder.Path(name).string()); }

    QOR::Test::TempFolder m_Folder;
    // Each entry answers one file question; several chosen paths go into a single entry, separated
    // by newlines.
    std::deque<wxString> m_Files;
    std::deque<wxString> m_Texts;
    wxString m_FolderAnswer;
    // Lets a test tell an import that asked for a folder from one that did not.
    int m_FolderAsked = 0;
    SVYPromptHandlers m_Old;
};

TEST_F(VYImport, AsciiOneFileAndSeveral)
{
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the import reads it.
    std::ofstream(m_Folder.Path("a.asc")) << "1 2 3\n4 5 6\n";
    std::ofstream(m_Folder.Path("b.asc")) << "7 8\n9 10\n";
    std::ofstream(m_Folder.Path("c.asc")) << "0.5\n";
    std::ofstream(m_Folder.Path("bad.asc")) << "1 2\n3 x\n";
    std::filesystem::create_directory(m_Folder.Path("out"));

    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("a.asc")};
    MenuCommand(frame, EVYCmd::FileImportASC);
    EXPECT_EQ(frame->GetTitle(), "a");
    EXPECT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(3, 2));
    // Index 5 is row 1, column 2 of a picture 3 wide: 1 * 3 + 2.
    EXPECT_EQ(frame->m_FltImg.Data()[5], 6.0f);
    // A single file goes straight into the empty window, with no output folder and no batch.
    EXPECT_EQ(m_FolderAsked, 0);
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 0);

    // Three files and an unreadable one into a new window: a folder, three float files, a batch.
    m_Files = {P("a.asc") + "\n" + P("bad.asc") + "\n" + P("b.asc") + "\n" + P("c.asc")};
    m_FolderAnswer = P("out");
    // The captured text is dropped, since the checks read m_pLog. GoogleTest allows one stderr
    // capture at a time, so each must be ended before the next begins.
    testing::internal::CaptureStderr();
    MenuCommand(frame, EVYCmd::FileImportASC);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_FolderAsked, 1);
    ASSERT_EQ(VY().GetFrameCount(), 2);
    CVYFrame* other = VY().GetFramePtr(1);
    ASSERT_EQ(other->m_ImgBatch.GetCount(), 3);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "bad.asc"));
    for (const char* name : {"out/a.flt", "out/b.flt", "out/c.flt"})
        EXPECT_TRUE(std::filesystem::exists(m_Folder.Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path("out/bad.flt")));
    // The window shows the first file converted.
    EXPECT_EQ(other->GetImageSize(), QOR::CSize2D<int>(3, 2));

    // A cancelled folder question ends the command.
    m_Files = {P("a.asc") + "\n" + P("b.asc")};
    m_FolderAnswer.clear();
    MenuCommand(other, EVYCmd::FileImportASC);
    EXPECT_EQ(VY().GetFrameCount(), 2);
}

// The arc round (10, 5) with radius 5 runs from 270 to 90 degrees, that is from (10, 0) to (10,
// 10), so its ends meet the lines exactly. Answering No keeps four shapes, and Yes joins them into
// one.
TEST_F(VYImport, DxfBasicKeepsSegmentsAdvancedJoinsThem)
{
    // Three lines and an arc that together close a D shape.
    std::ofstream(m_Folder.Path("d.dxf"))
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
           "0\nARC\n8\n0\n10\n10\n20\n5\n40\n5\n50\n270\n51\n90\n"
           "0\nLINE\n8\n0\n10\n10\n20\n10\n11\n0\n21\n10\n"
           "0\nLINE\n8\n0\n10\n0\n20\n10\n11\n0\n21\n0\n"
           "0\nENDSEC\n0\nEOF\n";
    std::ofstream(m_Folder.Path("bad.dxf")) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx";
    // The length is given because the text holds NUL bytes, at which a plain literal would be cut:
    // 18 + 2 + 1 + 3 = 24. Binary mode keeps the line ending as written.
    std::ofstream(m_Folder.Path("binary.dxf"), std::ios::binary) << std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24);
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("d.dxf")};
    m_Answers = {wxNO};
    MenuCommand(frame, EVYCmd::FileImportDXF);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 4);
    EXPECT_EQ(frame->GetTitle(), "d");
    EXPECT_EQ(m_Boxes.back().caption, "DXF figure");

    CVYFrame* joined = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("d.dxf")};
    m_Answers = {wxYES};
    MenuCommand(joined, EVYCmd::FileImportDXF);
    EXPECT_EQ(joined->m_DispMgr.GetCount(), 1);

    // Several drawings with an unreadable one: shape files in the folder, the bad one logged.
    std::filesystem::create_directory(m_Folder.Path("shp"));
    m_Files = {P("d.dxf") + "\n" + P("bad.dxf") + "\n" + P("binary.dxf")};
    m_FolderAnswer = P("shp");
    m_Answers = {wxNO};
    testing::internal::CaptureStderr();
    MenuCommand(joined, EVYCmd::FileImportDXF);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("shp/d.shp")));
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path("shp/bad.shp")));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to open: " + P("bad.dxf")));
    // A binary drawing says why it is refused.
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "binary.dxf: This is a binary DXF file; only ASCII DXF drawings are read."));
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path("shp/binary.shp")));
    // Two of the three drawings are refused, so the batch holds one entry.
    EXPECT_EQ(VY().GetFramePtr(VY().GetFrameCount() - 1)->m_ImgBatch.GetCount(), 1);
}

TEST_F(VYImport, DxfReadInPartKeepsItsShapesAndSaysWhyInTheLogWindow)
{
    // Ten circles in a block, inserted through four levels of blocks ten times: 100,000
    // circles from a file of 2 KB, more than such a file may make.
    std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n";
    for (int i = 0; i < 10; ++i)
        blocks += "0\nCIRCLE\n8\n0\n10\n" + std::to_string(2 * i) + "\n20\n0\n40\n0.5\n";
    blocks += "0\nENDBLK\n";
    // The pitch of the copies, x at index 0 and y at index 1. Odd levels stack copies along y and
    // even levels along x.
    double step[2] = {20, 2};
    auto inserts = [&](int level) {
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += "0\nINSERT\n2\nB" + std::to_string(level - 1) + "\n10\n" + std::to_string(level % 2 ? 0 : i * step[0]) +
                    "\n20\n" + std::to_string(level % 2 ? i * step[1] : 0) + "\n";
        // After ten copies the pattern is ten times as long on this axis, so the next level on it
        // needs ten times the pitch: x goes 20, then 200; y goes 2, then 20. The lambda therefore
        // has to be called once per level, in rising order.
        step[level % 2] *= 10;
        return text;
    };
    // Block k inserts block k - 1, so each block is written after the one it refers to.
    for (int k = 1; k <= 3; ++k)
        blocks += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n" + inserts(k) + "0\nENDBLK\n";
    std::ofstream(m_Folder.Path("sheet.dxf")) << blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + inserts(4) +
                                                   "0\nENDSEC\n0\nEOF\n";

    App().CreateLogWindow();
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("sheet.dxf")};
    m_Answers = {wxNO};
    testing::internal::CaptureStderr();
    MenuCommand(frame, EVYCmd::FileImportDXF);
    testing::internal::GetCapturedStderr();
    // The shapes that came in stay; the log window shows, as a warning, what was left out.
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 10000);
    EXPECT_EQ(frame->GetTitle(), "sheet");
    EXPECT_TRUE(App().m_pLogWindow->GetFrame()->IsShown());
    const wxString shown = LogWindowText();
    EXPECT_TRUE(shown.Contains("sheet.dxf: The drawing is too large; the shapes beyond the limit are left out."))
        << shown;
    App().m_pLogWindow->GetFrame()->Hide();
}

TEST_F(VYImport, RasterizeStlIntoTheWindowVolume)
{
    const std::vector<float> box = ImportBox(10, 5, 2);
    ASSERT_TRUE(QOR::SaveSTL(m_Folder.WPath("box.stl").c_str(), box.data(), int(box.size())));
    const std::vector<float> point = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The last argument counts floats, not triangles or corners: 9 for this one triangle.
    ASSERT_TRUE(QOR::SaveSTL(m_Folder.WPath("point.stl").c_str(), point.data(), 9));

    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("box.stl")};
    // The reply holds the size and the fill flag: 1 gives interior voxels, and the 0 used further
    // down leaves the mesh hollow.
    m_Texts = {"256 1"};
    MenuCommand(frame, EVYCmd::FileImportSTL);
    const QOR::CImg3D<unsigned char>& v = frame->m_Img3D;
    ASSERT_EQ(v.Width(), 256);
    EXPECT_EQ(v.Height(), 128);
    EXPECT_EQ(v.Depth(), 51);
    EXPECT_GT(CountValue(v, 250), 0);
    EXPECT_GT(CountValue(v, 125), 0);
    EXPECT_EQ(frame->GetCanvasWidth(), 256);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 1);  // the time text

    CVYFrame* hollow = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("box.stl")};
    m_Texts = {"600 0"};
    MenuCommand(hollow, EVYCmd::FileImportSTL);
    EXPECT_EQ(hollow->m_Img3D.Width(), 600);
    EXPECT_EQ(CountValue(hollow->m_Img3D, 125), 0);
    EXPECT_GT(CountValue(hollow->m_Img3D, 250), 0);

    // Taken before the two refused imports, to show that neither opens a window.
    const int windows = VY().GetFrameCount();
    m_Files = {P("point.stl")};
    m_Texts = {"256 1"};
    MenuCommand(hollow, EVYCmd::FileImportSTL);
    EXPECT_EQ(m_Boxes.back().message, "The entire mesh is a point.");
    m_Files = {P("box.stl")};
    m_Texts = {"0 1"};
    MenuCommand(hollow, EVYCmd::FileImportSTL);
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(m_Boxes.back().caption, "Rasterize STL mesh");
    EXPECT_EQ(VY().GetFrameCount(), windows);
}

TEST_F(VYImport, DicomFramesAndVolumes)
{
    WriteImportDicom(m_Folder.Path("CT.dcm"), true, 2);
    WriteImportDicom(m_Folder.Path("MR.dcm"), false, 5);
    std::ofstream(m_Folder.Path("bad.dcm")) << "no DICOM";
    std::filesystem::create_directory(m_Folder.Path("out"));
    m_FolderAnswer = P("out");

    // CT frames in Hounsfield units as a batch; the unreadable file is logged.
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    m_Files = {P("CT.dcm") + "\n" + P("bad.dcm")};
    testing::internal::CaptureStderr();
    MenuCommand(frame, EVYCmd::FileImportDICOM);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to open: " + P("bad.dcm")));
    ASSERT_EQ(frame->m_ImgBatch.GetCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("out/CT_1.flt")));
    ASSERT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(3, 2));
    // 1000 stored, less the intercept of 1024.
    EXPECT_EQ(frame->m_FltImg.Data()[0], -24.0f);

    // An 8-bit series becomes the new window's volume, titled after the file.
    m_Files = {P("MR.dcm")};
    // The window already shows the CT frames, so the series opens a second one. The folder reply
    // set at the start serves this import too.
    MenuCommand(frame, EVYCmd::FileImportDICOM);
    ASSERT_EQ(VY().GetFrameCount(), 2);
    CVYFrame* mr = VY().GetFramePtr(1);
    EXPECT_EQ(mr->m_Img3D.Depth(), 5);
    EXPECT_EQ(mr->m_Img3D.Ptr()[0], 77);
    EXPECT_TRUE(mr->GetTitle().StartsWith("MR"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path("out/MR.im3")));
}
