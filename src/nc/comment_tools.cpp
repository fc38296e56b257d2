// NC comments: the comment word of the block parser and the NC-comment tool plug-in, which defines
// magazine entry 0 from the text of a block or of the whole NC file (see comment_tools.h).
// The per-block calls run on the thread that parses blocks, the whole-file call on the UI thread.
// Only the tool name of entry 0 is allocated.
#include "nc/comment_tools.h"

#include <cstring>

#include "nc/block_parser.h"
#include "run/modal_state.h"
#include "nc/program_file.h"
#include "run/plugin_exports.h"
#include "definitions/display_flags.h"
#include "definitions/plugin_tool_sizes.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"

// Lets a plug-in turn comment text, or the NC file as a whole, into magazine entry 0. Each helper
// hands a working copy of the entry, with the last status, to an export and stores the copy back
// only when the returned status is above 0. Once a tool has been accepted, select_comment_tool
// makes it the current one. The comment parser drives the per-block route and then moves the read
// position past the comment.
int32_t nccom_plugin_enabled = 1;
int32_t comment_tool_status = 0, comment_length_status = 0, comment_holder_status = 0;
int32_t file_tool_defined = 0;
int32_t whole_file_status = 0;
// These arrays are not cleared between calls, so an element that an export leaves alone still
// holds its previous value.
float plugin_radius_values[2] = {};
float plugin_angle_values[2] = {};
float plugin_side_angle_values[2] = {};
float plugin_vertical_values[2] = {};
float plugin_length_values[3] = {};

namespace {

float returned_shift = 0.0f;
int32_t returned_pen = 0;

// All five tables are required because an accepted definition can write to entry 0 of each.
bool entry0_available() { return tool_entries && tool_length_entries && holder_profiles && tool_shift && tool_pen; }

// Tool export on entry 0; returns the status it gave.
int32_t call_tool_export(NcCommentToolExport fn, const char* text, int32_t status)
{
    ToolEntry& e0 = tool_entries[0];
    delete[] e0.name;
    e0.name = nullptr;
    // Copied after the name is cleared, so the other fields start from the present entry and reach
    // it only if the status ends above 0.
    ToolEntry w = e0;
    char name[256] = {};
    fn(text, &w.type, &w.diameter, plugin_radius_values, &w.corner_offset, &w.corner_height, plugin_angle_values,
       plugin_side_angle_values, plugin_vertical_values, &w.length, name, &returned_shift, &returned_pen, &status);
    // Forces an end on the text, so that strlen stays inside the buffer even if the export filled
    // all 256 characters.
    name[255] = 0;
    if (name[0]) {
        const size_t n = std::strlen(name);
        e0.name = new char[n + 1];
        std::memcpy(e0.name, name, n + 1);
    }
    // Without this, storing w back into e0 would replace the new name with the null pointer copied
    // earlier.
    w.name = e0.name;
    w.corner_radius = plugin_radius_values[0];
    w.bottom_angle = plugin_angle_values[0];
    w.side_angle = plugin_side_angle_values[0];
    w.vertical_value = plugin_vertical_values[0];
    const int32_t code = w.type;
    // Tested before the general range, which would turn 1100 into type 1000. Other codes from 100
    // up carry the type plus 100 and bring a maximum diameter: 103 gives type 3.
    if (code == 1100 || code == 1000) {
        w.type = DRILL;
        w.bottom_angle_extra = plugin_angle_values[1];
        w.max_diameter = code == 1100 ? plugin_side_angle_values[1] : 0.0f;
    } else if (code >= 100) {
        w.type = code - 100;
        w.max_diameter = plugin_side_angle_values[1];
        w.bottom_angle_extra = 0.0f;
    } else {
        w.bottom_angle_extra = 0.0f;
        w.max_diameter = 0.0f;
    }
    // Tests the decoded type, so T_THROW sent with 100 added is handled as well.
    if (w.type == T_THROW) {
        w.upper_corner_radius = plugin_radius_values[1];
        w.t_throw_height = plugin_vertical_values[0];
        w.shank_diameter = plugin_vertical_values[1];
    } else {
        w.upper_corner_radius = w.t_throw_height = w.shank_diameter = 0.0f;
    }
    if (status > 0) {
        plugin_complete_tool_dimensions(w);
        w.defined = 1;
        e0 = w;
        tool_shift[0] = returned_shift;
        // The attribute byte holds pen codes 0 to 15 only.
        tool_pen[0] = returned_pen < 0 ? 0 : returned_pen > 15 ? 15 : returned_pen;
        tool_from_comment = 1;
        // Number 0 makes the later selection by current_tool_number pick the entry just defined.
        current_tool_number = standby_tool_number = 0;
    }
    return status;
}

// The kind is tested after the export has run, because the export may change it. Unless it is
// TOOL_LENGTH_3, values 3 and 4 stay as they were in entry 0.
int32_t call_length_export(NcCommentLengthExport fn, const char* text, int32_t status)
{
    ToolLengthEntry w = tool_length_entries[0];
    fn(text, &w.kind, &w.values[0], &w.values[1], &w.values[2], plugin_length_values, &status);
    w.values[5] = plugin_length_values[0];
    if (w.kind == TOOL_LENGTH_3) {
        w.values[3] = plugin_length_values[1];
        w.values[4] = plugin_length_values[2];
    }
    if (status > 0) {
        tool_length_entries[0] = w;
        tool_current_lengths = w;
    }
    return status;
}

int32_t call_holder_export(NcCommentHolderExport fn, const char* text, int32_t status)
{
    HolderProfile w = holder_profiles[0];
    fn(text, &w.defined, &w.kind, &w.point_count, w.diameters, w.lengths, w.steps, &status);
    // The count comes from the export, so it is held to 0 to HOLDER_POINT_MAX before the profile
    // is stored.
    if (w.point_count < 0) w.point_count = 0;
    if (w.point_count > HOLDER_POINT_MAX) w.point_count = HOLDER_POINT_MAX;
    if (status > 0) {
        holder_profiles[0] = w;
        current_holder = w;
    }
    return status;
}

// Offset of the tool base point added to SHIFT, then the selection of entry 0.
void select_comment_tool()
{
    const int32_t mode = tool_base_point;
    if (mode >= 1) {
        double offset = 0.0;
        const ToolEntry& t = tool_entries[0];
        switch (mode) {
            case 1:
                if (t.type == BALL || t.type == TAPERBALL) offset = t.corner_radius;
                break;
            case 2:
                // Entry 0 is selected first, so that the centre height is read after the
                // selection; mode 5 does the same for the gauge length.
                tool_select_current(0, 0.0);
                offset = tool_centre_height;
                break;
            case 3:
                if (t.corner_radius > 0.0f && t.bottom_angle == 0.0f) offset = t.corner_radius;
                break;
            case 4:
                offset = tool_length_entries[0].values[0];
                break;
            case 5:
                tool_select_current(0, 0.0);
                offset = tool_gauge_length;
                break;
            default:
                break;
        }
        tool_shift[0] = float(tool_shift[0] + offset);
    }
    tool_select_current(current_tool_number, work_pitch);
    // Set after the selection so that the shift is the value that remains; with a mode below 1
    // this is skipped.
    if (mode >= 1) current_tool_length = tool_shift[0];
    view_raise_dirty(tool_lists_dirty);
}

}  // namespace

