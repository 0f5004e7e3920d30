#pragma once
// The scene object of a Volume figure: an 8-bit volume rendered with textures. The voxels are a
// 3D luminance texture (unit 0), the 256-entry RGBA colour map a 1D texture (unit 1); a fragment
// program looks every sample up in the map and drops nearly transparent fragments, optionally
// shading with the voxels' gradient. Drawn as slices perpendicular to the view (full rendering)
// or as three orthogonal planes through the centre of the clip box (triplane).
//
// Figure data: X (as int) W, H, D, the voxel counts along image columns, rows and slices; Y (as
// float) the spacings sx, sy, sz; Z the W x H x D bytes, columns fastest, then rows, then slices.
// The volume fills x 0..W sx, y 0..D sz, z 0..H sy; a point (u, v, w) of the unit cube is the
// scene point of that box and the texture coordinate (u, w, 1 - v): columns run along x, rows
// along z and slices along y, slice 0 at the top.
//
// Needs OpenGL 2.0 and two texture units; without them only the clip frame is drawn. Construct,
// read, draw and destroy with the GL context current.
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Mesh/Shape3D.h"
#include "Scene/GLShader.h"
#include "Scene/MeshObject.h"

namespace QOR {

class CVolume : public CGLObject {
public:
    // Generates the two texture names.
    CVolume();
    // Deletes the textures and the programs.
    ~CVolume() override;
    CVolume(const CVolume&) = delete;
    CVolume& operator=(const CVolume&) = delete;

    // A volume is never copied: a clone is a new, empty volume.
    CGLObject* Clone() const override { return new CVolume(); }
    bool IsOpaque() const override { return false; }
    bool IsVolume() const override { return true; }

    // Refuses (false, one error line) a figure whose counts do not match its data: X or Y of
    // fewer than three values, a count not above 0, a spacing not a positive finite number, or a
    // Z block that is not exactly W x H x D bytes. Without volume rendering the figure stays
    // with its frame only; a volume larger than the GL's 3D textures likewise, with a line.
    bool Read(int i, const CNebFile& doc) override;
    // Style, clip box and colour nodes of figure i; the colour map is rebuilt only when its
    // table or nodes changed.
    bool Update(int i, const CNebFile& doc) override;
    void Draw(const CSize2D<int>& canvas) override;
    CCube<float> BoundingCube() const override;

    // Builds the 256 RGBA entries of map (values 0..1) from the nodes: RGB from table 0..13 or
    // from straight lines between consecutive RGB nodes, alpha from lines between alpha nodes
    // (divided by 255). The first and last positions of both node lists are pinned to 0 and 255
    // first. Nothing, false, when there are fewer than two RGB or alpha nodes or the RGB
    // positions and colours differ in count. Entries no node pair covers keep their values.
    static bool FillColorMap(int table, std::vector<int>* rgbPos, const std::vector<CPt3D<float>>& rgb,
                             std::vector<CPt2D<int>>* alphaPos, float* map);

    void UpdateColorMap();
    void DrawFull();
    void DrawTriplane();
    // The slices in unit-cube coordinates, back to front along the view vector.
    void GetTextureMappingPolygons();

    bool HasShader() const { return m_bShader; }
    const float* GetColorMap() const { return m_fColorMap; }
    const std::vector<CPoly3D<float>>& GetSlices() const { return m_vSlice; }

protected:
    // The scene point and texture coordinate of unit-cube point (u, v, w).
    void EmitVertex(float u, float v, float w) const;

    int m_nSample = 1;
    bool m_bLighting = false;
    bool m_bShowSurf = false;
    int m_nSurfColorTable = -1;
    std::vector<int> m_vRGBPos;
    std::vector<CPt3D<float>> m_vRGBColor;
    std::vector<CPt2D<int>> m_vAlphaPos;
    CCube<float> m_RelClip = CCube<float>(0, 0, 0, 1, 1, 1);
    CClipBox m_Clip;
    int m_nVRMode = 1;
    bool m_bShader = false;
    int m_nDim[3] = {0, 0, 0};
    float m_fLim[6] = {0, 0, 0, 0, 0, 0};
    float m_fColorMap[256 * 4] = {};
    unsigned int m_nVoxelTex = 0;
    unsigned int m_nMapTex = 0;
    CPt3D<float> m_ViewVec;
    CVolumeShader m_Shader;
    std::vector<CPoly3D<float>> m_vSlice;
};

}  // namespace QOR
