#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstring>
#include <new>

#include "Foundation/Parallel.h"
#include "Foundation/Report.h"
#include "Mesh/LargeBuffer.h"
#include "Mesh/TriMesh.h"

namespace QOR {

namespace {

template <class T>
bool HasNaN(const CPt3D<T>& p)
{
    return std::isnan(double(p.x)) || std::isnan(double(p.y)) || std::isnan(double(p.z));
}

const char* const kNoMemory = "Insufficient memory.";

}  // namespace

template <class T>
bool CMesh<T>::CmpEdge(const SEdge& a, const SEdge& b) const
{
    const uint32_t af = a.From(faces), at = a.To(faces), bf = b.From(faces), bt = b.To(faces);
    const uint32_t aLo = std::min(af, at), aHi = std::max(af, at);
    const uint32_t bLo = std::min(bf, bt), bHi = std::max(bf, bt);
    if (aLo != bLo) return aLo < bLo;
    return aHi < bHi;
}

template <class T>
CMesh<T>::CMesh(const CMesh& other)
{
    SetMesh(other);
}

template <class T>
CMesh<T>::CMesh(CMesh&& other) noexcept
{
    Swap(other);
}

template <class T>
CMesh<T>::CMesh(const T* xyz, int n)
{
    SetMesh(xyz, n, nullptr);
    ResetConnector();
}

template <class T>
CMesh<T>& CMesh<T>::operator=(const CMesh& other)
{
    if (this != &other) SetMesh(other);
    return *this;
}

template <class T>
CMesh<T>& CMesh<T>::operator=(CMesh&& other) noexcept
{
    if (this != &other) Swap(other);
    return *this;
}

template <class T>
void CMesh<T>::ResetConnector()
{
    connType = CONNECTOR_NONE;
    connShape = SHAPE_SQUARE;
    connSize = 0;
    connParam = 0;
    connLength = 0;
    connGap = 0;
    connCount = 1;
}

template <class T>
void CMesh<T>::Clear()
{
    hasColor = false;
    normalOutward = false;
    box = CCube<T>();
    vertices.clear();
    edges.clear();
    faces.clear();
    vertexFaceStart.clear();
    vertexFaces.clear();
    ResetConnector();
}

template <class T>
void CMesh<T>::Swap(CMesh& o) noexcept
{
    std::swap(hasColor, o.hasColor);
    std::swap(normalOutward, o.normalOutward);
    std::swap(box, o.box);
    vertices.swap(o.vertices);
    edges.swap(o.edges);
    faces.swap(o.faces);
    vertexFaceStart.swap(o.vertexFaceStart);
    vertexFaces.swap(o.vertexFaces);
    std::swap(connType, o.connType);
    std::swap(connShape, o.connShape);
    std::swap(connSize, o.connSize);
    std::swap(connParam, o.connParam);
    std::swap(connLength, o.connLength);
    std::swap(connGap, o.connGap);
    std::swap(connCount, o.connCount);
}

template <class T>
void CMesh<T>::SetConnector(EConnectorType type, EConnectorShape shape, T size, double param, T length, T gap,
                            int count)
{
    connType = type;
    connShape = shape;
    connSize = size;
    connParam = param;
    connLength = length;
    connGap = gap;
    connCount = count < 1 ? 1 : count;
}

template <class T>
void CMesh<T>::SetMesh(const CMesh& other)
{
    if (this == &other) return;
    Clear();
    if (other.vertices.empty()) return;
    try {
        vertices = other.vertices;
        edges = other.edges;
        faces = other.faces;
        vertexFaceStart = other.vertexFaceStart;
        vertexFaces = other.vertexFaces;
    } catch (const std::bad_alloc&) {
        Clear();
        ReportError("CMesh::SetMesh", kNoMemory);
        return;
    }
    hasColor = other.hasColor;
    normalOutward = other.normalOutward;
    box = other.box;
    SetConnector(other.connType, other.connShape, other.connSize, other.connParam, other.connLength, other.connGap,
                 other.connCount);
}

template <class T>
bool CMesh<T>::SetMesh(const T* xyz, int n, const SColor* colors)
{
    Clear();
    if (!xyz || n < 9) return false;
    static_assert(sizeof(CPt3D<T>) == 3 * sizeof(T), "points are coordinate triples");
    return BuildFromCorners(reinterpret_cast<const CPt3D<T>*>(xyz), n / 3, colors);
}

template <class T>
bool CMesh<T>::SetMesh(const CPt3D<T>* pts, int n, const SColor* colors)
{
    Clear();
    if (!pts || n < 3) return false;
    return BuildFromCorners(pts, n, colors);
}

namespace {

// Hash of an exact position: -0 and +0 hash alike, as they compare equal.
template <class T>
size_t PositionHash(const CPt3D<T>& p)
{
    unsigned long long h = 1469598103934665603ull;
    const T c[3] = {T(p.x + T(0)), T(p.y + T(0)), T(p.z + T(0))};
    for (T v : c) {
        unsigned long long bits = 0;
        std::memcpy(&bits, &v, sizeof(T));
        h = (h ^ bits) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    return size_t(h);
}

// A distinct position and the corner or number it stands for.
template <class T>
struct SCornerKey {
    CPt3D<T> pos;
    int index;
};

}  // namespace

// Welds exactly equal corner positions: corners are added in order, block by block, and each
// gets the number of its distinct position (open addressing over the distinct positions found
// so far; the table doubles at half load), or -1 for a corner with a NaN coordinate. Finish
// sorts only the distinct positions by z, y, x, writes them as the vertices (colours averaged
// over the corners of one position, rounded half up) and turns every corner's number into its
// vertex index.
template <class T>
class CCornerWelder {
public:
    std::vector<int> map;   // per corner: distinct number, after Finish the vertex index

