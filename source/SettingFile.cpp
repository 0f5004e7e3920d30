#include "SettingFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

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

}  // namespace

std::wstring SettingFilePath()
{
    wxFileName name(wxStandardPaths::Get().GetExecutablePath());
    name.SetFullName("XA_Setting.txt");
    return name.GetFullPath().ToStdWstring();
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
    if (!SettingFileMayExist(path)) {
        // Prints the table's open-failure line; the save then creates the file.
        table.Open(path.c_str());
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
    // Substring test on the whole line: a line that merely mentions a key goes as well.
    for (int row = 0; row < table.LineCount();) {
        const std::string text = table.GetTokens(row);
        bool mine = false;
        for (const std::string& key : keys)
            if (!key.empty() && text.find(key) != std::string::npos) {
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
