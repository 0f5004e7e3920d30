/*
 * Checks the static colour tables behind SColorTable::ppCT in three ways: literal entries, rules
 * that hold over whole tables, and the results of the nearest-colour search. The tables are
 * process-wide state, so the fixture builds them before a test and clears them afterwards, which
 * lets a test overwrite entries or clear the tables itself. The final test stays outside the
 * fixture because it needs the tables absent.
 */
#include "Foundation/ColorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace QOR;

namespace {

class ColorTable : public testing::Test {
protected:
    void SetUp() override { SColorTable::Initialize(); }
    void TearDown() override { SColorTable::Clear(); }
};

// Adding 0.5 before the truncating cast rounds to nearest, as the sum is never negative. Pure red
// gives 76.245 + 0.5, so 76; pure green gives 149.685 + 0.5, so 150.
int ColorTableLuminance(const SColor& c)
{
    return static_cast<int>(((0.299f * static_cast<float>(c.r) + 0.587f * static_cast<float>(c.g)) +
                             0.114f * static_cast<float>(c.b)) + 0.5f);
}

// Takes the entries by value: Initialize refills the same arrays, so a saved pointer would only
// compare a table with itself. The tables must be built and t must be a valid index.
std::vector<SColor> Copy(int t)
{
    return std::vector<SColor>(SColorTable::ppCT[t], SColorTable::ppCT[t] + SColorTable::kEntryCount);
}

}  // namespace

TEST_F(ColorTable, AnchorEntries)
{
    struct Case { int table, index, r, g, b; };
    // Ramps are pinned on both sides of their segment boundaries, so a shift by one entry shows:
    // in table 9 red is 252 at entry 63 and 255 at 64, then falls from 255 at 95 to 247 at 96.
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {0, 200, 200, 200, 200}, {1, 255, 255, 0, 0}, {2, 17, 0, 17, 0}, {3, 99, 0, 0, 99},
        {4, 128, 128, 128, 0}, {5, 3, 0, 3, 3}, {6, 254, 254, 0, 254},
        // Rainbow 1
        {7, 0, 0, 0, 0}, {7, 1, 7, 0, 0}, {7, 31, 247, 0, 0}, {7, 32, 255, 0, 0}, {7, 64, 255, 255, 0},
        {7, 96, 0, 255, 0}, {7, 127, 0, 255, 248}, {7, 128, 0, 255, 255}, {7, 192, 0, 0, 255},
        {7, 255, 252, 252, 255},
        // Rainbow 2
        {8, 0, 255, 0, 0}, {8, 1, 255, 3, 0}, {8, 63, 255, 251, 0}, {8, 64, 255, 255, 0},
        // Hot metal 1
        {9, 0, 0, 0, 0}, {9, 63, 252, 0, 0}, {9, 64, 255, 0, 0}, {9, 95, 255, 0, 124}, {9, 96, 247, 0, 128},
        {9, 126, 7, 0, 248}, {9, 127, 0, 0, 252}, {9, 128, 0, 0, 255}, {9, 192, 0, 255, 255},
        {9, 255, 252, 255, 255},
        // Hot metal 2
        {10, 0, 0, 0, 0}, {10, 1, 30, 0, 0}, {10, 17, 98, 0, 3}, {10, 53, 229, 0, 111}, {10, 102, 73, 3, 203},
        {10, 143, 0, 112, 255}, {10, 215, 6, 238, 255}, {10, 243, 182, 255, 255}, {10, 255, 255, 255, 255},
        // RGB
        {11, 0, 0, 0, 252}, {11, 63, 0, 252, 252}, {11, 64, 0, 252, 252}, {11, 127, 0, 252, 0},
        {11, 128, 0, 252, 0}, {11, 191, 252, 252, 0}, {11, 192, 252, 252, 0}, {11, 255, 252, 0, 0},
        // DXF
        {12, 0, 0, 0, 0}, {12, 1, 255, 0, 0}, {12, 2, 255, 255, 0}, {12, 3, 0, 255, 0}, {12, 4, 0, 255, 255},
        {12, 5, 0, 0, 255}, {12, 6, 255, 0, 255}, {12, 7, 255, 255, 255}, {12, 8, 128, 128, 128},
        {12, 9, 192, 192, 192}, {12, 10, 255, 0, 0}, {12, 11, 255, 127, 127}, {12, 21, 255, 159, 127},
        {12, 44, 153, 114, 0}, {12, 50, 255, 255, 0}, {12, 54, 152, 152, 0}, {12, 62, 153, 204, 0},
        {12, 133, 102, 204, 204}, {12, 249, 76, 38, 47}, {12, 250, 51, 51, 51}, {12, 251, 91, 91, 91},
        {12, 252, 132, 132, 132}, {12, 253, 173, 173, 173}, {12, 254, 214, 214, 214}, {12, 255, 255, 255, 255},
        // High contrast
        {13, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "table " << c.table << " entry " << c.index);
        const SColor& e = SColorTable::ppCT[c.table][c.index];
        EXPECT_EQ(e, SColor(static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                            static_cast<unsigned char>(c.b)))
            << int(e.r) << "," << int(e.g) << "," << int(e.b);
    }
}

