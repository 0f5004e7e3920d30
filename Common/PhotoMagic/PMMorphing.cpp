#include "PhotoMagic/PMMorphing.h"

#include "Display/FltImg.h"
#include "Image/ImgStatistics.h"
#include "Mesh/Planar.h"
#include "Mesh/TriMesh.h"
#include "Volume/Morphing.h"

#include <cmath>
#include <new>

namespace QOR {

int PMMorphGap(int w1, int h1, int w2, int h2)
{
    return 1 + int(std::pow(double(w1) * h1 * double(w2) * h2, 0.25) / 100);
}

bool MorphPhoto(SPMParams* p, const CFltImg* photo1, const CFltImg* photo2, SPMMorph* morph,
                const SPMProgress& progress, const SPMReport& report)
{
    morph->soup.clear();
    morph->box = CCube<float>();
    if (!photo1 || !photo2 || photo1->IsEmpty() || photo2->IsEmpty()) {
        report.Say(L"Morphing needs two photos.");
        return false;
    }
    const int w1 = photo1->Width(), h1 = photo1->Height(), w2 = photo2->Width(), h2 = photo2->Height();
    // A uniform photo has no object to carve: say so rather than blame the memory.
    for (const CFltImg* ph : {photo1, photo2}) {
        float lo = 0, hi = 0;
        ImgMinMax(ph->Data(), ph->Width(), ph->Height(), CRect<int>(0, 0, ph->Width(), ph->Height()), &lo, &hi);
        if (!(lo < hi)) {
            report.Say(ph == photo1 ? L"The first photo shows no object." : L"The second photo shows no object.");
            return false;
        }
    }
    if (!progress.Update(0, 3, L"Step 1"))
        return false;
    const int g = PMMorphGap(w1, h1, w2, h2);
    if (!ImgMorphing<float>(photo1->Data(), w1, h1, CRect<int>(0, 0, w1, h1), photo2->Data(), w2, h2,
                            CRect<int>(0, 0, w2, h2), p->m_morPOS, g, 3, &morph->soup) ||
        morph->soup.empty()) {
        morph->soup.clear();
        report.Say(L"Insufficient memory.");
        return false;
    }
    auto finish = [&] {
        morph->box = BoundingCube(morph->soup.data(), int(morph->soup.size()));
        const double bw = morph->box.x1 - morph->box.x0, bd = morph->box.y1 - morph->box.y0,
                     bh = morph->box.z1 - morph->box.z0;
        if (bh > 0) {
            p->m_morMX = p->m_morMZ * (bw / bh);
            p->m_morMY = p->m_morMZ * (bd / bh);
        }
    };
    bool cancelled = !progress.Update(1, 3, L"Step 2");
    if (!cancelled) {
        CMesh<float> mesh;
        if (mesh.SetMesh(morph->soup.data(), int(morph->soup.size()), nullptr)) {
            cancelled = !progress.Update(2, 3, L"Step 3");
            const int target = int(mesh.FaceCount() * 0.1);
            std::vector<float> reduced;
            if (!cancelled && target > 0 && mesh.Simplify(target, &reduced, nullptr) > 0 && !reduced.empty())
                morph->soup.swap(reduced);
        }
    }
    finish();
    return !cancelled;
}

bool DrawMorphing(const SPMParams& p, const SPMMorph& morph, std::vector<SPMFigure>* figures)
{
    if (morph.soup.empty())
        return false;
    const double bw = morph.box.x1 - morph.box.x0, bd = morph.box.y1 - morph.box.y0, bh = morph.box.z1 - morph.box.z0;
    if (!(bw > 0 && bd > 0 && bh > 0))
        return false;
    const float sx = float(p.m_morMX / bw), sy = float(p.m_morMY / bd), sz = float(p.m_morMZ / bh);
    SPMFigure f;
    f.name = "Text";
    f.hasSurfColor = true;
    f.Begin(PMTriangles);
    // (x, y, z) to the figure's (x, height, y): swapping two axes turns the winding, so every
    // triangle is taken backwards to keep its face outward.
    for (size_t t = 0; t + 8 < morph.soup.size(); t += 9)
        for (int k = 2; k >= 0; --k) {
            const float* q = &morph.soup[t + 3 * size_t(k)];
            f.Vtx(q[0] * sx, q[2] * sz, q[1] * sy);
        }
    figures->push_back(std::move(f));
    return true;
}

std::vector<std::wstring> SaveMorphing(const CGLObject& scene, const std::wstring& folder, const std::wstring& base,
                                       bool textMode)
{
    std::vector<std::wstring> names = {base + L"_Morphing.stl"};
    if (textMode)
        names.push_back(base + L"_Morphing.obj");
    return PMSaveScene(scene, folder, names);
}

}  // namespace QOR
