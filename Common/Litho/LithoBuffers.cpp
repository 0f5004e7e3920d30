#include "Litho/LithoBuffers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Figure/NebFile.h"

namespace QOR {

namespace {

thread_local SLithoWatch* t_watch = nullptr;

}  // namespace

CLithoWatchScope::CLithoWatchScope(SLithoWatch* watch) : m_kept(t_watch)
{
    t_watch = watch;
}

CLithoWatchScope::~CLithoWatchScope()
{
    t_watch = m_kept;
}

void SLithoBuffers::Clear()
{
    vertices.clear();
    starts.clear();
    codes.clear();
    colours.clear();
}

void SLithoBuffers::Begin(int code)
{
    if (SLithoWatch* watch = t_watch) {
        watch->vertices.store(static_cast<long long>(vertices.size() / 3), std::memory_order_relaxed);
        if (watch->stop.load(std::memory_order_relaxed))
            throw SLithoStopped();
    }
    starts.push_back(IndexToFloat(FloatCount()));
    codes.push_back(static_cast<float>(code));
}

void SLithoBuffers::Truncate(size_t floatCount, size_t primCount)
{
    if (vertices.size() > floatCount)
        vertices.resize(floatCount);
    if (colours.size() > floatCount / 3)
        colours.resize(floatCount / 3);
    if (starts.size() > primCount)
        starts.resize(primCount);
    if (codes.size() > primCount)
        codes.resize(primCount);
}

bool TriangulateSkirt(SLithoBuffers* out)
{
    if (out->codes.empty() || out->codes.back() != static_cast<float>(LithoPolygon))
        return false;
    const size_t first = static_cast<size_t>(FloatToIndex(out->starts.back())) / 3;
    const size_t end = out->vertices.size() / 3;
    if (end < first + 4)
        return false;
    const float* v = out->vertices.data();
    auto at = [&](size_t i, int k) { return static_cast<double>(v[3 * i + size_t(k)]); };
    // The frame of the skirt: u along the line from the last corner B to the first corner A, w the
    // distance from that line. Vertex first is A, end - 1 is B, the chain lies between.
    const size_t A = first, B = end - 1;
    double e[3], len = 0;
    for (int k = 0; k < 3; ++k) {
        e[k] = at(A, k) - at(B, k);
        len += e[k] * e[k];
    }
    len = std::sqrt(len);
    if (!(len > 0))
        return false;
    for (double& c : e)
        c /= len;
    struct SFlat {
        double u, w;
        size_t id;
    };
    auto flat = [&](size_t i) {
        double d[3], u = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = at(i, k) - at(B, k);
            u += d[k] * e[k];
        }
        double w2 = 0;
        for (int k = 0; k < 3; ++k) {
            const double r = d[k] - u * e[k];
            w2 += r * r;
        }
        return SFlat{u, -std::sqrt(w2), i};
    };
    // B, then the chain from its B end (rising u), then A; the chain below the line (w < 0).
    std::vector<SFlat> order;
    order.reserve(end - first);
    order.push_back(flat(B));
    for (size_t i = B - 1; i > A; --i) {
        order.push_back(flat(i));
        const SFlat& q = order.back();
        if (!(q.w < -1e-9 * len) || (order.size() > 2 && !(q.u > order[order.size() - 2].u)))
            return false;
    }
    order.push_back(flat(A));
    auto cross = [](const SFlat& a, const SFlat& b, const SFlat& c) {
        return (b.u - a.u) * (c.w - a.w) - (b.w - a.w) * (c.u - a.u);
    };
    // The one-sided monotone sweep: a chain point clips the ears it sees below the line of its
    // stack neighbours; A closes the rest as a fan. The polygon itself turns clockwise in (u, w)
    // (A, the chain leftwards below, B), so each triangle found counter-clockwise is written reversed.
    std::vector<size_t> tris;
    tris.reserve(3 * (order.size() - 2));
    std::vector<SFlat> stack = {order[0], order[1]};
    for (size_t j = 2; j + 1 < order.size(); ++j) {
        while (stack.size() >= 2 && cross(stack[stack.size() - 2], stack.back(), order[j]) > 0) {
            tris.insert(tris.end(), {order[j].id, stack.back().id, stack[stack.size() - 2].id});
            stack.pop_back();
        }
        stack.push_back(order[j]);
    }
    for (size_t k = 0; k + 1 < stack.size(); ++k)
        tris.insert(tris.end(), {order.back().id, stack[k + 1].id, stack[k].id});

    std::vector<float> vertices(3 * tris.size());
    std::vector<SColor> colours(tris.size());
    for (size_t k = 0; k < tris.size(); ++k) {
        for (int c = 0; c < 3; ++c)
            vertices[3 * k + size_t(c)] = v[3 * tris[k] + size_t(c)];
        colours[k] = out->colours[tris[k]];
    }
    out->vertices.resize(3 * first);
    out->colours.resize(first);
    out->vertices.insert(out->vertices.end(), vertices.begin(), vertices.end());
    out->colours.insert(out->colours.end(), colours.begin(), colours.end());
    out->codes.back() = static_cast<float>(LithoTriangles);
    return true;
}

bool AddObject(CNebFile* doc, SLithoBuffers* buffers, const std::string& name, bool backlight)
{
    if (!doc || buffers->vertices.empty())
        return false;
    if (!doc->AppendFloatFigure(NebBasicShape, buffers->vertices, buffers->starts, buffers->codes, buffers->colours,
                                name))
        return false;
    SNebInfo& info = doc->GetInfo(doc->GetSel());
    info.bShowEdge = false;
    info.bShowSurf = true;
    info.nSurfColorTable = backlight ? -2 : -1;
    info.surfRGB[0] = info.surfRGB[1] = info.surfRGB[2] = 1.0f;
    return true;
}

void BackupColor(CNebFile* doc, std::vector<std::vector<SColor>>* backup)
{
    const int selected = doc->GetSel();
    backup->clear();
    for (int i = 0; i < doc->NebCount(); ++i) {
        backup->emplace_back();
        const int64_t bytes = doc->CByteSize(i);
        if (bytes < 3)
            continue;
        backup->back().resize(static_cast<size_t>(bytes / 3));
        std::memcpy(backup->back().data(), doc->CPtr(i), backup->back().size() * sizeof(SColor));
    }
    doc->SetSel(selected);
}

}  // namespace QOR
