// Move stepping: a prepared move is split into max(1, ceil(L / move_pitch_length)) steps (rotary
// motion weighted by the distance of the tool point from the rotary axes), and every step moves
// the machine, checks overtravel, cuts the work, runs the enabled interference checks and the load
// check (or the needed-length search), sets the step state and hands a redraw to the UI; NURBS
// moves are stepped span by span. The step plan and step positions are shared with the path replay.
// Worker thread (the benchmark and tests call it on their own thread with no worker running).
// Allocates nothing.
#pragma once

#include <cstdint>

#include "simulation/move_source.h"
#include "run/axis_position.h"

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
// finite number, or a pitch that is not positive, gives the bound or 1 and never hangs. A move
// held at the bound is noted as read by a guess (its steps are longer than the pitch).
int64_t sim_step_count(double length, double pitch);
// Millimetres per degree of a rotary axis for the mean of two radii: (r0 + r1) pi / 360.
double sim_rotary_degree_weight(double radius_start, double radius_end);

// The machine axis (3 first rotary, 4 second) that a turning sweep turns: on a lathe-kind rotary
// axis or in a lathe mode the second axis on MIX machines, else the first when it is of lathe kind
// or LATHE1 is on, else the second; -1 when no turning is on.
int32_t sim_turning_axis();
// The step plan of a prepared move, shared by the stepping and the path replay: the step count and
// the per-step increments (program axes, or the five machine axes for machine-axis moves).
struct StepPlan {
    int64_t n;
    double length;          // weighted length of the move (machine length for machine-axis moves)
    double inc[5];
    double angle_inc;       // arcs: radians per step, negative clockwise
    double spindle_inc;
    double u, v;            // arcs: the start unit vector on the plane's first and second axis
    bool arc, machine_axes, keep_tip;
    bool arc_3d;            // the arc runs on the circle turned by an active coordinate rotation
    double fixed_tip[3];    // G53.6: the tool tip the rotary axes turn about
    AxisPosition machine_start;
    bool tcp_frame;         // tool centre point type 2: the rotary values follow the tool frame
    double tcp_angle_inc;   // radians per step of the frame's interpolation angle
    double direction[3];    // unit direction of a straight move (for the frame)
};
// Plans a prepared move (single_step: one step straight to the end). 0 when it is too short to be
// simulated. For machine-axis moves sets machine_move_start and the rotary weights.
int32_t sim_plan_steps(const SimMove& move, int32_t single_step, StepPlan& plan);
// 1 when the move turns the tool by a type 2 rotation vector (it is then stepped however short).
int32_t sim_tcp_rotation_pending();
// The position of step j (1..n): into machine for machine-axis moves, else into program and
// spindle; the last step lands exactly on the move's end values.
void sim_step_point(const SimMove& move, const StepPlan& plan, int64_t j, AxisPosition& program,
                    AxisPosition& machine, double* spindle);
// Steps a prepared ordinary move (move_delta and rotary_degree_weights set, program_position at
// its start) to its end.
int32_t sim_step_move(const SimMove& move);
// Steps the last NURBS move of the source span by span.
int32_t sim_step_nurbs_move(const SimMove& move);
// The cut and checks of one step at the current position (shared by the stepping and the
// benchmark): clears the step results, cuts with the current tool (or its group) and runs the
// enabled holder and head checks.
void sim_cut_and_check_step();
