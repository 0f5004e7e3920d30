#pragma once
// The overlay document: an ordered list of owned shapes over a canvas, the layer table, grid,
// snap point and selection, and the mouse and key protocol of the windows that show it.
// Canvas coordinates: one unit per image pixel, x to the right, y downwards. A view rectangle
// is the window area that shows the whole canvas (right and bottom exclusive).
#include "Geom2D/Arc.h"
#include "Geom2D/Circle.h"
#include "Geom2D/Ellipse.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/NCSpl.h"
#include "Geom2D/Poly2D.h"
#include "Geom2D/RectRot.h"
#include "Geom2D/Ring2D.h"
#include "Shape/PolyDisp.h"
#include "Shape/ShapeBase.h"
#include "Shape/TextDisp.h"

#include <iosfwd>
#include <vector>

class wxDC;
class wxWindow;

namespace QOR {

class Dlg_Shape;

class CDispMgr {
public:
    CDispMgr() = default;
    // Copies everything but the image-bound tools; the selection index is copied as it is, and
    // no dialog is attached to the copy.
    CDispMgr(const CDispMgr& other);
    // As the copy; the target keeps its own dialog, which then shows the copied selection.
    CDispMgr& operator=(const CDispMgr& other);
    ~CDispMgr();

    // Exchanges selection, canvas size and colour, shapes and layers; grid, snap and dialogs stay.
    void Swap(CDispMgr& other);
    // Appends a copy of every shape of other (image-bound tools included).
    void Append(const CDispMgr& other);
    // Moves every shape of other to the end of this list; other keeps its other settings.
    void Transfer(CDispMgr* other);

    // The list owns every shape added. Add returns the new index.
    int Add(CShape* shape);
    // Before index (index == count appends); out of range the caller keeps the shape.
    void Insert(int index, CShape* shape);
    // Deletes the shape at a valid index and stores shape there; otherwise nothing.
    void Replace(int index, CShape* shape);
    // Deletes the shape at a valid index; the selection index stays (a dialog showing the
    // removed shape is given the one now at that index, or none).
    void Remove(int index);
    // mode >= 0: that shape (the selection follows); -1 every shape and the layers; -2 every
    // shape; -3 every shape but the image-bound tools. Other modes do nothing.
    void Clear(int mode);
    void MoveToFront(int index);
    void MoveToBack(int index);
    // Puts the shapes at the valid listed indices, in the given order, into a new group appended
    // at the end and selected; needs at least two valid indices.
    void Group(const std::vector<int>& indices);
    // Replaces a group by its members at the end of the list (a part's outlines are deleted).
    void Ungroup(int index);
    // Appends a moved copy of the selected shape and selects it.
    void DupSel();

    int GetCount() const { return static_cast<int>(m_Shapes.size()); }
    const CShape* GetPtr(int index) const;
    CShape* GetPtr(int index);
    const CShape* GetSelPtr() const { return GetPtr(m_nSel); }
    CShape* GetSelPtr() { return GetPtr(m_nSel); }
    int GetSel() const { return m_nSel; }
    // A valid index selects, anything else clears the selection.
    void SetSel(int index);
    // Not owned; null detaches. The dialog shows the selected shape and is told of every change
    // of the selection, every deletion of the shape it shows and every move by mouse or key.
    // A dialog destroyed first detaches itself.
    void AttachDlg(Dlg_Shape* dlg);
    Dlg_Shape* GetDlg() const { return m_pDlg; }

    void EnableDrag(bool on);
    void Offset(const CPt2D<double>& v);
    // About the canvas origin.
    void Rescale(double sx, double sy);
    // The union of all shapes' rectangles and the all-zero rectangle.
    CRect<double> BoundingRect() const;

    // Replaces the content by a DXF drawing (CDxf::Read with the four preparation steps as
    // flagged): the reader's layers, every shape moved so the drawing's extent starts at the
    // origin, a canvas just holding it, black. On failure the content stays as it was; a
    // drawing that expands to more than CDxf::kMaxEntities entities is refused with the message
    // "[OpenDXF] The drawing expands to more than 1000000 entities through its blocks and is not
    // opened: <path>".
    bool OpenDXF(const wchar_t* path, bool connect, bool close, bool parts, bool groupText);

