// Block meshing for display; see block_mesh.h.
#include "view/surface/block_mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "view/gl_draw.h"
#include "view/gl_lists.h"
#include "view/rebuild_guard.h"
#include "view/view_transform.h"
#include "definitions/colour_sets.h"
#include "view/colour_tables.h"
#include "workfiles/stl_export.h"
#include "workfiles/surface_extract.h"
#include "workmodel/work_model.h"

const RgbaColour* mesh_pen0_colour = &work_rgba;
int64_t mesh_alloc_failure_countdown = -1;
BlockMesher view_block_mesher = view_build_block_mesh;

namespace {

// The tables of one pass.
struct MeshTables {
  int32_t prepared = 0;
  ExportPlacement placement;
  SideCoverage coverage;
  OuterEndTables ends[3];  // per grid: 0 X, 1 Y, 2 Z
};
MeshTables tables;
int32_t failure_reported = 0;

// The state of the block being meshed.
struct BlockState {
  int32_t style = 0;
  uint32_t list_id = 0;
  int32_t count = 0;            // primitives drawn
  int32_t current_colour = -2;  // -2 none yet, -1 paint, else the pen
  int32_t batch_start = 0;
  int32_t open_primitive = 0;  // 1 while a triangle batch is open (line loops close at once)
  int32_t moved = 0;           // rotated or translated
  double scale = 1.0;
};

void* table_alloc(size_t bytes) {
  if (mesh_alloc_failure_countdown == 0) {
    mesh_alloc_failure_countdown = -1;
    return nullptr;
  }
  if (mesh_alloc_failure_countdown > 0) --mesh_alloc_failure_countdown;
  return std::malloc(bytes > 0 ? bytes : 1);
}

const float* pen_colour(int32_t pen) {
  const RgbaColour& c = pen == 0 ? *mesh_pen0_colour : pen_rgbas[pen - 1];
  return &c.r;
}
const float* paint_colour() { return &paint_rgba.r; }
bool pen_shown(int32_t pen) { return pen_colour_flags[0][pen] != 0; }

void open_list(BlockState& s) {
  if (s.count != 0) return;
  if (view_is_list(s.list_id)) view_delete_lists(s.list_id, 1);
  view_new_list(s.list_id);
}

void end_primitive(BlockState& s) {
  if (s.open_primitive != 0) view_gl_draw_calls->end();
  s.open_primitive = 0;
}

void begin_triangles(BlockState& s) {
  view_gl_draw_calls->begin(DRAW_TRIANGLES);
  s.open_primitive = 1;
}

// A material switch of style 0: a new triangle batch in the colour.
void switch_material(BlockState& s, const float* rgba) {
  if (s.current_colour != -2) end_primitive(s);
  view_gl_draw_calls->material(rgba);
  begin_triangles(s);
}

// Placed and scaled display point.
void place(const BlockState& s, double p[3]) {
  if (s.moved) view_export_transform_point(tables.placement, p);
  p[0] /= s.scale;
  p[1] /= s.scale;
  p[2] /= s.scale;
}

void emit_polygon(void* context, const double (*vertices)[3], const uint8_t* attributes, int32_t n) {
  BlockState& s = *static_cast<BlockState*>(context);
  if (n < 3 || n > CELL_SEGMENT_MAX + 1) return;
  double v[CELL_SEGMENT_MAX + 1][3];
  for (int32_t m = 0; m < n; ++m) {
    std::memcpy(v[m], vertices[m], sizeof v[m]);
    place(s, v[m]);
  }
  const GlDrawCalls& gl = *view_gl_draw_calls;
  for (int32_t m = 1; m + 1 < n; ++m) {
    const uint8_t a0 = attributes[0], am = attributes[m], an = attributes[m + 1];
    const int32_t pen = view_mesh_triangle_pen(a0, am, an);
    if (!pen_shown(pen)) continue;
    open_list(s);
    const bool painted = (a0 & am & an & PAINTED) != 0;
    const float* colour = painted ? paint_colour() : pen_colour(pen);
    if (s.style == 1) {
      gl.begin(DRAW_LINE_LOOP);
      gl.colour(colour);
    } else if (painted) {
      if (s.current_colour != -1) {
        switch_material(s, colour);
        s.current_colour = -1;
      }
    } else if (pen != s.current_colour || s.count - s.batch_start > 10000) {
      switch_material(s, colour);
      s.current_colour = pen;
      s.batch_start = s.count;
    }
    // Unit normal of the triangle's right-hand side (lighting needs unit normals).
    const double e1[3] = {v[m][0] - v[0][0], v[m][1] - v[0][1], v[m][2] - v[0][2]};
    const double e2[3] = {v[m + 1][0] - v[0][0], v[m + 1][1] - v[0][1], v[m + 1][2] - v[0][2]};
    double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0.0)
      for (double& c : normal) c /= length;
    gl.normal(normal);
    gl.vertex(v[0]);
    gl.vertex(v[m]);
    gl.vertex(v[m + 1]);
    if (s.style == 1) gl.end();
    ++s.count;
  }
}

