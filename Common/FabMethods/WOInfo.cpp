/*
 * Turns a cut length, a printed volume and a part count into the texts of the info block. Each
 * estimate becomes whole minutes held to the int range before GenTimeInfo formats it, and a text
 * whose input does not apply stays empty.
 */
#include "FabMethods/WOInfo.h"

#include "FabMethods/WOSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QOR {

namespace {

// trunc(v + 0.5) held to the int range.
int WOMinutes(double v)
{
    const double r = v + 0.5;
    // Written as a negated test so that NaN enters here too and gives 0, while a value too large
    // gives the int maximum.
    if (!(r < 2147483647.0))
        return r > 0 ? 2147483647 : 0;
    return r > -2147483648.0 ? int(r) : 0;
}

// Cubic centimetres per cubic model unit; inch and unknown codes take 16.4.
double WOVolumeFactor(int unit)
{
    switch (unit) {
    case 0: return 1000000;
    case 1: return 1000;
    case 2: return 1;
    case 3: return 0.001;
    default: return 16.4;
    }
}

}  // namespace

SWOInfo UpdateInfo(int unit, double length, double volume, int count)
{
    SWOInfo info;
    int assembly = 0;
    if (count >= 1) {
        info.parts = std::to_string(count);
        assembly = WOMinutes(0.25 * std::pow(double(count), 1.5));
        info.assemblyTime = GenTimeInfo(assembly);
    }
    int machine = 0;
    if (length > 0) {
        machine = WOMinutes(ToMM(unit, length) * 0.002);
        info.machineTime = GenTimeInfo(machine);
    } else if (volume > 0) {
        machine = WOMinutes(volume * WOVolumeFactor(unit));
        info.machineTime = GenTimeInfo(machine);
    }
    // A length of 100 mm rounds to 0 minutes: the machine text then reads "0 min", but the total
    // stays empty unless assembly takes time.
    if (machine != 0 || assembly != 0)
        info.totalTime = GenTimeInfo(int(std::min<long long>(2147483647LL, (long long)machine + assembly)));
    return info;
}

std::string GenTimeInfo(int minutes)
{
    char text[64];
    if (minutes < 60)
        std::snprintf(text, sizeof text, "%d min", minutes);
    else if (minutes < 600)
        std::snprintf(text, sizeof text, "%.2g h", minutes / 60.0);
    else
        std::snprintf(text, sizeof text, "%d h", minutes / 60);
    return text;
}

}  // namespace QOR
