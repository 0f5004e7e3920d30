/*
 * Checks the command, update and menu tables against one another, with no window created by the
 * tests. The first test walks both the table entries and the whole id range, so a broken entry and
 * an overlap between two entries both show up. The second reads the built menus as a flat list in
 * which Sub and End rows bracket a level, then compares that list with the full row table.
 */
#include <gtest/gtest.h>

#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYMenus.h"

TEST(VYCommands, EveryIdRoutesToOneHandler)
{
    for (size_t i = 0; i < kVYCommandCount; ++i) {
        const SVYCommand& e = kVYCommands[i];
        SCOPED_TRACE(e.name);
        EXPECT_NE(e.handler, nullptr);
        EXPECT_LE(e.first, e.last);
        EXPECT_GE(e.first, kVYFirstId);
        EXPECT_LE(e.last, kVYLastId);
    }
    // Ranges include both ends, so an id where two entries meet would count 2. A count of 0
    // passes, which leaves room for gaps between ranges.
    for (int id = kVYFirstId; id <= kVYLastId; ++id) {
        int commands = 0, updates = 0;
        for (size_t i = 0; i < kVYCommandCount; ++i)
            commands += id >= kVYCommands[i].first && id <= kVYCommands[i].last;
        for (size_t i = 0; i < kVYUpdateCount; ++i)
            updates += id >= kVYUpdates[i].first && id <= kVYUpdates[i].last;
        EXPECT_LE(commands, 1) << id;
        EXPECT_LE(updates, 1) << id;
    }
    // Two ids of one handler; the handler reads the id.
    EXPECT_EQ(FindVYCommand(EVYCmd::FileExit)->handler, FindVYCommand(EVYCmd::FileExitAll)->handler);
    EXPECT_STREQ(FindVYCommand(EVYCmd::DrawSelRotate)->name, "OnDrawSelRotate");
    // The id just below DevPacking lies in no range, so the lookup has to give null and not the
    // nearest entry.
    EXPECT_EQ(FindVYCommand(EVYCmd::DevPacking - 1), nullptr);
    EXPECT_EQ(VYMenuText(EVYCmd::DrawSelRotate), 537);
    EXPECT_EQ(VYMenuText(EVYCmd::DevPacking), -1);
}

TEST(VYCommands, MenusHoldOnlyHandledCommands)
{
    const std::vector<SMenuRow> rows = VYBuiltMenuRows();
    ASSERT_FALSE(rows.empty());
    int depth = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SMenuRow& row = rows[i];
        switch (row.kind) {
        case EMenuRow::Item:
        case EMenuRow::Check:
            EXPECT_NE(FindVYCommand(row.id), nullptr) << row.id;
            break;
        case EMenuRow::Sub:
            ++depth;
            // A submenu is never empty and never starts with a separator.
            ASSERT_LT(i + 1, rows.size());
            EXPECT_NE(rows[i + 1].kind, EMenuRow::End);
            EXPECT_NE(rows[i + 1].kind, EMenuRow::Separator);
            break;
        case EMenuRow::End:
            --depth;
            EXPECT_NE(rows[i - 1].kind, EMenuRow::Separator);
            break;
        case EMenuRow::Separator:
            EXPECT_NE(rows[i - 1].kind, EMenuRow::Separator);
            EXPECT_NE(rows[i - 1].kind, EMenuRow::Top);
            ASSERT_LT(i + 1, rows.size());
            EXPECT_NE(rows[i + 1].kind, EMenuRow::Top);
            break;
        default:
            // Top rows land here: a new menu may start only after each open submenu has met its
            // End.
            EXPECT_EQ(depth, 0);
            break;
        }
    }
    EXPECT_EQ(depth, 0);
    // Every handled command of the full table is shown.
    int handled = 0, shown = 0;
    // Rows whose id has no handler are left out of the count, as the built menus must not hold
    // them.
    for (size_t i = 0; i < kVYMenuRowCount; ++i)
        if ((kVYMenuRows[i].kind == EMenuRow::Item || kVYMenuRows[i].kind == EMenuRow::Check) &&
            FindVYCommand(kVYMenuRows[i].id))
            ++handled;
    for (const SMenuRow& row : rows)
        shown += row.kind == EMenuRow::Item || row.kind == EMenuRow::Check;
    EXPECT_EQ(shown, handled);
}
