#include "Figure/NebFile.h"

#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace QOR {
namespace {

// A figure of the given type with float parts filled with k + 0.25.
void AddFigure(CNebFile* doc, int type, int nx, int ny, int nz)
{
    SNebHeader h;
    h.nNebType = type;
    h.nXCount = nx;
    h.nYCount = ny;
    h.nZCount = nz;
    const int i = doc->AddNeb(h);
    ASSERT_GE(i, 0);
    float* p = reinterpret_cast<float*>(doc->XPtr(i));
    for (int k = 0; k < nx + ny + nz; ++k)
        p[k] = float(k) + 0.25f;
}

// A texture writer that writes a large file, as a PNG of a photo would be.
bool WriteLargeTexture(const wchar_t* path, const SPicture&)
{
    std::ofstream out(WideToUtf8(path), std::ios::binary | std::ios::trunc);
    out << std::string(20000, 'p');
    out.close();
    return bool(out);
}

bool LoadAnyTexture(const wchar_t*, SPicture* picture)
{
    picture->width = picture->height = 1;
    picture->rgb = {1, 2, 3};
    return true;
}

}  // namespace

// The figure files on a full disk and killed halfway keep the file that was there.
TEST(SaveFailure, FigureFilesKeepTheOldFile)
{
    CNebFile curves, map;
    for (int k = 0; k < 20; ++k)
        AddFigure(&curves, NebCurve, 40, 40, 0);
    AddFigure(&map, NebHeightMap, 64, 64, 64 * 64);
    QOR::Test::ExpectSavesKeepTheOldFile({
        {"figure text of curves", "curves.nbs", "CNebFile::Save",
         [&](const std::wstring& p) { return curves.Save(p.c_str()); }, true},
        {"figure data file", "map.nbd", "CNebFile::SaveNBD", [&](const std::wstring& p) { return map.Save(p.c_str()); }, true},
    });
}

// The figure text, its data file and its textures are one document: when any of them cannot be
// written, every old file stays as it was, and Save says so.
TEST(SaveFailure, FigureTextWithItsDataFileIsSavedWholeOrNotAtAll)
{
    QOR::Test::CSaveFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::vector<std::string> files = {"doc.nbs", "doc.nbd", "doc_tex1.png"};
    const std::wstring nbs = folder.WPath("doc.nbs");

    struct Case { const char* what; int curves, mapSide; bool texture; const char* failing; };
    const Case cases[] = {
        {"the data file fails", 1, 64, false, "doc.nbd"},
        {"the text fails", 30, 4, false, "doc.nbs"},
        {"the texture fails", 1, 4, true, "doc_tex1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPictureLoader(&LoadAnyTexture);
        SetNebPictureSaver(c.texture ? &WriteLargeTexture : nullptr);
        CNebFile doc;
        AddFigure(&doc, NebHeightMap, c.mapSide, c.mapSide, c.mapSide * c.mapSide);
        for (int k = 0; k < c.curves; ++k)
            AddFigure(&doc, NebCurve, 40, 40, 0);
        if (c.texture) {
            QOR::Test::PutFileBytes(folder.Path("picture.png"), "any");
            ASSERT_TRUE(doc.OpenTexImage(folder.WPath("picture.png").c_str()));
            std::filesystem::remove(folder.Path("picture.png"));
        }
        auto save = [&] { return doc.Save(nbs.c_str()); };
        QOR::Test::ExpectDocumentKeptOnFailure(
            folder, files, 4096, save,
            "^\\[CNebFile::Save\\] Failed to save: [^\n]*/" + QOR::Test::RegexLiteral(c.failing) + " \\(File too large\\)\n$");
        ASSERT_TRUE(save());
        EXPECT_NE(QOR::Test::FileBytes(folder.Path("doc.nbs")).find("DATAFILE doc.nbd\n"), std::string::npos);
        EXPECT_NE(QOR::Test::FileBytes(folder.Path("doc.nbd")), "the old doc.nbd\n");
        if (c.texture) {
            EXPECT_EQ(QOR::Test::FileBytes(folder.Path("doc_tex1.png")), std::string(20000, 'p'));
        }
        CNebFile back;
        ASSERT_TRUE(back.Open(nbs.c_str()));
        EXPECT_EQ(back.NebCount(), doc.NebCount());
        folder.RemoveOthers({});
    }
    SetPictureLoader(nullptr);
    SetNebPictureSaver(nullptr);
}

}  // namespace QOR
