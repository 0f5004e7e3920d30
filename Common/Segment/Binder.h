#pragma once
// The pixel test of the region functions: a standard comparison with its second operand bound
// to a threshold, so that a pixel p passes when comparison(p, threshold) holds. It stands in for
// the deprecated std::binder2nd with the same shape: binder2nd<std::greater<float>> is the test
// "p > t" over float pixels. Each comparison type of a template instance is its own test.
#include <functional>

namespace QOR {

// The operand type of a standard comparison (std::greater<float> -> float).
template <class Op>
struct SComparisonOperand;
template <template <class> class Cmp, class T>
struct SComparisonOperand<Cmp<T>> {
    using type = T;
};

template <class Op>
class binder2nd {
public:
    using value_type = typename SComparisonOperand<Op>::type;

    binder2nd(const Op& op, const value_type& value) : op_(op), value_(value) {}

    bool operator()(const value_type& x) const { return op_(x, value_); }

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
