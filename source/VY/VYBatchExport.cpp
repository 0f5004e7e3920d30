// Batch > Export: every entry of the batch written in one of 22 formats.
#include <wx/filename.h>
#include <wx/intl.h>

#include "Foundation/Token.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"

namespace {

constexpr int kBatchExportTextMenu = 149;  // "&Export" of the Batch menu

// The output extension of each export id, 6094 .. 6115.
const char* const kBatchExportExt[22] = {"bmp", "ico", "dxf", "eps", "flt", "jpg", "png", "shp",
                                         "stl", "svg", "tif", "tiff", "xpm", "asc", "raw", "u8",
                                         "s8",  "u16", "s16", "u32", "s32", "dbl"};

}  // namespace

void CVYFrame::OnBatchExport(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < 6094 || id > 6115)
        return;
    const wxString ext = kBatchExportExt[id - 6094];
    long quality = -1;
    double thickness = 0;
    int rawType = -1;
    if (id == 6099) {
        quality = VYGetNumber(wxGetTranslation("Enter JPEG quality (0 ~ 100)."), wxGetTranslation("Quality"),
                              wxGetTranslation("JPEG qualtiy"), 75, 0, 100, this);
        if (quality < 0)
            return;
    } else if (id == 6102) {
        const wxString answer = VYGetText(wxGetTranslation("Enter a thickness.\n"), "STL", "10", this);
        if (answer.empty())
            return;
        QOR::CToken t;
        t.SetString(std::string(answer.utf8_str()));
        thickness = t.ToDouble(0, 0);
    } else if (id == 6108) {
        wxArrayString types;
        for (const char* type : {"1-byte unsigned integer", "1-byte signed integer", "2-byte unsigned integer",
                                 "2-byte signed integer", "4-byte unsigned integer", "4-byte signed integer",
                                 "4-byte float", "8-byte double"})
            types.Add(wxGetTranslation(type));
        rawType = ShellChoice(wxGetTranslation("Select raw data type"), wxGetTranslation("Export raw data"), types, 0,
                              this);
        if (rawType < 0)
            return;
    }
    const wxString caption = m_pVYApp->m_Text[kBatchExportTextMenu];
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, true, [&](SVYBatchEntry& e) {
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, ext, true);
        const wchar_t* path = out.wc_str();
        QOR::CFltImg& image = *e.image;
        QOR::CDispMgr& mgr = *e.mgr;
        switch (id) {
        case 6096:
            if (mgr.GetCount() > 0)
                e.Wrote(mgr.SaveDXF(path), out);
            break;
        case 6097:
            if (!image.IsEmpty() || mgr.GetCount() > 0)
                e.Wrote(QOR::SaveEPS(path, &image, &mgr), out);
            break;
        case 6101: {
            // A plain image entry gets a shape file naming its own image, written beside it.
            wxString imageName = e.imageName;
            if (imageName.empty() && !image.IsEmpty())
                imageName = wxFileName(e.path).GetFullName();
            if (imageName.empty())
                e.Wrote(QOR::SaveSHP(path, &mgr), out);
            else
                e.Wrote(QOR::SaveSHP(path, imageName.wc_str(), &image, &mgr), out);
            break;
        }
        case 6102:
            if (mgr.GetCount() > 0 && mgr.SaveSTL(path, thickness))
                e.Wrote(true, out);
            break;
        case 6103:
            if (mgr.GetCount() > 0)
                e.Wrote(mgr.SaveSVG(path), out);
            break;
        case 6108: e.Wrote(VYSaveRawAs(image, rawType, path), out); break;
        default:
            if (image.IsEmpty())
                break;
            if (id == 6099)
                image.SetJPEGQuality(static_cast<int>(quality));
            e.Wrote(image.Save(path), out);
            break;
        }
        return true;
    });
    FinishBatchRun();
}
