// Helpers of the offset and difference-painting tests: reading a line by its cross coordinates,
// visiting every entry with its point and attribute byte, and filling an allocated model with a box.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "simulation/sim_reset.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace edit_test {

// Axes of a grid (selector = line axis): column (line + 1) % 3, row (line + 2) % 3.
inline int column_axis(int grid) { return (grid + 1) % 3; }
inline int row_axis(int grid) { return (grid + 2) % 3; }
inline int32_t count_along(const WorkModel& w, int axis) { return axis == 0 ? w.nx : axis == 1 ? w.ny : w.nz; }
inline const double* coords_along(const WorkModel& w, int axis) {
  return axis == 0 ? w.coords_x : axis == 1 ? w.coords_y : w.coords_z;
}
inline void grid_arrays(const WorkModel& w, int grid, int32_t*& counts, double*& positions, uint8_t*& attributes,
                        int32_t*& values, int32_t& capacity) {
  if (grid == GRID_Z) counts = w.z_counts, positions = w.z_positions, attributes = w.z_attributes, values = w.z_values,
                      capacity = w.capacity_z;
  else if (grid == GRID_X) counts = w.x_counts, positions = w.x_positions, attributes = w.x_attributes,
                           values = w.x_values, capacity = w.capacity_x;
  else counts = w.y_counts, positions = w.y_positions, attributes = w.y_attributes, values = w.y_values,
       capacity = w.capacity_y;
}
inline int32_t index_of(const WorkModel& w, int axis, double coordinate) {
  return static_cast<int32_t>(std::lround((coordinate - w.origin[axis]) / w.pitch));
}

// The positions of the line of grid at the given coordinates of its column and row axes.
inline std::vector<double> line_at(const WorkModel& w, int grid, double column, double row) {
  int32_t *counts, *values, capacity;
  double* positions;
  uint8_t* attributes;
  grid_arrays(w, grid, counts, positions, attributes, values, capacity);
  const int32_t i = index_of(w, column_axis(grid), column), j = index_of(w, row_axis(grid), row);
  const int64_t cell = i + int64_t{j} * count_along(w, column_axis(grid));
  std::vector<double> out(static_cast<size_t>(counts[cell]));
  int32_t n = 0;
  work_load_cell_positions(cell, capacity, counts, positions, out.data(), n);
  return out;
}

// Stores positions (attribute 0, value 0) into the line at the given cross coordinates.
inline void set_line(WorkModel& w, int grid, double column, double row, const std::vector<double>& p) {
  const std::vector<uint8_t> a(p.size(), 0);
  const std::vector<int32_t> v(p.size(), 0);
  const int32_t i = index_of(w, column_axis(grid), column), j = index_of(w, row_axis(grid), row);
  ASSERT_EQ(work_store_grid_cell(w, grid, i, j, p.data(), a.data(), v.data(), static_cast<int32_t>(p.size())), 1);
}

struct Entry {
  int grid;
  int64_t cell;
  int32_t index;
  double point[3];
  uint8_t attribute;
  int32_t value;
};

// Every entry of the three grids (Z, X, Y) with its point in work coordinates.
inline std::vector<Entry> entries(const WorkModel& w) {
  std::vector<Entry> out;
  for (int grid : {GRID_Z, GRID_X, GRID_Y}) {
    int32_t *counts, *values, capacity;
    double* positions;
    uint8_t* attributes;
    grid_arrays(w, grid, counts, positions, attributes, values, capacity);
    const int ca = column_axis(grid), ra = row_axis(grid);
    const int32_t nc = count_along(w, ca), nr = count_along(w, ra);
    std::vector<double> p(DEXEL_CELL_MAX);
    std::vector<uint8_t> a(DEXEL_CELL_MAX);
    std::vector<int32_t> v(DEXEL_CELL_MAX);
    for (int32_t j = 0; j < nr; ++j)
      for (int32_t i = 0; i < nc; ++i) {
        const int64_t cell = i + int64_t{j} * nc;
        int32_t n = 0;
        work_load_cell(cell, capacity, counts, positions, attributes, values, p.data(), a.data(), v.data(), n);
        for (int32_t e = 0; e < n; ++e) {
          Entry en{grid, cell, e, {0, 0, 0}, a[e], v[e]};
          en.point[ca] = coords_along(w, ca)[i];
          en.point[ra] = coords_along(w, ra)[j];
          en.point[grid] = p[e];
          out.push_back(en);
        }
      }
  }
  return out;
}

inline std::vector<uint8_t> all_attributes(const WorkModel& w) {
  std::vector<uint8_t> out;
  for (const Entry& e : entries(w)) out.push_back(e.attribute);
  return out;
}

// Every line of the three grids whose cross coordinates lie in the closed box gets the box's span.
inline void fill_box(WorkModel& w, const double box[6]) {
  for (int grid : {GRID_Z, GRID_X, GRID_Y}) {
    const int ca = column_axis(grid), ra = row_axis(grid);
    for (int32_t j = 0; j < count_along(w, ra); ++j)
      for (int32_t i = 0; i < count_along(w, ca); ++i) {
        const double c = coords_along(w, ca)[i], r = coords_along(w, ra)[j];
        if (c < box[ca] || c > box[3 + ca] || r < box[ra] || r > box[3 + ra]) continue;
        const double span[2] = {box[grid], box[3 + grid]};
        const uint8_t a[2] = {0, 0};
        const int32_t v[2] = {0, 0};
        work_store_grid_cell(w, grid, i, j, span, a, v, 2);
      }
  }
}

// A base shape on the work's grid grown by the margin cells, holding a box.
inline void make_base_shape(const WorkModel& work, WorkModel& base, const double box[6]) {
  double first[3], last[3];
  int32_t margins[3];
  workfile_setup_margin_grid(work, base, first, last, margins);
  base.pitch = work.pitch;
  for (int k = 0; k < 12; ++k) base.placement[k] = work.placement[k];
  ASSERT_EQ(work_setup_grid_single_block(base), 1);
  ASSERT_EQ(work_alloc(base), 1);
  fill_box(base, box);
}

// Distance of a point from a closed box.
inline double box_distance(const double box[6], const double p[3]) {
  double s = 0;
  for (int k = 0; k < 3; ++k) {
    const double d = p[k] < box[k] ? box[k] - p[k] : p[k] > box[3 + k] ? p[k] - box[3 + k] : 0.0;
    s += d * d;
  }
  return std::sqrt(s);
}

class EditTest : public ::testing::Test {
 protected:
  std::vector<std::string> messages;
  static EditTest* current;

  void SetUp() override {
    work_model_reset();
    plat_reset();
    def_reset_state();
    workfile_reset();
    sim_reset_state();
    current = this;
    plat_set_message_handler([](int, const std::string&, const std::string& text) {
      if (current) current->messages.push_back(text);
    });
    undo_level_count = 1;
    work_models[0].level_count = 1;
  }
  void TearDown() override {
    plat_set_message_handler(nullptr);
    current = nullptr;
    work_model_reset();
    workfile_reset();
    def_reset_state();
  }
  WorkModel& work() { return work_models[0]; }
  void make_work(const double box[6], double pitch) {
    work().level_count = 1;
    ASSERT_EQ(work_create_box(work(), box, pitch), 1);
  }
};
inline EditTest* EditTest::current = nullptr;

}  // namespace edit_test