    // The shape-file body (after the file head): reads the "CANVASRGB" line, the "LAYER" lines
    // and the shape records into a fresh manager of the given canvas size (negative as 0) and
    // takes its content over when at least one shape was read; otherwise the content stays.
    bool ReadSHP(std::istream& in, int width, int height);
    // "CANVASRGB", one "LAYER" line per layer (visible flag, colour, name), the shape records.
    void WriteSHP(std::ofstream& out) const;
    // The shapes on an EPS page of the canvas size: y mirrored so the canvas's y-down points land
    // on pixel centres, inside gsave and grestore; nothing without shapes.
    void WriteEPS(std::ofstream& out) const;

    // Drawing export; true when the file was written, false (no file) for an empty manager or
    // a failed write. The manager is never changed: the DXF
    // file gets every layer visible with an R12 name (each unique; "0" in colour 255 when the
    // table is empty), the STL file the closed outlines of a copy turned into parts.
    bool SaveDXF(const wchar_t* path) const;
    // Canvas units as millimetres.
    bool SaveSVG(const wchar_t* path) const;
    bool SaveSTL(const wchar_t* path, double thickness) const;
    // The closed outline of the shape at index (see the source for which shapes have one);
    // false, with ring cleared, when it has none.
    bool GetNestItem(int index, CRing2D<double>* ring) const;

    // Negative sizes become 0.
    void SetCanvSize(int width, int height);
    void SetCanvSize(double width, double height);
    double GetCanvWidth() const { return m_dCanvWidth; }
    double GetCanvHeight() const { return m_dCanvHeight; }
    void SetCanvColor(unsigned char r, unsigned char g, unsigned char b) { m_CanvColor = SColor(r, g, b); }
    const SColor& GetCanvColor() const { return m_CanvColor; }
    // Sizes not above 0 switch the grid off.
    void SetGridSize(double g) { m_dGridSize = g > 0 ? g : 0; }
    double GetGridSize() const { return m_dGridSize; }
    void EnableSnap(bool on) { m_bSnap = on; }
    bool IsSnapEnabled() const { return m_bSnap; }
    bool IsSnapValid() const { return m_bSnapValid; }
    const CPt2D<double>& GetSnapPoint() const { return m_SnapPt; }
    void SetLayerTable(const SLayer* layers, int count);
    const std::vector<SLayer>& GetLayerTable() const { return m_Layers; }
    // Each coordinate to the nearest grid multiple (halves away from zero); no grid, no change.
    void ForceToGrid(CPt2D<double>* p) const;

    // A text at (5, 5) in (50, 250, 50), font size max(canvas height / 30, 5).
    int AddText(const wxString& text);
    int AddText(const wxString& text, const CPt2D<double>& pos, double angle, EHorAlign h, EVerAlign v,
                const SColor& colour, bool drag);
    int AddText(const wxString& text, const CPt2D<double>& pos, double angle, EHorAlign h, EVerAlign v,
                const SFontInfo& font, const SColor& colour, bool drag);
    // The shape's information text; empty for an invalid index or none.
    wxString GetInfo(int index) const;
    // Font size max(canvas height / 40, 5).
    void SetInfo(int index, const wxString& text);
    // A text's text, or a group's direct text members joined; true when not empty.
    bool GetText(int index, wxString* out) const;

    // True when the shape at index is of the class named (or derived); the geometry goes to out.
    bool GetPoint(int index, CPt2D<int>* out) const;
    bool GetPoint(int index, CPt2D<double>* out) const;
    bool GetLine(int index, CLine2D<double>* out) const;
    bool GetRect(int index, CRect<int>* out) const;
    bool GetRect(int index, CRect<double>* out) const;
    bool GetFan(int index, CFan<double>* out) const;
    bool GetCircle(int index, CCircle<double>* out) const;
    bool GetPolygon(int index, CPoly2D<double>* out) const;
    bool GetRing(int index, CRing2D<double>* out) const;
    bool GetNCSpl(int index, CNCSpl<double>* out) const;

    // The closed polygons of the top level and of groups; outer[i] is true for a top-level one
    // and for the first of each group (the later ones of a group are its holes). slots, when
    // given, receives the address of the list slot holding each. Returns the number found.
    int GetClosedPy(std::vector<CPolyDisp*>* polys, std::vector<bool>* outer,
                    std::vector<CShape**>* slots = nullptr);

    // Places the colour bar (the first one of the list, or a new one) beside a canvas of height
    // h with its centre at x - half its width; returns the index of the last shape.
    int SetColorbar(int x, int h, int table, float minimum, float maximum);

