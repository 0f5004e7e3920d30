// The reader of the shape records of a shape file (the writers are the classes' own WriteSHP and
// the list writer CShape::WriteSHP).
#include "Foundation/Report.h"
#include "Foundation/Token.h"
#include "Geom2D/Pt2D.h"
#include "Shape/ArcDisp.h"
#include "Shape/Dxf.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/NCSplDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/Ruler.h"
#include "Shape/ShapeBase.h"
#include "Shape/TextDisp.h"

#include <wx/convauto.h>
#include <wx/string.h>

#include <algorithm>
#include <climits>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace QOR {

namespace {

constexpr double kRad = kPi / 180.0;
const char* const kDelimiters = " \r\t\n";

// The sticky property lines.
struct SProperties {
    // These defaults hold until a property line changes them, and a change then lasts for the rest
    // of the read: the end of a group does not restore the earlier values.
    SColor fg = SColor(0, 0, 0);
    SColor bk = SColor(0, 0, 0);
    bool solid = false;
    int width = 0;
    int style = 0;
    // Goes to the shape constructors, or to EnableDrag for containers, since SetProperty does not
    // take it.
    bool drag = true;
    bool resize = false;
    int layer = 0;
};

// Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
unsigned char Byte(int v) { return static_cast<unsigned char>(v & 0xff); }

// Text in UTF-8 first, else in the encoding the toolkit guesses.
wxString DecodeText(const std::string& text)
{
    wxString s = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 returns an empty string for invalid input, so an empty result from bytes that were
    // not empty is the sign to try the other conversion.
    if (s.empty() && !text.empty())
        s = wxString(text.data(), wxConvAuto(), text.size());
    return s;
}

// Parses the body in one pass, line by line. Read dispatches on the first token; the longer
// records have helpers that consume their further lines from the same stream. Finished shapes go
// through AddShape, which checks the weight budget, appends to the innermost open container or the
// top list, and applies the sticky properties. An object serves one call of CShape::ReadSHP, so
// each call starts with default properties.
class CRecordReader {
public:
    CRecordReader(std::istream& in, std::vector<CShape*>* shapes, int infoFontSize)
        : m_in(in), m_shapes(shapes), m_infoSize(infoFontSize), m_line(kDelimiters, true)
    {
        // The end of the stream bounds every count read from it.
        const std::streampos here = in.tellg();
        // Measures the input by seeking to its end and back. If the stream cannot report a
        // position, m_end stays -1 and the fixed weight limit applies.
        if (here != std::streampos(-1)) {
            in.seekg(0, std::ios::end);
            const std::streampos end = in.tellg();
            in.seekg(here);
            if (end != std::streampos(-1) && in.good())
                m_end = static_cast<long long>(end);
        }
        m_weightLimit = m_end >= 0 ? CDxf::WeightLimit(m_end) : CDxf::kMaxShapeWeight;
        // A failed seek sets failbit, which would make every later line read fail. The other state
        // bits are kept.
        in.clear(in.rdstate() & ~std::ios::failbit);
    }

