#pragma once
// Raster nesting of irregular flat parts (regions with holes) onto rectangular plates and remnant
// bins. One raster cell is one length unit; x grows to the right and y (the row, `line` of a
// run) downward. Parts are scan-converted at each test angle (every cell an outline passes
// marked), grown by half the part-to-part clearance plus a cell's diagonal, so that the exact
// outlines of parts placed apart keep at least the clearance, and placed into connected regions
// of free cells held as runs.
#include "Pack/PackRc.h"
#include "Volume/VolumeLabeling.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace QOR {

// A part at one rotation: the runs of its raster relative to its cell box, where (x, y) is the
// box's top-left cell in the bin's working raster.
struct SPyP {
    int index = 0;
    int bin = -1;
    int x = 0, y = 0;
    int w = 0, h = 0;
    int area = 0;
    double boxProduct = 0;
    double boxAngle = 0;
    double testAngle = 0;
    std::vector<SSegm> runsByLen;
    std::vector<SSegm> runs;
    std::vector<std::pair<int, int>> rowExt;  // per row: first filled x, end x
    std::vector<std::pair<int, int>> colExt;  // per column: first filled y, end y

    // w is the larger size, h the smaller; the angle gains pi/2 when the first size is the smaller.
    void Set(int i, int width, int height, double angle);
    CRect<int> BoundingRect() const { return CRect<int>(x, y, x + w, y + h); }
    // Runs, extents and cell count of the w x h box of a raster whose rows lie stride apart.
    void CalcSegm(const char* raster, int stride, int rows);

    static bool CmpA(const SPyP& a, const SPyP& b) { return a.area > b.area; }
    static bool CmpArcA(const SPyP& a, const SPyP& b) { return a.boxProduct > b.boxProduct; }
    static bool CmpW(const SPyP& a, const SPyP& b) { return a.w != b.w ? a.w > b.w : a.h > b.h; }
    static bool CmpH(const SPyP& a, const SPyP& b) { return a.h != b.h ? a.h > b.h : a.w > b.w; }
    static bool CmpLen(const SSegm& a, const SSegm& b) { return a.end - a.start > b.end - b.start; }
};

// One connected free region of one bin: row runs (line = row) with a row index, column runs
// (start and end are rows, line is the column) with a column index, all in absolute cells of
// the bin's working raster.
struct SPyS {
    int bin = 0;
    int area = 0;
    CRect<int> rect;
    std::vector<int> idxX;
    std::vector<int> idxY;
    std::vector<SSegm> segX;
    std::vector<SSegm> segY;
    // The longest row run: a part with a longer row fits nowhere in the region. The default
    // rejects nothing, for a region whose runs were set by hand.
    int longestRun = INT_MAX;

    SPyS() = default;
    // The full rectangle of a fresh plate.
    SPyS(int b, int width, int height);

    // Rebuilds the region from a raster whose cells > 0 are free; the bin is not touched.
    void CalcSegm(const char* raster, int width, int height);
    void GenIdxX();
    // The column runs from the row runs, in time of the runs (not of the box's cells).
    void GenSegYFromX();
    // Cuts the placed part out and returns the connected rest, largest first.
    void Update(const SPyP& part, std::vector<SPyS>* out);
    void Labeling(std::vector<SPyS>* out);
    // The outer boundary traced clockwise (holes are not traced).
    void ToPolygon(std::vector<CPt2D<int>>* out) const;
    void Swap(SPyS& other);

    bool CanPack(const SPyP& part) const;
    // What CanPack checks first, in constant time: the region's box and longest row can hold
    // the part's box and longest row.
    bool CanPackBox(const SPyP& part) const;
    // The x ranges (inclusive) at which the part fits with its top row on line top + offset.
    bool PackAt(const SPyP& part, int offset, std::vector<SSegm>* feasible) const;
    // The same, the ranges left in cur; next is scratch. Both keep their capacity between calls.
    bool PackAt(const SPyP& part, int offset, std::vector<SSegm>* cur, std::vector<SSegm>* next) const;
    void GetAllPackPos(const SPyP& part, std::vector<CPt2D<int>>* positions) const;
    // Mean gaps of the part at (part.x, part.y) to its neighbours; repack scores the three
    // tightest sides only.
    double Distance(bool repack, const SPyP& part) const;
    void XDist(const SPyP& part, double* left, double* right) const;
    void YDist(const SPyP& part, double* top, double* bottom) const;

