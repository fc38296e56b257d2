// Move stepping: a prepared move is split into max(1, ceil(L / move_pitch_length)) steps (rotary
// motion weighted by the distance of the tool point from the rotary axes), and every step moves
// the machine, checks overtravel, cuts the work, runs the enabled interference checks and the load
// check, sets the step state and hands a redraw to the UI; NURBS moves are stepped span by span.
// Worker thread (the benchmark and tests call it on their own thread with no worker running).
// Allocates nothing.
#pragma once

#include <cstdint>

#include "simulation/move_source.h"

// How a move (or a stepping stage) ends.
enum StepOutcome : int32_t {
    STEP_GO_ON = 0,       // the run goes on with the next block
    STEP_END_ALARM = 1,   // the check policy ended the run
    STEP_END_OVERTRAVEL = 2,
    STEP_END_ABORT = 3,
    STEP_END_LOAD = 4,    // a load alarm ended the run after the move
};

// Redraw hand-over: sets redraw_requested and waits until the UI has cleared it, or until
// abort_requested (then clears it itself). Publishes the snapshot first.
void sim_redraw_handshake();

// Weighted length of a move: sqrt(dX^2 + dY^2 + dZ^2 + (dA w1)^2 + (dB w2)^2).
double sim_weighted_move_length(const double delta[5], const double weights[2]);
// Step count max(1, ceil(length / pitch)), at most SIM_STEP_COUNT_MAX; a length that is not a
// finite number, or a pitch that is not positive, gives the bound or 1 and never hangs.
int64_t sim_step_count(double length, double pitch);
// Millimetres per degree of a rotary axis for the mean of two radii: (r0 + r1) pi / 360.
double sim_rotary_degree_weight(double radius_start, double radius_end);

// Steps a prepared ordinary move (move_delta and rotary_degree_weights set, program_position at
// its start) to its end.
int32_t sim_step_move(const SimMove& move);
// Steps the last NURBS move of the source span by span.
int32_t sim_step_nurbs_move(const SimMove& move);
// The cut and checks of one step at the current position (shared by the stepping and the
// benchmark): clears the step results, cuts with the current tool (or its group) and runs the
// enabled holder and head checks.
void sim_cut_and_check_step();
