#pragma once
// BMP pictures read by our own readers, in two families.
//
// Plain BMP: a Windows info header (40 bytes or longer, V2 to V5) or OS/2's 12-byte header,
// 1, 4 or 8 bits a pixel through a palette, 24 or 32 bits a pixel (blue, green, red and a fourth
// byte), uncompressed or run-length encoded (RLE8 for 8 bits, RLE4 for 4 bits), rows from the
// bottom or, for a negative height, from the top. The samples are those the toolkit's reader
// gave: the palette (as many entries as the header's colour count, or 2^bits; 4 bytes each after
// a Windows header, 3 after OS/2's) is read right after the info header and the pixels from the
// file header's offset, whatever lies between; an index beyond the palette is black. Pixels that
// runs of an RLE picture pass over (end of line, end of picture, a move) keep the colour of
// palette entry 0, a run or an absolute run beyond the right edge is cut there, an end of line
// at the start of a row changes nothing, and a move beyond the right edge ends its row. A run
// that fills its row ends it; the run after it begins the next row, unless it is no longer than
// the padding of a stored row (the pixels up to a whole four-byte word) and an end of line
// follows it: then it is the row's padding, which some writers encode for every row, and is cut
// (the toolkit drew it at the start of the next row and ended that row early). A 32-bit
// picture whose fourth bytes are not all 0 keeps them as its alpha. A picture whose palette is
// grey throughout comes out as one grey sample a pixel.
//
// Bit fields: 16 or 32 bits a pixel whose colours are bit fields: compression BI_BITFIELDS or
// BI_ALPHABITFIELDS with the masks after a 40-byte header or inside a longer one (V2 to V5),
// and 16-bit BI_RGB (the masks 0x7C00, 0x03E0, 0x001F). The toolkit refuses the first kind
// with a 40-byte header and takes only the top bits of fields narrower than 8. Each field v of
// n bits comes out as v * 255 / (2^n - 1), rounded down, as netpbm's and the common imaging
// libraries' BMP readers give it; an alpha field is passed over as the toolkit passes it over.
//
// Every other BMP (2 bits a pixel, OS/2 pictures of 16 bits or of more than 32767 rows, JPEG and
// PNG inside a BMP) is the toolkit's.
#include "Display/PictureFile.h"

namespace QOR {

// True when a file starting with these bytes is a BMP of a layout the plain reader takes; size is
// the count of bytes given (26 needed for an OS/2 header, 54 for a Windows one).
bool IsPlainBmp(const unsigned char* head, size_t size);

// NotHandled for any other file; Failed, with the reason reported, for a header that gives no
// picture, a palette of more than 256 colours, a compression that does not fit the bits a pixel,
// a file cut short (only the padding of the last row may be missing, as the toolkit allows), a
// run-length picture of more than 16 megapixels and more pixels than its runs could fill
// (128 a byte), or a picture the memory cannot hold (checked before anything is allocated;
// maxPixels as ReadOwnPicture).
EPictureRead ReadPlainBmp(const wchar_t* path, SPictureSamples* samples, long long maxPixels = 0);

// True when a file starting with these bytes is a BMP of a layout this reader takes; size is
// the count of bytes given (54 or more needed).
bool IsBitFieldBmp(const unsigned char* head, size_t size);

// NotHandled for any other file; Failed, with the reason reported, for masks that are missing
// or name no colour, a file cut short or a picture the memory cannot hold (checked before anything is
// allocated; maxPixels as ReadOwnPicture). The samples are 8-bit red, green and blue.
EPictureRead ReadBitFieldBmp(const wchar_t* path, SPictureSamples* samples, long long maxPixels = 0);

}  // namespace QOR
