/*
 * Arranges loaded photos on a canvas as a collage and saves the result as a picture with a text
 * record of its settings. The panel keeps the photos in one list, critical ones first, and the
 * free functions size, tilt and pack them and draw them into the window's display manager. Changes
 * to photos or numbers go through CalcCollage, which makes a new random layout and then draws;
 * colour and frame changes call Draw alone and keep the layout. Angles and places are indexed by
 * photo, so they must be recomputed whenever the list changes.
 */
#include "VY/Panel_CL.h"
#include "ControlValues.h"
#include "ControlWidth.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <random>
#include <system_error>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Foundation/FileReplace.h"
#include "Foundation/Parallel.h"
#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"
#include "MenuTable.h"
#include "Pack/PackRc.h"
#include "PictureLoader.h"
#include "ReadReport.h"
#include "SettingFile.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgDisp.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// Indices into the application's m_Text table; they must follow its numbering.
enum ECollageText {
    kCollageTextFailedOpen = 17,
    kCollageTextCaption = 49,  // "Collage"
};

// The text fields get their ids as kCollageFirstTextId + i, so a seventh field would collide with
// kCollageFrameId unless the later ids move up.
enum ECollageControl {
    kCollageCriticalId = 0,
    kCollageTypicalId = 1,
    kCollageColorId = 2,
    kCollageFirstTextId = 3,  // the six text fields take 3 .. 8
    kCollageFrameId = 9,
    kCollageNextId = 10,
};

// Limits the shrinking in CalcCollage; each pass tries as many orders as there are photos.
constexpr int kCollagePasses = 100;

int CollageClamp(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

const char* const kCollageWildcard = wxTRANSLATE(
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.jpeg;*.JPEG;*.jpg;*.JPG;"
    "*.pcx;*.PCX;*.png;*.PNG;*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*.s8;*.S8;*.u16;*.U16;"
    "*.s16;*.S16;*.u32;*.U32;*.s32;*.S32;*.dbl;*.DBL|Float image (*.flt)|*.flt;*.FLT|BMP image|*.bmp;*.BMP|"
    "JPEG image|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image|*.png;*.PNG|All files (*)|*");

}  // namespace

// ---- settings ----

const std::vector<std::string>& CollageKeys()
{
    // Reading and saving share this list; a new key also needs a branch in the reader and a line
    // in the writer.
    static const std::vector<std::string> keys = {"CL_BKC", "CL_CF", "CL_W", "CL_H", "CL_PBC", "CL_PPC", "CL_AR",
                                                  "CL_FRM"};
    return keys;
}

void ClampCollageSettings(SCollageSettings* s)
{
    // The critical factor has a lower limit only: at 1 a critical photo weighs as much as a
    // typical one. The photo-to-photo distance may be negative, which makes photos overlap.
    s->m_nCF = std::max(s->m_nCF, 1);
    s->m_nW = CollageClamp(s->m_nW, 1, kCollageMaxSide);
    s->m_nH = CollageClamp(s->m_nH, 1, kCollageMaxSide);
    s->m_nPBC = CollageClamp(s->m_nPBC, 0, kCollageMaxSide);
    s->m_nPPC = CollageClamp(s->m_nPPC, -kCollageMaxSide, kCollageMaxSide);
    s->m_nAR = CollageClamp(s->m_nAR, 0, 45);
    s->m_nFrame = CollageClamp(s->m_nFrame, 0, 3);
}

bool ReadCollageSettings(const std::wstring& path, SCollageSettings* s)
{
    // Reading into a copy keeps *s unchanged on failure and lets absent keys keep the caller's
    // values.
    SCollageSettings r = *s;
    const bool read = ReadSettingLines(path, CollageKeys(), [&r](const CToken& table, int row) {
        const std::string key = table.GetToken(row, 0);
        // Values are taken in range before they are converted, so a huge number cannot wrap.
        auto value = [&](int col) {
            // Text that is not a finite number counts as 0. For a width, ClampCollageSettings then
            // raises it to 1.
            bool ok = false;
            const double v = table.ToDouble(row, col, &ok);
            return ok && std::isfinite(v) ? int(std::clamp(v, -2e9, 2e9)) : 0;
        };
        if (key == "CL_BKC") {
            // The channels are limited here because ClampCollageSettings does not touch the
            // colour. 300 becomes 255, where the bare cast would give 44.
            r.m_BKColor = SColor(static_cast<unsigned char>(CollageClamp(value(1), 0, 255)),
                                 static_cast<unsigned char>(CollageClamp(value(2), 0, 255)),
                                 static_cast<unsigned char>(CollageClamp(value(3), 0, 255)));
        }
        else if (key == "CL_CF") r.m_nCF = value(1);
        else if (key == "CL_W") r.m_nW = value(1);
        else if (key == "CL_H") r.m_nH = value(1);
        else if (key == "CL_PBC") r.m_nPBC = value(1);
        else if (key == "CL_PPC") r.m_nPPC = value(1);
        else if (key == "CL_AR") r.m_nAR = value(1);
        else if (key == "CL_FRM") r.m_nFrame = value(1);
    });
    if (!read)
        return false;
    // The clamp comes after all lines are read, so callers receive values within the ranges the
    // layout expects.
    ClampCollageSettings(&r);
    *s = r;
    return true;
}

