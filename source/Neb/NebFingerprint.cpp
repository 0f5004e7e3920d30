/*
 * Folds a document and its 2D shapes into one value by feeding a CFingerprint three parts in a
 * fixed order: figures, settings, shapes. Counts go in ahead of the lists they describe, so
 * neighbouring lists cannot run together. Values that change without an edit are neutralised on
 * copies or rounded first, and the document itself is only read. Shape type names come from typeid
 * and differ between compilers, so the value suits comparison within a running program rather than
 * storage.
 */
#include "Neb/NebFingerprint.h"

#include <cmath>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <wx/string.h>

#include "Figure/NebFile.h"
#include "Fingerprint.h"
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/Layer.h"
#include "Shape/ShapeBase.h"

using QOR::CPt2D;

namespace {

// A coordinate rounded to a grid far finer than a pixel, so that the rounding of a resize's moves
// does not count as a change.
double Snapped(double v, double grid)
{
    // With grid 1e-6, 0.50000004 becomes 500000.04 steps, rounds to 500000 and gives 0.5, the same
    // as an exact 0.5. The grid must not be zero.
    return std::round(v / grid) * grid;
}

// Collects what write puts into a stream as text. The classic locale is set first, because a new
// stream takes the global one, whose decimal comma or digit grouping would change the text and so
// the fingerprint.
std::string StreamText(const std::function<void(std::ostream&)>& write)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    write(os);
    return os.str();
}

void AddFigures(CFingerprint* print, const QOR::CNebFile& doc)
{
    print->Number(doc.NebCount());
    for (int i = 0; i < doc.NebCount(); ++i) {
        const QOR::SNebHeader& header = doc.GetHeader(i);
        print->Bytes(&header, sizeof header);
        print->Bytes(doc.XPtr(i), size_t(doc.XByteSize(i)));
        print->Bytes(doc.YPtr(i), size_t(doc.YByteSize(i)));
        print->Bytes(doc.ZPtr(i), size_t(doc.ZByteSize(i)));
        print->Bytes(doc.CPtr(i), size_t(doc.CByteSize(i)));
        const QOR::SNebInfo& info = doc.GetInfo(i);
        const bool texture = info.texture.IsOk();
        // Write gets a fixed word in place of a texture name, so only the presence of a texture
        // shows in the text. Its size and pixels are added separately below.
        print->Text(StreamText([&](std::ostream& os) { info.Write(os, texture ? L"texture" : L""); }));
        if (texture) {
            print->Number(info.texture.width);
            print->Number(info.texture.height);
            print->Bytes(info.texture.rgb.data(), info.texture.rgb.size());
        }
    }
}

void AddSettings(CFingerprint* print, const QOR::CNebFile& doc)
{
    // A copy is taken so that window size, viewport and angles can be set to constants without
    // touching the document. Two documents that differ only in these give the same text.
    QOR::CSharedInfo shared = doc.GetSharedInfo();
    shared.bMaximized = false;
    shared.winSize = QOR::CSize2D<int>(0, 0);
    shared.viewport = QOR::CRect<float>(0, 0, 1, 1);
    shared.viewAngle[0] = shared.viewAngle[1] = shared.viewAngle[2] = 0;
    // The window switches the light off by itself for figures that are all 2D.
    if (!doc.Has3DNeb())
        shared.bLighting = false;
    print->Text(StreamText([&](std::ostream& os) { shared.Write(os); }));
    print->Text(StreamText([&](std::ostream& os) {
        for (int n = 0; n < 3; ++n) {
            const QOR::SAxisInfo& axis = doc.GetAxis(n);
            os << axis.title << '\n' << doc.GetTicks(n) << '\n' << axis.titleFont << '\n' << axis.bGrid
               << axis.bAutoTick << axis.bAutoLim << ' ' << axis.fMin << ' ' << axis.fMax << '\n';
        }
        // The tick font is taken from the first axis alone, while each axis adds its own title
        // font in the loop.
        os << doc.GetAxis(0).tickFont << '\n';
    }));
}

// The casts test the dynamic type, so classes derived from these two are left out as well. A null
// shape gives false, though the caller has already dropped nulls.
bool IsRebuiltFromSettings(const QOR::CShape* shape)
{
    return dynamic_cast<const QOR::CColorbar*>(shape) || dynamic_cast<const QOR::CLegend*>(shape);
}

// Indices are gathered first so that the count covers just the shapes that are hashed. A skip of
// -1 matches no index.
void AddShapes(CFingerprint* print, const QOR::CDispMgr& mgr, int skip)
{
    std::vector<int> kept;
    for (int i = 0; i < mgr.GetCount(); ++i)
        if (i != skip && mgr.GetPtr(i) && !IsRebuiltFromSettings(mgr.GetPtr(i)))
            kept.push_back(i);
    print->Number(int(kept.size()));
    // Without kept shapes the canvas colour and the layer table do not count either, so changing
    // them alone leaves the value as it was.
    if (kept.empty())
        return;
    print->Colour(mgr.GetCanvColor());
    for (const QOR::SLayer& layer : mgr.GetLayerTable()) {
        print->Number(layer.bVisible ? 1 : 0);
        print->Number(layer.nColor);
        print->Text(layer.strName);
    }
    const double width = mgr.GetCanvWidth(), height = mgr.GetCanvHeight();
    std::vector<CPt2D<double>> outline;
    for (int i : kept) {
        const QOR::CShape* shape = mgr.GetPtr(i);
        print->Text(typeid(*shape).name());
        print->Colour(shape->GetColor());
        print->Colour(shape->GetBKColor());
        print->Number(shape->IsSolidBK() ? 1 : 0);
        print->Number(shape->GetLineWidth());
        print->Number(shape->GetLineStyle());
        print->Number(shape->GetLayer());
        const CPt2D<double> centre = shape->Center();
        // The centre counts as a fraction of the canvas: x = 200 on a width of 800 gives 0.25, and
        // so does 400 on 1600 after a resize. A canvas without a size would mean dividing by zero,
        // so the plain coordinate is used then.
        print->Number(width > 0 ? Snapped(centre.x / width, 1e-6) : Snapped(centre.x, 1e-3));
        print->Number(height > 0 ? Snapped(centre.y / height, 1e-6) : Snapped(centre.y, 1e-3));
        // The outline only reads the shape; the shape interface just does not say so.
        outline.clear();
        const_cast<QOR::CShape*>(shape)->ToPolygon(&outline);
        print->Number(int(outline.size()));
        for (const CPt2D<double>& p : outline) {
            // Outline points are taken relative to the centre, which is already counted above. A
            // move therefore shows in the centre only, and a change of form or size shows here.
            print->Number(Snapped(p.x - centre.x, 1e-3));
            print->Number(Snapped(p.y - centre.y, 1e-3));
        }
        wxString text;
        if (mgr.GetText(i, &text))
            print->Text(std::string(text.utf8_str()));
    }
}

}  // namespace

uint64_t NebDocumentFingerprint(const QOR::CNebFile& doc, const QOR::CDispMgr& shapes, int skip)
{
    CFingerprint print;
    AddFigures(&print, doc);
    AddSettings(&print, doc);
    AddShapes(&print, shapes, skip);
    return print.Value();
}
