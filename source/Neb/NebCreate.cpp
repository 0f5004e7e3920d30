// File > Create: the four solid primitives, pictures wrapped on a cylinder or a sphere.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "Display/FltImg.h"
#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebCommands.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// NEB texts of the Create menu.
enum ENebCreateText {
    kCreateTextFailedToOpen = 21,
    kCreateTextCube = 35,
    kCreateTextSphere = 37,
    kCreateTextImageToCylinder = 39,
};

constexpr int kCreateCylinderId = ENebCmd::FileCreateImgTo3DImageToCylinder;

constexpr float kPrimitiveFan = 7;
constexpr float kPrimitiveQuadStrip = 9;

// The prompt and default answer of each solid, ids FileCreateCube to FileCreateTorus.
struct SSolidPrompt {
    const char* message;
    const char* answer;
};
// Indexed by id - FileCreateCube, so the order must follow the command ids. wxTRANSLATE merely
// marks the messages for extraction; OnFileCreate translates them when it shows the prompt.
const SSolidPrompt kSolidPrompts[] = {
    {wxTRANSLATE("Enter cube size in X, Y, and Z."), "10 10 10"},
    {wxTRANSLATE("Enter cylinder height and radius."), "10 5"},
    {wxTRANSLATE("Enter sphere radius."), "10"},
    {wxTRANSLATE("Enter torus and tube radius."), "20 5"},
};

// A scene vertex (x, y, z), z up, as the figure stores it: x, z, y.
inline void PushSceneVertex(std::vector<float>* x, float sx, float sy, float sz)
{
    // Scene (1, 2, 3) is stored as 1, 3, 2. The two picture builders compute in scene axes and
    // leave the swap to this function; swapping there too would lay their figures on the side.
    x->push_back(sx);
    x->push_back(sz);
    x->push_back(sy);
}

inline SColor PixelOf(const unsigned char* rgb, int w, int col, int row)
{
    // Three bytes a pixel, rows without padding: column 1 of row 2 in a picture 4 wide starts at
    // byte (8 + 1) * 3 = 27. size_t keeps the product from overflowing int. col and row are not
    // checked here, so callers must keep them inside the picture.
    const unsigned char* p = rgb + (size_t(row) * size_t(w) + size_t(col)) * 3;
    return SColor(p[0], p[1], p[2]);
}

// Starts a primitive at the current end of the vertex floats.
inline void BeginPrimitive(SNebShapeBuffers* out, float code)
{
    // The start counts floats, not vertices: after 20 vertices it is 60. It is taken from the
    // current size of x, so this call must come before the primitive's first vertex.
    out->y.push_back(IndexToFloat(static_cast<int>(out->x.size())));
    out->z.push_back(code);
}

// A figure's counts are 32-bit: the vertex floats and their data bytes must fit.
bool FitsFigure(int64_t vertices)
{
    // 12 bytes of floats and 3 more make 15 bytes a vertex, so 143165576 vertices pass and one
    // more fails. The 64-bit arithmetic lets the test itself hold counts far beyond int.
    return vertices * 3 * int64_t(sizeof(float)) + vertices * 3 < int64_t(INT_MAX);
}

const char kCreatePictureWildcard[] =
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.jpeg;*.JPEG;*.jpg;*.JPG;"
    "*.pcx;*.PCX;*.png;*.PNG;*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*.s8;*.S8;*.u16;*.U16;"
    "*.s16;*.S16;*.u32;*.U32;*.s32;*.S32;*.dbl;*.DBL|Float image (*.flt)|*.flt;*.FLT|BMP image|*.bmp;*.BMP|"
    "JPEG image|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image|*.png;*.PNG|All files (*)|*";

}  // namespace

bool BuildSolidPrimitive(int id, const CToken& answer, std::vector<float>* x, float* code)
{
    const float a = answer.ToFloat(0, 0), b = answer.ToFloat(0, 1), c = answer.ToFloat(0, 2);
    switch (id) {
    // Stored order puts the third size second: "10 20 30" gives 10, 30, 20.
    case ENebCmd::FileCreateCube: *x = {0, 0, 0, a, c, b}; *code = 11; return true;
    // The points (0, 0, 0) and (0, a, 0) are in stored order, so the height a runs along scene z.
    case ENebCmd::FileCreateCylinder: *x = {0, 0, 0, 0, a, 0, b, 72, 0}; *code = 12; return true;
    case ENebCmd::FileCreateSphere: *x = {0, 0, 0, a, 72, 0}; *code = 13; return true;
    case ENebCmd::FileCreateTorus: *x = {0, 0, 0, 0, 1, 0, a, 72, b}; *code = 14; return true;
    default: return false;
    }
}

