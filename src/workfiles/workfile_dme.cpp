// The DME work file: encoding a work's current undo level (placement variant, grid, every cell of
// the three grids) and reading it back into a freshly allocated work, with or without moving the
// stored placement onto the table placement; the variant letter of a file.
// UI thread (loads); encoding also on the worker for its per-process save. Reading allocates the
// work and the heap arrays of long cells; encoding allocates the output image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "definitions/machine_records.h"
#include "machine/kinematics.h"
#include "platform/shell_files.h"
#include "workfiles/workfile.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

using namespace workfile_detail;

namespace {

constexpr double EXTENT_START = 99999999999.0;

bool is_current_header(const uint8_t* h)
{
    return (h[0] == 'V' || h[0] == 'v') && h[1] == '1' && h[2] == '.' && h[3] == '0';
}

bool all_finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Reads the cell records of one grid. Each count must be even and within the model's cell
// maximum, its entries present in the image, finite and ascending; the first and last entries
// are drawn onto the grid range [low, high], which must keep them in order. The stored ends
// widen [axis_min, axis_max].
int32_t read_grid_cells(ByteReader& in, const GridArrays& g, double low, double high, double& axis_min,
                        double& axis_max)
{
    axis_min = EXTENT_START;
    axis_max = -EXTENT_START;
    std::vector<double> positions;
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
    for (int64_t cell = 0; cell < g.cells; ++cell) {
        int32_t n;
        if (!in.i32(n)) return WORKFILE_BAD_DATA;
        if (n == 0) continue;
        if (n < 0 || (n & 1) != 0 || n > DEXEL_CELL_MAX) return WORKFILE_BAD_DATA;
        const size_t count = size_t(n);
        if (in.left() / 13 < count) return WORKFILE_BAD_DATA;
        double* p;
        uint8_t* a;
        int32_t* v;
        const bool inline_cell = n <= g.capacity;
        if (inline_cell) {
            p = g.positions + cell * g.capacity;
            a = g.attributes + cell * g.capacity;
            v = g.values + cell * g.capacity;
        } else {
            positions.resize(count);
            attributes.resize(count);
            values.resize(count);
            p = positions.data();
            a = attributes.data();
            v = values.data();
        }
        in.array(p, count);
        in.array(a, count);
        in.array(v, count);
        for (size_t i = 0; i < count; ++i)
            if (!std::isfinite(p[i]) || (i > 0 && !(p[i - 1] <= p[i]))) return WORKFILE_BAD_DATA;
        axis_min = std::min(axis_min, p[0]);
        axis_max = std::max(axis_max, p[count - 1]);
        if (p[0] < low) p[0] = low;
        if (p[count - 1] > high) p[count - 1] = high;
        // A line lying wholly beyond the grid would turn inside out when drawn onto it.
        if (!(p[0] <= p[1]) || !(p[count - 2] <= p[count - 1])) return WORKFILE_BAD_DATA;
        if (inline_cell) {
            g.counts[cell] = n;
        } else {
            const int32_t code = work_store_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, p,
                                                 a, v, n);
            if (code != 1) return code;
        }
    }
    return WORKFILE_OK;
}

// The cell total of the three grids of counts n (each at least 2), or -1 when it exceeds budget.
// Every count and every product is held against the budget before it is taken further, so that
// counts near the 32-bit limit never overflow the total.
int64_t cells_within(const int32_t n[3], uint64_t budget)
{
    for (int k = 0; k < 3; ++k)
        if (uint64_t(n[k]) > budget) return -1;
    uint64_t total = 0;
    for (int k = 0; k < 3; ++k) {
        // Both factors are below 2^31, so their product fits; so does the total of three
        // products each within the budget.
        const uint64_t product = uint64_t(n[k]) * uint64_t(n[(k + 1) % 3]);
        if (product > budget) return -1;
        total += product;
    }
    return total > budget ? -1 : int64_t(total);
}

int32_t fail(WorkModel& work, int32_t code)
{
    clear_work(work);
    return code;
}

}  // namespace

namespace {

// The bytes of one grid's cell records.
int64_t grid_cell_bytes(int64_t cells, const int32_t* counts)
{
    int64_t bytes = 0;
    for (int64_t cell = 0; cell < cells; ++cell) bytes += 4 + 13 * int64_t(std::max(counts[cell], 0));
    return bytes;
}

}  // namespace

