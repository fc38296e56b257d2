// Progress of long work (see progress.h).
#include "run/progress.h"
#include "run/core_hooks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/platform.h"
#include "run/plugin_exports.h"
#include "run/status_display.h"
#include "platform/shell_values.h"

// Work adds to these counts while an update may read them from another thread, hence the atomics.
// Relaxed order is enough because no other data is published through the counts.
std::atomic<int64_t> progress_main_count{0};
std::atomic<int64_t> progress_subprogram_count{0};
int64_t progress_total = 1;
int32_t progress_shown = 0;
int32_t progress_zero_shown = 0;
std::string progress_caption;
std::string progress_title_caption;
int64_t subprogram_progress_total = 1;
int32_t subprogram_progress_shown = 0;
int32_t progress_uncounted = 0;
int32_t progress_title_calls = 0;
int64_t progress_title_allowed = 1;
int64_t progress_title_time_ms = 0;

namespace {
int64_t steady_ms()
{
    // The steady clock does not follow changes of the system time, so a measured interval cannot
    // turn negative.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The title's share of an update: shown when the allowed count of calls is reached, on a jump of
// more than 200 per mille and at the end; between, only the value is kept.
void update_title(int32_t target)
{
    ++progress_title_calls;
    // The jump is measured from the previous update, held or not, because progress_shown is stored
    // before the return. Ten held steps of 30 per mille therefore do not add up to a jump.
    const bool hold = progress_title_calls < progress_title_allowed && target - progress_shown <= 200 && target < 1000;
    progress_shown = target;
    if (hold) return;
    sim_status_set_title_progress(target);
    const int64_t now = progress_clock_ms();
    // At least 1 ms, because two title writes can fall into the same millisecond and the next line
    // divides by this value.
    const int64_t elapsed = std::max<int64_t>(1, now - progress_title_time_ms);
    // Adapts the number of calls between title writes so that they come about
    // PROGRESS_TITLE_INTERVAL_MS apart. With an allowance of 40, twice the interval elapsed gives
    // 20 and half of it gives 80. The lower bound matters because the integer division can yield
    // 0, from which the product would never grow again.
    progress_title_allowed = std::clamp<int64_t>(progress_title_allowed * PROGRESS_TITLE_INTERVAL_MS / elapsed, 1, 1000000);
    progress_title_calls = 0;
    progress_title_time_ms = now;
}
}  // namespace

// The title pacing reads the time only through this pointer, so another clock can be put in its
// place; sim_reset_progress restores steady_ms.
int64_t (*progress_clock_ms)() = steady_ms;

namespace {
// Counterpart of progress_zero_shown for the sub-program display, cleared by a begin, a restart or
// a full reset.
int32_t subprogram_zero_shown = 0;
// Set by the end of a sub-program on the thread that reads the program; the next update on the UI
// thread starts its shown values again.
std::atomic<int32_t> subprogram_restart{0};

std::string percent_text(int32_t per_mille)
{
    char buffer[32];
    // The number is padded to five characters so the text keeps its width: 5 gives "  0.5%" and
    // 1000 gives "100.0%".
    std::snprintf(buffer, sizeof buffer, "%5.1f%c", per_mille / 10.0, '%');
    return buffer;
}
}  // namespace

// Rounds to the nearest per mille: 2 of 3 gives 667. A total below 2 counts as 1 and a negative
// value as 0. The result is not limited to 1000, so a count beyond its total gives more. The upper
// bound is tested before the cast because converting an out-of-range double to int32_t is
// undefined.
int32_t sim_progress_per_mille(int64_t value, int64_t total)
{
    if (total < 2) total = 1;
    if (value < 0) value = 0;
    const double v = static_cast<double>(value) * (1000.0 / static_cast<double>(total)) + 0.5;
    return v >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
}

// Starts a new count and returns the total really used, which is 1 for an empty, unknown or
// negative size. The shown values are cleared too; otherwise the updates would stay silent until
// the new run passed the last value of the old one.
int64_t sim_progress_begin(int64_t total, const char* caption_ja, const char* caption_en)
{
    progress_total = total < 2 ? 1 : total;
    progress_main_count.store(0, std::memory_order_relaxed);
    progress_shown = 0;
    progress_zero_shown = 0;
    progress_title_calls = 0;
    // An allowance of 1 lets the first call of update_title write at once; the pacing then adapts
    // from the time stored below.
    progress_title_allowed = 1;
    progress_title_time_ms = progress_clock_ms();
    // A missing caption becomes an empty text, since a std::string must not be assigned a null
    // pointer.
    progress_caption = ui_english ? (caption_en ? caption_en : "") : (caption_ja ? caption_ja : "");
    progress_title_caption = progress_caption;
    sim_status_set_progress(0, 1);
    update_main_title_hook();
    return progress_total;
}

int64_t sim_progress_begin_for_nc(const char* nc_path, const char* caption_ja, const char* caption_en)
{
    // Through a reader plug-in the progress counts its blocks.
    if (nc_path && reader_plugin_index >= 0 && reader_plugin_index < PLUGIN_READER_SLOTS &&
        plugin_exports.reader[reader_plugin_index].total_block) {
        uint32_t blocks = 0;
        plugin_exports.reader[reader_plugin_index].total_block(nc_path, &blocks);
        return sim_progress_begin(blocks > 0 ? int64_t(blocks) : 1, caption_ja, caption_en);
    }
    // The total is in bytes here but in blocks above, so the amounts added later have to be in the
    // matching unit. Without a path, -1 ends up as a total of 1.
    const int64_t size = nc_path ? plat_file_size(nc_path) : -1;
    return sim_progress_begin(size, caption_ja, caption_en);
}

void sim_progress_add(int32_t amount) { progress_main_count.fetch_add(amount, std::memory_order_relaxed); }
void sim_progress_step() { sim_progress_add(1); }
int32_t sim_progress_value() { return static_cast<int32_t>(progress_main_count.load(std::memory_order_relaxed)); }

// Writes the display only when the value has grown, so it can be called often. A nonzero force
// also writes an equal or lower value. In title mode only the title is written, at the pace set by
// update_title.
void sim_progress_update(int32_t force)
{
    const int32_t target = sim_progress_per_mille(progress_main_count.load(std::memory_order_relaxed), progress_total);
    const bool title_mode = title_progress_mode_active != 0;
    // Zero needs its own flag: progress_shown also starts at 0, so the growth test below would
    // never let the first 0.0% through.
    if (target == 0 && !progress_zero_shown) {
        progress_zero_shown = 1;
        if (title_mode) {
            sim_status_set_title_progress(0);
            return;
        }
        sim_status_set_part(1, percent_text(0));
        sim_status_set_progress(0, 1);
        sim_status_set_title_progress(0);
        return;
    }
    if (!force && progress_shown >= target) return;
    if (title_mode) {
        update_title(target);
        return;
    }
    progress_shown = target;
    sim_status_set_part(1, percent_text(target));
    sim_status_set_progress(target, 1);
    sim_status_set_title_progress(target);
}

void sim_progress_update_if_counted(int32_t force)
{
    if (progress_uncounted) return;
    sim_progress_update(force);
}

void sim_progress_end()
{
    progress_caption.clear();
    sim_status_set_part(0, "");
    sim_status_set_part(1, "");
    sim_status_set_progress(0, 0);
    // Zero is a value the title can show, so -1 is passed here instead. The count and total stay
    // as they are until the next begin or reset.
    sim_status_set_title_progress(-1);
    update_main_title_hook();
}

void sim_progress_end_if_counted()
{
    if (progress_uncounted) return;
    sim_progress_end();
}

int64_t sim_subprogram_progress_begin(int64_t total)
{
    subprogram_progress_total = total < 2 ? 1 : total;
    progress_subprogram_count.store(0, std::memory_order_relaxed);
    subprogram_progress_shown = 0;
    subprogram_zero_shown = 0;
    return subprogram_progress_total;
}

void sim_subprogram_progress_add(int32_t amount) { progress_subprogram_count.fetch_add(amount, std::memory_order_relaxed); }

void sim_subprogram_progress_update(int32_t force)
{
    // The exchange reads and clears the request in one step, so one set at the same moment is not
    // lost. Without the restart, a sub-program following one shown at 900 would stay invisible
    // until it passed 900 itself.
    if (subprogram_restart.exchange(0, std::memory_order_acq_rel) != 0) {
        subprogram_progress_shown = 0;
        subprogram_zero_shown = 0;
    }
    const int32_t target =
        sim_progress_per_mille(progress_subprogram_count.load(std::memory_order_relaxed), subprogram_progress_total);
    if (target == 0 && !subprogram_zero_shown) {
        subprogram_zero_shown = 1;
        sim_status_set_subprogram_progress(0, 1);
        return;
    }
    if (!force && subprogram_progress_shown >= target) return;
    subprogram_progress_shown = target;
    sim_status_set_subprogram_progress(target, 1);
}

void sim_subprogram_progress_end()
{
    progress_subprogram_count.store(0, std::memory_order_relaxed);
    // Set after the count is zeroed, with release order, so that an update which sees the request
    // does not read the old count and show the finished sub-program's value again.
    subprogram_restart.store(1, std::memory_order_release);
    sim_status_set_subprogram_progress(0, 0);
}

// Restores the values only; nothing is sent to the status display, which sim_progress_end and
// sim_subprogram_progress_end clear.
void sim_reset_progress()
{
    progress_main_count.store(0, std::memory_order_relaxed);
    progress_subprogram_count.store(0, std::memory_order_relaxed);
    progress_total = 1;
    progress_shown = 0;
    progress_zero_shown = 0;
    progress_caption.clear();
    progress_title_caption.clear();
    subprogram_progress_total = 1;
    subprogram_progress_shown = 0;
    subprogram_zero_shown = 0;
    subprogram_restart.store(0, std::memory_order_relaxed);
    progress_uncounted = 0;
    progress_title_calls = 0;
    progress_title_allowed = 1;
    progress_title_time_ms = 0;
    progress_clock_ms = steady_ms;
}
