#pragma once
// Stacked slices: a closed mesh cut by parallel planes one sheet thickness apart, every section
// made into flat regions that fit the sheet, optionally hollowed, with hidden square dowel holes
// through runs of layers. Also the ordering of the contours of one plane section.
//
// Lengths are in sheet units (the caller's unit); mesh coordinates are multiplied by the scale.
// Slicing axis 0 X, 1 Y, 2 Z (clamped); a section point maps to (y, z), (x, z) or (x, y) times
// the scale.
#include <cstdint>
#include <vector>

#include "Geom2D/Ring2D.h"
#include "Mesh/Pt3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Where the sections of shells that overlap cross or nest, the material is their union: the
// closed loops of one section (closed keeping step) are turned as outlines or holes and made
// into the rims of the material (UniteRims), the open polylines kept after them. byWinding: the
// loops turn as the mesh's faces wind them (counter-clockwise round material, as
// TurnSectionByFaces leaves them, seen with the map's handedness), so a shell inside another
// is united with it and only a cavity's wall is a hole; a loop inside no other turns as an
// outline, and an open polyline lying wholly in the material (or on its rims) goes: it adds
// nothing to the union. Otherwise a loop turns as a hole when an odd number of others hold it
// wholly. Nothing changes where every loop bounds material as it turns.
void UniteShellSections(std::vector<std::vector<CPt2D<float>>>* polylines, std::vector<bool>* closed,
                        bool byWinding = false);

// Removes empty contours and orders the rest by the centroid of their points: z, then y, then x.
template <class T>
void SortContours(std::vector<std::vector<CPt3D<T>>>* contours);

// The output pointer is set only while Gen runs and the survey arrays are empty outside it, so
// a copy carries only the mesh (re-pointed by CMesh) and the settings. Float instance.
template <class T>
class CMeshStack : public CMesh<T> {
public:
    // A dowel candidate: one run of a survey cell through consecutive slices.
    struct SDowel {
        int64_t key = 0;            // the run's average depth
        CPt2D<int> cell;
        CPt2D<int> slices;          // first and last slice of the run
        std::vector<int> parts;     // output part index per slice of the run, lowest first

        SDowel() = default;
        SDowel(int64_t k, const CPt2D<int>& c, const CPt2D<int>& s, const std::vector<int>& p)
            : key(k), cell(c), slices(s), parts(p) {}
    };
    struct CmpDist {
        bool operator()(const SDowel& a, const SDowel& b) const { return a.key > b.key; }
    };
    // One run of a survey cell: depth sum, first and last slice, the part of every slice.
    struct SRun {
        int64_t depthSum = 0;
        CPt2D<int> slices;
        std::vector<int> parts;
    };

    // Upper bound of the survey grid's cell count (about the 1000 x 1000 of a solid section):
    // a finer grid makes Gen enlarge the cell, with a note.
    static constexpr int64_t kMaxSurveyCells = int64_t(1) << 20;

    int axis = 2;
    bool hollow = true;
    double scale = 0;
    double wallWidth = 0;
    double cellSize = 4.7;
    int columns = 0, rows = 0;
    CSize3D<double> sheet;
    std::vector<CRing2D<T>>* output = nullptr;
    std::vector<char> mask;
    std::vector<int64_t> depth;
    std::vector<std::vector<SRun>> runs;   // per survey cell

    CMeshStack() = default;
    CMeshStack(const T* xyz, int n) : CMesh<T>(xyz, n) {}
    // Replaces the mesh by a copy; the settings stay.
    CMeshStack& operator=(const CMesh<T>& mesh);

    // Parts in slice order; index (slice, region, piece or -1 for a region not broken) and heights
    // (scale times the cutting plane's position) one entry per part. True when a part was made;
    // false, outputs cleared, for a non-positive length, scale or sheet size or an empty mesh.
    bool Gen(int axis, bool hollow, double scale, double wallWidth, double cellSize, const CSize3D<double>& sheet,
             std::vector<CRing2D<T>>* parts, std::vector<CPt3D<int>>* index, std::vector<T>* heights);

    // Regions of one section, hollowed when the hollow flag is set. Holes by nesting, or with
    // byWinding by the contours' turning (as CAxisSlicer::Section with byFaces leaves them):
    // a shell lying inside another adds to it, a cavity's wall cuts a hole.
    void GenIRim(const std::vector<std::vector<CPt3D<T>>>& contours, T width, std::vector<CRing2D<T>>* regions,
                 bool byWinding = false);
    // Frames of the given width around the contours (mapped as for the Z axis); Gen does not use it.
    void GenORim(const std::vector<std::vector<CPt3D<T>>>& contours, T width, std::vector<CRing2D<T>>* regions);
    // Appends the region, broken to the sheet size, to the output; the region may be emptied.
    void BreakSlice(int slice, CRing2D<T>& region);
    // Orders the pieces of one broken region (output parts from first on) along its outline.
    void SortRing(const std::vector<CPt2D<T>>& outline, int first) const;
    // Records the deep survey cells of the output parts from first on.
    void CollectDowelInfo(int slice, int first);
    // Chooses the dowels and cuts their holes into the output parts.
    void GenDowel();
    // The four corners of the dowel's hole in the part frame.
    void OneDowel(const SDowel& dowel, CPt2D<T>* square) const;

private:
    // The in-plane axes of the current slicing axis (0 x, 1 y, 2 z).
    int AxisA() const { return axis == 0 ? 1 : 0; }
    int AxisB() const { return axis == 2 ? 1 : 2; }
    CPt2D<T> Map(const CPt3D<T>& p) const;
    void BreakSlice(int slice, CRing2D<T>& region, int depthLeft);
};

}  // namespace QOR
