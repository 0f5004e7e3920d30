/*
 * Exercises the tree behaviour of the scene object base class: ownership of children, deep copies,
 * forwarding of calls and the order of drawing. Probe leaves write what they receive to a log
 * shared by the whole tree, and plain nodes show what the base does by itself. The tests then
 * compare the log with the expected sequence. The log must be declared before the tree, because
 * the probes still write to it from their destructors.
 */
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Scene/GLObject.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

// What the probes saw, shared by a whole tree.
struct SLog {
    std::vector<std::string> events;
    // Counts probe destructor calls, which is how the tests see who deleted what.
    int deleted = 0;
};

// A leaf that records each call it receives and the depth-write state when drawn.
class CProbe : public CGLObject {
public:
    CProbe(SLog* log, std::string name, float alpha = 1, bool volume = false)
        : m_log(log), m_name(std::move(name)), m_alpha(alpha), m_volume(volume) {}
    ~CProbe() override { ++m_log->deleted; }
    // The added quote mark tells a clone from its source, and the clone reports to the same log.
    CGLObject* Clone() const override { return new CProbe(m_log, m_name + "'", m_alpha, m_volume); }
    bool IsOpaque() const override { return m_alpha >= 0.99f; }
    bool IsVolume() const override { return m_volume; }
    void Draw(const CSize2D<int>&) override
    {
        GLboolean depthWrite = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        // For example "vol+b" means drawn with depth writes on while blending.
        m_log->events.push_back(m_name + (depthWrite ? "+" : "-") + (glIsEnabled(GL_BLEND) ? "b" : ""));
    }
    void Offset(const CPt3D<float>& v, CNebFile*, int i) override
    {
        // Logs the index received and the x shift cut to an integer, so "c@2:5" is child 2 moved
        // by 5.
        m_log->events.push_back(m_name + "@" + std::to_string(i) + ":" + std::to_string(int(v.x)));
    }
    void WriteOBJ(std::ostream& os) const override { os << m_name << ';'; }

    const std::string& Name() const { return m_name; }

private:
    SLog* m_log;
    std::string m_name;
    float m_alpha;
    bool m_volume;
};

// A node that keeps the base behaviour of everything but the pure operations.
class CNode : public CGLObject {
public:
    CNode() = default;
    // The defaulted copy leaves the cloning of the children to the base class's copy constructor.
    CNode(const CNode& o) = default;
    CGLObject* Clone() const override { return new CNode(*this); }
    bool IsOpaque() const override { return true; }
};

const std::string& NameOf(const CGLObject* p)
{
    // The cast is unchecked, so pass only children known to be probes.
    return static_cast<const CProbe*>(p)->Name();
}

}  // namespace

TEST(GLObject, ChildManagementIgnoresIndicesOutOfRange)
{
    SLog log;
    CNode root;
    CGLObject* first = root.AddChild(new CProbe(&log, "a"));
    EXPECT_EQ(first, root.GetChild(0));
    root.AddChild(new CProbe(&log, "c"));
    EXPECT_EQ(root.GetChild(-1), nullptr);
    EXPECT_EQ(root.GetChild(2), nullptr);
    EXPECT_EQ(static_cast<const CNode&>(root).GetChild(2), nullptr);

    root.InsertChild(1, new CProbe(&log, "b"));
    root.InsertChild(3, new CProbe(&log, "d"));  // at the count: appends
    auto* stray = new CProbe(&log, "x");
    // Both indices are refused, past the count of 4 and below 0. A refused child is not taken
    // over, so the test has to delete it itself.
    root.InsertChild(5, stray);
    root.InsertChild(-1, stray);
    EXPECT_EQ(stray->GetParent(), nullptr);  // still the caller's
    delete stray;
    ASSERT_EQ(root.GetChildCount(), 4);
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(NameOf(root.GetChild(i)), names[i]);
        EXPECT_EQ(root.GetChild(i)->GetParent(), &root);
    }

    // Deleting the stray has already counted once, so the count starts again here.
    log.deleted = 0;
    root.RemoveChild(4);
    root.RemoveChild(-1);
    EXPECT_EQ(log.deleted, 0);
    root.RemoveChild(1);
    EXPECT_EQ(log.deleted, 1);
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(NameOf(root.GetChild(1)), "c");
    root.RemoveAllChildren();
    // One from RemoveChild and three from RemoveAllChildren.
    EXPECT_EQ(log.deleted, 4);
    EXPECT_EQ(root.GetChildCount(), 0);
}

