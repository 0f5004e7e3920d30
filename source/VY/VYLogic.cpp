/*
 * Turns window state, canvas geometry and document content into plain results that window code can
 * act on. The two fingerprint functions feed a document into one running value in a fixed order,
 * so changing that order or the fields fed changes the result for unchanged content. Lasting state
 * lives in CVYShapeInput: Start records index, kind and command, Collect marks the shape as read
 * on the command's second run, and End or Cancel finishes the input. Deletions made elsewhere have
 * to reach OnShapeRemoved, or the stored index names another shape. The geometry functions and
 * VYUpdateRule keep nothing between calls and depend only on their arguments.
 */
#include "VY/VYCommandIds.h"
#include "VY/VYLogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "Display/FltImg.h"
#include "Fingerprint.h"
#include "Shape/DispMgr.h"
#include "Shape/Layer.h"
#include "Shape/ShapeBase.h"

using QOR::CPt2D;
using QOR::CRect;

namespace {

using CVYFingerprint = CFingerprint;

void AddBytePlane(CVYFingerprint* print, const QOR::CImg2D<unsigned char>& plane)
{
    // The size goes in ahead of the bytes, so a 2 x 6 plane and a 3 x 4 plane holding the same 12
    // bytes do not feed the same sequence. A plane without memory still contributes its size.
    print->Number(plane.Width());
    print->Number(plane.Height());
    if (plane.Ptr())
        print->Bytes(plane.Ptr(), size_t(plane.Width()) * size_t(plane.Height()));
}

// The true colour as the user sees it, wherever it is held: a picture's colour stays in its
// display picture until a command first reads the colour planes, which are then split out of it
// (CFltImg::PII_to_RGB); until that split the display picture holds the full-size picture. Either
// holder gives the same value for the same colours, so the split alone changes nothing.
void AddTrueColour(CVYFingerprint* print, const QOR::CFltImg& image)
{
    const int w = image.Width(), h = image.Height();
    const QOR::CImg2D<unsigned char>& red = image.Red();
    // The planes count as the holder only at full image size; otherwise the display picture is
    // tried.
    if (red.Width() == w && red.Height() == h && !red.IsEmpty()) {
        AddBytePlane(print, red);
        AddBytePlane(print, image.Green());
        AddBytePlane(print, image.Blue());
        return;
    }
    const QOR::SDispPicture* picture = image.DisplayPicture();
    if (!picture || !picture->IsOk() || picture->width != w || picture->height != h) {
        print->Number(-1);  // the colour is held nowhere
        return;
    }
    // The picture interleaves its three channels, so each pass starts at byte 0, 1 or 2 and steps
    // by 3. Width and height are repeated per channel because AddBytePlane does so for each plane;
    // both branches have to feed the same sequence.
    for (size_t channel = 0; channel < 3; ++channel) {
        print->Number(w);
        print->Number(h);
        print->StridedBytes(picture->rgb.data() + channel, size_t(w) * size_t(h), 3);
    }
}

}  // namespace

uint64_t VYImageFingerprint(const QOR::CFltImg& image)
{
    CVYFingerprint print;
    print.Number(image.Width());
    print.Number(image.Height());
    if (image.IsEmpty())
        return print.Value();
    print.Bytes(image.Data(), size_t(image.Width()) * size_t(image.Height()) * sizeof(float));
    // The flag is fed even when it is 0, which keeps a grey image apart from one with the same
    // floats and true colour.
    print.Number(image.HasTrueColor() ? 1 : 0);
    if (image.HasTrueColor())
        AddTrueColour(&print, image);
    return print.Value();
}

