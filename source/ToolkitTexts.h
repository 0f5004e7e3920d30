#pragma once
// The toolkit's own texts that the program's windows show: the stock buttons of the message
// boxes and prompts, the log window's menu and questions and the progress dialog's lines. The
// toolkit looks each up in every loaded catalogue, ours among them, and ships catalogues of its
// own for only some of the program's languages (none for Hebrew, Lithuanian, Malay, Portuguese
// or Slovak), so the program's catalogue carries them for every language.
#include <cstddef>

extern const char* const kToolkitTexts[];
extern const size_t kToolkitTextCount;

// GTK writes the accelerators beside menu items itself ("Strg+N" in German) and translates the
// names of the Shift, Ctrl and Alt keys only once, when the first menu is made: after a language
// switch the menus kept the names of the language the program started in. Called at every
// switch, once the system locale of the new language is in force, this gives them GTK's names in
// that language; the names of the other keys GTK looks up anew each time.
void FollowToolkitKeyNames();

class wxTopLevelWindow;
// A window without a title gets the window manager's English placeholder ("Unnamed Window"):
// while the window's own title is empty, the title bar shows the translated "Unnamed window"
// instead, the window's title staying empty for everything that reads it.
void ShowWindowName(wxTopLevelWindow* window);
