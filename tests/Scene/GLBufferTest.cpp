/*
 * Sends one sequence of drawing calls to an immediate sink and to a recording one, and requires
 * the same pixels from both. The sequence is written once against the common sink interface, so
 * the two runs can differ only in how the sinks carry it out. Each comparison clears the frame,
 * draws and reads it back, in that order.
 */
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Scene/GLBuffer.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

constexpr int kSize = 64;

std::vector<unsigned char> Pixels()
{
    // Rows are 64 * 4 = 256 bytes, a multiple of four, so the default pack alignment adds no
    // padding.
    std::vector<unsigned char> rgba(size_t(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Calls of every kind: merged triangles and quads, two strips, a point size, a call kept in
// its place, per-vertex colours and a constant colour.
void Scene(CglSink& s, bool varying)
{
    s.Color4ub(200, 10, 10, 255);
    s.Begin(GL_TRIANGLES);
    s.Normal3f(0, 0, 1);
    s.Vertex3f(2, 2, 0);
    s.Vertex3f(20, 2, 0);
    s.Vertex3f(2, 20, 0);
    s.Vertex3f(9, 9, 0);  // an unfinished triangle: dropped
    s.End();
    // Without varying, this triangle inherits the colour set before the first one.
    s.Begin(GL_TRIANGLES);
    if (varying)
        s.Color4ub(10, 200, 10, 255);
    s.Vertex3f(40, 2, 0);
    s.Vertex3f(60, 2, 0);
    s.Vertex3f(60, 20, 0);
    s.End();
    for (int k = 0; k < 2; ++k) {
        s.Begin(GL_TRIANGLE_STRIP);
        s.Vertex3f(2 + 30.0f * k, 30, 0);
        s.Vertex3f(20 + 30.0f * k, 30, 0);
        s.Vertex3f(2 + 30.0f * k, 40, 0);
        s.Vertex3f(20 + 30.0f * k, 40, 0);
        s.End();
    }
    s.PointSize(3);
    s.Call([] {
        // Saving the current colour keeps the blue inside this call; otherwise the point below and
        // the final colour check would see it.
        glPushAttrib(GL_CURRENT_BIT);
        glColor3ub(10, 10, 200);
        glBegin(GL_QUADS);
        glVertex3f(2, 50, 0);
        glVertex3f(10, 50, 0);
        glVertex3f(10, 60, 0);
        glVertex3f(2, 60, 0);
        glEnd();
        glPopAttrib();
    });
    s.Begin(GL_POINTS);
    s.Vertex3f(40.5f, 55.5f, 0);
    s.End();
}

}  // namespace

TEST(GLBuffer, RecordingDrawsTheSamePixelsAsImmediateMode)
{
    if (!shape_test::MakeGLCurrent(kSize, kSize))
        GTEST_SKIP() << "no OpenGL context";
    for (bool varying : {false, true}) {
        SCOPED_TRACE(varying);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        CglImmediate immediate;
        Scene(immediate, varying);
        // The scene leaves the point size at 3; both runs must start from 1.
        glPointSize(1);
        const std::vector<unsigned char> expected = Pixels();

        CglBuffer buffer;
        EXPECT_FALSE(buffer.IsRecorded());
        Scene(buffer, varying);
        EXPECT_TRUE(buffer.IsRecorded());
        // The dropped fourth vertex of the first triangle batch is not counted, nor are the four
        // issued inside the kept call.
        EXPECT_EQ(buffer.VertexCount(), 3 + 3 + 8 + 1);
        // The second pass shows that a recording can be replayed after its first draw.
        for (int pass = 0; pass < 2; ++pass) {
            glClear(GL_COLOR_BUFFER_BIT);
            buffer.Draw();
            glPointSize(1);
            EXPECT_EQ(Pixels(), expected);
        }
        EXPECT_EQ(buffer.IsUploaded(), CglBuffer::BuffersSupported());
        // The current colour is what immediate mode leaves: the last one set.
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // Green tells the two colours apart: it is 10 in the first and 200 in the varying one.
        EXPECT_FLOAT_EQ(colour[1], varying ? 200 / 255.0f : 10 / 255.0f);

        int covered = 0;
        for (size_t i = 0; i < expected.size(); i += 4)
            covered += expected[i] || expected[i + 1] || expected[i + 2];
        // At one pixel per unit the shapes cover about 790 pixels, so two blank frames cannot pass
        // as equal.
        EXPECT_GT(covered, 600);
        buffer.Clear();
        EXPECT_FALSE(buffer.IsRecorded());
        EXPECT_EQ(buffer.VertexCount(), 0);
    }
}