bool BuildImageCylinder(const unsigned char* rgb, int w, int h, float height, float radius, SNebShapeBuffers* out)
{
    *out = SNebShapeBuffers();
    if (!rgb || w < 1 || h < 2)
        return false;
    // h - 1 strips of w + 1 columns with two vertices each: a 4 x 3 picture gives 2 * 2 * 5 = 20.
    // The extra column closes the ring.
    const int64_t vertices = int64_t(h - 1) * 2 * (int64_t(w) + 1);
    if (!FitsFigure(vertices)) {
        ReportError("BuildImageCylinder", "The picture is too large for one figure.");
        return false;
    }
    out->x.reserve(size_t(vertices) * 3);
    out->colors.reserve(size_t(vertices));
    out->y.reserve(size_t(h - 1));
    out->z.reserve(size_t(h - 1));
    const double dphi = 2 * M_PI / w;
    // The ring's sines and cosines are the same for every strip.
    std::vector<float> ringX(size_t(w) + 1), ringY(size_t(w) + 1);
    float phi = 0;
    for (int i = 0; i <= w; ++i) {
        // The last column returns to angle 0 exactly; the summed float angle would miss 2 pi by a
        // rounding error and leave a crack at the seam.
        if (i == w)
            phi = 0;
        ringX[size_t(i)] = radius * std::sin(phi);
        ringY[size_t(i)] = -radius * std::cos(phi);
        phi += static_cast<float>(dphi);
    }
    const float rows = static_cast<float>(h - 1);
    for (int k = 1; k < h; ++k) {
        BeginPrimitive(out, kPrimitiveQuadStrip);
        // Row 0 is the top. With height 10 and three rows, strip 1 spans 10 to 5 and strip 2 spans
        // 5 to 0. Both edges use the same formula, so the lower edge of one strip equals the upper
        // edge of the next bit for bit.
        const float zl = height - (static_cast<float>(k) * height) / rows;
        const float zu = height - (static_cast<float>(k - 1) * height) / rows;
        for (int i = 0; i <= w; ++i) {
            const int col = i == w ? 0 : i;
            const float px = ringX[size_t(i)], py = ringY[size_t(i)];
            PushSceneVertex(&out->x, px, py, zl);
            out->colors.push_back(PixelOf(rgb, w, col, k));
            PushSceneVertex(&out->x, px, py, zu);
            out->colors.push_back(PixelOf(rgb, w, col, k - 1));
        }
    }
    return true;
}

