#pragma once
// The scene object of a Plate figure: flat plates, each a planar outline with holes extruded
// along its normal by a signed thickness, drawn with one colour per plate and its name as 3D
// text at its centre, written as DXF polylines on one layer per plate and as OBJ and STL
// triangles. Plates move, scale and rotate with the scene, and write the change back into
// the figure.
//
// Figure data:
//   X: the vertices of all rings of all plates, three floats each in drawing order (a, b, c),
//      the model point (a, c, b);
//   Y: per plate [t, r, c0 .. c(r-1)]: the signed thickness t as a float, the ring count r and the
//      vertex count of each ring as 32-bit integers stored bit for bit in float slots
//      (IndexToFloat); ring 0 is the outline, the others holes; r >= 1, every c >= 3;
//   Z: the plate names, one float per character, 0 ending a name; used only when there is
//      exactly one name per plate;
//   true colours: one per vertex, or none.
#include <ostream>
#include <string>
#include <vector>

#include "Scene/MeshObject.h"
#include "Scene/Text3D.h"
#include "Shape/Layer.h"

namespace QOR {

class CPlate : public CMeshObject {
public:
    CPlate() = default;
    CPlate(const CPlate& o);
    CPlate& operator=(const CPlate& o);

    CGLObject* Clone() const override { return new CPlate(*this); }

    // False for an index outside the document, a figure that is not a plate, a failed base
    // read, an empty X or Y block, or malformed plate records. True colours of the wrong
    // count are dropped.
    bool Read(int i, const CNebFile& doc) override;
    // Checks the plate records and builds the extrusions, the side normals, the labels, the
    // limits and one colour index per plate (1 .. 255, cycling); false, nothing changed, when a
    // record is malformed.
    bool CalcLimitsAndColor();
    // The labels take the document's fixed aspect and the figure's 3D text size and alpha.
    bool Update(int i, const CNebFile& doc) override;

    void Draw(const CSize2D<int>& canvas) override;
    // The rings, their extruded copies and the connecting edges as lines.
    void DrawEdge() const;
    // Base faces, top faces and side walls, filled.
    void DrawSurface() const;

    // The closed solids as triangles in model coordinates, facing out; no colours.
    int GetTri(std::vector<float>* tri, std::vector<SColor>* col) const override;
    long long GetNumTri() const override;

    // Transforms of the vertices (and, for Rescale, of the thicknesses), written back into
    // figure i of doc; nothing unless figure i is a plate with a float X block.
    void Offset(const CPt3D<float>& d, CNebFile* doc, int i) override;
    void Rescale(float sx, float sy, float sz, CNebFile* doc, int i) override;
    void Rotate(double ax, double ay, double az, const CPt3D<float>& c, CNebFile* doc, int i) override;
    using CGLObject::Rotate;

    bool SaveSTL(const wchar_t* path) const override;
    void WriteSTL(std::ostream& os) const override;
    void WriteOBJ(std::ostream& os) const override;
    // The base rings as closed 3D polylines, each plate on its own layer (its name) when the
    // plates are named, else on layer "0".
    void WriteDXF(std::ostream& os) const override;

    // The layer table entries of this figure: one per named plate, colours continuing from the
    // start layer. Names are valid for R12 and unique (case ignored) against "0", the layers
    // given to SetStartLayer and each other; WriteDXF uses the same names.
    void GetDXFLayer(std::vector<SLayer>* layers) const;
    // The number of layers gathered before this figure (negative values are ignored).
    void SetStartLayer(int n);
    // The layers gathered before this figure: their count is the start layer, and their names
    // are not used again.
    void SetStartLayer(const std::vector<SLayer>& before);

    int GetPlateCount() const { return static_cast<int>(m_vExtrude.size()); }
    const std::vector<CPt3D<float>>& GetExtrude() const { return m_vExtrude; }
    const CText3D& GetLabel() const { return m_Label; }
    int GetStartLayer() const { return m_nStartLayer; }

private:
    // The labels scale by the plate's scene: the label's parent is the plate's parent.
    class CPlateLabel : public CText3D {
    public:
        void SetScene(CGLObject* scene) { m_pParent = scene; }
    };

    // One plate: thickness, the vertex count of each ring, its first vertex in X.
    struct SPlateRec {
        float t = 0;
        std::vector<int> rings;
        size_t first = 0;
    };

    // The plate records of m_vY; false when malformed.
    bool ParseRecords(std::vector<SPlateRec>* plates, size_t* vertices) const;
    // Stored vertex j (drawing order) and as a model point.
    CPt3D<float> Vtx(size_t j) const { return CPt3D<float>(m_vX[3 * j], m_vX[3 * j + 1], m_vX[3 * j + 2]); }
    // The colour of plate p for edges (edge true) or surfaces, with its alpha byte; false when
    // the scheme sets no colour.
    bool PlateColor(size_t p, bool edge, SColor* c) const;
    void SetPlateColor(size_t p, bool edge) const;
    // The rings of one plate's solid in model coordinates, without the vertices that bound no
    // wall or cap once stored as floats; none when its outline keeps fewer than three.
    void SolidRings(const SPlateRec& plate, const CPt3D<float>& e, std::vector<std::vector<CPt3D<float>>>* rings) const;
    // The triangles of one plate's bottom cap (model coordinates), facing away from E.
    void CapTriangles(const std::vector<std::vector<CPt3D<float>>>& rings, const CPt3D<float>& e,
                      std::vector<CPt3D<float>>* bottom) const;
    // The layer name of every plate (all "0" when the plates are not named).
    void LayerNames(std::vector<std::string>* names) const;
    // Copies the vertices (and the thicknesses when withY) back into figure i.
    void WriteBack(CNebFile* doc, int i, bool withY) const;
    // Figure i of doc is a plate with a float X block.
    static bool Transformable(const CNebFile* doc, int i);

    CPlateLabel m_Label;
    // Per plate: its unit normal times its thickness (drawing order).
    std::vector<CPt3D<float>> m_vExtrude;
    // Per vertex: the normal of the side wall that starts at it (drawing order, not unit).
    std::vector<CPt3D<float>> m_vSideNV;
    int m_nStartLayer = -1;
    std::vector<std::string> m_vUsedLayer;
    std::vector<SPlateRec> m_vPlate;
};

// The scene root's layer hook for plate figures (the signature of its scene-class table): the
// plate learns the layers gathered so far, their count (startLayer) as its first layer number
// and their names as taken, and appends its own. False, nothing appended, for other objects.
bool AppendPlateLayers(CGLObject* p, int startLayer, std::vector<SLayer>* layers);

}  // namespace QOR
