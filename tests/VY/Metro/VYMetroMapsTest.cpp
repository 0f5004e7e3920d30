// Multi-frequency unwrapping, phase to height between two reference planes, hologram
// reconstruction and the batch phase commands, on synthetic phase maps and holograms.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Foundation/TempFiles.h"
#include "Shape/DispMgr.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"
#include "VY/VYMetroMaps.h"

using QOR::CFltImg;
using QOR::CImgBatch;
using QOR::Test::TempFolder;

namespace {

const double kMetroMapsPi = std::acos(-1.0);

double MetroMapsWrap(double v)
{
    return std::atan2(std::sin(v), std::cos(v));
}

void MetroMapsAdd(const TempFolder& dir, CImgBatch* batch, const std::string& name, const CFltImg& img)
{
    CFltImg copy = img;
    EXPECT_TRUE(copy.Save(dir.WPath(name).c_str()));
    batch->Add(wxString(dir.Path(name).wstring()));
}

// The unwrapped phase of the lowest frequency: within (-pi, pi) so that it needs no unwrapping.
double MetroMapsLowPhase(int x, int y)
{
    return -2.9 + 0.19 * x + 0.11 * y;
}

}  // namespace

TEST(VYMetroMaps, MultiFrequencyRestoresTheHighestFrequency)
{
    const int w = 24, h = 16;
    const double ratio = 3;
    TempFolder dir;
    CImgBatch batch;
    // Levels 0..3 at frequencies 1, 3, 9, 27, wrapped; a missing file and a map of another size
    // among them are skipped.
    for (int k = 0; k < 4; ++k) {
        CFltImg level(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                level.Data()[y * w + x] = float(MetroMapsWrap(std::pow(ratio, k) * MetroMapsLowPhase(x, y)));
        MetroMapsAdd(dir, &batch, "mf" + std::to_string(k) + ".flt", level);
        if (k == 1) {
            batch.Add(wxString(dir.Path("missing.flt").wstring()));
            MetroMapsAdd(dir, &batch, "other.flt", CFltImg(w, h + 1, 1.0f));
        }
    }
    batch.SetSel(2);
    std::vector<float> out(size_t(w) * h, -99.0f);
    ASSERT_EQ(VYMultiFrequencyUnwrap(&batch, w, h, ratio, out.data()), 4);
    EXPECT_EQ(batch.GetSel(), 2);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::fabs(out[size_t(y) * w + x] - 27 * MetroMapsLowPhase(x, y)));
    EXPECT_LT(worst, 1e-3);

    // No entry of the asked size: the routine is not run and the output stays as it was.
    std::vector<float> untouched(4, 5.0f);
    EXPECT_EQ(VYMultiFrequencyUnwrap(&batch, 2, 2, ratio, untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<float>(4, 5.0f));
    EXPECT_EQ(batch.GetSel(), 2);
    CImgBatch empty;
    EXPECT_EQ(VYMultiFrequencyUnwrap(&empty, w, h, ratio, out.data()), 0);
}

TEST(VYMetroMaps, MultiFrequencyRounding)
{
    // One pixel, amplification 4: the fringe order rounds halves away from zero.
    struct Case { float low; float high; double expected; };
    const Case cases[] = {{0.5f, 2.1f, 2.1}, {0.5f, -1.5f, -1.5 + 2 * kMetroMapsPi}};
    int i = 0;
    for (const Case& c : cases) {
        TempFolder dir;
        CImgBatch batch;
        MetroMapsAdd(dir, &batch, "l" + std::to_string(i) + ".flt", CFltImg(1, 1, c.low));
        MetroMapsAdd(dir, &batch, "h" + std::to_string(i) + ".flt", CFltImg(1, 1, c.high));
        float out = 0;
        ASSERT_EQ(VYMultiFrequencyUnwrap(&batch, 1, 1, 4, &out), 2);
        EXPECT_NEAR(out, c.expected, 1e-5) << c.high;
        ++i;
    }
    // With one image the result is that image, wrapped or not.
    TempFolder dir;
    CImgBatch one;
    MetroMapsAdd(dir, &one, "one.flt", CFltImg(1, 1, 5.5f));
    float out = 0;
    ASSERT_EQ(VYMultiFrequencyUnwrap(&one, 1, 1, 4, &out), 1);
    EXPECT_EQ(out, 5.5f);
}

TEST(VYMetroMaps, PhaseToHeightBetweenTwoReferencePlanes)
{
    // Reference 2 is reference 1 moved by kShift columns; an object at relative height t carries
    // reference 1's phase from t * kShift columns to its left, so it maps back to t.
    const int w = 40, h = 24;
    const double kShift = 4;
    auto ref1 = [](double x, double y) { return 0.002 * x * x + 0.5 * x + 0.1 * y + 0.0005 * x * y; };
    auto ref2 = [&](double x, double y) { return ref1(x - kShift, y); };
    struct Case { const char* name; double (*height)(int, int); };
    const Case cases[] = {
        {"on reference 1", [](int, int) { return 0.0; }},
        {"on reference 2", [](int, int) { return 1.0; }},
        {"between", [](int x, int y) { return 0.2 + 0.6 * x / 40.0 * y / 24.0; }},
    };
    std::vector<float> r1(size_t(w) * h), r2(r1.size()), object(r1.size()), out(r1.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            r1[size_t(y) * w + x] = float(ref1(x, y));
            r2[size_t(y) * w + x] = float(ref2(x, y));
        }
    for (const Case& c : cases) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                object[size_t(y) * w + x] = float(ref1(x - kShift * c.height(x, y), y));
        std::fill(out.begin(), out.end(), -1.0f);
        ASSERT_TRUE(VYPhaseToHeight(r1.data(), r2.data(), object.data(), w, h, out.data())) << c.name;
        double worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                worst = std::max(worst, std::fabs(out[size_t(y) * w + x] - c.height(x, y)));
        EXPECT_LT(worst, 2e-3) << c.name;
    }

    // Too few pixels for an order-2 fit: refused before the mapping, the output untouched.
    std::vector<float> small(4, 1.0f), kept(4, 7.0f);
    EXPECT_FALSE(VYPhaseToHeight(small.data(), small.data(), small.data(), 2, 2, kept.data()));
    EXPECT_EQ(kept, std::vector<float>(4, 7.0f));
}

