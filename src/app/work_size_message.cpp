// The message for a work refused because the memory cannot hold it.
#include "app/work_size_message.h"

#include <cstdio>

#include "platform/text_format.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"

namespace {

// Bytes as "660.2 GB", "12.0 MB".
std::string bytes_text(double bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  int32_t u = 0;
  // Stops at "EB", the last of the seven units, so a larger amount stays a large number of EB
  // instead of indexing past the array. 1536 bytes become 1.5 kB after one division.
  while (bytes >= 1024.0 && u < 6) {
    bytes /= 1024.0;
    ++u;
  }
  char text[64];
  // Only a value still in EB can be this large, as the loop leaves the other units below 1024;
  // three significant digits keep its text short.
  if (bytes >= 1e6) std::snprintf(text, sizeof text, "%.3g %s", bytes, units[u]);
  else std::snprintf(text, sizeof text, "%.1f %s", bytes, units[u]);
  return text;
}

// Printed from a double without decimals or exponent, so a line count above the 32-bit range still
// reads as a plain whole number.
std::string count_text(double n) { return plat_format("%.0f", n); }

}  // namespace

std::string app_memory_over_text(bool english) {
  const WorkSizeRefusal& r = work_size_refusal;
  if (!r.set) return english ? "Memory over!" : "メモリが足りません!";
  char pitch[40];
  std::snprintf(pitch, sizeof pitch, "%g", r.pitch);
  const std::string lines =
      count_text(r.lines[0]) + " x " + count_text(r.lines[1]) + " x " + count_text(r.lines[2]);
  const std::string need = bytes_text(r.bytes_needed);
  const std::string levels = std::to_string(r.levels);
  if (english) {
    std::string text = "Memory over! The work of " + lines + " grid lines (pitch " + pitch + " mm, " + levels +
                       " undo levels) would need " + need + ": ";
    // A negative room marks the axis limit, not an amount of memory, so it must be tested before
    // room is formatted as bytes.
    if (r.room < 0.0) return text + "more lines along an axis than a work holds (2147483647).";
    return text + "only " + bytes_text(r.room) + " of memory is free. It was not made.";
  }
  std::string text = "メモリが足りません! 被切削材 " + lines + " 格子線 (ピッチ " + pitch + " mm, アンドゥ " + levels +
                     " 段) に " + need + " 必要: ";
  if (r.room < 0.0) return text + "1軸の格子線が上限 (2147483647) を超えます。";
  return text + "空きメモリは " + bytes_text(r.room) + " のみ。作成しません。";
}
