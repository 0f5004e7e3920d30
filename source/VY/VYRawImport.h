#pragma once
// The toolkit-free part of the raw-data import dialog: headerless frames of a file read as
// typed images or one 8-bit volume, written as headered frame files or a volume file.
#include <cstdint>
#include <string>
#include <vector>

#include "Image/Img2D.h"
#include "Image/Img3D.h"

// The layout the user described. Frame k starts at offset + k * width * height * bytes.
struct SRawLayout {
    int64_t width = 512;
    int64_t height = 512;
    int64_t offset = 0;
    int bytes = 1;           // 1, 2, 4 or 8
    bool integer = true;     // 4-byte elements: integer or float
    bool isSigned = false;
    bool is3D = false;       // 1-byte unsigned data of several frames become a volume
    bool highLow = false;    // every element of 2 bytes or more is stored high byte first
};

// Parses the three fields as whole decimal numbers; false unless width and height are at least
// 1 and the offset is not negative.
bool ParseRawLayout(const std::string& width, const std::string& height, const std::string& offset,
                    SRawLayout* layout);

class CRawImport {
public:
    explicit CRawImport(const SRawLayout& layout) : m_Layout(layout) {}

    // The whole frames the file holds after the offset; -1 when it cannot be opened, 0 when it is
    // shorter than the offset and one frame.
    int64_t FrameCount(const std::wstring& path) const;
    // Imports one file by the layout: with an empty folder its only frame becomes Image(); with a
    // folder every frame is written there as base name (+ "_k") + extension, each written path
    // collected in Written(), or 1-byte unsigned 3D data become Volume() and base name.im3.
    // False when nothing was imported (the reason on the error stream).
    bool ImportFile(const std::wstring& path, const std::wstring& folder);
    // The extension the layout's frames are written with.
    std::string Extension(int64_t depth) const;

    template <class T>
    bool Import2D(const std::wstring& path, const std::wstring& folder, const std::string& ext, int64_t depth);
    bool Import3D(const std::wstring& path, const std::wstring& folder, int64_t depth);

    QOR::CImg2D<float>& Image() { return m_Image; }
    QOR::CImg3D<unsigned char>& Volume() { return m_Volume; }
    std::vector<std::wstring>& Written() { return m_Written; }
    std::vector<std::wstring>& Failed() { return m_Failed; }
    // The name of the last file imported, without folder and extension.
    const std::wstring& BaseName() const { return m_BaseName; }

private:
    SRawLayout m_Layout;
    QOR::CImg2D<float> m_Image;
    QOR::CImg3D<unsigned char> m_Volume;
    std::vector<std::wstring> m_Written;
    std::vector<std::wstring> m_Failed;  // frame files that could not be written
    std::wstring m_BaseName;
};
