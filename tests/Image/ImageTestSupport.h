#pragma once
// Helpers of the image tests: whole-file reads and writes and little-endian byte building for
// file fixtures, beside the shared temporary folder.
#include "Foundation/TempFiles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace QOR::test {

using QOR::Test::TempFolder;

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Appends the in-memory (little-endian) bytes of a value.
template <class V>
void Put(std::vector<unsigned char>& bytes, V value)
{
    unsigned char raw[sizeof(V)];
    std::memcpy(raw, &value, sizeof(V));
    bytes.insert(bytes.end(), raw, raw + sizeof(V));
}

// Reads a value from its in-memory bytes at the offset.
template <class V>
V Get(const std::vector<unsigned char>& bytes, size_t offset)
{
    V value{};
    if (offset + sizeof(V) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(V));
    return value;
}

// The 48 header bytes of a raw image file.
inline std::vector<unsigned char> RawHeader(int32_t headerSize, int32_t dataBytes, int32_t elemSize, int32_t w,
                                            int32_t h, int32_t d, double sx = 1, double sy = 1, double sz = 1)
{
    std::vector<unsigned char> bytes;
    for (int32_t v : {headerSize, dataBytes, elemSize, w, h, d})
        Put(bytes, v);
    for (double v : {sx, sy, sz})
        Put(bytes, v);
    return bytes;
}

}  // namespace QOR::test
