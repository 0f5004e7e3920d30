#pragma once
// The camera face demo: while it is on, the camera thread finds the faces of every frame, covers
// each with a mask picture placed on the eyes (the masks take turns every six seconds) and stamps
// two logos and a turning emblem into the frame. The pictures come from the folder KWENFaces of
// the user's data folder:
//   QORLogo.png   corner logo, bottom left
//   KWENLogo.png  top logo, top centre
//   VYLogo.png    emblem, turned one degree per grabbed frame, beside the corner logo
//   FaceMask/     mask pictures "<text>_<eye distance>_<eye height>.png", subfolders included
// White is transparent in every picture. Missing or unreadable pictures are skipped quietly.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Display/DispToolkit.h"
#include "Display/FltImg.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

// The anchor of a mask picture from its file name "<text>_<eye distance>_<eye height>.png" (the
// folder and the extension are ignored): false unless the name has exactly three "_" parts,
// 0 < eye distance < width and 0 <= eye height < height.
bool FaceMaskAnchor(const std::string& path, int width, int height, QOR::CPt2D<int>* anchor);

// Advances the count of masked frames and returns the mask this frame shows: each of the masks
// stays six seconds at fps frames per second, then the next follows, the first after the last.
int FaceMaskIndex(int* counter, int masks, float fps);

// Where a mask of width x height with the given anchor goes on a face: its scaled size and its
// top-left corner in the frame, so that its eyes fall on the face's eye points. Size 0 when the
// placement lies beyond a billion pixels (a degenerate anchor on a huge face).
struct SFaceMaskPlace {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};
SFaceMaskPlace FaceMaskPlacement(const QOR::CRect<int>& face, int width, int height, const QOR::CPt2D<int>& anchor);

// The demo's folder for a given environment: $XDG_DATA_HOME/wexlo/KWENFaces, else
// $HOME/.local/share/wexlo/KWENFaces (unset, empty or relative values count as missing); empty
// when neither names a folder. FaceDemoFolder reads the environment.
std::filesystem::path FaceDemoFolderFor(const char* xdgDataHome, const char* home);
std::filesystem::path FaceDemoFolder();

// The detector of the demo: the faces of a w x h float plane (rectangles only), their number
// returned. By default the library's ImgFaceDetection over the whole plane without model files;
// tests put one of their own in place (an empty function restores the library's). Returns the old
// one. A demo takes the detector installed when it is made.
using FFaceDemoDetector = std::function<int(const float* img, int w, int h, std::vector<QOR::CRect<int>>* faces)>;
FFaceDemoDetector SetFaceDemoDetector(FFaceDemoDetector detector);

// Runs the detector on a thread of its own, so that the camera thread waits for the faces in
// 10 ms slices and answers a stop at once, however long a frame takes. The detector keeps its
// model loaded on that thread from frame to frame. When the system starts no thread for it, the
// detector runs on the caller's thread (a stop is then answered once the frame is examined).
class CFaceDemoWorker {
public:
    explicit CFaceDemoWorker(FFaceDemoDetector detector);
    // Lets a detection under way finish, then ends the thread.
    ~CFaceDemoWorker();
    CFaceDemoWorker(const CFaceDemoWorker&) = delete;
    CFaceDemoWorker& operator=(const CFaceDemoWorker&) = delete;

    // The faces of a copy of the plane. Gives up as soon as stop is set: false, faces untouched
    // (a detection given up finishes unseen; the next call waits for it first).
    bool Detect(const float* img, int w, int h, std::vector<QOR::CRect<int>>* faces, const std::atomic<bool>& stop);

    // Workers whose thread has not ended yet, in the whole program.
    static int Alive();

private:
    void Run();

    FFaceDemoDetector m_Detect;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<float> m_vPlane;  // the worker's alone while it detects
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<QOR::CRect<int>> m_vFound;
    bool m_bJob = false;   // a plane waits
    bool m_bBusy = false;  // a plane is being examined
    bool m_bDone = false;  // faces of the last plane are ready
    bool m_bQuit = false;
    std::thread m_Thread;
};

// The demo's state on one camera thread: the pictures (read once), the mask counter and the faces
// of the current frame.
class CCamFaceDemo {
public:
    struct SMask {
        QOR::SDispPicture picture;
        QOR::CPt2D<int> anchor;  // eye distance, eye height
    };

    // An empty detector: the one installed by SetFaceDemoDetector.
    explicit CCamFaceDemo(std::filesystem::path folder, FFaceDemoDetector detector = {});

    // The per-frame step: nothing for an empty frame or with the demo off; else the pictures are
    // read (once), the faces found and masked and the logos pasted. frames: frames grabbed since
    // the camera started (the emblem's angle in degrees); fps: the desired frame rate. False when
    // stop was set while the faces were being found: the frame is left as it was.
    bool KWENFacesDemo(QOR::CFltImg* frame, bool on, float fps, int frames, const std::atomic<bool>& stop);
    void LoadImages();
    bool DetectFace(QOR::CFltImg* frame, float fps, const std::atomic<bool>& stop);
    void MaskFaces(QOR::CFltImg* frame, float fps);
    void PrintLogo(QOR::CFltImg* frame, int frames);

    // The faces of the last frame, handed to the window by a swap.
    std::vector<QOR::CRect<int>> m_vFaces;
    int m_nMaskCounter = 0;  // masked frames
    bool m_bLoaded = false;
    const std::vector<SMask>& Masks() const { return m_vMasks; }

private:
    std::filesystem::path m_Folder;
    FFaceDemoDetector m_Detect;
    std::unique_ptr<CFaceDemoWorker> m_pWorker;  // started by the first detection
    QOR::SDispPicture m_CornerLogo;
    QOR::SDispPicture m_TopLogo;
    QOR::CFltImg m_Emblem;
    std::vector<SMask> m_vMasks;
};