uint64_t VYDrawingFingerprint(const QOR::CDispMgr& mgr, int skip)
{
    CVYFingerprint print;
    // Canvas and layers are saved with shapes only (the canvas of an image is the image's size).
    const int saved = mgr.GetCount() - (skip >= 0 && skip < mgr.GetCount() ? 1 : 0);
    // With one shape and skip 0, saved is 0 and the value is that of an untouched print. A drawing
    // holding nothing but the pending input shape thus equals an empty one, whatever its canvas
    // and layers.
    if (saved <= 0)
        return print.Value();
    print.Number(mgr.GetCanvWidth());
    print.Number(mgr.GetCanvHeight());
    print.Colour(mgr.GetCanvColor());
    for (const QOR::SLayer& layer : mgr.GetLayerTable()) {
        print.Number(layer.bVisible ? 1 : 0);
        print.Number(layer.nColor);
        print.Text(layer.strName);
    }
    std::vector<CPt2D<double>> outline;
    for (int i = 0; i < mgr.GetCount(); ++i) {
        if (i == skip)
            continue;
        const QOR::CShape* shape = mgr.GetPtr(i);
        if (!shape)
            continue;
        // The type name tells apart shapes of different classes that share box and outline. Its
        // text is up to the compiler, so these values suit comparison within one build, not
        // storage.
        print.Text(typeid(*shape).name());
        print.Colour(shape->GetColor());
        print.Colour(shape->GetBKColor());
        print.Number(shape->IsSolidBK() ? 1 : 0);
        print.Number(shape->GetLineWidth());
        print.Number(shape->GetLineStyle());
        print.Number(shape->GetLayer());
        print.Rect(shape->BoundingRect());
        // The outline only reads the shape; the shape interface just does not say so.
        outline.clear();
        const_cast<QOR::CShape*>(shape)->ToPolygon(&outline);
        // The point count goes in before the points, so the end of one outline cannot be mistaken
        // for the start of what follows.
        print.Number(int(outline.size()));
        for (const CPt2D<double>& p : outline) {
            print.Number(p.x);
            print.Number(p.y);
        }
        wxString text;
        if (mgr.GetText(i, &text))
            print.Text(std::string(text.utf8_str()));
    }
    return print.Value();
}

wxString VYSliceTitle(const wxString& title, int slice, bool* numbered)
{
    wxString base = title;
    if (*numbered) {
        // Searches from the end. With numbered set, "Head scan 12" and slice 13 give "Head scan
        // 13"; a title that is just "12" has no blank, leaves an empty base and becomes "13". With
        // numbered clear, "Head 2" and slice 5 give "Head 2 5".
        const int blank = title.Find(' ', true);
        base = blank == wxNOT_FOUND ? wxString() : title.Left(static_cast<size_t>(blank));
    }
    *numbered = true;
    if (base.empty())
        return wxString::Format("%d", slice);
    return base + wxString::Format(" %d", slice);
}

int VYStepColorTable(int table, bool trueColor, int step)
{
    if (step > 0) {
        // Both ends of the upward ring are handled here; the plain increment below also takes true
        // colour (-1) to table 0. With true colour the order is 12, 13, -1, 0, without it 12, 13,
        // 0.
        if (table == 13 || table == QOR::CFltImg::kCustomTable)
            return trueColor ? QOR::CFltImg::kTrueColor : (table == 13 ? 0 : table);
        return table + 1;
    }
    // The custom table has to be caught before the final decrement, which would turn -2 into -3.
    if (table == QOR::CFltImg::kCustomTable)
        return table;
    if (table == QOR::CFltImg::kTrueColor)
        return 13;
    if (table == 0)
        return trueColor ? QOR::CFltImg::kTrueColor : 13;
    return table - 1;
}

CPt2D<int> VYPicturePoint(const CPt2D<int>& position, const CRect<int>& image, float scale)
{
    // Truncation sends offsets just left of or above the image to pixel 0 as well: at scale 4 an
    // offset of -3 gives -0.75, hence 0. A result of 0 therefore does not prove that the position
    // lies on the image. The scale must not be zero.
    return CPt2D<int>(static_cast<int>((position.x - image.left) / scale),
                      static_cast<int>((position.y - image.top) / scale));
}

wxString VYPixelValueText(float value)
{
    // 2^24: every whole number up to it is exact in a float.
    constexpr float kExactWhole = 16777216.0f;
    // The size test also keeps the cast to int in range. NaN and infinity fail it and take the
    // "%.4g" path.
    if (std::fabs(value) <= kExactWhole && value == std::trunc(value))
        return wxString::Format(" %d", static_cast<int>(value));
    return wxString::Format(" %.4g", value);
}

CPt2D<int> VYPanTarget(const CPt2D<int>& centreAtPress, const CPt2D<int>& press, const CPt2D<int>& position,
                       float scale)
{
    // The shift is measured from the press, not from the previous move, so truncation errors do
    // not add up during a drag. At scale 2, moving the pointer 30 to the right puts the centre 15
    // picture pixels to the left.
    return CPt2D<int>(centreAtPress.x - static_cast<int>((position.x - press.x) / scale),
                      centreAtPress.y - static_cast<int>((position.y - press.y) / scale));
}

