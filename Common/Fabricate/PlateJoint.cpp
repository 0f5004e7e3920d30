// Finger joints of the jointed-plate generator and its entry GenJoint.
#include "Fabricate/PolyMesh.h"
#include "Foundation/Report.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

constexpr double kJointHalfPi = 1.5707963267948966;
constexpr double kJointThreeHalfPi = 4.71238898038469;
constexpr double kJointDegree = 0.017453292519943295;
constexpr double kJointSharpestFold = 2 * kPi - kPi / 6;   // 330 degrees
constexpr double kMaxFingers = 100000;   // per side

template <class T>
CPt3D<double> JointToD(const CPt3D<T>& p)
{
    return CPt3D<double>(double(p.x), double(p.y), double(p.z));
}

template <class T>
CPt3D<T> FromD(const CPt3D<double>& p)
{
    return CPt3D<T>(T(p.x), T(p.y), T(p.z));
}

CPt3D<double> JointCross(const CPt3D<double>& a, const CPt3D<double>& b)
{
    return CPt3D<double>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

CPt3D<double> JointScaled(const CPt3D<double>& a, double s)
{
    return CPt3D<double>(a.x * s, a.y * s, a.z * s);
}

CPt3D<double> JointUnit(const CPt3D<double>& v)
{
    const double len = v.Norm();
    return len > 0 ? JointScaled(v, 1 / len) : v;
}

bool RightAngle(double a)
{
    return std::fabs(a - kJointHalfPi) < kJointDegree || std::fabs(a - kJointThreeHalfPi) < kJointDegree;
}

// Finger offset h and gap offset l of a joint between plates at dihedral angle theta.
void JointOffsets(double theta, double T, double* l, double* h)
{
    if (theta <= 0) {
        *h = 2 * T;
        *l = 0;
    } else if (theta <= kJointHalfPi) {
        *h = std::min(T / std::sin(theta), 2 * T);
        *l = 0;
    } else if (theta <= kPi) {
        *h = T / (1 - std::cos(theta));
        *l = std::cos(theta) * *h;
    } else if (theta <= kJointThreeHalfPi) {
        const double c = std::cos(theta), ht = std::tan(theta / 2);
        *h = (1 / ht + 1 / (1 - c)) * T;
        *l = c * *h + (1 - c) * T / ht;
    } else {
        // Plates folded back towards each other (a panel thinner than the sheet, a fold of no
        // width) would have to be cut back by T / tan(pi - theta / 2), without limit as theta
        // nears 2 pi: past the fold's first 30 degrees the joint stays at that of 30 degrees, as
        // the fingers of a fold that sharp seen from the other side stop at 2T (T / sin 30 deg).
        *l = -T / std::tan(kPi - std::min(theta, kJointSharpestFold) / 2);
        *h = T + *l;
    }
}

}  // namespace

template <class T>
void CPolyMesh<T>::RemoveCorner(SEdge* e, bool keepStart, bool keepEnd)
{
    std::vector<CPt3D<T>>& j = e->joint;
    if (j.empty()) return;
    if (j.back() == *e->end) {
        j.pop_back();
    } else if (!keepEnd && RightAngle(e->endAngle)) {
        *e->end = j.back();
        j.pop_back();
    }
    if (j.empty()) return;
    if (j.front() == *e->start) {
        j.erase(j.begin());
    } else if (!keepStart && RightAngle(e->startAngle)) {
        *e->start = j.front();
        j.erase(j.begin());
    }
}

