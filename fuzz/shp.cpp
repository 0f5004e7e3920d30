// Shape files: the input is opened as a shape file (head and body) and its body is read by the
// shape manager directly. A drawing that reads is written again as a shape file, read back, and
// exported as DXF, SVG and EPS, so the writers see whatever the reader accepts, up to
// kMaxWrittenWeight vertices (a scale's ticks and labels among them): the writers' work per
// vertex does not change with size, and a small input that makes the reader's whole budget of
// vertices would keep one run writing and reading back for far longer than a mutation is worth
// under the sanitizers (a scale's label costs a text measure in every writer).
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "FuzzInput.h"
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"
#include "Shape/ImgDisp.h"
#include "Shape/Ruler.h"
#include "Shape/ShapeFileHeader.h"

#include <wx/string.h>

#include <cstdint>
#include <fstream>
#include <string>

constexpr long long kMaxWrittenWeight = 2000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tables = (QOR::SColorTable::Initialize(), true);
    (void)tables;
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.shp", data, size);
    auto out = [&folder](const char* name) { return QOR::Utf8ToWide(folder.Path() + "/" + name); };

    QOR::CDispMgr opened;
    QOR::OpenSHP(path.c_str(), &opened);

    QOR::CDispMgr mgr;
    std::ifstream in;
    if (!QOR::OpenFileStream(in, path.c_str(), std::ios::in))
        return 0;
    QOR::CImgDisp::ResetShpFileName(wxString(path));
    if (!mgr.ReadSHP(in, 640, 480))
        return 0;
    long long weight = 0;
    {
        // Scales weigh what they make on the canvas the writers write them with.
        const QOR::CScaleCanvas canvas(mgr.GetCanvWidth(), mgr.GetCanvHeight());
        for (int i = 0; i < mgr.GetCount(); ++i)
            weight += QOR::CDxf::ShapeWeight(mgr.GetPtr(i));
    }
    if (weight > kMaxWrittenWeight)
        return 0;
    const std::wstring again = out("again.shp");
    if (QOR::SaveSHP(again.c_str(), &mgr)) {
        QOR::CDispMgr back;
        QOR::OpenSHP(again.c_str(), &back);
    }
    mgr.SaveDXF(out("out.dxf").c_str());
    mgr.SaveSVG(out("out.svg").c_str());
    std::ofstream eps;
    if (QOR::OpenFileStream(eps, out("out.eps").c_str(), std::ios::out))
        mgr.WriteEPS(eps);
    return 0;
}
