// Marking the display blocks that the removed pieces of one line touched, so that the view
// rebuilds only those. The three grid views of a step may be cut on three threads at once, and
// they flag the same blocks: each flag is set with a relaxed atomic store of 1 (a plain byte
// store on common processors), so the result does not depend on the order.
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

#include <atomic>
#include <cmath>

namespace {

inline void flag_byte(uint8_t* flags, int64_t index)
{
    // Read first: a flag already set stays a shared cache line for the other threads.
    std::atomic_ref<uint8_t> flag(flags[index]);
    if (flag.load(std::memory_order_relaxed) == 0) flag.store(1, std::memory_order_relaxed);
}

// Flags the display block, and the same block for the line index of the interference tests.
inline void flag_block(const WorkModel* work, int64_t index)
{
    flag_byte(work->block_changed, index);
    if (work->line_index_dirty != nullptr) flag_byte(work->line_index_dirty, index);
}

// Node index of a position along an axis, clamped to the grid: material of a loaded work may lie
// outside the node range, and a NaN or far position must not index the block tables.
int32_t node_of(const WorkModel* work, int axis, double position)
{
    const double q = (position - work->origin[axis]) / work->pitch;
    const int32_t last = axis == 0 ? work->last_x : axis == 1 ? work->last_y : work->last_z;
    if (!(q > 0.0)) return 0;  // also NaN
    if (q >= static_cast<double>(last)) return last;
    return static_cast<int32_t>(q);
}

// table[node_of(work, axis, position)] (a block table of that axis, ascending), without the
// division where the position lies away from the block borders (see work_line_block).
inline int32_t block_of(const WorkModel* work, int axis, double position, const int32_t* table, double inverse_pitch)
{
    const int32_t last = axis == 0 ? work->last_x : axis == 1 ? work->last_y : work->last_z;
    return work_line_block(work, axis, position, table, work->origin[axis], last, inverse_pitch);
}

int32_t clamp_block(int32_t b, int32_t blocks)
{
    if (b < 0) return 0;
    if (b >= blocks) return blocks - 1;
    return b;
}

// Flags the box of blocks (per work axis a first..last range).
void mark_box(WorkModel* work, int32_t lo[3], int32_t hi[3])
{
    const int32_t blocks[3] = {work->blocks_x, work->blocks_y, work->blocks_z};
    for (int k = 0; k < 3; ++k) {
        lo[k] = clamp_block(lo[k], blocks[k]);
        hi[k] = clamp_block(hi[k], blocks[k]);
    }
    if (lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2]) {
        flag_block(work,
                   lo[0] + static_cast<int64_t>(blocks[0]) * (lo[1] + static_cast<int64_t>(blocks[1]) * lo[2]));
        return;
    }
    for (int32_t bz = lo[2]; bz <= hi[2]; ++bz)
        for (int32_t by = lo[1]; by <= hi[1]; ++by)
            for (int32_t bx = lo[0]; bx <= hi[0]; ++bx)
                flag_block(work,
                           bx + static_cast<int64_t>(blocks[0]) * (by + static_cast<int64_t>(blocks[1]) * bz));
}

void mark_line(WorkModel* work, int line_axis, int axis_a, int32_t first_a, int32_t last_a, int axis_b,
               int32_t first_b, int32_t last_b, const double* removed, int32_t count, double inverse_pitch = 0.0)
{
    if (work == nullptr || count <= 0 || work->block_changed == nullptr || !(work->pitch > 0.0)) return;
    const int32_t* firsts[3] = {work->block_first_x, work->block_first_y, work->block_first_z};
    const int32_t* lasts[3] = {work->block_last_x, work->block_last_y, work->block_last_z};
    int32_t lo[3];
    int32_t hi[3];
    lo[line_axis] = block_of(work, line_axis, removed[0], firsts[line_axis], inverse_pitch);
    hi[line_axis] = block_of(work, line_axis, removed[count - 1], lasts[line_axis], inverse_pitch);
    // Most removals lie inside one block: flag it directly.
    if (lo[line_axis] == hi[line_axis] && first_a == last_a && first_b == last_b) {
        const int32_t blocks[3] = {work->blocks_x, work->blocks_y, work->blocks_z};
        int32_t b[3];
        b[line_axis] = lo[line_axis];
        b[axis_a] = first_a;
        b[axis_b] = first_b;
        if (b[0] >= 0 && b[0] < blocks[0] && b[1] >= 0 && b[1] < blocks[1] && b[2] >= 0 && b[2] < blocks[2]) {
            flag_block(work,
                       b[0] + static_cast<int64_t>(blocks[0]) * (b[1] + static_cast<int64_t>(blocks[1]) * b[2]));
            return;
        }
    }
    lo[axis_a] = first_a;
    hi[axis_a] = last_a;
    lo[axis_b] = first_b;
    hi[axis_b] = last_b;
    mark_box(work, lo, hi);
}

}  // namespace

