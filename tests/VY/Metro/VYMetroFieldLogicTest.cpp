// The speckle, deflectometry, line-scan and white-light rules on synthetic images: phase maps
// with a known change, fringe sets of a curved mirror, step edges and contrast peaks.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <wx/image.h>

#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Shape/DispMgr.h"
#include "Geom2D/Rect.h"
#include "Segment/Deflectometry.h"
#include "PictureLoader.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYMetroFieldLogic.h"

using QOR::CFltImg;
using QOR::CImg2D;
using QOR::CImg3D;
using QOR::CImgBatch;
using QOR::Test::TempFolder;

namespace {

const double kFieldPi = std::acos(-1.0);

void FieldAdd(const TempFolder& dir, CImgBatch* batch, const std::string& name, const CFltImg& img)
{
    CFltImg copy = img;
    ASSERT_TRUE(copy.Save(dir.WPath(name).c_str()));
    batch->Add(wxString(dir.Path(name).wstring()));
}

template <class F>
CImg2D<float> FieldMap(int w, int h, F f)
{
    CImg2D<float> img(w, h, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Ptr()[y * w + x] = static_cast<float>(f(x, y));
    return img;
}

CFltImg FieldFlt(const CImg2D<float>& src)
{
    CFltImg img(src.Width(), src.Height());
    std::copy(src.Ptr(), src.Ptr() + src.Area(), img.Data());
    return img;
}

}  // namespace

TEST(VYMetroFieldLogic, SpeckleRecoversPhaseChange)
{
    const int w = 72, h = 64;
    auto wrap = [](double v) { return std::atan2(std::sin(v), std::cos(v)); };
    auto before = FieldMap(w, h, [&](int x, int y) { return wrap(0.9 * x - 0.4 * y + 0.01 * x * y); });
    // The deformation: a smooth change of several radians across the image.
    auto change = [](int x, int y) { return 0.08 * x + 0.05 * y; };
    auto after = FieldMap(w, h, [&](int x, int y) { return wrap(0.9 * x - 0.4 * y + 0.01 * x * y + change(x, y)); });
    CImg2D<float> wrapped, unwrapped;
    ASSERT_TRUE(VYSpeckleDifference(before, after, &wrapped, &unwrapped));
    ASSERT_EQ(wrapped.Width(), w);
    ASSERT_EQ(unwrapped.Height(), h);
    // The unwrapped change equals the truth up to one multiple of 2 pi away from the borders
    // (fifty smoothing passes reach in from there), and the wrapped map is its principal value.
    const double offset = unwrapped.Ptr()[32 * w + 36] - change(36, 32);
    EXPECT_NEAR(std::remainder(offset, 2 * kFieldPi), 0.0, 0.02);
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 48; ++x) {
            const float u = unwrapped.Ptr()[y * w + x];
            ASSERT_NEAR(u - offset, change(x, y), 0.02) << x << "," << y;
            ASSERT_NEAR(std::remainder(wrapped.Ptr()[y * w + x] - u, 2 * kFieldPi), 0.0, 1e-4);
        }

    // Identical phases give zero; phases of another size are refused and the outputs kept.
    ASSERT_TRUE(VYSpeckleDifference(before, before, &wrapped, &unwrapped));
    for (int i = 0; i < w * h; ++i)
        ASSERT_NEAR(unwrapped.Ptr()[i], 0.0f, 1e-5f);
    const CImg2D<float> other(w - 1, h, 0.0f);
    EXPECT_FALSE(VYSpeckleDifference(before, other, &wrapped, &unwrapped));
    EXPECT_FALSE(VYSpeckleDifference(CImg2D<float>(), before, &wrapped, &unwrapped));
    EXPECT_EQ(wrapped.Width(), w);
}

