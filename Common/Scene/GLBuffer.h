#pragma once
// Immediate-mode drawing that can be kept: the figure objects send their vertices through a
// CglSink, which either passes each call straight to OpenGL (CglImmediate) or records them into
// GL vertex buffers (CglBuffer) that a repaint draws with a few calls. Both give the same picture:
// the recording keeps the modes, vertex order, colours and normals of the calls.
#include <functional>
#include <vector>

namespace QOR {

class CglSink {
public:
    virtual ~CglSink() = default;
    // glBegin/glEnd; mode is an OpenGL primitive mode.
    virtual void Begin(unsigned mode) = 0;
    virtual void End() = 0;
    virtual void Color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) = 0;
    virtual void Color4f(float r, float g, float b, float a) = 0;
    virtual void Normal3f(float x, float y, float z) = 0;
    virtual void Vertex3f(float x, float y, float z) = 0;
    // glPointSize, outside a Begin/End pair.
    virtual void PointSize(float size) = 0;
    // Drawing that cannot be kept as vertices (the tessellator's): run now, or at every replay in
    // its place. Outside a Begin/End pair. Vertices recorded after it must not depend on a colour
    // or normal it leaves behind (they carry the colour and normal recorded before them).
    virtual void Call(const std::function<void()>& draw) = 0;
};

// Every call goes to OpenGL at once.
class CglImmediate : public CglSink {
public:
    void Begin(unsigned mode) override;
    void End() override;
    void Color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
    void Color4f(float r, float g, float b, float a) override;
    void Normal3f(float x, float y, float z) override;
    void Vertex3f(float x, float y, float z) override;
    void PointSize(float size) override;
    void Call(const std::function<void()>& draw) override { draw(); }
};

// A recording of immediate-mode calls, drawn from GL buffer objects. Consecutive Begin/End pairs
// of independent primitives (points, lines, triangles, quads) of one mode become one draw, and
// runs of strips, fans, loops or polygons of one mode one multi-draw. A colour that never changes
// after the first vertex is sent once, exactly as given; normals are kept only when some were sent.
// The buffers are uploaded on the first Draw (GL context current) and the recording's memory is
// then given up; without buffer objects the recording is drawn from client arrays.
class CglBuffer : public CglSink {
public:
    CglBuffer() = default;
    CglBuffer(const CglBuffer&) = delete;
    CglBuffer& operator=(const CglBuffer&) = delete;
    ~CglBuffer() override;

    // Forgets the recording and deletes the GL buffers; the next recording starts from scratch.
    void Clear();
    // True once something was recorded since the last Clear.
    bool IsRecorded() const { return m_bRecorded; }
    // Marks the recording finished (even when empty), so IsRecorded tells a built one.
    void Finish();
    // Room for this many vertices in the recording, so a large one is not grown step by step.
    void Reserve(size_t vertices);
    // Draws the recording; the current colour and normal are left as the last recorded call set them.
    void Draw();
    // Vertices recorded (kept after the upload).
    long long VertexCount() const { return m_nVertices; }
    // Whether the recording lives in GL buffer objects.
    bool IsUploaded() const { return m_nPosBuf != 0; }

    // Recolouring a finished recording in place: between BeginColors and EndColors the calls of
    // the same drawing (same primitives and vertices, only other colours) give the recording its
    // new colours; positions, normals, point sizes and draws stay as recorded. EndColors (GL
    // context current) puts the colours into the kept buffers and is true, or is false and leaves
    // the recording unusable (Clear it) when the calls did not match it vertex for vertex or the
    // recording's calls (Call) were not matched one for one; the calls given replace them.
    void BeginColors();
    bool EndColors();

    void Begin(unsigned mode) override;
    void End() override;
    void Color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
    void Color4f(float r, float g, float b, float a) override;
    void Normal3f(float x, float y, float z) override;
    void Vertex3f(float x, float y, float z) override;
    void PointSize(float size) override;
    void Call(const std::function<void()>& draw) override;

    // Whether the current context offers buffer objects (OpenGL 1.5 or later).
    static bool BuffersSupported();

private:
    struct SOp {
        enum EKind { Draw, PointSize, Call } kind = Draw;
        unsigned mode = 0;
        std::vector<int> first;
        std::vector<int> count;
        float size = 1;
        std::function<void()> call;
    };
    void Upload();
    void DeleteBuffers();
    // The current colour of the calls, whichever way it came.
    void SetColor(float r, float g, float b, float a);
    // Vertices of the pass under way: the recording's, or those of a recolouring.
    long long Count() const { return m_bRecolour ? m_nNewVertices : m_nVertices; }

    std::vector<SOp> m_vOp;
    std::vector<float> m_vPos, m_vNormal;
    std::vector<unsigned char> m_vColor;
    long long m_nVertices = 0;
    bool m_bRecorded = false;
    bool m_bInside = false;
    unsigned m_nMode = 0;
    long long m_nBeginVertex = 0;
    float m_fColor[4] = {1, 1, 1, 1};
    unsigned char m_ubColor[4] = {255, 255, 255, 255};   // m_fColor as the bytes a vertex keeps
    float m_fNormal[3] = {0, 0, 1};
    float m_fFirstColor[4] = {1, 1, 1, 1};
    bool m_bColorSet = false;     // a colour call came before the first vertex
    bool m_bColorVaries = false;  // the colour changed after the first vertex
    bool m_bHasNormal = false;
    unsigned m_nPosBuf = 0, m_nNormalBuf = 0, m_nColorBuf = 0;
    // Recolouring: the new colours, four bytes per vertex, and its counts.
    bool m_bRecolour = false;
    bool m_bRecolourFailed = false;
    std::vector<unsigned char> m_vNewColor;
    long long m_nNewVertices = 0;
    size_t m_nCallCursor = 0;  // the next recorded call a recolouring replaces
};

}  // namespace QOR
