/*
 * Draws a block of byte voxels by sampling a 3D texture, either on three planes through the clip
 * box or on a stack of slices across the viewing direction, with colour and opacity from a
 * 256-entry map. Read checks the data, uploads both textures and installs the shaders; Update
 * takes over the style and refills the map when it changed; Draw binds the textures and runs the
 * chosen mode. Voxels stay on texture unit 0 and the map on unit 1 throughout. m_bShader tells
 * whether any of this can be drawn, and without it just the clip frame appears.
 */
#include "Scene/Volume.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Geom2D/Line2D.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Line3D.h"
#include "Scene/FigureColor.h"
#include "Scene/GLState.h"

namespace QOR {

namespace {

// The node lists as FillColorMap pins them, for comparing a style record with what was built.
void PinEnds(std::vector<int>* pos, std::vector<CPt2D<int>>* alpha)
{
    if (pos->size() >= 2) {
        pos->front() = 0;
        pos->back() = 255;
    }
    if (alpha->size() >= 2) {
        alpha->front().x = 0;
        alpha->back().x = 255;
    }
}

// Writes the line through (p0, v0) and (p1, v1), divided by scale, into entries p0..min(p1, 255)
// of channel c of the map; entries outside 0..255 are never written.
void FillSegment(int p0, float v0, int p1, float v1, float scale, int c, float* map)
{
    // Two nodes at one position make a sharp step: this segment is skipped, and the following one
    // overwrites the shared entry with its own start value.
    if (p0 == p1)
        return;
    CLine2D<float> line;
    line.SetLine(float(p0), v0, float(p1), v1);
    // With nodes (0, 0) and (100, 255) and a scale of 255, entry 50 becomes 127.5 / 255 = 0.5. If
    // p1 lies below p0 the loop does not run.
    for (int e = std::max(p0, 0); e <= std::min(p1, 255); ++e) {
        float v = 0;
        if (line.GetY(float(e), &v))
            map[4 * e + c] = v / scale;
    }
}

}  // namespace

// Texture names can only be made with a current OpenGL context, so the object must be created, and
// likewise destroyed, while one is current.
CVolume::CVolume()
{
    glGenTextures(1, &m_nVoxelTex);
    glGenTextures(1, &m_nMapTex);
}

CVolume::~CVolume()
{
    if (m_nVoxelTex)
        glDeleteTextures(1, &m_nVoxelTex);
    if (m_nMapTex)
        glDeleteTextures(1, &m_nMapTex);
    m_Shader.Uninstall();
}

bool CVolume::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebVolume)
        return false;
    std::vector<int> sizes;
    std::vector<float> spacing;
    if (!doc.OutputData<int>(i, 0, &sizes) || !doc.OutputData<float>(i, 1, &spacing))
        return false;

    // The voxels are used in place as the texture source: their count must be exactly what the
    // sizes promise before anything reads them.
    if (sizes.size() < 3 || spacing.size() < 3) {
        ReportError("CVolume::Read", "The volume figure lacks its sizes or voxel spacings.");
        return false;
    }
    const int64_t w = sizes[0], h = sizes[1], d = sizes[2];
    if (w <= 0 || h <= 0 || d <= 0) {
        ReportError("CVolume::Read", "The volume's sizes must be above 0.");
        return false;
    }
    // The second data axis runs along the texture's depth and the third along its height. Sizes
    // 100, 50, 20 with spacings 1, 1, 2 give x 0..100, y 0..40 and z 0..50.
    const float ext[3] = {float(w) * spacing[0], float(d) * spacing[2], float(h) * spacing[1]};
    for (int a = 0; a < 3; ++a)
        if (!(spacing[a] > 0) || !std::isfinite(spacing[a]) || !std::isfinite(ext[a])) {
            ReportError("CVolume::Read", "The volume's voxel spacings must be positive finite numbers.");
            return false;
        }
    const SNebHeader& header = doc.GetHeader(i);
    const bool byteVoxels = header.nZType == DataUInt8 || header.nZType == DataInt8;
    const int64_t bytes = doc.ZByteSize(i);
    // w * h fits 64 bits because both come from ints, but a further factor d might not. Dividing
    // first bounds d, so the full product is formed only when it cannot overflow: 4 x 3 x 2 voxels
    // need 24 bytes, and d passes as 24 / 12 = 2.
    if (!byteVoxels || w * h > bytes || d > bytes / (w * h) || w * h * d != bytes || !doc.ZPtr(i)) {
        ReportError("CVolume::Read", "The volume's " + std::to_string(w) + " x " + std::to_string(h) + " x " +
                                         std::to_string(d) + " voxels do not match its data.");
        return false;
    }

    // Members change only from here on, so a rejected figure leaves the sizes and limits as they
    // were. The limits must be set before Update, which places the clip box by them.
    m_nDim[0] = int(w);
    m_nDim[1] = int(h);
    m_nDim[2] = int(d);
    m_fLim[0] = 0;
    m_fLim[1] = ext[0];
    m_fLim[2] = 0;
    m_fLim[3] = ext[1];
    m_fLim[4] = 0;
    m_fLim[5] = ext[2];

    GLint units = 0;
    if (CglShader::IsAvailable())
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Two units are needed at once, one for the voxels and one for the map.
    m_bShader = units > 1;
    if (m_bShader) {
        // The GL may hold smaller 3D textures than the figure needs.
        GLint maxSize = 0, proxyWidth = 0;
        glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &maxSize);
        if (w <= maxSize && h <= maxSize && d <= maxSize) {
            // A proxy upload stores no image; the GL reports a width of 0 when it could not hold
            // one of this size. proxyWidth also stays 0 when the size test above skips the call.
            glTexImage3D(GL_PROXY_TEXTURE_3D, 0, GL_LUMINANCE, GLsizei(w), GLsizei(h), GLsizei(d), 0, GL_LUMINANCE,
                         GL_UNSIGNED_BYTE, nullptr);
            glGetTexLevelParameteriv(GL_PROXY_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
        }
        if (proxyWidth == 0) {
            ReportError("CVolume::Read", "The volume of " + std::to_string(w) + " x " + std::to_string(h) + " x " +
                                             std::to_string(d) + " voxels is larger than this OpenGL's 3D textures.");
            m_bShader = false;
        }
    }
    if (!m_bShader) {
        // The figure stays in the scene with its clip frame.
        Update(i, doc);
        return true;
    }

    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // With the usual alignment of 4, a row of 5 voxels would be read as 8 bytes, shearing the
    // image and running past the end of the data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);   // rows of any width are packed
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, m_nVoxelTex);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE, GLsizei(w), GLsizei(h), GLsizei(d), 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, doc.ZPtr(i));
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_3D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, m_nMapTex);
    // This call creates the 256-entry storage and must come before Update, since UpdateColorMap
    // merely replaces the contents of an existing image. If Update finds the style unchanged, the
    // map uploaded here stays in use.
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_FLOAT, m_fColorMap);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_1D, 0);
    glActiveTexture(GL_TEXTURE0);

    // m_bShader is still true at this point, which lets Update fill the map; the result of the
    // installation then decides whether Draw uses it.
    Update(i, doc);
    m_bShader = m_Shader.Install();
    return true;
}

