#pragma once
#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// Every modal message box and choice list of the shell and the two window classes goes through
// these two calls, so tests can answer them without a display. Without a handler they show the
// toolkit's own boxes.

// A message box; style and result are those of wxMessageBox (wxYES, wxNO, wxOK, wxCANCEL).
int ShellMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent);

// A single-choice list; returns the chosen index or -1 when cancelled (wxGetSingleChoiceIndex).
int ShellChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                int initialSelection, wxWindow* parent);

using FShellMessageBox = std::function<int(const wxString& message, const wxString& caption, long style,
                                           wxWindow* parent)>;
using FShellChoice = std::function<int(const wxString& message, const wxString& caption,
                                       const wxArrayString& choices, int initialSelection, wxWindow* parent)>;

// Installs a handler and returns the previous one; an empty handler restores the toolkit's box.
FShellMessageBox SetShellMessageBox(FShellMessageBox handler);
FShellChoice SetShellChoice(FShellChoice handler);
