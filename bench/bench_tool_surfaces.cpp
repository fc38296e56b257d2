// Lines intersected per second for each tool-surface kind, with the tool axis along the lines
// (axis-parallel) and tilted. The lines are a grid around the tool, as the cut visits them: the
// tool's bounding box plus a margin, so some hit and some miss.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut_internal.h"


namespace {

enum Kind { CONE, CONE_NARROWING, CYLINDER, CYLINDER_OPEN, ELLIPSOID, TORUS };

struct Line {
  double u, v;
};

// Tool at (0.3, -0.2, 5); axis along the lines or tilted by 30 degrees (a general direction).
void tool_axis(bool tilted, double axis[3]) {
  if (tilted) {
    const double tilt = 30.0 * 3.14159265358979 / 180.0, turn = 20.0 * 3.14159265358979 / 180.0;
    axis[0] = std::sin(tilt) * std::cos(turn);
    axis[1] = std::sin(tilt) * std::sin(turn);
    axis[2] = std::cos(tilt);
  } else {
    axis[0] = 0.0;
    axis[1] = 0.0;
    axis[2] = 1.0;
  }
}

// A 0.1 mm grid of lines over the tool's footprint, widened by a quarter on every side.
std::vector<Line> line_grid(const double t[3], const double axis[3], double length, double radius) {
  const double far[2] = {t[0] + length * axis[0], t[1] + length * axis[1]};
  const double lo_u = std::fmin(t[0], far[0]) - 1.25 * radius, hi_u = std::fmax(t[0], far[0]) + 1.25 * radius;
  const double lo_v = std::fmin(t[1], far[1]) - 1.25 * radius, hi_v = std::fmax(t[1], far[1]) + 1.25 * radius;
  std::vector<Line> lines;
  for (double u = lo_u; u <= hi_u; u += 0.1)
    for (double v = lo_v; v <= hi_v; v += 0.1) lines.push_back({u, v});
  return lines;
}

void run(benchmark::State& state, Kind kind, bool tilted) {
  const double t[3] = {0.3, -0.2, 5.0};
  double axis[3];
  tool_axis(tilted, axis);
  double length = 10.0, radius = 5.0;
  if (kind == TORUS) length = 4.0, radius = 5.0;         // a = 3, b = 2
  if (kind == ELLIPSOID) length = 8.0, radius = 3.0;     // a = 3, b = 4, c = 8
  if (kind == CYLINDER_OPEN) length = 30.0;
  if (kind == CONE) radius = 1.0 + 0.4 * 10.0;
  const std::vector<Line> lines = line_grid(t, axis, length, radius);
  double pos[4], par[4];
  int64_t hits = 0, calls = 0;
  for (auto _ : state) {
    for (const Line& ln : lines) {
      int32_t n = 0;
      switch (kind) {
        case CONE: n = work_hit_line_cone(1.0, 0.4, 10.0, t, axis, ln.u, ln.v, pos, par, nullptr); break;
        case CONE_NARROWING:
          n = work_hit_line_cone_narrowing(5.0, -0.4, 10.0, t, axis, ln.u, ln.v, pos, par, nullptr);
          break;
        case CYLINDER: n = work_hit_line_cylinder(5.0, 10.0, t, axis, ln.u, ln.v, pos, par, nullptr); break;
        case CYLINDER_OPEN:
          n = work_hit_line_cylinder_open(5.0, 10.0, t, axis, ln.u, ln.v, pos, par, nullptr);
          break;
        case ELLIPSOID: n = work_hit_line_ellipsoid(3.0, 4.0, 8.0, t, axis, ln.u, ln.v, pos, par, nullptr); break;
        case TORUS: n = work_hit_line_torus(3.0, 2.0, t, axis, ln.u, ln.v, pos, par, nullptr); break;
      }
      benchmark::DoNotOptimize(pos);
      hits += n >= 2 ? 1 : 0;
      ++calls;
    }
  }
  state.SetItemsProcessed(calls);
  state.counters["hit_fraction"] = calls ? static_cast<double>(hits) / static_cast<double>(calls) : 0.0;
  state.counters["lines"] = static_cast<double>(lines.size());
}

#define SURFACE_BENCH(name, kind)                                                     \
  void name##_parallel(benchmark::State& state) { run(state, kind, false); }          \
  void name##_tilted(benchmark::State& state) { run(state, kind, true); }              \
  BENCHMARK(name##_parallel);                                                          \
  BENCHMARK(name##_tilted);

SURFACE_BENCH(BM_Cone, CONE)
SURFACE_BENCH(BM_ConeNarrowing, CONE_NARROWING)
SURFACE_BENCH(BM_Cylinder, CYLINDER)
SURFACE_BENCH(BM_CylinderOpen, CYLINDER_OPEN)
SURFACE_BENCH(BM_Ellipsoid, ELLIPSOID)
SURFACE_BENCH(BM_Torus, TORUS)

}  // namespace
