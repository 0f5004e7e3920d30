/*
 * Compares the part count and time texts against two tables: one runs `UpdateInfo` on unit,
 * length, volume and count, the other runs `GenTimeInfo` on plain minutes.
 */
#include "FabMethods/WOInfo.h"

#include <gtest/gtest.h>

using namespace QOR;

TEST(WOInfo, PartCountAndTimes)
{
    struct Case {
        int unit;
        double length, volume;
        int count;
        const char *parts, *machine, *assembly, *total;
    };
    // A -1 marks a missing value and leaves its text empty; a total of zero minutes is empty too.
    // Units change the volume's weight: 12.345 in unit 2 gives the same 12 min as 12345 in unit 3.
    const Case cases[] = {
        {3, -1, -1, -1, "", "", "", ""},
        {3, -1, -1, 1, "1", "", "0 min", ""},
        {3, -1, -1, 2, "2", "", "1 min", "1 min"},
        {3, -1, -1, 100, "100", "", "4.2 h", "4.2 h"},
        {3, 100, -1, 1, "1", "0 min", "0 min", ""},
        {4, 10, -1, -1, "", "1 min", "", "1 min"},
        {3, -1, 12345, -1, "", "12 min", "", "12 min"},
        {2, -1, 12.345, -1, "", "12 min", "", "12 min"},
        {4, -1, 1, -1, "", "16 min", "", "16 min"},
        {0, 1, 5, 3, "3", "2 min", "1 min", "3 min"},   // the length wins over the volume
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.length << " " << c.volume << " " << c.count);
        const SWOInfo info = UpdateInfo(c.unit, c.length, c.volume, c.count);
        EXPECT_EQ(info.parts, c.parts);
        EXPECT_EQ(info.machineTime, c.machine);
        EXPECT_EQ(info.assemblyTime, c.assembly);
        EXPECT_EQ(info.totalTime, c.total);
    }
}

TEST(WOInfo, TimeTexts)
{
    // Hours start at 60 and lose a zero decimal: 599 is 9.98 h, shown as "10 h". From 600 on they
    // are cut, not rounded, so 719 gives "11 h".
    const std::pair<int, const char*> cases[] = {{0, "0 min"}, {-3, "-3 min"}, {59, "59 min"}, {60, "1 h"},
                                                 {90, "1.5 h"}, {599, "10 h"}, {600, "10 h"}, {659, "10 h"},
                                                 {719, "11 h"}};
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(GenTimeInfo(minutes), text) << minutes;
}
