/*
 * Exercises CToken, a table of text lines split into tokens, from splitting and typed conversion
 * to editing, searching, stream reading and saving. The helpers Lines and Tokens turn a table into
 * plain vectors, so that a test can compare whole contents at once. Conversions are checked
 * against a fixed table and against the C library. The file tests work in temporary folders and
 * count the directory entries where a leftover temporary file would matter; one of them changes
 * the process's file-size limit and signal handling for a moment and has to put both back.
 */
#include "Foundation/Token.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace QOR;
using namespace QOR::Test;
namespace fs = std::filesystem;

namespace {

// Gives each line from its first to its last token with the original delimiters between them; the
// end column relies on being clamped to the last token. Delimiters around the tokens are lost, so
// a test that cares about them has to compare the file's bytes.
std::vector<std::string> Lines(const CToken& t)
{
    std::vector<std::string> lines;
    for (int i = 0; i < t.LineCount(); ++i)
        lines.push_back(t.GetTokensFromTo(i, 0, std::numeric_limits<int>::max()));
    return lines;
}

std::vector<std::string> Tokens(const CToken& t, int row)
{
    std::vector<std::string> tokens;
    for (int c = 0; c < t.TokenCount(row); ++c)
        tokens.push_back(t.GetToken(row, c));
    return tokens;
}

}  // namespace

