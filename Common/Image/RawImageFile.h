#pragma once
// The headered raw image file behind CImg2D and CImg3D: 48 header bytes at offset 0, the
// pixels from offset header size.
#include "Foundation/Records.h"

#include <cstdint>
#include <vector>

namespace QOR {

// The number of elements of a w x h x d image; std::bad_alloc when an extent is negative or
// the count does not fit a 32-bit int.
int64_t CheckedElementCount(int w, int h, int d);

// Header size 48, the element size and extents, and data bytes as their product kept modulo
// 2^32 (the field is 32 bits wide); the spacings stay.
void SetImageExtents(SImgHeader* header, int elemSize, int w, int h, int d);

// Reads a raw file whose element size is sizeof(T). A 2D read ignores the depth factor in the
// data size. Every check comes before anything is allocated, and the data must fill the file
// exactly. On success the pixels are swapped into *pixels and *header gets the file's header
// (header size 48) or, for a longer header, the extents only. On failure nothing changes.
template <class T>
bool ReadRawImageFile(const char* who, const wchar_t* path, bool volume, SImgHeader* header,
                      std::vector<T>* pixels);

// Writes the header as held and the pixels; false for no pixels (silently) and for an image
// whose data bytes do not fit the header's 32-bit field.
template <class T>
bool WriteRawImageFile(const char* who, const wchar_t* path, const SImgHeader& header,
                       const std::vector<T>& pixels);

}  // namespace QOR