bool CVolume::Update(int i, const CNebFile& doc)
{
    m_bLighting = doc.GetSharedInfo().bLighting;
    if (i < 0 || i >= doc.NebCount())
        return false;
    const SNebInfo& info = doc.GetInfo(i);

    // Building the map pins the stored lists, so the new ones are pinned in copies before
    // comparing. Otherwise ends at 3 and 240 would differ from the stored 0 and 255 and force a
    // rebuild.
    std::vector<int> pos(info.volRGBPos.begin(), info.volRGBPos.end());
    std::vector<CPt2D<int>> alpha = info.volAlphaPos;
    PinEnds(&pos, &alpha);
    // The comparison has to precede the assignments below, which overwrite the old style.
    const bool mapDue = info.nSurfColorTable != m_nSurfColorTable || pos != m_vRGBPos ||
                        info.volRGB != m_vRGBColor || alpha != m_vAlphaPos;

    // A sample below 1 could make the slice step negative, and the loop in
    // GetTextureMappingPolygons would then never end.
    m_nSample = std::max(1, int(info.nSample));
    m_bShowSurf = info.bShowSurf;
    m_nSurfColorTable = info.nSurfColorTable;
    m_RelClip = info.clipBox;
    m_nVRMode = info.vrMode;
    m_vRGBPos.assign(info.volRGBPos.begin(), info.volRGBPos.end());
    m_vRGBColor = info.volRGB;
    m_vAlphaPos = info.volAlphaPos;

    m_Clip.SetRelativeBox(m_RelClip, m_fLim);
    m_Clip.SetClipDir(info.nClipDir);

    if (mapDue)
        UpdateColorMap();
    return true;
}

