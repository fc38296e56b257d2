// Fuzz harness of the DXF profile reader: the input is the profile of an IMPORT-TOOL of a small
// tool table; the tool is selected, so its segments are classified and its rings built.
#include "harness_support.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    fuzz_reset_readers();
    max_magazine = 20;
    tool_alloc_tables();
    tool_alloc_rings();
    fuzz_write_file("profile.dxf", data, size);
    tool_table_path = fuzz_write_file("table.ttl",
                                      "I1\n"
                                      "MAGAZINE 1 = IMPORT-TOOL \"profile.dxf\"\n"
                                      " LENGTH 40\n");
    ttl_read_tool_table();
    return 0;
}
