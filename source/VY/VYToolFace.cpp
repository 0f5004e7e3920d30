// Tool > Feature: face detection, face landmarks and face recognition over a batch.
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>

#include "Display/FaceDetection.h"
#include "MenuTable.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYAdjust.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"

namespace {

// Runs the face commands through one function, FaceDetect, which uses an installed detector if
// there is one and ImgFaceDetection otherwise. Plain detection needs no model; landmarks and
// recognition first resolve a folder and model files, and stop before changing shapes if one is
// absent. Detection and landmarks redraw the window's own shapes. Recognition walks the batch
// twice: once to collect faces and descriptors, and again, after VYNumberPersons has numbered them
// together, to write shape files. The model folder lives on the application object and is shared
// by the commands.
constexpr int kFaceTextRecognition = 340;  // "Face recognition"
const char* const kFaceLandmarkModel = "shape_predictor_68_face_landmarks.dat";
const char* const kFaceAlignModel = "shape_predictor_5_face_landmarks.dat";
const char* const kFaceDescriptorModel = "dlib_face_recognition_resnet_model_v1";

FVYFaceDetector& FaceDetector()
{
    // A function-local static is built on first use, so SetVYFaceDetector can be called at any
    // point of start-up. Both functions reach the same object through the returned reference.
    static FVYFaceDetector detector;
    return detector;
}

// A null model or output pointer means that part is not wanted: plain detection passes four nulls,
// landmarks only the recognition pair. Both branches take the same arguments, so an installed
// detector must honour the same nulls.
int FaceDetect(const QOR::CFltImg& image, std::vector<QOR::CRect<int>>* faces, const char* landmarkModel,
               const char* recognitionModel, std::vector<std::vector<QOR::CPt2D<int>>>* landmarks,
               std::vector<std::vector<float>>* descriptors)
{
    const int W = image.Width(), H = image.Height();
    const QOR::CRect<int> whole(0, 0, W, H);
    if (FaceDetector())
        return FaceDetector()(image.Data(), W, H, whole, faces, landmarkModel, recognitionModel, landmarks,
                              descriptors);
    return QOR::ImgFaceDetection(image.Data(), W, H, whole, faces, landmarkModel, recognitionModel, landmarks,
                                 descriptors);
}

// The face-model folder of the application, asked for when it is empty; empty when cancelled.
wxString FaceModelFolder(CVYFrame* frame)
{
    // This is a reference, so the chosen folder is stored on the application and later commands do
    // not ask again. A cancelled choice leaves it empty, which callers test for.
    wxString& folder = frame->m_pVYApp->m_strFaceDir;
    if (folder.empty())
        folder = VYGetFolder(wxGetTranslation("Select a folder that contains trained face models."), frame,
                             EFileKind::Other);
    return folder;
}

// The model's path in the folder, or empty after "Trained face model not found." (the folder is
// then forgotten, so the next face command asks again).
wxString FaceModelPath(CVYFrame* frame, const wxString& folder, const wxString& name, const wxString& caption)
{
    const wxFileName path(folder, name);
    if (path.FileExists())
        return path.GetFullPath();
    ShellMessageBox(wxGetTranslation("Trained face model not found."), caption, wxOK | wxICON_ERROR, frame);
    // Callers pass their own copy of the folder, so clearing the stored one does not change the
    // argument in use.
    frame->m_pVYApp->m_strFaceDir.clear();
    return wxString();
}

void FaceCountText(QOR::CDispMgr& shapes, int count)
{
    shapes.AddText(wxString::Format(wxGetTranslation("%d faces"), count));
}

}  // namespace

// Returns the detector that was in force, so a caller can put it back later. It is copied out
// before the new one is moved in.
FVYFaceDetector SetVYFaceDetector(FVYFaceDetector detector)
{
    FVYFaceDetector old = FaceDetector();
    FaceDetector() = std::move(detector);
    return old;
}