namespace {

// In-line hologram of a point kMetroHoloZ micrometres in front of the centre of an n x n sensor
// of 5 micrometre pixels, offset added to every value.
const float kMetroHoloZ = 10000.0f;
std::vector<float> MetroHoloPoint(int n, float offset)
{
    const double k = 2 * kMetroMapsPi / 0.633;
    std::vector<float> holo(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double px = (x - n / 2) * 5.0, py = (y - n / 2) * 5.0;
            const double r = std::sqrt(px * px + py * py + double(kMetroHoloZ) * kMetroHoloZ);
            holo[size_t(y) * n + x] = float(offset + 1.01 + 0.2 * std::cos(k * (r - kMetroHoloZ)));
        }
    return holo;
}

// The centre pixel against the median of the image.
double MetroHoloCentreRatio(std::vector<float> img, int n)
{
    const double centre = img[size_t(n / 2) * n + n / 2];
    std::nth_element(img.begin(), img.begin() + img.size() / 2, img.end());
    return centre / img[img.size() / 2];
}

}  // namespace

TEST(VYMetroMaps, HoloParameters)
{
    SVYHoloParams p;
    ASSERT_TRUE(VYHoloParamsFromText("4.65 0.6328 570", &p));
    EXPECT_FLOAT_EQ(p.fPixel, 4.65f);
    EXPECT_FLOAT_EQ(p.fWavelength, 0.6328f);
    EXPECT_FLOAT_EQ(p.fDistance1, 570000.0f);
    EXPECT_FALSE(p.IsSeries());

    ASSERT_TRUE(VYHoloParamsFromText("4.65, 0.6328, -570, 570, 30", &p));
    ASSERT_TRUE(p.IsSeries());
    const std::vector<float> d30 = VYHoloSeriesDistances(p);
    ASSERT_EQ(d30.size(), 30u);
    EXPECT_FLOAT_EQ(d30.front(), -570000.0f);
    EXPECT_NEAR(d30[1] - d30[0], 39310.3, 0.1);
    EXPECT_NEAR(d30.back(), 570000.0f, 0.5);
    for (float d : d30)
        EXPECT_NE(d, 0.0f);
    ASSERT_TRUE(VYHoloParamsFromText("4.65 0.6328 -570 570 31", &p));
    EXPECT_EQ(VYHoloSeriesDistances(p)[15], 0.0f);

    // Distance 2 of 0 or a single frame: one reconstruction (the volume depth stays the frames).
    struct Single { const char* answer; int frames; };
    for (const Single& s : {Single{"4.65 0.6328 570 0 5", 5}, Single{"4.65 0.6328 570 600 1", 1}}) {
        ASSERT_TRUE(VYHoloParamsFromText(s.answer, &p)) << s.answer;
        EXPECT_FALSE(p.IsSeries()) << s.answer;
        EXPECT_EQ(p.nFrames, s.frames) << s.answer;
    }
    // Refused, the parameters untouched.
    p.fPixel = 9;
    for (const char* bad : {"0 0.6328 570", "4.65 0 570", "4.65 0.6328 0", "-1 0.6328 570", "abc", "", "nan 1 1"})
        EXPECT_FALSE(VYHoloParamsFromText(bad, &p)) << bad;
    EXPECT_EQ(p.fPixel, 9.0f);
}

