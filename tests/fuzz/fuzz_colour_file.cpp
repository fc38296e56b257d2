// Fuzz harness of the colour file reader: the input is the colour file.
#include "harness_support.h"
#include "definitions/colours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    fuzz_reset_readers();
    cfg_read_colour_file(fuzz_write_file("colours.ctc", data, size));
    return 0;
}
