/*
 * Checks free helper functions for colour conversion, Gaussians, polynomial roots, label tables,
 * sparse-matrix indices, text replacement and wide-path streams against results worked out by
 * hand. Many tests walk a table of cases, with a SCOPED_TRACE that names the failing one. Refusals
 * are checked twice: by the text captured from stderr and by the false result or unchanged data.
 * The stream round trip writes real files into a temporary folder.
 */
#include "Foundation/SmallFunctions.h"
#include "Foundation/Report.h"

#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace QOR;
using namespace QOR::Test;

TEST(SmallFunctions, YuvToRgb)
{
    struct Case { unsigned char y, u, v, r, g, b; };
    // Luma 16 with neutral chroma 128 has to give black and 235 white, so the input is
    // limited-range YUV. Inputs beyond that range need clamping: for 0, 0, 0 red and blue would be
    // negative and are expected as 0.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},       {235, 128, 128, 255, 255, 255}, {0, 0, 0, 0, 135, 0},
        {255, 255, 255, 255, 125, 255}, {128, 128, 128, 130, 130, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.y) << " " << int(c.u) << " " << int(c.v));
        // No case expects 1, so a channel that the call leaves unwritten fails.
        unsigned char r = 1, g = 1, b = 1;
        YUV_RGB(c.y, c.u, c.v, &r, &g, &b);
        EXPECT_EQ(int(r), int(c.r));
        EXPECT_EQ(int(g), int(c.g));
        EXPECT_EQ(int(b), int(c.b));
    }
}

TEST(SmallFunctions, GaussianTakesTheVariance)
{
    for (double v : {0.1, 1.0, 25.0}) {
        EXPECT_EQ(Gauss(0, v), 1.0);
        EXPECT_EQ(GaussDx(0, v), 0.0);
    }
    // With x = 2 and variance 4 the exponent is -4 / (2 * 4) = -0.5; were 4 read as the standard
    // deviation, it would be -4 / 32. The derivative adds the factor -x / v = -2 / 4.
    EXPECT_DOUBLE_EQ(Gauss(2, 4), std::exp(-0.5));
    EXPECT_DOUBLE_EQ(GaussDx(2, 4), -0.5 * std::exp(-0.5));
    EXPECT_DOUBLE_EQ(Gauss(-3, 4), Gauss(3, 4));
}

