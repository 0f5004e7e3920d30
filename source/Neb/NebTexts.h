#pragma once
#include <wx/string.h>

// The user-interface texts of the NEB windows: menu labels, tool-bar help, canvas prompts and shared
// messages. Entry k ("NEB text k") is the English source text kNebTexts[k]; the application object
// holds its translation at the same position. The English text is also the catalogue message id,
// so it carries the "&" mnemonic and, after a tab, the accelerator: a translation replaces both.
inline constexpr int kNebTextCount = 286;
extern const char* const kNebTexts[kNebTextCount];

// Sets texts[k] to the translation of kNebTexts[k] for every k: the first one found in the loaded
// catalogues (any domain; no context, except for the few texts whose words mean something else
// elsewhere), or the English text when none translates it.
void TranslateNebTexts(wxString (&texts)[kNebTextCount]);