bool SaveCollageSettings(const std::wstring& path, const SCollageSettings& s)
{
    // std::to_string takes the colour channels as integers, so they are written as numbers and not
    // as characters.
    const std::vector<std::string> lines = {
        "CL_BKC " + std::to_string(s.m_BKColor.r) + " " + std::to_string(s.m_BKColor.g) + " " +
            std::to_string(s.m_BKColor.b),
        "CL_CF " + std::to_string(s.m_nCF),
        "CL_W " + std::to_string(s.m_nW),
        "CL_H " + std::to_string(s.m_nH),
        "CL_PBC " + std::to_string(s.m_nPBC),
        "CL_PPC " + std::to_string(s.m_nPPC),
        "CL_AR " + std::to_string(s.m_nAR),
        "CL_FRM " + std::to_string(s.m_nFrame),
    };
    return SaveSettingLines(path, CollageKeys(), lines);
}

// ---- layout ----

FCollageRandom CollageTimeRandom()
{
    // The engine is shared through a pointer, so copies of the returned function continue one
    // sequence. An engine held by value would be copied along and repeat its numbers.
    auto engine = std::make_shared<std::mt19937>(static_cast<uint32_t>(std::time(nullptr)));
    return [engine]() { return static_cast<uint32_t>((*engine)()); };
}

// Gives each photo a target size and a tilt. The first "critical" entries of photos are the
// critical ones, and there is one record per photo, in the same order.
void CollageRecords(const std::vector<CSize2D<int>>& photos, int critical, const SCollageSettings& s,
                    const FCollageRandom& random, std::vector<SCollageRecord>* out)
{
    out->clear();
    const int n = int(photos.size());
    const double F = std::max(s.m_nCF, 1);
    // With 10 photos, 2 of them critical, and a factor of 3, k is 10 + 2 * 2 = 14 shares.
    const double k = n + critical * (F - 1);  // photos counted with their weights
    const int P = s.m_nPPC;
    const int R = s.m_nAR;
    for (int i = 0; i < n; ++i) {
        SCollageRecord r;
        r.photo = i;
        const double pw = photos[size_t(i)].width, ph = photos[size_t(i)].height;
        if (pw > 0 && ph > 0) {
            // d scales the area, so each side is scaled by its square root. On a 1000 x 1000
            // canvas, 95% of the area shared by k = 5 leaves 190000 pixels per share, and a photo
            // of 500 x 380 gets d = 1. An empty photo is kept out because it would divide by zero.
            double d = s.m_nH * (s.m_nW * 0.95) / (pw * ph * k);
            // The factor multiplies the area: at 4 a critical photo has twice the side lengths it
            // would have as a typical one.
            if (i < critical)
                d *= F;
            if (P < 0) {
                // Overlapping photos may be larger, as they share room. With P = -20 and a scaled
                // short side of 100, d grows by 100 / 80. The test on s0 keeps the divisor
                // positive.
                const int s0 = int(std::min(pw, ph) * std::sqrt(d));
                if (s0 > -P)
                    d = d * s0 / (P + s0);
            }
            r.width = int(pw * std::sqrt(d) + 0.5);
            r.height = int(ph * std::sqrt(d) + 0.5);
        }
        // R = 5 gives a remainder of 0 to 10 and so a tilt of -5 to 5 degrees. Without rotation no
        // random number is drawn here.
        if (R > 0)
            r.tilt = int(random() % uint32_t(2 * R + 1)) - R;
        out->push_back(r);
    }
}

// The room a photo takes in the packing: the upright box around the tilted photo, less the
// overlap. A photo of 100 x 50 tilted by 30 degrees needs 112 x 93.
CSize2D<int> CollagePackSize(const SCollageRecord& r, int photoToPhoto)
{
    CSize2D<int> size(r.width, r.height);
    if (r.tilt != 0) {
        const double a = r.tilt * M_PI / 180;
        const double c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
        size = CSize2D<int>(int(c * r.width + sn * r.height + 0.5), int(sn * r.width + c * r.height + 0.5));
    }
    // A negative distance makes the box smaller than the photo, so boxes packed edge to edge let
    // the photos overlap. The size stops at 0.
    if (photoToPhoto < 0) {
        size.width = std::max(size.width + photoToPhoto, 0);
        size.height = std::max(size.height + photoToPhoto, 0);
    }
    return size;
}

