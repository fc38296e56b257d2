#include "definitions/stub_settings.h"

#include "definitions/settings.h"

int32_t stub_tool_table_entries = 0;

int tool_alloc_tables() {
  stub_tool_table_entries = max_magazine + 1;
  return 1;
}
