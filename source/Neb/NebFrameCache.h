#pragma once
#include <cstdint>
#include <vector>

namespace QOR {
class CAxis;
class CNebFile;
}  // namespace QOR

// What a rendered 3D frame of a canvas depends on that can be compared cheaply: the canvas size
// and a fingerprint of the document's view and figure settings and of the scene's objects.
struct SNebFrameKey {
    int width = 0;
    int height = 0;
    std::uint64_t view = 0;

    bool operator==(const SNebFrameKey&) const = default;
};

// A fingerprint of what the 3D scene shows: view settings (viewport, angles, projection, colours,
// light), selection, each figure's header and style (clip box included), and the scene's objects
// and axis limits. Equal documents give equal values; a change of any of these changes it.
std::uint64_t NebViewFingerprint(const QOR::CNebFile& doc, const QOR::CAxis& axis);

// The last rendered 3D frame of a canvas (scene only, without overlay and message), kept when a
// render was slow enough to matter, so that a paint of the unchanged scene (a dialog or window
// moved off the canvas) copies it back instead of rendering again. Any redraw the program asks
// for drops it: then the next paint renders.
class CNebFrameCache {
public:
    // Renders faster than this (in milliseconds) are not kept: the canvas paints as it always did.
    static constexpr double kDefaultMinRenderMs = 80;

    // The kept frame may be painted for this key.
    bool Serves(const SNebFrameKey& key) const;
    // Whether a render that took renderMs is worth keeping, against the threshold minRenderMs
    // (negative: never).
    static bool Worth(double renderMs, double minRenderMs);
    // Keeps the pixels of a frame rendered for key (RGBA rows as read, 4 * width * height bytes).
    void Keep(const SNebFrameKey& key, std::vector<unsigned char>&& rgba);
    // The scene may have changed: the kept frame is not served again. Its memory is released, so
    // that a canvas does not hold a frame it will not use.
    void Drop();
    bool Kept() const { return m_kept; }
    const std::vector<unsigned char>& Pixels() const { return m_rgba; }

private:
    bool m_kept = false;
    SNebFrameKey m_key;
    std::vector<unsigned char> m_rgba;
};
