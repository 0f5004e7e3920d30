#include "FabMethods/WOExportCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Fabricate/MeshSeparate.h"

namespace QOR {

namespace {

// Whether material lies beside some faces of a closed model whose shells sum to no volume: a
// prism over a bow tie, whose lobes wind opposite ways, holds material on one side of each wall;
// sheets back to back hold none on either side of any face. A few faces spread over the model,
// each tested a thousandth of the model's extent to either side.
bool WOHoldsMaterial(const CMesh<float>& mesh)
{
    std::vector<float> soup;
    mesh.GetCoord(&soup, nullptr);
    const CCube<float> box = mesh.BoundingCube();
    const double extent = std::max({double(box.x1) - box.x0, double(box.y1) - box.y0, double(box.z1) - box.z0});
    if (!(extent > 0) || soup.size() > size_t(INT32_MAX))
        return false;
    // The test's box holds its maximum out: widened a little every way.
    const float pad = float(0.01 * extent);
    const CCube<float> around(box.x0 - pad, box.y0 - pad, box.z0 - pad, box.x1 + pad, box.y1 + pad, box.z1 + pad);
    const size_t faces = mesh.faces.size(), samples = std::min<size_t>(faces, 8);
    for (size_t i = 0; i < samples; ++i) {
        const auto& f = mesh.faces[i * faces / samples];
        const CPt3D<float>& a = mesh.vertices[f.vtx[0]].pos;
        const CPt3D<float>& b = mesh.vertices[f.vtx[1]].pos;
        const CPt3D<float>& c = mesh.vertices[f.vtx[2]].pos;
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0))
            continue;
        const double step = 1e-3 * extent / len;
        const double m[3] = {(double(a.x) + b.x + c.x) / 3, (double(a.y) + b.y + c.y) / 3, (double(a.z) + b.z + c.z) / 3};
        for (const double side : {step, -step}) {
            const CPt3D<float> p(float(m[0] + side * n[0]), float(m[1] + side * n[1]), float(m[2] + side * n[2]));
            if (PointInSoup(soup.data(), int(soup.size()), around, p) == 1)
                return true;
        }
    }
    return false;
}

}  // namespace

std::string WONothingToMake(const SWOSettings& s, const SWOModel& model)
{
    if (s.WO_METHOD == WO_Null)
        return {};
    const size_t faces = model.mesh.faces.size();
    if (faces == 0)
        return kWONothingToMake;
    std::vector<uint32_t> flat;
    if (FlatShellFaces(model.mesh, &flat) > 0 && flat.size() == faces && !WOHoldsMaterial(model.mesh))
        return kWONothingToMake;
    return {};
}

}  // namespace QOR
