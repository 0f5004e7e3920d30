#pragma once
// The reading and saving rules of the shared settings file. Every component that keeps settings
// (an owner) reads the lines of its own keys and, when saving, replaces its own lines and
// carries everybody else's along unchanged. The program decides where the file lies and passes
// its path.
#include <functional>
#include <string>
#include <vector>

namespace QOR {

class CToken;

// Calls apply(table, row) for every line, in file order, that has at least two tokens and whose
// first token equals one of keys exactly (case-sensitive, whole token). A key on several lines
// is applied once per line, so the last one wins. False, apply never called, when no file exists
// at path (silently) or it cannot be opened.
bool ReadSettingLines(const std::wstring& path, const std::vector<std::string>& keys,
                      const std::function<void(const CToken& table, int row)>& apply);

// Removes every line whose first token equals one of keys (lines that only mention a key stay),
// appends lines at the end and saves the file; a missing file is created, with its folder, without
// any error line. When the file exists but cannot be read, nothing is saved (the other owners'
// lines would be lost) and one line says so on standard error. False when nothing was saved.
bool SaveSettingLines(const std::wstring& path, const std::vector<std::string>& keys,
                      const std::vector<std::string>& lines);

}  // namespace QOR
