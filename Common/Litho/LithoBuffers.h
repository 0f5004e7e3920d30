#pragma once
// The four basic-shape buffers the lithophane kernels append to, the helpers that append whole
// primitives, the figure they become and the callback through which a kernel tells its caller
// what the user should hear.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/Records.h"
#include "Foundation/Report.h"

namespace QOR {

class CNebFile;

// Primitive codes of a basic shape as the kernels use them.
enum ELithoPrim : int {
    LithoTriangles = 5,
    LithoQuads = 8,
    LithoQuadStrip = 9,
    LithoPolygon = 10,
};

// Vertex floats (x, y, z, y being the height), one start per primitive (the float count before
// its first vertex, its bits stored with IndexToFloat), one code per primitive as a float and one
// colour per vertex. Kernels only append.
struct SLithoBuffers {
    std::vector<float> vertices;
    std::vector<float> starts;
    std::vector<float> codes;
    std::vector<SColor> colours;

    void Clear();
    bool Empty() const { return vertices.empty(); }
    int FloatCount() const { return static_cast<int>(vertices.size()); }
    // Opens a primitive at the current end of the vertex buffer.
    void Begin(int code);
    void Vertex(float x, float y, float z, const SColor& c)
    {
        vertices.insert(vertices.end(), {x, y, z});
        colours.push_back(c);
    }
    // Drops everything appended after the given sizes (a kernel that cannot finish).
    void Truncate(size_t floatCount, size_t primCount);
};

// Turns the primitive last appended, a skirt polygon (a corner, a chain of points along one side
// of a relief, the other corner), into triangles of the same turning, in time linear in its
// points: left to the scene's general triangulation, a skirt along a long photo took time growing
// with the square of its length. The chain must run monotone along the line from the last corner
// to the first and stay off that line; otherwise (or for any other primitive) nothing changes.
// True when the polygon was replaced.
bool TriangulateSkirt(SLithoBuffers* out);

// A model built on a thread of its own: what its kernels have appended so far, for the progress
// shown meanwhile, and the request to stop. Set for the building thread by CLithoWatchScope: each
// primitive a kernel opens on that thread publishes the vertex count of its buffer and, once stop
// is set, throws SLithoStopped out of the kernel (whose buffers are then of no use).
struct SLithoWatch {
    std::atomic<long long> vertices{0};
    std::atomic<bool> stop{false};
};
struct SLithoStopped {};

class CLithoWatchScope {
public:
    explicit CLithoWatchScope(SLithoWatch* watch);
    ~CLithoWatchScope();
    CLithoWatchScope(const CLithoWatchScope&) = delete;
    CLithoWatchScope& operator=(const CLithoWatchScope&) = delete;

private:
    SLithoWatch* m_kept;
};

inline constexpr SColor kLithoWhite{255, 255, 255};
inline constexpr SColor kLithoGrey{50, 50, 50};

// What a kernel would tell the user: a message (UTF-8, untranslated) for the caller to show.
// A message that takes values is looked up through translate before they go in.
struct SLithoReport {
    std::function<void(const std::string&)> message;
    std::function<std::string(const std::string&)> translate;
    void Message(const std::string& text) const
    {
        if (message)
            message(text);
    }
    std::string Tr(const char* text) const { return Translated(translate, text); }
};

// Appends the buffers to the document as one BasicShape figure: the low mantissa byte of every
// vertex float is cleared in place first; the new figure is selected, edges off, surface on,
// colour table -2 (true colours) with the backlight else -1, surface colour white, named name.
// False, nothing added, for empty buffers or when the document refuses the figure. The buffers
// keep their (truncated) content.
bool AddObject(CNebFile* doc, SLithoBuffers* buffers, const std::string& name, bool backlight);

// Replaces backup by one copy of the vertex colours of every figure of the document, in
// document order (colour bytes / 3 colours each); the selection is kept. The preview re-shades
// from it for another backlight intensity without drawing again.
void BackupColor(CNebFile* doc, std::vector<std::vector<SColor>>* backup);

}  // namespace QOR
