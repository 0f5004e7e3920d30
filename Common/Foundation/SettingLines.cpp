#include "Foundation/SettingLines.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace QOR {

namespace {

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

// Creates the folder of path and its missing parents, each readable by the user only; true when
// the folder exists afterwards.
bool MakeParentFolders(const std::wstring& path)
{
    std::string name;
    if (!WidePathToNarrow(path.c_str(), &name))
        return false;
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    if (folder.empty())
        return true;
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        struct stat info;
        if (::stat(partial.c_str(), &info) == 0)
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsOwnKey(const std::string& first, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        if (!key.empty() && first == key)
            return true;
    return false;
}

}  // namespace

bool ReadSettingLines(const std::wstring& path, const std::vector<std::string>& keys,
                      const std::function<void(const CToken& table, int row)>& apply)
{
    if (!SettingFileMayExist(path))
        return false;
    CToken table;
    if (!table.Open(path.c_str()))
        return false;
    for (int row = 0; row < table.LineCount(); ++row)
        if (table.TokenCount(row) >= 2 && IsOwnKey(table.GetToken(row, 0), keys))
            apply(table, row);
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
        if (IsOwnKey(table.GetToken(row, 0), keys))
            table.RemoveLine(row);
        else
            ++row;
    }
    for (const std::string& line : lines)
        table.AddLine(line);
    return table.Save(path.c_str());
}

}  // namespace QOR
