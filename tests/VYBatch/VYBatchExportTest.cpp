// Batch > Export over the 22 formats for an image entry and a shape-file entry, each file read
// back by our readers (DXF audited, EPS rendered and STL checked where those tools exist).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Image/RawFile.h"
#include "PictureLoader.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"

namespace fs = std::filesystem;
using QOR::CFltImg;
using QOR::Test::TempFolder;

namespace {

// Both tests call this, in whichever order they run. The colour tables are initialised on each
// call, while the flag keeps the image handlers, the picture loader and the toolkit from being
// installed twice.
void ExportTestPrepare()
{
    QOR::SColorTable::Initialize();
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without an application object the toolkit's default BMP handler is not there yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    wxInitAllImageHandlers();
    InstallPictureLoader();
    InstallDispToolkit();
}

// Runs export id over the batch into folder with the parameters; returns the run.
SVYBatchRun ExportRun(QOR::CImgBatch* batch, const fs::path& folder, int id, const SVYExportParams& params)
{
    // The callback returns true whatever the export did, so a failure shows up in the errors of
    // the returned run or as a missing file. Capturing by reference relies on the callback being
    // used only during this call.
    return VYRunBatch(batch, QOR::CDispMgr(), wxString(folder.wstring()), true, nullptr, [&](SVYBatchEntry& e) {
        VYExportEntry(id, params, e);
        return true;
    });
}

}  // namespace

TEST(VYBatchExport, EveryFormatOfAnImageAndAShapeEntryReadsBack)
{
    ExportTestPrepare();
    TempFolder src("wexlo-export"), out("wexlo-export-out");
    const int w = 6, h = 4;
    CFltImg img(w, h, 0.0f);
    // The 24 values step by 10 from -20 to 210. The negative end tells signed from unsigned types,
    // and 210 does not fit into a signed byte.
    for (int i = 0; i < w * h; ++i)
        img.Data()[i] = float(i * 10) - 20.0f;  // -20 .. 210
    ASSERT_TRUE(img.Save(src.WPath("img.flt").c_str()));
    QOR::CDispMgr shapes;
    // The canvas gets the size of the image, so that the shape entry is exported at 6 x 4 too and
    // the size checks can serve both entries.
    shapes.SetCanvSize(w, h);
    shapes.Add(new QOR::CRectDisp(QOR::CRect<double>(1, 1, 4, 3), QOR::SColor(200, 0, 0), false));
    CFltImg photo(w, h, 7.0f);
    // Writes the shape file together with the name and pixels of its photo. The shape file export
    // below must give this name back.
    ASSERT_TRUE(QOR::SaveSHP(src.WPath("s.shp").c_str(), L"photo.flt", &photo, &shapes));
    QOR::CImgBatch batch;
    batch.Add(wxString(src.Path("img.flt").wstring()));
    batch.Add(wxString(src.Path("s.shp").wstring()));

    // Looks for the external programs once. Where one is missing, only its extra check is left out
    // and the file itself is still tested.
    const bool audit = QOR::Test::HaveTool(QOR::Test::kAuditProbe);
    const bool gs = QOR::Test::HaveTool(QOR::Test::kGhostscriptProbe);
    const bool admesh = QOR::Test::HaveTool(QOR::Test::kAdmeshProbe);
    // Walks through the command ids as plain integers, so the export commands must keep
    // consecutive values from BMP to the 8-byte float.
    for (int id = EVYCmd::BatchExportBMP; id <= EVYCmd::BatchExport8ByteFloatDbl; ++id) {
        const std::string ext = VYExportExtension(id);
        SCOPED_TRACE(ext);
        // All the settings are filled in for every format, so the loop needs no special cases.
        // With rawType 3 the raw export writes signed 16-bit numbers, as the check further down
        // shows.
        SVYExportParams params;
        params.quality = 90;
        params.thickness = 2;
        params.rawType = 3;
        const SVYBatchRun run = ExportRun(&batch, out.path, id, params);
        EXPECT_TRUE(run.errors.empty());
        const fs::path a = out.Path("img." + ext), s = out.Path("s." + ext);
        switch (id) {
        case EVYCmd::BatchExportDXF:  // DXF and SVG: the shapes only
        case EVYCmd::BatchExportSVG:
        case EVYCmd::BatchExportSTL:
            // The image entry has no shapes, so these formats have nothing to write for it and
            // must not leave an empty file. Only the shape entry gives one.
            EXPECT_FALSE(fs::exists(a));
            ASSERT_TRUE(fs::exists(s));
            if (id == EVYCmd::BatchExportDXF && audit) {
                EXPECT_EQ(QOR::Test::AuditDXF(s), 0);
            }
            if (id == EVYCmd::BatchExportSTL && admesh) {
                EXPECT_TRUE(QOR::Test::CheckSTL(s).Closed());
            }
            break;
        case EVYCmd::BatchExportEPS:
            // Unlike the formats above, EPS can hold a picture, so both entries must give a file.
            ASSERT_TRUE(fs::exists(a));
            ASSERT_TRUE(fs::exists(s));
            if (gs) {
                EXPECT_EQ(QOR::Test::RenderEPS(s, out.Path("s.ppm")), 0);
            }
            break;
        case EVYCmd::BatchExportSHP: {
            // The image entry names its own image beside the shape file; the shape entry its photo.
            CFltImg back;
            QOR::CDispMgr mgr;
            wxString name;
            // Reading the file back must return both the shape and the photo's name, and the photo
            // itself has to lie beside it for the file to be complete.
            ASSERT_TRUE(QOR::OpenSHP(s.wstring().c_str(), &back, &mgr, true, &name));
            EXPECT_EQ(name, "photo.flt");
            EXPECT_EQ(mgr.GetCount(), 1);
            EXPECT_TRUE(fs::exists(out.Path("photo.flt")));
            EXPECT_FALSE(fs::exists(a));  // a plain image without shapes: only the image beside it
            EXPECT_TRUE(fs::exists(out.Path("img.flt")));
            break;
        }
        case EVYCmd::BatchExportRawData: {
            // 24 pixels of two bytes make 48 bytes, so the file has no header. That is why the
            // reader has to be told the width and height.
            EXPECT_EQ(fs::file_size(a), size_t(w * h * 2));
            std::vector<short> raw(size_t(w * h));
            ASSERT_TRUE(QOR::ImgReadRaw<short>(raw.data(), w, h, QOR::CRect<int>(0, 0, w, h), a.wstring().c_str(), 0));
            EXPECT_EQ(raw[0], -20);
            EXPECT_EQ(raw[23], 210);
            break;
        }
        case EVYCmd::BatchExportASCII: {
            std::vector<float> values;
            int aw = 0, ah = 0;
            // Here the reader works out the size from the text itself, so width and height are
            // results to be checked and not inputs.
            ASSERT_TRUE(QOR::ImgReadASCII<float>(a.wstring().c_str(), &values, &aw, &ah));
            EXPECT_EQ(aw, w);
            EXPECT_EQ(ah, h);
            EXPECT_EQ(values.front(), -20);
            EXPECT_EQ(values.back(), 210);
            EXPECT_TRUE(fs::exists(s));
            break;
        }
        default: {
            // Pictures and numbers read back at the entry's size; the numbers keep their values
            // within the type (unsigned types clamp the negative ones to 0).
            for (const fs::path& p : {a, s}) {
                SCOPED_TRACE(p.string());
                ASSERT_TRUE(fs::exists(p));
                CFltImg back;
                ASSERT_TRUE(back.Open(p.wstring().c_str()));
                EXPECT_EQ(back.Width(), w);
                EXPECT_EQ(back.Height(), h);
            }
            // Only the image entry is opened again for its values, because the shape entry holds a
            // constant photo with a rectangle. Extensions not named below are checked for size
            // alone.
            CFltImg back;
            ASSERT_TRUE(back.Open(a.wstring().c_str()));
            if (ext == "flt" || ext == "dbl" || ext == "s16" || ext == "s32" || ext == "tiff") {
                // These types can hold both ends of the range, so the first and last pixel must
                // come back exactly.
                EXPECT_EQ(back.Data()[0], -20);
                EXPECT_EQ(back.Data()[23], 210);
            } else if (ext == "u8" || ext == "u16" || ext == "u32") {
                EXPECT_EQ(back.Data()[0], 0);
                EXPECT_EQ(back.Data()[23], 210);
            } else if (ext == "s8") {
                EXPECT_EQ(back.Data()[0], -20);
                // 210 is above the largest signed byte and is clamped to 127. Cutting it to eight
                // bits would have given -46.
                EXPECT_EQ(back.Data()[23], 127);
            }
        }
        }
    }
}