TEST_F(ColorTable, WholeTableRules)
{
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const auto u = static_cast<unsigned char>(i);
        EXPECT_EQ(SColorTable::ppCT[0][i], SColor(u, u, u));
        EXPECT_EQ(SColorTable::ppCT[5][i], SColor(0, u, u));
        // Tables 7 and 8 differ at the start: entry 0 is black in one and red in the other. From
        // entry 64, yellow in both, they must agree.
        if (i >= 64) {
            EXPECT_EQ(SColorTable::ppCT[8][i], SColorTable::ppCT[7][i]);
        }
        EXPECT_NE(SColorTable::ppCT[7][i], SColor(255, 255, 255));
        const SColor& rgb = SColorTable::ppCT[11][i];
        EXPECT_LE(std::max({rgb.r, rgb.g, rgb.b}), 252);
    }

    // Hot metal 2 as tabulated: channel sums and an index-weighted sum catch a misplaced entry.
    int64_t sum[3] = {0, 0, 0};
    int64_t weighted = 0;
    for (int i = 0; i < 256; ++i) {
        const SColor& e = SColorTable::ppCT[10][i];
        sum[0] += e.r;
        sum[1] += e.g;
        sum[2] += e.b;
        // Plain channel sums miss two exchanged entries; the factor i + 1 makes position count.
        // The total exceeds 32 bits, hence the 64-bit arithmetic.
        weighted += (i + 1) * (int64_t(e.r) * 65536 + e.g * 256 + e.b);
    }
    EXPECT_EQ(sum[0], 21159);
    EXPECT_EQ(sum[1], 25303);
    EXPECT_EQ(sum[2], 48319);
    EXPECT_EQ(weighted, 146986889606);
}

TEST_F(ColorTable, HighContrastEntriesAreMediumAndFarFromTheirPredecessor)
{
    const SColor* t = SColorTable::ppCT[13];
    EXPECT_EQ(t[0], SColor(0, 0, 0));
    // Entry 0 is black and so outside the luminance range, but entry 1 must still keep its
    // distance from it.
    for (int i = 1; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(ColorTableLuminance(t[i]), 96);
        EXPECT_LE(ColorTableLuminance(t[i]), 223);
        EXPECT_GE(std::abs(t[i].r - t[i - 1].r) + std::abs(t[i].g - t[i - 1].g) + std::abs(t[i].b - t[i - 1].b), 128);
    }
    // Seeded with 1 whatever the generator's state before, and left where the draws stopped.
    const std::vector<SColor> first = Copy(13);
    // This must be the first draw since SetUp built the tables, because it records where
    // Initialize left the generator.
    const int nextAfterFirst = std::rand();
    // Moves the generator to an unrelated state. An Initialize that did not reseed would then be
    // expected to change both table 13 and the following draw.
    std::srand(77);
    std::rand();
    SColorTable::Initialize();
    EXPECT_EQ(Copy(13), first);
    EXPECT_EQ(std::rand(), nextAfterFirst);
}