void CalcCollage(const std::vector<CSize2D<int>>& photos, int critical, const SCollageSettings& s,
                 const FCollageRandom& random, std::vector<int>* angles, std::vector<CRect<int>>* places, int* passes)
{
    // Both outputs are emptied first, so a call without photos leaves them empty.
    angles->clear();
    places->clear();
    if (passes)
        *passes = 0;
    const int n = int(photos.size());
    if (n == 0)
        return;
    std::vector<SCollageRecord> records;
    CollageRecords(photos, critical, s, random, &records);
    const int P = s.m_nPPC;
    std::vector<CSize2D<int>> sizes(static_cast<size_t>(n));
    std::vector<CPt2D<int>> binOf, positions;
    CPackRc packer;
    bool fitted = false;
    // Tries to get all photos onto one canvas, shrinking them a little with each pass until a
    // packing fits or the passes run out.
    for (int pass = 0; pass < kCollagePasses && !fitted; ++pass) {
        if (passes)
            *passes = pass + 1;
        // The first pass shrinks too. A side of 500 becomes 495, then 490.
        for (SCollageRecord& r : records) {
            r.width = int(r.width * 0.99 + 0.5);
            r.height = int(r.height * 0.99 + 0.5);
        }
        // Every size gets up to n different orders before the photos are made smaller.
        for (int attempt = 0; attempt < n && !fitted; ++attempt) {
            // A Fisher-Yates shuffle: i runs down and swaps with a position from 0 to i. Each
            // record carries its photo number, so the order can change without losing track of the
            // photo.
            for (int i = n - 1; i > 0; --i)
                std::swap(records[size_t(i)], records[size_t(random() % uint32_t(i + 1))]);
            for (int i = 0; i < n; ++i)
                sizes[size_t(i)] = CollagePackSize(records[size_t(i)], P);
            // A negative distance is already contained in the sizes, so the packer is given 0
            // instead.
            packer.Pack(ePackInput, s.m_nW, s.m_nH, false, s.m_nPBC, std::max(P, 0), sizes.data(), n, nullptr);
            packer.GetPackedInfo(&binOf, &positions, nullptr);
            // y is the bin an entry went to; bin 0 is the canvas. An empty answer from the packer
            // does not count as a fit.
            fitted = !binOf.empty() &&
                     std::all_of(binOf.begin(), binOf.end(), [](const CPt2D<int>& b) { return b.y == 0; });
        }
    }
    // An empty rectangle marks a photo without a place, and DrawCollage skips it. This is what
    // remains for photos outside bin 0 when no pass fitted.
    angles->assign(size_t(n), 0);
    places->assign(size_t(n), CRect<int>(0, 0, 0, 0));
    for (size_t e = 0; e < binOf.size() && e < positions.size(); ++e) {
        // x refers to the sizes as passed to the packer, that is, to the records in their last
        // shuffled order. No shuffle happens after the last packing, so the two still match.
        const int index = binOf[e].x;
        if (index < 0 || index >= n)
            continue;
        const SCollageRecord& r = records[size_t(index)];
        int x = positions[e].x, y = positions[e].y;
        // The box was reduced by -P, so the photo moves half of that left and up to lie centred on
        // it: with P = -20 both coordinates drop by 10.
        if (P < 0) {
            x += P / 2;
            y += P / 2;
        }
        // Results are filed under the original photo number. The rectangle has the untilted size;
        // for a tilted photo DrawCollage takes its top left corner and works out the extent
        // itself.
        if (binOf[e].y == 0)
            (*places)[size_t(r.photo)] = CRect<int>(x, y, x + r.width, y + r.height);
        (*angles)[size_t(r.photo)] = r.tilt;
    }
}

namespace {

// The picture of one placed photo: scaled once to its place w x h, framed, tilted.
bool CollageSource(const CFltImg& photo, int w, int h, int tilt, const SCollageSettings& s, CFltImg* out)
{
    const SColor& bk = s.m_BKColor;
    CFltImg source;
    // A photo that already has the right size is copied without resampling. When the resize fails,
    // the caller leaves the photo out.
    if (photo.Width() == w && photo.Height() == h)
        source = photo;
    else if (!const_cast<CFltImg&>(photo).Resize(&source, w, h, 1))
        return false;
    // Frame 0 means none, so the settings 1 to 3 become border kinds 0 to 2. The border is applied
    // before the turn and so tilts with the photo.
    if (s.m_nFrame >= 1)
        source.Border(s.m_nFrame - 1, bk);
    if (tilt != 0) {
        const double a = tilt * M_PI / 180;
        const double c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
        CFltImg turned;
        // The same extent as in CollagePackSize before the overlap is taken off: 100 x 50 at 30
        // degrees gives 112 x 93. The uncovered corners start in the background colour.
        turned.Alloc(int(sn * h + c * w + 0.5), int(sn * w + c * h + 0.5), bk);
        // The angle is passed multiplied by 100, so 30 degrees is 3000. If the turn fails, the
        // photo stays upright.
        if (source.Rotate(&turned, tilt * 100, true))
            source.Swap(turned);
    }
    // The mask colour is set last, because the turn may have replaced source with another image.
    if (s.m_nFrame >= 1)
        source.SetMaskColor(bk);
    out->Swap(source);
    return true;
}

}  // namespace