TEST(Token, SplitsTextWithAnyLineEnd)
{
    struct Case { std::string text; std::vector<std::string> lines; };
    // A line end closes a line and does not open another: a single LF gives one empty line, last
    // plus LF gives one line, and empty text gives none.
    const Case cases[] = {
        {"a\nb\rc\r\nd\n\re", {"a", "b", "c", "d", "e"}},
        {"x\n\ny", {"x", "", "y"}},
        {"x\r\ry", {"x", "", "y"}},
        {"x\n\r\ny", {"x", "", "y"}},   // LF CR ends one line, the LF after it another
        {"last\n", {"last"}},
        {"\n", {""}},
        {"", {}},
        {"no end", {"no end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::vector<std::string> raw;
        std::istringstream in(c.text);
        std::string line;
        while (CToken::GetLine(in, &line))
            raw.push_back(line);
        EXPECT_EQ(raw, c.lines);
        // CR and LF are no delimiters here, so a kept line-end character would show.
        CToken t("|", true);
        // SetString has to replace this line, not append to it.
        t.AddLine("old");
        t.SetString(c.text);
        EXPECT_EQ(Lines(t), c.lines);
    }
    CToken t;
    t.SetString("x\n\ny");
    EXPECT_EQ(t.TokenCount(1), 0);
}

TEST(Token, MergedAndUnmergedSplitting)
{
    CToken t;
    t.AddLine("a, b;;c");
    EXPECT_EQ(Tokens(t, 0), (std::vector<std::string>{"a", "b", "c"}));
    // FromTo includes both end columns and returns the original text, so the double semicolon
    // survives although it separates as one delimiter. After and Before leave out the column they
    // are given.
    EXPECT_EQ(t.GetTokensFromTo(0, 0, 2), "a, b;;c");
    EXPECT_EQ(t.GetTokensAfter(0, 0), "b;;c");
    EXPECT_EQ(t.GetTokensBefore(0, 2), "a, b");
    EXPECT_EQ(t.GetTokensFromTo(0, -5, 99), "a, b;;c");
    EXPECT_EQ(t.GetTokensFromTo(0, 2, 1), "");
    t.AddLine("  \t lead and trail ,; ");
    EXPECT_EQ(t.GetTokens(1), "lead and trail");
    EXPECT_EQ(t.GetTokensAfter(1, 1), "trail");
    EXPECT_EQ(t.GetTokensAfter(1, 2), "");

    CToken u(",", false);
    u.AddLine(",a,,b,");
    // Without merging, each delimiter ends a token, so a leading comma and a doubled one yield
    // empty tokens. The trailing comma only ends b and adds no fifth token.
    EXPECT_EQ(Tokens(u, 0), (std::vector<std::string>{"", "a", "", "b"}));
    EXPECT_EQ(u.GetTokensFromTo(0, 1, 3), "a,,b");
    u.AddLine("");
    EXPECT_EQ(u.TokenCount(1), 0);

    CToken whole("", true);   // no delimiters: a non-empty line is one token
    whole.AddLine("a b,c");
    EXPECT_EQ(Tokens(whole, 0), (std::vector<std::string>{"a b,c"}));
    // With no delimiter there is nothing to put between the old text and the new, so d joins the
    // existing token.
    whole.AddToken(0, "d");
    EXPECT_EQ(Tokens(whole, 0), (std::vector<std::string>{"a b,cd"}));
}

TEST(Token, SetDelimitAppliesToLinesAddedLater)
{
    CToken t;
    t.AddLine("a b|c");
    t.SetDelimit("");   // ignored
    t.SetDelimit("|");
    t.AddLine("a b|c");
    EXPECT_EQ(t.TokenCount(0), 2);   // not split again
    EXPECT_EQ(Tokens(t, 1), (std::vector<std::string>{"a b", "c"}));
    // Clear drops the lines but keeps the delimiters: x|y still splits at the bar below.
    t.Clear();
    EXPECT_EQ(t.LineCount(), 0);
    t.AddLine("x|y");
    EXPECT_EQ(t.TokenCount(0), 2);
}

TEST(Token, OutOfRangeAccessIsEmpty)
{
    CToken t;
    t.AddLine("1 2");
    for (int row : {-1, 1, 99}) {
        SCOPED_TRACE(row);
        // The flag starts true so that the failed conversion has to write false to it.
        bool ok = true;
        EXPECT_EQ(t.TokenCount(row), 0);
        EXPECT_EQ(t.GetToken(row, 0), "");
        EXPECT_EQ(t.ToInt(row, 0, &ok), 0);
        EXPECT_FALSE(ok);
        EXPECT_EQ(t.GetTokens(row), "");
        EXPECT_FALSE(t.ReplaceLine(row, "x"));
        EXPECT_FALSE(t.RemoveLine(row));
        EXPECT_FALSE(t.AddToken(row, "x"));
    }
    EXPECT_EQ(t.GetToken(0, 2), "");
    EXPECT_EQ(t.GetToken(0, -1), "");
    // At these extremes a plain column + 1 or column - 1 would overflow int, and the result still
    // has to be empty.
    EXPECT_EQ(t.GetTokensAfter(0, std::numeric_limits<int>::max()), "");
    EXPECT_EQ(t.GetTokensBefore(0, std::numeric_limits<int>::min()), "");
    EXPECT_EQ(t.ToInt(0, 1), 2);   // the flag pointer may be null
}

TEST(Token, TypedConversion)
{
    struct Case { const char* token; int i; bool iOk; double d; bool dOk; bool fOk; };
    const double inf = std::numeric_limits<double>::infinity();
    // The longest numeric prefix counts, so 12abc is 12 and, as an int, 2.5e3 is 2. A value
    // outside the target type's range fails and returns 0 instead of being clamped. Each type has
    // its own range: 1e39 is a valid double but too large for a float.
    const Case cases[] = {
        {"12abc", 12, true, 12, true, true},
        {"3.5", 3, true, 3.5, true, true},
        {"-7", -7, true, -7, true, true},
        {"+8", 8, true, 8, true, true},
        {"0x1A", 0, true, 26, true, true},   // base 10 stops at the x; strtod reads hexadecimal
        {"abc", 0, false, 0, false, false},
        {"-", 0, false, 0, false, false},
        {"2147483647", 2147483647, true, 2147483647, true, true},
        {"-2147483648", -2147483647 - 1, true, -2147483648.0, true, true},
        {"2147483648", 0, false, 2147483648.0, true, true},
        {"99999999999", 0, false, 99999999999.0, true, true},
        {"1e400", 1, true, 0, false, false},
        {"1e-400", 1, true, 0, false, false},
        {"1e-50", 1, true, 1e-50, true, false},   // below the float range only
        {"1e39", 1, true, 1e39, true, false},
        {"inf", 0, false, inf, true, true},
        {"2.5e3", 2, true, 2500, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        CToken t;
        t.AddLine(std::string("key ") + c.token);
        // Each flag starts as the opposite of what is expected, so a call that leaves it alone
        // fails.
        bool iOk = !c.iOk, dOk = !c.dOk, fOk = !c.fOk;
        EXPECT_EQ(t.ToInt(0, 1, &iOk), c.iOk ? c.i : 0);
        EXPECT_EQ(iOk, c.iOk);
        EXPECT_EQ(t.ToDouble(0, 1, &dOk), c.dOk ? c.d : 0.0);
        EXPECT_EQ(dOk, c.dOk);
        const float f = t.ToFloat(0, 1, &fOk);
        EXPECT_EQ(fOk, c.fOk);
        if (c.fOk)
            EXPECT_EQ(f, static_cast<float>(c.d));
        else
            EXPECT_EQ(f, 0.0f);
    }
    // NaN is unequal even to itself, so it cannot go through the table's EXPECT_EQ.
    CToken t;
    t.AddLine("nan");
    bool ok = false;
    EXPECT_TRUE(std::isnan(t.ToDouble(0, 0, &ok)));
    EXPECT_TRUE(ok);
}

TEST(Token, ConversionAgreesWithTheCLibrary)
{
    // Numbers of every magnitude and form, as files and prompts hold them.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-320, 310);
    const char* formats[] = {"%.17g", "%.6f", "%g", "%.3e", "%+.9g"};
    CToken t;
    for (int i = 0; i < 3000; ++i) {
        char text[64];
        // Two numbers in three take a remainder by 40, which holds their exponent within -39..39,
        // around the limits of float; the third uses the full range to reach the limits of double.
        // The fixed seed repeats the same numbers in every run.
        const double x = mantissa(rng) * std::pow(10.0, i % 3 ? exponent(rng) % 40 : exponent(rng));
        // A huge number in %.6f form is longer than the buffer. snprintf then cuts it to 63
        // characters, which are still digits and read as a number.
        std::snprintf(text, sizeof(text), formats[i % 5], x);
        t.AddLine(text);
    }
    // These sit at the edges: 1e-310 is subnormal as a double, 1.17549e-38 lies just below the
    // smallest normal float, and -2147483649 is one less than INT_MIN.
    for (const char* text : {"0", "-0.0", "1e-310", "3.4028235e38", "1.17549e-38", "007", "-2147483649"})
        t.AddLine(text);
    for (int row = 0; row < t.LineCount(); ++row) {
        const std::string token = t.GetToken(row, 0);
        SCOPED_TRACE(token);
        char* end = nullptr;
        // The C functions set errno on a range error but do not clear it on success, so it is
        // reset before each call.
        errno = 0;
        const double d = std::strtod(token.c_str(), &end);
        const bool dOk = errno != ERANGE;
        errno = 0;
        const float f = std::strtof(token.c_str(), &end);
        const bool fOk = errno != ERANGE;
        errno = 0;
        const long l = std::strtol(token.c_str(), &end, 10);
        // Where long is wider than int, strtol accepts 2147483648 without an error, so the int
        // limits need their own test.
        const bool iOk = errno != ERANGE && l >= INT_MIN && l <= INT_MAX;
        bool ok = false;
        EXPECT_EQ(t.ToDouble(row, 0, &ok), dOk ? d : 0.0);
        EXPECT_EQ(ok, dOk);
        EXPECT_EQ(t.ToFloat(row, 0, &ok), fOk ? f : 0.0f);
        EXPECT_EQ(ok, fOk);
        EXPECT_EQ(t.ToInt(row, 0, &ok), iOk ? int(l) : 0);
        EXPECT_EQ(ok, iOk);
    }
}

TEST(Token, AddTokenBuildsLines)
{
    CToken t;
    t.AddToken(3.0);   // an empty table gets line 0
    t.AddToken(0.1);
    t.AddToken(1.0 / 3);
    t.AddToken(-42);
    t.AddToken("x y");
    EXPECT_EQ(t.LineCount(), 1);
    // Doubles are written with up to ten significant digits and no trailing zeros, hence ten
    // threes for 1.0 / 3. The text x y is split like a line, which makes six tokens from five
    // calls.
    EXPECT_EQ(t.GetTokens(0), "3 0.1 0.3333333333 -42 x y");
    EXPECT_EQ(t.TokenCount(0), 6);
    EXPECT_EQ(t.GetToken(0, 5), "y");

    t.AddToken(1e-5);
    t.AddToken(123456789012.0);
    EXPECT_EQ(t.GetTokensAfter(0, 5), "1e-05 1.23456789e+11");

    CToken only;
    only.AddToken(" ;, ");   // nothing to add, but the line is there
    EXPECT_EQ(only.LineCount(), 1);
    EXPECT_EQ(only.TokenCount(0), 0);

    CToken semis;
    semis.AddLine(";;");
    // The line holds delimiters but no token; the added token has to become its first.
    EXPECT_TRUE(semis.AddToken(0, "x"));
    EXPECT_EQ(Lines(semis), (std::vector<std::string>{"x"}));
    EXPECT_EQ(semis.GetTokens(0), "x");

    CToken sep(";", true);   // the first delimiter character separates appended tokens
    sep.AddLine("a");
    sep.AddToken(0, "b;c");
    sep.AddToken(0, 7);
    EXPECT_EQ(sep.GetTokens(0), "a;b;c;7");
    EXPECT_EQ(sep.TokenCount(0), 4);
    EXPECT_EQ(sep.GetToken(0, 2), "c");
}

TEST(Token, InsertReplaceRemove)
{
    CToken t;
    EXPECT_TRUE(t.InsertLine(0, "b"));
    EXPECT_TRUE(t.InsertLine(1, "d"));   // the line count appends
    EXPECT_TRUE(t.InsertLine(0, "a"));
    EXPECT_TRUE(t.InsertLine(2, "c"));
    // Valid positions run from 0 to the line count, here 4, so 5 is refused and nothing is
    // inserted.
    EXPECT_FALSE(t.InsertLine(5, "x"));
    EXPECT_FALSE(t.InsertLine(-1, "x"));
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(t.ReplaceLine(1, "b1 b2"));
    EXPECT_EQ(t.TokenCount(1), 2);
    EXPECT_TRUE(t.RemoveLine(0));
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"b1 b2", "c", "d"}));
    EXPECT_EQ(t.GetToken(0, 1), "b2");
}

