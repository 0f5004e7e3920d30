#pragma once
// Boxes of numbered items listed in the cells of a uniform grid, so that the items whose box may
// meet a given box are found without looking at every item: the plate preparation compares only
// the polygons that lie near each other.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace QOR {

// An axis-aligned box in double; empty when any hi is below its lo.
struct SBox3D {
    double lo[3] = {0, 0, 0};
    double hi[3] = {-1, -1, -1};

    bool IsEmpty() const { return hi[0] < lo[0] || hi[1] < lo[1] || hi[2] < lo[2]; }
    bool Meets(const SBox3D& b) const
    {
        for (int k = 0; k < 3; ++k)
            if (b.hi[k] < lo[k] || hi[k] < b.lo[k]) return false;
        return !IsEmpty() && !b.IsEmpty();
    }
    bool Holds(const SBox3D& b) const
    {
        for (int k = 0; k < 3; ++k)
            if (b.lo[k] < lo[k] || hi[k] < b.hi[k]) return false;
        return true;
    }
    // Grown by d on every side.
    SBox3D Grown(double d) const
    {
        SBox3D g = *this;
        for (int k = 0; k < 3; ++k) {
            g.lo[k] -= d;
            g.hi[k] += d;
        }
        return g;
    }
    void Add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            if (IsEmptyAxis(k)) {
                lo[k] = hi[k] = p[k];
            } else {
                if (p[k] < lo[k]) lo[k] = p[k];
                if (p[k] > hi[k]) hi[k] = p[k];
            }
        }
    }
    double Diagonal() const;

private:
    bool IsEmptyAxis(int k) const { return hi[k] < lo[k]; }
};

// A listing of item boxes: Query finds every item whose listed box meets the query box (and
// may find more); a box that grows is listed again where it reaches beyond its old listing.
// Boxes that would cover a great many cells, and every item whose box is not finite, are
// listed apart and found by every query.
class CBoxGrid {
public:
    // Lists items 0 .. boxes.size() - 1; an empty box lists nothing until Update gives it one.
    void Build(const std::vector<SBox3D>& boxes);
    // The item's box is now box: listed again where it reaches beyond its listing.
    void Update(int id, const SBox3D& box);
    // The items whose listing meets box, each once, in ascending order.
    void Query(const SBox3D& box, std::vector<int>* out);

private:
    // The cells box reaches, clamped to the grid's reach; returns their number.
    double CellRange(const SBox3D& box, int* lo, int* hi) const;
    void List(int id, const SBox3D& box);

    static uint64_t Key(const int* cell);

    double m_origin[3] = {0, 0, 0};
    double m_cell = 1;
    // Only the cells that list an item are kept: a few plates far from the rest do not make
    // the cells of the others coarse.
    std::unordered_map<uint64_t, std::vector<int>> m_cells;
    std::vector<int> m_apart;            // items found by every query
    std::vector<char> m_isApart;
    std::vector<SBox3D> m_listed;        // the box each item is listed with
    std::vector<unsigned> m_seen;        // query stamps
    unsigned m_stamp = 0;
};

}  // namespace QOR
