/*
 * Reads a table of numbers into the curves of a figure document, by columns or by rows, in one of
 * six layouts that say which series serve as X, Y and Z. Read2Ddata is the full path: it checks
 * that the tokens are numbers, clears the document and hands over to ReadCol or ReadRow. Both
 * readers add curves one at a time, style each as the last figure of the document and then set up
 * the legend and axes. The dialog only supplies the direction and layout, and its own read methods
 * forward to the free functions with the format now selected.
 */
#include "Neb/Dlg_Fmt2D.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Token.h"

using QOR::CNebFile;
using QOR::CToken;

namespace {

constexpr int kFmt2DBorder = 5;
// Curves are coloured from this built-in table, entries 1 .. 255 in turn.
constexpr int kCurveColorTable = 13;

// Indexed by the numeric value of EFmt2DLayout, as GetFormat and SetFormat convert between button
// position and layout by a cast; the order here and in the enumeration must stay the same.
const char* const kLayoutLabels[6] = {
    "Y1, Y2, Y3, ...",
    "X, Y1, Y2, Y3, ...",
    "X1, Y1, X2, Y2, X3, Y3, ...",
    "Y1, Z1, Y2, Z2, Y3, Z3, ...",
    "X, Y1, Z1, Y2, Z2, Y3, Z3, ...",
    "X1, Y1, Z1, X2, Y2, Z2, X3, Y3, Z3, ...",
};

// The whole token must be a number, as the toolkit's string-to-double conversion demands.
bool IsWholeNumber(const std::string& token)
{
    // Any number passes, not just an integer: "1e3" and "-2.5" are used up to their end, while
    // "12abc" stops at the "a" and is refused.
    if (token.empty())
        return false;
    const char* start = token.c_str();
    char* end = nullptr;
    std::strtod(start, &end);
    return end != start && *end == '\0';
}

// Colour, colour mode and name of the curve just added (the document's last figure).
void StyleNewCurve(CNebFile* doc, int k, const wxString& nameFormat)
{
    // The setters below name no figure, so the new curve has to be selected first.
    doc->SetSel(doc->NebCount() - 1);
    const QOR::SColor* table = QOR::SColorTable::ppCT[kCurveColorTable];
    if (table) {
        // The index wraps within 1 .. 255 and leaves out entry 0: k = 1 takes entry 2, k = 254
        // takes entry 255 and k = 255 takes entry 1.
        const QOR::SColor& c = table[k % 255 + 1];
        const float rgb[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        doc->SetEdgeColor(rgb);
    }
    doc->SetEdgeColorTable(-1);
    doc->SetNebName(wxString::Format(nameFormat, k).utf8_string());
}

// Legend on, X and Y axes titled afresh, Z hidden.
void FinishCurves(CNebFile* doc)
{
    doc->GetSharedInfo().bLegend = true;
    doc->ResetAxis(0, "X");
    doc->ResetAxis(1, "Y");
    doc->HideAxis(2);
}

// The fewest columns that give the layout one complete curve; ReadCol refuses a narrower table.
int MinColumns(EFmt2DLayout layout)
{
    switch (layout) {
    case EFmt2DLayout::Y:
        return 1;
    case EFmt2DLayout::XY:
    case EFmt2DLayout::XYPairs:
    case EFmt2DLayout::YZPairs:
        return 2;
    case EFmt2DLayout::XYZ:
    case EFmt2DLayout::XYZTriples:
        return 3;
    }
    return 1;
}

// Which columns make the curve at column j: X, Y and Z column indices, -1 for none; false when
// the layout makes no curve there.
bool CurveAtColumn(EFmt2DLayout layout, int j, int* x, int* y, int* z)
{
    *x = *y = *z = -1;
    // A curve is tied to its last column, so its other columns lie before j and are in range
    // whenever j is. With XYPairs and five columns, j = 1 gives X 0 and Y 1, j = 3 gives X 2 and Y
    // 3, and column 4 makes no curve.
    switch (layout) {
    case EFmt2DLayout::Y:
        *y = j;
        return true;
    case EFmt2DLayout::XY:
        if (j < 1)
            return false;
        *x = 0;
        *y = j;
        return true;
    case EFmt2DLayout::XYPairs:
        if (j % 2 != 1)
            return false;
        *x = j - 1;
        *y = j;
        return true;
    case EFmt2DLayout::YZPairs:
        if (j % 2 != 1)
            return false;
        *y = j - 1;
        *z = j;
        return true;
    case EFmt2DLayout::XYZ:
        // X is shared and the rest come in pairs: j = 2 takes columns 0, 1, 2 and j = 4 takes 0,
        // 3, 4.
        if (j < 2 || j % 2 != 0)
            return false;
        *x = 0;
        *y = j - 1;
        *z = j;
        return true;
    case EFmt2DLayout::XYZTriples:
        // Nothing is shared here: j = 2 takes columns 0, 1, 2 and j = 5 takes 3, 4, 5.
        if (j % 3 != 2)
            return false;
        *x = j - 2;
        *y = j - 1;
        *z = j;
        return true;
    }
    return false;
}

std::vector<float> RowValues(const CToken& t, int row)
{
    const int n = t.TokenCount(row);
    std::vector<float> values(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        values[size_t(c)] = t.ToFloat(row, c);
    return values;
}

}  // namespace

int Read2Ddata(const CToken& t, CNebFile* doc, const SFmt2D& fmt, wxString* error)
{
    if (t.LineCount() == 0)
        return kFmt2DNoData;
    for (int row = 0; row < t.LineCount(); ++row) {
        const int n = t.TokenCount(row);
        for (int col = 0; col < n; ++col) {
            const std::string token = t.GetToken(row, col);
            if (IsWholeNumber(token))
                continue;
            if (error)
                *error = wxString::Format(_("Line %d, column %d: \"%s\" is not a number."), row + 1, col + 1,
                                          wxString::FromUTF8(token));
            return kFmt2DNotNumber;
        }
    }
    // From here on the old figures are gone, even if the reader called next finds no data for its
    // layout.
    doc->Clear(true);
    return fmt.bColumn ? ReadCol(t, doc, fmt.layout) : ReadRow(t, doc, fmt.layout);
}

int ReadCol(const CToken& t, CNebFile* doc, EFmt2DLayout layout)
{
    // The longest line sets the column count, and only lines of that length are used. Lines of 3,
    // 3, 2 and 0 tokens give m = 3 and r = 2; the line of 2 makes the table ragged, while the
    // empty one does not count.
    int m = 0;
    for (int row = 0; row < t.LineCount(); ++row)
        m = std::max(m, t.TokenCount(row));
    int r = 0;
    bool ragged = false;
    for (int row = 0; row < t.LineCount(); ++row) {
        const int n = t.TokenCount(row);
        if (n == m)
            ++r;
        else if (n > 0)
            ragged = true;
    }
    if (m == 0 || r == 0 || m < MinColumns(layout))
        return kFmt2DNoData;

    // Column j is one contiguous block of r values, from the full lines in their order.
    std::vector<float> matrix(static_cast<size_t>(r) * static_cast<size_t>(m));
    // Counts the full lines stored so far, not the lines read, so a skipped line leaves no gap in
    // the columns. With r = 2, the second full line puts its column 1 at index 1 * 2 + 1 = 3.
    int k = 0;
    for (int row = 0; row < t.LineCount(); ++row) {
        if (t.TokenCount(row) != m)
            continue;
        for (int col = 0; col < m; ++col)
            matrix[size_t(col) * size_t(r) + size_t(k)] = t.ToFloat(row, col);
        ++k;
    }
    // Turns the -1 of CurveAtColumn into a null pointer, which tells ReadCurve that the coordinate
    // is absent. The pointers stay valid because matrix is not resized after this.
    auto column = [&](int j) -> const float* { return j < 0 ? nullptr : &matrix[size_t(j) * size_t(r)]; };

    const wxString nameFormat = _("Data column %d");
    int curves = 0;
    for (int j = 0; j < m; ++j) {
        int x, y, z;
        if (!CurveAtColumn(layout, j, &x, &y, &z))
            continue;
        if (!doc->ReadCurve(column(x), column(y), column(z), r, true))
            continue;
        // The number goes up only after ReadCurve has accepted the data, so refused columns leave
        // no gap in names or colours.
        StyleNewCurve(doc, ++curves, nameFormat);
    }
    FinishCurves(doc);
    return ragged ? kFmt2DPartial : kFmt2DComplete;
}

int ReadRow(const CToken& t, CNebFile* doc, EFmt2DLayout layout)
{
    // An empty buffer means that its row is still awaited. Lines without tokens are skipped below,
    // so a buffer that has been filled is never mistaken for an awaited one.
    std::vector<float> bufX, bufY, bufZ;
    bool mismatch = false;
    int curves = 0;
    const wxString nameFormat = _("Data row %d");

    // Adds the curve of the buffers in use; the shortest one sets the point count.
    auto addCurve = [&](bool useX, bool useZ) {
        size_t n = bufY.size();
        if (useX)
            n = std::min(n, bufX.size());
        if (useZ)
            n = std::min(n, bufZ.size());
        // With 5 X values and 4 Y values the curve gets 4 points, and the result is reported as
        // partial.
        if ((useX && bufX.size() != n) || bufY.size() != n || (useZ && bufZ.size() != n))
            mismatch = true;
        if (doc->ReadCurve(useX ? bufX.data() : nullptr, bufY.data(), useZ ? bufZ.data() : nullptr,
                           static_cast<int>(n), true))
            StyleNewCurve(doc, ++curves, nameFormat);
    };

    for (int row = 0; row < t.LineCount(); ++row) {
        if (t.TokenCount(row) == 0)
            continue;
        std::vector<float> values = RowValues(t, row);
        switch (layout) {
        case EFmt2DLayout::Y:
            bufY = std::move(values);
            addCurve(false, false);
            break;
        case EFmt2DLayout::XY:
        case EFmt2DLayout::XYPairs:
            // The first row becomes X. XY keeps it for the rows that follow, while XYPairs clears
            // it after each curve, so that the next row is taken as a new X.
            if (bufX.empty()) {
                bufX = std::move(values);
                break;
            }
            bufY = std::move(values);
            addCurve(true, false);
            if (layout == EFmt2DLayout::XYPairs)
                bufX.clear();
            break;
        case EFmt2DLayout::YZPairs:
            if (bufY.empty()) {
                bufY = std::move(values);
                break;
            }
            bufZ = std::move(values);
            addCurve(false, true);
            // Clearing Y makes the next row start a new pair; without it that row would be taken
            // as another Z for the old Y.
            bufY.clear();
            break;
        case EFmt2DLayout::XYZ:
        case EFmt2DLayout::XYZTriples:
            // Rows fill X, then Y, and the third completes a curve. XYZ then clears only Y, giving
            // the order X, Y1, Z1, Y2, Z2; XYZTriples clears X as well and starts over with three
            // new rows.
            if (bufX.empty()) {
                bufX = std::move(values);
                break;
            }
            if (bufY.empty()) {
                bufY = std::move(values);
                break;
            }
            bufZ = std::move(values);
            addCurve(true, true);
            bufY.clear();
            if (layout == EFmt2DLayout::XYZTriples)
                bufX.clear();
            break;
        }
    }
    // With no curve made, the legend and axes are not set up.
    if (curves == 0)
        return kFmt2DNoData;
    FinishCurves(doc);
    return mismatch ? kFmt2DPartial : kFmt2DComplete;
}

Dlg_Fmt2D::Dlg_Fmt2D(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Data format"))
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* direction = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Direction of data series"));
    // The two sets of buttons are separate groups: this one and the first layout button carry
    // wxRB_GROUP, so a choice in one set does not clear the other.
    m_pRadioColumn = new wxRadioButton(direction->GetStaticBox(), wxID_ANY, _("Column-based"), wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_pRadioRow = new wxRadioButton(direction->GetStaticBox(), wxID_ANY, _("Row-based"));
    direction->AddStretchSpacer();
    direction->Add(m_pRadioColumn, 0, wxALL, kFmt2DBorder);
    direction->AddStretchSpacer();
    direction->Add(m_pRadioRow, 0, wxALL, kFmt2DBorder);
    direction->AddStretchSpacer();
    top->Add(direction, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, kFmt2DBorder);

    auto* layout = new wxStaticBoxSizer(wxVERTICAL, this, _("Type of data series"));
    for (int i = 0; i < 6; ++i) {
        m_pRadioLayout[i] = new wxRadioButton(layout->GetStaticBox(), wxID_ANY, kLayoutLabels[i], wxDefaultPosition,
                                              wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        layout->Add(m_pRadioLayout[i], 0, wxALL, kFmt2DBorder);
    }
    top->Add(layout, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, kFmt2DBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALL, kFmt2DBorder);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, kFmt2DBorder);
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, kFmt2DBorder);

    // The starting choice, column-based with Y series only, stands until the user or SetFormat
    // changes it.
    m_pRadioColumn->SetValue(true);
    m_pRadioLayout[0]->SetValue(true);
    SetSizerAndFit(top);
}

SFmt2D Dlg_Fmt2D::GetFormat() const
{
    SFmt2D fmt;
    fmt.bColumn = m_pRadioColumn->GetValue();
    for (int i = 0; i < 6; ++i)
        if (m_pRadioLayout[i]->GetValue())
            fmt.layout = static_cast<EFmt2DLayout>(i);
    return fmt;
}

void Dlg_Fmt2D::SetFormat(const SFmt2D& fmt)
{
    m_pRadioColumn->SetValue(fmt.bColumn);
    m_pRadioRow->SetValue(!fmt.bColumn);
    // Checking one button clears the rest of its group. The layout value is used as an index and
    // must lie in 0 .. 5.
    m_pRadioLayout[static_cast<int>(fmt.layout)]->SetValue(true);
}

int Dlg_Fmt2D::Read2Ddata(const CToken& t, CNebFile* doc)
{
    wxString error;
    // The leading :: is needed, because the member of the same name hides the free function inside
    // the class.
    const int result = ::Read2Ddata(t, doc, GetFormat(), &error);
    // The message is filled in for this result alone. It is passed through "%s" because it quotes
    // a token from the data, where a percent sign would otherwise be read as a format.
    if (result == kFmt2DNotNumber)
        wxLogError("%s", error);
    return result;
}

// Goes straight to the reader: the tokens are not checked and the document is not cleared, so the
// curves are added to those it already holds. ReadRow below does the same.
int Dlg_Fmt2D::ReadCol(const CToken& t, CNebFile* doc)
{
    return ::ReadCol(t, doc, GetFormat().layout);
}

int Dlg_Fmt2D::ReadRow(const CToken& t, CNebFile* doc)
{
    return ::ReadRow(t, doc, GetFormat().layout);
}
