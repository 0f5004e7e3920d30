#include "SettingFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace QOR;

namespace {

const char kLanguageKey[] = "XA_LANGUAGE";

// True unless the file is known to be missing: an existing file that cannot be examined counts
// as present, so that a save never replaces it by one owner's lines alone.
bool SettingFileMayExist(const std::wstring& path)
{
    std::string name;
    if (!WidePathToNarrow(path.c_str(), &name))
        return false;
    struct stat info;
    if (::stat(name.c_str(), &info) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

bool IsWritableFolder(const std::wstring& folder)
{
    std::string name;
    if (folder.empty() || !WidePathToNarrow(folder.c_str(), &name))
        return false;
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(name.c_str(), W_OK | X_OK) == 0;
}

// Creates the folder of path and its missing parents; true when the folder exists afterwards.
bool MakeParentFolders(const std::wstring& path)
{
    const wxFileName name(path);
    const wxString folder = name.GetPath();
    if (folder.empty() || wxFileName::DirExists(folder))
        return true;
    return wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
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

std::wstring SettingFilePath()
{
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return SettingFilePathFor(exe.GetPath().ToStdWstring(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool ReadSettingLines(const std::wstring& path, const std::vector<std::string>& keys,
                      const std::function<void(const CToken& table, int row)>& apply)
{
    if (!SettingFileMayExist(path))
        return false;
    CToken table;
    if (!table.Open(path.c_str()))
        return false;
    for (int row = 0; row < table.LineCount(); ++row) {
        if (table.TokenCount(row) < 2)
            continue;
        const std::string first = table.GetToken(row, 0);
        for (const std::string& key : keys) {
            if (first == key) {
                apply(table, row);
                break;
            }
        }
    }
    return true;
}

bool SaveSettingLines(const std::wstring& path, const std::vector<std::string>& keys,
                      const std::vector<std::string>& lines)
{
    CToken table;
    if (path.empty())
        return false;
    if (!SettingFileMayExist(path)) {
        // The first save of a first start: nothing to carry along and nothing to report.
        if (!MakeParentFolders(path)) {
            ReportError("SaveSetting", "Failed to create the folder of: " + PathText(path.c_str()));
            return false;
        }
    } else {
        std::ifstream in;
        bool read = OpenFileStream(in, path.c_str(), std::ios::binary);
        if (read) {
            table.ParseFile(in, std::string());
            read = !in.bad();
        }
        if (!read) {
            ReportError("SaveSetting", "Failed to read, settings not saved: " + PathText(path.c_str()));
            return false;
        }
    }
    // Only the lines the owner reads go: their first token is one of its keys.
    for (int row = 0; row < table.LineCount();) {
        const std::string first = table.GetToken(row, 0);
        bool mine = false;
        for (const std::string& key : keys)
            if (!key.empty() && first == key) {
                mine = true;
                break;
            }
        if (mine)
            table.RemoveLine(row);
        else
            ++row;
    }
    for (const std::string& line : lines)
        table.AddLine(line);
    return table.Save(path.c_str());
}

bool ReadLanguageSetting(const std::wstring& path, ELanguage* language)
{
    ELanguage found = *language;
    const bool read = ReadSettingLines(path, {kLanguageKey}, [&found](const CToken& table, int row) {
        const std::string name = table.GetToken(row, 1);
        found = LangEnglish;
        for (int value = 0; value < kLanguageCount; ++value) {
            const char* known = LanguageSettingName(value);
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
    const char* name = LanguageSettingName(language);
    return SaveSettingLines(path, {kLanguageKey}, {std::string(kLanguageKey) + " " + (name ? name : "English")});
}
