/*
 * Checks how byte counts for a read are multiplied and added without wrapping, and how such counts
 * are compared with a memory budget that a scope object can lower for a while.
 */
#include "Foundation/ReadBudget.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace QOR;

TEST(ReadBudget, ByteProductsSaturateInsteadOfWrapping)
{
    struct Case { std::initializer_list<long long> factors; uint64_t bytes; };
    const Case cases[] = {
        {{4, 4, 2}, 32},
        {{LLONG_MAX, LLONG_MAX}, UINT64_MAX},
        {{LLONG_MAX, LLONG_MAX, 0}, 0},      // an empty picture asks for nothing
        {{1LL << 62, 4}, UINT64_MAX},        // wraps to 0 in 64 bits
        {{-1, 8}, UINT64_MAX},
        {{}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBytes(c.factors), c.bytes);
    EXPECT_EQ(AddReadBytes(UINT64_MAX - 1, 5), UINT64_MAX);
    EXPECT_EQ(AddReadBytes(2, 3), 5u);
}

TEST(ReadBudget, ScopeLowersTheBudgetAndBringsItBack)
{
    const uint64_t standard = ReadMemoryBudget();
    EXPECT_GE(standard, uint64_t(256) << 20);
    EXPECT_LE(standard, uint64_t(1536) << 20);
    {
        // The lowered budget lasts as long as this object. The limit is inclusive, so 1000 bytes
        // fit and 1001 do not, and a saturated count of UINT64_MAX is refused too.
        CReadBudgetScope scope(1000);
        EXPECT_EQ(ReadMemoryBudget(), 1000u);
        EXPECT_TRUE(FitsReadBudget(1000));
        EXPECT_FALSE(FitsReadBudget(1001));
        EXPECT_FALSE(FitsReadBudget(UINT64_MAX));
    }
    EXPECT_EQ(ReadMemoryBudget(), standard);
}
