// Difference painting against the base shape, with its cached offset reference (see
// difference_paint.h).
#include "workfiles/difference_paint.h"
#include "run/core_hooks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "platform/platform.h"
#include "workfiles/work_offset_internal.h"
#include "workfiles/workfile.h"
#include "definitions/settings.h"
#include "run/long_edit_guard.h"
#include "run/progress.h"
#include "workfiles/work_offset.h"
#include "workmodel/work_entry_marks.h"
#include "workmodel/work_model.h"

using namespace workedit_detail;

// Paints the dexel ends of a work that differ from a base shape. A copy of the base, offset by the
// margin, is built once and kept between paintings; the ends of the work are compared with the
// reference line at the same place and get mark bytes, which then drive the painting, either
// directly or as centres of spheres. The marks are complete before the first attribute byte
// changes, and since painting leaves counts and positions alone, they stay aligned with the work's
// lines. The difference settings are read afresh at each call.
WorkModel difference_reference;
// Holds the setting as it was given, not the 1 or -1 derived from it, because the cache test
// compares it with the raw setting.
int32_t difference_reference_area = 0;

void workedit_free_difference_reference()
{
    // A nonzero nx is the sign that a reference exists; the assignment below brings it back to the
    // absent state, so a second call does nothing.
    if (difference_reference.nx != 0) work_free(difference_reference);
    difference_reference = WorkModel{};
}

