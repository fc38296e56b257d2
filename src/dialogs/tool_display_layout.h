// Layout values of the tool display that its pictures and parameter fields share: the enlarged
// state and its zoom, the text column and line sizes and the pocket number box. UI thread only;
// allocates nothing.
#pragma once

#include <cstdint>

constexpr int32_t TOOL_TEXT_COLUMN_WIDTH_BASE = 80;
constexpr int32_t TOOL_TEXT_LINE_HEIGHT_BASE = 15;
constexpr int32_t POCKET_NUMBER_BOX_WIDTH_BASE = 21;
constexpr int32_t POCKET_NUMBER_BOX_HEIGHT_BASE = 11;

extern int32_t tool_display_enlarged;   // 1 while the tool display is enlarged
extern double tool_display_zoom;        // 1.0 when not enlarged
extern int32_t tool_text_column_width;  // base x zoom, rounded half up
extern int32_t tool_text_line_height;
extern int32_t pocket_number_box_width;
extern int32_t pocket_number_box_height;

// A base size times the zoom, rounded half up.
int32_t dlg_zoomed_size(int32_t base, double zoom);
// Restores the normal layout values.
void dlg_reset_tool_display_layout();
