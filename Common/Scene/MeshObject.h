#pragma once
// The base of every figure object but the volume: the figure's style, its X, Y and Z data as
// floats, its true colours and texture, the object's data limits, opacity and clip box.
#include <cstdint>
#include <vector>

#include "Scene/GLObject.h"
#include "Scene/GLTex.h"

namespace QOR {

// The clip box in data units and the clip direction (0 X, 1 Y, 2 Z; any other value: no frame).
class CClipBox {
public:
    CClipBox() = default;

    void SetClipDir(int d) { m_nDir = d; }
    int GetClipDir() const { return m_nDir; }
    void SetBox(const CCube<float>& box) { m_Box = box; }
    const CCube<float>& GetBox() const { return m_Box; }

    // Draws the frame seen from the viewer direction view (data coordinates): the back face across
    // the clip direction and the edges along it in grey, the front face in light red. Nothing
    // unless the direction is 0, 1 or 2. The current colour is left light red.
    void Draw(const CPt3D<float>& view) const;
    // The same frame seen from the viewer of the current model-view matrix; nothing unless the
    // direction is 0, 1 or 2 and the viewer direction can be found.
    void DrawForViewer() const;
    // Sets the box from rel (0..1 on each axis) inside the limits lim (x min, x max, y min, y max,
    // z min, z max).
    void SetRelativeBox(const CCube<float>& rel, const float* lim);

private:
    CCube<float> m_Box;
    int m_nDir = -1;
};

class CMeshObject : public CGLObject {
public:
    CMeshObject() = default;
    // Copies every member but the clip box, which starts empty with no direction; no parent, no children.
    CMeshObject(const CMeshObject& o);
    // Copies the same members; the target keeps its clip box, parent and children.
    CMeshObject& operator=(const CMeshObject& o);

    CGLObject* Clone() const override { return new CMeshObject(*this); }
    bool IsOpaque() const override { return m_fAlpha >= 0.99f; }

    // The texture, data blocks and true colours of figure i, then the style; false when i is
    // outside the document or a block cannot be given.
    bool Read(int i, const CNebFile& doc) override;
    // The style of figure i and the clip box from the current limits; false when i is outside.
    bool Update(int i, const CNebFile& doc) override;
    // The y limits: the range the colour bar shows.
    void GetMinMax(float* min, float* max) const override;
    CCube<float> BoundingCube() const override;

    // Makes each axis's minimum lie below its maximum.
    void ValidateLimits();
    // Switches on the clip planes of the inner sides of the clip box, in data coordinates.
    void EnableClip() const;
    // Switches the six clip planes off.
    void DisableClip() const;

    const float* GetLimits() const { return m_fLim; }
    void SetLimits(const float* lim);
    const CClipBox& GetClip() const { return m_Clip; }
    float GetAlpha() const { return m_fAlpha; }
    int GetSample() const { return m_nSample; }
    int GetSurfColorTable() const { return m_nSurfColorTable; }
    int GetEdgeColorTable() const { return m_nEdgeColorTable; }
    int GetPointColorTable() const { return m_nPointColorTable; }
    const CglTex& GetTex() const { return m_Tex; }

protected:
    bool m_bLighting = false;
    int m_nSample = 1;  // at least 1
    int m_nLineWidth = 1;
    int m_nLineStyle = 1;
    int m_nPointStyle = 1;
    float m_fPointSize = 4.0f;
    float m_fBarWidth = 1.0f;
    float m_f3DTxtSize = 0.05f;
    bool m_bShowPoint = false;
    bool m_bShowEdge = true;
    bool m_bShowSurf = true;
    bool m_bShowTex = false;
    // 0..13 a colour table, -1 the solid colour, -2 the true colours.
    int m_nPointColorTable = 11;
    int m_nEdgeColorTable = 11;
    int m_nSurfColorTable = -1;
    float m_fPointRGB[3] = {0, 0, 0};
    float m_fEdgeRGB[3] = {0, 0, 0};
    float m_fSurfRGB[3] = {0, 0, 0};
    float m_fAlpha = 1.0f;
    // x min, x max, y min, y max, z min, z max.
    float m_fLim[6] = {0, 0, 0, 0, 0, 0};
    CglTex m_Tex;
    // The clip box relative to the limits, 0..1 on each axis.
    CCube<float> m_RelClip = CCube<float>(0, 0, 0, 1, 1, 1);
    CClipBox m_Clip;
    std::vector<float> m_vX, m_vY, m_vZ;
    std::vector<SColor> m_vColor;
    std::vector<unsigned char> m_vColorIdx;

private:
    void CopyFrom(const CMeshObject& o);
};

}  // namespace QOR
