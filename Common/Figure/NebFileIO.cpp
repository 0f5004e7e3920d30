// The figure text file (.nbs) and figure data file (.nbd), and the key lines they share with
// the figure command text.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>

#include "Figure/NebFile.h"
#include "Foundation/FieldRule.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

namespace QOR {

namespace {

// One saver serves every document of the program. Save tests it before each texture, so documents
// with textures can be written before a toolkit has installed one.
NebPictureSaver g_pictureSaver = nullptr;

// Key lines are split at blanks, tabs and line ends only.
const char* const kKeyDelimiters = " \t\r\n";

// The index is the figure type, 1 to 10. Save writes these words after BEGIN_ and END_ and
// TypeOfWord turns them back into the index, so the order must follow the type numbers and a
// changed word makes older files unreadable.
const char* const kTypeWords[] = {"",          "BAR2D", "CURVE",       "HEIGHTMAP", "POLARMAP", "BASICSHAPE",
                                  "VOLUME",    "VECTORMAP2D", "BAR3D", "PLATE",     "TEXT3D"};

// Gives the type for the word after BEGIN_, so "CURVE" gives 2. An unknown word gives 0, which
// OpenText also uses for "outside a block", and its lines are then passed over.
int TypeOfWord(const std::string& word)
{
    for (int t = 1; t <= 10; ++t)
        if (word == kTypeWords[t])
            return t;
    return 0;
}

// A colour channel as written, 0..255: a channel outside 0..1 (or NaN, written as 0) is held to
// the nearer end, so no value leaves the range of int.
int Color255(float c)
{
    // The test is negated because NaN fails any comparison; c <= 0 would let it through to the
    // conversion below, which is undefined for it.
    if (!(c > 0.0f))
        return 0;
    if (c >= 1.0f)
        return 255;
    // Adding one half rounds to the nearest step: 0.5 becomes 127.5, then 128. A channel read from
    // a file as n / 255 is therefore written as the same n again.
    return int(c * 255.0f + 0.5f);
}

// Angles are radians in the records and degrees in the files, so each angle passes through this
// pair on its way out or in.
double Degrees(float radians) { return double(radians * 180.0f) / kPi; }
float Radians(float degrees) { return float(double(degrees) * kPi / 180.0); }

// A number above zero counts as on, so 2 reads as true and -1 as false.
bool Flag(const CToken& t, int k) { return t.ToInt(0, k) > 0; }

// Three channels 0..255; a value beyond them is held to the nearer end.
void ReadColor(const CToken& t, int k, float* rgb)
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = float(std::clamp(t.ToInt(0, k + c), 0, 255)) / 255.0f;
}

// Reads five numbers from token k on, then the face name. The face comes last because it may
// contain blanks: with k = 4 on the Legend line, tokens 4 to 8 are the numbers and the face is all
// that follows token 8.
void ReadFont(const CToken& t, int k, SFontInfo* f)
{
    f->nPointSize = t.ToInt(0, k);
    f->nFamily = t.ToInt(0, k + 1);
    f->nStyle = t.ToInt(0, k + 2);
    f->nWeight = t.ToInt(0, k + 3);
    f->bUnderline = t.ToInt(0, k + 4) > 0;
    f->SetFace(t.GetTokensAfter(0, k + 4).c_str());
}

void ReadLimits(const CToken& t, SAxisInfo* axis)
{
    axis->fMin = t.ToFloat(0, 1);
    axis->fMax = t.ToFloat(0, 2);
    // Keeps the lower limit below the upper one by moving the lower: "7 3" becomes 2 to 3 and "5
    // 5" becomes 4 to 5. The negated form also replaces a lower limit that is NaN.
    if (!(axis->fMin < axis->fMax))
        axis->fMin = axis->fMax - 1;
}

// Writes a blank before each channel and no line end, so the caller puts the key in front and must
// end the line itself.
void WriteColor(std::ostream& os, const float* rgb)
{
    os << ' ' << Color255(rgb[0]) << ' ' << Color255(rgb[1]) << ' ' << Color255(rgb[2]);
}

// The closing slash stays, so a file name can be appended directly: "a/b.nbs" gives "a/". A path
// without a slash gives an empty folder, and names joined to it stay relative.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Takes the file name first, so a dot in a folder name is not mistaken for an extension. Only the
// last extension goes: "run.1.nbs" gives "run.1".
std::wstring StemOf(const std::wstring& path)
{
    const std::wstring name = FileNameOf(path);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// Decides between the two file formats by name alone, ignoring case, so "A.NBD" is a data file. A
// null path counts as an empty name and gives false.
bool HasNbdExtension(const wchar_t* path)
{
    const std::wstring name = FileNameOf(path ? path : L"");
    const size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos)
        return false;
    std::wstring ext = name.substr(dot + 1);
    for (wchar_t& c : ext)
        c = wchar_t(std::towlower(c));
    return ext == L"nbd";
}

// A file named inside a figure file: a plain name in the folder of the figure file, never a
// path of its own.
bool SiblingPath(const wchar_t* textPath, const std::string& name, std::wstring* out)
{
    // Both kinds of slash are refused on any platform, so a file is judged alike wherever it is
    // read. The output path is left untouched on refusal.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return false;
    *out = FolderOf(textPath) + Utf8ToWide(name);
    return true;
}

// Reads element k of the part as a number in its own type.
void WriteElement(std::ostream& os, const unsigned char* p, int code, int k)
{
    switch (code) {
    // The 8-bit types are widened to int because a stream would print them as characters, not as
    // numbers.
    case DataInt8: os << int(int8_t(p[k])); break;
    case DataUInt8: os << int(p[k]); break;
    // The wider types are copied out byte by byte, since an element inside the raw block need not
    // lie at an address aligned for its type.
    case DataInt16: { int16_t v; std::memcpy(&v, p + 2 * k, 2); os << v; break; }
    case DataUInt16: { uint16_t v; std::memcpy(&v, p + 2 * k, 2); os << v; break; }
    case DataInt32: { int32_t v; std::memcpy(&v, p + 4 * k, 4); os << v; break; }
    case DataUInt32: { uint32_t v; std::memcpy(&v, p + 4 * k, 4); os << v; break; }
    case DataFloat: { float v; std::memcpy(&v, p + 4 * k, 4); os << v; break; }
    case DataDouble: { double v; std::memcpy(&v, p + 8 * k, 8); os << v; break; }
    default: os << int(p[k]); break;
    }
}

}  // namespace

