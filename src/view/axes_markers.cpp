// Axis triad, coordinate axes, markers, tool-path lists and the zoom box; see axes_markers.h.
#include "view/axes_markers.h"


#include <GL/gl.h>

#include <cmath>

#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/gl_lists.h"
#include "view/view_transform.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "run/modal_state.h"
#include "simulation/path_replay.h"
#include "workmodel/geometry.h"

// Rows come in pairs, so axis i (0 for X, 1 for Y, 2 for Z) has its full colour at row 2 * i and
// its light one at 2 * i + 1. The builders below compute the row this way, so reordering the table
// changes the axis colours.
const float end_point_colours[6][3] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.0f},
                                       {0.5f, 1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 1.0f}};
AxisTriadGeometry axis_triad_geometry;
double picked_point[3] = {0.0, 0.0, 0.0};
int32_t zoom_box_dragging = 0;
int32_t zoom_box_corners[2][2] = {};
double rubber_band_corners[4][2] = {};

namespace {

// Row numbers of end_point_colours; both must keep the same order.
enum { RED = 0, LIGHT_RED = 1, GREEN = 2, LIGHT_GREEN = 3, BLUE = 4, LIGHT_BLUE = 5 };

void colour(int32_t c) { glColor3fv(end_point_colours[c]); }

// Cosine and sine snapped to exact values within 0.1 degree of a quarter turn.
void snapped_cos_sin(double degrees, double& c, double& s) {
  // The fifth entry repeats the first so that angles just below 360 snap too: 359.95 matches q = 4
  // and gives exactly (1, 0). The exact zeros matter because view_build_axis_triad compares
  // directions with 0.0; std::cos of a quarter turn leaves a tiny residue instead.
  static const double exact[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int q = 0; q <= 4; ++q) {
    if (std::fabs(degrees - 90.0 * q) < 0.1) {
      c = exact[q][0];
      s = exact[q][1];
      return;
    }
  }
  const double r = degrees * 3.14159265358979323846 / 180.0;
  c = std::cos(r);
  s = std::sin(r);
}

// Emits one segment as two vertices, so it must be called between glBegin(GL_LINES) and glEnd.
void line(const double a[3], const double b[3]) {
  glVertex3dv(a);
  glVertex3dv(b);
}

}  // namespace

// Normalised device coordinates span 2 across the view, so n / w covers n / 2 pixels. For w = 800
// the origin is 80 / 800 - 1 = -0.9, which is pixel 40, and the axis length 0.075 is 30 pixels. A
// size below 1 counts as 1, which avoids a division by zero.
void view_set_axis_triad_geometry(int32_t width, int32_t height) {
  const double w = width < 1 ? 1.0 : width, h = height < 1 ? 1.0 : height;
  AxisTriadGeometry& g = axis_triad_geometry;
  g.origin[0] = 80.0 / w - 1.0;
  g.origin[1] = 80.0 / h - 1.0;
  g.axis_length[0] = 60.0 / w;
  g.axis_length[1] = 60.0 / h;
  g.letter_offset[0] = 10.0 / w;
  g.letter_offset[1] = 10.0 / h;
  g.letter_small[0] = 7.0 / w;
  g.letter_small[1] = 7.0 / h;
  g.letter_large[0] = 8.0 / w;
  g.letter_large[1] = 8.0 / h;
  // The compiled triad list has the old coordinates baked in, so a new size shows only after a
  // rebuild.
  view_raise_dirty(axis_triad_dirty);
}

