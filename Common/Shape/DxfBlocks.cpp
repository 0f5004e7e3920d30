// Block definitions and their insertions: the block records, the placing of a complete block,
// definitions that wait for blocks defined later or for each other (cycles), the blocks the
// drawing never reaches, and the count of entities a drawing expands to, taken before any
// shape is made.
#include "Shape/Dxf.h"

#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "Shape/DxfEntities.h"
#include "Shape/GroupDisp.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <istream>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace QOR {

namespace {

// Tarjan's strongly connected parts of the graph whose edges from node v are next[v], without
// recursion: found(part) gets the nodes of each part after every part they reach, and returns
// false to stop the walk.
template <class Found>
void StronglyConnectedParts(const std::vector<std::vector<size_t>>& next, Found found)
{
    const size_t n = next.size(), none = SIZE_MAX;
    std::vector<size_t> index(n, none), low(n, 0);
    std::vector<char> onStack(n, 0);
    std::vector<size_t> stack;
    std::vector<std::pair<size_t, size_t>> calls;   // node, next edge
    size_t counter = 0;
    for (size_t root = 0; root < n; ++root) {
        if (index[root] != none)
            continue;
        calls.push_back({root, 0});
        while (!calls.empty()) {
            auto& [v, e] = calls.back();
            if (e == 0 && index[v] == none) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                onStack[v] = 1;
            }
            if (e < next[v].size()) {
                const size_t u = next[v][e++];
                if (index[u] == none)
                    calls.push_back({u, 0});
                else if (onStack[u])
                    low[v] = std::min(low[v], index[u]);
                continue;
            }
            const size_t done = v;
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            if (low[done] != index[done])
                continue;
            std::vector<size_t> part;
            size_t u = none;
            do {
                u = stack.back();
                stack.pop_back();
                onStack[u] = 0;
                part.push_back(u);
            } while (u != done);
            if (!found(part))
                return;
        }
    }
}

// Runs its function when the scope ends, however it ends.
template <class F>
class CAtScopeEnd {
public:
    explicit CAtScopeEnd(F f) : m_f(std::move(f)) {}
    ~CAtScopeEnd() { m_f(); }
    CAtScopeEnd(const CAtScopeEnd&) = delete;
    CAtScopeEnd& operator=(const CAtScopeEnd&) = delete;

private:
    F m_f;
};

// Gives every shape of the list to the group, which owns them from then on; a shape the group
// could not take is deleted with the rest, so none is lost track of.
void AdoptAll(CGroupDisp* group, std::vector<CShape*>* shapes)
{
    size_t i = 0;
    try {
        for (; i < shapes->size(); ++i)
            group->Add((*shapes)[i]);
    } catch (...) {
        for (; i < shapes->size(); ++i)
            delete (*shapes)[i];
        shapes->clear();
        throw;
    }
    shapes->clear();
}

}  // namespace

CDxf::SBlock::SBlock() : group(new CGroupDisp) {}

CDxf::SBlock::SBlock(const SBlock& b)
    : name(b.name), base(b.base), group(b.group ? static_cast<CGroupDisp*>(b.group->Clone()) : nullptr),
      depth(b.depth), weight(b.weight), entities(b.entities), waiting(b.waiting)
{
}

CDxf::SBlock& CDxf::SBlock::operator=(const SBlock& b)
{
    if (this == &b)
        return *this;
    CGroupDisp* g = b.group ? static_cast<CGroupDisp*>(b.group->Clone()) : nullptr;
    delete group;
    group = g;
    name = b.name;
    base = b.base;
    depth = b.depth;
    weight = b.weight;
    entities = b.entities;
    waiting = b.waiting;
    return *this;
}

CDxf::SBlock::SBlock(SBlock&& b) noexcept
    : name(std::move(b.name)), base(b.base), group(b.group), depth(b.depth), weight(b.weight),
      entities(b.entities), waiting(b.waiting)
{
    b.group = nullptr;
}

CDxf::SBlock& CDxf::SBlock::operator=(SBlock&& b) noexcept
{
    if (this == &b)
        return *this;
    delete group;
    group = b.group;
    b.group = nullptr;
    name = std::move(b.name);
    base = b.base;
    depth = b.depth;
    weight = b.weight;
    entities = b.entities;
    waiting = b.waiting;
    return *this;
}

CDxf::SBlock::~SBlock() { delete group; }

int CDxf::Find_BLOCK(const std::string& name) const
{
    const auto it = m_BlockIndex.find(name);
    if (it != m_BlockIndex.end())
        return static_cast<int>(it->second);
    for (size_t i = m_nIndexedBlocks; i < m_vBlocks.size(); ++i)
        if (m_vBlocks[i].name == name)
            return static_cast<int>(i);
    return static_cast<int>(m_vBlocks.size());
}

