#pragma once
#include <wx/gdicmn.h>

class wxImage;
class wxString;

// Decodes pictures for the mesh library (OBJ textures) and writes the PNG textures of figure
// files (saved beside the file as <name>_tex<k>.png) with the toolkit's image handlers.
// Installed by the suite object at start-up, after the handlers are registered.
void InstallPictureLoader();

// Writes the picture as a file of the toolkit's format type through a temporary beside path
// that replaces the file only once the whole picture was encoded and written
// (Foundation/FileReplace.h). A failure leaves the file as it was, shows no box and reports
// "[function] Failed to save: path (reason)"; false.
bool SavePictureFile(const wxImage& image, const wxString& path, wxBitmapType type, const char* function);

// Width and height a PNG, JPEG, GIF or BMP file declares in its header, read without decoding
// the picture, so that a small file announcing a huge picture is refused before any pixel
// memory is allocated. False for other formats and for headers that cannot be read.
bool PeekPictureSize(const wchar_t* path, long long* width, long long* height);
