/*
 * Holds the layout values, zero until set, and passes label rebuilds to the installed painter.
 */
#include "platform/panel_layout.h"

PanelRect panel_layout_rects[PANEL_LAYOUT_RECT_COUNT] = {};
int32_t status_bar_parts[10] = {};
PanelAxisLabelsPainter panel_axis_labels_painter = nullptr;

void panel_init_axis_labels() {
  if (panel_axis_labels_painter != nullptr) panel_axis_labels_painter();
}
