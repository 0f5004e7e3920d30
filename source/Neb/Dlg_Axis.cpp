/*
 * Edits the axis settings of a figure document in a modal dialog, one axis at a time. Settings
 * travel as an SAxisFields record: LoadAxisFields reads it from the document into the controls,
 * and on OK GetFields collects it again for ApplyAxisFields to check and store. The current axis
 * index decides which axis both directions work on, so it has to change before the controls are
 * reloaded. The title font takes another way: it goes into the document as soon as it is chosen,
 * converted between the document's font record and the toolkit's font.
 */
#include "Neb/Dlg_Axis.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/fontdlg.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebTextIds.h"
#include "ShellDialogs.h"

using QOR::CNebFile;

namespace {

// Ids of the controls the event table has to tell apart. The check boxes and the title field have
// no handler and use wxID_ANY; they are read when OK is pressed.
enum EAxisDlgId { kIdX = 0, kIdY = 1, kIdZ = 2, kIdFont = 3, kIdTicks = 4, kIdMin = 5, kIdMax = 6 };
constexpr int kAxisBorder = 5;

// Four significant digits: 0.123456 shows as 0.1235 and 123456 as 1.235e+05.
wxString FormatLimit(float v)
{
    return wxString::Format("%.4g", double(v));
}

// The first token of the text as a float; a text that is no number reads as 0.
float ReadLimit(const wxString& text)
{
    QOR::CToken t;
    t.SetString(text.utf8_string());
    return t.ToFloat(0, 0);
}

}  // namespace

// The texts are converted from the document's UTF-8 here and back to it in ApplyAxisFields, so the
// controls deal with wxString alone.
SAxisFields LoadAxisFields(const CNebFile& doc, int n)
{
    SAxisFields f;
    f.bGrid = doc.IsGridEnabled(n);
    f.title = wxString::FromUTF8(doc.GetTitle(n));
    f.bAutoTick = doc.IsAutoTickEnabled(n);
    f.ticks = wxString::FromUTF8(doc.GetTicks(n));
    f.bAutoLimit = doc.IsAutoLimitEnabled(n);
    float lo = 0, hi = 0;
    doc.GetLimits(n, &lo, &hi);
    f.min = FormatLimit(lo);
    f.max = FormatLimit(hi);
    return f;
}

bool ApplyAxisFields(CNebFile* doc, int n, const SAxisFields& f)
{
    // The switches go in first because the tests below read them back from the document to decide
    // whether tick labels and limits are stored. When the limits are then refused, the switches,
    // the title and any manual ticks have already been written.
    doc->EnableGrid(n, f.bGrid);
    doc->EnableAutoTick(n, f.bAutoTick);
    doc->EnableAutoLimit(n, f.bAutoLimit);
    doc->SetTitle(n, f.title.utf8_string());
    if (!doc->IsAutoTickEnabled(n))
        doc->SetTicks(n, f.ticks.utf8_string());
    if (doc->IsAutoLimitEnabled(n))
        return true;
    const float lo = ReadLimit(f.min);
    const float hi = ReadLimit(f.max);
    // Written as a negated comparison so that a NaN on either side is refused too, as are equal
    // limits such as 5 and 5.
    if (!(hi > lo))
        return false;
    doc->SetLimits(n, lo, hi);
    return true;
}

wxFont AxisFontToToolkit(const QOR::SFontInfo& info)
{
    // The record holds family, style and weight as plain numbers with the toolkit's own
    // enumeration values, so casts are enough; AxisFontFromToolkit stores them the same way.
    return wxFont(info.nPointSize, static_cast<wxFontFamily>(info.nFamily), static_cast<wxFontStyle>(info.nStyle),
                  static_cast<wxFontWeight>(info.nWeight), info.bUnderline, wxString::FromUTF8(info.szFace),
                  wxFONTENCODING_DEFAULT);
}

QOR::SFontInfo AxisFontFromToolkit(const wxFont& font)
{
    // SetFace keeps the first 31 bytes; cut whole characters so the name stays valid text.
    const wxString face = font.GetFaceName().Left(QOR::SFontInfo::kFaceSize - 1);
    // The cut above counts characters, but the record's limit is in bytes, and one character can
    // take up to four in UTF-8.
    std::string narrow = face.utf8_string();
    while (narrow.size() > size_t(QOR::SFontInfo::kFaceSize - 1)) {
        // Each pass drops the last character: bytes of the form 10xxxxxx continue a character, so
        // the cut moves back to its first byte. A name of 31 three-byte characters shrinks from 93
        // bytes in steps of 3 to 30, the first length that fits in 31.
        size_t cut = narrow.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(narrow[cut]) & 0xC0) == 0x80)
            --cut;
        narrow.resize(cut);
    }
    QOR::SFontInfo info(font.GetPointSize(), font.GetFamily(), font.GetStyle(), font.GetWeight(), narrow.c_str());
    // The constructor call above carries no underline, so it is set separately.
    info.bUnderline = font.GetUnderlined();
    return info;
}

