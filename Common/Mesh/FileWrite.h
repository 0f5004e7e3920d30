#pragma once
// The writers' shared opening and closing: both report "[function] Failed to save: path".
#include <fstream>

namespace QOR {

bool OpenForWriting(std::ofstream& out, const wchar_t* path, std::ios::openmode mode, const char* function);
// Closes the file and reports a write that did not reach it (a full disk, a device error).
bool FinishWriting(std::ofstream& out, const wchar_t* path, const char* function);

}  // namespace QOR
