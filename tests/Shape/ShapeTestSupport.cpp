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

const auto* const g_pEnvironment = testing::AddGlobalTestEnvironment(new CToolkitEnvironment);

std::string Trim(const std::string& s)
{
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
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    wxApp::SetInstance(new wxApp);
    int argc = 1;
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
    const std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n" + text + "</svg>\n";
    wxMemoryInputStream stream(doc.data(), doc.size());
    wxXmlDocument xml;
    wxLogNull quiet;
    if (!xml.Load(stream, "UTF-8") || !xml.GetRoot())
        return false;
    for (wxXmlNode* node = xml.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        SSvgElement e;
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
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(&dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    int count = 0;
    for (int i = 0; i < w * h; ++i)
        if (rgb[3 * i] != 255 || rgb[3 * i + 1] != 255 || rgb[3 * i + 2] != 255)
            ++count;
    return count;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace shape_test
