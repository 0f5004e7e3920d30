#pragma once
// Temporary folders and whole-file helpers for tests that write files.
#include "Foundation/Report.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <stdlib.h>
#include <system_error>

namespace QOR::Test {

// A fresh folder of a unique name under the temporary directory, removed with everything in it
// at the end; path stays empty (Ok() false) when it cannot be made.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& name = "wexlo")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !path.empty(); }
    std::filesystem::path Path(const std::string& file) const { return path / file; }
    // A file in the folder as the wide path the library takes.
    std::wstring WPath(const std::string& file) const { return Utf8ToWide(Path(file).string()); }
    std::wstring Wide(const std::wstring& file) const { return Utf8ToWide(path.string()) + L"/" + file; }
};

inline std::string ReadBytes(const std::wstring& path)
{
    std::ifstream in(WideToUtf8(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(WideToUtf8(path), std::ios::binary);
    out << bytes;
}

}  // namespace QOR::Test
