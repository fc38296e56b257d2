/*
 * Cuts the work model at the current position, for the current tool and for the other defined
 * tools in the tool layout. Tools at a different layout place go first: each is selected in turn,
 * cut and checked, and its hits are stored under its number. Then the current tool cuts, followed
 * by tools sharing its exact place. Hits from the first pass are raised again at the end.
 * Selecting a tool changes global tool state, so the current tool is selected again after each
 * pass that switched.
 */
#include "simulation/cut_at_position.h"

#include <cstring>

#include "machine/interference_checks.h"
#include "machine/kinematics.h"
#include "simulation/check_policy.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

ToolGroupHit tool_group_hits[TOOL_GROUP_HIT_COUNT] = {};
int32_t group_alarm_kind = 0;
int32_t shared_position_tool_found = 0;
AxisPosition group_machine_position = {};
double group_tool_tip[3] = {0.0, 0.0, 0.0};
double group_tool_axis[3] = {0.0, 0.0, 1.0};
// Held for the whole of sim_cut_at_current_position. A std::mutex cannot be locked twice by one
// thread, so nothing called from there may take it again.
std::mutex group_tool_lock;

namespace {

bool tool_defined(int32_t n)
{
    return tool_entries && n >= 0 && n < tool_table_entry_count && tool_entries[n].defined != 0;
}

// Compares with no tolerance: places 100.0 and 100.001 differ. A number outside the layout shares
// its place with no tool, not even itself.
bool same_record(int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a >= TOOL_LAYOUT_ENTRIES || b >= TOOL_LAYOUT_ENTRIES) return false;
    for (int i = 0; i < 3; ++i)
        if (tool_layout_positions[a][i] != tool_layout_positions[b][i]) return false;
    return true;
}

double record(int32_t n, int i) { return n >= 0 && n < TOOL_LAYOUT_ENTRIES ? tool_layout_positions[n][i] : 0.0; }

// Machine position of group tool n at base point b (its record and length term) and its tip.
void place_group_tool(int32_t n, int32_t t0, const AxisPosition& b)
{
    // Shifts b by the distance between the two layout places: with n at X 150, t0 at X 50 and b at
    // X 10, the result is X 110. Both callers select tool n first, since the lengths below are
    // read as they stand.
    group_machine_position = b;
    for (int i = 0; i < 3; ++i) group_machine_position[i] += record(n, i) - record(t0, i);
    // A gauge length of 120 against a current length of 100 moves the position 20 along the tool
    // direction with an angle head, otherwise along Z.
    const double d = tool_gauge_length - static_cast<double>(current_tool_length);
    if (angle_head_active) {
        for (int i = 0; i < 3; ++i) group_machine_position[i] += d * base_tool_direction[i];
    } else {
        group_machine_position[2] += d;
    }
    // Without five axes the tool direction is fixed, so the tip lies one gauge length back along
    // it; with five the kinematics work out both tip and axis.
    if (machine_axis_count != 5) {
        for (int i = 0; i < 3; ++i) {
            group_tool_tip[i] = group_machine_position[i] - tool_gauge_length * base_tool_direction[i];
            group_tool_axis[i] = base_tool_direction[i];
        }
    } else {
        kin_tool_tip_from_machine_axes(group_machine_position, group_tool_tip, group_tool_axis);
    }
}

// Adds to material_removed instead of replacing it: the old value is set aside, the step is judged
// from zero, and the two are joined, so one cutting tool among several is enough. An empty model
// (nx of 0) leaves it as it was.
void cut_once(const double tip[3], const double axis[3])
{
    WorkModel& work = work_models[current_work_index];
    if (work.nx == 0) return;
    const int32_t before = material_removed;
    material_removed = 0;
    work_cut_step(work, tip, axis);
    if (material_removed) {
        sim_set_process_cut_flag();
        // A cut during the rapid move inside a canned cycle's hole still sets the process flag
        // above, but does not count as removed material.
        if (canned_cycle_code != NC_NO_CYCLE && cycle_rapid_in_hole) material_removed = 0;
    }
    material_removed |= before;
}

}  // namespace

int32_t sim_pair_group_enabled(int32_t group)
{
    // Group g covers the modes from first[g] up to but not including first[g + 1]; the sixth entry
    // only closes group 4. This relies on the PAIR_ values staying in ascending order.
    static const int32_t first[6] = {PAIR_TOOL_VICE, PAIR_ARBOR_VICE, PAIR_HEAD2_WORK, PAIR_HEAD1_WORK, PAIR_HEAD_WORK,
                                     PAIR_HEAD_BASIC + 1};
    if (group < 0 || group > 4) return 0;
    for (int32_t i = first[group]; i < first[group + 1]; ++i)
        if (pair_check_modes[i] > 0) return 1;
    return 0;
}

void sim_check_taper_range(const double tip[3])
{
    if (!sim_pair_group_enabled(0) || tool_ring_count <= 0) return;
    intf_check_holder_rings(0, tool_cut_ring_count, tool_box.min, tool_box.max, tool_box.corners, tip);
}

