#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "Display/DispToolkit.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMPainting.h"

using namespace QOR;
using namespace pm_test;

namespace {

// Floyd-Steinberg written out: 7 right, 5 below, 3 below left, 1 below right, sixteenths
// truncated, the threshold the mean of the extremes, errors leaving the image dropped.
std::vector<int> DirectErrorDiffusion(const std::vector<int>& src, int w, int h)
{
    const int m = *std::min_element(src.begin(), src.end()), M = *std::max_element(src.begin(), src.end());
    std::vector<int> err(src.size(), 0), out(src.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = src[size_t(y * w + x)] - err[size_t(y * w + x)];
            const int o = v < (m + M) / 2 ? m : M;
            out[size_t(y * w + x)] = o != m ? 1 : 0;
            const int e = o - v;
            if (x + 1 < w)
                err[size_t(y * w + x + 1)] += e * 7 / 16;
            if (y + 1 < h) {
                err[size_t((y + 1) * w + x)] += e * 5 / 16;
                if (x > 0)
                    err[size_t((y + 1) * w + x - 1)] += e * 3 / 16;
                if (x + 1 < w)
                    err[size_t((y + 1) * w + x + 1)] += e * 1 / 16;
            }
        }
    return out;
}

// A w x h photo: grey ramps, or true colour with a red ramp, a constant green (when flat) or a
// green ramp the other way, and a blue wave.
CFltImg RampPhoto(int w, int h, bool colour, bool flatGreen)
{
    CFltImg img;
    img.Alloc(w, h, 0.0f);
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t q = size_t(y * w + x);
            img.Data()[q] = float(x * 7 + y * 3);
            rgb[3 * q] = (unsigned char)(x * 255 / (w - 1));
            rgb[3 * q + 1] = flatGreen ? 90 : (unsigned char)(255 - y * 255 / (h - 1));
            rgb[3 * q + 2] = (unsigned char)(127 + 120 * std::sin(x * 0.7 + y));
        }
    if (colour) {
        EXPECT_TRUE(img.SetTrueColor(rgb.data(), rgb.size()));
    }
    return img;
}

std::vector<std::string> Names(const std::vector<SPMFigure>& f)
{
    std::vector<std::string> n;
    for (const SPMFigure& x : f)
        n.push_back(x.name);
    return n;
}

// A painting of one grey layer from rows of '#' (on) and '.' (off), top row first.
SPMPainting Pattern(const std::vector<std::string>& rows)
{
    SPMPainting paint;
    paint.nx = int(rows[0].size());
    paint.ny = int(rows.size());
    paint.layer[0].Alloc(paint.nx, paint.ny, short(0));
    for (int i = 0; i < paint.ny; ++i)
        for (int j = 0; j < paint.nx; ++j)
            paint.layer[0].Ptr()[i * paint.nx + j] = rows[size_t(i)][size_t(j)] == '#';
    return paint;
}

double SceneVolume(SPMFigure f)
{
    std::vector<SPMFigure> one = {std::move(f)};
    SPMScene s(one);
    return ClosedVolume(s.tri);
}

}  // namespace

TEST(PMPainting, LayersAreTheErrorDiffusedChannels)
{
    SColorTable::Initialize();   // the grey display mapping, as the program has it
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour);
        SPMParams p;
        p.m_patMX = 24;
        p.m_patPS = 2;   // 12 x 8 cells: the photo's own size
        CFltImg photo = RampPhoto(12, 8, colour, false);
        SPMPainting paint;
        ASSERT_TRUE(CalcPainting(&p, &photo, &paint, SPMReport()));
        EXPECT_DOUBLE_EQ(p.m_patMY, 16);
        ASSERT_EQ(paint.nx, 12);
        ASSERT_EQ(paint.ny, 8);
        EXPECT_EQ(paint.colour, colour);
        CFltImg source(photo), cells;
        ASSERT_TRUE(source.Resize(&cells, 12, 8, 1));
        const SDispPicture* pic = cells.GetwxImage();
        ASSERT_NE(pic, nullptr);
        const CImg2D<unsigned char>* planes[3] = {&cells.Red(), &cells.Green(), &cells.Blue()};
        for (int k = 0; k < (colour ? 3 : 1); ++k) {
            std::vector<int> channel(96);
            for (size_t q = 0; q < 96; ++q)
                channel[q] = colour ? planes[k]->Ptr()[q] : pic->rgb[3 * q];
            const std::vector<int> expect = DirectErrorDiffusion(channel, 12, 8);
            int on = 0;
            for (size_t q = 0; q < 96; ++q) {
                ASSERT_EQ(paint.layer[k].Ptr()[q], expect[q]) << "channel " << k << " cell " << q;
                on += expect[q];
            }
            EXPECT_GT(on, 10);
            EXPECT_LT(on, 86);
        }
        if (!colour) {
            EXPECT_TRUE(paint.layer[1].IsEmpty());
        }
        std::vector<SPMFigure> figures;
        ASSERT_TRUE(DrawPainting(p, paint, &figures));
        EXPECT_EQ(Names(figures), colour ? std::vector<std::string>({"Red", "Green", "Blue", "Base"})
                                         : std::vector<std::string>({"White", "Base"}));
    }
}

