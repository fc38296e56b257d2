// Removed volume: the change of material between the previous and the current undo level.
#include "platform/platform.h"
#include "workmodel/work_model.h"
#include "platform/shell_values.h"

namespace {

// Positions are read as start/end pairs, so {0, 4, 6, 10} with n = 4 gives 4 + 4 = 8. An unpaired
// last position is left out by the k + 1 < n test.
double solid_length(const double* p, int32_t n) {
  double sum = 0.0;
  for (int32_t k = 0; k + 1 < n; k += 2) sum += p[k + 1] - p[k];
  return sum;
}

}  // namespace

// Sums cell length changes times the area each cell stands for. The result is after minus before,
// so lost material counts as negative.
void work_volume_difference_grid(int32_t capacity, int32_t inner_count, int32_t outer_count,
                                 const int32_t* previous_counts, const double* previous_positions,
                                 const int32_t* current_counts, const double* current_positions,
                                 int64_t& out_changed_cells, double& out_volume) {
  out_changed_cells = 0;
  out_volume = 0.0;
  for (int32_t o = 0; o < outer_count; ++o) {
    double outer_weight = work_pitch_squared;
    // Border rows and columns stand for half a pitch square and corners for a quarter. On a 3 x 3
    // grid the weights add up to 4 x 0.25 + 4 x 0.5 + 1 = 4 pitch squares, the area between the
    // outer lines.
    if (o == 0 || o == outer_count - 1) outer_weight *= 0.5;
    for (int32_t i = 0; i < inner_count; ++i) {
      double w = outer_weight;
      if (i == 0 || i == inner_count - 1) w *= 0.5;
      // The outer index is widened before the multiplication, so a large grid does not overflow 32
      // bits.
      const int64_t cell = i + static_cast<int64_t>(o) * inner_count;
      // Read in place: the lengths need no scratch copy of the cells.
      const int32_t n_before = previous_counts[cell];
      const int32_t n_after = current_counts[cell];
      const double before =
          n_before > 0 ? solid_length(work_cell_positions(previous_positions, previous_counts, cell, capacity), n_before)
                       : 0.0;
      const double after =
          n_after > 0 ? solid_length(work_cell_positions(current_positions, current_counts, cell, capacity), n_after)
                      : 0.0;
      // Exact comparison works because work_undo_push copies the positions byte for byte: an
      // untouched cell gives the identical sum.
      if (after != before) {
        ++out_changed_cells;
        out_volume += (after - before) * w;
      }
    }
  }
}

double work_compute_removed_volume() {
  // Cleared first, so that every early return leaves the global at the 0.0 it returns.
  removed_volume = 0.0;
  if (work_defined == 0) return 0.0;
  const WorkModel& work = work_models[current_work_index];
  const WorkLevelArrays& l = work.level_arrays;
  if (work.nx <= 0 || l.z_counts == nullptr) return 0.0;
  // The work as it was made or loaded (an undo back to it too) has nothing removed: the level the
  // ring holds before it is a later one.
  if (work.levels_behind <= 0) return 0.0;
  // Steps back as work_undo_back does: from level 0 with highest_level 4, the previous level is 4.
  int32_t p = work.current_level - 1;
  if (p < 0) p = work.highest_level;
  const int32_t c = work.current_level;
  int64_t changed_x, changed_y, changed_z;
  double volume_x, volume_y, volume_z;
  // Each call names its grid's fastest running index first. Swapping the two counts would misplace
  // the cells and the half-weight borders.
  work_volume_difference_grid(work.capacity_x, work.ny, work.nz, l.x_counts[p], l.x_positions[p], l.x_counts[c],
                              l.x_positions[c], changed_x, volume_x);
  work_volume_difference_grid(work.capacity_y, work.nz, work.nx, l.y_counts[p], l.y_positions[p], l.y_counts[c],
                              l.y_positions[c], changed_y, volume_y);
  work_volume_difference_grid(work.capacity_z, work.nx, work.ny, l.z_counts[p], l.z_positions[p], l.z_counts[c],
                              l.z_positions[c], changed_z, volume_z);
  double volume;
  // The three grids measure the same change, so one is chosen, not their sum: the one with the
  // most changed cells. Ties go to z, then x: counts of x 40, y 40, z 10 take volume_x.
  if (changed_z >= changed_x && changed_z >= changed_y)
    volume = volume_z;
  else if (changed_x >= changed_z && changed_x >= changed_y)
    volume = volume_x;
  else
    volume = volume_y;
  removed_volume = volume;
  return volume;
}
