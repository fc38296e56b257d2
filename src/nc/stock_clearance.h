// The moves of the data check that bound a block stock fitted to the program: the extents of the
// moves that cut, the highest height at which they show material, and the paths of the rapid moves
// (G0, and feed moves at or above the rapid feed threshold), with the lowest height at which a
// rapid passes over an area, so that a fitted block can keep its top below every rapid.
//
// A feed move shows material at a height only where the tool moves across at that height, or where
// it turns back up from it (the bottom of a plunge or of a ramp that the next move does not take
// further down). The upper end of a ramp or of an arc that leaves the cutting plane, a feed
// approach that goes on down and a feed move that does not move show none; the crest of an arc
// across the cutting plane whose ends lie at one height does (a pass over a hump), and so does the
// highest point of a feed path that rises and falls back by a ramp or an arc (a mesa, a hump of two
// arcs). A hole shows material at its deepest bottom only: where the tool plunges down its axis
// on one line again and again, moving only along that line in between (a drilling cycle's pecks,
// retracts and re-approaches), the bottoms of the pecks above it show none. A straight move's
// material is no evidence at a height the program only moves across at and goes down from (see
// nc_fit_end_of_program): unless a rapid of the program, other than the descent straight down from
// that height, runs below one of them outside the program's own earlier cuts. A rapid that passes
// below a feed move is no evidence against it: where its tool would remove the material the feed
// move stands in, the rapid is the fault, and the run meets it.
//
// What does not count among the rapids:
// - a move that only draws the tool back along its axis: it passes through what the tool stood in
//   at its start (a feed move of that kind cuts nothing, a rapid one meets nothing);
// - a rapid down into the program's own earlier cut: the part of it that runs where a straight
//   feed move of a tool at least as wide already passed, at or above that move's height, both with
//   the tool standing straight up (a rapid back down into a slot); with a tilted tool, the pecks
//   of a drilling cycle back down into the hole of the last plunge;
// - rapids at the start height before the first move that cuts or sets the tool tip's height: the
//   run starts at a height the check does not know (the control point, or above a fitted stock).
//   The first move that sets the height (a rapid with a Z word, or one that changes the tip's
//   height) is kept as coming down onto its end from above.
//
// Every height the record settles on keeps the lines that decided it (the move that showed the
// highest cut, the rise and fall of a crest, the feed moves taken as in the air or held as
// material, the rapid under them), so that the run can say why its top lies where it does.
//
// Filled by the data check on the UI thread (while no run is active) when nc_stock_fit_wanted is
// set, and read by the stock fit after it; a check without it records nothing. The rapid list and
// the record of the straight cuts are heap vectors, emptied at the start of each check. The test of
// the program's own cuts asks only the cuts near a point (squares along each cut's path), so that
// the record costs in proportion to the program, not to its square.
#pragma once

#include <cstdint>
#include <vector>

// A rapid move as the fit sees it: the tool tip's start and end in work coordinates and how far
// the tool reaches around its axis there.
struct NcRapidPath {
    double start[3];
    double end[3];
    double reach;
    int32_t line;          // the program line of the move
    uint32_t cuts_before;  // how many straight cuts the record held when the rapid came
    // It runs below a straight feed move that shows material (within the two tools' reach, outside
    // the program's earlier cuts): it lowers no fitted top, since the rapid is the fault there.
    bool under_feed;
    // How far the tool reaches below its tip along the path: the rim of a tool tilted from upright
    // (its reach times the sine of the tilt, the larger at either end); 0 standing straight up.
    double below;
};

// One move of the data check, in work coordinates.
struct NcFitMove {
    bool cut;       // a feed move below the rapid feed threshold
    bool straight;  // a straight move (G0, G1); else an arc or a curve, known by its extents
    double start[3], end[3];         // tool tip
    double axis_before[3], axis[3];  // unit tool axis (tip toward spindle) at its start and end
    double lo[3], hi[3];             // extents of the move
    double reach;                    // how far the tool reaches around its axis
    // How far the move rises along Z above its higher end and dips below its lower end (an arc out
    // of the XY plane over its crest or through its bottom; a curve by its control points); 0 for a
    // straight move.
    double rise, dip;
    bool height_programmed;          // the block gave the Z word
    // The height of the tool tip in work coordinates when the program says Z0 (the work offset and
    // the tool length term); it counts only where the tool stands straight up over the move (else
    // the program's Z is not the work's).
    double zero_height;
    int32_t line;  // the program line of the move (0: not known)
};