void CDxf::AddBlock()
{
    // The names before the new one are fixed now; emplace keeps a name's first index.
    for (; m_nIndexedBlocks < m_vBlocks.size(); ++m_nIndexedBlocks)
        m_BlockIndex.emplace(m_vBlocks[m_nIndexedBlocks].name, m_nIndexedBlocks);
    m_vBlocks.emplace_back();
}

void CDxf::PopBlock()
{
    if (m_vBlocks.empty())
        return;
    const size_t last = m_vBlocks.size() - 1;
    if (m_nIndexedBlocks > last) {
        const auto it = m_BlockIndex.find(m_vBlocks[last].name);
        if (it != m_BlockIndex.end() && it->second == last)
            m_BlockIndex.erase(it);
        m_nIndexedBlocks = last;
    }
    m_vBlocks.pop_back();
}

void CDxf::ClearBlocks()
{
    m_vBlocks.clear();
    m_BlockIndex.clear();
    m_nIndexedBlocks = 0;
}

void CDxf::PlaceInsert(const SBlock& block, const SInsert& ins, std::vector<CShape*>* out)
{
    if (!block.group || block.group->GetCount() == 0)
        return;
    const bool intoBlock = m_pAccDepth != nullptr;
    if (intoBlock && block.depth + 1 > kMaxBlockDepth) {
        ReportError("CDxf::Read", QOR_UI_TEXT("Blocks nested too deep; an insertion of \"%s\" is left out."),
                    {block.name});
        return;
    }
    const long long columns = DxfGridCopies(ins.columns, ins.columnSpacing);
    const long long rows = DxfGridCopies(ins.rows, ins.rowSpacing);
    const SDxfExtrusion n = ins.extrusion.Unit();
    // A turn and a uniform scale in the drawing's own plane move the shapes as they always did;
    // any other map places them as it makes them (ellipses of circles, mirrored arcs).
    const bool similar = n.IsDefault() && ins.scaleX == ins.scaleY && !(ins.scaleX < 0);
    double sn = 0, cs = 1;
    RotationSinCos(ins.rotation, &sn, &cs);
    SDxfAffine local;   // block to object coordinates, drawing y upwards
    local.xx = cs * ins.scaleX;
    local.xy = -sn * ins.scaleY;
    local.yx = sn * ins.scaleX;
    local.yy = cs * ins.scaleY;
    const SDxfAffine object = DxfObjectToDrawing(ins.extrusion, ins.elevation);
    for (long long row = 0; row < rows; ++row)
        for (long long column = 0; column < columns; ++column) {
            if (!Admit(block.weight, block.entities))
                return;
            // The grid runs in the insertion's turned frame and is not scaled.
            const double gx = double(column) * ins.columnSpacing, gy = double(row) * ins.rowSpacing;
            std::unique_ptr<CGroupDisp> clone(static_cast<CGroupDisp*>(block.group->Clone()));
            if (similar) {
                CPt2D<double> at = ins.point;
                if (gx != 0 || gy != 0) {
                    CPt2D<double> step(gx, -gy);
                    step.Rotate(ins.rotation, CPt2D<double>(0, 0));
                    at += step;
                }
                if (ins.scaleX != 1)
                    clone->Rescale(ins.scaleX, ins.scaleY, CPt2D<double>(0, 0));
                if (ins.rotation != 0)
                    clone->Rotate(ins.rotation, CPt2D<double>(0, 0));
                if (at.x != 0 || at.y != 0)
                    clone->Offset(at);
                // One insertion at the end: the list grows geometrically, and when it cannot grow
                // it is left as it was, with the clone still owning every member.
                const std::vector<CShape*>& members = clone->Members();
                out->insert(out->end(), members.begin(), members.end());
                clone->Detach();
            } else {
                SDxfAffine m = local;
                m.tx = ins.point.x + cs * gx - sn * gy;
                m.ty = -ins.point.y + sn * gx + cs * gy;
                m = object.After(m);
                const std::vector<CShape*> members = clone->Members();
                clone->Detach();
                size_t i = 0;
                try {
                    for (; i < members.size(); ++i)
                        if (CShape* placed = DxfPlaceShape(members[i], m, [this](long long grown) { return Admit(grown, 0); }))
                            out->push_back(placed);
                } catch (...) {
                    for (++i; i < members.size(); ++i)
                        delete members[i];
                    throw;
                }
            }
            if (m_bTooManyEntities)
                return;
        }
    if (intoBlock)
        *m_pAccDepth = std::max(*m_pAccDepth, block.depth + 1);
}

