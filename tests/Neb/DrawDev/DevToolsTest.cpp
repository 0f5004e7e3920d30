// The development tools' computations: the packing test's sizes and files, distance
// statistics, the click test's target, combined text files, four-camera triangulation into
// sphere files and the sphere search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"
#include "Neb/NebDev.h"
#include "Pack/PackCb.h"

using namespace QOR;

namespace {

// The image of p in camera k.
CPt2D<double> DevTestProject(int k, const CPt3D<double>& p)
{
    // The twelve numbers of a camera are read as a 3 x 4 matrix, row by row, applied to (x, y, z,
    // 1). The third row gives the divisor w, so p must not lie where w is zero.
    const double* m = kDevCameras[k];
    const double w = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
    return CPt2D<double>((m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / w,
                         (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / w);
}

// A known 3D point per index, spread over a few centimetres in front of the cameras.
CPt3D<double> DevTestPoint(int i)
{
    // The periods 11, 7 and 13 share no factor, so a point comes back only after 1001 indices. The
    // 72 points of twelve frames are therefore all different, and a mixed-up order shows in the
    // comparison.
    return CPt3D<double>(-40 + 7.5 * (i % 11), -30 + 5.25 * (i % 7), -20 + 3.5 * (i % 13));
}

// The text of one camera's file of frames lines: a header line, then per line an unused
// token and six image points.
std::string DevTestCameraFile(int k, int frames)
{
    std::ostringstream out;
    // The stream's default of six digits would round the image points before triangulation and eat
    // into the 1e-3 tolerance checked on the spheres.
    out.precision(10);
    out << "frame x1 y1 x2 y2 x3 y3 x4 y4 x5 y5 x6 y6\n";
    for (int f = 0; f < frames; ++f) {
        out << f;
        for (int j = 0; j < 6; ++j) {
            // Point j of frame f has index 6 * f + j. FourCameraSphereFiles computes its expected
            // centres with the same formula, so the two must change together.
            const CPt2D<double> q = DevTestProject(k, DevTestPoint(6 * f + j));
            out << ' ' << q.x << ' ' << q.y;
        }
        out << '\n';
    }
    return out.str();
}

std::vector<std::vector<CPt2D<double>>> DevTestLists(int frames)
{
    std::vector<std::vector<CPt2D<double>>> lists(4);
    for (int k = 0; k < 4; ++k) {
        CToken table;
        table.SetString(DevTestCameraFile(k, frames));
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the lists.
        EXPECT_TRUE(ReadCameraPoints(table, &lists[size_t(k)]));
    }
    return lists;
}

// Points on a sphere of radius r about c, as a soup of single vertices (three floats each).
void DevTestSphere(const CPt3D<double>& c, double r, std::vector<float>* soup)
{
    // Starts at 1 and stops at 119 to leave out the poles, where sin(theta) is 0 and the 240 steps
    // of phi would fall on one point. That leaves 119 x 240 = 28560 vertices per sphere.
    for (int i = 1; i < 120; ++i) {
        const double theta = M_PI * i / 120;
        for (int j = 0; j < 240; ++j) {
            const double phi = 2 * M_PI * j / 240;
            soup->push_back(float(c.x + r * std::sin(theta) * std::cos(phi)));
            soup->push_back(float(c.y + r * std::sin(theta) * std::sin(phi)));
            soup->push_back(float(c.z + r * std::cos(theta)));
        }
    }
}

}  // namespace

TEST(NebDevTools, PackingTestIsRepeatableAndCuboidsNeverOverlap)
{
    const std::vector<CSize3D<int>> sizes = PackTestSizes(1);
    // Fatal, because the second packing below passes the count as a literal 300 along with the
    // list's pointer.
    ASSERT_EQ(sizes.size(), 300u);
    EXPECT_EQ(PackTestSizes(1), sizes);
    EXPECT_NE(PackTestSizes(2), sizes);
    for (const CSize3D<int>& s : sizes) {
        EXPECT_GE(std::min({s.width, s.height, s.depth}), 5);
        EXPECT_LE(std::max({s.width, s.height, s.depth}), 64);
    }

    CPackCb packer;
    packer.Pack(static_cast<EPackSequence>(0), 300, 200, 100, sizes.data(), int(sizes.size()));
    std::vector<std::vector<CCube<int>>> bins;
    packer.GetPackedCb(&bins);
    CPackCb again;
    // The sizes are generated afresh here, so equal bins show that both the size generator and the
    // packer repeat their results.
    again.Pack(static_cast<EPackSequence>(0), 300, 200, 100, PackTestSizes(1).data(), 300);
    std::vector<std::vector<CCube<int>>> binsAgain;
    again.GetPackedCb(&binsAgain);
    // Must hold before the loop, which indexes both results with the same b.
    ASSERT_EQ(binsAgain.size(), bins.size());
    size_t placed = 0;
    for (size_t b = 0; b < bins.size(); ++b) {
        EXPECT_EQ(CuboidFileText(bins[b]), CuboidFileText(binsAgain[b]));
        placed += bins[b].size();
        for (size_t i = 0; i < bins[b].size(); ++i) {
            const CCube<int>& c = bins[b][i];
            EXPECT_TRUE(c.x0 >= 0 && c.y0 >= 0 && c.z0 >= 0 && c.x1 <= 300 && c.y1 <= 200 && c.z1 <= 100);
            for (size_t j = 0; j < i; ++j) {
                const CCube<int>& o = bins[b][j];
                // Two cuboids are apart if on at least one axis one ends before or where the other
                // starts. The comparison is <= because touching faces are allowed: x ranges 0..5
                // and 5..69 do not overlap.
                const bool apart = c.x1 <= o.x0 || o.x1 <= c.x0 || c.y1 <= o.y0 || o.y1 <= c.y0 || c.z1 <= o.z0 ||
                                   o.z1 <= c.z0;
                EXPECT_TRUE(apart) << "bin " << b << " cuboids " << j << " and " << i;
            }
        }
    }
    // Every size must land in some bin; without this count, a packer that dropped cuboids would
    // still pass the overlap checks.
    EXPECT_EQ(placed, 300u);

    // Each cuboid gives two lines, its low corner and then its high corner, after one keyword
    // line.
    const std::vector<CCube<int>> two = {CCube<int>(0, 0, 0, 5, 6, 7), CCube<int>(5, 0, 0, 69, 10, 20)};
    EXPECT_EQ(CuboidFileText(two), "QOR_CUBE\n0 0 0\n5 6 7\n5 0 0\n69 10 20\n");
}

TEST(NebDevTools, DistanceReport)
{
    auto squares = [](const std::vector<double>& d) {
        std::vector<double> q;
        for (double v : d)
            q.push_back(v * v);
        return q;
    };
    // Reads the number after the first occurrence of label. "95% mean distance: " also occurs
    // inside the maximum and minimum lines, so this relies on the mean being reported first.
    // std::stod stops at the full stop that ends the sentence: "3.000000." gives 3.
    auto value = [](const std::string& text, const char* label) {
        const size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? -1.0 : std::stod(text.substr(at + std::string(label).size()));
    };
    // 20 distances 20, 19, ..., 1 (any order): the nearest 19 are 1 .. 19, the second value is d[19].
    std::vector<double> d;
    for (int i = 20; i >= 1; --i)
        d.push_back(i);
    std::string text;
    ASSERT_TRUE(DistanceReport(d, squares(d), -1, &text));
    EXPECT_DOUBLE_EQ(value(text, "95% mean distance: "), 10.0);
    EXPECT_DOUBLE_EQ(value(text, "Maximum of 95% mean distance: "), 20.0);
    EXPECT_DOUBLE_EQ(value(text, "Minimum of 95% mean distance: "), 1.0);
    // For 1 .. n the sample variance is n(n + 1) / 12, here 19 x 20 / 12 = 31.67, a deviation of
    // about 5.63.
    EXPECT_NEAR(value(text, "95% standard deviation: "), std::sqrt(19 * 20 / 12.0), 1e-6);  // sample, n - 1
    // The squares of 1 .. 19 sum to 19 x 20 x 39 / 6 = 2470; divided by 19 that is 130, with a
    // root of about 11.40.
    EXPECT_NEAR(value(text, "95% RMS distance: "), std::sqrt(19 * 20 * 39 / 6.0 / 19), 1e-6);
    EXPECT_EQ(text.find("points are less"), std::string::npos);

    // 10 distances: l = 9, the second value is d[9].
    d = {0.5, 0.1, 0.2, 0.3, 0.4, 0.6, 0.7, 0.8, 0.9, 7};
    ASSERT_TRUE(DistanceReport(d, squares(d), 0, &text));
    EXPECT_DOUBLE_EQ(value(text, "Maximum of 95% mean distance: "), 7.0);
    // The outlier 7 stays out of the mean: 0.1 .. 0.9 sum to 4.5, and 4.5 / 9 = 0.5. It shows up
    // only as the maximum.
    EXPECT_NEAR(value(text, "95% mean distance: "), 0.5, 1e-12);

    // One distance: the 95 % share is empty, the statistics are taken over it, never 0/0.
    ASSERT_TRUE(DistanceReport({3}, {9}, -1, &text));
    EXPECT_EQ(text, "95% mean distance: 3.000000.\n\nMaximum of 95% mean distance: 3.000000.\n\nMinimum of 95% mean "
                    "distance: 3.000000.\n\n95% standard deviation: 0.000000.\n\n95% RMS distance: 3.000000.");

    // 7 of 30 below the threshold 2: 100 x 7 / 30 = 23 in whole numbers.
    d.assign(30, 5);
    // The ones go to indices 0, 4, ..., 24, so the 2 put at index 1 afterwards replaces a 5. If
    // that 2 counted as below, the share would be 8 of 30, or 26.
    for (int i = 0; i < 7; ++i)
        d[size_t(i) * 4] = 1;
    d[1] = 2;  // not below
    ASSERT_TRUE(DistanceReport(d, squares(d), 2, &text));
    const std::string line = "\n\n23% points are less than 2.000000";
    // Guards the subtraction in the next line: with a shorter text the unsigned difference would
    // wrap and substr would throw.
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line);

    // Refused input: no distances at all, and a list of squares whose length differs from that of
    // the distances.
    EXPECT_FALSE(DistanceReport({}, {}, 2, &text));
    EXPECT_FALSE(DistanceReport({1, 2}, {1}, 2, &text));
}

TEST(NebDevTools, ClickTargetNeedsMoreThanTwentyPixels)
{
    int calls = 0;
    auto random = [&calls] {
        ++calls;
        return 1000 + calls;  // 1001 for x, 1002 for y
    };
    // The target is both input and output: the old position goes into the new one. A refused size
    // must leave it as it was and draw no random number.
    CPt2D<int> target(4, 6);
    EXPECT_FALSE(NextClickTarget(20, 20, random, &target));
    EXPECT_FALSE(NextClickTarget(600, 20, random, &target));
    EXPECT_FALSE(NextClickTarget(20, 600, random, &target));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(target, CPt2D<int>(4, 6));
    // 21 x 21: the only random point is (10, 10).
    ASSERT_TRUE(NextClickTarget(21, 21, random, &target));
    // The range is 21 - 20 = 1, so any remainder is 0. The result is halfway between the old
    // target and the random point: (4 + 10) / 2 = 7 and (6 + 10) / 2 = 8.
    EXPECT_EQ(target, CPt2D<int>((0 + 4 + 10) / 2, (0 + 6 + 10) / 2));
    ASSERT_TRUE(NextClickTarget(600, 500, random, &target));
    // The old target is now (7, 8). 1003 % 580 = 423 gives x = 440 / 2 = 220, and 1004 % 480 = 44
    // gives y = 62 / 2 = 31.
    EXPECT_EQ(target, CPt2D<int>((1003 % 580 + 7 + 10) / 2, (1004 % 480 + 8 + 10) / 2));
    EXPECT_EQ(calls, 4);
}

TEST(NebDevTools, CombinedLinesKeepElevenTokensLedByAPositiveNumber)
{
    CToken table;
    // The first and fifth lines qualify. The others start with 0, have five tokens, start with a
    // letter, or have twelve tokens. The fifth reaches eleven only because comma and semicolon
    // separate tokens too.
    table.SetString("3 a b c d e f g h i j\n"
                    "0 a b c d e f g h i j\n"
                    "3 a b c d\n"
                    "x a b c d e f g h i j\n"
                    "  12\t1,2;3 4 5 6 7 8 9 10  \n"
                    "4 a b c d e f g h i j k\n");
    CToken out;
    out.AddLine("kept");
    CombineDataLines(table, &out);
    ASSERT_EQ(out.LineCount(), 3);
    EXPECT_EQ(out.GetTokens(1), "3 a b c d e f g h i j");
    // The blanks around the line are gone, but the separators inside it stay as they were.
    EXPECT_EQ(out.GetTokens(2), "12\t1,2;3 4 5 6 7 8 9 10");
}

TEST(NebDevTools, FourCameraSphereFiles)
{
    struct Case { int frames; const char* first; const char* last; };
    // The number is padded to as many digits as the frame count has, so 9 frames need one digit
    // and 10 need two. The index passed in counts from 0, the number in the name from 1.
    const Case names[] = {{12, "file_01.txt", "file_12.txt"}, {9, "file_1.txt", "file_9.txt"},
                          {10, "file_01.txt", "file_10.txt"}, {100, "file_001.txt", "file_100.txt"},
                          {0, "file_1.txt", "file_1.txt"}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(SphereFileName(0, c.frames), c.first);
        EXPECT_EQ(SphereFileName(std::max(c.frames - 1, 0), c.frames), c.last);
    }

    QOR::Test::TempFolder folder("wexlo-neb-spheres");
    ASSERT_TRUE(folder.Ok());
    std::vector<std::filesystem::path> unwritable;
    ASSERT_TRUE(WriteSphereFiles(DevTestLists(12), folder.path, &unwritable));
    EXPECT_TRUE(unwritable.empty());
    for (int f = 0; f < 12; ++f) {
        char name[32];
        std::snprintf(name, sizeof(name), "file_%02d.txt", f + 1);
        SCOPED_TRACE(name);
        std::ifstream in(folder.Path(name));
        ASSERT_TRUE(in.good());
        std::string keyword;
        in >> keyword;
        EXPECT_EQ(keyword, "QOR_SPHERE");
        for (int j = 0; j < 6; ++j) {
            double x = 0, y = 0, z = 0, r = 0;
            ASSERT_TRUE(in >> x >> y >> z >> r);
            const CPt3D<double> want = DevTestPoint(6 * f + j);
            // Six significant digits of the written numbers.
            EXPECT_NEAR(x, want.x, 1e-3);
            EXPECT_NEAR(y, want.y, 1e-3);
            EXPECT_NEAR(z, want.z, 1e-3);
            EXPECT_EQ(r, 3);
        }
        // After six spheres the file must end; a further token would mean that points of another
        // frame ran into it.
        std::string rest;
        EXPECT_FALSE(in >> rest);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("file_13.txt")));

