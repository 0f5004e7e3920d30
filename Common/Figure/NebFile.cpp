/*
 * Keeps the list of figures and carries out the edits on it. Each figure is spread over three
 * parallel vectors, m_headers, m_infos and m_data, which must have the same length and order;
 * InsertNeb and RemoveNeb keep them in step, and the copying and replacing methods build on these
 * two. A figure's values lie in one heap block owned by the document, and the part pointers are
 * worked out from the counts and element codes in its header. The per-figure getters and setters
 * act on the figure at m_sel, while view and axis settings are shared by the whole document.
 * ResetSharedInfoAxis derives those shared defaults from the figures present.
 */
#include "Figure/NebFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <new>

#include "Foundation/Report.h"

namespace QOR {

namespace {

// Both pointers must lead to at least three floats; nothing is checked here or in the colour
// methods that use it.
void Copy3(float* dst, const float* src) { std::memcpy(dst, src, 3 * sizeof(float)); }
void Set3(float* dst, float a, float b, float c)
{
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
}

// Angles outside (-pi, pi] are wrapped into it in single precision.
float WrapAngle(float a)
{
    // Going through sine and cosine removes whole turns of any number: 4.0 becomes about -2.2832,
    // which is 4.0 less one turn.
    if (a <= -kPi || a > kPi)
        return std::atan2(std::sin(a), std::cos(a));
    return a;
}

// Size of one part of a block. A count of zero or less takes no room, so the following part starts
// at the same place, and a code without a known size counts one byte per element. The product is
// formed in 64 bits because a 32-bit count times 8 can overflow an int.
int64_t PartBytes(int32_t count, int32_t code)
{
    if (count <= 0)
        return 0;
    const int size = DataTypeSize(code);
    return int64_t(count) * (size > 0 ? size : 1);
}

void ResetFont(SFontInfo* f, int size)
{
    f->nPointSize = size;
    f->nFamily = 70;
    f->nStyle = 90;
    f->nWeight = 400;
    f->bUnderline = false;
}

}  // namespace

// ---------------------------------------------------------------- records

SNebInfo::SNebInfo()
    : nSample(0), nPointStyle(0), fPointSize(0), nLineStyle(0), nLineWidth(0), fBarWidth(0), f3DTextSize(0),
      bShowPoint(false), bShowEdge(false), bShowSurf(false), bShowTex(false), nPointColorTable(0),
      nEdgeColorTable(0), nSurfColorTable(0), pointRGB{0, 0, 0}, edgeRGB{0, 0, 0}, surfRGB{0, 0, 0}, fAlpha(0),
      nClipDir(0), vrMode(VRFull)
{
    // Reset supplies the working defaults, so a change to a default belongs there and not in the
    // initializer list.
    Reset(0);
}

// Restores the display defaults for a figure type. A type outside the named range keeps the
// present name but still gets all the other defaults.
void SNebInfo::Reset(int type)
{
    if (type >= NebBar2D && type <= NebText3D)
        name = NebTypeName(type);
    nSample = type == NebVolume ? 3 : 1;
    nPointStyle = 1;
    fPointSize = 4.0f;
    nLineStyle = 0;
    nLineWidth = 1;
    fBarWidth = 1.0f;
    f3DTextSize = 0.05f;
    bShowPoint = false;
    // Bars and volumes start without edges, and curves and 2D vector maps start without surfaces;
    // the other types show both.
    bShowEdge = !(type == NebBar2D || type == NebVolume);
    bShowSurf = !(type == NebCurve || type == NebVectorMap2D);
    bShowTex = false;
    nPointColorTable = 11;
    nEdgeColorTable = 11;
    nSurfColorTable = type == NebBar2D ? 11 : -1;
    Set3(pointRGB, 1, 1, 1);
    Set3(edgeRGB, 1, 1, 1);
    if (type == NebVolume)
        Set3(surfRGB, 1, 1, 1);
    else
        Set3(surfRGB, 0, 0, 0);
    fAlpha = 1.0f;
    nClipDir = -1;
    // Clip limits are fractions of the full extent, so the unit cube cuts nothing away.
    clipBox.SetCube(0, 0, 0, 1, 1, 1);
    texture.Clear();
    vrMode = VRFull;
    // Positions and colours pair up by index: black at 0 and 127, white at 191 and 255. Change
    // both lists together.
    volRGBPos = {0, 127, 191, 255};
    volRGB = {CPt3D<float>(0, 0, 0), CPt3D<float>(0, 0, 0), CPt3D<float>(1, 1, 1), CPt3D<float>(1, 1, 1)};
    volAlphaPos = {CPt2D<int>(0, 0), CPt2D<int>(0, 0), CPt2D<int>(127, 0), CPt2D<int>(255, 255)};
}

// bMaximized and winSize are set only here; Reset leaves them alone, so resetting the view does
// not change the window state.
CSharedInfo::CSharedInfo() : bMaximized(false), winSize(600, 500)
{
    legendFont = SFontInfo();
    Reset(0);
}

void CSharedInfo::Reset(int type)
{
    viewport = CRect<float>(0, 0, 1, 1);
    bOrthoProj = true;
    bFixedAspect = false;
    // Radians: 30 degrees about x and -15 degrees about y. The flat types below set both back to 0
    // and so are seen face on.
    Set3(viewAngle, 0.5235988f, -0.2617994f, 0.0f);
    Set3(bkRGB, 0, 0, 0);
    bAxis = true;
    Set3(axisRGB, 1, 1, 1);
    bColorbar = false;
    colorbarPos = CPt2D<float>(0.5f, 0.5f);
    colorbarSize = CSize2D<int>(10, 200);
    bLegend = false;
    legendPos = CPt2D<float>(0.5f, 0.5f);
    ResetFont(&legendFont, 10);
    bLighting = false;
    lightAngle[0] = float(kHalfPi);
    lightAngle[1] = 0;
    ambient[0] = ambient[1] = ambient[2] = 0.1f;
    ambient[3] = 1.0f;
    if (type == NebBar2D || type == NebCurve || type == NebVectorMap2D) {
        viewAngle[0] = 0;
        viewAngle[1] = 0;
    } else if (type == NebVolume) {
        bOrthoProj = false;
        bFixedAspect = true;
        Set3(bkRGB, 0, 0.5f, 0.4f);
    }
}

SAxisInfo::SAxisInfo() : bGrid(true), bAutoTick(true), bAutoLim(true), fMin(0), fMax(1) { Reset(std::string()); }

void SAxisInfo::Reset(const std::string& t)
{
    title = t;
    ResetFont(&titleFont, 18);
    ResetFont(&tickFont, 14);
    bGrid = true;
    bAutoTick = true;
    bAutoLim = true;
    fMin = 0;
    fMax = 1;
}

// Turning automatic ticks off matters as much as clearing the labels, since otherwise ticks could
// still be generated for the hidden axis.
void SAxisInfo::Hide()
{
    title.clear();
    ticks.clear();
    bGrid = false;
    bAutoTick = false;
}

// ---------------------------------------------------------------- document

CNebFile::CNebFile() : m_sel(-1) { Clear(true); }

CNebFile::CNebFile(const CNebFile& other) : m_sel(-1)
{
    Clear(true);
    *this = other;
}

// The source is read only after this document is emptied, so assignment to itself has to return
// first.
CNebFile& CNebFile::operator=(const CNebFile& other)
{
    if (this == &other)
        return *this;
    Clear(true);
    Append(other);
    // Shared settings, selection and axes come after Append because Clear has reset them and
    // InsertNeb selects figure 0 when the first figure arrives.
    m_shared = other.m_shared;
    m_sel = other.m_sel;
    // Append skips a figure it cannot allocate, so the copied selection may lie past the end; with
    // no figures it becomes -1.
    if (m_sel >= NebCount())
        m_sel = NebCount() - 1;
    for (int n = 0; n < 3; ++n)
        m_axis[n] = other.m_axis[n];
    return *this;
}

CNebFile::~CNebFile() { Clear(false); }

// Frees the blocks the document owns, which the vector of raw pointers would not do by itself. The
// view is reset last, so that it sees an empty list.
void CNebFile::Clear(bool resetView)
{
    for (unsigned char* p : m_data)
        delete[] p;
    m_data.clear();
    m_headers.clear();
    m_infos.clear();
    m_sel = -1;
    if (resetView)
        ResetSharedInfoAxis();
}

// Blocks change owner without being copied, so a part pointer obtained earlier stays valid but now
// belongs to the other document.
void CNebFile::Swap(CNebFile& other)
{
    m_headers.swap(other.m_headers);
    m_infos.swap(other.m_infos);
    std::swap(m_shared, other.m_shared);
    for (int n = 0; n < 3; ++n)
        std::swap(m_axis[n], other.m_axis[n]);
    m_data.swap(other.m_data);
    std::swap(m_sel, other.m_sel);
}

// Each figure gets a block of its own, so the two documents share no data. Figures that InsertNeb
// refuses are passed over.
void CNebFile::Append(const CNebFile& other)
{
    for (int k = 0; k < other.NebCount(); ++k) {
        const int i = InsertNeb(NebCount(), other.m_headers[size_t(k)]);
        if (i < 0)
            continue;
        m_headers[size_t(i)] = other.m_headers[size_t(k)];
        m_infos[size_t(i)] = other.m_infos[size_t(k)];
        const int64_t bytes = DataByteSize(i);
        if (bytes > 0)
            std::memcpy(m_data[size_t(i)], other.m_data[size_t(k)], size_t(bytes));
    }
}

// Takes over the look of another document but not its data. Figures are matched by index and only
// when their types agree; each keeps its own opacity.
void CNebFile::CopySetting(const CNebFile& other)
{
    m_shared = other.m_shared;
    if (&other != this)
        for (int n = 0; n < 3; ++n)
            m_axis[n] = other.m_axis[n];
    for (int k = 0; k < NebCount() && k < other.NebCount(); ++k) {
        if (m_headers[size_t(k)].nNebType != other.m_headers[size_t(k)].nNebType)
            continue;
        SNebInfo& info = m_infos[size_t(k)];
        const float alpha = info.fAlpha;
        if (&other != this)
            info = other.m_infos[size_t(k)];
        info.fAlpha = alpha;
        if (m_headers[size_t(k)].nColorCount == 0) {
            // A table value of -2 is not kept for a figure without colours of its own and falls
            // back to -1. This also runs when a document is passed to itself.
            for (int32_t* table : {&info.nPointColorTable, &info.nEdgeColorTable, &info.nSurfColorTable})
                if (*table == -2)
                    *table = -1;
        }
    }
}

// The first figure's type decides the shared view, but one 3D figure anywhere is enough to keep
// the z axis. An empty document counts as 3D here, whereas Has3DNeb returns false for it.
void CNebFile::ResetSharedInfoAxis()
{
    m_shared.Reset(NebCount() > 0 ? m_headers[0].nNebType : 0);
    m_axis[0].Reset("X");
    bool any3D = NebCount() == 0;
    for (const SNebHeader& h : m_headers) {
        const int t = h.nNebType;
        if (t == 3 || t == 4 || t == 5 || t == 6 || t == 8 || t == 9 || t == 10)
            any3D = true;
    }
    m_axis[1].Reset("Y");
    if (any3D)
        m_axis[2].Reset("Z");
    else
        m_axis[2].Hide();
}

int CNebFile::GetNebType(int i) const { return ValidIndex(i) ? m_headers[size_t(i)].nNebType : 0; }

bool CNebFile::Has3DNeb() const
{
    for (const SNebHeader& h : m_headers)
        if (h.nNebType >= 3 && h.nNebType <= 10 && h.nNebType != 7)
            return true;
    return false;
}

bool CNebFile::HasTrueColor() const { return ValidIndex(m_sel) && m_headers[size_t(m_sel)].nColorCount != 0; }

// Selecting a figure turns clipping off in all the others. An index out of range leaves m_sel as
// it was but still resets the clip direction, then of every figure.
void CNebFile::SetSel(int i)
{
    if (ValidIndex(i))
        m_sel = i;
    // During an append run only the last request is remembered, so that adding many figures does
    // not walk the whole list each time. EndAppendRun carries it out.
    if (m_appendRun) {
        m_runSelected = true;
        m_runSel = i;
        return;
    }
    for (int k = 0; k < NebCount(); ++k)
        if (k != i)
            m_infos[size_t(k)].nClipDir = -1;
}

// Starts a run of insertions in which the work on every header and the clip reset are put off. It
// must be closed with EndAppendRun, or earlier headers keep an outdated nNebCount.
void CNebFile::BeginAppendRun()
{
    m_appendRun = true;
    m_runSelected = false;
    m_runSel = -1;
}

void CNebFile::EndAppendRun()
{
    if (!m_appendRun)
        return;
    // The flag has to drop before SetSel is called, or the selection would only be put off again.
    m_appendRun = false;
    for (SNebHeader& h : m_headers)
        h.nNebCount = NebCount();
    if (m_runSelected)
        SetSel(m_runSel);
}

// ---------------------------------------------------------------- figure list

int CNebFile::InsertNeb(int i, const SNebHeader& header)
{
    if (i < 0 || i > NebCount())
        return -1;
    if (header.nXCount == 0 && header.nYCount == 0 && header.nZCount == 0)
        return -1;
    SNebHeader h = header;
    const int64_t bytes = PartBytes(h.nXCount, h.nXType) + PartBytes(h.nYCount, h.nYType) +
                          PartBytes(h.nZCount, h.nZType) + (h.nColorCount > 0 ? 3 * int64_t(h.nColorCount) : 0);
    unsigned char* block = nullptr;
    bool inserted = false;
    try {
        // Blocks are never empty, so every figure has its own pointer, and start cleared, so a part
        // the caller does not fill holds zeros rather than stale memory.
        block = new (std::nothrow) unsigned char[size_t(std::max<int64_t>(bytes, 1))]();
        if (block) {
            // The three insertions succeed together or are undone in reverse order, so a shortage
            // of memory halfway cannot leave the vectors with different lengths.
            SNebInfo info;
            info.Reset(h.nNebType);
            m_headers.insert(m_headers.begin() + i, h);
            try {
                m_infos.insert(m_infos.begin() + i, info);
                try {
                    m_data.insert(m_data.begin() + i, block);
                    inserted = true;
                } catch (const std::bad_alloc&) {
                    m_infos.erase(m_infos.begin() + i);
                    throw;
                }
            } catch (const std::bad_alloc&) {
                m_headers.erase(m_headers.begin() + i);
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        inserted = false;
    }
    if (!inserted) {
        // Until m_data holds the pointer nobody else owns the block, so it is freed here; deleting
        // a null pointer does nothing.
        delete[] block;
        ReportError("CNebFile::InsertNeb", "Insufficient memory. Neb type No. " + std::to_string(i) + " skipped.");
        return -1;
    }
    // Every header stores the total figure count. In an append run only the new header is updated,
    // and EndAppendRun brings the rest up to date.
    if (m_appendRun)
        m_headers[size_t(i)].nNebCount = NebCount();
    else
        for (SNebHeader& hh : m_headers)
            hh.nNebCount = NebCount();
    if (NebCount() == 1)
        m_sel = 0;
    return i;
}

void CNebFile::RemoveNeb(int i)
{
    if (!ValidIndex(i))
        return;
    // Removing the last remaining figure also resets the shared view and axes, which is why
    // replacements insert the new figure before removing the old one.
    if (i == 0 && NebCount() == 1) {
        Clear(true);
        return;
    }
    m_headers.erase(m_headers.begin() + i);
    m_infos.erase(m_infos.begin() + i);
    // The block is freed while its pointer is still in the list; after the erase the address would
    // be lost.
    delete[] m_data[size_t(i)];
    m_data.erase(m_data.begin() + i);
    for (SNebHeader& h : m_headers)
        h.nNebCount = NebCount();
    if (m_sel >= NebCount())
        --m_sel;
}

// Swaps in a new zero-filled figure at index i and keeps the display settings if the type is
// unchanged. If the insertion fails the old figure stays. InsertNeb does not move m_sel in a list
// that already has figures, so the selection ends on the same index.
int CNebFile::ReplaceNeb(int i, const SNebHeader& header)
{
    if (!ValidIndex(i) || InsertNeb(i, header) < 0)
        return -1;
    if (m_headers[size_t(i + 1)].nNebType == header.nNebType)
        m_infos[size_t(i)] = m_infos[size_t(i + 1)];
    RemoveNeb(i + 1);
    return i;
}

int64_t CNebFile::XByteSize(int i) const
{
    return ValidIndex(i) ? PartBytes(m_headers[size_t(i)].nXCount, m_headers[size_t(i)].nXType) : 0;
}
int64_t CNebFile::YByteSize(int i) const
{
    return ValidIndex(i) ? PartBytes(m_headers[size_t(i)].nYCount, m_headers[size_t(i)].nYType) : 0;
}
int64_t CNebFile::ZByteSize(int i) const
{
    return ValidIndex(i) ? PartBytes(m_headers[size_t(i)].nZCount, m_headers[size_t(i)].nZType) : 0;
}
int64_t CNebFile::CByteSize(int i) const
{
    return ValidIndex(i) && m_headers[size_t(i)].nColorCount > 0 ? 3 * int64_t(m_headers[size_t(i)].nColorCount) : 0;
}
// Total size of the four parts. It follows the same rule as the allocation in InsertNeb, and the
// two must stay equal, since copies of whole blocks rely on this figure.
int64_t CNebFile::DataByteSize(int i) const { return XByteSize(i) + YByteSize(i) + ZByteSize(i) + CByteSize(i); }

// Parts lie in the order x, y, z, colours without padding. With 4 int x values, 4 float y values,
// 2 unsigned char z values and 2 colours they start at 0, 16, 32 and 34, and the block has 40
// bytes. A pointer stays valid until its figure is removed, even if the figure's index changes.
unsigned char* CNebFile::XPtr(int i) { return ValidIndex(i) ? m_data[size_t(i)] : nullptr; }
unsigned char* CNebFile::YPtr(int i) { return ValidIndex(i) ? XPtr(i) + XByteSize(i) : nullptr; }
unsigned char* CNebFile::ZPtr(int i) { return ValidIndex(i) ? YPtr(i) + YByteSize(i) : nullptr; }
unsigned char* CNebFile::CPtr(int i) { return ValidIndex(i) ? ZPtr(i) + ZByteSize(i) : nullptr; }
const unsigned char* CNebFile::XPtr(int i) const { return ValidIndex(i) ? m_data[size_t(i)] : nullptr; }
const unsigned char* CNebFile::YPtr(int i) const { return ValidIndex(i) ? XPtr(i) + XByteSize(i) : nullptr; }
const unsigned char* CNebFile::ZPtr(int i) const { return ValidIndex(i) ? YPtr(i) + YByteSize(i) : nullptr; }
const unsigned char* CNebFile::CPtr(int i) const { return ValidIndex(i) ? ZPtr(i) + ZByteSize(i) : nullptr; }

// ---------------------------------------------------------------- edit lock

bool CNebFile::HasPassword() const
{
    // The value is compared as unsigned, so a negative nPassword counts as well.
    for (const SNebHeader& h : m_headers)
        if (uint32_t(h.nPassword) >= (1u << 24))
            return true;
    return false;
}

unsigned CNebFile::GetPassword() const
{
    for (const SNebHeader& h : m_headers)
        if (h.nPassword != 0)
            return uint32_t(h.nPassword) & 0x7FFFFFFFu;
    return 0;
}

void CNebFile::SetPassword(unsigned v)
{
    for (SNebHeader& h : m_headers)
        h.nPassword = int32_t(v);
}

// ---------------------------------------------------------------- shared view settings

void CNebFile::SetXAngle(float a)
{
    // Unlike the other angles, this one stops at a quarter turn either way instead of wrapping:
    // 2.0 becomes about 1.5708.
    if (double(a) > kHalfPi)
        a = float(kHalfPi);
    else if (double(a) < -kHalfPi)
        a = -float(kHalfPi);
    m_shared.viewAngle[0] = a;
}
void CNebFile::SetYAngle(float a) { m_shared.viewAngle[1] = WrapAngle(a); }
void CNebFile::SetZAngle(float a) { m_shared.viewAngle[2] = WrapAngle(a); }
void CNebFile::SetLightXAngle(float a) { m_shared.lightAngle[0] = WrapAngle(a); }
void CNebFile::SetLightYAngle(float a) { m_shared.lightAngle[1] = WrapAngle(a); }
void CNebFile::GetBKColor(float* c) const { Copy3(c, m_shared.bkRGB); }
void CNebFile::SetBKColor(const float* c) { Copy3(m_shared.bkRGB, c); }
void CNebFile::GetAxisColor(float* c) const { Copy3(c, m_shared.axisRGB); }
void CNebFile::SetAxisColor(const float* c) { Copy3(m_shared.axisRGB, c); }
void CNebFile::GetAmbientLight(float* c) const { std::memcpy(c, m_shared.ambient, sizeof m_shared.ambient); }
void CNebFile::SetAmbientLight(const float* c) { std::memcpy(m_shared.ambient, c, sizeof m_shared.ambient); }

// ---------------------------------------------------------------- axes

void CNebFile::GetLimits(int n, float* mn, float* mx) const
{
    *mn = m_axis[n].fMin;
    *mx = m_axis[n].fMax;
}

// Limits given in the wrong order are exchanged, so 5 and 2 are stored as 2 and 5. The axis number
// n is not checked and must be 0, 1 or 2, as in the other axis methods.
void CNebFile::SetLimits(int n, float a, float b)
{
    if (b < a)
        std::swap(a, b);
    m_axis[n].fMin = a;
    m_axis[n].fMax = b;
}

// Splits the text at semicolons and drops empty pieces, so "a;;b;" gives the labels a and b. An
// empty text removes all labels.
void CNebFile::SetTicks(int n, const std::string& text)
{
    std::vector<std::string> labels;
    size_t start = 0;
    // The bound includes text.size() so that a final piece without a semicolon is also looked at;
    // start then becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            labels.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    m_axis[n].ticks.swap(labels);
}

std::string CNebFile::GetTicks(int n) const
{
    // The leading semicolon is written even without labels. SetTicks ignores the empty piece it
    // makes, so ";a;b;" reads back as a and b.
    std::string s = ";";
    for (const std::string& t : m_axis[n].ticks)
        s += t + ";";
    return s;
}

// ---------------------------------------------------------------- selected figure

SNebInfo* CNebFile::SelInfo() { return ValidIndex(m_sel) ? &m_infos[size_t(m_sel)] : nullptr; }
const SNebInfo* CNebFile::SelInfo() const { return ValidIndex(m_sel) ? &m_infos[size_t(m_sel)] : nullptr; }

// Generates a getter and setter pair for one field of the selected figure. Without a selection the
// getter returns the fallback and the setter does nothing. The rule is an expression in v, and its
// result is what gets stored.
#define NEB_GETSET(Type, Get, Set, field, fallback, rule)  \
    Type CNebFile::Get() const                             \
    {                                                      \
        const SNebInfo* p = SelInfo();                     \
        return p ? p->field : (fallback);                  \
    }                                                      \
    void CNebFile::Set(Type v)                             \
    {                                                      \
        if (SNebInfo* p = SelInfo())                       \
            p->field = (rule);                             \
    }

// Rules that limit a value do so silently: SetSample(0) stores 1 and SetBarWidth(0.05f) stores
// 0.1.
NEB_GETSET(int, GetSample, SetSample, nSample, 1, std::max(v, 1))
NEB_GETSET(int, GetPointStyle, SetPointStyle, nPointStyle, 0, v)
NEB_GETSET(float, GetPointSize, SetPointSize, fPointSize, 1.0f, v)
NEB_GETSET(int, GetLineStyle, SetLineStyle, nLineStyle, 0, v)
NEB_GETSET(int, GetLineWidth, SetLineWidth, nLineWidth, 1, v)
NEB_GETSET(float, GetBarWidth, SetBarWidth, fBarWidth, 1.0f, std::clamp(v, 0.1f, 1.0f))
NEB_GETSET(float, Get3DTextSize, Set3DTextSize, f3DTextSize, 0.05f, std::clamp(v, 0.0f, 1.0f))
NEB_GETSET(bool, IsPointEnabled, EnablePoint, bShowPoint, false, v)
NEB_GETSET(bool, IsEdgeEnabled, EnableEdge, bShowEdge, false, v)
NEB_GETSET(bool, IsSurfEnabled, EnableSurf, bShowSurf, false, v)
NEB_GETSET(bool, IsTexEnabled, EnableTex, bShowTex, false, v)
NEB_GETSET(int, GetPointColorTable, SetPointColorTable, nPointColorTable, -1, v)
NEB_GETSET(int, GetEdgeColorTable, SetEdgeColorTable, nEdgeColorTable, -1, v)
NEB_GETSET(int, GetSurfColorTable, SetSurfColorTable, nSurfColorTable, -1, v)
NEB_GETSET(float, GetAlpha, SetAlpha, fAlpha, 1.0f, std::clamp(v, 0.0f, 1.0f))
NEB_GETSET(int, GetClipDir, SetClipDir, nClipDir, 0, v)
#undef NEB_GETSET

std::string CNebFile::GetNebName() const { return SelInfo() ? SelInfo()->name : std::string(); }
void CNebFile::SetNebName(const std::string& s)
{
    if (SNebInfo* p = SelInfo())
        p->name = s;
}
std::string CNebFile::GetNebName(int i) const { return ValidIndex(i) ? m_infos[size_t(i)].name : std::string(); }
void CNebFile::SetNebName(int i, const std::string& s)
{
    if (ValidIndex(i))
        m_infos[size_t(i)].name = s;
}

// Without a selection the caller's array is left untouched, so it should hold a usable colour
// beforehand. The edge and surface getters behave the same way.
void CNebFile::GetPointColor(float* c) const
{
    if (const SNebInfo* p = SelInfo())
        Copy3(c, p->pointRGB);
}
void CNebFile::SetPointColor(const float* c)
{
    if (SNebInfo* p = SelInfo())
        Copy3(p->pointRGB, c);
}
void CNebFile::GetEdgeColor(float* c) const
{
    if (const SNebInfo* p = SelInfo())
        Copy3(c, p->edgeRGB);
}
void CNebFile::SetEdgeColor(const float* c)
{
    if (SNebInfo* p = SelInfo())
        Copy3(p->edgeRGB, c);
}
void CNebFile::GetSurfColor(float* c) const
{
    if (const SNebInfo* p = SelInfo())
        Copy3(c, p->surfRGB);
}
void CNebFile::SetSurfColor(const float* c)
{
    if (SNebInfo* p = SelInfo())
        Copy3(p->surfRGB, c);
}

// With nothing selected the limits read as 0 and 1, the whole box.
float CNebFile::GetClipXmin() const { return SelInfo() ? SelInfo()->clipBox.x0 : 0.0f; }
float CNebFile::GetClipYmin() const { return SelInfo() ? SelInfo()->clipBox.y0 : 0.0f; }
float CNebFile::GetClipZmin() const { return SelInfo() ? SelInfo()->clipBox.z0 : 0.0f; }
float CNebFile::GetClipXmax() const { return SelInfo() ? SelInfo()->clipBox.x1 : 1.0f; }
float CNebFile::GetClipYmax() const { return SelInfo() ? SelInfo()->clipBox.y1 : 1.0f; }
float CNebFile::GetClipZmax() const { return SelInfo() ? SelInfo()->clipBox.z1 : 1.0f; }

namespace {
// Keeps the lower limit at least 0.01 below the upper one: with hi at 0.5, a request for 0.8 gives
// 0.49 and one for -1 gives 0.
void ClipMin(float* lo, float hi, float v)
{
    const float m = hi - 0.01f;
    *lo = v < m ? std::max(v, 0.0f) : m;
}
// Mirror of ClipMin: with lo at 0.5, a request for 0.2 gives 0.51 and one for 3 gives 1.
void ClipMax(float lo, float* hi, float v)
{
    const float m = lo + 0.01f;
    *hi = v > m ? std::min(v, 1.0f) : m;
}
// Each limit is moved and clamped by itself, so a box pushed against a side gets narrower: 0.6 to
// 0.9 shifted by 0.3 becomes 0.9 to 1.0. The different clamp ranges leave a gap of 0.01 even after
// a large shift.
void ClipShift(float* lo, float* hi, float d)
{
    *lo = std::clamp(*lo + d, 0.0f, 0.99f);
    *hi = std::clamp(*hi + d, 0.01f, 1.0f);
}
}  // namespace

void CNebFile::SetClipXmin(float v)
{
    if (SNebInfo* p = SelInfo())
        ClipMin(&p->clipBox.x0, p->clipBox.x1, v);
}
void CNebFile::SetClipYmin(float v)
{
    if (SNebInfo* p = SelInfo())
        ClipMin(&p->clipBox.y0, p->clipBox.y1, v);
}
void CNebFile::SetClipZmin(float v)
{
    if (SNebInfo* p = SelInfo())
        ClipMin(&p->clipBox.z0, p->clipBox.z1, v);
}
void CNebFile::SetClipXmax(float v)
{
    if (SNebInfo* p = SelInfo())
        ClipMax(p->clipBox.x0, &p->clipBox.x1, v);
}
void CNebFile::SetClipYmax(float v)
{
    if (SNebInfo* p = SelInfo())
        ClipMax(p->clipBox.y0, &p->clipBox.y1, v);
}
void CNebFile::SetClipZmax(float v)
{
    if (SNebInfo* p = SelInfo())
        ClipMax(p->clipBox.z0, &p->clipBox.z1, v);
}
void CNebFile::ShiftClipX(float d)
{
    if (SNebInfo* p = SelInfo())
        ClipShift(&p->clipBox.x0, &p->clipBox.x1, d);
}
void CNebFile::ShiftClipY(float d)
{
    if (SNebInfo* p = SelInfo())
        ClipShift(&p->clipBox.y0, &p->clipBox.y1, d);
}
void CNebFile::ShiftClipZ(float d)
{
    if (SNebInfo* p = SelInfo())
        ClipShift(&p->clipBox.z0, &p->clipBox.z1, d);
}

EVolumeRenderMode CNebFile::GetVolumeRenderingMode() const { return SelInfo() ? SelInfo()->vrMode : VRFull; }
void CNebFile::SetVolumeRenderingMode(EVolumeRenderMode m)
{
    // Any other value is ignored and the present mode stays.
    if (SNebInfo* p = SelInfo())
        if (m == VRFull || m == VRTriplane)
            p->vrMode = m;
}

void CNebFile::GetVolColorMap(std::vector<int32_t>* pos, std::vector<CPt3D<float>>* rgb,
                              std::vector<CPt2D<int>>* alpha) const
{
    if (const SNebInfo* p = SelInfo()) {
        *pos = p->volRGBPos;
        *rgb = p->volRGB;
        *alpha = p->volAlphaPos;
    }
}

// The lists are stored as given, without a check of lengths or order; the caller must supply one
// colour for each position.
void CNebFile::SetVolColorMap(const std::vector<int32_t>& pos, const std::vector<CPt3D<float>>& rgb,
                              const std::vector<CPt2D<int>>& alpha)
{
    if (SNebInfo* p = SelInfo()) {
        p->volRGBPos = pos;
        p->volRGB = rgb;
        p->volAlphaPos = alpha;
    }
}

bool CNebFile::HasTexture() const { return SelInfo() && SelInfo()->texture.IsOk(); }

// Loads into the selected figure's texture, with a null path passed on as an empty string. Whether
// the texture is shown is a separate setting, bShowTex, which neither this method nor RemoveTex
// changes.
bool CNebFile::OpenTexImage(const wchar_t* path)
{
    SNebInfo* p = SelInfo();
    if (!p)
        return false;
    return LoadPicture(path ? path : L"", &p->texture);
}

void CNebFile::RemoveTex()
{
    if (SNebInfo* p = SelInfo())
        p->texture.Clear();
}

}  // namespace QOR
