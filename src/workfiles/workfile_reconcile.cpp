// Finishing an STL voxelisation: the raw crossing lists of the three grids are sorted and tidied
// (and clipped to the grid for the base shape), then every line is reconciled with the crossing
// lines of the two other grids, which decide whether the stretch between two neighbouring entries
// is material; finally the crossing flags are cleared from the attribute bytes.
// UI thread only, inside a load. Allocates the line buffers (DEXEL_CELL_MAX entries) of one call,
// the copies of the count arrays and the heap arrays of long lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "run/core_hooks.h"
#include "workfiles/workfile_internal.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

const int32_t* workfile_initial_counts[3] = {nullptr, nullptr, nullptr};
int32_t workfile_odd_line_flags[3] = {0, 0, 0};

namespace {

using Grid = workfile_detail::GridArrays;

Grid grid_of(WorkModel& w, int32_t g) { return workfile_detail::grid_arrays(w, g); }

int32_t lines_along(const WorkModel& w, int32_t axis) { return axis == 0 ? w.nx : axis == 1 ? w.ny : w.nz; }

const double* coords_along(const WorkModel& w, int32_t axis)
{
    return axis == 0 ? w.coords_x : axis == 1 ? w.coords_y : w.coords_z;
}

// Cell of the line of grid g through the grid point with indices index[0..2] (x, y, z).
int64_t cell_at(const WorkModel& w, int32_t g, const int32_t index[3])
{
    const int32_t u = (g + 1) % 3, v = (g + 2) % 3;
    return int64_t(index[u]) + int64_t(index[v]) * lines_along(w, u);
}

// Line buffers of DEXEL_CELL_MAX entries (and two more for the rebuilt line).
struct Buffers {
    std::vector<double> p = std::vector<double>(DEXEL_CELL_MAX + 2);
    std::vector<uint8_t> a = std::vector<uint8_t>(DEXEL_CELL_MAX + 2);
    std::vector<int32_t> v = std::vector<int32_t>(DEXEL_CELL_MAX + 2);
};

int32_t tidy_grid(WorkModel& work, int32_t g, bool clipped, Buffers& b)
{
    const Grid grid = grid_of(work, g);
    const double* coords = coords_along(work, grid.axis);
    const double low = coords[0], high = coords[lines_along(work, grid.axis) - 1];
    for (int64_t cell = 0; cell < grid.cells; ++cell) {
        if (grid.counts[cell] == 0) continue;
        int32_t n = 0;
        int32_t rc = work_load_cell(cell, grid.capacity, grid.counts, grid.positions, grid.attributes, grid.values,
                                    b.p.data(), b.a.data(), b.v.data(), n);
        if (rc != 1) return rc;
        double* p = b.p.data();
        uint8_t* a = b.a.data();
        int32_t* v = b.v.data();
        if (n == 1) v[1] = v[0];
        workfile_sort_entries(n, p, a);
        const bool kept_four = n == 4 && ((p[0] < p[1] && p[1] < p[2] && p[2] == p[3]) ||
                                          (p[0] == p[1] && p[1] < p[2] && p[2] <= p[3]));
        if (!kept_four && n > 2) {
            int32_t k = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (k > 0 && p[i] == p[k - 1]) {
                    a[k - 1] = uint8_t(a[k - 1] | a[i]);
                    ++v[k - 1];
                } else {
                    p[k] = p[i];
                    a[k] = a[i];
                    v[k] = 0;
                    ++k;
                }
            }
            n = k;
            if (n == 1) {
                p[1] = p[0];
                a[1] = a[0];
                v[1] = v[0];
                n = 2;
            } else if (n == 3) {
                p[1] = p[2];
                a[1] = a[2];
                v[1] = v[2];
                n = 2;
            }
        }
        if (clipped && kept_four) {
            // The doubled entry of a kept pattern is no segment end; the reconciliation decides
            // it. Clipping by pairs would throw away a line whose doubled crossings lie beyond
            // the grid on both sides (a grid point on a face diagonal of a larger solid), so the
            // entries are drawn into the range instead.
            for (int32_t k = 0; k < 4; ++k) {
                if (p[k] < low || p[k] > high) {
                    p[k] = p[k] < low ? low : high;
                    a[k] = 0;
                    v[k] = 0;
                }
            }
        } else if (clipped) {
            workfile_clip_entry_list(p, a, v, n, low, high);
        }
        rc = work_store_cell(cell, grid.capacity, grid.counts, grid.positions, grid.attributes, grid.values, p, a, v, n);
        if (rc != 1) return rc;
    }
    return 1;
}

