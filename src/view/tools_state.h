// Rebuild flags of the tool and holder display lists, set by tool selection and the profile builder.
#pragma once

#include <cstdint>

// Set to 1 after every tool selection; the view rebuilds its tool lists and clears it.
extern uint8_t tool_lists_dirty;

// Entries of list_dirty_flags that the tool profile builder sets.
enum ToolListDirtyIndex { LIST_DIRTY_TOOL = 0, LIST_DIRTY_HOLDER = 1, LIST_DIRTY_HEAD_ROTARY = 2, LIST_DIRTY_TOOL_COUNT = 3 };
extern uint8_t tool_list_dirty_flags[LIST_DIRTY_TOOL_COUNT];

void view_reset_tool_list_flags();