TEST(VYMetroFieldLogic, StackBatchBySize)
{
    TempFolder dir;
    CImgBatch batch;
    FieldAdd(dir, &batch, "a.flt", CFltImg(8, 6, 1.0f));
    FieldAdd(dir, &batch, "b.flt", CFltImg(5, 6, 2.0f));  // another size: skipped
    FieldAdd(dir, &batch, "c.flt", CFltImg(8, 6, 3.0f));
    FieldAdd(dir, &batch, "d.flt", CFltImg(8, 6, 4.0f));
    batch.SetSel(2);
    bool noMemory = true;

    // The first image fixes the size; the limit stops the walk.
    int w = 0, h = 0;
    CImg3D<float> stack;
    EXPECT_EQ(VYStackBatch(&batch, 2, &w, &h, &stack, &noMemory), 2);
    EXPECT_FALSE(noMemory);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    ASSERT_EQ(stack.Depth(), 2);
    EXPECT_EQ(stack.Ptr()[48], 3.0f);
    EXPECT_EQ(batch.GetSel(), 2);

    // A given size with no limit; a size no image has stacks nothing.
    w = 5, h = 6;
    CImg3D<float> narrow;
    EXPECT_EQ(VYStackBatch(&batch, -1, &w, &h, &narrow, &noMemory), 1);
    w = 9, h = 9;
    CImg3D<float> none;
    EXPECT_EQ(VYStackBatch(&batch, -1, &w, &h, &none, &noMemory), 0);
    EXPECT_EQ(none.Depth(), 0);
    CImgBatch empty;
    w = h = 0;
    EXPECT_EQ(VYStackBatch(&empty, 4, &w, &h, &none, &noMemory), 0);
}

