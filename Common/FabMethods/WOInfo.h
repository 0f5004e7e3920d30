#pragma once
// The part count and time estimate of the fabrication panel's info block.
#include <string>

#include "FabMethods/WOModel.h"

namespace QOR {

// The info block from the total cut length (model units), the total printed volume (cubic model
// units) and the part count; a value that does not apply is passed as a non-positive number.
// Assembly takes trunc(0.25 count^1.5 + 0.5) minutes; the machine cuts 2 minutes per metre or
// prints 1 minute per cubic centimetre (the length wins over the volume).
SWOInfo UpdateInfo(int unit, double length, double volume, int count);

// Whole minutes as "%d min" (up to 59), "%.2g h" (60 to 599) or "%d h" (from 600).
std::string GenTimeInfo(int minutes);

}  // namespace QOR
