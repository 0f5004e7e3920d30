/*
 * Keeps a layer's group and sheet thickness in step with its name: the constructor here and both
 * setters store the name and then parse it through ExtractGrThk. Assigning strName directly leaves
 * the two parsed fields as they were.
 */
#include "Shape/Layer.h"

#include <cctype>
#include <climits>

namespace QOR {

SLayer::SLayer(bool visible, int colour, const std::string& name) : bVisible(visible), nColor(colour), strName(name)
{
    ExtractGrThk(strName, &strGroup, &nThickness);
}

void SLayer::Set(int colour, const std::string& name)
{
    bVisible = true;
    nColor = colour;
    SetName(name);
}

void SLayer::SetName(const std::string& name)
{
    strName = name;
    ExtractGrThk(strName, &strGroup, &nThickness);
}

void SLayer::ExtractGrThk(const std::string& name, std::string* group, int* thickness)
{
    auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    group->clear();
    *thickness = 0;

    const size_t gr = name.find("GR");
    if (gr != std::string::npos) {
        // "PL_GR-A12_6mm" gives group "A12": the '-' after "GR" is skipped and the run ends at
        // '_'.
        size_t start = gr + 2;
        if (start < name.size() && !isAlnum(name[start]))
            ++start;
        size_t end = start;
        while (end < name.size() && isAlnum(name[end]))
            ++end;
        *group = name.substr(start, end - start);
    }

    if (name.size() < 2)
        return;
    struct SUnit { const char* text; int factor; };
    const SUnit units[] = {{"MM", 1}, {"mm", 1}, {"CM", 10}, {"cm", 10}};
    // Table order counts, not position in the name: "10mm_2MM" gives 2, because "MM" is looked for
    // before "mm".
    for (const SUnit& unit : units) {
        const size_t p = name.find(unit.text);
        if (p == std::string::npos)
            continue;
        // The first unit found decides, even when no number precedes it.
        if (p == 0 || !isDigit(name[p - 1]))
            return;
        size_t first = p;
        while (first > 0 && isDigit(name[first - 1]))
            --first;
        long long value = 0;
        for (size_t i = first; i < p; ++i) {
            // Checking after each digit keeps a long digit run from overflowing value; the
            // thickness then stays 0.
            value = value * 10 + (name[i] - '0');
            if (value > INT_MAX)
                return;
        }
        // Scaled in 64 bits, as a value that fits an int may not fit after the factor 10.
        const long long scaled = value * unit.factor;
        if (scaled <= INT_MAX)
            *thickness = static_cast<int>(scaled);
        return;
    }
}

}  // namespace QOR
