#pragma once
// Stream helpers shared by the image file readers and writers: every failure is reported as
// "[who] <what>: <path>" and answered with false.
#include <cstdint>
#include <fstream>

namespace QOR {

class CFileReplace;

// Opens for reading ("Failed to open: ").
bool OpenImageFileRead(const char* who, const wchar_t* path, std::ifstream& in, bool binary);

// The length of an open file in bytes (the stream is left at its start); -1 when unknown.
int64_t ImageFileLength(std::ifstream& in);

// Reads exactly n bytes; a short read is reported as "Failed to read: ".
bool ReadImageBytes(const char* who, const wchar_t* path, std::ifstream& in, void* data, int64_t n);

// Writes n bytes into the file being replaced; a failure is reported by its Commit.
void WriteImageBytes(CFileReplace& file, const void* data, int64_t n);

}  // namespace QOR