    explicit CCornerWelder(size_t corners)
    {
        ResizeLarge(&map, corners, -1);
        size_t capacity = 1024;
        while (capacity < corners / 4) capacity <<= 1;
        m_table.assign(capacity, -1);
    }

    void Add(const CPt3D<T>* pos, size_t count)
    {
        constexpr size_t kAhead = 16;   // the table lines of later corners are fetched early
        for (size_t i = 0; i < count; ++i, ++m_next) {
            if (i + kAhead < count) __builtin_prefetch(&m_table[PositionHash(pos[i + kAhead]) & (m_table.size() - 1)]);
            const CPt3D<T>& p = pos[i];
            if (HasNaN(p)) continue;
            size_t mask = m_table.size() - 1;
            size_t slot = PositionHash(p) & mask;
            while (m_table[slot] >= 0 && !(m_distinct[size_t(m_table[slot])].pos == p)) slot = (slot + 1) & mask;
            if (m_table[slot] >= 0) {
                map[m_next] = m_table[slot];
                continue;
            }
            m_table[slot] = int(m_distinct.size());
            m_distinct.push_back({p, int(m_next)});
            if (2 * m_distinct.size() > m_table.size()) {
                m_table.assign(2 * m_table.size(), -1);
                mask = m_table.size() - 1;
                for (size_t d = 0; d < m_distinct.size(); ++d) {
                    size_t s = PositionHash(m_distinct[d].pos) & mask;
                    while (m_table[s] >= 0) s = (s + 1) & mask;
                    m_table[s] = int(d);
                }
            }
            map[m_next] = int(m_distinct.size() - 1);
        }
    }

