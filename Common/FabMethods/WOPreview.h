#pragma once
// The previews of the sheet methods (Contour, Stack, Hash) and of the Plate method: each runs its
// generator on the model with the settings, replaces the figures of the window's document by a
// picture of the parts (keeping the document's view and axis settings), keeps the parts in the
// model's part lists for the export and sets the info block.
//
// Figure coordinates: a model point (x, y, z) is stored as (x, z, y), the height second. Plate
// figures are extruded by the scene along the Newell normal of their stored outline times the
// signed thickness; the previews choose the sign so that every sheet lies where the part goes:
// Stack sheets 0.7 thickness thick on one side of their slice plane (the same side for every
// sheet of a direction), Hash sheets centred on their slot plane,
// Plate plates on the side their joints were cut for.
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"

namespace QOR {

class CNebFile;

// "%d.%d" of layer and part plus 1, or "%d.%d.%d" with the piece when it is not -1, after prefix.
std::string SheetPartLabel(const CPt3D<int>& id, const char* prefix = "");

// The usable sheet (width and height less 1.1 mm) and the thickness, model units.
CSize3D<double> WOSheetSize(const SWOSettings& s, double thickness);

// Adds one outline figure (line loops, edges in (0, 1, 1)) of every part of m_sheetParts placed
// by WO_SDIR at its slice value; returns the summed perimeters, 0 when the document refuses it.
double DrawCtr(const SWOSettings& s, const SWOModel& model, const std::vector<float>& values, CNebFile* doc);

// The previews; false when nothing was drawn (no mesh or plate faces, a failed generator, a
// refused figure). A failed generator shows its message through report.canvas and blanks the
// info block; success clears the canvas message.
bool DrawFrmCtr(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);
bool DrawStack(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);
bool DrawHash(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);
bool DrawPlate(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);

// What a Stack preview would make before it starts: the layers along the stacking direction and
// an upper bound of the parts (every layer broken into as many pieces as sheets cover its box).
// Above kWOMaxStackLayers layers (the panel's model size rule: 5000 sheet thicknesses) or
// kWOMaxStackParts parts DrawStack refuses with the count, through report.box.
struct SWOStackBound {
    double layers = 0;
    double parts = 0;
};
inline constexpr double kWOMaxStackLayers = 5000;
inline constexpr double kWOMaxStackParts = 100000;
inline constexpr const char* kWOTooManyLayers =
    QOR_UI_TEXT("This would make %s layers, more than the %s that can be made.");
inline constexpr const char* kWOTooManyParts =
    QOR_UI_TEXT("This would make up to %s parts, more than the %s that can be made.");
SWOStackBound WOStackBound(const SWOSettings& s, const CMesh<float>& mesh, double modelScale);
// The refusal of a bound (translated through report, the counts filled in); empty within it.
std::string WOStackRefusal(const SWOStackBound& bound, const SWOReport& report);

// The drawing steps of the Stack and Hash previews on the part lists as they stand (the document
// already cleared): plate figures (Stack up to 1000 parts, else one outline figure). Return the
// summed perimeters, or -1 when the document refused a figure.
double DrawStackParts(const SWOSettings& s, SWOModel* model, const std::vector<float>& values, CNebFile* doc);
double DrawHashParts(const SWOSettings& s, SWOModel* model, const std::vector<float>& xValues,
                     const std::vector<double>& xAngles, const std::vector<float>& zValues, CNebFile* doc);
double DrawPlateParts(const SWOSettings& s, const SWOModel& model, CNebFile* doc);

// The shared edges of plate i carried into its flat frame by the first two rows of the rotation
// (row-major 3 x 3) that turned it flat; m_plateEdges2D must hold an entry per plate.
void CalcLn2E(SWOModel* model, int i, const float* rotation);

}  // namespace QOR