TEST(Token, FindWholeTokens)
{
    CToken t;
    t.SetString("ab a c\nx a\ny\nz q a");
    EXPECT_EQ(t.FindInLine(0, "a"), 1);   // ab does not match a
    EXPECT_EQ(t.FindInLine(0, "a", 2), -1);
    // A negative start counts as 0, for columns here and for rows in FindInColumn.
    EXPECT_EQ(t.FindInLine(0, "c", -3), 2);
    EXPECT_EQ(t.FindInLine(0, ""), -1);
    EXPECT_EQ(t.FindInLine(7, "a"), -1);
    EXPECT_EQ(t.FindInLine(0, "A"), -1);

    EXPECT_EQ(t.FindInColumn(1, "a"), 0);
    EXPECT_EQ(t.FindInColumn(1, "a", 1), 1);
    EXPECT_EQ(t.FindInColumn(1, "a", 2), -1);   // row 2 has no column 1 and is skipped
    // The result is a row: c stands in column 2 of row 0, rows 1 and 2 are too short, and row 3
    // matches.
    EXPECT_EQ(t.FindInColumn(2, "a", -1), 3);
    EXPECT_EQ(t.FindInColumn(0, "y", 2), 2);
    EXPECT_EQ(t.FindInColumn(-1, "a"), -1);
    EXPECT_EQ(t.FindInColumn(0, "", 0), -1);
    EXPECT_EQ(t.FindInColumn(0, "x", 4), -1);
}