int32_t tidy(WorkModel& work, bool clipped)
{
    if (work.nx <= 0) return 1;
    Buffers b;
    for (int32_t g : {GRID_Z, GRID_X, GRID_Y}) {
        const int32_t rc = tidy_grid(work, g, clipped, b);
        if (rc != 1) return rc;
        pump_messages_hook();
    }
    return 1;
}

// Gap codes of the reconciliation.
constexpr uint8_t GAP_MATERIAL = 1;
constexpr uint8_t GAP_NO_GRID_POINT = 250;
constexpr uint8_t GAP_NO_CROSSING_LINE = 251;
constexpr uint8_t GAP_SECOND_SAYS_EMPTY = 252;
constexpr uint8_t GAP_FIRST_SAYS_EMPTY = 253;
constexpr uint8_t GAP_SECOND_SHORT_SAYS_EMPTY = 254;
constexpr uint8_t GAP_FIRST_SHORT_SAYS_EMPTY = 255;
constexpr int32_t NONE = std::numeric_limits<int32_t>::max();

// The crossing lines of a line of grid g: first and second crossing grid.
void crossing_grids(int32_t g, int32_t& first, int32_t& second)
{
    if (g == GRID_X) first = GRID_Z, second = GRID_Y;
    else if (g == GRID_Y) first = GRID_Z, second = GRID_X;
    else first = GRID_X, second = GRID_Y;
}

struct Reconciler {
    WorkModel& work;
    std::vector<double> crossing;  // positions of one crossing line

    // The crossing line of grid h among the probe's grid indices g ... f along axis probe_axis:
    // even counts only, fewer entries preferred; returns the index or -1.
    int32_t choose(int32_t h, int32_t probe_axis, int32_t index[3], int32_t g, int32_t f, int32_t& count)
    {
        const Grid grid = grid_of(work, h);
        const int32_t middle = (g + f) / 2;
        int32_t best = -1;
        count = NONE;
        const int32_t kept = index[probe_axis];
        for (int32_t k = g; k <= f; ++k) {
            index[probe_axis] = k;
            const int32_t c = grid.counts[cell_at(work, h, index)];
            if (c % 2 != 0) continue;
            if (c < count) {
                best = k;
                count = c;
            } else if (c == count && k < middle) {
                best = k;
            }
            if (c == 2 && k > g) break;
        }
        index[probe_axis] = kept;
        return best;
    }

    // 1 when the probe's coordinate on grid h's axis lies within a segment of h's line at k.
    bool material_on(int32_t h, int32_t probe_axis, int32_t index[3], int32_t k)
    {
        const Grid grid = grid_of(work, h);
        const int32_t kept = index[probe_axis];
        index[probe_axis] = k;
        int32_t n = 0;
        work_load_cell_positions(cell_at(work, h, index), grid.capacity, grid.counts, grid.positions, crossing.data(), n);
        index[probe_axis] = kept;
        const double at = coords_along(work, grid.axis)[index[grid.axis]];
        // Two doubled crossings (a grid point on a face diagonal where the line enters and where
        // it leaves) are read as the one segment between them; read by pairs they would say
        // empty, and a line whose crossing lines all pass through face diagonals (the centre
        // line of a small box) would lose its material.
        if (n == 4 && crossing[0] == crossing[1] && crossing[1] < crossing[2] && crossing[2] == crossing[3])
            return at >= crossing[0] && at <= crossing[3];
        for (int32_t s = 0; s + 1 < n; s += 2)
            if (at >= crossing[size_t(s)] && at <= crossing[size_t(s + 1)]) return true;
        return false;
    }