void CDxf::Read_INSERT(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 2: m_strBlock = m_strValue; break;
    case 10: DxfParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (DxfParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 30: DxfParseDouble(m_strValue, &m_dElevation); break;
    case 41: DxfParseDouble(m_strValue, &m_dScaleX); break;
    case 42: DxfParseDouble(m_strValue, &m_dScaleY); break;
    case 44: DxfParseDouble(m_strValue, &m_dColumnSpacing); break;
    case 45: DxfParseDouble(m_strValue, &m_dRowSpacing); break;
    case 50: if (DxfParseDouble(m_strValue, &v)) m_dRotation = v * kDxfRadPerDeg; break;
    case 70: DxfParseInt(m_strValue, &m_nColumns); break;
    case 71: DxfParseInt(m_strValue, &m_nRows); break;
    case 210: DxfParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: DxfParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: DxfParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0: {
        m_nState = 0;
        if (!out || m_strBlock.empty())
            break;
        SInsert ins;
        ins.block = m_strBlock;
        ins.point = m_pt;
        ins.elevation = m_dElevation;
        ins.rotation = m_dRotation;
        ins.scaleX = m_dScaleX;
        ins.scaleY = m_dScaleY;
        ins.columns = m_nColumns;
        ins.rows = m_nRows;
        ins.columnSpacing = m_dColumnSpacing;
        ins.rowSpacing = m_dRowSpacing;
        ins.extrusion = m_Extrusion;
        const int b = Find_BLOCK(m_strBlock);
        const bool found = b < static_cast<int>(m_vBlocks.size());
        // The block being defined inserts itself: the cycle closes here, and the block's own
        // shapes come in once.
        if (found && m_bInBlock && b == static_cast<int>(m_vBlocks.size()) - 1) {
            ReportCycle(m_strBlock);
            break;
        }
        if (found && !m_vBlocks[b].waiting) {
            if (PlacesInserts())
                PlaceInsert(m_vBlocks[b], ins, out);
            break;
        }
        const auto left = m_DefinitionsLeft.find(m_strBlock);
        if (!found && (left == m_DefinitionsLeft.end() || left->second <= 0))
            break;
        // Its block comes later in the file or waits itself: placed once it is complete.
        out->push_back(nullptr);
        (out == &m_vOpenBlock ? m_vOpenInserts : m_vDrawingInserts).push_back(std::move(ins));
        break;
    }
    default: break;
    }
}

void CDxf::Read_BLOCK(bool connect, bool close)
{
    if (m_vBlocks.empty()) {
        m_bInBlock = false;
        return;
    }
    SBlock& block = m_vBlocks.back();
    double v = 0;
    // Only the block's own pairs, before its first entity, name it and give its base point.
    if (m_nState == 0 && m_bBlockHeader) {
        switch (m_nCode) {
        case 2:
        case 3: block.name = m_strValue; break;
        case 10: DxfParseDouble(m_strValue, &block.base.x); break;
        case 20: if (DxfParseDouble(m_strValue, &v)) block.base.y = -v; break;
        default: break;
        }
    }
    if (m_nCode != 0 || m_strValue != "ENDBLK")
        return;
    const bool place = PlacesInserts();
    m_bInBlock = false;
    m_pAccDepth = nullptr;
    m_pAccWeight = nullptr;
    m_pAccEntities = nullptr;
    const std::string name = block.name;
    if (!block.name.empty() && !m_vOpenBlock.empty()) {
        block.depth = m_nOpenDepth;
        block.weight = m_nOpenWeight;
        block.entities = m_nOpenEntities;
        if (!m_vOpenInserts.empty())
            Wait(m_vBlocks.size() - 1, &m_vOpenBlock, &m_vOpenInserts, true, place);
        else
            FillBlock(&block, &m_vOpenBlock, connect, close, true);
        m_vOpenBlock.clear();
    } else {
        for (CShape* s : m_vOpenBlock)
            delete s;
        m_vOpenBlock.clear();
        m_vOpenInserts.clear();
        PopBlock();
    }
    DefinitionEnded(name);
}

void CDxf::ReleaseOpenBlock()
{
    if (!m_bInBlock)
        return;
    const bool place = PlacesInserts();
    m_bInBlock = false;
    m_pAccDepth = nullptr;
    m_pAccWeight = nullptr;
    m_pAccEntities = nullptr;
    if (m_vBlocks.empty())
        return;
    if (m_nBlockSection == 5 && m_pDrawing) {
        // A definition inside the drawing that never ends: its shapes belong to the drawing.
        for (CShape* s : m_vOpenBlock)
            m_pDrawing->push_back(s);
        for (SInsert& ins : m_vOpenInserts)
            m_vDrawingInserts.push_back(std::move(ins));
        PopBlock();
    } else {
        SBlock& block = m_vBlocks.back();
        block.depth = m_nOpenDepth;
        block.weight = m_nOpenWeight;
        block.entities = m_nOpenEntities;
        const std::string name = block.name;
        if (!m_vOpenInserts.empty())
            Wait(m_vBlocks.size() - 1, &m_vOpenBlock, &m_vOpenInserts, false, place);
        else
            FillBlock(&block, &m_vOpenBlock, false, false, false);
        DefinitionEnded(name);
    }
    m_vOpenBlock.clear();
    m_vOpenInserts.clear();
}