TEST(Token, StreamReading)
{
    std::istringstream in("one\r\ntwo stop here\nthree\n\nfour");
    CToken t;
    // Reading ends after the first line that holds the stop token. That line is kept, and the
    // stream stands at the next one, where NextLine goes on.
    t.ParseFile(in, "stop");
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"one", "two stop here"}));
    ASSERT_TRUE(t.NextLine(in));
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"three"}));
    // An empty line still counts as read: the call returns true with one line of no tokens. At the
    // end of the stream, false comes with an emptied table.
    ASSERT_TRUE(t.NextLine(in));
    EXPECT_EQ(t.LineCount(), 1);
    EXPECT_EQ(t.TokenCount(0), 0);
    t.ParseFile(in, "");
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"four"}));
    EXPECT_FALSE(t.NextLine(in));
    EXPECT_EQ(t.LineCount(), 0);
}

TEST(Token, SaveOpenRoundTripOnNonAsciiPaths)
{
    TempFolder folder("wexlo_token");
    for (const wchar_t* name : {L"Donn\u00e9es.txt", L"\u8bbe\u7f6e.txt"}) {
        const std::wstring path = folder.Wide(name);
        SCOPED_TRACE(WideToUtf8(path));
        CToken t;
        t.SetString("XA_LANGUAGE German\n\n  1.5, 2 ;3\nlast");
        ASSERT_TRUE(t.Save(path.c_str()));
        // Save writes the lines as they were given, leading blanks included, and ends each with
        // LF, the last one too. Reading that back must not yield a fifth line.
        EXPECT_EQ(ReadBytes(path), "XA_LANGUAGE German\n\n  1.5, 2 ;3\nlast\n");
        CToken back;
        ASSERT_TRUE(back.Open(path.c_str()));
        EXPECT_EQ(back.LineCount(), 4);
        EXPECT_EQ(Lines(back), Lines(t));
        EXPECT_EQ(back.GetToken(2, 2), "3");
    }
    CToken empty;
    const std::wstring emptyPath = folder.Wide(L"empty.txt");
    ASSERT_TRUE(empty.Save(emptyPath.c_str()));
    EXPECT_EQ(ReadBytes(emptyPath), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 3);   // no stray temp files
}

