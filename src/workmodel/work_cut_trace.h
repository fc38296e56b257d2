// The record of the feed sweeps that cut the current work: the space the tool's own shape (its
// cutting part revolved about the axis, work_cut_trace_shape.h; holder and shank apart) swept
// continuously along each feed move. A feed move is cut at its steps, so the model keeps a little
// material inside that space between them (the scallop of the steps, the ridge a flat end leaves
// on a ramp, more on the outside of an arc); a rapid back into the space may take it. Material
// outside it by more than kTraceSlack (beyond the walls and floors the tool's shape cut, or where
// no feed went) was never the cut's own: a rapid that removes it met material.
//
// The record holds one sweep per straight run of feed steps (a linear move, or as much of it as
// keeps one outline and axis), one per chord of an arc's steps (carried out to the arc through
// three of its steps) and one per step whose axis turns (simultaneous work: the tool goes from
// one step to the next while its axis turns steadily), found through a coarse index of
// the work's plan: a rapid step's piece is tested against the few sweeps of its place, so a rapid
// step through material costs about what a cut step costs, however long the program cut before.
// It belongs to one work (its generation, see WorkModel): a new, loaded or defined work starts an
// empty record, and an undo level taken back drops the sweeps cut since that level was taken.
//
// A work that came with cuts in it (a loaded work file: its entries carry the blocks that cut them,
// but not those blocks' paths) keeps, in place of its sweeps, the places where those cuts lie: a
// piece there passes when it is no deeper than the rapid allowance (work_cut_rapid_tolerance).
// Not part of the folder's interface.
#pragma once

#include <atomic>
#include <cstdint>

struct GridView;
struct WorkModel;

// A point counts as inside a sweep when it lies no farther than this (mm) outside it: far above
// the rounding of the grid and of the steps, well below a skim a rapid may take off a face.
constexpr double kTraceSlack = 0.005;

// Forgets every sweep (the folder's reset).
void work_cut_trace_clear();

// A feed step whose sweep lies wholly outside the work's box, grown by the tool as far as the cut
// takes it, is not recorded (only the last of a run is held, for the step back into the work to
// sweep from): nothing a look-up meets lies in it. Set, every step is recorded as it comes; the
// record's answers are the same either way (a check compares them). Off at the folder's reset.
extern bool trace_records_far_steps;

// The searches for one sweep that holds a whole run of a ring's points, or a whole placing of the
// tool, are shortcuts: when they find none, the points are asked one by one, and the verdict is
// theirs. Each looks at no more than the newest kHoldingLooksMost sweeps filed under its square
// (and the one that held last), so a rapid along a column of thousands of sweeps (a helix of fine
// pitch, every step a sweep of its own) does not look at all of them for every ring; and a run's
// search passes over a sweep whose box, or the bounds of its reach and its shape's widest about
// its way, leave out one of three points of the run (or, for half a ring or more, its far side)
// before that sweep's full test; and a rapid step's rings take from the step before how often
// to halve their runs before the first search and which sweep to ask first for each run (asked at
// both ends of the step at once), and a run at the same angles its ends' directions
// (work_cut_trace_material.cpp). Set, they look at every sweep of the square, each in full, with
// no such hints; the verdicts are the same either way (a check compares them). Off at the
// folder's reset.
constexpr int64_t kHoldingLooksMost = 64;
extern bool trace_holding_looks_at_all;
// Looking at every sweep in full: the sweeps found to hold a run that the quick bounds would have
// passed over (none: the shortcut searches find the same sweeps). Zeroed at the folder's reset.
extern std::atomic<int64_t> trace_quick_bound_misses;

// Binds the record to a work: another work (another generation, place, pitch or size) starts an
// empty record and looks for cuts the work came with; the same work rebound keeps it.
void work_cut_trace_bind(const WorkModel& model);

// The work's undo ring took a new level (work_undo_push): what is cut from now on belongs to it.
void work_cut_trace_level_pushed(const WorkModel& model);
// The work went back from level left to its level before (work_undo_back): the sweeps cut since
// level left was taken are dropped, with the material they cut.
void work_cut_trace_level_back(const WorkModel& model, int32_t left);