// Without a tool export the length and holder exports are not tried either.
void nc_plugin_define_tool_from_line()
{
    const NcCommentExports& x = plugin_exports.nc_comment;
    if (!x.tool || !nccom_plugin_enabled || !entry0_available()) return;
    bool any = false;
    // Status 2 closes an export to further lines until the statuses are reset; with other values
    // the next comment is offered too.
    if (comment_tool_status != 2) {
        comment_tool_status = call_tool_export(x.tool, nc_line_buffer, comment_tool_status);
        any = any || comment_tool_status > 0;
    }
    if (x.length && comment_length_status != 2) {
        comment_length_status = call_length_export(x.length, nc_line_buffer, comment_length_status);
        any = any || comment_length_status > 0;
    }
    if (x.holder && comment_holder_status != 2) {
        comment_holder_status = call_holder_export(x.holder, nc_line_buffer, comment_holder_status);
        any = any || comment_holder_status > 0;
    }
    // A length or holder accepted before any tool is stored, but selects nothing yet.
    if (tool_from_comment == 1 && any) select_comment_tool();
}

void nc_plugin_define_tool_from_file()
{
    const NcCommentExports& x = plugin_exports.nc_comment;
    if (!x.tool_file || !nccom_plugin_enabled || !entry0_available()) return;
    whole_file_status = call_tool_export(x.tool_file, nc_file_path, whole_file_status);
    // Checked before the length and holder calls, which overwrite the shared status: each receives
    // the result of the one before, and the last one called decides what remains.
    if (whole_file_status > 0) {
        file_tool_defined = 1;
        keep_comment_tool = 1;
    }
    if (x.length_file) whole_file_status = call_length_export(x.length_file, nc_file_path, whole_file_status);
    if (x.holder_file) whole_file_status = call_holder_export(x.holder_file, nc_file_path, whole_file_status);
    if (tool_from_comment == 1) select_comment_tool();
}

void nc_reset_comment_tool_status() { comment_tool_status = comment_length_status = comment_holder_status = 0; }

void nc_parse_comment(int32_t& pos, const char* line)
{
    if (reader_plugin_index < 0) {
        nc_plugin_define_tool_from_line();
        // Read after the plug-in has had the line; pos is at the opening bracket, so the text
        // starts one character later.
        nc_read_comment_directive(line + pos + 1);
    }
    // For "(A)X1" with pos 0 the bracket is found at 2 and pos becomes 3, at the X.
    const int32_t close = nc_comment_close(line, pos, nc_scan_end);
    pos = close < 0 ? nc_scan_end : close + 1;  // a comment without its ")" ends at the line end
}

// Returns the index of the closing bracket, or -1 if there is none before end (exclusive) or the
// end of the text; a negative end sets no limit. In "(A(B)C)" with open 0 the result is 4. The
// compensation look-ahead also uses it to pass over comments.
int32_t nc_comment_close(const char* line, int32_t open, int32_t end)
{
    // The first ")" ends the comment: a "(" inside it is text, as the controllers read it.
    for (int32_t i = open + 1; line[i] != 0 && (end < 0 || i < end); ++i)
        if (line[i] == ')') return i;
    return -1;
}
