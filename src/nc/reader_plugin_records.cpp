// Records of the reader plug-in and the block they make (see reader_plugin_records.h).
#include "nc/reader_plugin_records.h"

#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "run/move_state.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "run/plugin_exports.h"
#include "definitions/controller.h"
#include "definitions/tools.h"
#include "run/modal_state.h"

ReaderPluginRecord reader_plugin_record = {};
int32_t view_plugin_kind = 0;
double view_plugin_end_point[6] = {};

namespace {

// The two areas a reader may write (the second is its line text): larger than any line it needs.
double unused_area_1[512];
double unused_area_2[512];

const ReaderPluginExports* selected_reader()
{
    if (reader_plugin_index < 0 || reader_plugin_index >= PLUGIN_READER_SLOTS) return nullptr;
    return &plugin_exports.reader[reader_plugin_index];
}

void read_record(int32_t& kind, double* end_point, int32_t& status)
{
    status = 0;
    const ReaderPluginExports* ex = selected_reader();
    if (!ex) return;
    ReaderPluginRecord& r = reader_plugin_record;
    if (ex->path) {
        ex->path(&plugin_line_number, &kind, r.unread, end_point, r.centre, &r.plane, &r.feed, unused_area_1,
                 unused_area_2, &status);
    } else if (ex->path_ijk) {
        ex->path_ijk(&plugin_line_number, &kind, end_point, block_ijk_values, &r.feed, unused_area_1,
                     unused_area_2, &status);
        r.plane = 17;
    }
}

}  // namespace

void nc_plugin_read_path_record(int32_t& status)
{
    read_record(reader_plugin_record.kind, reader_plugin_record.end_point, status);
}

void nc_plugin_read_path_record_for_view(int32_t& status)
{
    read_record(view_plugin_kind, view_plugin_end_point, status);
}

void nc_take_plugin_record()
{
    const ReaderPluginRecord& r = reader_plugin_record;
    if (r.kind >= 1000) {
        requested_tool_number = r.kind - 1000;
        tool_from_comment = 0;
        if (requested_tool_number >= 0) block_tool_number = requested_tool_number;
        return;
    }
    for (int32_t a = 0; a < 3; ++a) move_end[a] = r.end_point[a];
    double rotary[2] = {move_end[3], move_end[4]};
    kin_solve_rotary_angles_for_program(r.end_point + 3, rotary);
    move_end[3] = rotary[0];
    move_end[4] = rotary[1];
    motion_kind = r.kind;
    active_plane = r.plane;
    for (int32_t a = 0; a < 3; ++a) arc_center[a] = r.centre[a];
    block_feed = r.feed;
    const ReaderPluginExports* ex = selected_reader();
    if (ex && !ex->path) {
        // Only the IJK export: the tool direction of the record drives the rotary axes.
        for (int32_t a = 0; a < 3; ++a) current_tool_axis[a] = block_ijk_values[a];
        const double previous[2] = {machine_move_target[3], machine_move_target[4]};
        kin_solve_rotary_angles(current_tool_axis, previous, rotary_range_set, rotary_ranges[0], rotary_ranges[1],
                                rotary);
        move_end[3] = rotary[0];
        move_end[4] = rotary[1];
        tcp_mode = 2;
        rotary_solution_count = 0;
        tool_length_comp_active = 1;
        tool_length_offset = active_holder_offset;
        current_tool_length = float(active_holder_offset);
    }
    // The record is the block's programmed point; it moves when it differs from the start.
    block_program_position = move_end;
    for (int32_t a = 0; a < 5; ++a)
        if (move_end[a] != move_start[a]) block_has_motion = 1;
    // Arc values of kinds 2 and 3 come with the arc geometry.
}
