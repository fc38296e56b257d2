// Current tool selection: one magazine entry copied into the current-tool values, the holder
// clearance applied to the copies, the derived geometry, the revolved profile and, for an IMPORT
// tool, its mesh.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "definitions/tool_table.h"
#include "run/core_hooks.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"

// Makes one magazine entry the current tool by copying its records, then enlarging, deriving and
// building from the copies, so the tables keep the values read from the file. The order matters:
// clearance changes diameters that the geometry uses, and the profile and offsets follow the
// geometry. An IMPORT tool also gets its mesh, held in a single global buffer that each load
// replaces. The warnings about unknown tools remember what they have told, until
// tool_forget_range_warnings clears the lists.
double tool_mesh_min[3] = {0.0, 0.0, 0.0};
double tool_mesh_max[3] = {0.0, 0.0, 0.0};
double tool_mesh_box_corners[8][3] = {};

namespace {

}  // namespace

// The old mesh and box are cleared before anything can fail, so each return of 0 leaves no mesh
// and a zero box. The new triangles stay in a local buffer until the reading has succeeded, and
// then the global pointer takes ownership.
int32_t tool_load_import_mesh(const ToolEntry& tool, int32_t along_tool_axis) {
    delete[] import_tool_triangles;
    import_tool_triangles = nullptr;
    tool_mesh_triangle_count = 0;
    for (int i = 0; i < 3; ++i) tool_mesh_min[i] = tool_mesh_max[i] = 0.0;
    std::memset(tool_mesh_box_corners, 0, sizeof tool_mesh_box_corners);
    if (tool.name == nullptr || tool.name[0] == '\0') return 0;

    const std::string path = tool.name;
    const StlKind kind = stl_detect_kind(path);
    const int32_t count = stl_count_facets(kind, path);
    if (count <= 0) return 0;
    StlTriangle* triangles = new (std::nothrow) StlTriangle[count];
    if (triangles == nullptr) {
        plat_show_message(PLAT_MESSAGE_ERROR, "Tool", "工具", "Not enough memory for the tool's STL mesh.",
                          "工具のSTLメッシュのメモリが足りません。");
        return 0;
    }
    double lo[3], hi[3];
    int got = stl_read_triangles(kind, count, path, tool.placement_offset, lo, hi, triangles);
    // The plain reading must succeed first; the turned one then uses the same buffer, and its
    // count replaces the first.
    if (got > 0 && along_tool_axis)
        got = stl_read_triangles_along_tool_axis(kind, count, path, tool.placement_offset, lo, hi, triangles);
    // The buffer is not yet global here, so it has to be deleted by hand.
    if (got <= 0) {
        delete[] triangles;
        return 0;
    }
    import_tool_triangles = triangles;
    tool_mesh_triangle_count = got;
    for (int i = 0; i < 3; ++i) {
        tool_mesh_min[i] = lo[i];
        tool_mesh_max[i] = hi[i];
    }
    part_box_corners(tool_mesh_min, tool_mesh_max, tool_mesh_box_corners);
    return got;
}

std::vector<int32_t> tool_range_warned;
std::vector<int32_t> tool_undefined_warned;
int32_t tool_empty_spindle_feed_line = 0;

std::vector<std::string> tool_undefined_names_warned;

void tool_forget_range_warnings() {
  tool_range_warned.clear();
  tool_undefined_warned.clear();
  tool_undefined_names_warned.clear();
  tool_empty_spindle_feed_line = 0;
}

void tool_warn_empty_spindle_feed(int32_t line) {
    // The stored line doubles as the "already told" flag, which is why a line of 0 or less is
    // refused.
    if (tool_empty_spindle_feed_line != 0 || line <= 0) return;
    tool_empty_spindle_feed_line = line;
    const std::string at = std::to_string(line);
    plat_show_message(PLAT_MESSAGE_WARNING, "Tool", "工具",
                      ("T0 (no tool in the spindle) feeds from line " + at + "; it cuts nothing and is not checked.").c_str(),
                      (at + " 行目から T0 (主軸に工具なし) で送り移動します。切削もチェックもしません。").c_str());
}

namespace {

// A program's tool that the table does not define cuts nothing and is checked against nothing: the
// program's check or run says so once per tool.
void warn_undefined_tool(int32_t n) {
    // T0 is a valid empty spindle and stays silent, as does a selection made outside a run or data
    // check.
    if (n <= 0 || (run_mode == 0 && data_check_running == 0)) return;
    if (std::find(tool_undefined_warned.begin(), tool_undefined_warned.end(), n) != tool_undefined_warned.end()) return;
    tool_undefined_warned.push_back(n);
    const std::string number = std::to_string(n);
    plat_show_message(PLAT_MESSAGE_WARNING, "Tool", "工具",
                      ("Tool number " + number + " is not defined in the tool table; it cuts nothing and is not checked.").c_str(),
                      ("工具番号 " + number + " は工具テーブルに定義されていません。切削もチェックもしません。").c_str());
}

}  // namespace

