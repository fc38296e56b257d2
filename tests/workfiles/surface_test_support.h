// Shapes cut with the real cutting step, a triangle collector for the triangulation, and the
// independent checks of an exported surface: closure after splitting edges at T-junction vertices,
// the enclosed (signed) volume, the area, and the dexel volume of the work.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workfiles/stl_export.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace surfacetest {

struct Tri {
  double v[3][3];
};

// Collects every facet the triangulation hands over (fan triangles without area are dropped and
// not counted, as the writer does).
struct Collector {
  std::vector<Tri> tris;
  std::vector<std::array<double, 3>> rectangle_normals;
  static int32_t rectangle(void* c, const double n[3], const double a[3], const double b[3], const double d[3])
  {
    auto* self = static_cast<Collector*>(c);
    self->tris.push_back(Tri{{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {d[0], d[1], d[2]}}});
    self->rectangle_normals.push_back({n[0], n[1], n[2]});
    return 1;
  }
  static int32_t triangle(void* c, int64_t& count, const double a[3], const double b[3], const double d[3])
  {
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) return 0;
    static_cast<Collector*>(c)->tris.push_back(Tri{{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {d[0], d[1], d[2]}}});
    ++count;
    return 1;
  }
  ExportFacetSink sink()
  {
    ExportFacetSink s;
    s.context = this;
    s.rectangle = rectangle;
    s.triangle = triangle;
    return s;
  }
};

