// Work offsets, their rotary offset frames and the kinematics' process-wide results.
#include "machine/kinematics.h"
#include "machine/interference_checks.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "run/axis_position.h"

// Keeps the kinematics' shared results and builds the frames that carry work offsets through the
// rotary axes. kin_activate_work_offset adds up the selected offset, turns it into an origin and
// rotation, and stores the inverse that kin_to_work_system and the program conversions read. It
// must run again whenever the selected index, the offset table or the machine geometry changes.
// The setup frame is built the same way from work offset 0 alone. Both builders set
// coordinate_axes_dirty after replacing their frames.
double current_tool_axis[3] = {0.0, 0.0, 1.0};
char overtravel_axis_letter = ' ';
AxisPosition table_placement_position = {};
double table_placement_offset[3] = {0.0, 0.0, 0.0};
// Starting from identity, conversions made before an offset is activated leave directions
// unchanged.
double table_placement_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
double table_placement_inverse_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
int32_t table_placement_rotated = 0;
int32_t table_placement_shifted = 0;
// Holds the rotation matrix scaled by 0.2, so each axis vector has that length.
double table_placement_axes[9] = {0.2, 0, 0, 0, 0.2, 0, 0, 0, 0.2};
SetupFrame setup_frame = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                          {0.05, 0, 0, 0, 0.05, 0, 0, 0, 0.05}};

static void set_identity(double m[9], double scale) {
    // Indices 0, 4 and 8 are the diagonal of a 3 by 3 matrix.
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? scale : 0.0;
}

// Restores the start values of the globals defined above, then clears the solver's solution count
// and the interference results, which live elsewhere.
void kin_reset() {
    current_tool_axis[0] = current_tool_axis[1] = 0.0;
    current_tool_axis[2] = 1.0;
    overtravel_axis_letter = ' ';
    table_placement_position = AxisPosition{};
    table_placement_offset[0] = table_placement_offset[1] = table_placement_offset[2] = 0.0;
    set_identity(table_placement_rotation, 1.0);
    set_identity(table_placement_inverse_rotation, 1.0);
    table_placement_rotated = 0;
    table_placement_shifted = 0;
    set_identity(table_placement_axes, 0.2);
    for (int i = 0; i < 3; ++i) setup_frame.origin[i] = 0.0;
    set_identity(setup_frame.rotation, 1.0);
    set_identity(setup_frame.inverse, 1.0);
    set_identity(setup_frame.triad, 0.05);
    rotary_solution_count = 0;
    intf_reset_results();
}

// The origin is the offset position after its own rotary angles have turned it about the machine
// pivots. Each run of three values in rot is the image of one unit vector, and triad is rot times
// scale.
void kin_build_rotary_offset_frame(const AxisPosition& o, double origin[3], double rot[9], double scale,
                                   double triad[9]) {
    double c1, s1, c2, s2;
    kin_axis_sin_cos(o[3], rotary_axis_signs[0], &s1, &c1);
    kin_axis_sin_cos(o[4], rotary_axis_signs[1], &s2, &c2);
    const double* tp = table_position;
    const double* to = table_offset;
    const int32_t a2 = rotary_axis2_plane[0], b2 = rotary_axis2_plane[1];
    set_identity(rot, 1.0);
    // With both angles exactly 0 a table machine takes the last branch, so the origin is copied
    // without rounding and rot stays identity.
    if (rotary_type == ROTARY_TABLE && (o[3] != 0.0 || o[4] != 0.0)) {
        double w[3] = {o[0] - tp[0], o[1] - tp[1], o[2] - tp[2]};
        double y[3];
        kin_rotate_about_axis1(w, c1, s1, y);
        // Turn about the second table axis, whose centre lies at to from the first pivot.
        const double da = y[a2] - to[a2], db = y[b2] - to[b2];
        // Starting from y keeps the coordinate along axis 2, since only the two in-plane values
        // are replaced.
        double org[3] = {y[0], y[1], y[2]};
        org[a2] = to[a2] + c2 * da - s2 * db;
        org[b2] = to[b2] + c2 * db + s2 * da;
        for (int i = 0; i < 3; ++i) origin[i] = org[i] + tp[i];
        // Unit vectors are turned without pivots because they are directions. A combined turn that
        // carries X onto Y makes rot begin 0, 1, 0.
        for (int k = 0; k < 3; ++k) {
            double e[3] = {0.0, 0.0, 0.0};
            e[k] = 1.0;
            kin_rotate_about_axis1(e, c1, s1, e);
            kin_rotate_about_axis2(e, c2, s2, &rot[3 * k]);
        }
    } else if (rotary_type == ROTARY_MIX) {
        origin[0] = o[0];
        origin[1] = o[1];
        origin[2] = o[2];
        // The first axis sits in the head, so its offset angle does not turn the work frame; only
        // the second does.
        if (o[4] != 0.0) {
            const double da = origin[a2] - tp[a2], db = origin[b2] - tp[b2];
            origin[a2] = tp[a2] + c2 * da - s2 * db;
            origin[b2] = tp[b2] + c2 * db + s2 * da;
            for (int k = 0; k < 3; ++k) {
                double e[3] = {0.0, 0.0, 0.0};
                e[k] = 1.0;
                kin_rotate_about_axis2(e, c2, s2, &rot[3 * k]);
            }
        }
    } else {
        origin[0] = o[0];
        origin[1] = o[1];
        origin[2] = o[2];
    }
    for (int i = 0; i < 9; ++i) triad[i] = scale * rot[i];
}

