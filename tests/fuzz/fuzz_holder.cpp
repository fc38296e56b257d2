// Fuzz harness of the holder file reader: the input is the holder file, read directly and as the
// default holder of a small tool table whose initial tool then gets its rings built.
#include "harness_support.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    fuzz_reset_readers();
    std::string name = fuzz_write_file("holder.atl", data, size);
    HolderProfile holder{};
    atl_read_holder_file(name, holder);

    fuzz_reset_readers();
    max_magazine = 20;
    tool_alloc_tables();
    tool_alloc_rings();
    tool_table_path = fuzz_write_file("table.ttl",
                                      "I1\n"
                                      "ATL holder.atl\n"
                                      "MAGAZINE 1 = BULL 12, 2, 25 \"bull\"\n"
                                      " LENGTH 40\n"
                                      "MAGAZINE 2 = FLAT 6, 20 \"flat\"\n"
                                      " LENGTH2 40, 20, 10, 10\n");
    ttl_read_tool_table();
    tool_select_current(2, 0.0);
    return 0;
}
