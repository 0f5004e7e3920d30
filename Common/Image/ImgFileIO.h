#pragma once
// Stream helpers shared by the image file readers and writers: every failure is reported as
// "[who] <what>: <path>" and answered with false.
#include <cstdint>
#include <fstream>

namespace QOR {

// Opens for reading ("Failed to open: ") or for writing, creating or truncating ("Failed to save: ").
bool OpenImageFileRead(const char* who, const wchar_t* path, std::ifstream& in, bool binary);
bool OpenImageFileWrite(const char* who, const wchar_t* path, std::ofstream& out, bool binary);

// The length of an open file in bytes (the stream is left at its start); -1 when unknown.
int64_t ImageFileLength(std::ifstream& in);

// Reads exactly n bytes; a short read is reported as "Failed to read: ".
bool ReadImageBytes(const char* who, const wchar_t* path, std::ifstream& in, void* data, int64_t n);

// Writes n bytes; the stream's state is checked by FinishImageFileWrite.
void WriteImageBytes(std::ofstream& out, const void* data, int64_t n);

// Flushes and closes; a failed write anywhere before is reported as "Failed to save: ".
bool FinishImageFileWrite(const char* who, const wchar_t* path, std::ofstream& out);

}  // namespace QOR
