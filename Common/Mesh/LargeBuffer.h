#pragma once
// Large working arrays of the mesh code. On a virtual machine faulting fresh memory in page by
// page costs more than the work done in it, so large buffers ask for huge pages before they
// are first touched.
#include <cstddef>
#include <vector>

namespace QOR {

// Advice only: the buffer works the same when the system ignores it.
void AdviseLargeBuffer(void* data, size_t bytes);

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