    void Finish(const SColor* colors, std::vector<typename CMesh<T>::SVertex>* vertices)
    {
        std::vector<int>().swap(m_table);
        const size_t count = m_distinct.size();
        const size_t n = map.size();
        for (size_t d = 0; d < count; ++d) m_distinct[d].index = int(d);
        std::sort(m_distinct.begin(), m_distinct.end(),
                  [](const SCornerKey<T>& a, const SCornerKey<T>& b) { return a.pos < b.pos; });
        std::vector<int> rank(count);
        for (size_t r = 0; r < count; ++r) rank[size_t(m_distinct[r].index)] = int(r);
        ResizeLarge(vertices, count);
        for (size_t r = 0; r < count; ++r) (*vertices)[r].pos = m_distinct[r].pos;
        std::vector<SCornerKey<T>>().swap(m_distinct);
        for (size_t i = 0; i < n; ++i)
            if (map[i] >= 0) map[i] = rank[size_t(map[i])];
        if (!colors) return;
        std::vector<double> sum(3 * count, 0.0);
        std::vector<int> cnt(count, 0);
        for (size_t i = 0; i < n; ++i) {
            const int v = map[i];
            if (v < 0) continue;
            sum[3 * size_t(v)] += colors[i].r;
            sum[3 * size_t(v) + 1] += colors[i].g;
            sum[3 * size_t(v) + 2] += colors[i].b;
            ++cnt[size_t(v)];
        }
        for (size_t v = 0; v < count; ++v) {
            const double c = cnt[v];
            (*vertices)[v].color = SColor((unsigned char)(int)(sum[3 * v] / c + 0.5),
                                          (unsigned char)(int)(sum[3 * v + 1] / c + 0.5),
                                          (unsigned char)(int)(sum[3 * v + 2] / c + 0.5));
        }
    }

private:
    std::vector<SCornerKey<T>> m_distinct;   // position and first corner
    std::vector<int> m_table;
    size_t m_next = 0;
};

// The welder over a whole corner array; map receives every corner's vertex index.
template <class T>
static void WeldCorners(const CPt3D<T>* pos, const SColor* colors, size_t n,
                        std::vector<typename CMesh<T>::SVertex>* vertices, std::vector<int>* map)
{
    CCornerWelder<T> welder(n);
    welder.Add(pos, n);
    welder.Finish(colors, vertices);
    map->swap(welder.map);
}

template <class T>
void CMesh<T>::PrepareVertex(std::vector<int>* cornerToVertex)
{
    std::vector<CPt3D<T>> pos(vertices.size());
    std::vector<SColor> col;
    for (size_t i = 0; i < vertices.size(); ++i) pos[i] = vertices[i].pos;
    if (hasColor) {
        col.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) col[i] = vertices[i].color;
    }
    std::vector<int> local;
    WeldCorners<T>(pos.data(), hasColor ? col.data() : nullptr, pos.size(), &vertices,
                   cornerToVertex ? cornerToVertex : &local);
}

template <class T>
bool CMesh<T>::PrepareEachFace(uint32_t a, uint32_t b, uint32_t c, SEdge** edgeCursor, SFace** faceCursor)
{
    if (a == b || b == c || c == a) {
        // The dropped face gives back the last slots, so no unwritten record is left at the end.
        edges.resize(edges.size() >= 3 ? edges.size() - 3 : 0);
        if (!faces.empty()) faces.pop_back();
        return true;
    }
    SFace* f = *faceCursor;
    SEdge* e = *edgeCursor;
    const uint32_t fi = uint32_t(f - faces.data());
    for (uint32_t k = 0; k < 3; ++k) {
        e[k].Set(fi, k);
        e[k].adjFace = kNoFace;
    }
    f->SetVtx(a, b, c);
    *edgeCursor = e + 3;
    *faceCursor = f + 1;
    return true;
}

namespace {

// One edge record reduced to its sort key (lower vertex index, higher vertex index) and its
// corner (3 * face + side).
struct SEdgeKey {
    uint64_t key;
    uint32_t corner;
    uint32_t unused;
};

// Stable LSD radix sort on the low `bits` bits of the keys, 11 bits a pass; a pass in which all
// keys share their digit is skipped. Linear in the number of records and cache friendly.
void RadixSortKeys(std::vector<SEdgeKey>* keys, int bits)
{
    std::vector<SEdgeKey> other;
    ResizeLarge(&other, keys->size());
    const size_t m = keys->size();
    for (int shift = 0; shift < bits; shift += 11) {
        size_t count[2048] = {};
        for (const SEdgeKey& k : *keys) ++count[(k.key >> shift) & 2047];
        bool trivial = false;
        for (size_t c : count) trivial |= c == m;
        if (trivial) continue;
        size_t next[2048];
        size_t sum = 0;
        for (int d = 0; d < 2048; ++d) {
            next[d] = sum;
            sum += count[d];
        }
        for (const SEdgeKey& k : *keys) other[next[(k.key >> shift) & 2047]++] = k;
        keys->swap(other);
    }
}

}  // namespace

// A mesh of at least this many faces is built on several threads. Each thread takes a range of
// vertex indices and scans all faces for the records of its own vertices, so that every list is
// written in the order a single thread gives it, whatever the number of threads.
constexpr size_t kParallelFaces = size_t(1) << 17;

// Calls range(v0, v1) over consecutive ranges covering the vertex indices: about one a thread
// for a large mesh, else (or inside a band of another call) one range.
template <class T>
static void ForVertexRanges(const CMesh<T>& mesh, const std::function<void(size_t, size_t)>& range)
{
    const size_t nv = mesh.vertices.size();
    if (nv == 0) return;
    const size_t threads = mesh.faces.size() >= kParallelFaces ? size_t(std::max(1, MaxThreads())) : 1;
    if (threads <= 1 || nv > size_t(INT32_MAX)) {
        range(0, nv);
        return;
    }
    ForEachRowBand(int(nv), int((nv + threads - 1) / threads), [&](int v0, int v1) { range(size_t(v0), size_t(v1)); });
}

// With the edge records in CmpEdge order: links every face to its three records and pairs each
// record with the next one on the same two vertices (the first two of three on a fin).
// adjFace is rewritten for every record, whatever it holds on entry. Records [begin, end) are
// linked; begin and end must not part two records of one lower vertex.
template <class T>
static void LinkSortedEdges(CMesh<T>* mesh, size_t begin, size_t end)
{
    std::vector<typename CMesh<T>::SEdge>& edges = mesh->edges;
    typename CMesh<T>::SFace* faces = mesh->faces.data();
    // (lower, higher) vertex of the previous record, and whether it is still unpaired.
    uint32_t prevLo = 0, prevHi = 0;
    bool prevOpen = false;
    for (size_t i = begin; i < end; ++i) {
        typename CMesh<T>::SEdge& e = edges[i];
        const uint32_t face = e.corner / 3, k = e.corner % 3;
        typename CMesh<T>::SFace& f = faces[face];
        f.edge[k] = uint32_t(i);
        const uint32_t a = f.vtx[k], b = f.vtx[k == 2 ? 0 : k + 1];
        const uint32_t lo = std::min(a, b), hi = std::max(a, b);
        if (prevOpen && lo == prevLo && hi == prevHi) {
            edges[i - 1].adjFace = face;
            e.adjFace = edges[i - 1].corner / 3;
            prevOpen = false;
        } else {
            e.adjFace = CMesh<T>::kNoFace;
            prevOpen = true;
        }
        prevLo = lo;
        prevHi = hi;
    }
}

// The flat face lists of the vertices from the faces, each in face order: counted, summed to
// ends, then filled from the last face backwards so the ends move down to the starts.
template <class T>
static void ListVertexFaces(CMesh<T>* mesh)
{
    const size_t nv = mesh->vertices.size();
    const std::vector<typename CMesh<T>::SFace>& faces = mesh->faces;
    std::vector<uint32_t>& start = mesh->vertexFaceStart;
    std::vector<uint32_t>& list = mesh->vertexFaces;
    start.clear();
    list.clear();
    ResizeLarge(&start, nv + 1, 0u);
    ForVertexRanges(*mesh, [&](size_t v0, size_t v1) {
        for (const typename CMesh<T>::SFace& f : faces)
            for (uint32_t v : f.vtx)
                if (v >= v0 && v < v1) ++start[size_t(v) + 1];
    });
    for (size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
    ResizeLarge(&list, 3 * faces.size());
    ForVertexRanges(*mesh, [&](size_t v0, size_t v1) {
        // The ends of later faces' vertices are fetched early, and then the list entries they
        // point to: both arrays are met all over.
        constexpr size_t kFar = 32, kNear = 16;
        for (size_t f = faces.size(); f-- > 0;) {
            if (f >= kFar)
                for (uint32_t v : faces[f - kFar].vtx) __builtin_prefetch(&start[size_t(v) + 1]);
            if (f >= kNear)
                for (uint32_t v : faces[f - kNear].vtx)
                    if (v >= v0 && v < v1) __builtin_prefetch(list.data() + start[size_t(v) + 1] - 1, 1);
            for (uint32_t v : faces[f].vtx)
                if (v >= v0 && v < v1) list[--start[size_t(v) + 1]] = uint32_t(f);
        }
    });
    // start[v + 1] now holds the start of vertex v.
    for (size_t v = 0; v < nv; ++v) start[v] = start[v + 1];
    start[nv] = uint32_t(list.size());
}

template <class T>
bool CMesh<T>::PrepareEdge()
{
    if (edges.empty()) {
        Clear();
        return false;
    }
    // The CmpEdge order is the order of the key (lower index, higher index); records are
    // reduced to 16-byte keys, sorted by radix and their corners written back in order.
    int indexBits = 1;
    while (indexBits < 32 && (size_t(1) << indexBits) < vertices.size()) ++indexBits;
    const size_t m = edges.size();
    std::vector<SEdgeKey> keys;
    ResizeLarge(&keys, m);
    for (size_t i = 0; i < m; ++i) {
        const SEdge& e = edges[i];
        const uint64_t from = e.From(faces), to = e.To(faces);
        keys[i].key = from < to ? (from << indexBits) | to : (to << indexBits) | from;
        keys[i].corner = e.corner;
        keys[i].unused = 0;
    }
    RadixSortKeys(&keys, 2 * indexBits);
    for (size_t i = 0; i < m; ++i) edges[i].corner = keys[i].corner;
    std::vector<SEdgeKey>().swap(keys);
    LinkSortedEdges(this, 0, edges.size());
    ListVertexFaces(this);
    return true;
}

// Builds the faces whose corners corner(t, 0..2) name three distinct vertices (-1 for none),
// in input order: the triangles are taken in blocks, each block's survivors counted, then
// written at their place. Throws bad_alloc.
template <class T, class Corner>
static void FillFaces(CMesh<T>* mesh, size_t count, Corner corner)
{
    auto usable = [&corner](size_t t) {
        const int a = corner(t, 0), b = corner(t, 1), c = corner(t, 2);
        return a >= 0 && b >= 0 && c >= 0 && a != b && b != c && c != a;
    };
    constexpr size_t kBlock = size_t(1) << 16;
    const size_t blocks = (count + kBlock - 1) / kBlock;
    std::vector<size_t> at(blocks + 1, 0);
    const bool parallel = count >= kParallelFaces && blocks <= size_t(INT32_MAX);
    auto eachBlock = [&](const std::function<void(size_t, size_t, size_t)>& block) {
        auto run = [&](int b0, int b1) {
            for (size_t b = size_t(b0); b < size_t(b1); ++b) block(b, b * kBlock, std::min(count, (b + 1) * kBlock));
        };
        if (parallel) ForEachRowBand(int(blocks), 1, run);
        else run(0, int(blocks));
    };
    eachBlock([&](size_t b, size_t t0, size_t t1) {
        size_t kept = 0;
        for (size_t t = t0; t < t1; ++t) kept += usable(t);
        at[b + 1] = kept;
    });
    for (size_t b = 0; b < blocks; ++b) at[b + 1] += at[b];
    const size_t kept = at[blocks];
    if (kept == 0) return;
    // Edge records, their corners (3 * face + side) and face list entries are counted in 32
    // bits, and kNoFace stays free.
    if (kept > (UINT32_MAX - 1) / 3) throw std::bad_alloc();
    ResizeLarge(&mesh->faces, kept);
    eachBlock([&](size_t b, size_t t0, size_t t1) {
        typename CMesh<T>::SFace* face = mesh->faces.data() + at[b];
        for (size_t t = t0; t < t1; ++t) {
            if (!usable(t)) continue;
            (face++)->SetVtx(uint32_t(corner(t, 0)), uint32_t(corner(t, 1)), uint32_t(corner(t, 2)));
        }
    });
}

// Writes the edge records of the sides whose lower vertex lies in [v0, v1) from record `at` on,
// in CmpEdge order, pairs them and links their faces to them; the vertices' face lists must be
// made. Vertex by vertex, its sides are gathered from the faces its list names (in face order,
// a face's sides in side order), then ordered by their higher vertex: the order a stable sort
// of the records by the pair of vertices gives (a vertex of more than 16 such sides, where a
// fin may put records of one pair, is ordered by std::sort). Returns the end of the records.
template <class T>
static size_t GatherEdges(CMesh<T>* mesh, size_t v0, size_t v1, size_t at)
{
    using SEdge = typename CMesh<T>::SEdge;
    using SFace = typename CMesh<T>::SFace;
    SFace* faces = mesh->faces.data();
    SEdge* edges = mesh->edges.data();
    const uint32_t* list = mesh->vertexFaces.data();
    const uint32_t* start = mesh->vertexFaceStart.data();
    // The faces of a later vertex are fetched early: the lists name faces all over the mesh.
    constexpr uint32_t kAhead = 24;
    const uint32_t prefetchEnd = start[v1];
    for (size_t v = v0; v < v1; ++v) {
        SEdge* first = edges + at;
        SEdge* out = first;
        const uint32_t self = uint32_t(v);
        // The higher vertex waits in adjFace until the records are ordered.
        auto emit = [&out](uint32_t f, uint32_t side, uint32_t high) {
            out->Set(f, side);
            out->adjFace = high;
            ++out;
        };
        for (uint32_t i = start[v], end = start[v + 1]; i < end; ++i) {
            if (i + kAhead < prefetchEnd) __builtin_prefetch(&faces[list[i + kAhead]]);
            const uint32_t f = list[i];
            const uint32_t* vtx = faces[f].vtx;
            const uint32_t k = vtx[0] == self ? 0 : (vtx[1] == self ? 1 : 2);
            const uint32_t kNext = k == 2 ? 0 : k + 1, kPrev = k == 0 ? 2 : k - 1;
            // Side k runs to the next corner, side kPrev comes from the previous one.
            const uint32_t next = vtx[kNext], prev = vtx[kPrev];
            if (kPrev < k && prev > self) emit(f, kPrev, prev);
            if (next > self) emit(f, k, next);
            if (kPrev > k && prev > self) emit(f, kPrev, prev);
        }
        const size_t count = size_t(out - first);
        auto high = [](const SEdge& r) { return r.adjFace; };
        if (count > 16) {
            std::sort(first, out, [&](const SEdge& x, const SEdge& y) { return high(x) < high(y); });
        } else {
            for (SEdge* i = first + 1; i < out; ++i) {
                const SEdge key = *i;
                SEdge* j = i;
                for (; j > first && high(key) < high(*(j - 1)); --j) *j = *(j - 1);
                *j = key;
            }
        }
        LinkSortedEdges(mesh, at, at + count);
        at += count;
    }
    return at;
}

// The vertices' face lists, then the edge records of the faces in CmpEdge order, paired and
// linked to their faces (GatherEdges). On several threads each takes a run of vertices whose
// records start where a count of the records of the runs before says. Throws bad_alloc.
template <class T>
static void FillEdges(CMesh<T>* mesh)
{
    if (mesh->faces.empty()) return;
    ListVertexFaces(mesh);
    const size_t nv = mesh->vertices.size();
    const std::vector<typename CMesh<T>::SFace>& faces = mesh->faces;
    ResizeLarge(&mesh->edges, 3 * faces.size());
    const size_t threads = faces.size() >= kParallelFaces ? size_t(std::max(1, MaxThreads())) : 1;
    if (threads <= 1) {
        GatherEdges(mesh, 0, nv, 0);
        return;
    }
    // Runs of 2^shift vertices, a few for each thread; the records of each run are counted over
    // the faces, in bands of faces.
    int shift = 0;
    while ((nv >> shift) > 4 * threads) ++shift;
    const size_t runs = ((nv - 1) >> shift) + 1;
    constexpr size_t kBand = size_t(1) << 18;
    const size_t bands = (faces.size() + kBand - 1) / kBand;
    std::vector<size_t> counted(bands * runs, 0);
    ForEachRowBand(int(bands), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1); ++b) {
            size_t* count = counted.data() + b * runs;
            for (size_t f = b * kBand, fEnd = std::min(faces.size(), (b + 1) * kBand); f < fEnd; ++f) {
                const uint32_t* vtx = faces[f].vtx;
                ++count[std::min(vtx[0], vtx[1]) >> shift];
                ++count[std::min(vtx[1], vtx[2]) >> shift];
                ++count[std::min(vtx[2], vtx[0]) >> shift];
            }
        }
    });
    std::vector<size_t> at(runs + 1, 0);
    for (size_t r = 0; r < runs; ++r) {
        size_t sum = 0;
        for (size_t b = 0; b < bands; ++b) sum += counted[b * runs + r];
        at[r + 1] = at[r] + sum;
    }
    ForEachRowBand(int(runs), 1, [&](int r0, int r1) {
        for (size_t r = size_t(r0); r < size_t(r1); ++r)
            GatherEdges(mesh, r << shift, std::min(nv, (r + 1) << shift), at[r]);
    });
}