TEST(PMPainting, BadInputIsRefused)
{
    SPMParams p;
    SPMPainting paint;
    std::wstring said;
    EXPECT_FALSE(CalcPainting(&p, nullptr, &paint, Collect(&said)));
    EXPECT_EQ(said, L"No photo is loaded.\n");
    CFltImg photo = RampPhoto(20, 10, false, false);
    p.m_patMX = 10;
    p.m_patPS = 25;   // more than twice the model size
    said.clear();
    EXPECT_FALSE(CalcPainting(&p, &photo, &paint, Collect(&said)));
    EXPECT_EQ(said, L"Pixel size is too big compared to model size.\n");
    EXPECT_TRUE(paint.Empty());
    std::vector<SPMFigure> figures;
    EXPECT_FALSE(DrawPainting(p, paint, &figures));
    EXPECT_TRUE(figures.empty());
}

// Pockets under the on cells of patterns with runs, corner contacts and the picture's edges: the
// base is a closed solid of the slab's volume less the pockets, every box closed and inside
// its pocket by the tolerance.
TEST(PMPainting, BaseIsTheSlabLessItsPockets)
{
    const std::vector<std::vector<std::string>> patterns = {
        {"#.#.", ".#.#", "#.#."},             // corner contacts everywhere
        {"####", "#..#", "####"},             // a full row, a ring
        {"....", "....", "...."},             // nothing on
        {"##..", "##..", "..##", "..#."}};    // blocks meeting at one corner
    for (const auto& rows : patterns) {
        for (const double tol : {0.0, -0.05}) {
            SCOPED_TRACE(rows[0] + " " + std::to_string(tol));
            SPMParams p;
            p.m_patMX = 8;
            p.m_patMY = 1.5 * double(rows.size());
            p.m_patCL = 0.4;
            p.m_patBT = 1;
            p.m_patBS = 2;
            p.m_tol = tol;
            const SPMPainting paint = Pattern(rows);
            std::vector<SPMFigure> figures;
            ASSERT_TRUE(DrawPainting(p, paint, &figures));
            int on = 0, runs = 0;
            for (const std::string& r : rows) {
                on += int(std::count(r.begin(), r.end(), '#'));
                for (size_t j = 0; j < r.size(); ++j)
                    runs += r[j] == '#' && (j == 0 || r[j - 1] != '#');
            }
            ASSERT_EQ(figures.size(), on ? 2u : 1u);
            const double cw = 2, ch = 1.5;
            const double slab = (8 + 4) * (p.m_patMY + 4) * (0.4 + 1);
            // A pinch (two pockets meeting only at a corner) keeps a hair of land: each of the two
            // corners loses the triangles of hair x side / 2 along both sides.
            int pinches = 0;
            auto at = [&](size_t r, size_t c) { return rows[r][c] == '#'; };
            for (size_t r = 1; r < rows.size(); ++r)
                for (size_t c = 1; c < rows[0].size(); ++c) {
                    const bool a = at(r - 1, c - 1), b = at(r - 1, c), d = at(r, c - 1), e = at(r, c);
                    pinches += (a && e && !b && !d) || (b && d && !a && !e);
                }
            const double hairArea = pinches * 2 * 0.5 * kPMPaintHair * (cw + ch);
            // (The document keeps coordinates to about five digits.)
            const double expect = slab - (on * cw * ch - hairArea) * 0.4;
            EXPECT_NEAR(SceneVolume(figures.back()), expect, 2e-5 * expect);
            if (rows[0] == "#.#.") {
                EXPECT_EQ(pinches, 6);
            }
            if (on) {
                const SPMFigure& boxes = figures[0];
                EXPECT_EQ(boxes.name, "White");
                ASSERT_EQ(int(boxes.z.size()), runs);
                // Each box is its run shrunk by |tol| on every side.
                for (size_t b = 0; b < boxes.z.size(); ++b) {
                    const float* q = &boxes.x[6 * b];
                    const double dx = q[3] - q[0], dy = q[5] - q[2];
                    EXPECT_NEAR(std::fmod(dx - 2 * tol + 1e-6, cw), 0, 1e-5);
                    EXPECT_NEAR(dy, ch + 2 * tol, 1e-5);
                    EXPECT_NEAR(std::fmod(q[0] + tol + 1e-6, cw), 0, 1e-5);
                    EXPECT_FLOAT_EQ(q[1], 0);
                    EXPECT_FLOAT_EQ(q[4], 0.4f);
                }
                // Every box a closed solid of its size (at tolerance 0 neighbouring boxes touch).
                for (size_t b = 0; b < boxes.z.size(); ++b) {
                    const float* q = &boxes.x[6 * b];
                    SPMFigure one;
                    one.Begin(11);
                    one.x.assign(q, q + 6);
                    const double v = (q[3] - q[0]) * (q[5] - q[2]) * 0.4;
                    EXPECT_NEAR(SceneVolume(one), v, 1e-4 * v);
                }
            }
        }
    }
}