struct NcStockFitMoves {
    // Extents of the cutting moves by X, Y, Z; min above max when none cut. cut_max[2] is the
    // highest height at which a feed move shows material (see above), below cut_min[2] when none
    // does.
    double cut_max[3];
    double cut_min[3];
    // The highest program Z0 (zero_height) of the moves that cut: where a program's own zero lies
    // above its highest cut, the stock's top may lie there (the usual zero on the stock's top face);
    // -infinity when no cutting move stood straight up.
    double cut_zero_max;
    std::vector<NcRapidPath> rapids;
    // 1 once a move has cut or changed the tool tip's height.
    int32_t height_known;
    // The last plunge straight down the tool axis: its bottom, axis and tool reach (valid 1).
    int32_t hole_valid;
    double hole_bottom[3];
    double hole_axis[3];
    double hole_reach;
    // The highest height whose straight feed moves were taken as moves in the air (the program
    // only moves across there and goes down from there: see nc_fit_end_of_program), above the
    // highest cut, and the program's Z0 at it (-infinity: none, or the tool was not upright).
    double air_height;
    double air_zero;
    // The program lines of the feed moves at air_height (the first few, in order) and how many
    // lines there were.
    std::vector<int32_t> air_lines;
    int32_t air_line_count;
    // The line of the move that showed material at the highest cut (cut_max[2]); when that height
    // is the crest of a feed path that rose and fell back (or of an arc over its crest), the line
    // the rise began on (else 0).
    int32_t cut_max_line;
    int32_t cut_max_crest_from;
    // The highest height whose straight feed moves would be moves in the air but for a rapid that
    // runs below them (outside the program's own earlier cuts): they are held as material, since a
    // rapid is no evidence against the feed moves it runs under. -infinity when none; its
    // program's Z0, its lines as for air_height, and the line of that rapid.
    double held_height;
    double held_zero;
    std::vector<int32_t> held_lines;
    int32_t held_line_count;
    int32_t held_rapid_line;
};
extern NcStockFitMoves nc_stock_fit_moves;

// 1 while a stock is being fitted to the program: the data check records its moves for the fit only
// then (a run on a given stock does not pay for it).
extern int32_t nc_stock_fit_wanted;

// Empties the record (no cutting move, no rapid, height unknown, no hole).
void nc_reset_stock_fit_moves();

// Adds the move to the record (nothing unless nc_stock_fit_wanted).
void nc_fit_add_move(const NcFitMove& move);

// The program has ended: a descent that no move followed shows material at its bottom, and the
// straight feed moves' evidence is weighed, from the highest height down: a height the program
// only moves across at and goes down from (at feed or at rapid), with no descent at feed ending
// there, is none, however the program came to it (a clearance plane or a retract height moved
// across at feed, a positioning move at feed at the home height); the highest such height above
// the highest cut is kept (air_height). The extents, the highest cut and the program's Z0 come
// from what holds (the moves below the highest cut count as they stand).
void nc_fit_end_of_program();

// True when the straight move from start to end only draws the tool back along the tool axis
// (axis: the unit direction from the tip toward the spindle), with no sideways part.
bool nc_move_withdraws_along_axis(const double start[3], const double end[3], const double axis[3]);

// The lowest tool tip Z at which a recorded rapid passes over the area min..max in X and Y (each
// path's tool reach widens the area; a tilted tool's rim, reaching below its tip, lowers it), but for those that run below a feed move (under_feed: a top
// is never lowered under such a rapid); +infinity when none passes over it. line, when given, takes
// the program line of that rapid (0 when none).
double nc_lowest_rapid_over(const double area_min[2], const double area_max[2], int32_t* line = nullptr);
