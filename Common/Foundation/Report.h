#pragma once
#include <string>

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

}  // namespace QOR
