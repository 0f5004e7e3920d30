#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Mesh/LargeBuffer.h"

using namespace QOR;

namespace {

// A record aligned beyond what operator new gives by default.
struct alignas(32) SWideRecord {
    unsigned char bytes[32];
};

}  // namespace

// Arrays on both sides of the size from which memory comes straight from the system: each is
// aligned for its records and can be written from its first byte to its last.
TEST(LargeBuffer, ArraysAreAlignedAndWholeOnBothSidesOfTheSystemSize)
{
    constexpr size_t kMiB = size_t(1) << 20;
    const size_t sizes[] = {0, 1, 2 * kMiB - 32, 2 * kMiB, 2 * kMiB + 32, 9 * kMiB + 96};
    for (const size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        LargeVector<SWideRecord> records(bytes / sizeof(SWideRecord));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(records.data()) % alignof(SWideRecord), 0u);
        if (records.empty()) continue;
        std::memset(records.data(), 0x5a, records.size() * sizeof(SWideRecord));
        EXPECT_EQ(records.front().bytes[0], 0x5a);
        EXPECT_EQ(records.back().bytes[31], 0x5a);
        // Growing moves the records into a new array and frees the old one.
        records.push_back(records.front());
        EXPECT_EQ(records.back().bytes[0], 0x5a);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(records.data()) % alignof(SWideRecord), 0u);
    }
    void* raw = AllocateLarge(5 * kMiB + 1, 8);
    ASSERT_NE(raw, nullptr);
    static_cast<unsigned char*>(raw)[5 * kMiB] = 1;
    FreeLarge(raw, 5 * kMiB + 1, 8);
    FreeLarge(nullptr, 5 * kMiB, 8);
}
