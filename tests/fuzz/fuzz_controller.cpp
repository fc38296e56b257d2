// Fuzz harness of the controller file reader: the input is the controller file.
#include "harness_support.h"
#include "definitions/controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    fuzz_reset_readers();
    ctl_read_controller_file_at(fuzz_write_file("controller.ctl", data, size));
    return 0;
}