TEST(PMPainting, FlatChannelGivesNoLayerAndTheBaseIsStillTurned)
{
    SPMParams p;
    p.m_patMX = 30;
    p.m_patPS = 1;
    p.m_patCL = 0.5;
    p.m_patBT = 2;
    CFltImg photo = RampPhoto(30, 20, true, true);
    SPMPainting paint;
    ASSERT_TRUE(CalcPainting(&p, &photo, &paint, SPMReport()));
    ASSERT_FALSE(paint.layer[1].IsEmpty());
    for (int q = 0; q < 600; ++q)
        ASSERT_EQ(paint.layer[1].Ptr()[q], 0);
    std::vector<SPMFigure> figures;
    ASSERT_TRUE(DrawPainting(p, paint, &figures));
    ASSERT_EQ(Names(figures), std::vector<std::string>({"Red", "Blue", "Base"}));
    SPMScene scene(figures);
    QOR::Test::TempFolder folder;
    EXPECT_TRUE(SavePainting(p, &scene.scene, &scene.doc, folder.path.wstring(), L"cat").empty());
    const std::filesystem::path sub = folder.path / "cat_STL";
    EXPECT_FALSE(std::filesystem::exists(sub / "Green.stl"));
    for (const char* name : {"Red", "Blue", "Base"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = sub / (std::string(name) + ".stl");
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL(file.wstring().c_str(), &tri));
        // Written face down (the file holds x, y, height): boxes on the bed up to CL, the base
        // from 0 to CL + BT; y mirrored.
        float hlo = 1e9f, hhi = -1e9f, ylo = 1e9f, yhi = -1e9f;
        for (size_t i = 0; i < tri.size(); i += 3) {
            hlo = std::min(hlo, tri[i + 2]);
            hhi = std::max(hhi, tri[i + 2]);
            ylo = std::min(ylo, tri[i + 1]);
            yhi = std::max(yhi, tri[i + 1]);
        }
        EXPECT_NEAR(hlo, 0, 1e-5);
        EXPECT_NEAR(hhi, std::string(name) == "Base" ? 2.5 : 0.5, 1e-5);
        EXPECT_NEAR(yhi, std::string(name) == "Base" ? p.m_patBS : 0, 0.7);
        EXPECT_LT(ylo, -15);
        EXPECT_GT(ClosedVolume(tri), 0);
        if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
            EXPECT_TRUE(QOR::Test::CheckSTL(file).Closed());
        }
    }
    // The scene is back in place after saving.
    std::vector<float> again;
    for (int i = 0; i < scene.scene.GetChildCount(); ++i) {
        std::vector<float> t;
        scene.scene.GetChild(i)->GetTri(&t, nullptr);
        again.insert(again.end(), t.begin(), t.end());
    }
    EXPECT_EQ(again, scene.tri);
    // An export folder that cannot hold the sub-folder: everything is reported.
    const std::wstring blocked = (folder.path / "file").wstring();
    { std::ofstream(folder.path / "file") << "x"; }
    EXPECT_EQ(SavePainting(p, &scene.scene, &scene.doc, blocked, L"cat").size(), 1u);
}