    // Shapes drawn with the mouse (see OnLBDown); each returns the new index.
    int CreatePoint(wxWindow* w, int cmdId, const SColor& c);
    int CreateLine(wxWindow* w, int cmdId, const SColor& c);
    int CreateRect(wxWindow* w, int cmdId, const SColor& c);
    int CreateFan(wxWindow* w, int cmdId, const SColor& c);
    int CreateCircle(wxWindow* w, int cmdId, const SColor& c);
    int CreateNCSpl(wxWindow* w, int cmdId, const SColor& c);
    int CreatePolygon(wxWindow* w, int cmdId, const SColor& c, bool closed, CPolyDisp::ECreateMode mode);
    // Abandons a shape still being drawn: the shape at index, when its creation has not ended
    // (so its command id was never sent), is deleted with the selection cleared; true then.
    bool CancelCreate(int index);

    // Shapes from geometry, appended on top; each returns the new index.
    template <class T>
    int AddPoint(const CPt2D<T>& p, unsigned char style, float size, const SColor& c, bool drag);
    template <class T>
    int AddLine(const CLine2D<T>& l, const SColor& c, bool drag);
    template <class T>
    int AddArrow(const CLine2D<T>& l, const SColor& c, bool drag);
    int AddRuler(const CLine2D<double>& l, const SColor& c, bool drag);
    template <class T>
    int AddRect(const CRect<T>& r, const SColor& c, bool drag);
    template <class T>
    int AddRectRot(const CRectRot<T>& r, const SColor& c, bool drag);
    int AddGridRuler(const CRectRot<double>& r, const SColor& c, bool drag);
    int AddFan(const CFan<double>& f, const SColor& c, bool drag);
    int AddProtractor(const CFan<double>& f, const SColor& c, bool drag);
    int AddCircle(const CCircle<double>& circle, const SColor& c, bool drag);
    int AddEllipse(const CEllipse<double>& e, const SColor& c, bool drag);
    template <class T>
    int AddPolygon(const CPoly2D<T>& poly, bool closed, const SColor& c, bool drag);
    template <class T>
    int AddRing(const CRing2D<T>& ring, const SColor& c, bool drag);
    int AddNCSpl(const CNCSpl<double>& spl, const SColor& c, bool drag);

    // Draws into the current OpenGL context (prepared with CShape::PrepareGLWorld).
    void glDraw(const CRect<int>& view);
    // With fill the view is first filled with the canvas colour.
    void Draw(wxDC* dc, const CRect<int>& view, bool fill);

    // The mouse and key protocol. Window points are pixels; view is the window area showing the
    // canvas; out receives the window area to repaint (left unchanged when there is none).
    bool OnMouseMove(const CPt2D<int>& point, bool rotateModifier, const CRect<int>& view, CRect<int>* out);
    bool OnLBDown(const CPt2D<int>& point, const CRect<int>& view, CRect<int>* out);
    bool OnLBUp(const CPt2D<int>& point, const CRect<int>& view, CRect<int>* out);
    bool OnLBDClick(const CPt2D<int>& point, const CRect<int>& view);
    bool OnRBDown(const CPt2D<int>& point, const CRect<int>& view, CRect<int>* out);
    // The arrow keys (toolkit codes 314 to 317) move the selected shape by a grid step (at least 1).
    bool OnKeyDown(int key, const CRect<int>& view, CRect<int>* out);
    // The window rectangle covering a canvas rectangle, widened for the half-pixel origin.
    static CRect<int> CalcROI(const CRect<double>& r, const CPt2D<int>& topLeft, double sx, double sy);

private:
    // The frame every handler shares: false when there is nothing to handle.
    struct SMouseFrame {
        double sx, sy, tolerance;
        CPt2D<double> raw;       // the mouse point on the canvas
        CPt2D<double> working;   // snapped or moved to the grid
    };
    bool MouseFrame(const CPt2D<int>& point, const CRect<int>& view, SMouseFrame* f) const;
    bool ValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    void CopyFrom(const CDispMgr& other);
    void DeleteAll();
    // The attached dialog shows the shape at the selection (none when invalid).
    void DlgShowSel();
    void DlgUpdate();
    // Before a shape is deleted: a dialog showing it shows nothing.
    void DlgRelease(const CShape* shape);

    double m_dCanvWidth = 0;
    double m_dCanvHeight = 0;
    SColor m_CanvColor = SColor(255, 255, 255);
    double m_dGridSize = 1.0;
    bool m_bSnap = true;
    bool m_bSnapValid = false;
    CPt2D<double> m_SnapPt;
    int m_nSel = -1;
    std::vector<CShape*> m_Shapes;
    std::vector<SLayer> m_Layers;
    Dlg_Shape* m_pDlg = nullptr;   // not owned
};

}  // namespace QOR
