#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

namespace QOR {

// STL files hold triangle soups: nine floats per triangle (x, y, z of three corners), corner
// order kept as read or given. The binary layout, shared by every STL writer of the system:
// 80 zero header bytes, a little-endian 32-bit triangle count, then 50 bytes per triangle
// (unit normal, corners A, B, C, a zero 16-bit attribute).

// The facet normal of every STL writer: (B - A) x (C - A) scaled to unit length, formed in double
// from the nine float corner values as the file stores them; (0, 0, 0) for a facet without area.
void StlFacetNormal(const float* corners, float* normal);

// ASCII when the file starts with "solid" and holds a "vertex" token, binary otherwise.
bool ReadSTL(const wchar_t* path, std::vector<float>* triangles);
// Takes the three tokens after every "vertex"; trailing values are trimmed to whole vertices.
bool ReadASCIISTL(const wchar_t* path, std::vector<float>* triangles);
// The file size must be exactly 84 + 50 x count.
bool ReadBinarySTL(const wchar_t* path, std::vector<float>* triangles);
// Writes floor(n / 9) triangles as a whole binary file; false when it cannot be written.
bool SaveSTL(const wchar_t* path, const float* triangles, int n);
// The 80 zero header bytes and the little-endian triangle count that begin a binary file.
void WriteSTLHeader(std::ostream& stream, uint32_t count);
// Appends floor(n / 9) facet records to a binary stream positioned after the caller's header
// and count.
void WriteSTL(std::ostream& stream, const float* triangles, int n);

}  // namespace QOR