TEST(VYMetroMaps, HoloFocusesAtTheDistance)
{
    const int n = 128;
    const std::vector<float> holo = MetroHoloPoint(n, 0);
    const std::vector<float> centred = MetroHoloPoint(n, -1.01f);
    SVYHoloParams p;
    p.fPixel = 5;
    p.fWavelength = 0.633f;
    std::vector<float> intensity(size_t(n) * n), phase(intensity.size());
    for (bool farField : {false, true}) {
        auto ratioAt = [&](float z) {
            p.fDistance1 = z;
            EXPECT_TRUE(VYHoloSingle(holo.data(), n, n, p, farField, intensity.data(), phase.data()));
            return MetroHoloCentreRatio(intensity, n);
        };
        // The point comes to focus at the centre (far field: after the quadrant swap, its
        // brightest 1 % clamped, so the centre only ties for the maximum).
        const double focused = ratioAt(kMetroHoloZ);
        EXPECT_EQ(intensity[size_t(n / 2) * n + n / 2], *std::max_element(intensity.begin(), intensity.end()))
            << farField;
        if (!farField) {
            EXPECT_GT(focused, 4.0);
            EXPECT_GT(focused, 2 * ratioAt(kMetroHoloZ * 2));
        }
    }

    // A near-field series over 0.5 z .. 1.5 z fills its three slices; the focused point is
    // bright in the middle one (the bytes against the single reconstruction: below).
    p.fDistance1 = kMetroHoloZ / 2;
    p.fDistance2 = kMetroHoloZ * 1.5f;
    p.nFrames = 3;
    std::vector<unsigned char> volume(size_t(n) * n * 3, 7);
    ASSERT_TRUE(VYHoloSeries(centred.data(), n, n, p, false, volume.data(), nullptr));
    auto centreByte = [&](int slice) { return volume[size_t(slice) * n * n + size_t(n / 2) * n + n / 2]; };
    EXPECT_EQ(centreByte(1), 255);
    for (int slice = 0; slice < 3; ++slice)
        EXPECT_FALSE(std::all_of(volume.begin() + slice * n * n, volume.begin() + (slice + 1) * n * n,
                                 [](unsigned char b) { return b == 7; }))
            << slice;

    // A stop before slice 1 keeps slice 0 and leaves the rest as it was.
    std::fill(volume.begin(), volume.end(), 7);
    EXPECT_FALSE(VYHoloSeries(holo.data(), n, n, p, false, volume.data(), [](int i) { return i < 1; }));
    EXPECT_NE(volume[size_t(n / 2) * n + n / 2], 7);
    EXPECT_TRUE(std::all_of(volume.begin() + n * n, volume.end(), [](unsigned char b) { return b == 7; }));

    // A series through distance 0 leaves that slice alone.
    p.fDistance1 = -kMetroHoloZ;
    p.fDistance2 = kMetroHoloZ;
    std::fill(volume.begin(), volume.end(), 7);
    ASSERT_TRUE(VYHoloSeries(holo.data(), n, n, p, true, volume.data(), nullptr));
    EXPECT_TRUE(std::all_of(volume.begin() + n * n, volume.begin() + 2 * n * n, [](unsigned char b) { return b == 7; }));

    // A hologram around zero: where the near-field byte formula overshoots 255 (the minimum is
    // negative) the byte is 255, everywhere else the formula's value.
    const float lo = *std::min_element(centred.begin(), centred.end());
    const float range = (*std::max_element(centred.begin(), centred.end()) - lo) * 0.9f;
    p.fDistance1 = kMetroHoloZ / 2;
    p.fDistance2 = kMetroHoloZ * 1.5f;
    ASSERT_TRUE(VYHoloSeries(centred.data(), n, n, p, false, volume.data(), nullptr));
    SVYHoloParams last = p;
    last.fDistance1 = p.fDistance2;
    ASSERT_TRUE(VYHoloSingle(centred.data(), n, n, last, false, intensity.data(), phase.data()));
    int overshoots = 0, mismatches = 0;
    for (size_t i = 0; i < intensity.size(); ++i) {
        const float v = intensity[i];
        const double level = v <= lo ? 0.0 : v >= range ? 255.0 : std::trunc((v - lo) * 255.0 / range + 0.5);
        overshoots += level > 255 ? 1 : 0;
        mismatches += std::abs(int(volume[2 * size_t(n) * n + i]) - int(std::min(level, 255.0))) > 1 ? 1 : 0;
    }
    EXPECT_GT(overshoots, 0);
    EXPECT_EQ(mismatches, 0);
    const std::vector<float> flat(size_t(n) * n, 3.0f);
    for (bool farField : {false, true}) {
        ASSERT_TRUE(VYHoloSeries(flat.data(), n, n, p, farField, volume.data(), nullptr));
        EXPECT_TRUE(std::all_of(volume.begin(), volume.end(), [](unsigned char b) { return b == 0 || b == 255; }));
    }
}