void SetNebPictureSaver(NebPictureSaver saver) { g_pictureSaver = saver; }

// ---------------------------------------------------------------- writers

void CSharedInfo::Write(std::ostream& os) const
{
    // ReadSharedAxisKey reads these lines back by key and token position, so a key or the order of
    // its values can only change in both places. The number format is that of the stream, which
    // Save sets to the classic locale.
    os << "Maximized " << (bMaximized ? 1 : 0) << '\n';
    os << "WinSize " << winSize.width << ' ' << winSize.height << '\n';
    os << "Viewport " << viewport.left << ' ' << viewport.top << ' ' << viewport.right << ' ' << viewport.bottom
       << '\n';
    os << "OrthoProj " << (bOrthoProj ? 1 : 0) << '\n';
    os << "FixedAspect " << (bFixedAspect ? 1 : 0) << '\n';
    os << "ViewingAngle " << Degrees(viewAngle[0]) << ' ' << Degrees(viewAngle[1]) << ' ' << Degrees(viewAngle[2])
       << '\n';
    os << "BKRGB";
    WriteColor(os, bkRGB);
    // WriteColor leaves its line open, so the line end of BKRGB stands in front of this key, and
    // that of Axis in front of the next.
    os << "\nAxis " << (bAxis ? 1 : 0);
    WriteColor(os, axisRGB);
    os << "\nColorbar " << (bColorbar ? 1 : 0) << ' ' << colorbarPos.x << ' ' << colorbarPos.y << ' '
       << colorbarSize.width << ' ' << colorbarSize.height << '\n';
    // The font goes last on the line because its face name may hold blanks; the reader takes it
    // from token 4 on.
    os << "Legend " << (bLegend ? 1 : 0) << ' ' << legendPos.x << ' ' << legendPos.y << ' ' << legendFont << '\n';
    os << "Lighting " << (bLighting ? 1 : 0) << ' ' << Degrees(lightAngle[0]) << ' ' << Degrees(lightAngle[1]);
    for (float a : ambient)
        os << ' ' << a;
    os << '\n';
}

