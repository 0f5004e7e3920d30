// Cutting regions by straight lines (the CRing2D members Split, Cut and Partition). Crossings
// come from the record form of IntsecLnRg, whose vertex rule settles lines through vertices and
// along edges; they are sorted along the line and consumed in pairs of outer-rim crossings.
#include "Geom2D/Crossing.h"
#include "Geom2D/Hull.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

// (L - F) x (P - F) in the form (Ly - Fy)(Px - Fx) - (Lx - Fx)(Py - Fy): differences in T,
// products in double.
template <class T>
double SideOf(const CPt2D<T>& F, const CPt2D<T>& L, const CPt2D<T>& P)
{
    return double(L.y - F.y) * double(P.x - F.x) - double(L.x - F.x) * double(P.y - F.y);
}

// Pieces of a closed rim V cut at A on edge lo and B on edge hi (lo <= hi). Between: the stretch
// from A forwards to B, [A, V[lo + 1] .. V[hi], B]. Around: the rest from B forwards to A,
// [B, V[hi + 1] .. V[last], V[0] .. V[lo], A]. Shortcut: V with the stretch replaced by the chord,
// [V[0] .. V[lo], A, B, V[hi + 1] .. V[last]].
template <class T>
std::vector<CPt2D<T>> Between(const std::vector<CPt2D<T>>& V, int lo, int hi, const CPt2D<T>& A, const CPt2D<T>& B)
{
    std::vector<CPt2D<T>> out;
    out.push_back(A);
    out.insert(out.end(), V.begin() + lo + 1, V.begin() + hi + 1);
    out.push_back(B);
    return out;
}

template <class T>
std::vector<CPt2D<T>> Around(const std::vector<CPt2D<T>>& V, int lo, int hi, const CPt2D<T>& A, const CPt2D<T>& B)
{
    std::vector<CPt2D<T>> out;
    out.push_back(B);
    out.insert(out.end(), V.begin() + hi + 1, V.end());
    out.insert(out.end(), V.begin(), V.begin() + lo + 1);
    out.push_back(A);
    return out;
}

template <class T>
std::vector<CPt2D<T>> Shortcut(const std::vector<CPt2D<T>>& V, int lo, int hi, const CPt2D<T>& A, const CPt2D<T>& B)
{
    std::vector<CPt2D<T>> out(V.begin(), V.begin() + lo + 1);
    out.push_back(A);
    out.push_back(B);
    out.insert(out.end(), V.begin() + hi + 1, V.end());
    return out;
}

// True when the crossing names an edge of the rim (a hole that crosses itself can leave one that
// does not).
template <class T>
bool OnEdges(const SIntsec<T>& x, const std::vector<CPt2D<T>>& rim)
{
    return x.edge >= 0 && x.edge < static_cast<int>(rim.size());
}

template <class T>
void Renumber(std::vector<SIntsec<T>>& crossings, int rim, int from, int delta)
{
    for (SIntsec<T>& c : crossings)
        if (c.rim == rim && c.edge > from)
            c.edge -= delta;
}

template <class T>
void RenumberRotation(std::vector<SIntsec<T>>& crossings, int rim, int shift, int count)
{
    for (SIntsec<T>& c : crossings)
        if (c.rim == rim) {
            c.edge -= shift;
            if (c.edge < 0)
                c.edge += count;
        }
}

template <class T>
void RenumberReversal(std::vector<SIntsec<T>>& crossings, int rim, int count)
{
    for (SIntsec<T>& c : crossings)
        if (c.rim == rim) {
            c.edge = count - 2 - c.edge;
            if (c.edge < 0)
                c.edge = count - 1;
        }
}

// Puts the arcs in order along the line: arcs i < j swap when the end of i lies farther from
// the start of j than the start of i from the end of j. Tags, when given, move with their arcs.
template <class T>
void OrderArcs(std::vector<std::vector<CPt2D<T>>>& arcs, std::vector<int>* tags)
{
    for (size_t i = 0; i < arcs.size(); ++i)
        for (size_t j = i + 1; j < arcs.size(); ++j) {
            if (arcs[i].empty() || arcs[j].empty())
                continue;
            if (Dist2(arcs[i].back(), arcs[j].front()) > Dist2(arcs[i].front(), arcs[j].back())) {
                arcs[i].swap(arcs[j]);
                if (tags)
                    std::swap((*tags)[i], (*tags)[j]);
            }
        }
}

