// The tool list; see tool_lists.h.
#include "view/tool_lists.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_lists.h"
#include "view/view_transform.h"
#include "definitions/colours.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/worker_flags.h"
#include "view/colour_tables.h"

RgbaColour tool_side_translucent_rgba = {0.0f, 0.0f, 0.0f, 0.5f};

namespace {

void use(const RgbaColour& c) {
  const float m[4] = {c.r, c.g, c.b, c.a};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, m);
  glColor4fv(m);
}

// Colour of pen p (0 the work colour) with alpha.
RgbaColour pen_colour(int32_t p, float alpha) {
  RgbaColour c = work_rgba;
  if (p >= 1 && p <= 15) c = pen_rgbas[p - 1];
  c.a = alpha;
  return c;
}

// Control point (the spindle gauge point the machine position names) to the tool tip: the gauge
// length of the current tool's profile with its holder, as the kinematics place the tip. The tool
// and its holder hang below the gauge point, never inside the spindle.
double drawn_tool_length() { return tool_gauge_length; }

void tool_offset(double length, double o[3]) {
  if (angle_head_active) {
    for (int i = 0; i < 3; ++i) o[i] = -length * base_tool_direction[i];
  } else {
    o[0] = o[1] = 0.0;
    o[2] = -length;
  }
}

struct ToolBands {
  ToolRings rings;
  RgbaColour first;
  bool neck;
  bool translucent;   // the band below the tool side is the translucent transition band
  bool first_on_cap;  // the cap takes the first colour again
};

void tool_band_colours(int32_t band, void* data) {
  const ToolBands& t = *static_cast<const ToolBands*>(data);
  const int32_t s = t.rings.s, a = t.rings.a;
  if (band < 0) {
    if (!cut_enabled) use(background_rgba);
    else if (t.first_on_cap) use(t.first);
    return;
  }
  if (t.neck || !t.translucent) {
    if (band == s - 1) use(tool_side_rgba);
  } else if (band == s - 1) {
    glEnable(GL_BLEND);
    tool_side_translucent_rgba = tool_side_rgba;
    tool_side_translucent_rgba.a = tool_display_mode == 2 ? tool_alpha * 0.5f : 0.5f;
    use(tool_side_translucent_rgba);
  } else if (band == s) {
    if (tool_display_mode != 2) glDisable(GL_BLEND);
    use(tool_side_rgba);
  }
  if (band == a - 1) use(arbor_rgba);
}

}  // namespace

void view_ring_band_normal(const double v1[3], const double v2[3], const double v3[3], const double p[3],
                           double nrm[3]) {
  const double e[3] = {v3[0] - v1[0], v3[1] - v1[1], v3[2] - v1[2]};
  const double f[3] = {v2[0] - v1[0], v2[1] - v1[1], v2[2] - v1[2]};
  nrm[0] = e[1] * f[2] - e[2] * f[1];
  nrm[1] = e[2] * f[0] - e[0] * f[2];
  nrm[2] = e[0] * f[1] - e[1] * f[0];
  const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
  if (len > 1e-12 && std::isfinite(len)) {
    for (int i = 0; i < 3; ++i) nrm[i] /= len;
    return;
  }
  // A band between two equal rings, or one closing on a point: the outward radial direction, or
  // down the axis at the tip.
  const double r = std::hypot(p[0], p[1]);
  if (r > 0.0 && std::isfinite(r)) {
    nrm[0] = p[0] / r;
    nrm[1] = p[1] / r;
    nrm[2] = 0.0;
  } else {
    nrm[0] = nrm[1] = 0.0;
    nrm[2] = -1.0;
  }
}

ToolRings view_current_tool_rings() {
  ToolRings r{tool_ring_points[0], TOOL_RING_POINTS, tool_ring_count, tool_profile_ring_count, tool_cut_ring_count};
  if (r.points == nullptr) r.m = 0;
  return r;
}