// Writes the lines that ReadFigureKey understands, one key per line. The name is written unquoted
// to the end of its line and is read back the same way.
void SNebInfo::Write(std::ostream& os, const std::wstring& textureName) const
{
    os << "Name " << name << '\n';
    os << "Sample " << nSample << '\n';
    os << "PointStyle " << nPointStyle << '\n';
    os << "PointSize " << fPointSize << '\n';
    os << "LineStyle " << nLineStyle << '\n';
    os << "LineWidth " << nLineWidth << '\n';
    os << "BarWidth " << fBarWidth << '\n';
    os << "3DTxtSize " << f3DTextSize << '\n';
    os << "ShowPoint " << (bShowPoint ? 1 : 0) << '\n';
    os << "ShowEdge " << (bShowEdge ? 1 : 0) << '\n';
    os << "ShowSurf " << (bShowSurf ? 1 : 0) << '\n';
    os << "ShowTex " << (bShowTex ? 1 : 0) << '\n';
    os << "PointColorTable " << nPointColorTable << '\n';
    os << "EdgeColorTable " << nEdgeColorTable << '\n';
    os << "SurfColorTable " << nSurfColorTable << '\n';
    os << "PointRGB";
    WriteColor(os, pointRGB);
    os << "\nEdgeRGB";
    WriteColor(os, edgeRGB);
    os << "\nSurfRGB";
    WriteColor(os, surfRGB);
    os << '\n';
    if (!textureName.empty())
        os << "TexFile " << WideToUtf8(textureName) << '\n';
    os << "Alpha " << fAlpha << '\n';
    // The box is written as a low and high pair per axis, x0 x1 y0 y1 z0 z1, and the reader sorts
    // the columns accordingly.
    os << "ClipBox " << clipBox.x0 << ' ' << clipBox.x1 << ' ' << clipBox.y0 << ' ' << clipBox.y1 << ' '
       << clipBox.z0 << ' ' << clipBox.z1 << '\n';
    os << "VRMode " << int(vrMode) << '\n';
    // The three volume lists have no count of their own; the reader derives it from the number of
    // tokens. An empty list still writes its bare key, which makes the reader clear the list
    // instead of keeping the defaults.
    os << "RGBPos";
    for (int32_t p : volRGBPos)
        os << ' ' << p;
    os << "\nRGBColor";
    for (const CPt3D<float>& c : volRGB)
        os << ' ' << c.x << ' ' << c.y << ' ' << c.z;
    os << "\nAlphaPos";
    for (const CPt2D<int>& a : volAlphaPos)
        os << ' ' << a.x << ' ' << a.y;
    os << '\n';
}

// ---------------------------------------------------------------- key lines

bool CNebFile::ReadSharedAxisKey(const CToken& t, bool commandText)
{
    const std::string key = t.GetToken(0, 0);
    CSharedInfo& s = m_shared;
    if (key == "Maximized") {
        s.bMaximized = Flag(t, 1);
    } else if (key == "WinSize") {
        s.winSize.width = std::clamp(t.ToInt(0, 1), kNebMinWinSize, kNebMaxWinSize);
        s.winSize.height = std::clamp(t.ToInt(0, 2), kNebMinWinSize, kNebMaxWinSize);
    } else if (key == "Viewport") {
        s.viewport = CRect<float>(t.ToFloat(0, 1), t.ToFloat(0, 2), t.ToFloat(0, 3), t.ToFloat(0, 4));
    } else if (key == "OrthoProj") {
        s.bOrthoProj = Flag(t, 1);
    } else if (key == "FixedAspect") {
        s.bFixedAspect = Flag(t, 1);
    } else if (key == "ViewingAngle") {
        for (int k = 0; k < 3; ++k)
            s.viewAngle[k] = Radians(t.ToFloat(0, 1 + k));
    } else if (key == "BKRGB") {
        ReadColor(t, 1, s.bkRGB);
    } else if (key == "Axis") {
        s.bAxis = Flag(t, 1);
        ReadColor(t, 2, s.axisRGB);
    } else if (key == "Colorbar") {
        s.bColorbar = Flag(t, 1);
        // Command text only switches the colour bar on or off; position and size are left as they
        // are, since its line need not carry them. Legend and Lighting follow the same rule.
        if (!commandText) {
            s.colorbarPos = CPt2D<float>(t.ToFloat(0, 2), t.ToFloat(0, 3));
            const int w = t.ToInt(0, 4), h = t.ToInt(0, 5);
            // A width or height that is not positive falls back to 10 or 200, so the bar keeps an
            // area to draw in.
            s.colorbarSize = CSize2D<int>(w > 0 ? w : 10, h > 0 ? h : 200);
        }
    } else if (key == "Legend") {
        s.bLegend = Flag(t, 1);
        if (!commandText) {
            s.legendPos = CPt2D<float>(t.ToFloat(0, 2), t.ToFloat(0, 3));
            ReadFont(t, 4, &s.legendFont);
        }
    } else if (key == "Lighting") {
        s.bLighting = Flag(t, 1);
        if (!commandText) {
            s.lightAngle[0] = Radians(t.ToFloat(0, 2));
            s.lightAngle[1] = Radians(t.ToFloat(0, 3));
            for (int k = 0; k < 4; ++k)
                s.ambient[k] = t.ToFloat(0, 4 + k);
        }
    } else if (key.size() >= 4 && (key[0] == 'X' || key[0] == 'Y' || key[0] == 'Z') &&
               (key.substr(1) == "Title" || key.substr(1) == "Ticks" || key.substr(1) == "Lim" ||
                key.substr(1) == "TitleFont")) {
        // The letters X, Y and Z have consecutive codes, so "YLim" gives axis 1. The length test
        // above admits "XLim", the shortest of these keys, and leaves the bare "X", "Y" and "Z" to
        // ReadFigureKey as data lines.
        const int n = key[0] - 'X';
        const std::string what = key.substr(1);
        // Titles and tick text take the whole rest of the line, since they may consist of several
        // words. A title font in command text ends in false here, like an unknown key.
        if (what == "Title")
            m_axis[n].title = t.GetTokensAfter(0, 0);
        else if (what == "Ticks")
            SetTicks(n, t.GetTokensAfter(0, 0));
        else if (what == "Lim")
            ReadLimits(t, &m_axis[n]);
        else if (!commandText)
            ReadFont(t, 1, &m_axis[n].titleFont);
        else
            return false;
    } else if (key == "TickFont" && !commandText) {
        // One line serves all three axes; Save writes the tick font of axis 0 only.
        ReadFont(t, 1, &m_axis[0].tickFont);
        m_axis[1].tickFont = m_axis[0].tickFont;
        m_axis[2].tickFont = m_axis[0].tickFont;
    } else if (key == "Grid") {
        for (int n = 0; n < 3; ++n)
            m_axis[n].bGrid = Flag(t, 1 + n);
    } else if (key == "AutoTick") {
        for (int n = 0; n < 3; ++n)
            m_axis[n].bAutoTick = Flag(t, 1 + n);
    } else if (key == "AutoLim") {
        for (int n = 0; n < 3; ++n)
            m_axis[n].bAutoLim = Flag(t, 1 + n);
    } else {
        return false;
    }
    return true;
}

