#pragma once
// The toolkit's own texts that the program's windows show: the stock buttons of the message
// boxes and prompts, the log window's menu and questions and the progress dialog's lines. The
// toolkit looks each up in every loaded catalogue, ours among them, and ships catalogues of its
// own for only some of the program's languages (none for Hebrew, Lithuanian, Malay, Portuguese
// or Slovak), so the program's catalogue carries them for every language.
#include <cstddef>

extern const char* const kToolkitTexts[];
extern const size_t kToolkitTextCount;
