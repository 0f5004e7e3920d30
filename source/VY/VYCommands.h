#pragma once
#include <cstddef>
#include <vector>

#include "MenuTable.h"
#include "VY/VYCommandIds.h"

class CVYFrame;
class wxCommandEvent;
class wxUpdateUIEvent;

// The command table of the VY window, as data. A command id reaches the handler of the first
// entry whose inclusive id range holds it; an update-UI query the first update entry likewise.
// The window binds its whole id range to one dispatcher that looks the entry up here, so the
// table alone decides where a menu item, tool, accelerator or posted command goes.
using FVYCommand = void (CVYFrame::*)(wxCommandEvent&);
using FVYUpdate = void (CVYFrame::*)(wxUpdateUIEvent&);

struct SVYCommand {
    int first;
    int last;
    FVYCommand handler;
    const char* name;  // the handler's name, for tests and traces
};

struct SVYUpdate {
    int first;
    int last;
    FVYUpdate handler;
    const char* name;
};

extern const SVYCommand kVYCommands[];
extern const size_t kVYCommandCount;
extern const SVYUpdate kVYUpdates[];
extern const size_t kVYUpdateCount;

// The lowest and highest id the window binds.
inline constexpr int kVYFirstId = EVYCmd::FileOpen;
inline constexpr int kVYLastId = EVYCmd::DevMerge;

// The entry that takes a command or an update-UI query; null when none does.
const SVYCommand* FindVYCommand(int id);
const SVYUpdate* FindVYUpdate(int id);

// The menu table as the window builds it: only the items whose command has a handler; submenus
// and menus left without items, and separators at an end or next to another, are dropped.
std::vector<SMenuRow> VYBuiltMenuRows();

// The text-table position of the menu label of a command id; -1 when no menu item has the id.
int VYMenuText(int id);
