// What the work-file readers and writers share: kinds of paths, the common end of a read, the
// release of a work record, reading a whole file, and the folder's process-wide state and reset.
// Any thread; allocates only the image of a file read whole.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "definitions/settings.h"
#include "platform/shell_files.h"
#include "workfiles/difference_paint.h"
#include "workfiles/work_load_settings.h"
#include "workfiles/work_offset.h"
#include "workfiles/workfile.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

// Sorts work files by the ending of their path alone, without opening them, while reading the
// bytes is a separate step that takes the file whole or yields nothing. finish_work needs the
// placement filled in beforehand, because it derives the inverse from it; clear_work leaves nx at
// 0, the mark of a record without a work. The two limits are process-wide and return to 0, meaning
// no extra limit, in workfile_reset.
int64_t workfile_cell_limit = 0;
int64_t workfile_plain_limit = 0;

namespace workfile_detail {

// Only the path is upper-cased, so ending must be given in capitals: "part.dmez" matches ".DMEZ",
// but an ending ".dmez" would match nothing.
bool ends_with_ci(const std::string& path, const char* ending)
{
    const size_t n = std::strlen(ending);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = char(std::toupper(static_cast<unsigned char>(path[path.size() - n + i])));
        if (c != ending[i]) return false;
    }
    return true;
}

int32_t finish_work(WorkModel& work)
{
    double inverse[9];
    // Inverting into a local array keeps the work's old inverse intact when the placement is
    // singular.
    if (geom_mat3_inverse(work.placement, inverse) != 1) return WORK_PLACEMENT_SINGULAR;
    std::memcpy(work.inverse_rotation, inverse, sizeof inverse);
    // The negated translation is not rotated, so it must be added before the inverse rotation is
    // applied.
    for (int k = 0; k < 3; ++k) work.inverse_offset[k] = -work.placement[9 + k];
    work_update_transformed(work);
    return 1;
}

void clear_work(WorkModel& work)
{
    work_free(work);
    work.nx = 0;
}

int32_t new_work_levels()
{
    return undo_level_count >= 1 ? undo_level_count : 1;
}

}  // namespace workfile_detail

using namespace workfile_detail;

WorkfileKind workfile_kind_of(const std::string& path)
{
    if (ends_with_ci(path, ".DME") || ends_with_ci(path, ".DMEZ")) return WORKFILE_KIND_DME;
    if (ends_with_ci(path, ".DMF") || ends_with_ci(path, ".DMFZ")) return WORKFILE_KIND_DMF;
    if (ends_with_ci(path, ".STL")) return WORKFILE_KIND_STL;
    return WORKFILE_KIND_NONE;
}

int32_t workfile_is_compressed_name(const std::string& path)
{
    return ends_with_ci(path, ".DMEZ") || ends_with_ci(path, ".DMFZ") ? 1 : 0;
}

int32_t workfile_read_bytes(const std::string& path, std::string& out)
{
    out.clear();
    FILE* f = app_open_file(path, "rb");
    if (f == nullptr) return -1;
    int32_t result = 1;
    if (std::fseek(f, 0, SEEK_END) != 0) result = -1;
    const long size = result == 1 ? std::ftell(f) : -1;
    // A failed seek or ftell both arrive here as -1.
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) result = -1;
    if (result == 1) {
        try {
            out.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            result = -1;
        }
        // An empty file skips the read and succeeds with out empty.
        if (result == 1 && size > 0 && std::fread(out.data(), 1, out.size(), f) != out.size()) result = -1;
    }
    std::fclose(f);
    if (result != 1) out.clear();
    return result;
}

void workfile_reset()
{
    workfile_cell_limit = 0;
    workfile_plain_limit = 0;
    workedit_free_difference_reference();
    for (int32_t& offset : base_shape_cell_offset) offset = 5;
    // Freed before the assignment, which would otherwise overwrite the pointers to its arrays.
    work_free(offset_work_model);
    offset_work_model = WorkModel{};
    workfile_reset_load_settings();
}
