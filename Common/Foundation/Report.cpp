/*
 * Writes failure lines to standard error, keeps a copy for the thread's innermost open capture,
 * and holds the text helpers those lines need. Each report function builds the full message,
 * writes it first and then hands it to Keep together with the unfilled text and its values. The
 * captures of a thread form a chain through a thread-local pointer, so reporting needs no lock.
 * The helpers convert between wide text and UTF-8, putting U+FFFD for what cannot be converted,
 * and fill values into message texts.
 */
#include "Foundation/Report.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <new>
#include <utility>

namespace QOR {

namespace {

// Head of this thread's chain of open captures; null when none is open.
thread_local CReportCapture* t_capture = nullptr;

void WriteLine(const char* function, const std::string& message)
{
    // One write per line so lines of different threads do not interleave.
    std::string line = "[";
    line += function ? function : "";
    line += "] ";
    line += message;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The line end a message may carry is not part of what a window shows.
std::string WithoutLineEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

void ReportError(const char* function, const std::string& message)
{
    WriteLine(function, message);
    // The empty braces pick the initializer_list overload, so the line is kept without values and
    // its text equals its message.
    CReportCapture::Keep(function, message, message, {});
}

void ReportError(const char* function, std::string_view text, std::initializer_list<std::string_view> values)
{
    const std::string message = FillIn(text, values);
    WriteLine(function, message);
    CReportCapture::Keep(function, message, text, values);
}

void ReportReason(const char* function, const SReason& reason, std::string_view path)
{
    std::string message = FillIn(reason.text, reason.values);
    if (!path.empty()) {
        message += ": ";
        message += path;
    }
    WriteLine(function, message);
    // The path goes into the message only. The kept text stays the bare reason, so it can still be
    // looked up for translation.
    CReportCapture::Keep(function, message, reason.text, reason.values);
}

void CReportCapture::Keep(const char* function, std::string_view message, std::string_view text,
                          const std::vector<std::string>& values)
{
    if (!t_capture)
        return;
    // A capture that cannot grow loses the line; standard error has it.
    try {
        t_capture->m_lines.push_back(SReportLine{function ? function : "", WithoutLineEnd(message),
                                                 WithoutLineEnd(text), values});
    } catch (const std::bad_alloc&) {
    }
}

void CReportCapture::Keep(const char* function, std::string_view message, std::string_view text,
                          std::initializer_list<std::string_view> values)
{
    if (!t_capture)
        return;
    // A capture that cannot grow loses the line; standard error has it.
    try {
        // The line is completed before it is moved into the capture, so running out of memory
        // midway never leaves a line there with part of its values.
        SReportLine line{function ? function : "", WithoutLineEnd(message), WithoutLineEnd(text), {}};
        for (std::string_view v : values)
            line.values.emplace_back(v);
        t_capture->m_lines.push_back(std::move(line));
    } catch (const std::bad_alloc&) {
    }
}

// Captures must close in the reverse order of opening and on the thread that opened them, because
// the destructor simply puts the outer pointer back.
CReportCapture::CReportCapture() : m_pOuter(t_capture) { t_capture = this; }

CReportCapture::~CReportCapture() { t_capture = m_pOuter; }

std::vector<SReportLine> CReportCapture::Take()
{
    std::vector<SReportLine> lines;
    // The swap leaves m_lines empty while the capture stays open and goes on collecting.
    lines.swap(m_lines);
    return lines;
}

namespace {

// Expects a code point already checked by the caller, as surrogates and values above 0x10FFFF are
// not tested here. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string WideToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    const size_t n = std::wcslen(text);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // wchar_t is 32 bits on Linux; 16-bit surrogate pairs are still accepted.
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits above the 0x10000 offset: D83D and DE00 give 0x10000
                // + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A surrogate that is still here found no partner.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = kReplacement;
        AppendUtf8(out, c);
    }
    return out;
}

// Goes through c_str(), so the text ends at its first null character.
std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.c_str()); }

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) { c = b; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += static_cast<wchar_t>(kReplacement); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The length test comes first, so a sequence cut off by the end of the text is not
            // read past it.
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // The minimum for each length rejects overlong forms: C0 80 decodes to 0, below 0x80. Only
        // the first byte is skipped on failure, so valid text right after it survives; here 80 is
        // then read alone and gives a second U+FFFD.
        if (!ok || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return out;
}

namespace {

// One left-to-right pass shared by narrow and wide texts. Inserted values are not scanned again,
// so a "%s" inside a value stays as it is. Surplus values are ignored, and a "%" at the end or
// before another character is copied: "%s: 50%% %d" with "a" gives "a: 50% %d".
template <class String, class View, class Values>
String FillInText(View text, const Values& values)
{
    String out;
    out.reserve(text.size());
    auto next = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == '%')) {
            if (text[i + 1] == '%')
                out += text[i];
            else if (next != values.end())
                out += *next++;
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values)
{
    return FillInText<std::string>(text, values);
}

std::wstring FillIn(std::wstring_view text, std::initializer_list<std::wstring_view> values)
{
    return FillInText<std::wstring>(text, values);
}

std::string FillIn(std::string_view text, const std::vector<std::string>& values)
{
    return FillInText<std::string>(text, values);
}

}  // namespace QOR