// The OK button is handled here instead of by wxDialog, so that wrong limits can keep the dialog
// open. Cancel has no entry and keeps the toolkit's own behaviour, which closes the dialog without
// calling ApplyAxisFields.
wxBEGIN_EVENT_TABLE(Dlg_Axis, wxDialog)
    EVT_RADIOBUTTON(kIdX, Dlg_Axis::OnAxis)
    EVT_RADIOBUTTON(kIdY, Dlg_Axis::OnAxis)
    EVT_RADIOBUTTON(kIdZ, Dlg_Axis::OnAxis)
    EVT_UPDATE_UI(kIdTicks, Dlg_Axis::OnUpdateUI)
    EVT_UPDATE_UI(kIdMin, Dlg_Axis::OnUpdateUI)
    EVT_UPDATE_UI(kIdMax, Dlg_Axis::OnUpdateUI)
    EVT_BUTTON(kIdFont, Dlg_Axis::OnSelectFont)
    EVT_BUTTON(wxID_OK, Dlg_Axis::OnOk)
wxEND_EVENT_TABLE()

Dlg_Axis::Dlg_Axis(CNEBFrame* frame)
    : wxDialog(frame, wxID_ANY, MenuTextPlain(frame->m_pNebApp->m_Text[kNebTextAxis]), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_pFrame(frame), m_pNebFile(&frame->m_NebFile)
{
    // Axis 0 matches the initial m_nAxis and the X button checked below; the three have to agree,
    // or OK would write the fields to another axis.
    const SAxisFields f = LoadAxisFields(*m_pNebFile, 0);
    // wxRB_GROUP starts a new group here, and the Y and Z buttons created next join it, so
    // checking one clears the others.
    m_pRadioX = new wxRadioButton(this, kIdX, "X", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pRadioY = new wxRadioButton(this, kIdY, "Y");
    m_pRadioZ = new wxRadioButton(this, kIdZ, "Z");
    m_pRadioX->SetValue(true);
    m_pCheckGrid = new wxCheckBox(this, wxID_ANY, _("Grid"));
    m_pCheckGrid->SetValue(f.bGrid);
    auto* titleLabel = new wxStaticText(this, wxID_ANY, _("Title"));
    m_pTextTitle = new wxTextCtrl(this, wxID_ANY, f.title, wxDefaultPosition, wxSize(150, -1));
    auto* fontButton = new wxButton(this, kIdFont, _("Font"));
    m_pCheckAutoTick = new wxCheckBox(this, wxID_ANY, _("Auto tick"));
    m_pCheckAutoTick->SetValue(f.bAutoTick);
    m_pTextTicks = new wxTextCtrl(this, kIdTicks, f.ticks, wxDefaultPosition, wxSize(250, -1));
    m_pCheckAutoLimit = new wxCheckBox(this, wxID_ANY, _("Auto limit"));
    m_pCheckAutoLimit->SetValue(f.bAutoLimit);
    auto* minLabel = new wxStaticText(this, wxID_ANY, _("Min"));
    m_pTextMin = new wxTextCtrl(this, kIdMin, f.min, wxDefaultPosition, wxSize(80, -1));
    auto* maxLabel = new wxStaticText(this, wxID_ANY, _("Max"));
    m_pTextMax = new wxTextCtrl(this, kIdMax, f.max, wxDefaultPosition, wxSize(80, -1));
    auto* help = new wxStaticText(this, wxID_ANY,
                                  _("Specify the axis ticks by unchecking Auto tick.\nTicks must be separated by "
                                    "semicolon (;).\nThey are equally spaced along the axis.\nA tick can be composed "
                                    "of any character.\nA space is treated as an undisplayed tick."));
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();
    auto* cancel = new wxButton(this, wxID_CANCEL, _("&Cancel"));

    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->AddStretchSpacer(1);
    radios->Add(m_pRadioX, 0, flags, kAxisBorder);
    radios->AddStretchSpacer(2);
    radios->Add(m_pRadioY, 0, flags, kAxisBorder);
    radios->AddStretchSpacer(2);
    radios->Add(m_pRadioZ, 0, flags, kAxisBorder);
    radios->AddStretchSpacer(1);
    top->Add(radios, 0, wxEXPAND | wxALL, kAxisBorder);

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(m_pCheckGrid, 0, flags, kAxisBorder);
    titleRow->AddStretchSpacer();
    titleRow->Add(titleLabel, 0, flags, kAxisBorder);
    titleRow->Add(m_pTextTitle, 0, flags, kAxisBorder);
    titleRow->Add(fontButton, 0, flags, kAxisBorder);
    top->Add(titleRow, 0, wxEXPAND | wxALL, kAxisBorder);

    auto* tickRow = new wxBoxSizer(wxHORIZONTAL);
    tickRow->Add(m_pCheckAutoTick, 0, flags, kAxisBorder);
    tickRow->AddStretchSpacer();
    tickRow->Add(m_pTextTicks, 0, flags, kAxisBorder);
    top->Add(tickRow, 0, wxEXPAND | wxALL, kAxisBorder);

    auto* limitRow = new wxBoxSizer(wxHORIZONTAL);
    limitRow->Add(m_pCheckAutoLimit, 0, flags, kAxisBorder);
    limitRow->AddStretchSpacer();
    limitRow->Add(minLabel, 0, flags, kAxisBorder);
    limitRow->Add(m_pTextMin, 0, flags, kAxisBorder);
    limitRow->Add(maxLabel, 0, flags, kAxisBorder);
    limitRow->Add(m_pTextMax, 0, flags, kAxisBorder);
    top->Add(limitRow, 0, wxEXPAND | wxALL, kAxisBorder);

    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, kAxisBorder);
    top->Add(help, 0, wxLEFT | wxBOTTOM, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, flags, kAxisBorder);
    buttons->AddStretchSpacer();
    buttons->Add(cancel, 0, flags, kAxisBorder);
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND | wxALL, kAxisBorder);
    // Fits the window to its contents, so it comes after the last row has been added.
    SetSizerAndFit(top);
}

