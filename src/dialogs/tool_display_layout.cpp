// Layout values of the tool display (see tool_display_layout.h).
#include "dialogs/tool_display_layout.h"

#include <cmath>

// Keeps the sizes shared by the tool display's window and painting code, with one rounding rule
// for zoomed values and one reset to the base values.
int32_t tool_display_enlarged = 0;
double tool_display_zoom = 1.0;
int32_t tool_text_column_width = TOOL_TEXT_COLUMN_WIDTH_BASE;
int32_t tool_text_line_height = TOOL_TEXT_LINE_HEIGHT_BASE;
int32_t pocket_number_box_width = POCKET_NUMBER_BOX_WIDTH_BASE;
int32_t pocket_number_box_height = POCKET_NUMBER_BOX_HEIGHT_BASE;

// 15 at zoom 1.5 gives 22.5 and rounds to 23. The negated test also catches NaN, and the cap
// precedes the cast, which is undefined for values outside int32_t.
int32_t dlg_zoomed_size(int32_t base, double zoom) {
    const double v = std::floor(base * zoom + 0.5);
    if (!(v >= 0.0)) return 0;
    return v > 100000.0 ? 100000 : static_cast<int32_t>(v);
}

void dlg_reset_tool_display_layout() {
    tool_display_enlarged = 0;
    tool_display_zoom = 1.0;
    tool_text_column_width = TOOL_TEXT_COLUMN_WIDTH_BASE;
    tool_text_line_height = TOOL_TEXT_LINE_HEIGHT_BASE;
    pocket_number_box_width = POCKET_NUMBER_BOX_WIDTH_BASE;
    pocket_number_box_height = POCKET_NUMBER_BOX_HEIGHT_BASE;
}