// Forms the projected unit vectors from the two view angles, then lets the view code assign them
// to X, Y and Z with a sign. With view_code 0, angle a = 0 and angle b = 30, X is (1, 0), Y is (0,
// 0.866) and Z is (0, 0.5).
void view_axis_triad_directions(double d[3][2]) {
  double J, K, M, N;
  snapped_cos_sin(view_angle_a, J, K);
  double cb, sb;
  snapped_cos_sin(view_angle_b, cb, sb);
  M = cb;
  // With this sign, down works out as (0, sin b), which points up the screen while sin b is
  // positive.
  N = -sb;
  // Per view code: the screen direction of X, Y and Z from the four terms below.
  const double xa[2] = {J, M * K}, nxa[2] = {-J, -M * K};  // along (J, MK)
  const double ya[2] = {-K, M * J}, nya[2] = {K, -M * J};  // along (-K, MJ)
  const double up[2] = {0.0, N}, down[2] = {0.0, -N};
  const double* x = xa;
  const double* y = ya;
  const double* z = down;
  // Codes with the same tens digit share one Z direction. Each step of the units digit is a
  // quarter turn: the new X is the old Y and the new Y is the old X reversed. Code 10 has X = up
  // and Y = ya, so code 11 has X = ya and Y = down. Keep this pattern when adding a code.
  switch (view_code) {
    case 1: x = ya; y = nxa; z = down; break;
    case 2: x = nxa; y = nya; z = down; break;
    case 3: x = nya; y = xa; z = down; break;
    case 10: x = up; y = ya; z = xa; break;
    case 11: x = ya; y = down; z = xa; break;
    case 12: x = down; y = nya; z = xa; break;
    case 13: x = nya; y = up; z = xa; break;
    case 20: x = down; y = ya; z = nxa; break;
    case 21: x = ya; y = up; z = nxa; break;
    case 22: x = up; y = nya; z = nxa; break;
    case 23: x = nya; y = down; z = nxa; break;
    case 30: x = xa; y = down; z = nya; break;
    case 31: x = down; y = nxa; z = nya; break;
    case 32: x = nxa; y = up; z = nya; break;
    case 33: x = up; y = xa; z = nya; break;
    case 40: x = xa; y = up; z = ya; break;
    case 41: x = up; y = nxa; z = ya; break;
    case 42: x = nxa; y = down; z = ya; break;
    case 43: x = down; y = xa; z = ya; break;
    default: break;  // 0 and unknown codes
  }
  const double* axes[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    d[i][0] = axes[i][0] + 0.0;  // no negative zero
    d[i][1] = axes[i][1] + 0.0;
  }
}

// Draws each axis from the common origin to its tip, then its letter as strokes around the centre
// (cx, cy) just beyond the tip. Everything is in normalised device coordinates, so the list
// depends on the view size as well as on the angles and the view code.
void view_build_axis_triad() {
  view_take_dirty(axis_triad_dirty);
  if (!view_begin_fixed_list(FIXED_LIST_AXIS_TRIAD)) return;
  const AxisTriadGeometry& g = axis_triad_geometry;
  double d[3][2];
  view_axis_triad_directions(d);
  const double a = g.letter_small[0], b = g.letter_small[1], c = g.letter_large[0], dd = g.letter_large[1];
  const double ox = g.origin[0], oy = g.origin[1];
  // For these codes Z is assigned the vector down, whose horizontal part is zero, so the axis is
  // vertical on the screen.
  const bool vertical_z = view_code >= 0 && view_code <= 3;
  for (int i = 0; i < 3; ++i) {
    // An axis pointing at the viewer has no length on the screen. Skipping it also keeps len below
    // from being zero in the division.
    if (d[i][0] == 0.0 && d[i][1] == 0.0) continue;
    const double vx = d[i][0] * g.axis_length[0], vy = d[i][1] * g.axis_length[1];
    const double tx = ox + vx, ty = oy + vy;
    double cx, cy;
    // The Z letter goes above the tip even when the axis runs downwards.
    if (i == 2 && vertical_z) {
      cx = tx;
      cy = ty + g.letter_offset[1];
    } else if (i < 2 && d[i][0] == 0.0) {
      // An exactly vertical X or Y axis gets its letter above or below the tip, depending on which
      // way it points.
      cx = tx;
      cy = ty + (d[i][1] > 0.0 ? g.letter_offset[1] : -g.letter_offset[1]);
    } else {
      // Continues along the axis past the tip. For a horizontal axis in a view 800 wide, the
      // letter centre lies 10 / 800 = 0.0125 further out, which is 5 pixels.
      const double len = std::sqrt(vx * vx + vy * vy);
      cx = tx + vx / len * g.letter_offset[0];
      cy = ty + vy / len * g.letter_offset[1];
    }
    colour(i == 0 ? RED : i == 1 ? GREEN : BLUE);
    glBegin(GL_LINES);
    glVertex3d(ox, oy, -1.0);
    glVertex3d(tx, ty, -1.0);
    // GL_LINES takes vertices in pairs, so the letter strokes can follow the axis line in the same
    // block: two crossing strokes for X, and one arm of the Y.
    if (i == 0) {
      glVertex3d(cx - a, cy + b, -1.0);
      glVertex3d(cx + c, cy - dd, -1.0);
      glVertex3d(cx + a, cy + b, -1.0);
      glVertex3d(cx - c, cy - dd, -1.0);
    } else if (i == 1) {
      glVertex3d(cx, cy, -1.0);
      glVertex3d(cx + c, cy + dd, -1.0);
    }
    glEnd();
    // The strip adds the other arm and the stem of the Y, or the three joined strokes of the Z.
    // For X it stays empty and draws nothing.
    glBegin(GL_LINE_STRIP);
    if (i == 1) {
      glVertex3d(cx - a, cy + b, -1.0);
      glVertex3d(cx, cy, -1.0);
      glVertex3d(cx, cy - dd, -1.0);
    } else if (i == 2) {
      glVertex3d(cx - a, cy + b, -1.0);
      glVertex3d(cx + a, cy + b, -1.0);
      glVertex3d(cx - a, cy - b, -1.0);
      glVertex3d(cx + c, cy - b, -1.0);
    }
    glEnd();
  }
  view_end_list();
}

