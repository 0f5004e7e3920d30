/*
 * Builds the about dialog in one constructor: it picks the edition's contact pair, makes the
 * controls as children of the dialog and lays them out with nested sizers. A row with logo, title
 * and OK button stands above a two-column grid of links and compile time. The caption and the
 * grid's labels are translated while the dialog is made, so the language has to be set before.
 */
#include "AboutDlg.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The editions' addresses. The domain is a placeholder reserved for examples.
constexpr SAboutContact kWexloContact = {"www.example.org/wexlo", "wexlo@example.org"};
constexpr SAboutContact kVI3Contact = {"www.example.org/vi3", "vi3@example.org"};
constexpr SAboutContact kPolywardContact = {"www.example.org/polyward", "polyward@example.org"};
constexpr SAboutContact kDefaultContact = {"", "contact@example.org"};

constexpr int kLinkWidth = 250;
constexpr int kGap = 10;
constexpr int kTitleEnlargement = 6;  // points added to the title's default font

}  // namespace

SAboutContact AboutContact(const wxString& edition)
{
    if (edition == "Wexlo")
        return kWexloContact;
    if (edition == "VI3")
        return kVI3Contact;
    if (edition == "Polyward")
        return kPolywardContact;
    return kDefaultContact;
}

Dlg_About::Dlg_About(wxWindow* parent, const wxBitmap& logo, const wxString& edition)
    : wxDialog(parent, wxID_ANY, wxGetTranslation("About"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // Two columns with the number of rows left open: the six items added below fill three rows,
    // each a label and its value.
    auto* grid = new wxFlexGridSizer(2, kGap, kGap);

    auto* title = new wxStaticText(this, wxID_ANY, edition);
    // GetFont returns a copy, so the larger size takes effect only through SetFont; a default of 9
    // points becomes 15.
    wxFont font = title->GetFont();
    font.SetPointSize(font.GetPointSize() + kTitleEnlargement);
    title->SetFont(font);

    // The button label is the same in every language.
    auto* ok = new wxButton(this, wxID_OK, "&Ok");
    ok->SetDefault();

    const SAboutContact contact = AboutContact(edition);
    auto* picture = new wxStaticBitmap(this, wxID_ANY, logo);
    top->Add(picture, 0, wxALIGN_CENTER);
    // Two equal stretch spacers share the spare width, which keeps the title between logo and
    // button.
    top->AddStretchSpacer(1);
    top->Add(title, 0, wxALIGN_CENTER);
    top->AddStretchSpacer(1);
    top->Add(ok, 0, wxALIGN_CENTER);

    const long linkStyle = wxNO_BORDER | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT;
    const wxString web = contact.web;
    const wxString mail = contact.mail;
    auto* webLink = new wxHyperlinkCtrl(this, wxID_ANY, web, "https://" + web, wxDefaultPosition,
                                        wxSize(kLinkWidth, -1), linkStyle);
    auto* mailLink = new wxHyperlinkCtrl(this, wxID_ANY, mail, "mailto:" + mail, wxDefaultPosition,
                                         wxSize(kLinkWidth, -1), linkStyle);
    // The macros give the moment this source file was compiled, so a build that leaves it alone
    // shows the earlier time.
    auto* built = new wxTextCtrl(this, wxID_ANY, __DATE__ " " __TIME__, wxDefaultPosition, wxSize(kLinkWidth, -1),
                                 wxTE_READONLY);

    grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Website")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(webLink, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Email")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(mailLink, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Built on")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(built, 0, wxALIGN_CENTER_VERTICAL);

    outer->Add(top, 0, wxEXPAND | wxALL, kGap);
    outer->Add(grid, 0, wxEXPAND | wxALL, kGap);
    // Comes after every Add, because it measures the sizer tree to fit the dialog and set its
    // smallest size.
    outer->SetSizeHints(this);
    SetSizer(outer);
}
