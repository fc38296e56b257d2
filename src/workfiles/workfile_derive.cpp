// Grids derived from a height map: the crossings of a row of heights with a level, the slicing of
// a height-map grid into the two other grids, and the emptying of inverted cells.
// UI thread, inside a load; allocates per derivation the row and line buffers (sized by the
// longest row, so any row fits) and the heap arrays of long derived lines.
#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace {

// Height standing for an empty source cell: far below (crossings below) or above (crossings above)
// every level, so that the cell counts as holding no material at any level.
constexpr double EMPTY_BELOW = -1e30;
constexpr double EMPTY_ABOVE = 1e30;

// Geometry of one grid of a work: line axis, its lines, and the arrays of the current level.
struct GridRef {
    int32_t capacity;
    int32_t* counts;
    double* positions;
    uint8_t* attributes;
    int32_t* values;
};

GridRef grid_ref(WorkModel& w, int32_t grid)
{
    switch (grid) {
        case GRID_X: return {w.capacity_x, w.x_counts, w.x_positions, w.x_attributes, w.x_values};
        case GRID_Y: return {w.capacity_y, w.y_counts, w.y_positions, w.y_attributes, w.y_values};
        default: return {w.capacity_z, w.z_counts, w.z_positions, w.z_attributes, w.z_values};
    }
}

int32_t lines_of(const WorkModel& w, int axis) { return axis == 0 ? w.nx : axis == 1 ? w.ny : w.nz; }

const double* coords_of(const WorkModel& w, int axis)
{
    return axis == 0 ? w.coords_x : axis == 1 ? w.coords_y : w.coords_z;
}

// Grid whose lines run along the axis (X 0, Y 1, Z 2) is the grid selector of the same number.
int32_t grid_of_axis(int axis) { return axis; }

}  // namespace

void workfile_row_crossings_below(const double* first, int64_t stride, double row_min, double row_max, int32_t n,
                                  double pitch, double level, const double* coords, double* out, int32_t& out_count)
{
    out_count = 0;
    if (n <= 0 || row_max < level) return;
    if (row_min > level) {
        out[out_count++] = coords[0];
        out[out_count++] = coords[n - 1];
        return;
    }
    if (level <= first[0]) out[out_count++] = coords[0];
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double a = first[i * stride];
        const double b = first[(i + 1) * stride];
        if (a < level && level <= b)
            out[out_count++] = level == b ? coords[i + 1] : coords[i] + (level - a) / (b - a) * pitch;
        else if (b < level && level <= a)
            out[out_count++] = level == a ? coords[i] : coords[i] + (a - level) / (a - b) * pitch;
    }
    if (level <= first[(n - 1) * stride]) out[out_count++] = coords[n - 1];
}

void workfile_row_crossings_above(const double* first, int64_t stride, double row_min, double row_max, int32_t n,
                                  double pitch, double level, const double* coords, double* out, int32_t& out_count)
{
    out_count = 0;
    if (n <= 0 || row_min > level) return;
    if (row_max < level) {
        out[out_count++] = coords[0];
        out[out_count++] = coords[n - 1];
        return;
    }
    if (level >= first[0]) out[out_count++] = coords[0];
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double a = first[i * stride];
        const double b = first[(i + 1) * stride];
        if (b <= level && level < a)
            out[out_count++] = level == b ? coords[i + 1] : coords[i] + (level - a) / (b - a) * pitch;
        else if (a <= level && level < b)
            out[out_count++] = level == a ? coords[i] : coords[i] + (a - level) / (a - b) * pitch;
    }
    if (level >= first[(n - 1) * stride]) out[out_count++] = coords[n - 1];
}