bool BuildImageSphere(const unsigned char* rgb, int w, int h, float radius, SNebShapeBuffers* out)
{
    *out = SNebShapeBuffers();
    const int m = std::min(w, h);
    if (!rgb || m < 5)
        return false;
    const int half = m / 2;
    // The rings divide the way from pole to pole into d equal angles: m = 5 gives half = 2, d = 3
    // and rings at 60 and 120 degrees.
    const int d = half + 1;
    const float dtheta = static_cast<float>(M_PI / d);
    const int count = static_cast<int>(m * M_PI / 2);
    const float dphi = static_cast<float>(2 * M_PI / count);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    // Two fans of a pole and count + 1 ring points, then half - 1 strips with two points a step: m
    // = 5 has count = 7, so 2 * 9 + 1 * 2 * 8 = 34.
    const int64_t vertices = 2 * (int64_t(count) + 2) + int64_t(half - 1) * 2 * (int64_t(count) + 1);
    if (!FitsFigure(vertices)) {
        ReportError("BuildImageSphere", "The picture is too large for one figure.");
        return false;
    }
    out->x.reserve(size_t(vertices) * 3);
    out->colors.reserve(size_t(vertices));

    // s is the distance from the picture's centre in pixels. Adding 0.5 before the cast rounds to
    // the nearest pixel, and the clamp keeps a position at the border from reading outside the
    // picture.
    auto sample = [&](double s, float phi) {
        const int col = std::clamp(static_cast<int>(cx - s * std::cos(phi) + 0.5), 0, w - 1);
        const int row = std::clamp(static_cast<int>(cy + s * std::sin(phi) + 0.5), 0, h - 1);
        return PixelOf(rgb, w, col, row);
    };
    // Ring k: polar angle, height and radius; the angle accumulates in single precision.
    std::vector<float> ringHeight(size_t(half) + 1), ringRadius(size_t(half) + 1);
    float theta = 0;
    for (int k = 1; k <= half; ++k) {
        theta += dtheta;
        ringHeight[size_t(k)] = radius * std::cos(theta);
        ringRadius[size_t(k)] = static_cast<float>(radius * std::cos(double(theta) - M_PI / 2));
    }
    // The pixel distance grows evenly with the polar angle and would reach (m - 1) / 2 at k = d,
    // the bottom pole. For m = 5, ring 1 samples at 0.67 pixels and ring 2 at 1.33.
    auto scaleOf = [&](int k) { return double(k) * (m - 1) / (2.0 * d); };
    auto pushRing = [&](int k, float phi, double s) {
        const float rho = ringRadius[size_t(k)];
        PushSceneVertex(&out->x, rho * std::cos(phi), rho * std::sin(phi), ringHeight[size_t(k)]);
        out->colors.push_back(sample(s, phi));
    };
    // The angle of step j: -j dphi at the top, +j dphi at the bottom, exactly 0 at j = count.
    auto angles = [&](float sign) {
        std::vector<float> phis(size_t(count) + 1);
        float phi = 0;
        for (int j = 0; j <= count; ++j) {
            phis[size_t(j)] = j == count ? 0.0f : phi;
            phi += sign * dphi;
        }
        return phis;
    };
    // The bottom cap is seen from below, where a turn appears reversed; running its angles the
    // other way keeps its winding in agreement with the top cap's.
    const std::vector<float> down = angles(-1), up = angles(1);

    BeginPrimitive(out, kPrimitiveFan);
    PushSceneVertex(&out->x, 0, 0, radius);
    out->colors.push_back(PixelOf(rgb, w, w / 2, h / 2));
    for (int j = 0; j <= count; ++j)
        pushRing(1, down[size_t(j)], scaleOf(1));

    for (int k = 1; k < half; ++k) {
        BeginPrimitive(out, kPrimitiveQuadStrip);
        for (int j = 0; j <= count; ++j) {
            pushRing(k, down[size_t(j)], scaleOf(k));
            pushRing(k + 1, down[size_t(j)], scaleOf(k + 1));
        }
    }

    // The bottom pole: the mean of the four corners of the centred m x m square.
    const int c0 = (w - 1) / 2 + (1 - m) / 2, c1 = (w - 1) / 2 + (m - 1) / 2;
    // (1 - m) / 2 truncates towards zero, which keeps the corners inside: with w = h = m = 6 they
    // are 2 - 2 = 0 and 2 + 2 = 4. Rounding down would give -1.
    const int r0 = (h - 1) / 2 + (1 - m) / 2, r1 = (h - 1) / 2 + (m - 1) / 2;
    const SColor corners[4] = {PixelOf(rgb, w, c0, r0), PixelOf(rgb, w, c1, r0), PixelOf(rgb, w, c0, r1),
                               PixelOf(rgb, w, c1, r1)};
    auto mean = [&corners](unsigned char SColor::*channel) {
        int sum = 0;
        for (const SColor& c : corners)
            sum += c.*channel;
        return static_cast<unsigned char>(sum / 4);
    };
    BeginPrimitive(out, kPrimitiveFan);
    PushSceneVertex(&out->x, 0, 0, -radius);
    out->colors.push_back(SColor(mean(&SColor::r), mean(&SColor::g), mean(&SColor::b)));
    // The last ring is pushed again for the fan, coloured from the edge of the square rather than
    // at scaleOf(half): for m = 5 at 2 pixels instead of 1.33.
    const double edge = (m - 1) / 2;
    for (int j = 0; j <= count; ++j)
        pushRing(half, up[size_t(j)], edge);
    return true;
}