// Changes only the given record and the xyz lists, not the figure list, so the caller decides when
// the style reaches a figure. Text keys take the rest of the line, the others fixed token
// positions.
bool CNebFile::ReadFigureKey(const CToken& t, SNebInfo* info, int figureIndex, bool commandText,
                             const std::string& folder, std::vector<float>* xyz)
{
    const std::string key = t.GetToken(0, 0);
    const int count = t.TokenCount(0);
    // While an inline block is read at the end of the list there is no header at that index yet,
    // so the index is checked first and the figure counts as having no true colours.
    const bool trueColor = ValidIndex(figureIndex) && m_headers[size_t(figureIndex)].nColorCount != 0;
    if (key == "X" || key == "Y" || key == "Z") {
        // Data lines are accepted only inside an inline block, where the caller passes an array of
        // three lists; a null pointer means the data came from the data file.
        if (commandText || !xyz)
            return false;
        std::vector<float>& list = xyz[key[0] - 'X'];
        // A second line for the same axis replaces the first instead of extending it. The key
        // itself is a token, so count is at least 1 and the reserved size cannot go below zero.
        list.clear();
        list.reserve(size_t(count - 1));
        for (int k = 1; k < count; ++k)
            list.push_back(t.ToFloat(0, k));
    } else if (key == "Name") {
        info->name = t.GetTokensAfter(0, 0);
    } else if (key == "Sample") {
        info->nSample = std::max(t.ToInt(0, 1), 1);
    } else if (key == "PointStyle") {
        info->nPointStyle = t.ToInt(0, 1);
    } else if (key == "PointSize") {
        info->fPointSize = t.ToFloat(0, 1);
    } else if (key == "LineStyle") {
        info->nLineStyle = t.ToInt(0, 1);
    } else if (key == "LineWidth") {
        info->nLineWidth = std::max(t.ToInt(0, 1), 1);
    } else if (key == "BarWidth") {
        info->fBarWidth = t.ToFloat(0, 1);
    } else if (key == "3DTxtSize") {
        info->f3DTextSize = t.ToFloat(0, 1);
    } else if (key == "ShowPoint") {
        info->bShowPoint = Flag(t, 1);
    } else if (key == "ShowEdge") {
        info->bShowEdge = Flag(t, 1);
    } else if (key == "ShowSurf") {
        info->bShowSurf = Flag(t, 1);
    } else if (key == "ShowTex") {
        info->bShowTex = Flag(t, 1);
    } else if (key == "PointColorTable") {
        // Points have no true-colour choice here: -2 is held to -1, the solid colour.
        info->nPointColorTable = std::clamp(t.ToInt(0, 1), -1, 13);
    } else if (key == "EdgeColorTable" || key == "SurfColorTable") {
        // A value of -2 or below asks for true colours and is granted only if the figure's header
        // has a colour count; otherwise it becomes -1, so drawing does not look for colours that
        // are not there.
        int v = t.ToInt(0, 1);
        if (v <= -2)
            v = trueColor ? -2 : -1;
        else if (commandText && v >= 14)
            v = 13;
        (key[0] == 'E' ? info->nEdgeColorTable : info->nSurfColorTable) = v;
    } else if (key == "PointRGB") {
        ReadColor(t, 1, info->pointRGB);
    } else if (key == "EdgeRGB") {
        ReadColor(t, 1, info->edgeRGB);
    } else if (key == "SurfRGB") {
        ReadColor(t, 1, info->surfRGB);
    } else if (key == "TexFile") {
        if (commandText)
            return false;
        std::wstring path;
        // A refused name or a picture that fails to load leaves the figure without a texture; the
        // key still counts as read, so a lost picture does not stop the file from opening.
        if (!SiblingPath(Utf8ToWide(folder).c_str(), t.GetTokensAfter(0, 0), &path) || !LoadPicture(path.c_str(), &info->texture))
            info->texture.Clear();
    } else if (key == "Alpha") {
        info->fAlpha = t.ToFloat(0, 1);
    } else if (key == "ClipBox") {
        // The box is normalised, 0..1 per axis: a value beyond is held to the nearest end, one
        // that is no number takes the whole axis's end.
        static constexpr SFieldRule kLow = FieldRange(0, 1, 0, nullptr), kHigh = FieldRange(0, 1, 1, nullptr);
        const auto low = [&](int col) { return float(FieldHeld(kLow, t.ToFloat(0, col))); };
        const auto high = [&](int col) { return float(FieldHeld(kHigh, t.ToFloat(0, col))); };
        // SetCube takes the three low ends first, the line gives pairs: columns 1, 3 and 5 are the
        // lows and 2, 4 and 6 the highs.
        info->clipBox.SetCube(low(1), low(3), low(5), high(2), high(4), high(6));
    } else if (key == "VRMode") {
        // Any number but 1 selects the three planes.
        info->vrMode = t.ToInt(0, 1) == 1 ? VRFull : VRTriplane;
    } else if (key == "RGBPos" && !commandText) {
        info->volRGBPos.clear();
        for (int k = 1; k < count; ++k)
            info->volRGBPos.push_back(t.ToInt(0, k));
    } else if (key == "RGBColor" && !commandText) {
        info->volRGB.clear();
        // Only complete triples are used: a line of 8 tokens has 7 numbers after the key and gives
        // 2 colours, the last number being dropped.
        for (int k = 0; k < (count - 1) / 3; ++k)
            info->volRGB.emplace_back(t.ToFloat(0, 1 + 3 * k), t.ToFloat(0, 2 + 3 * k), t.ToFloat(0, 3 + 3 * k));
    } else if (key == "AlphaPos" && !commandText) {
        info->volAlphaPos.clear();
        // Pairs follow the same rule: 6 tokens hold 5 numbers and give 2 pairs.
        for (int k = 0; k < (count - 1) / 2; ++k)
            info->volAlphaPos.emplace_back(t.ToInt(0, 1 + 2 * k), t.ToInt(0, 2 + 2 * k));
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- data file

bool CNebFile::SaveNBD(const wchar_t* path)
{
    // An empty document is refused without a message, because the reader requires a figure count
    // above zero.
    if (NebCount() == 0)
        return false;
    CFileReplace file;
    if (!file.Begin(path, "CNebFile::SaveNBD"))
        return false;
    WriteNBD(&file);
    return file.Commit();
}

// Writes all headers first and then all blocks in the same order, the layout OpenNBD depends on.
// It cannot be const, since it brings two header fields up to date on the way. It returns nothing:
// the callers learn the outcome from the commit.
void CNebFile::WriteNBD(CFileReplace* file)
{
    for (int i = 0; i < NebCount(); ++i) {
        SNebHeader& h = m_headers[size_t(i)];
        h.nHeaderSize = 48;
        // The field has 32 bits, so a larger block is recorded as INT32_MAX while its bytes are
        // still written in full. OpenNBD works out sizes with CalcDataBytes and does not rely on
        // this field.
        h.nDataBytes = int32_t(std::min<int64_t>(DataByteSize(i), INT32_MAX));
        file->Write(&h, sizeof h);
    }
    for (int i = 0; i < NebCount(); ++i)
        file->Write(m_data[size_t(i)], size_t(DataByteSize(i)));
}

// Checks the headers against the file size, then reads the blocks into a separate document, which
// replaces this one only at the end. An early return therefore leaves the present figures as they
// were.
bool CNebFile::OpenNBD(const wchar_t* path)
{
    long long fileBytes = 0;
    std::ifstream in;
    if (!IsRegularFile(path, &fileBytes) || !OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    SNebHeader first;
    // This first read only serves to learn the header size and the figure count; the loop below
    // reads the same header again as figure 0.
    if (!in.read(reinterpret_cast<char*>(&first), sizeof first)) {
        ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("Not a figure data file: %s"), {PathText(path)});
        return false;
    }
    // No writer makes headers below 44 bytes; a smaller size could not bound the figure count.
    const uint32_t headerSize = uint32_t(first.nHeaderSize);
    if (!first.IsValid() || headerSize > 48 || headerSize < 44 || first.nNebCount <= 0) {
        ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("Not a figure data file: %s"), {PathText(path)});
        return false;
    }
    const int64_t n = first.nNebCount;
    // The product is formed in 64 bits, so a large count cannot wrap round. 1000 figures with
    // 48-byte headers need 48000 bytes, and a shorter file is refused before the loop starts.
    const int64_t headerBytes = n * int64_t(headerSize);
    if (headerBytes > fileBytes) {
        ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("The file is shorter than its headers: %s"), {PathText(path)});
        return false;
    }
    // Returns to the start because headers shorter than 48 bytes stand closer together than the
    // read above assumed.
    in.seekg(0);
    CNebFile doc;
    int64_t blockBytes = 0;
    SNebHeader h;
    for (int64_t i = 0; i < n; ++i) {
        if (!in.read(reinterpret_cast<char*>(&h), std::streamsize(headerSize))) {
            ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("The file is shorter than its headers: %s"), {PathText(path)});
            return false;
        }
        // A header below 48 bytes does not bring a full colour count, and h is reused from figure
        // to figure, so the field is cleared before the checks and the size calculation use it.
        if (headerSize < 48)
            h.nColorCount = 0;
        if (!h.IsValid()) {
            ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("Invalid figure header: %s"), {PathText(path)});
            return false;
        }
        // The sum of the blocks is compared with the file size before the figure is inserted, so a
        // header that promises more than the file holds is refused before memory is taken for it.
        blockBytes += h.CalcDataBytes();
        if (headerBytes + blockBytes > fileBytes) {
            ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("The file is shorter than its figures: %s"), {PathText(path)});
            return false;
        }
        if (doc.InsertNeb(doc.NebCount(), h) < 0) {
            ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("A figure has no elements: %s"), {PathText(path)});
            return false;
        }
    }
    for (int i = 0; i < doc.NebCount(); ++i) {
        // The stream now stands behind the last header, and the blocks follow in figure order
        // without gaps, so no seeking is needed.
        if (!in.read(reinterpret_cast<char*>(doc.m_data[size_t(i)]), std::streamsize(doc.DataByteSize(i)))) {
            ReportError("CNebFile::OpenNBD", QOR_UI_TEXT("The file is shorter than its figures: %s"), {PathText(path)});
            return false;
        }
    }
    // A data file holds no view settings or axis records, so these are set afresh for the figures
    // just read. A text file's own lines are applied later, over this result.
    doc.ResetSharedInfoAxis();
    Swap(doc);
    return true;
}

