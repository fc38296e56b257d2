// The information panel on screen (see panel_widget.h).
#include "app/panel/panel_widget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "app/panel/panel_cells.h"
#include "app/panel/panel_run_values.h"
#include "app/panel/panel_state.h"
#include "run/command_line_flags.h"

// Paints the cells of panel_cells and repaints those marked dirty. A poll reads the run values,
// applies them and queues the rectangles of the dirty cells; paintEvent then places, builds and
// paints the cells and clears their marks. The constructor registers the widget in panel_widget
// and the destructor withdraws it; while it is null, refresh and flush do nothing.
PanelWidget* panel_widget = nullptr;

namespace {

// The colour is packed as 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
QColor colour_of(int32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QRect rect_of(const PanelCell& c) {
  // Cell rectangles exclude right and bottom, so the differences are the width and height QRect
  // expects.
  return QRect(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
}

int32_t font_text_width(const char* text) {
  // Installed as panel_text_width by the constructor. It must measure with the font used for
  // painting, or widths and drawn text would disagree.
  return QFontMetrics(panel_font()).horizontalAdvance(QString::fromUtf8(text));
}

// The three tab-separated parts of a cell text: left, centred and right-aligned.
void draw_parts(QPainter& p, const QRect& r, const std::string& text) {
  const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // "\t\t5" splits into "", "" and "5", so the 5 is right-aligned; text without a tab goes left.
  // Parts after the third are not drawn.
  const QStringList parts = all.split(QLatin1Char('\t'));
  static const Qt::Alignment aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  const QRect inner = r.adjusted(2, 0, -2, 0);
  for (qsizetype k = 0; k < parts.size() && k < 3; ++k)
    if (!parts[k].isEmpty()) p.drawText(inner, aligns[k] | Qt::AlignVCenter | Qt::TextSingleLine, parts[k]);
}

void paint_cell(QPainter& p, QStyle* style, const QPalette& pal, const PanelCell& c) {
  const QRect r = rect_of(c);
  if (r.isEmpty()) return;
  // Save and restore keep this cell's clip and pen from reaching the next cell.
  p.save();
  p.setClipRect(r);
  // NAME and PLAIN draw text only and rely on the background already being filled; the default
  // kind fills its own face first.
  switch (c.kind) {
    case PANEL_KIND_FILL: p.fillRect(r, colour_of(c.colour)); break;
    case PANEL_KIND_NAME:
      p.setPen(colour_of(c.colour));
      p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::fromUtf8(c.text.c_str()));
      break;
    case PANEL_KIND_PLAIN:
      // A negative colour means the palette's text colour.
      p.setPen(c.colour >= 0 ? colour_of(c.colour) : pal.color(QPalette::WindowText));
      draw_parts(p, r, c.text);
      break;
    default: {
      p.fillRect(r, pal.color(QPalette::Button));
      if (c.frame != PANEL_FRAME_NONE) {
        QStyleOptionFrame opt;
        opt.rect = r;
        opt.palette = pal;
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.frameShape = QFrame::Panel;
        opt.state = c.frame == PANEL_FRAME_SUNKEN ? QStyle::State_Sunken : QStyle::State_Raised;
        style->drawControl(QStyle::CE_ShapedFrame, &opt, &p);
      }
      p.setPen(c.colour >= 0 ? colour_of(c.colour) : pal.color(QPalette::ButtonText));
      draw_parts(p, r, c.text);
    }
  }
  p.restore();
}

}  // namespace

QPalette panel_palette() {
  // Fixed colours, set on the widget by the constructor, so these roles do not follow the desktop
  // theme.
  QPalette pal;
  pal.setColor(QPalette::Button, QColor(212, 208, 200));
  pal.setColor(QPalette::Window, QColor(212, 208, 200));
  pal.setColor(QPalette::Light, QColor(255, 255, 255));
  pal.setColor(QPalette::Midlight, QColor(232, 230, 226));
  pal.setColor(QPalette::Mid, QColor(160, 160, 160));
  pal.setColor(QPalette::Dark, QColor(128, 128, 128));
  pal.setColor(QPalette::Shadow, QColor(64, 64, 64));
  pal.setColor(QPalette::ButtonText, QColor(0, 0, 0));
  pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
  return pal;
}

const QFont& panel_font() {
  // Created at the first call, because a QFont needs the application object to exist.
  static const QFont font = [] {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(PANEL_FONT_PIXELS);
    return f;
  }();
  return font;
}

int32_t panel_paint_cells(QPainter& painter, QStyle* style, const QPalette& palette, const QRegion& clip,
                          bool dirty_only) {
  painter.setFont(panel_font());
  int32_t painted = 0;
  for (int32_t id = 0; id < PANEL_CELL_COUNT; ++id) {
    const PanelCell& c = panel_cells[id];
    if (!c.visible || (dirty_only && !panel_cell_dirty[id])) continue;
    // An empty clip means no limit, so all visible cells are considered.
    if (!clip.isEmpty() && !clip.intersects(rect_of(c))) continue;
    paint_cell(painter, style, palette, c);
    ++painted;
  }
  return painted;
}

PanelWidget::PanelWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("client_area"));
  // Qt does not erase the background with this attribute, so paintEvent has to cover the whole
  // exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setPalette(panel_palette());
  panel_widget = this;
  // The measuring function is set here, before the first layout of this widget.
  panel_text_width = font_text_width;
  panel_read_run_values(panel_run);
}

PanelWidget::~PanelWidget() {
  // Only the registered widget clears the pointers, so destroying an older one leaves a newer
  // registration intact.
  if (panel_widget == this) {
    panel_widget = nullptr;
    panel_text_width = nullptr;
  }
}

void PanelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  panel_place_cells(width(), height());
}

void PanelWidget::paintEvent(QPaintEvent* event) {
  if (silent_mode) return;
  QPainter p(this);
  // The block line's space beyond its text cell and anything under the view keep the face colour.
  p.fillRect(event->rect(), palette().color(QPalette::Button));
  // Placing and building come before painting, so the cells match the current size and state even
  // if no resize or poll came first.
  panel_place_cells(width(), height());
  panel_build_all();
  // The fill above has wiped the exposed area, so clean cells there must be drawn again too.
  panel_paint_cells(p, style(), palette(), event->region(), false);
  // Cells outside the painted region stay dirty, and a later flush still queues them.
  for (int32_t id = 0; id < PANEL_CELL_COUNT; ++id)
    if (event->region().contains(rect_of(panel_cells[id]))) panel_cell_dirty[id] = 0;
}

void app_panel_refresh() {
  if (panel_widget == nullptr) return;
  // Marking comes first, so that cells not reached by the next paint are still due at a later
  // flush.
  panel_mark_all_dirty();
  panel_widget->update();
}

void app_panel_flush() {
  if (panel_widget == nullptr || silent_mode) return;
  QRegion region;
  // The marks are only read here; they are cleared in paintEvent, so flushing twice before a paint
  // is harmless.
  for (int32_t id = 0; id < PANEL_CELL_COUNT; ++id)
    if (panel_cell_dirty[id]) region += rect_of(panel_cells[id]);
  if (!region.isEmpty()) panel_widget->update(region);
}

int32_t app_panel_poll() {
  PanelRunValues values;
  panel_read_run_values(values);
  // The new record is compared and applied before the flush, which sees only cells already marked
  // dirty.
  const int32_t changed = panel_apply_run_values(values);
  app_panel_flush();
  return changed;
}
