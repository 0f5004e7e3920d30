#pragma once
// Connected regions of a volume: labelling, seeded filling and the unordered boundary.
// Voxel (x, y, z) lies at x + w * (y + h * z); regions are half-open boxes clipped to their
// volume before use, and a destination block starts at the clipped destination region's
// minimum corner with the extents of the clipped source region (the part that would fall
// outside the destination volume is dropped).
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"
#include "Foundation/Binder.h"

#include <vector>

namespace QOR {

// A run of one raster row: start <= x < end on row `line`, with a label of its owner's choosing.
struct SSegm {
    int start = 0;
    int end = 0;
    int line = 0;
    int label = 0;
};

// One connected component of one slice: its runs in scan order and their bounding rectangle.
class CSCon {
public:
    int z = 0;
    int id = 0;
    CRect<int> rect;
    std::vector<SSegm> runs;

    // Unites rect with {start, line, end, line + 1} and appends the run.
    void Add(const SSegm& run);
    // Called on the later slice's set. reach <= 1: runs on rows at most reach apart touch when
    // their x ranges come within reach; reach >= 2: reach is a squared distance budget from
    // which the squared row distance is taken, and the rest (its root when >= 2) is the x reach.
    bool IsContact(const CSCon& other, int reach) const;
};

// Labels the voxels that pass pred into the 16-bit label block: background 0, components
// 1 .. n in the raster order (z, y, x) of their first voxels. Connectivity c: c <= 0 face
// neighbours, 1 all 26 neighbours, c >= 2 every two voxels at most c apart. With minSize > 0 or
// maxSize > 0 components of fewer than minSize or more than maxSize voxels (maxSize <= 0: no
// upper limit) are dropped, their voxels left unwritten, and the rest renumbered in order.
// cubes and counts (may be null) receive per label its bounding box (destination coordinates,
// maximum corner exclusive) and its voxel count. Returns n; 0 for an empty region; -1, with a
// message and nothing written, when more than 65535 labels would be needed or memory runs out.
template <class S, class P>
int ImgLabeling3D(const S* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst, int dw, int dh,
                  int dd, const CCube<int>& dregion, P pred, int connectivity, int minSize, int maxSize,
                  std::vector<CCube<int>>* cubes, std::vector<int>* counts);

// Floods value from the seed through every voxel of the region that is not a wall, a wall being
// a voxel v with pred(v, value) (filled voxels included). gap <= 0 reaches face neighbours,
// gap 1 all 26 neighbours, gap >= 2 also crosses walls thinner than gap. A seed outside the
// region or on a wall fills nothing.
template <class T, class Cmp>
void ImgFilling3D(T* volume, int w, int h, int d, const CCube<int>& region, T value, Cmp pred, CPt3D<int> seed,
                  int gap);

// The voxels of the region that pass pred and have a face neighbour outside the region or
// failing pred, in raster order. Returns their number.
template <class T, class P>
int ImgBoundaryUnordered3D(const T* volume, int w, int h, int d, const CCube<int>& region, P pred,
                           std::vector<CPt3D<int>>* points);

}  // namespace QOR
