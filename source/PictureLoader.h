#pragma once

// Decodes pictures for the mesh library (OBJ textures) with the toolkit's image handlers.
// Installed by the suite object at start-up, after the handlers are registered.
void InstallPictureLoader();