template <class T>
void CPolyMesh<T>::CalcJoint(double l, double h, SEdge* e, SEdge* p)
{
    SFace* fe = e->face;
    SFace* fp = p->face;
    const double t = sheet.depth, T_ = std::fabs(t);

    // The common stretch of the two sides, in e's direction.
    CPt3D<double> P = JointToD(*e->start), Q = JointToD(*e->end);
    auto tryPair = [&](const CPt3D<T>& a, const CPt3D<T>& b) {
        const CPt3D<double> da = JointToD(a), db = JointToD(b);
        if ((db - da).NormSq() < (Q - P).NormSq()) {
            P = da;
            Q = db;
        }
    };
    tryPair(*e->start, *p->start);
    tryPair(*p->end, *p->start);
    tryPair(*p->end, *e->end);
    const double eps = 0.01 * T_;

    const int eStartCorner = int(e->start - fe->points.data());
    const int eEndCorner = int(e->end - fe->points.data());
    const int pStartCorner = int(p->start - fp->points.data());
    const int pEndCorner = int(p->end - fp->points.data());
    const size_t vS = size_t(fe->vertexIndex[size_t(eStartCorner)]);
    const size_t vE = size_t(fe->vertexIndex[size_t(eEndCorner)]);

    // Ownership of a corner: +1 e's face owns the fingers there, -1 p's face, 0 neither; a
    // neither-corner stops the stretch short of fingers already placed at the vertex.
    auto corner = [&](size_t v, int eCorner, int pCorner, const CPt3D<T>& eEnd, const CPt3D<T>& pEnd,
                      CPt3D<double>* moving, const CPt3D<double>& fixed, bool* cut) -> int {
        SFace* fmax = vtxFace[v];
        const int cmax = vtxCorner[v];
        if (fmax == fe && cmax == eCorner) return 1;
        if (fmax == fp && cmax == pCorner) return -1;
        const CPt3D<double> ed = JointToD(eEnd), pd = JointToD(pEnd);
        const bool isE = *moving == ed, isP = *moving == pd;
        const int owner = (isE && !isP) ? 1 : ((isP && !isE) ? -1 : 0);
        if (h > eps && fmax) {
            const CPt3D<double> D = JointUnit(fixed - *moving);
            const double c = std::max(DotProduct(JointToD(vtxFinger[v]), D), 0.0);
            double k = t * DotProduct(JointToD(fmax->normal), D);
            if (fmax->parent) k = -k;
            const double x = k > 0 ? c + k : c;
            const CPt3D<double> vp = JointToD(vertices[v]);
            const double ext = x - std::max((ed - vp).Norm(), (pd - vp).Norm());
            if (ext > eps) {
                const double len = (fixed - *moving).Norm();
                const double keep = std::max(len - ext, 0.0);
                *moving = len > 0 ? fixed - JointScaled(fixed - *moving, keep / len) : fixed;
                *cut = true;
            }
        }
        return owner;
    };
    bool startCut = false, endCut = false;
    const int startOwner = corner(vS, eStartCorner, pEndCorner, *e->start, *p->end, &P, Q, &startCut);
    const int endOwner = corner(vE, eEndCorner, pStartCorner, *e->end, *p->start, &Q, P, &endCut);

    const double L = (Q - P).Norm();
    int n = int(L / fingerWidth + 0.5);
    const int ownerProduct = startOwner * endOwner;
    if ((ownerProduct > 0 && n % 2 == 0) || (ownerProduct < 0 && n % 2 != 0)) --n;
    if (n == 1 || n == -1) n = 3;
    else if (n == 0) n = 2;
    // A common stretch too short for fingers (below a hundredth of the sheet's thickness, as a
    // side between corners a float's rounding apart, or so short that its fingers, widened by the
    // tolerance at either end, would close every gap) stays straight on both plates, as one of
    // no length does: its comb would be fingers no laser cuts, or gaps turned inside out.
    if (!(L >= eps) || !(L / n > 2 * std::fabs(tolerance))) {
        e->partner = nullptr;
        p->partner = nullptr;
        return;
    }
    const bool nEven = n % 2 == 0;

    const bool firstIsGap =
        startOwner == -1 || (startOwner == 0 && ((endOwner == 1 && nEven) || (endOwner == -1 && !nEven)));
    const double A = firstIsGap ? l : h, B = firstIsGap ? h : l;

    const CPt3D<double> dir = JointScaled(Q - P, 1 / L);
    CPt3D<double> w[2];
    SEdge* side[2] = {e, p};
    for (int s = 0; s < 2; ++s) {
        SEdge* se = side[s];
        CPt3D<double> W = JointCross(JointToD(*se->end - *se->start), JointToD(se->face->normal));
        W = JointUnit(W);
        if (se->face->parent) W = JointScaled(W, -1);
        w[s] = W;
        std::vector<CPt3D<T>>& j = se->joint;
        j.assign(size_t(2 * n), CPt3D<T>());
        j[0] = *se->start;
        j[size_t(2 * n - 1)] = *se->end;
        for (int k = 1; k < n; ++k) {
            const double sk = s == 0 ? k * L / n : (n - k) * L / n;
            double sigma = (k % 2 != 0) ? 1.0 : -1.0;
            if (firstIsGap) sigma = -sigma;
            if (s == 1 && nEven) sigma = -sigma;
            const CPt3D<T> pt = FromD<T>(P + JointScaled(dir, sk + sigma * tolerance));
            j[size_t(2 * k - 1)] = pt;
            j[size_t(2 * k)] = pt;
        }
        for (int seg = 0; seg < n; ++seg) {
            // Side 1 runs the other way: with an odd count its segment seg faces segment
            // n - 1 - seg of side 0 of the same parity, so it takes the other offset.
            const bool even = seg % 2 == 0;
            const double off = (s == 1 && !nEven) ? (even ? B : A) : (even ? A : B);
            const CPt3D<T> move = FromD<T>(JointScaled(W, off));
            j[size_t(2 * seg)] += move;
            j[size_t(2 * seg + 1)] += move;
        }
    }

    const CPt3D<T> pf = FromD<T>(P), qf = FromD<T>(Q);
    if (startCut) {
        if (e->joint.front() != *e->start) {
            e->joint.front() += pf - *e->start;
            e->joint.insert(e->joint.begin(), pf);
        }
        if (p->joint.back() != *p->end) {
            p->joint.back() += pf - *p->end;
            p->joint.push_back(pf);
        }
    }
    if (endCut) {
        if (e->joint.back() != *e->end) {
            e->joint.back() += qf - *e->end;
            e->joint.push_back(qf);
        }
        if (p->joint.front() != *p->start) {
            p->joint.front() += qf - *p->start;
            p->joint.insert(p->joint.begin(), qf);
        }
    }
    RemoveCorner(e, startCut, endCut);
    RemoveCorner(p, endCut, startCut);

    for (size_t v : {vS, vE}) {
        const SFace* fmax = vtxFace[v];
        const int s = fmax == fe ? 0 : (fmax == fp ? 1 : -1);
        if (s >= 0 && h > vtxFinger[v].Norm()) vtxFinger[v] = FromD<T>(JointScaled(w[s], h));
    }
}

