#pragma once
// The VY shape file ("shp") and the EPS page of an image window: the image and its overlay
// stored together. A shape file is a text file of two header lines (the banner, then either
// "IMAGEFILE <name>" for an image lying beside the shape file or "CANVASSIZE <w> <h>" for an
// empty canvas), an empty line and the body that the shape manager writes and reads.
// The EPS page has one PostScript point per image pixel (or canvas unit), origin lower left.
//
// An image name read from a shape file must be a plain file name beside the shape file (no
// folder part, not "." or "..") naming a regular file; anything else is refused with a message.
// Files are written to a temporary file beside the target and renamed over it only when every
// byte was written, so a failed write never leaves a truncated file behind. A shape file, its
// image and the pictures of its image shapes are one document: all are replaced, or none.
#include "Display/FltImg.h"
#include "Shape/DispMgr.h"

#include <functional>

class wxString;

namespace QOR {

// Reads either form aside; only a file that reads replaces the image, the shapes, the layer
// table and imageName (may be null; the image file's name of an image-form file, else empty).
// A file that cannot be read leaves all of them as they were, so keepLayers changes nothing:
// the layer table is always the file's. A canvas-form file without a shape gives false.
bool OpenSHP(const wchar_t* path, CFltImg* img, CDispMgr* mgr, bool keepLayers, wxString* imageName);
// Reads a canvas-form file only (as above); an image-form file gives false without a message.
bool OpenSHP(const wchar_t* path, CDispMgr* mgr);
// Writes the shapes and, when imageName (a plain file name, may be null) is given and the image
// is not empty, the image beside them, by its name's extension (CFltImg::Save) or through
// writeImage, which is given the temporary to write. A manager without shapes writes only the
// image. False, the failure reported once and every old file left as it was, when any part
// could not be written.
bool SaveSHP(const wchar_t* path, const wchar_t* imageName, CFltImg* img, CDispMgr* mgr,
             const std::function<bool(const wchar_t* imagePath)>& writeImage = nullptr);
// Writes the shapes in the canvas form; false without shapes.
bool SaveSHP(const wchar_t* path, CDispMgr* mgr);
// The image and the shapes as one EPS page; false when both are empty.
bool SaveEPS(const wchar_t* path, CFltImg* img, CDispMgr* mgr);

}  // namespace QOR
