// Placement routines of loading and stock definition: the extent box through the placement, the
// turning of a new stock by the table's rotary values, the import placement file ([Define] STL
// MATRIX), the placement check file "matrix.txt" and the enlarged grid of the base shape.
// UI thread. Nothing is allocated except the text of "matrix.txt".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/refused_numbers.h"
#include "machine/kinematics.h"
#include "platform/shell_files.h"
#include "platform/text_format.h"
#include "workfiles/workfile.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

namespace {

// A placement is twelve numbers: three column vectors starting at 0, 3 and 6, then the translation
// at 9 to 11.
const double IDENTITY[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
constexpr int32_t MARGIN_LINES = 5;

// Must follow every change of the placement. When the inversion does not return 1, the previous
// inverse rotation stays while the offset is still renewed.
void recompute_inverse(WorkModel& work)
{
    double inverse[9];
    if (geom_mat3_inverse(work.placement, inverse) == 1) std::memcpy(work.inverse_rotation, inverse, sizeof inverse);
    // The plain negated translation belongs before the inverse rotation: a point q = R p + T goes
    // back as R⁻¹ (q - T).
    for (int k = 0; k < 3; ++k) work.inverse_offset[k] = -work.placement[9 + k];
}

}  // namespace

// Both arrays are input and output. The result is the axis-parallel box around the eight
// transformed corners, so a rotation can enlarge it: a 10 by 10 square turned by 45 degrees gets a
// box about 14.14 wide.
void workfile_transform_extent(const WorkModel& work, double minimum[3], double maximum[3])
{
    double lo[3] = {1e11, 1e11, 1e11}, hi[3] = {-1e11, -1e11, -1e11};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number pick maximum x, y and z; corner 5 is maximum x,
        // minimum y, maximum z.
        const double p[3] = {(corner & 1) ? maximum[0] : minimum[0], (corner & 2) ? maximum[1] : minimum[1],
                             (corner & 4) ? maximum[2] : minimum[2]};
        double q[3];
        geom_mat34_apply(work.placement, p, q);
        for (int k = 0; k < 3; ++k) {
            if (q[k] < lo[k]) lo[k] = q[k];
            if (q[k] > hi[k]) hi[k] = q[k];
        }
    }
    // Written only after the loop, because every corner is built from the original limits.
    std::memcpy(minimum, lo, sizeof lo);
    std::memcpy(maximum, hi, sizeof hi);
}

// The table type turns the placement about axis 1 and then axis 2, the mixed type about axis 2
// only. For other types just the inverse is renewed.
void workedit_apply_table_rotation(WorkModel& work)
{
    if (rotary_type == ROTARY_TABLE || rotary_type == ROTARY_MIX) {
        double s1 = 0, c1 = 1, s2, c2;
        kin_axis_sin_cos(active_work_offset[4], rotary_axis_signs[1], &s2, &c2);
        const bool table = rotary_type == ROTARY_TABLE;
        if (table) kin_axis_sin_cos(active_work_offset[3], rotary_axis_signs[0], &s1, &c1);
        for (int column = 0; column < 3; ++column) {
            double* v = work.placement + 3 * column;
            double t[3];
            if (table) {
                kin_rotate_about_axis1(v, c1, s1, t);
                kin_rotate_about_axis2(t, c2, s2, v);
            } else {
                kin_rotate_about_axis2(v, c2, s2, t);
                std::memcpy(v, t, sizeof t);
            }
        }
        double* T = work.placement + 9;
        double a[3], b[3];
        // The translation is a point, so unlike the columns it must be turned relative to the
        // rotation centre.
        for (int k = 0; k < 3; ++k) a[k] = T[k] - table_position[k];
        if (table) {
            kin_rotate_about_axis1(a, c1, s1, b);
            // Axis 2 passes through a point shifted by table_offset from the centre of axis 1.
            // With position 100, offset 10 and zero angles, 130 becomes 30, then 20, and returns
            // to 130 below.
            for (int k = 0; k < 3; ++k) b[k] -= table_offset[k];
            kin_rotate_about_axis2(b, c2, s2, a);
            for (int k = 0; k < 3; ++k) T[k] = a[k] + table_offset[k] + table_position[k];
        } else {
            kin_rotate_about_axis2(a, c2, s2, b);
            for (int k = 0; k < 3; ++k) T[k] = b[k] + table_position[k];
        }
    }
    recompute_inverse(work);
}

