#pragma once
// Large working arrays of the mesh code. On a virtual machine faulting fresh memory in page by
// page costs more than the work done in it, so large buffers ask for huge pages before they
// are first touched.
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace QOR {

// Advice only: the buffer works the same when the system ignores it.
void AdviseLargeBuffer(void* data, size_t bytes);

// Memory for a large working array: from 2 MB on straight from the system, aligned to 2 MB and
// taken in whole 2 MB pieces with huge pages asked for, so that not even the first and last
// megabytes of the array fault in page by page (an advised buffer from the heap starts and
// ends inside a huge page it cannot have); smaller arrays from operator new. Throws
// std::bad_alloc. Free with the same size and alignment.
void* AllocateLarge(size_t bytes, size_t alignment);
void FreeLarge(void* data, size_t bytes, size_t alignment) noexcept;

// The allocator of such arrays.
template <class T>
struct SLargeAllocator {
    using value_type = T;

    SLargeAllocator() = default;
    template <class U>
    SLargeAllocator(const SLargeAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* data, size_t n) noexcept { FreeLarge(data, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const SLargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, SLargeAllocator<T>>;

// v->reserve(n) into a freshly advised buffer when v has to grow, for arrays filled by appending.
template <class V>
void ReserveLarge(V* v, size_t n)
{
    if (v->capacity() >= n) return;
    V fresh;
    fresh.reserve(n);
    AdviseLargeBuffer(fresh.data(), n * sizeof(typename V::value_type));
    fresh.insert(fresh.end(), v->begin(), v->end());
    v->swap(fresh);
}

// v->assign(n, value...) into a freshly advised buffer when v has to grow.
template <class V, class... Value>
void ResizeLarge(V* v, size_t n, const Value&... value)
{
    v->clear();
    if (v->capacity() < n) {
        V().swap(*v);
        v->reserve(n);
        AdviseLargeBuffer(v->data(), n * sizeof(typename V::value_type));
    }
    v->resize(n, value...);
}

}  // namespace QOR
