// The names of the tool types (see tool_type_names.h).
#include "definitions/tool_type_names.h"
#include "definitions/tools.h"

const ToolTypeName tool_type_names[TOOL_TYPE_NAME_COUNT] = {
    {DRILL, 0, "DRILL", "Other Tool", "その他の工具"},
    {BALL, 0, "BALL", "Ball End mill", "ボールエンドミル"},
    {FLAT, 0, "FLAT", "Flat End mill", "フラットエンドミル"},
    {BULL, 0, "BULL", "Bull End mill", "ブルエンドミル"},
    {TAPERBALL, 0, "TAPERBALL", "Taper Ball End mill", "テーパーボールエンドミル"},
    {VERTICAL, 0, "VERTICAL", "Vertical Mill", "バーティカルミル"},
    {OVAL, 0, "OVAL", "Oval Mill", "オーバルミル"},
    {OVAL, 1, "OVAL", "Oval-R Mill", "複合楕円ミル"},
    {T_THROW, 0, "T-THROW", "T-Throw", "Tスロー"},
    {SPHERE, 0, "SPHERE", "Other Tool", "その他の工具"},
    {RADIUS, 0, "RADIUS", "Radius Mill", "ラジアスミル"},
    {KEGAKI, 0, "KEGAKI", "Kegaki Tool", "ケガキ工具"},
    {IMPORT_TOOL, 0, "IMPORT-TOOL", "Import Dxf", "Import Dxf"},
    {IMPORT, 0, "IMPORT", "Import Tool", "Import Tool"},
};

namespace {

const ToolTypeName* find_row(int32_t type, int32_t oval_r) {
    for (const ToolTypeName& row : tool_type_names)
        if (row.type == type && row.oval_r == oval_r) return &row;
    return nullptr;
}

}  // namespace

const char* tool_type_keyword(int32_t type) {
    const ToolTypeName* row = find_row(type, 0);
    return row != nullptr ? row->keyword : "";
}

const char* tool_type_display_name(const ToolEntry& tool, int32_t english) {
    const int32_t oval_r = (tool.type == OVAL && tool.corner_offset > tool.diameter / 2.0f) ? 1 : 0;
    const ToolTypeName* row = find_row(tool.type, oval_r);
    if (row == nullptr) return english ? "Other Tool" : "その他の工具";
    return english ? row->english : row->japanese;
}
