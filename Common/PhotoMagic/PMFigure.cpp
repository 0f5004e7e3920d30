#include "PhotoMagic/PMFigure.h"

#include "Figure/NebFile.h"
#include "Scene/GLObject.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

// b - a exactly in double; false when the difference is not representable.
bool PMExactDiff(double b, double a, double* d)
{
    const double s = b + (-a);
    const double minusA = s - b;
    const double bPart = s - minusA;
    *d = s;
    return (b - bPart) + (-a - minusA) == 0;
}

// x y == z w exactly: the rounded products and their errors agree.
bool PMSameProduct(double x, double y, double z, double w)
{
    const double p = x * y, q = z * w;
    return p == q && std::fma(x, y, -p) == std::fma(z, w, -q);
}

// The three corners on one line, decided exactly (false when undecidable in double, which
// coordinates of comparable size never are).
bool PMCollinear(const SPMFace& f)
{
    double u[3], v[3];
    const float pa[3] = {f[0].x, f[0].y, f[0].z}, pb[3] = {f[1].x, f[1].y, f[1].z}, pc[3] = {f[2].x, f[2].y, f[2].z};
    for (int k = 0; k < 3; ++k)
        if (!PMExactDiff(pb[k], pa[k], &u[k]) || !PMExactDiff(pc[k], pa[k], &v[k]))
            return false;
    return PMSameProduct(u[1], v[2], u[2], v[1]) && PMSameProduct(u[2], v[0], u[0], v[2]) &&
           PMSameProduct(u[0], v[1], u[1], v[0]);
}

// The corner of a flat face that lies between the other two; -1 when there is none.
int PMMiddleCorner(const SPMFace& f)
{
    for (int m = 0; m < 3; ++m) {
        const CPt3D<float>& p = f[size_t(m)];
        const CPt3D<float>& q = f[size_t((m + 1) % 3)];
        const CPt3D<float>& r = f[size_t((m + 2) % 3)];
        const double dot = (double(q.x) - p.x) * (double(r.x) - p.x) + (double(q.y) - p.y) * (double(r.y) - p.y) +
                           (double(q.z) - p.z) * (double(r.z) - p.z);
        if (dot < 0)
            return m;
    }
    return -1;
}

}  // namespace

float PMStored(double v)
{
    float f = static_cast<float>(v);
    ClearLowMantissa(&f, 1);
    return f;
}

bool PMRepeatedCorner(const SPMFace& f) { return f[0] == f[1] || f[1] == f[2] || f[2] == f[0]; }

std::vector<size_t> PMSplitFlatFaces(std::vector<SPMFace>* faces)
{
    std::vector<SPMFace>& t = *faces;
    std::vector<size_t> rewritten;
    auto lessPt = [](const CPt3D<float>& p, const CPt3D<float>& q) {
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
    };
    for (int round = 0; round < 8; ++round) {
        std::vector<size_t> flat;
        for (size_t i = 0; i < t.size(); ++i)
            if (!PMRepeatedCorner(t[i]) && PMCollinear(t[i]))
                flat.push_back(i);
        if (flat.empty())
            break;
        // Directed sides (start, end) to their face, sorted for look-up.
        struct SSide {
            CPt3D<float> from, to;
            size_t face;
        };
        std::vector<SSide> sides;
        sides.reserve(3 * t.size());
        for (size_t i = 0; i < t.size(); ++i)
            if (!PMRepeatedCorner(t[i]))
                for (int k = 0; k < 3; ++k)
                    sides.push_back({t[i][size_t(k)], t[i][size_t((k + 1) % 3)], i});
        auto lessSide = [&](const SSide& x, const SSide& y) {
            if (!(x.from == y.from))
                return lessPt(x.from, y.from);
            return lessPt(x.to, y.to);
        };
        std::sort(sides.begin(), sides.end(), lessSide);
        std::vector<unsigned char> changed(t.size(), 0);
        bool any = false;
        for (size_t i : flat) {
            const int m = PMMiddleCorner(t[i]);
            if (m < 0 || changed[i])
                continue;
            const CPt3D<float> b = t[i][size_t(m)], c = t[i][size_t((m + 1) % 3)], a = t[i][size_t((m + 2) % 3)];
            const SSide key{a, c, 0};
            const auto hit = std::equal_range(sides.begin(), sides.end(), key, lessSide);
            if (hit.second - hit.first != 1)
                continue;   // no neighbour, or more than one: left as it is
            const size_t n = hit.first->face;
            if (n == i || changed[n] || PMCollinear(t[n]))
                continue;
            CPt3D<float> d = b;
            for (const CPt3D<float>& q : t[n])
                if (!(q == a) && !(q == c))
                    d = q;
            if (d == b)
                continue;   // the same three corners turned the other way: nothing to split
            t[i] = {a, b, d};
            t[n] = {b, c, d};
            changed[i] = changed[n] = 1;
            rewritten.push_back(i);
            rewritten.push_back(n);
            any = true;
        }
        if (!any)
            break;
    }
    std::sort(rewritten.begin(), rewritten.end());
    rewritten.erase(std::unique(rewritten.begin(), rewritten.end()), rewritten.end());
    return rewritten;
}

bool AddPMFigure(CNebFile* doc, SPMFigure& f, bool darkPillar)
{
    if (!doc->AppendFloatFigure(f.type, f.x, f.y, f.z, f.c, f.name))
        return false;
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(f.c.empty() ? -1 : -2);
    const float white[3] = {1, 1, 1}, dark[3] = {0.2f, 0.2f, 0.8f};
    doc->SetSurfColor(f.hasSurfColor ? f.surfColor : darkPillar ? dark : white);
    return true;
}

std::vector<std::wstring> PMSaveScene(const CGLObject& scene, const std::wstring& folder,
                                      const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> failed;
    for (const std::wstring& name : names) {
        const std::wstring path = folder + L"/" + name;
        const bool stl = name.size() >= 4 && name.compare(name.size() - 4, 4, L".stl") == 0;
        if (!(stl ? scene.SaveSTL(path.c_str()) : scene.SaveOBJ(path.c_str())))
            failed.push_back(path);
    }
    return failed;
}

}  // namespace QOR
