#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMMorphing.h"

using namespace QOR;
using namespace pm_test;

TEST(PMMorphing, SamplingGap)
{
    EXPECT_EQ(PMMorphGap(640, 480, 640, 480), 6);
    EXPECT_EQ(PMMorphGap(100, 100, 100, 100), 2);
    EXPECT_EQ(PMMorphGap(50, 50, 50, 50), 1);
}

// A disc seen from the front and a square from the side: the solid is a cylinder cut to the
// square's height; its volume is close to the voxel intersection of the two silhouettes.
TEST(PMMorphing, PhotoMorphIsTheIntersectionOfTheSilhouettes)
{
    const int n = 80;
    CFltImg disc = DiscPhoto(n, n, 30, 0, false);
    CFltImg square = BlobPhoto(n, n, {{20, 10, 59, 69}});
    SPMParams p;
    p.m_morMZ = 60;
    SPMMorph morph;
    std::vector<std::wstring> steps;
    SPMProgress progress;
    progress.update = [&](int, int, const std::wstring& m) {
        steps.push_back(m);
        return true;
    };
    ASSERT_TRUE(MorphPhoto(&p, &disc, &square, &morph, progress, SPMReport()));
    EXPECT_EQ(steps, std::vector<std::wstring>({L"Step 1", L"Step 2", L"Step 3"}));
    // Voxel intersection: x, z from the disc's pixels, y, z from the square's, rows shared.
    double voxels = 0;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                voxels += disc.Data()[z * n + x] > 0.5f && square.Data()[z * n + y] > 0.5f;
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawMorphing(p, morph, &figures));
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].name, "Text");
    // The sizes follow the morph's proportions; undo the scale to compare in voxels.
    const double bw = morph.box.x1 - morph.box.x0, bd = morph.box.y1 - morph.box.y0, bh = morph.box.z1 - morph.box.z0;
    EXPECT_NEAR(p.m_morMX, 60 * bw / bh, 1e-6);
    EXPECT_NEAR(p.m_morMY, 60 * bd / bh, 1e-6);
    SPMScene scene(figures);
    const double v = ClosedVolume(scene.tri);
    ASSERT_GT(v, 0);
    const double scale = (p.m_morMX / bw) * (p.m_morMY / bd) * (p.m_morMZ / bh);
    EXPECT_NEAR(v / scale, voxels, 0.12 * voxels);
    // Silhouettes: the footprint's extent along x is the disc's width, along y the square's.
    EXPECT_NEAR(bw, 60, 4);
    EXPECT_NEAR(bd, 40, 4);
    EXPECT_NEAR(bh, 60, 4);   // rows of the square that meet the disc

    QOR::Test::TempFolder folder;
    ExpectAdmeshClosed(scene.scene, folder.Path("morph.stl"));
    EXPECT_TRUE(SaveMorphing(scene.scene, folder.path.wstring(), L"cat", false).empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("cat_Morphing.stl")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("cat_Morphing.obj")));
}

TEST(PMMorphing, CancelAndMissingObjectsAreReported)
{
    CFltImg disc = DiscPhoto(60, 60, 20, 0, false);
    CFltImg square = BlobPhoto(60, 60, {{10, 10, 49, 49}});
    SPMParams p;
    SPMMorph morph;
    // Cancelled at step 2: the carved soup stays, unsimplified.
    SPMProgress cancel;
    cancel.update = [](int step, int, const std::wstring&) { return step < 1; };
    EXPECT_FALSE(MorphPhoto(&p, &disc, &square, &morph, cancel, SPMReport()));
    EXPECT_FALSE(morph.soup.empty());
    const size_t full = morph.soup.size();
    ASSERT_TRUE(MorphPhoto(&p, &disc, &square, &morph, SPMProgress(), SPMReport()));
    EXPECT_LT(morph.soup.size(), full / 5);
    // A uniform photo has no object, and says so.
    CFltImg flat;
    flat.Alloc(60, 60, 0.5f);
    std::wstring said;
    EXPECT_FALSE(MorphPhoto(&p, &disc, &flat, &morph, SPMProgress(), Collect(&said)));
    EXPECT_EQ(said, L"The second photo shows no object.\n");
    EXPECT_TRUE(morph.soup.empty());
    said.clear();
    EXPECT_FALSE(MorphPhoto(&p, &disc, nullptr, &morph, SPMProgress(), Collect(&said)));
    EXPECT_FALSE(said.empty());
    std::vector<SPMFigure> figures;
    EXPECT_FALSE(DrawMorphing(p, morph, &figures));
}
