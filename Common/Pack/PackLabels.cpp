/*
 * Groups overlapping runs into classes through a label table in which a root entry holds its own
 * index. A caller joins each run to the runs of earlier neighbouring rows, gives it a fresh label
 * if none overlapped, and numbers the classes once all runs are done.
 */
#include "Pack/PackLabels.h"

#include "Foundation/SmallFunctions.h"
#include "Pack/PackMesh.h"
#include "Volume/VolumeLabeling.h"

namespace QOR {

template <class Run>
void JoinOverlappingRuns(std::vector<Run>& runs, int q, std::pair<int, int> range, std::vector<int>& table)
{
    Run& qs = runs[size_t(q)];
    for (int p = range.first; p < range.second; ++p) {
        const Run& ps = runs[size_t(p)];
        // The spans are half open, so runs that merely touch, such as [0, 3) and [3, 5), are not
        // joined.
        if (!(ps.start < qs.end && qs.start < ps.end))
            continue;
        if (qs.label < 0)
            qs.label = ps.label;
        else if (qs.label != ps.label)
            UpdateTable(table, qs.label, ps.label);
    }
}

template <class Run>
void LabelIfUnjoined(Run& run, std::vector<int>& table)
{
    if (run.label < 0) {
        run.label = int(table.size());
        table.push_back(int(table.size()));
    }
}

// Follows each label to its root: the table {0, 0, 2, 1} gives the numbers {0, 0, 1, 0} and
// returns 2.
int NumberLabelClasses(const std::vector<int>& table, std::vector<int>* number)
{
    number->assign(table.size(), -1);
    int count = 0;
    for (size_t l = 0; l < table.size(); ++l) {
        int r = int(l);
        while (table[size_t(r)] != r)
            r = table[size_t(r)];
        if ((*number)[size_t(r)] < 0)
            (*number)[size_t(r)] = count++;
        (*number)[l] = (*number)[size_t(r)];
    }
    return count;
}

// The runs of the raster nesting (along x on a row) and of the voxel nesting (along x at y, z).
template void JoinOverlappingRuns<SSegm>(std::vector<SSegm>&, int, std::pair<int, int>, std::vector<int>&);
template void JoinOverlappingRuns<SSegm3D>(std::vector<SSegm3D>&, int, std::pair<int, int>, std::vector<int>&);
template void LabelIfUnjoined<SSegm>(SSegm&, std::vector<int>&);
template void LabelIfUnjoined<SSegm3D>(SSegm3D&, std::vector<int>&);

}  // namespace QOR