bool CDxf::Settled(const std::string& name) const
{
    const int b = Find_BLOCK(name);
    if (b < static_cast<int>(m_vBlocks.size()))
        return !m_vBlocks[b].waiting && !(m_bInBlock && b == static_cast<int>(m_vBlocks.size()) - 1);
    const auto it = m_DefinitionsLeft.find(name);
    return it == m_DefinitionsLeft.end() || it->second <= 0;
}

void CDxf::DefinitionEnded(const std::string& name)
{
    if (name.empty())
        return;
    auto it = m_DefinitionsLeft.find(name);
    if (it != m_DefinitionsLeft.end() && it->second > 0)
        --it->second;
    if (Settled(name))
        Settle(name);
}

void CDxf::Settle(const std::string& first)
{
    std::vector<std::string> names = {first};
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        const auto it = m_Waiters.find(name);
        if (it == m_Waiters.end())
            continue;
        const std::vector<size_t> waiters = std::move(it->second);
        m_Waiters.erase(it);
        for (const size_t w : waiters) {
            if (m_vWaiting[w].done || --m_vWaiting[w].unsettled > 0)
                continue;
            CompleteWaiting(w);
            const std::string& completed = m_vBlocks[m_vWaiting[w].block].name;
            if (Settled(completed))
                names.push_back(completed);
        }
    }
}

void CDxf::CompleteWaiting(size_t w)
{
    SWaiting& waiting = m_vWaiting[w];
    waiting.done = true;
    SBlock& block = m_vBlocks[waiting.block];
    m_pAccDepth = &block.depth;
    m_pAccWeight = &block.weight;
    m_pAccEntities = &block.entities;
    std::vector<CShape*> shapes;
    shapes.swap(waiting.shapes);
    try {
        PlacePending(&shapes, waiting.inserts, waiting.place);
    } catch (...) {
        for (CShape* s : shapes)
            delete s;
        throw;
    }
    m_pAccDepth = nullptr;
    m_pAccWeight = nullptr;
    m_pAccEntities = nullptr;
    waiting.inserts.clear();
    FillBlock(&block, &shapes, waiting.prepare && m_bConnectBlocks, waiting.prepare && m_bCloseBlocks, waiting.prepare);
    block.waiting = false;
}

void CDxf::PlacePending(std::vector<CShape*>* shapes, const std::vector<SInsert>& inserts, bool place)
{
    std::vector<CShape*> placed;
    placed.reserve(shapes->size());
    size_t next = 0;
    try {
        for (size_t i = 0; i < shapes->size(); ++i) {
            if ((*shapes)[i]) {
                placed.push_back((*shapes)[i]);
                (*shapes)[i] = nullptr;
                continue;
            }
            const SInsert& ins = inserts[next++];
            if (m_bTooManyEntities || !place)
                continue;
            if (const SBlock* complete = CompleteBlock(Find_BLOCK(ins.block)))
                PlaceInsert(*complete, ins, &placed);
        }
    } catch (...) {
        for (CShape* s : placed)
            delete s;
        throw;
    }
    shapes->swap(placed);
}

void CDxf::FillBlock(SBlock* block, std::vector<CShape*>* shapes, bool connect, bool close, bool move)
{
    if (connect)
        ConnectSegment(shapes);
    if (close)
        ClosePolyline(shapes);
    AdoptAll(block->group, shapes);
    if (move && (block->base.x != 0 || block->base.y != 0))
        block->group->Offset(CPt2D<double>(-block->base.x, -block->base.y));
}

bool CDxf::PlacesInserts() const
{
    return !m_bInBlock || m_nBlockSection != 4 || m_vBlocks.empty() || m_Reachable.count(m_vBlocks.back().name) > 0;
}

void CDxf::Wait(size_t b, std::vector<CShape*>* shapes, std::vector<SInsert>* inserts, bool prepare, bool place)
{
    m_vBlocks[b].waiting = true;
    const size_t w = m_vWaiting.size();
    m_vWaiting.emplace_back();
    SWaiting& waiting = m_vWaiting.back();
    waiting.block = b;
    waiting.shapes.swap(*shapes);
    waiting.inserts.swap(*inserts);
    waiting.prepare = prepare;
    waiting.place = place;
    waiting.ownDepth = m_vBlocks[b].depth;
    std::unordered_set<std::string> names;
    for (const SInsert& ins : waiting.inserts)
        if (!names.count(ins.block) && !Settled(ins.block)) {
            names.insert(ins.block);
            m_Waiters[ins.block].push_back(w);
        }
    waiting.unsettled = static_cast<int>(names.size());
    if (waiting.unsettled == 0)
        CompleteWaiting(w);
}

void CDxf::ReportCycle(const std::string& name)
{
    if (m_CycleReported.insert(name).second)
        ReportError("CDxf::Read",
                    QOR_UI_TEXT("The block \"%s\" inserts itself; the insertion that closes the cycle is left out."),
                    {name});
}

bool CDxf::AdmitStep() { return AdmitToDrawing(0, 1); }