inline double signed_volume(const std::vector<Tri>& tris)
{
  double v = 0.0;
  for (const Tri& t : tris) {
    const double* a = t.v[0];
    const double* b = t.v[1];
    const double* c = t.v[2];
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v / 6.0;
}

inline double area(const std::vector<Tri>& tris)
{
  double s = 0.0;
  for (const Tri& t : tris) {
    const double e1[3] = {t.v[1][0] - t.v[0][0], t.v[1][1] - t.v[0][1], t.v[1][2] - t.v[0][2]};
    const double e2[3] = {t.v[2][0] - t.v[0][0], t.v[2][1] - t.v[0][1], t.v[2][2] - t.v[0][2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    s += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  }
  return s;
}

using Key = std::tuple<double, double, double>;
inline Key key_of(const double p[3]) { return Key{p[0], p[1], p[2]}; }

// Closure: every triangle edge is split at the vertices lying inside it; then every directed piece
// must be used exactly once and its reverse exactly once. Returns the number of offending pieces
// (0 for a closed, consistently oriented surface); `report` receives a few of them.
inline int64_t open_pieces(const std::vector<Tri>& tris, double cell, std::string* report = nullptr,
                           int64_t* unbalanced = nullptr)
{
  std::vector<std::array<double, 3>> verts;
  {
    std::map<Key, int> seen;
    for (const Tri& t : tris)
      for (const auto& p : t.v)
        if (seen.emplace(key_of(p), 0).second) verts.push_back({p[0], p[1], p[2]});
  }
  auto bucket = [&](double x) { return static_cast<int64_t>(std::floor(x / cell)); };
  auto hash = [](int64_t a, int64_t b, int64_t c) {
    return static_cast<uint64_t>(a) * 73856093ull ^ static_cast<uint64_t>(b) * 19349663ull ^
           static_cast<uint64_t>(c) * 83492791ull;
  };
  std::unordered_multimap<uint64_t, int> grid;
  for (size_t n = 0; n < verts.size(); ++n)
    grid.emplace(hash(bucket(verts[n][0]), bucket(verts[n][1]), bucket(verts[n][2])), static_cast<int>(n));

  std::map<std::pair<Key, Key>, int> pieces;
  for (const Tri& t : tris) {
    for (int e = 0; e < 3; ++e) {
      const double* p = t.v[e];
      const double* q = t.v[(e + 1) % 3];
      const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      std::vector<std::pair<double, int>> inner;
      int64_t lo[3], hi[3];
      for (int k = 0; k < 3; ++k) {
        lo[k] = bucket(std::min(p[k], q[k])) - 1;
        hi[k] = bucket(std::max(p[k], q[k])) + 1;
      }
      std::vector<char> done;
      for (int64_t a = lo[0]; a <= hi[0]; ++a)
        for (int64_t b = lo[1]; b <= hi[1]; ++b)
          for (int64_t c = lo[2]; c <= hi[2]; ++c) {
            auto range = grid.equal_range(hash(a, b, c));
            for (auto it = range.first; it != range.second; ++it) {
              const auto& v = verts[it->second];
              const double w[3] = {v[0] - p[0], v[1] - p[1], v[2] - p[2]};
              const double s = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / len2;
              if (!(s > 0.0 && s < 1.0)) continue;
              if ((v[0] == p[0] && v[1] == p[1] && v[2] == p[2]) || (v[0] == q[0] && v[1] == q[1] && v[2] == q[2]))
                continue;
              const double cx[3] = {w[1] * d[2] - w[2] * d[1], w[2] * d[0] - w[0] * d[2], w[0] * d[1] - w[1] * d[0]};
              const double dist2 = (cx[0] * cx[0] + cx[1] * cx[1] + cx[2] * cx[2]) / len2;
              if (dist2 > 1e-18 * cell * cell) continue;
              inner.push_back({s, it->second});
            }
          }
      std::sort(inner.begin(), inner.end());
      inner.erase(std::unique(inner.begin(), inner.end(),
                              [](const auto& x, const auto& y) { return x.second == y.second; }),
                  inner.end());
      Key from = key_of(p);
      for (const auto& in : inner) {
        const Key to{verts[in.second][0], verts[in.second][1], verts[in.second][2]};
        ++pieces[{from, to}];
        from = to;
      }
      ++pieces[{from, key_of(q)}];
    }
  }
  int64_t bad = 0;
  for (const auto& [piece, n] : pieces) {
    auto rev = pieces.find({piece.second, piece.first});
    const int r = rev == pieces.end() ? 0 : rev->second;
    if (unbalanced != nullptr && n != r) ++*unbalanced;
    if (n != 1 || r != 1) {
      if (report != nullptr && bad < 6) {
        char line[200];
        std::snprintf(line, sizeof line, "(%g %g %g)->(%g %g %g) x%d back x%d\n", std::get<0>(piece.first),
                      std::get<1>(piece.first), std::get<2>(piece.first), std::get<0>(piece.second),
                      std::get<1>(piece.second), std::get<2>(piece.second), n, r);
        *report += line;
      }
      ++bad;
    }
  }
  return bad;
}

// Edge matching as a mesh tool does it, without splitting edges: every directed edge of every facet
// must be used exactly once and its reverse exactly once, and no facet may repeat a vertex. Returns
// the number of offending edges and degenerate facets; `report` receives a few of them.
inline int64_t unmatched_edges(const std::vector<Tri>& tris, std::string* report = nullptr)
{
  std::map<std::pair<Key, Key>, int> edges;
  int64_t bad = 0;
  for (const Tri& t : tris) {
    const Key k[3] = {key_of(t.v[0]), key_of(t.v[1]), key_of(t.v[2])};
    if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) ++bad;
    for (int e = 0; e < 3; ++e) ++edges[{k[e], k[(e + 1) % 3]}];
  }
  for (const auto& [edge, n] : edges) {
    auto rev = edges.find({edge.second, edge.first});
    const int r = rev == edges.end() ? 0 : rev->second;
    if (n == 1 && r == 1) continue;
    if (report != nullptr && bad < 6) {
      char line[200];
      std::snprintf(line, sizeof line, "(%g %g %g)->(%g %g %g) x%d back x%d\n", std::get<0>(edge.first),
                    std::get<1>(edge.first), std::get<2>(edge.first), std::get<0>(edge.second),
                    std::get<1>(edge.second), std::get<2>(edge.second), n, r);
      *report += line;
    }
    ++bad;
  }
  return bad;
}

// Material volume of the work from its Z lines, each weighted with its share of the node area
// (half on a border line, a quarter at a corner).
inline double dexel_volume(const WorkModel& w)
{
  std::vector<double> p(DEXEL_CELL_MAX);
  double sum = 0.0;
  for (int32_t y = 0; y < w.ny; ++y)
    for (int32_t x = 0; x < w.nx; ++x) {
      int32_t n = 0;
      work_load_cell_positions(x + static_cast<int64_t>(y) * w.nx, w.capacity_z, w.z_counts, w.z_positions, p.data(), n);
      double len = 0.0;
      for (int32_t e = 0; e + 1 < n; e += 2) len += p[e + 1] - p[e];
      double a = w.pitch * w.pitch;
      if (x == 0 || x == w.nx - 1) a *= 0.5;
      if (y == 0 || y == w.ny - 1) a *= 0.5;
      sum += len * a;
    }
  return sum;
}

// The current tool as the cutting step reads it (no length line, no holder).
inline void set_tool(int32_t type, double diameter, double corner, double edge_length)
{
  current_tool = ToolEntry{};
  current_tool.defined = 1;
  current_tool.type = type;
  current_tool.diameter = static_cast<float>(diameter);
  current_tool.corner_radius = static_cast<float>(corner);
  current_tool.length = static_cast<float>(edge_length);
  tool_current_lengths = ToolLengthEntry{};
  tool_current_lengths.semicolon_value = -1.0f;
  current_holder = HolderProfile{};
  tool_derive_current_geometry(-1);
  tool_pen_attribute = 3 * 16;
}

inline void begin_cutting()
{
  sim_reset_run_state();
  work_cut_reset();
  length_check_mode = 0;
  bottom_check_mode = 0;
  work_defined = 1;
  motion_kind = 1;
}

inline void end_cutting()
{
  work_defined = 0;
  work_cut_reset();
  sim_reset_run_state();
}

// Straight move of the tool tip from a to b in steps of at most `step` (both ends included).
inline void move(WorkModel& w, const double a[3], const double b[3], double step)
{
  static const double up[3] = {0.0, 0.0, 1.0};
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const int n = std::max(1, static_cast<int>(std::ceil(len / step - 1e-9)));
  for (int k = 0; k <= n; ++k) {
    const double f = static_cast<double>(k) / n;
    const double tip[3] = {a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]};
    work_cut_step(w, tip, up);
  }
}

inline void make_box(WorkModel& w, const double box[6], double pitch)
{
  if (w.nx != 0) work_free(w);
  w = WorkModel{};
  w.level_count = 1;
  work_create_box(w, box, pitch);
  work_bind_grid_views(w);
}

}  // namespace surfacetest
