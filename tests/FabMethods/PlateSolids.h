#pragma once
// The solids of a document's plate figures as the scene builds them (each outline extruded along
// its Newell normal by the signed thickness), in the stored frame, with a containment test.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Figure/NebFile.h"
#include "Mesh/Geom3D.h"

namespace PlateSolids {

struct SVec {
    double x = 0, y = 0, z = 0;
};
inline SVec operator-(const SVec& a, const SVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline SVec operator+(const SVec& a, const SVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline SVec operator*(const SVec& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(const SVec& a, const SVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline SVec Cross(const SVec& a, const SVec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct SSolid {
    std::string name;
    std::vector<std::vector<SVec>> rims;   // outer rim first
    SVec normal;                            // unit Newell normal of the outer rim
    double thickness = 0;                   // signed
    SVec e1, e2;                            // in-plane frame

    // The side the material goes to from the outline.
    SVec Material() const { return normal * (thickness < 0 ? -1.0 : 1.0); }

    // Strictly inside, at least eps from every face.
    bool Inside(const SVec& p, double eps) const
    {
        const double d = Dot(p - rims[0][0], Material());
        if (!(d > eps && d < std::fabs(thickness) - eps))
            return false;
        const double u = Dot(p, e1), v = Dot(p, e2);
        bool in = false;
        for (const auto& rim : rims) {
            const size_t n = rim.size();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const double ui = Dot(rim[i], e1), vi = Dot(rim[i], e2);
                const double uj = Dot(rim[j], e1), vj = Dot(rim[j], e2);
                // Distance to the edge.
                const double du = uj - ui, dv = vj - vi, len2 = du * du + dv * dv;
                double t = len2 > 0 ? ((u - ui) * du + (v - vi) * dv) / len2 : 0;
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                const double eu = ui + t * du - u, ev = vi + t * dv - v;
                if (eu * eu + ev * ev < eps * eps)
                    return false;
                if ((vi > v) != (vj > v) && u < (uj - ui) * (v - vi) / (vj - vi) + ui)
                    in = !in;
            }
        }
        return in;
    }
};

// Every plate figure of the document (one plate per figure).
inline std::vector<SSolid> Read(const QOR::CNebFile& doc)
{
    std::vector<SSolid> out;
    for (int i = 0; i < doc.NebCount(); ++i) {
        if (doc.GetNebType(i) != QOR::NebPlate)
            continue;
        std::vector<float> x(size_t(doc.XByteSize(i) / 4)), y(size_t(doc.YByteSize(i) / 4));
        std::memcpy(x.data(), doc.XPtr(i), x.size() * 4);
        std::memcpy(y.data(), doc.YPtr(i), y.size() * 4);
        size_t j = 0, v = 0;
        while (j + 2 <= y.size()) {
            SSolid s;
            s.name = doc.GetNebName(i);
            s.thickness = y[j];
            int rims = 0;
            std::memcpy(&rims, &y[j + 1], 4);
            for (int r = 0; r < rims; ++r) {
                int n = 0;
                std::memcpy(&n, &y[j + 2 + size_t(r)], 4);
                std::vector<SVec> rim;
                for (int k = 0; k < n; ++k, ++v)
                    rim.push_back({x[3 * v], x[3 * v + 1], x[3 * v + 2]});
                s.rims.push_back(rim);
            }
            j += 2 + size_t(rims);
            std::vector<QOR::CPt3D<float>> pts;
            for (const SVec& p : s.rims[0])
                pts.emplace_back(float(p.x), float(p.y), float(p.z));
            const QOR::CPt3D<float> n = QOR::NormalVector(pts.data(), int(pts.size()));
            s.normal = {n.x, n.y, n.z};
            const SVec a = std::fabs(s.normal.x) < 0.9 ? SVec{1, 0, 0} : SVec{0, 1, 0};
            s.e1 = Cross(s.normal, a);
            s.e1 = s.e1 * (1 / std::sqrt(Dot(s.e1, s.e1)));
            s.e2 = Cross(s.normal, s.e1);
            out.push_back(std::move(s));
        }
    }
    return out;
}

}  // namespace PlateSolids