template <class T>
void PartitionInto(CRing2D<T>& ring, const CSize2D<T>& size, std::vector<CRing2D<T>>* pieces, int depth);

}  // namespace

template <class T>
int CRing2D<T>::Split(double a, double b, double c, std::vector<CRing2D>* pieces)
{
    pieces->clear();
    std::vector<SIntsec<T>> crossings;
    if (IntsecLnRg(*this, &crossings, a, b, c) == 0)
        return 0;
    // Stable, so that coinciding crossings keep the order of the rims and edges.
    if (std::fabs(b) > std::fabs(a))
        std::stable_sort(crossings.begin(), crossings.end(), typename SIntsec<T>::CmpX());
    else
        std::stable_sort(crossings.begin(), crossings.end(), typename SIntsec<T>::CmpY());
    std::vector<int> outer;
    for (int i = 0; i < static_cast<int>(crossings.size()); ++i)
        if (crossings[i].rim == -1)
            outer.push_back(i);
    if (outer.size() % 2 != 0)
        return 0;
    while (outer.size() >= 2) {
        bool accepted = false;
        const size_t tries = outer.size() / 2;
        for (size_t attempt = 0; attempt < tries; ++attempt) {
            const int e0 = crossings[outer[0]].edge, e1 = crossings[outer[1]].edge;
            const int lo = std::min(e0, e1), hi = std::max(e0, e1);
            bool allWithin = true, noneBetween = true;
            for (size_t k = 2; k < outer.size(); ++k) {
                const int e = crossings[outer[k]].edge;
                allWithin = allWithin && e >= lo && e <= hi;
                noneBetween = noneBetween && !(e > lo && e < hi);
            }
            // Rims that cross themselves can leave a re-homed crossing on no edge of the outer
            // rim; such a pair cannot be cut.
            const bool onRim = lo >= 0 && hi < static_cast<int>(orim.size());
            if ((allWithin || noneBetween) && onRim) {
                accepted = true;
                break;
            }
            std::rotate(outer.begin(), outer.begin() + 2, outer.end());
        }
        if (!accepted) {
            if (pieces->empty())
                return 0;
            for (int i = CountIRim() - 1; i >= 0; --i)
                if (irims[i].empty())
                    irims.erase(irims.begin() + i);
            return -1;
        }
        const int first = outer[0], second = outer[1];
        Cut(&crossings, &outer, first, second, pieces);
        const int removed = second - first + 1;
        for (size_t k = 2; k < outer.size(); ++k)
            if (outer[k] > second)
                outer[k] -= removed;
        crossings.erase(crossings.begin() + first, crossings.begin() + second + 1);
        outer.erase(outer.begin(), outer.begin() + 2);
    }
    if (pieces->empty())
        return 0;
    pieces->emplace_back();
    pieces->back().ORim().swap(orim);
    for (std::vector<CPt2D<T>>& hole : irims) {
        if (hole.empty())
            continue;
        for (CRing2D& piece : *pieces)
            if (piece.PtIn(hole[0]) != 0) {
                piece.AddIRim(&hole);
                break;
            }
    }
    Clear();
    return 1;
}

