/*
 * Offers the same drawing calls in two forms: one passes them straight to GL, the other records
 * them and replays them from vertex arrays. A recording is a list of operations in call order plus
 * parallel arrays of positions, normals and colours that the draw operations index. The first Draw
 * moves the arrays into GL buffers where those exist; otherwise it draws from client memory.
 * Between BeginColors and EndColors the caller repeats the same calls, and only colours and stored
 * callbacks are replaced. Work on the GL buffers, including their deletion, needs the GL context
 * to be current.
 */
#include "Scene/GLBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace QOR {

void CglImmediate::Begin(unsigned mode) { glBegin(mode); }
void CglImmediate::End() { glEnd(); }
void CglImmediate::Color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    glColor4ub(r, g, b, a);
}
void CglImmediate::Color4f(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void CglImmediate::Normal3f(float x, float y, float z) { glNormal3f(x, y, z); }
void CglImmediate::Vertex3f(float x, float y, float z) { glVertex3f(x, y, z); }
void CglImmediate::PointSize(float size) { glPointSize(size); }

namespace {

// Vertices per element of the modes whose primitives are independent; 0 for the others.
int ElementSize(unsigned mode)
{
    switch (mode) {
    case GL_POINTS: return 1;
    case GL_LINES: return 2;
    case GL_TRIANGLES: return 3;
    case GL_QUADS: return 4;
    default: return 0;
    }
}

unsigned char ColorByte(float v)
{
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    // Rounds to nearest: 0.5 is 127.5 before rounding and gives 128.
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

}  // namespace

CglBuffer::~CglBuffer()
{
    DeleteBuffers();
}

void CglBuffer::Clear()
{
    DeleteBuffers();
    m_vOp.clear();
    m_vPos.clear();
    m_vNormal.clear();
    m_vColor.clear();
    m_nVertices = 0;
    m_bRecorded = false;
    m_bInside = false;
    m_bColorSet = false;
    m_bColorVaries = false;
    m_bHasNormal = false;
    m_bRecolour = false;
    m_bRecolourFailed = false;
    // Swapping with an empty vector gives the memory back; the clear() calls above keep their
    // capacity for the next recording.
    std::vector<unsigned char>().swap(m_vNewColor);
    m_nNewVertices = 0;
}

void CglBuffer::Finish()
{
    m_bRecorded = true;
    // Nothing will be uploaded: room reserved for vertices that never came is given back.
    if (m_nVertices == 0) {
        std::vector<float>().swap(m_vPos);
        std::vector<float>().swap(m_vNormal);
        std::vector<unsigned char>().swap(m_vColor);
    }
}

void CglBuffer::Reserve(size_t vertices)
{
    m_vPos.reserve(3 * vertices);
    m_vNormal.reserve(3 * vertices);
    m_vColor.reserve(4 * vertices);
}

void CglBuffer::DeleteBuffers()
{
    const GLuint names[3] = {m_nPosBuf, m_nNormalBuf, m_nColorBuf};
    // The three names are generated together, so the position buffer's name stands for all of
    // them.
    if (m_nPosBuf)
        glDeleteBuffers(3, names);
    m_nPosBuf = m_nNormalBuf = m_nColorBuf = 0;
}

void CglBuffer::Begin(unsigned mode)
{
    // A recolouring pass must not mark an empty buffer as recorded.
    if (!m_bRecolour)
        m_bRecorded = true;
    m_bInside = true;
    m_nMode = mode;
    m_nBeginVertex = Count();
}

void CglBuffer::End()
{
    if (!m_bInside)
        return;
    m_bInside = false;
    // Leftover vertices of an unfinished element draw nothing; dropping them keeps the elements
    // of a merged draw aligned.
    const int element = ElementSize(m_nMode);
    if (m_bRecolour) {
        // The draws are kept; only the vertex count has to follow the recording's.
        if (element > 0) {
            const long long count = m_nNewVertices - m_nBeginVertex;
            // The new colours are trimmed just as the recording was: 11 vertices of triangles
            // become 9. Otherwise EndColors would find differing counts.
            m_nNewVertices = m_nBeginVertex + count - count % element;
            m_vNewColor.resize(size_t(m_nNewVertices) * 4);
        }
        return;
    }
    long long count = m_nVertices - m_nBeginVertex;
    if (element > 0) {
        const long long whole = count - count % element;
        m_nVertices = m_nBeginVertex + whole;
        m_vPos.resize(size_t(m_nVertices) * 3);
        m_vNormal.resize(size_t(m_nVertices) * 3);
        m_vColor.resize(size_t(m_nVertices) * 4);
        count = whole;
    }
    if (count == 0)
        return;
    const int first = static_cast<int>(m_nBeginVertex);
    // Neighbouring blocks of one mode share an operation, which saves GL calls. A point size or a
    // callback in between ends the merging, so the order of effects is kept.
    if (!m_vOp.empty() && m_vOp.back().kind == SOp::Draw && m_vOp.back().mode == m_nMode) {
        SOp& last = m_vOp.back();
        // Independent primitives lie back to back in the arrays, so extending the count is enough:
        // two blocks of one quad become a single draw of 8 vertices. Strips and the like would be
        // joined by that, so each keeps its own first and count.
        if (element > 0)
            last.count.back() += static_cast<int>(count);
        else {
            last.first.push_back(first);
            last.count.push_back(static_cast<int>(count));
        }
        return;
    }
    SOp op;
    op.kind = SOp::Draw;
    op.mode = m_nMode;
    op.first.push_back(first);
    op.count.push_back(static_cast<int>(count));
    m_vOp.push_back(std::move(op));
}

void CglBuffer::Color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    SetColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    // A byte comes back from its fraction of 255 as itself: the vertices take it as given.
    m_ubColor[0] = r;
    m_ubColor[1] = g;
    m_ubColor[2] = b;
    m_ubColor[3] = a;
}

void CglBuffer::Color4f(float r, float g, float b, float a)
{
    SetColor(r, g, b, a);
    m_ubColor[0] = ColorByte(r);
    m_ubColor[1] = ColorByte(g);
    m_ubColor[2] = ColorByte(b);
    m_ubColor[3] = ColorByte(a);
}

void CglBuffer::SetColor(float r, float g, float b, float a)
{
    if (!m_bRecolour)
        m_bRecorded = true;
    const float c[4] = {r, g, b, a};
    // Only a colour that differs from the first one makes the colour array necessary. Setting red
    // again after some red vertices leaves the flag false, and Draw then sets red once.
    if (Count() > 0 && !std::equal(c, c + 4, m_fFirstColor))
        m_bColorVaries = true;
    std::copy(c, c + 4, m_fColor);
    // Until the first vertex arrives, a later colour simply replaces the first colour.
    if (Count() == 0) {
        std::copy(c, c + 4, m_fFirstColor);
        m_bColorSet = true;
    }
}

void CglBuffer::Normal3f(float x, float y, float z)
{
    if (m_bRecolour)
        return;
    m_bRecorded = true;
    m_fNormal[0] = x;
    m_fNormal[1] = y;
    m_fNormal[2] = z;
    m_bHasNormal = true;
}

void CglBuffer::Vertex3f(float x, float y, float z)
{
    if (!m_bInside)
        return;
    if (m_bRecolour) {
        m_vNewColor.insert(m_vNewColor.end(), m_ubColor, m_ubColor + 4);
        ++m_nNewVertices;
        return;
    }
    m_vPos.insert(m_vPos.end(), {x, y, z});
    // Normal and colour are stored for each vertex even if none was set, so that one index fits
    // all three arrays.
    m_vNormal.insert(m_vNormal.end(), m_fNormal, m_fNormal + 3);
    m_vColor.insert(m_vColor.end(), m_ubColor, m_ubColor + 4);
    ++m_nVertices;
}

void CglBuffer::PointSize(float size)
{
    if (m_bRecolour)
        return;
    m_bRecorded = true;
    SOp op;
    op.kind = SOp::PointSize;
    op.size = size;
    m_vOp.push_back(std::move(op));
}

void CglBuffer::Call(const std::function<void()>& draw)
{
    if (m_bRecolour) {
        // The call draws with the colours it was made with: the new one takes its place.
        while (m_nCallCursor < m_vOp.size() && m_vOp[m_nCallCursor].kind != SOp::Call)
            ++m_nCallCursor;
        // Callbacks are matched by order: the second Call of the pass replaces the second one
        // recorded. One too many makes EndColors return false.
        if (m_nCallCursor < m_vOp.size())
            m_vOp[m_nCallCursor++].call = draw;
        else
            m_bRecolourFailed = true;
        return;
    }
    m_bRecorded = true;
    SOp op;
    op.kind = SOp::Call;
    // The callback is kept and run at each Draw, so anything it captures by reference must live as
    // long as the recording is drawn.
    op.call = draw;
    m_vOp.push_back(std::move(op));
}

void CglBuffer::BeginColors()
{
    // An open block is closed before the mode switches, so that End finishes it as part of the
    // recording.
    if (m_bInside)
        End();
    m_bRecolour = true;
    m_bRecolourFailed = !m_bRecorded;
    m_nCallCursor = 0;
    m_vNewColor.clear();
    m_vNewColor.reserve(size_t(m_nVertices) * 4);
    m_nNewVertices = 0;
    // The colour state is that of a new recording.
    std::fill(m_fColor, m_fColor + 4, 1.0f);
    std::fill(m_ubColor, m_ubColor + 4, static_cast<unsigned char>(255));
    std::fill(m_fFirstColor, m_fFirstColor + 4, 1.0f);
    m_bColorSet = false;
    m_bColorVaries = false;
}

bool CglBuffer::EndColors()
{
    if (!m_bRecolour)
        return false;
    // Here End must run before the flag is cleared, so that it trims the new colours and not the
    // recorded vertices.
    if (m_bInside)
        End();
    m_bRecolour = false;
    std::vector<unsigned char> colours;
    colours.swap(m_vNewColor);
    for (size_t k = m_nCallCursor; k < m_vOp.size(); ++k)
        if (m_vOp[k].kind == SOp::Call)
            m_bRecolourFailed = true;   // fewer calls than recorded
    // False means that the pass did not match the recording. Callbacks and colour state may have
    // been replaced by then, so the caller has to record again.
    if (m_bRecolourFailed || m_nNewVertices != m_nVertices)
        return false;
    if (!m_bColorVaries)
        return true;  // one colour, set at each draw
    // Without GL buffers the colours still live in client memory, where a swap is enough; a later
    // Upload takes them from there.
    if (!m_nPosBuf) {
        m_vColor.swap(colours);
        return true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_nColorBuf);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    // The size differs when the recording had a single colour, because Upload then left the colour
    // buffer empty. With equal sizes the storage is reused.
    if (static_cast<size_t>(bytes) == colours.size())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(colours.size()), colours.data());
    else
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colours.size()), colours.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return glGetError() != GL_OUT_OF_MEMORY;
}

