#pragma once
// Frame contours: one equal sheet frame per cutting plane, a regular polygon (or a rectangle)
// around the model's silhouette with the model's section at that plane cut out as holes, and an
// optional socket tab on the frame's -y side.
#include <vector>

#include "Geom2D/Ring2D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Lengths in sheet units; mesh coordinates times the scale. Float instance.
template <class T>
class CMeshFrmCtr : public CMesh<T> {
public:
    CMeshFrmCtr() = default;
    CMeshFrmCtr(const T* xyz, int n) : CMesh<T>(xyz, n) {}
    CMeshFrmCtr& operator=(const CMesh<T>& mesh);

    // Frame shape: 0 triangle, 1 rectangle, 2 square, 3 pentagon, 4 hexagon, 5 octagon, 6 circle
    // (72 sides), clamped. One part per plane, in plane order, heights scale times the plane's
    // position. The holes are the plane's sections as a laser can cut them: simple loops with
    // room inside (a section is cut into loops where it crosses or touches itself, an open one
    // closed across its ends, and the parts of no width, spikes and folds left out), and where the
    // loops of shells that overlap cross or nest, the union of their areas; leftOut (may
    // be null) receives the number of sections left out whole so. False, outputs cleared, for a negative
    // clearance, a non-positive pitch or scale, or an empty mesh.
    bool Gen(int axis, double scale, double pitch, int shape, double clearance, double socketWidth,
             double socketHeight, std::vector<CRing2D<T>>* parts, std::vector<T>* heights,
             int* leftOut = nullptr) const;
};

}  // namespace QOR
