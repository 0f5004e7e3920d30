#include "StatusNumbers.h"

#include <wx/app.h>

namespace {

bool IsDigitAt(const wxString& s, size_t i)
{
    return i < s.length() && s[i] >= '0' && s[i] <= '9';
}

bool IsLetterAt(const wxString& s, size_t i)
{
    return i < s.length() && wxIsalpha(s[i]);
}

// The length of the number that starts at i (sign, digits, fraction, exponent, or inf and nan
// as printf writes them); 0 when none starts there.
size_t NumberLengthAt(const wxString& s, size_t i)
{
    size_t k = i;
    if (k < s.length() && (s[k] == '-' || s[k] == '+'))
        ++k;
    for (const char* word : {"inf", "nan"})
        if (s.compare(k, 3, word) == 0 && !IsLetterAt(s, k + 3))
            return k + 3 - i;
    const size_t digits = k;
    while (IsDigitAt(s, k))
        ++k;
    if (k < s.length() && s[k] == '.' && (k > digits || IsDigitAt(s, k + 1))) {
        ++k;
        while (IsDigitAt(s, k))
            ++k;
    }
    if (k == digits)
        return 0;
    if (k < s.length() && (s[k] == 'e' || s[k] == 'E')) {
        size_t e = k + 1;
        if (e < s.length() && (s[e] == '-' || s[e] == '+'))
            ++e;
        if (IsDigitAt(s, e)) {
            while (IsDigitAt(s, e))
                ++e;
            k = e;
        }
    }
    return k - i;
}

}  // namespace

wxString StatusNumbers(const wxString& text, bool rightToLeft)
{
    if (!rightToLeft)
        return text;
    wxString out;
    size_t i = 0;
    while (i < text.length()) {
        // A number is a word of its own: "x2" and "3d" stay as they are.
        const bool start = i == 0 || !(wxIsalnum(text[i - 1]) || text[i - 1] == '.');
        size_t n = start ? NumberLengthAt(text, i) : 0;
        if (n > 0 && IsLetterAt(text, i + n))
            n = 0;
        if (n > 0) {
            out << wxUniChar(0x2066) << text.Mid(i, n) << wxUniChar(0x2069);
            i += n;
        } else {
            out << text[i];
            ++i;
        }
    }
    return out;
}

wxString StatusNumbers(const wxString& text)
{
    return StatusNumbers(text, wxTheApp && wxTheApp->GetLayoutDirection() == wxLayout_RightToLeft);
}
