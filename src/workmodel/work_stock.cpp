// Block and cylinder stock, moving a work, placement snapping and orientation codes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "workmodel/geometry.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"

namespace {

const double IDENTITY_PLACEMENT[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// A grid line counts as lying on a face when it misses it only by rounding of its coordinate.
inline double face_tolerance(double pitch) { return pitch * 1e-9; }

struct GridRef {
  int32_t capacity;
  int32_t* counts;
  double* positions;
  uint8_t* attributes;
  int32_t* values;
};

GridRef grid_of(WorkModel& work, int axis) {
  switch (axis) {
    case 0: return {work.capacity_x, work.x_counts, work.x_positions, work.x_attributes, work.x_values};
    case 1: return {work.capacity_y, work.y_counts, work.y_positions, work.y_attributes, work.y_values};
    default: return {work.capacity_z, work.z_counts, work.z_positions, work.z_attributes, work.z_values};
  }
}

const double* coords_of(const WorkModel& work, int axis) {
  return axis == 0 ? work.coords_x : axis == 1 ? work.coords_y : work.coords_z;
}

int32_t lines_of(const WorkModel& work, int axis) { return axis == 0 ? work.nx : axis == 1 ? work.ny : work.nz; }

// Line count ceil(size / pitch) + 1, or 0 when it cannot be a grid (not finite, too many lines).
int32_t line_count(double size, double pitch) {
  const double n = std::trunc(std::ceil(size / pitch)) + 1.0;
  if (!std::isfinite(n) || n > 2147483647.0) return -1;
  return n < 0.0 ? 0 : static_cast<int32_t>(n);
}

// True when a grid over sizes x, y, z at the pitch needs more lines or memory than there is:
// work_size_refusal then says what it would need.
bool refused_for_size(double x, double y, double z, double pitch, int32_t levels) {
  work_size_refusal = WorkSizeRefusal{};
  // A size below zero is no grid at all: refused later as degenerate, not for its size.
  const double n[3] = {std::max(0.0, std::ceil(x / pitch) + 1.0), std::max(0.0, std::ceil(y / pitch) + 1.0),
                       std::max(0.0, std::ceil(z / pitch) + 1.0)};
  if (work_check_size(n[0], n[1], n[2], levels) == 1) return false;
  work_size_refusal.pitch = pitch;
  return true;
}

bool all_finite(const double* v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// Stores a list of at most the inline capacity into a fresh (inline) cell of a newly allocated grid.
inline void put_inline(GridRef& g, int64_t cell, const double* list, int32_t n) {
  double* p = g.positions + cell * g.capacity;
  uint8_t* a = g.attributes + cell * g.capacity;
  int32_t* v = g.values + cell * g.capacity;
  for (int32_t k = 0; k < n; ++k) {
    p[k] = list[k];
    a[k] = 0;
    v[k] = 0;
  }
  g.counts[cell] = n;
}

// Set-up and allocation with the given line counts; on failure nx = 0 and nothing stays allocated.
int32_t prepare(WorkModel& work, const int32_t lines[3], double pitch) {
  if (lines[0] < 0 || lines[1] < 0 || lines[2] < 0) {
    work.nx = 0;
    return WORK_GRID_TOO_LARGE;
  }
  work.nx = lines[0];
  work.ny = lines[1];
  work.nz = lines[2];
  work.pitch = pitch;
  int32_t code = work_setup_grid(work);
  if (code == 1) code = work_alloc(work);
  if (code != 1) {
    work_free(work);
    work.nx = 0;
  }
  return code;
}

}  // namespace

void work_update_transformed(WorkModel& work) {
  bool identity = true;
  for (int k = 0; k < 12; ++k) identity = identity && work.placement[k] == IDENTITY_PLACEMENT[k];
  work.transformed = identity ? 0 : 1;
}

int32_t work_create_box_placed(WorkModel& work, const double box[6], const double placement[12], double pitch) {
  work_free(work);
  work.nx = 0;
  if (!(pitch > 0.0) || !std::isfinite(pitch) || !all_finite(box, 6)) return WORK_GRID_DEGENERATE;
  // A degenerate placement would spread NaN through every cut: refuse it before anything is made.
  double inverse[9];
  if (!all_finite(placement, 12) || geom_mat3_inverse(placement, inverse) != 1) return WORK_PLACEMENT_SINGULAR;

  // A box the memory cannot hold is refused before anything of it is made.
  if (refused_for_size(box[3] - box[0], box[4] - box[1], box[5] - box[2], pitch, work.level_count))
    return WORK_GRID_TOO_LARGE;
  const int32_t lines[3] = {line_count(box[3] - box[0], pitch), line_count(box[4] - box[1], pitch),
                            line_count(box[5] - box[2], pitch)};
  std::memmove(work.placement, placement, sizeof work.placement);  // may be the record's own placement
  std::memcpy(work.origin, box, 3 * sizeof(double));
  const int32_t code = prepare(work, lines, pitch);
  if (code != 1) return code;

  for (int k = 0; k < 3; ++k) {
    work.extent_min[k] = box[k];
    work.extent_max[k] = box[3 + k];
  }
  // Z grid (y outer, x inner), then Y grid (x outer, z inner), then X grid (z outer, y inner).
  const double tolerance = face_tolerance(pitch);
  for (int axis : {2, 1, 0}) {
    const int ai = (axis + 1) % 3, aj = (axis + 2) % 3;
    const int32_t ni = lines_of(work, ai), nj = lines_of(work, aj);
    const double* ci = coords_of(work, ai);
    const double* cj = coords_of(work, aj);
    const bool beyond_i = ci[ni - 1] > box[3 + ai] + tolerance;
    const bool beyond_j = cj[nj - 1] > box[3 + aj] + tolerance;
    GridRef g = grid_of(work, axis);
    const double solid[2] = {box[axis], box[3 + axis]};
    for (int32_t j = 0; j < nj; ++j) {
      for (int32_t i = 0; i < ni; ++i) {
        const int64_t cell = i + static_cast<int64_t>(j) * ni;
        const bool empty = (i == ni - 1 && beyond_i) || (j == nj - 1 && beyond_j);
        put_inline(g, cell, solid, empty ? 0 : 2);
      }
    }
  }
  std::memset(work.side_flags, 0, 6);
  std::memcpy(work.inverse_rotation, inverse, sizeof inverse);
  work_update_transformed(work);
  for (int k = 0; k < 3; ++k) work.inverse_offset[k] = -placement[9 + k];
  work.start = WorkStart{};
  work.start.kind = WORK_START_BOX;
  std::memcpy(work.start.box, box, sizeof work.start.box);
  work.start.serial = work.line_serial;
  return 1;
}

int32_t work_create_box(WorkModel& work, const double box[6], double pitch) {
  return work_create_box_placed(work, box, IDENTITY_PLACEMENT, pitch);
}

int32_t work_create_cylinder(WorkModel& work, const double start_centre[3], int32_t axis, double length,
                             double outer_radius, double inner_radius, double pitch) {
  work_free(work);
  work.nx = 0;
  if (axis < 0 || axis > 2 || !all_finite(start_centre, 3)) return WORK_BAD_ARGUMENT;
  if (!(pitch > 0.0) || !std::isfinite(pitch)) return WORK_GRID_DEGENERATE;
  // The bore must lie inside the outer radius, or the entry lists would come out of order.
  if (!(length > 0.0) || !(outer_radius > 0.0) || !std::isfinite(length) || !std::isfinite(outer_radius) ||
      !(inner_radius >= 0.0) || !(inner_radius < outer_radius))
    return WORK_BAD_ARGUMENT;

  const int b = (axis + 1) % 3, c = (axis + 2) % 3;
  {
    double sizes[3];
    sizes[axis] = length;
    sizes[b] = sizes[c] = 2.0 * std::ceil(outer_radius / pitch) * pitch;
    if (refused_for_size(sizes[0], sizes[1], sizes[2], pitch, work.level_count)) return WORK_GRID_TOO_LARGE;
  }
  const double t_real = std::trunc(std::ceil(outer_radius / pitch));
  const int32_t across = t_real * 2.0 + 1.0 > 2147483647.0 ? -1 : static_cast<int32_t>(t_real) * 2 + 1;
  const int32_t t = static_cast<int32_t>((across - 1) / 2);
  int32_t lines[3];
  lines[axis] = line_count(length, pitch);
  lines[b] = lines[c] = across;
  std::memcpy(work.placement, IDENTITY_PLACEMENT, sizeof work.placement);
  work.origin[axis] = start_centre[axis];
  work.origin[b] = start_centre[b] - t * pitch;
  work.origin[c] = start_centre[c] - t * pitch;
  const int32_t code = prepare(work, lines, pitch);
  if (code != 1) return code;

  std::memcpy(work.inverse_rotation, IDENTITY_PLACEMENT, 9 * sizeof(double));
  for (double& o : work.inverse_offset) o = 0.0;
  work.transformed = 0;
  work.extent_min[axis] = start_centre[axis];
  work.extent_max[axis] = start_centre[axis] + length;
  for (int k : {b, c}) {
    work.extent_min[k] = start_centre[k] - outer_radius;
    work.extent_max[k] = start_centre[k] + outer_radius;
  }

  const double r2_outer = outer_radius * outer_radius;
  const double r2_inner = inner_radius * inner_radius;
  const double end_along = start_centre[axis] + length;
  const double tolerance = face_tolerance(pitch);
  for (int line : {2, 1, 0}) {
    const int ai = (line + 1) % 3, aj = (line + 2) % 3;
    const int32_t ni = lines_of(work, ai), nj = lines_of(work, aj);
    const double* ci = coords_of(work, ai);
    const double* cj = coords_of(work, aj);
    GridRef g = grid_of(work, line);
    const double centre = start_centre[line];
    for (int32_t j = 0; j < nj; ++j) {
      for (int32_t i = 0; i < ni; ++i) {
        const int64_t cell = i + static_cast<int64_t>(j) * ni;
        if (line == axis) {
          const double di = ci[i] - start_centre[ai];
          const double dj = cj[j] - start_centre[aj];
          const double rho2 = di * di + dj * dj;
          const double solid[2] = {start_centre[axis], end_along};
          put_inline(g, cell, solid, (rho2 > r2_outer || rho2 < r2_inner) ? 0 : 2);
          continue;
        }
        // A cross line: one of its cross axes is the cylinder axis, the other the remaining one.
        const double w = (ai == axis) ? ci[i] : cj[j];
        const double u = (ai == axis) ? cj[j] : ci[i];
        const int remaining = (ai == axis) ? aj : ai;
        const double d = u - start_centre[remaining];
        if (w > end_along + tolerance || std::fabs(d) > outer_radius) {
          put_inline(g, cell, nullptr, 0);
          continue;
        }
        const double outer = std::sqrt(r2_outer - d * d);
        if (std::fabs(d) < inner_radius) {
          // Two segments: more than the inline slots hold, so the cell goes through the store.
          const double inner = std::sqrt(r2_inner - d * d);
          const double solid[4] = {centre - outer, centre - inner, centre + inner, centre + outer};
          const uint8_t attributes[4] = {0, 0, 0, 0};
          const int32_t values[4] = {0, 0, 0, 0};
          const int32_t stored =
              work_store_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, solid, attributes,
                              values, 4);
          if (stored != 1) {
            work_free(work);
            work.nx = 0;
            return stored;
          }
        } else {
          const double solid[2] = {centre - outer, centre + outer};
          put_inline(g, cell, solid, 2);
        }
      }
    }
  }
  work.start = WorkStart{};
  work.start.kind = WORK_START_CYLINDER;
  std::memcpy(work.start.centre, start_centre, sizeof work.start.centre);
  work.start.axis = axis;
  work.start.length = length;
  work.start.outer = outer_radius;
  work.start.inner = inner_radius;
  work.start.serial = work.line_serial;
  return 0;
}

void work_shift(WorkModel& work, const double vector[3]) {
  for (int k = 0; k < 3; ++k) {
    work.placement[9 + k] += vector[k];
    work.inverse_offset[k] -= vector[k];
    if (work.extent_min != nullptr) work.extent_min[k] += vector[k];
    if (work.extent_max != nullptr) work.extent_max[k] += vector[k];
  }
}

void work_snap_placement_matrix(const double source[12], double target[12]) {
  std::memmove(target, source, 12 * sizeof(double));
  for (int k = 0; k < 12; ++k) {
    const double v = target[k];
    if (std::fabs(v) < 1e-9)
      target[k] = 0.0;
    else if (std::fabs(v + 1.0) < 1e-4)
      target[k] = -1.0;
    else if (std::fabs(v - 1.0) < 1e-4)
      target[k] = 1.0;
  }
  for (int image = 0; image < 3; ++image) {
    double* m = target + 3 * image;
    for (int k = 0; k < 3; ++k) {
      if (m[k] == 1.0 || m[k] == -1.0) {
        m[(k + 1) % 3] = 0.0;
        m[(k + 2) % 3] = 0.0;
      }
    }
  }
}

int32_t work_classify_orientation(const WorkModel& work) {
  const double* m = work.placement;
  // Per code: index and value of the X-image entry, then of the Y-image entry.
  struct Code {
    int32_t code;
    int x_index;
    double x_value;
    int y_index;
    double y_value;
  };
  static const Code codes[24] = {
      {1, 0, 1, 4, 1},    {2, 1, 1, 3, -1},   {3, 0, -1, 4, -1},  {4, 1, -1, 3, 1},    // m8 = 1
      {5, 0, 1, 4, -1},   {6, 1, 1, 3, 1},    {7, 0, -1, 4, 1},   {8, 1, -1, 3, -1},   // m8 = -1
      {11, 0, 1, 5, -1},  {12, 2, -1, 3, -1}, {13, 0, -1, 5, 1},  {14, 2, 1, 3, 1},    // m7 = 1
      {15, 0, 1, 5, 1},   {16, 2, 1, 3, -1},  {17, 0, -1, 5, -1}, {18, 2, -1, 3, 1},   // m7 = -1
      {21, 2, -1, 4, 1},  {22, 1, 1, 5, 1},   {23, 2, 1, 4, -1},  {24, 1, -1, 5, -1},  // m6 = 1
      {25, 2, 1, 4, 1},   {26, 1, 1, 5, -1},  {27, 2, -1, 4, -1}, {28, 1, -1, 5, 1},   // m6 = -1
  };
  int group = -1;
  if (m[8] == 1.0)
    group = 0;
  else if (m[8] == -1.0)
    group = 1;
  else if (m[7] == 1.0)
    group = 2;
  else if (m[7] == -1.0)
    group = 3;
  else if (m[6] == 1.0)
    group = 4;
  else if (m[6] == -1.0)
    group = 5;
  if (group >= 0) {
    for (int k = 4 * group; k < 4 * group + 4; ++k) {
      const Code& c = codes[k];
      if (m[c.x_index] == c.x_value && m[c.y_index] == c.y_value) return c.code;
    }
  }
  if (m[0] == 1.0) return 101;
  if (m[4] == 1.0) return 103;
  return 0;
}