void workfile_write_grid_cells(std::string& out, int32_t capacity, int64_t cells, const int32_t* counts,
                               const double* positions, const uint8_t* attributes, const int32_t* values)
{
    const int64_t bytes = grid_cell_bytes(cells, counts);
    size_t at = out.size();
    out.resize(at + size_t(bytes));
    uint8_t* base = reinterpret_cast<uint8_t*>(out.data());
    for (int64_t cell = 0; cell < cells; ++cell) {
        const int32_t n = std::max(counts[cell], 0);
        at = encode(base, at, &n, 1);
        if (n == 0) continue;
        const double* p;
        const uint8_t* a;
        const int32_t* v;
        if (n > capacity) {
            p = work_heap_positions(positions, cell, capacity);
            a = work_heap_attributes(p, n);
            v = work_heap_values(p, n);
        } else {
            p = positions + cell * capacity;
            a = attributes + cell * capacity;
            v = values + cell * capacity;
        }
        at = encode(base, at, p, size_t(n));
        at = encode(base, at, a, size_t(n));
        at = encode(base, at, v, size_t(n));
    }
}

void workfile_encode_dme(const WorkModel& work, int32_t export_in_work, int32_t table_rotated,
                         const double inverse_rotation[9], const double table_offset[3], std::string& out)
{
    char header[DME_HEADER_BYTES + 1] = "V1.0M       ";
    double placement[12];
    std::memcpy(placement, work.placement, sizeof placement);
    if (export_in_work != 0) {
        if (table_offset[0] == 0.0 && table_offset[1] == 0.0 && table_offset[2] == 0.0 && table_rotated == 0) {
            header[4] = 'N';
        } else {
            header[4] = 'W';
            double t[3];
            for (int k = 0; k < 3; ++k) t[k] = work.placement[9 + k] - table_offset[k];
            if (table_rotated != 0) {
                geom_mat3_multiply(work.placement, inverse_rotation, placement);
                geom_mat3_apply(inverse_rotation, t, placement + 9);
            } else {
                std::memcpy(placement + 9, t, sizeof t);
            }
        }
    }
    out.clear();
    out.resize(DME_CELLS_OFFSET);
    uint8_t* base = reinterpret_cast<uint8_t*>(out.data());
    size_t at = encode(base, 0, reinterpret_cast<const uint8_t*>(header), DME_HEADER_BYTES);
    at = encode(base, at, placement, 12);
    const int32_t counts[3] = {work.nx, work.ny, work.nz};
    at = encode(base, at, counts, 3);
    at = encode(base, at, &work.pitch, 1);
    encode(base, at, work.origin, 3);
    if (work.nx <= 0 || work.z_counts == nullptr) return;
    // The whole image at once: growing it grid by grid would copy it twice.
    out.reserve(DME_CELLS_OFFSET + size_t(grid_cell_bytes(work.cells_z, work.z_counts)) +
                size_t(grid_cell_bytes(work.cells_y, work.y_counts)) +
                size_t(grid_cell_bytes(work.cells_x, work.x_counts)));
    workfile_write_grid_cells(out, work.capacity_z, work.cells_z, work.z_counts, work.z_positions, work.z_attributes,
                              work.z_values);
    workfile_write_grid_cells(out, work.capacity_y, work.cells_y, work.y_counts, work.y_positions, work.y_attributes,
                              work.y_values);
    workfile_write_grid_cells(out, work.capacity_x, work.cells_x, work.x_counts, work.x_positions, work.x_attributes,
                              work.x_values);
}

