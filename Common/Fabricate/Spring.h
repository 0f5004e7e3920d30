#pragma once
// Springs: horizontal sections one pitch apart made into bands (the outer outline and its inward
// offset), each band one rising turn, and turns of successive layers that pair one to one joined
// into continuous springs with blended ends.
#include <vector>

#include "Geom2D/Ring2D.h"
#include "Mesh/Ring3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Lengths in sheet units; mesh coordinates times the scale. A spring is a 3D ring: its outer
// rim holds the outer edges of all its turns one after the other, lowest first, its first inner
// rim the inner edges likewise; its turn-count list holds (outer points, inner points or 0) per
// turn. The output pointers are set only while Gen runs. Float instance.
template <class T>
class CMeshSpring : public CMesh<T> {
public:
    double scale = 0;
    double width = 0;
    double thickness = 4.7;
    double separation = 4.7;
    std::vector<CRing3D<T>>* springs = nullptr;
    std::vector<std::vector<CPt2D<int>>>* turnCounts = nullptr;

    CMeshSpring() = default;
    CMeshSpring(const T* xyz, int n) : CMesh<T>(xyz, n) {}
    CMeshSpring& operator=(const CMesh<T>& mesh);

    // True when a spring was made; false, outputs cleared, for a negative separation, a
    // non-positive thickness, width or scale, or an empty mesh.
    bool Gen(double scale, double width, double thickness, double separation, std::vector<CRing3D<T>>* springs,
             std::vector<std::vector<CPt2D<int>>>* turnCounts);

    // The bands of one section: smoothed closed outer outlines with one inner rim at the width.
    void GenIRim(const std::vector<std::vector<CPt3D<T>>>& contours, T width, std::vector<CRing2D<T>>* bands) const;
    // One turn: the band's rims with heights rising by the pitch t along their length from z
    // (z and t in mesh units; the output in sheet units).
    void RingToSpr(const CRing2D<T>& band, T z, T t, CRing3D<T>* turn) const;
    // Appends to spring s the turn of band r (height z), blending it with the turn of band p
    // below, at which the spring ends.
    void ExtSpring(int s, CRing2D<T>& p, CRing2D<T>& r, T z, T t);
};

}  // namespace QOR
