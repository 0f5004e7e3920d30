// Numbers of the status bar in a right-to-left language: each one between a left-to-right isolate
// and its end, so "-15" does not show as "15-"; left-to-right languages get the text unchanged.
#include <gtest/gtest.h>

#include "StatusNumbers.h"

TEST(StatusNumbers, EachNumberIsIsolatedInARightToLeftLanguage)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* isolated;   // with < and > for U+2066 and U+2069
    };
    const Case cases[] = {
        {L"Viewing angle: 30, -15, 0", L"Viewing angle: <30>, <-15>, <0>"},
        {L" 12, 34", L" <12>, <34>"},
        {L" RGB (255, 0, 7)", L" RGB (<255>, <0>, <7>)"},
        {L" 0.1235", L" <0.1235>"},
        {L" -1.5e-05", L" <-1.5e-05>"},
        {L" 2E+10 .5", L" <2E+10> <.5>"},
        {L" -inf nan", L" <-inf> <nan>"},
        {L"x2 and 3d, info", L"x2 and 3d, info"},   // digits that are part of a word stay as they are
        {L"- 7 -", L"- <7> -"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.text).utf8_string());
        wxString expected(c.isolated);
        expected.Replace("<", wxString(wxUniChar(0x2066)));
        expected.Replace(">", wxString(wxUniChar(0x2069)));
        const wxString text(c.text);
        EXPECT_EQ(StatusNumbers(text, false), text);
        EXPECT_EQ(StatusNumbers(text, true), expected);
    }
}