void CVYFrame::OnToolFeatFaceDetect(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    std::vector<QOR::CRect<int>> faces;
    const int n = FaceDetect(m_FltImg, &faces, nullptr, nullptr, nullptr, nullptr);
    // Detection has finished by now, so the old shapes stay until there is a result to replace
    // them.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    // Both bounds apply: a zero or negative n draws nothing, and a large n cannot run past the
    // vector.
    for (int k = 0; k < n && k < static_cast<int>(faces.size()); ++k)
        m_DispMgr.AddRect(faces[size_t(k)], QOR::SColor(255, 0, 0), false);
    FaceCountText(m_DispMgr, static_cast<int>(faces.size()));
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolFeatFaceLandmark(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString folder = FaceModelFolder(this);
    if (folder.empty())
        return;
    const wxString model = FaceModelPath(this, folder, kFaceLandmarkModel, Caption(event.GetId()));
    if (model.empty())
        return;
    std::vector<QOR::CRect<int>> faces;
    std::vector<std::vector<QOR::CPt2D<int>>> landmarks;
    // The buffer made by mb_str() lives until the end of this statement, which covers the whole
    // call; its pointer must not be kept longer.
    const int n = FaceDetect(m_FltImg, &faces, model.mb_str().data(), nullptr, &landmarks, nullptr);
    m_DispMgr.Clear(-1);
    EndCreateShape();
    const QOR::SColor green(0, 255, 0);
    for (int k = 0; k < n && k < static_cast<int>(landmarks.size()); ++k) {
        const std::vector<QOR::CPt2D<int>>& points = landmarks[size_t(k)];
        // The outline table indexes into a set of 68 points, so another count cannot use it and is
        // drawn as single points instead.
        if (points.size() == 68) {
            for (const SVYFaceOutline& outline : kVYFaceOutlines)
                m_DispMgr.AddPolygon(QOR::CPoly2D<int>(points.data() + outline.first, outline.last - outline.first + 1),
                                     outline.closed, green, false);
        } else {
            for (const QOR::CPt2D<int>& p : points)
                m_DispMgr.AddPoint(p, 0, 2.0f, green, false);
        }
    }
    // Runs before the count text is added, so it touches only the landmark shapes.
    for (int i = 0; i < m_DispMgr.GetCount(); ++i)
        m_DispMgr.GetPtr(i)->SetLineWidth(0);
    FaceCountText(m_DispMgr, static_cast<int>(faces.size()));
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolFeatFaceRecog(wxCommandEvent&)
{
    // Its own label captions its questions and its progress.
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kFaceTextRecognition]);
    if (m_ImgBatch.GetCount() == 0) {
        ShellMessageBox(wxGetTranslation("Please load source images into a batch."), caption,
                        wxOK | wxICON_INFORMATION, this);
        return;
    }
    // Both passes move the batch selection, so the user's choice is kept for the end.
    const int selected = m_ImgBatch.GetSel();
    const int N = m_ImgBatch.GetCount();
    QOR::SFontInfo font(12, 70, 90, 400, "Times New Roman");
    const wxString folder = FaceModelFolder(this);
    if (folder.empty())
        return;
    const wxString align = FaceModelPath(this, folder, kFaceAlignModel, caption);
    if (align.empty())
        return;
    // The descriptor model takes its extension from the alignment file just found, giving a name
    // that ends in "v1.dat".
    const wxString descriptor =
        FaceModelPath(this, folder, wxString(kFaceDescriptorModel) + "." + wxFileName(align).GetExt(), caption);
    if (descriptor.empty())
        return;
    wxString exportFolder;
    if (!SelectExportFolder(caption, &exportFolder))
        return;

    std::vector<QOR::CRect<int>> faces;
    std::vector<std::vector<float>> descriptors;
    // Running totals let one flat list serve all entries. With 2, 0 and 3 faces, through is 2, 2,
    // 5: entry 0 owns faces 0 and 1, entry 1 none, entry 2 faces 2 to 4.
    std::vector<int> through(size_t(N), 0);  // faces of the entries up to and including i
    QOR::CImgBatch written;
    {
        // Two passes of N steps report positions 0 to 2N - 1, so the maximum is 2N - 1.
        CShellProgress progress(caption, wxGetTranslation("Progress"), 2 * N - 1, this);
        bool aborted = false;
        for (int i = 0; i < N; ++i) {
            m_ImgBatch.SetSel(i);
            if (!progress.Update(i, wxGetTranslation("Working on: ") + m_ImgBatch.GetFullName())) {
                aborted = true;
                break;
            }
            // Every entry is read aside: the window's own image and shapes stay as they are.
            QOR::CFltImg image;
            QOR::CDispMgr shapes;
            wxString imageName;
            int found = 0;
            if (m_ImgBatch.GetFltImg(&image, &shapes, &imageName) == 1) {
                std::vector<QOR::CRect<int>> entryFaces;
                std::vector<std::vector<QOR::CPt2D<int>>> landmarks;
                std::vector<std::vector<float>> entryDescriptors;
                FaceDetect(image, &entryFaces, align.mb_str().data(), descriptor.mb_str().data(), &landmarks,
                           &entryDescriptors);
                // Pads or cuts the descriptors to one per face. Without this, index k in
                // descriptors, and so in persons, could point at another face than index k in
                // faces.
                entryDescriptors.resize(entryFaces.size());
                found = static_cast<int>(entryFaces.size());
                faces.insert(faces.end(), entryFaces.begin(), entryFaces.end());
                descriptors.insert(descriptors.end(), entryDescriptors.begin(), entryDescriptors.end());
            }
            // An entry that could not be read adds 0 and repeats the previous total, which gives
            // it an empty range in the second pass.
            through[size_t(i)] = (i > 0 ? through[size_t(i) - 1] : 0) + found;
        }
        // Numbering takes the descriptors of the whole batch at once, so no label can be drawn
        // until the first pass is complete.
        const std::vector<int> persons = VYNumberPersons(descriptors);
        for (int i = 0; i < N && !aborted; ++i) {
            m_ImgBatch.SetSel(i);
            if (!progress.Update(N + i, wxGetTranslation("Working on: ") + m_ImgBatch.GetFullName()))
                break;
            QOR::CFltImg image;
            QOR::CDispMgr shapes;
            wxString imageName;
            if (m_ImgBatch.GetFltImg(&image, &shapes, &imageName) != 1)
                continue;
            // Shapes loaded with the entry are dropped, so its file holds just the new rectangles
            // and numbers.
            shapes.Clear(-1);
            shapes.SetCanvSize(image.Width(), image.Height());
            for (int k = i > 0 ? through[size_t(i) - 1] : 0; k < through[size_t(i)]; ++k) {
                const QOR::CRect<int>& r = faces[size_t(k)];
                // The label scales with the face: a rectangle 90 pixels high gets point size 30.
                font.nPointSize = (r.bottom - r.top) / 3;
                shapes.AddRect(r, QOR::SColor(255, 0, 0), false);
                // Person numbers count from 0 and are shown from 1. The text is centred on the
                // rectangle and sits on its top edge.
                shapes.AddText(wxString::Format("%d", persons[size_t(k)] + 1),
                               QOR::CPt2D<double>((r.left + r.right) / 2, r.top), 0, QOR::HorAlignCenter,
                               QOR::VerAlignBottom, font, QOR::SColor(255, 0, 0), false);
            }
            // An entry without faces gets no file and is not added to written.
            if (shapes.GetCount() == 0)
                continue;
            // With no export folder the output goes beside the batch entry; otherwise only the
            // entry's file name is kept and joined to the folder.
            wxFileName base(exportFolder.empty() ? m_ImgBatch.GetFullPath()
                                                 : wxFileName(exportFolder, m_ImgBatch.GetFullName()).GetFullPath());
            // An image name reported by the entry replaces the file name but not the folder. An
            // entry list.shp that reports a.jpg is saved as a.shp, with a.jpg as its image.
            if (!imageName.empty())
                base.SetFullName(wxFileName(imageName).GetFullName());
            wxFileName shapePath(base);
            shapePath.SetExt("shp");
            const wxString imageFile = base.GetFullName();
            // Only paths that were really saved enter the new batch.
            if (QOR::SaveSHP(shapePath.GetFullPath().wc_str(), imageFile.wc_str(), &image, &shapes))
                written.Add(shapePath.GetFullPath());
        }
    }
    m_ImgBatch.Swap(written);
    m_ImgBatch.SetSel(selected);
    UpdateDisp(false, 2);
}
