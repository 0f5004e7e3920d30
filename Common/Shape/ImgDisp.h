#pragma once
// A picture (the displayed float image, owned) drawn into a rectangle, optionally framed by the
// rectangle's outline. In a shape file its pixels go to a PNG file beside the shape file.
#include "Display/FltImg.h"
#include "Foundation/FileReplace.h"
#include "Shape/RectDisp.h"

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

namespace QOR {

// The pictures of image shapes as part of the document their shape file belongs to: while one
// of these exists, the pictures written beside a shape file go into temporaries (Parts) that
// the writer of the shape file commits together with it. Without one each picture replaces its
// file on its own. Made before the body is written (it sets the shape file's path).
class CShapePictures {
public:
    explicit CShapePictures(const wxString& shapeFile);
    ~CShapePictures();
    CShapePictures(const CShapePictures&) = delete;
    CShapePictures& operator=(const CShapePictures&) = delete;

    std::vector<CFileReplace*> Parts() const;
    // A picture could not be written (reported): the document must not be committed.
    bool Failed() const { return m_bFailed; }

    // The collection in force; null when none.
    static CShapePictures* Current() { return s_pCurrent; }
    void Write(const wxString& path, CFltImg& image);

private:
    std::vector<std::unique_ptr<CFileReplace>> m_Files;
    bool m_bFailed = false;
    CShapePictures* m_pEnclosing;
    static CShapePictures* s_pCurrent;
};

class CImgDisp : public CRectDisp {
public:
    // A copy of the image in the rectangle; every interaction switch on, no frame.
    CImgDisp(const CFltImg& image, const CRect<double>& rect, const SColor& colour);
    // An "IMG" record: the rectangle shape copied, the picture opened from the folder of the
    // current shape file. Only the name part of fileName is used, so a record cannot reach
    // outside that folder; only a regular file is opened; an image that cannot be
    // opened stays empty.
    CImgDisp(const CRectDisp& rect, bool frame, const std::string& fileName);
    CImgDisp(const CImgDisp&) = default;
    CImgDisp& operator=(const CImgDisp&) = default;

    // Before a shape file's body is read or written: its path, and the picture count restarts.
    static void ResetShpFileName(const wxString& path);
    // The name (no folder) the next written picture gets: the shape file's base name and
    // "_<n>.png".
    static std::string NextPictureName(int n);

    CFltImg& Image() { return m_Image; }
    bool HasFrame() const { return m_bFrame; }
    void SetFrame(bool frame) { m_bFrame = frame; }

    CShape* Clone() const override { return new CImgDisp(*this); }
    void glDraw(CPt2D<int> origin, double sx, double sy) override;
    bool Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy) override;
    bool WriteEPS(std::ofstream& out) override;
    // Saves the picture beside the shape file (into the document's CShapePictures when there is
    // one; a failure is reported) and writes the "IMG" record with its name.
    bool WriteSHP(std::ofstream& out) override;
    // Pictures are not part of the SVG drawing.
    void WriteSVG(std::ofstream& out) override;
    // A press anywhere on the picture moves it.
    EMSMode HitTest(const CPt2D<double>& p, double tolerance) override;

    static wxString s_strShp;   // the shape file being written or read
    static int s_nIdx;          // pictures written since the last reset

protected:
    bool m_bFrame;
    CFltImg m_Image;
};

}  // namespace QOR
