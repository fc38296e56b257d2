// Fuzz harness of the desktop entry reader (the Exec line of the desktop's text editor): the input
// is the entry file.
#include "harness_support.h"
#include "platform/watched_launch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    plat_desktop_entry_command(fuzz_write_file("editor.desktop", data, size), "/tmp/a folder/job.nc");
    return 0;
}
