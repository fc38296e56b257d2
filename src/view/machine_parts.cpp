// The machine-part, vice and basic-model lists; see machine_parts.h.
#include "view/machine_parts.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/gl_lists.h"
#include "view/view_transform.h"
#include "definitions/stl.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "workmodel/work_model.h"

// Slabs, discs and their thicknesses are multiples of this value. view_reset_machine_parts
// restores the same 80.0, so the two must agree.
double view_fit_radius = 80.0;

namespace {

constexpr double PI = 3.14159265358979323846;

// Sets both the material and the current colour, so the part has its colour with lighting on or
// off. Inside an open list both are recorded, so a changed colour shows once the list is rebuilt.
void set_part_colour(const RgbaColour& c) {
  const float m[4] = {c.r, c.g, c.b, c.a};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, m);
  glColor4fv(m);
}

// Opens fixed list n with the part colour; false when nothing is reserved.
bool open_part_list(int32_t number, const RgbaColour& colour) {
  // Once this succeeds the list is open, and the caller must close it with view_end_list whatever
  // it draws.
  if (!view_begin_fixed_list(number)) return false;
  set_part_colour(colour);
  return true;
}

// Id 0 is never a GL list name, and the list test skips ids that name nothing, so a second call
// for the same number does nothing.
void delete_fixed_list(int32_t number) {
  const uint32_t id = view_fixed_list_id(number);
  if (id != 0 && view_is_list(id)) view_delete_lists(id, 1);
}

// A whole part list: the named mesh at its offset.
void build_mesh_list(int32_t number, const RgbaColour& colour, const std::string& name, const double offset[3]) {
  if (!open_part_list(number, colour)) return;
  // Without a name the list is still compiled, holding just the colour, so geometry from an
  // earlier build is replaced.
  if (!name.empty()) view_draw_stl_file(name, offset);
  view_end_list();
}

// Converts millimetres to view units: with display_scale 100, 250 mm becomes 2.5. The result is
// baked into the list being compiled, so a new scale takes effect at the next build.
double mm(double v) { return v / display_scale; }

// The current work's box in work millimetres; false without a work.
bool work_box(double lo[3], double hi[3]) {
  if (!work_defined) return false;
  const WorkModel& w = work_models[current_work_index];
  if (w.nx <= 0) return false;
  const int32_t n[3] = {w.nx, w.ny, w.nz};
  for (int i = 0; i < 3; ++i) {
    lo[i] = w.origin[i];
    // n grid points span n - 1 steps: origin 10, 101 points and pitch 0.5 give a box from 10 to
    // 60.
    hi[i] = w.origin[i] + (n[i] - 1) * w.pitch;
  }
  return true;
}

// A slab centred on (cx, cy) with half sizes hx, hy from z0 to z1 (mm).
void slab(double cx, double cy, double hx, double hy, double z0, double z1) {
  // view_draw_box needs p below q on each axis, so the half sizes must be positive and z0 below
  // z1.
  const double p[3] = {mm(cx - hx), mm(cy - hy), mm(z0)};
  const double q[3] = {mm(cx + hx), mm(cy + hy), mm(z1)};
  view_draw_box(p, q);
}

// Half sizes of a table slab for axis a (W-scaled).
void slab_half(int32_t a, double w, double& hx, double& hy) {
  // The slab is longer along a horizontal rotary axis: w = 80 and a = 0 give half sizes of 256 and
  // 176 mm, while a = 2 leaves a square with 176 both ways.
  hx = hy = 2.2 * w;
  if (a == 0) hx = 3.2 * w;
  else if (a == 1) hy = 3.2 * w;
}