namespace {

// A pen code has to fit the upper four bits of an attribute byte, and 0 is not accepted as a pen,
// so 0 and 16 both become pen 1.
int32_t valid_pen(int32_t pen) { return pen >= 1 && pen <= 15 ? pen : 1; }
// The pen sits in the upper four bits: 0x35 gives pen 3.
int32_t pen_of(uint8_t b) { return b >> 4; }
// Replaces the pen and keeps the lower four bits: 0x35 with pen 7 becomes 0x75.
uint8_t with_pen(uint8_t b, int32_t pen) { return static_cast<uint8_t>((b & 0x0F) | (pen << 4)); }

uint8_t* marks_of(const EntryMarkArray& marks, int axis)
{
    return axis == 2 ? marks.z_marks : axis == 0 ? marks.x_marks : marks.y_marks;
}

// Builds the reference from the base shape: the base grown (area 1) or shrunk (area -1) by margin.
int32_t build_reference(const WorkModel& base, const WorkModel& work, int32_t area, double margin)
{
    // Built in place in the cached global, so each failure below has to free it; otherwise a
    // nonzero nx would make the next painting take a half-built reference for a finished one.
    WorkModel& ref = difference_reference;
    ref = WorkModel{};
    ref.nx = base.nx;
    ref.ny = base.ny;
    ref.nz = base.nz;
    ref.pitch = work.pitch;
    ref.level_count = 1;
    std::copy(work.placement, work.placement + 12, ref.placement);
    std::copy(base.origin, base.origin + 3, ref.origin);
    // The grid has to be set up before the allocation, which is tried only when the setup returned
    // 1.
    int32_t rc = work_setup_grid_single_block(ref);
    if (rc == 1) rc = work_alloc(ref);
    if (rc != 1) {
        workedit_free_difference_reference();
        return rc;
    }
    // With a margin of zero the reference is simply the copied base, and no offset pass is run.
    if (margin != 0.0) {
        sim_progress_begin(3 * (base.cells_z + base.cells_x + base.cells_y), "差分データ作成中", "Creating Difference");
        rc = workedit_copy_into_grown_grid(base, 0, ref);
        if (rc == 1) {
            // The margin in whole cells, rounded up so that the cells cover it: margin 0.25 at
            // pitch 0.1 is 2.5 cells and gives 3.
            const double cells = std::ceil(margin / base.pitch);
            const int32_t most = std::max({base.nx, base.ny, base.nz});
            // The comparison is made in double before the cast, since converting a value beyond
            // int32_t is undefined; a huge margin is held to the longest side of the base grid.
            const int32_t m = cells < most ? static_cast<int32_t>(cells) : most;
            // The sign of area turns the margin into growth or shrinkage: area -1 with margin 0.25
            // passes -0.25.
            rc = workedit_offset_for_difference(base, m, area * margin, ref);
        }
        sim_progress_end();
    } else {
        rc = workedit_copy_into_grown_grid(base, 0, ref);
    }
    if (rc != 1) {
        workedit_free_difference_reference();
        // Only an overlong line is reported to the user here; the other codes just go back to the
        // caller.
        if (rc == WORKEDIT_LINE_TOO_LONG) {
            const std::string en = "The difference was not painted: a dexel line of the reference shape would hold more "
                                   "than " + std::to_string(DEXEL_CELL_MAX) + " entries.";
            const std::string ja = "差分塗りを中止しました：基準形状のデクセル線の端点が" + std::to_string(DEXEL_CELL_MAX) +
                                   "個を超えます。";
            plat_show_message(PLAT_MESSAGE_ERROR, "Paint by Difference", "差分塗り", en.c_str(), ja.c_str());
        }
        return rc;
    }
    workedit_clear_attributes(ref);
    return 1;
}

// Marks the entries of every work line that lie outside (PLUS) or strictly inside (MINUS) the
// corresponding reference line.
void mark_differences(const WorkModel& work, const WorkModel& ref, int32_t area, EntryMarkArray& marks,
                      double* line, uint8_t* line_marks)
{
    for (int axis : {2, 0, 1}) {
        const GridLines w = grid_lines(work, axis);
        const GridLines r = grid_lines(ref, axis);
        uint8_t* mark_storage = marks_of(marks, axis);
        // Work and reference lines are paired by index plus a fixed offset for each axis: with an
        // offset of 3, work column 5 is compared with reference column 8.
        const int32_t off_i = base_shape_cell_offset[w.column], off_j = base_shape_cell_offset[w.row];
        for (int32_t j = 0; j < w.rows; ++j) {
            for (int32_t i = 0; i < w.columns; ++i) {
                const int64_t cell = i + static_cast<int64_t>(j) * w.columns;
                if (w.counts[cell] <= 0) continue;
                int32_t n = 0;
                if (work_load_cell_positions(cell, w.capacity, w.counts, w.positions, line, n) != 1) continue;
                const int64_t ri = int64_t(i) + off_i, rj = int64_t(j) + off_j;
                // A work line beyond the reference grid is treated as facing an empty line (rn 0):
                // PLUS then marks all its ends and MINUS none.
                const bool inside_grid = ri >= 0 && rj >= 0 && ri < r.columns && rj < r.rows;
                const int64_t rcell = inside_grid ? ri + rj * r.columns : 0;
                const int32_t rn = inside_grid ? r.counts[rcell] : 0;
                const double* rp = rn > 0 ? work_cell_positions(r.positions, r.counts, rcell, r.capacity) : nullptr;
                bool any = false;
                for (int32_t e = 0; e < n; ++e) {
                    const double v = line[e];
                    bool in_closed = false, in_open = false;
                    // Entries are taken in pairs, the lower and upper end of a segment.
                    for (int32_t s = 0; s + 1 < rn; s += 2) {
                        // The closed test serves PLUS and the open one MINUS, so an end exactly on
                        // the reference surface is marked by neither. Against a segment from 2 to
                        // 5, an end at 6 is marked by PLUS, one at 4 by MINUS, and one at 5 by
                        // neither.
                        if (rp[s] <= v && v <= rp[s + 1]) in_closed = true;
                        if (rp[s] < v && v < rp[s + 1]) in_open = true;
                    }
                    line_marks[e] = area == 1 ? !in_closed : in_open;
                    any = any || line_marks[e] != 0;
                }
                // Lines without a difference are not written, so they keep what
                // work_init_entry_marks left there. The place of the bytes depends on the work's
                // counts, which therefore must not change before the marks are used.
                if (any) std::copy_n(line_marks, n, work_side_bytes(mark_storage, w.counts, cell, w.capacity));
            }
            sim_progress_add(1);
            sim_progress_update(0);
            // Messages are handled in the middle of the pass; the long-edit guard held by the
            // caller is what turns away another painting started from there.
            pump_messages_hook();
        }
    }
}

}  // namespace

// Zeroes whole bytes, so the pen code goes as well as the paint bit, unlike
// workedit_clear_target_paint.
void workedit_clear_attributes(WorkModel& model)
{
    for (int axis : {2, 0, 1}) {
        const GridLines g = grid_lines(model, axis);
        for (int64_t c = 0; c < int64_t(g.columns) * g.rows; ++c)
            if (g.counts[c] > 0)
                std::fill_n(work_cell_attributes(g.positions, g.attributes, g.counts, c, g.capacity), g.counts[c], uint8_t{0});
    }
}

void workedit_clear_target_paint(WorkModel& work)
{
    // The target goes through valid_pen and is at least 1, so entries with pen code 0 are never
    // matched.
    const int32_t target = valid_pen(difference_target_pen);
    for (int axis : {2, 0, 1}) {
        const GridLines g = grid_lines(work, axis);
        for (int64_t c = 0; c < int64_t(g.columns) * g.rows; ++c) {
            if (g.counts[c] <= 0) continue;
            uint8_t* bytes = work_cell_attributes(g.positions, g.attributes, g.counts, c, g.capacity);
            for (int32_t e = 0; e < g.counts[c]; ++e)
                if (pen_of(bytes[e]) == target) bytes[e] = static_cast<uint8_t>(bytes[e] & ~PAINTED);
        }
    }
}

