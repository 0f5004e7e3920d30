#pragma once
// The scene object of a Text3D figure: short texts placed in the scene, each drawn as solid
// extruded letters centred at its own position and facing its own direction.
//
// Figure data: X the characters of all texts (each value truncated to an integer, its low byte
// one character, 0 ending a text; empty texts are skipped, characters after the last 0 dropped);
// Y three values per text, its position in data units; Z three values per text, its direction.
// Texts do not reach the EPS page.
#include <string>
#include <vector>

#include "Scene/GLText.h"
#include "Scene/MeshObject.h"

namespace QOR {

class CText3D : public CMeshObject {
public:
    CText3D() = default;
    // Copy and assignment take the mesh-object part, the aspect flag and the texts.
    CText3D(const CText3D& o);
    CText3D& operator=(const CText3D& o);

    CGLObject* Clone() const override { return new CText3D(*this); }

    // False for an index outside the document, a figure that is not a Text3D, empty X, Y of
    // fewer than 3 values or Y and Z of different counts; otherwise Prepare's result.
    bool Read(int i, const CNebFile& doc) override;
    // Takes the document's fixed-aspect setting, then the mesh-object update.
    bool Update(int i, const CNebFile& doc) override;
    // Clip frame, clip planes, the edge pass, lighting, the surface pass.
    void Draw(const CSize2D<int>& canvas) override;

    // Rebuilds the texts, the limits (the box of the positions) and one colour index per text
    // (from the position's y); false when the number of texts is not Y's count / 3 or Y and Z
    // differ in count.
    bool Prepare();
    void DrawEdge() const;
    void DrawSurface() const;

    // The strings of all texts, in order.
    void GetTextArray(std::vector<std::string>* out) const;
    // Gives the object its data without a document: white solid surfaces, no edges; X becomes a
    // copy of chars, Y and Z are exchanged with *pos and *dir (the caller gets the old lists).
    bool SetDataArray(const std::vector<float>& chars, std::vector<float>* pos, std::vector<float>* dir);

    void SetFixedAspect(bool on) { m_bFixedAspect = on; }
    void Set3DTextSize(float size) { m_f3DTxtSize = size; }
    void SetAlpha(float alpha) { m_fAlpha = alpha; }
    const std::vector<CglText>& GetTexts() const { return m_vText; }

protected:
    // The scale of every text for the axis box b: an em is the text size in units of the
    // scene's unit cube, uniformly (fixed aspect) or per axis.
    CPt3D<float> TextScale(const CCube<float>& b) const;

    bool m_bFixedAspect = false;
    std::vector<CglText> m_vText;

private:
    void DrawPass(bool edge) const;
};

}  // namespace QOR