// Runs a build on a cleared mesh; no surviving face or a memory failure leaves it empty. The
// orientation flag is found from the faces when orient is set.
template <class T, class Build>
static bool GuardedBuild(CMesh<T>* mesh, Build build, bool orient = true)
{
    try {
        build();
        if (mesh->faces.empty()) {
            mesh->Clear();
            return false;
        }
    } catch (const std::bad_alloc&) {
        mesh->Clear();
        ReportError("CMesh::SetMesh", kNoMemory);
        return false;
    }
    if (orient) mesh->normalOutward = mesh->IsNormalOutward();
    mesh->CalcBoundingCube();
    return true;
}

template <class T>
bool CMesh<T>::BuildFromCorners(const CPt3D<T>* corners, int count, const SColor* colors)
{
    const size_t nTri = size_t(count) / 3;
    if (nTri == 0) return false;
    return GuardedBuild(this, [&] {
        std::vector<int> map;
        WeldCorners<T>(corners, colors, nTri * 3, &vertices, &map);
        hasColor = colors != nullptr;
        // A corner with a NaN coordinate has no vertex (-1): its triangle is dropped.
        FillFaces(this, nTri, [&map](size_t t, int k) { return map[3 * t + size_t(k)]; });
        std::vector<int>().swap(map);
        FillEdges(this);
    });
}

