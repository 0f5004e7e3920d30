/*
 * Sets up one off-screen OpenGL context and turns drawing calls into polygons that tests can
 * measure. MakeGLCurrent has to succeed first, since CaptureFeedback and the drawing code work on
 * whichever context is current. CaptureFeedback then decodes OpenGL's feedback records, and Area
 * measures a decoded polygon.
 */
#include "GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cmath>

namespace shape_test {

bool MakeGLCurrent(int width, int height)
{
    // The set-up is tried once: if the first attempt fails, ok stays false and later calls return
    // false without trying again.
    static bool tried = false;
    static bool ok = false;
    if (!tried) {
        tried = true;
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay)
            return false;
        EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
            return false;
        if (!eglBindAPI(EGL_OPENGL_API))
            return false;
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
            return false;
        const EGLint size[] = {EGL_WIDTH, 256, EGL_HEIGHT, 256, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, size);
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        ok = surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
             eglMakeCurrent(display, surface, surface, context);
    }
    if (ok) {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Feedback vertices arrive in window coordinates after clipping. This projection makes
        // them equal to the object coordinates, and cuts off what lies outside 0..width and
        // 0..height.
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Drawing code leaves its polygon mode and stipple behind; every test starts afresh.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_LINE_STIPPLE);
        glLineWidth(1);
    }
    return ok;
}

double SFbPolygon::Area() const
{
    // Shoelace sum: (0,0), (4,0), (0,3) gives 0 + 12 + 0, so the area is 6. The modulo joins the
    // last vertex to the first, and fabs drops the orientation.
    double sum = 0;
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        sum += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return std::fabs(sum) / 2;
}

std::vector<SFbPolygon> CaptureFeedback(void (*draw)(void*), void* user, int* lines)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw(user);
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed; the loop then reads nothing and the result is empty.
    const int used = glRenderMode(GL_RENDER);
    std::vector<SFbPolygon> polygons;
    if (lines)
        *lines = 0;
    for (int i = 0; i < used;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = static_cast<int>(buffer[i++]);
            SFbPolygon p;
            for (int k = 0; k < 2 * n; ++k)
                p.xy.push_back(buffer[i++]);
            polygons.push_back(p);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            // With GL_2D a vertex is two values, so a line record holds four and a point record
            // two.
            i += 4;
            if (lines)
                ++*lines;
        } else if (token == GL_POINT_TOKEN) {
            i += 2;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            break;
        }
    }
    return polygons;
}

}  // namespace shape_test
