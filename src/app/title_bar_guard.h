// Keeps the title bar of every top-level window of the program on the screen: a window whose
// client area the program placed at the screen's edge (the placement saved by a session without a
// window manager, a dialog centred over a window at the top) would, once a window manager frames
// it, have its title bar above or left of the screen, where it can be neither seen nor grabbed.
// UI thread only; allocates its event filter once.
#pragma once

#include <QRect>

// The frame's top left corner that keeps the title bar on the screen: frame moved right and down
// by as much as it stands left of and above the available area, only when the client area stands
// inside it there (a window the user dragged partly off the screen is left alone). The frame's
// own corner when nothing needs to move.
QPoint app_title_bar_kept_place(const QRect& frame, const QRect& client, const QRect& available);

// Installs the guard on the application: each top-level window, when it is exposed after a show,
// is moved by app_title_bar_kept_place. Installing twice installs one guard.
void app_install_title_bar_guard();
