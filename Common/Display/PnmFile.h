#pragma once
// The PNM family as the netpbm formats define it: plain and raw PBM (P1, P4), PGM (P2, P5) and
// PPM (P3, P6), comments from "#" to the end of a line anywhere in the header (also straight
// after a number), samples scaled from the file's maxval as netpbm scales them: a maxval up to
// 255 gives 8-bit samples round(v * 255 / maxval), a larger one 16-bit samples
// round(v * 65535 / maxval). PBM's 1 is black (0), its 0 white (255). The first picture of a
// file is read.
#include "Display/PictureFile.h"

namespace QOR {

// True when the bytes start with a PNM signature this reader takes ("P1" ... "P6").
bool IsPnmSignature(const unsigned char* head, size_t size);

// NotHandled for a file without the signature; Failed, with the reason reported, for a header
// or raster that does not follow the format, a sample above the maxval, a file cut short or a
// picture the memory cannot hold (checked before anything is allocated). wideGrey and maxPixels
// as ReadOwnPicture; a 16-bit PPM always comes out as 8 bits round(v * 255 / maxval).
EPictureRead ReadPnm(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels = 0);

}  // namespace QOR
