/*
 * Defines the interpreter's shared state with its start values, and resolves a programmed plane
 * number into the signed plane and axis indices.
 */
#include "nc/nc.h"

SubprogramIndex subprogram_index = {};
char* nc_program_text = nullptr;
int64_t nc_program_text_size = 0;
int32_t subprogram_depth = 0;
int32_t nesting_line_counters[NC_NESTING_LEVELS] = {};
int32_t nesting_in_memory[NC_NESTING_LEVELS] = {};
int32_t nesting_entries[NC_NESTING_LEVELS] = {};
int64_t nesting_delivered_offsets[NC_NESTING_LEVELS] = {};
char nesting_names[NC_NESTING_LEVELS][256] = {};
char nc_program_folder[1024] = {};
int64_t nc_program_file_time = 0;

int32_t active_plane = 17;
int32_t tool_length_axis = 2;
int32_t cut_enabled = 1;
int32_t tcp_mode = 0;
int32_t lathe_mode = 0;
int32_t run_type_memory = 0;
int32_t rotary_axis_locked[2] = {};
int32_t radius_offset_alarm = 0;
AxisPosition work_offset_adjustments[201] = {};
double scaling_centre[3] = {0.1, 0.1, 0.1};
int32_t nc_interpolation_flags[3] = {};

void nc_select_plane_axes()
{
    // The result overwrites the input: with plane_code_xy 18 and plane_code_zx 17, 18 becomes 17,
    // and a second call would make it 18 again.
    const int32_t p = active_plane < 0 ? -active_plane : active_plane;
    if (plane_code_xy == p || plane_code_xy == -p) {
        active_plane = plane_code_xy == p ? 17 : -17;
        plane_axis_first = 0;
        plane_axis_second = 1;
        plane_normal_axis = 2;
    } else if (plane_code_zx == p || plane_code_zx == -p) {
        active_plane = plane_code_zx == p ? 18 : -18;
        // Z comes before X so that first, second and normal axis stay in cyclic, right-handed
        // order.
        plane_axis_first = 2;
        plane_axis_second = 0;
        plane_normal_axis = 1;
    } else {
        plane_axis_first = 1;
        plane_axis_second = 2;
        plane_normal_axis = 0;
        // Reached without a test for -p, so a number matching no plane code also gives -19.
        active_plane = plane_code_yz == p ? 19 : -19;
    }
}
