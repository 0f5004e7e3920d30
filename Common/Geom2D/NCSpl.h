#pragma once
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR {

// A natural cubic spline through 2D knots, parameterised by the knot index (t runs from 0 at
// the first knot to n - 1 at the last), x and y interpolated separately; open curve.
// The second derivatives are a lazy cache: an empty cache is stale. Shape edits empty it,
// Offset keeps it, GetPointAt recomputes it.
template <class T>
class CNCSpl {
public:
    int Count() const { return static_cast<int>(kx.size()); }
    // No range check.
    CPt2D<T> Knot(int i) const { return CPt2D<T>(kx[i], ky[i]); }

    void AddKnot(const CPt2D<T>& p) { kx.push_back(p.x); ky.push_back(p.y); MarkStale(); }
    void SetKnot(int i, const CPt2D<T>& p);
    void InsertKnot(int i, const CPt2D<T>& p);
    void RemoveKnot(int i);
    void Clear() { kx.clear(); ky.clear(); MarkStale(); }

    // Mean of the knots; (0, 0) without knots.
    CPt2D<T> Center() const;
    void Offset(T dx, T dy);
    void Offset(const CPt2D<T>& d) { Offset(d.x, d.y); }
    void Rotate(double angle, const CPt2D<T>& c);
    void Rescale(double sx, double sy, const CPt2D<T>& c);

    // Second derivatives with zero curvature at both ends; false with fewer than 2 knots.
    bool CalcNCSpl();
    // The point of segment i (knot i to knot i + 1) at local parameter t, not clamped; for
    // i = Count() - 1 the last knot. False (p untouched) for i out of range or one knot.
    bool GetPointAt(int i, double t, CPt2D<T>* p);

private:
    void MarkStale() { mx.clear(); my.clear(); }
    std::vector<T> kx, ky;
    std::vector<double> mx, my;
};

}  // namespace QOR
