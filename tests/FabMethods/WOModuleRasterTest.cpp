// The program's number raster: the toolkit's text shape renders the imprinted numbers (under Xvfb).
#include "FabMethods/WOModule.h"
#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "Scene/MeshCheck.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>

using namespace QOR;

namespace {

// Starts wxWidgets at most once per process and returns the stored outcome on later calls.
bool StartWOModuleToolkit()
{
    static bool tried = false, started = false;
    if (tried)
        return started;
    // Set before the first return, so that a failed start is remembered as well and not tried
    // again.
    tried = true;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    // The app object has to be registered before `wxEntryStart`, which otherwise creates its own;
    // `wxEntryCleanup` deletes it, hence the plain `new`.
    wxApp::SetInstance(new wxApp);
    int argc = 1;
    char name[] = "test_FabMethods";
    char* argv[] = {name, nullptr};
    started = wxEntryStart(argc, argv);
    return started;
}

// Glyph and background pixels of a mask; any other value counts as other.
void WOModuleMaskCounts(const CImg2D<char>& mask, int* glyph, int* background, int* other)
{
    *glyph = *background = *other = 0;
    // The conditional yields a reference, so the increment lands on exactly one of the three
    // counters.
    for (int i = 0; i < mask.Area(); ++i)
        ++(mask[i] == 127 ? *glyph : mask[i] == 0 ? *background : *other);
}

}  // namespace

// The raster is a glyph mask that grows with the text, and its numbers imprint closed parts.
TEST(WOModuleRaster, NumbersRenderAndImprintClosedParts)
{
    if (!StartWOModuleToolkit())
        GTEST_SKIP() << "no display";
    // Declared after the skip, so cleanup runs only for a started toolkit, and also when an ASSERT
    // leaves the test early.
    struct SStop {
        ~SStop() { wxEntryCleanup(); }
    } stop;
    CImg2D<char> one, three;
    ASSERT_TRUE(WOModuleTextRaster("7", &one));
    ASSERT_TRUE(WOModuleTextRaster("A-107", &three));
    int glyph, background, other;
    WOModuleMaskCounts(three, &glyph, &background, &other);
    EXPECT_GT(glyph, 20);
    EXPECT_GT(background, glyph);
    EXPECT_EQ(other, 0);
    // Five characters against one: the factor 3 rather than 5 leaves room for narrow ones such as
    // the hyphen.
    EXPECT_GT(three.Width(), 3 * one.Width());
    EXPECT_EQ(three.Height(), one.Height());

    // The same bar exported with the rendered numbers and without.
    std::vector<float> parts[2][2];
    // Pass 0 hands over an empty raster and gives the plain parts, pass 1 the numbered ones;
    // `parts` is indexed by pass, then by part.
    for (int numbered = 0; numbered < 2; ++numbered) {
        SWOSettings s;
        SWOModel model;
        const std::vector<float> bar = MeshFixtures::Box(0, 0, 0, 250, 60, 40);
        CMesh<float> mesh(bar.data(), int(bar.size()));
        model.TakeMesh(&mesh);
        QOR::Test::TempFolder dir("wexlo_module_raster");
        CNebFile doc;
        SWOExportResult result;
        const WOTextRaster raster = numbered ? WOTextRaster(WOModuleTextRaster) : WOTextRaster();
        // The bar is 250 long and the default bed 200, so one cut gives two parts, and their names
        // need one digit.
        ASSERT_EQ(SaveModule(s, &model, &doc, dir.path.wstring(), "M", raster, &result), 2);
        EXPECT_TRUE(result.failed.empty());
        for (const std::string& note : result.notes)
            ADD_FAILURE() << note;
        for (const std::string& part : result.unimprinted)
            ADD_FAILURE() << part << " has no number";
        for (int k = 0; k < 2; ++k) {
            const std::string name = "Part_" + std::to_string(k + 1) + ".stl";
            std::vector<float>& tri = parts[numbered][k];
            ASSERT_TRUE(ReadSTL((dir.path / "M_Print" / name).wstring().c_str(), &tri)) << name;
            EXPECT_TRUE(scene_test::EdgesSharedTwice(tri)) << name;
        }
    }
    // A triangle takes nine floats, so each numbered part must have more than 20 triangles beyond
    // its plain twin.
    for (int k = 0; k < 2; ++k)
        EXPECT_GT(parts[1][k].size(), parts[0][k].size() + 9 * 20) << k;
}
