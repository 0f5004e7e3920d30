/*
 * Decides whether a canvas may paint its last rendered 3D frame again. NebViewFingerprint hashes
 * the settings, figure styles and scene objects into the view part of a key, and CNebFrameCache
 * keeps one frame's pixels together with its key. A paint asks Serves with the current key; after
 * a slow render, Worth and then Keep store the new frame, and Drop ends its use. The hash takes in
 * object addresses, so a key has meaning only while the program runs.
 */
#include "Neb/NebFrameCache.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "Figure/NebFile.h"
#include "Scene/Axis.h"
#include "Scene/GLObject.h"

namespace {

// FNV-1a over the bytes of the values given; floats count by their bits.
class CViewHash {
public:
    // Each byte is XORed in before the multiplication, which makes the result depend on byte
    // order. The unsigned 64-bit product is meant to wrap.
    void Bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t k = 0; k < size; ++k) {
            m_value ^= p[k];
            m_value *= 1099511628211ull;
        }
    }
    // Hashes the object representation, hence the limit to trivially copyable types. A pointer
    // counts by its address, not by what it points to, and any padding in a struct is hashed along
    // with its members.
    template <class T>
    void Add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    template <class T, std::size_t N>
    void Add(const T (&values)[N])
    {
        for (const T& v : values)
            Add(v);
    }
    // The length goes in first, so the pairs \"ab\", \"c\" and \"a\", \"bc\" hash differently
    // although their characters run together to the same sequence.
    void Add(const std::string& text)
    {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    // Added member by member, with the face name only up to its terminator, so leftover bytes
    // behind the name do not make equal fonts differ. strnlen stops at the array's end if there is
    // no terminator.
    void Add(const QOR::SFontInfo& font)
    {
        Add(font.nPointSize);
        Add(font.nFamily);
        Add(font.nStyle);
        Add(font.nWeight);
        Add(font.bUnderline);
        Bytes(font.szFace, ::strnlen(font.szFace, sizeof font.szFace));
    }
    template <class T>
    void Add(const QOR::CCube<T>& c)
    {
        Add(c.x0), Add(c.y0), Add(c.z0), Add(c.x1), Add(c.y1), Add(c.z1);
    }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 14695981039346656037ull;
};

}  // namespace

// The order of the additions is part of the value. Lists of varying length add their size before
// their elements. The figures' data arrays are not read here, which keeps the cost low for large
// data.
std::uint64_t NebViewFingerprint(const QOR::CNebFile& doc, const QOR::CAxis& axis)
{
    CViewHash f;
    const QOR::CSharedInfo& s = doc.GetSharedInfo();
    f.Add(s.viewport.left), f.Add(s.viewport.top), f.Add(s.viewport.right), f.Add(s.viewport.bottom);
    f.Add(s.bOrthoProj), f.Add(s.bFixedAspect);
    f.Add(s.viewAngle), f.Add(s.bkRGB), f.Add(s.bAxis), f.Add(s.axisRGB);
    f.Add(s.bLighting), f.Add(s.lightAngle), f.Add(s.ambient);
    for (int n = 0; n < 3; ++n) {
        const QOR::SAxisInfo& a = doc.GetAxis(n);
        f.Add(a.title);
        f.Add(a.ticks.size());
        for (const std::string& tick : a.ticks)
            f.Add(tick);
        f.Add(a.titleFont), f.Add(a.tickFont);
        f.Add(a.bGrid), f.Add(a.bAutoTick), f.Add(a.bAutoLim), f.Add(a.fMin), f.Add(a.fMax);
    }
    f.Add(doc.GetSel());
    const int count = doc.NebCount();
    f.Add(count);
    for (int i = 0; i < count; ++i) {
        f.Add(doc.GetHeader(i));
        const QOR::SNebInfo& info = doc.GetInfo(i);
        f.Add(info.nSample), f.Add(info.nPointStyle), f.Add(info.fPointSize), f.Add(info.nLineStyle);
        f.Add(info.nLineWidth), f.Add(info.fBarWidth), f.Add(info.f3DTextSize);
        f.Add(info.bShowPoint), f.Add(info.bShowEdge), f.Add(info.bShowSurf), f.Add(info.bShowTex);
        f.Add(info.nPointColorTable), f.Add(info.nEdgeColorTable), f.Add(info.nSurfColorTable);
        f.Add(info.pointRGB), f.Add(info.edgeRGB), f.Add(info.surfRGB), f.Add(info.fAlpha);
        f.Add(info.nClipDir), f.Add(info.clipBox);
        // The texture counts by its size and the address of its pixels, so a large image costs no
        // more than a small one.
        f.Add(info.texture.width), f.Add(info.texture.height), f.Add(info.texture.rgb.data());
        f.Add(info.vrMode);
        f.Add(info.volRGBPos.size()), f.Add(info.volRGB.size()), f.Add(info.volAlphaPos.size());
        if (!info.volRGBPos.empty())
            f.Bytes(info.volRGBPos.data(), info.volRGBPos.size() * sizeof info.volRGBPos[0]);
        for (const QOR::CPt3D<float>& c : info.volRGB)
            f.Add(c.x), f.Add(c.y), f.Add(c.z);
        for (const QOR::CPt2D<int>& c : info.volAlphaPos)
            f.Add(c.x), f.Add(c.y);
    }
    // The scene's own objects: one rebuilt or replaced is a new object.
    const int children = axis.GetChildCount();
    f.Add(children);
    // Children are hashed as pointers, so a rebuilt object at a new address changes the value even
    // if it looks the same.
    for (int i = 0; i < children; ++i)
        f.Add(axis.GetChild(i));
    for (int k = 0; k < 6; ++k)
        f.Add(axis.GetLimits()[k]);
    for (int k = 0; k < 3; ++k)
        f.Add(axis.IsAutoLimit(k));
    f.Add(axis.GetExplode()[0]), f.Add(axis.GetExplode()[1]), f.Add(axis.GetExplode()[2]);
    return f.Value();
}

// The key must match and the buffer must hold exactly four bytes per pixel, for example 80000 for
// 200 x 100. The factors are widened before multiplying so that the product is not formed in int.
// An empty canvas is refused.
bool CNebFrameCache::Serves(const SNebFrameKey& key) const
{
    return m_kept && key == m_key && key.width > 0 && key.height > 0 &&
           m_rgba.size() == std::size_t(key.width) * std::size_t(key.height) * 4;
}

// A threshold of 80 keeps a render of 80 ms and rejects one of 79; a threshold of 0 keeps any
// measured time.
bool CNebFrameCache::Worth(double renderMs, double minRenderMs)
{
    return minRenderMs >= 0 && renderMs >= minRenderMs;
}

// Takes over the caller's buffer without copying the pixels. The size is not checked here but on
// use, in Serves.
void CNebFrameCache::Keep(const SNebFrameKey& key, std::vector<unsigned char>&& rgba)
{
    m_key = key;
    m_rgba = std::move(rgba);
    m_kept = true;
}

// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity.
// The old key stays but has no effect while m_kept is false.
void CNebFrameCache::Drop()
{
    m_kept = false;
    std::vector<unsigned char>().swap(m_rgba);
}