void emit_cell(void* context, const FaceSegment* segments, int32_t count, const CellSideFlags& flags) {
  view_assemble_cell_polygons(segments, count, flags, 0, emit_polygon, context);
}

void pump_row(void*) { view_pump_during_rebuild(); }

int32_t draw_rectangle(void* context, int32_t, const double corners[4][3], uint8_t attribute, const double normal[3]) {
  BlockState& s = *static_cast<BlockState*>(context);
  const int32_t pen = attribute >> 4;
  if (!pen_shown(pen)) return 0;
  open_list(s);
  const bool painted = (attribute & PAINTED) != 0;
  const float* colour = painted ? paint_colour() : pen_colour(pen);
  const GlDrawCalls& gl = *view_gl_draw_calls;
  if (s.style == 1) {
    gl.begin(DRAW_LINE_LOOP);
    gl.colour(colour);
  } else {
    if (painted && s.current_colour != -1) {
      gl.material(colour);
      s.current_colour = -1;
    } else if (!painted && pen != s.current_colour) {
      gl.material(colour);
      s.current_colour = pen;
    }
    if (s.open_primitive == 0) begin_triangles(s);
  }
  double c[4][3];
  std::memcpy(c, corners, sizeof c);
  for (auto& p : c) place(s, p);
  double n[3] = {normal[0], normal[1], normal[2]};
  if (tables.placement.rotated) {
    ExportPlacement turn = tables.placement;
    turn.translated = 0;
    view_export_transform_point(turn, n);
  }
  gl.normal(n);
  gl.vertex(c[0]);
  gl.vertex(c[1]);
  gl.vertex(c[3]);
  gl.vertex(c[2]);
  gl.vertex(c[3]);
  gl.vertex(c[1]);
  if (s.style == 1) gl.end();
  ++s.count;
  return 1;
}

void free_tables() {
  for (uint8_t*& c : tables.coverage.side) {
    std::free(c);
    c = nullptr;
  }
  for (OuterEndTables& e : tables.ends) {
    std::free(e.first_position);
    std::free(e.last_position);
    std::free(e.first_attribute);
    std::free(e.last_attribute);
    e = OuterEndTables{};
  }
  tables.prepared = 0;
}

}  // namespace

int32_t view_mesh_triangle_pen(uint8_t a0, uint8_t am, uint8_t an) {
  const int32_t p0 = a0 >> 4, pm = am >> 4, pn = an >> 4;
  if (p0 == 0 || pm == 0 || pn == 0) return 0;
  if (p0 == pm) return p0;
  if (pm == pn) return pm;
  if (p0 == pn) return p0;
  return 0;
}

