// What the status bar, its two progress bars and the main window title show: the texts of the ten
// status-bar parts, the title and the per-mille bar positions, kept in one record that any thread
// may write through these routines (under the record's lock) and that the UI thread's timer
// applies to its widgets when the sequence number moved. Also builds the run-state texts: parts
// 3-9 of the status bar and the main title ("... - Cutting : Skip:5Check-YYNY"). Allocates the
// text strings.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t STATUS_PART_COUNT = 10;

struct StatusDisplay {
    int64_t sequence;                      // advanced by every change
    std::string parts[STATUS_PART_COUNT];
    std::string title;                     // main window title
    int32_t progress_per_mille;            // main bar position (0-1000)
    int32_t progress_visible;
    int32_t subprogram_per_mille;
    int32_t subprogram_visible;
    int32_t title_progress;                // title mode: per mille shown in the title, -1 none
};

// Title mode: nonzero while the main window is minimised or the program runs without windows;
// the progress then goes to the title.
extern int32_t title_progress_mode_active;
// The loaded work file (the title names it). Real owner comes with the work loading.
extern std::string title_work_file_path;
// The loaded base shape's title (status part 7). Real owner comes with the base shape.
extern std::string basic_model_title;

void sim_status_set_part(int32_t part, const std::string& text);
void sim_status_set_progress(int32_t per_mille, int32_t visible);
void sim_status_set_subprogram_progress(int32_t per_mille, int32_t visible);
void sim_status_set_title_progress(int32_t per_mille);
void sim_status_set_title(const std::string& title);
// A consistent copy of the record (any thread).
StatusDisplay sim_read_status_display();

// The four check letters after "Check-" (rapid, holder, length, bottom).
std::string sim_check_letters();
// The main title text for the current state (run mode, files, checks).
std::string sim_main_title_text();
// Rewrites the main title (nothing in title mode while a run is on).
void sim_update_main_title();
// Part 5: the workpiece coordinate system text.
std::string sim_work_offset_text();
// Part 6: the tool centre point / plane mode text.
std::string sim_plane_mode_text();
// Rewrites parts 2-9 from the run state (held block, coordinate system, plane mode, base shape,
// display flags, macro state).
void sim_update_status_bar();
// Part 8: the display flags ("Disp" with the table and perspective marks).
std::string sim_display_flags_text();

// What the macro interpreter last said for part 9; published by the automation thread, shown by
// the UI's status rewrite (a break or completion once).
enum MacroStatusKind : int32_t { MACRO_STATUS_NONE = 0, MACRO_STATUS_RUNNING = 1, MACRO_STATUS_BREAK = 2,
                                 MACRO_STATUS_COMPLETE = 3 };
void sim_status_publish_macro(int32_t kind, const char* line);

void sim_reset_status_display();
