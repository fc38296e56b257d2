// What the dialog window tests share: running a window while a check looks at it, and keeping a
// screenshot of it under Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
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

// The window is wide enough for the window manager to show its whole title: the title in a bold
// face beside the frame's icon and three buttons (a desktop's title bar takes about six lines'
// height and some padding beside its text).
inline void expect_whole_title(QWidget* w) {
  QFont bold = w->font();
  bold.setBold(true);
  const int need =
      QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 6 * QFontMetrics(w->font()).height() + 16;
  EXPECT_GE(w->width(), need) << "the title \"" << w->windowTitle().toStdString() << "\" is cut";
}

// Keeps what the window shows as name in the artifacts folder (under Xvfb only, where it draws).
inline void keep(QWidget* w, const std::string& name) {
  if (on_xcb()) {
    EXPECT_TRUE(save_artifact(w->grab().toImage(), name)) << name;
  }
}

}  // namespace gui_test