    int32_t initial_count(int32_t h, const int32_t index[3])
    {
        const int32_t* counts = workfile_initial_counts[h];
        return counts != nullptr ? counts[cell_at(work, h, index)] : 0;
    }

    uint8_t classify(int32_t g, int32_t index[3], double lo, double hi)
    {
        const int32_t n = lines_along(work, g);
        const double* coords = coords_along(work, g);
        // First grid index strictly above lo, last strictly below hi.
        int32_t first = int32_t(std::upper_bound(coords, coords + n, lo) - coords);
        int32_t last = int32_t(std::lower_bound(coords, coords + n, hi) - coords) - 1;
        if (last < first) return GAP_NO_GRID_POINT;
        int32_t h1, h2;
        crossing_grids(g, h1, h2);
        int32_t v = NONE, w = NONE;
        const int32_t k1 = choose(h1, g, index, first, last, v);
        if (k1 >= 0 && v <= 2)
            return v == 0 ? GAP_FIRST_SHORT_SAYS_EMPTY
                          : (material_on(h1, g, index, k1) ? GAP_MATERIAL : GAP_FIRST_SHORT_SAYS_EMPTY);
        const int32_t k2 = choose(h2, g, index, first, last, w);
        if (k2 >= 0 && w <= 2)
            return w == 0 ? GAP_SECOND_SHORT_SAYS_EMPTY
                          : (material_on(h2, g, index, k2) ? GAP_MATERIAL : GAP_SECOND_SHORT_SAYS_EMPTY);
        if (k1 < 0 && k2 < 0) return GAP_NO_CROSSING_LINE;
        bool use_first;
        if (k1 < 0 || k2 < 0 || v != w) {
            use_first = v < w;
        } else {
            int32_t at1[3] = {index[0], index[1], index[2]}, at2[3] = {index[0], index[1], index[2]};
            at1[g] = k1;
            at2[g] = k2;
            use_first = !(initial_count(h2, at2) < initial_count(h1, at1));
        }
        if (use_first) return material_on(h1, g, index, k1) ? GAP_MATERIAL : GAP_FIRST_SAYS_EMPTY;
        return material_on(h2, g, index, k2) ? GAP_MATERIAL : GAP_SECOND_SAYS_EMPTY;
    }
};

}  // namespace

namespace {

// Longer lists than this are sorted in n log n when their positions are all different.
constexpr int32_t SELECTION_SORT_MOST = 16;

// Sorts a list whose positions are all different numbers, which gives the one order the selection
// sort below would give too. Returns false, with the list unchanged, when two positions are equal
// or one is not a number: where equal positions carry different attribute bytes, the selection
// sort's own order of them is kept by letting it do the work.
bool sort_distinct_entries(int32_t count, double* positions, uint8_t* attributes)
{
    thread_local std::vector<std::pair<double, uint8_t>> entries;
    entries.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        if (std::isnan(positions[i])) return false;
        entries[size_t(i)] = {positions[i], attributes[i]};
    }
    std::sort(entries.begin(), entries.end(),
              [](const std::pair<double, uint8_t>& x, const std::pair<double, uint8_t>& y) { return x.first < y.first; });
    for (int32_t i = 1; i < count; ++i)
        if (entries[size_t(i - 1)].first == entries[size_t(i)].first) return false;
    for (int32_t i = 0; i < count; ++i) {
        positions[i] = entries[size_t(i)].first;
        attributes[i] = entries[size_t(i)].second;
    }
    return true;
}

}  // namespace