// The shaft of an AXIS table part and its two end discs about axis a. first: the first table part.
void axis_shaft(int32_t a, bool first) {
  double lo[3], hi[3];
  const int32_t next = a == 2 ? 0 : (a == 1 ? 2 : 1);
  double start = 0.0, length = 1.0, f = 50.0;  // without a work: 1 view unit, f = 50 mm
  if (work_box(lo, hi)) {
    const double e = hi[a] - lo[a];
    // For a work from 0 to 100 mm along a, the first part's shaft runs from -100 to 200 and the
    // second's from -50 to 150, so both stick out beyond the work at each end.
    start = mm(first ? 2.0 * lo[a] - hi[a] : lo[a] - e / 2.0);
    length = mm(first ? 3.0 * e : 2.0 * e);
    f = hi[next] - lo[next];
  }
  double c[3] = {0.0, 0.0, 0.0};
  c[a] = start;
  // Four segments make a square bar. The end discs are f / 10 thick and lie outside the shaft,
  // each touching one end.
  view_draw_disc(c, mm(f / 6.0), a, length, 4);
  c[a] = start - mm(f / 10.0);
  view_draw_disc(c, mm(f / 2.0), a, mm(f / 10.0), 20);
  c[a] = start + length;
  view_draw_disc(c, mm(f / 2.0), a, mm(f / 10.0), 20);
}

}  // namespace

// Takes the first coordinate of the first point on the last ring. The head builders call this
// without checking for a tool, so missing rings must be caught here.
double view_tool_top_radius() {
  if (tool_ring_points[0] == nullptr || tool_ring_count < 1) return 0.0;
  return tool_ring_point(0, tool_ring_count - 1, 0)[0];
}

// Each face lists its corners counter-clockwise as seen from outside, in step with its normal.
// Swapping p and q on one axis would reverse the winding but leave the normals as they are.
void view_draw_box(const double p[3], const double q[3]) {
  glBegin(GL_QUADS);
  glNormal3d(1, 0, 0);
  glVertex3d(q[0], p[1], p[2]); glVertex3d(q[0], q[1], p[2]); glVertex3d(q[0], q[1], q[2]); glVertex3d(q[0], p[1], q[2]);
  glNormal3d(0, 1, 0);
  glVertex3d(q[0], q[1], p[2]); glVertex3d(p[0], q[1], p[2]); glVertex3d(p[0], q[1], q[2]); glVertex3d(q[0], q[1], q[2]);
  glNormal3d(-1, 0, 0);
  glVertex3d(p[0], q[1], p[2]); glVertex3d(p[0], p[1], p[2]); glVertex3d(p[0], p[1], q[2]); glVertex3d(p[0], q[1], q[2]);
  glNormal3d(0, -1, 0);
  glVertex3d(p[0], p[1], p[2]); glVertex3d(q[0], p[1], p[2]); glVertex3d(q[0], p[1], q[2]); glVertex3d(p[0], p[1], q[2]);
  glNormal3d(0, 0, -1);
  glVertex3d(p[0], p[1], p[2]); glVertex3d(p[0], q[1], p[2]); glVertex3d(q[0], q[1], p[2]); glVertex3d(q[0], p[1], p[2]);
  glNormal3d(0, 0, 1);
  glVertex3d(p[0], p[1], q[2]); glVertex3d(q[0], p[1], q[2]); glVertex3d(q[0], q[1], q[2]); glVertex3d(p[0], q[1], q[2]);
  glEnd();
}

void view_draw_disc(const double c[3], double r, int32_t a, double h, int32_t n) {
  if (n < 3 || a < 0 || a > 2) return;
  // u and v follow a in cyclic order (axis 0 gives 1, 2; axis 1 gives 2, 0; axis 2 gives 0, 1), so
  // a growing angle turns counter-clockwise about the positive axis and the windings below hold
  // for all three.
  const int32_t u = a == 0 ? 1 : (a == 1 ? 2 : 0);
  const int32_t v = a == 0 ? 2 : (a == 1 ? 0 : 1);
  const double e = 2.0 * PI / n;
  auto point = [&](double theta, double t) {
    double p[3];
    p[u] = c[u] + r * std::cos(theta);
    p[v] = c[v] + r * std::sin(theta);
    p[a] = t;
    glVertex3dv(p);
  };
  auto normal = [&](double theta) {
    double m[3] = {0.0, 0.0, 0.0};
    m[u] = std::cos(theta);
    m[v] = std::sin(theta);
    glNormal3dv(m);
  };
  glShadeModel(GL_FLAT);
  const double top = c[a] + h, bottom = c[a];
  for (int32_t i = 0; i < n; ++i) {
    // Corners sit half a step round: with n = 4 they fall at 45, 135, 225 and 315 degrees, so the
    // sides face along u and v.
    const double t0 = i * e + e / 2.0, t1 = (i + 1) * e + e / 2.0;
    glBegin(GL_QUADS);
    normal(t0);
    point(t0, top);
    point(t0, bottom);
    // Flat shading lights a quad from its last vertex, so from 10 segments on the normal at t1
    // decides; below 10 it is the one at t0.
    if (n >= 10) normal(t1);
    point(t1, bottom);
    point(t1, top);
    glEnd();
  }
  double axis_normal[3] = {0.0, 0.0, 0.0};
  axis_normal[a] = 1.0;
  glBegin(GL_POLYGON);
  glNormal3dv(axis_normal);
  for (int32_t j = 0; j < n; ++j) point(j * e + e / 2.0, top);
  glEnd();
  axis_normal[a] = -1.0;
  glBegin(GL_POLYGON);
  glNormal3dv(axis_normal);
  // Runs backwards so that the cap is counter-clockwise when seen from below, matching its
  // reversed normal.
  for (int32_t j = n; j >= 1; --j) point(j * e + e / 2.0, bottom);
  glEnd();
}

