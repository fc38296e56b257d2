// The needed-length search; see tool_length_search.h.
#include "simulation/tool_length_search.h"

#include <algorithm>

#include "machine/interference_checks.h"
#include "machine/kinematics.h"
#include "run/current_position.h"
#include "simulation/cut_at_position.h"
#include "run/run_state.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "run/axis_position.h"

namespace {

// The machine position that puts the tool tip at p with the current rotary angles.
AxisPosition machine_at(const double p[3])
{
    AxisPosition m = machine_position;
    if (machine_axis_count == 5) {
        double xyz[3];
        kin_machine_axes_from_tool_tip(p, m[3], m[4], xyz);
        for (int i = 0; i < 3; ++i) m[i] = xyz[i];
    } else {
        for (int i = 0; i < 3; ++i) m[i] = p[i] + tool_gauge_length * base_tool_direction[i];
    }
    return m;
}

// Most search steps of one loop: 499 mm in 0.1 mm steps, however the tool's lengths lie.
constexpr int32_t SEARCH_STEPS_MAX = 4991;

void along(const double tip[3], const double axis[3], double s, double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = tip[i] + s * axis[i];
}

// Probes a holder ring range pushed out by shift(length) until it is clear; every hit records its
// pair and grows length by the search step, until base + length reaches the bound.
template <typename Shift>
void push_holder_out(int32_t first, int32_t end, const ToolBox& box, const double tip[3], const double axis[3],
                     double& length, double base, int32_t& report_code, Shift shift)
{
    for (int32_t n = 0; base + length < TOOL_LENGTH_SEARCH_MAX && n < SEARCH_STEPS_MAX; ++n) {
        double p[3];
        along(tip, axis, shift(length), p);
        const AxisPosition m = machine_at(p);
        intf_probe_holder_rings(first, end, box.min, box.max, box.corners, m, p);
        const int32_t code = holder_probe_pair_code.load();
        if (code <= 0) break;
        report_code = code;
        holder_probe_pair_code.store(0);
        length += TOOL_LENGTH_SEARCH_STEP;
    }
}

bool length_kind_with_neck(int32_t kind)
{
    return kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_3 || kind == TOOL_LENGTH_2A || kind == TOOL_LENGTH_3A;
}

}  // namespace

void sim_search_tool_length(const double tip[3], const double axis[3])
{
    const ToolLengthEntry& e = tool_current_lengths;
    const double l1 = e.values[0], l2 = e.values[1];
    const bool neck = length_kind_with_neck(e.kind);
    // The ring ranges of the holder: the neck's top ring, the end of the taper and of the arbor.
    const int32_t shank_end = tool_neck_ring_index, taper_end = tool_cut_ring_count, ring_count = tool_ring_count;
    const bool arbor_checked = ring_count > 0 && sim_pair_group_enabled(1);
    // The taper is checked as usual (up to the neck's top for a tool with a neck).
    if (ring_count > 0 && sim_pair_group_enabled(0))
        intf_check_holder_rings(0, neck ? shank_end + 1 : taper_end, tool_box.min, tool_box.max, tool_box.corners,
                                tip);
    // From the neck's top to the holder face, and from the holder face to the gauge point.
    const double taper_base = l1 - l2;
    const double gauge_offset = tool_gauge_length - l1;
    // The neck: how long it must be for the shank and taper to clear.
    if (neck && taper_base + needed_taper_length < TOOL_LENGTH_SEARCH_MAX) {
        if (arbor_checked && shank_end < taper_end)
            push_holder_out(shank_end, taper_end, neck_box, tip, axis, needed_taper_length, taper_base,
                            taper_report_pair_code, [l2](double lu) { return lu - l2; });
        needed_length = std::max(needed_length, taper_base + needed_taper_length);
    }
    if (!(needed_length < TOOL_LENGTH_SEARCH_MAX)) return;
    // The projection: how far the tool must stand out of the holder for the arbor to clear.
    if (arbor_checked)
        push_holder_out(taper_end - 1, ring_count, holder_box, tip, axis, needed_length, 0.0,
                        arbor_head_report_pair_code, [l1](double lt) { return lt - l1; });
    needed_gauge_length = gauge_offset + needed_length;
    // The gauge length: how far the head must stand back for the heads to clear.
    const bool heads[3] = {sim_pair_group_enabled(2) != 0, sim_pair_group_enabled(3) != 0,
                           sim_pair_group_enabled(4) != 0};
    if (!heads[0] && !heads[1] && !heads[2]) return;
    for (int32_t n = 0; needed_length < TOOL_LENGTH_SEARCH_MAX && n < SEARCH_STEPS_MAX; ++n) {
        double p[3];
        along(tip, axis, needed_gauge_length - tool_gauge_length, p);
        const AxisPosition m = machine_at(p);
        int32_t code = 0;
        void (*const probes[3])(const AxisPosition&) = {intf_probe_head2_part, intf_probe_head1_part,
                                                        intf_probe_head_part};
        for (int k = 0; k < 3 && code <= 0; ++k) {
            if (!heads[k]) continue;
            probes[k](m);
            code = head_probe_pair_code.load();
        }
        if (code <= 0) break;
        needed_gauge_length += TOOL_LENGTH_SEARCH_STEP;
        head_probe_pair_code.store(0);
        needed_length = needed_gauge_length - gauge_offset;
        arbor_head_report_pair_code = code;
    }
}
