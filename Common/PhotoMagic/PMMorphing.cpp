/*
 * Turns a pair of photos, or two texts letter by letter, into a carved triangle soup, then into
 * figures to show or save. CalcMorphing resets the SPMMorph and hands it to the photo or the text
 * path; both leave the soup and its box there and write matching width and depth into the
 * parameters. DrawMorphing works from that record and those sizes, so it comes after a
 * calculation. In text mode it can also build a base from the cut letters, their cut contours and
 * an outline around their feet. A stopped calculation returns false but can still leave a soup
 * that draws.
 */
#include "PhotoMagic/PMMorphing.h"

#include "Display/FltImg.h"
#include "Foundation/Records.h"
#include "Image/ImgStatistics.h"
#include "Mesh/Geom3D.h"
#include "Mesh/MeshSimplify.h"
#include "Mesh/Planar.h"
#include "Mesh/TriMesh.h"
#include "Fabricate/CutCap.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/RectRot.h"
#include "Geom2D/Triangulate.h"
#include "Shape/RectDisp.h"
#include "Volume/Morphing.h"

#include <algorithm>
#include <cwctype>

#include <cmath>
#include <new>

namespace QOR {

// The fourth root of the product of both areas is a mean side length of the two photos, and the
// gap grows by one for every 100 pixels of it. Two photos of 1050 x 1050 give 1050 / 100 = 10.5,
// cut to 10, so 11. The leading 1 keeps the gap from being zero for small photos.
int PMMorphGap(int w1, int h1, int w2, int h2)
{
    // Both products are formed in double, since the areas of large photos multiplied as int would
    // overflow.
    return 1 + int(std::pow(double(w1) * h1 * double(w2) * h2, 0.25) / 100);
}

namespace {

std::wstring MorphTrim(const std::wstring& t)
{
    std::wstring u;
    for (wchar_t c : t)
        u += wchar_t(std::towupper(c));
    // Either both searches find a character or neither does, so testing a alone covers a text of
    // blanks only, which becomes empty.
    const size_t a = u.find_first_not_of(L" \t\r\n"), b = u.find_last_not_of(L" \t\r\n");
    return a == std::wstring::npos ? std::wstring() : u.substr(a, b - a + 1);
}

bool MorphBlank(wchar_t c) { return std::iswspace(wint_t(c)) != 0; }

// The height m_morMZ is the size that is kept; width and depth follow from the proportions of the
// soup. A box of 40 x 10 x 20 with a height of 50 gives a width of 100 and a depth of 25. A box
// without height leaves both as they were, which avoids a division by zero.
void MorphSizes(SPMParams* p, SPMMorph* morph)
{
    morph->box = BoundingCube(morph->soup.data(), int(morph->soup.size()));
    const double bw = morph->box.x1 - morph->box.x0, bd = morph->box.y1 - morph->box.y0, bh = morph->box.z1 - morph->box.z0;
    if (bh > 0) {
        p->m_morMX = p->m_morMZ * (bw / bh);
        p->m_morMY = p->m_morMZ * (bd / bh);
    }
}

// The volume a closed soup (nine floats a triangle) encloses, positive when its faces turn
// outward: the tetrahedra from its first corner to every face.
double SoupVolume(const std::vector<float>& soup)
{
    // The first corner is read without a check, so the soup must hold at least one triangle.
    // Measuring from a corner of the body rather than from the origin keeps the terms small when
    // the body lies far out.
    double v = 0;
    const CPt3D<float> o(soup[0], soup[1], soup[2]);
    for (size_t t = 0; t + 8 < soup.size(); t += 9)
        v += Volume(o, CPt3D<float>(soup[t], soup[t + 1], soup[t + 2]), CPt3D<float>(soup[t + 3], soup[t + 4], soup[t + 5]),
                    CPt3D<float>(soup[t + 6], soup[t + 7], soup[t + 8]));
    return v;
}

// The carved soup simplified to a tenth body by body (SimplifySoup). The simplifier keeps the
// faces around every collapse turned as they were, but a small body taken down to a few faces
// can still fold through itself until it encloses nothing or turns inside out: such a body keeps
// its carved faces. False, reduced untouched, when the bodies cannot be told apart (memory).
bool SimplifyBodies(const std::vector<float>& soup, std::vector<float>* reduced)
{
    CMesh<float> mesh;
    std::vector<std::vector<float>> bodies;
    if (soup.empty() || !mesh.SetMesh(soup.data(), int(soup.size()), nullptr) || Separate(mesh, &bodies, nullptr) == 0)
        return false;
    std::vector<float> out, simpler;
    auto take = [&](const std::vector<float>& body) {
        // The product of the two volumes is positive only when both have the same sign and neither
        // is zero. A body of volume 8 simplified to 7.5 is accepted; one that ends at -0.2 or 0 is
        // not. Comparing signs also works for a body whose faces turn inward from the start.
        const bool simplified = SimplifySoup(body, 0.1, &simpler) > 0 && SoupVolume(simpler) * SoupVolume(body) > 0;
        const std::vector<float>& kept = simplified ? simpler : body;
        out.insert(out.end(), kept.begin(), kept.end());
    };
    // One body: Separate leaves the list empty.
    if (bodies.empty())
        take(soup);
    for (const std::vector<float>& body : bodies)
        take(body);
    // The result is handed over only here, after every body is done, so a false return above
    // leaves reduced as it was.
    reduced->swap(out);
    return true;
}

}  // namespace

// The text with fewer letters gives one letter to each pair, and the other is dealt out in chunks
// by rounded running targets. ABC against HELLO has a ratio of 5 / 3, so the targets are 2, 3 and
// 5 and the pairs are A/HE, B/L and C/LO. Rounding the running total rather than each chunk keeps
// errors from adding up, so the last target is the full letter count.
std::vector<SPMLetterPair> PMPairLetters(const std::wstring& text1, const std::wstring& text2)
{
    std::vector<SPMLetterPair> pairs;
    const std::wstring t1 = MorphTrim(text1), t2 = MorphTrim(text2);
    if (t1.empty() || t2.empty())
        return pairs;
    auto letters = [](const std::wstring& t) { return int(std::count_if(t.begin(), t.end(), [](wchar_t c) { return !MorphBlank(c); })); };
    // With equal counts nothing is swapped. B has at least as many letters as A, so the target
    // rises with every letter of A and no chunk comes out empty.
    const bool swapped = letters(t1) > letters(t2);
    const std::wstring& A = swapped ? t2 : t1;
    const std::wstring& B = swapped ? t1 : t2;
    const float ratio = float(letters(B)) / float(letters(A));
    int k = 0, t = 0, blanksA = 0, blanksB = 0;
    size_t pos = 0;
    for (size_t i = 0; i < A.size(); ++i) {
        if (MorphBlank(A[i])) {
            ++blanksA;
            continue;
        }
        ++k;
        const int target = int(float(k) * ratio + 0.5f);
        // Blanks in front of a chunk become spacing before the pair. Blanks met inside a chunk
        // stay in its text and do not count towards the target, so a chunk can read "X Y" and
        // still hold two letters.
        while (pos < B.size() && MorphBlank(B[pos])) {
            ++blanksB;
            ++pos;
        }
        std::wstring chunk;
        while (t < target && pos < B.size()) {
            chunk += B[pos];
            t += MorphBlank(B[pos]) ? 0 : 1;
            ++pos;
        }
        SPMLetterPair pr;
        // Parts and blanks go back to the text they came from, so callers never see the swap.
        pr.part1 = swapped ? chunk : std::wstring(1, A[i]);
        pr.part2 = swapped ? std::wstring(1, A[i]) : chunk;
        pr.blanks1 = swapped ? blanksB : blanksA;
        pr.blanks2 = swapped ? blanksA : blanksB;
        // Blanks are charged to one pair only; without the reset each gap would be added again for
        // every later letter.
        blanksA = blanksB = 0;
        pairs.push_back(std::move(pr));
    }
    return pairs;
}

// Each pair is rendered, carved, moved into place, simplified and cut near its foot before the
// next one starts. When the user stops or a letter fails, the letters finished so far stay in
// morph with their sizes set, but the return is false and no base outline is made.
bool MorphText(SPMParams* p, const std::wstring& text1, const std::wstring& text2, const SFontInfo& font,
               IPMTextRaster* raster, SPMMorph* morph, const SPMProgress& progress, const SPMReport& report)
{
    *morph = SPMMorph();
    morph->text = true;
    const std::vector<SPMLetterPair> pairs = PMPairLetters(text1, text2);
    if (pairs.empty()) {
        report.Say(QOR_UI_TEXT(L"Morphing needs two texts with letters."));
        return false;
    }
    if (!raster) {
        report.Say(QOR_UI_TEXT(L"Texts cannot be rendered here."));
        return false;
    }
    CImg2D<char> I1, I2, space;
    // The blank is rendered at the same size as the letters, so its width is in the same pixels as
    // the offsets ox and oy.
    if (!raster->GetTextImage(L" ", font, 200, &space)) {
        report.Say(QOR_UI_TEXT(L"Texts cannot be rendered here."));
        return false;
    }
    const int sw = space.Width();
    std::vector<CPt2D<float>> feet;
    int ox = 0, oy = 0;
    const int count = int(pairs.size());
    bool stopped = false;
    for (int i = 0; i < count && !stopped; ++i) {
        const SPMLetterPair& pr = pairs[size_t(i)];
        if (!progress.Update(i, count, L"Letter " + std::to_wstring(i + 1))) {
            stopped = true;
            break;
        }
        // The first text advances along x and the second along y, so the letters stand on a
        // diagonal and each text has its own spacing.
        ox += pr.blanks1 * sw;
        oy += pr.blanks2 * sw;
        if (!raster->GetTextImage(pr.part1, font, 200, &I1) || !raster->GetTextImage(pr.part2, font, 200, &I2) ||
            I1.IsEmpty() || I2.IsEmpty()) {
            report.Say(QOR_UI_TEXT(L"A letter could not be rendered."));
            stopped = true;
            break;
        }
        if (!p->m_morPOS) {
            // Cut out of a block: a margin of half a blank around the letters.
            for (CImg2D<char>* img : {&I1, &I2}) {
                CImg2D<char> wide;
                const int W = img->Width(), H = img->Height();
                // With a blank 40 pixels wide the image grows by 20 columns and the glyphs start
                // at column 10, leaving 10 empty columns on either side.
                wide.Alloc(W + sw / 2, H, char(0));
                for (int y = 0; y < H; ++y)
                    std::copy(img->Ptr() + size_t(y) * size_t(W), img->Ptr() + size_t(y + 1) * size_t(W),
                              wide.Ptr() + size_t(y) * size_t(W + sw / 2) + size_t(sw / 4));
                img->Swap(wide);
            }
        }
        // Sizes are read after the margin is added, so the carving covers it and the next letter
        // starts beyond it.
        const int W1 = I1.Width(), H1 = I1.Height(), W2 = I2.Width(), H2 = I2.Height();
        std::vector<float> soup;
        if (!ImgMorphing<char>(I1.Ptr(), W1, H1, CRect<int>(0, 0, W1, H1), I2.Ptr(), W2, H2, CRect<int>(0, 0, W2, H2),
                               p->m_morPOS, 2, 3, &soup) ||
            soup.empty()) {
            report.Say(FillIn(report.Tr(QOR_UI_TEXT(L"The letters %s / %s could not be carved.")), {pr.part1, pr.part2}));
            stopped = true;
            break;
        }
        // Only x and y are shifted; heights stay as carved, so all letters share one vertical
        // scale.
        for (size_t q = 0; q + 2 < soup.size(); q += 3) {
            soup[q] += float(ox);
            soup[q + 1] += float(oy);
        }
        CMesh<float> mesh;
        if (mesh.SetMesh(soup.data(), int(soup.size()), nullptr)) {
            // A tenth of the faces is the goal. Under ten faces this rounds down to 0 and the
            // letter stays as carved.
            const int target = int(mesh.FaceCount() * 0.1);
            std::vector<float> reduced;
            if (target > 0 && mesh.Simplify(target, &reduced, nullptr) > 0 && !reduced.empty()) {
                soup.swap(reduced);
                // The mesh is loaded again because the split below works on it, and it must match
                // the soup that is stored and measured.
                mesh.SetMesh(soup.data(), int(soup.size()), nullptr);
            }
        }
        const CCube<float> box = BoundingCube(soup.data(), int(soup.size()));
        // The cut height is a percentage of this letter's own height: from z 10 to 210, m_morTB of
        // 5 cuts at 20.
        const float zc = box.z0 + (box.z1 - box.z0) * (float(p->m_morTB) * 0.01f);
        std::vector<float> first, second;
        CContourSet<float> cuts;
        const bool split = Split(mesh, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, zc), false, true, nullptr, 0, &first,
                                 &second, &cuts);
        std::vector<float>* above = nullptr;
        // Which of the two halves is the upper one is found by mean height, so nothing depends on
        // the order in which Split fills them. The divisor is at least 1, so an empty half gives 0
        // instead of a division by zero.
        if (split) {
            // The part above the cut: the soup whose points lie higher.
            auto meanZ = [](const std::vector<float>& s) {
                double z = 0;
                for (size_t q = 2; q < s.size(); q += 3)
                    z += s[q];
                return z / double(std::max<size_t>(1, s.size() / 3));
            };
            above = meanZ(first) > meanZ(second) ? &first : &second;
            for (auto& c : cuts) {
                for (const CPt3D<float>& q : c)
                    feet.emplace_back(q.x, q.y);
                morph->baselines.push_back(c);
            }
        } else {
            // A letter that was not cut has no contour, so the corners of its box stand in and the
            // base still reaches under it. It goes whole into the upper soup below.
            feet.insert(feet.end(), {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}});
        }
        try {
            morph->soup.insert(morph->soup.end(), soup.begin(), soup.end());
            const std::vector<float>& up = above && !above->empty() ? *above : soup;
            morph->upper.insert(morph->upper.end(), up.begin(), up.end());
        } catch (const std::bad_alloc&) {
            // Both soups are emptied together, as one may already have grown when the other
            // failed. With an empty soup the sizes stay untouched and DrawMorphing refuses the
            // record.
            morph->soup.clear();
            morph->upper.clear();
            report.Say(QOR_UI_TEXT(L"Insufficient memory."));
            stopped = true;
            break;
        }
        ox += W1;
        oy += W2;
    }
    if (!stopped) {
        for (auto& c : morph->baselines) {
            // DrawMorphing closes each contour itself by wrapping the index, so a repeated end
            // point is taken off here.
            if (c.size() > 1 && c.front().x == c.back().x && c.front().y == c.back().y && c.front().z == c.back().z)
                c.pop_back();
            std::vector<CPt2D<float>> xy;
            for (const CPt3D<float>& q : c)
                xy.emplace_back(q.x, q.y);
            // Counter-clockwise seen from above (y up): a negative Area2 in the y-down sense.
            if (Area2(xy.data(), int(xy.size())) < 0)
                std::reverse(c.begin(), c.end());
        }
        CPt2D<double> centre;
        CSize2D<double> size;
        double angle = 0;
        if (!feet.empty() && MinBoundingBox(feet.data(), int(feet.size()), &centre, &size, &angle)) {
            // The outline is the smallest rotated rectangle around all feet, grown in proportion
            // to its shorter side. For 500 x 100, m is 20 and the outline becomes 512 x 112, 6
            // more on every side. Without feet or a rectangle baseOutline stays empty, and
            // DrawMorphing then leaves out the base.
            const double m = 0.2 * std::min(size.width, size.height);
            CRectRotDisp outline(CRectRot<double>(centre, size.width + 0.6 * m, size.height + 0.6 * m, angle),
                                 SColor(0, 0, 0), false, m);
            std::vector<CPt2D<double>> pts;
            outline.ToPolygon(&pts);
            for (const CPt2D<double>& q : pts)
                morph->baseOutline.emplace_back(float(q.x), float(q.y));
        }
    }
    if (!morph->soup.empty())
        MorphSizes(p, morph);
    return !stopped;
}

