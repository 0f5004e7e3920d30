/*
 * Sizes, copies, swaps, loads and saves images whose extents in m_header must agree with the pixel
 * count in m_data. The constructors go through Alloc, and copying, sizing and opening finish the
 * pixel step, which can fail, before the header is changed, so a failed allocation keeps the old
 * extents. Disk access is left to the raw file functions.
 */
#include "Image/Img2D.h"

#include "Image/RawImageFile.h"

#include <limits>

namespace QOR {

template <class T>
CImg2D<T>::CImg2D(int w, int h)
{
    Alloc(w, h);
}

template <class T>
CImg2D<T>::CImg2D(int w, int h, T value)
{
    Alloc(w, h, value);
}

template <class T>
CImg2D<T>& CImg2D<T>::operator=(const CImg2D& other)
{
    if (this != &other) {
        m_data = other.m_data;
        m_header = other.m_header;
    }
    return *this;
}

template <class T>
void CImg2D<T>::Alloc(int w, int h)
{
    // Going from 4 x 2 to 2 x 4 keeps all eight values, but the one at index 4 turns from pixel
    // (0, 1) into (0, 2).
    m_data.resize(size_t(CheckedElementCount(w, h, 1)));
    SetImageExtents(&m_header, int(sizeof(T)), w, h, 1);
}

template <class T>
void CImg2D<T>::Alloc(int w, int h, T value)
{
    m_data.assign(size_t(CheckedElementCount(w, h, 1)), value);
    SetImageExtents(&m_header, int(sizeof(T)), w, h, 1);
}

template <class T>
void CImg2D<T>::Free()
{
    std::vector<T>().swap(m_data);
    SetImageExtents(&m_header, int(sizeof(T)), 0, 0, 0);
}

template <class T>
void CImg2D<T>::Swap(CImg2D& other)
{
    std::swap(m_header, other.m_header);
    m_data.swap(other.m_data);
}

template <class T>
void CImg2D<T>::Swap(std::vector<T>& v, int w, int h)
{
    // Counted in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and match an empty vector.
    const int64_t count = int64_t(w) * h;
    if (w < 0 || h < 0 || count > std::numeric_limits<int32_t>::max() || int64_t(v.size()) != count)
        return;
    SetImageExtents(&m_header, int(sizeof(T)), w, h, 1);
    m_data.swap(v);
}

template <class T>
bool CImg2D<T>::Open(const wchar_t* path)
{
    // Starts from the current header so that fields the reader leaves alone, such as the spacings,
    // survive.
    SImgHeader header = m_header;
    if (!ReadRawImageFile<T>("CImg2D::Open", path, false, &header, &m_data))
        return false;
    m_header = header;
    return true;
}

template <class T>
bool CImg2D<T>::Save(const wchar_t* path) const
{
    return WriteRawImageFile<T>("CImg2D::Save", path, m_header, m_data);
}

// "s8", "u8", "s16", "u16", "s32", "u32", "flt" and "dbl" images.
template class CImg2D<signed char>;
template class CImg2D<char>;
template class CImg2D<unsigned char>;
template class CImg2D<short>;
template class CImg2D<unsigned short>;
template class CImg2D<int>;
template class CImg2D<unsigned int>;
template class CImg2D<float>;
template class CImg2D<double>;

}  // namespace QOR