int32_t workfile_read_dme_data(WorkModel& work, const uint8_t* data, size_t size, int32_t with_table_placement,
                               int32_t move_onto_table)
{
    clear_work(work);
    if (data == nullptr) return WORKFILE_BAD_DATA;
    ByteReader in{data, size};
    uint8_t header[DME_HEADER_BYTES];
    if (!in.bytes(header, sizeof header)) return fail(work, WORKFILE_BAD_DATA);
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    if (with_table_placement != 0 || is_current_header(header)) {
        if (!in.array(placement, 12) || !all_finite(placement, 12)) return fail(work, WORKFILE_BAD_DATA);
        if (with_table_placement == 0) {
            work_snap_placement_matrix(placement, placement);
        } else if (move_onto_table != 0) {
            if (table_placement_rotated != 0) {
                double turned[12];
                geom_mat3_multiply(placement, table_placement_rotation, turned);
                geom_mat3_apply(table_placement_rotation, placement + 9, turned + 9);
                std::memcpy(placement, turned, sizeof turned);
            }
            for (int k = 0; k < 3; ++k) placement[9 + k] += table_placement_offset[k];
        }
    }
    int32_t n[3];
    double pitch, origin[3];
    if (!in.array(n, 3) || !in.f64(pitch) || !in.array(origin, 3)) return fail(work, WORKFILE_BAD_DATA);
    if (n[0] < 2 || n[1] < 2 || n[2] < 2) return fail(work, WORKFILE_BAD_DATA);
    if (!(pitch > 0.0) || !std::isfinite(pitch) || !all_finite(origin, 3)) return fail(work, WORKFILE_BAD_DATA);
    double inverse[9];
    if (!all_finite(placement, 12) || geom_mat3_inverse(placement, inverse) != 1) return fail(work, WORKFILE_BAD_DATA);
    // Every cell record takes at least its count: a file too short for the counts it names is
    // refused before anything is allocated.
    const int64_t cells = cells_within(n, in.left() / 4);
    if (cells < 0) return fail(work, WORKFILE_BAD_DATA);
    if (workfile_cell_limit > 0 && cells > workfile_cell_limit) return fail(work, WORKFILE_BAD_DATA);

    work.nx = n[0];
    work.ny = n[1];
    work.nz = n[2];
    work.pitch = pitch;
    std::memcpy(work.origin, origin, sizeof origin);
    std::memcpy(work.placement, placement, sizeof placement);
    work.level_count = new_work_levels();
    int32_t code = work_setup_grid(work);
    if (code == WORK_GRID_DEGENERATE || code == WORK_GRID_TOO_LARGE) return fail(work, WORKFILE_BAD_DATA);
    if (code == 1) code = work_alloc(work);
    if (code != 1) return fail(work, code);

    double axis_min[3], axis_max[3];
    const GridArrays z = grid_arrays(work, GRID_Z);
    const GridArrays y = grid_arrays(work, GRID_Y);
    const GridArrays x = grid_arrays(work, GRID_X);
    code = read_grid_cells(in, z, work.coords_z[0], work.coords_z[work.nz - 1], axis_min[2], axis_max[2]);
    if (code == 1) code = read_grid_cells(in, y, work.coords_y[0], work.coords_y[work.ny - 1], axis_min[1], axis_max[1]);
    if (code == 1) code = read_grid_cells(in, x, work.coords_x[0], work.coords_x[work.nx - 1], axis_min[0], axis_max[0]);
    if (code != 1) return fail(work, code == WORK_CELL_NO_MEMORY ? code : WORKFILE_BAD_DATA);

    std::memcpy(work.extent_min, axis_min, sizeof axis_min);
    std::memcpy(work.extent_max, axis_max, sizeof axis_max);
    workfile_transform_extent(work, work.extent_min, work.extent_max);
    code = finish_work(work);
    if (code != 1) return fail(work, WORKFILE_BAD_DATA);
    return WORKFILE_OK;
}

int32_t workfile_read_dme_with_table_placement(WorkModel& work, const std::string& path, int32_t move_onto_table)
{
    std::string image;
    if (workfile_read_bytes(path, image) != 1) {
        clear_work(work);
        return WORKFILE_BAD_DATA;
    }
    return workfile_read_dme_data(work, reinterpret_cast<const uint8_t*>(image.data()), image.size(), 1,
                                  move_onto_table);
}

DmeVariant workfile_dme_variant_of(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 5) return DME_VARIANT_NONE;
    switch (data[4]) {
        case 'M': return DME_VARIANT_MACHINE;
        case 'W': return DME_VARIANT_WORK_SHIFTED;
        case 'N': return DME_VARIANT_WORK;
        default: return DME_VARIANT_NONE;
    }
}

DmeVariant workfile_read_dme_variant(const std::string& path)
{
    FILE* f = app_open_file(path, "rb");
    if (f == nullptr) return DME_VARIANT_NONE;
    uint8_t head[5];
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return workfile_dme_variant_of(head, got);
}
