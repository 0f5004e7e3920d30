#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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
// The same for a message that takes values: each "%s" of text is replaced by the next value
// (FillIn). A window that shows the line looks text up in the user's language before the
// values go in, so text is marked with QOR_UI_TEXT.
void ReportError(const char* function, std::string_view text, std::initializer_list<std::string_view> values);

// Why a reader refuses a file, before the file is named: an English text marked with QOR_UI_TEXT
// and the values of its "%s", in order.
struct SReason {
    std::string text;
    std::vector<std::string> values;
};
// The house failure line "[function] reason: path" (without ": path" for an empty path). A
// window shows the reason alone in the user's language, after the file's name.
void ReportReason(const char* function, const SReason& reason, std::string_view path);

// One line a reader reported, as a capture holds it.
struct SReportLine {
    std::string function;
    std::string message;              // as on standard error: English, values filled in
    std::string text;                 // the message before its values went in
    std::vector<std::string> values;  // in order; empty for a message without values
};

// While a capture is open, the lines its thread reports are kept in it as well as written to
// standard error, so that a window can tell the user why a file was refused or read only in
// part. Captures nest: the innermost open one on the thread takes the lines. Lines reported on
// other threads (a kernel's worker threads) only go to standard error.
class CReportCapture {
public:
    CReportCapture();
    ~CReportCapture();
    CReportCapture(const CReportCapture&) = delete;
    CReportCapture& operator=(const CReportCapture&) = delete;

    const std::vector<SReportLine>& Lines() const { return m_lines; }
    // Hands the lines kept so far to the caller and starts afresh.
    std::vector<SReportLine> Take();

private:
    friend void ReportError(const char*, const std::string&);
    friend void ReportError(const char*, std::string_view, std::initializer_list<std::string_view>);
    friend void ReportReason(const char*, const SReason&, std::string_view);
    // Keeps a line in the thread's innermost capture, if any.
    static void Keep(const char* function, std::string_view message, std::string_view text,
                     std::initializer_list<std::string_view> values);
    static void Keep(const char* function, std::string_view message, std::string_view text,
                     const std::vector<std::string>& values);
    std::vector<SReportLine> m_lines;
    CReportCapture* m_pOuter;
};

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
std::string FillIn(std::string_view text, const std::vector<std::string>& values);

// A kernel's way to a message in the user's language: the window sets the lookup; without one
// the English text stays.
template <class String>
String Translated(const std::function<String(const String&)>& lookup, const typename String::value_type* text)
{
    return lookup ? lookup(String(text)) : String(text);
}

}  // namespace QOR
