// The canvas's DXF drawing and EPS page: the file frame around what the scene and the overlay
// write themselves.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "Figure/NebFile.h"
#include "Foundation/FileReplace.h"
#include "Neb/NEBView.h"
#include "Neb/NebExport.h"
#include "ReadReport.h"
#include "Scene/Axis.h"
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"
#include "XAApp.h"

using QOR::CSize2D;

namespace {

// A failed save: the failure with the writers' reasons into *failure when it is given, else in the
// log window, which is shown.
void LogSaveFailure(CSaveReport* report, const wxString& path, wxString* failure)
{
    if (failure) {
        *failure = report->Text(_("Failed to save: "), path);
        return;
    }
    report->Log(_("Failed to save: "), path);
    wxGetApp().ShowLogWindow();
}

}  // namespace

// Clamping comes first so that a component outside 0 to 1 can't wrap in the cast to a byte. A half
// rounds away from zero: 0.5 gives 127.5 and so 128. SaveEPS builds its mask from this, and the
// mask works only if it equals the cleared pixels byte for byte.
unsigned char ClearedColorByte(float component)
{
    // OpenGL stores a cleared float colour as the nearest of the 256 levels.
    return static_cast<unsigned char>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

// A DXF file is a sequence of line pairs, a group code and then its value, so whatever entities
// writes must be whole pairs. It is called once, between the head of the ENTITIES section and its
// ENDSEC. The canvas size goes in as both the extents and the limits.
void WriteDXFFrame(std::ostream& os, int width, int height, const std::vector<QOR::SLayer>& layers,
                   const std::function<void(std::ostream&)>& entities)
{
    os << "999\nCreator: QOR++\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n"
       << "1\nAC1009\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n"
       << "10\n" << width << "\n20\n" << height << "\n30\n0\n9\n$LIMMIN\n10\n0\n20\n"
       << "0\n9\n$LIMMAX\n10\n" << width << "\n20\n" << height << "\n0\nENDSEC\n0\n"
       << "SECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE"
       << "\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40"
       << "\n0.0\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n70\n" << layers.size() << "\n";
    // The table head has just announced layers.size() records, so this loop must write exactly one
    // record for each layer.
    for (const QOR::SLayer& layer : layers)
        os << "0\nLAYER\n2\n" << layer.strName << "\n70\n" << "0\n62\n" << layer.nColor << "\n6\nCONTINUOUS\n";
    os << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    entities(os);
    os << "0\nENDSEC\n0\nEOF\n";
}

void WriteEPSHeader(std::ostream& os, int width, int height, const float* background)
{
    // ctime ends its text with a newline of its own, which is why the date line below adds none.
    const std::time_t now = std::time(nullptr);
    os << "%!PS-Adobe-3.0 EPSF-3.0\n"
       << "%%Title: none\n"
       << "%%Creator: QOR++\n"
       << "%%CreationDate: " << std::ctime(&now)
       << "%%Origin: 0 0\n"
       << "%%BoundingBox: 0 0 " << width << " " << height << "\n"
       << "%%LanguageLevel: 3\n"
       << "%%EndComments\n\n"
       << "/BeginEPSF {\n"
       << "/b4_inc_state save def\n"
       << "/dict_count countdictstack def\n"
       << "/op_count count 1 sub def\n"
       << "userdict begin\n"
       << "/showpage { } def\n"
       << "0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin "
          "10 setmiterlimit [] 0 setdash newpath\n"
       << "/languagelevel where {pop languagelevel 1 ne "
          "{false setstrokeadjust false setoverprint} if} if\n"
       << "} bind def\n\n"
       << "/cp {closepath} bind def\n"
       << "/fi {fill} bind def\n"
       << "/lt {lineto} bind def\n"
       << "/lw {setlinewidth} bind def\n"
       << "/mt {moveto} bind def\n"
       << "/rf {rectfill} bind def\n"
       << "/rs {rectstroke} bind def\n"
       << "/sc {setrgbcolor} bind def\n"
       << "/sg {setgray} bind def\n"
       << "/sl {scale} bind def\n"
       << "/st {stroke} bind def\n"
       << "/tr {translate} bind def\n";
    // The page is filled with the background before any content, so later writers need not paint
    // background pixels. The tiles rely on this when they leave the mask colour out.
    os << "\n" << background[0] << " " << background[1] << " " << background[2] << " sc "
       << "0 0 " << width << " " << height << " rectfill\n";
}

void WriteEPSTrailer(std::ostream& os)
{
    os << "\n/EndEPSF {\n"
       << "count op_count sub {pop} repeat\n"
       << "countdictstack dict_count sub {end} repeat\n"
       << "b4_inc_state restore\n"
       << "} bind def\n"
       << "%%EOF\n";
}

// Cuts the image into tiles of up to 30 by 30 pixels and writes those with at least one pixel
// unlike the mask; the result is their number. An image of 70 by 40 has columns of 30, 30 and 10
// and rows of 30 and 10, so at most six tiles.
int WriteEPSTiles(std::ostream& os, const unsigned char* rgb, int width, int height, const unsigned char* mask)
{
    constexpr int kTile = 30;
    static const char kHex[] = "0123456789ABCDEF";
    int written = 0;
    for (int y = 0; y < height; y += kTile) {
        const int th = std::min(kTile, height - y);
        for (int x = 0; x < width; x += kTile) {
            const int tw = std::min(kTile, width - x);
            // Rows follow each other without padding, three bytes a pixel, which is the layout
            // ReadColorBuffer delivers. The products are taken in size_t so a large canvas can't
            // overflow int.
            auto pixel = [&](int px, int py) { return rgb + (size_t(y + py) * size_t(width) + size_t(x + px)) * 3; };
            bool seen = false;
            for (int py = 0; py < th && !seen; ++py)
                for (int px = 0; px < tw && !seen; ++px) {
                    const unsigned char* p = pixel(px, py);
                    seen = p[0] != mask[0] || p[1] != mask[1] || p[2] != mask[2];
                }
            if (!seen)
                continue;
            ++written;
            // Image rows run from the top but PostScript's y axis runs up, so the tile's lower
            // edge is height - y - th: with a height of 100, the tile at y = 0 starts at 70. The
            // negative term in ImageMatrix puts the first row at the top. MaskColor leaves mask
            // pixels unpainted inside a written tile, so the vector content below shows through.
            os << "\ngsave\n"
               << x << " " << (height - y - th) << " tr\n"
               << tw << " " << th << " sl\n"
               << "/DeviceRGB setcolorspace\n<<\n"
               << "/ImageType 4\n"
               << "/MaskColor [" << int(mask[0]) << " " << int(mask[1]) << " " << int(mask[2]) << "]\n"
               << "/Width " << tw << "\n"
               << "/Height " << th << "\n"
               << "/BitsPerComponent 8\n"
               << "/Decode[0 1 0 1 0 1]\n"
               << "/ImageMatrix[" << tw << " 0 0 " << -th << " 0 " << th << "]\n"
               << "/DataSource currentfile /ASCIIHexDecode filter\n"
               << ">>\nimage\n";
            std::string hex;
            // Counts pixels across the rows of the tile to break the text after every 30 of them,
            // 180 digits; the hex filter skips white space.
            int count = 0;
            for (int py = 0; py < th; ++py)
                for (int px = 0; px < tw; ++px) {
                    const unsigned char* p = pixel(px, py);
                    for (int c = 0; c < 3; ++c) {
                        hex += kHex[p[c] >> 4];
                        hex += kHex[p[c] & 15];
                    }
                    if (++count % kTile == 0)
                        hex += '\n';
                }
            // The > ends the hex data. Without it the filter would read on into the PostScript
            // that follows.
            os << hex << ">\ngrestore\n";
        }
    }
    return written;
}

bool CNEBView::SaveDXF(const wxString& path, wxString* failure)
{
    const wxSize size = GetClientSize();
    std::vector<QOR::SLayer> layers;
    m_pAxis->GetDXFLayer(&layers);
    // Layer 0 goes to the front before ProcessLayer sees the list, so that the processing and the
    // layer table both cover it.
    layers.insert(layers.begin(), QOR::SLayer(true, 255, "0"));
    QOR::CDxf::ProcessLayer(&layers);
    CSaveReport report;
    QOR::CFileReplace file;
    if (file.Begin(path.wc_str(), "CNEBView::SaveDXF")) {
        WriteDXFFrame(file.Stream(), size.x, size.y, layers, [&](std::ostream& os) { m_pAxis->WriteDXF(os); });
        // Only a successful Commit counts as saved; a failed Begin and a failed Commit both end in
        // the one failure report below.
        if (file.Commit())
            return true;
    }
    LogSaveFailure(&report, path, failure);
    return false;
}

// PostScript paints later content over earlier, so the order of the writers is the stacking order:
// background, the scene's vector content, the volume's pixels, then the overlay.
bool CNEBView::SaveEPS(const wxString& path, wxString* failure)
{
    const wxSize size = GetClientSize();
    const CSize2D<int> canvas(size.x, size.y);
    CSaveReport report;
    QOR::CFileReplace file;
    // The overlay's writers take a file stream.
    std::ofstream out;
    if (!file.Begin(path.wc_str(), "CNEBView::SaveEPS") || !file.Open(out)) {
        LogSaveFailure(&report, path, failure);
        return false;
    }
    float bk[3];
    m_pNebFile->GetBKColor(bk);
    WriteEPSHeader(out, size.x, size.y, bk);
    // The scene's vector content may measure its texts through the shared context.
    MakeCurrent();
    m_pAxis->WriteEPS(out, canvas);

    // The pixel pass is needed only if at least one child of the axis is a volume; other scenes
    // stay purely vector.
    bool hasVolume = false;
    for (int i = 0; i < m_pAxis->GetChildCount(); ++i)
        hasVolume = hasVolume || m_pAxis->GetChild(i)->IsVolume();
    if (hasVolume && MakeCurrent()) {
        // Rendered into the back buffer and read from there at once.
        glDrawBuffer(GL_BACK);
        // Clearing to the page's background makes each pixel the volume leaves untouched equal to
        // the mask, so it drops out of the tiles.
        glClearColor(bk[0], bk[1], bk[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pAxis->DrawVolume(canvas);
        glFlush();
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        // The tiles use the size the read reports, not the client size. If the read fails, the
        // page goes on without them.
        if (ReadColorBuffer(&rgb, &w, &h)) {
            const unsigned char mask[3] = {ClearedColorByte(bk[0]), ClearedColorByte(bk[1]), ClearedColorByte(bk[2])};
            WriteEPSTiles(out, rgb.data(), w, h, mask);
        }
    }
    m_pDispMgr->WriteEPS(out);
    WriteEPSTrailer(out);
    if (file.Commit(out))
        return true;
    LogSaveFailure(&report, path, failure);
    return false;
}
