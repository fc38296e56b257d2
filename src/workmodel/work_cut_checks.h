// The checks that follow the main cut within one cutting step: the searches of the needed neck,
// taper and holder lengths (probing the work without changing it), and the cuts by the neck, shank
// and holder rings with painted ends.
//
// Threading: as the cutting step (one thread at a time). The state below is process-wide.
#pragma once

#include "workmodel/work_cut.h"

#include <cstdint>

struct GridView;

// Tool pieces cut by work_cut_grid_tool_piece (the view's piece_index).
enum ToolPieceIndex : int32_t {
    TOOL_PIECE_NECK = 0,   // from the top of the cutting edge to the neck (or shank) radius
    TOOL_PIECE_TAPER = 1,  // the taper from the neck to the shank radius
    TOOL_PIECE_SHANK = 2,  // the shank cylinder
};

// Attribute pair given to ends cut by the neck, shank or holder: the pen attribute with the
// painted bit in both bytes.
extern uint8_t piece_end_attributes[2];

// Growth of the needed-length searches per try (mm).
constexpr double length_search_step = 0.1;
// The neck and holder searches stop at this length with the value reached (mm).
constexpr double NEEDED_LENGTH_LIMIT = 499.0;
// The taper search gives up (-1) at this length (mm).
constexpr double NEEDED_TAPER_LIMIT = 199.0;
// Axial length of the shank piece of the searches (mm).
constexpr double SEARCH_SHANK_LENGTH = 500.0;

// Places a piece that starts at height start above the tip, is length long and lies within radius
// of the axis: writes its start point to P0 and to every view's tip, and gives the views the
// clamped cell ranges of its box with piece_index. Returns 1 when placed, 0 when the piece lies
// outside the work or its values cannot describe a solid (nothing is changed then).
int32_t work_place_cut_piece(double start, double length, double radius, int32_t piece_index);

// Cuts the neck, taper or shank piece (piece_index) from the view's cell range. In the probe
// case (holder check OUTPUT on a LENGTH2 / LENGTH3 tool) the work is not changed and the call
// returns 1 at the first line the piece would cut; otherwise it cuts, stores and returns 0.
int32_t work_cut_grid_tool_piece(GridView* view);

// The same for holder ring piece_index; probes when the holder check is OUTPUT.
int32_t work_cut_grid_holder_ring(GridView* view);

// Radii and length of holder ring i of the current holder: the radius at its lower and upper end.
// Returns 0 for a ring that cannot be cut (outside the profile, no diameter, no length).
int32_t work_holder_ring_shape(int32_t ring, double* radius_start, double* radius_end, double* length);

// Restores the state above.
void work_cut_checks_reset();
