// Every "save model" and export folder lists every file that could not be written: each export
// runs once with room enough and once in a process whose files may not grow at all (a full
// disk), where the list it hands to the panel must name every file the first run wrote.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <wx/image.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Litho/LithoTestUtil.h"
#include "Mesh/MeshFixtures.h"
#include "Neb/Fab/WOPanelLogic.h"
#include "Neb/Litho/LithoPanelModel.h"
#include "Neb/PhotoMagic/PMPanelModel.h"
#include "Neb/Split/SplitModel.h"
#include "PhotoMagic/PMTestSupport.h"
#include "PictureLoader.h"
#include "Scene/Axis.h"
#include "Shape/DispMgr.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "VY/DispToolkitWx.h"
#include "VY/Panel_CL.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"
#include "WriteFailure.h"

namespace fs = std::filesystem;
using namespace QOR;

namespace {

// The files below folder that hold bytes, relative to it (an empty file is written on a full disk
// too); a figure's data file goes with its figure file, which the list names.
std::set<std::string> ExportFilesWritten(const fs::path& folder)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.file_size() > 0)
            files.insert(fs::relative(entry.path(), folder).string());
    for (auto it = files.begin(); it != files.end();) {
        const fs::path file(*it);
        if (file.extension() == ".nbd" && files.count(fs::path(file).replace_extension(".nbs").string()))
            it = files.erase(it);
        else
            ++it;
    }
    return files;
}

// An export into folder; the paths (UTF-8) it lists as not written.
using FExport = std::function<std::vector<std::string>(const fs::path& folder)>;

std::vector<std::string> ExportUtf8(const std::vector<std::wstring>& paths)
{
    std::vector<std::string> out;
    for (const std::wstring& path : paths)
        out.push_back(WideToUtf8(path));
    return out;
}

std::vector<std::string> ExportLitho(const fs::path& folder)
{
    SLithoParams p;
    p.m_shape = LPFlat;
    p.m_resolution = 0.5;
    p.m_modelX = p.m_modelY = p.m_modelZ = 24;
    p.m_support = true;
    SLithoInput in;
    in.photos = {litho_test::Photo(40, 30, [](int x, int y) { return float(x + y); })};
    CNebFile doc;
    CAxis root;
    std::vector<std::vector<SColor>> backup;
    DrawLithoPreview(&p, &in, &doc, &root, std::wstring(), &backup, nullptr, SLithoReport());
    SLithoExportHooks hooks;
    hooks.saveFigure = [&doc](const std::wstring& path) { return doc.Save(path.c_str()); };
    return ExportUtf8(WriteLithoExport(&doc, &root, p, L"cat", folder.wstring(), hooks).failed);
}

// The photo-magic panel's "Save model" of a method from a small photo.
std::vector<std::string> ExportPhotoMagic(const fs::path& folder, int method, EPMCalc calc)
{
    SColorTable::Initialize();
    CPMPanelModel model;
    pm_test::CBlockTextRaster raster;
    model.raster = &raster;
    model.rng.seed(20261217u);
    model.p.m_method = method;
    model.p.m_reso = 1;
    model.p.m_patPS = 4;
    model.p.m_puzXS = model.p.m_puzYS = 2;
    model.photoName = L"cat";
    model.photos.push_back(pm_test::DiscPhoto(48, 40, 16, 0, false));
    model.Calc(calc, SPMReport(), SPMProgress());
    CNebFile doc;
    CAxis scene;
    model.Preview(&doc, scene, [&] { scene.SynNebFile(&doc); }, SPMReport());
    CDispMgr layout;
    return ExportUtf8(model.SaveFolder(folder.wstring(), &scene, &doc, PMLabelMaker(), &layout,
                                       [&] { scene.SynNebFile(&doc); },
                                       [&doc](const std::wstring& path) { return doc.Save(path.c_str()); }));
}

std::vector<std::string> ExportSplit(const fs::path& folder)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 30, 20, 10);
    CMesh<float> mesh;
    mesh.SetMesh(box.data(), int(box.size()), nullptr);
    SSplitSettings s;
    s.m_plugDepth = 0;
    CPt3D<float> centre;
    SSplitPreview preview;
    SplitPlanePreview(SplitDisplayBox(mesh.BoundingCube(), 1), s, &centre, &preview);
    const std::vector<float> offsets[3];
    SSplitCut cut;
    CutSplitMesh(&mesh, s, 1.0, centre, {}, offsets, &cut);
    SSplitWritten written;
    WriteSplitParts(&cut, false, false, 1.0f, folder.wstring(), &written);
    return ExportUtf8(written.failed);
}

// The fabrication panel's export of a method over a ball (a box for the sheet methods).
std::vector<std::string> ExportFab(const fs::path& folder, int method)
{
    SColorTable::Initialize();
    SWOSettings s;
    s.WO_METHOD = method;
    s.WO_X_LAYER = s.WO_Y_LAYER = s.WO_Z_LAYER = 3;
    s.WO_PARTNO = false;
    s.WO_SHEET_W = 200;
    s.WO_SHEET_H = 150;
    const std::vector<float> t =
        method <= WO_Plate ? MeshFixtures::Box(10, 20, 30, 70, 60, 50) : MeshFixtures::Sphere(32, 16, 25);
    CMesh<float> mesh;
    mesh.SetMesh(t.data(), int(t.size()), nullptr);
    SWOModel model;
    model.TakeMesh(&mesh);
    CNebFile doc;
    WOPrepareMethod(s, &model, {});
    WODrawPreview(s, &model, &doc, {});
    WOFinishDocument(s, model, &doc);
    SWOExportHooks hooks;
    hooks.saveAssembly = [&doc](const std::wstring& path) { return doc.Save(path.c_str()); };
    SWOExported out;
    WOExportParts(&s, &model, &doc, folder.wstring(), "ball", hooks, &out);
    return out.result.failed;
}

