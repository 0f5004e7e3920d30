#pragma once
// BMP pictures of 16 or 32 bits a pixel whose colours are bit fields: compression BI_BITFIELDS
// or BI_ALPHABITFIELDS with the masks after a 40-byte header or inside a longer one (V2 to V5),
// and 16-bit BI_RGB (the masks 0x7C00, 0x03E0, 0x001F). The toolkit refuses the first kind
// with a 40-byte header and takes only the top bits of fields narrower than 8. Each field v of
// n bits comes out as v * 255 / (2^n - 1), rounded down, as netpbm's and the common imaging
// libraries' BMP readers give it; an alpha field is passed over as the toolkit passes it over.
// Every other BMP is the toolkit's.
#include "Display/PictureFile.h"

namespace QOR {

// True when a file starting with these bytes is a BMP of a layout this reader takes; size is
// the count of bytes given (54 or more needed).
bool IsBitFieldBmp(const unsigned char* head, size_t size);

// NotHandled for any other file; Failed, with the reason reported, for masks that are missing
// or name no colour, a file cut short or a picture the memory cannot hold (checked before anything is
// allocated; maxPixels as ReadOwnPicture). The samples are 8-bit red, green and blue.
EPictureRead ReadBitFieldBmp(const wchar_t* path, SPictureSamples* samples, long long maxPixels = 0);

}  // namespace QOR
