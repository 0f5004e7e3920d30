/*
 * Resizes a segment, derives its line equation and drops perpendiculars onto it, with a separate
 * answer in each case for a segment whose ends coincide.
 */
#include "Geom2D/Line2D.h"

namespace QOR {

template <class T>
void CLine2D<T>::SetLength(double length, int mode)
{
    if (length < 0)
        length = 0;
    mode = std::clamp(mode, 0, 2);
    if (!IsValid()) {
        // Laid along the x axis; mode 1 ends up pointing along -x.
        const T full = static_cast<T>(length);
        const T half = static_cast<T>(length / 2);
        const T x = start.x;
        if (mode == 0)
            end.x = x + full;
        else if (mode == 2)
            start.x = x - full;
        else {
            start.x = x + half;
            end.x = x - half;
        }
        return;
    }
    // n is the point at the new length from the start, and must be taken before either end moves.
    // For (0,0)-(10,0) and length 4 it is (4, 0).
    const CPt2D<T> n = Interpolate(length / Length());
    if (mode == 0) {
        end = n;
    } else if (mode == 1) {
        // The excess e is split evenly: (6, 0) above moves each end by 3, giving (3,0)-(7,0). Both
        // ends move by the same amount, so the centre holds.
        const CPt2D<T> e = end - n;
        CPt2D<T> half;
        if constexpr (std::is_integral_v<T>)
            half = CPt2D<T>(e.x / 2, e.y / 2);
        else
            half = e * T(0.5);
        start += half;
        end -= half;
    } else {
        start += end - n;
    }
}

template <class T>
bool CLine2D<T>::LineEqu(double* a, double* b, double* c) const
{
    if (!IsValid())
        return false;
    using W = WideProduct<T>;
    const T x0 = start.x, y0 = start.y, x1 = end.x, y1 = end.y;
    // The cross product is the c of the general form: (0,1)-(2,1) gives a = 0, b = -2, c = -2,
    // that is y = 1.
    const W cross = W(x0) * W(y1) - W(x1) * W(y0);
    if (W(x0) * W(y1) == W(x1) * W(y0)) {
        // The ends differ, so at least one is not the origin and can supply the normal.
        if (end != CPt2D<T>()) {
            *a = -double(y1);
            *b = double(x1);
        } else {
            *a = -double(y0);
            *b = double(x0);
        }
        *c = 0;
    } else {
        *a = double(y1 - y0);
        *b = double(x0 - x1);
        *c = double(cross);
    }
    return true;
}

template <class T>
CPt2D<T> CLine2D<T>::PerpendicularFoot(const CPt2D<T>& p) const
{
    if (!IsValid())
        return start;
    const CPt2D<T> d = end - start;
    const CPt2D<T> v = p - start;
    // float stays in float throughout; int and double compute t in double. The offset from the
    // start is cast, not the sum, so an int foot is truncated toward the start.
    if constexpr (std::is_same_v<T, float>) {
        const float t = (v.x * d.x + v.y * d.y) / (d.x * d.x + d.y * d.y);
        return CPt2D<T>(start.x + t * d.x, start.y + t * d.y);
    } else {
        const double t = (double(v.x) * double(d.x) + double(v.y) * double(d.y)) /
                         (double(d.x) * double(d.x) + double(d.y) * double(d.y));
        return CPt2D<T>(start.x + static_cast<T>(t * double(d.x)), start.y + static_cast<T>(t * double(d.y)));
    }
}

template class CLine2D<int>;
template class CLine2D<float>;
template class CLine2D<double>;

}  // namespace QOR
