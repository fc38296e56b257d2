// Fuzz harness of the settings reader: the input is the settings file.
#include "harness_support.h"
#include "definitions/settings.h"
#include "run/command_line_flags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    fuzz_reset_readers();
    command_line_flags.settings_file_name = fuzz_write_file("zorvek.ini", data, size);
    command_line_flags.settings_file_given = 1;
    cfg_read_settings();
    return 0;
}
