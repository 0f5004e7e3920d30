#pragma once
// Region-wise raw and ASCII image files. Raw pixel data are the region's pixels row by row
// (a box slice by slice), each as the sizeof(T) bytes of its in-memory form (little-endian),
// with nothing between rows. Every failure is one line on the error stream and a false result;
// a failed read leaves the image as it was.
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"

#include <vector>

namespace QOR {

// Reads the clipped region from a headerless file, starting offset bytes into it. The file
// must hold offset + the region's bytes ("File length error: " otherwise).
template <class T>
bool ImgReadRaw(T* img, int w, int h, const CRect<int>& roi, const wchar_t* path, int offset);

// Writes the clipped region as a headerless file (created or truncated).
template <class T>
bool ImgSaveRaw(const T* img, int w, int h, const CRect<int>& roi, const wchar_t* path);

// Writes the clipped region as a headered raw file: the 48-byte image header (element size,
// the region's width and height, depth 1, spacings 1), then the pixels.
template <class T>
bool ImgSaveVi3(const T* img, int w, int h, const CRect<int>& roi, const wchar_t* path);

// The same for a box of a volume, stored slice by slice.
template <class T>
bool ImgReadRaw3D(T* vol, int w, int h, int d, const CCube<int>& box, const wchar_t* path, int offset);
template <class T>
bool ImgSaveRaw3D(const T* vol, int w, int h, int d, const CCube<int>& box, const wchar_t* path);

// ASCII matrix file: one image row per line, values separated by blanks, tabs or commas.
// Reading starts at the first number of the file (its sign included), so a heading before
// it is skipped. Every line holding values must hold as many as the first; a value that is
// not a number is an error. values receives width * height values in row order.
template <class T>
bool ImgReadASCII(const wchar_t* path, std::vector<T>* values, int* width, int* height);

// Writes the clipped region, each value in the stream's default notation ("%g") followed by
// one blank, each row ended by "\n".
template <class T>
bool ImgSaveASCII(const T* img, int w, int h, const CRect<int>& roi, const wchar_t* path);

}  // namespace QOR
