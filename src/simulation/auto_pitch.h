// The automatic work pitch: the finest candidate pitch whose three dexel grids over the stock stay
// within the cell budget (stock_min_corner / stock_max_corner of the settings, or the box of the
// stock being built), and the move pitch derived from it. UI thread, before a work is built from a
// stock definition, in the window and unattended. Allocates nothing.
#pragma once

#include <cstdint>

// The candidate pitches, tried finest first.
constexpr int32_t AUTO_PITCH_CANDIDATE_COUNT = 23;
extern const double auto_pitch_candidates[AUTO_PITCH_CANDIDATE_COUNT];

// Cells of the three grids at pitch p over the stock box: 2 (l m + (l + m) o) with the node counts
// l, m, o per axis (each at least 2), in 64 bits.
int64_t sim_auto_pitch_cell_count(const double min_corner[3], const double max_corner[3], double p);
// With work_pitch_auto set: initial_work_pitch = the first candidate that fits
// auto_pitch_cell_budget (kept when none fits), raised to minimum_work_pitch; then work_pitch =
// initial_work_pitch and, with move_pitch_auto, move_pitch_length = ratio x work_pitch (a ratio
// that would give no positive pitch leaves the move pitch unchanged).
void sim_choose_auto_pitch();
// The same for the stock box min_corner..max_corner (a stock given on the command line, or the
// box around a cylinder).
void sim_choose_auto_pitch_for(const double min_corner[3], const double max_corner[3]);
// Sets the move pitch: 1, or -1 (nothing changed) for a pitch that is not a positive finite number.
int32_t sim_set_move_pitch(double pitch);
