// The parameter text of the tool display (see tool_parameter_text.h).
#include "dialogs/tool_parameter_text.h"

#include <QColor>
#include <QPalette>
#include <QPen>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "definitions/settings.h"
#include "definitions/tool_type_names.h"
#include "dialogs/tool_display_layout.h"
#include "dialogs/tool_shape_drawing.h"
#include "run/modal_state.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "simulation/plugin_slots.h"
#include "definitions/tool_profile_values.h"
#include "definitions/tools.h"

namespace {

// Display columns of a code point: the full-width forms and the CJK ranges take two; ASCII and the
// half-width katakana one.
int columns_of(uint32_t code) {
    // The half-width katakana lie between two of the full-width ranges tested next and take one
    // column.
    if (code >= 0xFF61 && code <= 0xFF9F) return 1;
    // The lower bound 0x1100 sends ASCII and Latin letters straight to the last return. 直 (0x76F4)
    // falls into 0x2E80..0xA4CF and Ｒ (0xFF32) into 0xFF00..0xFF60, so each takes two columns.
    if (code >= 0x1100 && (code <= 0x115F || (code >= 0x2E80 && code <= 0xA4CF) || (code >= 0xAC00 && code <= 0xD7A3) ||
                           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFE30 && code <= 0xFE4F) ||
                           (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6)))
        return 2;
    return 1;
}

// Once 24 slots are used a further field is dropped without notice, which keeps count a valid
// bound for the drawing loop. A text longer than 63 bytes is cut and still terminated.
void add(ToolParameterFields& out, int32_t column, int32_t row, const char* text) {
    if (out.count >= TOOL_PARAMETER_FIELD_MAX) return;
    ToolParameterField& f = out.fields[out.count++];
    f.column = column;
    f.row = row;
    std::snprintf(f.text, sizeof f.text, "%s", text);
}

// The value is padded to at least six characters: 直径 and 10.0 give "直径= 10.00". A null labels
// gives an empty label; otherwise the array must reach index label.
void add_labelled(ToolParameterFields& out, int32_t column, int32_t row, const std::string* labels, int32_t label,
                  double value) {
    char cut[TOOL_FIELD_TEXT_MAX];
    dlg_cut_label(labels != nullptr ? labels[label].c_str() : "", cut);
    char text[TOOL_FIELD_TEXT_MAX];
    if (std::snprintf(text, sizeof text, "%s=%6.2f", cut, value) < 0) text[0] = '\0';
    add(out, column, row, text);
}

}  // namespace

std::string dlg_tool_type_name(const ToolEntry& tool) {
    if (!tool.defined) return ui_english ? "No Tool" : "工具無し";
    if (tool.name != nullptr && tool.name[0] != '\0') return tool.name;
    return tool_type_display_name(tool, ui_english);
}

// i moves on only after a whole character has fitted, so at the end it is both the length of the
// prefix and a character boundary.
void dlg_cut_label(const char* label, char* out) {
    size_t i = 0, used = 0;
    const size_t n = label != nullptr ? std::strlen(label) : 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(label[i]);
        size_t next = i + 1;
        while (next < n && (static_cast<unsigned char>(label[next]) & 0xC0) == 0x80) ++next;
        uint32_t code = lead;
        // A lead byte carries 5, 4 or 3 bits of the code for two, three or four bytes, and each
        // continuation byte adds six: E7 9B B4 becomes 7, then 0x1DB, then 0x76F4.
        if (lead >= 0xC0) {
            code = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
            for (size_t k = i + 1; k < next; ++k) code = (code << 6) | (static_cast<unsigned char>(label[k]) & 0x3F);
        }
        const int w = columns_of(code);
        // The first character that does not fit ends the label: "abc直" gives "abc", as 3 + 2
        // exceeds 4. The byte test keeps room for the terminating zero.
        if (used + w > static_cast<size_t>(TOOL_LABEL_COLUMNS) || next > static_cast<size_t>(TOOL_FIELD_TEXT_MAX - 1))
            break;
        used += w;
        i = next;
    }
    std::memcpy(out, label, i);
    out[i] = '\0';
}

