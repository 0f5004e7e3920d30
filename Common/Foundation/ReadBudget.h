#pragma once
#include <cstdint>
#include <initializer_list>

namespace QOR {

// The memory one file's reader may take for that file: its samples, its decode buffers, the
// float plane a window makes of it and the toolkit picture shown. Readers check what a file's
// header asks for against it before they allocate, and refuse the file with their reason when it
// does not fit, so a small crafted file cannot ask for gigabytes.
//
// The default is 1.5 GiB, or a quarter of the machine's memory where that is less (at least
// 256 MiB). Fuzz targets and tests lower it; 0 brings the default back.
uint64_t ReadMemoryBudget();
void SetReadMemoryBudget(uint64_t bytes);

// The product of the factors in bytes, saturated at UINT64_MAX when it overflows (a negative
// factor also gives UINT64_MAX): the size of a buffer a header describes, safe to compare.
uint64_t ReadBytes(std::initializer_list<long long> factors);

// True when the bytes (a sum of ReadBytes figures, each saturated) fit the read budget.
bool FitsReadBudget(uint64_t bytes);

// Adds two saturated byte counts.
uint64_t AddReadBytes(uint64_t a, uint64_t b);

// Lowers the budget for the life of the object and brings the earlier one back after it (tests).
class CReadBudgetScope {
public:
    explicit CReadBudgetScope(uint64_t bytes);
    ~CReadBudgetScope();
    CReadBudgetScope(const CReadBudgetScope&) = delete;
    CReadBudgetScope& operator=(const CReadBudgetScope&) = delete;

private:
    uint64_t m_previous;
};

}  // namespace QOR