bool CglBuffer::BuffersSupported()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    // Buffer objects entered core OpenGL with 1.5, so "1.4" is refused and "2.1" accepted. Without
    // a version string Draw stays with client arrays.
    return major > 1 || (major == 1 && minor >= 5);
}

void CglBuffer::Upload()
{
    // Does nothing once the buffers exist, so Draw can call it each time. For the same reason a
    // new recording has to start with Clear.
    if (m_nPosBuf || m_nVertices == 0 || !BuffersSupported())
        return;
    GLuint names[3] = {0, 0, 0};
    glGenBuffers(3, names);
    if (!names[0])
        return;
    m_nPosBuf = names[0];
    m_nNormalBuf = names[1];
    m_nColorBuf = names[2];
    auto load = [](GLuint name, const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    };
    load(m_nPosBuf, m_vPos.data(), m_vPos.size() * sizeof(float));
    if (m_bHasNormal)
        load(m_nNormalBuf, m_vNormal.data(), m_vNormal.size() * sizeof(float));
    if (m_bColorVaries)
        load(m_nColorBuf, m_vColor.data(), m_vColor.size());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // On lack of memory the client arrays are kept and Draw uses them. As the names are zero
    // again, the next Draw retries the upload.
    if (glGetError() == GL_OUT_OF_MEMORY) {
        DeleteBuffers();
        return;
    }
    // The GL holds the vertices now.
    std::vector<float>().swap(m_vPos);
    std::vector<float>().swap(m_vNormal);
    std::vector<unsigned char>().swap(m_vColor);
}

