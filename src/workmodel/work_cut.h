// The per-step cut: one cutting step removes from the current work everything the current tool
// occupies at one tool position. The step works on the three dexel grids of the work through three
// grid views, one per line direction, so that one cut routine serves X, Y and Z lines alike.
//
// Threading: one thread at a time (the simulation worker during a run, the UI thread otherwise).
// All state below is process-wide and rewritten by every step; nothing is allocated on the
// full-tool path except by the cell store when a cell grows beyond its inline slots. Within a step
// the three views may be cut side by side on the helper threads (work_cut_threads.h); each view
// then has its own scratch, and the step returns only when all three are done.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>


struct WorkModel;

// One grid direction of the current work, seen in its own axis order (a, b, line). Each view has
// cache lines of its own: the views of a step may be cut on different threads.
struct alignas(64) GridView {
    WorkModel* work;
    int32_t axis_a, axis_b, axis_line;      // work axes (0 X, 1 Y, 2 Z)
    int32_t count_a, count_b;               // node counts along a and b
    int32_t last_a, last_b;                 // last node index along a and b
    int32_t count_line;                     // node count along the line axis
    double pitch;
    double inverse_pitch;                   // 1 / pitch, for estimates that are checked
    const double* coords_a;
    const double* coords_b;
    const double* coords_line;
    int32_t inline_capacity;
    int32_t* counts;
    double* positions;
    uint8_t* attributes;
    int32_t* values;
    const int32_t* block_first_a;
    const int32_t* block_last_a;
    const int32_t* block_first_b;
    const int32_t* block_last_b;
    // Per step.
    int32_t range_a_lo, range_a_hi, range_b_lo, range_b_hi;
    int32_t piece_index;
    double view_tip[3];
    double view_points[5][3];
    double view_axis[3];
    double step_grid_volume;
    int32_t removed_end_count;
    double step_longest_removed;  // the longest piece a line of the view lost to the pieces of the step
    double step_rapid_depth;      // rapid steps: how deep the material the main cut removed lay in the tool
};

// [0] X lines, [1] Y lines, [2] Z lines of the current work.
extern GridView grid_views[3];

// The tip plane and piece data of the step.
struct CutToolPlane {
    double normal[3];            // the tool axis
    double constant;             // -(tip . axis)
    double normal_length;        // |axis|
    double edge_tolerance;       // edge length h times |axis|
    double cell_constant;        // per line: normal[a] x_a + normal[b] x_b + constant
    double normal_length_squared;
    double piece_length;
    double piece_radius_start;
    double piece_radius_end;
};

// The current tool's values as the step reads them (widened to doubles at the start of a step).
struct CutToolValues {
    int32_t type;
    double diameter;             // D
    double corner_radius;        // r, signed
    double upper_corner_radius;  // r2 (T_THROW)
    double corner_offset_value;  // e
    double corner_height_value;  // f
    double max_diameter;         // Dmax
    double t_throw_height;       // a (T_THROW)
    double edge_length;          // h
    double length1;              // L1 of the length line (tool length)
    double length2;              // L2
};

extern double cut_tool_tip[3];
extern double cut_tool_axis[3];
extern double cut_piece_radius;
extern double cut_piece_radius_squared;
extern double cut_tool_points[5][3];
extern CutToolPlane cut_tool_plane;
extern int32_t cut_cell_bounds[6];
// Of the step's tool: the lowest height above the tip and the largest radius any piece reaches.
extern double cut_tool_reach_min;
extern double cut_tool_reach_radius;
// Stores of a cut cell that had to allocate heap arrays (the cell grew beyond its inline slots or
// changed its count on the heap); counted for the speed figures, never reset by a step.
extern int64_t cut_heap_store_count;
// Test hook: 0 switches off the shortcuts of the full-tool cut (lines left by the reach test, the
// short forms of the intersections, the cut of a single inline segment without the general
// subtraction), which must not change any result; 1 uses the cylinders' short forms and the reach
// test only; 2 (the default) uses them all.
extern int32_t cut_shortcuts_enabled;
// Benchmark hook: 0 leaves out the line tests of the vertical tool's lowest point and of the gaps
// in a line's material (with shortcuts at 2), so that the cut can be timed as it was without
// them; 1 (the default) uses them. Neither changes any result.
extern int32_t cut_line_bounds_enabled;
extern CutToolValues cut_tool_values;
// Benchmark hook: while cut_timing_enabled is 1 the steps add the wall time of their main cut and
// of the checks that follow it (needed lengths, neck, shank, holder) to the two sums; at 0 (the
// default) a step reads no clock. Never reset by a step.
extern int32_t cut_timing_enabled;
extern double cut_main_seconds;
extern double cut_check_seconds;

// The path of the move the next cutting steps belong to, as the run steps it, in the frame of the
// tips handed to work_cut_step: a new move serial for each move (and each span of a NURBS curve),
// so that the rapid check's record never carries one move's path across the corner into the
// next; an arc or a helix gives its own circle (circle 1): its centre, the unit normal the step
// angle turns about (counter-clockwise, radians, signed) and the angle of one step. The record
// sweeps a step along that circle when the step's two tips lie on it. A step along a curve that is
// no circle (a NURBS span) gives the points its tip passes through between the step before and
// this one (between, in order; between_count of them, at most kCutPathPoints), close enough that
// the chords through them stay within a micrometre of the curve: the record sweeps the step
// through them. The run sets them before that one step and clears them after it. Set by the run
// before the steps of each move; reset by work_cut_reset.
constexpr int32_t kCutPathPoints = 48;
struct CutStepPath {
    uint64_t move;
    int32_t circle;
    double centre[3];
    double normal[3];
    double step_angle;
    int32_t between_count;
    double between[kCutPathPoints][3];
};
extern CutStepPath cut_step_path;

