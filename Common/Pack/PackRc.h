#pragma once
// Rectangle packing into equal bins by lists of maximal free rectangles, with clearances,
// optional turning by 90 degrees and remnant bins left over from earlier jobs. Also the packing
// orders and the remnant-bin record shared by every packer of this area.
#include "Geom2D/Rect.h"
#include "Geom2D/Ring2D.h"

#include <string>
#include <vector>

namespace QOR {

// The packing order. A packer that does not honour a value packs in input order; the order of
// items with equal keys is not defined.
enum EPackSequence : int {
    ePackInput = 0,         // input order
    ePackInputClose = 1,    // input order; the polygon nester closes earlier plates on opening one
    ePackArea = 2,          // largest area (footprint) first
    ePackIrregular = 3,     // polygon area x box width x box height, largest first
    ePackVolume = 4,        // largest volume first
    ePackWidth = 5,         // long side (width) first, then the other sides
    ePackHeight = 6,        // short side (height) first, then the other sides
    ePackDepth = 7,         // deepest first
    ePackRows = 8,          // rectangles: tallest first, rows of equal height built first
};

// A maximal free rectangle of one bin (right and bottom exclusive). The static members keep a
// list sorted by area, largest first; they touch only the rectangles of the given bin.
struct SRcS {
    int bin = 0;
    CRect<int> rect;

    SRcS() = default;
    SRcS(int b, const CRect<int>& r) : bin(b), rect(r) {}
    long long Area() const { return (long long)rect.Width() * rect.Height(); }

    // The areas of the bin's rectangles from index a on after cutting rect out of them, largest
    // first; empty when a is out of range.
    static void ResidualSpaceSize(const std::vector<SRcS>& list, int a, const CRect<int>& rect, int bin,
                                  std::vector<int>* out);
    // Erases the bin's rectangles from index a on that overlap rect and returns their pieces
    // outside rect, largest first.
    static void RemoveOLSpace(std::vector<SRcS>& list, int a, const CRect<int>& rect, int bin,
                              std::vector<SRcS>* out);
    // Cuts rect out of the bin's free rectangles and merges the maximal pieces back into the list
    // (among equal areas the older rectangles stay in front).
    static void UpdateSpaceList(std::vector<SRcS>& list, int a, const CRect<int>& rect, int bin);
};

// A remnant bin: the outline of a left-over region with its occupied parts as holes, and its
// usable free rectangles in bin coordinates.
struct SReBin {
    std::string name;
    int bin = 0;
    CRing2D<double> outline;
    std::vector<CRect<int>> rects;

    void Rescale(double sx, double sy, const CPt2D<double>& centre);
};

class CPackRc {
public:
    struct SRcP {
        int index = 0;
        int bin = -1;
        int x = 0, y = 0;
        int w = 0, h = 0;
        bool rotated = false;

        void Set(int i, int width, int height, bool rotationAllowed);
    };
    struct SCombineIdx {
        int leftover = 0;
        int height = 0;
        std::vector<int> members;

        void Set(int left, int h, const std::vector<int>& idx);
        bool operator<(const SCombineIdx& o) const;
    };

    // Packs n items of the given sizes into bins of w x h, keeping b from the bin border and c
    // between items. sizes is borrowed: the array must stay alive until the last GetRemnantBin,
    // which reads it again. A null array or n <= 0 keeps the previous job. The remnant bins take
    // the bin indices 0 .. k - 1 in the order given; their rectangles are in their own frame.
    void Pack(EPackSequence seq, int w, int h, bool rotation, int b, int c, const CSize2D<int>* sizes, int n,
              const std::vector<SReBin>* remnants);

    // Per item in packing order: (item index, bin), the top-left corner in real bin coordinates
    // (a remnant bin's own frame), and whether it lies turned. Any pointer may be null.
    void GetPackedInfo(std::vector<CPt2D<int>>* binOf, std::vector<CPt2D<int>>* positions,
                       std::vector<bool>* rotated) const;
    // Area of the placed items (grown by the clearance) over the area of all bins.
    double GetUsage() const;
    void IsRemnantBin(std::vector<bool>* flags) const;
    // The bins whose free area reaches minRatio (clamped to [0, 1]) of a bin, as remnant
    // records with the placed items as holes. Returns their number.
    int GetRemnantBin(double minRatio, std::vector<SReBin>* out) const;
    // The extent of a bin's items plus the border clearance; false for a bin out of range.
    bool GetTightFitBinSize(int bin, CSize2D<int>* size) const;
    int GetNumBin() const { return binCount; }

    void Swap(CPackRc& other);

private:
    void SetRemnantBin(const std::vector<SReBin>* remnants);
    void PrepareSequence(const CSize2D<int>* sizes, int n);
    void CombineItemOfSameH(double tolerance);
    static void CalcIdx(int h, int rowLength, double tolerance, const std::vector<int>& lengths,
                        std::vector<SCombineIdx>* out);
    int FindSmallestPossibleSpace(const SRcP& item);
    bool TrySpace(int a, SRcP* item, int* cost, bool* turned, std::vector<int>* bestResidual) const;
    int FindBestSpace(SRcP* item, int* cost, bool* turned);
    int GenNewBin();
    bool IsRemnant(int bin) const;

    EPackSequence sequence = ePackArea;
    int binW = 0;
    int binH = 0;
    bool rotation = false;
    int gapBin = 0;
    int gapPart = 0;
    int binCount = 0;
    double totalArea = 0;
    const CSize2D<int>* inputSizes = nullptr;
    int itemCount = 0;
    std::vector<SRcP> items;
    std::vector<SRcS> freeList;
    std::vector<SReBin> remnantBins;
};

}  // namespace QOR
