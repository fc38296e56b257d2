// The published status record (see status_display.h).
#include "run/status_display.h"

#include <mutex>

int32_t title_progress_mode_active = 0;
std::string title_work_file_path;
std::string basic_model_title;

namespace {
std::mutex status_lock;
StatusDisplay status = {0, {}, "", 0, 0, 0, 0, -1};
}  // namespace

void sim_status_set_part(int32_t part, const std::string& text)
{
    if (part < 0 || part >= STATUS_PART_COUNT) return;
    std::lock_guard<std::mutex> lock(status_lock);
    if (status.parts[part] == text) return;
    status.parts[part] = text;
    ++status.sequence;
}

void sim_status_set_progress(int32_t per_mille, int32_t visible)
{
    std::lock_guard<std::mutex> lock(status_lock);
    status.progress_per_mille = per_mille;
    status.progress_visible = visible;
    ++status.sequence;
}

void sim_status_set_subprogram_progress(int32_t per_mille, int32_t visible)
{
    std::lock_guard<std::mutex> lock(status_lock);
    status.subprogram_per_mille = per_mille;
    status.subprogram_visible = visible;
    ++status.sequence;
}

void sim_status_set_title_progress(int32_t per_mille)
{
    std::lock_guard<std::mutex> lock(status_lock);
    status.title_progress = per_mille;
    ++status.sequence;
}

void sim_status_set_title(const std::string& title)
{
    std::lock_guard<std::mutex> lock(status_lock);
    if (status.title == title) return;
    status.title = title;
    ++status.sequence;
}

StatusDisplay sim_read_status_display()
{
    std::lock_guard<std::mutex> lock(status_lock);
    return status;
}

void sim_reset_status_record()
{
    std::lock_guard<std::mutex> lock(status_lock);
    const int64_t seq = status.sequence + 1;
    status = StatusDisplay{seq, {}, "", 0, 0, 0, 0, -1};
    title_progress_mode_active = 0;
    title_work_file_path.clear();
    basic_model_title.clear();
}
