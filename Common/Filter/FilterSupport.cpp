#include "Filter/FilterSupport.h"

#include "Foundation/Report.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace QOR {

namespace {

// Byte range [first, last) covered by the rows of a clipped, non-empty region.
void ByteSpan(const void* p, int w, std::size_t size, const CRect<int>& r, std::uintptr_t* first,
              std::uintptr_t* last)
{
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(p);
    *first = base + (std::uintptr_t(r.top) * std::uintptr_t(w) + std::uintptr_t(r.left)) * size;
    *last = base + (std::uintptr_t(r.bottom - 1) * std::uintptr_t(w) + std::uintptr_t(r.right)) * size;
}

}  // namespace

bool PixelsOverlap(const void* a, int aw, std::size_t aSize, const CRect<int>& ra, const void* b, int bw,
                   std::size_t bSize, const CRect<int>& rb)
{
    if (ra.IsEmpty() || rb.IsEmpty() || aw <= 0 || bw <= 0)
        return false;
    std::uintptr_t a0, a1, b0, b1;
    ByteSpan(a, aw, aSize, ra, &a0, &a1);
    ByteSpan(b, bw, bSize, rb, &b0, &b1);
    if (a1 <= b0 || b1 <= a0)
        return false;
    if (aw != bw || aSize != bSize)
        return true;
    // One buffer seen twice: place b's region in a's pixel grid.
    const std::intptr_t bytes = std::intptr_t(reinterpret_cast<std::uintptr_t>(b) - reinterpret_cast<std::uintptr_t>(a));
    if (bytes % std::intptr_t(aSize) != 0)
        return true;
    const long long shift = bytes / std::intptr_t(aSize);
    long long rowShift = shift / aw;
    long long colShift = shift % aw;
    if (colShift < 0) {
        colShift += aw;
        --rowShift;
    }
    // Columns of b up to aw - colShift stay on their row of a; the rest wrap to the next row.
    const long long split = aw - colShift;
    const auto meets = [&](long long left, long long right, long long dx, long long dy) {
        if (left >= right)
            return false;
        const long long l = std::max<long long>(left + dx, ra.left);
        const long long r = std::min<long long>(right + dx, ra.right);
        const long long t = std::max<long long>(rb.top + dy, ra.top);
        const long long btm = std::min<long long>(rb.bottom + dy, ra.bottom);
        return l < r && t < btm;
    };
    return meets(rb.left, std::min<long long>(rb.right, split), colShift, rowShift) ||
           meets(std::max<long long>(rb.left, split), rb.right, colShift - aw, rowShift + 1);
}

void ReportOverlap(const char* function)
{
    ReportError(function, "Source and destination overlap.");
}

bool SSampleRange::SumsExact(long long terms) const
{
    if (!finite)
        return false;
    if (maxAbs == 0)
        return true;
    // Partial sums and differences stay below 2 (terms + 1) times the largest magnitude.
    return maxAbs * 2.0 * double(terms + 1) < std::ldexp(1.0, 53 + minLsb);
}

}  // namespace QOR
