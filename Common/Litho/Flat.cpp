#include "Litho/Flat.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "Display/FltImg.h"
#include "Litho/FlatBase.h"
#include "Litho/FlatShell.h"
#include "Litho/Hanger.h"
#include "Litho/Support.h"

namespace QOR {

bool LithoPhotoUsable(const CFltImg& photo, std::string* why)
{
    const float* data = photo.Data();
    const int w = photo.Width(), h = photo.Height();
    if (!data || w <= 0 || h <= 0)
        return true;   // no photo: the shapes are drawn plain
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // A value is not finite when its exponent bits are all set; tested on the bits, which the
    // compiler can do many at a time.
    uint32_t notFinite = 0;
    for (size_t i = 0; i < count; ++i)
        notFinite |= static_cast<uint32_t>((std::bit_cast<uint32_t>(data[i]) & 0x7f800000u) == 0x7f800000u);
    if (notFinite) {
        *why = QOR_UI_TEXT("The photo holds values that are not numbers.");
        return false;
    }
    return true;
}

bool LithoCheckInput(const SLithoParams& p, const std::vector<CFltImg>& photos, const SLithoReport& report)
{
    const std::string rule = LithoBrokenRule(p);
    if (!rule.empty()) {
        report.Message(FillIn(report.Tr(QOR_UI_TEXT("Invalid lithophane setting: %s")), {report.Tr(rule.c_str())}));
        return false;
    }
    std::string why;
    for (const CFltImg& photo : photos)
        if (!LithoPhotoUsable(photo, &why)) {
            report.Message(why);
            return false;
        }
    return true;
}

bool DrawFlat(SLithoParams* p, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
              const SLithoReport& report)
{
    if (!LithoCheckInput(*p, photos, report))
        return false;
    // The foot meets the plate's flat face up to the height T / cos(slant): it must stay below
    // the plate's top edge, or the flat face would turn over.
    const bool foot = p->m_baseLength > 0 && p->m_shape != LPSpiral;
    if (foot && !(static_cast<float>(p->m_baseThick / std::cos(p->m_slant * 3.14159265358979323846 / 180)) <
                  static_cast<float>(p->m_modelZ))) {
        report.Message(QOR_UI_TEXT("The base is too thick for the height of the plate at this slant."));
        return false;
    }
    const CFltImg* photo = !photos.empty() && photos[0].Data() && photos[0].Width() > 0 ? &photos[0] : nullptr;
    const int w = photo ? photo->Width() : 0, h = photo ? photo->Height() : 0;
    p->m_modelX = photo ? p->m_modelZ * w / h : p->m_modelZ;

    const float X = static_cast<float>(p->m_modelX), Z = static_cast<float>(p->m_modelZ);
    const size_t before = out->vertices.size();
    float r = 0;
    DrawFlatExt(*p, X, Z, &r, photo ? photo->Data() : nullptr, w, h, p->m_filamentColor[0], out);
    if (out->vertices.size() == before) {
        // Only a photo whose crop to the plate's aspect is under 2 pixels leaves nothing.
        report.Message(QOR_UI_TEXT("The photo is too narrow for the plate's shape."));
        return false;
    }

    const float walls[3][4][3] = {
        {{0, Z, 0}, {0, Z, r}, {0, 0, 0}, {0, 0, r}},
        {{X, 0, 0}, {X, 0, r}, {X, Z, 0}, {X, Z, r}},
        {{X, Z, 0}, {X, Z, r}, {0, Z, 0}, {0, Z, r}},
    };
    for (const auto& wall : walls) {
        out->Begin(LithoQuadStrip);
        for (const auto& v : wall)
            out->Vertex(v[0], v[1], v[2], kLithoWhite);
    }
    const bool spiral = p->m_shape == LPSpiral;
    if (foot) {
        DrawFlatBase(*p, r, out);
    } else {
        out->Begin(LithoQuadStrip);
        out->Vertex(0, 0, 0, kLithoWhite);
        out->Vertex(0, 0, r, kLithoWhite);
        out->Vertex(X, 0, 0, kLithoWhite);
        out->Vertex(X, 0, r, kLithoWhite);
        out->Begin(LithoQuads);
        out->Vertex(0, 0, 0, kLithoWhite);
        out->Vertex(X, 0, 0, kLithoWhite);
        out->Vertex(X, Z, 0, kLithoWhite);
        out->Vertex(0, Z, 0, kLithoWhite);
    }
    if (spiral)
        return true;
    if (p->m_hanger)
        DrawHanger(CPt3D<float>(X / 2, r / 2, Z), -r, X / 5, out);
    if (p->m_support && doc)
        DrawSupport(*p, photos, doc);
    return true;
}

}  // namespace QOR
