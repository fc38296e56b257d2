// Picking in the view: the point of the current work's surface (from the dexel entries of its three
// grids) or of a vice mesh under the cursor, chosen by its distance to the cursor and its depth, with
// the measurement's axis locks. The chosen point becomes picked_point (the red marker) and its NC
// line picked_line_number; navigation centres the view with the same surface search.
//
// Threads: UI thread only (reads the work while the worker waits or no run is on). Allocates
// nothing: the candidate arrays are fixed process-wide buffers.
#pragma once

#include <cstdint>

#include "workfiles/piece_selection.h"

// Candidate capacities of the surface and the vice search.
constexpr int32_t PICK_SURFACE_MAX = 10000;
constexpr int32_t PICK_VICE_MAX = 100;
// Pixel distance below which a vice vertex is a candidate.
constexpr double PICK_VICE_RADIUS = 20.0;
// Line value that the panel shows as "no line" (block state 4).
constexpr int32_t PICK_NO_LINE_MARKER = -99999999;

// One candidate: the point in model millimetres (before the rotary view turn), its depth along the
// view direction (larger is nearer) and its scaled distance (pixel distance to the cursor /
// display_scale x view_zoom).
struct PickCandidate {
  double x, y, z;
  double depth;
  double scaled_distance;
};

// The dexel segment of a surface candidate (DexelSegmentRef of the piece selection): grid 2 Z
// lines, 0 X lines, 1 Y lines; first and second cell index across the grid (inner and outer loop);
// the cell number; the entry index.

// NC line value of the last picked surface point: the line, negative for look-ahead moves, 0 for
// ends not made by a cut, PICK_NO_LINE_MARKER for none.
extern int32_t picked_line_number;
// X, Y, Z locks: a set lock admits only candidates with that coordinate equal to picked_point's.
extern int32_t measure_axis_locks[3];

// 1 when the UI may read the work: no worker runs, or it waits (held at a block, or for the
// redraw it asked for). While the worker cuts, a pick finds nothing rather than read cells that
// the worker is rewriting.
int32_t view_work_readable();

// Pick radius in pixels: view width x zoom x 0.7 / the largest cell count, at least 1, at most the
// view height.
double view_pick_radius(int32_t nx, int32_t ny, int32_t nz);

// Work-surface candidates around the pixel (x, y), in grid order Z, X, Y, at most `capacity`
// (PICK_SURFACE_MAX at most). line_values and refs may be null. Writes the count and the largest
// depth (-99999999 with none). Nothing when no work is defined or the work is not readable now.
void view_collect_surface_points(int32_t x, int32_t y, PickCandidate* candidates, int32_t* line_values,
                                 DexelSegmentRef* refs, int32_t capacity, int32_t* count, double* largest_depth);
// Vice-mesh vertices closer than PICK_VICE_RADIUS pixels, at most `capacity` (PICK_VICE_MAX at most).
void view_collect_vice_vertices(int32_t x, int32_t y, PickCandidate* candidates, int32_t capacity, int32_t* count,
                                double* largest_depth);
// Index of the candidate with the smallest sqrt(scaled distance^2 + (largest depth - depth)^2) among
// those that pass the locks (locks null: none); the earlier one on equal values; -1 when none passes.
int32_t view_choose_candidate(const PickCandidate* candidates, int32_t count, double largest_depth,
                              const int32_t* locks, const double locked_point[3]);

// Picks the point under (x, y) in mouse mode `mode`: in mode 1 the vice vertices when no work is
// defined, or when shift_down and a vice exists; otherwise the work surface; with the axis locks.
// Returns 0 when no point passes, 2 when a new point became picked_point (picked_line_number set,
// picked_point_marker 2), 1 when the same point was picked again.
int32_t view_pick_point(int32_t mode, int32_t x, int32_t y, int32_t shift_down);
// The work-surface point nearest to the pixel by the same metric, without locks; changes no
// global state. Returns 1 with the point and its segment, 0 when there is none.
int32_t view_pick_surface_point(int32_t x, int32_t y, double point[3], DexelSegmentRef* ref);

// Restores the values above to their start-up state (part of view_reset_state).
void view_reset_picking();
