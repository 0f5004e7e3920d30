#pragma once
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/string.h>

// The contact data of an edition: the web address (host and path, no scheme) and the e-mail
// address the about dialog links to.
struct SAboutContact {
    const char* web;
    const char* mail;
};

// The contact pair of an edition name, compared exactly and with case: "Wexlo", "VI3",
// "Polyward"; any other name gets the default pair, whose web address is empty.
SAboutContact AboutContact(const wxString& edition);

// The about dialog of both applications: the caller's logo, the edition name in large type, the
// edition's web and mail links and the time the program was built. Built on the stack, shown
// modally, destroyed when it closes.
class Dlg_About : public wxDialog {
public:
    Dlg_About(wxWindow* parent, const wxBitmap& logo, const wxString& edition);
};
