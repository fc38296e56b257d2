// Fuzz harness of the settings reader: the input is the settings file. It is read, written back
// (the rewrite reads the file again line by line and replaces only the keys it sets) and the
// rewritten file is read once more.
#include "harness_support.h"
#include "definitions/settings.h"
#include "run/command_line_flags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    fuzz_reset_readers();
    const std::string path = fuzz_write_file("zorvek.ini", data, size);
    command_line_flags.settings_file_name = path;
    command_line_flags.settings_file_given = 1;
    cfg_read_settings();
    if (cfg_save_settings(nullptr) == 1) {
        fuzz_reset_readers();
        command_line_flags.settings_file_name = path;
        command_line_flags.settings_file_given = 1;
        cfg_read_settings();
    }
    return 0;
}
