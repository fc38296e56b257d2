// The trace of the feed steps that cut the current work: where a rapid that removed material may
// have met no more than what the model's own cut left behind. A feed move is cut at its steps, so a
// line between two steps keeps a little material inside the tool's sweep (the scallop of the
// steps); a rapid back into that sweep meets it. Material outside the sweep (beyond the walls the
// tool cut, below the floor its end cut, or where no feed went) was never the cut's own. Not part
// of the folder's interface.
#pragma once

#include <cstdint>

struct GridView;

// A point counts as inside the sweep when it lies no farther than this (mm) outside it: the least
// increment of a program, far above the rounding of the grid and of the steps.
constexpr double kTraceSlack = 0.001;
// An arc's steps are swept along their chords, widened by the arc's sagitta up to this (mm).
constexpr double kTraceSagittaMost = 0.025;

// Forgets every step (a new or rebound work, the folder's reset).
void work_cut_trace_clear();

// Binds the trace to a work: one of another place, pitch or size forgets every step (the same work
// rebound, as after its undo level is kept, keeps them).
void work_cut_trace_bind(const double origin[3], double pitch, int32_t nx, int32_t ny, int32_t nz);

// Records a feed step of the tool outline (tip and unit axis in work coordinates, the reach radius
// about the axis, and the lowest height above the tip any piece reaches); cut: the step removed
// material. A step that removed nothing is kept only when the one before it did, so that the
// sweep between them is known. The sweep between two steps is taken when both are recorded one
// after the other with the same outline and axis; arc: the step is one of an arc (or a helix),
// whose sweep bulges past the chords between its steps.
void work_cut_trace_feed(const double tip[3], const double axis[3], double radius, double floor, bool cut,
                         bool arc);

// A step that is not a feed (a rapid, a tool change) ends the sweep of the last feed steps.
void work_cut_trace_break();

// Whether both points (work coordinates) lie within the sweep of some recorded feed step, or of two
// linked ones. Safe to call from several threads while no step is recorded.
bool work_cut_trace_holds(const double a[3], const double b[3]);

// The same for the ends lo and hi of a piece of the view's line (u, w).
bool work_cut_trace_holds_piece(const GridView& v, double u, double w, double lo, double hi);

// The number of recorded steps (tests).
int64_t work_cut_trace_count();
