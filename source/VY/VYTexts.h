#pragma once
#include <wx/string.h>

// The user-interface texts of the VY windows: menu labels, help texts, prompts, operand names,
// messages and the image file-dialog filter. Entry k ("text k of the VY text table") is the English
// source text kVYTexts[k]; the application object holds its translation at the same position.
// The English text is also the catalogue message id, so it carries the "&" mnemonic ("&&" shows
// one ampersand) and, after a tab, the accelerator: a translation replaces both.
inline constexpr int kVYTextCount = 567;
extern const char* const kVYTexts[kVYTextCount];

// Sets texts[k] to the translation of kVYTexts[k] for every k: the first one found in the loaded
// catalogues (any domain; no context, except for the few texts whose words mean something else
// elsewhere), or the English text when none translates it.
void TranslateVYTexts(wxString (&texts)[kVYTextCount]);
