// Helpers shared by the cutting step's source files; not part of the folder's interface.
#pragma once

#include <cstdint>

// A node index from a double, clamped far outside any grid so that the conversion is defined.
inline int32_t work_cut_index_from(double v)
{
    if (!(v > -1e9)) return -1000000000;  // also NaN
    if (v > 1e9) return 1000000000;
    return static_cast<int32_t>(v);
}

inline int32_t work_cut_clamp_index(int32_t v, int32_t last)
{
    if (v < 0) return 0;
    if (v > last) return last;
    return v;
}

// Heap stores counted by the last cut of the view whose lines run along line_axis.
int64_t work_cut_view_heap_stores(int32_t line_axis);
