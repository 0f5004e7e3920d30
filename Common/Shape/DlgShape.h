#pragma once
// The modeless property dialog of the selected overlay shape, and the logic behind it as plain
// functions: which rows a shape shows, the field texts of its geometry, and applying what the
// user entered. The dialog edits the attached shape in place; the shape manager keeps it on the
// current selection (SetShape on every change of selection or deletion, UpdateData after moves).
#include "Foundation/Records.h"

#include <wx/dialog.h>
#include <wx/string.h>

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSizer;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

namespace QOR {

class CDispMgr;
class CShape;

// The control identifiers of the dialog (the field ids of ShapeDlgApply and ShapeDlgControl).
enum EShapeDlgId : int {
    ShapeDlgForeground = 0,
    ShapeDlgBackground = 1,
    ShapeDlgSolid = 2,
    ShapeDlgMovable = 3,
    ShapeDlgLineWidth = 4,
    ShapeDlgLineStyle = 5,
    ShapeDlgPointSize = 6,
    ShapeDlgPointStyle = 7,
    ShapeDlgAngle = 8,
    ShapeDlgLength = 9,
    ShapeDlgStartArrow = 10,
    ShapeDlgEndArrow = 11,
    ShapeDlgArrowSize = 12,
    ShapeDlgCornerRadius = 13,
    ShapeDlgRulerUnit = 14,
    ShapeDlgMask = 15,
    ShapeDlgData = 16,
    ShapeDlgText = 17,
};

// The rows a shape shows besides the common grid (colours, solid, movable, line width and
// style) and the buttons; all false for no shape. The first class that matches decides, in the
// order point, line (rulers too), rectangle (pictures too), rotated rectangle (grid rulers too),
// arc, fan, circle, ellipse, spline, text, group.
struct SShapeDlgRows {
    bool point = false, angle = false, length = false, arrows = false, cornerRadius = false;
    bool rulerUnit = false, mask = false, data = false, text = false;
};
SShapeDlgRows ShapeDlgRows(const CShape* shape);

// What the dialog's fields hold. The shown texts are those ShapeDlgUpdateData last wrote: a
// field still holding its shown text was not edited, and the shape's own values are used for
// it instead of the text's four digits.
struct SShapeDlgFields {
    int pointSize = 1, pointStyle = 0, arrowSize = 0, cornerRadius = 0, rulerUnit = 1;
    bool startArrow = false, endArrow = false;
    wxString angle, length, mask, data, text;
    wxString shownAngle, shownLength, shownData, shownMask;
};
// The fields of a newly attached shape (spins, arrows, mask, text), then ShapeDlgUpdateData.
void ShapeDlgFill(const CShape* shape, SShapeDlgFields* fields);
// Data (numbers "%.4g"), Angle (degrees in [0, 360)) and, for a line, Length from the shape.
void ShapeDlgUpdateData(const CShape* shape, SShapeDlgFields* fields);
// Enter in the Angle (8), Length (9), Mask (15) or Data (16) field: the geometry of the data
// tokens (blank, comma or semicolon separated; missing or bad ones 0) and the angle go to the
// shape. A line takes a new length only from an edited Length field, keeping its end point
// when it has an end arrow; Angle turns it about its middle. True when the shape changed.
bool ShapeDlgApply(CShape* shape, int id, SShapeDlgFields* fields);
// OK: the edited fields only, length, then angle, then data (with the mask).
bool ShapeDlgApplyEdited(CShape* shape, SShapeDlgFields* fields);
// A spin, check box or choice of the shape (ids 2 to 7 and 10 to 14) set to value; true when the
// shape has that property.
bool ShapeDlgControl(CShape* shape, int id, int value);

// The properties "Cancel" puts back.
struct SShapeDlgSaved {
    SColor fg = SColor(0, 0, 0), bk = SColor(0, 0, 0);
    bool solid = false, drag = false;
    int width = 1, style = 0;
    float pointSize = 1;
    int pointStyle = 0;
};
void ShapeDlgSave(const CShape* shape, SShapeDlgSaved* saved);
// Colours, solid, the four interaction switches (all from the saved drag switch), width, style,
// and a point's size and style; a group gets nothing back.
void ShapeDlgRestore(CShape* shape, const SShapeDlgSaved& saved);

class Dlg_Shape : public wxDialog {
public:
    explicit Dlg_Shape(wxWindow* parent);
    ~Dlg_Shape() override;

    // Attaches a shape (not owned; null for none) and rebuilds the rows for it.
    void SetShape(CShape* shape);
    // A language switch: a dialog made in the new language takes this one's place, manager,
    // shape, position and shown state, and Cancel still restores what the shape was when this
    // one took it; this one is destroyed. Returns the new dialog.
    Dlg_Shape* Remade();
    CShape* GetShape() const { return m_pShape; }
    // Rewrites Data, Angle and Length from the attached shape.
    void UpdateData();
    // The manager the dialog is attached to (set by CDispMgr::AttachDlg); the dialog detaches
    // itself from it when destroyed.
    void SetManager(CDispMgr* mgr) { m_pMgr = mgr; }

    // The handlers, public for tests that drive the dialog without events.
    void OnTextEnter(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    const SShapeDlgFields& Fields() const { return m_fields; }

private:
    void OnForegroundColor(wxCommandEvent& event);
    void OnBackgroundColor(wxCommandEvent& event);
    void OnControl(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnTextUpdate(wxCommandEvent& event);
    // Field texts between the controls and m_fields.
    void PullTexts();
    void PushTexts();
    void SetSwatch(wxButton* button, const wxColour& colour);
    void Repaint();

    wxWindow* m_pParent;
    CShape* m_pShape = nullptr;
    CDispMgr* m_pMgr = nullptr;
    SShapeDlgSaved m_saved;
    SShapeDlgFields m_fields;

    wxButton* m_pFg;
    wxButton* m_pBk;
    wxCheckBox* m_pSolid;
    wxCheckBox* m_pMovable;
    wxSpinCtrl* m_pLineWidth;
    wxChoice* m_pLineStyle;
    wxSpinCtrl* m_pPointSize;
    wxChoice* m_pPointStyle;
    wxTextCtrl* m_pAngle;
    wxTextCtrl* m_pLength;
    wxCheckBox* m_pStartArrow;
    wxCheckBox* m_pEndArrow;
    wxSpinCtrl* m_pArrowSize;
    wxSpinCtrl* m_pCornerRadius;
    wxSpinCtrl* m_pRulerUnit;
    wxTextCtrl* m_pMask;
    wxTextCtrl* m_pData;
    wxTextCtrl* m_pText;
    wxSizer* m_pTop;
    wxSizer* m_pPointRows;
    wxSizer* m_pAngleRow;
    wxSizer* m_pLengthRow;
    wxSizer* m_pArrowRows;
    wxSizer* m_pRadiusRow;
    wxSizer* m_pUnitRow;
    wxSizer* m_pMaskRow;
    wxSizer* m_pDataRow;
    wxSizer* m_pTextRow;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace QOR