// All segments share one glBegin block, so only colour and vertex calls may stand between here and
// glEnd. Positions are divided by display_scale, while axis lengths are given directly in view
// units and keep their size when the scale changes.
void view_build_coordinate_axes() {
  view_take_dirty(coordinate_axes_dirty);
  if (!view_begin_fixed_list(FIXED_LIST_COORDINATE_AXES)) return;
  const double s = display_scale;
  glBegin(GL_LINES);
  // Machine axes, 1.5 view units long.
  static const double o[3] = {0.0, 0.0, 0.0};
  static const double ends[3][3] = {{1.5, 0, 0}, {0, 1.5, 0}, {0, 0, 1.5}};
  for (int i = 0; i < 3; ++i) {
    colour(2 * i);
    line(o, ends[i]);
  }
  // External work offset: short light axes.
  bool offset = false;
  // Any of the five components makes the offset count, but only the first three place the axes. An
  // offset in the last two alone draws the light axes at the machine origin.
  for (int i = 0; i < 5; ++i) offset = offset || external_work_offset[i] != 0.0;
  if (offset) {
    const double p[3] = {external_work_offset[0] / s, external_work_offset[1] / s, external_work_offset[2] / s};
    for (int i = 0; i < 3; ++i) {
      double q[3] = {p[0], p[1], p[2]};
      q[i] += 0.05;
      colour(2 * i + 1);
      line(p, q);
    }
  }
  // Tilted working plane.
  if (tilted_plane_active) {
    double origin[3], axes[3][3];
    const double* r = tilted_plane_frame.rotation;  // columns: the plane's X, Y, Z
    // With a rotated table placement, the plane's origin and its axes are both turned by the
    // placement rotation before the placement offset is added. Otherwise the origin is only
    // shifted by the active work offset and the axes are used as they are.
    if (table_placement_rotated) {
      double turned[3];
      geom_mat3_apply(table_placement_rotation, tilted_plane_frame.origin, turned);
      for (int i = 0; i < 3; ++i) origin[i] = table_placement_offset[i] + turned[i];
      for (int k = 0; k < 3; ++k) geom_mat3_apply(table_placement_rotation, r + 3 * k, axes[k]);
    } else {
      for (int i = 0; i < 3; ++i) origin[i] = active_work_offset[i] + tilted_plane_frame.origin[i];
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) axes[k][i] = r[3 * k + i];
    }
    const double p[3] = {origin[0] / s, origin[1] / s, origin[2] / s};
    for (int k = 0; k < 3; ++k) {
      const double q[3] = {p[0] + 0.1 * axes[k][0], p[1] + 0.1 * axes[k][1], p[2] + 0.1 * axes[k][2]};
      colour(2 * k + 1);
      line(p, q);
    }
  }
  // Table placement of the selected work offset.
  bool placed = false;
  for (int i = 0; i < 5; ++i) placed = placed || table_placement_position[i] != 0.0;
  if (work_offset_index > 0 && placed) {
    const double p[3] = {table_placement_offset[0] / s, table_placement_offset[1] / s, table_placement_offset[2] / s};
    for (int k = 0; k < 3; ++k) {
      const double* a = table_placement_axes + 3 * k;
      // The axis vectors are added at their stored length, without a factor like the 0.1 of the
      // tilted plane.
      const double q[3] = {p[0] + a[0], p[1] + a[1], p[2] + a[2]};
      colour(2 * k);
      line(p, q);
    }
  }
  glEnd();
  view_end_list();
}

// The scaled position is baked into the list, so a new point or display_scale needs another build.
void view_build_picked_point_list() {
  if (view_begin_fixed_list(FIXED_LIST_PICKED_POINT)) {
    glPointSize(5.0f);
    colour(RED);
    glBegin(GL_POINTS);
    glVertex3d(picked_point[0] / display_scale, picked_point[1] / display_scale, picked_point[2] / display_scale);
    glEnd();
    view_end_list();
  }
  // Set even when no list could be opened; otherwise the request value 2 would make
  // view_update_fixed_lists try again on each call.
  picked_point_marker = 1;
}

