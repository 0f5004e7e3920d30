#pragma once
// The storing rule of the image functions: values are computed in double (or taken as they
// are) and stored plainly. A floating-point destination gets the nearest value; an integer
// destination gets the value truncated toward zero to a 32-bit integer whose low bits remain,
// so out-of-range values wrap and are never saturated. Unsigned 32-bit and 64-bit destinations
// truncate to a 64-bit integer instead. A value whose truncation does not fit, and NaN, give
// the most negative integer (whose low 8, 16 or 32 bits are 0), as the machine's conversion does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace QOR {

inline int32_t TruncInt32(float v)
{
    if (v >= -2147483648.0f && v < 2147483648.0f)
        return static_cast<int32_t>(v);
    return INT32_MIN;
}

inline int32_t TruncInt32(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int32_t>(v);
    return INT32_MIN;
}

inline int64_t TruncInt64(double v)
{
    if (v >= -9223372036854775808.0 && v < 9223372036854775808.0)
        return static_cast<int64_t>(v);
    return INT64_MIN;
}

// A floating-point value (float or double) stored into pixel type D by the rule above.
template <class D, class F>
inline D StorePixel(F v)
{
    static_assert(std::is_floating_point_v<F>);
    if constexpr (std::is_floating_point_v<D>) {
        return static_cast<D>(v);
    } else if constexpr (sizeof(D) > 4 || (sizeof(D) == 4 && std::is_unsigned_v<D>)) {
        return static_cast<D>(TruncInt64(static_cast<double>(v)));
    } else {
        return static_cast<D>(TruncInt32(v));  // integer narrowing keeps the low bits
    }
}

// One element converted from pixel type S to pixel type D: integers to floating point by
// value, floating point to integers by the storing rule, integers to integers by their low
// bits (the bit pattern of a signed byte carries over: -1 becomes 255). Plain char pixels are
// signed 8-bit values on every platform, also where char itself is unsigned.
template <class S, class D>
inline D ConvertPixel(S v)
{
    if constexpr (std::is_same_v<S, char>)
        return ConvertPixel<signed char, D>(static_cast<signed char>(v));
    else if constexpr (std::is_floating_point_v<S> && !std::is_floating_point_v<D>)
        return StorePixel<D>(v);
    else
        return static_cast<D>(v);
}

// a - b of two pixel values as the point operations form it: small integers in int, floating
// point in its own type (float in float), then widened to double.
template <class T>
inline double PixelDifference(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) < sizeof(int), "wider integers need their own difference");
        return double(int(a) - int(b));
    } else {
        return double(T(a - b));
    }
}

// A contiguous run of n elements converted from src to dst. Equal types move as one block.
template <class S, class D>
inline void ConvertRun(const S* src, D* dst, ptrdiff_t n)
{
    if (n <= 0)
        return;
    if constexpr (std::is_same_v<S, D>) {
        std::memmove(dst, src, static_cast<size_t>(n) * sizeof(S));
    } else {
        for (ptrdiff_t i = 0; i < n; ++i)
            dst[i] = ConvertPixel<S, D>(src[i]);
    }
}

}  // namespace QOR
