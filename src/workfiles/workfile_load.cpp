// Loading a work file: the reader by the path's ending, the load-work command's work-file steps
// (decompression in memory, import coordinates from the DME variant, reading, messages, the work
// counting as defined) and the plain reads by path.
// UI thread. Allocates the file image, its decompressed form and the work.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "platform/compression.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "run/status_display.h"
#include "workfiles/stl_import.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

using namespace workfile_detail;

namespace {

const double IDENTITY[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

int32_t read_image(WorkModel& work, WorkfileKind kind, const std::string& image, const double placement[12])
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(image.data());
    if (kind == WORKFILE_KIND_DME) return workfile_read_dme_data(work, data, image.size(), 0, 0);
    return workfile_read_dmf_data(work, data, image.size(), placement);
}

void show_read_failure(int32_t code)
{
    if (code == WORKFILE_BAD_DATA)
        plat_show_message(PLAT_MESSAGE_ERROR, "Data error", "データエラー", "Data Destroyed!", "データが壊れています!");
    else
        plat_show_message(PLAT_MESSAGE_ERROR, "Data size error", "データサイズエラー", "Memory over!",
                          "メモリが足りません!");
}

// The end of a read for the current work: a failure leaves no work and says why; a success takes
// the work's pitch and defines the work.
int32_t finish_read(WorkModel& work, int32_t code)
{
    if (code != WORKFILE_OK) {
        clear_work(work);
        work_defined = 0;
        show_read_failure(code);
        return code;
    }
    work_pitch = work.pitch;
    work_pitch_squared = work.pitch * work.pitch;
    work_defined = 1;
    sim_status_set_part(0, ui_english ? "Read End" : "WORK読み込み完了");
    return WORKFILE_OK;
}

}  // namespace

int32_t workfile_read(WorkModel& work, const std::string& path, const double import_placement[12], double pitch,
                      int32_t stl_axis)
{
    // Only the plain endings: a compressed work file is the load command's to unpack.
    const bool dme = ends_with_ci(path, ".DME");
    const bool dmf = ends_with_ci(path, ".DMF");
    if (ends_with_ci(path, ".STL")) return workfile_read_stl(work, path, import_placement, pitch, stl_axis);
    if (!dme && !dmf) {
        clear_work(work);
        return WORKFILE_BAD_DATA;
    }
    std::string image;
    if (workfile_read_bytes(path, image) != 1) {
        clear_work(work);
        return WORKFILE_BAD_DATA;
    }
    return read_image(work, dme ? WORKFILE_KIND_DME : WORKFILE_KIND_DMF, image, import_placement);
}

int32_t workfile_load(WorkModel& work, const std::string& path, double pitch, int32_t stl_axis)
{
    return workfile_read(work, path, IDENTITY, pitch, stl_axis);
}

int32_t workfile_prepare_load(const std::string& path, WorkfileLoadPlan& plan)
{
    // The status bar says so while the file is read (a long read of a large work).
    sim_status_set_part(0, ui_english ? "Reading WORK" : "WORK読み込み中");
    plan = WorkfileLoadPlan{};
    plan.path = path;
    plan.kind = workfile_kind_of(path);
    // Any ending but the DME and DMF ones is taken for an STL file.
    if (plan.kind != WORKFILE_KIND_DME && plan.kind != WORKFILE_KIND_DMF) {
        plan.kind = WORKFILE_KIND_STL;
        // A file no reader takes, or one that cannot be opened, is refused before the work is touched.
        if (!ends_with_ci(path, ".STL")) {
            const std::string en = "No reader takes this kind of work file: " + path;
            const std::string ja = "この種類のワークファイルは読み込めません: " + path;
            plat_show_message(PLAT_MESSAGE_WARNING, "Warning", "警告", en.c_str(), ja.c_str());
            return WORKFILE_REFUSED;
        }
        if (FILE* f = app_open_file(path, "rb")) {
            std::fclose(f);
        } else {
            const std::string en = "The work file cannot be read: " + path;
            const std::string ja = "ワークファイルを読めません: " + path;
            plat_show_message(PLAT_MESSAGE_ERROR, "Data error", "データエラー", en.c_str(), ja.c_str());
            return WORKFILE_REFUSED;
        }
        return WORKFILE_OK;
    }

    if (workfile_read_bytes(path, plan.image) != 1) {
        const std::string en = "The work file cannot be read: " + path;
        const std::string ja = "ワークファイルを読めません: " + path;
        plat_show_message(PLAT_MESSAGE_ERROR, "Data error", "データエラー", en.c_str(), ja.c_str());
        return WORKFILE_REFUSED;
    }
    if (!plan.image.empty() && uint8_t(plan.image[0]) == 0x0A) {
        std::string plain;
        const uint64_t limit = workfile_plain_limit > 0 ? uint64_t(workfile_plain_limit) : PLAT_CONTAINER_PLAIN_MAX;
        if (plat_decompress_lzms(reinterpret_cast<const uint8_t*>(plan.image.data()), plan.image.size(), plain,
                                 limit) != PLAT_COMPRESSION_OK) {
            const bool dme = plan.kind == WORKFILE_KIND_DME;
            const std::string en = "The compressed work file cannot be decompressed: " + path;
            const std::string ja = "圧縮ワークファイルを展開できません: " + path;
            plat_show_message(PLAT_MESSAGE_ERROR, dme ? "Compressed DME?" : "Compressed DMF?",
                              dme ? "圧縮DME?" : "圧縮DMF?", en.c_str(), ja.c_str());
            plan.image.clear();
            return WORKFILE_REFUSED;
        }
        plan.image.swap(plain);
        plan.compressed = 1;
    } else if (workfile_is_compressed_name(path)) {
        plat_show_message(PLAT_MESSAGE_WARNING, "Warning", "警告", "Broken Data?", "データが壊れていませんか?");
        plan.image.clear();
        return WORKFILE_REFUSED;
    }
    // A DME file with a variant letter says in which coordinates its placement is, while the table
    // placement is shifted or rotated.
    if (plan.kind == WORKFILE_KIND_DME && (table_placement_shifted != 0 || table_placement_rotated != 0))
        plan.variant =
            workfile_dme_variant_of(reinterpret_cast<const uint8_t*>(plan.image.data()), plan.image.size());
    return WORKFILE_OK;
}