namespace {

// A batch run over batch into folder with work; the run's record.
SVYBatchRun MetroMapsRun(CImgBatch* batch, const TempFolder& out, bool shapesToo, const FVYBatchWork& work)
{
    const QOR::CDispMgr tools;
    return VYRunBatch(batch, tools, wxString(out.Path("").wstring()), shapesToo, nullptr, work);
}

CFltImg MetroMapsOpen(const TempFolder& dir, const std::string& name)
{
    CFltImg img;
    EXPECT_TRUE(img.Open(dir.WPath(name).c_str())) << name;
    return img;
}

}  // namespace

TEST(VYMetroMaps, BatchWrapAndUnwrap)
{
    // One ramp row with jumps, a missing entry and a second image of another size.
    TempFolder src, out;
    CImgBatch batch;
    const int w = 12;
    CFltImg ramp(w, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x)
            ramp.Data()[y * w + x] = float(MetroMapsWrap(0.9 * x + y));
    MetroMapsAdd(src, &batch, "r.flt", ramp);
    batch.Add(wxString(src.Path("missing.flt").wstring()));
    MetroMapsAdd(src, &batch, "s.flt", CFltImg(3, 3, 7.0f));
    for (int id : {EVYCmd::BatchMetroPWUnw0, EVYCmd::BatchMetroPWUnw1, EVYCmd::BatchMetroPWUnw2}) {
        const SVYBatchRun run = MetroMapsRun(&batch, out, false, [id](SVYBatchEntry& e) { return VYBatchPhaseWork(id, e); });
        ASSERT_EQ(run.written.size(), 2u) << id;
        const CFltImg r = MetroMapsOpen(out, "r.flt");
        const CFltImg s = MetroMapsOpen(out, "s.flt");
        ASSERT_EQ(r.Width(), w);
        ASSERT_EQ(s.Width(), 3);
        if (id == EVYCmd::BatchMetroPWUnw0) {
            // Values inside (-pi, pi) come back; 7 is wrapped.
            for (int k = 0; k < 2 * w; ++k)
                EXPECT_NEAR(r.Data()[k], ramp.Data()[k], 1e-6);
            EXPECT_NEAR(s.Data()[0], 7 - 2 * kMetroMapsPi, 1e-5);
        } else {
            // The ramp restored (quality-guided: up to a constant multiple of 2 pi).
            const double offset = r.Data()[0] - 0.0;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < w; ++x) {
                    const double expected = 0.9 * x + (id == EVYCmd::BatchMetroPWUnw1 ? MetroMapsWrap(y) : y) + offset;
                    EXPECT_NEAR(r.Data()[y * w + x], expected, 1e-4) << id << " " << x << " " << y;
                }
            EXPECT_NEAR(std::remainder(offset, 2 * kMetroMapsPi), 0, 1e-6) << id;
        }
    }
}