int32_t workfile_derive_grids_from_one(WorkModel& work, int32_t source_grid, int32_t direction)
{
    if (work.nx <= 0 || source_grid < GRID_X || source_grid > GRID_Z || direction == 0) return WORK_BAD_ARGUMENT;
    const int d = source_grid;  // height axis
    const int p = (d + 1) % 3;  // source cell index i + j * nP
    const int q = (d + 2) % 3;
    const int32_t nd = lines_of(work, d), np = lines_of(work, p), nq = lines_of(work, q);
    const double* cd = coords_of(work, d);
    const GridRef src = grid_ref(work, source_grid);
    const bool top = direction > 0;

    // Heights of the source cells, laid out like the cells.
    std::vector<double> heights(size_t(int64_t(np) * nq));
    for (int64_t cell = 0; cell < int64_t(np) * nq; ++cell) {
        const int32_t n = src.counts[cell];
        if (n < 2) {
            heights[size_t(cell)] = top ? EMPTY_BELOW : EMPTY_ABOVE;
            continue;
        }
        const double* pos = work_cell_positions(src.positions, src.counts, cell, src.capacity);
        heights[size_t(cell)] = top ? pos[n - 1] : pos[0];
    }

    const int32_t longest = std::max(np, nq);
    std::vector<double> row(static_cast<size_t>(longest));
    std::vector<double> line(static_cast<size_t>(longest) + 1);
    std::vector<uint8_t> zero_attributes(size_t(longest) + 1, 0);
    std::vector<int32_t> zero_values(size_t(longest) + 1, 0);

    // Lines along one axis (count n of heights per row), for every row index r and level k.
    auto slice = [&](int32_t rows, int32_t n, int line_axis, auto cell_of_height, auto cell_of_line) -> int32_t {
        const double* coords = coords_of(work, line_axis);
        const GridRef dst = grid_ref(work, grid_of_axis(line_axis));
        for (int32_t r = 0; r < rows; ++r) {
            double lo = heights[size_t(cell_of_height(r, 0))], hi = lo;
            for (int32_t t = 0; t < n; ++t) {
                row[size_t(t)] = heights[size_t(cell_of_height(r, t))];
                lo = std::min(lo, row[size_t(t)]);
                hi = std::max(hi, row[size_t(t)]);
            }
            for (int32_t k = 0; k < nd; ++k) {
                int32_t count = 0;
                if (top)
                    workfile_row_crossings_below(row.data(), 1, lo, hi, n, work.pitch, cd[k], coords, line.data(), count);
                else
                    workfile_row_crossings_above(row.data(), 1, lo, hi, n, work.pitch, cd[k], coords, line.data(), count);
                if (count > DEXEL_CELL_MAX) {
                    plat_show_message(PLAT_MESSAGE_ERROR, "Data error", "データエラー",
                                      "A row of the height map crosses a level more often than a dexel line can "
                                      "hold; the work cannot be built.",
                                      "高さマップの1行が1本のデクセル線に収まらないほど交差します。ワークを作れません。");
                    return WORKFILE_BAD_DATA;
                }
                const int32_t code = work_store_cell(cell_of_line(r, k), dst.capacity, dst.counts, dst.positions,
                                                     dst.attributes, dst.values, line.data(), zero_attributes.data(),
                                                     zero_values.data(), count);
                if (code != 1) return code;
            }
        }
        return 1;
    };

    // Lines along Q at (D = k, P = i): cell k + i * nD of the Q grid.
    int32_t code = slice(
        np, nq, q, [&](int32_t i, int32_t t) { return int64_t(i) + int64_t(t) * np; },
        [&](int32_t i, int32_t k) { return int64_t(k) + int64_t(i) * nd; });
    if (code != 1) return code;
    // Lines along P at (D = k, Q = j): cell j + k * nQ of the P grid.
    return slice(
        nq, np, p, [&](int32_t j, int32_t t) { return int64_t(t) + int64_t(j) * np; },
        [&](int32_t j, int32_t k) { return int64_t(j) + int64_t(k) * nq; });
}

int32_t workfile_derive_grids_from_z(WorkModel& work, int32_t entry)
{
    return workfile_derive_grids_from_one(work, GRID_Z, entry != 0 ? 1 : -1);
}

void workfile_empty_inverted_cells(WorkModel& work, int32_t grid)
{
    if (work.nx <= 0) return;
    const GridRef g = grid_ref(work, grid);
    const int64_t cells = grid == GRID_X ? work.cells_x : grid == GRID_Y ? work.cells_y : work.cells_z;
    for (int64_t cell = 0; cell < cells; ++cell) {
        if (g.counts[cell] != 2) continue;
        const double* pos = g.positions + cell * g.capacity;
        if (pos[0] > pos[1]) g.counts[cell] = 0;
    }
}