void workfile_read_matrix_file(double placement[12])
{
    if (stl_matrix_name.empty()) return;
    FILE* f = app_open_file(stl_matrix_name, "r");
    if (f == nullptr) return;
    char line[64];
    // Values are collected here so that a refused file leaves the caller's placement untouched.
    double read[12];
    int k = 0;
    bool usable = true;
    // Drops refusals left by earlier parsing, which would otherwise be counted against the first
    // line.
    cfg_take_refused_numbers();
    for (; k < 12 && usable && app_read_text_line(line, sizeof line, f) != nullptr; ++k) {
        // A line longer than 63 characters is no value of this file: its rest is not the next line.
        const size_t n = std::strlen(line);
        // A full buffer without a newline is accepted only at the end of the file, where it is a
        // complete last line.
        if (n == sizeof line - 1 && line[n - 1] != '\n' && std::fgetc(f) != EOF) {
            usable = false;
            break;
        }
        read[k] = cfg_text_to_double(line);
        if (cfg_take_refused_numbers() > 0) usable = false;
    }
    std::fclose(f);
    if (!usable) {
        plat_show_message(PLAT_MESSAGE_WARNING, "STL MATRIX", "STL MATRIX",
                          ("A line of the matrix file is longer than 63 characters or holds a number of more than nine "
                           "whole digits; the file is not used.\n" + stl_matrix_name).c_str(),
                          ("マトリクスファイルに 63 文字を超える行または 9 桁を超える数値があるため、使いません。\n" +
                           stl_matrix_name).c_str());
        return;
    }
    // k is the number of lines read: nine lines give the rotation and a zero translation, an empty
    // file the identity.
    for (int i = 0; i < k; ++i) placement[i] = read[i];
    // A short file leaves the identity's values where it has no line.
    for (; k < 12; ++k) placement[k] = IDENTITY[k];
}

int32_t workfile_write_matrix_file(const WorkModel& work)
{
    if (check_matrix_enabled == 0) return WORKFILE_OK;
    std::string text;
    // One number per line, in the order workfile_read_matrix_file takes them, rounded to six
    // decimals.
    for (double v : work.placement) text += plat_format("%f\n", v);
    return plat_write_file_atomic(plat_current_folder() + "matrix.txt", text) == 1 ? WORKFILE_OK
                                                                                     : WORKFILE_CANNOT_WRITE;
}

int32_t base_shape_cell_offset[3] = {MARGIN_LINES, MARGIN_LINES, MARGIN_LINES};

// The target must be another object than work, whose sizes and origin are still read after the
// target's are set. Index i of work corresponds to i + 5 in the target.
void workfile_setup_margin_grid(const WorkModel& work, WorkModel& target, double first_corner[3],
                                double last_corner[3], int32_t margins[3])
{
    workfile_detail::clear_work(target);
    for (int k = 0; k < 3; ++k) margins[k] = base_shape_cell_offset[k] = MARGIN_LINES;
    target.level_count = 1;
    target.capacity_x = work.capacity_x;
    target.capacity_y = work.capacity_y;
    target.capacity_z = work.capacity_z;
    target.nx = work.nx + 2 * MARGIN_LINES;
    target.ny = work.ny + 2 * MARGIN_LINES;
    target.nz = work.nz + 2 * MARGIN_LINES;
    // Widened before multiplying, since 50000 by 50000 lines already exceed 32 bits.
    target.cells_z = int64_t(target.nx) * target.ny;
    target.cells_x = int64_t(target.ny) * target.nz;
    target.cells_y = int64_t(target.nx) * target.nz;
    target.last_x = target.nx - 1;
    target.last_y = target.ny - 1;
    target.last_z = target.nz - 1;
    const int32_t lines[3] = {work.nx, work.ny, work.nz};
    for (int k = 0; k < 3; ++k) {
        target.origin[k] = work.origin[k] - MARGIN_LINES * work.pitch;
        first_corner[k] = target.origin[k];
        // n lines span n - 1 pitches: 101 lines from 0 at pitch 0.5 end at 50, and the margin
        // moves the corners to -2.5 and 52.5.
        last_corner[k] = work.origin[k] + (lines[k] - 1) * work.pitch + MARGIN_LINES * work.pitch;
    }
}
