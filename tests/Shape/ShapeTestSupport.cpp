/*
 * Starts the wxWidgets toolkit at most once per test program, turns DXF and SVG output into
 * structures a test can compare, counts drawn pixels and fills a drawing with many kinds of shape.
 * Two file-level flags hold the toolkit's state: EnsureToolkit sets them on its first call,
 * DrawnPixels goes through it before creating a bitmap, and a Google Test environment reads them
 * to shut the toolkit down. The DXF and SVG readers work on plain strings without calling
 * EnsureToolkit. DxfPairs comes first, and DxfValues then filters its result.
 */
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace shape_test {

namespace {

bool g_bStarted = false;
// Kept apart from g_bStarted so that a failed start is remembered too: later calls return false at
// once instead of trying again.
bool g_bTried = false;

// Stops the toolkit once, after the last test of the program.
class CToolkitEnvironment : public testing::Environment {
public:
    void TearDown() override
    {
        if (g_bStarted)
            wxEntryCleanup();
        g_bStarted = false;
    }
};

// Registered while static objects are initialised, before the tests run. Google Test takes
// ownership of the environment, so nothing here deletes it.
const auto* const g_pEnvironment = testing::AddGlobalTestEnvironment(new CToolkitEnvironment);

std::string Trim(const std::string& s)
{
    // A line of blanks alone has no first character to keep and gives an empty string; without
    // this check, substr would throw on npos.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

bool EnsureToolkit()
{
    if (g_bTried)
        return g_bStarted;
    g_bTried = true;
    // Without either variable the function returns before a wxApp is created, and g_bStarted stays
    // false for the rest of the run.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    // Must come before wxEntryStart, which would otherwise create an application object of its
    // own.
    wxApp::SetInstance(new wxApp);
    int argc = 1;
    // A writable array, because wxEntryStart takes non-const argument strings; the list ends with
    // a null pointer as in main.
    char name[] = "test_Shape";
    char* argv[] = {name, nullptr};
    g_bStarted = wxEntryStart(argc, argv);
    return g_bStarted;
}

std::vector<std::pair<int, std::string>> DxfPairs(const std::string& text)
{
    std::vector<std::pair<int, std::string>> pairs;
    std::istringstream in(text);
    std::string code, value;
    // Takes two lines per turn, so "  0\nLINE\n" gives (0, "LINE"). A last code line without a
    // value line is dropped, and a code that is not a number makes std::stoi throw, which fails
    // the test.
    while (std::getline(in, code) && std::getline(in, value))
        pairs.emplace_back(std::stoi(Trim(code)), value);
    return pairs;
}

std::vector<std::string> DxfValues(const std::vector<std::pair<int, std::string>>& pairs, int code)
{
    std::vector<std::string> out;
    for (const auto& [c, v] : pairs)
        if (c == code)
            out.push_back(v);
    return out;
}

std::string SSvgElement::Attr(const std::string& key, bool* has) const
{
    // A linear search in document order that stops at the first match. The has flag tells a
    // missing attribute from one that is present but empty, since both return an empty string.
    for (const auto& [k, v] : attributes)
        if (k == key) {
            if (has)
                *has = true;
            return v;
        }
    if (has)
        *has = false;
    return std::string();
}

bool ParseSvg(const std::string& text, std::vector<SSvgElement>* elements)
{
    elements->clear();
    // XML allows a single root, while a shape may write several elements side by side; the wrapper
    // makes them siblings under one parent.
    const std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n" + text + "</svg>\n";
    wxMemoryInputStream stream(doc.data(), doc.size());
    wxXmlDocument xml;
    // Silences the parser's log messages until the function returns, so malformed text is reported
    // through the return value alone.
    wxLogNull quiet;
    if (!xml.Load(stream, "UTF-8") || !xml.GetRoot())
        return false;
    for (wxXmlNode* node = xml.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        // Only direct children that are elements are collected; comments and loose text are passed
        // over, and nested elements get no entry of their own.
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        SSvgElement e;
        // The UTF-8 buffer is a temporary that dies at the end of the statement, so its characters
        // are copied into the std::string right here.
        e.name = node->GetName().utf8_str().data();
        for (wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            e.attributes.emplace_back(a->GetName().utf8_str().data(), a->GetValue().utf8_str().data());
        e.content = node->GetNodeContent().utf8_str().data();
        elements->push_back(e);
    }
    return true;
}

int DrawnPixels(int w, int h, const std::function<void(wxDC*)>& draw)
{
    if (!EnsureToolkit())
        return -1;
    wxBitmap bitmap(w, h, 24);
    {
        // The inner block ends the device context, which releases the bitmap before ConvertToImage
        // reads it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(&dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    int count = 0;
    // Three bytes per pixel in RGB order. A pixel counts once if any channel differs from 255, so
    // faint antialiased edges count as well.
    for (int i = 0; i < w * h; ++i)
        if (rgb[3 * i] != 255 || rgb[3 * i + 1] != 255 || rgb[3 * i + 2] != 255)
            ++count;
    return count;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace shape_test

#include "Shape/Shape.h"

namespace shape_test {

using namespace QOR;

void FillEveryKind(CDispMgr* mgr)
{
    mgr->SetCanvSize(200, 100);
    mgr->SetCanvColor(10, 20, 30);
    const SLayer layers[] = {SLayer(true, 7, "0"), SLayer(false, 1, "cut lines"),
                             SLayer(true, 3, wxString(L"Gr\u00fc\u00dfe 3mm").utf8_string())};
    mgr->SetLayerTable(layers, 3);
    const SColor red(255, 0, 0), green(0, 200, 0), blue(0, 0, 255);
    // Works on the index that the Add calls return, fetching the shape back from the manager to
    // set its properties after insertion.
    auto styled = [&](int index, int width, int style, int layer, bool solid) {
        CShape* s = mgr->GetPtr(index);
        s->SetLineWidth(width);
        s->SetLineStyle(style);
        s->SetLayer(layer);
        s->SetSolidBK(solid);
        return s;
    };
    styled(mgr->AddPoint(CPt2D<double>(1.5, 2.25), 3, 4.5f, red, true), 2, 1, 0, false);
    CLineDisp* line = new CLineDisp(CLine2D<double>(10, 10, 60.125, 20), blue, true);
    line->m_bStartArrow = true;
    line->SetArrowSize(7);
    line->SetInfo(wxString(L"Stra\u00dfe 12"), 0);
    styled(mgr->Add(line), 3, 0, 1, true);
    CRuler* ruler = new CRuler(CLine2D<double>(0, 90, 150, 90), green, false);
    ruler->SetUnit(2.5);
    ruler->SetLabels(false);
    mgr->Add(ruler);
    styled(mgr->AddRect(CRect<double>(5, 6, 40, 30), red, true), 1, 2, 2, true);
    CFltImg picture(4, 3, 1.0f);
    // One of the twelve pixels differs from the others, so the picture is not uniform.
    // FloatDataChanged follows the direct write into the data.
    picture.Data()[5] = 7.0f;
    picture.FloatDataChanged();
    CImgDisp* img = new CImgDisp(picture, CRect<double>(100, 10, 140, 40), green);
    img->SetFrame(true);
    mgr->Add(img);
    mgr->Add(new CRectRotDisp(CRectRot<double>(50, 50, 30, 10, 0.5), blue, true, 2));
    CGridRuler* grid = new CGridRuler(CRectRot<double>(120, 60, 40, 20, -0.25), red, true);
    grid->SetUnit(4);
    mgr->Add(grid);
    mgr->Add(new CArcDisp(CArc<double>(30, 70, 12, 0.1, 2.5), green, true));
    styled(mgr->Add(new CFanDisp(CFan<double>(70, 70, 9, 1, 4), blue, true)), 1, 3, 0, true);
    mgr->Add(new CProtractor(CFan<double>(160, 30, 20, 0, 1.2), red, true));
    mgr->Add(new CCircleDisp(CCircle<double>(180, 80, 6.5), green, true));
    mgr->Add(new CEllipseDisp(CEllipse<double>(90, 30, 20, 8, 0.75), blue, true));
    const std::vector<CPt2D<double>> square = {{10, 40}, {30, 40}, {30, 60}, {10, 60}};
    styled(mgr->Add(new CPolyDisp(square, false, red, true)), 4, 4, 1, false);
    // One bulge for each of the four vertices, with both signs and zeros among them.
    mgr->Add(new CPolyDisp(square, {0, 0.5, 0, -0.25}, true, green, true));
    const std::vector<CPt2D<double>> ring = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {5, 15}, {15, 15}};
    // Splits the seven points into rims: the first four are the outer square, the last three the
    // triangular hole. The sizes must add up to the number of points.
    const int sizes[] = {4, 3};
    CRingDisp* r = new CRingDisp(ring, sizes, 2, blue, true);
    // Moves the ring after construction, so its outer rim spans x from 150 to 170 instead of 0 to
    // 20.
    r->Offset(CPt2D<double>(150, 0));
    mgr->Add(r);
    mgr->Add(new CNCSplDisp(std::vector<CPt2D<double>>{{0, 0}, {10, 5}, {20, 0}, {30, 8}}, red, true, false, true, 5));
    SFontInfo font(14, 74, 93, 92, "DejaVu Sans");
    font.bUnderline = true;
    mgr->AddText(wxString(L"Gr\u00fc\u00dfe, \u03b1\u03b2\u03b3\nzweite  Zeile"), CPt2D<double>(20, 80), 0.5,
                 HorAlignRight, VerAlignMiddle, font, green, true);

    CGroupDisp* group = new CGroupDisp;
    group->Add(new CLineDisp(CLine2D<double>(1, 1, 5, 5), red, true));
    group->Add(new CCircleDisp(CCircle<double>(3, 3, 1), blue, true));
    group->SetInfo(wxString("a group"), 0);
    mgr->Add(group);
    CColorbar* bar = new CColorbar;
    bar->Add(new CRectDisp(CRect<double>(190, 10, 195, 20), blue, false));
    mgr->Add(bar);
    CLegend* legend = new CLegend;
    legend->Add(new CPtDisp(CPt2D<double>(3, 97), 1, 2, green, false));
    mgr->Add(legend);
    CPart* part = new CPart;
    part->Add(new CRingDisp(CRing2D<double>({{60, 80}, {80, 80}, {80, 95}, {60, 95}}), red, true));
    part->SetLayer(2);
    mgr->Add(part);
    // After the containers: all eight property lines again.
    mgr->AddPoint(CPt2D<double>(199, 99), 0, 1.0f, red, true);
}

}  // namespace shape_test
