/*
 * Sizes, stacks, joins, loads and saves volumes whose extents in m_header must agree with the
 * voxel count in m_data. Alloc and AddXYImg resize the voxels first and set the extents
 * afterwards, so an exception keeps the old extents. Join builds its result in a separate volume
 * and takes it over by Swap, while Open and Save hand header and voxels to the raw file functions.
 */
#include "Image/Img3D.h"

#include "Foundation/Report.h"
#include "Image/ImgCopy.h"
#include "Image/RawImageFile.h"

#include <limits>
#include <new>

namespace QOR {

template <class T>
CImg3D<T>::CImg3D(int w, int h, int d)
{
    Alloc(w, h, d);
}

template <class T>
CImg3D<T>::CImg3D(int w, int h, int d, T value)
{
    Alloc(w, h, d, value);
}

template <class T>
CImg3D<T>& CImg3D<T>::operator=(const CImg3D& other)
{
    if (this != &other) {
        m_data = other.m_data;
        m_header = other.m_header;
    }
    return *this;
}

template <class T>
void CImg3D<T>::Alloc(int w, int h, int d)
{
    m_data.resize(size_t(CheckedElementCount(w, h, d)));
    SetImageExtents(&m_header, int(sizeof(T)), w, h, d);
}

template <class T>
void CImg3D<T>::Alloc(int w, int h, int d, T value)
{
    m_data.assign(size_t(CheckedElementCount(w, h, d)), value);
    SetImageExtents(&m_header, int(sizeof(T)), w, h, d);
}

template <class T>
void CImg3D<T>::Free()
{
    std::vector<T>().swap(m_data);
    SetImageExtents(&m_header, int(sizeof(T)), 0, 0, 0);
    // Setting the extents does not touch the spacings, so they are reset by hand.
    m_header.dSpaceX = m_header.dSpaceY = m_header.dSpaceZ = 1.0;
}

template <class T>
void CImg3D<T>::Swap(CImg3D& other)
{
    std::swap(m_header, other.m_header);
    m_data.swap(other.m_data);
}

template <class T>
void CImg3D<T>::Swap(std::vector<T>& v, int w, int h, int d)
{
    if (w < 0 || h < 0 || d < 0)
        return;
    // The slice size is checked before it is multiplied by d: with both factors below 2^31, the
    // 64-bit product cannot overflow.
    const int64_t wh = int64_t(w) * h;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (wh > kMax || wh * d > kMax || int64_t(v.size()) != wh * d)
        return;
    SetImageExtents(&m_header, int(sizeof(T)), w, h, d);
    m_data.swap(v);
}

// The new slice lies behind the old ones in memory, so growing the vector moves no earlier voxel
// to another position as long as w and h match the volume. Adding to a 4 x 3 x 2 volume gives a
// count of 36 and a slice size of 12, so the slice fills indices 24 to 35. The slice must not
// point into this volume, since resizing may move its storage.
template <class T>
void CImg3D<T>::AddXYImg(const T* slice, int w, int h)
{
    const int d = m_header.nDepth;
    const size_t count = size_t(CheckedElementCount(w, h, d + 1));
    m_data.resize(count);
    SetImageExtents(&m_header, int(sizeof(T)), w, h, d + 1);
    const size_t sliceSize = size_t(w) * size_t(h);
    std::copy(slice, slice + sliceSize, m_data.begin() + ptrdiff_t(count - sliceSize));
}

template <class T>
bool CImg3D<T>::Join(const CImg3D& a, const CImg3D& b, int axis)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    const int wa = a.Width(), ha = a.Height(), da = a.Depth();
    const int wb = b.Width(), hb = b.Height(), db = b.Depth();
    // Summed in 64 bits, since two valid extents can add up to more than an int holds.
    int64_t w = wa, h = ha, d = da;
    // Where b starts in the result: joining widths 100 and 50 along x puts b at columns 100 to
    // 149.
    int bx = 0, by = 0, bz = 0;
    if (axis <= 0) {
        if (ha != hb || da != db)
            return false;
        w = int64_t(wa) + wb;
        bx = wa;
    } else if (axis == 1) {
        if (wa != wb || da != db)
            return false;
        h = int64_t(ha) + hb;
        by = ha;
    } else {
        if (wa != wb || ha != hb)
            return false;
        d = int64_t(da) + db;
        bz = da;
    }
    // Built aside and then taken over, so the operands may include this volume.
    CImg3D joined;
    try {
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        // Each extent must fit an int before the casts below; Alloc then checks their product.
        // Throwing here sends both failures through the same report.
        if (w > kMax || h > kMax || d > kMax)
            throw std::bad_alloc();
        joined.Alloc(int(w), int(h), int(d));
    } catch (const std::bad_alloc&) {
        ReportError("CImg3D::Join", "Insufficient memory.");
        return false;
    }
    ImgCopy3D(a.Ptr(), wa, ha, da, CCube<int>(0, 0, 0, wa, ha, da), joined.Ptr(), int(w), int(h), int(d),
              CCube<int>(0, 0, 0, wa, ha, da));
    ImgCopy3D(b.Ptr(), wb, hb, db, CCube<int>(0, 0, 0, wb, hb, db), joined.Ptr(), int(w), int(h), int(d),
              CCube<int>(bx, by, bz, bx + wb, by + hb, bz + db));
    // Swap exchanges the headers too, so this volume's spacings have to be in the joined header
    // beforehand.
    joined.m_header.dSpaceX = m_header.dSpaceX;
    joined.m_header.dSpaceY = m_header.dSpaceY;
    joined.m_header.dSpaceZ = m_header.dSpaceZ;
    Swap(joined);
    return true;
}

template <class T>
bool CImg3D<T>::Open(const wchar_t* path)
{
    SImgHeader header = m_header;
    if (!ReadRawImageFile<T>("CImg3D::Open", path, true, &header, &m_data))
        return false;
    m_header = header;
    return true;
}

template <class T>
bool CImg3D<T>::Save(const wchar_t* path) const
{
    return WriteRawImageFile<T>("CImg3D::Save", path, m_header, m_data);
}

// "im3" byte volumes, and the short and float stacks the measuring commands build.
template class CImg3D<unsigned char>;
template class CImg3D<short>;
template class CImg3D<float>;

}  // namespace QOR