void CDxf::ResolveWaiting()
{
    // The waiting definitions and the waiting ones each inserts (by the first definition of the
    // name, as every insertion finds its block).
    std::vector<size_t> nodes;
    std::unordered_map<size_t, size_t> nodeOfBlock;
    m_WaitingOfBlock.clear();
    m_vCycles.clear();
    for (size_t w = 0; w < m_vWaiting.size(); ++w)
        if (!m_vWaiting[w].done) {
            nodeOfBlock[m_vWaiting[w].block] = nodes.size();
            m_WaitingOfBlock[m_vWaiting[w].block] = w;
            nodes.push_back(w);
        }
    if (nodes.empty())
        return;
    std::vector<std::vector<size_t>> next(nodes.size());
    for (size_t v = 0; v < nodes.size(); ++v)
        for (const SInsert& ins : m_vWaiting[nodes[v]].inserts) {
            const int t = Find_BLOCK(ins.block);
            const auto it = t < static_cast<int>(m_vBlocks.size()) ? nodeOfBlock.find(size_t(t)) : nodeOfBlock.end();
            if (it != nodeOfBlock.end())
                next[v].push_back(it->second);
        }
    // Each group of definitions that reach one another after every group it reaches: a
    // definition completed in that order finds what it inserts complete, or in a cycle that is
    // expanded when first inserted.
    StronglyConnectedParts(next, [&](const std::vector<size_t>& part) {
        const size_t v = part[0];
        const bool cycle = part.size() > 1 || std::find(next[v].begin(), next[v].end(), v) != next[v].end();
        if (cycle) {
            SCycle c;
            c.first = SIZE_MAX;
            for (const size_t u : part) {
                m_vWaiting[nodes[u]].cycle = static_cast<int>(m_vCycles.size());
                c.first = std::min(c.first, nodes[u]);
            }
            m_vCycles.push_back(c);
        } else if (!m_vWaiting[nodes[v]].done) {
            CompleteWaiting(nodes[v]);
        }
        return !m_bTooManyEntities;
    });
}

const CDxf::SBlock* CDxf::CompleteBlock(int b)
{
    if (b < 0 || b >= static_cast<int>(m_vBlocks.size()))
        return nullptr;
    if (m_vBlocks[b].waiting) {
        const auto found = m_WaitingOfBlock.find(size_t(b));
        if (found == m_WaitingOfBlock.end() || m_vWaiting[found->second].cycle < 0)
            return nullptr;
        // Each cycle expanded within another's expansion lies a block level deeper, so cycles
        // inserting cycles cannot nest the expansions without end.
        if (m_nCycleNesting > kMaxBlockDepth) {
            ReportError("CDxf::Read", QOR_UI_TEXT("Blocks nested too deep; an insertion of \"%s\" is left out."),
                        {m_vBlocks[b].name});
            return nullptr;
        }
        ++m_nCycleNesting;
        CAtScopeEnd nested([this]() { --m_nCycleNesting; });
        ResolveRoot(found->second);
    }
    return m_vBlocks[b].waiting ? nullptr : &m_vBlocks[b];
}

void CDxf::ResolveRoot(size_t w)
{
    SWaiting& waiting = m_vWaiting[w];
    SBlock& block = m_vBlocks[waiting.block];
    std::vector<CShape*> shapes;
    {
        // The block's shapes are admitted to it; the expansion that wanted it (another cycle's)
        // goes on with its own counts and the name where its own cycle closed.
        CAtScopeEnd restore([this, depth = m_pAccDepth, weight = m_pAccWeight, entities = m_pAccEntities,
                             closed = m_strCycleClosed]() mutable {
            m_pAccDepth = depth;
            m_pAccWeight = weight;
            m_pAccEntities = entities;
            m_strCycleClosed.swap(closed);
        });
        m_pAccDepth = &block.depth;
        m_pAccWeight = &block.weight;
        m_pAccEntities = &block.entities;
        m_strCycleClosed.clear();
        std::vector<size_t> path = {w};
        shapes = ExpandInCycle(w, &path, true);
        const SCycle& cycle = m_vCycles[static_cast<size_t>(waiting.cycle)];
        if (!cycle.reported)
            ReportCycle(m_strCycleClosed.empty() ? block.name : m_strCycleClosed);
    }
    SCycle& cycle = m_vCycles[static_cast<size_t>(waiting.cycle)];
    cycle.reported = true;
    // Joined and closed by the expansion already. The definition as read stays for the
    // expansions of the other blocks of its cycle.
    FillBlock(&block, &shapes, false, false, waiting.prepare);
    block.waiting = false;
}