template <class T>
bool CMesh<T>::BuildFromCornerBlocks(size_t nTri, CornerReader read, void* context)
{
    Clear();
    if (nTri == 0) return false;
    bool readAll = true;
    const bool built = GuardedBuild(this, [&] {
        constexpr size_t kBlock = 4096;   // triangles a block
        CCornerWelder<T> welder(3 * nTri);
        std::vector<CPt3D<T>> block(3 * kBlock);
        for (size_t first = 0; first < nTri; first += kBlock) {
            const size_t count = std::min(kBlock, nTri - first);
            if (!read(context, block.data(), count)) {
                readAll = false;
                return;
            }
            welder.Add(block.data(), 3 * count);
        }
        std::vector<CPt3D<T>>().swap(block);
        welder.Finish(nullptr, &vertices);
        hasColor = false;
        std::vector<int>& map = welder.map;
        FillFaces(this, nTri, [&map](size_t t, int k) { return map[3 * t + size_t(k)]; });
        std::vector<int>().swap(map);
        FillEdges(this);
    });
    if (!readAll) Clear();
    return built && readAll;
}

template <class T>
bool CMesh<T>::SetMesh(const CPt3D<T>* pts, int n, const CPt3D<int>* tri, int m)
{
    Clear();
    if (!pts || !tri || n <= 0 || m <= 0) return false;
    return GuardedBuild(this, [&] {
        ResizeLarge(&vertices, size_t(n));
        for (int i = 0; i < n; ++i) vertices[size_t(i)].pos = pts[i];
        FillFaces(this, size_t(m), [tri, n](size_t t, int k) {
            const int i = k == 0 ? tri[t].x : (k == 1 ? tri[t].y : tri[t].z);
            return i >= 0 && i < n ? i : -1;
        });
        FillEdges(this);
    });
}