namespace {

// A rectangle wholly outside the area comes back with its edges crossed, not as an empty one at
// the border, so callers test the result with NonEmpty.
CRect<int> Clip(CRect<int> r, int width, int height)
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    return r;
}

bool NonEmpty(const CRect<int>& r)
{
    return r.left < r.right && r.top < r.bottom;
}

}  // namespace

bool VYMagnifierRects(const CPt2D<int>& p, const CRect<int>& image, float scale, int imageWidth, int imageHeight,
                      int snapshotWidth, int snapshotHeight, CRect<int>* source, CRect<int>* square)
{
    // The square under the pointer is mapped to picture pixels, cut to its middle third, and
    // mapped back. For p (500, 400), image origin (0, 0) and scale 2, the square x 200..500
    // becomes picture x 100..250, the third is 150..200, and on the canvas that is 300..400.
    CRect<int> m = Clip(CRect<int>(p.x - 300, p.y - 300, p.x, p.y), snapshotWidth, snapshotHeight);
    const int x0 = static_cast<int>((m.left - image.left) / scale);
    const int y0 = static_cast<int>((m.top - image.top) / scale);
    const int x1 = static_cast<int>((m.right - image.left) / scale);
    const int y1 = static_cast<int>((m.bottom - image.top) / scale);
    const int dx = (x1 - x0) / 3, dy = (y1 - y0) / 3;
    CRect<int> s = Clip(CRect<int>(x0 + dx, y0 + dy, x1 - dx, y1 - dy), imageWidth, imageHeight);
    // The edges are recomputed from whole picture pixels, so the enlarged square follows the
    // source actually chosen and not the raw 300 pixel square. Adding 0.5 rounds to nearest
    // because left and top are already clipped to zero or more.
    const int L = static_cast<int>(s.left * scale + 0.5f) + image.left;
    const int T = static_cast<int>(s.top * scale + 0.5f) + image.top;
    const int R = static_cast<int>(s.right * scale + 0.5f) + image.left;
    const int B = static_cast<int>(s.bottom * scale + 0.5f) + image.top;
    const int w = R - L, h = B - T;
    // One source width on either side makes the square three times as wide: 300..400 grows to
    // 200..500, which ends at the pointer again.
    m = Clip(CRect<int>(L - w, T - h, R + w, B + h), snapshotWidth, snapshotHeight);
    if (!NonEmpty(s) || !NonEmpty(m)) {
        *source = CRect<int>(0, 0, 0, 0);
        *square = CRect<int>(0, 0, 0, 0);
        return false;
    }
    *source = s;
    *square = m;
    return true;
}

