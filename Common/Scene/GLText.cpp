/*
 * Turns a facing direction into two rotation angles and draws the text with a single extruded font
 * shared through a static pointer. Constructing a text looks for the font while there is none;
 * drawing then just checks that it is usable. Copies of a text do not own the font, so its life
 * ends with Uninitialize and not with a text.
 */
#include "Scene/GLText.h"

#include <cmath>
#include <numbers>

#include <unistd.h>

#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <fontconfig/fontconfig.h>

#include "Foundation/Report.h"

namespace QOR {

FTFont* CglText::s_pFont = nullptr;

namespace {

// The font names in the order they are tried.
const char* const kFontNames[] = {"Arial", "Arial Unicode", "Comic Sans MS", "Georgia", "Tahoma"};

std::string& ChosenFontFile()
{
    static std::string path;
    return path;
}

// Set after the "no font" line, so a scene of many texts reports the missing font once.
bool s_bNoFontReported = false;

bool Readable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

// The TrueType file fontconfig gives for a family name, or empty.
std::string MatchTrueType(const char* family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern)
        return std::string();
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        // The format test matters because fontconfig answers with its closest match, which may be
        // another family or another kind of font file.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(format)) == "TrueType")
            path = reinterpret_cast<const char*>(file);
        // The file name belongs to the match, so it has been copied into path before this.
        FcPatternDestroy(match);
    }
    return path;
}

// All names are tried in the folder before fontconfig is asked: a Tahoma file there wins over an
// Arial known to fontconfig.
std::string FindFontFile()
{
    for (const char* name : kFontNames) {
        const std::string path = std::string("/Library/Fonts/") + name + ".ttf";
        if (Readable(path))
            return path;
    }
    for (const char* name : kFontNames) {
        const std::string path = MatchTrueType(name);
        if (Readable(path))
            return path;
    }
    return std::string();
}

}  // namespace

CglText::CglText(const std::string& text, const CPt3D<float>& pos, const CPt3D<float>& dir)
    : m_strText(text), m_Pos(pos), m_Dir(dir)
{
    m_Dir.Normalize();
    const double toDeg = 180.0 / std::numbers::pi;
    const CPt3D<float>& d = m_Dir;
    if (std::fabs(d.x) < 0.999f) {
        // Letters face +z. Direction (0, 1, 0) gives -90 about x and, as y is too steep for the
        // next block, 0 about y. Direction (0, 0, -1) gives 0 and 180 - 0 = 180. A zero vector
        // leaves both angles at 0.
        m_dRotX = -toDeg * std::atan2(double(d.y), std::fabs(double(d.z)));
        if (d.z < -0.001f)
            m_dRotX = -m_dRotX;
    }
    if (std::fabs(d.y) < 0.999f) {
        m_dRotY = toDeg * std::asin(double(d.x));
        if (d.z < -0.001f)
            m_dRotY = 180.0 - m_dRotY;
    }
    Initialize();
}

void CglText::Draw() const
{
    if (!HasFont() || m_strText.empty())
        return;
    // The bytes are read as UTF-8 (invalid bytes become U+FFFD) and handed over as wide
    // characters, so the font never decodes a malformed sequence itself.
    const std::wstring text = Utf8ToWide(m_strText);
    const FTBBox box = s_pFont->BBox(text.c_str());
    const FTPoint lo = box.Lower(), up = box.Upper();
    // GL applies the last call to the letters first: the shift by half the box, then the turn
    // about y, then the one about x.
    glRotated(m_dRotX, 1, 0, 0);
    glRotated(m_dRotY, 0, 1, 0);
    glTranslated((lo.X() - up.X()) / 2, (lo.Y() - up.Y()) / 2, (up.Z() - lo.Z()) / 2);
    s_pFont->Render(text.c_str(), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
}

void CglText::Initialize()
{
    if (s_pFont)
        return;
    const std::string path = FindFontFile();
    if (path.empty()) {
        if (!s_bNoFontReported)
            ReportError("CglText::Initialize", "No TrueType font found; 3D texts are not drawn.");
        s_bNoFontReported = true;
        return;
    }
    s_bNoFontReported = false;
    ChosenFontFile() = path;
    s_pFont = new FTExtrudeFont(path.c_str());
    // The failed font object stays in s_pFont, which stops further searches, while HasFont reports
    // false.
    if (s_pFont->Error()) {
        ReportError("CglText::Initialize", "Failed to load font: " + path + "; 3D texts are not drawn.");
        return;
    }
    // One point at 72 dots per inch is one pixel, which makes one em one unit.
    s_pFont->FaceSize(1, 72);
    s_pFont->Depth(0.2f);
}

void CglText::Uninitialize()
{
    delete s_pFont;
    s_pFont = nullptr;
    ChosenFontFile().clear();
}

bool CglText::HasFont()
{
    return s_pFont && !s_pFont->Error();
}

const std::string& CglText::FontFile()
{
    return ChosenFontFile();
}

}  // namespace QOR
