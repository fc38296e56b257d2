// What the dialog window tests share: running a window while a check looks at it, and keeping a
// screenshot of it under Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/dialog_window.h"
#include "gui_test_support.h"

namespace gui_test {

// Runs the window; look acts while it is shown, then the dialog ends with OK or Cancel.
inline int32_t show(DialogWindow* w, const std::function<void(DialogWindow*)>& look, bool ok = false) {
  QTimer::singleShot(0, w, [w, look, ok] {
    look(w);
    if (ok) w->accept();
    else w->reject();
  });
  return w->run();
}

// Keeps what the window shows as name in the artifacts folder (under Xvfb only, where it draws).
inline void keep(QWidget* w, const std::string& name) {
  if (on_xcb()) {
    EXPECT_TRUE(save_artifact(w->grab().toImage(), name)) << name;
  }
}

}  // namespace gui_test