    static bool CmpA(const SPyS& a, const SPyS& b) { return a.area > b.area; }
    static bool CmpAS(int area, const SPyS& s) { return s.area < area; }

private:
    // Row runs [first, last) of an absolute row; empty outside the region.
    std::pair<int, int> RowRange(int y) const;
    std::pair<int, int> ColRange(int x) const;
    void FindLongestRun();
};

// The best placement found so far for one part: which candidate rotation, where.
struct SCurBest {
    double score = -1;
    CRect<int> partRect;
    CRect<int> unionRect;
    int candidate = -1;
    CPt2D<int> at;
    std::vector<int> residual;

    void Set(double s, const CRect<int>& pr, const CRect<int>& ur, int c, const CPt2D<int>& p);
    void Set(double s, const CRect<int>& pr, const CRect<int>& ur, int c, const CPt2D<int>& p, std::vector<int>* res);
};

// T is the coordinate type of the parts (float or double).
template <class T>
class CPackPy {
public:
    CPackPy() = default;

    // Configures and prepares a job. rings is borrowed, not copied: the caller's array must stay
    // alive and unchanged until the last Pack or result call (CalcUsage, GetUsage,
    // GetRemnantBin read it again). Refused input is reported and changes nothing.
    // regions (may be null, borrowed like rings) holds per part the regions that will be drawn
    // in its place, when that is not its ring (an outline that crosses itself, cut apart): the
    // part then takes the cells of those regions, in the frame of its ring, whose box holds them.
    // An empty list keeps the ring.
    void SetPackingInfo(EPackSequence seq, int plateWidth, int plateHeight, int testAngles, double partToPlate,
                        double partToPart, const CRing2D<T>* rings, int n, const std::vector<SReBin>* remnants,
                        const std::vector<CRing2D<T>>* regions = nullptr);
    // Later parts take the free room of the last k bins only (0, the default: of every bin;
    // ePackInputClose keeps one): the work of placing a part then stays bounded however many bins
    // are full. A setting of the packer, kept by SetPackingInfo.
    void SetOpenBins(int k) { openBins = k > 0 ? k : 0; }
    // Places the next n parts of the sequence; the call that reaches the end re-packs the last bin.
    void Pack(int n);
    int GetNumBin() const { return binCount; }

    void CalcUsage();
    // Area of the placed parts over the plate area times the bin count (remnant bins counted as
    // whole plates). counts and usages (may be null) receive per bin the part count and usage.
    double GetUsage(std::vector<int>* counts, std::vector<double>* usages) const;
    // Per part in packing order: (part index, bin); the top-left corner of the bounding rectangle
    // of the ring turned by angle about the origin, in plate coordinates or, in a remnant bin,
    // in the remnant outline's own coordinates; and that angle.
    void GetPackedInfo(std::vector<CPt2D<int>>* binOf, std::vector<CPt2D<int>>* positions,
                       std::vector<double>* angles) const;
    void IsRemnantBin(std::vector<bool>* flags) const;
    int GetRemnantBin(double minRatio, std::vector<SReBin>* out) const;
    bool GetTightFitBinSize(int bin, CSize2D<int>* size) const;

    void Swap(CPackPy& other);

    // True when the job went to the rectangle packer as a whole (nearly rectangular parts).
    bool HandedOver() const { return handedSizes != nullptr; }

