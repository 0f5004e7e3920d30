#pragma once
// Texts of a DXF drawing: its code page (the HEADER's $DWGCODEPAGE), converted to UTF-8 by the
// C library, and the special characters and control codes of a text.
#include "Shape/Dxf.h"

#include <iconv.h>

#include <string>

namespace QOR {

// The drawing's code page, converted to UTF-8 by the C library.
struct CDxf::SCodePage {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    SCodePage() = default;
    SCodePage(const SCodePage&) = delete;
    SCodePage& operator=(const SCodePage&) = delete;
    ~SCodePage()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

// The C library's name of a $DWGCODEPAGE value: ANSI_1252 is CP1252, DOS850 CP850, ISO8859-2
// ISO-8859-2; empty for any other value, which is never passed on.
std::string DxfIconvName(const std::string& value);
// The special characters of a text: %%d degree, %%p plus-minus, %%c diameter (Ø, the sign the
// fonts have), and \U+XXXX the character of that code point. UTF-8 in and out.
std::string DxfSpecialChars(const std::string& text);

}  // namespace QOR