int32_t view_prepare_mesh_tables(const WorkModel& work) {
  free_tables();
  if (work.nx < 2 || work.ny < 2 || work.nz < 2 || work.coords_x == nullptr) return MESH_NO_SURFACE;
  tables.placement = view_export_placement(work);
  const int64_t grid_cells[3] = {work.cells_x, work.cells_y, work.cells_z};
  bool ok = true;
  for (int32_t side = 0; side < 6 && ok; ++side) {
    const size_t n = static_cast<size_t>(grid_cells[side >> 1]);
    tables.coverage.side[side] = static_cast<uint8_t*>(table_alloc(n));
    ok = tables.coverage.side[side] != nullptr;
    if (ok) std::memset(tables.coverage.side[side], COVERAGE_UNTESTED, n);
  }
  for (int32_t g = 0; g < 3 && ok; ++g) {
    const size_t n = static_cast<size_t>(grid_cells[g]);
    OuterEndTables& e = tables.ends[g];
    e.first_position = static_cast<double*>(table_alloc(n * sizeof(double)));
    e.last_position = static_cast<double*>(table_alloc(n * sizeof(double)));
    e.first_attribute = static_cast<uint8_t*>(table_alloc(n));
    e.last_attribute = static_cast<uint8_t*>(table_alloc(n));
    ok = e.first_position && e.last_position && e.first_attribute && e.last_attribute;
  }
  if (!ok) {
    free_tables();
    if (!failure_reported) {
      failure_reported = 1;
      plat_show_message(PLAT_MESSAGE_ERROR, "ZORVEK", "ZORVEK",
                        "Not enough memory to draw the changed parts of the work; the view keeps its last "
                        "drawing of them.",
                        "ワークの変更部分を描画するメモリが足りません。変更部分は前の表示のままです。");
    }
    return MESH_NO_MEMORY;
  }
  failure_reported = 0;
  for (int32_t g = 2; g >= 0; --g) view_collect_outer_ends(work, g, tables.ends[g]);
  tables.prepared = 1;
  return 1;
}

int32_t view_build_block_mesh(const WorkModel& work, int32_t style, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                              int32_t k0, int32_t k1, uint32_t list_id) {
  if (!tables.prepared) return MESH_NO_TABLES;
  if (i0 < 0) i0 = 0;
  if (j0 < 0) j0 = 0;
  if (k0 < 0) k0 = 0;
  if (i1 > work.nx - 1) i1 = work.nx - 1;
  if (j1 > work.ny - 1) j1 = work.ny - 1;
  if (k1 > work.nz - 1) k1 = work.nz - 1;
  BlockState s;
  s.style = style;
  s.list_id = list_id;
  s.moved = tables.placement.rotated || tables.placement.translated;
  s.scale = display_scale;

  // Boundary rectangles of the sides the block touches, limited to its squares.
  struct SideRange {
    int32_t side;
    bool touched;
    int32_t a0, a1, b0, b1;
  };
  const SideRange sides[6] = {
      {4, k0 == 0, i0, i1, j0, j1},          {5, k1 == work.nz - 1, i0, i1, j0, j1},
      {2, j0 == 0, k0, k1, i0, i1},          {3, j1 == work.ny - 1, k0, k1, i0, i1},
      {0, i0 == 0, j0, j1, k0, k1},          {1, i1 == work.nx - 1, j0, j1, k0, k1},
  };
  for (const SideRange& r : sides) {
    if (!r.touched) continue;
    const BoundarySide side = view_boundary_side(work, r.side, tables.ends[r.side >> 1], tables.coverage.side[r.side]);
    view_boundary_rectangles(side, r.a0, r.a1, r.b0, r.b1, 1, draw_rectangle, &s);
  }
  view_pump_during_rebuild();
  if (style == 0 && s.count > 0) {
    end_primitive(s);
    begin_triangles(s);
  }

  CellPassSinks sinks;
  sinks.cell = emit_cell;
  sinks.context = &s;
  sinks.before_row = pump_row;
  sinks.side_by_side = 1;
  const int32_t any_x_solid = view_run_cell_pass(work, i0, i1, j0, j1, k0, k1, tables.coverage, sinks);

  if (style == 0) end_primitive(s);
  if (s.count > 0) view_end_list();
  return any_x_solid ? s.count : MESH_NO_SURFACE;
}

void view_free_mesh_tables() { free_tables(); }

void view_transform_mesh_point(double point[3]) { view_export_transform_point(tables.placement, point); }

void view_reset_block_mesh() {
  free_tables();
  tables.placement = ExportPlacement{};
  mesh_pen0_colour = &work_rgba;
  mesh_alloc_failure_countdown = -1;
  view_block_mesher = view_build_block_mesh;
  failure_reported = 0;
}
