#pragma once
// What the photo-magic generators hand back: figures as plain records, the way they tell the
// user something, and the seam through which the program supplies rendered text.
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Geom2D/Pt2D.h"
#include "Image/Img2D.h"
#include "Mesh/Pt3D.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace QOR {

class CGLObject;
class CNebFile;

// Basic-shape primitive codes the generators write.
enum EPMPrim : int { PMTriangles = 5, PMQuads = 8, PMQuadStrip = 9, PMPolygon = 10 };

// One figure: type, the four buffers (for a basic shape X holds (x, height, y) per vertex, Y the
// start of every primitive as IndexToFloat of the floats before it, Z the codes, C one colour per
// vertex or none), its name and, where the generator sets one, its surface colour.
struct SPMFigure {
    ENebType type = NebBasicShape;
    std::vector<float> x, y, z;
    std::vector<SColor> c;
    std::string name;
    bool hasSurfColor = false;
    float surfColor[3] = {1, 1, 1};

    // Begins a primitive of the code at the current end of X.
    void Begin(int code)
    {
        y.push_back(IndexToFloat(static_cast<int>(x.size())));
        z.push_back(static_cast<float>(code));
    }
    void Vtx(double a, double b, double c3)
    {
        x.push_back(static_cast<float>(a));
        x.push_back(static_cast<float>(b));
        x.push_back(static_cast<float>(c3));
    }
    bool Empty() const { return x.empty(); }
};

// Messages for the user (the panel shows them on its message line or in a box).
// A message that takes values is looked up through translate before they go in.
struct SPMReport {
    std::function<void(const std::wstring&)> message;
    std::function<std::wstring(const std::wstring&)> translate;
    void Say(const std::wstring& text) const
    {
        if (message)
            message(text);
    }
    std::wstring Tr(const wchar_t* text) const { return Translated(translate, text); }
};

// Renders a line of text in a font at a pixel size into a char raster: 127 on the glyphs, 0
// elsewhere. The program fills it through its text shapes; tests through a rasteriser of their own.
class IPMTextRaster {
public:
    virtual ~IPMTextRaster() = default;
    virtual bool GetTextImage(const std::wstring& text, const SFontInfo& font, int size, CImg2D<char>* out) = 0;
};

// Appends the figure to the document the way the panel shows its figures: low mantissa bytes of
// X cleared (in f), selected, named, edges hidden, surface shown, true colour when C holds
// colours, and the figure's surface colour (else white, or (0.2, 0.2, 0.8) for dark pillars).
// False, nothing added, for an empty X or a refusing document.
bool AddPMFigure(CNebFile* doc, SPMFigure& f, bool darkPillar = false);

// A coordinate as the figure document keeps it (AddPMFigure): the float with its low mantissa
// byte cleared. Generators that must meet edge for edge once stored build from these values.
float PMStored(double v);

// One face of a solid: its three corners, turning outward.
using SPMFace = std::array<CPt3D<float>, 3>;

// Two corners of the face are one point.
bool PMRepeatedCorner(const SPMFace& f);

// Storing a closed solid's coordinates with fewer bits can make two corners of a face one point
// or line up the three corners of a thin one: faces without area in the written solid. Given the
// faces in stored coordinates, each flat face (a, b, c), b between c and a, gives way together
// with its neighbour (a, c, d) across the long side to (a, b, d) and (b, c, d): the same surface,
// still closed, both new faces turned as the neighbour was. A flat face whose neighbour is
// missing, lines up too or changes in the same round waits for the next of up to eight rounds.
// Faces with a repeated corner take no part; the caller leaves them out (their sides pair with
// each other, so the surface stays closed without them). Faces keep their places; returns the
// indices of the faces rewritten, ascending.
std::vector<size_t> PMSplitFlatFaces(std::vector<SPMFace>* faces);

// Rewrites the basic-shape figures from first on, which together bound closed solids, in the
// coordinates the document keeps (PMStored), faces as the scene cuts the primitives (quads and
// quad strips into two triangles a cell, polygons by ear clipping). A face the storing gives a
// repeated corner is left out and a flat one split with its neighbour (PMSplitFlatFaces), over
// all the figures at once: a face's neighbour may lie in another figure. Quads, strip cells and
// triangles whose faces all stand as built keep their primitive; the other faces go to one
// triangle primitive at the end of their figure. Other figure types, and figures with colours
// per vertex, stay as they are.
void PMStoreSolid(std::vector<SPMFigure>* figures, size_t first);

// Writes the scene as each named file in the folder, binary STL for names ending ".stl" and OBJ
// otherwise; returns the paths of the files that could not be written (the writers said why).
std::vector<std::wstring> PMSaveScene(const CGLObject& scene, const std::wstring& folder,
                                      const std::vector<std::wstring>& names);

}  // namespace QOR
