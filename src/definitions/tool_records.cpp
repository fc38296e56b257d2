// Per-magazine tool records: allocation, release of entry buffers, the current-tool copies.
#include <cstring>
#include <new>

#include "definitions/tools.h"
#include "definitions/settings.h"
#include "definitions/stl.h"

// Owns the tool tables: parallel arrays indexed by magazine number, allocated together, reset
// entry by entry and released together. Beside them stand the layout tables, the default holder,
// the one mesh shared by IMPORT tools, and the current-tool values. An entry owns its name, path
// and segment buffers, so these are released before the entry is zeroed or its table goes. The
// entry count stays 0 until every table exists, which makes the range check refuse all numbers
// until then.
uint8_t* tools_used = nullptr;
ToolEntry* tool_entries = nullptr;
ToolLengthEntry* tool_length_entries = nullptr;
HolderProfile* holder_profiles = nullptr;
ToolOptFeedTable* opt_feed_tables = nullptr;
ToolLimitEntry* tool_load_limits = nullptr;
float* tool_shift = nullptr;
int32_t* tool_pen = nullptr;
int32_t tool_table_entry_count = 0;

int32_t tool_layout_flags[TOOL_LAYOUT_ENTRIES];
double tool_layout_positions[TOOL_LAYOUT_ENTRIES][3];
int32_t tool_layout_list[TOOL_LAYOUT_ENTRIES];
int32_t tool_layout_count = 0;

HolderProfile default_holder;
int32_t holder_file_loaded = 0;
int64_t holder_file_time = 0;
std::string holder_file_path;

StlTriangle* import_tool_triangles = nullptr;
int32_t tool_mesh_triangle_count = 0;

ToolEntry current_tool;
ToolLengthEntry tool_current_lengths;
HolderProfile current_holder;
ToolOptFeedTable current_tool_opt_feed_table;
float current_tool_length = 0.0f;
int32_t current_pen = 0;
uint8_t tool_pen_attribute = 0;
int32_t tool_pen_code_bits = 0;

namespace {

template <typename T>
void release(T*& p) {
    delete[] p;
    p = nullptr;
}

// Releases what one entry owns and leaves its pointers null, so a second call does no harm. The
// remaining fields keep their values; tool_reset_entry clears those.
void release_entry(ToolEntry& e) {
    release(e.name);
    release(e.source_path);
    if (e.segment_count > 0) {
        release(e.segments);
        e.segment_count = 0;
        e.used_segment_count = 0;
    } else if (e.segments != nullptr) {
        release(e.segments);
    }
    // The mesh is global, not part of the entry: the first IMPORT entry met here releases it for
    // all of them.
    if (e.type == IMPORT && import_tool_triangles != nullptr) {
        release(import_tool_triangles);
        tool_mesh_triangle_count = 0;
    }
}

}  // namespace

int tool_magazine_in_range(int32_t n) {
    return (tool_entries != nullptr && n >= 0 && n < tool_table_entry_count) ? 1 : 0;
}

void tool_reset_entry(int32_t n) {
    if (!tool_magazine_in_range(n)) return;
    ToolEntry& e = tool_entries[n];
    // Zeroing drops the buffer pointers without releasing them, so tool_free_entry_buffers has to
    // run first on entries that hold buffers.
    std::memset(&e, 0, sizeof e);
    // -1 marks a segment group that is not there, since 0 is a valid start index.
    e.group_start[0] = e.group_start[1] = e.group_start[2] = -1;
    ToolLengthEntry& l = tool_length_entries[n];
    std::memset(&l, 0, sizeof l);
    // -1 stands for no ";" value given; 0 could be a written value.
    l.semicolon_value = -1.0f;
    std::memset(&holder_profiles[n], 0, sizeof(HolderProfile));
    std::memset(&tool_load_limits[n], 0, sizeof(ToolLimitEntry));
    std::memset(&opt_feed_tables[n], 0, sizeof(ToolOptFeedTable));
    tool_shift[n] = 0.0f;
    tool_pen[n] = 0;
    tools_used[n] = 0;
}

int tool_alloc_tables() {
    tool_free_tables();
    if (max_magazine < 0) return TOOL_ERR_BAD_MAGAZINE;
    // Numbers run from 0 to max_magazine inclusive: a maximum of 200 needs 201 entries, with entry
    // 0 for T0.
    const int32_t count = max_magazine + 1;
    tools_used = new (std::nothrow) uint8_t[count]();
    tool_entries = new (std::nothrow) ToolEntry[count]();
    tool_length_entries = new (std::nothrow) ToolLengthEntry[count]();
    holder_profiles = new (std::nothrow) HolderProfile[count]();
    opt_feed_tables = new (std::nothrow) ToolOptFeedTable[count]();
    tool_load_limits = new (std::nothrow) ToolLimitEntry[count]();
    tool_shift = new (std::nothrow) float[count]();
    tool_pen = new (std::nothrow) int32_t[count]();
    // All or nothing: one failed allocation releases the others, so later code need test just
    // tool_entries.
    if (!tools_used || !tool_entries || !tool_length_entries || !holder_profiles || !opt_feed_tables ||
        !tool_load_limits || !tool_shift || !tool_pen) {
        tool_free_tables();
        return TOOL_ERR_NO_MEMORY;
    }
    // Set before the loop, because tool_reset_entry refuses numbers outside this count.
    tool_table_entry_count = count;
    for (int32_t n = 0; n < count; ++n) tool_reset_entry(n);
    return TOOL_OK;
}

void tool_free_entry_buffers() {
    if (tool_entries == nullptr) return;
    for (int32_t n = 0; n < tool_table_entry_count; ++n) release_entry(tool_entries[n]);
}

void tool_free_tables() {
    // The entry buffers go first; once tool_entries is released their addresses are lost.
    tool_free_entry_buffers();
    release(tools_used);
    release(tool_entries);
    release(tool_length_entries);
    release(holder_profiles);
    release(opt_feed_tables);
    release(tool_load_limits);
    release(tool_shift);
    release(tool_pen);
    tool_table_entry_count = 0;
}

void tool_reset_state() {
    tool_free_tables();
    tool_free_profile();
    release(import_tool_triangles);
    tool_mesh_triangle_count = 0;
    std::memset(tool_layout_flags, 0, sizeof tool_layout_flags);
    std::memset(tool_layout_positions, 0, sizeof tool_layout_positions);
    std::memset(tool_layout_list, 0, sizeof tool_layout_list);
    tool_layout_count = 0;
    std::memset(&default_holder, 0, sizeof default_holder);
    holder_file_loaded = 0;
    holder_file_time = 0;
    holder_file_path.clear();
    // The current tool's pointers are copies of an entry's pointers, whose buffers were released
    // above, so they are overwritten and not deleted.
    std::memset(&current_tool, 0, sizeof current_tool);
    current_tool.group_start[0] = current_tool.group_start[1] = current_tool.group_start[2] = -1;
    std::memset(&tool_current_lengths, 0, sizeof tool_current_lengths);
    tool_current_lengths.semicolon_value = -1.0f;
    std::memset(&current_holder, 0, sizeof current_holder);
    std::memset(&current_tool_opt_feed_table, 0, sizeof current_tool_opt_feed_table);
    current_tool_length = 0.0f;
    current_pen = 0;
    tool_pen_attribute = 0;
    tool_pen_code_bits = 0;
    tool_gauge_length = 0.0;
    tool_assembly_height = 0.0;
    holder_length = 0.0;
    tool_profile_truncated = 0;
}
