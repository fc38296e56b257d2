// What the status bar, its two progress bars and the main window title show: the texts of the ten
// status-bar parts, the title and the per-mille bar positions, kept in one record that any thread
// may write through these routines (under the record's lock) and that the UI thread's timer
// applies to its widgets when the sequence number moved. Allocates the text strings. Reset by
// sim_reset_status_display (simulation/status_texts.h).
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
// The loaded work file (the title names it): set by the work loading command when it has read a
// work file, and kept until the next one is read.
extern std::string title_work_file_path;
// The loaded base shape's title (status part 7): set when a base shape is read or named on the
// command line or in a macro, emptied when the base shape is discarded.
extern std::string basic_model_title;

void sim_status_set_part(int32_t part, const std::string& text);
void sim_status_set_progress(int32_t per_mille, int32_t visible);
void sim_status_set_subprogram_progress(int32_t per_mille, int32_t visible);
void sim_status_set_title_progress(int32_t per_mille);
void sim_status_set_title(const std::string& title);
// A consistent copy of the record (any thread).
StatusDisplay sim_read_status_display();

// Empties the record and the title values above (part of sim_reset_status_display).
void sim_reset_status_record();
