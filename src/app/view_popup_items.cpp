// The view's popup items (see view_popup_items.h). Each picture is drawn on a 32-unit square,
// scaled to the sizes a menu asks for: a grey block stands for the work, red marks for picked
// points, blue for what the mode does with them.
#include "app/view_popup_items.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <functional>

#include "platform/shell_values.h"

namespace {

constexpr int32_t ROTATE = 257, MEASURE = 250, CUTTING_BLOCK = 254;

const QColor work_face(176, 180, 188), work_top(212, 216, 222), work_edge(90, 94, 102);
const QColor point_red(214, 40, 40), mode_blue(30, 90, 200);

// A small block seen from above and in front, its front face from x0 to x1 with its base at y1.
void block(QPainter& p, double x0, double x1, double y0, double y1, double depth) {
  p.setPen(QPen(work_edge, 1.0));
  p.setBrush(work_top);
  p.drawPolygon(QPolygonF({QPointF(x0, y0), QPointF(x0 + depth, y0 - depth), QPointF(x1 + depth, y0 - depth), QPointF(x1, y0)}));
  p.setBrush(work_face.darker(115));
  p.drawPolygon(QPolygonF({QPointF(x1, y0), QPointF(x1 + depth, y0 - depth), QPointF(x1 + depth, y1 - depth), QPointF(x1, y1)}));
  p.setBrush(work_face);
  p.drawRect(QRectF(x0, y0, x1 - x0, y1 - y0));
}

// A picked point: a red dot with a white rim.
void picked_point(QPainter& p, QPointF at) {
  p.setPen(QPen(Qt::white, 1.0));
  p.setBrush(point_red);
  p.drawEllipse(at, 2.6, 2.6);
}

void arrow_head(QPainter& p, QPointF tip, QPointF from, double size) {
  const QPointF d = tip - from;
  const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
  if (length <= 0.0) return;
  const QPointF u = d / length, n(-u.y(), u.x());
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF({tip, tip - u * size + n * size * 0.55, tip - u * size - n * size * 0.55}));
}

// Rotate: a block with a curved arrow turning round it.
void draw_rotate(QPainter& p) {
  block(p, 10, 21, 15, 24, 3);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(mode_blue, 2.2, Qt::SolidLine, Qt::RoundCap));
  const QRectF ring(3, 5, 26, 22);
  p.drawArc(ring, 200 * 16, -300 * 16);  // from lower left over the top to the right
  p.setBrush(mode_blue);
  // The arc ends at 260 degrees (drawn clockwise): its tip heads back down and to the left.
  const double end = (200.0 - 300.0) * 3.14159265358979 / 180.0;
  const QPointF c = ring.center();
  const QPointF tip(c.x() + 13.0 * std::cos(end), c.y() - 11.0 * std::sin(end));
  const double before = end + 0.45;
  arrow_head(p, tip, QPointF(c.x() + 13.0 * std::cos(before), c.y() - 11.0 * std::sin(before)), 6.5);
}

// Measure: two picked points on a block and the distance between them, with its arrows.
void draw_measure(QPainter& p) {
  block(p, 3, 25, 17, 28, 4);
  const QPointF a(7, 21), b(22, 21);
  p.setPen(QPen(mode_blue, 1.0, Qt::DashLine));
  p.drawLine(a, QPointF(a.x(), 8));
  p.drawLine(b, QPointF(b.x(), 8));
  p.setPen(QPen(mode_blue, 1.6));
  p.drawLine(QPointF(a.x() + 3, 9), QPointF(b.x() - 3, 9));
  p.setBrush(mode_blue);
  arrow_head(p, QPointF(a.x(), 9), QPointF(b.x(), 9), 4.5);
  arrow_head(p, QPointF(b.x(), 9), QPointF(a.x(), 9), 4.5);
  picked_point(p, a);
  picked_point(p, b);
}

