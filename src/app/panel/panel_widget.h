// The information panel on screen: the widget that fills the main window's client area under the
// view, paints the panel's cells (framed with the style's sunken and raised panel frames) and
// holds the view as its child; the painting of cells into any paint device; and the UI's entry
// points: rebuild and repaint all, repaint what changed, and the poll that takes the run's values.
// UI thread only. The widget is a Qt object owned by the main window.
#pragma once

#include <QPalette>
#include <QRegion>
#include <QWidget>
#include <cstdint>

class QPainter;
class QStyle;

// Colours of the cells' faces, frames and texts (fixed, so that every style frames alike).
QPalette panel_palette();
// The panel's font.
const QFont& panel_font();

// Paints the visible cells that meet `clip` (all cells: an empty region) with `painter`; with
// `dirty_only`, only the cells marked dirty. Returns the number of cells painted.
int32_t panel_paint_cells(QPainter& painter, QStyle* style, const QPalette& palette, const QRegion& clip,
                          bool dirty_only);

class PanelWidget : public QWidget {
 public:
  explicit PanelWidget(QWidget* parent);
  ~PanelWidget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

extern PanelWidget* panel_widget;

// Rebuilds every cell and repaints the whole panel (after commands and table reloads).
void app_panel_refresh();
// Repaints the cells whose look changed since they were last painted.
void app_panel_flush();
// The UI's poll during a run: takes the published run values, updates the changed groups and
// repaints only the changed cells. Returns the number of cells that changed.
int32_t app_panel_poll();