TEST(GLObject, CopyClonesTheChildrenUnderTheCopy)
{
    SLog log;
    CNode parent;
    auto* source = static_cast<CNode*>(parent.AddChild(new CNode));
    source->AddChild(new CProbe(&log, "a"));
    source->AddChild(new CProbe(&log, "b"));
    {
        // The copy lives in its own block so that its destructor has run before the deletions are
        // counted.
        CNode copy(*source);
        EXPECT_EQ(copy.GetParent(), &parent);
        ASSERT_EQ(copy.GetChildCount(), 2);
        EXPECT_EQ(NameOf(copy.GetChild(0)), "a'");
        EXPECT_EQ(NameOf(copy.GetChild(1)), "b'");
        EXPECT_EQ(copy.GetChild(0)->GetParent(), &copy);
        EXPECT_NE(copy.GetChild(0), source->GetChild(0));
    }
    EXPECT_EQ(log.deleted, 2);  // the copy deleted its clones, not the originals
    EXPECT_EQ(source->GetChildCount(), 2);
}

TEST(GLObject, ForwardsWithEachChildsOwnIndexAndHasEmptyDefaults)
{
    SLog log;
    CNode root;
    root.AddChild(new CProbe(&log, "a"));
    root.AddChild(new CNode);
    root.AddChild(new CProbe(&log, "c"));
    // The 7 is not handed down. The plain node at index 1 logs nothing but still takes its place,
    // so "c" is told 2, not 1.
    root.Offset(CPt3D<float>(5, 0, 0), nullptr, 7);
    EXPECT_EQ(log.events, (std::vector<std::string>{"a@0:5", "c@2:5"}));
    std::ostringstream os;
    root.WriteOBJ(os);
    EXPECT_EQ(os.str(), "a;c;");

    // The base leaves behind empty results, whatever the caller's vectors held.
    const CGLObject& leaf = *root.GetChild(1);
    // The vectors start filled so that the checks can tell cleared from untouched.
    std::vector<float> tri(5, 1.0f);
    std::vector<SColor> col(2);
    EXPECT_EQ(leaf.GetTri(&tri, &col), 0);
    EXPECT_TRUE(tri.empty());
    EXPECT_TRUE(col.empty());
    std::vector<CPt3D<float>> pts(3);
    EXPECT_EQ(leaf.GetPtc(&pts), 0);
    EXPECT_TRUE(pts.empty());
    // Starting values that differ from the expected 0 and 1 show that both are written.
    float lo = -5, hi = -5;
    leaf.GetMinMax(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(leaf.GetNumTri(), 0);
    EXPECT_FALSE(leaf.SaveSTL(L"unused.stl"));
    EXPECT_FALSE(leaf.SaveOBJ(L"unused.obj"));

    // An empty default box does not widen a union.
    EXPECT_TRUE(leaf.BoundingCube().IsEmpty());
    CCube<float> box(0, 0, 0, 1, 2, 3);
    box |= leaf.BoundingCube();
    EXPECT_EQ(box, CCube<float>(0, 0, 0, 1, 2, 3));
}

TEST(GLObject, DrawsOpaqueThenVolumesThenTranslucentObjects)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    SLog log;
    CNode root;
    // The alphas lie close to the probe's limit: 0.98 counts as translucent and 0.99 as opaque.
    // The children are added out of drawing order, so the expected log cannot come from plain
    // child order.
    root.AddChild(new CProbe(&log, "glass", 0.98f));
    root.AddChild(new CProbe(&log, "vol", 0.5f, true));
    root.AddChild(new CProbe(&log, "solid", 0.99f));
    root.AddChild(new CProbe(&log, "mist", 0.2f));
    root.AddChild(new CProbe(&log, "wall", 1.0f));
    root.Draw(CSize2D<int>(64, 64));
    // Name, then + / - for depth writes on / off, then b while blending.
    EXPECT_EQ(log.events, (std::vector<std::string>{"solid+", "wall+", "vol+b", "glass-b", "mist-b"}));

    // Drawing must turn depth writes on again after the translucent objects, or a later depth
    // clear would have no effect.
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_TRUE(depthWrite);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    // Clockwise front faces are what Draw leaves behind, unlike the GL default.
    EXPECT_EQ(front, GL_CW);
    glFrontFace(GL_CCW);  // leave the shared context as other tests expect it
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
