#pragma once
// The fabrication panel's working data: the model mesh with its scale, the data the plate,
// relief and spin calculations derive from it, the part lists of the previews, the info block,
// and the channel through which a calculation tells the user something.
#include <functional>
#include <string>
#include <vector>

#include "Fabricate/FrameContour.h"
#include "Foundation/Report.h"
#include "Fabricate/MeshHash.h"
#include "Fabricate/MeshStack.h"
#include "Fabricate/PolyMesh.h"
#include "Fabricate/Spring.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Rect.h"
#include "Geom2D/Ring2D.h"
#include "Image/Img2D.h"
#include "Mesh/Line3D.h"
#include "Mesh/Ring3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// What a calculation or preview would tell the user goes through the caller: box for a message
// box, canvas for the NEB window's canvas message line (an empty text clears it). Either may be
// empty; the text is the untranslated message.
// A message that takes values is looked up through translate before they go in.
struct SWOReport {
    std::function<void(const std::string&)> box;
    std::function<void(const std::string&)> canvas;
    std::function<std::string(const std::string&)> translate;

    void Box(const std::string& text) const { if (box) box(text); }
    void Canvas(const std::string& text) const { if (canvas) canvas(text); }
    std::string Tr(const char* text) const { return Translated(translate, text); }
};

// What the Spin and Wave exports say when they left the model's shells of no volume out (a
// sheet closed by Repair, faces drawn double-sided): spun or displaced they would make solids of
// no volume or crumpled ones.
inline constexpr const char* kWOFlatShellsLeftOut =
    QOR_UI_TEXT("Shells of no volume (faces lying back to back) were left out.");
// What an export says, writing nothing, when every shell of the model is of no volume.
inline constexpr const char* kWONothingToMake =
    QOR_UI_TEXT("Nothing to make: every shell of the model is of no volume (faces lying back to back). Nothing was written.");

// The four value texts of the panel's info block (empty when a value does not apply).
struct SWOInfo {
    std::string parts;
    std::string machineTime;
    std::string assemblyTime;
    std::string totalTime;
};

// Everything the calculations, previews and writers share besides the settings record. The
// generators are loaded with a copy of the mesh by the method choice (operator= from the mesh);
// a generator without vertices has no mesh and its preview does nothing.
struct SWOModel {
    // Mesh units, its bounding box's minimum corner at the origin.
    CMesh<float> mesh;
    // Model units per mesh unit.
    double modelScale = 1.0;
    // Fraction of the model's faces the Plate method keeps; 1 or more keeps all.
    double lowPolyRatio = 1.0;

    CMeshFrmCtr<float> frmCtr;
    CMeshStack<float> stack;
    CMeshHash<float> hash;
    CPolyMesh<float> plateGen;
    CMeshSpring<float> spring;
    // The Wave method's surface: the mesh less its shells of no volume (PrepareWaveMesh), whose
    // vertices the preview displaces, and the number of shells so left out.
    CMesh<float> waveMesh;
    int waveFlatShells = 0;

    // The Plate calculation: the planar faces of the (simplified) model, mesh units.
    std::vector<CRing3D<float>> plateFaces;
    // The Relief calculations: depth maps, height maps and the height maps' relief rectangles
    // (exclusive right and bottom; map 1 only for a double-sided relief).
    CRect<int> reliefRect[2];
    CImg2D<float> reliefDepth[2];
    CImg2D<float> reliefHeight[2];
    // The Spin calculation: the body left between the cap and base cuts (nine floats per
    // triangle) and the contours of the two cuts, mesh units, and the number of the model's
    // shells of no volume it left out.
    std::vector<float> spinBody;
    std::vector<std::vector<CPt3D<float>>> spinTop;
    std::vector<std::vector<CPt3D<float>>> spinBottom;
    int spinFlatShells = 0;

    // Part lists of the sheet-method previews (model units, each in its slice plane's frame):
    // the Contour, Stack and Hash Z parts with their identifiers (layer, part, piece or -1),
    // and the Hash X parts.
    std::vector<CRing2D<float>> m_sheetParts;
    std::vector<CPt3D<int>> m_sheetPartIds;
    std::vector<CRing2D<float>> m_xSheetParts;
    std::vector<CPt3D<int>> m_xSheetPartIds;
    // The Plate preview: the jointed plates (model units), per plate its neighbours' indices and
    // the shared edges in 3D, and the shared edges in the plate's flat frame (CalcLn2E).
    std::vector<CRing3D<float>> m_plates;
    std::vector<std::vector<int>> m_plateNeighbours;
    std::vector<std::vector<CLine3D<float>>> m_plateEdges;
    std::vector<std::vector<CLine2D<float>>> m_plateEdges2D;

    // The Wireframe preview's wires (polylines, model units).
    std::vector<std::vector<CPt3D<float>>> wires;

    // Why the last preview's solid is not closed (a coil, ring or region left out); empty when
    // it is. The export passes it on to the closing message.
    std::string openSolid;
    // The last Spin preview closed the body's cross-sections by faces of their own beside whole
    // plates (cross-sections that touch or cross): the copies and the plates are closed solids
    // of their own that meet face to face.
    bool spinApart = false;

    // The info block as the last preview left it.
    SWOInfo info;

    // Takes the mesh by swapping and moves it so that its box's minimum corner is the origin;
    // its closed shells wound inward that are no cavity's wall are turned round
    // (TurnInsideOutShells). The model scale becomes 1. Returns the model size (the largest
    // extent of the box).
    double TakeMesh(CMesh<float>* source);
};

}  // namespace QOR