template <class T>
bool CMesh<T>::SetWelded(std::vector<SVertex>* sorted, std::vector<SFace>* faceList)
{
    Clear();
    if (!sorted || sorted->empty() || !faceList) return false;
    vertices.swap(*sorted);
    faces.swap(*faceList);
    const size_t nv = vertices.size();
    const size_t n = faces.size();
    faces.erase(std::remove_if(faces.begin(), faces.end(), [nv](const SFace& f) {
                    const uint32_t a = f.vtx[0], b = f.vtx[1], c = f.vtx[2];
                    return a >= nv || b >= nv || c >= nv || a == b || b == c || c == a;
                }),
                faces.end());
    return GuardedBuild(this, [&] {
        // Edge records, their corners and face list entries are counted in 32 bits.
        if (n > (UINT32_MAX - 1) / 3) throw std::bad_alloc();
        FillEdges(this);
    }, false);
}

template <class T>
bool CMesh<T>::IsNormalOutward() const
{
    if (vertices.size() < 4) return false;
    // A closed surface: the signed enclosed volume tells the orientation.
    bool closed = !edges.empty();
    for (const SEdge& e : edges)
        if (e.IsOpen()) {
            closed = false;
            break;
        }
    if (closed) {
        const CPt3D<T>& r = vertices[0].pos;
        double sum = 0;
        for (const SFace& f : faces) {
            const double ax = double(vertices[f.vtx[0]].pos.x) - r.x, ay = double(vertices[f.vtx[0]].pos.y) - r.y,
                         az = double(vertices[f.vtx[0]].pos.z) - r.z;
            const double bx = double(vertices[f.vtx[1]].pos.x) - r.x, by = double(vertices[f.vtx[1]].pos.y) - r.y,
                         bz = double(vertices[f.vtx[1]].pos.z) - r.z;
            const double cx = double(vertices[f.vtx[2]].pos.x) - r.x, cy = double(vertices[f.vtx[2]].pos.y) - r.y,
                         cz = double(vertices[f.vtx[2]].pos.z) - r.z;
            sum += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
        }
        if (sum > 0) return true;
        if (sum < 0) return false;
    }
    // Open surface (or no volume): faces at the top should point up, at the bottom down.
    auto meanNormalZ = [this](size_t v, T* mean) {
        const std::span<const uint32_t> around = FacesOf(v);
        if (around.empty()) return false;
        T sum = 0;
        for (uint32_t fi : around) {
            const SFace& f = faces[fi];
            const CPt3D<T> u = vertices[f.vtx[1]].pos - vertices[f.vtx[0]].pos;
            const CPt3D<T> w = vertices[f.vtx[2]].pos - vertices[f.vtx[0]].pos;
            const T nx = T(u.y * w.z - u.z * w.y), ny = T(u.z * w.x - u.x * w.z), nz = T(u.x * w.y - u.y * w.x);
            const double len = std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz);
            sum += len > 0 ? T(nz / len) : nz;
        }
        *mean = T(sum / T(around.size()));
        return true;
    };
    T low = 0, high = 0;
    if (!meanNormalZ(0, &low) || !meanNormalZ(vertices.size() - 1, &high)) return false;
    return high > low;
}

template <class T>
void CMesh<T>::CalcBoundingCube()
{
    if (vertices.empty()) {
        box = CCube<T>();
        return;
    }
    const CPt3D<T>& p = vertices[0].pos;
    CCube<T> b(p, p);
    for (const SVertex& v : vertices) {
        if (v.pos.x < b.x0) b.x0 = v.pos.x;
        if (v.pos.y < b.y0) b.y0 = v.pos.y;
        if (v.pos.z < b.z0) b.z0 = v.pos.z;
        if (v.pos.x > b.x1) b.x1 = v.pos.x;
        if (v.pos.y > b.y1) b.y1 = v.pos.y;
        if (v.pos.z > b.z1) b.z1 = v.pos.z;
    }
    box = b;
}

template class CMesh<float>;
template class CMesh<double>;

}  // namespace QOR
