// Canned cycle expansion: turns one block that positions a modal drilling, pecking, tapping or
// boring cycle (G73, G74, G76, G81-G89, HEIDENHAIN 200-209) into rapid and feed points on the axis
// normal to the plane, at every hole of the block (K/L repeats included).
//
// Called on the interpreter's thread by the move producer. nc_expand_canned_cycle writes only into
// the arrays it is given and never past their capacity; nc_queue_canned_cycle grows the pending-
// point queue (the only allocation, at most NC_POINT_QUEUE_MAX entries) and fills it.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "run/axis_position.h"
#include "run/run_state.h"

struct CycleExpansionInput {
    int32_t code;              // cycle G code or HEIDENHAIN cycle number
    AxisPosition start;        // block start (advanced hole by hole by the filling pass)
    AxisPosition end;          // hole position (the last hole after the filling pass)
    double words[4];           // Z, R, Q, P
    int32_t repeat_count;      // holes (0: position only)
    int32_t incremental;       // R given incrementally (from the initial level)
    int32_t z_incremental;     // Z given incrementally (from the R level)
    int32_t absolute_position; // the hole given in G90: every repeat drills it again
    int32_t return_mode;       // 0 R level, 1 initial level, 2 explicit level
    double initial_level;
    double return_level;       // explicit level
    int32_t axis_first;        // plane axes; the normal axis is 3 - first - second
    int32_t axis_second;
    int32_t heidenhain;        // HEIDENHAIN dialect
    double q200, q201, q203, q204;  // HEIDENHAIN set-up clearance, depth, surface, second clearance
    int32_t osp_peck_on;       // OSP pecking words of G83
    double osp_peck_step;
    double osp_full_retract_depth;
    int32_t run_mode;          // 2 or 3: skip cut (pecks become one feed)
    double g73_retract;
    double g83_clearance;
    double clearance;          // the controller's clearance of this cycle code (0 none)
    int32_t back_boring;       // G87 of the default and MAZAK dialects: cut upwards from R below the
                               // work to Z, then a rapid straight to the initial level
    int32_t hole_steps;        // out: times the expansion moved on to the next hole
};

// Expansion result flags (bits) of the last call.
enum {
    NC_CYCLE_CUT_AT_CAPACITY = 1,  // points were left out: the queue's limit was reached
    NC_CYCLE_PECK_NOT_POSITIVE = 2, // Q was 0 or negative: one feed straight to the depth
};

// pass 0 counts the points (capacity is the most it will count), pass 1 fills kinds and points
// (each a complete X, Y, Z). count is set to the number of points. The filling pass advances
// in.start and in.end to the last hole and sets in.hole_steps. Returns the NC_CYCLE_ flags.
int32_t nc_expand_canned_cycle(int32_t pass, CycleExpansionInput& in, int32_t capacity, int32_t& count,
                               int32_t* kinds, double (*points)[3]);

// Gathers the input from the modal state, counts, grows the pending-point queue and fills it from
// move_start and move_end; move_end then holds the last hole, move_start stays the block start.
// block_program_position moves on to the last hole too, so that the increments of the next block
// count from where the tool stands. A cut expansion or a peck depth of 0 or below is reported as
// an alarm. Returns the points queued.
int32_t nc_queue_canned_cycle();
