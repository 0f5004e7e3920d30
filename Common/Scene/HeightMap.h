#pragma once
// The scene object of a HeightMap figure: heights over nU column coordinates (X block) and nV
// row coordinates (Z block), one height per grid point row after row (Y block). The height is
// the scene's up axis; X and Z need be neither sorted nor evenly spaced.
#include "Scene/GridMap.h"

namespace QOR {

class CHeightMap : public CGridMap {
public:
    CHeightMap() : CGridMap(false) {}

    CGLObject* Clone() const override { return new CHeightMap(*this); }

    // Loads figure i: false for an index outside the document, a figure of another type, a
    // failed base read, an empty height block or a height count other than nU * nV. True
    // colours of the wrong count are dropped. Sets the limits, the colour indices (from the
    // height) and the normals.
    bool Read(int i, const CNebFile& doc) override;

    // The edges along Z: one strip per sample column.
    void Draw_Z_Edge() const { DrawColumnEdges(); }
    void Draw_Z_EdgeFB() const { DrawColumnEdgesFB(); }

protected:
    const char* ClassName() const override { return "CHeightMap"; }
    float TexV(int iv) const override;
};

}  // namespace QOR
