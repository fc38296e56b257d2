// Fuzz harness of the tool table reader: the input is the table (with "@@@ <name>" lines it may
// carry the holder, DXF and STL files it names), read for magazines 0 to 20 and its initial tool
// selected, which builds that tool's profile and rings.
#include "harness_support.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz_scratch_folder();
    fuzz_reset_readers();
    max_magazine = 20;
    tool_alloc_tables();
    tool_alloc_rings();
    fuzz_write_bundle(data, size, "table.ttl");
    tool_table_path = folder + "table.ttl";
    ttl_read_tool_table();
    return 0;
}
