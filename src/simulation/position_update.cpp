#include "simulation/position_update.h"

#include <cmath>
#include <cstring>

#include "definitions/definitions.h"
#include "machine/kinematics.h"
#include "nc/nc.h"
#include "simulation/current_position.h"
#include "simulation/run_state.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

// d: how far the machine's controlled point lies above the programmed tool tip.
double tool_length_term() { return tool_total_length - static_cast<double>(current_tool_length); }

// Tip and axis of the current machine position. On other than five-axis machines the spindle gauge
// point lies the total tool length above the tip along the base direction, as the five-axis chain
// has it at zero rotary angles.
void tip_from_machine()
{
    if (machine_axis_count != 5) {
        for (int i = 0; i < 3; ++i) {
            tool_tip_work_position[i] = machine_position[i] - tool_total_length * base_tool_direction[i];
            current_tool_axis[i] = base_tool_direction[i];
        }
        return;
    }
    kin_tool_tip_from_machine_axes(machine_position, tool_tip_work_position, current_tool_axis);
}

void add_tool_length_term(AxisPosition& m)
{
    const double d = tool_length_term();
    if (angle_head_active) {
        for (int i = 0; i < 3; ++i) m[i] += d * base_tool_direction[i];
    } else {
        m[2] += d;
    }
}

}  // namespace

void sim_update_current_position()
{
    if (machine_coordinate_move == 2) {
        // Machine-coordinate move: the machine axes are given; the program follows.
        tip_from_machine();
        for (int i = 0; i < 5; ++i) program_position[i] = machine_position[i] - active_work_offset[i];
        const double d = tool_length_term();
        for (int i = 0; i < 5; ++i) axis_position[i] = program_position[i];
        move_end = program_position;
        if (angle_head_active) {
            for (int i = 0; i < 3; ++i) {
                axis_position[i] -= d * base_tool_direction[i];
                move_end[i] -= d * base_tool_direction[i];
            }
        } else {
            axis_position[2] -= d;
            move_end[2] -= d;
        }
    } else {
        // Ordinary mode: the machine axes follow the program.
        for (int i = 0; i < 5; ++i) machine_position[i] = program_position[i] + active_work_offset[i];
        add_tool_length_term(machine_position);
        tip_from_machine();
    }
    double s = 0.0, c = 1.0;
    kin_axis_sin_cos(machine_position[3], rotary_axis_signs[0], &s, &c);
    rotary_angle_cos_sin[0] = c;
    rotary_angle_cos_sin[1] = s;
    kin_axis_sin_cos(machine_position[4], rotary_axis_signs[1], &s, &c);
    rotary_angle_cos_sin[2] = c;
    rotary_angle_cos_sin[3] = s;
}

double sim_polar_position(const AxisPosition& p, int32_t with_tool_offset, AxisPosition& out)
{
    const double x = p[0], y = p[1];
    double r = 0.0, angle = 0.0;
    if (y == 0.0) {
        r = std::fabs(x);
        angle = x >= 0.0 ? 0.0 : 180.0;
    } else if (x == 0.0) {
        r = std::fabs(y);
        angle = y >= 0.0 ? 90.0 : 270.0;
    } else {
        r = std::sqrt(x * x + y * y);
        if (x > 0.0) angle = y > 0.0 ? std::atan(y / x) * kDegrees : 360.0 - std::atan(-y / x) * kDegrees;
        else angle = y > 0.0 ? 180.0 - std::atan(-y / x) * kDegrees : 180.0 + std::atan(y / x) * kDegrees;
    }
    const double first_rotary = p[3];
    const double z = p[2];
    out[0] = r;
    out[1] = 0.0;
    out[2] = z;
    out[3] = first_rotary;
    out[4] = angle + polar_angle_offset;
    if (with_tool_offset && automatic_tool_offset) {
        out[0] += tool_tip_offset[0];
        out[2] += tool_tip_offset[2];
    }
    return out[4];
}

void sim_offset_point_along_blend(const double centre[3], const double u[3], const double v[3],
                                  const double normal[3], double r, double c, double s, double rise, double out[3])
{
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = c * u[i] + s * v[i];
    const double len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (!(len > 0.0)) return;
    for (int i = 0; i < 3; ++i) out[i] = centre[i] + r * w[i] / len + rise * normal[i];
}

void sim_save_position_snapshot()
{
    InterferencePositionSnapshot& s = interference_position_snapshot;
    s.tool_number = current_tool_number;
    s.program_position = program_position;
    s.machine_position = machine_position;
    s.work_offset = active_work_offset;
    std::memcpy(s.tool_tip, tool_tip_work_position, sizeof s.tool_tip);
    std::memcpy(s.tool_axis, current_tool_axis, sizeof s.tool_axis);
}
