// The run-state texts of the status bar and the main title: parts 3-9 of the status bar and the
// main title ("... - Cutting : Skip:5Check-YYNY"), written into the published status record
// (run/status_display.h). Called on the UI thread (by the automation for the macro part, by the
// worker for the mode text it follows during a run).
#pragma once

#include <cstdint>
#include <string>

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
// The worker's side of parts 5 and 6 during a run: rewrites each when the interpreter's modes give
// another text than the one it showed last (a work offset such as G55 or OSP G15 H1; G7.1 and its
// cancel, G12.1 and G13.1, a plane, a rotation, the tool centre point), so that the status bar
// follows them while the run goes. The worker's thread; sim_forget_run_mode_texts (run start,
// before the worker) makes the next call rewrite both.
void sim_follow_run_mode_texts();
void sim_forget_run_mode_texts();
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
// The macro cell's text last published ("Running macro: CUT 1", "Complete Macro").
std::string sim_status_macro_text();

void sim_reset_status_display();
