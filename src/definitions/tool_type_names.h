// The names of the tool types: the tool table's keyword (the tool report writes it) and the name a
// person reads, in English and Japanese (the tool display shows it). One fixed table, read by any
// thread; allocates nothing.
#pragma once

#include <cstdint>

#include "definitions/tools.h"

struct ToolTypeName {
    int32_t type;          // ToolType
    int32_t oval_r;        // OVAL only: 1 for the row of an oval mill whose B radius exceeds D/2
    const char* keyword;   // as the tool report writes it ("T-THROW", "IMPORT-TOOL")
    const char* english;   // "Ball End mill"
    const char* japanese;  // "ボールエンドミル"
};

constexpr int32_t TOOL_TYPE_NAME_COUNT = 14;
extern const ToolTypeName tool_type_names[TOOL_TYPE_NAME_COUNT];

// The keyword of a type; "" for a code that names no type.
const char* tool_type_keyword(int32_t type);
// The name of the tool's type in the language asked for: an oval mill whose B radius exceeds half its
// diameter is "Oval-R Mill"; DRILL, SPHERE and codes that name no type are "Other Tool".
const char* tool_type_display_name(const ToolEntry& tool, int32_t english);
