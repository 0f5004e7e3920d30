#pragma once
// The base of every overlay shape: drawing properties, interaction switches, the mouse protocol
// and the optional info text. Shapes hold canvas coordinates (doubles, one unit per image pixel,
// y downwards); drawing calls take the window position of the canvas origin and the x and y
// scale from canvas to window pixels. Angles are radians in memory.
#include "Foundation/Records.h"
#include "Geom2D/Rect.h"
#include "Geom2D/Ring2D.h"
#include "Shape/Layer.h"

#include <iosfwd>
#include <string>
#include <vector>

class wxDC;
class wxString;
class wxWindow;

namespace QOR {

class CTextDisp;

class CShape {
public:
    // The mouse interaction in progress. Codes from MsHandle on are the classes' own handles
    // (line: 4 start, 5 end; rectangle: 6 to 9 corners; circle: 10; vertex i: 11 + i).
    using EMSMode = int;
    static constexpr EMSMode MsIdle = 0;
    static constexpr EMSMode MsCreate = 1;
    static constexpr EMSMode MsMove = 2;
    static constexpr EMSMode MsRotate = 3;
    static constexpr EMSMode MsHandle = 4;

    // Black, width 1, solid, layer 0, idle, all interaction switches off.
    CShape();
    // A shape to be drawn with the mouse: both colours c, short dash, mode MsCreate; notify is told
    // cmdId (when above 0) once the creation ends.
    CShape(wxWindow* notify, int cmdId, const SColor& c);
    // Both colours c; drag, move, resize and rotate all set to editable.
    CShape(const SColor& c, bool editable);
    // Copies carry their own copy of the info text.
    CShape(const CShape& other);
    CShape& operator=(const CShape& other);
    virtual ~CShape();

    // Property setters (groups pass them on to their members).
    virtual void SetColor(SColor c) { m_Color = c; }
    virtual void SetBKColor(SColor c) { m_BKColor = c; }
    virtual void SetSolidBK(bool solid) { m_bSolidBK = solid; }
    virtual void SetLineWidth(int width) { m_nLineWidth = width; }
    virtual void SetLineStyle(int style) { m_nLineStyle = style; }
    virtual void EnableDrag(bool on) { m_bDrag = on; }
    virtual void EnableMove(bool on) { m_bMove = on; }
    virtual void EnableResize(bool on) { m_bResize = on; }
    virtual void EnableRotate(bool on) { m_bRotate = on; }
    virtual void SetLayer(int layer) { m_nLayer = layer; }

    // A new copy of the same class.
    virtual CShape* Clone() const = 0;
    virtual CPt2D<double> Center() const = 0;
    // Canvas rectangle covering the shape.
    virtual CRect<double> BoundingRect() const = 0;
    virtual void Offset(const CPt2D<double>& d) = 0;
    virtual void Rescale(double sx, double sy, CPt2D<double> centre) = 0;
    virtual void Rotate(double angle, CPt2D<double> centre) = 0;
    // The shape's outline points (each class says whether it appends or replaces).
    virtual void ToPolygon(std::vector<CPt2D<double>>* out) = 0;

    // OpenGL drawing; the base sets colour, line width and stipple, the classes call it first.
    virtual void glDraw(CPt2D<int> origin, double sx, double sy);
    // Device-context drawing with the pen and brush the list drawer selected. True when the
    // shape changed the context's pen, brush or text colours, so the next shape sets them again.
    virtual bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) = 0;

