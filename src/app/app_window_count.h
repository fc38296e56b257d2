// The number of other top-level windows, which the version and environment dialog shows and
// refreshes on its timer. A desktop here does not hand one program the windows of the others, so
// the count is of this program's own visible top-level windows (dialogs, tool windows, the tool
// display) other than the given one.
// UI thread only. Allocates nothing of its own.
#pragma once

#include <cstdint>

class QWidget;

// Visible top-level windows of the program other than own's window (own may be null: all count).
int32_t app_count_other_windows(const QWidget* own);
