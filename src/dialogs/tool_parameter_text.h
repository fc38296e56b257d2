// The parameter text of the tool display: the tool's display name, its dimensions as labelled value
// fields beside the large picture (a first column by tool type and length record, a second column
// for the holder points), and the caption line of the tool display. The fields are built as plain
// text first (no toolkit; fixed buffers, nothing allocated) and then drawn as sunken status fields.
// UI thread only.
#pragma once

#include <QPainter>
#include <QRect>

#include <cstdint>
#include <string>

#include "definitions/tool_profile_values.h"
#include "definitions/tools.h"

// Slots of the parameter labels (4 bytes each in the original encoding; the English caption file can
// replace them).
enum ToolParameterLabel : int32_t {
    LABEL_DIAMETER = 0,         // "直径"
    LABEL_CORNER_RADIUS = 1,    // "角Ｒ"
    LABEL_E_WIDTH = 2,          // "Ｅ幅"
    LABEL_F_HEIGHT = 3,         // "Ｆ高"
    LABEL_BOTTOM_ANGLE = 4,     // "底角"
    LABEL_SIDE_ANGLE = 5,       // "側角"
    LABEL_FLUTE_LENGTH = 6,     // "有効"
    LABEL_PROTRUSION = 7,       // "突出"
    LABEL_TOP_RADIUS = 8,       // "TopR"
    LABEL_VERTICAL = 9,         // "Cp-w"
    LABEL_UNDER_NECK = 10,      // "首下"
    LABEL_TAPER_LENGTH = 11,    // "Tp-L"
    LABEL_SHANK_DIAMETER = 12,  // "Ｓ径"
    LABEL_A_RADIUS = 13,        // "ARad"
    LABEL_B_RADIUS = 14,        // "BRad"
    LABEL_A_ANGLE = 15,         // "Aang"
    LABEL_B_ANGLE = 16,         // "Bang"
    LABEL_INNER_HEIGHT = 17,    // "内高"
    LABEL_LOWER_DIAMETER = 18,  // "下径"
    LABEL_UPPER_DIAMETER = 19,  // "上径"
    LABEL_THICKNESS = 20,       // "厚み"
    LABEL_LOWER_RADIUS = 21,    // "下Ｒ"
    LABEL_UPPER_RADIUS = 22,    // "上Ｒ"
    LABEL_AXIS_DIAMETER = 23,   // "軸径"
    LABEL_MAX_DIAMETER = 24,    // "MaxD"
    TOOL_LABEL_COUNT = 25
};

// A label's slot: four columns of text, a full-width character taking two.
constexpr int32_t TOOL_LABEL_COLUMNS = 4;
// Room of one field's text: a label of at most four characters of up to three bytes, "=" and a value.
constexpr int32_t TOOL_FIELD_TEXT_MAX = 64;
constexpr int32_t TOOL_PARAMETER_FIELD_MAX = 24;

struct ToolParameterField {
    int32_t column;  // 0 the tool's fields, 1 the holder's
    int32_t row;     // 0 the first line
    char text[TOOL_FIELD_TEXT_MAX];
};

struct ToolParameterFields {
    int32_t count = 0;
    ToolParameterField fields[TOOL_PARAMETER_FIELD_MAX];
};

// The tool's display name: "No Tool" / "工具無し" for an empty pocket, its own name from the tool
// table when it has one, else the name of its type (in the language of ui_english).
std::string dlg_tool_type_name(const ToolEntry& tool);

// The longest prefix of a UTF-8 label that fits the label slot (four columns; a full-width character
// takes two), never cut inside a character; into out (at least TOOL_FIELD_TEXT_MAX bytes).
void dlg_cut_label(const char* label, char* out);

// The fields of a tool: labels are the 25 label texts (tool_parameter_labels of the caption file or
// their defaults).
void dlg_tool_parameter_fields(const ToolEntry& tool, const ToolLengthEntry& lengths, const HolderProfile& holder,
                               const ToolProfileValues& v, const std::string* labels, ToolParameterFields& out);

// The caption of the tool display: the display name, the holder state, " in " and the tool table
// (not for a tool from an NC comment), the move pitch and " *" while the NC-comment tool plug-in is
// loaded.
std::string dlg_tool_display_caption(const ToolEntry& tool, const HolderProfile& holder);

// Draws one field as a sunken status field with its text.
void dlg_draw_parameter_field(QPainter& painter, const QRect& field, const char* text);

// Draws the fields beside the picture rectangle: the text column is cleared first, then each field
// at its column and row (tool_text_column_width x tool_text_line_height, the holder column 70 pixels
// wide times the zoom). Nothing in silent mode.
void dlg_draw_tool_parameters(QPainter& painter, const QRect& picture, const ToolParameterFields& fields);