void workfile_sort_entries(int32_t& count, double* positions, uint8_t* attributes)
{
    if (count == 1) {
        positions[1] = positions[0];
        attributes[1] = attributes[0];
        count = 2;
        return;
    }
    if (count == 2) {
        if (positions[1] < positions[0]) {
            std::swap(positions[0], positions[1]);
            std::swap(attributes[0], attributes[1]);
        }
        return;
    }
    if (count > SELECTION_SORT_MOST && sort_distinct_entries(count, positions, attributes)) return;
    for (int32_t i = 0; i + 1 < count; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < count; ++j)
            if (positions[j] < positions[smallest]) smallest = j;
        if (smallest != i) {
            std::swap(positions[i], positions[smallest]);
            std::swap(attributes[i], attributes[smallest]);
        }
    }
}

int32_t workfile_tidy_hit_lists(WorkModel& work) { return tidy(work, false); }

int32_t workfile_tidy_hit_lists_clipped(WorkModel& work) { return tidy(work, true); }

void workfile_clip_entry_list(double* positions, uint8_t* attributes, int32_t* values, int32_t& count, double low,
                              double high)
{
    if (count <= 0) return;
    if (positions[0] >= low && positions[count - 1] <= high) return;
    if (positions[0] >= high || positions[count - 1] <= low) {
        count = 0;
        return;
    }
    int32_t k = 0;
    for (int32_t s = 0; s < count; s += 2) {
        if (s + 1 >= count) {
            // A lone last entry stays when it lies inside the range.
            if (positions[s] >= low && positions[s] <= high) {
                positions[k] = positions[s];
                attributes[k] = attributes[s];
                values[k] = values[s];
                ++k;
            }
            break;
        }
        const double a = positions[s], b = positions[s + 1];
        if (b < low || a > high || (a < low && b == low) || (b > high && a == high)) continue;
        const uint8_t aa = attributes[s], ab = attributes[s + 1];
        const int32_t va = values[s], vb = values[s + 1];
        if (a < low) {
            positions[k] = low, attributes[k] = 0, values[k] = 0;
        } else {
            positions[k] = a, attributes[k] = aa, values[k] = va;
        }
        ++k;
        if (b > high) {
            positions[k] = high, attributes[k] = 0, values[k] = 0;
        } else {
            positions[k] = b, attributes[k] = ab, values[k] = vb;
        }
        ++k;
    }
    count = k;
}

