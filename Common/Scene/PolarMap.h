#pragma once
// The scene object of a PolarMap figure: a surface in cylinder coordinates, one radius per pair
// of an angle (X block, radians, one per grid column) and a height (Y block, one per grid row),
// radii row after row in the Z block. Read turns the radii into scene points once: x = r cos a,
// z = r sin a (the angle runs from +X towards +Z), the height on the up axis. A negative radius
// lies on the opposite side of the axis. The last angle column is not joined to the first.
#include "Scene/GridMap.h"

namespace QOR {

class CPolarMap : public CGridMap {
public:
    CPolarMap() : CGridMap(true) {}

    CGLObject* Clone() const override { return new CPolarMap(*this); }

    // Loads figure i: false for an index outside the document, a figure of another type, a
    // failed base read, an empty radius block or a radius count other than nU * nV. True
    // colours of the wrong count are dropped. Sets the radius range, the colour indices (from
    // the radius), the scene points, the limits and the normals.
    bool Read(int i, const CNebFile& doc) override;
    // The radius range: the colour bar shows radii.
    void GetMinMax(float* min, float* max) const override;

    // The lines at one angle through the sample heights: one strip per sample column.
    void Draw_Y_Edge() const { DrawColumnEdges(); }
    void Draw_Y_EdgeFB() const { DrawColumnEdgesFB(); }

protected:
    const char* ClassName() const override { return "CPolarMap"; }
    // 1 at the first height row, 0 at the last.
    float TexV(int iv) const override;

private:
    float m_fRadMin = 0;
    // The largest radius, or the smallest plus 1 when all radii are equal.
    float m_fRadMax = 1;
};

}  // namespace QOR