// Column 0 takes the diameter or a heading in row 0, then the fields of the tool type, then those
// of the length record. The helper next raises row before using it, so its first field lands in
// row 1 even when row 0 stays blank, as for TAPERBALL.
void dlg_tool_parameter_fields(const ToolEntry& t, const ToolLengthEntry& len, const HolderProfile& holder,
                               const ToolProfileValues& v, const std::string* labels, ToolParameterFields& out) {
    out.count = 0;
    int32_t row = 0;
    auto next = [&](int32_t label, double value) { add_labelled(out, 0, ++row, labels, label, value); };
    auto next_text = [&](const char* text) { add(out, 0, ++row, text); };

    if (t.defined) {
        const double D = t.diameter, D2 = t.max_diameter, r = t.corner_radius, h = t.length;
        // A T_THROW whose max_diameter is set and differs from its diameter shows two diameters:
        // the lower one here, the upper one as its first row in the switch.
        if (t.type == T_THROW && D2 != 0.0 && D2 != D) add_labelled(out, 0, 0, labels, LABEL_LOWER_DIAMETER, D);
        else if (t.type == IMPORT_TOOL) add(out, 0, 0, "Import Dxf");
        else if (t.type != TAPERBALL) add_labelled(out, 0, 0, labels, LABEL_DIAMETER, D);

        switch (t.type) {
            case TAPERBALL:
                next(LABEL_TOP_RADIUS, r);
                next(LABEL_SIDE_ANGLE, t.side_angle);
                if (D2 != 0.0) next(LABEL_LOWER_DIAMETER, D2);
                next(LABEL_FLUTE_LENGTH, h);
                break;
            case VERTICAL:
                next(LABEL_VERTICAL, t.vertical_value);
                next(LABEL_FLUTE_LENGTH, h);
                break;
            case OVAL:
                next(LABEL_A_RADIUS, t.corner_height);
                next(LABEL_B_RADIUS, t.corner_offset);
                // The same test lets build_outline draw the corner arc: with D = 10 an offset of 6
                // shows the radius, 5 does not.
                if (t.corner_offset > D / 2.0) next(LABEL_CORNER_RADIUS, r);
                next(LABEL_FLUTE_LENGTH, h);
                break;
            case BULL:
                next(LABEL_CORNER_RADIUS, r);
                next(LABEL_FLUTE_LENGTH, h);
                break;
            case T_THROW:
                if (D2 != 0.0 && D2 != D) next(LABEL_UPPER_DIAMETER, D2);
                // The largest diameter appears when the wider rim has a radius: the lower corner
                // if max_diameter is below the diameter (a zero counts so too), the upper corner
                // if it is above.
                if ((D2 < D && r > 0.0) || (D2 > D && t.upper_corner_radius > 0.0))
                    next(LABEL_MAX_DIAMETER, v.tool_max_diameter);
                next(LABEL_THICKNESS, t.t_throw_height);
                next(LABEL_LOWER_RADIUS, r);
                next(LABEL_UPPER_RADIUS, t.upper_corner_radius);
                next(LABEL_AXIS_DIAMETER, t.shank_diameter);
                break;
            case RADIUS:
                next(LABEL_CORNER_RADIUS, r);
                next(LABEL_INNER_HEIGHT, t.corner_height);
                break;
            case IMPORT_TOOL:
                next(LABEL_DIAMETER, D);
                next(LABEL_FLUTE_LENGTH, h);
                if (len.kind == TOOL_LENGTH_NONE) {
                    // The profile's own sizes stand in for a length record.
                    next(LABEL_SHANK_DIAMETER, len.values[5]);
                    next(LABEL_PROTRUSION, len.values[0]);
                    if (holder.diameters[0] > 0.0f) {
                        char text[TOOL_FIELD_TEXT_MAX];
                        std::snprintf(text, sizeof text, "D=%6.2f", holder.diameters[0]);
                        next_text(text);
                        std::snprintf(text, sizeof text, "H=%6.2f", holder.lengths[0]);
                        next_text(text);
                    }
                }
                break;
            case BALL:
            case FLAT:
            case KEGAKI:
            case IMPORT:
                next(LABEL_FLUTE_LENGTH, h);
                break;
            default:
                if (r != 0.0) next(LABEL_CORNER_RADIUS, r);
                if (r < 0.0 && t.corner_height > 0.0f) next(LABEL_F_HEIGHT, t.corner_height);
                if (t.bottom_angle > 0.0f) next(LABEL_BOTTOM_ANGLE, t.bottom_angle);
                if (t.side_angle > 0.0f) {
                    next(LABEL_SIDE_ANGLE, t.side_angle);
                    if (D2 != 0.0) next(LABEL_LOWER_DIAMETER, D2);
                }
                next(LABEL_FLUTE_LENGTH, h);
                break;
        }
    }

    // The length record's fields fill the room the tool's own fields left: the more of those, the
    // fewer of these.
    const int32_t k = len.kind;
    // Taken once, before next raises row again, so that the tests below see only the tool's own
    // rows. As n grows the fields drop out in the order B angle, A angle, shank diameter, taper
    // length, under neck, protrusion: with n = 5 only the last two can still appear.
    const int32_t n = row;
    if (k >= 2 && n <= 5) next(LABEL_UNDER_NECK, len.values[1]);
    if (k >= 2 && n <= 4) next(LABEL_TAPER_LENGTH, len.values[2]);
    if (k == TOOL_LENGTH_3 && n <= 2) next(LABEL_A_ANGLE, len.values[3]);
    if (k == TOOL_LENGTH_3 && n <= 1) next(LABEL_B_ANGLE, len.values[4]);
    if (k >= 2 && n <= 3) next(LABEL_SHANK_DIAMETER, len.values[5]);
    if (k >= 1 && n <= 6) next(LABEL_PROTRUSION, len.values[0]);

    if (holder.defined) {
        char text[TOOL_FIELD_TEXT_MAX];
        int32_t hrow = 0;
        for (int32_t p = 0; p < 4; ++p) {
            // The first pair appears for every defined holder. hrow counts only the pairs shown,
            // so a skipped point leaves no blank rows while the others keep their own numbers.
            if (p > 0 && !(p < holder.point_count && holder.diameters[p] > 0.0f)) continue;
            std::snprintf(text, sizeof text, "D%d=%6.2f", p + 1, holder.diameters[p]);
            add(out, 1, hrow++, text);
            std::snprintf(text, sizeof text, "H%d=%6.2f", p + 1, holder.lengths[p]);
            add(out, 1, hrow++, text);
        }
    }
}