// Records a feed step of the current tool (tip and unit axis in work coordinates, the reach radius
// about the axis, and the lowest height above the tip any piece reaches; the tool's shape is taken
// from the cut's tool values); cut: the step removed material. Steps that follow one another with
// the same tool and axis sweep the space between them; so do two whose axis turns between them by
// no more than a tenth of a radian (some 5.7 degrees): the tip goes along the line between them
// while the axis turns steadily from one to the other (a step that turns farther stands alone);
// arc: the step is one of an arc (or a helix), whose tool goes along the arc through three of its
// steps, past the chord between two (nothing at the steps, the chord's sagitta at its middle).
// path: the move the step belongs to (work coordinates, see CutStepPath in work_cut.h), or null:
// three steps fit a circle only within one move, and a step whose two tips lie on the move's own
// circle sweeps along that circle (its bound cost per point does not grow with the step's angle).
struct TracePath {
    uint64_t move;
    bool circle;
    double centre[3];
    double normal[3];
    double step_angle;
};
void work_cut_trace_feed(const double tip[3], const double axis[3], double radius, double floor, bool cut,
                         bool arc, const TracePath* path = nullptr);

// A step that is not a feed (a rapid, a tool change) ends the sweep of the last feed steps.
void work_cut_trace_break();

// Whether the straight piece between two points (work coordinates) lies within the recorded
// sweeps. Safe to call from several threads while no step is recorded.
bool work_cut_trace_holds(const double a[3], const double b[3]);

// Whether a piece [lo, hi] of the view's line (u, w) that a rapid step removed, lying depth inside
// the tool, is what the work's own feed cut left: all of it within the recorded sweeps, or, on a
// work that came with cuts, inside the places of those cuts and no deeper than the allowance.
bool work_cut_trace_allows_piece(const GridView& v, double u, double w, double lo, double hi, double depth);

// Whether a point (work coordinates) lies within the recorded sweeps. Safe to call from several
// threads while no step is recorded.
bool work_cut_trace_holds_point(const double p[3]);

// A run of points on a circle: about centre, radius rho, in the plane across the unit axis, at
// the angles from `from` to `to` (radians, to - from no more than a full turn) measured from the
// unit direction u toward the unit direction v (v = axis x u); a ring of the tool whose tip is tip.
struct TraceArc {
    double tip[3];
    double centre[3];
    double axis[3];
    double u[3];
    double v[3];
    double rho;
    double from;
    double to;
    // The cosines and sines of from and to (cos from, sin from, cos to, sin to), when ends_known:
    // a run of a ring asked of several sweeps, and carried along a step, keeps its angles; not
    // known, the searches work them out.
    bool ends_known;
    double ends[4];
};

// Whether every point of the arc lies within one recorded sweep: a straight run (or a step) of a
// tool with the arc's axis whose space at the arc's plane holds the whole arc, or any sweep whose
// tool, placed on its way where it comes nearest the arc's tool, holds it. A sufficient test: true
// means work_cut_trace_holds_point holds each of its points; false tells nothing (the points are
// then asked one by one). Safe to call from several threads while no step is recorded.
bool work_cut_trace_holds_arc(const TraceArc& arc);
// The sweep (its number) that holds the arc so, or -1; and whether sweep id holds an arc (the
// same arc carried back along a step: a sweep that holds both holds the way between them).
int64_t work_cut_trace_sweep_holding_arc(const TraceArc& arc);
bool work_cut_trace_sweep_holds_arc(int64_t id, const TraceArc& arc);
// Whether sweep id holds the arc (1) and the same arc carried to back (2: both; 0: not the arc),
// as work_cut_trace_sweep_holds_arc asks each; a step along a circle finds its placing nearest
// the two once where back lies along the circle's axis from the arc.
int32_t work_cut_trace_sweep_holds_arc_and_back(int64_t id, const TraceArc& arc, const TraceArc& back);

// Whether the current tool placed at tip along the unit axis (with the step's reach radius and
// lowest height, as work_cut_trace_feed takes them) lies wholly within one recorded sweep of its
// own shape and axis: on the sweep's way, or higher up its axis when no part of the tool narrows
// upward and the shape is open at its top.
bool work_cut_trace_holds_tool(const double tip[3], const double axis[3], double radius, double floor);
// The sweep (its number) that holds the tool so, or -1: two placings held by one sweep hold the
// whole way between them (a sweep's placings on its way, and up the axis, are a convex set).
int64_t work_cut_trace_sweep_holding_tool(const double tip[3], const double axis[3], double radius, double floor);
// Whether sweep id holds the tool so.
bool work_cut_trace_sweep_holds_tool(int64_t id, const double tip[3], const double axis[3], double radius, double floor);

// Whether the record alone tells what the work's feed cut: some sweep is recorded and the work came
// with no cuts (whose places stand in for sweeps it does not have).
bool work_cut_trace_complete();

// The number of recorded sweeps (tests).
int64_t work_cut_trace_count();
// The entries of the index: sweeps filed under squares of the plan, one per square (benchmarks).
int64_t work_cut_trace_filings();
// Whether the bound work came with cuts whose places stand in for their sweeps (tests).
bool work_cut_trace_inherited();