void view_draw_ring_surface(const ToolRings& rings, const double o[3], void (*before_band)(int32_t, void*),
                            void* data) {
  if (rings.m < 2 || rings.points == nullptr || rings.n < 3) return;
  const double s = display_scale;
  auto point = [&](int32_t ring, int32_t k, double v[3]) {
    const double* p = rings.points + (static_cast<int64_t>(ring) * TOOL_RING_POINTS + k) * 3;
    for (int i = 0; i < 3; ++i) v[i] = (p[i] + o[i]) / s;
  };
  for (int32_t i = 0; i + 1 < rings.m; ++i) {
    if (before_band != nullptr) before_band(i, data);
    glBegin(GL_QUADS);
    for (int32_t k = 0; k < rings.n; ++k) {
      const int32_t k1 = k + 1 == rings.n ? 0 : k + 1;
      double v0[3], v1[3], v2[3], v3[3];
      point(i, k, v0);
      point(i, k1, v1);
      point(i + 1, k, v2);
      point(i + 1, k1, v3);
      double nrm[3];
      view_ring_band_normal(v1, v2, v3, rings.points + (static_cast<int64_t>(i) * TOOL_RING_POINTS + k) * 3, nrm);
      glNormal3dv(nrm);
      glVertex3dv(v0);
      glVertex3dv(v1);
      glVertex3dv(v3);
      glVertex3dv(v2);
    }
    glEnd();
  }
  // The top cap through the last ring's points, closed on its first point.
  if (before_band != nullptr) before_band(-1, data);
  glBegin(GL_POLYGON);
  glNormal3d(0.0, 0.0, 1.0);
  for (int32_t k = 0; k <= rings.n; ++k) {
    double v[3];
    point(rings.m - 1, k % rings.n, v);
    glVertex3dv(v);
  }
  glEnd();
}

void view_draw_import_tool_mesh(const double o[3]) {
  if (import_tool_triangles == nullptr) return;
  const double s = display_scale;
  for (int32_t i = 0; i < tool_mesh_triangle_count; ++i) {
    const double* t = import_tool_triangles[i].v;
    glBegin(GL_POLYGON);
    glNormal3d(t[0], t[1], t[2]);
    for (int k = 0; k < 3; ++k) glVertex3d((t[3 + 3 * k] + o[0]) / s, (t[4 + 3 * k] + o[1]) / s, (t[5 + 3 * k] + o[2]) / s);
    glEnd();
  }
}

void view_build_tool_list() {
  const uint32_t id = view_fixed_list_id(FIXED_LIST_TOOL);
  if (id != 0 && view_is_list(id)) view_delete_lists(id, 1);
  if (!current_tool.defined) return;
  const double length = drawn_tool_length();
  double o[3];
  tool_offset(length, o);
  if (!view_begin_fixed_list(FIXED_LIST_TOOL)) return;
  ToolBands bands{view_current_tool_rings(), {}, tool_neck_radius != 0.0, true,
                  length == static_cast<double>(current_tool.length)};
  if (cut_enabled) {
    cut_enabled_drawn = cut_enabled;
    bands.first = tool_top_colour_mode == 1 ? tool_top_rgba : pen_colour(current_pen, tool_alpha);
  } else {
    cut_enabled_drawn = 0;
    bands.first = background_rgba;
  }
  use(bands.first);
  if (current_tool.type == IMPORT) view_draw_import_tool_mesh(o);
  view_draw_ring_surface(bands.rings, o, tool_band_colours, &bands);
  view_end_list();
}