TEST(VYMetroMaps, BatchMultiFrequencyGroups)
{
    struct Params { const char* answer; bool ok; int n; int m; };
    for (const Params& p : {Params{"8 2", true, 8, 2}, Params{"3, 4", true, 3, 4}, Params{"1 2", true, 1, 2},
                            Params{"0 2", false, 0, 0}, Params{"3 1", false, 0, 0}, Params{"", false, 0, 0}}) {
        int n = -1, m = -1;
        EXPECT_EQ(VYMultiFrequencyParams(p.answer, &n, &m), p.ok) << p.answer;
        if (p.ok) {
            EXPECT_EQ(n, p.n);
            EXPECT_EQ(m, p.m);
        }
    }

    // n = 3, m = 2 over 7 entries: results named after entries 3 and 6, entry 7 dropped; each is
    // the group's last phase unwrapped.
    const int w = 6, h = 4;
    TempFolder src, out;
    CImgBatch batch;
    std::vector<wxString> paths;
    for (int k = 0; k < 7; ++k) {
        CFltImg level(w, h);
        for (int i = 0; i < w * h; ++i)
            level.Data()[i] = float(MetroMapsWrap(std::pow(2.0, k % 3) * (-2.5 + 0.2 * i)));
        const std::string name = "e" + std::to_string(k + 1) + ".flt";
        MetroMapsAdd(src, &batch, name, level);
        paths.push_back(wxString(src.Path(name).wstring()));
    }
    SVYMultiFrequencyRun run;
    run.n = 3;
    run.m = 2;
    SVYBatchRun record = MetroMapsRun(&batch, out, true, [&run](SVYBatchEntry& e) { return run.Work(e); });
    ASSERT_EQ(record.written.size(), 2u);
    EXPECT_TRUE(record.written[0].EndsWith("e3.flt"));
    EXPECT_TRUE(record.written[1].EndsWith("e6.flt"));
    const CFltImg e3 = MetroMapsOpen(out, "e3.flt");
    for (int i = 0; i < w * h; ++i)
        EXPECT_NEAR(e3.Data()[i], 4 * (-2.5 + 0.2 * i), 1e-4) << i;

    // An unreadable fourth entry ends the run after the first group, named among the errors; so
    // does an image of another size inside a group, with its error.
    struct Stop { const char* name; bool missing; size_t written; size_t errors; };
    for (const Stop& s : {Stop{"gap", true, 1, 1}, Stop{"size", false, 1, 1}}) {
        CImgBatch cut;
        for (int k = 0; k < 3; ++k)
            cut.Add(paths[size_t(k)]);
        if (s.missing) {
            cut.Add(wxString(src.Path("missing.flt").wstring()));
        } else {
            MetroMapsAdd(src, &cut, "odd.flt", CFltImg(w, h, 0.5f));
            MetroMapsAdd(src, &cut, "odd2.flt", CFltImg(2, 2, 0.5f));
        }
        for (int k = 3; k < 6; ++k)
            cut.Add(paths[size_t(k)]);
        TempFolder out2;
        SVYMultiFrequencyRun again;
        again.n = 3;
        again.m = 2;
        const SVYBatchRun r = MetroMapsRun(&cut, out2, true, [&again](SVYBatchEntry& e) { return again.Work(e); });
        EXPECT_EQ(r.written.size(), s.written) << s.name;
        EXPECT_EQ(r.errors.size(), s.errors) << s.name;
        EXPECT_TRUE(r.stopped) << s.name;
    }
}

