// Shared helpers of the kinematics tests: a clean machine state, an independent rotation about an
// arbitrary axis (Rodrigues' formula) and machine configurations filled directly into the records.
#pragma once

#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/nc_reset.h"
#include "run/axis_position.h"
#include "simulation/sim_reset.h"

#include <cmath>
#include <cstring>


namespace kintest {

// Sets up machine configurations for kinematics tests by writing straight into the global records.
// A row from machine_table goes to apply_machine, which clears the state and then fills in axes,
// pivots, angle head and tool length. set_current_angles comes after it, because it uses the axis
// signs stored there. axis_direction both fills the direction records and gives tests a vector
// that rodrigues can rotate about for comparison.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// The explicit assignments follow the four shared resets, so they decide the final values whatever
// the resets leave. Entry 1 is selected while every work offset is zero, which keeps the selected
// entry and the active offset in agreement.
inline void reset_all() {
    def_reset_state();
    kin_reset();
    nc_reset_state();
    sim_reset_state();
    rotary_axis_signs[0] = rotary_axis_signs[1] = 1;
    rotary_axis_letters[0] = 'A';
    rotary_axis_letters[1] = 'C';
    axis_chars[0] = 'X';
    axis_chars[1] = 'Y';
    axis_chars[2] = 'Z';
    dialect_heidenhain = 0;
    tcl_coordinate_mode = 1;
    for (auto& w : work_offsets) w = AxisPosition{};
    work_offset_index = 1;
    active_work_offset = AxisPosition{};
    current_tool_length = 0.0f;
    tool_gauge_length = 0.0;
}

// Right-handed rotation of v by theta (radians) about the unit axis u.
inline void rodrigues(const double u[3], double theta, const double v[3], double out[3]) {
    // With u = (0, 0, 1), v = (1, 0, 0) and theta = pi/2, dot is 0 and the cross product is (0, 1,
    // 0), so out is (0, 1, 0). A u that is not of unit length would distort the result. The dot
    // and cross products are complete before out is written, so out may be the same array as v.
    const double c = std::cos(theta), s = std::sin(theta);
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double cr[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + cr[i] * s + u[i] * dot * (1.0 - c);
}

enum Form { PLAIN, INCLINED, TILTED };

// A PLAIN axis ignores both angles and an INCLINED one ignores angle2. The sign multiplies the
// programmed angle and leaves the direction vector alone, so it must be 1 or -1.
struct AxisCase {
    int index;      // 0 A, 1 B, 2 C
    Form form;
    double angle1;  // inclination or elevation, degrees
    double angle2;  // azimuth (tilted), degrees
    int sign;
};

// The table rows fill this struct by position, so a change in field order changes the meaning of
// every row. axis[0] goes to the first rotary axis records and axis[1] to the second.
struct MachineCase {
    const char* name;
    int type;
    AxisCase axis[2];
    double hp[3], ho[3], tp[3], to[3];
    double angle_head_a;  // degrees about X; 0 none
    double tool_length;
};

// The two other axes come in cyclic order, so a positive turn leads from plane[0] towards
// plane[1]; B gives Z, X and not X, Z. The index is not checked and must be 0 to 2.
inline void plane_of(int index, int32_t plane[2]) {
    static const int32_t planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    plane[0] = planes[index][0];
    plane[1] = planes[index][1];
}

// Unit direction of an axis as the records define it, worked out here independently.
inline void axis_direction(const AxisCase& a, double u[3]) {
    u[0] = u[1] = u[2] = 0.0;
    int32_t plane[2];
    plane_of(a.index, plane);
    if (a.form == PLAIN) {
        u[a.index] = 1.0;
    } else if (a.form == INCLINED) {
        // The axis leans towards the first axis of its plane: B at 30 degrees gives (0, 0.866,
        // 0.5).
        u[a.index] = std::cos(a.angle1 * kDeg);
        u[plane[0]] = std::sin(a.angle1 * kDeg);
    } else {
        // This swaps 0 and 1, so a tilted axis must be A or B; index 2 would give -1. A with
        // elevation 20 and azimuth 35 gives about (0.770, 0.539, 0.342), again of unit length.
        const int n = 1 - a.index;
        u[a.index] = std::cos(a.angle1 * kDeg) * std::cos(a.angle2 * kDeg);
        u[n] = std::cos(a.angle1 * kDeg) * std::sin(a.angle2 * kDeg);
        u[2] = std::sin(a.angle1 * kDeg);
    }
}

// The reset has to come first: it also writes the signs and the gauge length, and the code below
// it only sets flags, never clears them.
inline void apply_machine(const MachineCase& m) {
    reset_all();
    rotary_type = m.type;
    for (int i = 0; i < 2; ++i) {
        const AxisCase& a = m.axis[i];
        if (i == 0) {
            rotary_axis1_index = a.index;
            plane_of(a.index, rotary_axis1_plane);
        } else {
            rotary_axis2_index = a.index;
            plane_of(a.index, rotary_axis2_plane);
        }
        double* dir = i == 0 ? rotary_axis1_direction : rotary_axis2_direction;
        axis_direction(a, dir);
        rotary_axis_signs[i] = static_cast<int8_t>(a.sign);
        if (a.form == INCLINED) {
            axis_inclined_flags[i] = 1;
            axis_inclination_cos_sin[i][0] = std::cos(a.angle1 * kDeg);
            axis_inclination_cos_sin[i][1] = std::sin(a.angle1 * kDeg);
        } else if (a.form == TILTED) {
            axis_tilted_flags[i] = 1;
            axis_inclination_cos_sin[i][0] = std::cos(a.angle1 * kDeg);
            axis_inclination_cos_sin[i][1] = std::sin(a.angle1 * kDeg);
            axis_azimuth_cos_sin[i][0] = std::cos(a.angle2 * kDeg);
            axis_azimuth_cos_sin[i][1] = std::sin(a.angle2 * kDeg);
        }
    }
    for (int i = 0; i < 3; ++i) {
        head_position[i] = m.hp[i];
        head_offset[i] = m.ho[i];
        head_position_plus_offset[i] = m.hp[i] + m.ho[i];
        table_position[i] = m.tp[i];
        table_offset[i] = m.to[i];
        table_second_axis_pivot[i] = m.tp[i];
    }
    // The table offset counts only in the plane of the second axis, since a shift along that axis
    // does not change a rotation about it. For "table A-C" the pivot (10, 20, -30) with offset (0,
    // 5, -15) becomes (10, 25, -30). The loop over the axes must already have filled
    // rotary_axis2_plane.
    table_second_axis_pivot[rotary_axis2_plane[0]] += m.to[rotary_axis2_plane[0]];
    table_second_axis_pivot[rotary_axis2_plane[1]] += m.to[rotary_axis2_plane[1]];
    if (m.angle_head_a != 0.0) {
        angle_head_active = 1;
        angle_head_angles[0] = m.angle_head_a;
        // This is +Z turned about X by the head angle: 90 degrees gives (0, -1, 0) and -90 gives
        // (0, 1, 0).
        base_tool_direction[0] = 0.0;
        base_tool_direction[1] = -std::sin(m.angle_head_a * kDeg);
        base_tool_direction[2] = std::cos(m.angle_head_a * kDeg);
    }
    tool_gauge_length = m.tool_length;
}

// Sets rotary_angle_cos_sin from two machine angles with the axis signs.
inline void set_current_angles(double t1, double t2) {
    // A reversed axis changes only the sine: 30 degrees with sign -1 stores 0.866 and -0.5.
    rotary_angle_cos_sin[0] = std::cos(rotary_axis_signs[0] * t1 * kDeg);
    rotary_angle_cos_sin[1] = std::sin(rotary_axis_signs[0] * t1 * kDeg);
    rotary_angle_cos_sin[2] = std::cos(rotary_axis_signs[1] * t2 * kDeg);
    rotary_angle_cos_sin[3] = std::sin(rotary_axis_signs[1] * t2 * kDeg);
}

// A table of machines covering every rotary type, the three axis forms, pivots, reversed axes and an
// angle head.
inline const MachineCase* machine_table(int* count) {
    static const MachineCase table[] = {
        {"none", ROTARY_NONE, {{0, PLAIN, 0, 0, 1}, {2, PLAIN, 0, 0, 1}},
         {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 100},
        {"head C-A", ROTARY_HEAD, {{2, PLAIN, 0, 0, 1}, {0, PLAIN, 0, 0, 1}},
         {0, 0, 150}, {10, -5, 20}, {0, 0, 0}, {0, 0, 0}, 0, 120},
        {"head C-B reversed", ROTARY_HEAD, {{2, PLAIN, 0, 0, -1}, {1, PLAIN, 0, 0, 1}},
         {3, 4, 200}, {0, 0, 50}, {0, 0, 0}, {0, 0, 0}, 0, 80},
        {"head C-B inclined", ROTARY_HEAD, {{2, PLAIN, 0, 0, 1}, {1, INCLINED, 45, 0, 1}},
         {1, -2, 180}, {0, 5, 30}, {0, 0, 0}, {0, 0, 0}, 0, 90},
        {"head B inclined then A tilted", ROTARY_HEAD, {{1, INCLINED, 30, 0, 1}, {0, TILTED, 25, 40, -1}},
         {0, 0, 100}, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 60},
        {"table A-C", ROTARY_TABLE, {{0, PLAIN, 0, 0, 1}, {2, PLAIN, 0, 0, 1}},
         {0, 0, 0}, {0, 0, 0}, {10, 20, -30}, {0, 5, -15}, 0, 110},
        {"table B-C reversed", ROTARY_TABLE, {{1, PLAIN, 0, 0, -1}, {2, PLAIN, 0, 0, -1}},
         {0, 0, 0}, {0, 0, 0}, {-5, 7, -40}, {3, 0, 2}, 0, 70},
        {"table C-A", ROTARY_TABLE, {{2, PLAIN, 0, 0, 1}, {0, PLAIN, 0, 0, 1}},
         {0, 0, 0}, {0, 0, 0}, {0, 0, -50}, {0, 10, 10}, 0, 100},
        {"table inclined B, C", ROTARY_TABLE, {{1, INCLINED, 45, 0, 1}, {2, PLAIN, 0, 0, 1}},
         {0, 0, 0}, {0, 0, 0}, {5, 5, -20}, {1, 2, 3}, 0, 95},
        {"table tilted A, C", ROTARY_TABLE, {{0, TILTED, 20, 35, 1}, {2, PLAIN, 0, 0, 1}},
         {0, 0, 0}, {0, 0, 0}, {0, 30, -60}, {0, -4, 9}, 0, 85},
        {"table A-C angle head", ROTARY_TABLE, {{0, PLAIN, 0, 0, 1}, {2, PLAIN, 0, 0, 1}},
         {0, 0, 0}, {0, 0, 0}, {10, 0, -30}, {0, 5, 0}, 90, 75},
        {"mix B head, C table", ROTARY_MIX, {{1, PLAIN, 0, 0, 1}, {2, PLAIN, 0, 0, 1}},
         {0, 0, 160}, {0, 0, 0}, {25, -10, 0}, {0, 0, 0}, 0, 100},
        {"mix inclined A head, B table", ROTARY_MIX, {{0, INCLINED, 30, 0, -1}, {1, PLAIN, 0, 0, 1}},
         {5, 0, 140}, {0, 0, 0}, {0, 12, -8}, {0, 0, 0}, 0, 65},
        {"mix tilted B head, C table angle head", ROTARY_MIX, {{1, TILTED, 15, 60, 1}, {2, PLAIN, 0, 0, -1}},
         {0, 3, 130}, {0, 0, 0}, {-20, 4, 0}, {0, 0, 0}, -90, 70},
    };
    *count = static_cast<int>(sizeof table / sizeof table[0]);
    // The rows have static storage, so the pointer stays valid and the caller must not free it.
    return table;
}

}  // namespace kintest
