/*
 * Asks the user for a text, number, colour, font, folder or files, either through an installed
 * handler or through a real dialog. The prompt functions look at one shared handler set at the
 * moment of the call, so installing a new set affects the next prompt. Handlers do not receive the
 * parent window.
 */
#include "VY/VYPrompts.h"

#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/fontdlg.h>
#include <wx/numdlg.h>
#include <wx/textdlg.h>
#include <wx/tokenzr.h>

#include "ShellDialogs.h"

namespace {

SVYPromptHandlers& Handlers()
{
    // Being local to the function, the set is built on first use and is ready even for calls made
    // during static initialisation.
    static SVYPromptHandlers handlers;
    return handlers;
}

}  // namespace

SVYPromptHandlers SetVYPromptHandlers(const SVYPromptHandlers& handlers)
{
    // The old set is copied before it is overwritten; passing the returned copy back in restores
    // the earlier state.
    SVYPromptHandlers old = Handlers();
    Handlers() = handlers;
    return old;
}

wxString VYGetText(const wxString& message, const wxString& caption, const wxString& value, wxWindow* parent)
{
    // An empty answer and a cancelled dialog look the same to the caller.
    if (Handlers().text)
        return Handlers().text(message, caption, value);
    return wxGetTextFromUser(message, caption, value, parent);
}

long VYGetNumber(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                 long minimum, long maximum, wxWindow* parent)
{
    // The handler's number is returned as it comes, without a check against minimum and maximum.
    if (Handlers().number)
        return Handlers().number(message, prompt, caption, value, minimum, maximum);
    return wxGetNumberFromUser(message, prompt, caption, value, minimum, maximum, parent);
}

wxColour VYGetColour(wxWindow* parent, const wxColour& initial, const wxString& caption)
{
    // The caller has to test the colour with IsOk before using it, since cancelling yields an
    // invalid one.
    if (Handlers().colour)
        return Handlers().colour(caption, initial);
    return wxGetColourFromUser(parent, initial, caption);
}

wxFont VYGetFont(wxWindow* parent, const wxFont& initial, const wxString& caption)
{
    if (Handlers().font)
        return Handlers().font(caption, initial);
    return wxGetFontFromUser(parent, initial, caption);
}

wxString VYGetFolder(const wxString& message, wxWindow* parent, EFileKind kind)
{
    if (!Handlers().folder)
        return ShellDirSelector(message, parent, kind);
    // The handler runs inside the shell helper, and the string the helper passes to the callback
    // is ignored.
    return ShellAskFolder(kind, [&](const wxString&) { return Handlers().folder(message); });
}

wxArrayString VYGetFiles(const wxString& message, const wxString& name, const wxString& filter, long style,
                         wxWindow* parent, const wxString& folder)
{
    if (!Handlers().file)
        return ShellFileDialog(message, name, filter, style, parent, folder);
    return ShellAskFiles(filter, style, folder, [&](const wxString&) {
        wxArrayString paths;
        // wxTOKEN_STRTOK skips empty pieces: "a\n\nb\n" gives two paths, and an empty answer gives
        // an empty array, which means cancelled.
        wxStringTokenizer tokens(Handlers().file(message, name, filter, style), "\n", wxTOKEN_STRTOK);
        while (tokens.HasMoreTokens())
            paths.Add(tokens.GetNextToken());
        return paths;
    });
}
