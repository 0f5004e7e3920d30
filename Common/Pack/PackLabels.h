#pragma once
// Runs of the nesters and their labelling, shared by the raster nesting and the voxel nesting:
// runs that overlap along their axis on neighbouring rows (or layers) fall into one class of a
// label-equivalence table (see UpdateTable), and the classes are then numbered into regions.
#include "Volume/VolumeLabeling.h"

#include <utility>
#include <vector>

namespace QOR {

// A run of the raster nester from start to end on row (or column) line, not yet labelled (-1).
// Inline: the run maps make one per raster run.
inline SSegm MakeRun(int start, int end, int line)
{
    SSegm s;
    s.start = start;
    s.end = end;
    s.line = line;
    s.label = -1;
    return s;
}

// Joins runs[q] to every run of runs[range.first, range.second) whose span overlaps its own:
// an unlabelled runs[q] takes the first one's label, every later label is merged into its class.
template <class Run>
void JoinOverlappingRuns(std::vector<Run>& runs, int q, std::pair<int, int> range, std::vector<int>& table);

// Gives an unlabelled run a label of its own, a new class of the table.
template <class Run>
void LabelIfUnjoined(Run& run, std::vector<int>& table);

// Numbers the classes of the table 0, 1, ... in the order of their roots (a class's smallest
// label) and sets (*number)[l] to the number of l's class. Returns the number of classes.
int NumberLabelClasses(const std::vector<int>& table, std::vector<int>* number);

}  // namespace QOR
