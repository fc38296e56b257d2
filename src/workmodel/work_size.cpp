// What a work needs in memory, the room there is for it, and the last work refused for its size.
#include <algorithm>
#include <cmath>

#include "platform/os_info.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"

WorkSizeRefusal work_size_refusal = {};

namespace {

// Bytes the model addresses at most: all levels' grid arrays, the level lists and the block ids.
constexpr double WORK_BYTE_LIMIT = 1125899906842624.0;  // 2^50
// Below this a work is made without asking the system for its free memory.
constexpr double ASK_ROOM_FROM = 64.0 * 1024.0 * 1024.0;

}  // namespace

double work_bytes_needed(double nx, double ny, double nz, int32_t levels) {
  if (!(nx >= 0.0) || !(ny >= 0.0) || !(nz >= 0.0)) return HUGE_VAL;
  const double cells = nx * ny + ny * nz + nx * nz;
  const double per_cell = 4.0 + 13.0 * DEXEL_INLINE_CAPACITY;
  // Per line: its coordinate, its display blocks, its line-index and row-bound entries.
  const double per_line = 48.0;
  const double per_level = 174.0;
  const double l = std::max(1, levels);
  return l * (cells * per_cell + per_level) + per_line * (nx + ny + nz);
}

double work_memory_room() {
  double total_physical = 0.0, available_physical = 0.0, total_page = 0.0, available_page = 0.0, total_virtual = 0.0,
         available_virtual = 0.0;
  if (app_get_memory_status(total_physical, available_physical, total_page, available_page, total_virtual,
                            available_virtual) != 1)
    return WORK_BYTE_LIMIT;
  // The figures are in kB: the free physical memory and swap, within the address space left.
  double room = (available_physical + available_page) * 1024.0;
  if (available_virtual > 0.0) room = std::min(room, available_virtual * 1024.0);
  return std::min(room, WORK_BYTE_LIMIT);
}

int32_t work_check_size(double nx, double ny, double nz, int32_t levels) {
  const double needed = work_bytes_needed(nx, ny, nz, levels);
  const bool lines_ok = nx <= 2147483647.0 && ny <= 2147483647.0 && nz <= 2147483647.0;
  if (lines_ok && needed <= ASK_ROOM_FROM) return 1;
  const double room = lines_ok ? work_memory_room() : 0.0;
  if (lines_ok && needed <= room) return 1;
  work_size_refusal.set = 1;
  work_size_refusal.lines[0] = nx;
  work_size_refusal.lines[1] = ny;
  work_size_refusal.lines[2] = nz;
  work_size_refusal.levels = std::max(1, levels);
  work_size_refusal.bytes_needed = needed;
  work_size_refusal.room = lines_ok ? room : -1.0;
  return WORK_GRID_TOO_LARGE;
}
