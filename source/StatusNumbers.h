#pragma once
#include <wx/string.h>

// A status-bar text whose numbers keep their left-to-right order in a right-to-left language:
// with rightToLeft set, every number ("-15", "0.1235", "1e-05", "-inf") is put between Unicode's
// left-to-right isolate and its end (U+2066, U+2069), so the minus sign stays in front of "15"
// instead of following it. Without it the text is returned unchanged.
wxString StatusNumbers(const wxString& text, bool rightToLeft);
// The same for the language in force (the toolkit's layout direction).
wxString StatusNumbers(const wxString& text);
