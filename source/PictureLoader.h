#pragma once
#include <wx/gdicmn.h>

class wxImage;
class wxString;

// Decodes pictures for the mesh library (OBJ textures) and writes the PNG textures of figure
// files (saved beside the file as <name>_tex<k>.png) with the toolkit's image handlers.
// Installed by the suite object at start-up, after the handlers are registered.
void InstallPictureLoader();

// While one lives, an assertion of the toolkit (its picture handlers trip over some damaged
// files) is written to standard error instead of showing its dialog, and marks the load on this
// thread as failed. Guards of several threads nest: the toolkit's handler is back when the last
// one ends.
class CPictureAssertGuard {
public:
    CPictureAssertGuard();
    ~CPictureAssertGuard();
    CPictureAssertGuard(const CPictureAssertGuard&) = delete;
    CPictureAssertGuard& operator=(const CPictureAssertGuard&) = delete;
    // True when the toolkit asserted on this thread since the guard began.
    bool Asserted() const;
};

// Writes the picture as a file of the toolkit's format type through a temporary beside path
// that replaces the file only once the whole picture was encoded and written
// (Foundation/FileReplace.h). A failure leaves the file as it was, shows no box and reports
// "[function] Failed to save: path (reason)"; false.
bool SavePictureFile(const wxImage& image, const wxString& path, wxBitmapType type, const char* function);

// Width and height a PNG, JPEG, GIF or BMP file (any header, OS/2's of 16-bit sizes among them)
// declares in its header, read without decoding the picture, so that a small file announcing a
// huge picture is refused before any pixel memory is allocated. False for other formats and for
// headers that cannot be read.
bool PeekPictureSize(const wchar_t* path, long long* width, long long* height);
