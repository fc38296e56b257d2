// Fuzz harness of the machine file reader: the input is the machine file (with "@@@ <name>" lines
// it may carry the part models it names), read as at start-up, which loads the part models.
#include "harness_support.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz_scratch_folder();
    fuzz_reset_readers();
    fuzz_write_bundle(data, size, "machine.mtl");
    machine_file_path = folder + "machine.mtl";
    mtl_read_machine_file(1);
    return 0;
}