void DrawCollage(const std::vector<const CFltImg*>& photos, const std::vector<int>& angles,
                 const std::vector<CRect<int>>& places, const SCollageSettings& s, CDispMgr* overlay)
{
    // The old shapes go first, and the canvas takes its size and colour from the settings even
    // when there is no photo to show.
    overlay->Clear(-1);
    overlay->SetCanvSize(s.m_nW, s.m_nH);
    const SColor& bk = s.m_BKColor;
    overlay->SetCanvColor(bk.r, bk.g, bk.b);
    struct SPlaced {
        size_t photo;
        int tilt;
        bool asIs;  // already its place's size, no frame, no tilt: shown unscaled
    };
    std::vector<SPlaced> placed;
    for (size_t i = 0; i < photos.size() && i < places.size(); ++i) {
        const CRect<int>& place = places[i];
        // An empty rectangle means the layout found no room for this photo.
        if (place.left >= place.right || place.top >= place.bottom)
            continue;
        const int tilt = i < angles.size() ? angles[i] : 0;
        const bool sized = photos[i]->Width() == place.Width() && photos[i]->Height() == place.Height();
        // Only a photo that needs no scaling, frame or tilt can skip CollageSource and be shown
        // directly.
        placed.push_back({i, tilt, sized && s.m_nFrame == 0 && tilt == 0});
        // The colour planes are brought up to date here, so the threads below only read them.
        if (photos[i]->HasTrueColor())
            const_cast<CFltImg*>(photos[i])->PII_to_RGB();
    }
    // Each photo is scaled once, straight to its place; the photos are independent of each other.
    std::vector<CFltImg> sources(placed.size());
    // Bytes rather than vector<bool>, whose neighbouring elements share a word: the threads below
    // write different elements at the same time.
    std::vector<char> made(placed.size(), 0);
    // Each index writes its own slot of sources and made, and neither vector changes size while
    // the bands run, so no lock is needed.
    ForEachRowBand(int(placed.size()), 1, [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            const SPlaced& p = placed[size_t(k)];
            if (p.asIs)
                continue;
            const CRect<int>& place = places[p.photo];
            made[size_t(k)] = CollageSource(*photos[p.photo], place.Width(), place.Height(), p.tilt, s,
                                            &sources[size_t(k)]);
        }
    });
    // The shapes are added after the parallel part, by this thread alone and in photo order.
    for (size_t k = 0; k < placed.size(); ++k) {
        const CRect<int>& place = places[placed[k].photo];
        if (placed[k].asIs) {
            // The shape takes its own copy.
            overlay->Add(new CImgDisp(*photos[placed[k].photo],
                                      CRect<double>(place.left, place.top, place.right, place.bottom), bk));
            continue;
        }
        // A photo whose picture could not be made is left out; the others are still shown.
        if (!made[k])
            continue;
        const CFltImg& source = sources[k];
        // A tilted photo reaches right and down over the whole extent its packing size reserved.
        const CRect<double> rect(place.left, place.top, place.left + source.Width(), place.top + source.Height());
        overlay->Add(new CImgDisp(source, rect, bk));
    }
}

bool SavePara(const wxString& folder, const SCollageSettings& s)
{
    const wxString path = wxFileName(folder, "Collage_setting.txt").GetFullPath();
    return QOR::ReplaceFile(path.wc_str(), "SavePara", [&s](std::ostream& out) {
        // The channels are cast to int because a stream would print an unsigned char as a
        // character. The frame is written counting from 1, so "None" appears as 1, unlike in the
        // setting file, where it is 0.
        out << ">>>>>> Collage settings <<<<<<\n"
            << "Background color:  " << int(s.m_BKColor.r) << ' ' << int(s.m_BKColor.g) << ' ' << int(s.m_BKColor.b)
            << " \n"
            << "Critical factor:   " << s.m_nCF << '\n'
            << "Width:             " << s.m_nW << '\n'
            << "Height:            " << s.m_nH << '\n'
            << "Photo to boundary: " << s.m_nPBC << '\n'
            << "Photo to photo:    " << s.m_nPPC << '\n'
            << "Rotation:          " << s.m_nAR << '\n'
            << "Photo frame:       " << s.m_nFrame + 1 << '\n';
        return true;
    });
}