TEST(VYMetroFieldLogic, DeflectometryCurvatureSign)
{
    // A curved mirror inside a bright disk: the fringe phase of each set grows with the square of
    // the distance from the centre along its direction, so its slope maps grow linearly; a
    // concave and a convex mirror and one twice as strong.
    const int w = 56, h = 48, n = 4;
    const float step = static_cast<float>(kFieldPi / 2);
    const double cx = w / 2.0, cy = h / 2.0;
    auto run = [&](double a, CImg2D<float> maps[kVYCurvCount]) {
        CImg3D<float> stack;
        for (int set = 0; set < 2; ++set)
            for (int k = 0; k < n; ++k) {
                auto img = FieldMap(w, h, [&](int x, int y) {
                    const double d = set == 0 ? x - cx : y - cy;
                    const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 18 * 18;
                    return 120 + (inside ? 80 : 4) * std::cos(a * d * d + k * step);
                });
                stack.AddXYImg(img.Ptr(), w, h);
            }
        return VYDeflectometry(stack, w, h, n, step, maps);
    };
    CImg2D<float> weak[kVYCurvCount], strong[kVYCurvCount], convex[kVYCurvCount];
    ASSERT_TRUE(run(0.01, weak));
    ASSERT_TRUE(run(0.02, strong));
    ASSERT_TRUE(run(-0.01, convex));
    const int right = int(cy) * w + int(cx) + 6, left = int(cy) * w + int(cx) - 6;
    const int below = (int(cy) + 6) * w + int(cx), above = (int(cy) - 6) * w + int(cx);
    // The slope maps are differences over a span of 4 pixels: 2 a d 4 at a distance d = 6, the
    // x set's with the opposite orientation.
    const double expected = 2 * 0.01 * 6 * 4;
    for (auto [k, plus, minus, sign] : {std::tuple{int(kVYCurvX), right, left, -1.0},
                                        std::tuple{int(kVYCurvY), below, above, 1.0}}) {
        const float v = weak[k].Ptr()[plus];
        EXPECT_NEAR(v, sign * expected, 0.02 * expected) << k;
        EXPECT_NEAR(weak[k].Ptr()[minus], -v, 0.05 * std::fabs(v)) << k;
        EXPECT_NEAR(strong[k].Ptr()[plus], 2 * v, 0.05 * std::fabs(v)) << k;
        EXPECT_NEAR(convex[k].Ptr()[plus], -v, 0.05 * std::fabs(v)) << k;
    }
    // Where the two slopes are opposite, the principal maps are their smaller and larger one
    // and the Gauss map their product.
    const int corner = (int(cy) + 6) * w + int(cx) + 6;
    EXPECT_NEAR(weak[kVYCurvMin].Ptr()[corner], -expected, 0.03 * expected);
    EXPECT_NEAR(weak[kVYCurvMax].Ptr()[corner], expected, 0.03 * expected);
    EXPECT_NEAR(weak[kVYCurvGauss].Ptr()[corner], -expected * expected, 0.06 * expected * expected);
    // Outside the bright disk the maps are 0.
    EXPECT_EQ(weak[kVYCurvX].Ptr()[2 * w + 2], 0.0f);

    // Fewer than two sets: no maps.
    CImg3D<float> short7;
    for (int k = 0; k < 2 * n - 1; ++k)
        short7.AddXYImg(CImg2D<float>(w, h, 1.0f).Ptr(), w, h);
    CImg2D<float> none[kVYCurvCount];
    EXPECT_FALSE(VYDeflectometry(short7, w, h, n, step, none));
    EXPECT_TRUE(none[0].IsEmpty());
    EXPECT_EQ(VYDeflectShifts(3, 0.5f), (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST(VYMetroFieldLogic, LineScan)
{
    struct Case { const char* answer; float contrast; int type, half, index; };
    const Case cases[] = {{"100 1 5 1", 100, 1, 5, 1},   {"127 -1 3 -2", 127, -1, 3, -2}, {"50 0 2 1", 50, 1, 2, 1},
                          {"80", 80, 1, 0, 0},           {"x y z w", 0, 1, 0, 0},        {"", 0, 1, 0, 0},
                          {"12.5 3 1 2 junk", 12.5f, 3, 1, 2}};
    for (const Case& c : cases) {
        const SVYLineScanParams p = VYLineScanParse(c.answer);
        EXPECT_EQ(p.fContrast, c.contrast) << c.answer;
        EXPECT_EQ(p.nType, c.type) << c.answer;
        EXPECT_EQ(p.nHalfLength, c.half) << c.answer;
        EXPECT_EQ(p.nIndex, c.index) << c.answer;
    }

    // Three images of one dark-to-bright step each, the last with a flat row: an m x H image
    // whose column k holds the step of image k on every row (0 on the flat row).
    const int w = 64, h = 12;
    const int steps[3] = {20, 31, 45};
    const SVYLineScanParams p = VYLineScanParse("100 1 5 1");
    std::vector<float> values;
    for (int k = 0; k < 3; ++k) {
        auto img = FieldMap(w, h, [&](int x, int y) { return (k == 2 && y == 7) || x < steps[k] ? 10.0 : 200.0; });
        VYLineScanColumn(img.Ptr(), w, h, p, &values);
    }
    ASSERT_EQ(values.size(), size_t(3 * h));
    CImg2D<float> scan;
    ASSERT_TRUE(VYLineScanImage(values, h, &scan));
    ASSERT_EQ(scan.Width(), 3);
    ASSERT_EQ(scan.Height(), h);
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < h; ++j) {
            const float v = scan.Ptr()[j * 3 + k];
            if (k == 2 && j == 7)
                EXPECT_EQ(v, 0.0f);
            else
                EXPECT_NEAR(v, steps[k] - 0.5f, 0.75f) << k << "," << j;
        }

    // Too few values for one column, or no height: nothing, the old image kept.
    EXPECT_FALSE(VYLineScanImage(std::vector<float>(5, 1.0f), h, &scan));
    EXPECT_FALSE(VYLineScanImage(values, 0, &scan));
    EXPECT_EQ(scan.Width(), 3);
}

TEST(VYMetroFieldLogic, WhiteLightStackRecoversHeight)
{
    // Slices of a contrast peak per pixel at a known fractional height, stacked from files
    // through the window-size rule (one file of another size among them), then 16-bit.
    TempFolder dir;
    CImgBatch batch;
    const int w = 10, h = 8, slices = 16;
    auto truth = [](int x, int y) { return 4.0 + 0.6 * x + 0.3 * y; };
    for (int k = 0; k < slices; ++k) {
        FieldAdd(dir, &batch, "s" + std::to_string(k) + ".flt", FieldFlt(FieldMap(w, h, [&](int x, int y) {
                     const double d = k - truth(x, y);
                     return 1000 + 20000 * std::exp(-d * d / (2 * 1.5 * 1.5));
                 })));
        if (k == 3)
            FieldAdd(dir, &batch, "odd.flt", CFltImg(w + 1, h, 5.0f));
    }
    int sw = w, sh = h;
    bool noMemory = false;
    CImg3D<float> stack;
    ASSERT_EQ(VYStackBatch(&batch, -1, &sw, &sh, &stack, &noMemory), slices);
    std::vector<short> frames(size_t(w * h * slices));
    VYToShortSlice(stack.Ptr(), frames.size(), frames.data());
    CImg2D<float> height(w, h, 0.0f), contrast(w, h, 0.0f);
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgWhiteLightVSI(frames.data(), w, h, region, height.Ptr(), w, h, region, contrast.Ptr(), w, h, region,
                          slices, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_NEAR(height.Ptr()[y * w + x], truth(x, y), 0.1) << x << "," << y;

    // The 16-bit conversion truncates toward zero and clamps.
    const float src[6] = {1.9f, -1.9f, 40000.0f, -40000.0f, 32767.0f, std::nanf("")};
    short dst[6];
    VYToShortSlice(src, 6, dst);
    EXPECT_EQ(std::vector<short>(dst, dst + 6), (std::vector<short>{1, -1, 32767, -32768, 32767, 0}));
}

TEST(VYMetroFieldLogic, ImageCorrelationFiles)
{
    struct Size { int w, h, subset; };
    for (const Size& s : {Size{640, 480, 7}, Size{2000, 2000, 20}, Size{1, 1, 7}, Size{5000, 3000, 38}})
        EXPECT_EQ(VYDICSubsetSize(s.w, s.h), s.subset) << s.w << "x" << s.h;

    // The pictures need the colour tables and the toolkit's JPEG writer.
    QOR::SColorTable::Initialize();
    static bool fieldToolkit = false;
    if (!fieldToolkit) {
        fieldToolkit = true;
        wxInitAllImageHandlers();
        InstallPictureLoader();
        InstallDispToolkit();
    }

    // A speckle pattern of Gaussian spots at fixed pseudo-random places, moved by (0.4, -0.3)
    // pixel, inside a mask that spares the border.
    const int w = 160, h = 120;
    std::vector<double> spots;
    unsigned state = 12345;
    auto next = [&state](double range) {
        state = state * 1103515245u + 12345u;
        return range * ((state >> 8) & 0xFFFF) / 65536.0;
    };
    for (int i = 0; i < 1400; ++i) {
        spots.push_back(next(w + 10) - 5);
        spots.push_back(next(h + 10) - 5);
    }
    auto speckle = [&spots](double x, double y) {
        double v = 20;
        for (size_t i = 0; i < spots.size(); i += 2) {
            const double dx = x - spots[i], dy = y - spots[i + 1];
            if (dx * dx + dy * dy < 30)
                v += 120 * std::exp(-(dx * dx + dy * dy) / 4.0);
        }
        return v;
    };
    CFltImg img1 = FieldFlt(FieldMap(w, h, [&](int x, int y) { return speckle(x, y); }));
    CFltImg img2 = FieldFlt(FieldMap(w, h, [&](int x, int y) { return speckle(x - 0.4, y + 0.3); }));
    CFltImg mask = FieldFlt(FieldMap(w, h, [&](int x, int y) { return x >= 20 && x < w - 20 && y >= 20 && y < h - 20; }));
    TempFolder dir;
    const wxString folder(dir.Path("").wstring());
    CFltImg target;
    QOR::CDispMgr shapes;
    std::vector<wxString> files;
    ASSERT_TRUE(VYDICRun(img1, img2, mask, folder, "_1_2", &target, &shapes, &files));
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(target.Width(), w);
    // Image 2 is image 1 moved by (+0.4, -0.3): the displacements lead from image 2 back to
    // image 1, so they read (-0.4, +0.3).
    const float expected[2] = {-0.4f, 0.3f};
    for (int i = 0; i < 5; ++i) {
        const std::string stem = std::string(kVYDICMapNames[i]) + "_1_2";
        EXPECT_TRUE(files[size_t(i)].EndsWith(wxString(stem + ".shp")));
        EXPECT_TRUE(std::filesystem::exists(dir.Path(stem + ".jpg"))) << stem;
        CFltImg map;
        ASSERT_TRUE(map.Open(dir.WPath(stem + ".flt").c_str())) << stem;
        ASSERT_EQ(map.Width(), w);
        ASSERT_EQ(map.Height(), h);
        for (int y = 50; y < 70; y += 5)
            for (int x = 60; x < 100; x += 5) {
                const float v = map.Data()[y * w + x];
                ASSERT_NEAR(v, i < 2 ? expected[i] : 0.0f, i < 2 ? 0.05f : 1.0f) << stem << " " << x << "," << y;
            }
    }

    // A uniform stretch of 0.1 % along x: Dxx about -1 milli-strain (measured from the stretched
    // image back to the reference), Dyy about none.
    CFltImg stretched = FieldFlt(FieldMap(w, h, [&](int x, int y) { return speckle(80 + (x - 80) / 1.001, y); }));
    TempFolder strainDir;
    files.clear();
    ASSERT_TRUE(VYDICRun(img1, stretched, mask, wxString(strainDir.Path("").wstring()), "", &target, &shapes, &files));
    CFltImg dxx, dyy;
    ASSERT_TRUE(dxx.Open(strainDir.WPath("Dxx.flt").c_str()));
    ASSERT_TRUE(dyy.Open(strainDir.WPath("Dyy.flt").c_str()));
    EXPECT_NEAR(dxx.Data()[60 * w + 80], -1.0f, 0.3f);
    EXPECT_NEAR(dyy.Data()[60 * w + 80], 0.0f, 0.3f);

    // Another size or an empty mask: false and nothing written.
    TempFolder other;
    const wxString otherFolder(other.Path("").wstring());
    files.clear();
    CFltImg small(w / 2, h, 0.0f), zero(w, h, 0.0f);
    EXPECT_FALSE(VYDICRun(img1, small, mask, otherFolder, "", &target, &shapes, &files));
    EXPECT_FALSE(VYDICRun(img1, img2, zero, otherFolder, "", &target, &shapes, &files));
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(std::filesystem::is_empty(other.Path("")));
}

TEST(VYMetroFieldLogic, BatchCorrelationPairs)
{
    // Entries 0, 1, 3 and 5 are images of the mask's size (value = entry), 2 is of another size,
    // 4 cannot be read.
    TempFolder dir;
    CImgBatch batch;
    const int w = 6, h = 4;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "c" + std::to_string(i) + ".flt";
        if (i == 4)
            batch.Add(wxString(dir.Path(name).wstring()));
        else
            FieldAdd(dir, &batch, name, CFltImg(i == 2 ? w + 1 : w, h, float(i)));
    }
    batch.SetSel(3);
    struct Run {
        EVYDICBatch result;
        std::vector<std::string> pairs;  // "reference>current suffix"
        std::vector<int> skipped, progress;
        int opened = 0;
    };
    auto run = [&](bool eachPair, int abortAt, int maskW) {
        Run r;
        SVYDICBatchHooks hooks;
        hooks.open = [&r]() { return ++r.opened == 1; };
        hooks.progress = [&r, abortAt](int i, const wxString&) {
            r.progress.push_back(i);
            return i != abortAt;
        };
        hooks.correlate = [&r](CFltImg& reference, CFltImg& current, const wxString& suffix) {
            r.pairs.push_back(std::to_string(int(reference.Data()[0])) + ">" + std::to_string(int(current.Data()[0])) +
                              " " + suffix.ToStdString());
            return true;
        };
        hooks.skipped = [&r](int i) { r.skipped.push_back(i); };
        r.result = VYDICBatch(&batch, maskW, h, eachPair, hooks);
        EXPECT_EQ(batch.GetSel(), 3);
        return r;
    };
    using Pairs = std::vector<std::string>;
    const Run first = run(false, -1, w);
    EXPECT_EQ(first.result, EVYDICBatch::Done);
    EXPECT_EQ(first.opened, 1);
    EXPECT_EQ(first.pairs, (Pairs{"0>1 _1_2", "0>3 _1_4", "0>5 _1_6"}));
    EXPECT_EQ(first.skipped, (std::vector<int>{2, 4}));
    EXPECT_EQ(first.progress, (std::vector<int>{1, 2, 3, 4, 5}));
    // Each pair: an entry read becomes the next reference; a skipped one leaves it.
    const Run pairs = run(true, -1, w);
    EXPECT_EQ(pairs.pairs, (Pairs{"0>1 _1_2", "1>3 _3_4", "3>5 _5_6"}));
    // An abort ends the run at that entry.
    const Run aborted = run(true, 3, w);
    EXPECT_EQ(aborted.result, EVYDICBatch::Aborted);
    EXPECT_EQ(aborted.pairs, (Pairs{"0>1 _1_2"}));
    // A first entry of another size than the mask: nothing opened, nothing correlated.
    const Run mismatch = run(false, -1, w + 1);
    EXPECT_EQ(mismatch.result, EVYDICBatch::ReferenceMismatch);
    EXPECT_EQ(mismatch.opened, 0);
    EXPECT_TRUE(mismatch.pairs.empty());
    EXPECT_EQ(VYDICPairSuffix(false, 4), "_1_5");
    EXPECT_EQ(VYDICPairSuffix(true, 4), "_4_5");
}