void CNEBFrame::OnFileCreate(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < ENebCmd::FileCreateCube || id > ENebCmd::FileCreateTorus)
        return;
    const SSolidPrompt& prompt = kSolidPrompts[id - ENebCmd::FileCreateCube];
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[kCreateTextCube + id - ENebCmd::FileCreateCube]);
    const wxString answer = ShellTextEntry(wxGetTranslation(prompt.message), caption, prompt.answer, this);
    if (answer.empty())
        return;
    CToken table;
    table.SetString(answer.utf8_string());
    std::vector<float> x;
    float code = 0;
    if (!BuildSolidPrimitive(id, table, &x, &code))
        return;
    // The receiving window is asked for once the answer has been accepted, so a cancelled prompt
    // opens none.
    CNEBFrame* target = ReceivingFrame();
    if (!target)
        return;
    CNebFile& doc = target->m_NebFile;
    SNebHeader header;
    header.nNebType = NebBasicShape;
    // One primitive: x holds its floats, 6 for a cube and 9 for a cylinder, with a single start in
    // y and a single code in z. The copies below rely on these counts matching.
    header.nXCount = static_cast<int>(x.size());
    header.nYCount = 1;
    header.nZCount = 1;
    const int i = doc.AddNeb(header);
    if (i < 0) {
        // The document has reported it; a window opened for the figure goes again.
        if (target != this)
            target->Close(true);
        return;
    }
    const float start = IndexToFloat(0);
    std::memcpy(doc.XPtr(i), x.data(), x.size() * sizeof(float));
    std::memcpy(doc.YPtr(i), &start, sizeof start);
    std::memcpy(doc.ZPtr(i), &code, sizeof code);
    doc.SetSel(i);
    CSharedInfo& shared = doc.GetSharedInfo();
    shared.bFixedAspect = true;
    shared.bLighting = true;
    doc.EnableEdge(true);
    doc.EnableSurf(true);
    doc.SetSurfColorTable(11);
    target->m_bModified = true;
    target->SynScene();
    target->UpdateDisp(0);
}

void CNEBFrame::OnFileCreateImgTo3D(wxCommandEvent& event)
{
    const bool cylinder = event.GetId() == kCreateCylinderId;
    const wxArrayString paths =
        ShellFileDialog(wxGetTranslation("Open image"), wxEmptyString, kCreatePictureWildcard, wxFD_OPEN, this);
    if (paths.empty())
        return;
    const wxString& path = paths[0];
    // picture points to what image hands out and is read again when the figure is built, so image
    // must outlive the block below.
    CFltImg image;
    const SDispPicture* picture = nullptr;
    {
        CReadReport report;
        if (image.Open(path.ToStdWstring().c_str()))
            picture = image.GetwxImage();
        const bool read = picture && picture->IsOk();
        if (report.Log(read, m_pNebApp->m_Text[kCreateTextFailedToOpen], path))
            m_pApp->ShowLogWindow();
        if (!read)
            return;
    }
    const wxString answer =
        cylinder ? ShellTextEntry(wxGetTranslation("Enter cylinder height and radius.\n"),
                                  MenuTextPlain(m_pNebApp->m_Text[kCreateTextImageToCylinder]), "10 5", this)
                 : ShellTextEntry(wxGetTranslation("Enter sphere radius.\n"),
                                  MenuTextPlain(m_pNebApp->m_Text[kCreateTextSphere]), "10", this);
    if (answer.empty())
        return;
    CNEBFrame* target = ReceivingFrame();
    if (!target)
        return;
    CToken table;
    table.SetString(answer.utf8_string());
    // Zero, negative numbers and NaN become 1: "0 5" builds a cylinder of height 1 and radius 5.
    auto positive = [](double v) { return static_cast<float>(v > 0 ? v : 1); };
    SNebShapeBuffers buffers;
    const bool built = cylinder ? BuildImageCylinder(picture->rgb.data(), picture->width, picture->height,
                                                     positive(table.ToDouble(0, 0)), positive(table.ToDouble(0, 1)),
                                                     &buffers)
                                : BuildImageSphere(picture->rgb.data(), picture->width, picture->height,
                                                   positive(table.ToDouble(0, 0)), &buffers);
    if (!built)
        return;
    CNebFile& doc = target->m_NebFile;
    if (!doc.AppendFloatFigure(NebBasicShape, buffers.x, buffers.y, buffers.z, buffers.colors,
                               wxFileName(path).GetName().utf8_string())) {
        if (target != this)
            target->Close(true);
        return;
    }
    // Nothing below reads the buffers; emptying them frees their memory before the scene is built.
    buffers = SNebShapeBuffers();
    CSharedInfo& shared = doc.GetSharedInfo();
    shared.bOrthoProj = false;
    shared.bFixedAspect = true;
    shared.bLighting = true;
    doc.EnableEdge(false);
    doc.EnableSurf(true);
    doc.SetSurfColorTable(-2);
    target->m_bModified = true;
    target->SynScene();
    target->UpdateDisp(0);
}