std::vector<wxString> SaveCollageFiles(const wxString& folder, const wxImage& picture, const SCollageSettings& s)
{
    // Both files are attempted even when the first one fails, and the caller gets the paths of
    // those that could not be written.
    std::vector<wxString> failed;
    const wxString jpeg = wxFileName(folder, "Collage.jpg").GetFullPath();
    if (!SavePictureFile(picture, jpeg, wxBITMAP_TYPE_JPEG, "SaveCollageFiles"))
        failed.push_back(jpeg);
    if (!SavePara(folder, s))
        failed.push_back(wxFileName(folder, "Collage_setting.txt").GetFullPath());
    return failed;
}

wxString CollageOutputFolder(const wxString& parent, const wxDateTime& now)
{
    // At 14:05:09 the name is Collage_14-05-09. Dashes are used because Windows does not allow
    // colons in file names.
    const std::filesystem::path base =
        QOR::PathFromWide(parent.ToStdWstring()) / ("Collage_" + now.Format("%H-%M-%S").ToStdString());
    // An earlier run's folder is never written into: the first free name is taken.
    for (int k = 1; k <= 1000; ++k) {
        // The first try is the plain name; later ones append _2, _3 and so on up to _1000.
        std::filesystem::path candidate = base;
        if (k > 1)
            candidate += "_" + std::to_string(k);
        std::error_code error;
        // create_directory returns true only when it made the folder. False without an error means
        // the folder exists, so the next name is tried; a real error, such as a missing parent,
        // ends the search. Creating the folder is itself the test, which leaves no gap between
        // checking and making.
        if (std::filesystem::create_directory(candidate, error))
            return wxString(QOR::WideFromPath(candidate));
        if (error)
            return wxEmptyString;
    }
    return wxEmptyString;
}

bool RenderCollage(CDispMgr* overlay, wxImage* picture)
{
    // Adding 0.5 before the cast rounds the canvas sides to whole pixels. A canvas outside 1 to
    // kCollageMaxSide is refused before any bitmap is allocated.
    const int w = int(overlay->GetCanvWidth() + 0.5);
    const int h = int(overlay->GetCanvHeight() + 0.5);
    if (w < 1 || h < 1 || w > kCollageMaxSide || h > kCollageMaxSide)
        return false;
    overlay->SetSel(-1);  // no selection marks in the picture
    wxBitmap bitmap(w, h);
    if (!bitmap.IsOk())
        return false;
    {
        wxMemoryDC dc(bitmap);
        if (!dc.IsOk())
            return false;
        overlay->Draw(&dc, CRect<int>(0, 0, w, h), true);
        // The bitmap has to be released from the device context before it is converted below.
        dc.SelectObject(wxNullBitmap);
    }
    *picture = bitmap.ConvertToImage();
    return picture->IsOk();
}

// ---- the panel ----

wxBEGIN_EVENT_TABLE(Panel_CL, wxScrolledWindow)
    EVT_BUTTON(kCollageCriticalId, Panel_CL::OnCriticalPhoto)
    EVT_BUTTON(kCollageTypicalId, Panel_CL::OnTypicalPhoto)
    EVT_BUTTON(kCollageColorId, Panel_CL::OnBKColor)
    EVT_TEXT_ENTER(wxID_ANY, Panel_CL::OnTextEnter)
    EVT_CHOICE(kCollageFrameId, Panel_CL::OnPhotoFrame)
    EVT_BUTTON(kCollageNextId, Panel_CL::OnNextLayout)
    EVT_BUTTON(wxID_OK, Panel_CL::OnOk)
    EVT_BUTTON(wxID_CANCEL, Panel_CL::OnCancel)
wxEND_EVENT_TABLE()

