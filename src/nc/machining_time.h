// Machining-time model of the data check: a trapezoidal speed profile per move or per chain of
// feed moves that join smoothly, the time and path accumulators and the pending chain.
//
// Called by the data check on the UI thread while no run is active. Nothing allocates. Reset by
// nc_reset_machining_time (start of a data check).
#pragma once

#include <cstdint>

// Time and path accumulators, seconds and millimetres.
extern double rapid_time, cutting_time, g0_time, feed_time;
extern double rapid_path_length, cutting_path_length, g0_path_length, feed_path_length;

// The pending feed chain.
struct TimeSegment {
    double length;
    double start_speed;  // mm/min
    double feed;         // mm/min
    double start[3];
    double end[3];
    int32_t kind;
    int32_t parts;
    double direction[3];  // end direction of the last merged move
};
extern TimeSegment time_segment;

// Time in seconds of a move of d mm from start speed vs through top speed vt to end speed ve
// (mm/s) with acceleration a (G). A speed of 0 is taken as 10 mm/s; an acceleration of 0 or below
// (or NaN) is taken as no limit.
double nc_move_time(double d, double vs, double vt, double ve, double a);
// Adds the time of one chain (speeds in mm/min) to the accumulators and the current process.
void nc_segment_time(int32_t kind, double length, double vs, double vt, double ve);
// Adds a feed move of length x with start direction p and end direction q to the pending chain
// (closing it at a corner above SMOOTH ANGLE or at a feed change). feed is the move's feed.
void nc_add_feed_move(double x, const double p[3], const double q[3], double feed);
// Closes the pending chain.
void nc_flush_time_segment();
// Adds t seconds to the current process's time.
void nc_add_process_time(double t);
// Clears the accumulators and the pending chain.
void nc_reset_machining_time();