int32_t workfile_reconcile_grids(WorkModel& work, int32_t pass)
{
    if (work.nx <= 0) return 1;
    Buffers in, out;
    std::vector<uint8_t> codes(DEXEL_CELL_MAX);
    Reconciler r{work, std::vector<double>(DEXEL_CELL_MAX)};
    for (int32_t g : {GRID_X, GRID_Y, GRID_Z}) {
        if (pass == 1 && workfile_odd_line_flags[g] == 0) continue;
        const Grid grid = grid_of(work, g);
        const int32_t u = (g + 1) % 3, v = (g + 2) % 3;
        const int32_t nu = lines_along(work, u), nv = lines_along(work, v);
        for (int32_t iv = 0; iv < nv; ++iv) {
            for (int32_t iu = 0; iu < nu; ++iu) {
                const int64_t cell = int64_t(iu) + int64_t(iv) * nu;
                const int32_t count = grid.counts[cell];
                if (pass == 0 ? count <= 2 : count % 2 == 0) continue;
                int32_t d = 0;
                int32_t rc = work_load_cell(cell, grid.capacity, grid.counts, grid.positions, grid.attributes,
                                            grid.values, in.p.data(), in.a.data(), in.v.data(), d);
                if (rc != 1) return rc;
                int32_t index[3] = {0, 0, 0};
                index[u] = iu;
                index[v] = iv;
                for (int32_t i = 0; i + 1 < d; ++i) codes[size_t(i)] = r.classify(g, index, in.p[size_t(i)], in.p[size_t(i + 1)]);
                // Rebuild.
                int32_t n = 0;
                auto put = [&](int32_t at, int32_t from) {
                    out.p[size_t(at)] = in.p[size_t(from)];
                    out.a[size_t(at)] = in.a[size_t(from)];
                    out.v[size_t(at)] = in.v[size_t(from)];
                };
                put(n++, 0);
                for (int32_t i = 0; i + 1 < d; ++i) {
                    const uint8_t code = codes[size_t(i)];
                    const bool last_gap = i == d - 2;
                    if (code == GAP_MATERIAL) {
                        if (n % 2 == 1) put(n++, i + 1);
                        else put(n - 1, i + 1);
                    } else if (code < GAP_SECOND_SAYS_EMPTY) {
                        if (last_gap) {
                            if (n % 2 == 1) put(n++, d - 1);
                            else put(n - 1, d - 1);
                        } else if (in.a[size_t(i + 1)] == 0) {
                            put(n, i + 1);
                            out.a[size_t(n)] = 0;
                            ++n;
                        }
                    } else if (!last_gap) {
                        if (n % 2 == 0) {
                            put(n++, i + 1);
                        } else if (n == 1 && i > 0) {
                            // The first segment closes at ei and a new one opens at ei+1; it
                            // starts at the line's own first entry, which an earlier empty gap
                            // may have replaced in the output.
                            put(0, 0);
                            put(1, i);
                            put(2, i + 1);
                            n = 3;
                        } else {
                            put(n - 1, i + 1);
                        }
                    }
                }
                if (n % 2 == 1) {
                    if (pass == 0) workfile_odd_line_flags[g] = 1;
                    else n = 0;
                }
                // A line never grows past what a line may hold.
                if (n > DEXEL_CELL_MAX) n = DEXEL_CELL_MAX;
                rc = work_store_cell(cell, grid.capacity, grid.counts, grid.positions, grid.attributes, grid.values,
                                     out.p.data(), out.a.data(), out.v.data(), n);
                if (rc != 1) return rc;
            }
        }
        pump_messages_hook();
    }
    return 1;
}

int32_t workfile_clear_attributes_and_values(WorkModel& work)
{
    if (work.nx <= 0) return 1;
    Buffers b;
    std::fill(b.a.begin(), b.a.end(), 0);
    std::fill(b.v.begin(), b.v.end(), 0);
    for (int32_t g : {GRID_Z, GRID_X, GRID_Y}) {
        const Grid grid = grid_of(work, g);
        for (int64_t cell = 0; cell < grid.cells; ++cell) {
            if (grid.counts[cell] == 0) continue;
            int32_t n = 0;
            int32_t rc = work_load_cell_positions(cell, grid.capacity, grid.counts, grid.positions, b.p.data(), n);
            if (rc == 1)
                rc = work_store_cell(cell, grid.capacity, grid.counts, grid.positions, grid.attributes, grid.values,
                                     b.p.data(), b.a.data(), b.v.data(), n);
            if (rc != 1) return rc;
        }
        pump_messages_hook();
    }
    return 1;
}

int32_t workfile_finish_stl_voxels(WorkModel& work, int32_t clipped)
{
    int32_t rc = clipped ? workfile_tidy_hit_lists_clipped(work) : workfile_tidy_hit_lists(work);
    if (rc != 1) return rc;
    std::vector<int32_t> copies[3];
    for (int32_t g : {GRID_X, GRID_Y, GRID_Z}) {
        const Grid grid = grid_of(work, g);
        copies[g].assign(grid.counts, grid.counts + grid.cells);
        workfile_initial_counts[g] = copies[g].data();
        workfile_odd_line_flags[g] = 0;
    }
    rc = workfile_reconcile_grids(work, 0);
    if (rc == 1 && (workfile_odd_line_flags[0] || workfile_odd_line_flags[1] || workfile_odd_line_flags[2]))
        rc = workfile_reconcile_grids(work, 1);
    for (const int32_t*& p : workfile_initial_counts) p = nullptr;
    if (rc != 1) return rc;
    return workfile_clear_attributes_and_values(work);
}
