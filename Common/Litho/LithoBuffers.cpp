#include "Litho/LithoBuffers.h"

#include <cstring>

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
