/*
 * Draws a picture into a rectangle on screen and in EPS, and stores it in shape files as an "IMG"
 * record plus a numbered PNG file beside them. The shape file's path and the picture counter are
 * static, so ResetShpFileName, which the CShapePictures constructor calls, has to run before
 * records are written or read. WriteSHP hands its picture to the current CShapePictures if there
 * is one, which saves it to a temporary for a joint commit; otherwise it saves the PNG directly.
 */
#include "Shape/ImgDisp.h"
#include "Foundation/SmallFunctions.h"

#include "Shape/ShapeOutput.h"

#include <wx/filename.h>

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <fstream>

namespace QOR {

wxString CImgDisp::s_strShp;
int CImgDisp::s_nIdx = 0;
CShapePictures* CShapePictures::s_pCurrent = nullptr;

namespace {

// The file beside the current shape file; empty for a name without a usable name part.
wxString PictureBesideShapeFile(const wxString& name)
{
    // With /d/scan.shp as the shape file, "../x/a_1.png" is cut to "a_1.png" and gives /d/a_1.png.
    const wxString bare = wxFileName(name, wxPATH_NATIVE).GetFullName();
    if (bare.empty() || bare == "." || bare == "..")
        return wxString();
    wxFileName path(CImgDisp::s_strShp);
    path.SetFullName(bare);
    return path.GetFullPath();
}

}  // namespace

// The enclosing collection is remembered before the body replaces s_pCurrent, and the destructor
// puts it back; nested collections must therefore end in reverse order of their creation.
CShapePictures::CShapePictures(const wxString& shapeFile) : m_pEnclosing(s_pCurrent)
{
    CImgDisp::ResetShpFileName(shapeFile);
    s_pCurrent = this;
}

CShapePictures::~CShapePictures()
{
    s_pCurrent = m_pEnclosing;
}

// The pointers stay owned by this object and must not outlive it. Pictures written after the call
// are missing from the result, so ask once the body is complete.
std::vector<CFileReplace*> CShapePictures::Parts() const
{
    std::vector<CFileReplace*> parts;
    for (const std::unique_ptr<CFileReplace>& file : m_Files)
        parts.push_back(file.get());
    return parts;
}

void CShapePictures::Write(const wxString& path, CFltImg& image)
{
    auto file = std::make_unique<CFileReplace>();
    if (!file->Begin(path.wc_str(), "CImgDisp::WriteSHP")) {
        m_bFailed = true;
        return;
    }
    // A failed save is marked on the part, which still joins the list; m_bFailed records only a
    // temporary that could not be begun.
    if (!image.Save(file->TempPath().c_str()))
        file->Fail();
    m_Files.push_back(std::move(file));
}

CImgDisp::CImgDisp(const CFltImg& image, const CRect<double>& rect, const SColor& colour)
    : CRectDisp(rect, colour, true), m_bFrame(false), m_Image(image)
{
}

CImgDisp::CImgDisp(const CRectDisp& rect, bool frame, const std::string& fileName) : CRectDisp(rect), m_bFrame(frame)
{
    // Names are UTF-8 in the shape file; any folder in the name is dropped.
    const wxString path = PictureBesideShapeFile(wxString::FromUTF8(fileName.data(), fileName.size()));
    // Only a regular file: a pipe or device named in a file must not block or be read.
    std::error_code ec;
    // With ec given, a missing or unreachable file yields false instead of an exception, and the
    // image stays empty.
    if (!path.empty() && std::filesystem::is_regular_file(PathFromWide(path.ToStdWstring()), ec))
        m_Image.Open(path.wc_str());
}

void CImgDisp::ResetShpFileName(const wxString& path)
{
    // Numbering starts over, so writing the same shapes again gives the same picture names.
    s_nIdx = 0;
    s_strShp = path;
}

std::string CImgDisp::NextPictureName(int n)
{
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "_%d.png", n);
    return ToUtf8(wxFileName(s_strShp).GetName()) + suffix;
}

void CImgDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    if (!m_Image.IsEmpty()) {
        const SDispPicture* picture = m_Image.GetwxImage();
        if (picture && picture->IsOk()) {
            // The RGB rows are packed without padding. OpenGL's default alignment of 4 would read
            // a 5-pixel row of 15 bytes as 16 and skew the picture.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // glDrawPixels stacks rows upwards from the raster position; the negative vertical
            // zoom makes them run downwards from the top edge.
            glPixelZoom(static_cast<float>((m_Rect.right - m_Rect.left) / m_Image.Width()),
                        static_cast<float>(-(m_Rect.bottom - m_Rect.top) / m_Image.Height()));
            glRasterPos2d(RoundPixel(m_Rect.left * sx) + origin.x, RoundPixel(m_Rect.top * sy) + origin.y);
            glDrawPixels(picture->width, picture->height, GL_RGB, GL_UNSIGNED_BYTE, picture->rgb.data());
        }
    }
    // Drawn after the picture so that the outline lies on top of it.
    if (m_bFrame)
        CRectDisp::glDraw(origin, sx, sy);
}

bool CImgDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    // Each edge is rounded on its own, so pictures that share an edge meet without a gap or
    // overlap.
    const CRect<int> target(RoundPixel(m_Rect.left * sx) + origin.x, RoundPixel(m_Rect.top * sy) + origin.y,
                            RoundPixel(m_Rect.right * sx) + origin.x, RoundPixel(m_Rect.bottom * sy) + origin.y);
    m_Image.Draw(dc, target);
    if (m_bFrame)
        CRectDisp::Draw(dc, origin, sx, sy);
    return false;
}

bool CImgDisp::WriteEPS(std::ofstream& out)
{
    // Top and bottom exchanged: the picture's rows run down the canvas.
    const CRect<double> place(m_Rect.left, m_Rect.bottom, m_Rect.right, m_Rect.top);
    m_Image.WriteEPS(out, &place);
    if (m_bFrame)
        CRectDisp::WriteEPS(out);
    return false;
}

bool CImgDisp::WriteSHP(std::ofstream& out)
{
    // The first picture gets number 1. An empty picture uses up a number too, which keeps the
    // names in the records distinct.
    const int n = ++s_nIdx;
    const std::string name = NextPictureName(n);
    out << "IMG " << m_Rect.left << ' ' << m_Rect.top << ' ' << m_Rect.right << ' ' << m_Rect.bottom << ' '
        << m_dRadius << ' ' << (m_bFrame ? 1 : 0) << ' ' << name << '\n';
    // Resolved by the same helper as in the reading constructor, so the record's name leads back
    // to this file.
    const wxString path = PictureBesideShapeFile(wxString::FromUTF8(name.data(), name.size()));
    // An empty picture (one that could not be opened) has no file to write.
    if (!path.empty() && !m_Image.IsEmpty()) {
        if (CShapePictures* pictures = CShapePictures::Current())
            pictures->Write(path, m_Image);
        else
            m_Image.Save(path.wc_str());
    }
    return CShape::WriteSHP(out);
}

void CImgDisp::WriteSVG(std::ofstream&) {}

CShape::EMSMode CImgDisp::HitTest(const CPt2D<double>& p, double tolerance)
{
    // Switched on only around the test, so that the rectangle's inside counts as a hit and not
    // just its outline.
    SetSolidBK(true);
    const EMSMode mode = CRectDisp::HitTest(p, tolerance);
    SetSolidBK(false);
    return mode;
}

}  // namespace QOR
