#include "PhotoMagic/PMFigure.h"

#include "Figure/NebFile.h"
#include "Scene/GLObject.h"

namespace QOR {

bool AddPMFigure(CNebFile* doc, SPMFigure& f, bool darkPillar)
{
    if (!doc->AppendFloatFigure(f.type, f.x, f.y, f.z, f.c, f.name))
        return false;
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(f.c.empty() ? -1 : -2);
    const float white[3] = {1, 1, 1}, dark[3] = {0.2f, 0.2f, 0.8f};
    doc->SetSurfColor(f.hasSurfColor ? f.surfColor : darkPillar ? dark : white);
    return true;
}

std::vector<std::wstring> PMSaveScene(const CGLObject& scene, const std::wstring& folder,
                                      const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> failed;
    for (const std::wstring& name : names) {
        const std::wstring path = folder + L"/" + name;
        const bool stl = name.size() >= 4 && name.compare(name.size() - 4, 4, L".stl") == 0;
        if (!(stl ? scene.SaveSTL(path.c_str()) : scene.SaveOBJ(path.c_str())))
            failed.push_back(path);
    }
    return failed;
}

}  // namespace QOR
