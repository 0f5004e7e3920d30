#pragma once
#include <ostream>
#include <vector>

namespace QOR {

// STL files hold triangle soups: nine floats per triangle (x, y, z of three corners), corner
// order kept as read or given. The binary layout, shared by every STL writer of the system:
// 80 zero header bytes, a little-endian 32-bit triangle count, then 50 bytes per triangle
// (normal (B - A) x (C - A) not normalised, corners A, B, C, a zero 16-bit attribute).

// ASCII when the file starts with "solid" and holds a "vertex" token, binary otherwise.
bool ReadSTL(const wchar_t* path, std::vector<float>* triangles);
// Takes the three tokens after every "vertex"; trailing values are trimmed to whole vertices.
bool ReadASCIISTL(const wchar_t* path, std::vector<float>* triangles);
// The file size must be exactly 84 + 50 x count.
bool ReadBinarySTL(const wchar_t* path, std::vector<float>* triangles);
// Writes floor(n / 9) triangles as a whole binary file; false when it cannot be written.
bool SaveSTL(const wchar_t* path, const float* triangles, int n);
// Appends floor(n / 9) facet records to a binary stream positioned after the caller's header
// and count.
void WriteSTL(std::ostream& stream, const float* triangles, int n);

}  // namespace QOR
