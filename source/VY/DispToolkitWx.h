#pragma once

// The toolkit side of the displayed float image: picture files through the image handlers, the
// clipboard's bitmaps and drawing of bitmaps into device contexts. Installed by the suite object
// at start-up, after the image handlers are registered.
void InstallDispToolkit();
