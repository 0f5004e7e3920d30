#pragma once
// One drawing layer of the overlay: what the shapes need of the manager's layer table.
#include <string>

namespace QOR {

struct SLayer {
    bool bVisible = true;       // shapes of a hidden layer are not drawn
    int nColor = 0;             // DXF colour index of the layer
    std::string strName;        // as read from or written to DXF and shape files
    std::string strGroup;       // parsed from the name, empty when none
    int nThickness = 0;         // sheet thickness in millimetres parsed from the name, 0 when none

    SLayer() = default;
    SLayer(bool visible, int colour, const std::string& name);
    SLayer(int colour, const std::string& name) : SLayer(true, colour, name) {}

    // Visible, with the colour and name; group and thickness parsed again.
    void Set(int colour, const std::string& name);
    void SetName(const std::string& name);

    // The group follows the first "GR" (one separator character after it is skipped) as a run of
    // letters and digits; the thickness is the number right before the first of "MM", "mm",
    // "CM", "cm" found (centimetres times 10). Missing parts give "" and 0.
    static void ExtractGrThk(const std::string& name, std::string* group, int* thickness);
};

}  // namespace QOR