TEST(VYBatchExport, JpegQualityChangesTheFile)
{
    ExportTestPrepare();
    // Both runs write a file called p.jpg, so they need separate folders or the second would
    // replace the first.
    TempFolder src("wexlo-export"), low("wexlo-export-low"), high("wexlo-export-high");
    wxImage picture(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.SetRGB(x, y, static_cast<unsigned char>((x * 37 + y * 11) % 256),
                           static_cast<unsigned char>((x * y) % 256), static_cast<unsigned char>(x * 4));
    // PNG keeps the pixels exactly, so both exports start from the same picture and only the
    // quality differs.
    ASSERT_TRUE(picture.SaveFile(wxString(src.Path("p.png").wstring()), wxBITMAP_TYPE_PNG));
    QOR::CImgBatch batch;
    batch.Add(wxString(src.Path("p.png").wstring()));
    SVYExportParams params;
    params.quality = 10;
    ExportRun(&batch, low.path, EVYCmd::BatchExportJPEG, params);
    // The same parameters are used again with nothing but the quality changed, from 10 to 95.
    params.quality = 95;
    ExportRun(&batch, high.path, EVYCmd::BatchExportJPEG, params);
    ASSERT_TRUE(fs::exists(low.Path("p.jpg")));
    ASSERT_TRUE(fs::exists(high.Path("p.jpg")));
    // Asks for more than double the size and not just a larger file. The busy pattern has plenty
    // of detail for a low quality to throw away, so the gap is wide.
    EXPECT_LT(fs::file_size(low.Path("p.jpg")) * 2, fs::file_size(high.Path("p.jpg")));
}
