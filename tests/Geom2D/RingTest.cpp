/*
 * Checks the ring region itself: its measures, point tests, hole handling, transforms and its file
 * format. Most tests start from one square with a square hole, whose values can be worked out by
 * hand. The file tests share a fixture that reads and writes raw bytes in a temporary folder, so
 * the layout is checked apart from the region's own reader and writer. A failed read must leave
 * the region as it was and report on stderr.
 */
#include "Geom2D/Ring2D.h"

#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace QOR;

namespace {

template <class T>
CRing2D<T> SquareWithHole()
{
    // The outer square has area 100 and perimeter 40, the hole 4 and 8. This gives the area 96,
    // perimeter 48 and 8 vertices expected below.
    CRing2D<T> r(std::vector<CPt2D<T>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    r.AddIRim(std::vector<CPt2D<T>>{{2, 2}, {4, 2}, {4, 4}, {2, 4}});
    return r;
}

// The test framework builds a new fixture for each test, so each gets its own folder object. Wide
// paths go to the region's Open and Save, narrow ones to the streams here.
class RingFile : public testing::Test {
protected:
    std::wstring PathOf(const char* name) const { return folder.WPath(name); }
    std::vector<unsigned char> ReadBytes(const char* name) const
    {
        // Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as no
        // bytes.
        std::ifstream in(folder.Path(name), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const char* name, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream out(folder.Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    QOR::Test::TempFolder folder{"wexlo-ringtest"};
};

// Writes each value as four bytes, lowest first, whatever the byte order of the machine:
// 0x3f800000 becomes 00 00 80 3f. The cast to unsigned makes -1 four bytes of ff.
std::vector<unsigned char> Int32s(std::initializer_list<int32_t> values)
{
    std::vector<unsigned char> out;
    for (int32_t v : values)
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
    return out;
}

}  // namespace

TEST(Ring2D, MeasuresOfASquareWithHole)
{
    const CRing2D<float> r = SquareWithHole<float>();
    EXPECT_EQ(r.Area(), 96);
    EXPECT_EQ(r.Perimeter(), 48);
    EXPECT_EQ(r.BoundingRect(), CRect<float>(0, 0, 10, 10));
    EXPECT_EQ(r.Center(), CPt2D<float>(5, 5));
    EXPECT_EQ(r.CountVtx(), 8);
    struct Case { float x, y; int code; };
    // The codes are 0 outside or within the hole, 1 inside, 2 on an edge and 3 on a vertex, where
    // the hole's rim counts like the outer one.
    const Case cases[] = {{3, 3, 0}, {5, 5, 1}, {4, 3, 2}, {10, 10, 3}, {2, 2, 3}, {11, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(r.PtIn(c.x, c.y), c.code);
    }
}

TEST(Ring2D, EmptyRegionAndOddRims)
{
    const CRing2D<double> e;
    EXPECT_EQ(e.Area(), 0);
    EXPECT_EQ(e.Perimeter(), 0);
    EXPECT_EQ(e.Center(), CPt2D<double>());
    EXPECT_EQ(e.BoundingRect(), CRect<double>());
    EXPECT_EQ(e.PtIn(0, 0), 0);
    EXPECT_EQ(e.CountVtx(), 0);

    // A hole outside the outer rim still counts by parity and is still subtracted.
    CRing2D<double> r(std::vector<CPt2D<double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    r.AddIRim(std::vector<CPt2D<double>>{{20, 0}, {30, 0}, {30, 10}, {20, 10}});
    // The point lies within one rim, an odd number, so it counts as inside, while the area is 100
    // - 100 = 0.
    EXPECT_EQ(r.PtIn(25, 5), 1);
    EXPECT_EQ(r.Area(), 0);
    // Bounds: only the all-zero rectangle counts as unset.
    CRing2D<double> dot(std::vector<CPt2D<double>>{{0, 0}});
    dot.AddIRim(std::vector<CPt2D<double>>{{2, 3}, {5, 7}});
    EXPECT_EQ(dot.BoundingRect(), CRect<double>(2, 3, 5, 7));
    CRing2D<double> dot2(std::vector<CPt2D<double>>{{3, 4}});
    dot2.AddIRim(std::vector<CPt2D<double>>{{5, 7}});
    EXPECT_EQ(dot2.BoundingRect(), CRect<double>(3, 4, 5, 7));
    CRing2D<double> holeOnly;
    holeOnly.AddIRim(std::vector<CPt2D<double>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_EQ(holeOnly.PtIn(1, 1), 1);
}

TEST(Ring2D, HoleRemoval)
{
    CRing2D<float> r = SquareWithHole<float>();
    // The hole covers 4 of the outer square's 100, so a limit of 0.04 keeps it and 0.05 removes
    // it.
    r.RemoveSmallIRim(0.04);
    EXPECT_EQ(r.CountIRim(), 1);
    r.RemoveSmallIRim(0.05);
    EXPECT_EQ(r.CountIRim(), 0);
    r = SquareWithHole<float>();
    r.AddIRim(std::vector<CPt2D<float>>{});
    r.AddIRim(std::vector<CPt2D<float>>{{5, 5}});
    // With a limit of 0 the hole without points goes, while the one with a single point stays
    // although it has no area either.
    r.RemoveSmallIRim(0);
    EXPECT_EQ(r.CountIRim(), 2);
    // An index equal to the count is out of range and changes nothing, unlike -1 below, which does
    // remove the hole that is left.
    r.RemoveIRim(r.CountIRim());
    EXPECT_EQ(r.CountIRim(), 2);
    r.RemoveIRim(0);
    EXPECT_EQ(r.IRim(0).size(), 1u);
    r.RemoveIRim(-1);
    EXPECT_EQ(r.CountIRim(), 0);
}

TEST(Ring2D, SwapsAndTransforms)
{
    CRing2D<float> r = SquareWithHole<float>();
    std::vector<CPt2D<float>> mine{{1, 1}, {2, 1}, {2, 2}};
    // The rims are swapped: the caller gets the old four points, and the holes stay. SetRing below
    // drops the holes as well.
    r.SetORim(&mine);
    EXPECT_EQ(mine.size(), 4u);
    EXPECT_EQ(r.CountIRim(), 1);
    std::vector<CPt2D<float>> hole{{1, 1}};
    r.AddIRim(&hole);
    EXPECT_TRUE(hole.empty());
    std::vector<CPt2D<float>> outer{{0, 0}, {1, 0}, {0, 1}};
    r.SetRing(&outer);
    EXPECT_EQ(outer.size(), 3u);
    EXPECT_EQ(r.CountIRim(), 0);

    CRing2D<double> t(std::vector<CPt2D<double>>{{10, 0}});
    t.AddIRim(std::vector<CPt2D<double>>{{10, 0}});
    // A positive quarter turn takes +x to -y here.
    t.Rotate(kHalfPi, CPt2D<double>());
    EXPECT_EQ(t.ORim()[0], CPt2D<double>(0, -10));
    EXPECT_EQ(t.IRim(0)[0], CPt2D<double>(0, -10));
    // Scaling is about (1, 0): x becomes 1 + (0 - 1) * -1 = 2 and y becomes -10 * 2 = -20.
    t.Rescale(-1, 2, CPt2D<double>(1, 0));
    EXPECT_EQ(t.ORim()[0], CPt2D<double>(2, -20));
}

TEST_F(RingFile, RoundTripsAndLayout)
{
    const CRing2D<float> r = SquareWithHole<float>();
    ASSERT_TRUE(r.Save(PathOf("a.rg").c_str()));
    const std::vector<unsigned char> bytes = ReadBytes("a.rg");
    // The rim count and two vertex counts take 12 bytes, and 8 vertices of two floats take 64.
    // With doubles the vertices take 128, hence 140 below.
    ASSERT_EQ(bytes.size(), 76u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12), Int32s({2, 4, 4}));
    float x1;
    // Skips the counts and the first vertex to reach the x of the second.
    std::memcpy(&x1, bytes.data() + 12 + 8, 4);
    EXPECT_EQ(x1, 10.0f);
    CRing2D<float> back;
    ASSERT_TRUE(back.Open(PathOf("a.rg").c_str()));
    EXPECT_EQ(back.ORim(), r.ORim());
    ASSERT_EQ(back.CountIRim(), 1);
    EXPECT_EQ(back.IRim(0), r.IRim(0));

    const CRing2D<double> d = SquareWithHole<double>();
    ASSERT_TRUE(d.Save(PathOf("d.rg").c_str()));
    EXPECT_EQ(ReadBytes("d.rg").size(), 140u);

    ASSERT_TRUE(CRing2D<double>().Save(PathOf("e.rg").c_str()));
    // The outer rim is counted even if it is empty, so the file holds one rim with 0 vertices.
    EXPECT_EQ(ReadBytes("e.rg"), Int32s({1, 0}));
    CRing2D<double> e = d;
    ASSERT_TRUE(e.Open(PathOf("e.rg").c_str()));
    EXPECT_EQ(e.CountVtx(), 0);
    EXPECT_EQ(e.CountIRim(), 0);
}

TEST_F(RingFile, MalformedFilesLeaveRegionUnchanged)
{
    std::vector<unsigned char> good = Int32s({1, 1});
    const std::vector<unsigned char> point = Int32s({0x3f800000, 0x40000000});  // floats 1 and 2
    good.insert(good.end(), point.begin(), point.end());
    std::vector<unsigned char> shortVertex(good.begin(), good.end() - 1);
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    // The file size has to match the counts exactly, so one byte less or more fails. In
    // negativeCount the counts 1 and -1 add up to 0, so a check of their sum alone would not find
    // the bad one.
    const struct { const char* name; std::vector<unsigned char> bytes; } cases[] = {
        {"empty", {}},
        {"three", {1, 0, 0}},
        {"negativeRims", Int32s({-1})},
        {"hugeRims", Int32s({0x7fffffff, 1})},
        {"negativeCount", Int32s({2, 1, -1, 0, 0})},
        {"hugeCount", Int32s({1, 0x7fffffff, 0, 0})},
        {"countsMissing", Int32s({3, 1})},
        {"shortVertex", shortVertex},
        {"trailing", trailing},
    };
    const CRing2D<float> before = SquareWithHole<float>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.name, c.bytes);
        CRing2D<float> r = before;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(r.Open(PathOf(c.name).c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[CRing2D<T>::Open]"), std::string::npos);
        EXPECT_EQ(r.ORim(), before.ORim());
        EXPECT_EQ(r.CountIRim(), 1);
    }
    WriteBytes("good", good);
    CRing2D<float> r = before;
    ASSERT_TRUE(r.Open(PathOf("good").c_str()));
    EXPECT_EQ(r.ORim(), (std::vector<CPt2D<float>>{{1, 2}}));
    EXPECT_EQ(r.CountIRim(), 0);
    // The same bytes into a double region do not match its coordinate width.
    CRing2D<double> wide;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(wide.Open(PathOf("good").c_str()));
    // The text is not needed, but the capture has to be ended before another can start.
    testing::internal::GetCapturedStderr();
}

TEST_F(RingFile, ReportsOpenAndSaveFailures)
{
    CRing2D<float> r = SquareWithHole<float>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.Open(PathOf("missing.rg").c_str()));
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[CRing2D<T>::Open] Failed to open: ", 0), 0u);
    EXPECT_EQ(r.CountVtx(), 8);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.Save(PathOf("no/such/dir.rg").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[CRing2D<T>::Save] Failed to save: ", 0), 0u);
    // On Linux this device can be opened but refuses writes as if the disk were full, so it
    // reaches failures that come after opening. Elsewhere the step is skipped.
    if (std::filesystem::exists("/dev/full")) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(r.Save(L"/dev/full"));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to save"), std::string::npos);
    }
}