TEST(VYMetroMaps, BatchPhaseMapping)
{
    const int w = 30, h = 10;
    std::vector<float> r1(size_t(w) * h), r2(r1.size()), object(r1.size()), expected(r1.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            r1[size_t(y) * w + x] = float(0.003 * x * x + 0.4 * x + 0.05 * y);
            r2[size_t(y) * w + x] = float(0.003 * (x - 3) * (x - 3) + 0.4 * (x - 3) + 0.05 * y);
            const double t = 0.5;
            object[size_t(y) * w + x] = float(0.003 * (x - 3 * t) * (x - 3 * t) + 0.4 * (x - 3 * t) + 0.05 * y);
        }
    double coefficients[12];
    ASSERT_TRUE(VYReferenceCoefficients(r1.data(), r2.data(), w, h, coefficients));
    ASSERT_TRUE(VYPhaseToHeight(r1.data(), r2.data(), object.data(), w, h, expected.data()));

    TempFolder src, out;
    CImgBatch batch;
    CFltImg img(w, h);
    std::copy(object.begin(), object.end(), img.Data());
    MetroMapsAdd(src, &batch, "obj.flt", img);
    MetroMapsAdd(src, &batch, "other.flt", CFltImg(w + 1, h, 1.0f));
    const SVYBatchRun run =
        MetroMapsRun(&batch, out, false, [&](SVYBatchEntry& e) { return VYBatchMappingWork(coefficients, w, h, e); });
    ASSERT_EQ(run.written.size(), 1u);
    const CFltImg mapped = MetroMapsOpen(out, "obj.flt");
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(mapped.Data()[i], expected[i]);
        EXPECT_NEAR(mapped.Data()[i], 0.5, 2e-3);
    }
}

TEST(VYMetroMaps, BatchDeflectometrySets)
{
    struct Sets { int count; int n; std::vector<int> starts; };
    for (const Sets& c : {Sets{15, 4, {0}}, Sets{16, 4, {0, 8}}, Sets{7, 4, {}}, Sets{6, 3, {0}}, Sets{5, 0, {}}})
        EXPECT_EQ(VYDeflectSetStarts(c.count, c.n), c.starts) << c.count << " " << c.n;
    const char* names[5] = {"X_2.flt", "Y_2.flt", "Min_2.flt", "Max_2.flt", "Gau_2.flt"};
    for (int type = 0; type < 5; ++type)
        EXPECT_TRUE(VYDeflectOutputName("/out", type, 2).EndsWith(wxString("/") + names[type])) << type;

    // Quadratic fringe phases centred at (24, 20), the x set first, under a bright disk (the
    // mask is the largest bright object of the modulation). Set 2 holds an image of another
    // size and is cut short.
    const int w = 48, h = 40, n = 4;
    const double step = kMetroMapsPi / 2;
    TempFolder src;
    CImgBatch batch;
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < 2 * n; ++k) {
            CFltImg frame(set == 1 && k == 5 ? w + 2 : w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < frame.Width(); ++x) {
                    const double phase = k < n ? 0.01 * (x - 24) * (x - 24) : 0.01 * (y - 20) * (y - 20);
                    const double modulation = (x - 24) * (x - 24) + (y - 20) * (y - 20) < 18 * 18 ? 60 : 5;
                    frame.Data()[y * frame.Width() + x] =
                        float(100 + modulation * std::cos(phase + (k % n) * step));
                }
            MetroMapsAdd(src, &batch, "d" + std::to_string(set) + "_" + std::to_string(k) + ".flt", frame);
        }
    batch.SetSel(3);
    QOR::CImg2D<float> out[5];
    ASSERT_EQ(VYDeflectometrySet(&batch, 0, n, true, float(step), out), EVYDeflectSet::Ok);
    EXPECT_EQ(batch.GetSel(), 3);
    for (const QOR::CImg2D<float>& o : out) {
        EXPECT_EQ(o.Width(), w);
        EXPECT_EQ(o.Height(), h);
    }
    // The x output follows the x set along x (the x phase enters negated), the y output the y
    // set along y: the sets are taken in order, each along its own direction.
    auto at = [&](int k, int x, int y) { return out[k][y * w + x]; };
    EXPECT_GT(at(0, 14, 20), 0);
    EXPECT_LT(at(0, 34, 20), 0);
    EXPECT_LT(at(1, 24, 10), 0);
    EXPECT_GT(at(1, 24, 30), 0);
    for (int y = 10; y <= 30; y += 5)
        for (int x = 14; x <= 34; x += 5)
            EXPECT_LE(at(2, x, y), at(3, x, y)) << x << " " << y;
    // Outside the bright disk the mask clears the curvatures.
    EXPECT_EQ(at(0, 1, 1), 0.0f);
    QOR::CImg2D<float> kept[5];
    kept[0].Alloc(1, 1, 9.0f);
    EXPECT_EQ(VYDeflectometrySet(&batch, 2 * n, n, true, float(step), kept), EVYDeflectSet::Short);
    EXPECT_EQ(kept[0][0], 9.0f);
    EXPECT_EQ(batch.GetSel(), 3);
}