void tool_warn_undefined_name(const std::string& name) {
    if (run_mode == 0 && data_check_running == 0) return;
    const auto& seen = tool_undefined_names_warned;
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) return;
    tool_undefined_names_warned.push_back(name);
    plat_show_message(PLAT_MESSAGE_WARNING, "Tool", "工具",
                      ("No tool of the tool table is named \"" + name +
                       "\"; the call leaves the spindle empty: it cuts nothing and is not checked.").c_str(),
                      ("工具テーブルに \"" + name + "\" という名前の工具はありません。主軸は空になり、切削もチェックもしません。").c_str());
}

namespace {

// Pen 11 gives the attribute 176 (11 x 16) and the code bits 70: 2 x 3 for 11 modulo 8, plus 64
// because the pen is 8 or more. The double modulo keeps the code from 0 to 7 for a negative pen
// too.
void set_pen(int32_t pen) {
    current_pen = pen;
    tool_pen_attribute = static_cast<uint8_t>(pen * 16);
    cut_end_attributes[0] = cut_end_attributes[1] = tool_pen_attribute;
    const int32_t code = ((pen % 8) + 8) % 8;
    tool_pen_code_bits = 2 * code + (pen >= 8 ? 64 : 0);
}

}  // namespace

// In mode 2 a diameter of 50 with a clearance length of 2 gives 54. Otherwise the radius grows by
// the pitch and half a pitch is added at a right angle: 50 with pitch 1 gives 2 x sqrt(0.25 +
// 676), about 52.01.
float tool_arbor_clearance_diameter(float d) {
    if (arbor_clearance_mode == 2) return static_cast<float>(d + 2.0 * arbor_clearance_length);
    const double p = work_pitch;
    const double half = d / 2.0 + p;
    return static_cast<float>(2.0 * std::sqrt((p / 2.0) * (p / 2.0) + half * half));
}

void tool_select_current(int32_t n, double pitch) {
    if (!tool_magazine_in_range(n)) {
        // Every block, data check and run that asks for the tool comes here: it is told once.
        if (std::find(tool_range_warned.begin(), tool_range_warned.end(), n) != tool_range_warned.end()) return;
        tool_range_warned.push_back(n);
        const std::string number = std::to_string(n);
        plat_show_message(PLAT_MESSAGE_WARNING, "Tool", "工具",
                          ("Tool number " + number + " lies outside the tool table; the current tool is kept.").c_str(),
                          ("工具番号 " + number + " は工具テーブルの範囲外です。現在の工具のままにします。").c_str());
        return;
    }
    // A member-wise copy: name, path and segments still point into the table entry, so the current
    // tool must not release them.
    current_tool = tool_entries[n];
    tool_current_lengths = tool_length_entries[n];
    current_holder = holder_profiles[n];
    current_tool_opt_feed_table = opt_feed_tables[n];

    current_tool_length = (n == 0 && tool_shift[0] == no_tool_shift_marker) ? 0.0f : tool_shift[n];
    // A negative pen on tool 0 leaves the pen of the previous tool in use.
    if (n > 0 || tool_pen[0] >= 0) set_pen(tool_pen[n]);

    const bool offsets_follow_tool = auto_length_offset != 0 || automatic_tool_offset != 0;
    // An undefined tool ends here with neutral lengths; geometry, profile and mesh are not rebuilt
    // for it.
    if (!current_tool.defined) {
        warn_undefined_tool(n);
        if (n > 0) tool_from_comment = 0;
        tool_gauge_length = tool_holder_offset;
        tool_assembly_height = 0.0;
        if (offsets_follow_tool) tool_length_offset = 0.0;
        tool_lists_dirty = 1;
        return;
    }

    // A pitch of 0 asks for the bare sizes, as the base point calculation of the table read does.
    if (pitch > 0.0 && arbor_clearance_mode != 0) {
        const int32_t kind = tool_current_lengths.kind;
        if (kind >= 2 && kind <= 9)
            tool_current_lengths.values[5] = tool_arbor_clearance_diameter(tool_current_lengths.values[5]);
        if (current_holder.defined) {
            const int32_t points = std::clamp(current_holder.point_count, 0, HOLDER_POINT_MAX);
            // ARBOR3 has one more diameter than points: 3 points enlarge diameters 0 to 3, while
            // the other kinds stop at 2. No points give -1 and an empty loop.
            const int32_t last = current_holder.kind == HOLDER_ARBOR3 ? points : points - 1;
            for (int32_t i = 0; i <= last; ++i)
                current_holder.diameters[i] = tool_arbor_clearance_diameter(current_holder.diameters[i]);
        }
    }

    // Runs after the enlargement, so that the derived values and the profile built next include
    // the clearance.
    tool_derive_current_geometry(n);
    tool_build_profile();
    if (n > 0) tool_from_comment = 0;

    if (offsets_follow_tool) {
        control_point_offset_hook();
        if (lathe_type != 0 && automatic_tool_offset != 0 && rotary_axis_letters[0] == 'B')
            tilted_tool_offset_hook(move_end[3] + active_work_offset[3]);
    }

    // The table read may have left another tool's mesh in the shared buffer, or this one's
    // unturned, so it is loaded again along the tool axis.
    if (current_tool.type == IMPORT) tool_load_import_mesh(current_tool, 1);
    tool_lists_dirty = 1;
}
