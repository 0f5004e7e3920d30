#pragma once
// Cuboid packing into equal box bins by lists of maximal free cuboids: the three-dimensional
// counterpart of the rectangle packer, without clearances, remnant bins or rows. Items stand on
// the floor of the free cuboid that takes them and may turn about the vertical (z) axis.
#include "Mesh/Cube.h"
#include "Pack/PackRc.h"

#include <vector>

namespace QOR {

// A maximal free cuboid of one bin (upper bounds exclusive). The static members keep a list
// sorted by volume, largest first, and touch only the cuboids of the given bin.
struct SCbS {
    int bin = 0;
    CCube<int> cube;

    SCbS() = default;
    SCbS(int b, const CCube<int>& c) : bin(b), cube(c) {}
    double Volume() const { return double(cube.Width()) * double(cube.Height()) * double(cube.Depth()); }

    static void ResidualSpaceSize(const std::vector<SCbS>& list, int a, const CCube<int>& cube, int bin,
                                  std::vector<double>* out);
    static void RemoveOLSpace(std::vector<SCbS>& list, int a, const CCube<int>& cube, int bin,
                              std::vector<SCbS>* out);
    static void UpdateSpaceList(std::vector<SCbS>& list, int a, const CCube<int>& cube, int bin);
};

class CPackCb {
public:
    struct SCbP {
        int index = 0;
        int bin = -1;
        int x = 0, y = 0, z = 0;
        int w = 0, h = 0, d = 0;

        // w = max(a, b), h = min(a, b), d = c.
        void Set(int i, int a, int b, int c);
    };

    // Packs n cuboids of the given sizes into W x H x D bins. The size array is read during the
    // call only. A null array or n <= 0 keeps the previous job.
    void Pack(EPackSequence seq, int W, int H, int D, const CSize3D<int>* sizes, int n);

    // Per item in packing order: (item index, bin) and the placed cuboid.
    void GetPackedInfo(std::vector<CPt2D<int>>* binOf, std::vector<CCube<int>>* cubes) const;
    // Per bin, the cuboids placed in it in packing order.
    void GetPackedCb(std::vector<std::vector<CCube<int>>>* perBin) const;
    // Volume of the placed items over the volume of all bins.
    double GetUsage() const;
    int GetNumBin() const { return binCount; }
    int GenNewBin();

private:
    void PrepareSequence(const CSize3D<int>* sizes, int n);
    int FindSmallestPossibleSpace(const SCbP& item);
    bool TrySpace(int a, SCbP* item, int* cost, bool* turned, std::vector<double>* bestResidual) const;
    int FindBestSpace(SCbP* item, int* cost);

    EPackSequence sequence = ePackVolume;
    int binW = 0, binH = 0, binD = 0;
    int binCount = 0;
    double totalVolume = 0;
    std::vector<SCbP> items;
    std::vector<SCbS> freeList;
};

}  // namespace QOR
