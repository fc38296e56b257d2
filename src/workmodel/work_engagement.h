// The engaged section of a cutting step: how much of the tool's cross-section, across the way it
// moves, meets material. A step from one tip to the next removes the material its tool's leading
// surface runs into; per length of travel that is the integral, over the leading surface, of the
// surface's facing toward the motion, wherever material lies just ahead of it. The tool is its
// meridian (heights above the tip against radii) revolved about its axis; where the material
// changes along the meridian its edge is found by halving. The material is the work's three grids
// before the step within the stock the work was made as (a point outside it is air; for a work
// whose stock is not known, within the box of the material its lines hold): a point on which the
// three nearest lines agree is what they say; otherwise each grid's nearest line within the stock
// whose ends the tool has not just cut (within its places over the last pitch and a half) speaks
// for it, unless another line finds an end of the material between them. So the section does not
// swing with the grid's pitch as the step's removed volume does, which takes a line whole or not
// at all. Used by the run's load check; the cut itself is not touched. It costs some hundreds of
// line look-ups a step, so the run asks for it only for a tool with a load limit.
#pragma once

#include <cstdint>

#include "definitions/tools.h"
#include "workmodel/work_model.h"

// The tool's meridian as a chain of points from the tip (on the axis or at the end's rim) up the
// side: radius r and height h above the tip, arcs split into short chords.
constexpr int32_t ENGAGEMENT_MERIDIAN_MAX = 40;
struct EngagementMeridian {
    int32_t count = 0;  // points; 0: the tool's shape is not followed (no section)
    double r[ENGAGEMENT_MERIDIAN_MAX] = {};
    double h[ENGAGEMENT_MERIDIAN_MAX] = {};
};

// The meridian of a tool record: flat, bull-nose and ball end mills and drills (a plain point, its
// bottom angle from the horizontal), up to the tool's cutting length (three diameters where it has
// none). Other shapes give count 0.
EngagementMeridian work_engagement_meridian(const ToolEntry& tool);

// The engaged section (mm2) of the step of the tool (meridian, unit or non-unit axis from the tip
// into the tool) from tip `from` to tip `to` (work coordinates), against the work as it is before
// the step cuts. Negative when it cannot be told: no meridian, no travel, a value not finite.
double work_engaged_section(const WorkModel& work, const EngagementMeridian& meridian, const double from[3],
                            const double to[3], const double axis[3]);
