/*
 * Measures cutters built from photos and text on the finished mesh. Cut passes the outlines found
 * by CalcCutter on to DrawCutter, and the tests then read the figure's raw arrays and hand the
 * figure to ExpectClosed. In those arrays x holds three floats a vertex, the height in the middle,
 * and c one colour a vertex; y and z describe the drawn pieces, such as where one ends in x and of
 * what kind it is. A source holds only the address of its photo or raster, so that object has to
 * outlive the call.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Geom2D/Polygon.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMCutter.h"

using namespace QOR;
using namespace pm_test;

namespace {

// Both steps report into the one string, so an empty said means that neither had anything to say.
struct SCutterRun {
    std::vector<std::vector<CPt2D<float>>> outlines;
    SPMFigure fig;
    std::wstring said;
};

// The checks are EXPECT because gtest's ASSERT macros need a function returning void. After a
// failure the run is still returned, perhaps incomplete.
SCutterRun Cut(const SPMParams& p, const SPMSource& source)
{
    SCutterRun run;
    EXPECT_TRUE(CalcCutter(p, source, &run.outlines, Collect(&run.said)));
    EXPECT_TRUE(DrawCutter(p, run.outlines, &run.fig, Collect(&run.said)));
    EXPECT_EQ(run.fig.c.size() * 3, run.fig.x.size());
    return run;
}

// Radial extent, about the centre, of the vertices at a height.
std::pair<double, double> RadiiAt(const SPMFigure& f, float h, double cx, double cy)
{
    // The start values survive when no vertex has the height, giving 1e30 and -1, which fail the
    // callers' comparisons. The height is compared exactly, so h has to be a value that float
    // holds without rounding, such as 15 or 4.
    double lo = 1e30, hi = -1;
    for (size_t i = 0; i + 2 < f.x.size(); i += 3)
        if (f.x[i + 1] == h) {
            const double r = std::hypot(f.x[i] - cx, f.x[i + 2] - cy);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
    return {lo, hi};
}

void ExpectClosed(SPMFigure fig, const char* stl = nullptr)
{
    std::vector<SPMFigure> figures = {fig};
    SPMScene scene(figures);
    EXPECT_GT(ClosedVolume(scene.tri), 0);
    if (stl) {
        // The folder lives to the end of this block, so it is still there while the written file
        // is checked.
        QOR::Test::TempFolder folder;
        ExpectAdmeshClosed(scene.scene, folder.Path(stl));
    }
}

}  // namespace

TEST(PMCutter, DefaultsBuildBladeWallAndFlange)
{
    SPMParams p;
    CFltImg photo = DiscPhoto(120, 120, 40, 0, false);
    SPMSource source;
    source.photo = &photo;
    SCutterRun run = Cut(p, source);
    EXPECT_TRUE(run.said.empty());
    float top = 0;
    for (size_t i = 1; i < run.fig.x.size(); i += 3)
        top = std::max(top, run.fig.x[i]);
    EXPECT_FLOAT_EQ(top, 15);
    // The traced disc is 40 wide (radius 20); the cutter starts at (0, 0), so its centre lies at 24.
    const double c = 24;
    struct Band {
        float h;
        double inner, outer;
    };
    // The profile steps outward as it goes down, each band starting at the radius where the one
    // above ends. A lower bound of 20.5 at height 14 also shows that the blade's inner face, at
    // radius 20, has no vertices there.
    for (const Band b : {Band{15, 20, 20.5}, Band{14, 20.5, 22}, Band{4, 22, 24}}) {
        SCOPED_TRACE(b.h);
        const auto [lo, hi] = RadiiAt(run.fig, b.h, c, c);
        EXPECT_NEAR(lo, b.inner, 0.15);
        EXPECT_NEAR(hi, b.outer, 0.15);
    }
    ExpectClosed(run.fig, "cutter.stl");

    // Base hole on, inner pattern off: nothing more and no message.
    p.m_cutBH = true;
    SCutterRun holes = Cut(p, source);
    EXPECT_EQ(holes.fig.x, run.fig.x);
    EXPECT_TRUE(holes.said.empty());
}

TEST(PMCutter, TwoBlobsShareOneCutterAndFlipMirrors)
{
    SPMParams p;
    p.m_cutFL = false;
    CFltImg photo = BlobPhoto(200, 120, {{20, 30, 60, 90}, {120, 20, 170, 60}});
    SPMSource source;
    source.photo = &photo;
    SCutterRun plain = Cut(p, source);
    ASSERT_EQ(plain.outlines.size(), 2u);
    // One blade around both: an edge of the blade's inner face (the first wall) spans the middle
    // of the gap (picture x 90, 4 + (90 - 19.5) x 40 / 151 in the model).
    const double mid = 4 + (90 - 19.5) * 40 / 151;
    // The float's bits are an integer, the index in x where the first wall ends. Converting the
    // value instead of its bits would give a meaningless number.
    const int wallEnd = int(std::bit_cast<int32_t>(plain.fig.y[1]));
    bool bridged = false;
    // Twelve floats are one face of four corners. Corners 0 and 2 lie across from each other, so
    // their x values span the face; mid is about 22.68, and a face from 15 to 30 would count as a
    // bridge.
    for (int i = 0; i + 11 < wallEnd; i += 12) {
        const float px = plain.fig.x[size_t(i)], qx = plain.fig.x[size_t(i) + 6];
        bridged |= std::min(px, qx) < mid && std::max(px, qx) > mid;
    }
    // The model starts at x = 0, so its largest x is its width: 40 for the pattern and 4 on either
    // side, 48 in all.
    float width = 0;
    for (size_t i = 0; i + 2 < plain.fig.x.size(); i += 3)
        width = std::max(width, plain.fig.x[i]);
    EXPECT_TRUE(bridged);
    EXPECT_NEAR(width, 48, 0.2);
    ExpectClosed(plain.fig);

    p.m_cutFL = true;
    SCutterRun flipped = Cut(p, source);
    ExpectClosed(flipped.fig);
    // Mirrored left to right: per height, the x range of one is the other's reflected.
    std::map<float, std::pair<float, float>> a, b;
    auto ranges = [](const SPMFigure& f, std::map<float, std::pair<float, float>>* out) {
        for (size_t i = 0; i + 2 < f.x.size(); i += 3) {
            // The first vertex at a height sets both ends of its range, so no start value can
            // distort the minimum or maximum.
            auto [it, fresh] = out->try_emplace(f.x[i + 1], f.x[i], f.x[i]);
            it->second.first = std::min(it->second.first, f.x[i]);
            it->second.second = std::max(it->second.second, f.x[i]);
        }
    };
    ranges(plain.fig, &a);
    ranges(flipped.fig, &b);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [h, r] : a) {
        // Reflection swaps the ends: with a width of 48, a range of 4 to 30 becomes 18 to 44.
        EXPECT_NEAR(b[h].first, width - r.second, 0.05) << h;
        EXPECT_NEAR(b[h].second, width - r.first, 0.05) << h;
    }
}

TEST(PMCutter, LetterOKeepsItsInnerRingInThePattern)
{
    SPMParams p;
    p.m_cutPH = false;
    p.m_cutIN = true;
    CBlockTextRaster raster;
    SPMSource source;
    source.raster = &raster;
    source.text = L"O";
    SCutterRun run = Cut(p, source);   // text mode without a photo
    ASSERT_EQ(run.outlines.size(), 2u);
    // The stamp's top at BT + ID covers the ring of the O: outer less inner area, scaled.
    const CRect<float> R = BoundingRect(run.outlines[0].data(), int(run.outlines[0].size()));
    // Lengths scale by s and areas by its square. Area2 gives twice the signed area, hence the
    // absolute values and the division by 2.
    const double s = p.m_cutW / R.Width();
    const double ring = (std::abs(Area2(run.outlines[0].data(), int(run.outlines[0].size()))) -
                         std::abs(Area2(run.outlines[1].data(), int(run.outlines[1].size())))) / 2 * s * s;
    double stampTop = 0;
    // Nine floats make a triangle, and i / 3 is the index of its first vertex in c. Height alone
    // is not enough to pick the stamp's top, so the colour is compared too. A filled-in counter
    // would push the sum above the ring's area.
    for (size_t i = 0; i + 8 < run.fig.x.size(); i += 9) {
        const float* t = &run.fig.x[i];
        if (t[1] == 11 && t[4] == 11 && t[7] == 11 && run.fig.c[i / 3] == SColor(230, 255, 0))
            stampTop += std::abs((t[3] - t[0]) * (t[8] - t[2]) - (t[6] - t[0]) * (t[5] - t[2])) / 2;
    }
    EXPECT_NEAR(stampTop, ring, 0.01 * ring);
    ExpectClosed(run.fig, "letter.stl");
}

TEST(PMCutter, BaseHolesWhereTheyFit)
{
    SPMParams p;
    p.m_cutIN = true;
    p.m_cutBH = true;
    SPMSource source;
    // A ring: its wide counter takes holes.
    CFltImg ring = DiscPhoto(160, 160, 70, 50, false);
    source.photo = &ring;
    SCutterRun run = Cut(p, source);
    EXPECT_TRUE(run.said.empty()) << std::string(run.said.begin(), run.said.end());
    // Piece kinds are stored as floats in z, so the constant is cast before comparing.
    int strips = 0;
    for (float code : run.fig.z)
        strips += code == float(PMQuadStrip);
    EXPECT_GT(strips, 2);   // the pattern's two rims and at least one hole
    ExpectClosed(run.fig, "holes.stl");

    // A full disc leaves only a narrow plate ring: no cell fits.
    CFltImg disc = DiscPhoto(160, 160, 70, 0, false);
    source.photo = &disc;
    // Lack of room is only reported: Cut still expects both steps to succeed.
    SCutterRun none = Cut(p, source);
    EXPECT_NE(none.said.find(L"No space for base holes."), std::wstring::npos);
    ExpectClosed(none.fig);
}

TEST(PMCutter, NothingToCutAndSaving)
{
    SPMParams p;
    std::vector<std::vector<CPt2D<float>>> outlines;
    SPMFigure fig;
    std::wstring said;
    EXPECT_FALSE(CalcCutter(p, SPMSource(), &outlines, Collect(&said)));
    EXPECT_FALSE(DrawCutter(p, outlines, &fig, Collect(&said)));
    EXPECT_TRUE(fig.Empty());
    EXPECT_FALSE(said.empty());

    CFltImg photo = DiscPhoto(60, 60, 20, 0, false);
    SPMSource source;
    source.photo = &photo;
    SCutterRun run = Cut(p, source);
    std::vector<SPMFigure> figures = {run.fig};
    SPMScene scene(figures);
    QOR::Test::TempFolder folder;
    EXPECT_TRUE(SaveCutter(scene.scene, folder.path.wstring(), L"").empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("_Cutter.stl")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("_Cutter.obj")));
    // The subfolder is not created, so both the STL and the OBJ file come back as failed.
    EXPECT_EQ(SaveCutter(scene.scene, (folder.path / "none").wstring(), L"cat").size(), 2u);
}

TEST(PMCutter, EveryOptionIsClosed)
{
    // An L shape with a square hole beside a small blob.
    CFltImg photo = BlobPhoto(200, 160, {{20, 20, 60, 140}, {20, 100, 140, 140}, {160, 30, 185, 60}});
    // Rows are stored one after another, so 200 here has to match the photo's width.
    for (int y = 110; y < 130; ++y)
        for (int x = 30; x < 50; ++x)
            photo.Data()[y * 200 + x] = 0;
    SPMSource source;
    source.photo = &photo;
    // Each bit switches one option: 5 is flip and base holes without the inner pattern.
    for (int flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        SPMParams p;
        p.m_cutFL = flags & 1;
        p.m_cutIN = flags & 2;
        p.m_cutBH = flags & 4;
        SCutterRun run = Cut(p, source);
        ExpectClosed(run.fig);
    }
}

namespace {

// skimage's horse silhouette (bool, True on the background) as a photo of 1 and 0, read through
// Debian's python3-skimage; an empty photo where either is missing.
CFltImg HorsePhoto()
{
    CFltImg img;
    FILE* pipe = ::popen("/usr/bin/python3 -c \"import sys, skimage.data as d; h = d.horse(); "
                         "sys.stdout.write('%d %d\\n' % (h.shape[1], h.shape[0])); "
                         "sys.stdout.write(''.join('1' if v else '0' for v in h.ravel()))\" 2>/dev/null",
                         "r");
    if (!pipe)
        return img;
    int w = 0, h = 0;
    // The size limit keeps w * h within int, at most 16,777,216. If Python or the package is
    // missing, no header arrives and the photo stays empty.
    if (std::fscanf(pipe, "%d %d\n", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
        img.Alloc(w, h, 0.0f);
        for (int i = 0; i < w * h; ++i) {
            // An int can hold EOF, which is neither digit, so output that stops early empties the
            // photo instead of leaving it half filled. The break leaves only the loop, and the
            // pipe is still closed.
            const int ch = std::fgetc(pipe);
            if (ch != '0' && ch != '1') {
                img = CFltImg();
                break;
            }
            img.Data()[i] = ch == '1' ? 1.0f : 0.0f;
        }
    }
    ::pclose(pipe);
    return img;
}

}  // namespace

TEST(PMCutter, HorseSilhouetteIsClosed)
{
    CFltImg horse = HorsePhoto();
    if (horse.IsEmpty())
        GTEST_SKIP() << "python3-skimage is not installed";
    SPMSource source;
    source.photo = &horse;
    SPMParams p;
    SCutterRun run = Cut(p, source);
    EXPECT_TRUE(run.said.empty()) << std::string(run.said.begin(), run.said.end());
    ExpectClosed(run.fig, "horse.stl");
}
