/*
 * Loads a height figure through the base class, checks that the heights fill the grid, then
 * derives limits, colour indices and normals for the shared grid drawing.
 */
#include "Scene/HeightMap.h"

#include "Figure/NebFile.h"
#include "Image/ImgStatistics.h"

namespace QOR {

bool CHeightMap::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebHeightMap)
        return false;
    ClearDrawCache();
    if (!CMeshObject::Read(i, doc))
        return false;
    if (m_vY.empty() || size_t(m_vX.size()) * m_vZ.size() != m_vY.size())
        return false;
    DropMismatchedColors();

    ArrayMinMax(m_vX, &m_fLim[0], &m_fLim[1]);
    ArrayMinMax(m_vY, &m_fLim[2], &m_fLim[3]);
    ArrayMinMax(m_vZ, &m_fLim[4], &m_fLim[5]);
    // Must come before the colour loop, as GridColorIndex needs lo < hi: a flat map at height 5
    // gets the limits 4.5 .. 5.5 and index 128.
    ValidateLimits();

    m_vColorIdx.resize(m_vY.size());
    for (size_t k = 0; k < m_vY.size(); ++k)
        m_vColorIdx[k] = GridColorIndex(m_vY[k], m_fLim[2], m_fLim[3]);
    CalcNormalVector();
    return true;
}

float CHeightMap::TexV(int iv) const
{
    const int nV = GridV();
    return nV > 1 ? float(iv) / float(nV - 1) : 0.0f;
}

}  // namespace QOR
