// Asynchronous rapid moves: a rapid move split into sub-steps that follow the path of axes running
// at their own rates, either as a dog-leg of at most three straight pieces (mode 1) or sampled
// from a trapezoidal speed profile per axis (mode 2). The move producer hands the sub-steps over
// one per call.
//
// Called on the interpreter's thread. Fixed records only; nothing allocates.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "run/axis_position.h"

enum { NC_DOGLEG_POINTS = 3 };

struct AsyncRapidProfile {
    double start[3];
    double target[3];
    double distance[3];
    double accel_time[3];
    double accel_distance[3];
    double decel_start_time[3];
    double end_time[3];
    double speed[3];            // mm/s
    double acceleration[3];     // mm/s^2
    double cruise_distance[3];
    double step_time;           // time per sub-step
    double rotary_start[2];     // rotary axes move in proportion to the time
    double rotary_target[2];
};

// Pending sub-steps of the current rapid move.
struct RapidSubsteps {
    int32_t count;
    int32_t next;               // sub-step number handed over last (1 ... count)
    int32_t mode;               // 1 dog-leg table, 2 time profile
    AxisPosition dogleg[NC_DOGLEG_POINTS];
    AsyncRapidProfile profile;
};
extern RapidSubsteps rapid_substeps;

// Builds the sub-steps of the rapid move from start to end for the mode (0 and 9 straight, 1
// dog-leg, 2 time profile) into rapid_substeps; count 0 means none. No sub-steps either when G00PATH
// LINE is set with run_mode above 3, when a tilted plane is active, or (mode 2) when a rapid rate,
// a rapid acceleration or the move pitch is 0 or below.
void nc_build_rapid_profile(int32_t mode, const AxisPosition& start, const AxisPosition& end, int32_t& count);
// Position of sub-step k (1 ... count) of the built move.
void nc_rapid_profile_position(int32_t count, int32_t k, AxisPosition& out);
// Empties the pending sub-steps.
void nc_reset_rapid_substeps();
