#include "ToolkitTexts.h"

#include <wx/intl.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

// Exactly as the toolkit spells them: it looks these up by their English text.
const char* const kToolkitTexts[] = {
    // Stock buttons of the message boxes and prompts ("&Cancel" and "&Close" are the program's own
    // texts too).
    wxTRANSLATE("&OK"),
    wxTRANSLATE("&Yes"),
    wxTRANSLATE("&No"),
    // The log window's menu, its help texts and what saving the log asks and says.
    wxTRANSLATE("&Log"),
    wxTRANSLATE("Save &As..."),
    wxTRANSLATE("C&lear"),
    wxTRANSLATE("Save log contents to file"),
    wxTRANSLATE("Clear the log contents"),
    wxTRANSLATE("Close this window"),
    wxTRANSLATE("Question"),
    // TRANSLATORS: "[No]" names the No button of this question.
    wxTRANSLATE("Append log to file '%s' (choosing [No] will overwrite it)?"),
    wxTRANSLATE("Log saved to the file '%s'."),
    wxTRANSLATE("Can't save log contents to file."),
    // The progress dialog's times.
    wxTRANSLATE("Elapsed time:"),
    wxTRANSLATE("Estimated time:"),
    wxTRANSLATE("Remaining time:"),
};

const size_t kToolkitTextCount = sizeof(kToolkitTexts) / sizeof(kToolkitTexts[0]);

void FollowToolkitKeyNames()
{
    // GTK's own catalogue and the context of its key names.
    constexpr const char* kDomain = "gtk30";
    constexpr const char* kContext = "keyboard label";
    auto* labels = static_cast<GtkAccelLabelClass*>(g_type_class_ref(GTK_TYPE_ACCEL_LABEL));
    auto rename = [&](gchar** name, const char* english) {
        gchar* renamed = g_strdup(g_dpgettext2(kDomain, kContext, english));
        g_free(*name);
        *name = renamed;
    };
    rename(&labels->mod_name_shift, "Shift");
    rename(&labels->mod_name_control, "Ctrl");
    rename(&labels->mod_name_alt, "Alt");
    g_type_class_unref(labels);
}

void ShowWindowName(wxTopLevelWindow* window)
{
    if (!window || !window->GetTitle().empty() || !window->GetHandle())
        return;
    // TRANSLATORS: the title bar of a window that shows no file yet.
    const wxString name = wxGetTranslation("Unnamed window");
    gtk_window_set_title(GTK_WINDOW(window->GetHandle()), name.utf8_str());
}
