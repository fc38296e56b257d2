// libFuzzer harness of the DMF reader: any bytes as a DMF height map, read with the identity
// import placement and, in workpiece coordinates, with a turned table placement.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/dmf/.
#include <cstring>

#include "workfile_fuzz_support.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    workfile_fuzz_reset();
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    WorkModel work;
    workfile_read_dmf_data(work, data, size, identity);
    work_free(work);
    const double rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(table_placement_rotation, rotation, sizeof rotation);
    import_in_work_coordinates = 1;
    workfile_read_dmf_data(work, data, size, identity);
    work_free(work);
    return 0;
}