    // Nine frames: one digit.
    QOR::Test::TempFolder nine("wexlo-neb-spheres9");
    ASSERT_TRUE(WriteSphereFiles(DevTestLists(9), nine.path, &unwritable));
    EXPECT_TRUE(std::filesystem::exists(nine.Path("file_1.txt")));
    EXPECT_TRUE(std::filesystem::exists(nine.Path("file_9.txt")));
    EXPECT_FALSE(std::filesystem::exists(nine.Path("file_01.txt")));

    // Three cameras write nothing; a folder that does not exist gives every file as unwritable.
    std::vector<std::vector<CPt2D<double>>> three = DevTestLists(2);
    three.pop_back();
    // The folder "three" was never created, so an attempt to write there would fill the list, as
    // the next call shows. The empty list thus proves that nothing was tried.
    ASSERT_TRUE(WriteSphereFiles(three, folder.Path("three"), &unwritable));
    EXPECT_TRUE(unwritable.empty());
    // Files that cannot be written do not make the call return false; the caller learns of them
    // from the list alone.
    ASSERT_TRUE(WriteSphereFiles(DevTestLists(2), folder.Path("missing"), &unwritable));
    ASSERT_EQ(unwritable.size(), 2u);
    EXPECT_EQ(unwritable[1], folder.Path("missing") / "file_2.txt");

