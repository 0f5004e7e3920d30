#pragma once
// The shared settings file "XA_Setting.txt": beside the executable when that folder is writable,
// otherwise in the user's configuration folder. Every component that keeps settings (an owner)
// reads the lines of its own keys and, when saving, replaces its own lines and carries
// everybody else's along unchanged.
#include "Foundation/Records.h"
#include "Foundation/SettingLines.h"

#include <string>
#include <vector>

namespace QOR {
class CToken;
}

// The settings file of this run, formed anew at every call, never cached: the executable's full
// path with its file name replaced by "XA_Setting.txt" when the executable's folder is writable,
// otherwise "XA_Setting.txt" in the folder "wexlo" of the user's configuration folder.
std::wstring SettingFilePath();

// For test programs only (the program never calls it): while a folder is set, SettingFilePath
// gives "XA_Setting.txt" in that folder, so that every test process keeps a file of its own
// instead of the one beside the test program that all its processes share. An empty folder
// restores the rule above. Returns the folder set before.
std::wstring SetSettingFileFolder(const std::wstring& folder);

// The rule of SettingFilePath for a given executable folder and environment: exeFolder when it
// is a writable folder, else $XDG_CONFIG_HOME/wexlo (an unset, empty or relative value counts as
// missing), else $HOME/.config/wexlo. Empty when neither variable gives a folder.
std::wstring SettingFilePathFor(const std::wstring& exeFolder, const char* xdgConfigHome, const char* home);

// ReadSettingLines and SaveSettingLines (Foundation/SettingLines.h) read and save an owner's
// lines of the file at a given path.

// The suite's own key XA_LANGUAGE. Reading stores the language of the last XA_LANGUAGE line
// (English for an unknown name) and returns true; false and *language unchanged when the file
// is missing or unreadable.
bool ReadLanguageSetting(const std::wstring& path, QOR::ELanguage* language);
// Replaces the XA_LANGUAGE line by one for language: the library's settings name, "Japanese"
// for Japanese (which the library's table leaves without one); values outside the table are
// stored as "English".
bool SaveLanguageSetting(const std::wstring& path, QOR::ELanguage language);
