#pragma once
// Voxel nesting of triangle meshes into equal box bins. Parts are voxelised once per turn of
// 90 degrees about the vertical z axis, grown by half the part-to-part gap, and held as runs of
// occupied voxels along x; the free space of every bin is held as connected regions of free
// runs. Voxel (x, y, z) of a grid lies at x + w (y + h z).
#include "Mesh/Cube.h"
#include "Pack/PackCb.h"

#include <vector>

namespace QOR {

// A run of voxels along one axis: start <= v < end, at the two cross coordinates (along x:
// y, z; along y: x, z; along z: x, y).
struct SSegm3D {
    int start = 0;
    int end = 0;
    int c1 = 0;
    int c2 = 0;
    int label = -1;

    SSegm3D() = default;
    SSegm3D(int s, int e, int a, int b) : start(s), end(e), c1(a), c2(b) {}
};

// One orientation of a part: runs relative to its voxel box, (x, y, z) the box corner in the
// bin's working frame.
struct SMeshP {
    int index = 0;
    int bin = -1;
    int x = 0, y = 0, z = 0;
    int w = 0, h = 0, d = 0;
    double volume = 0;
    int orientation = 0;
    std::vector<SSegm3D> runsByLen;
    std::vector<SSegm3D> runs;  // along x in scan order (z, then y, then x)
    std::vector<SSegm3D> xRuns, yRuns, zRuns;

    SMeshP() = default;
    SMeshP(int i, int o) : index(i), orientation(o) {}
    CCube<int> BoundingCube() const { return CCube<int>(x, y, z, x + w, y + h, z + d); }
    void Swap(SMeshP& other);
    // Runs of the w x h x d box of a grid of lenX x lenY voxels per layer whose voxels > 0 are
    // occupied; the volume is their total length.
    void CalcSegm(const char* grid, int lenX, int lenY, int lenZ);

    static bool CmpLen(const SSegm3D& a, const SSegm3D& b) { return a.end - a.start > b.end - b.start; }
};

// One connected free region of a bin: free runs along x, sorted by z, y and start, with an
// index per row (y, z); y and z runs for the gap measures.
struct SMeshS {
    int bin = 0;
    double volume = 0;
    CCube<int> box;
    std::vector<int> idxX, idxY, idxZ;
    std::vector<SSegm3D> segX, segY, segZ;

    SMeshS() = default;
    // The whole X x Y x Z box of a fresh bin.
    SMeshS(int b, int X, int Y, int Z);
    void Swap(SMeshS& other);

    // Whether the part fits with its box corner at y = y1 + j, z = z1 + i; the inclusive x ranges.
    bool PackAt(const SMeshP& part, int j, int i, std::vector<SSegm3D>* intervals) const;
    // With floor placement only the region's lowest layer is tried.
    bool CanPack(const SMeshP& part, bool floorPlacement) const;
    // Candidate box corners; occupiedTop is the top z of the bin's occupied box.
    void GetAllPackPos(int occupiedTop, const SMeshP& part, bool floorPlacement,
                       std::vector<CPt3D<int>>* positions) const;
    // Removes the placed part's voxels and returns the connected rest, largest first; with floor
    // placement, regions that do not reach the bin floor (z = 0) are given up.
    void Update(const SMeshP& part, bool floorPlacement, std::vector<SMeshS>* newRegions);
    void GenIdxX();
    void Labeling(bool floorPlacement, std::vector<SMeshS>* newRegions);

    // Gap measures around a part at its (x, y, z): the y and z runs are rebuilt from the x runs
    // in the grid scratch, stopping at occupiedTop when the region reaches the bin top.
    void GenSegYZFromX(std::vector<char>& grid, int binDepth, int occupiedTop);
    double XDist(const SMeshP& part) const;
    double YDist(const SMeshP& part) const;
    double ZDist(const SMeshP& part) const;
    double Distance(std::vector<char>& grid, int binDepth, int occupiedTop, SMeshP& part);

    static bool CmpV(const SMeshS& a, const SMeshS& b) { return a.volume > b.volume; }
    static bool CmpVS(double volume, const SMeshS& s) { return volume > s.volume; }

    // Free x runs [first, last) of row (y, z); empty outside the region.
    std::pair<int, int> RowRange(int y, int z) const;
};

// T is the vertex type of the meshes (float).
template <class T>
class CPackMesh {
public:
    CPackMesh() = default;

    // Starts a job in bins of x * y * z voxels. A bin smaller than 2 trunc(partToBin) + 1 in any
    // axis is ignored and the previous job stays.
    void SetPackingInfo(EPackSequence seq, int x, int y, int z, bool turn, bool floorPlacement, double partToBin,
                        double partToPart);
    int Count() const { return int(parts.size() / 4); }
    // Adds a triangle soup of n values (x, y, z per vertex, in voxel units) as the next part.
    // The caller's array is read only, during the call. Orientations that do not fit an empty
    // bin get no voxels and no grid is sized for them.
    void AddMesh(const T* vertices, int n);
    void Pack(int n);
    int GetNumBin() const { return binCount; }
    // Voxels of the placed parts over the volume of all bins.
    double GetUsage() const;
    // Per part in packing order: (part index, bin, orientation) and the corner of its bounding
    // box in the bin: orientation k means k turns of (x, y) -> (-y, x) about z.
    void GetPackedInfo(std::vector<CPt3D<int>>* info, std::vector<CPt3D<int>>* positions) const;

private:
    struct SCurBest {
        int orientation = -1;
        CCube<int> cube;
        CCube<int> box;
        std::vector<double> residual;
        void Set(int o, const CCube<int>& c, const CCube<int>& b)
        {
            orientation = o;
            cube = c;
            box = b;
            residual.clear();
        }
        void Set(int o, const CCube<int>& c, const CCube<int>& b, std::vector<double>* res)
        {
            orientation = o;
            cube = c;
            box = b;
            residual.swap(*res);
        }
    };
    struct SScratch {
        std::vector<char> grid, grid2;
        SScratch() = default;
        SScratch(const SScratch&) {}
        SScratch& operator=(const SScratch&) { return *this; }
    };

    int FindBestSpace(int p, std::vector<int>* orientations);
    bool FindBestPosition(int p, const std::vector<int>& orientations, int b);
    void UpdateSpaceList(int p, int b);
    int GenNewBin();

    EPackSequence sequence = ePackVolume;
    int workX = 0, workY = 0, depthZ = 0;
    bool turning = true;
    bool floor = true;
    double partToBin = 0, partToPart = 0;
    int margin = 0, halfGap = 0;
    int binCount = 0;
    int nextPart = 0;
    double totalVolume = 0;
    std::vector<SMeshP> parts;
    std::vector<SMeshS> regions;
    std::vector<SCbS> freeCubes;
    std::vector<CCube<int>> occupied;
    SScratch scratch;
};

}  // namespace QOR