bool MorphPhoto(SPMParams* p, const CFltImg* photo1, const CFltImg* photo2, SPMMorph* morph,
                const SPMProgress& progress, const SPMReport& report)
{
    // Only the soup and the box are cleared here; the other fields arrive fresh because
    // CalcMorphing resets the whole record first.
    morph->soup.clear();
    morph->box = CCube<float>();
    if (!photo1 || !photo2 || photo1->IsEmpty() || photo2->IsEmpty()) {
        report.Say(QOR_UI_TEXT(L"Morphing needs two photos."));
        return false;
    }
    const int w1 = photo1->Width(), h1 = photo1->Height(), w2 = photo2->Width(), h2 = photo2->Height();
    // A uniform photo has no object to carve: say so rather than blame the memory.
    for (const CFltImg* ph : {photo1, photo2}) {
        float lo = 0, hi = 0;
        ImgMinMax(ph->Data(), ph->Width(), ph->Height(), CRect<int>(0, 0, ph->Width(), ph->Height()), &lo, &hi);
        if (!(lo < hi)) {
            report.Say(ph == photo1 ? QOR_UI_TEXT(L"The first photo shows no object.") : QOR_UI_TEXT(L"The second photo shows no object."));
            return false;
        }
    }
    if (!progress.Update(0, 3, L"Step 1"))
        return false;
    const int g = PMMorphGap(w1, h1, w2, h2);
    if (!ImgMorphing<float>(photo1->Data(), w1, h1, CRect<int>(0, 0, w1, h1), photo2->Data(), w2, h2,
                            CRect<int>(0, 0, w2, h2), p->m_morPOS, g, 3, &morph->soup) ||
        morph->soup.empty()) {
        // Drops whatever a failed carving may have left, so that DrawMorphing has nothing to show.
        morph->soup.clear();
        // The carving printed its reason (no object, or the memory) on the error stream.
        report.Say(QOR_UI_TEXT(L"The two photos could not be morphed."));
        return false;
    }
    auto finish = [&] { MorphSizes(p, morph); };
    // From here on a stop no longer discards the work: the carved soup stays with all its faces,
    // gets its sizes, and only the return value tells of the stop.
    bool cancelled = !progress.Update(1, 3, L"Step 2");
    if (!cancelled) {
        cancelled = !progress.Update(2, 3, L"Step 3");
        std::vector<float> reduced;
        // When the bodies cannot be separated the carved soup is simply kept, and the morph still
        // counts as done.
        if (!cancelled && SimplifyBodies(morph->soup, &reduced))
            morph->soup.swap(reduced);
    }
    // Measured last, so the box belongs to the soup that is finally kept.
    finish();
    return !cancelled;
}