    int Read();

private:
    // Bytes left; every further line takes at least one.
    long long Remaining()
    {
        // With an unknown length, CheckCount refuses no count for its size.
        if (m_end < 0)
            return LLONG_MAX;
        const std::streampos here = m_in.tellg();
        // A position that can no longer be told, as after the end was reached, counts as nothing
        // left.
        return here == std::streampos(-1) ? 0 : m_end - static_cast<long long>(here);
    }
    bool NextLine(CToken* t) { return t->NextLine(m_in); }
    // The list records go to: the top level or the innermost open container.
    CGroupDisp* Top() const { return m_open.empty() ? nullptr : m_open.back(); }
    void Append(CShape* s);
    CShape* Last() const;
    // The drawing may grow only as far as the file's size allows (arcs of bulges and curves
    // count the vertices of their outline); beyond that reading stops.
    bool Admit(long long weight)
    {
        // Compares by subtraction, so a huge weight cannot overflow a sum. With a limit of 1000
        // and 990 used, a weight of 10 is admitted and 11 stops the reading. The total thus stays
        // within the limit.
        if (weight <= m_weightLimit - m_weight) {
            m_weight += weight;
            return true;
        }
        ReportError("CShape::ReadSHP", QOR_UI_TEXT("The drawing grows beyond what the size of its file allows; "
                                                   "the shapes before it are kept."));
        m_stop = true;
        return false;
    }
    // A shape record: appended with the sticky properties. weight < 0: the shape's own weight.
    void AddShape(CShape* s, long long weight = -1)
    {
        // Takes ownership: a refused shape is deleted here, so callers must finish setting it up
        // first and not use the pointer afterwards. A weight of 0 is for callers that have already
        // passed Admit, which would otherwise count the shape twice.
        if (!Admit(weight < 0 ? CDxf::ShapeWeight(s) : weight)) {
            delete s;
            return;
        }
        Append(s);
        s->SetProperty(m_prop.fg, m_prop.bk, m_prop.solid, m_prop.width, m_prop.style, m_prop.resize, m_prop.layer);
    }
    void Truncated(const char* keyword)
    {
        ReportError("CShape::ReadSHP", QOR_UI_TEXT("The file ends inside a %s record; the shapes before it are kept."),
                    {keyword});
    }
    // A text block whose "{" is token 1 of m_line; false when the stream ends before its "}".
    bool ReadText(std::string* text);
    // n point lines (x y or x y bulge); false when the stream ends first.
    bool ReadPoints(long long n, bool ringRule, std::vector<CPt2D<double>>* pts, std::vector<double>* bulges,
                    bool* bulged);
    bool ReadPLG();
    bool ReadRING();
    bool ReadNCSPL();
    bool ReadTXT();
    // A count of n further lines: false (message given) when negative or beyond the input.
    bool CheckCount(long long n, const char* keyword);

    // Columns count from the keyword at 0, so D(1) is the first value behind it.
    double D(int col) const { return m_line.ToDouble(0, col); }
    int I(int col) const { return m_line.ToInt(0, col); }
    // Only numbers above 0 mean true; -1 is false.
    bool F(int col) const { return m_line.ToInt(0, col) > 0; }