TEST(Token, OpenReadsEveryLineEndAcrossBlocks)
{
    TempFolder folder("wexlo_token_blocks");
    const std::wstring path = folder.Wide(L"big.txt");
    // The CR LF pair straddles the reader's 1 MiB block boundary.
    const std::string first((1 << 20) - 1, 'a');
    WriteBytes(path, first + "\r\nb\n\rc\rd\r\n");
    CToken t;
    // The CR is byte 1048575, the last of the first block, and its LF opens the second. A reader
    // that forgot the CR in between would report an extra empty line.
    ASSERT_TRUE(t.Open(path.c_str()));
    ASSERT_EQ(t.LineCount(), 4);
    EXPECT_EQ(t.GetToken(0, 0).size(), first.size());
    EXPECT_EQ(Lines(t)[1], "b");
    EXPECT_EQ(Lines(t)[2], "c");
    EXPECT_EQ(Lines(t)[3], "d");
}

TEST(Token, OpenFailureKeepsLines)
{
    TempFolder folder("wexlo_token_fail");
    const std::wstring missing = folder.Wide(L"missing.txt");
    const std::wstring dir = Utf8ToWide(folder.path.string());
    // A missing file fails on opening, whereas on Linux a directory can be opened for reading and
    // fails only when it is read. Both must be noticed before the old lines are dropped.
    for (const std::wstring& path : {missing, dir}) {
        SCOPED_TRACE(WideToUtf8(path));
        CToken t;
        t.AddLine("kept");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(t.Open(path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CToken::Open] Failed to open: " + WideToUtf8(path) + "\n");
        EXPECT_EQ(Lines(t), (std::vector<std::string>{"kept"}));
    }
}

TEST(Token, SaveFailuresLeaveTheOldFile)
{
    TempFolder folder("wexlo_token_save");
    const std::wstring target = folder.Wide(L"settings.txt");
    WriteBytes(target, "old content\n");
    WriteBytes(folder.Wide(L"plain"), "x");

    CToken t;
    t.SetString(std::string(200000, 'x') + "\nsecond");
    // A folder that does not exist, and a file used as a folder.
    for (const std::wstring& path : {folder.Wide(L"no/such/dir/a.txt"), folder.Wide(L"plain/a.txt")}) {
        SCOPED_TRACE(WideToUtf8(path));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(t.Save(path.c_str()));
        // Only the start is compared, because the reason in brackets differs between the two
        // paths.
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[CToken::Save] Failed to save: " + WideToUtf8(path) + " (", 0), 0u);
    }

    // A write error after the file was created: the file-size limit stops the write half way.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the 4096 bytes
    // returns an error that Save can report; the 200000-character line makes sure the limit is
    // reached.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool saved = t.Save(target.c_str());
    // The limit and the handler apply to the whole process, so they are restored before the
    // results are checked. Raising the limit again is allowed because only the soft one was
    // lowered.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[CToken::Save] Failed to save: " + WideToUtf8(target) + " (File too large)\n");
    EXPECT_EQ(ReadBytes(target), "old content\n");
    // The two entries are settings.txt and plain; a partly written temporary file would be a
    // third.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 2);
}

TEST(Token, SaveKeepsPermissionsOfReplacedFile)
{
    TempFolder folder("wexlo_token_perm");
    const std::wstring target = folder.Wide(L"a.txt");
    WriteBytes(target, "old\n");
    const fs::path narrow = WideToUtf8(target);
    // Mode 640 differs from the 644 a new file gets under the common umask 022, so a replacement
    // that did not take over the old mode would show.
    fs::permissions(narrow, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    CToken t;
    t.AddLine("new");
    ASSERT_TRUE(t.Save(target.c_str()));
    EXPECT_EQ(ReadBytes(target), "new\n");
    EXPECT_EQ(fs::status(narrow).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