bool CalcMorphing(SPMParams* p, const CFltImg* photo1, const CFltImg* photo2, const std::wstring& text1,
                  const std::wstring& text2, const SFontInfo& font, IPMTextRaster* raster, SPMMorph* morph,
                  const SPMProgress& progress, const SPMReport& report)
{
    *morph = SPMMorph();
    if (p->m_morPH)
        return MorphPhoto(p, photo1, photo2, morph, progress, report);
    return MorphText(p, text1, text2, font, raster, morph, progress, report);
}

// Returns false, adding nothing, for an empty soup or a box that is flat in some direction.
// Otherwise the letters are added first and the base second, and the result is true even if the
// base has to be left out.
bool DrawMorphing(const SPMParams& p, const SPMMorph& morph, std::vector<SPMFigure>* figures)
{
    if (morph.soup.empty())
        return false;
    const double bw = morph.box.x1 - morph.box.x0, bd = morph.box.y1 - morph.box.y0, bh = morph.box.z1 - morph.box.z0;
    if (!(bw > 0 && bd > 0 && bh > 0))
        return false;
    // Coordinates are scaled but not shifted: a box 400 wide with m_morMX of 100 gives a factor of
    // 0.25. Height 0 of the figure is therefore z = 0 of the carving, and the base top is laid at
    // that height.
    const float sx = float(p.m_morMX / bw), sy = float(p.m_morMY / bd), sz = float(p.m_morMZ / bh);
    const double BT = p.m_morBT;
    const bool withBase = morph.text && BT > 0 && !morph.baseOutline.empty();
    // With a base the letters are drawn from the cut upwards, because the walls built below
    // replace the part under the cut.
    const std::vector<float>& source = morph.text && BT > 0 && !morph.upper.empty() ? morph.upper : morph.soup;
    // Figures keep their coordinates with the low mantissa byte cleared, which can make two
    // nearby points of a cut one point. Everything is built from the stored values: a triangle
    // with two equal corners is left out and a cut does not repeat a point, so the letters, their
    // walls and the base top still meet edge for edge.
    SPMFigure f;
    f.name = "Text";
    f.hasSurfColor = true;
    if (morph.text)
        f.surfColor[2] = 0;   // yellow
    f.Begin(PMTriangles);
    // (x, y, z) to the figure's (x, height, y): swapping two axes turns the winding, so every
    // triangle is taken backwards to keep its face outward.
    std::vector<SPMFace> stripped;
    stripped.reserve(source.size() / 9);
    for (size_t t = 0; t + 8 < source.size(); t += 9) {
        SPMFace c;
        for (int k = 0; k < 3; ++k) {
            const float* q = &source[t + 3 * size_t(2 - k)];
            c[size_t(k)] = CPt3D<float>(PMStored(q[0] * sx), PMStored(q[2] * sz), PMStored(q[1] * sy));
        }
        if (PMRepeatedCorner(c))
            continue;
        stripped.push_back(c);
    }
    // Runs on the complete list, since a flat face can only give way together with the neighbour
    // across its long side, which may be any other triangle.
    PMSplitFlatFaces(&stripped);
    for (const SPMFace& c : stripped)
        for (const CPt3D<float>& q : c)
            f.Vtx(q.x, q.y, q.z);
    figures->push_back(std::move(f));
    if (!withBase)
        return true;
    SPMFigure base;
    base.name = "Base";
    base.hasSurfColor = true;
    base.surfColor[0] = 0;
    base.surfColor[1] = 0.7f;
    base.surfColor[2] = 1;
    // The cuts in stored figure coordinates: (x, y) on the base top and the cut's height.
    struct SCutPoint {
        CPt2D<float> xy;
        float height;
    };
    std::vector<std::vector<SCutPoint>> cuts;
    for (const auto& c : morph.baselines) {
        std::vector<SCutPoint> pts;
        for (const CPt3D<float>& q : c) {
            const SCutPoint pt{CPt2D<float>(PMStored(q.x * sx), PMStored(q.y * sy)), PMStored(q.z * sz)};
            // Only x and y are compared. Two neighbours that differ in height alone would make a
            // wall cell without width and a repeated point in the hole of the base top.
            if (pts.empty() || !(pts.back().xy == pt.xy))
                pts.push_back(pt);
        }
        while (pts.size() > 1 && pts.back().xy == pts.front().xy)
            pts.pop_back();
        // Fewer than three points enclose no area, so such a cut gets neither walls nor a hole.
        if (pts.size() >= 3)
            cuts.push_back(std::move(pts));
    }
    // Walls standing in for the letters' cut-off feet, from the base top to each cut.
    for (const auto& c : cuts) {
        base.Begin(PMQuadStrip);
        // The index runs one past the end and wraps, which repeats the first pair and closes the
        // strip: four points give five pairs and four wall cells.
        for (size_t j = 0; j <= c.size(); ++j) {
            const SCutPoint& q = c[j % c.size()];
            base.Vtx(q.xy.x, q.height, q.xy.y);
            base.Vtx(q.xy.x, 0, q.xy.y);
        }
    }
    // The base top: the outline with a hole for every cut.
    std::vector<CPt2D<float>> o;
    for (const CPt2D<float>& q : morph.baseOutline)
        o.emplace_back(PMStored(q.x * sx), PMStored(q.y * sy));
    // The holes use the same stored points as the walls, so both have identical vertices along
    // each cut.
    std::vector<std::vector<CPt2D<float>>> loops = {o};
    for (const auto& c : cuts) {
        std::vector<CPt2D<float>> xy;
        for (const SCutPoint& q : c)
            xy.push_back(q.xy);
        loops.push_back(std::move(xy));
    }
    std::vector<CRing2D<float>> regions;
    GenerateRing(&loops, std::vector<bool>(loops.size(), true), &regions, nullptr);
    std::vector<CPt2D<float>> top;
    for (const CRing2D<float>& r : regions) {
        std::vector<CPt2D<float>> outline;
        std::vector<CPt2D<int>> index;
        r.CombineRim(&outline, &index);
        std::vector<int> tris;
        if (TriangulatePolygon(outline.data(), int(outline.size()), &tris) <= 0)
            return true;   // no base at all rather than a base with a gap
        // The indices are read from the back, so a triple (0, 1, 2) is written as 2, 1, 0. This
        // makes up for the exchange of axes, as with the letters, and triples stay whole because
        // their count is a multiple of three.
        for (size_t k = tris.size(); k-- > 0;)
            top.push_back(outline[size_t(tris[k])]);
    }
    base.Begin(PMTriangles);
    for (size_t k = 0; k + 2 < top.size(); k += 3) {
        if (top[k] == top[k + 1] || top[k + 1] == top[k + 2] || top[k + 2] == top[k])
            continue;
        for (size_t c = k; c < k + 3; ++c)
            base.Vtx(top[c].x, 0, top[c].y);
    }
    // The thickness is already in figure units and is not scaled: m_morBT of 3 gives a base from
    // -3 to 0. Storing the value once gives the sides and the underside the same height.
    const float bottom = PMStored(-BT);
    base.Begin(PMQuadStrip);
    // Pairs run from the lower to the upper point, the reverse of the walls at the feet. Sides and
    // underside both take their facing from the direction in which the outline turns, so reversing
    // baseOutline would turn them over.
    for (size_t j = 0; j <= o.size(); ++j) {
        const CPt2D<float>& q = o[j % o.size()];
        base.Vtx(q.x, bottom, q.y);
        base.Vtx(q.x, 0, q.y);
    }
    base.Begin(PMPolygon);
    for (const CPt2D<float>& q : o)
        base.Vtx(q.x, bottom, q.y);
    figures->push_back(std::move(base));
    return true;
}

// Photo mode writes the STL file alone, text mode an OBJ file as well; a base of Box gives
// Box_Morphing.stl and Box_Morphing.obj. An empty result means that every file was written.
std::vector<std::wstring> SaveMorphing(const CGLObject& scene, const std::wstring& folder, const std::wstring& base,
                                       bool textMode)
{
    std::vector<std::wstring> names = {base + L"_Morphing.stl"};
    if (textMode)
        names.push_back(base + L"_Morphing.obj");
    return PMSaveScene(scene, folder, names);
}

}  // namespace QOR