// The toolkit's picture writers, as the program has them.
void ExportPictureHandlers()
{
    // Without an application object the toolkit's default BMP handler is not there yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    wxInitAllImageHandlers();
}

std::vector<std::string> ExportCollage(const fs::path& folder)
{
    ExportPictureHandlers();
    wxImage picture(96, 64, false);
    unsigned char* rgb = picture.GetData();
    for (int i = 0; i < 96 * 64 * 3; ++i)
        rgb[i] = static_cast<unsigned char>(i * 37 % 251);
    std::vector<std::string> out;
    for (const wxString& path : SaveCollageFiles(wxString(folder.wstring()), picture, SCollageSettings()))
        out.push_back(path.utf8_string());
    return out;
}

// Batch > Export in several formats over an image and a drawing; the batch's sources lie beside
// the export folder and are written by the first run.
std::vector<std::string> ExportVYBatch(const fs::path& folder)
{
    SColorTable::Initialize();
    ExportPictureHandlers();
    InstallPictureLoader();
    InstallDispToolkit();
    const fs::path sources = folder.parent_path() / "sources";
    if (!fs::exists(sources)) {
        fs::create_directories(sources);
        CFltImg image(64, 48);
        for (int i = 0; i < 64 * 48; ++i)
            image.Data()[i] = float(i % 251);
        image.Save((sources / "img.flt").wstring().c_str());
        CDispMgr shapes;
        shapes.SetCanvSize(64, 48);
        shapes.Add(new CRectDisp(CRect<double>(4, 4, 40, 30), SColor(200, 0, 0), false));
        SaveSHP((sources / "drawing.shp").wstring().c_str(), &shapes);
    }
    CImgBatch batch;
    batch.Add(wxString((sources / "img.flt").wstring()));
    batch.Add(wxString((sources / "drawing.shp").wstring()));
    const wxString failed = wxGetTranslation("Failed to save: ");
    std::vector<std::string> out;
    // BMP, DXF, EPS, float, JPEG, PNG, STL, SVG, TIFF, 16-bit TIFF, ASCII, raw and 2-byte images.
    for (int id : {EVYCmd::BatchExportBMP, EVYCmd::BatchExportDXF, EVYCmd::BatchExportEPS, EVYCmd::BatchExportFLT,
                   EVYCmd::BatchExportJPEG, EVYCmd::BatchExportPNG, EVYCmd::BatchExportSTL, EVYCmd::BatchExportSVG,
                   EVYCmd::BatchExportTIFFRGB24Bit, EVYCmd::BatchExportTIFFGray16Bit, EVYCmd::BatchExportASCII,
                   EVYCmd::BatchExportRawData, EVYCmd::BatchExport2ByteUnsignedU16}) {
        SVYExportParams params;
        params.thickness = 2;
        const SVYBatchRun run = VYRunBatch(&batch, CDispMgr(), wxString(folder.wstring()), true, nullptr,
                                           [&](SVYBatchEntry& e) {
                                               VYExportEntry(id, params, e);
                                               return true;
                                           });
        for (const wxString& error : run.errors)
            if (error.StartsWith(failed))
                out.push_back(error.Mid(failed.size()).utf8_string());
    }
    return out;
}

struct SExportCase {
    const char* name;
    FExport run;
};

const SExportCase kExportCases[] = {
    {"lithophane", ExportLitho},
    {"photomagic_puzzle", [](const fs::path& f) { return ExportPhotoMagic(f, 6, EPMCalc::Puzzle); }},
    {"photomagic_painting", [](const fs::path& f) { return ExportPhotoMagic(f, 4, EPMCalc::Painting); }},
    {"split", ExportSplit},
    {"fabrication_spring", [](const fs::path& f) { return ExportFab(f, WO_Spring); }},
    {"fabrication_contour", [](const fs::path& f) { return ExportFab(f, WO_Contour); }},
    {"collage", ExportCollage},
    {"vy_batch_export", ExportVYBatch},
};

void PrintTo(const SExportCase& c, std::ostream* os)
{
    *os << c.name;
}

// Files may grow again: the process can tell what it found.
void ExportRoomAgain()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}

class ExportListing : public testing::TestWithParam<SExportCase> {};

}  // namespace

TEST_P(ExportListing, NamesEveryFileNotWrittenOnAFullDisk)
{
    const SExportCase& c = GetParam();
    // The saves run in fresh processes, which share this folder.
    const QOR::Test::CSaveFolder saves;
    const fs::path folder = saves.path;
    const fs::path room = folder / "room", full = folder / "full";
    fs::create_directories(room);
    fs::create_directories(full);
    const std::vector<std::string> none = c.run(room);
    ASSERT_TRUE(none.empty()) << none.front();
    const std::set<std::string> written = ExportFilesWritten(room);
    ASSERT_FALSE(written.empty());
    // The process's result: whether the list misses a file (or names one never written).
    QOR::Test::ExpectSaveFailsOnAFullDisk(0, [&] {
        const std::vector<std::string> failed = c.run(full);
        ExportRoomAgain();   // the error output is a file too
        std::set<std::string> listed;
        for (const std::string& path : failed)
            listed.insert(fs::relative(fs::path(path), full).string());
        for (const std::string& file : written)
            if (!listed.count(file))
                std::fprintf(stderr, "not listed: %s\n", file.c_str());
        for (const std::string& file : listed)
            if (!written.count(file))
                std::fprintf(stderr, "listed but never written: %s\n", file.c_str());
        return listed != written;
    }, "");
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportListing, testing::ValuesIn(kExportCases),
                         [](const testing::TestParamInfo<SExportCase>& info) { return std::string(info.param.name); });