Panel_CL::Panel_CL(wxSplitterWindow* splitter, CVYFrame* window)
    : wxScrolledWindow(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
      m_pApp(window->m_pApp),
      m_pVYApp(window->m_pVYApp),
      m_pFrame(window),
      m_pSplitter(splitter)
{
    // The settings are read first because CreateControls fills the fields from m_Set.
    ReadSetting();
    m_pFrame->m_FltImg.Free();  // the canvas shows only the collage
    CreateControls();
    SetScrollRate(0, 10);
    // SplitVertically works only on an unsplit window, so an existing split is undone before this
    // panel takes the left side.
    if (m_pSplitter->IsSplit())
        m_pSplitter->Unsplit();
    m_pSplitter->SplitVertically(this, m_pFrame->m_pView, 150);
    FitInSplitter();
    // No photo is loaded yet; this shows the empty canvas in its size and colour.
    Draw();
}

Panel_CL::~Panel_CL() = default;

wxBitmap Panel_CL::Swatch() const
{
    wxImage image(40, 15);
    image.SetRGB(wxRect(0, 0, 40, 15), m_Set.m_BKColor.r, m_Set.m_BKColor.g, m_Set.m_BKColor.b);
    return wxBitmap(image);
}

// Retranslate builds the controls again through this method, so all values shown come from m_Set
// and the photo list rather than from earlier controls.
void Panel_CL::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, wxID_ANY, wxGetTranslation("Collage"));
    wxFont font = title->GetFont();
    font.MakeBold();
    font.SetPointSize(font.GetPointSize() + 2);
    title->SetFont(font);
    top->Add(title, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 2, 5);
    grid->AddGrowableCol(0);
    auto addRow = [&](const wxString& text, wxWindow* control, wxStaticText** label = nullptr) {
        auto* l = new wxStaticText(this, wxID_ANY, text);
        if (label)
            *label = l;
        grid->Add(l, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    };
    addRow(wxString::Format(wxGetTranslation("Critical photo: %d"), m_nCritical),
           WideEnough(new wxButton(this, kCollageCriticalId, wxGetTranslation("Browse"), wxDefaultPosition,
                                   wxDefaultSize, wxBU_EXACTFIT),
                      60),
           &m_pCritical);
    addRow(wxString::Format(wxGetTranslation("Typical photo: %d"), int(m_vPhotos.size()) - m_nCritical),
           WideEnough(new wxButton(this, kCollageTypicalId, wxGetTranslation("Browse"), wxDefaultPosition,
                                   wxDefaultSize, wxBU_EXACTFIT),
                      60),
           &m_pTypical);
    m_pColor = new wxButton(this, kCollageColorId, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
    m_pColor->SetBitmap(Swatch(), wxLEFT);
    addRow(wxGetTranslation("Background color"), m_pColor);
    // wxTRANSLATE only marks the texts for the catalogue; the lookup happens in the loop, in the
    // language current at that time.
    const char* labels[6] = {wxTRANSLATE("Critical factor"), wxTRANSLATE("Width (pixel)"),
                             wxTRANSLATE("Height"),          wxTRANSLATE("Photo to boundary"),
                             wxTRANSLATE("Photo to photo"),  wxTRANSLATE("Rotation (degree)")};
    // The order must match the labels above and both the fields and the rules in OnTextEnter,
    // since the index alone connects them.
    const int values[6] = {m_Set.m_nCF, m_Set.m_nW, m_Set.m_nH, m_Set.m_nPBC, m_Set.m_nPPC, m_Set.m_nAR};
    for (int i = 0; i < 6; ++i) {
        // Without wxTE_PROCESS_ENTER the field sends no EVT_TEXT_ENTER, and a typed number would
        // not be taken over.
        m_pText[i] = new wxTextCtrl(this, kCollageFirstTextId + i, wxString::Format("%d", values[i]),
                                    wxDefaultPosition, wxSize(60, -1), wxTE_PROCESS_ENTER);
        addRow(wxGetTranslation(labels[i]), m_pText[i]);
    }
    top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* frameRow = new wxBoxSizer(wxHORIZONTAL);
    frameRow->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Photo frame")), 0,
                  wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
    frameRow->AddSpacer(10);
    frameRow->AddStretchSpacer();
    wxArrayString frames;
    for (const char* item :
         {wxTRANSLATE("None"), wxTRANSLATE("Rounded"), wxTRANSLATE("Circle"), wxTRANSLATE("Ellipse")})
        frames.Add(wxGetTranslation(item));
    m_pFrameChoice = new wxChoice(this, kCollageFrameId, wxDefaultPosition, wxSize(100, -1), frames);
    m_pFrameChoice->SetSelection(m_Set.m_nFrame);
    frameRow->Add(WideEnough(m_pFrameChoice, 100), 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
    top->Add(frameRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    top->Add(WideEnough(new wxButton(this, kCollageNextId, wxGetTranslation("Next layout"), wxDefaultPosition,
                                     wxDefaultSize, wxBU_EXACTFIT),
                        100),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_pSave = new wxButton(this, wxID_OK, wxGetTranslation("Save"));
    buttons->AddStretchSpacer();
    buttons->Add(m_pSave, 0, wxALL, 2);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Close")), 0, wxALL, 2);
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    top->Fit(this);
}

void Panel_CL::Retranslate()
{
    // Freezing keeps the half-built panel off the screen while the controls are replaced. The
    // width is fitted again because the new labels may be longer or shorter.
    Freeze();
    RemakeControls(this, [this] { CreateControls(); });
    FitInSplitter();
    Thaw();
}

void Panel_CL::FitInSplitter()
{
    FitInside();
    // Room for the vertical scroll bar, which would otherwise cover the rows' right end.
    const int width = GetSizer()->GetMinSize().GetWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    // The minimum pane size and the sash get the same width, so the panel cannot be dragged
    // narrower than its rows.
    m_pSplitter->SetMinimumPaneSize(width);
    m_pSplitter->SetSashPosition(width);
    Layout();
}

bool Panel_CL::ReadSetting()
{
    return ReadCollageSettings(SettingFilePath(), &m_Set);
}

void Panel_CL::SaveSetting() const
{
    SaveCollageSettings(SettingFilePath(), m_Set);
}

// Returns false only when no file was chosen. True can come with an empty list if none of the
// chosen files could be read, and the callers then replace their photos with nothing.
bool Panel_CL::LoadPhotos(std::vector<CFltImg>* photos)
{
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Select photo"), wxEmptyString,
                                           wxGetTranslation(kCollageWildcard),
                                           wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (paths.empty())
        return false;
    bool failed = false;
    for (const wxString& path : paths) {
        CFltImg photo;
        CReadReport report;
        const bool read = photo.Open(path.wc_str());
        // Log stands before the "||" so that it runs for every file; the other way round, the
        // first failure would suppress the reports that follow.
        failed = report.Log(read, m_pVYApp->m_Text[kCollageTextFailedOpen], path) || failed;
        if (read)
            photos->push_back(std::move(photo));
    }
    if (failed)
        m_pApp->ShowLogWindow();
    return true;
}

void Panel_CL::OnCriticalPhoto(wxCommandEvent&)
{
    std::vector<CFltImg> loaded;
    if (!LoadPhotos(&loaded))
        return;
    // Critical photos occupy the front of the list, so exactly the first m_nCritical are exchanged
    // and the typical ones stay. Moving the loaded images avoids copying their pixels.
    m_vPhotos.erase(m_vPhotos.begin(), m_vPhotos.begin() + m_nCritical);
    m_vPhotos.insert(m_vPhotos.begin(), std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
    m_nCritical = int(loaded.size());
    m_pCritical->SetLabel(wxString::Format(wxGetTranslation("Critical photo: %d"), m_nCritical));
    // The stored angles and places still belong to the old list, so a new layout has to follow at
    // once.
    CalcCollage();
}

void Panel_CL::OnTypicalPhoto(wxCommandEvent&)
{
    std::vector<CFltImg> loaded;
    if (!LoadPhotos(&loaded))
        return;
    // Cuts the list back to its critical front part; the new typical photos are then appended
    // behind it.
    m_vPhotos.resize(size_t(m_nCritical));
    m_vPhotos.insert(m_vPhotos.end(), std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
    m_pTypical->SetLabel(wxString::Format(wxGetTranslation("Typical photo: %d"), int(m_vPhotos.size()) - m_nCritical));
    CalcCollage();
}

void Panel_CL::OnBKColor(wxCommandEvent&)
{
    const SColor& c = m_Set.m_BKColor;
    const wxColour chosen = VYGetColour(this, wxColour(c.r, c.g, c.b), wxGetTranslation("Select color"));
    // An invalid colour means the choice was cancelled.
    if (!chosen.IsOk())
        return;
    m_Set.m_BKColor = SColor(chosen.Red(), chosen.Green(), chosen.Blue());
    m_pColor->SetBitmap(Swatch(), wxLEFT);
    // The colour has no influence on sizes or places, so the layout is kept and only redrawn.
    Draw();
}

// Enter in one field takes over all six. They are checked in order, and the first bad one ends the
// run without a new layout, though the fields before it have already been stored.
void Panel_CL::OnTextEnter(wxCommandEvent&)
{
    int* fields[6] = {&m_Set.m_nCF, &m_Set.m_nW, &m_Set.m_nH, &m_Set.m_nPBC, &m_Set.m_nPPC, &m_Set.m_nAR};
    struct SRule {
        int low, high;
        const char* tooLow;
        const char* tooHigh;
    };
    // The canvas sides also have an upper limit: Save renders a picture of the canvas size.
    const SRule rules[6] = {
        {1, INT_MAX, wxTRANSLATE("Critical factor must be an integer >= 1."), nullptr},
        {1, kCollageMaxSide, wxTRANSLATE("Width must be > 0."), wxTRANSLATE("Width must be <= 10000.")},
        {1, kCollageMaxSide, wxTRANSLATE("Height must be > 0."), wxTRANSLATE("Height must be <= 10000.")},
        {0, kCollageMaxSide, wxTRANSLATE("Photo-to-boundary clearance must be >= 0."),
         wxTRANSLATE("Photo-to-boundary clearance must be <= 10000.")},
        {-kCollageMaxSide, kCollageMaxSide, nullptr, nullptr},
        {0, 45, wxTRANSLATE("Rotation must be an integer in [0, 45]."),
         wxTRANSLATE("Rotation must be an integer in [0, 45].")},
    };
    static_assert(kCollageMaxSide == 10000, "the messages name the limit");
    for (int i = 0; i < 6; ++i) {
        long v = 0;
        const bool parsed = m_pText[i]->GetValue().ToLong(&v);
        if (parsed && v >= rules[i].low && v <= rules[i].high) {
            *fields[i] = int(v);
            continue;
        }
        // Text that is not a number gets the "too low" message. The photo-to-photo rule has no
        // messages, so that field goes back to its old value silently.
        const char* message = parsed && v > rules[i].high ? rules[i].tooHigh : rules[i].tooLow;
        if (message)
            ShellMessageBox(wxGetTranslation(message), MenuTextPlain(m_pVYApp->m_Text[kCollageTextCaption]),
                            wxOK | wxICON_INFORMATION, this);
        // ChangeValue puts the last accepted number back without raising a text event.
        m_pText[i]->ChangeValue(wxString::Format("%d", *fields[i]));
        return;
    }
    CalcCollage();
}

void Panel_CL::OnPhotoFrame(wxCommandEvent&)
{
    // The choice reports -1 when nothing is selected, which the clamp turns into 0, no frame.
    // Frames do not alter the places, so a redraw is enough.
    m_Set.m_nFrame = CollageClamp(m_pFrameChoice->GetSelection(), 0, 3);
    Draw();
}

void Panel_CL::OnNextLayout(wxCommandEvent&)
{
    // The settings stay the same; the new tilts and packing orders come from the random source
    // alone.
    CalcCollage();
}

void Panel_CL::CalcCollage()
{
    // The layout needs just the pixel sizes, listed in the order of m_vPhotos, so that the
    // resulting angles and places line up with the photos.
    std::vector<CSize2D<int>> sizes;
    for (const CFltImg& photo : m_vPhotos)
        sizes.emplace_back(photo.Width(), photo.Height());
    // Seeded anew from the time at every layout unless a test gave its own source.
    const FCollageRandom random = m_Random ? m_Random : CollageTimeRandom();
    ::CalcCollage(sizes, m_nCritical, m_Set, random, &m_vAngles, &m_vPlaces);
    Draw();
}

void Panel_CL::Draw()
{
    // The handlers that change a setting reach this method when they succeed, which makes it the
    // one place where the settings are stored.
    SaveSetting();
    // The pointers refer into m_vPhotos, so the list must not change before DrawCollage returns.
    std::vector<const CFltImg*> photos;
    for (const CFltImg& photo : m_vPhotos)
        photos.push_back(&photo);
    DrawCollage(photos, m_vAngles, m_vPlaces, m_Set, &m_pFrame->m_DispMgr);
    m_pFrame->UpdateDisp(true, 0);
}

void Panel_CL::SavePara(const wxString& folder)
{
    ::SavePara(folder, m_Set);
}

void Panel_CL::OnOk(wxCommandEvent&)
{
    // The picture is rendered before the output folder is created, so a canvas that cannot be
    // rendered leaves no empty folder behind.
    const wxString folder = VYGetFolder(wxGetTranslation("Save collage to ..."), this);
    if (folder.empty())
        return;
    wxImage picture;
    if (!RenderCollage(&m_pFrame->m_DispMgr, &picture)) {
        // A canvas made larger than the fields allow, through the Draw menu, is not rendered.
        ShellMessageBox(wxGetTranslation("Wrong parameters"), MenuTextPlain(m_pVYApp->m_Text[kCollageTextCaption]),
                        wxOK | wxICON_ERROR, this);
        return;
    }
    const wxString out = CollageOutputFolder(folder, wxDateTime::Now());
    // An empty name means no folder could be made; the log shows the parent the user chose.
    if (out.empty()) {
        wxLogError("%s", wxGetTranslation("Failed to save: ") + folder);
        m_pApp->ShowLogWindow();
        return;
    }
    const std::vector<wxString> failed = SaveCollageFiles(out, picture, m_Set);
    if (!failed.empty()) {
        wxString list;
        for (const wxString& path : failed)
            list += "\n" + path;
        ShellMessageBox(wxGetTranslation("These files could not be written:") + list,
                        MenuTextPlain(m_pVYApp->m_Text[kCollageTextCaption]), wxOK | wxICON_ERROR, this);
    }
}

void Panel_CL::OnCancel(wxCommandEvent&)
{
    // The panel goes after its own handler has returned.
    CVYFrame* frame = m_pFrame;
    // The lambda captures the frame and not the panel, because the panel is to be gone once
    // ClosePanel_CL has run.
    frame->CallAfter([frame]() { frame->ClosePanel_CL(); });
}
