#pragma once
#include "Foundation/Records.h"

namespace QOR {

// The fourteen built-in colour tables of 256 entries, shared by the whole program and named by
// their number: 0 Gray, 1 Red, 2 Green, 3 Blue, 4 Yellow, 5 Cyan, 6 Magenta, 7 Rainbow 1,
// 8 Rainbow 2, 9 Hot metal 1, 10 Hot metal 2, 11 RGB, 12 DXF (the DXF colour index palette),
// 13 High contrast. Built once at start-up, only read afterwards (no lock).
struct SColorTable {
    static constexpr int kTableCount = 14;
    static constexpr int kEntryCount = 256;

    // Table t is ppCT[t][0..255]; null before Initialize and after Clear.
    static SColor* ppCT[kTableCount];

    // Allocates the tables that are still null and fills all fourteen. Seeds the C library's
    // random generator with 1 and leaves it advanced by the draws of table 13.
    static void Initialize();
    // Frees every table and sets its pointer to null.
    static void Clear();
    // The index of the entry of table t nearest to c by the largest channel difference; of
    // equally near entries the lowest index. -1 for a table number outside 0 to 13 or a table
    // that has not been built.
    static int ClosestColor(int t, const SColor& c);
};

}  // namespace QOR
