// libFuzzer harness of the DME reader: any bytes as a DME file, read as they stand, with the table
// placement (moved onto a turned, shifted table), and through the load command.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/dme/.
#include <cstring>

#include "workfile_fuzz_support.h"
#include "machine/kinematics.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    workfile_fuzz_reset();
    WorkModel work;
    workfile_read_dme_data(work, data, size, 0, 0);
    work_free(work);
    const double rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double inverse[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(table_placement_rotation, rotation, sizeof rotation);
    std::memcpy(table_placement_inverse_rotation, inverse, sizeof inverse);
    table_placement_offset[0] = 10.0;
    table_placement_rotated = 1;
    table_placement_shifted = 1;
    workfile_read_dme_data(work, data, size, 1, 1);
    work_free(work);
    workfile_load_work(workfile_fuzz_file(".dme", data, size));
    work_model_reset();
    return 0;
}
