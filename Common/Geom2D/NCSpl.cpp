/*
 * Evaluates a natural cubic spline whose x and y are solved as two independent functions of the
 * knot index. Edits that change the shape empty the second derivatives, and GetPointAt refills
 * them through CalcNCSpl and SolveNatural when it next needs them. Knot coordinates are kept in
 * two parallel arrays, so each edit must change both.
 */
#include "Geom2D/NCSpl.h"

#include "Geom2D/Poly2D.h"

namespace QOR {

namespace {

// Tridiagonal solve of M(i-1) + 4 M(i) + M(i+1) = 6 (f(i+1) - 2 f(i) + f(i-1)), M at the ends 0.
template <class T>
void SolveNatural(const std::vector<T>& f, std::vector<double>* m)
{
    const size_t n = f.size();
    m->assign(n, 0.0);
    // Two knots have no inner row; the zeros already stored make the curve a straight line.
    if (n < 3)
        return;
    auto secondDiff = [&f](size_t i) -> double {
        if constexpr (std::is_integral_v<T>)
            return double(f[i + 1] - 2 * f[i] + f[i - 1]);
        else
            return double(f[i + 1]) - 2 * double(f[i]) + double(f[i - 1]);
    };
    std::vector<double> d(n, 0.0), r(n, 0.0);
    // Forward elimination. The first row has no left neighbour to remove because M[0] is 0. The
    // pivots run 4, 3.75, 3.733 and stay above 3, so no division by zero can arise.
    d[1] = 4;
    r[1] = 6 * secondDiff(1);
    for (size_t i = 2; i + 1 < n; ++i) {
        d[i] = 4 - 1 / d[i - 1];
        r[i] = 6 * secondDiff(i) - r[i - 1] / d[i - 1];
    }
    std::vector<double>& M = *m;
    // Back substitution starts at the last inner knot, as M[n - 1] is 0. The loop runs from n - 3
    // down to 1 and leaves M[0] alone. For f = 0, 1, 0 the result is M[1] = -12 / 4 = -3.
    M[n - 2] = r[n - 2] / d[n - 2];
    for (size_t i = n - 2; i-- > 1;)
        M[i] = (r[i] - M[i + 1]) / d[i];
}

}  // namespace

template <class T>
void CNCSpl<T>::SetKnot(int i, const CPt2D<T>& p)
{
    if (i < 0 || i >= Count())
        return;
    kx[i] = p.x;
    ky[i] = p.y;
    MarkStale();
}

template <class T>
void CNCSpl<T>::InsertKnot(int i, const CPt2D<T>& p)
{
    // i equal to Count() is allowed and appends.
    if (i < 0 || i > Count())
        return;
    kx.insert(kx.begin() + i, p.x);
    ky.insert(ky.begin() + i, p.y);
    MarkStale();
}

template <class T>
void CNCSpl<T>::RemoveKnot(int i)
{
    if (i < 0 || i >= Count())
        return;
    kx.erase(kx.begin() + i);
    ky.erase(ky.begin() + i);
    MarkStale();
}

template <class T>
CPt2D<T> CNCSpl<T>::Center() const
{
    const int n = Count();
    if (n == 0)
        return CPt2D<T>();
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += double(kx[i]);
        sy += double(ky[i]);
    }
    return CPt2D<T>(static_cast<T>(sx / n), static_cast<T>(sy / n));
}

template <class T>
void CNCSpl<T>::Offset(T dx, T dy)
{
    // A shift leaves the second differences unchanged, so the cached derivatives remain valid.
    for (T& x : kx)
        x += dx;
    for (T& y : ky)
        y += dy;
}

template <class T>
void CNCSpl<T>::Rotate(double angle, const CPt2D<T>& c)
{
    double sn, cs;
    RotationSinCos(angle, &sn, &cs);
    for (size_t i = 0; i < kx.size(); ++i) {
        CPt2D<T> p(kx[i], ky[i]);
        p.RotateSinCos(sn, cs, c);
        kx[i] = p.x;
        ky[i] = p.y;
    }
    MarkStale();
}

template <class T>
void CNCSpl<T>::Rescale(double sx, double sy, const CPt2D<T>& c)
{
    for (size_t i = 0; i < kx.size(); ++i) {
        CPt2D<T> p(kx[i], ky[i]);
        RescaleVertices(&p, 1, sx, sy, c);
        kx[i] = p.x;
        ky[i] = p.y;
    }
    MarkStale();
}

template <class T>
bool CNCSpl<T>::CalcNCSpl()
{
    if (Count() < 2)
        return false;
    // Both axes are filled together, which lets GetPointAt test mx alone. Two knots store two
    // zeros, so the cache still counts as filled.
    SolveNatural(kx, &mx);
    SolveNatural(ky, &my);
    return true;
}

template <class T>
bool CNCSpl<T>::GetPointAt(int i, double t, CPt2D<T>* p)
{
    const int n = Count();
    if (i < 0 || i >= n)
        return false;
    if (mx.empty() && !CalcNCSpl())
        return false;
    // The last knot begins no segment, so i + 1 below would be out of range.
    if (i == n - 1) {
        *p = Knot(i);
        return true;
    }
    // b and c vanish at t = 0 and t = 1, so the curve passes through its knots. With values 0, 1,
    // 0 and M[1] = -3, t = 0.5 in segment 0 gives 1.125 / 6 + 0.5 = 0.6875.
    const double a = 1 - t;
    const double b = a * a * a - a;
    const double c = t * t * t - t;
    const double x = (mx[i] * b + mx[i + 1] * c) / 6 + (double(kx[i]) * a + double(kx[i + 1]) * t);
    const double y = (my[i] * b + my[i + 1] * c) / 6 + (double(ky[i]) * a + double(ky[i + 1]) * t);
    p->SetPoint(static_cast<T>(x), static_cast<T>(y));
    return true;
}

template class CNCSpl<int>;
template class CNCSpl<float>;
template class CNCSpl<double>;

}  // namespace QOR
