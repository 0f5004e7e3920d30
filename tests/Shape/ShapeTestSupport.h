#pragma once
// Helpers of the shape tests: the toolkit started once for the tests that need windows or device
// contexts, whole-file reading, DXF group pairs and SVG parsed as XML.
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxDC;

namespace shape_test {

// Starts the toolkit on first use; false when there is no display (the test then skips).
bool EnsureToolkit();

// Skips the calling test when the toolkit cannot start (no display).
#define NEED_TOOLKIT()                \
    if (!shape_test::EnsureToolkit()) \
    GTEST_SKIP() << "no display"

// The DXF text as (group code, value) pairs; values keep their text as written.
std::vector<std::pair<int, std::string>> DxfPairs(const std::string& text);
// Values of the pairs with the code, in order.
std::vector<std::string> DxfValues(const std::vector<std::pair<int, std::string>>& pairs, int code);

// One SVG element: name, attributes in order, text content.
struct SSvgElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string content;
    // The attribute's value; empty when missing (has = false).
    std::string Attr(const std::string& key, bool* has = nullptr) const;
};
// Parses the elements of a shape's SVG output as the children of one root element; false when
// the text is not well-formed XML.
bool ParseSvg(const std::string& text, std::vector<SSvgElement>* elements);

// The bytes of a file.
std::string ReadAll(const std::string& path);

// Pixels of a w x h white picture that the drawing turns non-white; -1 without a display.
int DrawnPixels(int w, int h, const std::function<void(wxDC*)>& draw);

}  // namespace shape_test

namespace QOR {
class CDispMgr;
}

namespace shape_test {

// A drawing over a 200 x 100 canvas holding one shape of every kind the shape file knows
// (point, line with arrows, ruler, rectangle, picture, rotated rectangle, grid ruler, arc, fan,
// protractor, circle, ellipse, polygons with and without bulges, ring with a hole, spline, a
// text with non-ASCII characters over two lines, group, colour bar, legend, part), mixed
// colours, styles, widths and three layers (one hidden, one named with blanks and non-ASCII
// letters), and info texts. Text shapes need the toolkit.
void FillEveryKind(QOR::CDispMgr* mgr);

}  // namespace shape_test
