/*
 * Turns shape data into DXF, EPS and SVG text. Each DXF writer emits a fixed sequence of group
 * code and value lines through the Pair overloads, cleaning layer names with DxfValue on the way.
 * A polyline takes three steps from the caller: the header, its vertices, then the end record. The
 * remaining functions bound text sizes or convert and escape strings, and they keep no state
 * between calls.
 */
#include "Shape/ShapeOutput.h"

#include "Foundation/SmallFunctions.h"

#include <wx/string.h>

#include <cmath>
#include <ostream>

namespace QOR {

namespace {

constexpr double kOutputDegPerRad = 180.0 / kPi;

void Pair(std::ostream& out, int code, const std::string& value)
{
    out << code << '\n' << value << '\n';
}

// Uses the stream's precision: with the default of six digits, 1234.5678 is written as 1234.57.
void Pair(std::ostream& out, int code, double value)
{
    out << code << '\n' << value << '\n';
}

void Pair(std::ostream& out, int code, int value)
{
    out << code << '\n' << value << '\n';
}

}  // namespace

int BoundTextSize(double size)
{
    // The negated test also catches NaN, for which every comparison is false. Both limits are
    // applied before the cast, as casting a double outside the range of int is undefined. A size
    // of 12.9 gives 12.
    if (!(size >= 1))
        return 1;
    if (size > kMaxTextSize)
        return kMaxTextSize;
    return static_cast<int>(size);
}

std::string ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    // The explicit length keeps text that contains a zero character from being cut there.
    return std::string(bytes.data(), bytes.length());
}

std::string DxfValue(const std::string& value)
{
    std::string out = value;
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    return out;
}

std::string DxfText(const std::string& utf8, bool underline)
{
    std::string text = DxfValue(utf8);
    // Runs before the underline mark is added, so the mark's own percent signs are not tripled:
    // "5%" underlined becomes "%%U5%%%".
    FindReplace(&text, "%", "%%%");
    return underline ? "%%U" + text : text;
}

void Write_POLYLINE_header(std::ostream& out, const std::string& layer, bool closed, bool threeD, int colour)
{
    Pair(out, 0, std::string("POLYLINE"));
    Pair(out, 8, DxfValue(layer));
    Pair(out, 10, 0);
    Pair(out, 20, 0);
    Pair(out, 66, 1);
    // The flag is a sum of bits, 1 for closed and 8 for 3D, hence 9 for both.
    if (closed && threeD)
        Pair(out, 70, 9);
    else if (closed)
        Pair(out, 70, 1);
    else if (threeD)
        Pair(out, 70, 8);
    if (colour != 0)
        Pair(out, 62, colour);
}

void WriteDxfVertex(std::ostream& out, const std::string& layer, const CPt2D<double>& p, double height, double bulge)
{
    Pair(out, 0, std::string("VERTEX"));
    Pair(out, 8, DxfValue(layer));
    Pair(out, 10, p.x);
    // Turns y from downward to upward: with height 100, a y of 30 is written as 70.
    Pair(out, 20, height - p.y);
    if (bulge != 0)
        Pair(out, 42, bulge);
}

void WriteDxfSeqEnd(std::ostream& out)
{
    Pair(out, 0, std::string("SEQEND"));
}

void WriteDxfLine(std::ostream& out, const std::string& layer, const CPt2D<double>& a, const CPt2D<double>& b,
                  double height, int colour)
{
    Pair(out, 0, std::string("LINE"));
    Pair(out, 8, DxfValue(layer));
    Pair(out, 10, a.x);
    Pair(out, 20, height - a.y);
    Pair(out, 11, b.x);
    Pair(out, 21, height - b.y);
    if (colour != 0)
        Pair(out, 62, colour);
}

void WriteDxfCircle(std::ostream& out, const std::string& layer, const CPt2D<double>& centre, double radius,
                    double height, int colour)
{
    Pair(out, 0, std::string("CIRCLE"));
    Pair(out, 8, DxfValue(layer));
    Pair(out, 10, centre.x);
    Pair(out, 20, height - centre.y);
    Pair(out, 40, radius);
    if (colour != 0)
        Pair(out, 62, colour);
}

void WriteDxfArc(std::ostream& out, const std::string& layer, const CPt2D<double>& centre, double radius,
                 double start, double end, double height, int colour)
{
    Pair(out, 0, std::string("ARC"));
    Pair(out, 8, DxfValue(layer));
    Pair(out, 10, centre.x);
    Pair(out, 20, height - centre.y);
    Pair(out, 40, radius);
    // The angles change unit but not sign, although the centre is mirrored, so the caller passes
    // angles that already fit the upward y axis. Half of pi becomes 90.
    Pair(out, 50, start * kOutputDegPerRad);
    Pair(out, 51, end * kOutputDegPerRad);
    if (colour != 0)
        Pair(out, 62, colour);
}

void WriteDxfText(std::ostream& out, const std::string& layer, const CPt2D<double>& p, int textHeight,
                  const std::string& text, double angle, double height, int colour)
{
    Pair(out, 0, std::string("TEXT"));
    Pair(out, 8, DxfValue(layer));
    Pair(out, 10, p.x);
    Pair(out, 20, height - p.y);
    Pair(out, 40, textHeight);
    // Only line ends are replaced here. Applying DxfText again would triple the percent signs a
    // second time.
    Pair(out, 1, DxfValue(text));
    if (angle != 0)
        Pair(out, 50, angle * kOutputDegPerRad);
    if (colour != 0)
        Pair(out, 62, colour);
}

void WriteEpsColor(std::ostream& out, const SColor& c)
{
    // Dividing by a float avoids integer division: three equal components of 51 give "0.2 sg".
    if (c.r == c.g && c.g == c.b)
        out << c.r / 255.f << " sg\n";
    else
        out << c.r / 255.f << ' ' << c.g / 255.f << ' ' << c.b / 255.f << " sc\n";
}

std::string EpsString(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        // Where char is signed, bytes above 127 would be negative and break the shifts below.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 32 || c > 126) {
            // Byte 195 splits into 3, 0 and 3 and becomes "\303". Always writing three digits
            // keeps a digit that follows in the text from joining the escape.
            const char octal[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)), char('0' + (c & 7)), 0};
            out += octal;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string EpsFontName(const std::string& face)
{
    std::string out;
    for (const char ch : face) {
        if (ch == ' ')
            out += '-';
        else if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                 ch == '_' || ch == '.' || ch == '+')
            out += ch;
    }
    return out.empty() ? std::string("Helvetica") : out;
}

std::string XmlEscape(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // The break leaves the switch and so drops the character. The unsigned cast protects
            // UTF-8 bytes, which as negative chars would also test below 32.
            if (static_cast<unsigned char>(ch) < 32 && ch != '\t' && ch != '\n' && ch != '\r')
                break;
            out += ch;
        }
    }
    return out;
}

}  // namespace QOR