void view_build_rotation_centre_list() {
  if (!view_begin_fixed_list(FIXED_LIST_ROTATION_CENTRE)) return;
  colour(RED);
  glPointSize(5.0f);
  glBegin(GL_POINTS);
  // Passed on undivided, so the centre must already be in view units, unlike picked_point.
  glVertex3dv(view_rotation_centre);
  glEnd();
  view_end_list();
}

namespace {
void path_material(const RgbaColour& c) {
  const float m[4] = {c.r, c.g, c.b, c.a};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, m);
}

// The replay's sink: primitives into the list being compiled, vertices in view units.
void sink_begin(void*, int32_t primitive, int32_t colour) {
  // A colour code that matches nothing below, such as 0 or 16, keeps the work colour. Pens count
  // from 1, so pen 1 reads pen_rgbas[0].
  RgbaColour c = work_rgba;
  if (colour == PATH_COLOUR_TOP) c = top_path_rgba;
  else if (colour == PATH_COLOUR_CUT) c = cut_path_rgba;
  else if (colour == PATH_COLOUR_CONSTRUCTION) c = construction_rgba;
  else if (colour >= 1 && colour <= 15) c = pen_rgbas[colour - 1];
  const float rgb[3] = {c.r, c.g, c.b};
  glColor3fv(rgb);
  glBegin(primitive == PATH_POINTS ? GL_POINTS : GL_LINE_STRIP);
}
void sink_vertex(void*, const double p[3]) {
  const double s = display_scale;
  glVertex3d(p[0] / s, p[1] / s, p[2] / s);
}
void sink_end(void*) { glEnd(); }
// GL allows no stipple change between glBegin and glEnd, so the replay must call this between
// strips.
void sink_stipple(void*, int32_t on) {
  if (on) {
    glLineStipple(1, 0xF0F0);
    glEnable(GL_LINE_STIPPLE);
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
}
}  // namespace

// The context pointer is null because the callbacks ignore it; they work through display_scale and
// the current GL state.
const PathSink view_path_gl_sink = {nullptr, sink_begin, sink_vertex, sink_end, sink_stipple};

void view_build_tool_path_list() {
  view_take_dirty(tool_path_list_dirty);
  if (!view_begin_fixed_list(FIXED_LIST_TOOL_PATH)) return;
  if (top_path_colour_mode == 1) {
    path_material(top_path_rgba);
  } else {
    // Without the fixed top colour the material follows the pen current at build time: pen 3 uses
    // pen_rgbas[2], and a pen outside 1 to 15 uses the work colour.
    const int32_t pen = current_pen;
    path_material(pen >= 1 && pen <= 15 ? pen_rgbas[pen - 1] : work_rgba);
  }
  // Must be set before the replay; the second path's builder sets 1 for its own replay and then
  // puts 0 back.
  path_list_kind = 0;
  view_replay_tool_path();
  view_end_list();
}

void view_build_second_path_list() {
  view_take_dirty(second_path_list_dirty);
  if (!view_begin_fixed_list(FIXED_LIST_SECOND_PATH)) return;
  path_material(cut_path_rgba);
  path_list_kind = 1;
  view_replay_tool_path();
  path_list_kind = 0;
  view_end_list();
}

void view_replay_tool_path() {
  if (construction_points) glPointSize(3.0f);
  sim_draw_tool_path(view_path_gl_sink);
  // A path that ends on a dashed move would otherwise leave stippling on for whatever is drawn
  // after the list.
  glDisable(GL_LINE_STIPPLE);
}

void view_draw_zoom_box() {
  // Compares the pixel corners, so a box with only one side of zero is still drawn.
  if (zoom_box_corners[1][0] == zoom_box_corners[0][0] && zoom_box_corners[1][1] == zoom_box_corners[0][1]) return;
  colour(RED);
  glLineWidth(2.0f);
  glBegin(GL_LINE_LOOP);
  for (const auto& c : rubber_band_corners) glVertex3d(c[0], c[1], -1.0);
  glEnd();
  glLineWidth(1.0f);
}

void view_reset_axes_markers() {
  // The size 1 x 1 is a placeholder: it puts the origin at 80 / 1 - 1 = 79, far outside the
  // visible range of -1 to 1, until the real view size is set. The call also raises
  // axis_triad_dirty.
  view_set_axis_triad_geometry(1, 1);
  for (double& v : picked_point) v = 0.0;
  zoom_box_dragging = 0;
  for (auto& c : zoom_box_corners) c[0] = c[1] = 0;
  for (auto& c : rubber_band_corners) c[0] = c[1] = 0.0;
}
