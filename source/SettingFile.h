#pragma once
// The shared settings file "XA_Setting.txt" beside the executable. Every component that keeps
// settings (an owner) reads the lines of its own keys and, when saving, replaces its own lines
// and carries everybody else's along unchanged.
#include "Foundation/Records.h"

#include <functional>
#include <string>
#include <vector>

namespace QOR {
class CToken;
}

// The executable's full path with its file name replaced by "XA_Setting.txt"; formed anew at
// every call, never cached.
std::wstring SettingFilePath();

// The reading rule of every owner: calls apply(table, row) for every line, in file order, that
// has at least two tokens and whose first token equals one of keys exactly (case-sensitive,
// whole token). A key on several lines is applied once per line, so the last one wins.
// False, apply never called, when no file exists at path (silently) or it cannot be opened.
bool ReadSettingLines(const std::wstring& path, const std::vector<std::string>& keys,
                      const std::function<void(const QOR::CToken& table, int row)>& apply);

// The saving rule of every owner: removes every line whose text (first to last token) contains
// one of keys anywhere, appends lines at the end and saves the file; a missing file is created.
// When the file exists but cannot be read, nothing is saved (the other owners' lines would be
// lost) and one line says so on standard error. False when nothing was saved.
bool SaveSettingLines(const std::wstring& path, const std::vector<std::string>& keys,
                      const std::vector<std::string>& lines);

// The suite's own key XA_LANGUAGE. Reading stores the language of the last XA_LANGUAGE line
// (English for an unknown name) and returns true; false and *language unchanged when the file
// is missing or unreadable.
bool ReadLanguageSetting(const std::wstring& path, QOR::ELanguage* language);
// Replaces the XA_LANGUAGE line by one for language; Japanese and values outside the table
// are stored as "English".
bool SaveLanguageSetting(const std::wstring& path, QOR::ELanguage language);