void kin_activate_work_offset() {
    const int32_t i = work_offset_index;
    // An index outside the table selects the external offset alone rather than reading past it.
    if (i > 0 && i < CTL_WORK_OFFSET_COUNT) {
        // Offset 0 is added to every selected offset: X 5 there and X 100 in the chosen one give
        // 105. Index 0 takes the other branch, so it is not added twice.
        for (int j = 0; j < 5; ++j) table_placement_position[j] = work_offsets[0][j] + work_offsets[i][j];
    } else {
        table_placement_position = work_offsets[0];
    }
    // A machine without rotary axes has no axis that an offset's angle would turn: the offset in
    // force holds none (the interpreter lists an angle it leaves out).
    if (rotary_type == ROTARY_NONE) table_placement_position[3] = table_placement_position[4] = 0.0;
    // Copied after the angles were cleared, so that both records agree on a machine without rotary
    // axes.
    active_work_offset = table_placement_position;
    // Both flags are cleared first because the tests below only ever set them.
    table_placement_rotated = 0;
    table_placement_shifted = 0;
    kin_build_rotary_offset_frame(table_placement_position, table_placement_offset, table_placement_rotation,
                                  0.2, table_placement_axes);
    if (rotary_type == ROTARY_TABLE) {
        // These tests match the cases in which the frame builder turns the axes: either angle on a
        // table machine, the second alone on a mixed one.
        if (table_placement_position[3] != 0.0 || table_placement_position[4] != 0.0) table_placement_rotated = 1;
    } else if (rotary_type == ROTARY_MIX) {
        if (table_placement_position[4] != 0.0) table_placement_rotated = 1;
    }
    if (table_placement_offset[0] != 0.0 || table_placement_offset[1] != 0.0 || table_placement_offset[2] != 0.0)
        table_placement_shifted = 1;
    // If the inversion fails, identity replaces whatever the output holds, so later conversions
    // still have a defined matrix.
    if (geom_mat3_inverse(table_placement_rotation, table_placement_inverse_rotation) != 1)
        set_identity(table_placement_inverse_rotation, 1.0);
    coordinate_axes_dirty = 1;
}

void kin_build_setup_frame() {
    // Uses offset 0 by itself and leaves the active offset and its frame alone.
    kin_build_rotary_offset_frame(work_offsets[0], setup_frame.origin, setup_frame.rotation, 0.05,
                                  setup_frame.triad);
    if (geom_mat3_inverse(setup_frame.rotation, setup_frame.inverse) != 1) set_identity(setup_frame.inverse, 1.0);
    coordinate_axes_dirty = 1;
}

void kin_to_work_system(const double p[3], double out[3]) {
    // The difference is complete before out is written, so p and out may be the same array.
    const double d[3] = {p[0] - table_placement_offset[0], p[1] - table_placement_offset[1],
                         p[2] - table_placement_offset[2]};
    // The matrix is skipped when no angle is set. A mixed machine with only a first angle takes
    // the other branch, where the inverse is identity and gives the same point.
    if (table_placement_position[3] == 0.0 && table_placement_position[4] == 0.0) {
        out[0] = d[0];
        out[1] = d[1];
        out[2] = d[2];
    } else {
        geom_mat3_apply(table_placement_inverse_rotation, d, out);
    }
}
