#include "Solids/SectionShapes.h"

#include <array>
#include <utility>

#include "Fabricate/CutFixtures.h"
#include "Mesh/MeshFixtures.h"

namespace solids {

namespace {

std::vector<float> SectionMoved(std::vector<float> t, float dx, float dy, float dz)
{
    for (size_t i = 0; i < t.size(); ++i)
        t[i] += i % 3 == 0 ? dx : i % 3 == 1 ? dy : dz;
    return t;
}

void SectionAppend(std::vector<float>* t, const std::vector<float>& more) { t->insert(t->end(), more.begin(), more.end()); }

// The rectangle a, b, c, d as two triangles each way round: a panel of no thickness, closed.
std::vector<float> SectionPanel(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                const std::array<float, 3>& c, const std::array<float, 3>& d)
{
    using Corner = const std::array<float, 3>*;
    const std::array<Corner, 3> tris[4] = {{&a, &b, &c}, {&a, &c, &d}, {&a, &c, &b}, {&a, &d, &c}};
    std::vector<float> t;
    for (const std::array<Corner, 3>& tri : tris)
        for (Corner p : tri)
            t.insert(t.end(), p->begin(), p->end());
    return t;
}

}  // namespace

std::vector<float> CrossingCavities()
{
    std::vector<float> t = MeshFixtures::Sphere(32, 16, 40);
    SectionAppend(&t, MeshFixtures::Reversed(SectionMoved(MeshFixtures::Sphere(24, 12, 16), -9, 0, 0)));
    SectionAppend(&t, MeshFixtures::Reversed(SectionMoved(MeshFixtures::Sphere(24, 12, 16), 9, 0, 2)));
    SectionAppend(&t, MeshFixtures::Reversed(SectionMoved(MeshFixtures::Sphere(12, 6, 5), -14, 0, 0)));
    return t;
}

std::vector<float> ZeroThicknessPanels()
{
    std::vector<float> t = MeshFixtures::Box(0, 0, 0, 60, 30, 20);
    SectionAppend(&t, SectionPanel({70, 0, 0}, {90, 10, 0}, {90, 10, 20}, {70, 0, 20}));
    SectionAppend(&t, SectionPanel({0, 35, 6.4f}, {30, 35, 6.4f}, {30, 45, 6.4f}, {0, 45, 6.4f}));
    SectionAppend(&t, MeshFixtures::Box(40, 40, 5, 50, 50, 15));
    SectionAppend(&t, MeshFixtures::Box(5, 55, 0, 55, 55.00001f, 20));
    return t;
}

std::vector<float> NearlyStraightOutline()
{
    // Extruded along y from the outline in x and z, then y and z exchanged (a mirror, so every
    // triangle turned again): the outline lies in x and y, the plate stands along z.
    std::vector<float> t = CutFixtures::Extruded({{44.2723656f, 1.81219482f}, {46.4209213f, 2.15236664f},
                                                  {46.4216805f, 2.15248108f}, {46.421814f, 2.15250397f},
                                                  {46.5347404f, 2.16318512f}, {0, 0}},
                                                 30);
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        std::swap(t[i + 1], t[i + 2]);
    return MeshFixtures::Reversed(t);
}

const std::vector<SRealShape>& SectionShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"crossing cavities", CrossingCavities(), EInput::Closed},
        {"zero-thickness panels", ZeroThicknessPanels(), EInput::Closed},
        {"nearly straight outline", NearlyStraightOutline(), EInput::Closed},
    };
    return shapes;
}

}  // namespace solids
