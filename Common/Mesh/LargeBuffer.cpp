/*
 * Hands out and releases the memory of big arrays, choosing by size between direct mappings
 * aligned to 2 MB and operator new. The choice is not stored with the block: AllocateLarge and
 * FreeLarge each work it out again from the byte count through FromSystem.
 */
#include "Mesh/LargeBuffer.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace QOR {

void AdviseLargeBuffer(void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    // From 4 MB on, a buffer holds at least one whole aligned 2 MB piece wherever it begins.
    if (!data || bytes < 2 * kHuge) return;
    // Start rounds up and end rounds down, so no neighbouring memory is advised: 5 MB from address
    // 3 MB gives 4 MB to 8 MB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// AddressSanitizer builds: GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QOR_LARGE_BUFFER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_LARGE_BUFFER_ASAN 1
#endif
#endif

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Under AddressSanitizer every array comes from operator new, where overruns are caught.
bool FromSystem(size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(QOR_LARGE_BUFFER_ASAN)
    // The upper bound keeps the rounding up and the extra piece from overflowing size_t.
    return bytes >= kHugePage && bytes <= std::numeric_limits<size_t>::max() - 2 * kHugePage;
#else
    (void)bytes;
    return false;
#endif
}

std::align_val_t NewAlignment(size_t alignment)
{
    // Allocation and release both take their alignment from here, since operator delete must get
    // the value operator new got.
    return std::align_val_t(std::max(alignment, alignof(std::max_align_t)));
}

}  // namespace

void* AllocateLarge(size_t bytes, size_t alignment)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (FromSystem(bytes)) {
        // One huge page more than needed, then the parts before the first boundary and after
        // the last whole piece given back.
        const size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        // For 3 MB, length is 4 MB and 6 MB are mapped; with base at 5 MB, start is 6 MB, and 5 to
        // 6 MB and 10 to 11 MB go back.
        void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t base = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t start = (base + kHugePage - 1) & ~(kHugePage - 1), end = base + length + kHugePage;
        if (start > base) munmap(mapped, start - base);
        if (end > start + length) munmap(reinterpret_cast<void*>(start + length), end - (start + length));
        madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(start);
    }
#endif
    return ::operator new(bytes, NewAlignment(alignment));
}

void FreeLarge(void* data, size_t bytes, size_t alignment) noexcept
{
    if (!data) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (FromSystem(bytes)) {
        munmap(data, (bytes + kHugePage - 1) & ~(kHugePage - 1));
        return;
    }
#endif
    ::operator delete(data, NewAlignment(alignment));
}

}  // namespace QOR
