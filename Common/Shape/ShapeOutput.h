#pragma once
// What every shape's DXF, EPS and SVG output shares: the DXF entity layouts (y written as
// height - y, angles in degrees, the colour pair only for a colour number other than 0), the EPS
// colour line, and the escaping that keeps text from a file inside its string or element.
// All numbers go out with the stream's own formatting.
#include "Foundation/Records.h"
#include "Geom2D/Pt2D.h"

#include <iosfwd>
#include <string>

class wxString;

namespace QOR {

// The largest text height (font size in points, canvas units at scale 1) that a shape turns into
// a font or a bitmap; heights read from files are held to 1 .. kMaxTextSize.
inline constexpr int kMaxTextSize = 1000;
// A text height from a file as a usable font size: values below 1 (NaN included) give 1, values
// above kMaxTextSize give kMaxTextSize.
int BoundTextSize(double size);

// Text as UTF-8, whatever the C locale (the suite runs with "C"): every character survives.
std::string ToUtf8(const wxString& text);

// DXF group values: a value never spans lines (line ends and carriage returns become blanks),
// so text from a file cannot add groups of its own.
std::string DxfValue(const std::string& value);
// A TEXT entity's value from one line of UTF-8 text: every "%" written as "%%%", "%%U" in front
// for an underlined font.
std::string DxfText(const std::string& utf8, bool underline);

// 0 POLYLINE, 8 layer, 10 0, 20 0, 66 1, then 70 9 (closed and 3D), 70 1 (closed), 70 8 (3D) or
// nothing, then 62 colour when colour is not 0.
void Write_POLYLINE_header(std::ostream& out, const std::string& layer, bool closed, bool threeD, int colour);
// A VERTEX of a polyline (no colour); the 42 bulge pair only for a bulge other than 0.
void WriteDxfVertex(std::ostream& out, const std::string& layer, const CPt2D<double>& p, double height,
                    double bulge = 0);
// 0 SEQEND.
void WriteDxfSeqEnd(std::ostream& out);
void WriteDxfLine(std::ostream& out, const std::string& layer, const CPt2D<double>& a, const CPt2D<double>& b,
                  double height, int colour);
void WriteDxfCircle(std::ostream& out, const std::string& layer, const CPt2D<double>& centre, double radius,
                    double height, int colour);
// Start and end angles in radians, written in degrees.
void WriteDxfArc(std::ostream& out, const std::string& layer, const CPt2D<double>& centre, double radius,
                 double start, double end, double height, int colour);
// text is the value as DxfText made it; the 50 pair only for an angle (radians) other than 0.
void WriteDxfText(std::ostream& out, const std::string& layer, const CPt2D<double>& p, int textHeight,
                  const std::string& text, double angle, double height, int colour);

// The EPS colour line: component / 255 and " sg" when red, green and blue are equal, else the
// three values and " sc"; then a line end.
void WriteEpsColor(std::ostream& out, const SColor& c);
// The bytes of a PostScript string (without the parentheses): "(", ")" and "\" escaped with a
// backslash, control characters and bytes above 126 written as three-digit octal escapes, so the
// string cannot end early and the file stays 7-bit text; UTF-8 bytes survive unchanged.
std::string EpsString(const std::string& utf8);
// A font name for "/name selectfont": blanks become "-", every character other than letters,
// digits, "-", "_", "." and "+" is dropped; an empty result gives "Helvetica".
std::string EpsFontName(const std::string& face);

// Text and attribute values for SVG: "&", "<", ">", double and single quotes as entities;
// control characters other than tab, line feed and carriage return (not allowed in XML) dropped.
std::string XmlEscape(const std::string& utf8);

}  // namespace QOR