void CDxf::FinishCycles()
{
    // A block of a cycle that nothing outside it inserts keeps the shapes of its own definition.
    for (SWaiting& waiting : m_vWaiting) {
        if (waiting.cycle < 0 || waiting.done)
            continue;
        waiting.done = true;
        SBlock& block = m_vBlocks[waiting.block];
        SCycle& cycle = m_vCycles[static_cast<size_t>(waiting.cycle)];
        if (!cycle.reported)
            ReportCycle(m_vBlocks[m_vWaiting[cycle.first].block].name);
        cycle.reported = true;
        std::vector<CShape*> own;
        own.reserve(waiting.shapes.size());
        for (CShape*& s : waiting.shapes)
            if (s) {
                own.push_back(s);
                s = nullptr;
            }
        waiting.shapes.clear();
        waiting.inserts.clear();
        if (block.waiting) {
            FillBlock(&block, &own, waiting.prepare && m_bConnectBlocks, waiting.prepare && m_bCloseBlocks,
                      waiting.prepare);
            block.waiting = false;
        } else {
            for (CShape* s : own)
                delete s;
        }
    }
}

std::vector<CShape*> CDxf::ExpandInCycle(size_t w, std::vector<size_t>* path, bool root)
{
    std::vector<CShape*> out;
    try {
        size_t next = 0;
        const size_t count = m_vWaiting[w].shapes.size();
        const int cycle = m_vWaiting[w].cycle;
        for (size_t i = 0; i < count && !m_bTooManyEntities; ++i) {
            if (const CShape* own = m_vWaiting[w].shapes[i]) {
                std::unique_ptr<CShape> copy(own->Clone());
                // The shapes read were counted when read; a copy where a cycle brings the block
                // in again is counted as any inserted shape.
                if (root || Admit(ShapeWeight(copy.get()))) {
                    out.push_back(copy.get());
                    copy.release();
                }
                continue;
            }
            const SInsert& ins = m_vWaiting[w].inserts[next++];
            const int t = Find_BLOCK(ins.block);
            const auto found = t < static_cast<int>(m_vBlocks.size()) ? m_WaitingOfBlock.find(size_t(t))
                                                                       : m_WaitingOfBlock.end();
            if (found == m_WaitingOfBlock.end() || m_vWaiting[found->second].cycle != cycle) {
                if (const SBlock* complete = CompleteBlock(t))
                    PlaceInsert(*complete, ins, &out);
                continue;
            }
            // A block of the same cycle: as this path brings it in.
            const size_t target = found->second;
            if (std::find(path->begin(), path->end(), target) != path->end()) {
                if (m_strCycleClosed.empty())
                    m_strCycleClosed = m_vBlocks[t].name;
                continue;
            }
            if (path->size() >= size_t(kMaxBlockDepth)) {
                ReportError("CDxf::Read", QOR_UI_TEXT("Blocks nested too deep; an insertion of \"%s\" is left out."),
                            {m_vBlocks[t].name});
                continue;
            }
            if (!AdmitStep())
                break;
            SBlock inner;
            inner.name = m_vBlocks[t].name;
            inner.base = m_vBlocks[t].base;
            inner.depth = m_vWaiting[target].ownDepth;
            std::vector<CShape*> shapes;
            {
                path->push_back(target);
                CAtScopeEnd restore([this, path, depth = m_pAccDepth, weight = m_pAccWeight, entities = m_pAccEntities]() {
                    path->pop_back();
                    m_pAccDepth = depth;
                    m_pAccWeight = weight;
                    m_pAccEntities = entities;
                });
                m_pAccDepth = &inner.depth;
                m_pAccWeight = &inner.weight;
                m_pAccEntities = &inner.entities;
                shapes = ExpandInCycle(target, path, false);
            }
            FillBlock(&inner, &shapes, false, false, m_vWaiting[target].prepare);
            PlaceInsert(inner, ins, &out);
        }
        if (m_vWaiting[w].prepare) {
            if (m_bConnectBlocks)
                ConnectSegment(&out);
            if (m_bCloseBlocks)
                ClosePolyline(&out);
        }
    } catch (...) {
        for (CShape* s : out)
            delete s;
        throw;
    }
    return out;
}

