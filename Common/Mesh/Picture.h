#pragma once
// Texture pictures of the mesh files. The mesh library decodes no picture formats itself: the
// program installs a loader (the toolkit's image handlers) with SetPictureLoader, so the
// library and its tests need no display.
#include <cstddef>
#include <vector>

namespace QOR {

// An RGB picture, three bytes a pixel, rows top to bottom.
struct SPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    bool IsOk() const { return width > 0 && height > 0 && rgb.size() == std::size_t(width) * std::size_t(height) * 3; }
    void Clear()
    {
        width = height = 0;
        std::vector<unsigned char>().swap(rgb);
    }
};

// Decodes the picture file into *picture (any format the loader knows); false when it cannot.
using PictureLoader = bool (*)(const wchar_t* path, SPicture* picture);

void SetPictureLoader(PictureLoader loader);
PictureLoader GetPictureLoader();

// Pictures of more pixels (or larger files) are refused: a texture is sampled once per face
// corner and never needs more.
constexpr long long kMaxPicturePixels = 64LL << 20;
constexpr long long kMaxPictureFileBytes = 512LL << 20;

// Loads a picture through the installed loader: only a regular file within the size limits;
// false, picture cleared, otherwise or when no loader is installed.
bool LoadPicture(const wchar_t* path, SPicture* picture);

// True when the path names an existing regular file (not a folder, FIFO or device); its size
// goes to *bytes when given.
bool IsRegularFile(const wchar_t* path, long long* bytes = nullptr);

}  // namespace QOR
