// The wait cursor while a command works on the work or its files: shown over the main window for
// the life of the object, never in silent runs or without a window.
#pragma once

#include <QApplication>

#include "app/main_window.h"
#include "run/command_line_flags.h"

struct AppWaitCursor {
  bool on = false;
  AppWaitCursor() {
    on = QApplication::instance() != nullptr && main_window != nullptr && !silent_mode;
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~AppWaitCursor() {
    if (on) QApplication::restoreOverrideCursor();
  }
  AppWaitCursor(const AppWaitCursor&) = delete;
  AppWaitCursor& operator=(const AppWaitCursor&) = delete;
};