namespace {

// Counts that stop at cap: a sum or product that would pass it is cap.
struct SCappedCount {
    long long cap;
    long long Add(long long a, long long b) const { return std::min(cap, a + std::min(b, cap)); }
    long long Times(long long a, long long b) const
    {
        return a == 0 || b == 0 ? 0 : (a > cap / b ? cap : std::min(cap, a * b));
    }
};

// A definition: its own entities and the blocks it inserts, with their copies.
struct SCount {
    long long own = 0;
    std::vector<std::pair<std::string, long long>> inserts;
};

// The count of every block with content as an insertion from outside its cycle brings it in;
// the keys of idOf view the names of the definitions counted.
struct SBlockCounts {
    std::unordered_map<std::string_view, size_t> idOf;
    std::vector<long long> counted;
    long long Of(const std::string& name) const
    {
        const auto it = idOf.find(name);
        return it == idOf.end() ? 0 : counted[it->second];
    }
};

// Each block's count as an insertion from outside its cycle brings it in, in the order of
// Tarjan's strongly connected parts (found after every part they reach, without recursion):
// a block outside every cycle counts its own entities and those of the blocks it inserts; a
// block of a cycle is expanded as the reader expands it. Blocks that insert each other so
// many ways that their expansions (one per insertion within a cycle) reach the limit count
// as beyond it, whatever they hold.
SBlockCounts CountBlocks(const std::unordered_map<std::string, SCount>& blocks, const SCappedCount& capped)
{
    SBlockCounts result;
    std::vector<const std::string*> names;
    std::vector<const SCount*> defs;
    std::unordered_map<std::string_view, size_t>& idOf = result.idOf;
    for (const auto& [name, def] : blocks) {
        idOf.emplace(name, names.size());
        names.push_back(&name);
        defs.push_back(&def);
    }
    const size_t n = names.size();
    const size_t none = SIZE_MAX;
    std::vector<std::vector<std::pair<size_t, long long>>> next(n);   // block, copies
    for (size_t v = 0; v < n; ++v)
        for (const auto& [name, copies] : defs[v]->inserts) {
            const auto it = idOf.find(name);
            if (it != idOf.end())
                next[v].push_back({it->second, copies});
        }
    std::vector<long long>& counted = result.counted;
    counted.assign(n, 0);
    std::vector<size_t> part(n, none);
    size_t parts = 0;
    long long work = 0;
    // A block of a cycle where the path (the blocks being expanded, v last) brings it in.
    const std::function<long long(size_t, std::vector<size_t>*)> inCycle = [&](size_t v, std::vector<size_t>* path) {
        long long sum = defs[v]->own;
        for (const auto& [u, copies] : next[v]) {
            if (sum >= capped.cap || work >= capped.cap)
                return capped.cap;
            if (part[u] != part[v]) {
                sum = capped.Add(sum, capped.Times(copies, counted[u]));
            } else if (std::find(path->begin(), path->end(), u) == path->end() &&
                       path->size() < size_t(CDxf::kMaxBlockDepth)) {
                ++work;
                path->push_back(u);
                const long long inner = inCycle(u, path);
                path->pop_back();
                sum = capped.Add(sum, capped.Times(copies, inner));
            }
        }
        return sum;
    };
    std::vector<std::vector<size_t>> targets(n);
    for (size_t v = 0; v < n; ++v)
        for (const auto& [u, copies] : next[v])
            targets[v].push_back(u);
    StronglyConnectedParts(targets, [&](const std::vector<size_t>& members) {
        for (const size_t m : members)
            part[m] = parts;
        ++parts;
        for (const size_t m : members) {
            std::vector<size_t> path = {m};
            counted[m] = inCycle(m, &path);
        }
        return true;
    });
    return result;
}

// The names of the blocks that the insertions reach, directly or through the definitions'
// own insertions, into *reachable (cleared first).
void CloseReachable(const std::vector<std::pair<std::string, long long>>& inserts,
                    const std::unordered_map<std::string, std::vector<std::string>>& insertsOf,
                    std::unordered_set<std::string>* reachable)
{
    reachable->clear();
    std::vector<std::string> todo;
    for (const auto& [name, copies] : inserts)
        if (reachable->insert(name).second)
            todo.push_back(name);
    while (!todo.empty()) {
        const std::string name = std::move(todo.back());
        todo.pop_back();
        const auto it = insertsOf.find(name);
        if (it != insertsOf.end())
            for (const std::string& inner : it->second)
                if (reachable->insert(inner).second)
                    todo.push_back(inner);
    }
}

}  // namespace

