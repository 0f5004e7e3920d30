#pragma once
// The NEB window's keys of the shared settings file: the background colour, the axis-visible
// flag and the axis colour of new windows.
#include <string>

namespace QOR {
class CNebFile;
}

// Applies the lines "XA_3D_BK_COLOR r g b", "XA_3D_AXIS_SHOW v" and "XA_3D_AXIS_COLOR r g b"
// (colour components 0..255, not clamped; the axis shows for v > 0; a missing or unreadable
// value reads as 0) to the document; the last line of a key wins. False, document unchanged,
// when the file is missing or cannot be read.
bool ReadNebSetting(const std::wstring& path, QOR::CNebFile* doc);

// Replaces the three lines by the document's values, appended at the end of the file: each
// colour component as the integer part of component x 255, the flag as 1 or 0.
bool SaveNebSetting(const std::wstring& path, const QOR::CNebFile& doc);
