#include "Foundation/ReadBudget.h"

#include <algorithm>
#include <atomic>

#include "Foundation/SmallFunctions.h"

namespace QOR {

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kDefaultCeiling = 1536 * kMiB;
constexpr uint64_t kDefaultFloor = 256 * kMiB;

// 0: the default, worked out from the machine's memory when first asked.
std::atomic<uint64_t> g_budget{0};

uint64_t DefaultBudget()
{
    const uint64_t memory = PhysicalMemoryBytes();
    const uint64_t quarter = memory == UINT64_MAX ? kDefaultCeiling : memory / 4;
    return std::clamp(quarter, kDefaultFloor, kDefaultCeiling);
}

}  // namespace

uint64_t ReadMemoryBudget()
{
    const uint64_t set = g_budget.load(std::memory_order_relaxed);
    if (set)
        return set;
    static const uint64_t fallback = DefaultBudget();
    return fallback;
}

void SetReadMemoryBudget(uint64_t bytes)
{
    g_budget.store(bytes, std::memory_order_relaxed);
}

uint64_t ReadBytes(std::initializer_list<long long> factors)
{
    uint64_t product = 1;
    for (long long f : factors) {
        if (f < 0)
            return UINT64_MAX;
        if (f == 0)
            return 0;
        const uint64_t u = uint64_t(f);
        if (product > UINT64_MAX / u)
            product = UINT64_MAX;  // keep scanning: a later zero still makes the product 0
        else
            product *= u;
    }
    return product;
}

uint64_t AddReadBytes(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

bool FitsReadBudget(uint64_t bytes)
{
    return bytes <= ReadMemoryBudget();
}

CReadBudgetScope::CReadBudgetScope(uint64_t bytes)
    : m_previous(g_budget.load(std::memory_order_relaxed))
{
    SetReadMemoryBudget(bytes);
}

CReadBudgetScope::~CReadBudgetScope()
{
    SetReadMemoryBudget(m_previous);
}

}  // namespace QOR
