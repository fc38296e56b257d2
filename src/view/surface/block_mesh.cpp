// Block meshing for display; see block_mesh.h.
#include "view/surface/block_mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "view/gl_draw.h"
#include "view/gl_lists.h"
#include "view/rebuild_guard.h"
#include "view/view_transform.h"
#include "definitions/colour_sets.h"
#include "view/colour_tables.h"
#include "workfiles/stl_export.h"
#include "workfiles/surface_extract.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

const RgbaColour* mesh_pen0_colour = &work_rgba;
int64_t mesh_alloc_failure_countdown = -1;
int32_t mesh_arrays_failure_job = -1;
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

// The surface of one block as float arrays for one list: vertices and their normals, in runs of one
// colour (a run's vertices reach to the next run's first).
struct BlockGeometry {
  struct Run {
    float rgba[4];
    int32_t first;
  };
  std::vector<float> vertices;  // x, y, z per vertex, placed and scaled
  std::vector<float> normals;   // per vertex
  std::vector<Run> runs;

  void clear() {
    vertices.clear();
    normals.clear();
    runs.clear();
  }
  int32_t vertex_count() const { return static_cast<int32_t>(vertices.size() / 3); }
  void start_run(const float rgba[4]) {
    runs.push_back(Run{{rgba[0], rgba[1], rgba[2], rgba[3]}, vertex_count()});
  }
  void put(const double n[3], const double v[3]) {
    vertices.insert(vertices.end(), {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
    normals.insert(normals.end(), {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])});
  }
};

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
  BlockGeometry* geometry = nullptr;  // style 0 into arrays instead of GL calls
  int32_t pump = 1;                   // 0 off the UI thread: no message pump
  int32_t arrays_fail_at = -1;        // test hook: the vertex count at which the arrays give out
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
  if (s.count != 0 || s.geometry != nullptr) return;
  if (view_is_list(s.list_id)) view_delete_lists(s.list_id, 1);
  view_new_list(s.list_id);
}

void end_primitive(BlockState& s) {
  if (s.open_primitive != 0 && s.geometry == nullptr) view_gl_draw_calls->end();
  s.open_primitive = 0;
}

void begin_triangles(BlockState& s) {
  if (s.geometry == nullptr) view_gl_draw_calls->begin(DRAW_TRIANGLES);
  s.open_primitive = 1;
}

void set_material(BlockState& s, const float* rgba) {
  if (s.geometry != nullptr)
    s.geometry->start_run(rgba);
  else
    view_gl_draw_calls->material(rgba);
}

// A material switch of style 0: a new triangle batch in the colour.
void switch_material(BlockState& s, const float* rgba) {
  if (s.current_colour != -2) end_primitive(s);
  set_material(s, rgba);
  begin_triangles(s);
}

// Vertices with their normal (one normal call for all of them when drawn call by call).
void put_vertices(BlockState& s, const double normal[3], const double* const* v, int32_t n) {
  if (s.geometry != nullptr) {
    if (s.arrays_fail_at >= 0 && s.geometry->vertex_count() >= s.arrays_fail_at) throw std::bad_alloc();
    for (int32_t m = 0; m < n; ++m) s.geometry->put(normal, v[m]);
    return;
  }
  const GlDrawCalls& gl = *view_gl_draw_calls;
  gl.normal(normal);
  for (int32_t m = 0; m < n; ++m) gl.vertex(v[m]);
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
    } else if (pen != s.current_colour || (s.geometry == nullptr && s.count - s.batch_start > 10000)) {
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
    const double* const corners[3] = {v[0], v[m], v[m + 1]};
    put_vertices(s, normal, corners, 3);
    if (s.style == 1) gl.end();
    ++s.count;
  }
}

void emit_cell(void* context, const FaceSegment* segments, int32_t count, const CellSideFlags& flags) {
  view_assemble_cell_polygons(segments, count, flags, 0, emit_polygon, context);
}

