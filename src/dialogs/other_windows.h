// The count of other top-level windows that the version and environment dialog shows. On an X11
// display the window manager keeps the list of every program's managed top-level windows on the
// root window (_NET_CLIENT_LIST); the count is that list less the dialog's own window. Where there
// is no such list (a Wayland or offscreen session, an X server without a window manager that keeps
// it) only this program's own visible top-level windows are counted.
//
// UI thread only (it uses the application's own display connection). Allocates nothing it keeps.
#pragma once

#include <cstdint>

class QWidget;

// The windows of the window manager's client list other than own_window (an X window id; 0
// leaves none out), or -1 when the display is not X11 or its root window carries no client list.
int32_t dlg_count_client_list_windows(uint64_t own_window);
// The count the dialog shows: the client list less own's window, or else this program's visible
// top-level windows other than own (own may be null).
int32_t dlg_count_other_top_level_windows(const QWidget* own);