    // A line of fewer than 13 tokens is refused.
    CToken shortLine;
    // Twelve tokens are the unused first one and eleven coordinates, which leaves the sixth point
    // without its y.
    shortLine.SetString("header\n1 2 3 4 5 6 7 8 9 10 11 12\n");
    std::vector<CPt2D<double>> points;
    EXPECT_FALSE(ReadCameraPoints(shortLine, &points));
}

TEST(NebDevTools, SphereSearchFindsSpheresOfRadius15)
{
    // Repeated points count once, then every tenth point is kept.
    std::vector<float> soup;
    // A 5 x 5 grid in the plane y = 0, each point three times: 75 vertices but 25 different
    // points.
    for (int i = 0; i < 25; ++i)
        for (int copy = 0; copy < 3; ++copy)
            soup.insert(soup.end(), {float(i % 5), 0, float(i / 5)});
    const std::vector<CPt3D<float>> kept = SphereSearchPoints(soup);
    // The number kept is rounded down, 25 / 10 = 2, so the 21st point is left out. Counting the
    // repeats would give 7.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], CPt3D<float>(0, 0, 0));
    EXPECT_EQ(kept[1], CPt3D<float>(0, 0, 2));  // the 11th in z, y, x order

    soup.clear();
    // The centres are about 60 apart, twice the sum needed for two spheres of radius 15 to touch,
    // so the votes for one do not blur the other.
    const CPt3D<double> a(10, 20, 30), b(70, 25, 35);
    DevTestSphere(a, 15, &soup);
    DevTestSphere(b, 15, &soup);
    CPt3D<double> centres[3];
    double radii[3] = {0, 0, 0};
    const int found = SearchSpheres15(SphereSearchPoints(soup), centres, radii);
    ASSERT_GE(found, 2);
    for (const CPt3D<double>& want : {a, b}) {
        // The order of the found spheres is left open, and a third result is tolerated; each true
        // centre just needs one result within 1.5 on every axis.
        bool near = false;
        for (int i = 0; i < found; ++i)
            near = near || (std::abs(centres[i].x - want.x) < 1.5 && std::abs(centres[i].y - want.y) < 1.5 &&
                            std::abs(centres[i].z - want.z) < 1.5);
        EXPECT_TRUE(near) << want.x;
    }
    EXPECT_EQ(radii[0], 15);
    const std::string text = SphereListText(centres, radii, 1);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("QOR_SPHERE\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 4), "\n15\n");

    // A small cube keeps no point to vote with: no sphere.
    const std::vector<float> cube = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    // Eight corners make 8 / 10 = 0 points after thinning, so the search must cope with an empty
    // list.
    EXPECT_EQ(SearchSpheres15(SphereSearchPoints(cube), centres, radii), 0);
    EXPECT_EQ(SphereListText(centres, radii, 0), "QOR_SPHERE\n");
}
