#include "Foundation/ColorTable.h"
#include "Shape/Shape.h"

#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace QOR;

namespace {

// A drawing of 60 closed polygons of 24 corners each, on a 400 x 300 canvas.
void Polygons(CDispMgr* mgr)
{
    mgr->SetCanvSize(400, 300);
    for (int k = 0; k < 60; ++k) {
        std::vector<CPt2D<double>> pts;
        for (int i = 0; i < 24; ++i)
            pts.emplace_back(20 + 30 * (k % 12) + 10 * std::cos(i * 0.2618), 20 + 50 * (k / 12) + 10 * std::sin(i * 0.2618));
        mgr->Add(new CPolyDisp(pts, true, SColor(0, 0, 255), true));
    }
}

CFltImg Ramp(int w, int h)
{
    CFltImg img(w, h);
    for (int i = 0; i < w * h; ++i)
        img.Data()[i] = float((i * 37) % 256);
    img.FloatDataChanged();
    return img;
}

}  // namespace

// Every drawing writer on a full disk and killed halfway keeps the file that was there.
TEST(SaveFailure, DrawingWritersKeepTheOldFile)
{
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();
    CDispMgr mgr;
    Polygons(&mgr);
    CFltImg image = Ramp(40, 30);
    QOR::Test::ExpectSavesKeepTheOldFile({
        {"shape file", "a.shp", "SaveSHP", [&](const std::wstring& p) { return SaveSHP(p.c_str(), &mgr); }, true},
        {"EPS page", "a.eps", "SaveEPS", [&](const std::wstring& p) { return SaveEPS(p.c_str(), &image, &mgr); }, true},
        {"DXF drawing", "a.dxf", "CDispMgr::SaveDXF", [&](const std::wstring& p) { return mgr.SaveDXF(p.c_str()); }, true},
        {"SVG drawing", "a.svg", "CDispMgr::SaveSVG", [&](const std::wstring& p) { return mgr.SaveSVG(p.c_str()); }},
        {"outlines as STL", "a.stl", "SaveSTL", [&](const std::wstring& p) { return mgr.SaveSTL(p.c_str(), 2.0); }, true},
    });
}

// A shape file, its image and the pictures of its image shapes are one document: when any of
// them cannot be written, every old file stays as it was.
TEST(SaveFailure, ShapeFileWithItsImageIsSavedWholeOrNotAtAll)
{
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();
    QOR::Test::CSaveFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::vector<std::string> files = {"doc.shp", "doc.flt", "doc_1.png"};
    const std::wstring shp = folder.WPath("doc.shp");

    // The image is the large part (9648 bytes), then the picture of the image shape (a grey
    // picture of noise, about 10 KiB as PNG); the shape file stays small.
    CFltImg largeImage = Ramp(48, 50), smallImage = Ramp(4, 4);
    CFltImg noise(100, 100);
    unsigned state = 5;
    for (int i = 0; i < 100 * 100; ++i) {
        state = state * 1103515245u + 12345u;
        noise.Data()[i] = float((state >> 16) % 256);
    }
    noise.FloatDataChanged();
    noise.SetColorTable(0);
    struct Case { const char* what; CFltImg* image; CFltImg* picture; };
    const Case cases[] = {{"the image fails", &largeImage, &smallImage}, {"the picture fails", &smallImage, &noise}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDispMgr mgr;
        mgr.SetCanvSize(48, 50);
        mgr.AddText(wxString("note"));
        mgr.Add(new CImgDisp(*c.picture, CRect<double>(1, 1, 20, 20), SColor(0, 0, 0)));
        auto save = [&] { return SaveSHP(shp.c_str(), L"doc.flt", c.image, &mgr); };
        QOR::Test::ExpectDocumentKeptOnFailure(folder, files, 4096, save,
                                               "^\\[[A-Za-z0-9:]+\\] Failed to save: [^\n]*/doc[._][^\n]* \\(File too large\\)\n$");
        ASSERT_TRUE(save());
        EXPECT_EQ(folder.Others(files), std::vector<std::string>());
        CFltImg read;
        CDispMgr back;
        ASSERT_TRUE(OpenSHP(shp.c_str(), &read, &back, false, nullptr));
        EXPECT_EQ(read.Width(), c.image->Width());
        ASSERT_EQ(back.GetCount(), 2);
        const CImgDisp* picture = dynamic_cast<const CImgDisp*>(back.GetPtr(1));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(const_cast<CImgDisp*>(picture)->Image().Width(), c.picture->Width());
    }
}
