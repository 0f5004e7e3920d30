#include "Mesh/Cube.h"

namespace QOR {

template <class T>
int CCube<T>::Partition(const CCube& b, std::vector<CCube>* out) const
{
    out->clear();
    const CCube common = *this & b;
    if (common.IsEmpty()) return -1;
    if (b.x0 <= x0 && x1 <= b.x1 && b.y0 <= y0 && y1 <= b.y1 && b.z0 <= z0 && z1 <= b.z1) return 0;
    // Every piece is this box with one bound replaced: maximal boxes that may overlap.
    if (x0 < b.x0 && b.x0 < x1) { CCube p(*this); p.x1 = b.x0; out->push_back(p); }
    if (x0 < b.x1 && b.x1 < x1) { CCube p(*this); p.x0 = b.x1; out->push_back(p); }
    if (y0 < b.y0 && b.y0 < y1) { CCube p(*this); p.y1 = b.y0; out->push_back(p); }
    if (y0 < b.y1 && b.y1 < y1) { CCube p(*this); p.y0 = b.y1; out->push_back(p); }
    if (z0 < b.z0 && b.z0 < z1) { CCube p(*this); p.z1 = b.z0; out->push_back(p); }
    if (z0 < b.z1 && b.z1 < z1) { CCube p(*this); p.z0 = b.z1; out->push_back(p); }
    return int(out->size());
}

template <class T>
void CCube<T>::GetTri(T* out) const
{
    // Corner k is (bit 0 ? x1 : x0, bit 1 ? y1 : y0, bit 2 ? z1 : z0).
    static const unsigned char corner[12][3] = {
        {0, 4, 2}, {4, 6, 2},   // x = x0
        {1, 3, 5}, {3, 7, 5},   // x = x1
        {0, 1, 4}, {1, 5, 4},   // y = y0
        {2, 6, 3}, {6, 7, 3},   // y = y1
        {0, 2, 1}, {2, 3, 1},   // z = z0
        {4, 5, 6}, {5, 7, 6},   // z = z1
    };
    for (int t = 0; t < 12; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int c = corner[t][k];
            *out++ = (c & 1) ? x1 : x0;
            *out++ = (c & 2) ? y1 : y0;
            *out++ = (c & 4) ? z1 : z0;
        }
    }
}

template int CCube<int>::Partition(const CCube<int>&, std::vector<CCube<int>>*) const;
template int CCube<float>::Partition(const CCube<float>&, std::vector<CCube<float>>*) const;
template void CCube<int>::GetTri(int*) const;
template void CCube<float>::GetTri(float*) const;

}  // namespace QOR
