#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Marks an English text the user reads for the translation catalogue. The library shows nothing
// itself: the window that shows the text looks it up in the user's language. Expands to the literal.
#define QOR_UI_TEXT(text) text
// The same for a text whose English words mean something else elsewhere ("Open" a file, "Open"
// in morphology): the catalogue keeps it apart under the context, where the lookup must ask.
#define QOR_UI_TEXT_IN_CONTEXT(context, text) text

namespace QOR {

// The house failure line of library code: "[function] message" on standard error.
// The caller then returns false or 0.
void ReportError(const char* function, const std::string& message);

// Wide text (a file path) as UTF-8, independent of the C locale. Unpaired surrogates and
// values outside Unicode become U+FFFD, so a path can always be named in a message.
std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(const std::wstring& text);

// UTF-8 text as wide text; invalid bytes become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);

// A path ready for an error line.
inline std::string PathText(const wchar_t* path) { return path ? WideToUtf8(path) : std::string(); }

// The text with each "%s" replaced by the next value, in order, and "%%" by "%": messages whose
// English form is looked up in the user's language before the values go in. A "%s" without a
// value is left out.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);
std::wstring FillIn(std::wstring_view text, std::initializer_list<std::wstring_view> values);

// A kernel's way to a message in the user's language: the window sets the lookup; without one
// the English text stays.
template <class String>
String Translated(const std::function<String(const String&)>& lookup, const typename String::value_type* text)
{
    return lookup ? lookup(String(text)) : String(text);
}

}  // namespace QOR
