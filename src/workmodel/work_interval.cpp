// Interval kernel: subtraction of an interval from a cell's entry list (plain, with attributes and
// values, or recorded with the removed pieces, a volume sum and the thin-layer rule) and the union
// of an interval into a plain list. Everything works in place on the caller's buffers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "workmodel/work_model.h"
#include "workmodel/work_interval_kernel.h"

using namespace work_interval_kernel;

int32_t work_cut_interval(double* positions, uint8_t* attributes, int32_t* values, int32_t& count, double lo,
                          double hi, int32_t room) {
  CutTarget t{positions, attributes, values, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0};
  return subtract(t, count, lo, hi, room);
}

int32_t work_cut_interval_recorded(double* positions, uint8_t* attributes, int32_t* values, int32_t& count,
                                   double layer_pitch, double layer_origin, double area, double& volume_sum,
                                   double* removed, int32_t& removed_count, double lo, double hi,
                                   const uint8_t new_attributes[2], const int32_t new_values[2], int32_t room) {
  return cut_recorded(positions, attributes, values, count, layer_pitch, layer_origin, area, volume_sum, removed,
                      removed_count, lo, hi, new_attributes, new_values, room);
}

int32_t work_subtract_interval_plain(double* positions, int32_t& count, double lo, double hi, int32_t room) {
  CutTarget t{positions, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0};
  return subtract(t, count, lo, hi, room);
}

int32_t work_union_interval(double* positions, int32_t& count, double lo, double hi, int32_t room) {
  if (!(lo < hi)) return 0;
  double* p = positions;
  const int32_t n = count;
  auto insert_at = [&](int32_t k) -> int32_t {
    if (n + 2 > room) return WORK_CELL_NO_ROOM;
    if (k < n) std::memmove(p + k + 2, p + k, static_cast<size_t>(n - k) * sizeof(double));
    p[k] = lo;
    p[k + 1] = hi;
    count = n + 2;
    return 1;
  };
  if (n <= 0) return insert_at(0);
  if (hi < p[0]) return insert_at(0);
  if (lo > p[n - 1]) return insert_at(n);
  // First segment that reaches lo (one exists: lo is at most the last position).
  int32_t k = 0;
  while (k + 1 < n && p[k + 1] < lo) k += 2;
  if (p[k] > hi) return insert_at(k);
  const double start = std::min(p[k], lo);
  double end = std::max(p[k + 1], hi);
  int32_t m = k + 2;
  while (m + 1 < n && p[m] <= end) {
    end = std::max(end, p[m + 1]);
    m += 2;
  }
  const bool changed = start != p[k] || end != p[k + 1] || m != k + 2;
  p[k] = start;
  p[k + 1] = end;
  if (m != k + 2) {
    std::memmove(p + k + 2, p + m, static_cast<size_t>(n - m) * sizeof(double));
    count = n - (m - k - 2);
  }
  return changed ? 1 : 0;
}
