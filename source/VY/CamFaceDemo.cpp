/*
 * Paints masks over the faces of camera frames and stamps logos into them, one KWENFacesDemo call
 * per frame. The first call with the demo on reads the pictures; then come detection, masks and
 * logos in that order, and a stop during detection ends the call before a pixel changes. Detection
 * runs through CFaceDemoWorker: caller and worker thread share one plane, one result list and four
 * flags under one mutex, and a single condition variable signals both ways. The installed detector
 * is program-wide, but a demo copies it when constructed, so a later change does not reach it.
 */
#include "VY/CamFaceDemo.h"
#include "Foundation/Parallel.h"
#include "Foundation/SmallFunctions.h"

#include <wx/string.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "Display/FaceDetection.h"
#include "VY/VYAdjust.h"

namespace {

// A whole decimal number filling the text, else false.
bool FaceDemoNumber(const std::string& text, int* value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it cannot use, so "12a" is refused by ptr == end,
    // and a value beyond int by ec. A leading minus is accepted, so callers check the range
    // themselves.
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

constexpr int kFaceDemoSliceMs = 10;  // a stop is answered within one slice
const QOR::SColor kFaceDemoWhite(255, 255, 255);

// Guards g_FaceDemoDetector; hold it both to replace and to copy the detector, since a
// std::function must not be read while it is assigned.
std::mutex g_FaceDemoDetectorMutex;
FFaceDemoDetector g_FaceDemoDetector;
std::atomic<int> g_FaceDemoWorkers {0};

int FaceDemoLibraryDetector(const float* img, int w, int h, std::vector<QOR::CRect<int>>* faces)
{
    return QOR::ImgFaceDetection<float>(img, w, h, QOR::CRect<int>(0, 0, w, h), faces, nullptr, nullptr, nullptr,
                                        nullptr);
}

// A picture file through the installed toolkit, without messages; false when it cannot be read.
bool FaceDemoLoad(const std::filesystem::path& path, QOR::SDispPicture* picture)
{
    QOR::CDispToolkit* toolkit = QOR::GetDispToolkit();
    if (!toolkit)
        return false;
    std::error_code error;
    // The error_code form returns false for an unreadable path instead of throwing. The caller's
    // picture is assigned only after every check, so a failed load leaves it as it was.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::wstring name = QOR::WideFromPath(path);
    QOR::SDispPicture loaded;
    if (name.empty() || !toolkit->LoadPicture(name.c_str(), &loaded, true) || !loaded.IsOk())
        return false;
    *picture = std::move(loaded);
    return true;
}

// The part of the picture scaled to w x h that falls on part (in scaled coordinates), by the
// nearest-neighbour rule of ScalePicture: only what shows in the frame is made, so a mask blown
// up on a huge face needs no more memory than the frame.
QOR::SDispPicture FaceDemoScaledPart(const QOR::SDispPicture& picture, int w, int h, const QOR::CRect<int>& part)
{
    QOR::SDispPicture out(part.right - part.left, part.bottom - part.top);
    for (int y = part.top; y < part.bottom; ++y) {
        // part must lie within 0 .. w and 0 .. h, which keeps sx and sy inside the picture: 100
        // rows scaled to 250 take scaled row 249 from 249 * 100 / 250 = 99, the last one. The
        // product is 64-bit because a scaled size may approach a billion.
        const int64_t sy = int64_t(y) * picture.height / h;
        for (int x = part.left; x < part.right; ++x) {
            const int64_t sx = int64_t(x) * picture.width / w;
            const unsigned char* from = picture.rgb.data() + (size_t(sy) * size_t(picture.width) + size_t(sx)) * 3;
            unsigned char* to =
                out.rgb.data() + (size_t(y - part.top) * size_t(out.width) + size_t(x - part.left)) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return out;
}

// A grey frame takes its displayed colours as colour planes before a picture goes in, so the
// rest of it keeps the look it had.
void FaceDemoColourFrame(QOR::CFltImg* frame)
{
    if (frame->HasTrueColor())
        return;
    const QOR::SDispPicture* shown = frame->GetwxImage();
    if (shown && shown->IsOk())
        frame->SetTrueColor(shown->rgb.data(), shown->rgb.size());
}

// ext must be lower case and include the dot: "Smile.PNG" matches ".png".
bool FaceDemoLowerExtIs(const std::filesystem::path& path, const char* ext)
{
    std::string e = path.extension().string();
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // signed char can hold.
    for (char& c : e)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return e == ext;
}

}  // namespace

bool FaceMaskAnchor(const std::string& path, int width, int height, QOR::CPt2D<int>* anchor)
{
    const std::string stem = std::filesystem::path(path).stem().string();
    // One part exists from the start, so "smile_120_80" gives 3 parts and passes, while
    // "big_smile_120_80" gives 4 and is refused.
    std::vector<std::string> parts(1);
    for (char c : stem) {
        if (c == '_')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    int distance = 0, eyeHeight = 0;
    if (parts.size() != 3 || !FaceDemoNumber(parts[1], &distance) || !FaceDemoNumber(parts[2], &eyeHeight))
        return false;
    // The distance is a divisor in FaceMaskPlacement, so 0 must not get through. The anchor is
    // written only when both numbers pass.
    if (distance <= 0 || distance >= width || eyeHeight < 0 || eyeHeight >= height)
        return false;
    *anchor = QOR::CPt2D<int>(distance, eyeHeight);
    return true;
}

int FaceMaskIndex(int* counter, int masks, float fps)
{
    if (masks <= 0)
        return 0;
    // A rate of 0, a negative one, infinity and NaN all count as one frame per second.
    const float rate = std::isfinite(fps) && fps > 0.0f ? std::min(fps, 1000.0f) : 1.0f;
    const int rounded = std::max(1, int(std::lround(rate)));
    ++*counter;
    // With 3 masks at 30 fps the count wraps at 6 * 90 = 540 and each mask holds 180 frames:
    // counts 0 to 179 show mask 0, 180 to 359 mask 1, 360 to 539 mask 2.
    if (*counter >= 6 * int(float(masks) * rate + 0.5f))
        *counter = 0;
    // The modulo matters for fractional rates: 3 masks at 12.4 fps wrap at 6 * 37 = 222 but hold
    // 72 frames each, so counts 216 to 221 would give index 3, past the last mask.
    return (*counter / (6 * rounded)) % masks;
}

SFaceMaskPlace FaceMaskPlacement(const QOR::CRect<int>& face, int width, int height, const QOR::CPt2D<int>& anchor)
{
    const QOR::CPt2D<int> c((face.left + face.right) / 2, (face.top + face.bottom) / 2);
    // The eye points are taken halfway from the upper corners to the centre: a face from (100,
    // 100) to (300, 300) has them at (150, 150) and (250, 150), 100 apart.
    const QOR::CPt2D<int> a = QOR::MidPoint(QOR::CPt2D<int>(face.left, face.top), c);
    const QOR::CPt2D<int> b = QOR::MidPoint(QOR::CPt2D<int>(face.right, face.top), c);
    const double s = QOR::Distance(a, b) / double(anchor.x);
    SFaceMaskPlace place;
    // The mask's eyes are taken to be centred across its width. For that face, a 400 x 300 mask
    // with anchor (200, 150) gives s = 0.5, size 200 x 150 and shift 50, so it goes to (100, 75)
    // and its eyes land on x = 150 and 250.
    const double sw = s * width + 0.5, sh = s * height + 0.5, shift = 0.5 * s * (width - anchor.x);
    const double top = (a.y + b.y) * 0.5 - s * anchor.y;
    // A placement past the range of the frame's coordinates is left out (size 0).
    const double limit = 1e9;
    // Written as a negated "all below" so that NaN, which fails every comparison, is left out too.
    // The check must precede the conversions to int, which are undefined for values out of range.
    if (!(sw < limit && sh < limit && std::fabs(shift) < limit && std::fabs(top) < limit))
        return place;
    place.width = int(sw);
    place.height = int(sh);
    place.x = a.x - int(shift);
    place.y = int(top);
    return place;
}

std::filesystem::path FaceDemoFolderFor(const char* xdgDataHome, const char* home)
{
    std::filesystem::path base;
    // Testing the first character for '/' covers the empty and the relative value at once.
    if (xdgDataHome && xdgDataHome[0] == '/')
        base = xdgDataHome;
    else if (home && home[0] == '/')
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return {};
    return base / "wexlo" / "KWENFaces";
}

std::filesystem::path FaceDemoFolder()
{
    return FaceDemoFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

FFaceDemoDetector SetFaceDemoDetector(FFaceDemoDetector detector)
{
    std::lock_guard<std::mutex> lock(g_FaceDemoDetectorMutex);
    FFaceDemoDetector old = std::move(g_FaceDemoDetector);
    g_FaceDemoDetector = std::move(detector);
    return old;
}

namespace {

// The faces the detector finds in a plane; none when it fails.
void FaceDemoDetect(const FFaceDemoDetector& detect, const float* img, int w, int h,
                    std::vector<QOR::CRect<int>>* faces)
{
    faces->clear();
    // The detector may run on the worker's thread, where an exception leaving Run would end the
    // program. Faces found before the throw are dropped, and the detector's return value is not
    // used.
    try {
        if (detect)
            detect(img, w, h, faces);
    } catch (const std::exception&) {
        faces->clear();
    }
}

}  // namespace

CFaceDemoWorker::CFaceDemoWorker(FFaceDemoDetector detector) : m_Detect(std::move(detector))
{
    // Counted before the start and taken back if no thread came up, so Alive is never short of a
    // running worker.
    ++g_FaceDemoWorkers;
    if (!QOR::TryStartThread(&m_Thread, [this] { Run(); }))
        --g_FaceDemoWorkers;
}

CFaceDemoWorker::~CFaceDemoWorker()
{
    if (!m_Thread.joinable())
        return;
    {
        // Setting the flag under the lock keeps it from falling between the worker's test of its
        // condition and its going to sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bQuit = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
    --g_FaceDemoWorkers;
}

int CFaceDemoWorker::Alive()
{
    return g_FaceDemoWorkers;
}

void CFaceDemoWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_bJob || m_bQuit; });
        // Waking without a job means quit. A job that was posted before the quit is still examined
        // first.
        if (!m_bJob)
            return;
        m_bJob = false;
        m_bBusy = true;
        // The detector runs unlocked so that Detect can keep testing stop meanwhile. Reading the
        // plane and its size without the lock relies on Detect not touching them while m_bJob or
        // m_bBusy is set.
        lock.unlock();
        std::vector<QOR::CRect<int>> found;
        FaceDemoDetect(m_Detect, m_vPlane.data(), m_nWidth, m_nHeight, &found);
        lock.lock();
        m_vFound.swap(found);
        m_bBusy = false;
        m_bDone = true;
        m_Changed.notify_all();
    }
}

bool CFaceDemoWorker::Detect(const float* img, int w, int h, std::vector<QOR::CRect<int>>* faces,
                             const std::atomic<bool>& stop)
{
    if (!img || w <= 0 || h <= 0)
        return false;
    if (!m_Thread.joinable()) {
        FaceDemoDetect(m_Detect, img, w, h, faces);
        return true;
    }
    const auto slice = std::chrono::milliseconds(kFaceDemoSliceMs);
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A detection given up before must end before its plane is replaced.
    while (m_bJob || m_bBusy) {
        if (stop)
            return false;
        // Setting stop notifies nobody here, so the wait has to end by itself after each slice for
        // the flag to be seen.
        m_Changed.wait_for(lock, slice);
    }
    try {
        // The worker needs its own copy because the caller may give up and reuse the frame while
        // the detector is still reading. Without memory for it the frame counts as one without
        // faces, not as a stop.
        m_vPlane.assign(img, img + size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        faces->clear();
        return true;
    }
    m_nWidth = w;
    m_nHeight = h;
    // Still true from the previous detection, including one given up; left set, the loop below
    // would return that frame's faces at once.
    m_bDone = false;
    m_bJob = true;
    m_Changed.notify_all();
    while (!m_bDone) {
        if (stop)
            return false;
        m_Changed.wait_for(lock, slice);
    }
    faces->swap(m_vFound);
    m_vFound.clear();
    return true;
}

CCamFaceDemo::CCamFaceDemo(std::filesystem::path folder, FFaceDemoDetector detector)
    : m_Folder(std::move(folder)), m_Detect(std::move(detector))
{
    if (!m_Detect) {
        // The lock covers both the test and the copy, so the detector cannot be replaced between
        // them.
        std::lock_guard<std::mutex> lock(g_FaceDemoDetectorMutex);
        m_Detect = g_FaceDemoDetector ? g_FaceDemoDetector : FFaceDemoDetector(FaceDemoLibraryDetector);
    }
}

bool CCamFaceDemo::KWENFacesDemo(QOR::CFltImg* frame, bool on, float fps, int frames, const std::atomic<bool>& stop)
{
    if (frame->IsEmpty() || !on)
        return true;
    if (!m_bLoaded)
        LoadImages();
    if (!DetectFace(frame, fps, stop))
        return false;
    // Stamped after the masks, so the logos lie on top where they overlap.
    PrintLogo(frame, frames);
    return true;
}

void CCamFaceDemo::LoadImages()
{
    // Set before anything is read, so missing pictures are not searched for again on every frame.
    m_bLoaded = true;
    if (m_Folder.empty())
        return;
    if (!FaceDemoLoad(m_Folder / "QORLogo.png", &m_CornerLogo))
        m_CornerLogo = QOR::SDispPicture();
    if (!FaceDemoLoad(m_Folder / "KWENLogo.png", &m_TopLogo))
        m_TopLogo = QOR::SDispPicture();
    QOR::SDispPicture emblem;
    if (FaceDemoLoad(m_Folder / "VYLogo.png", &emblem))
        VYTakePicture(&m_Emblem, emblem);
    // Every "*.png" below the mask folder, hidden ones included, in name order; links to
    // folders are not followed, unreadable folders are passed over.
    std::vector<std::filesystem::path> files;
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    std::filesystem::recursive_directory_iterator it(m_Folder / "FaceMask", options, error), end;
    for (; !error && it != end; it.increment(error)) {
        // A separate error code per entry: one that cannot be examined is skipped without ending
        // the walk, which stops on error.
        std::error_code kind;
        if (it->is_regular_file(kind) && FaceDemoLowerExtIs(it->path(), ".png"))
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting fixes the order in which the masks take turns.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        SMask mask;
        if (!FaceDemoLoad(file, &mask.picture))
            continue;
        if (!FaceMaskAnchor(file.string(), mask.picture.width, mask.picture.height, &mask.anchor))
            continue;
        m_vMasks.push_back(std::move(mask));
    }
}

bool CCamFaceDemo::DetectFace(QOR::CFltImg* frame, float fps, const std::atomic<bool>& stop)
{
    if (!m_pWorker)
        m_pWorker = std::make_unique<CFaceDemoWorker>(m_Detect);
    std::vector<QOR::CRect<int>> faces;
    if (!m_pWorker->Detect(frame->Data(), frame->Width(), frame->Height(), &faces, stop))
        return false;
    // Reached only when the detection was completed, so a stop leaves the previous faces in
    // m_vFaces.
    m_vFaces.swap(faces);
    MaskFaces(frame, fps);
    return true;
}

void CCamFaceDemo::MaskFaces(QOR::CFltImg* frame, float fps)
{
    // Returning before FaceMaskIndex keeps the counter still on frames without a face, so a mask's
    // six seconds count masked frames only.
    if (m_vFaces.empty() || m_vMasks.empty())
        return;
    const SMask& mask = m_vMasks[size_t(FaceMaskIndex(&m_nMaskCounter, int(m_vMasks.size()), fps))];
    const int w = frame->Width(), h = frame->Height();
    for (const QOR::CRect<int>& face : m_vFaces) {
        const SFaceMaskPlace place = FaceMaskPlacement(face, mask.picture.width, mask.picture.height, mask.anchor);
        if (place.width <= 0 || place.height <= 0)
            continue;
        // The scaled mask's part inside the frame, in the mask's own coordinates.
        const int64_t left = std::max<int64_t>(0, -int64_t(place.x));
        const int64_t top = std::max<int64_t>(0, -int64_t(place.y));
        const int64_t right = std::min<int64_t>(place.width, int64_t(w) - place.x);
        const int64_t bottom = std::min<int64_t>(place.height, int64_t(h) - place.y);
        if (left >= right || top >= bottom)
            continue;
        // In a frame 640 wide, a mask 200 wide at x = -30 keeps columns 30 to 199 and is inserted
        // at 0; at x = 600 it keeps columns 0 to 39.
        const QOR::CRect<int> part {int(left), int(top), int(right), int(bottom)};
        try {
            const QOR::SDispPicture scaled = FaceDemoScaledPart(mask.picture, place.width, place.height, part);
            // Done only once the scaled part exists, so running out of memory while scaling leaves
            // a grey frame grey. The faces after that one then stay unmasked.
            FaceDemoColourFrame(frame);
            frame->Insert(scaled, place.x + part.left, place.y + part.top, 255, 255, 255);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

void CCamFaceDemo::PrintLogo(QOR::CFltImg* frame, int frames)
{
    const int w = frame->Width(), h = frame->Height();
    if (m_CornerLogo.IsOk() || m_TopLogo.IsOk() || !m_Emblem.IsEmpty())
        FaceDemoColourFrame(frame);
    if (m_CornerLogo.IsOk())
        frame->Insert(m_CornerLogo, 5, h - m_CornerLogo.height - 10, 255, 255, 255);
    if (m_TopLogo.IsOk())
        frame->Insert(m_TopLogo, (w - m_TopLogo.width) / 2, 5, 255, 255, 255);
    if (m_Emblem.IsEmpty())
        return;
    // Turned into a white picture of its own size: the corners it leaves stay transparent.
    const int ew = m_Emblem.Width(), eh = m_Emblem.Height();
    QOR::CFltImg turned;
    // The background must match the emblem's kind, colour or grey, and be white, the colour Insert
    // is told to leave out.
    if (m_Emblem.HasTrueColor())
        turned.Alloc(ew, eh, kFaceDemoWhite);
    else
        turned.Alloc(ew, eh, 255.0f);
    // One degree per grabbed frame, in hundredths of a degree.
    const int angle = int((int64_t(frames) % 360) * 100);
    // Frame 725 gives 725 % 360 = 5, so an angle of 500.
    if (!m_Emblem.Rotate(&turned, angle, false))
        return;
    const QOR::SDispPicture* picture = turned.GetwxImage();
    if (!picture)
        return;
    // The corner logo starts at x = 5, so the emblem follows it after a gap of 5 pixels: a logo
    // 120 wide ends at column 124 and the emblem starts at 130.
    const int x = m_CornerLogo.IsOk() ? m_CornerLogo.width + 10 : 10;
    frame->Insert(*picture, x, h - eh - 7, 255, 255, 255);
}
