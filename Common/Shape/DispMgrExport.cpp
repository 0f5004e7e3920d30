// Drawing export of the shape manager: DXF R12, SVG, STL of the closed outlines.
#include "Foundation/FileReplace.h"
#include "Mesh/RingStl.h"
#include "Shape/ArcDisp.h"
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"
#include "Shape/GroupDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/Ruler.h"

#include <fstream>
#include <set>
#include <string>

namespace QOR {

namespace {

// The layer table as the DXF file shows it: a copy, every layer visible, names valid for R12
// and unique (an entity names its layer, so two layers must not merge), colours 1 to 255.
std::vector<SLayer> DxfLayers(const std::vector<SLayer>& layers)
{
    // Works on a copy because the caller is const: the adjusted names and colours go into the file
    // while m_Layers keeps the user's own.
    std::vector<SLayer> out = layers;
    // A drawing without layers still gets one, named "0", so the LAYER table is never empty.
    if (out.empty())
        out.emplace_back(true, 255, "0");
    // Names already handed out. The first layer to use a name keeps it and a later one is renamed
    // by its index: a second "WALL" at index 2 becomes "LAYER_2".
    std::set<std::string> used;
    for (size_t i = 0; i < out.size(); ++i) {
        SLayer& l = out[i];
        l.bVisible = true;
        // The name is adjusted before the duplicate test, because two names that differ here may
        // be equal once they are made valid for R12.
        CDxf::EnforceR12LayerName(&l.strName);
        if (l.strName.empty() || used.count(l.strName))
            l.strName = "LAYER_" + std::to_string(i);
        used.insert(l.strName);
        // 0 (by block) and negative (switched off) are not layer colours.
        if (l.nColor < 1 || l.nColor > 255)
            l.nColor = 7;
    }
    return out;
}

void ExportPair(std::ofstream& out, int code, const std::string& value) { out << code << '\n' << value << '\n'; }
// DXF is a run of pairs, the group code on one line and its value on the next. Integer arguments,
// the literal 0 included, pick this overload and print without a decimal point, so code 70 with 1
// gives the lines "70" and "1".
void ExportPair(std::ofstream& out, int code, double value) { out << code << '\n' << value << '\n'; }

// A shape whose outline (ToPolygon) is a closed region.
bool HasClosedOutline(const CShape* s)
{
    // These classes count as closed by their kind alone. Rings, parts and groups are not listed,
    // since GetNestItem has branches of its own for them.
    if (dynamic_cast<const CRectDisp*>(s) || dynamic_cast<const CRectRotDisp*>(s) ||
        dynamic_cast<const CFanDisp*>(s) || dynamic_cast<const CCircleDisp*>(s) ||
        dynamic_cast<const CEllipseDisp*>(s))
        return true;
    // A polyline depends on its own closed flag; for any other class the cast gives null and the
    // answer is false.
    const CPolyDisp* p = dynamic_cast<const CPolyDisp*>(s);
    return p && p->IsClosed();
}

}  // namespace

// Writes header, tables and entities in that order through a CFileReplace and finishes with
// Commit, whose result is returned. An empty drawing returns false before any file is begun.
bool CDispMgr::SaveDXF(const wchar_t* path) const
{
    if (m_Shapes.empty())
        return false;
    CFileReplace file;
    std::ofstream out;
    if (!file.Begin(path, "CDispMgr::SaveDXF") || !file.Open(out, std::ios::out))
        return false;
    // Nine significant digits: every coordinate reads back as the float it came from, so outlines
    // that nearly touch in memory do not cross in the file.
    out.precision(9);
    // One adjusted copy serves both the LAYER table and WriteDXF, so the names the entities use
    // are the names the table declares.
    const std::vector<SLayer> layers = DxfLayers(m_Layers);
    const double W = m_dCanvWidth, H = m_dCanvHeight;
    // Not used by name again, but it has to live until the shapes are written: scales are weighed
    // by what they make on this canvas.
    const CScaleCanvas canvas(W, H);
    ExportPair(out, 999, "Creator: QOR++");
    ExportPair(out, 0, "SECTION");
    ExportPair(out, 2, "HEADER");
    ExportPair(out, 9, "$ACADVER");
    ExportPair(out, 1, "AC1009");
    // Extents and limits both describe the canvas from (0, 0) to (W, H), not the bounding box of
    // the shapes.
    ExportPair(out, 9, "$EXTMIN");
    ExportPair(out, 10, 0.0);
    ExportPair(out, 20, 0.0);
    ExportPair(out, 9, "$EXTMAX");
    ExportPair(out, 10, W);
    ExportPair(out, 20, H);
    ExportPair(out, 9, "$LIMMIN");
    ExportPair(out, 10, 0.0);
    ExportPair(out, 20, 0.0);
    ExportPair(out, 9, "$LIMMAX");
    ExportPair(out, 10, W);
    ExportPair(out, 20, H);
    ExportPair(out, 0, "ENDSEC");

    ExportPair(out, 0, "SECTION");
    ExportPair(out, 2, "TABLES");
    ExportPair(out, 0, "TABLE");
    ExportPair(out, 2, "VPORT");
    ExportPair(out, 70, 1);
    ExportPair(out, 0, "VPORT");
    ExportPair(out, 2, "*Active");
    ExportPair(out, 70, 0);
    // Rows of group code and value, held as doubles, with the code cast back to int when written.
    // The view is centred on the canvas and as high as it: for 200 by 100, codes 12 and 22 give
    // 100 and 50, and code 40 gives 100.
    const double vport[][2] = {{10, 0}, {20, 0}, {11, 1}, {21, 1}, {12, W / 2}, {22, H / 2}, {13, 0}, {23, 0},
                               {14, 0.5}, {24, 0.5}, {15, 0.5}, {25, 0.5}, {16, 0}, {26, 0}, {36, 1}, {17, 0},
                               {27, 0}, {37, 0}, {40, H}, {41, 1}, {42, 50}, {43, 0}, {44, 0}, {50, 0}, {51, 0},
                               {71, 0}, {72, 1}, {73, 1}, {74, 3}, {75, 0}, {76, 0}, {77, 0}, {78, 0}};
    for (const auto& p : vport)
        ExportPair(out, int(p[0]), p[1]);
    ExportPair(out, 0, "ENDTAB");
    ExportPair(out, 0, "TABLE");
    ExportPair(out, 2, "LTYPE");
    ExportPair(out, 70, 1);
    ExportPair(out, 0, "LTYPE");
    ExportPair(out, 2, "CONTINUOUS");
    ExportPair(out, 70, 0);
    ExportPair(out, 3, "Solid line");
    ExportPair(out, 72, 65);
    ExportPair(out, 73, 0);
    ExportPair(out, 40, 0.0);
    ExportPair(out, 0, "ENDTAB");
    ExportPair(out, 0, "TABLE");
    ExportPair(out, 2, "LAYER");
    ExportPair(out, 70, double(layers.size()));
    for (const SLayer& l : layers) {
        ExportPair(out, 0, "LAYER");
        ExportPair(out, 2, l.strName);
        ExportPair(out, 70, 0);
        ExportPair(out, 62, l.nColor);
        ExportPair(out, 6, "CONTINUOUS");
    }
    ExportPair(out, 0, "ENDTAB");
    ExportPair(out, 0, "ENDSEC");

    ExportPair(out, 0, "SECTION");
    ExportPair(out, 2, "ENTITIES");
    CShape::WriteDXF(out, m_Shapes, layers, H);
    ExportPair(out, 0, "ENDSEC");
    ExportPair(out, 0, "EOF");
    return file.Commit(out);
}

bool CDispMgr::SaveSVG(const wchar_t* path) const
{
    if (m_Shapes.empty())
        return false;
    CFileReplace file;
    std::ofstream out;
    if (!file.Begin(path, "CDispMgr::SaveSVG") || !file.Open(out, std::ios::out))
        return false;
    out.precision(9);
    const double W = m_dCanvWidth, H = m_dCanvHeight;
    const CScaleCanvas canvas(W, H);
    // The size in millimetres equals the viewBox size, so one canvas unit is one millimetre: 200
    // by 100 gives "200mm", "100mm" and the viewBox "0 0 200 100".
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "mm\" height=\"" << H
        << "mm\" viewBox=\"0 0 " << W << ' ' << H << "\">\n\n";
    for (CShape* s : m_Shapes)
        s->WriteSVG(out);
    out << "</svg>";
    return file.Commit(out);
}

bool CDispMgr::SaveSTL(const wchar_t* path, double thickness) const
{
    // GenPartAllLayer is given the shape list to change, so it runs on a copy, and GetNestItem
    // then reads the rings from that copy.
    CDispMgr copy(*this);
    CDxf::GenPartAllLayer(&copy.m_Shapes, copy.m_Layers);
    std::vector<CRing2D<double>> rings;
    for (int i = 0; i < copy.GetCount(); ++i) {
        CRing2D<double> ring;
        if (copy.GetNestItem(i, &ring))
            rings.push_back(std::move(ring));
    }
    // Without a single ring the result is false and SaveRingSTL is not called.
    return !rings.empty() && SaveRingSTL(path, rings.data(), int(rings.size()), thickness, true);
}

// Reduces one shape to a ring of outer and inner rims. The ring is cleared first, so a false
// return leaves no outer rim from an earlier call behind.
bool CDispMgr::GetNestItem(int index, CRing2D<double>* ring) const
{
    ring->Clear();
    const CShape* s = GetPtr(index);
    if (!s)
        return false;
    // ToPolygon only reads the shape, but is not declared const in every class.
    auto outline = [](const CShape* shape) {
        std::vector<CPt2D<double>> pts;
        const_cast<CShape*>(shape)->ToPolygon(&pts);
        return pts;
    };
    if (const CRingDisp* r = dynamic_cast<const CRingDisp*>(s)) {
        *ring = r->GetRing();
    } else if (HasClosedOutline(s)) {
        std::vector<CPt2D<double>> pts = outline(s);
        ring->SetORim(&pts);
    } else if (const CPart* part = dynamic_cast<const CPart*>(s)) {
        // Only the first member of a part is looked at, and only if it is a ring; otherwise the
        // ring stays empty and the result is false.
        const CRingDisp* first = part->GetCount() > 0 ? dynamic_cast<const CRingDisp*>(part->GetPtr(0)) : nullptr;
        if (first)
            *ring = first->GetRing();
    } else if (const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(s)) {
        // The order of the members decides: the first closed outline becomes the outer rim and
        // later ones become holes. A rectangle, a circle and an open polyline give the rectangle
        // with a round hole. A ring member replaces whatever was gathered so far and ends the
        // search.
        for (const CShape* m : g->Members()) {
            if (const CRingDisp* r = dynamic_cast<const CRingDisp*>(m)) {
                *ring = r->GetRing();
                break;
            }
            if (!HasClosedOutline(m))
                continue;
            std::vector<CPt2D<double>> pts = outline(m);
            if (ring->ORim().empty())
                ring->SetORim(&pts);
            else
                ring->AddIRim(pts);
        }
    }
    return !ring->ORim().empty();
}

}  // namespace QOR