int32_t view_draw_stl_file(const std::string& path, const double offset[3]) {
  const StlKind kind = stl_detect_kind(path);
  if (kind == STL_KIND_NONE) return 0;
  const int32_t count = stl_count_facets(kind, path);
  if (count <= 0) return 0;
  // A binary header may claim more facets than the file holds (50 bytes each): such a count is
  // refused by the reader, and must not size the array first.
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // A binary file of 5084 bytes with 100 facets gives a limit of 102 and passes; a header claiming
  // 1000 facets in the same file stops here, before any memory is taken.
  if (ec || static_cast<uintmax_t>(count) > size / 50 + 1) return 0;
  std::vector<StlTriangle> triangles;
  try {
    triangles.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  double lo[3], hi[3];
  // The offset goes in as millimetres, so the division by display_scale has to wait until the
  // facets are read. lo and hi are passed because the reader takes them; they are not used here.
  const int stored = stl_read_triangles(kind, count, path, offset, lo, hi, triangles.data());
  if (stored <= 0) return 0;
  const double s = display_scale;
  for (int i = 0; i < stored; ++i) {
    // v holds the normal in 0 to 2 and the three corners in 3 to 11. The normal is a direction, so
    // it is not scaled.
    const double* t = triangles[static_cast<size_t>(i)].v;
    glBegin(GL_POLYGON);
    glNormal3d(t[0], t[1], t[2]);
    for (int k = 0; k < 3; ++k) glVertex3d(t[3 + 3 * k] / s, t[4 + 3 * k] / s, t[5 + 3 * k] / s);
    glEnd();
  }
  return stored;
}

void view_build_basic_model_list() {
  // With no models the list is deleted rather than compiled empty. The loop below also stops at
  // PART_MODEL_LIST_MAX, whatever the count says.
  if (basic_model_count <= 0) {
    delete_fixed_list(FIXED_LIST_BASIC_MODEL);
    return;
  }
  if (!open_part_list(FIXED_LIST_BASIC_MODEL, basic_model_rgba)) return;
  for (int32_t i = 0; i < basic_model_count && i < PART_MODEL_LIST_MAX; ++i)
    if (!basic_model_names[i].empty()) view_draw_stl_file(basic_model_names[i], basic_model_offset);
  view_end_list();
}

void view_build_vice_list() {
  if (vice_model_count <= 0) {
    delete_fixed_list(FIXED_LIST_VICE);
    return;
  }
  if (!open_part_list(FIXED_LIST_VICE, vice_rgba)) return;
  // Each vice has its own offset, whereas the basic models share one.
  for (int32_t i = 0; i < vice_model_count && i < PART_MODEL_LIST_MAX; ++i)
    if (!vice_model_names[i].empty()) view_draw_stl_file(vice_model_names[i], vice_model_offsets[i]);
  view_end_list();
}

void view_build_table_lists() {
  build_mesh_list(FIXED_LIST_TABLE, table_rgba, table_model_name, table_model_offset);
  build_mesh_list(FIXED_LIST_TABLE_X, table_axis_rgba, table_x_model_name, table_x_model_offset);
  build_mesh_list(FIXED_LIST_TABLE_Y, table_axis_rgba, table_y_model_name, table_y_model_offset);
  build_mesh_list(FIXED_LIST_TABLE_Z, table_axis_rgba, table_z_model_name, table_z_model_offset);
}

void view_build_table1_list() {
  if (!open_part_list(FIXED_LIST_TABLE1, table1_rgba)) return;
  if (!table1_model_name.empty()) {
    view_draw_stl_file(table1_model_name, table1_model_offset);
  } else if (rotary_type != ROTARY_HEAD) {
    // On a ROTARY_MIX machine the first rotary axis turns the head part (see
    // view_build_head1_list), so this table takes the second.
    const int32_t a = rotary_type == ROTARY_MIX ? rotary_axis2_index : rotary_axis1_index;
    const double w = view_fit_radius;
    const double* t = table_position;
    const bool table = rotary_type == ROTARY_TABLE;
    if (table1_kind == PART_KIND_PLANE) {
      double hx, hy;
      const bool centred = a != 2 && (rotary_type == ROTARY_TABLE || rotary_type == ROTARY_MIX);
      slab_half(rotary_type == ROTARY_TABLE || rotary_type == ROTARY_MIX ? a : 2, w, hx, hy);
      // With ROTARY_TABLE the slab sits 20 mm lower: at a table Z of 0 it fills -40 to -20,
      // directly under the second table's slab at -20 to 0.
      const double z0 = table ? t[2] - 40.0 : t[2] - 20.0;
      const double z1 = table ? t[2] - 20.0 : t[2];
      slab(centred ? t[0] : 0.0, centred ? t[1] : 0.0, hx, hy, z0, z1);
      // Two discs against the slab's faces along a.
      double lo_face[3] = {centred ? t[0] - hx : -hx, centred ? t[1] - hy : -hy, z0};
      double hi_face[3] = {centred ? t[0] + hx : hx, centred ? t[1] + hy : hy, z1};
      double c[3] = {mm(t[0]), mm(t[1]), mm(t[2])};
      // Each disc is 0.3 w thick and touches a slab face from outside: w = 80, a = 0 and a table X
      // of 0 put them at -280 to -256 and 256 to 280 mm, with radius 120.
      c[a] = mm(lo_face[a] - 0.3 * w);
      view_draw_disc(c, mm(1.5 * w), a, mm(0.3 * w), 20);
      c[a] = mm(hi_face[a]);
      view_draw_disc(c, mm(1.5 * w), a, mm(0.3 * w), 20);
    } else if (table1_kind == PART_KIND_CIRCLE || table1_kind == PART_KIND_LATHE) {
      double c[3] = {mm(t[0]), mm(t[1]), mm(t[2])};
      c[a] = mm(table ? -40.0 : -20.0);
      view_draw_disc(c, mm(2.2 * w), a, mm(20.0), 10);
    } else if (table1_kind == PART_KIND_AXIS) {
      axis_shaft(a, true);
    }
  }
  view_end_list();
}

void view_build_table2_list() {
  // Returns before the list is opened, so for other rotary types its contents are not touched.
  if (rotary_type != ROTARY_TABLE) return;
  if (!open_part_list(FIXED_LIST_TABLE2, table2_rgba)) return;
  if (!table2_model_name.empty()) {
    view_draw_stl_file(table2_model_name, table2_model_offset);
  } else {
    const int32_t b = rotary_axis2_index;
    const double w = view_fit_radius;
    if (table2_kind == PART_KIND_PLANE) {
      double hx, hy;
      slab_half(b, w, hx, hy);
      slab(0.0, 0.0, hx, hy, -20.0, 0.0);
    } else if (table2_kind == PART_KIND_CIRCLE || table2_kind == PART_KIND_LATHE) {
      double pivot[3] = {table_position[0], table_position[1], table_position[2]};
      // table_offset moves the pivot in just the two coordinates named by the second axis's plane;
      // an index outside 0 to 2 is skipped.
      for (int k = 0; k < 2; ++k) {
        const int32_t i = rotary_axis2_plane[k];
        if (i >= 0 && i < 3) pivot[i] += table_offset[i];
      }
      double c[3] = {mm(pivot[0]), mm(pivot[1]), mm(pivot[2])};
      // The base lies 20 mm below the pivot and the disc is 20 mm high, so its upper face is level
      // with the pivot.
      c[b] = mm(pivot[b] - 20.0);
      view_draw_disc(c, mm(2.2 * w), b, mm(20.0), 10);
    } else if (table2_kind == PART_KIND_AXIS) {
      axis_shaft(b, false);
    }
  }
  view_end_list();
}

void view_build_head_lists() {
  if (open_part_list(FIXED_LIST_HEAD, head_rgba)) {
    if (!head_model_name.empty()) {
      view_draw_stl_file(head_model_name, head_model_offset);
    } else if (rotary_type == ROTARY_TABLE && head1_model_name.empty() && head_kind == 2) {
      // The half width grows with the tool but not below 50 mm: a top radius of 20 gives 90, while
      // 10 gives 45 and is raised to 50. Without a tool the radius is 0 and the box is still
      // drawn.
      const double w = std::max(50.0, 4.5 * view_tool_top_radius());
      const double p[3] = {mm(-w), mm(-w), mm(tool_holder_offset)};
      const double q[3] = {mm(w), mm(w), mm(tool_holder_offset + 50.0)};
      view_draw_box(p, q);
    }
    view_end_list();
  }
  build_mesh_list(FIXED_LIST_HEAD_X, head_axis_rgba, head_x_model_name, head_x_model_offset);
  build_mesh_list(FIXED_LIST_HEAD_Y, head_axis_rgba, head_y_model_name, head_y_model_offset);
  build_mesh_list(FIXED_LIST_HEAD_Z, head_axis_rgba, head_z_model_name, head_z_model_offset);
  const std::string* names[3] = {&head_xy_model_name, &head_yz_model_name, &head_zx_model_name};
  const double* offsets[3] = {head_xy_model_offset, head_yz_model_offset, head_zx_model_offset};
  for (int i = 0; i < 3; ++i) {
    // Relies on the XY, YZ and ZX list numbers being consecutive, in the order of names and
    // offsets. An unnamed pair has its list deleted, whereas an unnamed single-axis part above
    // gets a colour-only list.
    const int32_t number = FIXED_LIST_HEAD_XY + i;
    if (names[i]->empty()) delete_fixed_list(number);
    else build_mesh_list(number, head_axes_rgba, *names[i], offsets[i]);
  }
}

void view_build_head1_list() {
  if (!open_part_list(FIXED_LIST_HEAD1, head1_rgba)) return;
  if (!head1_model_name.empty()) {
    view_draw_stl_file(head1_model_name, head1_model_offset);
  } else if (head1_kind == 2 && (rotary_type == ROTARY_HEAD || rotary_type == ROTARY_MIX)) {
    const int32_t k = rotary_axis1_index;
    const double r = view_tool_top_radius();
    const double d = 1.5 * r;
    double c[3] = {0.0, 0.0, 0.0};
    // With a tool radius of 10 the disc is 15 mm high: on a ROTARY_HEAD machine it spans 10 to 25
    // along the axis, on ROTARY_MIX it is centred, from -7.5 to 7.5.
    c[k] = mm(rotary_type == ROTARY_HEAD ? r : -d / 2.0);
    view_draw_disc(c, mm(d), k, mm(d), 20);
  }
  view_end_list();
}

void view_build_head2_list() {
  if (rotary_type != ROTARY_HEAD) return;
  if (!open_part_list(FIXED_LIST_HEAD2, head2_rgba)) return;
  if (!head2_model_name.empty()) {
    view_draw_stl_file(head2_model_name, head2_model_offset);
  } else if (head2_kind == 2) {
    const int32_t k = rotary_axis2_index;
    const double r = view_tool_top_radius();
    double c[3] = {-head_offset[0], -head_offset[1], -head_offset[2]};
    // Moving the base back by half the height centres the disc on -head_offset along the axis.
    // This happens in millimetres, before the loop below converts all three coordinates.
    c[k] -= r / 2.0;
    for (double& x : c) x = mm(x);
    view_draw_disc(c, mm(r), k, mm(r), 20);
  }
  view_end_list();
}

// Lists already compiled keep their old size until they are built again.
void view_reset_machine_parts() { view_fit_radius = 80.0; }