namespace {

// One layout tool's rings, built into this storage from its tool-table entry.
struct LayoutRingSet {
  int32_t number = 0;
  int32_t pen = 0;
  int32_t m = 0, s = 0, a = 0;
  double gauge_length = 0.0;  // control point to this tool's tip
  std::vector<double> points;
};
std::vector<LayoutRingSet> layout_rings;

// Builds the rings of every layout tool into layout_rings by selecting each in turn, then selects
// the current tool again and lowers the flags the selections raised. Only while no run is on: the
// current tool is the worker's during a run.
void capture_layout_rings() {
  const int32_t current = current_tool_number;
  const uint8_t tool_flag = tool_lists_dirty.load();
  uint8_t flags[LIST_DIRTY_TOOL_COUNT];
  for (int32_t i = 0; i < LIST_DIRTY_TOOL_COUNT; ++i) flags[i] = tool_list_dirty_flags[i].load();
  const int32_t count = std::clamp(tool_layout_count, 0, TOOL_LAYOUT_ENTRIES);
  layout_rings.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    LayoutRingSet& set = layout_rings[static_cast<size_t>(i)];
    set.number = tool_layout_number(i);
    set.m = 0;
    if (!tool_magazine_in_range(set.number)) continue;
    tool_select_current(set.number, 0.0);
    set.pen = current_pen;
    if (!current_tool.defined || tool_ring_points[0] == nullptr) continue;
    set.m = tool_ring_count;
    set.s = tool_profile_ring_count;
    set.a = tool_cut_ring_count;
    set.gauge_length = tool_gauge_length;
    set.points.assign(tool_ring_points[0], tool_ring_points[0] + static_cast<size_t>(tool_ring_count) * TOOL_RING_POINTS * 3);
  }
  if (tool_magazine_in_range(current)) tool_select_current(current, work_pitch);
  current_tool_number = current;
  tool_lists_dirty.store(tool_flag);
  for (int32_t i = 0; i < LIST_DIRTY_TOOL_COUNT; ++i) tool_list_dirty_flags[i].store(flags[i]);
}

struct LayoutBands {
  int32_t s, a;
};

void layout_band_colours(int32_t band, void* data) {
  const LayoutBands& t = *static_cast<const LayoutBands*>(data);
  if (band < 0) return;
  if (band == t.s - 1) use(tool_side_rgba);
  if (band == t.a - 1) use(arbor_rgba);
}

}  // namespace

void view_build_layout_tools_list() {
  // Outside a run the rings are built afresh; during a run the last ones are drawn, so the worker's
  // current tool is never changed under it.
  if (worker_running.load(std::memory_order_acquire) == 0) capture_layout_rings();
  const uint32_t id = view_fixed_list_id(FIXED_LIST_TOOL);
  if (id != 0 && view_is_list(id)) view_delete_lists(id, 1);
  double b[3] = {0.0, 0.0, 0.0};
  if (rotary_type == ROTARY_HEAD)
    for (int i = 0; i < 3; ++i) b[i] = -(head_position[i] + head_offset[i]);
  if (!view_begin_fixed_list(FIXED_LIST_TOOL)) return;
  for (const LayoutRingSet& set : layout_rings) {
    if (set.m < 2) continue;
    const int32_t e = set.number;
    // Each tool hangs its own gauge length below the control point, shifted by its layout offset.
    double down[3];
    tool_offset(set.gauge_length, down);
    double o[3];
    for (int i = 0; i < 3; ++i) {
      const double layout = e >= 0 && e < TOOL_LAYOUT_ENTRIES ? tool_layout_positions[e][i] : 0.0;
      o[i] = b[i] + layout + down[i];
    }
    if (tool_top_colour_mode == 1) use(e == current_tool_number ? tool_top_rgba : arbor_rgba);
    else use(pen_colour(set.pen, tool_alpha));
    LayoutBands bands{set.s, set.a};
    const ToolRings rings{set.points.data(), TOOL_RING_POINTS, set.m, set.s, set.a};
    view_draw_ring_surface(rings, o, layout_band_colours, &bands);
  }
  view_end_list();
}

void view_build_tool_lists() {
  // The layout tools stand together only while one of them (or no tool) is in the spindle; any other
  // tool is drawn alone.
  const int32_t t = current_tool_number;
  const bool layout_tool = t == 0 || (t > 0 && t < TOOL_LAYOUT_ENTRIES && tool_layout_flags[t] != 0);
  if (tool_layout_count > 0 && layout_tool) view_build_layout_tools_list();
  else view_build_tool_list();
}

void view_reset_tool_lists() {
  tool_side_translucent_rgba = {0.0f, 0.0f, 0.0f, 0.5f};
  layout_rings.clear();
  layout_rings.shrink_to_fit();
}