void work_mark_changed_cells_x(WorkModel& work, int32_t first_y, int32_t last_y, int32_t first_z, int32_t last_z,
                               const double* removed, int32_t count)
{
    mark_line(&work, 0, 1, first_y, last_y, 2, first_z, last_z, removed, count);
}

void work_mark_changed_cells_y(WorkModel& work, int32_t first_z, int32_t last_z, int32_t first_x, int32_t last_x,
                               const double* removed, int32_t count)
{
    mark_line(&work, 1, 2, first_z, last_z, 0, first_x, last_x, removed, count);
}

void work_mark_changed_cells_z(WorkModel& work, int32_t first_x, int32_t last_x, int32_t first_y, int32_t last_y,
                               const double* removed, int32_t count)
{
    mark_line(&work, 2, 0, first_x, last_x, 1, first_y, last_y, removed, count);
}

void work_mark_view_cell(GridView& v, int32_t i, int32_t j, const double* removed, int32_t count)
{
    // The blocks of one cut line, worked out here directly (the lines' path): the removal's blocks
    // along the line, the cell's blocks across it; one block when all three agree.
    WorkModel* work = v.work;
    if (work == nullptr || count <= 0 || work->block_changed == nullptr || !(work->pitch > 0.0)) return;
    const int32_t fa = v.block_first_a[i];
    const int32_t la = v.block_last_a[i];
    const int32_t fb = v.block_first_b[j];
    const int32_t lb = v.block_last_b[j];
    const double inverse_pitch = v.pitch > 0.0 ? v.inverse_pitch : 0.0;
    const int line = v.axis_line;
    const int32_t* firsts[3] = {work->block_first_x, work->block_first_y, work->block_first_z};
    const int32_t* lasts[3] = {work->block_last_x, work->block_last_y, work->block_last_z};
    const int32_t lo_line = block_of(work, line, removed[0], firsts[line], inverse_pitch);
    const int32_t hi_line = block_of(work, line, removed[count - 1], lasts[line], inverse_pitch);
    work_mark_view_box(v, lo_line, hi_line, fa, la, fb, lb);
}

int32_t work_line_block_exact(const WorkModel* work, int32_t axis, double position, const int32_t* table)
{
    return table[node_of(work, axis, position)];
}

void work_mark_view_box(GridView& v, int32_t lo_line, int32_t hi_line, int32_t fa, int32_t la, int32_t fb, int32_t lb)
{
    WorkModel* work = v.work;
    const int line = v.axis_line;
    const int32_t blocks[3] = {work->blocks_x, work->blocks_y, work->blocks_z};
    if (lo_line == hi_line && fa == la && fb == lb) {
        int32_t b[3];
        b[line] = lo_line;
        b[v.axis_a] = fa;
        b[v.axis_b] = fb;
        if (b[0] >= 0 && b[0] < blocks[0] && b[1] >= 0 && b[1] < blocks[1] && b[2] >= 0 && b[2] < blocks[2]) {
            flag_block(work,
                       b[0] + static_cast<int64_t>(blocks[0]) * (b[1] + static_cast<int64_t>(blocks[1]) * b[2]));
            return;
        }
    }
    int32_t lo[3];
    int32_t hi[3];
    lo[line] = lo_line;
    hi[line] = hi_line;
    lo[v.axis_a] = fa;
    hi[v.axis_a] = la;
    lo[v.axis_b] = fb;
    hi[v.axis_b] = lb;
    mark_box(work, lo, hi);
}