// ---------------------------------------------------------------- text file

bool CNebFile::Save(const wchar_t* path, const TextAppendix& appendix)
{
    if (NebCount() == 0)
        return false;
    if (HasNbdExtension(path))
        return SaveNBD(path);
    const std::wstring wpath = path;
    const std::wstring folder = FolderOf(wpath), stem = StemOf(wpath);
    // Bars and curves are written as numbers in the text; any other type needs the data file. Once
    // one figure needs it, WriteNBD stores all of them there, bars and curves included, so that
    // figure positions agree in both files.
    bool needData = false;
    for (const SNebHeader& h : m_headers)
        if (h.nNebType != NebBar2D && h.nNebType != NebCurve && h.nNebType != NebBar3D)
            needData = true;
    // The text file, its data file and its textures are one document, committed together.
    CFileReplace text, data;
    std::vector<std::unique_ptr<CFileReplace>> textures;
    std::ofstream out;
    if (!text.Begin(path, "CNebFile::Save") || !text.Open(out, std::ios::out))
        return false;
    // Fixes the decimal point and leaves out digit grouping, whatever locale the program runs in;
    // a decimal comma would change the numbers on reading.
    out.imbue(std::locale::classic());
    out << "QOR++ NEB token file\n";
    if (needData) {
        // This must be the second line, the only place where OpenText looks for it. Without a data
        // file the blank line below takes that place.
        out << "DATAFILE " << WideToUtf8(stem + L".nbd") << '\n';
        if (!data.Begin((folder + stem + L".nbd").c_str(), "CNebFile::Save"))
            return false;
        WriteNBD(&data);
    }
    out << '\n';
    m_shared.Write(out);
    for (int n = 0; n < 3; ++n)
        out << char('X' + n) << "Title " << m_axis[n].title << '\n';
    for (int n = 0; n < 3; ++n)
        out << char('X' + n) << "Ticks " << GetTicks(n) << '\n';
    for (int n = 0; n < 3; ++n)
        out << char('X' + n) << "TitleFont " << m_axis[n].titleFont << '\n';
    out << "TickFont " << m_axis[0].tickFont << '\n';
    out << "Grid " << int(m_axis[0].bGrid) << ' ' << int(m_axis[1].bGrid) << ' ' << int(m_axis[2].bGrid) << '\n';
    out << "AutoTick " << int(m_axis[0].bAutoTick) << ' ' << int(m_axis[1].bAutoTick) << ' '
        << int(m_axis[2].bAutoTick) << '\n';
    out << "AutoLim " << int(m_axis[0].bAutoLim) << ' ' << int(m_axis[1].bAutoLim) << ' ' << int(m_axis[2].bAutoLim)
        << '\n';
    for (int n = 0; n < 3; ++n)
        out << char('X' + n) << "Lim " << m_axis[n].fMin << ' ' << m_axis[n].fMax << '\n';
    for (int i = 0; i < NebCount(); ++i) {
        const SNebHeader& h = m_headers[size_t(i)];
        // A type outside 1 to 10 has no word in the table, so the figure gets no block; the test
        // also keeps the index within the table.
        if (h.nNebType < 1 || h.nNebType > 10)
            continue;
        const char* word = kTypeWords[h.nNebType];
        out << "\nBEGIN_" << word << '\n';
        if (h.nNebType == NebBar2D || h.nNebType == NebCurve || h.nNebType == NebBar3D) {
            const int counts[3] = {h.nXCount, h.nYCount, h.nZCount};
            const int codes[3] = {h.nXType, h.nYType, h.nZType};
            const unsigned char* parts[3] = {XPtr(i), YPtr(i), ZPtr(i)};
            for (int a = 0; a < 3; ++a) {
                // An absent part writes no line at all, and the reader then leaves its list empty.
                if (counts[a] <= 0)
                    continue;
                out << char('X' + a);
                for (int k = 0; k < counts[a]; ++k) {
                    out << ' ';
                    WriteElement(out, parts[a], codes[a], k);
                }
                out << '\n';
            }
        }
        const SNebInfo& info = m_infos[size_t(i)];
        std::wstring textureName;
        if (info.texture.IsOk() && g_pictureSaver) {
            // The number in the name is the figure position counted from 1, which keeps the
            // textures of one document apart: figure 0 of "run.nbs" gets "run_tex1.png".
            textureName = stem + L"_tex" + std::to_wstring(i + 1) + L".png";
            // Each texture has its own heap object because the parts list below keeps plain
            // pointers, which must stay valid until the commit.
            auto texture = std::make_unique<CFileReplace>();
            if (!texture->Begin((folder + textureName).c_str(), "CNebFile::Save"))
                return false;
            // A picture that could not be written is marked on its own part, and the common commit
            // then settles the outcome for all files.
            if (!g_pictureSaver(texture->TempPath().c_str(), info.texture))
                texture->Fail();
            textures.push_back(std::move(texture));
        }
        info.Write(out, textureName);
        out << "END_" << word << '\n';
    }
    out << '\n';
    // The second entry is null when there is no data file. The pointers refer to locals of this
    // call, so the appendix must not keep them.
    std::vector<CFileReplace*> parts = {&text, needData ? &data : nullptr};
    for (const std::unique_ptr<CFileReplace>& texture : textures)
        parts.push_back(texture.get());
    // Runs after the last figure, while the text stream is still open, so the caller can add lines
    // to it and its own files to the list before anything is committed.
    if (appendix && !appendix(out, &parts))
        return false;
    // The stream is closed first so that its buffered text has reached the temporary before the
    // files are exchanged.
    text.Close(out);
    return CFileReplace::CommitTogether(parts);
}

