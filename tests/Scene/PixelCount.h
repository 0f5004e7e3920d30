#pragma once
// Rendering checks on the headless context: a cleared black frame under an orthographic
// projection with deep near and far planes, and counts of the pixels a drawing lit.
#include <GL/gl.h>

#include <cstddef>
#include <vector>

namespace scene_test {

// Clears to black and sets the projection x 0..w, y 0..h, z -depth..depth (window pixels for
// x and y), an identity modelview, no depth test, no blending, no lighting.
inline void StartFrame(int w, int h, double depth = 1000)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -depth, depth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthRange(0, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The pixels of the rectangle (x, y, w, h) whose colour is not black.
inline int LitPixels(int x, int y, int w, int h)
{
    glFinish();
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] || rgba[i + 1] || rgba[i + 2])
            ++lit;
    return lit;
}

}  // namespace scene_test
