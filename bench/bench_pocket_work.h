// The work of the surface benchmarks: a 100 x 80 x 20 mm block on a given pitch, pocketed 8 mm
// deep (60 x 50 mm, 10 mm end mill, passes 4 mm apart and a finishing lap), a slot through one
// side, four holes drilled through and a ball-nosed groove in the pocket's floor; moves are cut
// in steps of 0.05 mm, as a program's moves on the default move pitch.
#pragma once

#include <algorithm>
#include <cmath>

#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace benchpocket {

inline void set_tool(int32_t type, double diameter, double corner, int32_t pen)
{
  current_tool = ToolEntry{};
  current_tool.defined = 1;
  current_tool.type = type;
  current_tool.diameter = static_cast<float>(diameter);
  current_tool.corner_radius = static_cast<float>(corner);
  current_tool.length = 60.0f;
  tool_current_lengths = ToolLengthEntry{};
  tool_current_lengths.semicolon_value = -1.0f;
  current_holder = HolderProfile{};
  tool_derive_current_geometry(-1);
  tool_pen_attribute = static_cast<uint8_t>(pen * 16);
}

inline void move(WorkModel& work, const double a[3], const double b[3])
{
  static const double up[3] = {0, 0, 1};
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const int n = std::max(1, static_cast<int>(std::ceil(len / 0.05)));
  for (int k = 0; k <= n; ++k) {
    const double f = static_cast<double>(k) / n;
    const double tip[3] = {a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]};
    work_cut_step(work, tip, up);
  }
}

// Builds the work into `work` (a fresh model with one level).
inline void build(WorkModel& work, double pitch)
{
  sim_reset_run_state();
  work_cut_reset();
  work_defined = 1;
  motion_kind = 1;
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 100, 80, 20};
  work_create_box(work, box, pitch);
  work_bind_grid_views(work);
  set_tool(FLAT, 10.0, 0.0, 3);
  const double floor = 12.0;
  for (double y = 20.0; y <= 60.0 + 1e-9; y += 4.0) {
    const double a[3] = {25.0, y, floor}, b[3] = {75.0, y, floor};
    move(work, a, b);
  }
  const double lap[5][3] = {{25, 20, floor}, {75, 20, floor}, {75, 60, floor}, {25, 60, floor}, {25, 20, floor}};
  for (int m = 0; m + 1 < 5; ++m) move(work, lap[m], lap[m + 1]);
  set_tool(FLAT, 6.0, 0.0, 4);
  const double slot_a[3] = {-5.0, 70.0, 15.0}, slot_b[3] = {105.0, 70.0, 15.0};
  move(work, slot_a, slot_b);
  set_tool(FLAT, 8.0, 0.0, 6);
  const double holes[4][2] = {{8, 8}, {92, 8}, {8, 58}, {92, 58}};
  for (const auto& c : holes) {
    const double top[3] = {c[0], c[1], 22.0}, bottom[3] = {c[0], c[1], -2.0};
    move(work, top, bottom);
  }
  set_tool(BALL, 6.0, 3.0, 5);
  const double groove_a[3] = {30.0, 40.0, 10.5}, groove_b[3] = {70.0, 40.0, 10.5};
  move(work, groove_a, groove_b);
}

}  // namespace benchpocket
