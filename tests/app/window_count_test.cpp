// The count of the program's other top-level windows: shown windows besides the own one count,
// hidden ones and the own window (also when the own widget is a child of it) do not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "app/app_window_count.h"

TEST(WindowCount, CountsTheOtherVisibleTopLevelWindowsOnly) {
  const int32_t before = app_count_other_windows(nullptr);
  QWidget own, other, hidden;
  QWidget* child = new QWidget(&own);
  own.show();
  other.show();
  (void)hidden;
  QApplication::processEvents();
  EXPECT_EQ(app_count_other_windows(&own), before + 1);
  EXPECT_EQ(app_count_other_windows(child), before + 1);
  EXPECT_EQ(app_count_other_windows(nullptr), before + 2);
  other.hide();
  EXPECT_EQ(app_count_other_windows(&own), before);
}