CCube<float> CVolume::BoundingCube() const
{
    // m_fLim holds a low and a high value per axis, while the cube takes the three low values
    // first.
    return CCube<float>(m_fLim[0], m_fLim[2], m_fLim[4], m_fLim[1], m_fLim[3], m_fLim[5]);
}

bool CVolume::FillColorMap(int table, std::vector<int>* rgbPos, const std::vector<CPt3D<float>>& rgb,
                           std::vector<CPt2D<int>>* alphaPos, float* map)
{
    // On failure neither the lists nor the map are touched, so the previous colours remain.
    if (rgbPos->size() < 2 || alphaPos->size() < 2 || rgb.size() != rgbPos->size())
        return false;
    PinEnds(rgbPos, alphaPos);
    // A table replaces just the colour nodes; opacity comes from the alpha nodes in either case.
    // Entries are four floats each, so entry e starts at 4 * e.
    if (table >= 0 && table <= 13) {
        for (int e = 0; e < 256; ++e) {
            SColor c;
            if (!TableColor(table, e, &c))
                break;
            map[4 * e] = c.r / 255.0f;
            map[4 * e + 1] = c.g / 255.0f;
            map[4 * e + 2] = c.b / 255.0f;
        }
    } else {
        for (size_t k = 0; k + 1 < rgbPos->size(); ++k) {
            const int p0 = (*rgbPos)[k], p1 = (*rgbPos)[k + 1];
            FillSegment(p0, rgb[k].x, p1, rgb[k + 1].x, 1, 0, map);
            FillSegment(p0, rgb[k].y, p1, rgb[k + 1].y, 1, 1, map);
            FillSegment(p0, rgb[k].z, p1, rgb[k + 1].z, 1, 2, map);
        }
    }
    for (size_t k = 0; k + 1 < alphaPos->size(); ++k) {
        const CPt2D<int>& a0 = (*alphaPos)[k];
        const CPt2D<int>& a1 = (*alphaPos)[k + 1];
        // Alpha nodes run from 0 to 255 and are divided down to 0..1, while the colour nodes above
        // are used with a scale of 1.
        FillSegment(a0.x, float(a0.y), a1.x, float(a1.y), 255, 3, map);
    }
    return true;
}

void CVolume::UpdateColorMap()
{
    // Without the shader the test stops before FillColorMap, so neither the map nor the node lists
    // change.
    if (!m_bShader || !FillColorMap(m_nSurfColorTable, &m_vRGBPos, m_vRGBColor, &m_vAlphaPos, m_fColorMap))
        return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, m_nMapTex);
    glTexSubImage1D(GL_TEXTURE_1D, 0, 0, 256, GL_RGBA, GL_FLOAT, m_fColorMap);
    glBindTexture(GL_TEXTURE_1D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void CVolume::Draw(const CSize2D<int>&)
{
    // The vector is stored in a member because the slices are later cut across it.
    if (!GetViewingVector(&m_ViewVec))
        return;
    m_Clip.Draw(m_ViewVec);
    if (!m_bShader || !m_bShowSurf)
        return;
    if (m_bLighting) {
        glEnable(GL_LIGHTING);
        m_Shader.Enable(m_Shader.Program(true));
        // Half the sample step, turned into texture coordinates on each axis: a sample of 2 over
        // 100 voxels gives 0.01, the width of one voxel.
        const float h = float(m_nSample) * 0.5f;
        m_Shader.SetData_v3Sample(h / float(m_nDim[0]), h / float(m_nDim[1]), h / float(m_nDim[2]));
    } else {
        m_Shader.Enable(m_Shader.Program(false));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, m_nVoxelTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, m_nMapTex);
    glActiveTexture(GL_TEXTURE0);
    // Earlier drawing, such as the edge pass of a CText3D, can leave the line mode set, which
    // would show outlines instead of filled slices.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (m_nVRMode == VRTriplane)
        DrawTriplane();
    else if (m_nVRMode == VRFull)
        DrawFull();

    m_Shader.Disable();
    glDisable(GL_LIGHTING);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, 0);
    // Unit 0 is made active last, the state the other functions here also leave behind.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, 0);
}