TEST(SmallFunctions, QuadraticRoots)
{
    struct Case { double b, c; std::vector<double> roots; };
    // The polynomial is x^2 + bx + c, so -3 and 2 mean (x - 2)(x - 1). A double root is listed
    // twice, and the order of the roots is checked too.
    const Case cases[] = {
        {-3, 2, {2, 1}}, {0, -4, {2, -2}}, {2, 1, {-1, -1}}, {0, 1, {}}, {0, 0, {0, 0}}, {5, 0, {-5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "b " << c.b << " c " << c.c);
        // Old entries must not survive the call: x^2 + 1 has to leave the vector empty.
        std::vector<double> roots = {7, 8, 9};
        EXPECT_EQ(RootsQuadraticEqu(c.b, c.c, &roots), int(c.roots.size()));
        ASSERT_EQ(roots.size(), c.roots.size());
        for (size_t i = 0; i < roots.size(); ++i)
            EXPECT_DOUBLE_EQ(roots[i], c.roots[i]) << i;
    }
}

TEST(SmallFunctions, CubicRootsEachDistinctRootOnce)
{
    struct Case { double a, b, c; std::vector<double> roots; };
    // The polynomial is x^3 + ax^2 + bx + c. Unlike in the quadratic, a double root appears once,
    // after the simple one.
    const Case cases[] = {
        {-6, 11, -6, {1, 3, 2}},           // three distinct roots, in the trigonometric order
        {0, -3, 2, {-2, 1}},               // 1 is a double root
        {-5, 7, -3, {3, 1}},               // (x - 1)^2 (x - 3)
        {-3, 3, -1, {1}},                  // triple root
        {0, 0, 0, {0}},
        {0, 1, 1, {-0.6823278038280193}},  // one real root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        std::vector<double> roots = {42};
        EXPECT_EQ(RootsCubicEqu(c.a, c.b, c.c, &roots), int(c.roots.size()));
        ASSERT_EQ(roots.size(), c.roots.size());
        for (size_t i = 0; i < roots.size(); ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 1e-9) << i;
    }
}

TEST(SmallFunctions, UpdateTableMergesToSmallerRoot)
{
    std::vector<int> table = {0, 1, 2, 3, 4};
    UpdateTable(table, 3, 1);
    EXPECT_EQ(table, (std::vector<int>{0, 1, 2, 1, 4}));

    // 4 -> 3 -> 2 -> 1 -> 0: every second entry is rewritten, entry 3 is stepped over.
    table = {0, 0, 1, 2, 3};
    UpdateTable(table, 4, 0);
    EXPECT_EQ(table, (std::vector<int>{0, 0, 0, 2, 0}));

    table = {0, 1, 1, 2, 4, 4};
    // Label 5 has root 4 and label 3 has root 1, by way of 2, so the two sets join at 1. The loop
    // follows the links instead of fixing which entries were shortened.
    UpdateTable(table, 5, 3);
    for (int k : {3, 5}) {   // both chains now end at root 1
        int r = k;
        while (table[r] != r)
            r = table[r];
        EXPECT_EQ(r, 1) << k;
    }
}

TEST(SmallFunctions, UpdateTableRefusesBadLabels)
{
    struct Case { std::vector<int> table; int i, j; };
    const Case cases[] = {
        {{0, 1, 2}, 3, 0}, {{0, 1, 2}, 0, -1}, {{}, 0, 0},
        {{0, 7, 2}, 1, 2},     // chain leaves the table
        {{1, 0, 2}, 0, 2},     // chain loops without a root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << " " << c.j);
        std::vector<int> table = c.table;
        testing::internal::CaptureStderr();
        UpdateTable(table, c.i, c.j);
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[UpdateTable] ", 0), 0u);
        // A refused call must not leave a half-rewritten chain, even when the fault lies beyond
        // its first link.
        EXPECT_EQ(table, c.table);
    }
}

TEST(SmallFunctions, CheckIndexAndDimReportsFirstFault)
{
    struct Case { int matA; std::vector<int> idx; int nIdx, nRow, nCol, nB, nX; const char* message; };
    // The index array holds one element count per row, then the column of each element: 1, 2 and
    // 0, 1, 2 give 3 elements and an index size of 2 + 3 = 5. In the last case the counts -1 and 2
    // still sum to 1 and 2 + 1 matches the size 3, so only the sign test can catch it.
    const Case cases[] = {
        {3, {1, 2, 0, 1, 2}, 5, 2, 3, 2, 3, ""},
        {3, {1, 2, 0, 1, 3}, 5, 2, 3, 2, 3, "[CheckIndexAndDim] pnIdx[4] >= nCol.\n"},
        {3, {1, 2, 0, 1, 2}, 5, 0, 3, 0, 3, "[CheckIndexAndDim] nRow and/or nCol <= 0.\n"},
        {3, {1, 2, 0, 1, 2}, 5, 2, 3, 1, 1, "[CheckIndexAndDim] nVecBSize != nRow.\n"},
        {3, {1, 2, 0, 1, 2}, 5, 2, 3, 2, 2, "[CheckIndexAndDim] nVecXSize != nCol.\n"},
        {3, {1, 2, 0, 1, 2}, 1, 2, 3, 2, 3, "[CheckIndexAndDim] nIdxSize < nRow.\n"},
        {4, {1, 2, 0, 1, 2}, 5, 2, 3, 2, 3, "[CheckIndexAndDim] nMatASize != total elements.\n"},
        {3, {1, 2, 0, 1, 2, 0}, 6, 2, 3, 2, 3, "[CheckIndexAndDim] nIdxSize != nRow + total elements.\n"},
        {3, {1, 2, 0, -1, 2}, 5, 2, 3, 2, 3, "[CheckIndexAndDim] pnIdx[3] < 0.\n"},
        {1, {-1, 2, 0, 1, 2}, 3, 2, 3, 2, 3, "[CheckIndexAndDim] pnIdx[0] < 0.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        const bool ok = CheckIndexAndDim(c.matA, c.idx.data(), c.nIdx, c.nRow, c.nCol, c.nB, c.nX);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(ok, *c.message == '\0');
    }
}

TEST(SmallFunctions, FindReplace)
{
    struct Case { std::string text, find, replace, result; int count; };
    // Matches are taken from the left without overlap, so aaa gives ba, and inserted text is not
    // searched again, or replacing % by %%% would not end.
    const Case cases[] = {
        {"a%b%", "%", "%%%", "a%%%b%%%", 2}, {"aaa", "aa", "b", "ba", 1}, {"abc", "x", "y", "abc", 0},
        {"abc", "", "y", "abc", 0},          {"", "a", "b", "", 0},       {"%%%", "%%%", "%", "%", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.find);
        std::string text = c.text;
        EXPECT_EQ(FindReplace(&text, c.find, c.replace), c.count);
        EXPECT_EQ(text, c.result);
    }
}

TEST(SmallFunctions, StreamsOnNonAsciiPathsUnderTheCLocale)
{
    // The suite runs with LC_ALL "C", where a locale-dependent conversion fails for these names.
    std::setlocale(LC_ALL, "C");
    TempFolder folder("wexlo_streams");
        for (const wchar_t* name : {L"Donn\u00e9es.txt", L"\u56fe\u50cf\u6587\u4ef6.txt", L"plain.txt"}) {
        const std::wstring path = folder.Wide(name);
        SCOPED_TRACE(WideToUtf8(path));
        std::ofstream out;
        ASSERT_TRUE(OpenFileStream(out, path.c_str()));
        out << "line\n";
        out.close();
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WideToUtf8(path))));

        std::ofstream append;
        ASSERT_TRUE(OpenFileStream(append, path.c_str(), std::ios::app));
        append << "more\n";
        append.close();

        std::ifstream in;
        ASSERT_TRUE(OpenFileStream(in, path.c_str(), std::ios::binary));
        std::stringstream content;
        content << in.rdbuf();
        EXPECT_EQ(content.str(), "line\nmore\n");

        std::ostringstream message;
        OutWchar(message, path.c_str()) << "|";
        EXPECT_EQ(message.str(), WideToUtf8(path) + "|");
    }
}

TEST(SmallFunctions, StreamFailures)
{
    std::ifstream in;
    EXPECT_FALSE(OpenFileStream(in, L"/nonexistent_wexlo_dir/x.txt"));
    EXPECT_TRUE(in.fail());

    // A lone surrogate names no file: the stream is not touched.
    const wchar_t bad[] = {L'/', L't', L'm', L'p', L'/', 0xD800, 0};
    std::ifstream untouched;
    EXPECT_FALSE(OpenFileStream(untouched, bad));
    EXPECT_TRUE(untouched.good());
    EXPECT_FALSE(OpenFileStream(untouched, nullptr));

    std::ostringstream message;
    // Nothing is written for these names, yet the stream has to stay usable: a failed one would
    // drop the bars.
    OutWchar(message, bad) << "|";
    OutWchar(message, nullptr) << "|";
    EXPECT_EQ(message.str(), "||");
}
