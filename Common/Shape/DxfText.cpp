/*
 * Turns the bytes of a drawing's TEXT entities into UTF-8 text shapes. SetCodePage opens a
 * converter for the code page that the drawing names, and DecodeText uses it for bytes that are
 * not already UTF-8. Read_TEXT takes one group code per call and gathers values in members until
 * code 0 ends the entity. It then decodes the text, resolves its % and \U+ codes and emits the
 * shape. The code page must therefore be set before the first text ends.
 */
#include "Shape/DxfText.h"

#include "Foundation/SmallFunctions.h"
#include "Shape/DxfEntities.h"
#include "Shape/TextDisp.h"

#include <wx/string.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

namespace QOR {

namespace {

// Bytes in a code page as UTF-8; a byte the code page does not hold becomes U+FFFD.
std::string DxfIconvToUtf8(iconv_t cd, const std::string& bytes)
{
    // The descriptor is shared by all texts of the drawing, so any shift state left by the
    // previous one is cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buf(2 * bytes.size() + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    while (inLeft > 0) {
        char* out = buf.data() + used;
        size_t outLeft = buf.size() - used;
        const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        // errno is read at once, before another library call can change it.
        const int error = errno;
        used = static_cast<size_t>(out - buf.data());
        if (r != static_cast<size_t>(-1))
            break;
        // A bad or cut-off sequence costs one input byte, and conversion resumes at the next. With
        // fewer than three bytes of room the buffer grows first, and the same byte fails again on
        // the next turn.
        if (error != E2BIG && outLeft >= 3) {
            std::copy_n("\xEF\xBF\xBD", 3, buf.data() + used);
            used += 3;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (error == E2BIG || outLeft < 3) {
            // iconv has already advanced in and inLeft, so the loop goes on where it stopped; out
            // is rebuilt from used because resizing may move the buffer.
            buf.resize(buf.size() * 2);
        }
    }
    return std::string(buf.data(), used);
}

// Three bytes are the longest form written, enough for the four hex digits the caller reads:
// 0x2205 gives E2 88 85.
void DxfAppendUtf8(unsigned cp, std::string* out)
{
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Blanks and case do not matter: "ansi_1252" gives CP1252 and "ISO 8859-1" gives ISO-8859-1. An
// empty result means that no converter is to be opened.
std::string DxfIconvName(const std::string& value)
{
    std::string v;
    for (const char ch : value)
        if (ch != ' ' && ch != '\t')
            v += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Accepts a tail of one to five digits only; the min keeps substr from throwing when the value
    // is shorter than from.
    const auto number = [&v](size_t from) {
        const std::string n = v.substr(std::min(from, v.size()));
        const bool ok = !n.empty() && n.size() <= 5 &&
                        std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
        return ok ? n : std::string();
    };
    if (v.rfind("ANSI_", 0) == 0 && !number(5).empty() && number(5) != "1200")
        return "CP" + number(5);
    if (v.rfind("DOS", 0) == 0 && !number(3).empty())
        return "CP" + number(3);
    if (v.rfind("ISO8859-", 0) == 0 && !number(8).empty())
        return "ISO-8859-" + number(8);
    if (v == "MACINTOSH")
        return v;
    return std::string();
}

// A sequence that does not match completely is copied byte by byte, so "%%x" or "\U+12" stays as
// written.
std::string DxfSpecialChars(const std::string& t)
{
    std::string out;
    out.reserve(t.size());
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '%' && i + 2 < t.size() && t[i + 1] == '%') {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i + 2])));
            const char* sign = c == 'd' ? "\xC2\xB0" : c == 'p' ? "\xC2\xB1" : c == 'c' ? "\xC3\x98" : nullptr;
            if (sign) {
                out += sign;
                i += 3;
                continue;
            }
        }
        if (t[i] == '\\' && i + 7 <= t.size() && t[i + 1] == 'U' && t[i + 2] == '+') {
            unsigned cp = 0;
            bool ok = true;
            for (size_t k = 3; k < 7; ++k) {
                const int d = hex(t[i + k]);
                ok = ok && d >= 0;
                cp = cp * 16 + static_cast<unsigned>(std::max(d, 0));
            }
            // Zero and the surrogates are not characters that UTF-8 text can carry here, so their
            // sequences stay literal.
            if (ok && cp != 0 && (cp < 0xD800 || cp > 0xDFFF)) {
                DxfAppendUtf8(cp, &out);
                i += 7;
                continue;
            }
        }
        out += t[i++];
    }
    return out;
}

