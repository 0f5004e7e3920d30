#pragma once
// Rows the small VY dialogs lay out alike.
#include <initializer_list>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Adds the windows to row with equal stretching space before, between and after them, each
// centred with a 5-pixel border.
inline void VYAddSpaced(wxSizer* row, std::initializer_list<wxWindow*> windows)
{
    row->AddStretchSpacer();
    for (wxWindow* window : windows) {
        row->Add(window, 0, wxALIGN_CENTER | wxALL, 5);
        row->AddStretchSpacer();
    }
}

// The "&Ok" and "&Cancel" buttons of dialog spaced across a new row; Ok is the default button.
inline wxBoxSizer* VYOkCancelRow(wxWindow* dialog)
{
    wxButton* ok = new wxButton(dialog, wxID_OK, "&Ok");
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    VYAddSpaced(row, {ok, new wxButton(dialog, wxID_CANCEL, wxGetTranslation("&Cancel"))});
    ok->SetDefault();
    return row;
}

// Gives the Cancel button of a dialog made by VYOkCancelRow its text in the current language
// ("&Ok" is the same in every language).
inline void VYRetranslateOkCancel(wxWindow* dialog)
{
    if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
        cancel->SetLabel(wxGetTranslation("&Cancel"));
}

// The labels over a slider: low at the left end, value in the middle, high at the right end.
inline wxBoxSizer* VYScaleRow(wxWindow* parent, const wxString& low, wxWindow* value, const wxString& high)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, low));
    row->AddStretchSpacer();
    row->Add(value);
    row->AddStretchSpacer();
    row->Add(new wxStaticText(parent, wxID_ANY, high));
    return row;
}