void CVolume::EmitVertex(float u, float v, float w) const
{
    // u, v and w are fractions of the limit box along x, y and z. Height follows z and depth runs
    // against y, so the first voxel layer lies at the high end of y. The texture coordinate must
    // precede glVertex3f, which takes the values current at its call.
    glMultiTexCoord3f(GL_TEXTURE0, u, w, 1 - v);
    glVertex3f(m_fLim[0] + u * (m_fLim[1] - m_fLim[0]), m_fLim[2] + v * (m_fLim[3] - m_fLim[2]),
               m_fLim[4] + w * (m_fLim[5] - m_fLim[4]));
}

void CVolume::GetTextureMappingPolygons()
{
    m_vSlice.clear();
    const CPt3D<float>& v = m_ViewVec;
    const double d = std::sqrt(double(m_nDim[0]) * m_nDim[0] + double(m_nDim[1]) * m_nDim[1] +
                               double(m_nDim[2]) * m_nDim[2]);
    if (!(d > 0) || !(v.NormSq() > 0))
        return;
    // The diagonal from the corner farthest from the viewer to the nearest one: back to front.
    const CPt3D<float> a(v.x < 0 ? 1.0f : 0.0f, v.y < 0 ? 1.0f : 0.0f, v.z < 0 ? 1.0f : 0.0f);
    const CLine3D<float> diagonal(a, CPt3D<float>(1 - a.x, 1 - a.y, 1 - a.z));
    // The unit cube's diagonal is about 1.732 long and d is its length in voxels, so a sample of 1
    // steps 1 / d, about 282 slices for 100 voxels a side. A sample of 3 starts with steps of 4.28
    // / d at the far end and narrows them to nearly 1 / d close to the viewer, where detail shows
    // most.
    for (double t = 0.1; t < 1.73; t += ((1.74 - t) * (m_nSample - 1) + 1) / d) {
        CPt3D<float> p;
        diagonal.GetPointAt(t, &p);
        CPoly3D<float> slice;
        IntsecCubePl(m_RelClip, v, p, &slice.vertices);
        m_vSlice.push_back(std::move(slice));
    }
}

void CVolume::DrawFull()
{
    if (!m_bShader)
        return;
    GetTextureMappingPolygons();
    for (const CPoly3D<float>& slice : m_vSlice) {
        // A plane that misses the clip box or just touches it gives no area to draw.
        if (slice.Count() <= 2)
            continue;
        glBegin(GL_POLYGON);
        for (const CPt3D<float>& p : slice.vertices)
            EmitVertex(p.x, p.y, p.z);
        glEnd();
    }
}

void CVolume::DrawTriplane()
{
    if (!m_bShader)
        return;
    const CCube<float>& r = m_RelClip;
    // The planes pass through the middle of the clip box, not of the volume: clipping x to 0..0.5
    // moves that plane to 0.25.
    const CPt3D<float> m = r.Center();
    // A strip needs the corners in zigzag order; going around the rectangle instead would leave
    // part of it uncovered.
    glBegin(GL_TRIANGLE_STRIP);
    EmitVertex(r.x0, r.y0, m.z);
    EmitVertex(r.x1, r.y0, m.z);
    EmitVertex(r.x0, r.y1, m.z);
    EmitVertex(r.x1, r.y1, m.z);
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);
    EmitVertex(r.x0, m.y, r.z0);
    EmitVertex(r.x1, m.y, r.z0);
    EmitVertex(r.x0, m.y, r.z1);
    EmitVertex(r.x1, m.y, r.z1);
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);
    EmitVertex(m.x, r.y0, r.z0);
    EmitVertex(m.x, r.y0, r.z1);
    EmitVertex(m.x, r.y1, r.z0);
    EmitVertex(m.x, r.y1, r.z1);
    glEnd();
}

}  // namespace QOR
