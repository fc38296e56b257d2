// Helpers shared by the cutting step's source files; not part of the folder's interface.
#pragma once

#include "definitions/tools.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

#include <cstdint>

// A node index from a double, clamped far outside any grid so that the conversion is defined.
inline int32_t work_cut_index_from(double v)
{
    if (!(v > -1e9)) return -1000000000;  // also NaN
    if (v > 1e9) return 1000000000;
    return static_cast<int32_t>(v);
}

inline int32_t work_cut_clamp_index(int32_t v, int32_t last)
{
    if (v < 0) return 0;
    if (v > last) return last;
    return v;
}

// The longest piece any line lost to the pieces of the current step (neck, shank, holder), and, on
// a rapid step, how deep the material the main cut removed lay inside the tool's outline (an upper
// bound, see work_cut_outline.h); work_cut_step starts both at 0.
extern double cut_step_longest_removed;
extern double cut_step_rapid_depth;
// The current rapid step is judged against the exact material (the stock is known and the record
// follows the tool's shape): the grid's lines do not tell whether its tool met material, and the
// main cut leaves the depth of the pieces it removes unjudged. Set before the main cut.
extern bool cut_step_exact;

// How far up its axis (mm) the cut takes the tool to reach, at the least (a longer tool: its length).
constexpr double kCutReachUp = 10000.0;

// A rapid step whose every removed piece is no longer than this (mm) met no material: rounding of
// the intersections, far below the program's least increment of 0.001 mm.
constexpr double kMetLength = 1e-4;

// How deep (mm) a rapid step may reach into material near the cuts a loaded work came with (whose
// feed paths it does not keep) and still be taken as meeting none, on a grid of the given pitch
// (see work_cut.cpp): never above kMetLength + kRapidToleranceMost.
constexpr double kRapidToleranceMost = 0.025;
double work_cut_rapid_tolerance(double grid_pitch);

// Heap stores counted by the last cut of the view whose lines run along line_axis.
int64_t work_cut_view_heap_stores(int32_t line_axis);

struct GridView;
struct WorkModel;

// The block of a position along a work axis from a block table of that axis, by the exact division.
int32_t work_line_block_exact(const WorkModel* work, int32_t axis, double position, const int32_t* table);

// The same block, found without the division when the position's node lies away from the block
// borders (the table equal on both neighbours, so the node's rounding cannot matter): origin and
// last node of the axis, and the inverse pitch (0: always the division).
inline int32_t work_line_block(const WorkModel* work, int32_t axis, double position, const int32_t* table,
                               double origin, int32_t last, double inverse_pitch)
{
    if (inverse_pitch > 0.0) {
        const double q = (position - origin) * inverse_pitch;
        if (q >= 2.0 && q < static_cast<double>(last) - 2.0) {
            const int32_t n = static_cast<int32_t>(q);
            if (table[n - 1] == table[n + 1]) return table[n];
        }
    }
    return work_line_block_exact(work, axis, position, table);
}
// Flags the blocks of one cut line: lo_line..hi_line along the view's line axis, fa..la and fb..lb
// across it (as work_mark_view_cell does once the blocks are known).
void work_mark_view_box(GridView& v, int32_t lo_line, int32_t hi_line, int32_t fa, int32_t la, int32_t fb, int32_t lb);

// The pieces of a vertical tool as chords on the lines across its axis (see work_cut_chords.cpp).
struct CutChords {
    enum Kind : int32_t { CYLINDER = 0, OPEN_CYLINDER, CONE, TORUS };
    static constexpr int32_t kPiecesMax = 8;
    struct Piece {
        int32_t kind;
        double at;  // the piece's place along the cross axis the tool axis runs along
        double p1;  // radius (cylinders), start radius (cone), major radius (torus)
        double p2;  // length (cylinders), slope (cone), minor radius (torus)
        double p3;  // length (cone)
    };
    double ak;      // the axis's component along the cross axis it runs along (k of work_cut_chords_of), +1 or -1
    double z;       // the line coordinate of every piece's centre
    double other;   // the other cross coordinate of the axis
    int32_t count;
    Piece piece[kPiecesMax];
    bool sphere;    // a sphere about (centre, z) besides the chord pieces
    double centre[2];
    double sphere_r2;
};

// Sets up the chords of the current tool on a view whose tool axis runs exactly along cross axis
// k; false when some piece of the tool is not a chord there (the pieces then cut line by line).
bool work_cut_chords_of(const GridView& v, int32_t k, CutChords& chords);

// The largest R^2 of the chord pieces at cross coordinate line_k (the row's or column's place
// along the tool axis), -1 when none reaches it; sure false when that row must go through the pieces.
double work_cut_chords_square(const CutChords& chords, double line_k, bool& sure);

// The pieces of a vertical tool (axis exactly +Z) on its own lines (see work_cut_chords.cpp).
struct CutAxial {
    enum Kind : int32_t { CYLINDER = 0, OPEN_CYLINDER, CONE, TORUS, SPHERE };
    enum Group : int32_t { HEAD = 0, BODY, UPPER };
    static constexpr int32_t kPiecesMax = 8;
    struct Piece {
        int32_t group;  // where the piece stands in the union: the head (hull-merged), body, upper part
        int32_t kind;
        double z;       // its place on the axis
        double p1;      // radius (cylinders, sphere), start radius (cone), major radius (torus)
        double p2;      // length (cylinders), slope (cone), minor radius (torus)
        double p3;      // length (cone)
    };
    double x;  // the axis
    double y;
    int32_t count;
    Piece piece[kPiecesMax];
    // A ball: the sphere alone in the head (piece 0) and an open body (piece 1), nothing above.
    bool ball;
};

// Sets up the pieces of the current tool along a view whose tool axis is exactly +Z; false when
// some piece needs the general routines (the cut then goes piece by piece).
bool work_cut_axial_of(const GridView& v, CutAxial& axial);

// The pieces of a tool whose axis lies across a view's lines in a general direction (see
// work_cut_chords.cpp).
struct CutAcross {
    static constexpr int32_t kPiecesMax = 8;
    struct Piece {
        int32_t kind;
        double x;  // the piece's place in the view's cross coordinates
        double y;
        double p1;
        double p2;
        double p3;
    };
    double ax;  // the axis's cross components
    double ay;
    double z;   // the line coordinate of every chord's centre
    int32_t count;
    Piece piece[kPiecesMax];
};

// Sets up the pieces of the current tool on a view whose tool axis has no component along the
// lines and parts along both cross axes; false when some piece needs the general routines.
bool work_cut_across_of(const GridView& v, CutAcross& across);

// The chord of the tool on the line through (u, v): 2 with its half length (about the axis's line
// coordinate), 0 when no piece meets the line, -1 when the line must go through the pieces.
int32_t work_cut_across_chord(const CutAcross& across, double u, double v, double& half);
