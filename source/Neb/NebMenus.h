#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "MenuTable.h"

// The menu bar of every NEB window and the pop-up menu of its selected overlay shapes, which
// repeats Draw > Current selection.
extern const SMenuRow kNebMenuRows[];
extern const size_t kNebMenuRowCount;
// Title of the submenu that the pop-up menu of the selected shapes repeats.
inline constexpr int kNebShapeSubmenuText = 273;

// The window's command table as data: which handler of CNEBFrame answers which event for which
// ids. The window binds the rows whose handler it has; a menu item or tool whose command has no
// bound handler is left out of the menus and the toolbar.
enum class ENebEvent {
    Close, ScrollTop, ScrollBottom, ScrollLineUp, ScrollLineDown, ScrollPageUp, ScrollPageDown, ScrollThumbTrack,
    ScrollThumbRelease, ScrollChanged, Menu, UpdateUI,
};

struct SNebCommand {
    ENebEvent type;
    int id;      // -1: any id
    int lastId;  // the range's last id; equal to id for a single command
    const char* handler;
};

extern const SNebCommand kNebCommands[];
extern const size_t kNebCommandCount;

// The first row of that event type that covers id; null when none does.
const SNebCommand* FindNebCommand(ENebEvent type, int id);

// The menu table without the items whose command has no bound handler (bound(handler name)
// false), without the submenus left empty and without leading, trailing or doubled separators.
std::vector<SMenuRow> NebMenuRowsShown(const std::function<bool(const char* handler)>& bound);
