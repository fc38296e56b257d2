// Which rapid steps of a run the check could not judge against the exact material (the stock less
// every feed sweep) and judged by the grid's lines instead, and why: the run says so in its notes,
// since material between the lines may then pass a rapid unmet.
#pragma once

#include <cstdint>
#include <vector>

enum RapidByGridReason : int32_t {
    // The work's stock is not known: it was loaded from a file, or a work operation changed it.
    RAPID_BY_GRID_STOCK = 1,
    // A turning part: its steps turn the tool about the part farther than a sweep follows.
    RAPID_BY_GRID_TURNING = 2,
    // The tool's shape is not one the record sweeps (the tools by number in rapid_by_grid_tools).
    RAPID_BY_GRID_SHAPE = 4,
};

// The reasons met since the last clear (bits of RapidByGridReason).
extern int32_t rapid_by_grid_reasons;
// The tools (by number, each once, in the order met) whose rapid steps were judged by the grid
// because their shape is not followed.
extern std::vector<int32_t> rapid_by_grid_tools;

// A rapid step inside the work's box was judged by the grid for reason (tool: the current tool's
// number, for RAPID_BY_GRID_SHAPE).
void rapid_by_grid_note(RapidByGridReason reason, int32_t tool);

// Forgets them (a run starts; the folder's reset).
void rapid_by_grid_clear();