// Reads the controls only, without checking the limit texts; that is left to ApplyAxisFields.
SAxisFields Dlg_Axis::GetFields() const
{
    SAxisFields f;
    f.bGrid = m_pCheckGrid->GetValue();
    f.title = m_pTextTitle->GetValue();
    f.bAutoTick = m_pCheckAutoTick->GetValue();
    f.ticks = m_pTextTicks->GetValue();
    f.bAutoLimit = m_pCheckAutoLimit->GetValue();
    f.min = m_pTextMin->GetValue();
    f.max = m_pTextMax->GetValue();
    return f;
}

void Dlg_Axis::LoadControls()
{
    const SAxisFields f = LoadAxisFields(*m_pNebFile, m_nAxis);
    m_pCheckGrid->SetValue(f.bGrid);
    // ChangeValue, unlike SetValue, sends no text event, so a reload does not look like typing.
    m_pTextTitle->ChangeValue(f.title);
    m_pCheckAutoTick->SetValue(f.bAutoTick);
    m_pTextTicks->ChangeValue(f.ticks);
    m_pCheckAutoLimit->SetValue(f.bAutoLimit);
    m_pTextMin->ChangeValue(f.min);
    m_pTextMax->ChangeValue(f.max);
}

// Edits of the previous axis that were not confirmed are dropped.
void Dlg_Axis::OnAxis(wxCommandEvent&)
{
    // The index is set first because LoadControls reads the axis it names. With neither X nor Y
    // checked, the choice is Z.
    m_nAxis = m_pRadioX->GetValue() ? 0 : m_pRadioY->GetValue() ? 1 : 2;
    LoadControls();
}

// The toolkit asks again in idle time, so the fields follow their check boxes without a click
// handler. The else branch serves both limit fields: each text can be edited only while its
// automatic switch is off.
void Dlg_Axis::OnUpdateUI(wxUpdateUIEvent& event)
{
    if (event.GetId() == kIdTicks)
        event.Enable(!m_pCheckAutoTick->GetValue());
    else
        event.Enable(!m_pCheckAutoLimit->GetValue());
}

// Cancel does not take the font back, and OK does not write it again, as SAxisFields has no font.
void Dlg_Axis::ApplyTitleFont(const wxFont& font)
{
    m_pNebFile->SetTitleFontInfo(m_nAxis, AxisFontFromToolkit(font));
    m_pFrame->UpdateDisp(0);
}

void Dlg_Axis::OnSelectFont(wxCommandEvent&)
{
    const wxFont chosen = wxGetFontFromUser(this, AxisFontToToolkit(m_pNebFile->GetTitleFontInfo(m_nAxis)),
                                            _("Select axis title font"));
    // The font is invalid when the user cancels the font dialog; the document then stays as it
    // was.
    if (chosen.IsOk())
        ApplyTitleFont(chosen);
}

void Dlg_Axis::OnOk(wxCommandEvent&)
{
    // On refusal the dialog stays open with the typed texts still in the controls, so the user can
    // correct them.
    if (!ApplyAxisFields(m_pNebFile, m_nAxis, GetFields())) {
        ShellMessageBox(_("Wrong axis limits."), MenuTextPlain(m_pFrame->m_pNebApp->m_Text[kNebTextAxis]),
                        wxOK | wxICON_ERROR, this);
        return;
    }
    EndModal(wxID_OK);
}