    // DXF entities; height flips y, colour is the DXF colour index (0: the layer's colour).
    virtual void WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers) = 0;
    // EPS commands in canvas coordinates; true as for Draw.
    virtual bool WriteEPS(std::ofstream& out) = 0;
    // The shape-file record; the base writes the INFO record and returns false. Classes write
    // their record line first and then call it; groups return true.
    virtual bool WriteSHP(std::ofstream& out);
    virtual void WriteSVG(std::ofstream& out) = 0;

    // The mode a press at p would start: 0 miss, 2 body, a handle code on a handle.
    virtual EMSMode HitTest(const CPt2D<double>& p, double tolerance) = 0;
    // Distance from p to the nearest snap point, which goes to snapped; the base gives 100.
    virtual double SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped);

    virtual void OnKeyDown(CRect<double>* dirty);
    virtual void OnLBDClick(const CPt2D<double>& p);
    virtual void OnLBDownCreate(const CPt2D<double>& p);
    // Ends a mouse creation: mode back to idle, the command id queued to the notify window.
    virtual void OnLBUpCreate(const CPt2D<double>& p);
    virtual void OnMouseCreate(const CPt2D<double>& p, CRect<double>* dirty);
    virtual void OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode,
                             CRect<double>* dirty);

    // Mouse protocol. The manager stores HitTest's result as the mode (SetMSMode) of a shape
    // with drag enabled before calling OnLBDown; every step grows dirty by the area to repaint.
    void OnLBDown(const CPt2D<double>& p, double tolerance);
    void OnLBDownDrag(const CPt2D<double>& p, double tolerance);
    void OnLBUp(const CPt2D<double>& p);
    void OnLBUpDrag();
    void OnMouseMove(const CPt2D<double>& p, bool rotateModifier, CRect<double>* dirty);

    // Info text (a text shape, owned): pops up at the mouse while the pointer is over the shape
    // (its interior included) and stays where it popped up until the pointer leaves; follows the
    // mouse while the shape is created or dragged.
    void OnMouseShowInfo(const CPt2D<double>& p, CRect<double>* dirty);
    // Replaces the info text (size > 0 also sets its font size) and returns the area the old one
    // covered; without one creates it (right- and bottom-aligned on its point, Times New Roman,
    // the foreground colour, no background) and returns an empty area.
    CRect<double> SetInfo(const wxString& text, int size);
    // Empty when there is none.
    wxString GetInfo() const;
    void DeleteInfo();
    bool HasInfo() const { return m_pInfo != nullptr; }
    const CTextDisp* GetInfoText() const { return m_pInfo; }
    bool IsInfoShown() const { return m_bInfoShown; }
    // Draws the shown info text: on black when the foreground is light, else on white.
    void DrawInfo(wxDC* dc, const CPt2D<int>& origin, double sx, double sy);

    // Colours, solid flag, width, style, the four switches and the layer.
    void CopyProperty(const CShape& s);
    // The properties a shape file carries per shape; drag, move and rotate stay.
    void SetProperty(SColor fg, SColor bk, bool solid, int width, int style, bool resize, int layer);

    // Ends an SVG element with the shared attributes, each followed by a blank: fill (when
    // fillable), stroke-width above 1, the dash array of the style, stroke; then "/>" and a line end.
    void WriteSVG_Property(std::ofstream& out, bool fillable) const;

    const SColor& GetColor() const { return m_Color; }
    const SColor& GetBKColor() const { return m_BKColor; }
    bool IsSolidBK() const { return m_bSolidBK; }
    int GetLineWidth() const { return m_nLineWidth; }
    int GetLineStyle() const { return m_nLineStyle; }
    bool IsDragEnabled() const { return m_bDrag; }
    bool IsMoveEnabled() const { return m_bMove; }
    bool IsResizeEnabled() const { return m_bResize; }
    bool IsRotateEnabled() const { return m_bRotate; }
    int GetLayer() const { return m_nLayer; }
    EMSMode GetMSMode() const { return m_nMSMode; }
    void SetMSMode(EMSMode mode) { m_nMSMode = mode; }
    int GetCmdId() const { return m_nCmdId; }
    const CPt2D<double>& GetLastPoint() const { return m_LastPt; }

    // The list walkers; the manager and every container use them for their lists. Draw sets each
    // shape's pen (colour, zoomed width, dashes), brush (background when solid, else none) and
    // text colours, leaves out shapes of hidden layers and hands a group the layer table for its
    // own members. WriteDXF picks each shape's DXF colour index (0 for black, else the nearest
    // entry of the DXF palette). WriteEPS states colour, width and dash where they change (all
    // before the first shape unless it is a group, and all again after a shape that changed them)
    // and ends with "1 lw [] 0 setdash". WriteSHP writes the property lines that change (all of
    // them first and after a container) before each record.
    static void Draw(const std::vector<CShape*>& shapes, const std::vector<SLayer>* layers, wxDC* dc,
                     CPt2D<int> origin, double sx, double sy);
    static void WriteDXF(std::ofstream& out, const std::vector<CShape*>& shapes, const std::vector<SLayer>& layers,
                         double height);
    static void WriteEPS(std::ofstream& out, const std::vector<CShape*>& shapes);
    static void WriteSHP(std::ofstream& out, const std::vector<CShape*>& shapes);
    // Reads shape records up to the end of the stream and appends the shapes to shapes; returns
    // how many were appended to shapes itself (members of containers not counted). Unknown lines
    // are skipped and bad numbers read as 0. A record cut short by the end of the stream is
    // dropped and ends reading; a negative count skips its record; counts beyond what the rest
    // of the stream can hold end reading before anything is allocated for them. Containers nest
    // at most kMaxNesting deep: deeper groups are read as members of the deepest one.
    // infoFontSize is the font size of INFO texts.
    static constexpr int kMaxNesting = 64;
    static int ReadSHP(std::istream& in, std::vector<CShape*>* shapes, int infoFontSize);

    // True for the measuring and detection tools that read the image of their window; the
    // manager clears them with its image and leaves them out of copies. False for null.
    static bool DependOnImage(const CShape* shape);
    // List editing that descends into groups. A layer below 0 selects every entry, else the
    // entries on that layer; null entries are skipped.
    // Deletes every text; a group left empty goes, one left with a single member becomes it.
    static void DeleteText(std::vector<CShape*>* list);
    // Strips the outlines (rings and closed polygons) of the selected parts and tidies the
    // groups left behind as DeleteText does; a group keeping several members loses its info text.
    static void DeletePart(int layer, std::vector<CShape*>* list);
    // Appends the outline of every selected part (an empty ring for a part without one), reaching
    // parts inside selected groups; returns the size of rings.
    static int ExtractRingOfPart(const std::vector<CShape*>& list, int layer, std::vector<CRing2D<double>>* rings);
    // The layer's name, "0" when the index is not in the table.
    static std::string GetLayerName(const std::vector<SLayer>& layers, int index);

    // OpenGL state for drawing shapes over a view of size w x h: canvas (0, 0) at the view's
    // top-left corner, y downwards, 900 pixels of room to the left and above. Calls do not nest.
    static void PrepareGLWorld(CSize2D<int> size);
    static void RestoreGLWorld();

    // What glDraw sets: the line width max(1, min(sx, sy) * width) and the stipple pattern of
    // a style (0 for no stipple).
    static float GLLineWidth(int width, double sx, double sy);
    static unsigned short GLStipple(int style);
    // The four dash and gap lengths of a style's toolkit pen; null for a solid pen.
    static const signed char* PenDashes(int style);
    // The SVG dash array of a style; null for none.
    static const char* SVGDashArray(int style);
    // The EPS dash setting of a style ("[] 0 setdash" for solid).
    static const char* EPSDash(int style);

    // A canvas point in window pixels: (x sx + origin.x, y sy + origin.y), unrounded (OpenGL).
    static CPt2D<double> CanvasToWindow(const CPt2D<double>& p, CPt2D<int> origin, double sx, double sy)
    {
        return CPt2D<double>(p.x * sx + origin.x, p.y * sy + origin.y);
    }
    // A window coordinate for a device context: rounded half away from zero (held to +-1e9).
    static int RoundPixel(double v);

    // The OpenGL state that PrepareGLWorld saved.
    static float s_pfVP[4];
    static int s_nDepthTest;
    static int s_nLineStipple;
    static float s_fLineWidth;

protected:
    // Overridden by the image-bound tools (the test behind DependOnImage).
    virtual bool IsImageBound() const { return false; }
    // The layer name of this shape in the table.
    std::string LayerName(const std::vector<SLayer>& layers) const { return GetLayerName(layers, m_nLayer); }

    SColor m_Color;           // pen and text colour
    SColor m_BKColor;         // fill colour of closed shapes and text boxes
    bool m_bSolidBK;          // interior filled with the background colour
    int m_nLineWidth;         // canvas units, scaled by the zoom when drawn
    int m_nLineStyle;         // 0 solid, 1 dot, 2 long dash, 3 short dash, 4 dot dash; others solid
    bool m_bDrag;             // master switch of all mouse editing
    bool m_bMove;
    bool m_bResize;
    bool m_bRotate;
    int m_nLayer;             // index into the layer table
    EMSMode m_nMSMode;
    wxWindow* m_pNotify;      // not owned
    int m_nCmdId;             // posted when above 0
    bool m_bInfoShown;
    CTextDisp* m_pInfo;       // owned
    CPt2D<double> m_LastPt;   // canvas point of the previous mouse event of a drag
};

}  // namespace QOR