CRect<int> VYPlaceInsertedImage(int canvasWidth, int canvasHeight, int imageWidth, int imageHeight)
{
    int left = static_cast<int>(0.5 * canvasWidth - 0.5 * imageWidth);
    int top = static_cast<int>(0.5 * canvasHeight - 0.5 * imageHeight);
    int right = left + imageWidth, bottom = top + imageHeight;
    // Each pass takes a fifth off all four edges, leaving about three fifths of both sides and
    // keeping the centre. A 200 x 100 image on a 100 x 100 canvas starts at x -50..150, goes to
    // 120 x 60, then to 72 x 36 at x 14..86, y 32..68.
    while (right - left > canvasWidth || bottom - top > canvasHeight) {
        const int dx = static_cast<int>(0.2 * (right - left));
        const int dy = static_cast<int>(0.2 * (bottom - top));
        // Reached only when both sides are below 5, where a fifth truncates to 0 and the loop
        // would never end.
        if (dx == 0 && dy == 0) {
            // Too small to shrink by fifths: the centred part that fits.
            const int w = std::min(right - left, canvasWidth);
            const int h = std::min(bottom - top, canvasHeight);
            left = (canvasWidth - w) / 2;
            top = (canvasHeight - h) / 2;
            right = left + w;
            bottom = top + h;
            break;
        }
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    return CRect<int>(left, top, right, bottom);
}

// Shape input.

namespace {

// The manager's typed getters serve as the kind test: only their success matters, and the geometry
// they fill in is dropped.
bool ShapeIsOfKind(const QOR::CDispMgr& mgr, int index, CVYShapeInput::EKind kind)
{
    switch (kind) {
    case CVYShapeInput::Point: {
        CPt2D<double> p;
        return mgr.GetPoint(index, &p);
    }
    case CVYShapeInput::Line: {
        QOR::CLine2D<double> l;
        return mgr.GetLine(index, &l);
    }
    case CVYShapeInput::Rect: {
        CRect<double> r;
        return mgr.GetRect(index, &r);
    }
    case CVYShapeInput::Fan: {
        QOR::CFan<double> f;
        return mgr.GetFan(index, &f);
    }
    case CVYShapeInput::Circle: {
        QOR::CCircle<double> c;
        return mgr.GetCircle(index, &c);
    }
    case CVYShapeInput::Polygon: {
        QOR::CPoly2D<double> p;
        return mgr.GetPolygon(index, &p);
    }
    case CVYShapeInput::NCSpl: {
        QOR::CNCSpl<double> s;
        return mgr.GetNCSpl(index, &s);
    }
    case CVYShapeInput::None:
        break;
    }
    return false;
}

}  // namespace

bool CVYShapeInput::Matches(const QOR::CDispMgr& mgr, EKind kind, int command) const
{
    // The stored kind alone is not enough, since it only records what was started; the manager is
    // asked what the index holds now.
    return m_nIndex >= 0 && m_eKind == kind && m_nCommand == command && ShapeIsOfKind(mgr, m_nIndex, kind);
}

bool CVYShapeInput::Collect(const QOR::CDispMgr& mgr, EKind kind, int command)
{
    if (!Matches(mgr, kind, command))
        return false;
    // Cancel reads this mark to tell a finished shape that its command has already seen from one
    // still waiting for it.
    m_bCollected = true;
    return true;
}

int CVYShapeInput::Start(QOR::CDispMgr* mgr, wxWindow* window, EKind kind, int command, bool remove, bool closed,
                         QOR::CPolyDisp::ECreateMode mode)
{
    // The old input has to end before the new fields are stored, because End acts on the previous
    // index and remove flag. It also clears the collected mark for the new input.
    End(mgr);
    const QOR::SColor green(50, 250, 50);
    int index = -1;
    switch (kind) {
    case Point: index = mgr->CreatePoint(window, command, green); break;
    case Line: index = mgr->CreateLine(window, command, green); break;
    case Rect: index = mgr->CreateRect(window, command, green); break;
    case Fan: index = mgr->CreateFan(window, command, green); break;
    case Circle: index = mgr->CreateCircle(window, command, green); break;
    case Polygon: index = mgr->CreatePolygon(window, command, green, closed, mode); break;
    case NCSpl: index = mgr->CreateNCSpl(window, command, green); break;
    case None: break;
    }
    m_nIndex = index;
    // A negative index from the manager leaves no input pending, and the kind is set to None to
    // agree with that.
    m_eKind = index >= 0 ? kind : None;
    m_nCommand = command;
    m_bRemove = remove;
    return index;
}

bool CVYShapeInput::End(QOR::CDispMgr* mgr)
{
    bool removed = false;
    if (m_bRemove && m_nIndex >= 0 && m_nIndex < mgr->GetCount()) {
        // The selection is dropped before the deletion, so it cannot go on naming an index that is
        // removed or shifted.
        mgr->SetSel(-1);
        mgr->Clear(m_nIndex);
        removed = true;
    }
    Reset();
    return removed;
}

bool CVYShapeInput::Cancel(QOR::CDispMgr* mgr)
{
    if (m_nIndex < 0)
        return false;
    // CancelCreate covers a shape still being drawn. When it declines and the index is still
    // valid, the shape is finished, and only a collected one is deleted here. An index past the
    // end has nothing to delete, so the input is simply forgotten.
    if (!mgr->CancelCreate(m_nIndex) && m_nIndex < mgr->GetCount()) {
        if (!m_bCollected)
            return false;
        mgr->SetSel(-1);
        mgr->Clear(m_nIndex);
    }
    Reset();
    return true;
}

void CVYShapeInput::OnShapeRemoved(int index)
{
    // With the input at index 5, removing shape 2 moves it to 4, removing shape 7 leaves it at 5,
    // and removing shape 5 ends the input.
    if (m_nIndex < 0)
        return;
    if (index == m_nIndex)
        Reset();
    else if (index < m_nIndex)
        --m_nIndex;
}

void CVYShapeInput::Reset()
{
    // The remove flag is left as it was; Start sets it for the next input.
    m_nIndex = -1;
    m_nCommand = 0;
    m_eKind = None;
    m_bCollected = false;
}

// Enable rules.

SVYItemState VYUpdateRule(int id, const SVYUpdateState& s)
{
    SVYItemState out;
    const bool empty = !s.bImage && s.nShapes == 0 && s.nBatch == 0;
    // Single ids come first, then ranges, and the first match returns. The ranges compare ids
    // numerically, so a command inserted between two range ends in the id list takes on that
    // range's rule.
    switch (id) {
    case EVYCmd::FileClose:  // Close
    case EVYCmd::FileSave:  // Save
        out.enable = !empty;
        return out;
    case EVYCmd::ViewCopy:  // Copy
        out.enable = s.bImage || s.nShapes > 0;
        return out;
    default:
        break;
    }
    if (id >= EVYCmd::FileExportBMP && id <= EVYCmd::FileExport3DRawData) {  // File > Export
        if (id == EVYCmd::FileExportDXF || id == EVYCmd::FileExportSTL || id == EVYCmd::FileExportSVG)
            out.enable = s.nShapes > 0;
        else if (id == EVYCmd::FileExportEPS)
            out.enable = s.bImage || s.nShapes > 0;
        else if (id == EVYCmd::FileExport3DImage || id == EVYCmd::FileExport3DRawData)
            out.enable = s.nDepth > 0;
        else
            out.enable = s.bImage;
        return out;
    }
    if (id >= EVYCmd::ViewDispModeAutoStretch && id <= EVYCmd::ViewDispModeNormalization) {  // display mode
        out.enable = s.bImage;
        // The comparison stores 0 or 1, which sets or clears the mark; items whose rule does not
        // touch check keep -1.
        out.check = s.nDisplayMode == id - EVYCmd::ViewDispModeAutoStretch;
        return out;
    }
    if (id >= EVYCmd::ViewColorTrueColor && id <= EVYCmd::ViewColorHighContrast) {  // colour scheme
        if (id == EVYCmd::ViewColorTrueColor) {
            out.enable = s.bImage && s.bTrueColor;
            out.check = s.nColorTable == -1;
        } else {
            out.enable = s.bImage;
            // The id's distance from ViewColorGray is the table number, so these ids must stay in
            // the order of the tables.
            out.check = s.nColorTable == id - EVYCmd::ViewColorGray;
        }
        return out;
    }
    if (id >= EVYCmd::ViewGotoFirst && id <= EVYCmd::ViewGotoNextDownOrRight) {  // go to
        const bool backward = id == EVYCmd::ViewGotoFirst || id == EVYCmd::ViewGotoPageUp || id == EVYCmd::ViewGotoPreviousUpOrLeft;
        bool can = false;
        // A volume takes precedence over a batch. With depth 10, slice 0 allows only forward moves
        // and slice 9 only backward ones. A batch without a selected entry (-1) allows neither.
        if (s.nDepth > 0)
            can = backward ? s.nSlice > 0 : s.nSlice < s.nDepth - 1;
        else
            can = backward ? s.nBatchSel > 0 : s.nBatchSel >= 0 && s.nBatchSel < s.nBatch - 1;
        out.enable = !s.bPicked && !s.bInput && can;
        return out;
    }
    if (id == EVYCmd::ViewMultiImg) {
        out.enable = s.nBatch > 0 || s.nDepth > 0;
        return out;
    }
    if (id == EVYCmd::DrawCanvasColor || id == EVYCmd::DrawCanvasSize) {
        out.enable = !s.bImage;
        return out;
    }
    if (id >= EVYCmd::DrawCreatePoint && id <= EVYCmd::DrawCreateImage) {
        out.enable = VYHasCanvas(s) && !s.bInput;
        return out;
    }
    if (id >= EVYCmd::DrawSelDuplicate && id <= EVYCmd::DrawSelProp) {
        out.enable = s.nSel >= 0;
        return out;
    }
    if (id == EVYCmd::DrawGroup) {
        out.enable = s.nShapes > 0 && !s.bInput;
        return out;
    }
    if (id == EVYCmd::DrawUngroup) {
        out.enable = s.bSelectedGroup;
        return out;
    }
    if (id >= EVYCmd::DrawDelAll && id <= EVYCmd::DrawPartition) {
        out.enable = s.nShapes > 0;
        return out;
    }
    return out;
}
