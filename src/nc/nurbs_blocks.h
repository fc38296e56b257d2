// NURBS blocks (G6.2 with knot address K, G132 with Q outside the OSP dialect): the reader that
// takes the control points, weights and knots of one block from the following NC lines, and the
// evaluation of the rational B-spline (basis functions, curve points, span and total lengths).
//
// Called on the interpreter's thread (the reader) and by whoever walks the curve of the last block
// (the worker, the path preview, the data check). The arrays are allocated once, on the first
// NURBS block (about 40 kB), and live until nc_nurbs_free; evaluation never allocates.
#pragma once

#include <cstdint>

enum {
    NC_NURBS_POINT_MAX = 1000,  // control points of one block
    NC_NURBS_KNOT_MAX = 1010,   // knots of one block
    NC_NURBS_ORDER_MAX = 16,    // highest order
};

extern double* nurbs_control_x;
extern double* nurbs_control_y;
extern double* nurbs_control_z;
extern double* nurbs_weights;
extern double* nurbs_knots;
extern int32_t nurbs_order;
extern int32_t nurbs_point_count;
extern int32_t nurbs_knot_count;
extern int32_t nurbs_allocated;
// nurbs_knot_letter (K for G6.2, Q for G132) is kept with the motion words (frame_state.h).

// Allocates the five arrays (NC_OK or NC_ERR_NO_MEMORY) / frees them.
int32_t nc_nurbs_allocate();
void nc_nurbs_free();

// Reads the block whose G code ends at column of nc_line_buffer, fetching its further lines. On
// return block_has_motion = 1 and move_start and move_end hold the last control point. A block
// with more than NC_NURBS_POINT_MAX points or NC_NURBS_KNOT_MAX knots, or an order outside
// 1-NC_NURBS_ORDER_MAX, is read to its end without being stored, reported as an alarm and refused:
// NC_ERR_NURBS, no motion (counts 0). NC_OK otherwise.
int32_t nc_load_nurbs_block(int32_t column);

// The order nonzero basis functions of span j (knots[j] <= u <= knots[j + 1]) at u, into n[0..order-1]
// (n[k] belongs to control point j - order + 1 + k). Quotients with equal knots count as 0.
void nc_nurbs_basis(int32_t order, int32_t point_count, const double* knots, int32_t j, double u, double* n);
// The curve point at u in span j into position, at the indices of the program's X, Y and Z
// (xy_plane_first_axis, ...). Returns 0 (position unchanged) when the span is outside the curve.
int32_t nc_nurbs_evaluate_point(int32_t order, int32_t point_count, const double* knots, int32_t j, double u,
                                double* position);
// Chord length of span j of the last block over ten steps; 0 outside the curve.
double nc_nurbs_span_length(int32_t j);
// Sum of the span lengths of the last block (spans of equal knots are skipped).
double nc_nurbs_total_length();
