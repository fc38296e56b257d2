// Fuzz harness of the start-up load as a whole: the input is the settings file followed by the
// files it names, each after a line "@@@ <name>" (tool table, controller, machine, holders, part
// models), all loaded in the start-up order.
#include "harness_support.h"
#include "definitions/definitions_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz_scratch_folder();
    fuzz_reset_readers();
    fuzz_write_bundle(data, size, "zorvek.ini");
    def_load_definitions(folder + "zorvek.ini");
    return 0;
}
