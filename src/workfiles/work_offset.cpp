// The work offset operation: the destination model, the copy into a grown grid, the kernel sequence
// of each direction mode and the replacement of the work by its offset. UI thread only. Allocates
// the destination model (offset_work_model) and one scratch record per run.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/platform.h"
#include "workfiles/work_offset_internal.h"
#include "run/long_edit_guard.h"
#include "run/progress.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"
#include "workfiles/work_offset.h"

using namespace workedit_detail;

// Builds the offset beside the work and swaps it in only after every step has succeeded.
// workedit_offset_work leads the run: prepare the destination, copy the work into it, apply the
// kernels, close gaps, replace the work. The copy has to come first because kernels only add to or
// remove from what the destination holds, while reading the unchanged source. A line that fails
// does not stop the kernels; it is counted in the run's OffsetScratch, and result_of turns the
// counts into one code at the end.
WorkModel offset_work_model;

void workedit_clear_scratch(OffsetScratch& scratch) {
  std::memset(scratch.attributes, 0, sizeof scratch.attributes);
  std::memset(scratch.values, 0, sizeof scratch.values);
  scratch.lines_too_long = 0;
  scratch.lines_not_stored = 0;
}

namespace {

// One scratch record per operation (about 200 KB: kept off the stack).
std::unique_ptr<OffsetScratch> new_scratch() {
  // This form of new leaves the arrays and counters unset, hence the clear below. On failure the
  // pointer is null, which callers report as WORKEDIT_NO_MEMORY.
  std::unique_ptr<OffsetScratch> s(new (std::nothrow) OffsetScratch);
  if (s) workedit_clear_scratch(*s);
  return s;
}

// When both kinds of failure occurred, the line length is the one reported.
int32_t result_of(const OffsetScratch& s) {
  if (s.lines_too_long > 0) return WORKEDIT_LINE_TOO_LONG;
  if (s.lines_not_stored > 0) return WORKEDIT_NO_MEMORY;
  return 1;
}

// The text can promise an unchanged work because the caller shows it before the swap.
void too_long_message(const char* what_en, const char* what_ja) {
  const std::string en = std::string(what_en) + ": a dexel line would hold more than " +
                         std::to_string(DEXEL_CELL_MAX) + " entries. Nothing was changed.";
  const std::string ja = std::string(what_ja) + "：1本のデクセル線の端点が" + std::to_string(DEXEL_CELL_MAX) +
                         "個を超えるため、変更しませんでした。";
  plat_show_message(PLAT_MESSAGE_ERROR, "Offset", "オフセット", en.c_str(), ja.c_str());
}

}  // namespace

int32_t workedit_copy_into_grown_grid(const WorkModel& source, int32_t margin, WorkModel& destination) {
  auto s = new_scratch();
  if (!s) return WORKEDIT_NO_MEMORY;
  for (int axis : {2, 0, 1}) {  // Z, X, Y grid
    const GridLines a = grid_lines(source, axis);
    const GridLines b = grid_lines(destination, axis);
    for (int32_t j = 0; j < a.rows; ++j) {
      for (int32_t i = 0; i < a.columns; ++i) {
        const int64_t cell = i + static_cast<int64_t>(j) * a.columns;
        if (a.counts[cell] <= 0) continue;
        // Only the cell indexes shift, the positions along the line do not: with margin 2, cell
        // (0, 3) goes to (2, 5).
        const int32_t bi = i + margin, bj = j + margin;
        if (bi >= b.columns || bj >= b.rows) continue;
        int32_t n = 0;
        if (work_load_cell(cell, a.capacity, a.counts, a.positions, a.attributes, a.values, s->source, s->attributes,
                           s->values, n) != 1)
          continue;
        const int64_t target = bi + static_cast<int64_t>(bj) * b.columns;
        if (work_store_cell(target, b.capacity, b.counts, b.positions, b.attributes, b.values, s->source,
                            s->attributes, s->values, n) != 1)
          ++s->lines_not_stored;
      }
    }
  }
  return s->lines_not_stored > 0 ? WORKEDIT_NO_MEMORY : 1;
}

