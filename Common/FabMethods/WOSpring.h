#pragma once
// The Spring method: the model turned into a band that follows its outline and climbs one coil
// per layer, shown as one basic-shape figure (flat faces, rounded side walls, closed ends) and
// written as the scene's STL.
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOSheetExport.h"

namespace QOR {

class CNebFile;

// Appends n points of a rounded wall profile from p[0] (top) to p[1] (bottom): a quarter circle
// of radius (top - bottom height) / sqrt 2 bulging away from the normal (p[1] - p[0]) x
// (p[2] - p[0]). n below 1 appends nothing, 1 only the top.
void SpringSide(const CPt3D<float>* p, int n, std::vector<CPt3D<float>>* out);

// The figure buffers of the springs (model units, stored x, height, y): vertices, primitive
// starts and codes. Coils whose face cannot be triangulated are left out and counted in
// *skipped (may be null).
void SpringFigure(const SWOSettings& s, const std::vector<CRing3D<float>>& springs,
                  const std::vector<std::vector<CPt2D<int>>>& coilCounts, std::vector<float>* x,
                  std::vector<float>* starts, std::vector<float>* codes, int* skipped);

// The preview: nothing without a mesh in the spring generator; "Failed to generate spring." on
// the canvas when the generator fails (the document keeps its figures); otherwise the document
// holds the spring figure (its view kept). A coil left out is reported on the canvas and kept
// in model->openSolid. False when nothing was drawn.
bool DrawSpring(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report);

// A layer thickness or separation below this fraction of the model's size (its largest extent
// at the model scale) leaves coils thinner than the coordinates can tell apart: edges of four
// faces and faces of no area. DrawSpring refuses it through report.box, naming the least value.
inline constexpr double kWOSpringLeast = 1e-5;
inline constexpr const char* kWOSpringThicknessLeast =
    QOR_UI_TEXT("Layer thickness must be at least %s for a model of this size.");
inline constexpr const char* kWOSpringSeparationLeast =
    QOR_UI_TEXT("Layer separation must be at least %s for a model of this size.");
// The least layer thickness or separation of the model (model units), rounded up to two digits.
double WOSpringLeast(const SWOModel& model);

// Writes the document's scene as folder/Spring.stl; a failure is noted in result (and the
// preview's openSolid passed on as a note). A surface that is not closed is named in result->open.
bool SaveSpring(const SWOModel& model, CNebFile* doc, const std::wstring& folder, SWOExportResult* result);

// The document's scene as one binary STL (every figure's triangles in stored coordinates), the
// faces with their corners on one line folded away (FoldFlatFaces; rounded: the figures hold the
// document's rounded floats, and faces whose middle corner lies within that rounding of the line
// go too); false when it has no triangles or cannot be written. closed (may be null) is cleared
// when the written surface is not closed (SurfaceClosed: an open model's copies, or copies that
// touch or cross), so that the export can name the part.
bool SaveSceneSTL(CNebFile* doc, const std::wstring& path, bool* closed = nullptr, bool rounded = true);

}  // namespace QOR
