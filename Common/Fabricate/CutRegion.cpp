/*
 * Chooses which rings of a trial split stay cut, and moves whole pieces across the plane for the
 * others. RemoveOuter picks its rings with a region polygon through RegionContains, RemoveResidual
 * by box volume. Both then treat pieces as nodes and ring pairs as links, and let Grow spread
 * first from one side of the chosen rings, then from the other. The order of the flip list
 * therefore carries meaning: index m parts the first spread from what came later. Pieces move
 * last, when ReverseVertexSign finds their mesh vertices through a position-sorted index and
 * negates their entries in sides.
 */
#include "Fabricate/CutRegion.h"

#include <algorithm>
#include <cmath>

#include "Geom2D/Crossing.h"

namespace QOR {

namespace {

bool Has(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// A pair that names two pieces; a -1 entry means the ring could not be tied to its pieces, and
// such a ring takes no part in moving pieces (it is cut as it is).
bool Whole(const std::pair<int, int>& p) { return p.first >= 0 && p.second >= 0; }

// One growth pass set: pairs with exactly one member in the flip list add the other and drop
// their ring, repeated until nothing is added; pairs for which skip holds are passed over.
template <class Skip>
void Grow(const std::vector<std::pair<int, int>>& pairs, std::vector<int>* flip, std::vector<int>* removed, Skip skip)
{
    // Additions count at once for later pairs of the same pass; another pass is needed only for
    // pairs met too early. With flip {0} and pairs (1,3), (0,3), the first pass adds 3 through
    // ring 1, the second adds 1 through ring 0, the third adds nothing. Each addition is a piece
    // not yet listed, so the loop ends.
    bool added = true;
    while (added) {
        added = false;
        for (size_t r = 0; r < pairs.size(); ++r) {
            const std::pair<int, int>& p = pairs[r];
            if (!Whole(p) || skip(p)) continue;
            const bool a = Has(*flip, p.first), b = Has(*flip, p.second);
            if (a == b) continue;
            flip->push_back(a ? p.second : p.first);
            removed->push_back(int(r));
            added = true;
        }
    }
}

// Size measure for comparing pieces: the volume of the axis-aligned box, not of the solid. A flat
// piece lying along a coordinate plane measures 0.
template <class T>
double BoxVolume(const CMesh<T>& m)
{
    const CCube<T>& b = m.box;
    return double((b.z1 - b.z0) * ((b.y1 - b.y0) * (b.x1 - b.x0)));
}

}  // namespace

template <class T>
int RegionContains(const CPt3D<T>* contour, int n, bool closed, std::type_identity_t<const CPt3D<T>*> region,
                   int regionCount)
{
    // Missing or empty input counts as not inside.
    if (!contour || !region || n < 1 || regionCount < 1) return 0;
    // Sums the region's normal edge by edge, the first point paired with the last, so no three
    // particular points have to be free of collinearity. The unit square (0,0), (1,0), (1,1),
    // (0,1) at z = 0 gives nz = 2, twice its area, and nx = ny = 0.
    double nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < regionCount; ++i) {
        const CPt3D<T>& prev = region[(i + regionCount - 1) % regionCount];
        const CPt3D<T>& cur = region[i];
        nx += double((prev.y - cur.y) * (cur.z + prev.z));
        ny += double((prev.z - cur.z) * (cur.x + prev.x));
        nz += double((prev.x - cur.x) * (prev.y + cur.y));
    }
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A region without area has a zero normal; it is left as it is rather than divided by 0, and
    // the choice below then falls on the xy plane.
    if (l != 0) {
        nx /= l;
        ny /= l;
        nz /= l;
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    // Drops the coordinate in which the normal is largest, so the region keeps as much of its area
    // as a coordinate plane allows. A region in a plane x = 5 has its normal along x and is
    // compared in (y, z); dropping y or z there would squash it to a line. On a tie z goes before
    // y, and y before x.
    const int drop = (az >= ax && az >= ay) ? 2 : ((ay >= ax && ay >= az) ? 1 : 0);
    // Contour and region must go through the same projection, or their coordinates could not be
    // compared.
    auto flat = [drop](const CPt3D<T>& p) {
        return drop == 2 ? CPt2D<T>(p.x, p.y) : (drop == 1 ? CPt2D<T>(p.x, p.z) : CPt2D<T>(p.y, p.z));
    };
    std::vector<CPt2D<T>> c2, r2;
    for (int i = 0; i < n; ++i) c2.push_back(flat(contour[i]));
    for (int i = 0; i < regionCount; ++i) r2.push_back(flat(region[i]));
    return PolyInPolygon(c2.data(), n, closed, r2.data(), regionCount);
}

template <class T>
std::vector<std::pair<CPt3D<T>, uint32_t>> VerticesByPosition(const CMesh<T>& mesh)
{
    std::vector<std::pair<CPt3D<T>, uint32_t>> byPosition(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) byPosition[i] = {mesh.vertices[i].pos, uint32_t(i)};
    // The linear check spares the sort when the vertices are already in order. TouchedIds searches
    // by halving, so the order must hold on return.
    if (!std::is_sorted(byPosition.begin(), byPosition.end())) std::sort(byPosition.begin(), byPosition.end());
    return byPosition;
}

template <class T>
std::vector<std::pair<CPt3D<T>, uint32_t>> PointsByPosition(const std::vector<std::span<const CPt3D<T>>>& lists)
{
    std::vector<std::pair<CPt3D<T>, uint32_t>> byPosition;
    // The index kept is that of the list, not of the point, so a list that repeats a point adds
    // equal entries; TouchedIds reduces them to one.
    for (size_t l = 0; l < lists.size(); ++l)
        for (const CPt3D<T>& p : lists[l]) byPosition.emplace_back(p, uint32_t(l));
    std::sort(byPosition.begin(), byPosition.end());
    return byPosition;
}

template <class T>
void TouchedIds(const std::vector<std::pair<CPt3D<T>, uint32_t>>& byPosition, const CMesh<T>& piece,
                std::vector<uint32_t>* ids)
{
    ids->clear();
    // Index 0 is the lowest possible, so the search lands on the first entry at this position and
    // the walk then takes all that share it. Positions must match exactly; there is no tolerance.
    for (const auto& v : piece.vertices)
        for (auto at = std::lower_bound(byPosition.begin(), byPosition.end(), std::make_pair(v.pos, uint32_t(0)));
             at != byPosition.end() && at->first == v.pos; ++at)
            ids->push_back(at->second);
    // Several vertices of a piece can lead to the same index, as when it touches one contour at
    // many points. Callers negate or sum once per index, so repeats have to go.
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
}

// The piece's vertices are welded (one vertex a position), so each mesh vertex is met once.
template <class T>
void ReverseVertexSign(const std::vector<std::pair<CPt3D<T>, uint32_t>>& byPosition, const CMesh<T>& piece,
                       std::vector<char>* sides)
{
    std::vector<uint32_t> ids;
    TouchedIds(byPosition, piece, &ids);
    for (uint32_t i : ids)
        if (i < sides->size()) (*sides)[i] = char(-(*sides)[i]);
}

template <class T>
bool RemoveOuter(const CMesh<T>& mesh, std::type_identity_t<const CPt3D<T>*> region, int regionCount, int positiveCount,
                 const std::vector<CMesh<T>>& pieces, const std::vector<std::vector<CPt3D<T>>>& contours,
                 const std::vector<std::vector<int>>& groups, const std::vector<std::pair<int, int>>& pairs,
                 std::vector<int>* removed, std::vector<char>* sides)
{
    // Cleared before the early returns, so a false result leaves removed empty and sides
    // untouched.
    removed->clear();
    if (groups.empty()) return false;
    std::vector<int> innerPositive, innerNegative;
    // Group g and pair g describe the same ring, and the group's first entry is the index of its
    // outer contour. Groups without a valid one are passed over.
    for (size_t g = 0; g < groups.size() && g < pairs.size(); ++g) {
        if (groups[g].empty() || groups[g][0] < 0 || size_t(groups[g][0]) >= contours.size()) continue;
        const std::vector<CPt3D<T>>& c = contours[size_t(groups[g][0])];
        // Only 1 counts as inside; a contour that crosses the region's border gives 2 and is not
        // chosen.
        if (RegionContains(c.data(), int(c.size()), true, region, regionCount) != 1) continue;
        const std::pair<int, int>& p = pairs[g];
        // A pair may name its pieces in either order. With positiveCount 2, the pair (3, 1) gives
        // pos 1 and neg 3.
        const bool firstPositive = p.first >= 0 && p.first < positiveCount;
        const int pos = firstPositive ? p.first : p.second, neg = firstPositive ? p.second : p.first;
        if (pos >= 0) innerPositive.push_back(pos);
        if (neg >= 0) innerNegative.push_back(neg);
    }
    if (innerPositive.empty()) return false;
    std::vector<int> flip = innerPositive;
    // Spreads from the positive pieces of the inner rings but does not pass through an inner
    // negative piece, so the inner rings themselves are not dropped here.
    Grow(pairs, &flip, removed, [&](const std::pair<int, int>& p) {
        return Has(innerNegative, p.first) || Has(innerNegative, p.second);
    });
    // Entries before m belong with the inner positive pieces, later ones with the negative. Say
    // positiveCount is 2 and the pairs are (0,2) inside, (0,3) and (1,2) outside. The first growth
    // gives {0, 3} and m = 2; adding 2 and growing again gives {0, 3, 2, 1}. Rings 1 and 2 are
    // dropped, while ring 0 has both pieces listed and stays cut.
    const size_t m = flip.size();
    flip.insert(flip.end(), innerNegative.begin(), innerNegative.end());
    Grow(pairs, &flip, removed, [](const std::pair<int, int>&) { return false; });
    // Pairs that neither growth reached have no link to an inner ring. Their positive piece is
    // listed after m, which sends it to the negative side.
    for (size_t r = 0; r < pairs.size(); ++r) {
        const std::pair<int, int>& p = pairs[r];
        if (!Whole(p) || Has(flip, p.first) || Has(flip, p.second)) continue;
        flip.push_back(p.first < positiveCount ? p.first : p.second);
        removed->push_back(int(r));
    }
    std::vector<int> moved;
    for (size_t i = 0; i < flip.size(); ++i) {
        const bool positive = flip[i] < positiveCount;
        // Moves only what lies on the wrong side for its part of the list: negative pieces before
        // m, positive pieces from m on. In the example above, 3 goes to the positive side and 1 to
        // the negative.
        if (i >= m ? !positive : positive) continue;
        moved.push_back(flip[i]);
    }
    const std::vector<std::pair<CPt3D<T>, uint32_t>> byPosition = VerticesByPosition(mesh);
    for (int k : moved)
        if (k >= 0 && size_t(k) < pieces.size()) ReverseVertexSign(byPosition, pieces[size_t(k)], sides);
    return true;
}

template <class T>
void RemoveResidual(const CMesh<T>& mesh, int positiveCount, const std::vector<CMesh<T>>& pieces,
                    const std::vector<CRing2D<T>>&, const std::vector<std::pair<int, int>>& pairs,
                    std::vector<int>* removed, std::vector<char>* sides)
{
    removed->clear();
    std::vector<double> volume(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) volume[i] = BoxVolume(pieces[i]);
    auto valid = [&](int k) { return k >= 0 && size_t(k) < pieces.size(); };
    int S = -1, B = -1;
    double best = -1;
    // Finds the main ring: S is its smaller piece, B the other. With volumes 10, 8 and 3, the
    // pairs (0,1) and (0,2) have smaller pieces of 8 and 3, so S = 1 and B = 0. Starting best at
    // -1 lets a piece of volume 0 qualify, and on a tie the earlier pair stays.
    for (const std::pair<int, int>& p : pairs) {
        if (!valid(p.first) || !valid(p.second)) continue;
        const bool firstSmaller = volume[size_t(p.second)] > volume[size_t(p.first)];
        const int smaller = firstSmaller ? p.first : p.second, other = firstSmaller ? p.second : p.first;
        if (volume[size_t(smaller)] > best) {
            best = volume[size_t(smaller)];
            S = smaller;
            B = other;
        }
    }
    // No ring has two valid pieces: nothing is removed and no side changes.
    if (S < 0) return;
    std::vector<int> flip{S};
    // Grows from S without passing through B, then from B, so the main ring ends with both pieces
    // listed and is not dropped.
    Grow(pairs, &flip, removed, [&](const std::pair<int, int>& p) { return p.first == B || p.second == B; });
    const size_t m = flip.size();
    flip.push_back(B);
    Grow(pairs, &flip, removed, [](const std::pair<int, int>&) { return false; });
    const bool bPositive = B < positiveCount, sPositive = S < positiveCount;
    // For pairs not reached from S or B, the piece opposite B's side is listed so that it joins
    // B's side. If both already lie on B's side, the ring is left alone.
    for (size_t r = 0; r < pairs.size(); ++r) {
        const std::pair<int, int>& p = pairs[r];
        if (!Whole(p) || Has(flip, p.first) || Has(flip, p.second)) continue;
        if ((p.first < positiveCount) != bPositive) flip.push_back(p.first);
        else if ((p.second < positiveCount) != bPositive) flip.push_back(p.second);
        else continue;
        removed->push_back(int(r));
    }
    std::vector<int> kept;
    for (size_t i = 0; i < flip.size(); ++i) {
        const bool positive = flip[i] < positiveCount;
        // Despite its name, kept lists the pieces due to move: those before m not on S's side, and
        // those from m on not on B's side.
        if (i >= m ? positive == bPositive : positive == sPositive) continue;
        kept.push_back(flip[i]);
    }
    const std::vector<std::pair<CPt3D<T>, uint32_t>> byPosition = VerticesByPosition(mesh);
    // With a volume of 10 for S the limit is 7: a piece of 5 moves, one of 8 stays.
    const double threshold = 0.7 * volume[size_t(S)];
    for (int k : kept) {
        if (!valid(k)) continue;
        if (volume[size_t(k)] < threshold) {
            ReverseVertexSign(byPosition, pieces[size_t(k)], sides);
            continue;
        }
        // A large piece stays where it is: the rings it hangs on are cut after all.
        for (size_t r = 0; r < pairs.size(); ++r) {
            if (pairs[r].first != k && pairs[r].second != k) continue;
            // A ring is in removed at most once, since listing it also puts both its pieces in
            // flip or is done in a single pass, so one erase is enough.
            const auto at = std::find(removed->begin(), removed->end(), int(r));
            if (at != removed->end()) removed->erase(at);
        }
    }
}

// The templates are defined in this source file, so other sources can link only to the instances
// listed here. A further coordinate type needs its own line below, and a changed signature must be
// changed here too.
#define QOR_CUT_REGION(T)                                                                               \
    template bool RemoveOuter<T>(const CMesh<T>&, const CPt3D<T>*, int, int, const std::vector<CMesh<T>>&,  \
                                 const std::vector<std::vector<CPt3D<T>>>&, const std::vector<std::vector<int>>&, \
                                 const std::vector<std::pair<int, int>>&, std::vector<int>*, std::vector<char>*); \
    template void RemoveResidual<T>(const CMesh<T>&, int, const std::vector<CMesh<T>>&,                   \
                                    const std::vector<CRing2D<T>>&, const std::vector<std::pair<int, int>>&, \
                                    std::vector<int>*, std::vector<char>*);                                \
    template std::vector<std::pair<CPt3D<T>, uint32_t>> VerticesByPosition<T>(const CMesh<T>&);           \
    template std::vector<std::pair<CPt3D<T>, uint32_t>> PointsByPosition<T>(                               \
        const std::vector<std::span<const CPt3D<T>>>&);                                                     \
    template void TouchedIds<T>(const std::vector<std::pair<CPt3D<T>, uint32_t>>&, const CMesh<T>&,        \
                                std::vector<uint32_t>*);                                                    \
    template void ReverseVertexSign<T>(const std::vector<std::pair<CPt3D<T>, uint32_t>>&, const CMesh<T>&,  \
                                       std::vector<char>*);                                                 \
    template int RegionContains<T>(const CPt3D<T>*, int, bool, const CPt3D<T>*, int);
QOR_CUT_REGION(float)
QOR_CUT_REGION(double)
#undef QOR_CUT_REGION

}  // namespace QOR
