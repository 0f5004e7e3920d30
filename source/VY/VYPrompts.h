#pragma once
#include <functional>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include "DialogFolders.h"

class wxWindow;

// The modal prompts of the VY commands besides message boxes (ShellDialogs.h): text answers,
// numbers, colours, fonts, folders and files. Each goes through a replaceable handler, so tests
// answer them without a display; without a handler the toolkit's own dialog is shown.
struct SVYPromptHandlers {
    // Text answer; an empty result means cancelled.
    std::function<wxString(const wxString& message, const wxString& caption, const wxString& value)> text;
    // Number dialog; -1 means cancelled.
    std::function<long(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                       long minimum, long maximum)>
        number;
    // Colour dialog; an invalid colour means cancelled.
    std::function<wxColour(const wxString& caption, const wxColour& initial)> colour;
    // Font dialog; an invalid font means cancelled.
    std::function<wxFont(const wxString& caption, const wxFont& initial)> font;
    // Folder chooser; empty means cancelled.
    std::function<wxString(const wxString& message)> folder;
    // File dialog (save when the style holds wxFD_SAVE); empty means cancelled. For an open
    // dialog with wxFD_MULTIPLE the paths are separated by '\n'.
    std::function<wxString(const wxString& message, const wxString& name, const wxString& filter, long style)>
        file;
};

// Installs the handlers (empty members keep the toolkit's dialogs) and returns the old ones.
SVYPromptHandlers SetVYPromptHandlers(const SVYPromptHandlers& handlers);

wxString VYGetText(const wxString& message, const wxString& caption, const wxString& value, wxWindow* parent);
long VYGetNumber(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                 long minimum, long maximum, wxWindow* parent);
wxColour VYGetColour(wxWindow* parent, const wxColour& initial, const wxString& caption);
wxFont VYGetFont(wxWindow* parent, const wxFont& initial, const wxString& caption);
// Without a handler these are the shell's dialogs (ShellDirSelector, ShellFileDialog), which start
// in the folder last used for their kind of file; a handler's answer updates that folder too.
wxString VYGetFolder(const wxString& message, wxWindow* parent, EFileKind kind = EFileKind::Output);
// Returns the chosen paths (several only with wxFD_MULTIPLE); empty when cancelled. The dialog
// starts in folder when that exists (the folder of the window's own file).
wxArrayString VYGetFiles(const wxString& message, const wxString& name, const wxString& filter, long style,
                         wxWindow* parent, const wxString& folder = wxEmptyString);
