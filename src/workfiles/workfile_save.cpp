// Saving a work: the choice of format by the target's ending (DME, DMEZ, STL), the DME saves,
// the save of the current work with the export setting and the table placement (save command,
// batch and macro saves), and the worker's per-process save.
// UI thread, or the worker for its per-process save while the UI waits at its handshake. Builds
// the file image in memory (and its compressed form) and writes it through a temporary file in
// the target's folder that is renamed into place, so a failed save never loses the old file.
#include <cstdio>
#include <new>
#include <string>

#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "platform/compression.h"
#include "workfiles/stl_export.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

using namespace workfile_detail;

namespace {

// Compression level of DMEZ saves: the library's fastest. LZMS stays far slower than writing the
// plain file at any level; the default of 50 takes about four times as long for files a third
// smaller (ratio about 5.8 against 3.5 on a machined block).
constexpr unsigned DMEZ_COMPRESSION_LEVEL = 1;

int32_t report_write_failure(const std::string& path)
{
    const std::string en = "The work could not be saved to " + path + ".";
    const std::string ja = path + " にワークを保存できませんでした。";
    plat_show_message(PLAT_MESSAGE_ERROR, "Save error", "保存エラー", en.c_str(), ja.c_str());
    return WORKFILE_CANNOT_WRITE;
}

int32_t report_unsupported(const std::string& path, const char* why_en, const char* why_ja)
{
    const std::string en = std::string(why_en) + " (" + path + ")";
    const std::string ja = std::string(why_ja) + " (" + path + ")";
    plat_show_message(PLAT_MESSAGE_WARNING, "Save error", "保存エラー", en.c_str(), ja.c_str());
    return WORKFILE_UNSUPPORTED_TARGET;
}

}  // namespace

int32_t workfile_save(const WorkModel& work, const std::string& path, int32_t stl_mode, int32_t export_in_work,
                      int32_t table_rotated, const double inverse_rotation[9], const double table_offset[3])
{
    const bool compressed = ends_with_ci(path, ".DMEZ");
    if (ends_with_ci(path, ".STL")) {
        const int32_t code = workfile_save_stl(work, path, stl_mode, export_in_work, table_rotated, inverse_rotation,
                                               table_offset);
        if (code != 1) report_write_failure(path);
        return code;
    }
    if (ends_with_ci(path, ".DMF") || ends_with_ci(path, ".DMFZ"))
        return report_unsupported(path, "DMF height maps are read only; save the work as .DME or .DMEZ.",
                                  "DMF高さマップは読み込み専用です。.DME か .DMEZ で保存してください。");
    if (!compressed && !ends_with_ci(path, ".DME"))
        return report_unsupported(path, "A work can be saved as .DME or .DMEZ only.",
                                  "ワークは .DME か .DMEZ でのみ保存できます。");
    if (work.nx <= 0 || work.z_counts == nullptr)
        return report_unsupported(path, "No work is defined.", "ワークが定義されていません。");

    std::string image;
    try {
        workfile_encode_dme(work, export_in_work, table_rotated, inverse_rotation, table_offset, image);
    } catch (const std::bad_alloc&) {
        return report_write_failure(path);
    }
    if (compressed) {
        std::string packed;
        if (plat_compress_lzms(reinterpret_cast<const uint8_t*>(image.data()), image.size(), packed,
                               DMEZ_COMPRESSION_LEVEL) != PLAT_COMPRESSION_OK) {
            const std::string en = "The work could not be compressed for " + path + ".";
            const std::string ja = path + " 用にワークを圧縮できませんでした。";
            plat_show_message(PLAT_MESSAGE_ERROR, "Save error", "保存エラー", en.c_str(), ja.c_str());
            return WORKFILE_COMPRESSION_FAILED;
        }
        image.swap(packed);
    }
    if (plat_write_file_atomic(path, image) != 1) return report_write_failure(path);
    return WORKFILE_OK;
}

int32_t workfile_save_current_work(const std::string& path, int32_t stl_mode, int32_t export_override)
{
    const int32_t export_in_work =
        export_override == 0 || export_override == 1 ? export_override : export_in_work_coordinates;
    return workfile_save(work_models[current_work_index], path, stl_mode, export_in_work, table_placement_rotated,
                         table_placement_inverse_rotation, table_placement_offset);
}

int32_t workfile_save_process_work(const std::string& prefix, int32_t process_number, int32_t tool_number)
{
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "_%03d_T%03d.DME", int(process_number), int(tool_number));
    return workfile_save_current_work(prefix + suffix, 0);
}

int32_t workfile_save_process_file(const char* file_name)
{
    if (file_name == nullptr) return WORKFILE_UNSUPPORTED_TARGET;
    return workfile_save_current_work(file_name, 0);
}