template <class T>
void CRing2D<T>::Cut(std::vector<SIntsec<T>>* crossingsIn, std::vector<int>* outerIn, int first, int second,
                     std::vector<CRing2D>* pieces)
{
    std::vector<SIntsec<T>>& crossings = *crossingsIn;
    std::vector<int>& outer = *outerIn;
    std::vector<CPt2D<T>>& V = orim;
    const bool firstIsLo = crossings[first].edge <= crossings[second].edge;
    const int lo = firstIsLo ? first : second, hi = firstIsLo ? second : first;
    const int elo = crossings[lo].edge, ehi = crossings[hi].edge;
    const CPt2D<T> Plo = crossings[lo].point, Phi = crossings[hi].point;
    bool inner = true;
    for (const SIntsec<T>& x : crossings)
        if (x.rim == -1 && x.edge > elo && x.edge < ehi)
            inner = false;
    CRing2D piece;
    std::vector<CPt2D<T>>& P = piece.orim;
    if (inner) {
        P = Between(V, elo, ehi, Plo, Phi);
        V = Shortcut(V, elo, ehi, Plo, Phi);
        Renumber(crossings, -1, elo, ehi - elo - 2);
    } else {
        P = Around(V, elo, ehi, Plo, Phi);
        V = Between(V, elo, ehi, Plo, Phi);
        Renumber(crossings, -1, elo, elo);
    }
    std::vector<std::vector<CPt2D<T>>> pieceArcs, restArcs;
    std::vector<int> merged;
    auto process = [&](int s, int t) {
        const int h = crossings[s].rim;
        std::vector<CPt2D<T>>& H = irims[h];
        const bool sIsLo = crossings[s].edge <= crossings[t].edge;
        const int loH = sIsLo ? s : t, hiH = sIsLo ? t : s;
        const int hlo = crossings[loH].edge, hhi = crossings[hiH].edge;
        const CPt2D<T> A = crossings[loH].point, B = crossings[hiH].point;
        const int m = static_cast<int>(H.size());
        const CPt2D<T>& F = P.front();
        const CPt2D<T>& L = P.back();
        const CPt2D<T>& M = P[P.size() / 2];
        const CPt2D<T>& Q = H[(hlo + 1) % m];
        const bool forward = SideOf(F, L, M) * SideOf(F, L, Q) > 0;
        std::vector<CPt2D<T>> arc;
        if (forward) {
            arc = Between(H, hlo, hhi, A, B);
            H = Shortcut(H, hlo, hhi, A, B);
            Renumber(crossings, h, hlo, hhi - hlo - 2);
            const int count = static_cast<int>(H.size());
            const int shift = (hlo + 2) % count;
            std::rotate(H.begin(), H.begin() + shift, H.end());
            RenumberRotation(crossings, h, hlo + 2, count);
        } else {
            arc = Around(H, hlo, hhi, A, B);
            H = Between(H, hlo, hhi, A, B);
            Renumber(crossings, h, hlo, hlo);
        }
        const bool flag1 = forward == inner;
        const bool flag2 = (lo == first && loH == s) || (lo == second && loH == t);
        if (flag1 == flag2) {
            std::reverse(arc.begin(), arc.end());
            std::reverse(H.begin(), H.end());
            RenumberReversal(crossings, h, static_cast<int>(H.size()));
        }
        pieceArcs.push_back(std::move(arc));
        restArcs.emplace_back();
        restArcs.back().swap(H);
        merged.push_back(h);
    };
    int s = first + 1, t = first + 2;
    while (t < second) {
        const int h = crossings[s].rim;
        if (h >= 0 && crossings[t].rim == h && !irims[h].empty() && OnEdges(crossings[s], irims[h]) &&
            OnEdges(crossings[t], irims[h])) {
            while (t + 2 < second && crossings[t + 2].rim == h)
                t += 2;
            process(s, t);
            s = t + 1;
            t = t + 2;
        } else {
            t += 2;
        }
    }
    // Each remainder arc keeps its hole number until it is placed.
    std::vector<std::vector<CPt2D<T>>>& restOrdered = restArcs;
    std::vector<int> restHole = merged;
    OrderArcs(restOrdered, &restHole);
    OrderArcs(pieceArcs, static_cast<std::vector<int>*>(nullptr));
    for (const std::vector<CPt2D<T>>& arc : pieceArcs)
        P.insert(P.end(), arc.begin(), arc.end());
    std::vector<int> arcPos(restOrdered.size(), 0);
    if (inner) {
        int at = elo + 2;
        int total = 0;
        for (size_t k = 0; k < restOrdered.size(); ++k) {
            arcPos[k] = at;
            V.insert(V.begin() + at, restOrdered[k].begin(), restOrdered[k].end());
            at += static_cast<int>(restOrdered[k].size());
            total += static_cast<int>(restOrdered[k].size());
        }
        if (total > 0)
            for (SIntsec<T>& x : crossings)
                if (x.rim == -1 && x.edge > elo)
                    x.edge += total;
    } else {
        for (size_t k = 0; k < restOrdered.size(); ++k) {
            arcPos[k] = static_cast<int>(V.size());
            V.insert(V.end(), restOrdered[k].begin(), restOrdered[k].end());
        }
    }
    // Crossings of merged holes beyond this pair become outer crossings of the joined outline,
    // listed inside the pair that holds them: (a, b) with e1 < e2 becomes (a, e1), (e2, b).
    std::vector<int> rehomed;
    for (size_t k = 0; k < restHole.size(); ++k)
        for (int i = 0; i < static_cast<int>(crossings.size()); ++i) {
            SIntsec<T>& x = crossings[i];
            if ((i >= first && i <= second) || x.rim != restHole[k])
                continue;
            x.rim = -1;
            x.edge += arcPos[k];
            rehomed.push_back(i);
        }
    if (!rehomed.empty()) {
        std::sort(rehomed.begin(), rehomed.end());
        std::vector<int> list;
        for (size_t p = 0; p < outer.size(); ++p) {
            list.push_back(outer[p]);
            if (p % 2 == 0 && p + 1 < outer.size())
                for (int i : rehomed)
                    if (i > outer[p] && i < outer[p + 1])
                        list.push_back(i);
        }
        outer.swap(list);
    }
    pieces->push_back(std::move(piece));
}

