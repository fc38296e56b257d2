// Helpers of the tool picture and parameter text tests: plain tool records and a clean drawing state.
#pragma once

#include <QImage>

#include <cstdint>

#include "definitions/colour_sets.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_profile_values.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "dialogs/tool_display_layout.h"
#include "dialogs/tool_shape_drawing.h"
#include "run/modal_state.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"

namespace pictest {

// The drawing state every picture test starts from.
inline void reset_picture_state() {
    silent_mode = 0;
    tool_picture_mode = 0;
    tool_from_comment = 0;
    interference_position_snapshot.tool_number = -1;
    tool_base_point = TOOL_BASE_BOTTOM;
    tool_holder_offset = 0.0;
    height_check_type = 0;
    height_check_offset = 0.0;
    cfg_reset_colour_sets();
    dlg_reset_tool_display_layout();
}

struct Tool {
    ToolEntry entry{};
    ToolLengthEntry lengths{};
    HolderProfile holder{};

    Tool(int32_t type, float d, float r, float h) {
        entry.defined = 1;
        entry.type = type;
        entry.diameter = d;
        entry.corner_radius = r;
        entry.length = h;
        entry.group_start[0] = entry.group_start[1] = entry.group_start[2] = -1;
        lengths.semicolon_value = -1.0f;
    }
    ToolProfileValues values() const {
        ToolProfileValues v;
        tool_profile_values(entry, lengths, holder, v);
        return v;
    }
};

// The tool drawn into a black image of w x h pixels (the whole image is the rectangle), its control
// point control_point mm above the tip.
inline QImage draw(const Tool& t, int w = 310, int h = 310, int32_t magazine = 1, double control_point = 0.0) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    dlg_draw_tool_shape(painter, QRect(0, 0, w, h), magazine, t.entry, t.lengths, t.holder, t.values(), control_point, 0);
    painter.end();
    return image;
}

inline bool is_rgb(const QImage& image, int x, int y, int r, int g, int b) {
    const QRgb p = image.pixel(x, y);
    return qRed(p) == r && qGreen(p) == g && qBlue(p) == b;
}
inline bool is_white(const QImage& image, int x, int y) { return is_rgb(image, x, y, 255, 255, 255); }
inline bool is_black(const QImage& image, int x, int y) { return is_rgb(image, x, y, 0, 0, 0); }

// Pixels of one colour in the image.
inline int count_rgb(const QImage& image, int r, int g, int b) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += is_rgb(image, x, y, r, g, b) ? 1 : 0;
    return n;
}

}  // namespace pictest
