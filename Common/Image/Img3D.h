#pragma once
// Typed volumes: an image header plus one contiguous vector of voxels, voxel (x, y, z) at
// x + y * width + z * width * height. The header rules of CImg2D hold with the depth as third
// extent; a volume counts at most 2^31 - 1 voxels. The same raw file format holds volumes
// ("im3" for bytes): a 2D file is a volume of depth 1.
#include "Foundation/Records.h"
#include "Mesh/Pt3D.h"

#include <vector>

namespace QOR {

template <class T>
class CImg3D {
public:
    CImg3D() = default;
    // w x h x d voxels, all 0 or all value; std::bad_alloc when the count does not fit a
    // 32-bit int or an extent is negative.
    CImg3D(int w, int h, int d);
    CImg3D(int w, int h, int d, T value);
    CImg3D(const CImg3D& other) = default;
    CImg3D& operator=(const CImg3D& other);

    // As CImg2D::Alloc, with the count check of the constructors.
    void Alloc(int w, int h, int d);
    void Alloc(int w, int h, int d, T value);
    // Extents 0, storage released, spacings back to 1.
    void Free();

    void Swap(CImg3D& other);
    // Takes v as the voxels of a w x h x d volume when it holds exactly that many elements.
    void Swap(std::vector<T>& v, int w, int h, int d);

    T operator[](int i) const { return m_data[size_t(i)]; }
    T& operator[](int i) { return m_data[size_t(i)]; }
    const T* Ptr() const { return m_data.empty() ? nullptr : m_data.data(); }
    T* Ptr() { return m_data.empty() ? nullptr : m_data.data(); }
    bool IsEmpty() const { return m_data.empty(); }
    int Width() const { return m_header.nWidth; }
    int Height() const { return m_header.nHeight; }
    int Depth() const { return m_header.nDepth; }
    int Volume() const { return m_header.nWidth * m_header.nHeight * m_header.nDepth; }
    CSize3D<int> Size() const { return CSize3D<int>(m_header.nWidth, m_header.nHeight, m_header.nDepth); }
    const SImgHeader& Header() const { return m_header; }

    // The physical size of one sample along each axis; nothing here computes with them.
    double XSpacing() const { return m_header.dSpaceX; }
    double YSpacing() const { return m_header.dSpaceY; }
    double ZSpacing() const { return m_header.dSpaceZ; }
    void SetXSpacing(double s) { m_header.dSpaceX = s; }
    void SetYSpacing(double s) { m_header.dSpaceY = s; }
    void SetZSpacing(double s) { m_header.dSpaceZ = s; }

    // Appends a w x h slice (w and h are expected to be the volume's): an empty volume becomes
    // w x h x 1, so repeated calls build a stack.
    void AddXYImg(const T* slice, int w, int h);

    // This volume becomes a joined to b along x (axis <= 0), y (1) or z (>= 2). False, without
    // a change, when an operand is empty or the other two extents differ; "Insufficient memory."
    // when the result cannot be held. The spacings stay. This volume may be a or b.
    bool Join(const CImg3D& a, const CImg3D& b, int axis);

    bool Open(const wchar_t* path);
    bool Save(const wchar_t* path) const;

private:
    SImgHeader m_header;
    std::vector<T> m_data;
};

}  // namespace QOR
