#pragma once
// Temporary folders and whole-file helpers for tests that write files.
#include "Foundation/Report.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace QOR::Test {

// A fresh folder under the temporary directory, removed with everything in it at the end.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& name)
    {
        path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A file in the folder as the wide path the library takes.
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
