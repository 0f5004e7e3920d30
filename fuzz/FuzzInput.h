#pragma once
// Every fuzz target hands its input to a reader the way a user's open does: as a file. The
// input is written to a fresh private folder, which is removed with everything in it when the
// object goes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace QOR {

class CFuzzFolder {
public:
    CFuzzFolder();
    ~CFuzzFolder();
    CFuzzFolder(const CFuzzFolder&) = delete;
    CFuzzFolder& operator=(const CFuzzFolder&) = delete;

    // Writes the bytes as the file name inside the folder and returns its full path.
    std::wstring Write(const char* name, const uint8_t* data, size_t size) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace QOR