// Each literal brings its own spaces: an empty pocket from an NC comment, with a pitch of 0.5 and
// no plug-in, gives "No Tool(None Arbor) Move Pitch=0.50" in English.
std::string dlg_tool_display_caption(const ToolEntry& tool, const HolderProfile& holder) {
    std::string caption = dlg_tool_type_name(tool);
    if (holder.defined) caption += ui_english ? "(Arbor Exists)" : "(保持具定義有り)";
    else caption += ui_english ? "(None Arbor)" : "(保持具定義無し)";
    if (!tool_from_comment) {
        caption += " in ";
        caption += tool_table_path;
    }
    char pitch[64];
    std::snprintf(pitch, sizeof pitch, ui_english ? " Move Pitch=%2.2f" : " 移動ピッチ=%2.2f", move_pitch_length);
    caption += pitch;
    if (nc_tool_plugin_loaded) caption += " *";
    return caption;
}

// Grey at the top and left with white at the bottom and right makes the field look sunken; white
// is drawn last and so owns the two shared corners. QRect's right() and bottom() are the last
// pixels inside, so the frame stays within the field.
void dlg_draw_parameter_field(QPainter& painter, const QRect& field, const char* text) {
    static const QColor face(240, 240, 240);
    painter.fillRect(field, face);
    painter.setPen(dlg_cached_pen(qRgb(160, 160, 160)));
    painter.drawLine(field.left(), field.top(), field.right(), field.top());
    painter.drawLine(field.left(), field.top(), field.left(), field.bottom());
    painter.setPen(dlg_cached_pen(qRgb(255, 255, 255)));
    painter.drawLine(field.left(), field.bottom(), field.right(), field.bottom());
    painter.drawLine(field.right(), field.top(), field.right(), field.bottom());
    painter.setPen(dlg_cached_pen(qRgb(0, 0, 0)));
    const QStaticText& layout = dlg_cached_text(painter.font(), text);
    painter.drawStaticText(QPointF(field.x() + 3, field.y() + std::floor((field.height() - layout.size().height()) / 2.0)),
                           layout);
}

void dlg_draw_tool_parameters(QPainter& painter, const QRect& picture, const ToolParameterFields& fields) {
    if (silent_mode) return;
    const int right = picture.x() + picture.width();
    const int h = tool_text_line_height, w = tool_text_column_width;
    const int holder_width = tool_display_enlarged ? dlg_zoomed_size(70, tool_display_zoom) : 70;
    const int clear_right = right + 6 + dlg_zoomed_size(150, tool_display_zoom);
    // A QRect made from two points includes both, hence the - 1. Clearing first removes the fields
    // of a tool that had more rows.
    painter.fillRect(QRect(QPoint(right + 4, picture.y() - 1), QPoint(clear_right - 1, picture.y() + picture.height() + 1)),
                     QColor(240, 240, 240));
    for (int32_t i = 0; i < fields.count; ++i) {
        const ToolParameterField& f = fields.fields[i];
        // Only the right edge of the picture places the fields; rows count from y = 5 whatever its
        // top is. With a line height of 20, row 3 starts at 65.
        const int x = f.column == 0 ? right + 5 : right + 5 + w;
        const int width = f.column == 0 ? w : holder_width;
        dlg_draw_parameter_field(painter, QRect(x, 5 + f.row * h, width, h), f.text);
    }
}
