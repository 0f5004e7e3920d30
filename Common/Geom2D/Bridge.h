#pragma once
// Toolpath preparation for parts cut from one sheet: bridges (uncut strips) between
// neighbouring parts, closed outlines opened into cut paths that leave tabs, and lead-in and
// lead-out points on the scrap side. The scrap lies outside an outer outline and inside a hole.
#include "Geom2D/Line2D.h"
#include "Geom2D/Ring2D.h"

#include <vector>

namespace QOR {

// Joins neighbouring parts of a layout by bridges of width w and at most L long: pairs of scan
// lines w apart find the gaps two parts share, the candidates are scored (short bridges centred
// on long edges first) and applied best first by merging the two outlines along the bridge's
// sides. Only the double instance exists.
template <class T>
class CBridge {
public:
    // One candidate: S0, S1 the crossings of the first and second scan line with ring X (the
    // lower one along the line), S2, S3 those with ring Y. The bridge is P0, P2, P3, P1.
    struct SBri {
        SIntsec<T> s[4];
        double q = 0;

        SBri() = default;
        SBri(const std::vector<CRing2D<T>>* rings, const SIntsec<T>* first, const SIntsec<T>* second);
        double LenOfLongSide() const;
        // True when a long side of this bridge meets a long side of other.
        bool Intsec(const SBri& other) const;
        struct CmpQ {
            bool operator()(const SBri& a, const SBri& b) const { return a.q < b.q; }
        };
    };

    CBridge() = default;
    // A generator is used for one list at a time: copies start empty and assignment keeps the
    // target as it is.
    CBridge(const CBridge&) {}
    CBridge& operator=(const CBridge&) { return *this; }

    // Adds the bridges; rings merged into others leave the list. Always 0.
    int Gen(std::vector<CRing2D<T>>* rings, T w, T L);
    int ScanForBridge();
    void ApplyBridge();
    // Reduces one line's sorted crossings to pairs bounding a gap between two different rings.
    void RemoveUnfeasible(std::vector<SIntsec<T>>* list);
    void PairUp(std::vector<SIntsec<T>>* first, std::vector<SIntsec<T>>* second, bool horizontal);
    // Merges rim y into rim x along the bridge s[0 .. 3]; y is left empty.
    void JoinRim(std::vector<CPt2D<T>>* x, std::vector<CPt2D<T>>* y, SIntsec<T>* s);
    void Update(const std::vector<CPt2D<T>>& merged, int ringX, int ringY, int rimX, int rimY);
    // Turns the bridge to cross both part edges at right angles, when it can.
    void NormalToEdge(bool horizontal, CLine2D<T> edgeX, CLine2D<T> edgeY, SIntsec<T>* s);

private:
    std::vector<CRing2D<T>>* m_rings = nullptr;
    T m_w = 0;
    T m_L = 0;
    CRect<T> m_bounds;
    std::vector<CRect<T>> m_ringBounds;
    std::vector<SBri> m_candidates;
};

// Opens the closed outline into cut paths with tabs of length tab: along every edge longer
// than tab + maxPiece (pieces at most maxPiece) and in the middle of an edge that ends a nearly
// straight run longer than that. Lead lines square to the cut, on the scrap side, are added at
// every tab when leadIn or leadOut is above 0. Returns the number of paths; 0 (paths empty)
// when no tab was placed or tab or maxPiece is not above 0.
int OpenPolygon(const CPt2D<double>* pts, int n, double tab, double maxPiece, bool outer, double leadIn,
                double leadOut, std::vector<std::vector<CPt2D<double>>>* paths);

// Lead-in and lead-out points at vertex 0 of a closed outline, on the scrap side; false (in and
// out unchanged) when both lengths are 0 or less, the outline has no second distinct vertex or
// no turn of the leads lands on the scrap side.
bool GenLeadIO(const CPt2D<double>* pts, int n, bool outer, double leadIn, double leadOut, CPt2D<double>* in,
               CPt2D<double>* out);

}  // namespace QOR