TEST_F(ColorTable, ClosestColor)
{
    struct Case { int table, r, g, b, expected; };
    // The distances noted here fit the largest channel difference: (1, 1, 1) is 1 away from (0, 0,
    // 1), tying with black, whereas summed differences would give 2 and no tie. The smallest int
    // is written as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {12, 0, 0, 0, 0},
        {12, 255, 0, 0, 1},       // the first exact match ends the search (not 10)
        {12, 255, 255, 255, 7},   // not 255
        {12, 153, 153, 0, 54},    // (152, 152, 0) at distance 1
        {0, 0, 0, 1, 0},          // entries 0 and 1 both at distance 1: the lower index
        {0, 10, 20, 30, 20},
        {7, 255, 255, 255, 255},  // (252, 252, 255), the nearest to white
        {14, 0, 0, 0, -1},
        {-1, 0, 0, 0, -1},
        {1000, 1, 2, 3, -1},
        {-2147483647 - 1, 1, 2, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << ": " << c.r << "," << c.g << "," << c.b);
        const SColor colour(static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                            static_cast<unsigned char>(c.b));
        EXPECT_EQ(SColorTable::ClosestColor(c.table, colour), c.expected);
    }

    // Every entry finds itself, or an earlier entry of the same colour.
    for (int t = 0; t < SColorTable::kTableCount; ++t) {
        for (int i = 0; i < 256; ++i) {
            const int found = SColorTable::ClosestColor(t, SColorTable::ppCT[t][i]);
            // Checked first, since found indexes the table below. Duplicates make found < i
            // legitimate: entry 10 of table 12 is red like entry 1, so the search returns 1.
            ASSERT_GE(found, 0);
            ASSERT_LE(found, i) << "table " << t << " entry " << i;
            ASSERT_EQ(SColorTable::ppCT[t][found], SColorTable::ppCT[t][i]) << "table " << t << " entry " << i;
        }
    }
}

TEST_F(ColorTable, InitializeAgainKeepsTheArraysAndClearTwiceIsHarmless)
{
    SColor* before[SColorTable::kTableCount];
    std::vector<std::vector<SColor>> content;
    for (int t = 0; t < SColorTable::kTableCount; ++t) {
        before[t] = SColorTable::ppCT[t];
        content.push_back(Copy(t));
    }
    // Spoils one entry, so that Initialize passes only if it rewrites the contents and not just
    // keeps the existing arrays.
    SColorTable::ppCT[3][5] = SColor(1, 2, 3);
    SColorTable::Initialize();
    for (int t = 0; t < SColorTable::kTableCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(SColorTable::ppCT[t], before[t]);
        EXPECT_EQ(Copy(t), content[static_cast<size_t>(t)]);
    }
    SColorTable::Clear();
    // Runs with the tables already cleared; TearDown then clears them once more.
    SColorTable::Clear();
    for (SColor* table : SColorTable::ppCT)
        EXPECT_EQ(table, nullptr);
}

// Has a suite name of its own because GoogleTest does not allow TEST and TEST_F to share one.
TEST(ColorTableUnbuilt, ClosestColorBeforeInitializeFailsCleanly)
{
    // Makes the unbuilt state certain, whichever tests ran earlier in the process.
    SColorTable::Clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SColorTable::ClosestColor(12, SColor(255, 0, 0)), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SColorTable::ClosestColor] The colour tables are not built.\n");
    // An invalid index gives -1 without tables too; only the result is checked, as the capture has
    // already ended.
    EXPECT_EQ(SColorTable::ClosestColor(14, SColor(255, 0, 0)), -1);
}
