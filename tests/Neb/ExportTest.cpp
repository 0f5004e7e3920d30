/*
 * Checks the export of a window's drawing to DXF and EPS, first by calling the writers with
 * hand-made layers and pixels, then through a live window that saves into a temporary folder. The
 * window tests that load data share one path: fill the frame's file object, rebuild the axis and
 * view, save, read the text back and search it for exact fragments. The rebuild stands between the
 * change and the save, because the tests alter the file object directly. Checks that need an
 * external tool come last in their test, so the text checks still run where the tool is absent.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebExport.h"
#include "Foundation/ColorTable.h"
#include "Scene/Axis.h"
#include "Scene/HeightMap.h"
#include "Scene/SceneFactory.h"
#include "Scene/Volume.h"
#include "Shape/Dxf.h"
#include "Shape/ShapeBase.h"
#include "Shell/ShellFixture.h"

using QOR::Test::TempFolder;

using QOR::Test::AuditDXF;
using QOR::Test::HaveTool;
using QOR::Test::kAuditProbe;
using QOR::Test::kGhostscriptProbe;
using QOR::Test::RenderEPS;

namespace {

// Binary mode keeps the line ends as they were written, so the "\n" in the expected fragments is
// compared with the real bytes. A file that cannot be opened gives an empty string, which the
// callers catch with an emptiness check or a failing search.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value lines that follow a group code line, in file order.
std::vector<std::string> Values(const std::string& dxf, const std::string& code)
{
    std::vector<std::string> values;
    std::istringstream in(dxf);
    std::string line, value;
    // The line after a match is consumed as its value and is not tested as a code itself:
    // "10\n10\n20\n" searched for "10" gives the single value "10".
    while (std::getline(in, line))
        if (line == code && std::getline(in, value))
            values.push_back(value);
    return values;
}

// Pixels are stored row by row from the top, three bytes each without padding. In an image 4 wide,
// At(1, 2) points at byte (2 * 4 + 1) * 3 = 27. There is no range check, so the caller keeps x and
// y inside the image.
struct SPPM {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// Returns false for any other format, for a bad header and for too few pixel bytes; the size
// fields of out may already be filled in then.
bool ReadPPM(const std::filesystem::path& path, SPPM* out)
{
    std::ifstream in(path, std::ios::binary);
    // Header tokens, with "#" comment lines between them.
    auto token = [&in]() {
        std::string t;
        while (in >> t && t[0] == '#')
            in.ignore(1 << 20, '\n');
        return t;
    };
    const std::string magic = token();
    out->width = std::atoi(token().c_str());
    out->height = std::atoi(token().c_str());
    const int maxValue = std::atoi(token().c_str());
    // Formatted reading stops in front of the single whitespace byte that ends the header. Without
    // skipping it, every colour byte would be shifted by one.
    in.get();
    // atoi gives 0 for an absent or non-numeric token, so a header cut short is refused here,
    // before its size is used for the allocation. A maximum of 255 means one byte per colour
    // value, as SPPM stores it.
    if (magic != "P6" || out->width <= 0 || out->height <= 0 || maxValue != 255)
        return false;
    out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
    in.read(reinterpret_cast<char*>(out->rgb.data()), std::streamsize(out->rgb.size()));
    // A short read sets the stream's fail state, so a truncated image returns false although the
    // buffer has its full size.
    return bool(in);
}

class Export : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // The height map and volume kinds are paired with the functions that make and recognise
        // their scene objects; these are the two kinds the tests below load through ReadHMap and
        // ReadVolume.
        QOR::RegisterSceneClass(QOR::NebHeightMap, &QOR::MakeSceneObject<QOR::CHeightMap>,
                                &QOR::IsSceneObject<QOR::CHeightMap>, nullptr);
        QOR::RegisterSceneClass(QOR::NebVolume, &QOR::MakeSceneObject<QOR::CVolume>,
                                &QOR::IsSceneObject<QOR::CVolume>, nullptr);
        // A fatal failure during set-up keeps the test body from running, so the tests can use the
        // folder without checking it again.
        ASSERT_TRUE(m_Folder.Ok());
        // Start-up builds the colour tables; the figure objects' DXF colours come from them.
        if (!QOR::SColorTable::ppCT[0])
            QOR::SColorTable::Initialize();
    }

    CNEBFrame* Window()
    {
        CNEBFrame* frame = Neb().CreateFrame();
        Pump();
        return frame;
    }

    // Call this after changing m_NebFile directly and before saving. The axis is first matched to
    // the file, then updated, and only then is the view asked to redraw; Refresh merely marks the
    // window for repainting, hence the Pump at the end.
    void Rebuild(CNEBFrame* frame)
    {
        frame->m_Axis.SynNebFile(&frame->m_NebFile);
        frame->m_Axis.Update(0, frame->m_NebFile);
        frame->m_pView->Refresh();
        Pump();
    }

    TempFolder m_Folder{"wexlo-neb"};
};

}  // namespace

TEST(ExportFrame, DXFFrameHoldsCanvasExtentsAndLayers)
{
    std::vector<QOR::SLayer> layers = {QOR::SLayer(true, 255, "0"), QOR::SLayer(true, 3, "Plate 1.5")};
    // Layer names are adapted in place before the frame is written: "Plate 1.5" is expected as
    // "Plate_1-5" below, the space turned into an underscore and the dot into a hyphen, while "0"
    // stays as it is.
    QOR::CDxf::ProcessLayer(&layers);
    std::ostringstream os;
    // The callback supplies the body of the ENTITIES section, here one line on layer 0 from (1, 2,
    // 0) to (5, 6, 0). The width and height passed in come back as the maximum extents and limits
    // of the header.
    WriteDXFFrame(os, 600, 550, layers, [](std::ostream& e) { e << "0\nLINE\n8\n0\n10\n1\n20\n2\n30\n0\n11\n5\n21\n6\n31\n0\n"; });
    const std::string dxf = os.str();
    // rfind with start position 0 can match only at the very beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(dxf.rfind("999\nCreator: QOR++\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n", 0), 0u);
    EXPECT_NE(dxf.find("9\n$EXTMAX\n10\n600\n20\n550\n30\n0\n"), std::string::npos);
    EXPECT_NE(dxf.find("9\n$LIMMAX\n10\n600\n20\n550\n0\nENDSEC\n"), std::string::npos);
    EXPECT_NE(dxf.find("2\nLAYER\n70\n2\n0\nLAYER\n2\n0\n70\n0\n62\n255\n6\nCONTINUOUS\n"), std::string::npos);
    EXPECT_NE(dxf.find("0\nLAYER\n2\nPlate_1-5\n70\n0\n62\n3\n"), std::string::npos);
    EXPECT_EQ(dxf.substr(dxf.size() - 15), "0\nENDSEC\n0\nEOF\n");
}

TEST(ExportFrame, VolumeTilesOnlyWhereTheVolumeShows)
{
    // These bytes become the mask colour of the tiles and must equal the stored background pixels
    // exactly. 0.5 * 255 = 127.5 goes up to 128, and 1.5 is held at 255.
    EXPECT_EQ(ClearedColorByte(1.0f), 255);
    EXPECT_EQ(ClearedColorByte(0.5f), 128);  // as the cleared background is stored
    EXPECT_EQ(ClearedColorByte(0.0f), 0);
    EXPECT_EQ(ClearedColorByte(1.5f), 255);

    // 45 x 40 pixels of background with one odd pixel in the lower right tile.
    const int w = 45, h = 40;
    const unsigned char mask[3] = {10, 20, 30};
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (size_t k = 0; k < rgb.size(); k += 3) {
        rgb[k] = mask[0];
        rgb[k + 1] = mask[1];
        rgb[k + 2] = mask[2];
    }
    std::ostringstream none;
    // A picture made only of the mask colour has nothing to show, so no tile is counted and not a
    // byte is written.
    EXPECT_EQ(WriteEPSTiles(none, rgb.data(), w, h, mask), 0);
    EXPECT_TRUE(none.str().empty());

    // Pixel (40, 35) lies in the second column and second row of the 30-pixel tiles. That tile is
    // cut by the picture's edge to 45 - 30 = 15 by 40 - 30 = 10 pixels, and its lower edge is 40 -
    // (30 + 10) = 0 above the bottom of the page.
    unsigned char* odd = &rgb[(size_t(35) * w + 40) * 3];
    odd[0] = 0xFF;
    odd[1] = 0x0A;
    odd[2] = 0x00;
    std::ostringstream os;
    EXPECT_EQ(WriteEPSTiles(os, rgb.data(), w, h, mask), 1);
    const std::string eps = os.str();
    // The tile at column 30, row 30: 15 x 10 pixels, placed from the bottom of the page.
    EXPECT_NE(eps.find("\ngsave\n30 0 tr\n15 10 sl\n"), std::string::npos);
    EXPECT_NE(eps.find("/MaskColor [10 20 30]\n/Width 15\n/Height 10\n"), std::string::npos);
    // The negative height with the offset 10 flips the image, so the first data row lands at the
    // top of the tile although PostScript counts upwards.
    EXPECT_NE(eps.find("/ImageMatrix[15 0 0 -10 0 10]\n"), std::string::npos);
    // Hex lines break after every 30 pixels, that is every second row of this tile.
    const size_t start = eps.find(">>\nimage\n") + 9;
    const size_t end = eps.find(">\ngrestore\n");
    std::istringstream data(eps.substr(start, end - start));
    std::string line;
    int lines = 0;
    while (std::getline(data, line)) {
        ++lines;
        EXPECT_EQ(line.size(), 180u);
    }
    // 15 * 10 pixels at six hex digits make 900 digits, which is five lines of 180. getline gives
    // the same count whether or not the last line ends with a break.
    EXPECT_EQ(lines, 5);
    EXPECT_NE(eps.find("FF0A00"), std::string::npos);
}

TEST_F(Export, CanvasDXFIsReadByOurReaderAndPassesTheAudit)
{
    CNEBFrame* frame = Window();
    const float heights[9] = {0, 1, 0, 1, 2, 1, 0, 1, 0};
    ASSERT_TRUE(frame->m_NebFile.ReadHMap(heights, 3, 3));
    Rebuild(frame);
    const std::filesystem::path path = m_Folder.Path("canvas.dxf");
    frame->m_pView->SaveDXF(wxString(path.wstring()));
    const std::string dxf = ReadText(path);
    const wxSize size = frame->m_pView->GetClientSize();
    ASSERT_FALSE(dxf.empty());
    const std::vector<std::string> tens = Values(dxf, "10");
    ASSERT_GE(tens.size(), 3u);
    // Index 1 is the second group 10 value in the file and must be the canvas width; the size
    // assertion above protects this access.
    EXPECT_EQ(tens[1], std::to_string(size.x));
    EXPECT_NE(dxf.find("2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n255\n"), std::string::npos)
        << "one layer without plates";
    EXPECT_NE(dxf.find("2\nENTITIES\n0\n"), std::string::npos);

    QOR::CDxf reader;
    std::vector<QOR::CShape*> shapes;
    const bool read = reader.Read(path.wstring().c_str(), false, false, false, false, &shapes);
    EXPECT_TRUE(read);
    EXPECT_FALSE(shapes.empty());
    // The reader hands out raw pointers that the test has to delete. This comes before the next
    // assertion, which would leave the function on failure and skip the deletion.
    for (QOR::CShape* shape : shapes)
        delete shape;
    ASSERT_EQ(reader.Layers().size(), 1u);
    EXPECT_EQ(reader.Layers()[0].strName, "0");

    if (!HaveTool(kAuditProbe))
        GTEST_SKIP() << "the DXF library is not installed";
    EXPECT_EQ(AuditDXF(path), 0);
}

TEST_F(Export, CanvasEPSRendersWithItsBoundingBox)
{
    CNEBFrame* frame = Window();
    const float heights[9] = {0, 1, 0, 1, 2, 1, 0, 1, 0};
    ASSERT_TRUE(frame->m_NebFile.ReadHMap(heights, 3, 3));
    const float background[3] = {1, 1, 1};
    frame->m_NebFile.SetBKColor(background);
    Rebuild(frame);
    const std::filesystem::path path = m_Folder.Path("canvas.eps");
    frame->m_pView->SaveEPS(wxString(path.wstring()));
    const std::string eps = ReadText(path);
    const wxSize size = frame->m_pView->GetClientSize();
    const std::string box = "%%BoundingBox: 0 0 " + std::to_string(size.x) + " " + std::to_string(size.y) + "\n";
    // The expected prefix stops right before the date, which differs from run to run.
    EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: none\n%%Creator: QOR++\n%%CreationDate: ", 0), 0u);
    EXPECT_NE(eps.find(box), std::string::npos);
    EXPECT_NE(eps.find("\n\n1 1 1 sc 0 0 " + std::to_string(size.x) + " " + std::to_string(size.y) + " rectfill\n"),
              std::string::npos);
    EXPECT_EQ(eps.find("/ImageType 4"), std::string::npos) << "no volume, no raster";
    EXPECT_EQ(eps.substr(eps.size() - 6), "%%EOF\n");

    if (!HaveTool(kGhostscriptProbe))
        GTEST_SKIP() << "Ghostscript is not installed";
    const std::filesystem::path ppm = m_Folder.Path("canvas.ppm");
    ASSERT_EQ(RenderEPS(path, ppm), 0);
    SPPM page;
    ASSERT_TRUE(ReadPPM(ppm, &page));
    // The bounding box is in points and the rendered page in pixels; equal numbers mean that one
    // canvas pixel became one page pixel.
    EXPECT_EQ(page.width, size.x);
    EXPECT_EQ(page.height, size.y);
    // The white background corner and the dark axis frame or surface somewhere.
    EXPECT_EQ(page.At(0, 0)[0], 255);
    bool drawn = false;
    // Any channel below 200 stands clearly apart from the white background's 255, so the loop
    // stops at the first pixel that something was drawn on.
    for (size_t k = 0; k < page.rgb.size() && !drawn; k += 3)
        drawn = page.rgb[k] < 200 || page.rgb[k + 1] < 200 || page.rgb[k + 2] < 200;
    EXPECT_TRUE(drawn);
}

// A volume is written as masked raster tiles read from the back buffer right after rendering;
// its mask is the cleared background, so the page around the volume shows the vector content.
TEST_F(Export, CanvasEPSTilesTheVolume)
{
    CNEBFrame* frame = Window();
    std::vector<unsigned char> voxels(16 * 16 * 16, 200);
    ASSERT_TRUE(frame->m_NebFile.ReadVolume(voxels.data(), 16, 16, 16, 1, 1, 1));
    const float background[3] = {0.5f, 0.5f, 0.5f};
    frame->m_NebFile.SetBKColor(background);
    // An opaque white map from value 1 on.
    frame->m_NebFile.SetSel(0);
    // The call takes no object index, which is why the volume is selected just before it. All
    // voxels hold 200, well inside the opaque part of the map.
    frame->m_NebFile.SetVolColorMap({0, 1, 2, 255},
                                    {QOR::CPt3D<float>(1, 1, 1), QOR::CPt3D<float>(1, 1, 1),
                                     QOR::CPt3D<float>(1, 1, 1), QOR::CPt3D<float>(1, 1, 1)},
                                    {QOR::CPt2D<int>(0, 255), QOR::CPt2D<int>(255, 255)});
    Rebuild(frame);
    const std::filesystem::path path = m_Folder.Path("volume.eps");
    frame->m_pView->SaveEPS(wxString(path.wstring()));
    const std::string eps = ReadText(path);
    ASSERT_FALSE(eps.empty());
    EXPECT_NE(eps.find("\n\n0.5 0.5 0.5 sc "), std::string::npos);
    const size_t tile = eps.find("/ImageType 4\n");
    if (tile == std::string::npos)
        GTEST_SKIP() << "this GL draws no volume (no shaders)";
    // The vector background is written as 0.5, but the mask must be given as the byte the pixels
    // hold, 128, the same rounding as in ClearedColorByte.
    EXPECT_NE(eps.find("/MaskColor [128 128 128]\n"), std::string::npos);
    // Fewer tiles than the page holds: the volume does not cover the whole canvas.
    const wxSize size = frame->m_pView->GetClientSize();
    size_t tiles = 0;
    for (size_t at = eps.find("\ngsave\n"); at != std::string::npos; at = eps.find("\ngsave\n", at + 1))
        ++tiles;
    // Adding 29 before dividing by 30 rounds up, so partial tiles at the right and bottom edges
    // count too: a 45 x 40 canvas holds 2 * 2 = 4. One tile fewer than the full grid is enough to
    // pass.
    EXPECT_LT(tiles, size_t((size.x + 29) / 30) * size_t((size.y + 29) / 30));
    if (!HaveTool(kGhostscriptProbe))
        GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_EQ(RenderEPS(path, m_Folder.Path("volume.ppm")), 0);
}

TEST_F(Export, UnwritablePathIsLoggedAndWritesNothing)
{
    CNEBFrame* frame = Window();
    // The folder "missing" is not created, so opening a file inside it fails. Both savers are
    // expected to report an error to the log and to return normally.
    const std::filesystem::path path = m_Folder.Path("missing") / "canvas.eps";
    frame->m_pView->SaveEPS(wxString(path.wstring()));
    frame->m_pView->SaveDXF(wxString(m_Folder.Path("missing").wstring() + L"/canvas.dxf"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to save: " + wxString(path.wstring())));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "canvas.dxf"));
}