void CglBuffer::Draw()
{
    if (m_bInside)
        End();
    Upload();
    const bool buffered = m_nPosBuf != 0;
    const bool hasVertices = m_nVertices > 0;
    if (hasVertices) {
        // Saves the caller's array pointers and enable flags, which the matching pop restores
        // after the last operation.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (buffered)
            glBindBuffer(GL_ARRAY_BUFFER, m_nPosBuf);
        // With a buffer bound, the pointer argument is a byte offset, so null means its start. The
        // call also remembers the bound buffer, which is why the binding can be cleared before
        // drawing.
        glVertexPointer(3, GL_FLOAT, 0, buffered ? nullptr : m_vPos.data());
        if (m_bHasNormal) {
            glEnableClientState(GL_NORMAL_ARRAY);
            if (buffered)
                glBindBuffer(GL_ARRAY_BUFFER, m_nNormalBuf);
            glNormalPointer(GL_FLOAT, 0, buffered ? nullptr : m_vNormal.data());
        }
        if (m_bColorVaries) {
            glEnableClientState(GL_COLOR_ARRAY);
            if (buffered)
                glBindBuffer(GL_ARRAY_BUFFER, m_nColorBuf);
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, buffered ? nullptr : m_vColor.data());
        }
        if (buffered)
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (m_bColorSet && !m_bColorVaries)
            glColor4fv(m_fFirstColor);
    }
    for (const SOp& op : m_vOp) {
        switch (op.kind) {
        case SOp::Draw:
            if (op.first.size() == 1)
                glDrawArrays(op.mode, op.first[0], op.count[0]);
            else
                glMultiDrawArrays(op.mode, op.first.data(), op.count.data(), static_cast<GLsizei>(op.first.size()));
            break;
        case SOp::PointSize:
            glPointSize(op.size);
            break;
        case SOp::Call:
            // The call draws in immediate mode; the arrays stay bound but unused by it.
            op.call();
            // The callback may have changed the current colour, on which later draws depend when
            // there is no colour array.
            if (hasVertices && m_bColorSet && !m_bColorVaries)
                glColor4fv(m_fFirstColor);
            break;
        }
    }
    if (hasVertices)
        glPopClientAttrib();
    // Arrays leave the current colour and normal undefined; put back what immediate mode leaves.
    if (m_bColorSet || m_bColorVaries)
        glColor4fv(m_fColor);
    if (m_bHasNormal)
        glNormal3fv(m_fNormal);
}

}  // namespace QOR
