#pragma once
// The rules of the VY window that need no display: slice titles, colour-table stepping, the
// canvas-to-picture mapping of the readout, the pan and the magnifier, the placement of an
// inserted image, the pending shape input of a window, and the enable rules of the menu items.
#include <cstdint>

#include <wx/string.h>

#include "Foundation/Records.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Shape/PolyDisp.h"

namespace QOR {
class CDispMgr;
class CFltImg;
}

// The title of a volume window showing a slice. numbered says whether the title already ends
// with a slice number this rule appended; only that number is replaced, any other title keeps
// its last word and gets " <slice>" appended. numbered is set on return.
wxString VYSliceTitle(const wxString& title, int slice, bool* numbered);

// The colour table after Ctrl + Right (step > 0) or Ctrl + Left (step < 0): the built-in tables
// 0 .. 13 in a ring that passes through -1 (true colour) only for an image with true colour.
// A custom table (-2) moves to -1 with Right when there is true colour and stays otherwise.
int VYStepColorTable(int table, bool trueColor, int step);

// The picture pixel under a canvas position, truncated toward zero.
QOR::CPt2D<int> VYPicturePoint(const QOR::CPt2D<int>& position, const QOR::CRect<int>& image, float scale);

// The pixel value of the readout, after a blank: a whole number as an integer (a 16-bit value
// 32819 reads "32819", not "3.282e+04") while the float holds it exactly, anything else with four
// significant digits.
wxString VYPixelValueText(float value);

// The picture point the pan puts at the canvas centre: the centre at the press moved against the
// pointer's way since the press, in picture pixels truncated toward zero.
QOR::CPt2D<int> VYPanTarget(const QOR::CPt2D<int>& centreAtPress, const QOR::CPt2D<int>& press,
                            const QOR::CPt2D<int>& position, float scale);

// The magnifier for a pointer at p: source is the picture rectangle magnified (the middle third of
// what lies under the 300 x 300 square left above the pointer, clipped to the image), square the
// canvas rectangle that shows it three times enlarged, clipped to the snapshot. False (both
// rectangles empty) when nothing is to be magnified.
bool VYMagnifierRects(const QOR::CPt2D<int>& p, const QOR::CRect<int>& image, float scale, int imageWidth,
                      int imageHeight, int snapshotWidth, int snapshotHeight, QOR::CRect<int>* source,
                      QOR::CRect<int>* square);

// Where an image of iw x ih is inserted as an image shape on a W x H canvas: centred, then shrunk
// by a fifth per side until it fits. The shrinking ends for every canvas size: once a step would
// no longer shrink, the rectangle takes the largest centred part that fits.
QOR::CRect<int> VYPlaceInsertedImage(int canvasWidth, int canvasHeight, int imageWidth, int imageHeight);

// int(v + 0.5): the whole size of a canvas side.
inline int VYRounded(double v)
{
    return static_cast<int>(v + 0.5);
}

// Fingerprints of a window's document for the unsaved-changes question: equal content gives equal
// values, a change of content almost surely another one. The image: its size, floats and true
// colour, whether the colour planes were split out of the picture yet or not (display settings,
// the colour table among them, are views, not content). The drawing: canvas, layers and every shape's
// kind, look, geometry and text, except the shape at index skip (a pending input shape that goes
// away with its command); the selection is left out.
uint64_t VYImageFingerprint(const QOR::CFltImg& image);
uint64_t VYDrawingFingerprint(const QOR::CDispMgr& mgr, int skip);

// The pending two-pass shape input of one window. The first run of a command starts a shape of
// its kind in the manager; the shape, once drawn, posts the command id back; the second run of
// that command reads the shape. A new input replaces a pending one (its shape is deleted when it
// was to be removed), and a pending shape answers only the command that started it.
class CVYShapeInput {
public:
    enum EKind { None, Point, Line, Rect, Fan, Circle, Polygon, NCSpl };

    int Index() const { return m_nIndex; }
    int Command() const { return m_nCommand; }
    EKind Kind() const { return m_eKind; }
    bool RemoveFlag() const { return m_bRemove; }
    bool IsPending() const { return m_nIndex >= 0; }

    // True when the shape at the pending index is of kind and was started by command.
    bool Matches(const QOR::CDispMgr& mgr, EKind kind, int command) const;
    // Matches, and then notes that the command's second run has read the shape.
    bool Collect(const QOR::CDispMgr& mgr, EKind kind, int command);
    // Starts a new input: an earlier pending one ends first (see End). Returns the shape's index.
    int Start(QOR::CDispMgr* mgr, wxWindow* window, EKind kind, int command, bool remove,
              bool closed = true, QOR::CPolyDisp::ECreateMode mode = QOR::CPolyDisp::eByVertex);
    // Ends the input: with the remove flag the input shape is deleted (the selection cleared).
    // True when a shape was deleted.
    bool End(QOR::CDispMgr* mgr);
    // Escape: ends the input without its command. The input shape goes, whatever the remove
    // flag, while it is being drawn or once its command has read it and stopped short; a shape
    // just finished, whose command is on its way, stays pending. True when the input ended.
    bool Cancel(QOR::CDispMgr* mgr);
    // The shape at index is about to be deleted by someone else: the pending index keeps naming the
    // input shape; deleting the input shape itself forgets the input.
    void OnShapeRemoved(int index);
    // Forgets the input without touching the shapes.
    void Reset();

private:
    int m_nIndex = -1;
    int m_nCommand = 0;
    EKind m_eKind = None;
    bool m_bRemove = true;
    bool m_bCollected = false;
};

// What the enable rules of the menu items read of a window.
struct SVYUpdateState {
    bool bImage = false;       // the image has pixels
    bool bTrueColor = false;   // the image has true-colour planes
    int nColorTable = 0;
    int nDisplayMode = 0;
    int nShapes = 0;
    int nSel = -1;             // shape selection
    int nBatch = 0;            // batch entries
    int nBatchSel = -1;
    int nDepth = 0;            // volume depth, 0 without a volume
    int nSlice = 0;
    bool bInput = false;       // a two-pass shape input is pending
    bool bPicked = false;      // the window takes part in a pending frame selection
    double dCanvasWidth = 0;
    double dCanvasHeight = 0;
    bool bSelectedGroup = false;  // the selected shape is a group
    bool bAcquiring = false;      // the application records an image acquisition
};

// The enabled state and check mark of one menu item; check -1 leaves the mark alone.
struct SVYItemState {
    bool enable = true;
    int check = -1;
};

// The rule for one id of the Draw, File, View and export items the window builds; ids without a
// rule stay enabled and unchecked.
SVYItemState VYUpdateRule(int id, const SVYUpdateState& state);

// The extent test of the window: a canvas exists when both rounded sides are at least 1.
inline bool VYHasCanvas(const SVYUpdateState& state)
{
    return VYRounded(state.dCanvasWidth) >= 1 && VYRounded(state.dCanvasHeight) >= 1;
}
