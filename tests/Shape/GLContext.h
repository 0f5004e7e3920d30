#pragma once
// A headless OpenGL context for the drawing tests (Mesa's surfaceless EGL platform: no display
// server needed) and the feedback buffer that records what the drawing code sends to OpenGL.
#include <vector>

namespace shape_test {

// Makes a legacy desktop OpenGL context current on first use; false when the platform has none
// (the test then skips). The projection maps object x, y to window pixels one to one; the
// polygon mode is fill, stippling off and the line width 1.
bool MakeGLCurrent(int width, int height);

// One polygon of the feedback buffer: its window vertices (x, y).
struct SFbPolygon {
    std::vector<double> xy;
    double Area() const;
};

// Runs draw with the feedback render mode and returns the polygons (triangles) it produced;
// lines and points are counted in *lines.
std::vector<SFbPolygon> CaptureFeedback(void (*draw)(void*), void* user, int* lines = nullptr);

}  // namespace shape_test
