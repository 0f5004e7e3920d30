/*
 * Loads a grid of radii over angles and heights and turns it once into scene points that the grid
 * base class draws. The radius range and the colours come from the Z block first, because the same
 * block is then overwritten with coordinates. Limits and normals follow last, from the finished
 * points.
 */
#include "Scene/PolarMap.h"

#include <cmath>

#include "Figure/NebFile.h"
#include "Image/ImgStatistics.h"

namespace QOR {

bool CPolarMap::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebPolarMap)
        return false;
    ClearDrawCache();
    if (!CMeshObject::Read(i, doc))
        return false;
    if (m_vZ.empty() || size_t(m_vX.size()) * m_vY.size() != m_vZ.size())
        return false;
    const size_t nU = m_vX.size(), nV = m_vY.size(), n = m_vZ.size();
    DropMismatchedColors();

    ArrayMinMax(m_vZ, &m_fRadMin, &m_fRadMax);
    // Equal radii would leave a range of zero width for the colour lookup.
    if (!(m_fRadMin < m_fRadMax))
        m_fRadMax = m_fRadMin + 1;
    m_vColorIdx.resize(n);
    for (size_t k = 0; k < n; ++k)
        m_vColorIdx[k] = GridColorIndex(m_vZ[k], m_fRadMin, m_fRadMax);

    // One cosine and sine per angle, then the radii turned into x and z in place.
    std::vector<float> cosA(nU), sinA(nU);
    for (size_t iu = 0; iu < nU; ++iu) {
        cosA[iu] = std::cos(m_vX[iu]);
        sinA[iu] = std::sin(m_vX[iu]);
    }
    // X grows from one angle per column to one x per grid point, so the angles had to be used up
    // before this.
    m_vX.resize(n);
    for (size_t iv = 0; iv < nV; ++iv)
        for (size_t iu = 0; iu < nU; ++iu) {
            const size_t k = iv * nU + iu;
            const float r = m_vZ[k];
            m_vX[k] = r * cosA[iu];
            m_vZ[k] = r * sinA[iu];
        }

    ArrayMinMax(m_vX, &m_fLim[0], &m_fLim[1]);
    ArrayMinMax(m_vY, &m_fLim[2], &m_fLim[3]);
    ArrayMinMax(m_vZ, &m_fLim[4], &m_fLim[5]);
    ValidateLimits();
    CalcNormalVector();
    return true;
}

void CPolarMap::GetMinMax(float* min, float* max) const
{
    *min = m_fRadMin;
    *max = m_fRadMax;
}

float CPolarMap::TexV(int iv) const
{
    const int nV = GridV();
    return nV > 1 ? float(nV - 1 - iv) / float(nV - 1) : 0.0f;
}

}  // namespace QOR
