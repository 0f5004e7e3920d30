#include "Foundation/Report.h"

#include <gtest/gtest.h>

using namespace QOR;

TEST(Report, WritesOneBracketedLine)
{
    testing::internal::CaptureStderr();
    ReportError("CToken::Open", "Failed to open: a.txt");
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
    EXPECT_EQ(WideToUtf8(L"Donn\u00e9es"), "Donn\xc3\xa9" "es");
}

TEST(Report, MalformedTextBecomesReplacementCharacter)
{
    EXPECT_EQ(Utf8ToWide("a\xff" "b"), L"a\uFFFDb");
    EXPECT_EQ(Utf8ToWide("\xc3"), L"\uFFFD");              // cut-off sequence
    EXPECT_EQ(Utf8ToWide("\xc0\xaf"), L"\uFFFD\uFFFD");    // overlong form
    const wchar_t lone[] = {0xD800, L'x', 0};
    EXPECT_EQ(WideToUtf8(lone), "\xef\xbf\xbdx");
}