void pump_row(void* context) {
  if (static_cast<const BlockState*>(context)->pump) view_pump_during_rebuild();
}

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
      set_material(s, colour);
      s.current_colour = -1;
    } else if (!painted && pen != s.current_colour) {
      set_material(s, colour);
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
  const double* const order[6] = {c[0], c[1], c[3], c[2], c[3], c[1]};
  put_vertices(s, n, order, 6);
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

namespace {

// The squares of the grid sides that a block touches.
struct SideRange {
  int32_t side;
  bool touched;
  int32_t a0, a1, b0, b1;
};

// The block's cell range clamped to the work, and the squares of its sides in the order drawn.
void block_sides(const WorkModel& work, int32_t& i0, int32_t& i1, int32_t& j0, int32_t& j1, int32_t& k0,
                 int32_t& k1, SideRange sides[6]) {
  if (i0 < 0) i0 = 0;
  if (j0 < 0) j0 = 0;
  if (k0 < 0) k0 = 0;
  if (i1 > work.nx - 1) i1 = work.nx - 1;
  if (j1 > work.ny - 1) j1 = work.ny - 1;
  if (k1 > work.nz - 1) k1 = work.nz - 1;
  sides[0] = {4, k0 == 0, i0, i1, j0, j1};
  sides[1] = {5, k1 == work.nz - 1, i0, i1, j0, j1};
  sides[2] = {2, j0 == 0, k0, k1, i0, i1};
  sides[3] = {3, j1 == work.ny - 1, k0, k1, i0, i1};
  sides[4] = {0, i0 == 0, j0, j1, k0, k1};
  sides[5] = {1, i1 == work.nx - 1, j0, j1, k0, k1};
}

// Forgets which of the block's side squares its rectangles took, so that the block can be meshed
// again from the start.
void reset_block_coverage(const WorkModel& work, const BlockMeshJob& job) {
  int32_t i0 = job.i0, i1 = job.i1, j0 = job.j0, j1 = job.j1, k0 = job.k0, k1 = job.k1;
  SideRange sides[6];
  block_sides(work, i0, i1, j0, j1, k0, k1, sides);
  for (const SideRange& r : sides) {
    if (!r.touched || r.a1 <= r.a0) continue;
    const BoundarySide side = view_boundary_side(work, r.side, tables.ends[r.side >> 1], tables.coverage.side[r.side]);
    for (int32_t b = r.b0; b < r.b1; ++b)
      std::memset(side.coverage + r.a0 + static_cast<int64_t>(b) * side.n_first, COVERAGE_UNTESTED,
                  static_cast<size_t>(r.a1 - r.a0));
  }
}

// The surface of the cells i in [i0, i1), j in [j0, j1), k in [k0, k1) (clamped to the work) into
// the block state: the boundary rectangles of the sides the block touches, then the cell pass.
// Returns 1 when a cell had solid on an X edge.
int32_t mesh_block(const WorkModel& work, BlockState& s, int32_t i0, int32_t i1, int32_t j0, int32_t j1, int32_t k0,
                   int32_t k1, int32_t side_by_side) {
  SideRange sides[6];
  block_sides(work, i0, i1, j0, j1, k0, k1, sides);
  s.moved = tables.placement.rotated || tables.placement.translated;
  s.scale = display_scale;

  // Boundary rectangles of the sides the block touches, limited to its squares.
  for (const SideRange& r : sides) {
    if (!r.touched) continue;
    const BoundarySide side = view_boundary_side(work, r.side, tables.ends[r.side >> 1], tables.coverage.side[r.side]);
    view_boundary_rectangles(side, r.a0, r.a1, r.b0, r.b1, 1, draw_rectangle, &s);
  }
  if (s.pump) view_pump_during_rebuild();
  if (s.style == 0 && s.count > 0) {
    end_primitive(s);
    begin_triangles(s);
  }

  CellPassSinks sinks;
  sinks.cell = emit_cell;
  sinks.context = &s;
  sinks.before_row = pump_row;
  sinks.side_by_side = side_by_side;
  const int32_t any_x_solid = view_run_cell_pass(work, i0, i1, j0, j1, k0, k1, tables.coverage, sinks);
  if (s.style == 0) end_primitive(s);
  return any_x_solid;
}

// A block drawn call by call into its list (compiled only when it draws something).
int32_t mesh_immediately(const WorkModel& work, int32_t style, const BlockMeshJob& job, int32_t side_by_side) {
  BlockState s;
  s.style = style;
  s.list_id = job.list_id;
  const int32_t any_x_solid = mesh_block(work, s, job.i0, job.i1, job.j0, job.j1, job.k0, job.k1, side_by_side);
  if (s.count > 0) view_end_list();
  return any_x_solid ? s.count : MESH_NO_SURFACE;
}

// The blocks of one batch in flight: a slot per job, filled by whichever participant meshes the job
// and compiled by the calling thread in job order, its arrays released right after.
struct BatchSlot {
  BlockGeometry geometry;
  int32_t count = 0;        // primitives
  int32_t any_x_solid = 0;
  int32_t failed = 0;       // no memory for the arrays
  std::atomic<int32_t> ready{0};
};

struct Batch {
  const WorkModel* work = nullptr;
  const BlockMeshJob* jobs = nullptr;
  int32_t* results = nullptr;
  BatchSlot* slots = nullptr;
  int32_t count = 0;
  int32_t next_compile = 0;  // calling thread only
};

// Compiles the list of slot n (calling thread).
void compile_slot(Batch& batch, int32_t n) {
  BatchSlot& slot = batch.slots[n];
  const BlockMeshJob& job = batch.jobs[n];
  int32_t result;
  if (slot.failed) {
    // Out of memory for the arrays part way: the block again, call by call (the helpers are this
    // batch's).
    reset_block_coverage(*batch.work, job);
    result = mesh_immediately(*batch.work, 0, job, 0);
  } else {
    const BlockGeometry& g = slot.geometry;
    if (slot.count > 0) {
      if (view_is_list(job.list_id)) view_delete_lists(job.list_id, 1);
      view_new_list(job.list_id);
      const GlDrawCalls& gl = *view_gl_draw_calls;
      const int32_t total = g.vertex_count();
      for (size_t r = 0; r < g.runs.size(); ++r) {
        const int32_t first = g.runs[r].first;
        const int32_t last = r + 1 < g.runs.size() ? g.runs[r + 1].first : total;
        if (last <= first) continue;
        gl.material(g.runs[r].rgba);
        gl.arrays(DRAW_TRIANGLES, g.vertices.data() + 3 * static_cast<size_t>(first),
                  g.normals.data() + 3 * static_cast<size_t>(first), last - first);
      }
      view_end_list();
    }
    result = slot.any_x_solid ? slot.count : MESH_NO_SURFACE;
  }
  batch.results[n] = result;
  slot.geometry = BlockGeometry{};
  view_pump_during_rebuild();
}

void compile_ready(Batch& batch) {
  while (batch.next_compile < batch.count &&
         batch.slots[batch.next_compile].ready.load(std::memory_order_acquire) != 0)
    compile_slot(batch, batch.next_compile++);
}

// Meshes job n into its slot; side by side, the block's cell layers are shared out (calling
// thread only, when it is the one job).
void fill_slot(Batch& batch, int32_t n, int32_t participant, int32_t side_by_side) {
  BatchSlot& slot = batch.slots[n];
  const BlockMeshJob& job = batch.jobs[n];
  BlockState s;
  s.style = 0;
  s.list_id = job.list_id;
  s.geometry = &slot.geometry;
  s.pump = participant == 0;
  if (n == mesh_arrays_failure_job) s.arrays_fail_at = 6;  // after the first rectangle
  try {
    slot.any_x_solid = mesh_block(*batch.work, s, job.i0, job.i1, job.j0, job.j1, job.k0, job.k1, side_by_side);
    slot.count = s.count;
  } catch (const std::bad_alloc&) {
    slot.geometry = BlockGeometry{};
    slot.failed = 1;
  }
  slot.ready.store(1, std::memory_order_release);
}

void batch_task(void* context, int32_t task, int32_t participant) {
  Batch& batch = *static_cast<Batch*>(context);
  // The calling thread keeps the lists coming before it takes a block of its own.
  if (participant == 0) compile_ready(batch);
  fill_slot(batch, task, participant, 0);
  if (participant == 0) compile_ready(batch);
}

}  // namespace

int32_t view_build_block_mesh(const WorkModel& work, int32_t style, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                              int32_t k0, int32_t k1, uint32_t list_id) {
  if (!tables.prepared) return MESH_NO_TABLES;
  return mesh_immediately(work, style, BlockMeshJob{i0, i1, j0, j1, k0, k1, list_id}, 1);
}

void view_build_block_meshes(const WorkModel& work, const BlockMeshJob* jobs, int32_t count, int32_t* results) {
  if (count <= 0) return;
  if (!tables.prepared) {
    for (int32_t n = 0; n < count; ++n) results[n] = MESH_NO_TABLES;
    return;
  }
  // The arrays of a block live from its meshing to its compilation: the calling thread compiles
  // between blocks of its own and takes a block only when none is ready, so few wait at a time.
  std::vector<BatchSlot> slots;
  try {
    slots = std::vector<BatchSlot>(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    for (int32_t n = 0; n < count; ++n) results[n] = mesh_immediately(work, 0, jobs[n], 1);
    return;
  }
  Batch batch;
  batch.work = &work;
  batch.jobs = jobs;
  batch.results = results;
  batch.slots = slots.data();
  batch.count = count;
  if (count == 1)
    fill_slot(batch, 0, 0, 1);  // one block: its cell layers side by side
  else
    work_cut_run_context_tasks(batch_task, &batch, count, true);
  compile_ready(batch);
}

void view_free_mesh_tables() { free_tables(); }

void view_transform_mesh_point(double point[3]) { view_export_transform_point(tables.placement, point); }

void view_reset_block_mesh() {
  free_tables();
  tables.placement = ExportPlacement{};
  mesh_pen0_colour = &work_rgba;
  mesh_alloc_failure_countdown = -1;
  mesh_arrays_failure_job = -1;
  view_block_mesher = view_build_block_mesh;
  failure_reported = 0;
}