void CDxf::SetCodePage(const std::string& value)
{
    const std::string name = DxfIconvName(value);
    // The old page goes first, so an unknown or unsupported name leaves none and DecodeText falls
    // back to the C library.
    m_pCodePage.reset();
    if (!name.empty()) {
        auto page = std::make_unique<SCodePage>();
        page->cd = iconv_open("UTF-8", name.c_str());
        if (page->cd != reinterpret_cast<iconv_t>(-1))
            m_pCodePage = std::move(page);
    }
}

std::string CDxf::DecodeText(const std::string& bytes) const
{
    // UTF-8 when the text is UTF-8 (so is every text from R2007 on), else the drawing's code
    // page, else the C library's conversion, else Latin-1, so that no text is lost.
    std::string text;
    // FromUTF8 yields an empty string for invalid input, hence the separate test for empty bytes.
    // Plain ASCII also passes here unchanged.
    if (bytes.empty() || !wxString::FromUTF8(bytes.c_str(), bytes.size()).empty()) {
        text = bytes;
    } else if (m_pCodePage && !m_bUnicodeTexts) {
        text = DxfIconvToUtf8(m_pCodePage->cd, bytes);
    } else {
        wxString s(bytes.c_str(), wxConvLibc);
        if (s.empty())
            s = wxString(bytes.c_str(), wxConvISO8859_1);
        text = s.utf8_str().data();
    }
    return text;
}

void CDxf::Read_TEXT(std::vector<CShape*>* out)
{
    double v = 0;
    int size = 0;
    switch (m_nCode) {
    case 1: m_strText = m_strValue; break;
    case 10: DxfParseDouble(m_strValue, &m_pt.x); break;
    // Canvas y runs downwards, so the drawing's y is negated.
    case 20: if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 30: DxfParseDouble(m_strValue, &m_dElevation); break;
    case 40: if (DxfParseInt(m_strValue, &size)) m_Font.nPointSize = size; break;
    case 41:
        if (DxfParseDouble(m_strValue, &v)) {
            // The factor applies to the size read so far, so 40 has to come before 41: size 10 and
            // factor 0.8 give 8. The range test keeps the cast defined and also turns away NaN.
            const double scaled = v * m_Font.nPointSize;
            if (scaled > INT_MIN && scaled < INT_MAX)
                m_Font.nPointSize = static_cast<int>(scaled);
        }
        break;
    case 50: if (DxfParseDouble(m_strValue, &v)) m_dRotation = v * kDxfRadPerDeg; break;
    case 210: DxfParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: DxfParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: DxfParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0: {
        m_nState = 0;
        if (!out || m_strText.empty())
            break;
        // Decoding precedes the replacements because in some double-byte code pages a trail byte
        // can equal a backslash.
        std::string text = DecodeText(m_strText);
        // This must run before the other % codes are resolved: "%%%d" becomes "%d", whereas
        // otherwise its last three characters would turn into a degree sign.
        FindReplace(&text, "%%%", "%");
        int removed = FindReplace(&text, "%%U", "");
        if (removed == 0)
            removed = FindReplace(&text, "%%u", "");
        if (removed > 0)
            m_Font.bUnderline = true;
        text = DxfSpecialChars(text);
        // The shape is anchored at its middle height, so the point moves up by half the size,
        // turned with the text. Unrotated, size 10 at (20, -30) gives (20, -35).
        CPt2D<double> ref(0, -m_Font.nPointSize / 2.0);
        ref.Rotate(m_dRotation, CPt2D<double>(0, 0));
        ref = CPt2D<double>(m_pt.x + ref.x, m_pt.y + ref.y);
        SFontInfo font = m_Font;
        font.nFamily = 70;
        font.nStyle = 90;
        font.nWeight = 400;
        font.SetFace("Arial");
        Emit(new CTextDisp(wxString::FromUTF8(text.c_str(), text.size()), ref, m_dRotation, HorAlignLeft,
                           VerAlignMiddle, font, LookupColor(), true),
             out);
        break;
    }
    default: break;
    }
}

}  // namespace QOR
