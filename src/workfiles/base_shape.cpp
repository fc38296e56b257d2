// The base shape read from an STL file onto the grid of the current work, grown by a margin of
// five lines on every side: the crossing import of all three grids through the work's placement,
// then the finishing step with every line clipped to the grid.
// UI thread only. Allocates the base shape's grids and the import's line buffers.
#include "workfiles/base_shape.h"

#include <cstring>

#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "run/command_line_flags.h"
#include "run/progress.h"
#include "run/status_display.h"
#include "workfiles/stl_import.h"
#include "workfiles/workfile.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

using namespace workfile_detail;

namespace {

// The one-shot import-coordinate override of the command line, in force for one load.
struct OverrideScope {
    int32_t kept = 0;
    OverrideScope()
    {
        int32_t& o = command_line_flags.basic_import_coordinates_override;
        if (o == 0 || o == 1) {
            kept = import_in_work_coordinates;
            import_in_work_coordinates = o;
            o = 2;
        }
    }
    ~OverrideScope()
    {
        int32_t& o = command_line_flags.basic_import_coordinates_override;
        if (o == 2) {
            import_in_work_coordinates = kept;
            o = -1;
        }
    }
};

// The inverse placement and the rotated flag of a newly built model.
void close_model(WorkModel& target)
{
    double inverse[9];
    if (geom_mat3_inverse(target.placement, inverse) == 1)
        std::memcpy(target.inverse_rotation, inverse, sizeof inverse);
    for (int k = 0; k < 3; ++k) target.inverse_offset[k] = -target.placement[9 + k];
    work_update_transformed(target);
    sim_status_set_part(0, "");
}

int32_t fail(WorkModel& target, int32_t code)
{
    clear_work(target);
    sim_status_set_part(0, "");
    return code;
}

}  // namespace

int32_t stl_load_base_shape(WorkModel& target, const std::string& path, const WorkModel& work)
{
    const OverrideScope override_scope;
    if (!ends_with_ci(path, ".STL")) {
        close_model(target);
        return 1;
    }
    if (work.nx <= 0 || !(work.pitch > 0.0)) return fail(target, WORKFILE_BAD_DATA);
    const StlKind kind = stl_detect_kind(path);
    if (kind == STL_KIND_NONE) return fail(target, WORKFILE_BAD_DATA);

    // Grid frame of the work grown by the margins, with the work's placement and pitch.
    double first[3], last[3];
    int32_t margins[3];
    workfile_setup_margin_grid(work, target, first, last, margins);
    std::memcpy(target.placement, work.placement, sizeof target.placement);
    std::memcpy(target.inverse_rotation, work.inverse_rotation, sizeof target.inverse_rotation);
    std::memcpy(target.inverse_offset, work.inverse_offset, sizeof target.inverse_offset);
    target.pitch = work.pitch;
    int32_t code = work_setup_grid_single_block(target);
    if (code == 1) code = work_alloc(target);
    if (code != 1) return fail(target, code);
    for (int k = 0; k < 3; ++k) {
        target.extent_min[k] = first[k];
        target.extent_max[k] = last[k];
    }

    const int64_t size = plat_file_size(plat_resolve_path(path));
    sim_progress_begin(4 * (size > 0 ? size : 1), "STL読み込み計算", "Reading STL");
    stl_setup_import_placement(target);
    code = stl_import_crossings(kind, path, target);
    stl_clear_import_placement();
    sim_progress_end();
    if (code != 1) return fail(target, code == STL_IMPORT_TOO_MANY_CROSSINGS || code == STL_ERR_OPEN ? WORKFILE_BAD_DATA : code);
    sim_status_set_part(0, "データ整合中");
    code = workfile_finish_stl_voxels(target, 1);
    if (code != 1) return fail(target, code);
    close_model(target);
    return 1;
}
