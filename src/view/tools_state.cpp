/*
 * Holds the rebuild flags of the tool lists, all starting lowered.
 */
#include "view/tools_state.h"

uint8_t tool_lists_dirty = 0;
uint8_t tool_list_dirty_flags[LIST_DIRTY_TOOL_COUNT] = {0, 0, 0};

void view_reset_tool_list_flags() {
    tool_lists_dirty = 0;
    for (auto& f : tool_list_dirty_flags) f = 0;
}