// Needs marks made for this work with its present counts, because marks and attributes are matched
// entry by entry within a line.
void workedit_apply_difference_marks(WorkModel& work, const EntryMarkArray& marks)
{
    const int32_t pen = valid_pen(difference_pen_number);
    const int32_t target = valid_pen(difference_target_pen);
    const bool by_pen = difference_colour_by_pen != 0, targeted = difference_target_enabled != 0;
    for (int axis : {2, 0, 1}) {
        const GridLines g = grid_lines(work, axis);
        uint8_t* mark_storage = marks_of(marks, axis);
        for (int64_t c = 0; c < int64_t(g.columns) * g.rows; ++c) {
            if (g.counts[c] <= 0) continue;
            uint8_t* bytes = work_cell_attributes(g.positions, g.attributes, g.counts, c, g.capacity);
            const uint8_t* m = work_side_bytes(mark_storage, g.counts, c, g.capacity);
            for (int32_t e = 0; e < g.counts[c]; ++e) {
                if (m[e] != 1) continue;
                // The pen is tested as it stands before this entry is recoloured, so a by-pen
                // painting can move entries from the target pen to another one.
                if (targeted && pen_of(bytes[e]) != target) continue;
                bytes[e] = by_pen ? with_pen(bytes[e], pen) : static_cast<uint8_t>(bytes[e] | PAINTED);
            }
        }
    }
}

// Collects the lines within a box around the point, then narrows them by distance. The target pen
// is not consulted, so entries are painted whatever pen they carry.
void workedit_emphasise_point(WorkModel& work, const double point[3], double radius)
{
    const int32_t last[3] = {work.last_x, work.last_y, work.last_z};
    int32_t lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        // Rounding outward keeps lines near the rim in the box: with origin 0, pitch 0.5, point
        // 2.2 and radius 1 the range is 2 to 7. Lines taken in too many are dropped by the
        // distance test.
        lo[k] = clamp_index(std::trunc((point[k] - radius - work.origin[k]) / work.pitch), last[k]);
        hi[k] = clamp_index(std::ceil((point[k] + radius - work.origin[k]) / work.pitch), last[k]);
    }
    const double r2 = radius * radius;
    const bool by_pen = difference_colour_by_pen != 0;
    const int32_t pen = valid_pen(difference_pen_number);
    for (int axis : {2, 0, 1}) {
        const GridLines g = grid_lines(work, axis);
        const int col = g.column, row = g.row;
        for (int32_t j = lo[row]; j <= hi[row]; ++j) {
            const double dr = g.coords[row][j] - point[row];
            for (int32_t i = lo[col]; i <= hi[col]; ++i) {
                const int64_t c = i + static_cast<int64_t>(j) * g.columns;
                const int32_t n = g.counts[c];
                if (n <= 0) continue;
                const double dc = g.coords[col][i] - point[col];
                const double across = dc * dc + dr * dr;
                // The distance across the line alone already exceeds the radius, so no entry on it
                // can qualify and its positions need not be read.
                if (across > r2) continue;
                const double* p = work_cell_positions(g.positions, g.counts, c, g.capacity);
                uint8_t* bytes = work_cell_attributes(g.positions, g.attributes, g.counts, c, g.capacity);
                for (int32_t e = 0; e < n; ++e) {
                    const double dl = p[e] - point[axis];
                    // Adds the part along the line. The rim counts as inside: with radius 5,
                    // across 9 and dl 4 the sum is 25, which is not above 25, and the entry is
                    // painted.
                    if (across + dl * dl > r2) continue;
                    bytes[e] = by_pen ? with_pen(bytes[e], pen) : static_cast<uint8_t>(bytes[e] | PAINTED);
                }
            }
        }
    }
}

