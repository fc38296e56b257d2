#include "workmodel/work_rapid_by_grid.h"

#include <algorithm>

int32_t rapid_by_grid_reasons = 0;
std::vector<int32_t> rapid_by_grid_tools;

void rapid_by_grid_note(RapidByGridReason reason, int32_t tool)
{
    rapid_by_grid_reasons |= reason;
    if (reason != RAPID_BY_GRID_SHAPE) return;
    // A handful of tools at most: a program changes tools a few dozen times.
    if (rapid_by_grid_tools.size() < 64 &&
        std::find(rapid_by_grid_tools.begin(), rapid_by_grid_tools.end(), tool) == rapid_by_grid_tools.end())
        rapid_by_grid_tools.push_back(tool);
}

void rapid_by_grid_clear()
{
    rapid_by_grid_reasons = 0;
    rapid_by_grid_tools.clear();
}
