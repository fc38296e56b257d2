// Drawing of the program's own cursors (see app_cursor_shapes.h). Every image is 32 x 32 pixels,
// black lines with a white rim so that it stays visible on any background.
#include "app/app_cursor_shapes.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

#include "app/app_resources.h"

namespace {

constexpr int32_t SIZE = 32;

const Qt::CursorShape standard_shapes[CURSOR_SLOT_COUNT] = {
    Qt::ArrowCursor,     Qt::WaitCursor,     Qt::CrossCursor,     Qt::CrossCursor,      Qt::CrossCursor,
    Qt::CrossCursor,     Qt::CrossCursor,    Qt::OpenHandCursor,  Qt::SizeVerCursor,    Qt::SizeAllCursor,
    Qt::CrossCursor,     Qt::ClosedHandCursor, Qt::BusyCursor,    Qt::CrossCursor,      Qt::SizeFDiagCursor,
    Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::PointingHandCursor, Qt::PointingHandCursor};

// Draws the figure twice: a wide white rim, then the black line.
QCursor drawn(const std::function<void(QPainter&)>& figure, int32_t hot_x, int32_t hot_y) {
  QPixmap image(SIZE, SIZE);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  figure(p);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  figure(p);
  p.end();
  return QCursor(image, hot_x, hot_y);
}

// A circular arrow round the centre (the rotation cursors); double draws a second, inner one.
void circular_arrow(QPainter& p, bool twice) {
  const QRectF outer(6, 6, 20, 20);
  p.drawArc(outer, 30 * 16, 300 * 16);
  p.drawLine(QPointF(25, 10), QPointF(25, 4));
  p.drawLine(QPointF(25, 10), QPointF(19, 10));
  if (twice) p.drawArc(QRectF(11, 11, 10, 10), 210 * 16, 300 * 16);
  p.drawPoint(QPointF(16, 16));
}

void lens(QPainter& p) {
  p.drawEllipse(QRectF(3, 3, 14, 14));
  p.drawLine(QPointF(15, 15), QPointF(27, 27));
  p.drawLine(QPointF(16, 17), QPointF(26, 27));
}

void cross(QPainter& p) {
  p.drawLine(QPointF(16, 4), QPointF(16, 28));
  p.drawLine(QPointF(4, 16), QPointF(28, 16));
}

// A box corner at the hot spot, its two legs running into the box (dx, dy: +1 right/down).
QCursor box_corner(int32_t dx, int32_t dy) {
  const int32_t hx = dx > 0 ? 4 : 27, hy = dy > 0 ? 4 : 27;
  return drawn(
      [=](QPainter& p) {
        p.drawLine(QPointF(hx, hy), QPointF(hx + dx * 14, hy));
        p.drawLine(QPointF(hx, hy), QPointF(hx, hy + dy * 14));
        p.drawLine(QPointF(hx - dx * 3, hy), QPointF(hx - dx * 1, hy));
        p.drawLine(QPointF(hx, hy - dy * 3), QPointF(hx, hy - dy * 1));
      },
      hx, hy);
}

}  // namespace

int32_t app_cursor_is_drawn(int32_t slot) {
  switch (slot) {
    case CURSOR_ROTATE_247: case CURSOR_ZOOM_243: case CURSOR_BOX_257: case CURSOR_SPIN_ROTATE_238: case CURSOR_SPIN_258:
    case CURSOR_BOX_ARMED_250: case CURSOR_BOX_251: case CURSOR_BOX_252: case CURSOR_BOX_253: case CURSOR_BOX_254:
    case CURSOR_PICK_265: case CURSOR_PICK_266:
      return 1;
    default:
      return 0;
  }
}

QCursor app_make_cursor(int32_t slot) {
  if (slot < 0 || slot >= CURSOR_SLOT_COUNT) return QCursor(Qt::ArrowCursor);
  if (!app_cursor_is_drawn(slot) || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return QCursor(standard_shapes[slot]);
  switch (slot) {
    case CURSOR_ROTATE_247: return drawn([](QPainter& p) { circular_arrow(p, false); }, 16, 16);
    case CURSOR_SPIN_ROTATE_238: return drawn([](QPainter& p) { circular_arrow(p, true); }, 16, 16);
    case CURSOR_SPIN_258:
      return drawn(
          [](QPainter& p) {
            circular_arrow(p, false);
            p.drawLine(QPointF(12, 16), QPointF(20, 16));
            p.drawLine(QPointF(16, 12), QPointF(16, 20));
          },
          16, 16);
    case CURSOR_ZOOM_243:
      return drawn(
          [](QPainter& p) {
            lens(p);
            p.drawLine(QPointF(7, 10), QPointF(13, 10));  // plus: zoom in and out by dragging
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
          },
          10, 10);
    case CURSOR_BOX_257:
      return drawn(
          [](QPainter& p) {
            lens(p);
            p.drawRect(QRectF(6, 7, 8, 6));
            p.drawPoint(QPointF(10, 10));
          },
          10, 10);
    case CURSOR_BOX_ARMED_250:
      return drawn(
          [](QPainter& p) {
            cross(p);
            p.drawRect(QRectF(19, 19, 9, 7));
          },
          16, 16);
    // While the box is dragged the corner under the cursor shows where the box lies.
    case CURSOR_BOX_252: return box_corner(-1, -1);  // right of and below the first corner
    case CURSOR_BOX_253: return box_corner(-1, +1);  // right of it, not below
    case CURSOR_BOX_254: return box_corner(+1, -1);  // below it, not right
    case CURSOR_BOX_251: return box_corner(+1, +1);
    case CURSOR_PICK_265:
      return drawn(
          [](QPainter& p) {
            cross(p);
            p.drawRect(QRectF(12, 12, 8, 8));
          },
          16, 16);
    case CURSOR_PICK_266:
      return drawn(
          [](QPainter& p) {
            cross(p);
            p.drawEllipse(QRectF(11, 11, 10, 10));
          },
          16, 16);
    default: return QCursor(standard_shapes[slot]);
  }
}
