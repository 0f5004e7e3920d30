#pragma once
// The pixel test of the region functions: a standard comparison with its second operand bound
// to a threshold, so that a pixel p passes when comparison(p, threshold) holds. It stands in for
// the deprecated std::binder2nd with the same shape: binder2nd<std::greater<float>> is the test
// "p > t" over float pixels. Each comparison type of a template instance is its own test.
#include <functional>
#include <type_traits>

namespace QOR {

// The operand type of a standard comparison (std::greater<float> -> float), and the same
// comparison over another operand type.
template <class Op>
struct SComparisonOperand;
template <template <class> class Cmp, class T>
struct SComparisonOperand<Cmp<T>> {
    using type = T;
    template <class U>
    using rebind = Cmp<U>;
};

// op(a, b) on two pixel values. Plain char pixels are signed 8-bit values on every platform
// (char itself is unsigned on some), so they are compared as signed char.
template <class Op, class T>
bool ComparePixels(const Op& op, const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, char>) {
        using SignedOp = typename SComparisonOperand<Op>::template rebind<signed char>;
        return SignedOp()(static_cast<signed char>(a), static_cast<signed char>(b));
    } else {
        return op(a, b);
    }
}

template <class Op>
class binder2nd {
public:
    using value_type = typename SComparisonOperand<Op>::type;

    binder2nd(const Op& op, const value_type& value) : op_(op), value_(value) {}

    bool operator()(const value_type& x) const { return ComparePixels(op_, x, value_); }

    const Op& Operation() const { return op_; }
    const value_type& Value() const { return value_; }

private:
    Op op_;
    value_type value_;
};

// binder2nd(std::greater<float>(), 0.5f) deduces the comparison; so does bind2nd.
template <class Op, class V>
binder2nd(const Op&, const V&) -> binder2nd<Op>;

template <template <class> class Cmp, class T, class V>
binder2nd<Cmp<T>> bind2nd(const Cmp<T>& op, const V& value)
{
    return binder2nd<Cmp<T>>(op, static_cast<T>(value));
}

}  // namespace QOR
