// Queues of points that the next-move producer hands over one per call: the pending-point queue
// (canned-cycle points, compensation corners and links, with one arc centre), the normal-axis
// queue and the orientation queue that the compensation look-ahead defers.
//
// Called on the interpreter's thread. The pending-point queue keeps a complete point (X, Y, Z)
// and a motion kind for every entry in heap arrays sized by its capacity: NC_POINT_QUEUE_START
// at the first reset, grown by a canned cycle up to NC_POINT_QUEUE_MAX; the arrays live until
// exit (or nc_point_queue_free). Pushing never allocates. The two small queues are fixed arrays.
#pragma once

#include <cstdint>

enum {
    NC_POINT_QUEUE_START = 1000,   // capacity at start
    NC_POINT_QUEUE_MAX = 50000,    // the most a queue may hold
    NC_DEFERRED_QUEUE_MAX = 64,    // entries of the normal-axis and orientation queues
};

struct PointQueue {
    int32_t* kinds;          // motion kind per entry (0 rapid, 1 feed, 2/3 arcs)
    double (*points)[3];     // complete point per entry
    int32_t capacity;        // entries the arrays hold
    int32_t next;            // index of the next entry to hand over
    double arc_centre[3];    // centre of an arc entry
};
extern PointQueue point_queue;  // its count is point_queue_count (modal state)

// Allocates the arrays at NC_POINT_QUEUE_START when they do not exist. NC_OK or NC_ERR_NO_MEMORY.
int32_t nc_point_queue_allocate();
// Makes room for count entries: grows the arrays to count + 10 (at most NC_POINT_QUEUE_MAX) when
// the capacity is smaller. The queue must be empty. NC_OK or NC_ERR_NO_MEMORY (old arrays kept).
int32_t nc_point_queue_reserve(int32_t count);
// Appends an entry; NC_OK, or NC_ERR_QUEUE_FULL when the capacity is reached (nothing written).
int32_t nc_point_queue_push(int32_t kind, double x, double y, double z);
// Empties the queue (count and next index 0).
void nc_point_queue_clear();
// Frees the arrays (exit, tests).
void nc_point_queue_free();

// Normal-axis moves deferred by the look-ahead: new coordinate and motion kind per entry.
struct ZQueue {
    double values[NC_DEFERRED_QUEUE_MAX];
    int32_t kinds[NC_DEFERRED_QUEUE_MAX];
    int32_t lines[NC_DEFERRED_QUEUE_MAX];  // the line of the block that made each move
    int32_t count;
    int32_t next;
};
extern ZQueue z_queue;
// Tool-orientation changes deferred by the look-ahead: the first two components of the start
// direction and of the change per entry.
struct OrientationQueue {
    double values[NC_DEFERRED_QUEUE_MAX][4];
    int32_t count;
    int32_t next;
};
extern OrientationQueue orientation_queue;

// Empties every queue of this file (the arrays stay).
void nc_reset_point_queues();