bool CNebFile::Open(const wchar_t* path)
{
    if (HasNbdExtension(path))
        return OpenNBD(path);
    return OpenText(path);
}

// Reads the data file first, if one is named, then walks the lines as a small state machine:
// shared and axis keys apply at once, while a figure's keys gather in a scratch record that is
// stored at its END_ line. A block without that line therefore leaves no trace in the figure list.
bool CNebFile::OpenText(const wchar_t* path)
{
    std::ifstream in;
    if (!IsRegularFile(path) || !OpenFileStream(in, path, std::ios::in | std::ios::binary)) {
        ReportError("CNebFile::Open", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
        return false;
    }
    std::string line;
    if (!CToken::GetLine(in, &line) || line.find("QOR++ NEB token") == std::string::npos) {
        ReportError("CNebFile::Open", QOR_UI_TEXT("Not a figure file: %s"), {PathText(path)});
        return false;
    }
    // Read into a fresh document: a failure leaves this one as it was.
    CNebFile doc;
    CToken t(kKeyDelimiters, true);
    // The second line is used up whether or not it names a data file; Save puts a blank line there
    // when it does not.
    CToken::GetLine(in, &line);
    t.Clear();
    t.AddLine(line);
    if (t.GetToken(0, 0) == "DATAFILE" && t.TokenCount(0) >= 2) {
        std::wstring dataPath;
        if (!SiblingPath(path, t.GetTokensAfter(0, 0), &dataPath)) {
            ReportError("CNebFile::Open", QOR_UI_TEXT("The data file must lie beside the figure file: %s"),
                        {PathText(path)});
            return false;
        }
        // OpenNBD has reported the failure itself, so no second message follows.
        if (!doc.OpenNBD(dataPath.c_str()))
            return false;
    }
    const std::string folder = WideToUtf8(FolderOf(path));
    // The position of the next figure to be filled. It advances only when a block has been stored,
    // which keeps the text blocks in step with the figures from the data file.
    int k = 0;
    int blockType = 0;   // 0 outside a block
    bool inlineBlock = false;
    SNebInfo scratch;
    std::vector<float> xyz[3];
    while (CToken::GetLine(in, &line)) {
        t.Clear();
        t.AddLine(line);
        if (t.TokenCount(0) == 0)
            continue;
        const std::string key = t.GetToken(0, 0);
        // Reading stops at this key; the rest of the file is not looked at here.
        if (key == "CANVASRGB")
            break;
        // Shared keys are tried before the block state is considered, so they work inside a block
        // too, and a figure key must not share a name with one of them.
        if (doc.ReadSharedAxisKey(t, false))
            continue;
        if (blockType == 0) {
            if (key.rfind("BEGIN_", 0) != 0)
                continue;
            const int type = TypeOfWord(key.substr(6));
            // These types carry their numbers in the block, so they need no figure from the data
            // file, and the three lists start empty for each block.
            if (type == NebBar2D || type == NebCurve || type == NebBar3D) {
                blockType = type;
                inlineBlock = true;
                scratch.Reset(type);
                for (std::vector<float>& v : xyz)
                    v.clear();
            } else if (type != 0 && k < doc.NebCount() && doc.GetNebType(k) == type) {
                // Other types are accepted only if the data file gave a figure of that type at
                // this position. Otherwise the state stays outside a block and the figure lines up
                // to the next BEGIN_ are skipped.
                blockType = type;
                inlineBlock = false;
                scratch.Reset(type);
            }
            continue;
        }
        if (key == std::string("END_") + kTypeWords[blockType]) {
            if (!inlineBlock) {
                // The data are already in place from the data file; only the style is taken from
                // the text.
                doc.m_infos[size_t(k)] = scratch;
                ++k;
            } else if (!xyz[1].empty()) {
                // Y decides the number of elements, and X or Z is dropped unless its length
                // agrees: 5 X values beside 4 Y values leave a figure with Y only. A block without
                // Y values adds no figure.
                if (xyz[0].size() != xyz[1].size())
                    xyz[0].clear();
                if (xyz[2].size() != xyz[1].size())
                    xyz[2].clear();
                SNebHeader h;
                h.nNebType = blockType;
                h.nXCount = int32_t(xyz[0].size());
                h.nYCount = int32_t(xyz[1].size());
                h.nZCount = int32_t(xyz[2].size());
                int placed = -1;
                // At the end of the list the figure is simply appended. Otherwise the data file
                // already supplied one here, and the text version takes its place: with k = 1 of 3
                // figures, the insertion makes 4 and moves the old one to 2, where it is removed,
                // leaving 3.
                if (k == doc.NebCount()) {
                    placed = doc.InsertNeb(k, h);
                } else if ((placed = doc.InsertNeb(k, h)) >= 0) {
                    if (doc.GetNebType(k + 1) == blockType)
                        doc.m_infos[size_t(k)] = doc.m_infos[size_t(k + 1)];
                    doc.RemoveNeb(k + 1);
                }
                if (placed >= 0) {
                    // The parts lie one behind the other in the block, so the pointer moves on by
                    // the size of each: with 4 values per axis, Y starts at byte 16 and Z at byte
                    // 32. An empty part moves it by nothing, and its copy is skipped because its
                    // data pointer may be null.
                    unsigned char* p = doc.XPtr(k);
                    for (const std::vector<float>& v : xyz) {
                        if (!v.empty())
                            std::memcpy(p, v.data(), v.size() * sizeof(float));
                        p += v.size() * sizeof(float);
                    }
                    doc.m_infos[size_t(k)] = scratch;
                    ++k;
                }
            }
            // The block ends here even if no figure could be stored, so the following BEGIN_ line
            // is recognised.
            blockType = 0;
            continue;
        }
        // The result is ignored on purpose of the format: a key that is not known is passed over
        // and the rest of the block still counts.
        doc.ReadFigureKey(t, &scratch, k, false, folder, inlineBlock ? xyz : nullptr);
    }
    // The document is exchanged only after the whole text has been read; the former content goes
    // away with the local object.
    Swap(doc);
    return true;
}

}  // namespace QOR