    std::istream& m_in;
    std::vector<CShape*>* m_shapes;
    int m_infoSize;
    // Stays -1 when the length of the stream is unknown.
    long long m_end = -1;
    // Sum of the weights admitted so far, containers included.
    long long m_weight = 0;
    long long m_weightLimit = 0;
    CToken m_line;
    SProperties m_prop;
    // The pointers are borrowed: each container already belongs to the top list or to its parent
    // when it is pushed.
    std::vector<CGroupDisp*> m_open;   // open containers, innermost last
    int m_tooDeep = 0;                 // containers opened beyond kMaxNesting and not closed
    // Also set when the weight budget is exceeded or a count is larger than the input left.
    bool m_stop = false;               // a record met the end of the stream
};

void CRecordReader::Append(CShape* s)
{
    if (CGroupDisp* g = Top())
        g->Add(s);
    else
        m_shapes->push_back(s);
}

CShape* CRecordReader::Last() const
{
    // Once a container is closed it is itself the last shape, so an INFO after END_GROUP belongs
    // to the group. In an open container without members there is no last shape.
    if (CGroupDisp* g = Top())
        return g->GetCount() > 0 ? g->GetPtr(g->GetCount() - 1) : nullptr;
    return m_shapes->empty() ? nullptr : m_shapes->back();
}

bool CRecordReader::CheckCount(long long n, const char* keyword)
{
    if (n < 0) {
        ReportError("CShape::ReadSHP", QOR_UI_TEXT("A %s record with a negative count is skipped."), {keyword});
        return false;
    }
    // Refuses impossible counts before memory is reserved for them: a million points cannot follow
    // in 200 bytes. The callers return !m_stop, so this case ends the reading as a truncated
    // record, while a negative count only skips the record.
    if (n > Remaining()) {
        m_stop = true;
        return false;
    }
    return true;
}

bool CRecordReader::ReadText(std::string* text)
{
    const int close = m_line.FindInLine(0, "}", 2);
    // The block closes on its own line: in "TXT { Hello world }" the brace is token 4 and the text
    // is tokens 2 to 3.
    if (close >= 2) {
        *text = m_line.GetTokensFromTo(0, 2, close - 1);
        return true;
    }
    // Otherwise the text starts with the rest of this line and grows line by line, joined with
    // line feeds, until a line has a "}" token. What stands before that brace still belongs to the
    // text.
    std::string t = m_line.GetTokensAfter(0, 1) + "\n";
    CToken line(kDelimiters, true);
    while (NextLine(&line)) {
        const int c = line.FindInLine(0, "}");
        if (c >= 0) {
            t += line.GetTokensBefore(0, c);
            *text = std::move(t);
            return true;
        }
        t += line.GetTokens(0) + "\n";
    }
    return false;
}

bool CRecordReader::ReadPoints(long long n, bool ringRule, std::vector<CPt2D<double>>* pts,
                               std::vector<double>* bulges, bool* bulged)
{
    CToken line(kDelimiters, true);
    // Depends on the caller having passed n through CheckCount, which rejects negative and
    // oversized counts.
    pts->reserve(size_t(n));
    for (long long i = 0; i < n; ++i) {
        if (!NextLine(&line))
            return false;
        pts->emplace_back(line.ToDouble(0, 0), line.ToDouble(0, 1));
        // A polygon decides on its first line; a ring switches at its first line of three.
        if (!*bulged && line.TokenCount(0) == 3 && (ringRule || i == 0)) {
            *bulged = true;
            // Gives the points already read a bulge of 0, so both vectors stay the same length. If
            // a ring's third line is the first with three values, two zeros are put in before its
            // own bulge.
            bulges->assign(size_t(i), 0.0);
            bulges->reserve(size_t(n));
        }
        if (*bulged)
            bulges->push_back(line.ToDouble(0, 2));
    }
    return true;
}

bool CRecordReader::ReadPLG()
{
    const long long n = I(1);
    const bool closed = F(2);
    // A skipped record returns true and lets Read go on; a count beyond the input returns false
    // and is reported as truncated.
    if (!CheckCount(n, "PLG"))
        return !m_stop;
    std::vector<CPt2D<double>> pts;
    std::vector<double> bulges;
    bool bulged = false;
    if (!ReadPoints(n, false, &pts, &bulges, &bulged))
        return false;
    if (!bulged) {
        AddShape(new CPolyDisp(pts, closed, m_prop.fg, m_prop.drag));
        return true;
    }
    // Checked before the arcs are made.
    if (Admit(1 + static_cast<long long>(pts.size()) + CDxf::BulgeWeight(pts, bulges)))
        AddShape(new CPolyDisp(pts, bulges, closed, m_prop.fg, m_prop.drag), 0);
    return true;
}

bool CRecordReader::ReadRING()
{
    // Each number behind the keyword is the point count of one rim: "RING 4 3" has two rims and
    // seven point lines.
    const int rims = m_line.TokenCount(0) - 1;
    std::vector<int> sizes;
    long long total = 0;
    for (int k = 0; k < rims; ++k) {
        bool ok = true;
        const int n = m_line.ToInt(0, k + 1, &ok);
        if (n < 0) {
            ReportError("CShape::ReadSHP", QOR_UI_TEXT("A %s record with a negative count is skipped."), {"RING"});
            return true;
        }
        sizes.push_back(n);
        // Summed as long long, because several int counts together can exceed the range of int.
        total += n;
    }
    if (total < 1) {
        // No point lines follow; such a ring has nothing to show.
        return true;
    }
    if (!CheckCount(total, "RING"))
        return !m_stop;
    std::vector<CPt2D<double>> pts;
    std::vector<double> bulges;
    bool bulged = false;
    if (!ReadPoints(total, true, &pts, &bulges, &bulged))
        return false;
    if (!bulged) {
        AddShape(new CRingDisp(pts, sizes.data(), int(sizes.size()), m_prop.fg, m_prop.drag));
        return true;
    }
    // Bulge arcs are weighed rim by rim, since a rim closes on itself and does not connect to the
    // next. With sizes 4 and 3 the slices are points 0 to 3 and 4 to 6.
    long long weight = 1 + total;
    size_t first = 0;
    for (int n : sizes) {
        const std::vector<CPt2D<double>> rim(pts.begin() + long(first), pts.begin() + long(first + size_t(n)));
        const std::vector<double> rimBulges(bulges.begin() + long(first), bulges.begin() + long(first + size_t(n)));
        weight += CDxf::BulgeWeight(rim, rimBulges);
        first += size_t(n);
    }
    // The budget is tested before the ring is built, so an oversized one is never constructed.
    if (Admit(weight))
        AddShape(new CRingDisp(pts, bulges, sizes.data(), int(sizes.size()), m_prop.fg, m_prop.drag), 0);
    return true;
}

bool CRecordReader::ReadNCSPL()
{
    const long long n = I(1);
    const bool startArrow = F(2), endArrow = F(3);
    const double size = D(4);
    if (!CheckCount(n, "NCSPL"))
        return !m_stop;
    std::vector<CPt2D<double>> knots;
    CToken line(kDelimiters, true);
    for (long long i = 0; i < n; ++i) {
        if (!NextLine(&line))
            return false;
        // A line with fewer than two values uses up one of the n lines but adds no knot, so the
        // spline can have fewer knots than the record announces.
        if (line.TokenCount(0) >= 2)
            knots.emplace_back(line.ToDouble(0, 0), line.ToDouble(0, 1));
    }
    AddShape(new CNCSplDisp(knots, m_prop.fg, m_prop.drag, startArrow, endArrow, size));
    return true;
}

bool CRecordReader::ReadTXT()
{
    if (m_line.GetToken(0, 1) != "{")
        return true;
    std::string text;
    if (!ReadText(&text))
        return false;
    // Returns before the position and font lines are taken. Read then meets them as ordinary
    // lines, and a number as first token matches no keyword.
    if (text.empty())
        return true;
    CToken pos(kDelimiters, true), font(kDelimiters, true);
    // Two lines follow the text in fixed order: position, angle and alignments first, then the
    // font.
    if (!NextLine(&pos) || !NextLine(&font))
        return false;
    SFontInfo info;
    info.nPointSize = font.ToInt(0, 0);
    info.nFamily = font.ToInt(0, 1);
    info.nStyle = font.ToInt(0, 2);
    info.nWeight = font.ToInt(0, 3);
    info.bUnderline = font.ToInt(0, 4) > 0;
    // The face is everything behind the fifth value, so a name with blanks such as "Sans Serif"
    // stays whole.
    info.SetFace(font.GetTokensAfter(0, 4).c_str());
    const CPt2D<double> ref(pos.ToDouble(0, 0), pos.ToDouble(0, 1));
    // The file holds the angle in degrees, the shape takes radians: 90 becomes half of pi.
    AddShape(new CTextDisp(DecodeText(text), ref, pos.ToDouble(0, 2) * kRad, EHorAlign(pos.ToInt(0, 3)),
                           EVerAlign(pos.ToInt(0, 4)), info, m_prop.fg, m_prop.drag));
    return true;
}

int CRecordReader::Read()
{
    // Only additions to the top list are counted, so a group with five members adds one to the
    // result.
    const size_t before = m_shapes->size();
    // A reference, not a copy: shapes made after an RGB line get the new colour through it.
    const SColor& c = m_prop.fg;
    while (!m_stop && NextLine(&m_line)) {
        if (m_line.TokenCount(0) == 0)
            continue;
        const std::string key = m_line.GetToken(0, 0);
        bool complete = true;
        // There is no final else: a line whose first token matches no branch is ignored and
        // reading goes on.
        if (key == "RGB") {
            m_prop.fg = SColor(Byte(I(1)), Byte(I(2)), Byte(I(3)));
        } else if (key == "BK_RGB") {
            m_prop.bk = SColor(Byte(I(1)), Byte(I(2)), Byte(I(3)));
        } else if (key == "BK_SOLID") {
            m_prop.solid = F(1);
        } else if (key == "LINE_WIDTH") {
            m_prop.width = I(1);
        } else if (key == "LINE_STYLE") {
            m_prop.style = I(1);
        } else if (key == "DRAG") {
            m_prop.drag = F(1);
        } else if (key == "RESIZE") {
            m_prop.resize = F(1);
        } else if (key == "LAYER") {
            m_prop.layer = I(1);
        } else if (key == "PT") {
            AddShape(new CPtDisp(CPt2D<double>(D(1), D(2)), I(3) & 0xff, m_line.ToFloat(0, 4), c, m_prop.drag));
        } else if (key == "LN" || key == "ARW") {
            // ARW is the shorter form: it has no arrow flags, its arrow is at the end point, and
            // the arrow size stands in column 5 instead of 7.
            const bool arw = key == "ARW";
            CLineDisp* l = new CLineDisp(CLine2D<double>(D(1), D(2), D(3), D(4)), c, m_prop.drag);
            l->m_bStartArrow = arw ? false : F(5);
            l->m_bEndArrow = arw ? true : F(6);
            l->SetArrowSize(D(arw ? 5 : 7));
            AddShape(l);
        } else if (key == "RULER") {
            CRuler* r = new CRuler(CLine2D<double>(D(1), D(2), D(3), D(4)), c, m_prop.drag);
            r->m_bStartArrow = r->m_bEndArrow = false;
            r->SetLabels(F(5));
            const double unit = D(6);
            // Zero, negative and NaN units all fail the test and are replaced by 1.
            r->SetUnit(unit > 0 ? unit : 1);
            AddShape(r);
        } else if (key == "RC" || key == "IMG") {
            // The two corners may come in any order: "RC 10 20 5 8" gives the rectangle from 5, 8
            // to 10, 20.
            const CRect<double> rect(std::min(D(1), D(3)), std::min(D(2), D(4)), std::max(D(1), D(3)),
                                     std::max(D(2), D(4)));
            if (key == "RC") {
                AddShape(new CRectDisp(rect, c, m_prop.drag, D(5)));
            } else {
                const CRectDisp frame(rect, c, m_prop.drag, D(5));
                // The frame is a temporary that passes the rectangle and its style on. The name is
                // everything behind column 6 and may contain blanks.
                AddShape(new CImgDisp(frame, F(6), m_line.GetTokensAfter(0, 6)));
            }
        } else if (key == "RCR") {
            AddShape(new CRectRotDisp(CRectRot<double>(D(1), D(2), D(3), D(4), D(5) * kRad), c, m_prop.drag, D(6)));
        } else if (key == "GRIDRULER") {
            CGridRuler* g = new CGridRuler(CRectRot<double>(D(1), D(2), D(3), D(4), D(5) * kRad), c, m_prop.drag);
            g->SetLabels(F(6));
            const double unit = D(7);
            g->SetUnit(unit > 0 ? unit : 1);
            AddShape(g);
        } else if (key == "ARC") {
            AddShape(new CArcDisp(CArc<double>(D(1), D(2), D(3), D(4) * kRad, D(5) * kRad), c, m_prop.drag));
        } else if (key == "FAN") {
            AddShape(new CFanDisp(CFan<double>(D(1), D(2), D(3), D(4) * kRad, D(5) * kRad), c, m_prop.drag));
        } else if (key == "PROTRACTOR") {
            AddShape(new CProtractor(CFan<double>(D(1), D(2), D(3), D(4) * kRad, D(5) * kRad), c, m_prop.drag));
        } else if (key == "CIR") {
            AddShape(new CCircleDisp(CCircle<double>(D(1), D(2), D(3)), c, m_prop.drag));
        } else if (key == "ELP") {
            AddShape(new CEllipseDisp(CEllipse<double>(D(1), D(2), D(3), D(4), D(5) * kRad), c, m_prop.drag));
        } else if (key == "PLG") {
            complete = ReadPLG();
        } else if (key == "RING") {
            complete = ReadRING();
        } else if (key == "NCSPL") {
            complete = ReadNCSPL();
        } else if (key == "TXT") {
            complete = ReadTXT();
        } else if (key == "INFO") {
            if (m_line.GetToken(0, 1) == "{") {
                std::string text;
                // The block is read before the test for a shape to attach it to, so its lines are
                // consumed even when the text is dropped.
                complete = ReadText(&text);
                CShape* last = Last();
                if (complete && !text.empty() && last)
                    last->SetInfo(DecodeText(text), m_infoSize);
            }
        } else if (key == "BEGIN_GROUP" || key == "BEGIN_COLORBAR" || key == "BEGIN_LEGEND" || key == "BEGIN_PART") {
            // At the limit a BEGIN is only counted, and its members go to the innermost open
            // container. The message appears when the count rises from 0, not for each deeper
            // level.
            if (int(m_open.size()) >= CShape::kMaxNesting) {
                if (m_tooDeep++ == 0)
                    ReportError("CShape::ReadSHP",
                                QOR_UI_TEXT("Groups nested too deep are read into their outer group."));
                continue;
            }
            std::unique_ptr<CGroupDisp> g;
            if (key == "BEGIN_GROUP")
                g = std::make_unique<CGroupDisp>();
            else if (key == "BEGIN_COLORBAR")
                g = std::make_unique<CColorbar>();
            else if (key == "BEGIN_LEGEND")
                g = std::make_unique<CLegend>();
            else
                g = std::make_unique<CPart>();
            g->EnableDrag(m_prop.drag);
            g->SetProperty(m_prop.fg, m_prop.bk, m_prop.solid, m_prop.width, m_prop.style, m_prop.resize,
                           m_prop.layer);
            // The container weighs 1. If that is refused, the break leaves the reading loop and
            // the unique_ptr frees the container.
            if (!Admit(1))
                break;
            CGroupDisp* opened = g.release();
            // Appended before its members are read, so when the input ends early the container
            // stays in the drawing with the members read so far.
            Append(opened);
            m_open.push_back(opened);
        } else if (key == "END_GROUP" || key == "END_COLORBAR" || key == "END_LEGEND" || key == "END_PART") {
            // The ends of uncounted levels come first: with three BEGIN lines and a limit of two,
            // the first END lowers m_tooDeep and the next one pops. The kind of END is not
            // compared with the kind opened, and a surplus END has no effect.
            if (m_tooDeep > 0)
                --m_tooDeep;
            else if (!m_open.empty())
                m_open.pop_back();
        }
        if (!complete) {
            Truncated(key.c_str());
            break;
        }
    }
    return int(m_shapes->size() - before);
}

}  // namespace

int CShape::ReadSHP(std::istream& in, std::vector<CShape*>* shapes, int infoFontSize)
{
    // Shapes already in the list stay, as new ones are appended behind them. A null list gives 0
    // before the stream is touched.
    if (!shapes)
        return 0;
    CRecordReader reader(in, shapes, infoFontSize);
    return reader.Read();
}

}  // namespace QOR
