// Panel hook of the machine file reader. The windowed application installs the painter that
// rebuilds the panel's per-axis labels; without it the call does nothing.
#pragma once

using PanelAxisLabelsPainter = void (*)();
inline PanelAxisLabelsPainter panel_axis_labels_painter = nullptr;

inline void panel_init_axis_labels() {
    if (panel_axis_labels_painter != nullptr) panel_axis_labels_painter();
}