template <class T>
void CRing2D<T>::Partition(const CSize2D<T>& size, std::vector<CRing2D>* pieces)
{
    // Nothing fits a size without area: halving would double the pieces down to the depth limit.
    if (!orim.empty() && !(size.width > 0 && size.height > 0)) {
        pieces->push_back(*this);
        return;
    }
    PartitionInto(*this, size, pieces, 0);
}

namespace {

template <class T>
void PartitionInto(CRing2D<T>& ring, const CSize2D<T>& size, std::vector<CRing2D<T>>* pieces, int depth)
{
    const std::vector<CPt2D<T>>& rim = ring.ORim();
    if (rim.empty())
        return;
    CPt2D<double> centre;
    CSize2D<double> box;
    double angle = 0;
    MinBoundingBox(rim.data(), static_cast<int>(rim.size()), &centre, &box, &angle);
    const double sw = double(size.width), sh = double(size.height);
    // Halving cannot go on for ever: past this depth the piece is given as it is.
    if ((box.width <= sw && box.height <= sh) || (box.width <= sh && box.height <= sw) || depth > 60) {
        pieces->push_back(ring);
        return;
    }
    double theta = box.width >= box.height ? angle + kHalfPi : angle;
    theta = std::fmod(theta, kTwoPi);
    if (theta < 0)
        theta += kTwoPi;
    const CPt2D<T> c(static_cast<T>(centre.x), static_cast<T>(centre.y));
    CPt2D<T> p1(0, 0), p2(1, 0);
    p1.Rotate(theta, c);
    p2.Rotate(theta, c);
    const CPt2D<T> mid = MidPoint(p1, p2);
    const CPt2D<T> shift = c - mid;
    p1 += shift;
    p2 += shift;
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    double a = y2 - y1, b = x1 - x2;
    const double cc = x1 * y2 - x2 * y1;
    if (cc == 0) {
        if (x2 == 0 && y2 == 0) {
            a = -y1;
            b = x1;
        } else {
            a = -y2;
            b = x2;
        }
    }
    std::vector<CRing2D<T>> local;
    const int result = ring.Split(a, b, cc, &local);
    if (result == 0) {
        pieces->push_back(ring);
        return;
    }
    if (!ring.ORim().empty())
        PartitionInto(ring, size, pieces, depth + 1);
    for (CRing2D<T>& piece : local)
        PartitionInto(piece, size, pieces, depth + 1);
}

}  // namespace

template int CRing2D<float>::Split(double, double, double, std::vector<CRing2D<float>>*);
template int CRing2D<double>::Split(double, double, double, std::vector<CRing2D<double>>*);
template void CRing2D<float>::Cut(std::vector<SIntsec<float>>*, std::vector<int>*, int, int,
                                  std::vector<CRing2D<float>>*);
template void CRing2D<double>::Cut(std::vector<SIntsec<double>>*, std::vector<int>*, int, int,
                                   std::vector<CRing2D<double>>*);
template void CRing2D<float>::Partition(const CSize2D<float>&, std::vector<CRing2D<float>>*);
template void CRing2D<double>::Partition(const CSize2D<double>&, std::vector<CRing2D<double>>*);

}  // namespace QOR
