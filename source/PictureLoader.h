#pragma once

// Decodes pictures for the mesh library (OBJ textures) and writes the PNG textures of figure
// files (saved beside the file as <name>_tex<k>.png) with the toolkit's image handlers.
// Installed by the suite object at start-up, after the handlers are registered.
void InstallPictureLoader();

// Width and height a PNG, JPEG, GIF or BMP file declares in its header, read without decoding
// the picture, so that a small file announcing a huge picture is refused before any pixel
// memory is allocated. False for other formats and for headers that cannot be read.
bool PeekPictureSize(const wchar_t* path, long long* width, long long* height);