// destination must not be the work itself, since it is freed before the work is read. margin_out
// stays 0 on every failure.
int32_t workedit_prepare_offset_destination(const WorkModel& work, double distance, WorkModel& destination,
                                            int32_t& margin_out) {
  margin_out = 0;
  work_free(destination);
  destination = WorkModel{};
  // Written as a negated comparison so that a NaN pitch is refused too.
  if (work.nx <= 0 || !(work.pitch > 0.0)) return WORKEDIT_NO_WORK;
  if (!std::isfinite(distance)) return WORKEDIT_BAD_DISTANCE;
  const double cells = std::ceil(std::fabs(distance) / work.pitch);
  // The limit keeps the conversion to int32_t in range; the grown counts are checked separately
  // below.
  if (!(cells < static_cast<double>(std::numeric_limits<int32_t>::max() / 4))) return WORKEDIT_BAD_DISTANCE;
  const int32_t m = static_cast<int32_t>(cells);
  // Shrinking keeps the grid size but still reports m. With pitch 0.5, distance 1.2 gives m = 3,
  // so 100 cells become 106 and the origin moves by -1.5; distance -1.2 also gives m = 3 but
  // leaves 100 cells.
  const int32_t grow = distance > 0.0 ? m : 0;
  const int64_t counts[3] = {int64_t(work.nx) + 2 * int64_t(grow), int64_t(work.ny) + 2 * int64_t(grow),
                             int64_t(work.nz) + 2 * int64_t(grow)};
  for (int64_t c : counts)
    if (c > std::numeric_limits<int32_t>::max()) return WORKEDIT_BAD_DISTANCE;
  destination.nx = static_cast<int32_t>(counts[0]);
  destination.ny = static_cast<int32_t>(counts[1]);
  destination.nz = static_cast<int32_t>(counts[2]);
  destination.pitch = work.pitch;
  destination.level_count = 1;
  std::memcpy(destination.placement, work.placement, sizeof destination.placement);
  for (int k = 0; k < 3; ++k) destination.origin[k] = work.origin[k] - grow * work.pitch;
  int32_t rc = work_setup_grid(destination);
  if (rc == 1) rc = work_alloc(destination);
  if (rc != 1) {
    work_free(destination);
    destination.nx = 0;
    return rc;
  }
  margin_out = m;
  return 1;
}

// Expects destination to hold the copied work already. A negative distance ignores direction_mode.
int32_t workedit_offset(const WorkModel& source, int32_t margin, int32_t direction_mode, double distance,
                        WorkModel& destination) {
  auto s = new_scratch();
  if (!s) return WORKEDIT_NO_MEMORY;
  const int32_t m = margin;
  const double d = distance;
  if (d < 0.0) {
    // Each source grid acts on all three destination grids: its own, then the two reached by the
    // cross-row and cross-column kernels.
    for (int g : {GRID_Z, GRID_Y, GRID_X}) {
      workedit_erode_same(source, g, destination, m, d, *s);
      workedit_erode_cross_row(source, g, destination, m, d, *s);
      workedit_erode_cross_column(source, g, destination, m, d, *s);
    }
  } else if (direction_mode == OFFSET_NORMAL) {
    for (int g : {GRID_Z, GRID_Y, GRID_X}) {
      workedit_dilate_sphere_same(source, g, destination, m, d, *s);
      workedit_dilate_sphere_cross_row(source, g, destination, m, d, *s);
      workedit_dilate_sphere_cross_column(source, g, destination, m, d, *s);
    }
  } else if (direction_mode == OFFSET_Z) {
    workedit_extend_lines(source, destination, m, d, *s);
    workedit_stack_y_lines(source, destination, m, d, *s);
    workedit_stack_x_lines(source, destination, m, d, *s);
    // Has to follow workedit_extend_lines, because it fills between Z lines at their new length.
    workedit_fill_xy_between_columns(destination, *s);
  } else {
    workedit_dilate_disc_same(source, destination, m, d, *s);
    workedit_dilate_disc_cross_row(source, destination, m, d, *s);
    workedit_dilate_disc_cross_column(source, destination, m, d, *s);
    workedit_dilate_layer_y(source, destination, m, d, *s);
    workedit_dilate_layer_y_to_x(source, destination, m, d, *s);
    workedit_dilate_layer_x(source, destination, m, d, *s);
    workedit_dilate_layer_x_to_y(source, destination, m, d, *s);
    // Comes after the layer kernels because it reads the X and Y lines they have grown.
    workedit_fill_z_between_layers(destination, *s);
  }
  workedit_close_gaps(destination, *s);
  return result_of(*s);
}