// Fills the fixed fields of the three views from one work. Call again whenever the work's arrays
// may have moved (created, loaded, edited, undo level selected).
void work_bind_grid_views(WorkModel& work);

// One cutting step at a tool tip and axis given in the frame in which the work is placed.
void work_cut_step(WorkModel& work, const double tip[3], const double axis[3]);

// The rapid check's record for the work the views are bound to (tests, benchmarks): the feed
// sweeps it holds, and whether the work came with cuts (a loaded work file) whose places stand in
// for their sweeps; and the entries of its index of the plan (a sweep filed under one square counts
// one), which the record's memory follows.
int64_t work_cut_sweep_count();
bool work_cut_sweep_inherited();
int64_t work_cut_sweep_filings();

// Snaps axis components with 0 < |c| < 0.00025 to 0 and renormalises the rest (in place).
void work_normalise_tool_axis(double axis[3]);

// Step volume from the removed volumes and removed-end counts of the X, Y and Z grids.
void work_combine_grid_volumes(double volume_x, int32_t ends_x, double volume_y, int32_t ends_y, double volume_z,
                               int32_t ends_z, double* out);

// Removes the current tool's solid from the lines of one view's cell range (work_cut_grids_full_tool:
// of all three views). The rows are cut in fixed chunks, side by side on the cut's helper threads
// when asked and running (see work_cut_threads.h); the removed volumes and end counts are added to
// the views and the measurements go into the run's values in chunk order, the same on any number of
// threads.
void work_cut_grid_full_tool(GridView* view, bool side_by_side = false);
void work_cut_grids_full_tool(bool side_by_side);
// The same for the views whose flag is set.
void work_cut_views_full_tool(const bool views[3], bool side_by_side);
// Whether a line lying in the plane of the tool's end only touches the tool (1) or is cut (0): the
// step sets it before each view is cut (see work_cut.cpp).
extern int32_t cut_end_plane_touch;

// Unites up to three interval lists (counts 0 or 2) into up to three intervals (6 entries).
void work_union_tool_intervals(double* result, int32_t* result_count, const double* second, int32_t second_count,
                               const double* third, int32_t third_count);

// Attribute pair of new ends: both the pen attribute; bit 0 for an end off the tip plane by more
// than the edge length (not on canned-cycle rapids inside the hole).
void work_mark_ends_off_tip_plane(int32_t line_axis, double t_lo, double t_hi, uint8_t pair[2]);

// Adds bit 0 to each end that lies within a VERTICAL tool's inner radius.
void work_mark_ends_near_axis(const int32_t axes[3], const double cross[2], double t_lo, double t_hi,
                              uint8_t pair[2]);

// Recorded subtraction of [lo, hi] from a copied cell, comparing against the interval widened by
// 1e-9 at both ends while writing the unwidened ends.
void work_subtract_tool_interval(const GridView* view, double* positions, uint8_t* attributes, int32_t* values,
                                 int32_t* count, double area, double lo, double hi, const uint8_t attr_pair[2],
                                 const int32_t value_pair[2], double* removed, int32_t* removed_count);

// Squared distance of the line point (cross coordinates, position t) from the tool axis through P0.
double work_cut_squared_distance_from_axis(const int32_t axes[3], const double cross[2], double t);

// Cut measurements (cell_constant: the tip-plane constant of the line, as in CutToolPlane), straight
// into the run's values (measured_height, length_exceeded_hit, measured_tip_width, bottom_cut_hit).
void work_measure_axial_depth(int32_t line_axis, double cell_constant, const double* removed, int32_t count);
void work_measure_radial_depth(const int32_t axes[3], const double cross[2], const double* removed, int32_t count);
// The same values gathered apart (one record per grid view of a step), the heights started from
// the run's values and the flags clear, and merged into them: the larger value, a set flag.
struct CutMeasures {
    double height;
    int32_t length_hit;
    double tip_width;
    int32_t bottom_hit;
};
void work_start_measures(CutMeasures& m);
void work_merge_measures(const CutMeasures& m);
void work_measure_axial_depth_into(CutMeasures& m, int32_t line_axis, double cell_constant, const double* removed,
                                   int32_t count);
void work_measure_radial_depth_into(CutMeasures& m, const int32_t axes[3], const double cross[2],
                                    const double* removed, int32_t count);

// Display blocks touched by the removed ends of one line (cross block ranges of the cell).
void work_mark_changed_cells_x(WorkModel& work, int32_t first_y, int32_t last_y, int32_t first_z, int32_t last_z,
                               const double* removed, int32_t count);
void work_mark_changed_cells_y(WorkModel& work, int32_t first_z, int32_t last_z, int32_t first_x, int32_t last_x,
                               const double* removed, int32_t count);
void work_mark_changed_cells_z(WorkModel& work, int32_t first_x, int32_t last_x, int32_t first_y, int32_t last_y,
                               const double* removed, int32_t count);
// Marks the display blocks changed by the removed ends of the view's cell (i along a, j along b).
void work_mark_view_cell(GridView& view, int32_t i, int32_t j, const double* removed, int32_t count);

// The checks that follow the main cut in the same step: needed lengths, neck, shank and holder.
void work_cut_step_secondary_checks();

// The cut of an IMPORT (mesh) tool.
void work_cut_mesh_tool();

// Restores the step state and unbinds the views.
void work_cut_reset();
