// The program's own cursors: drawn images where the system has no such shape, with the hot spot
// where the pointer acts; while a zoom box is dragged the corner cursor's legs run into the box,
// whichever side of the first corner the pointer is on.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "app/app_cursor_shapes.h"
#include "app/app_resources.h"

namespace cursor_test {

namespace {

bool dark(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
  const QRgb c = image.pixel(x, y);
  return qAlpha(c) > 128 && qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64;
}

TEST(Cursors, BoxCornersPointIntoTheBox) {
  struct Case {
    int32_t slot;
    int dx, dy;  // where the box lies from the pointer: +1 right / below
  };
  // 252: the pointer is right of and below the first corner, so the box lies up and to the left.
  const Case cases[] = {{CURSOR_BOX_252, -1, -1}, {CURSOR_BOX_253, -1, +1}, {CURSOR_BOX_254, +1, -1}, {CURSOR_BOX_251, +1, +1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const QCursor cursor = app_make_cursor(c.slot);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint hot = cursor.hotSpot();
    EXPECT_TRUE(dark(image, hot.x(), hot.y()));
    EXPECT_TRUE(dark(image, hot.x() + 8 * c.dx, hot.y()));
    EXPECT_TRUE(dark(image, hot.x(), hot.y() + 8 * c.dy));
    EXPECT_FALSE(dark(image, hot.x() - 8 * c.dx, hot.y()));
    EXPECT_FALSE(dark(image, hot.x(), hot.y() - 8 * c.dy));
  }
}

TEST(Cursors, DrawnWhereTheSystemHasNoShapeStandardElsewhere) {
  for (int32_t slot = 0; slot < CURSOR_SLOT_COUNT; ++slot) {
    SCOPED_TRACE(slot);
    const QCursor cursor = app_make_cursor(slot);
    if (app_cursor_is_drawn(slot)) {
      ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
      const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(image.size(), QSize(32, 32));
      // The hot spot lies on the figure or within its rim.
      const QPoint hot = cursor.hotSpot();
      EXPECT_GT(qAlpha(image.pixel(hot)), 0);
    } else {
      EXPECT_NE(cursor.shape(), Qt::BitmapCursor);
    }
  }
  EXPECT_EQ(app_make_cursor(CURSOR_ARROW).shape(), Qt::ArrowCursor);
  EXPECT_EQ(app_make_cursor(CURSOR_WAIT).shape(), Qt::WaitCursor);
}

}  // namespace

}  // namespace cursor_test
