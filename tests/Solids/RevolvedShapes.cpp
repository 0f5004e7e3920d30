#include "Solids/RevolvedShapes.h"

#include <cmath>

#include "Fabricate/MeshSeparate.h"
#include "Mesh/TriMesh.h"

namespace solids {

std::vector<float> RevolvedSurface(const std::vector<std::array<double, 2>>& profile, int meridians, int axis)
{
    std::vector<float> t;
    if (profile.size() < 2 || meridians < 3)
        return t;
    // pi as such files round it.
    const double roundedPi = 3.1416;
    auto point = [&](size_t j, int k) -> std::array<float, 3> {
        const double a = 2 * roundedPi * (k % meridians) / meridians;
        const double r = profile[j][0], h = profile[j][1];
        const float u = float(r * std::cos(a)), v = float(r * std::sin(a));
        if (r == 0)
            return axis == 2 ? std::array<float, 3>{0, 0, float(h)} : std::array<float, 3>{0, float(h), 0};
        return axis == 2 ? std::array<float, 3>{u, v, float(h)} : std::array<float, 3>{u, float(h), v};
    };
    auto put = [&](const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c) {
        // Turned the other way about z, so that both axes give outward faces for a profile run
        // upward at positive radii.
        const std::array<float, 3>* corners[3] = {&a, &b, &c};
        if (axis == 2)
            std::swap(corners[1], corners[2]);
        for (const std::array<float, 3>* p : corners)
            t.insert(t.end(), p->begin(), p->end());
    };
    for (size_t j = 0; j + 1 < profile.size(); ++j)
        for (int k = 0; k < meridians; ++k) {
            const auto p00 = point(j, k), p01 = point(j, k + 1), p10 = point(j + 1, k), p11 = point(j + 1, k + 1);
            if (profile[j][0] == 0 && profile[j + 1][0] == 0)
                return {};   // two poles in a row: no surface
            // A pole has one point for every step: one triangle of the step's quad remains.
            if (profile[j + 1][0] != 0)
                put(p00, p10, p11);
            if (profile[j][0] != 0)
                put(p00, p11, p01);
        }
    return t;
}

std::vector<std::array<double, 2>> AppleProfile(bool closedTop)
{
    std::vector<std::array<double, 2>> p = {
        {0, 0},         {4.8, 1.2},     {9.6, 2.4},     {15.84, 1.2},  {21.6, -0.48}, {25.44, -1.2},
        {28.8, 0},      {36, 7.2},      {42.24, 14.4},  {48, 24},      {50.4, 33.6},  {52.08, 43.2},
        {51.84, 52.32}, {50.88, 59.04}, {47.52, 66},    {43.68, 70.32}, {38.88, 72.72}, {33.6, 74.16},
        {27.6, 74.4},   {21.6, 74.16},  {15.84, 73.44}, {10.56, 72},   {5.52, 69.6},  {1.68, 67.2},
    };
    if (closedTop)
        p.push_back({0, 67.2});
    return p;
}

namespace {

// A stem standing in the apple's dimple above the hole at its top, open at its foot, capped by
// a pole above.
std::vector<std::array<double, 2>> RevStemProfile()
{
    return {{1.2, 68.4}, {1.68, 72}, {2.4, 76.8}, {3.84, 79.2}, {0, 77.76}};
}

// The scan as a maker repairs it: the holes filled, turned outward when its volume is negative.
std::vector<float> RevRepaired(std::vector<float> soup)
{
    QOR::CMesh<float> mesh;
    if (!mesh.SetMesh(soup.data(), int(soup.size()), nullptr) || QOR::Repair(&mesh) != 1)
        return {};
    if (mesh.Volume() < 0)
        mesh.Reverse();
    std::vector<float> out;
    mesh.GetCoord(&out, nullptr);
    return out;
}

std::vector<float> RevScan(int meridians, int axis)
{
    std::vector<float> t = RevolvedSurface(AppleProfile(false), meridians, axis);
    const std::vector<float> stem = RevolvedSurface(RevStemProfile(), 24, axis);
    t.insert(t.end(), stem.begin(), stem.end());
    return RevRepaired(t);
}

}  // namespace

const std::vector<SRealShape>& RevolvedShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"turned apple", RevolvedSurface(AppleProfile(true), 36, 1), EInput::Closed, true},
        {"repaired apple scan", RevScan(36, 1), EInput::Closed},
        {"repaired scan about z", RevScan(24, 2), EInput::Closed, true},
    };
    return shapes;
}

}  // namespace solids
