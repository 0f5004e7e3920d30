#pragma once
#include <wx/dialog.h>
#include <wx/string.h>

namespace QOR {
class CToken;
class CNebFile;
}  // namespace QOR

class wxRadioButton;

// How the numbers of a text table form 2D curves: the series run down the columns or along the
// lines, and follow one of six layouts.
enum class EFmt2DLayout {
    Y,            // Y1, Y2, Y3, ...
    XY,           // X, Y1, Y2, Y3, ...
    XYPairs,      // X1, Y1, X2, Y2, X3, Y3, ...
    YZPairs,      // Y1, Z1, Y2, Z2, Y3, Z3, ...
    XYZ,          // X, Y1, Z1, Y2, Z2, Y3, Z3, ...
    XYZTriples,   // X1, Y1, Z1, X2, Y2, Z2, X3, Y3, Z3, ...
};

struct SFmt2D {
    bool bColumn = true;
    EFmt2DLayout layout = EFmt2DLayout::Y;
};

// Result codes of the readers.
enum EFmt2DResult {
    kFmt2DNoData = 0,     // no line, too few columns for the layout, or no curve could be made
    kFmt2DNotNumber = 1,  // a token is not a number
    kFmt2DPartial = 2,    // curves made, some lines or values left out because their counts differ
    kFmt2DComplete = 3,   // curves made from all the data
};

// Checks that every token of the table is a whole number and builds one Curve figure per series
// into doc, replacing what it held. A table without lines, or a token that is not a number, leaves
// doc untouched; the latter writes the token's line and column (from 1) into *error.
int Read2Ddata(const QOR::CToken& t, QOR::CNebFile* doc, const SFmt2D& fmt, wxString* error);
// The readers behind it, each appending to doc; every token is read as a number.
int ReadCol(const QOR::CToken& t, QOR::CNebFile* doc, EFmt2DLayout layout);
int ReadRow(const QOR::CToken& t, QOR::CNebFile* doc, EFmt2DLayout layout);

// The modal dialog that asks for the direction and the layout; the 2D curve import and paste
// commands show it and then read the text with its choice.
class Dlg_Fmt2D : public wxDialog {
public:
    explicit Dlg_Fmt2D(wxWindow* parent);

    // The choice of the radio buttons.
    SFmt2D GetFormat() const;
    // Sets the radio buttons (tests and callers that repeat a choice).
    void SetFormat(const SFmt2D& fmt);

    // Reads the table with the dialog's choice; a token that is not a number is logged as an
    // error with its line and column.
    int Read2Ddata(const QOR::CToken& t, QOR::CNebFile* doc);
    int ReadCol(const QOR::CToken& t, QOR::CNebFile* doc);
    int ReadRow(const QOR::CToken& t, QOR::CNebFile* doc);

    wxRadioButton* m_pRadioColumn = nullptr;
    wxRadioButton* m_pRadioRow = nullptr;
    wxRadioButton* m_pRadioLayout[6] = {};
};
