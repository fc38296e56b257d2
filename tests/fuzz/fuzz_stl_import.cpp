// libFuzzer harness of the STL import into the grids: any bytes as an STL work file, imported
// without an axis, along +Z and along -X (with the smoothing filter), and as the base shape on the
// grid of a small box work placed off the origin.
// Build with clang: clang++ -fsanitize=fuzzer,address (linking zorvek_core); the corpus replay test
// runs it over the seeds in corpus/stl_import/.
#include "workfile_fuzz_support.h"
#include "definitions/settings.h"
#include "workfiles/base_shape.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    workfile_fuzz_reset();
    const std::string path = workfile_fuzz_file(".stl", data, size);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    WorkModel work;
    for (int32_t axis : {0, 3, -1}) {
        stl_filter_on = axis == -1 ? 1 : 0;
        workfile_read(work, path, identity, 1.0, axis);
        work_free(work);
        work = WorkModel{};
    }
    WorkModel& current = work_models[0];
    current.level_count = 1;
    const double box[6] = {-8, -8, -8, 8, 8, 8};
    const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 2, 3, 4};
    if (work_create_box_placed(current, box, placement, 1.0) == 1) {
        stl_load_base_shape(base_shape_model, path, current);
        work_free(base_shape_model);
        base_shape_model = WorkModel{};
    }
    work_free(current);
    current = WorkModel{};
    return 0;
}
