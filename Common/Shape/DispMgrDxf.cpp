// DXF input of the shape manager.
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"

#include "Foundation/Report.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace QOR {

namespace {

// The canvas side holding an extent: whole units cut towards zero, plus one; never negative.
int CanvasSide(double extent)
{
    if (!(extent >= 0))
        return 0;
    if (extent >= double(INT_MAX - 1))
        return INT_MAX;
    return int(extent) + 1;
}

}  // namespace

bool CDispMgr::OpenDXF(const wchar_t* path, bool connect, bool close, bool parts, bool groupText)
{
    // Read aside first: a file that cannot be read leaves the user's drawing alone.
    CDxf dxf;
    std::vector<CShape*> shapes;
    if (!dxf.Read(path, connect, close, parts, groupText, &shapes)) {
        if (dxf.TooManyEntities())
            ReportError("OpenDXF",
                        QOR_UI_TEXT("The drawing expands to more than %s entities through its blocks and is not opened: %s"),
                        {std::to_string(CDxf::kMaxEntities), PathText(path)});
        return false;
    }
    Clear(-1);
    m_Shapes.swap(shapes);
    m_Layers = dxf.Layers();
    CRect<double> extent(0, 0, 0, 0);
    for (const CShape* s : m_Shapes)
        extent |= s->BoundingRect();
    Offset(CPt2D<double>(-extent.left, -extent.top));
    SetCanvSize(CanvasSide(extent.right - extent.left), CanvasSide(extent.bottom - extent.top));
    SetCanvColor(0, 0, 0);
    return true;
}

}  // namespace QOR