template <class T>
bool CPolyMesh<T>::GenJoint(std::vector<CRing3D<T>>* rings, double scale, double fingerWidthIn, double toleranceIn,
                            const CSize3D<double>& sheetIn)
{
    const double t = sheetIn.depth, T_ = std::fabs(t);
    if (!(scale > 0) || !(fingerWidthIn > 0) || !(sheetIn.width > 0) || !(sheetIn.height > 0) || !(T_ > 0) ||
        !std::isfinite(scale) || !std::isfinite(fingerWidthIn) || !std::isfinite(t) || !std::isfinite(toleranceIn))
        return false;
    if (std::fabs(toleranceIn) >= 0.5 * T_) toleranceIn = (toleranceIn < 0 ? -0.49 : 0.49) * T_;
    fingerWidth = fingerWidthIn;
    tolerance = toleranceIn;
    sheet = sheetIn;

    // Exact point order and equality need real numbers; a NaN would break every sort.
    for (const CRing3D<T>& r : *rings) {
        bool finite = true;
        auto check = [&](const std::vector<CPt3D<T>>& rim) {
            for (const CPt3D<T>& p : rim)
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) finite = false;
        };
        check(r.oRim);
        for (const auto& hole : r.iRims) check(hole);
        if (!finite) {
            ReportError("CPolyMesh::GenJoint", "Invalid polygon coordinates.");
            return false;
        }
    }

    // Work on a copy: the caller's polygons stay as they were when nothing can be made.
    std::vector<CRing3D<T>> work(*rings);
    PartitionFace(CSize2D<T>(T(sheet.width / scale), T(sheet.height / scale)), &work);
    DropPlatesOfNoSize(&work);
    ShortenPartlyOLEdge(&work);
    SortRingsByCentroid(&work);
    if (!SetMesh(work)) return false;

    const T s = T(scale);
    for (CPt3D<T>& v : vertices) v = v * s;
    for (SFace& f : faces)
        for (CPt3D<T>& p : f.points) p = p * s;
    // A finger width far below the model's size would ask for millions of fingers per side.
    double longest = 0;
    for (const SEdge& e : edges) longest = std::max(longest, (JointToD(*e.end) - JointToD(*e.start)).Norm());
    if (longest / fingerWidth > kMaxFingers) {
        ReportError("CPolyMesh::GenJoint", "The finger width is too small for the model.");
        Clear();
        return false;
    }
    CalcNeiFidx();

    auto visit = [&](SEdge* e) {
        if (!e->joint.empty() || !e->partner) return;
        double l, h;
        JointOffsets(CalcFaceAngle(e, e->partner), T_, &l, &h);
        CalcJoint(l, h, e, e->partner);
    };
    while (!edgeQueue.empty()) {
        SEdge* e = edgeQueue.front();
        edgeQueue.pop_front();
        visit(e);
    }
    for (SEdge& e : edges) visit(&e);

    ExportFace(&work);
    if (work.empty()) return false;   // every outline collapsed: nothing to cut
    rings->swap(work);
    return true;
}

template bool CPolyMesh<float>::GenJoint(std::vector<CRing3D<float>>*, double, double, double,
                                        const CSize3D<double>&);
template void CPolyMesh<float>::CalcJoint(double, double, SEdge*, SEdge*);
template void CPolyMesh<float>::RemoveCorner(SEdge*, bool, bool);

}  // namespace QOR
