// The interval kernel's subtraction, inline for the cut's per-line path: the same code serves
// the folder's kernel functions and the cutting step, so both give the same entries. Internal to
// the folder; works in place on the caller's buffers, allocates nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "workmodel/work_model.h"

namespace work_interval_kernel {

// What a subtraction writes besides the positions.
struct CutTarget {
  double* positions;
  uint8_t* attributes;  // null for a plain list
  int32_t* values;      // null for a plain list
  uint8_t low_attribute, high_attribute;  // new end at lo, at hi
  int32_t low_value, high_value;
  // Recording (null removed: not recorded).
  double* removed;
  int32_t* removed_count;
  double* volume_sum;
  double area;
  double layer_pitch, layer_origin;
};

inline void set_end(CutTarget& t, int32_t index, double position, bool low) {
  t.positions[index] = position;
  if (t.attributes != nullptr) {
    t.attributes[index] = low ? t.low_attribute : t.high_attribute;
    t.values[index] = low ? t.low_value : t.high_value;
  }
}

inline void record(CutTarget& t, double from, double to, double counted_length) {
  if (t.removed == nullptr) return;
  t.removed[(*t.removed_count)++] = from;
  t.removed[(*t.removed_count)++] = to;
  *t.volume_sum += counted_length * t.area;
}

// Moves entries [from, n) to start at index `to`.
inline void move_entries(CutTarget& t, int32_t to, int32_t from, int32_t n) {
  if (from >= n) return;
  const size_t k = static_cast<size_t>(n - from);
  std::memmove(t.positions + to, t.positions + from, k * sizeof(double));
  if (t.attributes != nullptr) {
    std::memmove(t.attributes + to, t.attributes + from, k);
    std::memmove(t.values + to, t.values + from, k * sizeof(int32_t));
  }
}

// The thin-layer rule for a cut [lo, hi] strictly inside segment i (recorded cuts only). Returns
// true when it applied.
inline bool cut_thin_layer(CutTarget& t, int32_t i, double lo, double hi) {
  const double p = t.layer_pitch;
  const double o = t.layer_origin;
  if (!(p > hi - lo)) return false;
  const double below = std::trunc((lo - o) / p);
  const double above = std::ceil((hi - o) / p);
  if (below + 1.0 != above) return false;
  const double s = t.positions[i];
  const double e = t.positions[i + 1];
  if (std::trunc((e - o) / p) == below) {
    set_end(t, i + 1, lo, true);
    record(t, lo, e, hi - lo);
    return true;
  }
  if (above == std::ceil((s - o) / p)) {
    set_end(t, i, hi, false);
    record(t, s, hi, hi - lo);
    return true;
  }
  return false;
}

inline int32_t subtract(CutTarget& t, int32_t& count, double lo, double hi, int32_t room) {
  if (t.removed_count != nullptr) *t.removed_count = 0;
  if (!(lo < hi)) return 0;
  double* p = t.positions;
  int32_t n = count;
  bool changed = false;
  int32_t i = 0;
  while (i + 1 < n) {
    const double s = p[i];
    const double e = p[i + 1];
    if (hi <= s) break;  // this and every later segment lie above the cut
    if (lo >= e) {
      i += 2;
      continue;
    }
    if (lo <= s && hi >= e) {
      // Covered: the segment goes, the rest moves down one pair.
      record(t, s, e, e - s);
      move_entries(t, i, i + 2, n);
      n -= 2;
      changed = true;
      continue;
    }
    if (lo > s && hi < e) {
      // Strictly inside: nothing else can be touched by this cut.
      if (t.removed != nullptr && cut_thin_layer(t, i, lo, hi)) {
        changed = true;
        break;
      }
      if (n + 2 > room) return WORK_CELL_NO_ROOM;  // a split happens only when nothing else changed
      move_entries(t, i + 2, i, n);                 // entries i.. move up one pair
      set_end(t, i + 1, lo, true);
      set_end(t, i + 2, hi, false);
      record(t, lo, hi, hi - lo);
      n += 2;
      changed = true;
      break;
    }
    if (lo <= s) {
      record(t, s, hi, hi - s);
      set_end(t, i, hi, false);
    } else {
      record(t, lo, e, e - lo);
      set_end(t, i + 1, lo, true);
    }
    changed = true;
    i += 2;
  }
  count = n;
  return changed ? 1 : 0;
}

// work_cut_interval_recorded, inline.
inline int32_t cut_recorded(double* positions, uint8_t* attributes, int32_t* values, int32_t& count,
                            double layer_pitch, double layer_origin, double area, double& volume_sum,
                            double* removed, int32_t& removed_count, double lo, double hi,
                            const uint8_t new_attributes[2], const int32_t new_values[2], int32_t room) {
  CutTarget t{positions,     attributes,    values,       new_attributes[0], new_attributes[1],
              new_values[0], new_values[1], removed,      &removed_count,    &volume_sum,
              area,          layer_pitch,   layer_origin};
  return subtract(t, count, lo, hi, room);
}

}  // namespace work_interval_kernel
