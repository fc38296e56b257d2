// The DMF height-map file: a grid of cell heights over a bottom height, read into a work whose
// Z-line cells hold [bottom, height] and whose X- and Y-line grids are derived from the map.
// UI thread, inside a load; allocates the work, the derivation buffers and long derived lines.
#include <cmath>
#include <cstring>
#include <vector>

#include "workfiles/workfile_internal.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "workfiles/workfile.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

using namespace workfile_detail;

namespace {

// Byte positions counted from the start of the image. The frame's twelve doubles fill bytes 16 to
// 111, so the counts follow directly at 112. Bytes 120 to 123 and 132 to 139 are not read. The
// pitch at 124 is not 8-byte aligned, so it has to go through the reader's memcpy and not a cast
// pointer.
constexpr size_t DMF_FRAME_OFFSET = 16;
constexpr size_t DMF_COUNTS_OFFSET = 112;
constexpr size_t DMF_PITCH_OFFSET = 124;
constexpr size_t DMF_SCALE_OFFSET = 140;
constexpr size_t DMF_MODE_OFFSET = 148;
constexpr size_t DMF_SINGLE_OFFSET = 152;

// One height of the body as the float32 it becomes; raw is the value before rounding.
bool read_height(ByteReader& in, double scale, float& height, double& raw)
{
    // A zero scale marks a body of float32 heights; any other scale marks int32 units, so 1500
    // units at scale 0.001 give raw 1.5. Both forms take 4 bytes, which is why the body size can
    // be worked out without looking at the scale.
    if (scale == 0.0) {
        if (!in.f32(height)) return false;
        raw = height;
    } else {
        int32_t units;
        if (!in.i32(units)) return false;
        raw = double(units) * scale;
        height = float(raw);
    }
    // Both are tested because a finite double can still become infinite when narrowed to float.
    return std::isfinite(height) && std::isfinite(raw);
}

int32_t fail(WorkModel& work, int32_t code)
{
    clear_work(work);
    return code;
}

}  // namespace

