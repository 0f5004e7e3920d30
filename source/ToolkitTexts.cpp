#include "ToolkitTexts.h"

#include <wx/intl.h>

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