void workfile_apply_dme_variant(const WorkfileLoadPlan& plan)
{
    if (plan.variant != DME_VARIANT_NONE)
        import_in_work_coordinates = plan.variant == DME_VARIANT_MACHINE ? 0 : 1;
}

namespace {

// The plan's file read into work (released first) with the current import settings; the image is
// freed. Returns 1 or the reader's failure.
int32_t read_plan(WorkfileLoadPlan& plan, WorkModel& work)
{
    clear_work(work);
    if (plan.kind == WORKFILE_KIND_STL) return workfile_load(work, plan.path, initial_work_pitch, stl_axis_setting);
    int32_t code;
    if (plan.variant != DME_VARIANT_NONE)
        code = workfile_read_dme_data(work, reinterpret_cast<const uint8_t*>(plan.image.data()), plan.image.size(), 1,
                                      import_in_work_coordinates);
    else
        code = read_image(work, plan.kind, plan.image, IDENTITY);
    // The image is not needed after the read.
    std::string().swap(plan.image);
    return code;
}

bool readable_kind(const WorkfileLoadPlan& plan)
{
    return plan.kind == WORKFILE_KIND_STL || plan.kind == WORKFILE_KIND_DME || plan.kind == WORKFILE_KIND_DMF;
}

}  // namespace

int32_t workfile_read_prepared(WorkfileLoadPlan& plan)
{
    if (!readable_kind(plan)) return WORKFILE_REFUSED;
    WorkModel& work = work_models[current_work_index];
    work_folder = plat_path_folder(plan.path);
    clear_work(work);
    work_defined = 0;
    const int32_t finished = finish_read(work, read_plan(plan, work));
    if (finished == WORKFILE_OK && plan.kind == WORKFILE_KIND_DME) workfile_write_matrix_file(work);
    return finished;
}

int32_t workfile_read_prepared_into(WorkfileLoadPlan& plan, WorkModel& fresh)
{
    if (!readable_kind(plan)) return WORKFILE_REFUSED;
    const int32_t code = read_plan(plan, fresh);
    if (code != WORKFILE_OK) {
        clear_work(fresh);
        show_read_failure(code);
    }
    return code;
}

void workfile_take_read_work(const WorkfileLoadPlan& plan, WorkModel& fresh)
{
    WorkModel& work = work_models[current_work_index];
    clear_work(work);
    work = fresh;
    fresh = WorkModel{};
    work_folder = plat_path_folder(plan.path);
    finish_read(work, WORKFILE_OK);
    if (plan.kind == WORKFILE_KIND_DME) workfile_write_matrix_file(work);
}

int32_t workfile_load_work(const std::string& path)
{
    WorkfileLoadPlan plan;
    const int32_t prepared = workfile_prepare_load(path, plan);
    if (prepared != WORKFILE_OK) return prepared;
    workfile_apply_dme_variant(plan);
    return workfile_read_prepared(plan);
}