    // The steps of a job, public for tests and callers that drive them. A space is named by its
    // slot, which stays its own until the space is used up.
    void RasterItem(const CRing2D<T>& ring, double angle, SPyP* part);
    void RasterBin(const CRing2D<double>& outline, SPyS* space);
    int FindBestSpace(const CRing2D<T>& ring, SPyP* part, std::vector<SPyP>* candidates);
    SPyP FindBestPosition(int space, std::vector<SPyP>* candidates);
    void UpdateSpaceList(int space, SPyP* part);
    int GenNewBin();
    void UndoLastBin();
    const std::vector<SPyP>& Parts() const { return parts; }

private:
    // The regions a part's search tries at most: that many of enough area from the smallest up
    // (those whose box or longest row is too small not counted, but at most kSpacesVisited
    // looked at), then the largest few.
    static constexpr int kSpacesTried = 32;
    static constexpr int kSpacesVisited = 512;
    static constexpr int kLargestSpacesTried = 16;
    // The positions of one rotation whose gaps are measured at most: those that grow the bin's
    // occupied box least (the rest of the score cannot outweigh much), in the region's order.
    static constexpr int kPositionsScored = 64;
    // The order of the free regions: largest first, among equal areas by when they came.
    struct SSpaceKey {
        int area = 0;
        long long serial = 0;
        int slot = 0;
        bool operator<(const SSpaceKey& o) const { return area != o.area ? area > o.area : serial < o.serial; }
    };
    using SpaceIt = typename std::set<SSpaceKey>::const_iterator;

    void PrepareSequence(const std::vector<SReBin>* remnants);
    void PackRc(const std::vector<SReBin>* remnants);
    void SetRemnantBin(const std::vector<SReBin>* remnants);
    int RemnantRecord(int bin) const;
    int PositionOffset(int bin) const;
    void MergeSpaces(std::vector<SPyS>& fresh);
    // A free region joins the list at its place by area, after those of equal area (front: before
    // them), or leaves it; the slots of spaces used up are taken again.
    int AddSpace(SPyS* space, bool front);
    // The walk of FindBestSpace for one rotation: from the region from towards the larger ones
    // before best (the end: none), the first that holds the part, or the end.
    SpaceIt FirstSpaceHolding(const SPyP& part, SpaceIt from, SpaceIt best) const;
    void RemoveSpace(int slot);
    void RemoveSpacesOf(const std::function<bool(int bin)>& closed);
    // The regions drawn in a part's place (null: its ring is).
    const CRing2D<T>* DrawnRegions(int index, int* count) const;
    double PartArea(int index) const;

    // Scratch rasters: not copied with the packer.
    struct SScratch {
        std::vector<char> raster;
        std::vector<char> dilation;
        std::vector<int64_t> distance;
        SScratch() = default;
        SScratch(const SScratch&) {}
        SScratch& operator=(const SScratch&) { return *this; }
    };

    EPackSequence sequence = ePackArea;
    int repack = 0;
    int workW = 0;
    int workH = 0;
    int testAngleCount = 4;
    int openBins = 0;
    double partToPlate = 0;
    double partToPart = 0;
    int margin = 0;
    int halfGap = 0;
    int binCount = 0;
    int nextPart = 0;
    double totalArea = 0;
    const CRing2D<T>* rings = nullptr;
    const std::vector<CRing2D<T>>* drawnRegions = nullptr;
    int ringCount = 0;
    std::vector<SPyP> parts;
    // Free regions by slot (a slot of area -1 is free) and their order; every placement changes
    // a few of them, so that the list is kept in a tree rather than moved.
    std::vector<SPyS> spaces;
    std::vector<long long> spaceSerials;
    std::vector<int> freeSlots;
    std::set<SSpaceKey> spaceOrder;
    long long nextSerial = 0;
    long long frontSerial = 0;
    std::vector<SRcS> residual;
    std::vector<long long> binAreas;
    std::vector<CRect<int>> occupied;
    std::vector<SReBin> remnantBins;
    std::vector<double> binUsages;
    CPackRc rcPacker;
    // Shared by copies, so that a copy's rectangle packer never reads a destroyed array.
    std::shared_ptr<const std::vector<CSize2D<int>>> handedSizes;
    SScratch scratch;
};

}  // namespace QOR
