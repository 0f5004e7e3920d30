/*
 * Opens and closes output streams for the file writers, turning a failure at either end into a
 * reported error and false.
 */
#include "Mesh/FileWrite.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

namespace QOR {

bool OpenForWriting(std::ofstream& out, const wchar_t* path, std::ios::openmode mode, const char* function)
{
    if (path && OpenFileStream(out, path, static_cast<unsigned int>(mode | std::ios::out | std::ios::trunc))) return true;
    ReportError(function, "Failed to save: " + PathText(path));
    return false;
}

bool FinishWriting(std::ofstream& out, const wchar_t* path, const char* function)
{
    // Closing flushes the buffer, so the stream state is tested only afterwards.
    out.close();
    if (out) return true;
    ReportError(function, "Failed to save: " + PathText(path));
    return false;
}

}  // namespace QOR
