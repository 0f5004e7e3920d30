#include "PhotoMagic/PMFigure.h"

#include "Figure/NebFile.h"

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

}  // namespace QOR