// Cutting block: a picked point on a block, led to a program sheet with its block marked.
void draw_cutting_block(QPainter& p) {
  block(p, 2, 17, 19, 29, 3);
  const QPointF at(9, 23);
  const QRectF sheet(15, 2, 15, 17);
  p.setPen(QPen(QColor(70, 70, 70), 1.0));
  p.setBrush(Qt::white);
  p.drawRect(sheet);
  for (int32_t line = 0; line < 4; ++line) {
    const double y = sheet.top() + 3.5 + line * 3.5;
    if (line == 2) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 214, 80));
      p.drawRect(QRectF(sheet.left() + 1.5, y - 1.5, sheet.width() - 3.0, 3.0));
    }
    p.setPen(QPen(line == 2 ? mode_blue : QColor(120, 120, 120), 1.2));
    p.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - (line % 2 ? 5 : 3), y));
  }
  p.setPen(QPen(mode_blue, 1.4));
  p.drawLine(at, QPointF(sheet.left() + 1.5, sheet.top() + 10.5));
  picked_point(p, at);
}

// The mark of the item in force (the picture's checked state): a bold tick over its lower right
// corner, drawn over a white rim so that it stands out on the picture and on the menu.
void check_mark(QPainter& p) {
  const QPolygonF tick({QPointF(15, 21), QPointF(21, 28), QPointF(31, 13)});
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(tick);
  p.setPen(QPen(QColor(20, 130, 40), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(tick);
}

std::function<void(QPainter&)> figure_of(int32_t id) {
  switch (id) {
    case ROTATE: return draw_rotate;
    case MEASURE: return draw_measure;
    case CUTTING_BLOCK: return draw_cutting_block;
    default: return nullptr;
  }
}

QString text(const char* en, const char* ja) { return ui_english ? QString::fromUtf8(en) : QString::fromUtf8(ja); }

}  // namespace

QIcon app_view_popup_icon(int32_t id) {
  const std::function<void(QPainter&)> figure = figure_of(id);
  if (!figure) return QIcon();
  QIcon icon;
  for (int32_t size : {16, 24, 32, 48}) {
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
      QPixmap image(size, size);
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.scale(size / 32.0, size / 32.0);
      figure(p);
      if (state == QIcon::On) check_mark(p);
      p.end();
      icon.addPixmap(image, QIcon::Normal, state);
    }
  }
  return icon;
}

QString app_view_popup_name(int32_t id) {
  switch (id) {
    case ROTATE: return text("Rotate", "回転");
    case MEASURE: return text("Measure", "測定");
    case CUTTING_BLOCK: return text("Cutting Block", "切削ブロック");
    default: return QString();
  }
}

QString app_view_popup_tip(int32_t id) {
  switch (id) {
    case ROTATE: return text("Drag in the view to turn it.", "ビューをドラッグして回転します。");
    case MEASURE:
      return text("Click points of the work (or of a vice) to measure between them.",
                  "被切削材（またはバイス）の点をクリックして、点の間を測定します。");
    case CUTTING_BLOCK:
      return text("Click the work to show the NC block that cut it there.",
                  "被切削材をクリックして、そこを切削したNCブロックを表示します。");
    default: return QString();
  }
}

void app_fill_view_popup_menu(QMenu* menu) {
  if (menu == nullptr) return;
  menu->setToolTipsVisible(true);
  for (int32_t id : {ROTATE, 0, MEASURE, 0, CUTTING_BLOCK}) {
    if (id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(app_view_popup_icon(id), app_view_popup_name(id));
    a->setData(id);
    a->setCheckable(true);
    a->setToolTip(app_view_popup_tip(id));
    a->setObjectName(QStringLiteral("view_popup_%1").arg(id));
  }
}

int32_t app_view_popup_item_of_mode(int32_t mouse_mode) {
  if (mouse_mode >= 11 && mouse_mode <= 13) return ROTATE;
  if (mouse_mode == 1) return MEASURE;
  if (mouse_mode == 5) return CUTTING_BLOCK;
  return 0;
}

void app_mark_view_popup_mode(QMenu* menu, int32_t mouse_mode) {
  if (menu == nullptr) return;
  const int32_t current = app_view_popup_item_of_mode(mouse_mode);
  for (QAction* a : menu->actions())
    if (a->isCheckable()) a->setChecked(current != 0 && a->data().toInt() == current);
}