// Goes over the body twice: the grid's Z count depends on the highest height and on the bottom,
// which is stored last, so nothing can be allocated until the first pass is done. Refusals before
// the grid setup return directly, since the work is still as cleared; later ones go through fail
// to release it.
int32_t workfile_read_dmf_data(WorkModel& work, const uint8_t* data, size_t size, const double import_placement[12])
{
    clear_work(work);
    if (data == nullptr || size < DMF_HEADER_BYTES) return WORKFILE_BAD_DATA;
    ByteReader head{data, size};
    double frame[12], pitch, scale;
    int32_t counts[2], mode, single;
    head.at = DMF_FRAME_OFFSET;
    head.array(frame, 12);
    head.at = DMF_COUNTS_OFFSET;
    head.array(counts, 2);
    head.at = DMF_PITCH_OFFSET;
    head.f64(pitch);
    head.at = DMF_SCALE_OFFSET;
    head.f64(scale);
    head.at = DMF_MODE_OFFSET;
    head.i32(mode);
    head.at = DMF_SINGLE_OFFSET;
    head.i32(single);

    double placement[12];
    work_snap_placement_matrix(import_placement, placement);
    // The translation sits in one of two layouts. With the nine matrix values first, x and y are
    // entries 9 and 10; otherwise the frame is taken as rows of four, with x and y at 3 and 7. A
    // frame 1 0 0 5, 0 1 0 7, 0 0 1 0 has frame[4] = 0 and so gives origin 5, 7.
    const bool identity_frame = frame[0] == 1 && frame[1] == 0 && frame[2] == 0 && frame[3] == 0 && frame[4] == 1 &&
                                frame[5] == 0 && frame[6] == 0 && frame[7] == 0 && frame[8] == 1;
    const double origin_x = identity_frame ? frame[9] : frame[3];
    const double origin_y = identity_frame ? frame[10] : frame[7];
    // In this mode the table placement replaces the caller's placement entirely.
    if (import_in_work_coordinates != 0) {
        std::memcpy(placement, table_placement_rotation, 9 * sizeof(double));
        std::memcpy(placement + 9, table_placement_offset, 3 * sizeof(double));
    }
    const int32_t nx = counts[0], ny = counts[1];
    if (nx < 2 || ny < 2 || !(pitch > 0.0) || !std::isfinite(pitch) || !std::isfinite(scale) ||
        !std::isfinite(origin_x) || !std::isfinite(origin_y))
        return WORKFILE_BAD_DATA;
    for (double v : placement)
        if (!std::isfinite(v)) return WORKFILE_BAD_DATA;
    double inverse[9];
    // Only the result code matters here: a singular placement is refused before any allocation.
    if (geom_mat3_inverse(placement, inverse) != 1) return WORKFILE_BAD_DATA;

    // The body must hold what the header announces.
    const uint64_t cells = uint64_t(nx) * uint64_t(ny);
    // Bounding the cells by the image size first keeps the body sum below from wrapping, as two
    // counts near 2^31 multiply to almost 2^62. A single-height map stores one height whatever its
    // counts, so it is exempt.
    if (single == 0 && cells > size / 4) return WORKFILE_BAD_DATA;
    const uint64_t heights = single != 0 ? 1 : cells;
    // Heights, then attribute bytes, then int32 values, 8 unread bytes and the bottom. A 3 by 2
    // map in mode 2 needs 24 + 6 + 24 + 8 + 4 = 66 bytes.
    const uint64_t body = heights * 4 + (mode >= 1 ? heights : 0) + (mode >= 2 ? heights * 4 : 0) + 8 + 4;
    if (body > size - DMF_HEADER_BYTES) return WORKFILE_BAD_DATA;

    // Sizing pass: the highest height and the bottom.
    ByteReader in{data, size, DMF_HEADER_BYTES};
    float highest = -99999999999.0f;
    float height;
    double raw;
    for (uint64_t i = 0; i < heights; ++i) {
        if (!read_height(in, scale, height, raw)) return WORKFILE_BAD_DATA;
        if (height > highest) highest = height;
    }
    in.skip((mode >= 1 ? heights : 0) + (mode >= 2 ? heights * 4 : 0) + 8);
    float bottom;
    double origin_z;
    // The bottom is kept twice: rounded to float for the cells, unrounded as the grid origin.
    if (!read_height(in, scale, bottom, origin_z)) return WORKFILE_BAD_DATA;
    // The extra level counts both ends of the range. From 0 to 10.25 at pitch 0.5, ceil(20.5) + 1
    // = 22 levels, the top one at 10.5.
    const double levels = std::ceil((double(highest) - origin_z) / pitch) + 1.0;
    // A map with no cell above its bottom still gets a grid of two levels.
    const double nz = levels < 2.0 ? 2.0 : levels;
    // Written as a negation so that NaN is refused too; the cast to int32_t below relies on it.
    if (!(nz < 2147483647.0)) return WORKFILE_BAD_DATA;
    // Unsigned: a single-height map may name counts whose total passes 2^63 (below 2^64).
    const uint64_t all_cells = cells + uint64_t(nz) * (uint64_t(nx) + uint64_t(ny));
    if (workfile_cell_limit > 0 && all_cells > uint64_t(workfile_cell_limit)) return WORKFILE_BAD_DATA;

    std::memcpy(work.placement, placement, sizeof placement);
    work.nx = nx;
    work.ny = ny;
    work.nz = int32_t(nz);
    work.pitch = pitch;
    work.origin[0] = origin_x;
    work.origin[1] = origin_y;
    work.origin[2] = origin_z;
    work.level_count = new_work_levels();
    int32_t code = work_setup_grid(work);
    if (code == WORK_GRID_DEGENERATE || code == WORK_GRID_TOO_LARGE) return fail(work, WORKFILE_BAD_DATA);
    if (code == 1) code = work_alloc(work);
    if (code != 1) return fail(work, code);

    work.extent_min[0] = origin_x;
    work.extent_min[1] = origin_y;
    work.extent_min[2] = bottom;
    work.extent_max[0] = origin_x + (nx - 1) * pitch;
    work.extent_max[1] = origin_y + (ny - 1) * pitch;
    work.extent_max[2] = highest;

    // Filling pass.
    in.at = DMF_HEADER_BYTES;
    // Stride between cells in the Z arrays; each cell uses the first two entries of its slot.
    const int64_t cap = work.capacity_z;
    if (single != 0) {
        uint8_t attribute = 0;
        int32_t value = 0;
        // The result can be ignored: the sizing pass already read this same height successfully.
        read_height(in, scale, height, raw);
        if (mode >= 1) in.bytes(&attribute, 1);
        if (mode >= 2) in.i32(value);
        for (int64_t cell = 0; cell < int64_t(cells); ++cell) {
            work.z_positions[cell * cap] = bottom;
            work.z_positions[cell * cap + 1] = height;
            work.z_attributes[cell * cap] = 0;
            work.z_attributes[cell * cap + 1] = attribute;
            work.z_values[cell * cap] = 0;
            work.z_values[cell * cap + 1] = value;
            work.z_counts[cell] = 2;
        }
    } else {
        for (int64_t cell = 0; cell < int64_t(cells); ++cell) {
            read_height(in, scale, height, raw);
            // A height below the bottom is stored as it comes, leaving the pair inverted until the
            // end of the load.
            work.z_positions[cell * cap] = bottom;
            work.z_positions[cell * cap + 1] = height;
            work.z_attributes[cell * cap] = 0;
            work.z_attributes[cell * cap + 1] = 0;
            work.z_values[cell * cap] = 0;
            work.z_values[cell * cap + 1] = 0;
            work.z_counts[cell] = 2;
        }
        // Per-cell attribute bytes are not taken over.
        if (mode >= 1) in.skip(cells);
        if (mode >= 2) {
            // Values belong to the upper entry; the bottom entry keeps 0.
            for (int64_t cell = 0; cell < int64_t(cells); ++cell) in.i32(work.z_values[cell * cap + 1]);
        }
    }

    // The derivation runs while each Z cell still holds its two entries; inverted ones are emptied
    // only afterwards.
    code = workfile_derive_grids_from_z(work, 1);
    if (code != 1) return fail(work, code == WORK_CELL_NO_MEMORY ? code : WORKFILE_BAD_DATA);
    workfile_empty_inverted_cells(work, GRID_Z);
    if (finish_work(work) != 1) return fail(work, WORKFILE_BAD_DATA);
    return WORKFILE_OK;
}
