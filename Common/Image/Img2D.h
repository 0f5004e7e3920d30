#pragma once
// Typed 2D images: an image header plus one contiguous vector of pixels, pixel (x, y) at
// x + y * width, row 0 first. Sizing sets header size 48, element size sizeof(T), the extents
// (depth 1) and data bytes = element size * width * height (kept modulo 2^32 in the 32-bit
// field); it never touches the spacings. A default image has the default header (element
// size 1, extents 0, spacings 1) and no pixels.
//
// The raw image file: the 48-byte header, little-endian and unpadded, at offset 0, then the
// pixels from offset header size. The element size is the only type information, so a file
// opens as every instance of its element size. The signed 8-bit instance is CImg2D<signed char>;
// CImg2D<char> holds the plain char buffers of other libraries.
#include "Foundation/Records.h"
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR {

template <class T>
class CImg2D {
public:
    CImg2D() = default;
    // w x h pixels, all 0 or all value. Negative extents, or more pixels than a 32-bit int
    // counts, throw std::bad_alloc.
    CImg2D(int w, int h);
    CImg2D(int w, int h, T value);
    CImg2D(const CImg2D& other) = default;
    CImg2D& operator=(const CImg2D& other);

    // Resizes the pixel vector, not the picture: values stay at their memory positions, added
    // pixels are 0, and capacity is kept. The forms with a value set every pixel to it.
    void Alloc(int w, int h);
    void Alloc(const CSize2D<int>& size) { Alloc(size.width, size.height); }
    void Alloc(int w, int h, T value);
    void Alloc(const CSize2D<int>& size, T value) { Alloc(size.width, size.height, value); }
    // Extents 0 x 0 x 0 and storage released; the spacings stay.
    void Free();

    // Exchanges header and pixels without copying.
    void Swap(CImg2D& other);
    // Takes v as the pixels of a w x h image and hands back the old ones; does nothing when v
    // does not hold exactly w * h elements.
    void Swap(std::vector<T>& v, int w, int h);

    T operator[](int i) const { return m_data[size_t(i)]; }
    T& operator[](int i) { return m_data[size_t(i)]; }
    const T* Ptr() const { return m_data.empty() ? nullptr : m_data.data(); }
    T* Ptr() { return m_data.empty() ? nullptr : m_data.data(); }
    bool IsEmpty() const { return m_data.empty(); }
    int Width() const { return m_header.nWidth; }
    int Height() const { return m_header.nHeight; }
    int Area() const { return m_header.nWidth * m_header.nHeight; }
    CSize2D<int> Size() const { return CSize2D<int>(m_header.nWidth, m_header.nHeight); }
    const SImgHeader& Header() const { return m_header; }

    // The physical size of one sample along x and y (and of the slice the image was taken from
    // along z); nothing here computes with them.
    double XSpacing() const { return m_header.dSpaceX; }
    double YSpacing() const { return m_header.dSpaceY; }
    double ZSpacing() const { return m_header.dSpaceZ; }
    void SetXSpacing(double s) { m_header.dSpaceX = s; }
    void SetYSpacing(double s) { m_header.dSpaceY = s; }
    void SetZSpacing(double s) { m_header.dSpaceZ = s; }

    // Reads a raw image file; on any failure the image is left as it was. With a header size
    // of 48 the file's whole header (spacings and depth included) becomes the image's header;
    // with a larger one only the extents are taken and the spacings stay.
    bool Open(const wchar_t* path);
    // Writes the header as held and the pixels. An empty image writes nothing and returns false.
    bool Save(const wchar_t* path) const;

private:
    SImgHeader m_header;
    std::vector<T> m_data;
};

}  // namespace QOR
