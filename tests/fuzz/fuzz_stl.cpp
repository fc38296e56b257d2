// Fuzz harness of the STL reader: the input is one STL file (text or binary), read as a part mesh
// with bounds and sort, and with box corners.
#include "harness_support.h"
#include "definitions/machine_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_folder();
    fuzz_reset_readers();
    const std::string path = fuzz_write_file("part.stl", data, size);
    const double offset[3] = {1.0, -2.0, 3.0};
    PartMesh with_bounds;
    part_read_mesh(with_bounds, path, offset, 1);
    PartMesh with_corners;
    part_read_mesh(with_corners, path, offset, 0);
    return 0;
}