long long CDxf::CountEntities(std::istream& in, long long limit, std::unordered_map<std::string, int>* definitions,
                              std::unordered_set<std::string>* reachable)
{
    static const char* const made[] = {"ARC", "CIRCLE", "ELLIPSE", "LINE", "LWPOLYLINE", "TEXT", "ATTRIB"};
    const SCappedCount capped{limit + 1};
    const auto add = [&capped](long long a, long long b) { return capped.Add(a, b); };
    const auto times = [&capped](long long a, long long b) { return capped.Times(a, b); };
    std::unordered_map<std::string, SCount> blocks;   // the first ended definition of each name
    std::unordered_map<std::string, std::vector<std::string>> insertsOf;   // names every definition inserts
    SCount drawing, open;
    int section = 0;
    bool sectionName = false, inBlock = false, blockHeader = false, inInsert = false;
    std::string blockName;
    SInsert insert;
    // The polyline being counted: a polyface counts at most two runs of edges per face, a
    // polygon mesh a polyline per row and per column, any other one polyline.
    bool inPolyline = false, inVertex = false;
    int polyFlags = 0, vertexFlags = 0, meshM = 0, meshN = 0;
    long long vertices = 0, faces = 0;
    // Where the current entity's shapes go: the open block, the drawing, or nowhere.
    const auto here = [&]() -> SCount* { return inBlock ? &open : (section == 5 ? &drawing : nullptr); };
    const auto addHere = [&](long long n) {
        if (SCount* c = here())
            c->own = add(c->own, n);
    };
    const auto endVertex = [&]() {
        if (inVertex && (polyFlags & 64) && (vertexFlags & 128) && !(vertexFlags & 64))
            ++faces;
        else if (inVertex)
            ++vertices;
        inVertex = false;
    };
    const auto endPolyline = [&]() {
        endVertex();
        if (!inPolyline)
            return;
        inPolyline = false;
        if (polyFlags & 64)
            addHere(times(2, faces));
        else if (polyFlags & 16)
            addHere(std::min<long long>(std::max(meshM, 0), vertices) + std::min<long long>(std::max(meshN, 0), vertices));
        else
            addHere(1);
    };
    // Ends the open block: a definition begun in the drawing that never ends gives its shapes to
    // the drawing.
    const auto endBlock = [&](bool ended) {
        if (!inBlock)
            return;
        inBlock = false;
        if (!ended && section == 5) {
            drawing.own = add(drawing.own, open.own);
            drawing.inserts.insert(drawing.inserts.end(), open.inserts.begin(), open.inserts.end());
        } else if (!blockName.empty()) {
            if (definitions)
                ++(*definitions)[blockName];
            if (reachable)
                for (const auto& [name, copies] : open.inserts)
                    insertsOf[blockName].push_back(name);
            if (open.own > 0 || !open.inserts.empty())
                blocks.emplace(blockName, std::move(open));
        }
        open = SCount();
    };
    const auto endInsert = [&]() {
        if (!inInsert)
            return;
        inInsert = false;
        SCount* c = here();
        if (!c || insert.block.empty())
            return;
        const long long copies = times(DxfGridCopies(insert.columns, insert.columnSpacing),
                                       DxfGridCopies(insert.rows, insert.rowSpacing));
        if (!c->inserts.empty() && c->inserts.back().first == insert.block)
            c->inserts.back().second = add(c->inserts.back().second, copies);
        else
            c->inserts.emplace_back(insert.block, copies);
    };
    std::string codeLine, valueLine;
    while (CToken::GetLine(in, &codeLine)) {
        CToken::GetLine(in, &valueLine);
        int code = 0;
        if (codeLine.empty() || valueLine.empty() || !DxfParseInt(codeLine, &code))
            continue;
        if (code == 0) {
            endInsert();
            if (inPolyline && valueLine == "VERTEX") {
                endVertex();
                inVertex = true;
                vertexFlags = 0;
                continue;
            }
            endPolyline();
            blockHeader = false;
            sectionName = valueLine == "SECTION";
            if (sectionName || valueLine == "ENDSEC") {
                endBlock(false);
                section = 0;
                continue;
            }
            if (section != 4 && section != 5)
                continue;
            if (valueLine == "BLOCK") {
                endBlock(false);
                inBlock = blockHeader = true;
                blockName.clear();
            } else if (valueLine == "ENDBLK") {
                endBlock(true);
            } else if (valueLine == "INSERT") {
                inInsert = true;
                insert = SInsert();
            } else if (valueLine == "POLYLINE") {
                inPolyline = true;
                polyFlags = meshM = meshN = 0;
                vertices = faces = 0;
            } else if (std::find_if(std::begin(made), std::end(made), [&](const char* m) { return valueLine == m; }) !=
                       std::end(made)) {
                addHere(1);
            }
            if (drawing.own > limit)
                break;
        } else if (code == 2 && sectionName) {
            static const char* const names[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
            endBlock(false);
            section = 0;
            for (int i = 0; i < 6; ++i)
                if (valueLine == names[i])
                    section = i + 1;
            sectionName = false;
        } else if (inInsert) {
            if (code == 2)
                insert.block = valueLine;
            else if (code == 70)
                DxfParseInt(valueLine, &insert.columns);
            else if (code == 71)
                DxfParseInt(valueLine, &insert.rows);
            else if (code == 44)
                DxfParseDouble(valueLine, &insert.columnSpacing);
            else if (code == 45)
                DxfParseDouble(valueLine, &insert.rowSpacing);
        } else if (inPolyline) {
            if (inVertex && code == 70)
                DxfParseInt(valueLine, &vertexFlags);
            else if (!inVertex && code == 70)
                DxfParseInt(valueLine, &polyFlags);
            else if (!inVertex && code == 71)
                DxfParseInt(valueLine, &meshM);
            else if (!inVertex && code == 72)
                DxfParseInt(valueLine, &meshN);
        } else if ((code == 2 || code == 3) && blockHeader) {
            blockName = valueLine;
        }
    }
    endInsert();
    endPolyline();
    endBlock(false);

    const SBlockCounts counts = CountBlocks(blocks, capped);
    long long total = drawing.own;
    for (const auto& [name, copies] : drawing.inserts)
        total = add(total, times(copies, counts.Of(name)));
    if (reachable)
        CloseReachable(drawing.inserts, insertsOf, reachable);
    return total;
}

}  // namespace QOR
