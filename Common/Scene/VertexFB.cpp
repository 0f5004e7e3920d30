/*
 * Records points, lines and polygons as projected, coloured vertices in one flat float buffer,
 * then writes them as PostScript, painting far records first so that near ones cover them. SetEnv
 * must come first, as it sets the matrices and the target buffer that the Add functions share
 * through static state. Each token call must be followed by exactly as many AddVtx calls as its
 * record needs, because nothing counts them while recording. WriteSorted uses only the buffer it
 * is given, so it can run after the recording has ended.
 */
#include "Scene/VertexFB.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

#include "Scene/GLState.h"

namespace QOR {

float CVertexFB::s_pfMV[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float CVertexFB::s_pfPj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float CVertexFB::s_pfVP[4] = {0, 0, 1, 1};
float CVertexFB::s_pfLTAmbient[4] = {0, 0, 0, 1};
float CVertexFB::s_pfLTPos[4] = {0, 0, 0, 1};
float CVertexFB::s_pfColor[4] = {0, 0, 0, 1};
float CVertexFB::s_pfNV[3] = {0, 0, 1};
float CVertexFB::s_pfScale[3] = {1, 1, 1};
bool CVertexFB::s_bLighting = false;
bool CVertexFB::s_bFixedAspect = false;
float CVertexFB::s_fTok = 0;
std::vector<float>* CVertexFB::s_pvBuf = nullptr;

// The colour, the normal and the last token are not reset and carry over from an earlier
// recording. Only the pointer to buf is kept, so the buffer must outlive the recording, and a null
// pointer turns recording off.
void CVertexFB::SetEnv(bool fixedAspect, const float* mv, const float* pj, const float* vp, const float* ambient,
                       const float* lightPos, float xRange, float yRange, float zRange, std::vector<float>* buf)
{
    std::copy(mv, mv + 16, s_pfMV);
    std::copy(pj, pj + 16, s_pfPj);
    std::copy(vp, vp + 4, s_pfVP);
    std::copy(ambient, ambient + 4, s_pfLTAmbient);
    std::copy(lightPos, lightPos + 4, s_pfLTPos);
    s_bFixedAspect = fixedAspect;
    s_bLighting = false;
    // Squares are needed because a normal scales inversely to a position. With a range of 10 and a
    // modelview that divides that axis by 10, a component times 100 comes out of the matrix as 10
    // times its value, which is the inverse of the division.
    s_pfScale[0] = xRange * xRange;
    s_pfScale[1] = yRange * yRange;
    s_pfScale[2] = zRange * zRange;
    s_pvBuf = buf;
}

void CVertexFB::SetColor(const float* rgb)
{
    s_pfColor[0] = rgb[0];
    s_pfColor[1] = rgb[1];
    s_pfColor[2] = rgb[2];
}

void CVertexFB::SetNV(float nx, float ny, float nz)
{
    s_pfNV[0] = nx;
    s_pfNV[1] = ny;
    s_pfNV[2] = nz;
}

void CVertexFB::AddPointTok()
{
    // The token is remembered even without a buffer, since AddVtx chooses the depth offset by it.
    s_fTok = kPointTok;
    if (s_pvBuf)
        s_pvBuf->push_back(kPointTok);
}

void CVertexFB::AddLineTok()
{
    s_fTok = kLineTok;
    if (s_pvBuf)
        s_pvBuf->push_back(kLineTok);
}

// n must equal the number of vertices that follow, because WriteSorted uses it to find the start
// of the next record.
void CVertexFB::AddPolyTok(int n)
{
    s_fTok = kPolyTok;
    if (s_pvBuf) {
        s_pvBuf->push_back(kPolyTok);
        s_pvBuf->push_back(static_cast<float>(n));
    }
}

void CVertexFB::AddVtx(float x, float y, float z)
{
    if (!s_pvBuf)
        return;
    float w[3];
    GetWinCoord(x, y, z, s_pfMV, s_pfPj, s_pfVP, w);
    // A polygon sorts a little behind a line or point at the same depth, so edges stay visible.
    w[2] *= 0.99f;
    if (s_fTok == kPolyTok)
        w[2] += 0.005f;
    s_pvBuf->insert(s_pvBuf->end(), w, w + 3);

    if (!s_bLighting) {
        s_pvBuf->insert(s_pvBuf->end(), s_pfColor, s_pfColor + 4);
        return;
    }
    float n[3] = {s_pfNV[0], s_pfNV[1], s_pfNV[2]};
    // Undo the scene's non-uniform scaling of the limit box, which would tilt the normals.
    if (!s_bFixedAspect)
        for (int k = 0; k < 3; ++k)
            n[k] *= s_pfScale[k];
    float m[3];
    // The matrix is stored by columns, so row r is made of elements r, 4 + r and 8 + r. Elements
    // 12 to 14, the translation, are left out because a normal is a direction.
    for (int r = 0; r < 3; ++r)
        m[r] = s_pfMV[r] * n[0] + s_pfMV[4 + r] * n[1] + s_pfMV[8 + r] * n[2];
    const float len2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    // A zero normal has no direction and would lead to 0 / 0 below, so the vertex turns black but
    // keeps its alpha.
    if (len2 == 0.0f) {
        const float black[4] = {0, 0, 0, s_pfColor[3]};
        s_pvBuf->insert(s_pvBuf->end(), black, black + 4);
        return;
    }
    const float dot = m[0] * s_pfLTPos[0] + m[1] * s_pfLTPos[1] + m[2] * s_pfLTPos[2];
    // Only the normal is brought to unit length here, so the light vector has to have length 1 for
    // d to stay within 0..1. A surface facing away gets 0 and keeps just the ambient part.
    const float d = std::max(0.0f, dot / std::sqrt(len2));
    float c[4];
    for (int k = 0; k < 3; ++k)
        c[k] = ((1.0f - s_pfLTAmbient[k]) * d + s_pfLTAmbient[k]) * s_pfColor[k];
    c[3] = s_pfColor[3];
    s_pvBuf->insert(s_pvBuf->end(), c, c + 4);
}

namespace {

// Floats per vertex: x, y and depth at 0 to 2, then the colour at 3 to 6.
constexpr size_t kVtx = 7;

struct SRgb {
    // The start value -1 matches no ordinary colour, so the first record writes its own colour.
    float r = -1, g = -1, b = -1;
    bool operator==(const SRgb&) const = default;
};

void WriteColor(std::ostream& os, const SRgb& c)
{
    os << c.r << ' ' << c.g << ' ' << c.b << " sc\n";
}

SRgb VtxColor(const float* v)
{
    return SRgb{v[3], v[4], v[5]};
}

}  // namespace

void CVertexFB::WriteSorted(std::ostream& os, const std::vector<float>& buf)
{
    // Key: depth (already scaled when recorded), farthest first; equal keys keep their order.
    std::multimap<float, size_t, std::greater<float>> order;
    const size_t size = buf.size();
    size_t pos = 0;
    while (pos < size) {
        // Each branch checks that the whole record fits before reading it, so the second loop can
        // read the stored positions without further tests.
        const float tok = buf[pos];
        if (tok == kPointTok && pos + 1 + kVtx <= size) {
            // The depth is the third vertex value, at pos + 1 + 2.
            order.emplace(buf[pos + 3] * 0.99f, pos);
            pos += 1 + kVtx;
        } else if ((tok == kLineTok || tok == kLineResetTok) && pos + 1 + 2 * kVtx <= size) {
            order.emplace((buf[pos + 3] + buf[pos + 3 + kVtx]) / 2 * 0.99f, pos);
            pos += 1 + 2 * kVtx;
        } else if (tok == kPolyTok && pos + 2 <= size && buf[pos + 1] >= 1 &&
                   static_cast<double>(buf[pos + 1]) * kVtx <= static_cast<double>(size - pos - 2)) {
            const size_t n = static_cast<size_t>(buf[pos + 1]);
            double sum = 0;
            for (size_t k = 0; k < n; ++k)
                sum += buf[pos + 2 + k * kVtx + 2];
            // Sorting uses the mean depth of the vertices. A line and a polygon both at window
            // depth 0.5 are recorded at 0.495 and 0.5 and get the keys 0.49005 and 0.5, so the
            // polygon is painted first and the line on top.
            order.emplace(static_cast<float>(sum / static_cast<double>(n)) * 0.99f + 0.005f, pos);
            pos += 2 + n * kVtx;
        } else {
            // Moving on by a single float lets the scan pick up again at the next value that looks
            // like a token.
            ++pos;  // an unknown token or a truncated record
        }
    }

    // The caller's stream may be set to fixed or scientific notation, so its format is saved here
    // and put back at the end.
    const std::streamsize oldPrecision = os.precision(6);
    const std::ios_base::fmtflags oldFlags = os.flags();
    os.unsetf(std::ios_base::floatfield);
    SRgb last;
    for (const auto& [key, at] : order) {
        const float* rec = buf.data() + at;
        const float tok = rec[0];
        if (tok == kPointTok) {
            const float* v = rec + 1;
            const SRgb c = VtxColor(v);
            if (!(c == last)) {
                WriteColor(os, c);
                last = c;
            }
            // The half unit back centres the 1 by 1 square on the point.
            os << v[0] - 0.5f << ' ' << v[1] - 0.5f << " 1 1 rf\n";
        } else if (tok == kPolyTok) {
            const size_t n = static_cast<size_t>(rec[1]);
            const float* v = rec + 2;
            double r = 0, g = 0, b = 0;
            for (size_t k = 0; k < n; ++k) {
                r += v[k * kVtx + 3];
                g += v[k * kVtx + 4];
                b += v[k * kVtx + 5];
            }
            // The fill takes one colour, so the vertex colours are averaged over the polygon.
            const double dn = static_cast<double>(n);
            const SRgb c{static_cast<float>(r / dn), static_cast<float>(g / dn), static_cast<float>(b / dn)};
            if (!(c == last)) {
                WriteColor(os, c);
                last = c;
            }
            os << v[0] << ' ' << v[1] << " mt";
            for (size_t k = 1; k < n; ++k)
                os << '\n' << v[k * kVtx] << ' ' << v[k * kVtx + 1] << " lt";
            os << " cp fi\n";
        } else {
            const float* p1 = rec + 1;
            const float* p2 = rec + 1 + kVtx;
            const SRgb c1 = VtxColor(p1);
            const SRgb c2 = VtxColor(p2);
            const float diff = std::max({std::fabs(c2.r - c1.r), std::fabs(c2.g - c1.g), std::fabs(c2.b - c1.b)});
            if (diff < 0.2f) {
                const SRgb c{(c1.r + c2.r) / 2, (c1.g + c2.g) / 2, (c1.b + c2.b) / 2};
                if (!(c == last)) {
                    WriteColor(os, c);
                    last = c;
                }
                os << p1[0] << ' ' << p1[1] << " mt " << p2[0] << ' ' << p2[1] << " lt st\n";
            } else {
                // A colour ramp: k pieces, each in one colour from the first end's to the second's.
                const int n = static_cast<int>(diff / 0.2f);
                // A difference of 0.5 gives n = 2 and k = 4 pieces: colours at t = 0, 1/3, 2/3 and
                // 1, each covering a quarter of the line. This branch starts at a difference of
                // 0.2, so k is at least 3 and k - 1 is never 0.
                const int k = n + 2;
                for (int i = 0; i < k; ++i) {
                    const float t = static_cast<float>(i) / static_cast<float>(k - 1);
                    const float ta = static_cast<float>(i) / static_cast<float>(k);
                    const float tb = static_cast<float>(i + 1) / static_cast<float>(k);
                    os << c1.r + (c2.r - c1.r) * t << ' ' << c1.g + (c2.g - c1.g) * t << ' '
                       << c1.b + (c2.b - c1.b) * t << " sc " << p1[0] + (p2[0] - p1[0]) * ta << ' '
                       << p1[1] + (p2[1] - p1[1]) * ta << " mt " << p1[0] + (p2[0] - p1[0]) * tb << ' '
                       << p1[1] + (p2[1] - p1[1]) * tb << " lt st\n";
                }
                // The last piece has t = 1, so the colour now set on the page is the second end's.
                last = c2;
            }
        }
    }
    os.precision(oldPrecision);
    os.flags(oldFlags);
}

}  // namespace QOR
