#include "VY/CamFaceDemo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// A whole decimal number filling the text, else false.
bool FaceDemoNumber(const std::string& text, int* value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

bool FaceMaskAnchor(const std::string& path, int width, int height, QOR::CPt2D<int>* anchor)
{
    const std::string stem = std::filesystem::path(path).stem().string();
    std::vector<std::string> parts(1);
    for (char c : stem) {
        if (c == '_')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    int distance = 0, eyeHeight = 0;
    if (parts.size() != 3 || !FaceDemoNumber(parts[1], &distance) || !FaceDemoNumber(parts[2], &eyeHeight))
        return false;
    if (distance <= 0 || distance >= width || eyeHeight < 0 || eyeHeight >= height)
        return false;
    *anchor = QOR::CPt2D<int>(distance, eyeHeight);
    return true;
}

int FaceMaskIndex(int* counter, int masks, float fps)
{
    if (masks <= 0)
        return 0;
    const float rate = std::isfinite(fps) && fps > 0.0f ? std::min(fps, 1000.0f) : 1.0f;
    const int rounded = std::max(1, int(std::lround(rate)));
    ++*counter;
    if (*counter >= 6 * int(float(masks) * rate + 0.5f))
        *counter = 0;
    return (*counter / (6 * rounded)) % masks;
}

SFaceMaskPlace FaceMaskPlacement(const QOR::CRect<int>& face, int width, int height, const QOR::CPt2D<int>& anchor)
{
    const QOR::CPt2D<int> c((face.left + face.right) / 2, (face.top + face.bottom) / 2);
    const QOR::CPt2D<int> a = QOR::MidPoint(QOR::CPt2D<int>(face.left, face.top), c);
    const QOR::CPt2D<int> b = QOR::MidPoint(QOR::CPt2D<int>(face.right, face.top), c);
    const double s = QOR::Distance(a, b) / double(anchor.x);
    SFaceMaskPlace place;
    place.width = int(s * width + 0.5);
    place.height = int(s * height + 0.5);
    place.x = a.x - int(0.5 * s * (width - anchor.x));
    place.y = int((a.y + b.y) * 0.5 - s * anchor.y);
    return place;
}
