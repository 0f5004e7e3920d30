/*
 * Turns a photo into a printable relief: coloured boxes and a framed base with pockets for them.
 * CalcPainting fills an SPMPainting with on/off cells and writes the model height back to the
 * settings, so it has to run before DrawPainting, which turns the cells into figures. SavePainting
 * then exports the scene and document entries made from such figures. Each cell is split from the
 * bottom into one stripe per layer, and boxes and pockets take their places from the same stripe
 * size. In the figures x follows the photo's columns, y is the height and z runs up the photo.
 */
#include "PhotoMagic/PMPainting.h"
#include "Foundation/SmallFunctions.h"

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"
#include "Image/Halftone.h"
#include "Image/ImgStatistics.h"
#include "Scene/GLObject.h"
#include "Figure/NebFile.h"

#include <filesystem>
#include <system_error>

namespace QOR {

namespace {

// The first index is K == 3: row 0 serves a single layer, row 1 three, so the empty names are
// never reached.
const char* const kPaintNames[2][3] = {{"White", "", ""}, {"Red", "Green", "Blue"}};
const float kPaintColours[2][3][3] = {{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The stripe grid of the pocket surface: S rows of stripes from the bottom, nx columns.
struct SPaintGrid {
    // Held by reference, so a grid must not outlive the painting it was made from.
    const SPMPainting& paint;
    // K is the number of layers and S = K * ny the number of stripe rows; cw and sh are the width
    // and height of one stripe in model units.
    int K, S;
    double cw, sh;

    // Stripe row m from the bottom: cell row ny - 1 - m / K from the top, layer m % K.
    bool On(int m, int j) const
    {
        // Outside the grid counts as off, which is what gives the outermost on stripes a wall
        // against the border.
        if (m < 0 || m >= S || j < 0 || j >= paint.nx)
            return false;
        // With ny = 4 and K = 3, row 7 lies 7 / 3 = 2 cells up, so i = 1, and 7 % 3 = 1 picks the
        // second layer.
        const int i = paint.ny - 1 - m / K;
        return paint.layer[m % K].Ptr()[size_t(i) * size_t(paint.nx) + size_t(j)] != 0;
    }
    // Two on stripes meeting only at grid corner (a, b) (a column, b row boundary).
    bool Pinch(int a, int b) const
    {
        // Corners on the rim of the grid never pinch, so they stay on the lines the border bands
        // use.
        if (a <= 0 || a >= paint.nx || b <= 0 || b >= S)
            return false;
        const bool ll = On(b - 1, a - 1), lr = On(b - 1, a), ul = On(b, a - 1), ur = On(b, a);
        // Exactly one diagonal must be on: a third on stripe would join the two through shared
        // edges and leave nothing to keep apart.
        return (ll && ur && !lr && !ul) || (lr && ul && !ll && !ur);
    }
    // Corners come from their index by one expression, so neighbouring faces get identical floats
    // and meet without cracks.
    float X(int a) const { return float(a * cw); }
    float Y(int b) const { return float(b * sh); }
};

}  // namespace

std::wstring PMMakeSubFolder(const std::wstring& folder, const std::wstring& sub)
{
    const std::filesystem::path path = PathFromWide(folder) / PathFromWide(sub);
    std::error_code ec;
    // The result is not used, because create_directories also returns false for a folder that
    // already exists. The error code keeps it from throwing, and is_directory decides.
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path, ec))
        return std::wstring();
    return WideFromPath(path);
}

bool CalcPainting(SPMParams* p, const CFltImg* photo, SPMPainting* paint, const SPMReport& report)
{
    // All three layers go, or a grey photo after a colour one would leave the old green and blue
    // cells behind.
    for (CImg2D<short>& l : paint->layer)
        l.Free();
    // Set again only at the very end, so after a failure DrawPainting finds no cells and returns
    // false.
    paint->nx = paint->ny = 0;
    paint->colour = false;
    if (!photo || photo->IsEmpty()) {
        report.Say(QOR_UI_TEXT(L"No photo is loaded."));
        return false;
    }
    const int pw = photo->Width(), ph = photo->Height();
    // Stored even when a later check fails. A 400 x 300 photo with m_patMX = 100 gives 75.
    p->m_patMY = double(ph) * p->m_patMX / pw;
    // Rounds to the nearest count: 100 / 0.3 = 333.3 gives 333 cells, which DrawPainting stretches
    // a little to fill the model width exactly.
    const double nxd = std::trunc(p->m_patMX / p->m_patPS + 0.5), nyd = std::trunc(p->m_patMY / p->m_patPS + 0.5);
    // Written as a negation so that a NaN, as from 0 / 0, is refused too.
    if (!(nxd >= 1 && nyd >= 1)) {
        report.Say(QOR_UI_TEXT(L"Pixel size is too big compared to model size."));
        return false;
    }
    // Every cell becomes boxes and pockets of dozens of floats: beyond this the model cannot be held.
    if (nxd * nyd > 4.0e6) {
        report.Say(QOR_UI_TEXT(L"Pixel size is too small compared to model size."));
        return false;
    }
    // Converted only after the limits above, which keep both counts well within int.
    const int nx = int(nxd), ny = int(nyd);
    CFltImg source(*photo), cells;
    if (!source.Resize(&cells, nx, ny, 1)) {
        report.Say(QOR_UI_TEXT(L"Insufficient memory."));
        return false;
    }
    // The bytes the photo shows: its colour planes, or the grey picture of its display mapping.
    const bool colour = photo->HasTrueColor() && cells.HasTrueColor();
    const unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    const SDispPicture* pic = nullptr;
    if (colour) {
        planes[0] = cells.Red().Ptr();
        planes[1] = cells.Green().Ptr();
        planes[2] = cells.Blue().Ptr();
    } else if (!(pic = cells.GetwxImage()) || pic->width != nx || pic->height != ny) {
        report.Say(QOR_UI_TEXT(L"The photo cannot be shown."));
        return false;
    }
    const CRect<int> all(0, 0, nx, ny);
    CImg2D<short> channel, tone;
    for (int k = 0; k < (colour ? 3 : 1); ++k) {
        if (colour && (!planes[k] || cells.Red().Width() != nx)) {
            report.Say(QOR_UI_TEXT(L"The photo cannot be shown."));
            return false;
        }
        channel.Alloc(nx, ny, short(0));
        tone.Alloc(nx, ny, short(0));
        // A grey photo is read from the first byte of each three-byte pixel.
        for (size_t q = 0; q < size_t(nx) * size_t(ny); ++q)
            channel.Ptr()[q] = colour ? planes[k][q] : pic->rgb[3 * q];
        ImgHalftoneDot<short>(channel.Ptr(), nx, ny, all, tone.Ptr(), nx, ny, all);
        // The lowest value before halftoning, not the lowest tone; a cell is on where its tone
        // differs from it.
        const short low = ImgMin<short>(channel.Ptr(), nx, ny, all);
        CImg2D<short>& layer = paint->layer[k];
        layer.Alloc(nx, ny, short(0));
        for (size_t q = 0; q < size_t(nx) * size_t(ny); ++q)
            layer.Ptr()[q] = tone.Ptr()[q] != low ? 1 : 0;
    }
    paint->colour = colour;
    paint->nx = nx;
    paint->ny = ny;
    return true;
}

// Vertices are given as (x, height, y). Boxes stand from 0 to CL; the land of the base lies at CL,
// its pocket floors at 0 and its underside at -BT.
bool DrawPainting(const SPMParams& p, const SPMPainting& paint, std::vector<SPMFigure>* figures)
{
    if (paint.Empty() || paint.nx <= 0 || paint.ny <= 0)
        return false;
    const int nx = paint.nx, ny = paint.ny, K = paint.colour ? 3 : 1;
    const double T = p.m_tol, CL = p.m_patCL, BT = p.m_patBT, BS = p.m_patBS;
    const SPaintGrid g{paint, K, K * ny, p.m_patMX / nx, p.m_patMY / ny / K};
    const double ch = p.m_patMY / ny;

    // Colour boxes: one per run of on cells in a row.
    for (int k = 0; k < K; ++k) {
        SPMFigure f;
        f.name = kPaintNames[K == 3][k];
        f.hasSurfColor = true;
        for (int c = 0; c < 3; ++c)
            f.surfColor[c] = kPaintColours[K == 3][k][c];
        const short* cells = paint.layer[k].Ptr();
        for (int i = 0; i < ny; ++i) {
            // Row i counts from the top, y0 from the bottom. With ny = 4, ch = 0.9, g.sh = 0.3, i
            // = 1 and k = 1 the stripe runs from 2 * 0.9 + 0.3 = 2.1 to 2.4; T then moves either
            // side outwards, or inwards when negative.
            const double y0 = (ny - 1 - i) * ch + k * g.sh - T, y1 = y0 + g.sh + 2 * T;
            for (int j = 0; j < nx;) {
                if (!cells[size_t(i) * size_t(nx) + size_t(j)]) {
                    ++j;
                    continue;
                }
                const int j0 = j;
                while (j < nx && cells[size_t(i) * size_t(nx) + size_t(j)])
                    ++j;
                // A box is given by two opposite corners. Merging the run leaves no inner walls
                // between touching cells.
                f.Begin(11);
                f.Vtx(j0 * g.cw - T, 0, y0);
                f.Vtx(j * g.cw + T, CL, y1);
            }
        }
        // A layer without an on cell adds no figure: the base is found by its name.
        if (!f.Empty())
            figures->push_back(std::move(f));
    }

    SPMFigure base;
    base.name = "Base";
    base.hasSurfColor = true;
    base.surfColor[0] = base.surfColor[1] = base.surfColor[2] = 0.2f;
    std::vector<CPt2D<float>> fill;   // land between a wall pulled back at a pinch and its cell edge
    // Pocket surface, stripe after stripe in the order of the layers' cells.
    base.Begin(PMQuads);
    // Emits the floor or land of one stripe and, if it is on, a wall towards each off neighbour.
    // Two on stripes side by side get no wall, even when they belong to different layers, so their
    // pockets run together.
    auto stripe = [&](int m, int j) {
        const bool on = g.On(m, j);
        // Corners (a, b) of the stripe; at a pinch an on stripe's corner moves in by the hair.
        auto corner = [&](int a, int b) {
            CPt2D<float> c(g.X(a), g.Y(b));
            // Only on stripes give way; off stripes keep the grid corner. Both sides that meet at
            // a pinch face off stripes, so no joined pocket shares the moved corner.
            if (on && g.Pinch(a, b)) {
                c.x = float(a * g.cw + (a == j ? kPMPaintHair : -kPMPaintHair));
                c.y = float(b * g.sh + (b == m ? kPMPaintHair : -kPMPaintHair));
            }
            return c;
        };
        const float h = on ? 0.0f : float(CL);
        const CPt2D<float> c00 = corner(j, m), c01 = corner(j, m + 1), c11 = corner(j + 1, m + 1), c10 = corner(j + 1, m);
        base.Vtx(c00.x, h, c00.y);
        base.Vtx(c01.x, h, c01.y);
        base.Vtx(c11.x, h, c11.y);
        base.Vtx(c10.x, h, c10.y);
        if (!on)
            return;
        struct Side {
            int sa, sb, ea, eb;   // start and end grid corners
            int nm, nj;           // the stripe across the side
        };
        // Left, upper, right and lower side, in the corner order of the quad above; the direction
        // the walls face depends on this order.
        const Side sides[4] = {{j, m, j, m + 1, m, j - 1},
                               {j, m + 1, j + 1, m + 1, m + 1, j},
                               {j + 1, m + 1, j + 1, m, m, j + 1},
                               {j + 1, m, j, m, m - 1, j}};
        for (const Side& s : sides) {
            if (g.On(s.nm, s.nj))
                continue;
            const CPt2D<float> a = corner(s.sa, s.sb), e = corner(s.ea, s.eb);
            base.Vtx(a.x, CL, a.y);
            base.Vtx(e.x, CL, e.y);
            base.Vtx(e.x, 0, e.y);
            base.Vtx(a.x, 0, a.y);
            const CPt2D<float> A(g.X(s.sa), g.Y(s.sb)), E(g.X(s.ea), g.Y(s.eb));
            // Exact comparison works because an unmoved corner comes from the same X and Y calls.
            // If both ends moved, the strip A, E, e, a is split into two triangles; if only one
            // did, a single triangle is left.
            if (!(e == E)) {
                fill.push_back(A);
                fill.push_back(E);
                fill.push_back(e);
            }
            if (!(a == A)) {
                fill.push_back(A);
                fill.push_back(e);
                fill.push_back(a);
            }
        }
    };
    for (int k = 0; k < K; ++k)
        for (int i = 0; i < ny; ++i)
            for (int j = 0; j < nx; ++j)
                stripe((ny - 1 - i) * K + k, j);
    // Collected during the quads and written as one run of triangles, at the height of the land.
    if (!fill.empty()) {
        base.Begin(PMTriangles);
        for (const CPt2D<float>& q : fill)
            base.Vtx(q.x, CL, q.y);
    }
    // Border bands; their inner edges meet every corner of the pocket surface.
    const float W = g.X(nx), H = g.Y(g.S);
    const CPt2D<float> C[4] = {{float(-BS), float(-BS)}, {float(W + BS), float(-BS)}, {float(W + BS), float(H + BS)},
                               {float(-BS), float(H + BS)}};
    // One vertex per column although the edge is straight: a single long edge against many short
    // ones would leave the solid open there. The opposite band runs the other way, which keeps the
    // winding the same.
    base.Begin(PMPolygon);
    for (int a = 0; a <= nx; ++a)
        base.Vtx(g.X(a), CL, 0);
    base.Vtx(C[1].x, CL, C[1].y);
    base.Vtx(C[0].x, CL, C[0].y);
    base.Begin(PMPolygon);
    for (int a = nx; a >= 0; --a)
        base.Vtx(g.X(a), CL, H);
    base.Vtx(C[3].x, CL, C[3].y);
    base.Vtx(C[2].x, CL, C[2].y);
    base.Begin(PMPolygon);
    for (int b = g.S; b >= 0; --b)
        base.Vtx(0, CL, g.Y(b));
    base.Vtx(C[0].x, CL, C[0].y);
    base.Vtx(C[3].x, CL, C[3].y);
    base.Begin(PMPolygon);
    for (int b = 0; b <= g.S; ++b)
        base.Vtx(W, CL, g.Y(b));
    base.Vtx(C[2].x, CL, C[2].y);
    base.Vtx(C[1].x, CL, C[1].y);
    // Sides and bottom.
    base.Begin(PMQuads);
    for (int q = 0; q < 4; ++q) {
        const CPt2D<float>& a = C[q];
        const CPt2D<float>& b = C[(q + 1) % 4];
        base.Vtx(a.x, CL, a.y);
        base.Vtx(b.x, CL, b.y);
        base.Vtx(b.x, -BT, b.y);
        base.Vtx(a.x, -BT, a.y);
    }
    // The underside is wound against the top faces, so that it faces down.
    for (int q = 0; q < 4; ++q)
        base.Vtx(C[q].x, -BT, C[q].y);
    figures->push_back(std::move(base));
    return true;
}

std::vector<std::wstring> SavePainting(const SPMParams& p, CGLObject* scene, CNebFile* doc, const std::wstring& folder,
                                       const std::wstring& photoName)
{
    std::vector<std::wstring> failed;
    const std::wstring sub = PMMakeSubFolder(folder, photoName + L"_STL");
    if (sub.empty()) {
        failed.push_back(folder + L"/" + photoName + L"_STL");
        return failed;
    }
    const float CL = float(p.m_patCL);
    // Child i of the scene and entry i of the document are treated as the same figure, so the
    // shorter list bounds the loop.
    const int n = std::min(scene->GetChildCount(), doc->NebCount());
    for (int i = 0; i < n; ++i) {
        CGLObject* fig = scene->GetChild(i);
        const std::string name = doc->GetNebName(i);
        const std::wstring path = sub + L"/" + std::wstring(name.begin(), name.end()) + L".stl";
        const bool isBase = name == "Base";
        doc->SetSel(i);
        if (isBase) {
            // The base reaches from -BT to CL. Upside down it spans -CL to BT, and the lift sets
            // it on 0: BT = 2 and CL = 0.6 give 0 to 2.6.
            fig->Rescale(1, -1, -1, doc, i);
            fig->Offset(CPt3D<float>(0, 0, CL), doc, i);
        } else {
            fig->Rescale(1, -1, 1, doc, i);
        }
        if (!fig->SaveSTL(path.c_str()))
            failed.push_back(path);
        // Undone in reverse order, also after a failed save. Turning before moving back would
        // leave the base 2 * CL too low.
        if (isBase) {
            fig->Offset(CPt3D<float>(0, 0, -CL), doc, i);
            fig->Rescale(1, -1, -1, doc, i);
        } else {
            fig->Rescale(1, -1, 1, doc, i);
        }
    }
    return failed;
}

}  // namespace QOR
