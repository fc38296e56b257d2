// Fuzz harness of the STL placement matrix file (STL MATRIX of the settings): the input is the
// matrix file (twelve lines, one number each: the rotation by rows, then the offset), optionally
// followed by "@@@ part.stl" and the STL it places; without one a small cube is imported. The
// STL is imported with the matrix, as the work-file load does.
#include <string>

#include "harness_support.h"
#include "workfile_fuzz_support.h"
#include "definitions/settings.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace {

const char* const CUBE =
    "solid cube\n"
    "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 4 4 0\nvertex 4 0 0\nendloop\nendfacet\n"
    "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 4 0\nvertex 4 4 0\nendloop\nendfacet\n"
    "facet normal 0 0 1\nouter loop\nvertex 0 0 4\nvertex 4 0 4\nvertex 4 4 4\nendloop\nendfacet\n"
    "facet normal 0 0 1\nouter loop\nvertex 0 0 4\nvertex 4 4 4\nvertex 0 4 4\nendloop\nendfacet\n"
    "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 4 0 4\nendloop\nendfacet\n"
    "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 4 0 4\nvertex 0 0 4\nendloop\nendfacet\n"
    "facet normal 0 1 0\nouter loop\nvertex 0 4 0\nvertex 4 4 4\nvertex 4 4 0\nendloop\nendfacet\n"
    "facet normal 0 1 0\nouter loop\nvertex 0 4 0\nvertex 0 4 4\nvertex 4 4 4\nendloop\nendfacet\n"
    "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 4 4\nvertex 0 4 0\nendloop\nendfacet\n"
    "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 4\nvertex 0 4 4\nendloop\nendfacet\n"
    "facet normal 1 0 0\nouter loop\nvertex 4 0 0\nvertex 4 4 0\nvertex 4 4 4\nendloop\nendfacet\n"
    "facet normal 1 0 0\nouter loop\nvertex 4 0 0\nvertex 4 4 4\nvertex 4 0 4\nendloop\nendfacet\n"
    "endsolid cube\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz_scratch_folder();
    workfile_fuzz_reset();
    fuzz_write_bundle(data, size, "matrix.txt");
    const std::string stl = folder + "part.stl";
    if (!plat_file_exists(stl)) fuzz_write_file("part.stl", CUBE);
    stl_matrix_name = folder + "matrix.txt";
    import_in_work_coordinates = 0;
    double read[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    workfile_read_matrix_file(read);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    WorkModel work;
    workfile_read(work, stl, identity, 1.0, 0);
    work_free(work);
    return 0;
}
