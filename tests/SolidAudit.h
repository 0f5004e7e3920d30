#pragma once
// The exact audit of a printable solid given as triangles (nine floats each, as an STL file holds
// them). Two corners are the same vertex when their coordinates are the same floats (-0 is 0):
// no welding by distance, because a slicer that reads the file joins edges the same way.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace solid_audit {

struct SAudit {
    size_t triangles = 0;
    size_t vertices = 0;
    size_t nonFinite = 0;       // triangles with a NaN or infinite coordinate
    size_t repeatedCorner = 0;  // triangles with two corners on one vertex
    size_t zeroArea = 0;        // triangles whose three distinct corners lie on one line
    size_t thin = 0;            // the others whose doubled area is below 1e-12 of the square of the
                                // part's largest extent, exactly or as a reader's float cross
                                // product of its sides from its first corner gives it: as good as
                                // no area once the corners are floats
    size_t duplicate = 0;       // triangles on the same three vertices as an earlier one, same winding
    size_t opposed = 0;         // triangles on an earlier one's vertices in reverse winding: two bodies
                                // pressed face to face
    size_t unpaired = 0;        // directed edges used more than once or without exactly one reverse
    size_t unbalanced = 0;      // directed edges used a different number of times than their reverse
    std::vector<double> shellVolumes;   // the signed volume of every edge-connected shell
    std::vector<std::array<float, 6>> shellBoxes;   // and its box: x0, y0, z0, x1, y1, z1
    double volume = 0;
    std::string badEdges;       // the first unpaired edges, for a failure message

    // Every directed edge used once and met by its reverse once: closed and consistently wound.
    bool Closed() const { return triangles > 0 && nonFinite == 0 && unpaired == 0; }
    // Clean holds faces of no area to being exactly so; thin counts the nearly so apart.
    bool Clean() const { return repeatedCorner == 0 && zeroArea == 0 && duplicate == 0 && opposed == 0; }
    int Shells() const { return int(shellVolumes.size()); }
    // A shell enclosing a negative volume inside the box of one enclosing a positive volume: the
    // wall of a sealed hollow, whose faces rightly point into the hollow.
    bool IsCavity(size_t s) const
    {
        if (!(shellVolumes[s] < 0))
            return false;
        for (size_t o = 0; o < shellVolumes.size(); ++o) {
            bool inside = shellVolumes[o] > 0;
            for (int k = 0; k < 3 && inside; ++k)
                inside = shellBoxes[o][size_t(k)] <= shellBoxes[s][size_t(k)] &&
                         shellBoxes[s][size_t(k) + 3] <= shellBoxes[o][size_t(k) + 3];
            if (inside)
                return true;
        }
        return false;
    }
    int Cavities() const
    {
        int n = 0;
        for (size_t s = 0; s < shellVolumes.size(); ++s)
            n += IsCavity(s) ? 1 : 0;
        return n;
    }
    // The shells that enclose material (positive volume).
    int Bodies() const { return int(std::count_if(shellVolumes.begin(), shellVolumes.end(), [](double v) { return v > 0; })); }
    // Every shell points outward: it encloses a positive volume, or it is a cavity's wall.
    bool Outward() const
    {
        if (shellVolumes.empty())
            return false;
        for (size_t s = 0; s < shellVolumes.size(); ++s)
            if (!(shellVolumes[s] > 0) && !IsCavity(s))
                return false;
        return true;
    }
    std::string Describe() const
    {
        std::ostringstream os;
        os << triangles << " triangles, " << Bodies() << " bodies, " << Cavities() << " cavities, volume " << volume;
        if (nonFinite)
            os << ", " << nonFinite << " not finite";
        if (unpaired)
            os << ", " << unpaired << " unpaired edges (" << badEdges << ")";
        if (repeatedCorner)
            os << ", " << repeatedCorner << " with a repeated corner";
        if (zeroArea)
            os << ", " << zeroArea << " of zero area";
        if (thin)
            os << ", " << thin << " of nearly zero area";
        if (duplicate)
            os << ", " << duplicate << " duplicate";
        if (opposed)
            os << ", " << opposed << " pressed face to face";
        if (Closed() && !Outward())
            os << ", a shell faces inward";
        return os.str();
    }
};

// Audits the triangles; show: how many unpaired edges the message lists. Compiled in a library of
// its own (tests/SolidAudit.cpp) at the library's optimisation, not the test programs' -O0: it
// sorts every corner and edge of meshes of a million faces, which at -O0 under the sanitizers
// took most of the solid sweeps' time.
SAudit Audit(const std::vector<float>& t, size_t show = 4);

// A part on a sheet: its rims (the outline and its holes, or any closed loops), x y points; its
// material is where a ray crosses its rims an odd number of times.
using SRim = std::vector<std::array<double, 2>>;
using SPart2D = std::vector<SRim>;

// The area of the material two parts share, exact but for rounding: the plane is cut into
// slabs at every vertex and every crossing of two edges, within which each part's material is
// a row of trapezoids, and the length both hold is measured at each slab's middle. 0 for parts
// that only touch.
double SharedArea(const SPart2D& a, const SPart2D& b);

// The length of the rims that run back along themselves: each rim taken alone (even-odd), both
// points offset away from the middle of such an edge lie on the same side of it, inside or out.
// A laser cuts a slit there, through material that is to stay.
double RimsRunningBack(const SPart2D& part, double offset);

// The length of the cut lines that bound no material: the part's first rim is its outline, the
// others its holes, and a point is material inside the outline and inside no hole, as a laser
// cutting every rim leaves it. An edge is counted where both points offset from its middle are
// material (a cut through what is to stay) or neither is (a hole's rim running inside another
// hole or beyond the outline, a loop cut through the other's material).
double RimsOffMaterial(const SPart2D& part, double offset);

}  // namespace solid_audit