// Neither prepares nor copies; the caller supplies the destination ready to be changed. A distance
// of 0 takes the growing branch.
int32_t workedit_offset_for_difference(const WorkModel& source, int32_t margin, double distance,
                                       WorkModel& destination) {
  auto s = new_scratch();
  if (!s) return WORKEDIT_NO_MEMORY;
  const int32_t m = margin;
  const double d = distance;
  for (int g : {GRID_Z, GRID_Y, GRID_X}) {
    if (d < 0.0) {
      workedit_erode_same(source, g, destination, m, d, *s);
      workedit_erode_cross_row(source, g, destination, m, d, *s);
      workedit_erode_cross_column(source, g, destination, m, d, *s);
    } else {
      workedit_dilate_sphere_same_clamped(source, g, destination, m, d, *s);
      workedit_dilate_sphere_cross_row_clamped(source, g, destination, m, d, *s);
      workedit_dilate_sphere_cross_column_clamped(source, g, destination, m, d, *s);
    }
  }
  workedit_close_gaps(destination, *s);
  return result_of(*s);
}

int32_t workedit_offset_work(WorkModel& work, double distance, int32_t direction_mode) {
  if (distance == 0.0) return 0;
  // Held until the function returns. The kernels pump messages, so this command can be reached
  // again during a run; the second call then leaves before it touches offset_work_model.
  const LongEditScope guard("Offset");
  if (!guard.entered()) return WORKEDIT_BUSY;
  int32_t m = 0;
  int32_t rc = workedit_prepare_offset_destination(work, distance, offset_work_model, m);
  if (rc != 1) return rc;
  // A shrunken destination has the work's own size, so its cells are copied without a shift
  // although m is not 0.
  rc = workedit_copy_into_grown_grid(work, distance > 0.0 ? m : 0, offset_work_model);
  if (rc == 1) {
    // Cells count three times because, when shrinking or growing by a ball, three kernels go over
    // each source grid.
    sim_progress_begin(3 * (work.cells_z + work.cells_x + work.cells_y), "オフセット中", "Offset");
    rc = workedit_offset(work, m, direction_mode, distance, offset_work_model);
    sim_progress_end();
  }
  // The work has not been touched yet, so dropping the destination is all the undoing needed.
  if (rc != 1) {
    work_free(offset_work_model);
    offset_work_model = WorkModel{};
    if (rc == WORKEDIT_LINE_TOO_LONG) too_long_message("The offset was not applied", "オフセットを中止しました");
    return rc;
  }
  // The result takes the work's place: its bounds, the work's inverse placement and rotated flag.
  WorkModel& result = offset_work_model;
  const double last[3] = {result.coords_x[result.last_x], result.coords_y[result.last_y],
                          result.coords_z[result.last_z]};
  for (int k = 0; k < 3; ++k) {
    result.extent_min[k] = result.origin[k];
    result.extent_max[k] = last[k];
  }
  // Preparing the destination copied only the forward placement; these must be taken over before
  // the work is freed.
  std::memcpy(result.inverse_rotation, work.inverse_rotation, sizeof result.inverse_rotation);
  std::memcpy(result.inverse_offset, work.inverse_offset, sizeof result.inverse_offset);
  result.transformed = work.transformed;
  // The order matters: the old arrays are released before work is overwritten, and
  // offset_work_model is then emptied by assignment, not by work_free, so the new arrays stay with
  // work.
  work_free(work);
  work = result;
  offset_work_model = WorkModel{};
  // Every line may have changed, so no display block can keep its old picture.
  for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
  work_line_index_invalidate(work);
  return 1;
}