void sim_cut_at_current_position()
{
    std::lock_guard<std::mutex> guard(group_tool_lock);
    shared_position_tool_found = 0;
    group_alarm_kind = 0;
    const int32_t t0 = current_tool_number;
    const uint8_t pen = tool_pen_attribute;
    // Worked out before another tool is selected, while the pen is still the current tool's. A pen
    // of 4 becomes 5 when motion_kind is 0 outside a cycle's rapid in the hole.
    const uint8_t own_attribute = static_cast<uint8_t>(pen | ((motion_kind == 0 && !cycle_rapid_in_hole) ? 1 : 0));
    for (int32_t k = 0; k < tool_layout_count && k < TOOL_LAYOUT_ENTRIES; ++k) {
        const int32_t n = tool_layout_number(k);
        if (n != t0 && tool_defined(n) && same_record(n, t0)) shared_position_tool_found = 1;
    }
    AxisPosition b = program_position;
    for (int i = 0; i < 5; ++i) b[i] += active_work_offset[i];

    const bool attachments = holder_check_mode > 0 || pair_check_modes[PAIR_TOOL_VICE] > 0 ||
                             pair_check_modes[PAIR_TOOL_TABLE2] > 0 || pair_check_modes[PAIR_TOOL_TABLE1] > 0 ||
                             pair_check_modes[PAIR_TOOL_TABLE] > 0;
    if (attachments) {
        bool any = false;
        for (int32_t k = 0; k < tool_layout_count && k < TOOL_LAYOUT_ENTRIES; ++k) {
            const int32_t n = tool_layout_number(k);
            // Tools at the current tool's place are left for the second pass. The upper limit
            // protects the index into tool_group_hits; tool_defined has already turned away
            // negative numbers.
            if (n == t0 || !tool_defined(n) || same_record(n, t0) || n >= TOOL_GROUP_HIT_COUNT) continue;
            any = true;
            current_tool_number = n;
            tool_select_current(n, work_pitch);
            place_group_tool(n, t0, b);
            // Flags and material_removed start afresh for each tool, so that what is stored below
            // belongs to this tool alone.
            sim_clear_interference_flags();
            cut_end_attributes[0] = cut_end_attributes[1] = static_cast<uint8_t>(tool_pen_attribute | 1);
            material_removed = 0;
            cut_once(group_tool_tip, group_tool_axis);
            sim_check_taper_range(group_tool_tip);
            ToolGroupHit& h = tool_group_hits[n];
            h.arbor_hit = arbor_hit;
            h.taper_hit = taper_hit;
            h.length_exceeded_hit = length_exceeded_hit;
            h.bottom_cut_hit = bottom_cut_hit;
            h.vice_hit = interference_hit_flags[PAIR_TOOL_VICE].load(std::memory_order_relaxed);
            h.table_hit = interference_hit_flags[PAIR_TOOL_TABLE].load(std::memory_order_relaxed);
            h.table1_hit = interference_hit_flags[PAIR_TOOL_TABLE1].load(std::memory_order_relaxed);
            h.table2_hit = interference_hit_flags[PAIR_TOOL_TABLE2].load(std::memory_order_relaxed);
            h.group_tool_shift = group_tool_shift_active;
            h.line_number = nc_line_number;
            h.machine_position = machine_position;
            // One kind is kept per tool, the first that applies: a tool touching both vice and
            // table gets 6, not 7. Removed material counts as 5 only if nothing else was hit and
            // holder_check_mode is not 2.
            h.kind = h.vice_hit ? 6 : h.table2_hit ? 9 : h.table1_hit ? 8 : h.table_hit ? 7
                   : (material_removed && holder_check_mode != 2) ? 5 : 0;
            // With several tools hitting, the last one in layout order leaves its kind here.
            if (h.kind != 0) group_alarm_kind = h.kind;
        }
        if (any) {
            current_tool_number = t0;
            tool_select_current(t0, work_pitch);
        }
        // Otherwise the last group tool's flags would be taken for the current tool's.
        sim_clear_interference_flags();
        cut_end_attributes[0] = cut_end_attributes[1] = own_attribute;
    }
    material_removed = 0;
    if (t0 != 0) {
        // The tip and axis are read as they stand, so they must be up to date before the call.
        cut_once(tool_tip_work_position, current_tool_axis);
        sim_check_taper_range(tool_tip_work_position);
        if (shared_position_tool_found) {
            for (int32_t k = 0; k < tool_layout_count && k < TOOL_LAYOUT_ENTRIES; ++k) {
                const int32_t n = tool_layout_number(k);
                if (n == t0 || !tool_defined(n) || !same_record(n, t0)) continue;
                current_tool_number = n;
                tool_select_current(n, work_pitch);
                place_group_tool(n, t0, b);
                cut_once(group_tool_tip, group_tool_axis);
                sim_check_taper_range(group_tool_tip);
            }
            current_tool_number = t0;
            tool_select_current(t0, work_pitch);
        }
    }
    // The flags were cleared after the first pass, so its hits are set again from the stored
    // kinds, now that the current tool's cut can no longer mix with them. material_removed becomes
    // 1 even if the current tool cut nothing.
    if (group_alarm_kind != 0) {
        material_removed = 1;
        for (int32_t k = 0; k < tool_layout_count && k < TOOL_LAYOUT_ENTRIES; ++k) {
            const int32_t n = tool_layout_number(k);
            if (n == t0 || !tool_defined(n) || n >= TOOL_GROUP_HIT_COUNT) continue;
            switch (tool_group_hits[n].kind) {
            case 5: attachment_hit = 1; break;
            case 6: interference_hit_flags[PAIR_TOOL_VICE].store(1, std::memory_order_relaxed); break;
            case 9: interference_hit_flags[PAIR_TOOL_TABLE2].store(1, std::memory_order_relaxed); break;
            case 8: interference_hit_flags[PAIR_TOOL_TABLE1].store(1, std::memory_order_relaxed); break;
            case 7: interference_hit_flags[PAIR_TOOL_TABLE].store(1, std::memory_order_relaxed); break;
            default: break;
            }
        }
    }
}
