// The shape-file body of the shape manager and its EPS drawing.
#include "Foundation/Token.h"
#include "Shape/DispMgr.h"
#include "Shape/Ruler.h"

#include <fstream>
#include <istream>

namespace QOR {

namespace {

unsigned char CanvasByte(int v) { return static_cast<unsigned char>(v & 0xff); }

// True when the next five characters are "LAYER"; the stream is left where it was.
bool NextIsLayerLine(std::istream& in)
{
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return false;
    char head[5] = {};
    in.read(head, 5);
    const bool layer = in.gcount() == 5 && std::string(head, 5) == "LAYER";
    in.clear();
    in.seekg(here);
    return layer && in.good();
}

}  // namespace

bool CDispMgr::ReadSHP(std::istream& in, int width, int height)
{
    CDispMgr fresh;
    fresh.SetCanvSize(width, height);
    CToken line(" \r\t\n", true);
    while (line.NextLine(in) && line.TokenCount(0) == 0) {
    }
    if (line.GetToken(0, 0) == "CANVASRGB")
        fresh.SetCanvColor(CanvasByte(line.ToInt(0, 1)), CanvasByte(line.ToInt(0, 2)), CanvasByte(line.ToInt(0, 3)));
    while (NextIsLayerLine(in)) {
        if (!line.NextLine(in))
            return false;
        if (line.TokenCount(0) > 0)
            fresh.m_Layers.emplace_back(line.ToInt(0, 1) > 0, line.ToInt(0, 2), line.GetTokensAfter(0, 2));
    }
    const int side = int(fresh.m_dCanvHeight + 0.5);
    const int infoSize = side < 240 ? 5 : side / 40;
    // Scales are weighed by what they make on this canvas.
    const CScaleCanvas canvas(fresh.m_dCanvWidth, fresh.m_dCanvHeight);
    if (CShape::ReadSHP(in, &fresh.m_Shapes, infoSize) <= 0)
        return false;
    Swap(fresh);
    return true;
}

void CDispMgr::WriteSHP(std::ofstream& out) const
{
    out << "CANVASRGB " << int(m_CanvColor.r) << ' ' << int(m_CanvColor.g) << ' ' << int(m_CanvColor.b) << '\n';
    for (const SLayer& l : m_Layers)
        out << "LAYER " << (l.bVisible ? 1 : 0) << ' ' << l.nColor << ' ' << l.strName << '\n';
    CShape::WriteSHP(out, m_Shapes);
}

void CDispMgr::WriteEPS(std::ofstream& out) const
{
    if (m_Shapes.empty())
        return;
    // Canvas point (x, y) lands on the centre of its pixel of a page whose origin is lower left.
    out << std::dec << "\ngsave\n0.5 " << m_dCanvHeight - 0.5 << " tr\n1 -1 sl\n";
    const CScaleCanvas canvas(m_dCanvWidth, m_dCanvHeight);
    CShape::WriteEPS(out, m_Shapes);
    out << "grestore\n";
}

}  // namespace QOR
