/*
 * Checks the path of an error message from its template to standard error and into a capture.
 * FillIn puts values into the text, ReportError writes the line, and a capture on the same thread
 * also keeps the line with its template and values apart, so that the message can be rebuilt in
 * another language. The conversions between wide text and UTF-8 are checked as well, including
 * malformed input.
 */
#include "Foundation/Report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace QOR;

TEST(Report, WritesOneBracketedLine)
{
    testing::internal::CaptureStderr();
    ReportError("CToken::Open", "Failed to open: a.txt");
    // A newline at the end of the message is not doubled, so the output is still one line per
    // report.
    ReportError("CMesh::SetMesh", "Insufficient memory.\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[CToken::Open] Failed to open: a.txt\n[CMesh::SetMesh] Insufficient memory.\n");
}

TEST(Report, WideAndUtf8RoundTrip)
{
    const wchar_t* texts[] = {L"", L"plain.txt", L"/tmp/Donn\u00e9es/a.rg", L"\u56fe\u50cf/\u6587\u4ef6.stl",
                              L"emoji \U0001F600.obj"};
    for (const wchar_t* t : texts) {
        std::string utf8 = WideToUtf8(t);
        EXPECT_EQ(Utf8ToWide(utf8), std::wstring(t));
    }
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // of "es" would be read as part of it.
    EXPECT_EQ(WideToUtf8(L"Donn\u00e9es"), "Donn\xc3\xa9" "es");
}

TEST(Report, MalformedTextBecomesReplacementCharacter)
{
    EXPECT_EQ(Utf8ToWide("a\xff" "b"), L"a\uFFFDb");
    EXPECT_EQ(Utf8ToWide("\xc3"), L"\uFFFD");              // cut-off sequence
    // Each of the two bytes gets its own replacement character, so the overlong form never decodes
    // to a slash.
    EXPECT_EQ(Utf8ToWide("\xc0\xaf"), L"\uFFFD\uFFFD");    // overlong form
    // A surrogate without its partner is no character; it becomes U+FFFD, and the x after it is
    // kept.
    const wchar_t lone[] = {0xD800, L'x', 0};
    EXPECT_EQ(WideToUtf8(lone), "\xef\xbf\xbdx");
}

TEST(Report, FillInPutsValuesInOrder)
{
    struct Case { std::string text; std::vector<std::string> values; std::string expected; };
    const Case cases[] = {
        {"Pillar %s touches itself.", {"2"}, "Pillar 2 touches itself."},
        {"%s / %s", {"A", "B"}, "A / B"},
        {"100%% of %s", {"x"}, "100% of x"},
        {"%s and %s", {"only"}, "only and "},     // a missing value leaves nothing
        {"no values %d", {"x"}, "no values %d"},  // only %s takes values
        {"ends in %", {}, "ends in %"},
    };
    for (const Case& c : cases) {
        // The views point into the strings of the case, which outlive the call. A braced list has
        // its length fixed in the source, hence one call for each number of values.
        std::vector<std::string_view> views(c.values.begin(), c.values.end());
        std::string got;
        if (views.empty())
            got = FillIn(c.text, {});
        else if (views.size() == 1)
            got = FillIn(c.text, {views[0]});
        else
            got = FillIn(c.text, {views[0], views[1]});
        EXPECT_EQ(got, c.expected) << c.text;
    }
    EXPECT_EQ(FillIn(std::wstring_view(L"Größe %s"), {std::wstring_view(L"ä")}), L"Größe ä");
    // A kernel without a lookup keeps the English text; with one, the values go into its answer.
    std::function<std::string(const std::string&)> lookup;
    EXPECT_EQ(Translated(lookup, "Piece %s"), "Piece %s");
    lookup = [](const std::string& s) { return "Teil %s" + std::string(s == "Piece %s" ? "" : "?"); };
    EXPECT_EQ(FillIn(Translated(lookup, "Piece %s"), {"7"}), "Teil 7");
}

TEST(Report, CaptureKeepsTheLinesOfItsThreadBesideStandardError)
{
    testing::internal::CaptureStderr();
    std::vector<SReportLine> outer, inner;
    {
        CReportCapture capture;
        ReportError("A", "Plain message.\n");
        {
            // The innermost capture takes the lines; a worker thread's line only goes to
            // standard error.
            CReportCapture nested;
            ReportError("B", "Value %s of %s", {"1", "/p"});
            // Joining at once puts the worker's line before D, which the comparison of the whole
            // output relies on.
            std::thread([] { ReportError("C", "Worker line"); }).join();
            // Take hands over the lines so far and empties the capture without ending it, so the
            // report that follows is kept as its only line.
            inner = nested.Take();
            ReportError("D", "After the take");
            EXPECT_EQ(nested.Lines().size(), 1u);
        }
        // With the nested capture destroyed, the outer one receives lines again; it holds A and E
        // but none of those between.
        ReportError("E", "Outer again");
        outer = capture.Take();
        EXPECT_TRUE(capture.Lines().empty());
    }
    ReportError("F", "No capture");
    // Capturing takes nothing away from standard error: all six lines appear there in the order
    // they were reported.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[A] Plain message.\n[B] Value 1 of /p\n[C] Worker line\n[D] After the take\n[E] Outer again\n"
              "[F] No capture\n");

    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].function, "B");
    EXPECT_EQ(inner[0].message, "Value 1 of /p");
    // The template stays unfilled beside the finished message, which is what lets the values go
    // into a translated text.
    EXPECT_EQ(inner[0].text, "Value %s of %s");
    EXPECT_EQ(inner[0].values, (std::vector<std::string>{"1", "/p"}));
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0].function, "A");
    EXPECT_EQ(outer[0].message, "Plain message.");
    EXPECT_EQ(outer[0].text, "Plain message.");
    EXPECT_TRUE(outer[0].values.empty());
    EXPECT_EQ(outer[1].message, "Outer again");
    // The values put back into the message looked up elsewhere.
    EXPECT_EQ(FillIn("Wert %s von %s", inner[0].values), "Wert 1 von /p");
}