// Runs one sphere for each marked entry, so the cost grows with the number of marks and with the
// radius. Spheres may overlap; painting an entry twice gives the same byte.
void workedit_paint_emphasis(WorkModel& work, double radius, const EntryMarkArray& marks)
{
    sim_progress_begin(work.cells_z + work.cells_x + work.cells_y, "強調範囲反映中", "Painting emphasis");
    for (int axis : {2, 0, 1}) {
        const GridLines g = grid_lines(work, axis);
        const uint8_t* mark_storage = marks_of(marks, axis);
        for (int32_t j = 0; j < g.rows; ++j) {
            for (int32_t i = 0; i < g.columns; ++i) {
                const int64_t c = i + static_cast<int64_t>(j) * g.columns;
                const int32_t n = g.counts[c];
                if (n <= 0) continue;
                const double* p = work_cell_positions(g.positions, g.counts, c, g.capacity);
                const uint8_t* m = work_side_bytes(mark_storage, g.counts, c, g.capacity);
                for (int32_t e = 0; e < n; ++e) {
                    if (m[e] != 1) continue;
                    double point[3];
                    // The column, row and line axes are three different ones, so these assignments
                    // fill the whole point whichever grid is walked.
                    point[g.column] = g.coords[g.column][i];
                    point[g.row] = g.coords[g.row][j];
                    point[axis] = p[e];
                    workedit_emphasise_point(work, point, radius);
                }
            }
            sim_progress_add(g.columns);
            sim_progress_update(0);
            pump_messages_hook();
        }
    }
    sim_progress_end();
}

int32_t workedit_paint_difference_result(WorkModel& work, const WorkModel& base)
{
    if (work.nx <= 0 || work.z_counts == nullptr || base.nx <= 0 || base.z_counts == nullptr) return WORKEDIT_NO_WORK;
    // A margin that is NaN would never equal the cached one and so defeat the cache test below;
    // the negated comparison also rejects a NaN pitch.
    if (!std::isfinite(difference_margin) || !(base.pitch > 0.0)) return WORKEDIT_BAD_DISTANCE;
    // Any setting other than -1 counts as PLUS.
    const int32_t area = difference_area == -1 ? -1 : 1;
    const double margin = std::fabs(difference_margin);
    // Entered before the cached reference is touched and held until the function returns, through
    // each message pump on the way.
    const LongEditScope guard("Painting Difference");
    if (!guard.entered()) return WORKEDIT_BUSY;

    // 1-3. The reference, cached while the side and the margin stay.
    if (difference_reference.nx != 0 &&
        (difference_area != difference_reference_area || difference_margin != difference_reference_margin))
        workedit_free_difference_reference();
    if (difference_reference.nx == 0) {
        const int32_t rc = build_reference(base, work, area, margin);
        if (rc != 1) return rc;
    }
    // Recorded only once a reference exists; after a failed build nx is 0, which forces a rebuild
    // whatever these values say.
    difference_reference_margin = difference_margin;
    difference_reference_area = difference_area;

    // 4-5. The marks.
    EntryMarkArray marks;
    int32_t rc = work_alloc_entry_marks(marks, work);
    if (rc != 1) return rc;
    rc = work_init_entry_marks(work, marks);
    if (rc != 1) {
        work_free_entry_marks(marks, work);
        return rc;
    }
    // The nothrow form yields null instead of an exception, so the marks, which have no owner that
    // frees them, can be released before returning.
    std::unique_ptr<double[]> line(new (std::nothrow) double[DEXEL_CELL_MAX]);
    std::unique_ptr<uint8_t[]> line_marks(new (std::nothrow) uint8_t[DEXEL_CELL_MAX]);
    if (!line || !line_marks) {
        work_free_entry_marks(marks, work);
        return WORKEDIT_NO_MEMORY;
    }
    sim_progress_begin(int64_t(work.nx) + work.ny + work.nz, "差分反映中", "Painting Difference");
    // Has to come before the clearing, and reads no attribute bytes, so earlier paint has no
    // influence on the marks.
    mark_differences(work, difference_reference, area, marks, line.get(), line_marks.get());
    sim_progress_end();

    // 6. Clearing first.
    if (difference_clear_colours_first == 1) {
        // What is cleared follows the way of painting: the paint bit everywhere, the paint bit of
        // the target pen only, or the drawing pen's code. Painting by pen with a target set clears
        // nothing.
        const bool by_pen = difference_colour_by_pen != 0, targeted = difference_target_enabled != 0;
        if (!by_pen && !targeted) work_clear_paint(work);
        else if (!by_pen) workedit_clear_target_paint(work);
        else if (!targeted) work_clear_pen_code(work, valid_pen(difference_pen_number));
    }
    // 7. Emphasis or the marks themselves.
    if (difference_emphasis_range > 0.0) workedit_paint_emphasis(work, difference_emphasis_range, marks);
    else workedit_apply_difference_marks(work, marks);
    // 8.
    work_free_entry_marks(marks, work);
    return 1;
}

void workedit_paint_difference(WorkModel& work, const WorkModel& base)
{
    workedit_paint_difference_result(work, base);
}
