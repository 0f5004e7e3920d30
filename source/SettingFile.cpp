#include "SettingFile.h"

#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace QOR;

namespace {

const char kLanguageKey[] = "XA_LANGUAGE";

// The library's table of names lacks Japanese; without a name a Japanese user would start in
// English every time, so the suite's key stores it as "Japanese".
const char* SuiteLanguageName(int language)
{
    return language == LangJapanese ? "Japanese" : LanguageSettingName(language);
}

bool IsWritableFolder(const std::wstring& folder)
{
    std::string name;
    if (folder.empty() || !WidePathToNarrow(folder.c_str(), &name))
        return false;
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(name.c_str(), W_OK | X_OK) == 0;
}

// The folder of SetSettingFileFolder, made on first use (a test program sets it while its static
// objects are being made) and never destroyed (a window may save while they are torn down).
struct SSettingFolder {
    std::mutex lock;
    std::wstring folder;
};
SSettingFolder& SettingFolder()
{
    static SSettingFolder* kept = new SSettingFolder;
    return *kept;
}

}  // namespace

std::wstring SettingFilePathFor(const std::wstring& exeFolder, const char* xdgConfigHome, const char* home)
{
    const wchar_t kFileName[] = L"XA_Setting.txt";
    if (IsWritableFolder(exeFolder)) {
        const wxFileName name{wxString(exeFolder), wxString(kFileName)};
        return name.GetFullPath().ToStdWstring();
    }
    // Relative values of XDG_CONFIG_HOME are ignored, as the XDG base directories require.
    std::wstring base;
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        base = wxString(xdgConfigHome, wxConvFile).ToStdWstring();
    else if (home && home[0] == '/')
        base = (wxString(home, wxConvFile) + "/.config").ToStdWstring();
    while (base.size() > 1 && base.back() == L'/')
        base.pop_back();
    if (base.empty())
        return std::wstring();
    return base + L"/wexlo/" + kFileName;
}

std::wstring SetSettingFileFolder(const std::wstring& folder)
{
    SSettingFolder& kept = SettingFolder();
    std::lock_guard<std::mutex> lock(kept.lock);
    std::wstring old = kept.folder;
    kept.folder = folder;
    return old;
}

std::wstring SettingFilePath()
{
    {
        SSettingFolder& kept = SettingFolder();
        std::lock_guard<std::mutex> lock(kept.lock);
        if (!kept.folder.empty())
            return wxFileName(wxString(kept.folder), "XA_Setting.txt").GetFullPath().ToStdWstring();
    }
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return SettingFilePathFor(exe.GetPath().ToStdWstring(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool ReadLanguageSetting(const std::wstring& path, ELanguage* language)
{
    ELanguage found = *language;
    const bool read = ReadSettingLines(path, {kLanguageKey}, [&found](const CToken& table, int row) {
        const std::string name = table.GetToken(row, 1);
        found = LangEnglish;
        for (int value = 0; value < kLanguageCount; ++value) {
            const char* known = SuiteLanguageName(value);
            if (known && name == known) {
                found = static_cast<ELanguage>(value);
                break;
            }
        }
    });
    if (read)
        *language = found;
    return read;
}

bool SaveLanguageSetting(const std::wstring& path, ELanguage language)
{
    const char* name = SuiteLanguageName(language);
    return SaveSettingLines(path, {kLanguageKey}, {std::string(kLanguageKey) + " " + (name ? name : "English")});
}
