/*
 * Sets the tool table entry count to max_magazine + 1, so 200 gives 201.
 */
#include "definitions/stub_settings.h"

#include "definitions/settings.h"

int32_t tool_table_entry_count = 0;

int tool_alloc_tables() {
  tool_table_entry_count = max_magazine + 1;
  return 1;
}
