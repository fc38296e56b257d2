// Grids derived from a height map: the crossings of a row of heights with a level, the slicing of
// a height-map grid into the two other grids, and the emptying of inverted cells.
// UI thread, inside a load; allocates per derivation the row and line buffers (sized by the
// longest row, so any row fits) and the heap arrays of long derived lines.
#include <algorithm>
#include <utility>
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
    std::vector<uint8_t> zero_attributes(size_t(longest) + 1, 0);
    std::vector<int32_t> zero_values(size_t(longest) + 1, 0);
    // The crossings of one row with every level, level after level: level k holds
    // crossings[first[k]] up to crossings[first[k + 1]].
    std::vector<int64_t> first(size_t(nd) + 1);
    std::vector<int64_t> cursor(static_cast<size_t>(nd));
    std::vector<double> crossings;
    std::vector<std::pair<int32_t, int32_t>> runs(static_cast<size_t>(longest));  // levels crossed by each segment

    // Levels crossed where the heights of a row reach or pass them: with material below the
    // heights a level L counts at a height h when L <= h and between heights a and b when
    // min < L <= max; with material above, when L >= h and when min <= L < max. The levels
    // ascend, so each is a run [k0, k1) of level indices.
    const double* const levels_end = cd + nd;
    auto at_or_below = [&](double h) -> int32_t {  // levels L <= h (top) or L >= h (from below)
        if (h != h) return 0;
        return top ? int32_t(std::upper_bound(cd, levels_end, h) - cd)
                   : int32_t(cd + nd - std::lower_bound(cd, levels_end, h));
    };
    auto between = [&](double a, double b, int32_t& k0, int32_t& k1) {
        k0 = k1 = 0;
        if (a != a || b != b || a == b) return;
        const double lo = std::min(a, b), hi = std::max(a, b);
        if (top) {
            k0 = int32_t(std::upper_bound(cd, levels_end, lo) - cd);
            k1 = int32_t(std::upper_bound(cd, levels_end, hi) - cd);
        } else {
            k0 = int32_t(std::lower_bound(cd, levels_end, lo) - cd);
            k1 = int32_t(std::lower_bound(cd, levels_end, hi) - cd);
        }
    };
    // The crossing of segment i (heights a, b at coords[i], coords[i + 1]) with level L.
    // These are the values workfile_row_crossings_below and _above give.
    auto crossing = [&](const double* coords, int32_t i, double a, double b, double level) {
        const double pitch = work.pitch;
        if (top) {
            if (a < b) return level == b ? coords[i + 1] : coords[i] + (level - a) / (b - a) * pitch;
            return level == a ? coords[i] : coords[i] + (a - level) / (a - b) * pitch;
        }
        if (b < a) return level == b ? coords[i + 1] : coords[i] + (level - a) / (b - a) * pitch;
        return level == a ? coords[i] : coords[i] + (a - level) / (a - b) * pitch;
    };

    // Lines along one axis (count n of heights per row), for every row index r and level k. Each
    // row is swept once, from its first height to its last, so every level's crossings come in
    // ascending order and the cost follows the crossings, not the levels times the row.
    auto slice = [&](int32_t rows, int32_t n, int line_axis, auto cell_of_height, auto cell_of_line) -> int32_t {
        const double* coords = coords_of(work, line_axis);
        const GridRef dst = grid_ref(work, grid_of_axis(line_axis));
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t t = 0; t < n; ++t) row[size_t(t)] = heights[size_t(cell_of_height(r, t))];

            // Count the crossings of every level: a run of levels is counted at its ends.
            std::fill(first.begin(), first.end(), 0);
            auto count_run = [&](int32_t k0, int32_t k1) {
                if (k0 >= k1) return;
                ++first[size_t(k0)];
                --first[size_t(k1)];
            };
            auto ends = [&](double h, int32_t& k0, int32_t& k1) {
                const int32_t m = at_or_below(h);
                k0 = top ? 0 : nd - m;
                k1 = top ? m : nd;
            };
            int32_t k0, k1;
            ends(row[0], k0, k1);
            count_run(k0, k1);
            for (int32_t i = 0; i + 1 < n; ++i) {
                between(row[size_t(i)], row[size_t(i) + 1], runs[size_t(i)].first, runs[size_t(i)].second);
                count_run(runs[size_t(i)].first, runs[size_t(i)].second);
            }
            ends(row[size_t(n) - 1], k0, k1);
            count_run(k0, k1);
            int64_t running = 0, total = 0;
            for (int32_t k = 0; k < nd; ++k) {
                running += first[size_t(k)];
                first[size_t(k)] = total;
                cursor[size_t(k)] = total;
                total += running;
            }
            first[size_t(nd)] = total;
            if (crossings.size() < size_t(total)) crossings.resize(size_t(total));

            // Fill them in, in the order of the row.
            ends(row[0], k0, k1);
            for (int32_t k = k0; k < k1; ++k) crossings[size_t(cursor[size_t(k)]++)] = coords[0];
            for (int32_t i = 0; i + 1 < n; ++i) {
                const double a = row[size_t(i)], b = row[size_t(i) + 1];
                for (int32_t k = runs[size_t(i)].first; k < runs[size_t(i)].second; ++k)
                    crossings[size_t(cursor[size_t(k)]++)] = crossing(coords, i, a, b, cd[k]);
            }
            ends(row[size_t(n) - 1], k0, k1);
            for (int32_t k = k0; k < k1; ++k) crossings[size_t(cursor[size_t(k)]++)] = coords[n - 1];

            for (int32_t k = 0; k < nd; ++k) {
                const int64_t count = first[size_t(k) + 1] - first[size_t(k)];
                if (count > DEXEL_CELL_MAX) {
                    plat_show_message(PLAT_MESSAGE_ERROR, "Data error", "データエラー",
                                      "A row of the height map crosses a level more often than a dexel line can "
                                      "hold; the work cannot be built.",
                                      "高さマップの1行が1本のデクセル線に収まらないほど交差します。ワークを作れません。");
                    return WORKFILE_BAD_DATA;
                }
                const int32_t code = work_store_cell(cell_of_line(r, k), dst.capacity, dst.counts, dst.positions,
                                                     dst.attributes, dst.values, crossings.data() + first[size_t(k)],
                                                     zero_attributes.data(), zero_values.data(), int32_t(count));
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
