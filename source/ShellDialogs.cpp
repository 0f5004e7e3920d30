#include "ShellDialogs.h"

#include <utility>

#include <wx/choicdlg.h>
#include <wx/msgdlg.h>

namespace {

FShellMessageBox& MessageBoxHandler()
{
    static FShellMessageBox handler;
    return handler;
}

FShellChoice& ChoiceHandler()
{
    static FShellChoice handler;
    return handler;
}

}  // namespace

int ShellMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    if (const FShellMessageBox& handler = MessageBoxHandler())
        return handler(message, caption, style, parent);
    return wxMessageBox(message, caption, style, parent);
}

int ShellChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                int initialSelection, wxWindow* parent)
{
    if (const FShellChoice& handler = ChoiceHandler())
        return handler(message, caption, choices, initialSelection, parent);
    return wxGetSingleChoiceIndex(message, caption, choices, initialSelection, parent);
}

FShellMessageBox SetShellMessageBox(FShellMessageBox handler)
{
    return std::exchange(MessageBoxHandler(), std::move(handler));
}

FShellChoice SetShellChoice(FShellChoice handler)
{
    return std::exchange(ChoiceHandler(), std::move(handler));
}
