// The block mesher and the work lists against the recording list and draw tables (no GL): what a
// block's list holds, which blocks a change recompiles, the hidden work, the display styles, the
// base shape's colour, a placed work, and the guards of a rebuild (re-entrant dispatch, memory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/platform.h"
#include "view_test_support.h"
#include "work_display_support.h"
#include "definitions/colour_sets.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_draw.h"
#include "view/rebuild_guard.h"
#include "view/surface/block_mesh.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "view/work_lists.h"
#include "workmodel/work_model.h"

namespace block_mesh_test {

namespace {

constexpr uint32_t BASE = 9000;
constexpr double S = 10.0;  // display scale

using workdisplay::cut_pocket;
using workdisplay::make_box;

class BlockMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    def_reset_state();
    sim_reset_state();
    plat_reset();
    work_model_reset();
    view_reset_state();
    ListRecorder::install(BASE);
    DrawRecorder::install();
    ASSERT_EQ(view_reserve_display_lists(), 1);
    display_scale = S;
    work_display_mode = 1;
    mesh_mode = 0;
  }
  void TearDown() override {
    DrawRecorder::uninstall();
    ListRecorder::uninstall();
    work_model_reset();
    view_reset_state();
    sim_reset_state();
    def_reset_state();
  }
  static std::set<uint32_t> marked_block_ids(const WorkModel& w) {
    std::set<uint32_t> out;
    for (int32_t b = 0; b < w.block_count; ++b)
      if (w.block_changed[b]) out.insert(static_cast<uint32_t>(block_list_ids[0][w.current_level * 1000 + b]));
    return out;
  }
  static std::set<uint32_t> compiled_set() {
    const std::vector<uint32_t> c = ListRecorder::compiled();
    return std::set<uint32_t>(c.begin(), c.end());
  }
  static int32_t build(WorkModel& w) {
    ListRecorder::calls.clear();
    DrawRecorder::calls.clear();
    return view_build_work_lists(w, block_list_ids[0], mesh_mode);
  }
};

// The cell range of display block (bx, by, bz).
void block_range(const WorkModel& w, int32_t bx, int32_t by, int32_t bz, int32_t r[6]) {
  r[0] = bx * w.block_edge_x, r[1] = r[0] + (bx == w.blocks_x - 1 ? w.block_edge_last_x : w.block_edge_x);
  r[2] = by * w.block_edge_y, r[3] = r[2] + (by == w.blocks_y - 1 ? w.block_edge_last_y : w.block_edge_y);
  r[4] = bz * w.block_edge_z, r[5] = r[4] + (bz == w.blocks_z - 1 ? w.block_edge_last_z : w.block_edge_z);
}

// An untouched 20 mm cube (4 x 4 x 4 blocks of 5 mm): the corner block is three rectangles, one
// per side it touches, each two outward triangles of its 5 x 5 square; a middle block draws
// nothing and its old list stays.
TEST_F(BlockMesh, CornerBlockOfABoxIsThreeRectanglesAndAMiddleBlockNothing) {
  const double box[6] = {0, 0, 0, 20, 20, 20};
  WorkModel& w = make_box(box, 1.0);
  ASSERT_EQ(w.block_count, 64);
  ASSERT_EQ(view_prepare_mesh_tables(w), 1);
  int32_t r[6];
  block_range(w, 0, 0, 0, r);
  ListRecorder::calls.clear();
  EXPECT_EQ(view_build_block_mesh(w, 0, r[0], r[1], r[2], r[3], r[4], r[5], BASE + 34), 3);
  EXPECT_EQ(ListRecorder::compiled(), std::vector<uint32_t>{BASE + 34});
  std::vector<std::array<double, 3>> normals, vertices;
  for (const auto& c : DrawRecorder::calls) {
    EXPECT_EQ(c.list, BASE + 34u);
    if (c.kind == DrawRecorder::NORMAL) normals.push_back({c.v[0], c.v[1], c.v[2]});
    if (c.kind == DrawRecorder::VERTEX) vertices.push_back({c.v[0] * S, c.v[1] * S, c.v[2] * S});
  }
  // Sides in the order z-min, y-min, x-min.
  const std::vector<std::array<double, 3>> expected_normals = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}};
  EXPECT_EQ(normals, expected_normals);
  ASSERT_EQ(vertices.size(), 18u);
  for (int32_t t = 0; t < 6; ++t) {
    const auto& a = vertices[3 * t];
    const auto& b = vertices[3 * t + 1];
    const auto& c = vertices[3 * t + 2];
    const int axis = t / 2 == 0 ? 2 : t / 2 == 1 ? 1 : 0;
    double area2 = 0.0;
    for (const auto* p : {&a, &b, &c}) {
      EXPECT_EQ((*p)[axis], 0.0);  // on the side's plane
      for (int k = 0; k < 3; ++k) EXPECT_TRUE((*p)[k] == 0.0 || (*p)[k] == 5.0) << t;  // block square corners
    }
    // Right-hand normal of the triangle points out of the box.
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    area2 = n[axis];
    EXPECT_EQ(area2, -25.0) << "triangle " << t;
  }
  // Shaded: one material (the work colour) and one triangle batch.
  EXPECT_EQ(DrawRecorder::count(DrawRecorder::MATERIAL), 1);
  EXPECT_EQ(DrawRecorder::calls.front().rgba[0], work_rgba.r);

  // A middle block: surface-free cells with solid on their X edges: result 0, its list untouched.
  block_range(w, 1, 2, 1, r);
  const uint32_t middle = BASE + 34 + 1 + 4 * (2 + 4 * 1);
  ListRecorder::lists.insert(middle);
  ListRecorder::calls.clear();
  DrawRecorder::calls.clear();
  EXPECT_EQ(view_build_block_mesh(w, 0, r[0], r[1], r[2], r[3], r[4], r[5], middle), 0);
  EXPECT_TRUE(ListRecorder::calls.empty());
  EXPECT_TRUE(DrawRecorder::calls.empty());
  EXPECT_TRUE(ListRecorder::lists.count(middle));
  view_free_mesh_tables();
}

TEST_F(BlockMesh, TrianglePenIsTheMajorityOfItsThreeEnds) {
  struct Row {
    int a0, am, an, pen;
  } rows[] = {
      {3, 3, 5, 3}, {5, 3, 3, 3}, {3, 5, 3, 3}, {3, 5, 7, 0}, {0, 3, 3, 0}, {3, 3, 0, 0}, {15, 15, 15, 15},
  };
  for (const Row& r : rows) {
    // The paint bit does not change the pen.
    EXPECT_EQ(view_mesh_triangle_pen(uint8_t(r.a0 << 4 | 1), uint8_t(r.am << 4), uint8_t(r.an << 4)), r.pen)
        << r.a0 << " " << r.am << " " << r.an;
  }
}

// A pocket cut with pen 3: its walls and floor come from the cell pass with unit normals; pen 3's
// colour and the work colour are both used; with pen 3 switched off none of its faces is drawn
// (and the side rectangles of a pen-3 face leave their squares to later blocks).
TEST_F(BlockMesh, PocketFacesTakeThePenColourWithUnitNormalsAndSwitchedOffPensAreLeftOut) {
  const double box[6] = {0, 0, 0, 20, 20, 10};
  WorkModel& w = make_box(box, 1.0);
  pen_rgbas[2] = RgbaColour{0.0f, 1.0f, 0.0f, 1.0f};
  work_rgba = RgbaColour{0.5f, 0.5f, 0.5f, 1.0f};
  cut_pocket(w, 6.3, 6.3, 13.7, 13.7, 6.5, 4.0, 3);
  ASSERT_GE(build(w), 1);
  int64_t normals = 0, pen3 = 0, work = 0;
  for (const auto& c : DrawRecorder::calls) {
    if (c.kind == DrawRecorder::NORMAL) {
      ++normals;
      EXPECT_NEAR(std::sqrt(c.v[0] * c.v[0] + c.v[1] * c.v[1] + c.v[2] * c.v[2]), 1.0, 1e-12);
    }
    if (c.kind == DrawRecorder::MATERIAL) {
      pen3 += c.rgba[1] == 1.0f && c.rgba[0] == 0.0f;
      work += c.rgba[0] == 0.5f;
    }
  }
  EXPECT_GT(normals, 100);
  EXPECT_GT(pen3, 0);
  EXPECT_GT(work, 0);

  pen_colour_flags[0][3] = 0;
  for (int32_t b = 0; b < w.block_count; ++b) w.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  ASSERT_GE(build(w), 1);
  for (const auto& c : DrawRecorder::calls)
    if (c.kind == DrawRecorder::MATERIAL) {
      EXPECT_FALSE(c.rgba[1] == 1.0f && c.rgba[0] == 0.0f);
    }
}

// One cut recompiles exactly the marked blocks, at the new undo level; undo back recompiles
// nothing and the old level still names its lists.
TEST_F(BlockMesh, OnlyMarkedBlocksRecompileAndUndoRecompilesNothing) {
  const double box[6] = {0, 0, 0, 20, 20, 20};
  WorkModel& w = make_box(box, 1.0, 2);
  ASSERT_EQ(build(w), 1);
  EXPECT_EQ(ListRecorder::compiled().size(), 56u);  // every block on the outside
  const std::vector<int32_t> level0(block_list_ids[0], block_list_ids[0] + 64);

  ASSERT_EQ(work_undo_push(w), 1);
  view_copy_block_list_ids(w, block_list_ids[0]);
  view_update_point_marker_list_id(w);
  cut_pocket(w, 2.5, 2.5, 3.5, 3.5, 17.5, 3.0, 2);  // at the corner x, y < 5 of the top
  const std::set<uint32_t> marked = marked_block_ids(w);
  ASSERT_FALSE(marked.empty());
  EXPECT_LT(marked.size(), 64u);
  EXPECT_TRUE(w.block_changed[0 + 4 * (0 + 4 * 3)]);  // the block holding the cut
  view_raise_dirty(work_list_dirty[1]);
  ASSERT_EQ(build(w), 1);
  std::set<uint32_t> moved;
  for (uint32_t id : marked) moved.insert(id + 1000);  // level 0 still names the old ids
  EXPECT_EQ(compiled_set(), moved);
  EXPECT_EQ(ListRecorder::compiled().size(), marked.size());

  work_undo_back(w);
  view_update_point_marker_list_id(w);
  view_raise_dirty(work_list_dirty[0]);
  ASSERT_EQ(build(w), 1);
  EXPECT_TRUE(ListRecorder::compiled().empty());
  EXPECT_TRUE(std::equal(level0.begin(), level0.end(), block_list_ids[0]));
  for (uint32_t id : marked) EXPECT_TRUE(ListRecorder::lists.count(id)) << id;
}

// A work hidden while it changes keeps its flag and marks; shown again it is rebuilt once, with
// every block that either change marked.
TEST_F(BlockMesh, AHiddenWorkIsRebuiltOnceWithEveryChangeWhenShown) {
  const double box[6] = {0, 0, 0, 20, 20, 20};
  WorkModel& w = make_box(box, 1.0);
  ASSERT_EQ(build(w), 1);
  work_display_mode = 0;
  cut_pocket(w, 2.5, 2.5, 3.5, 3.5, 17.5, 3.0, 2);
  view_raise_dirty(work_list_dirty[0]);
  EXPECT_EQ(build(w), 0);
  cut_pocket(w, 16.5, 16.5, 17.5, 17.5, 17.5, 3.0, 2);
  view_raise_dirty(work_list_dirty[0]);
  EXPECT_EQ(build(w), 0);
  EXPECT_TRUE(ListRecorder::compiled().empty());
  EXPECT_TRUE(view_is_dirty(work_list_dirty[0]));
  const std::set<uint32_t> marked = marked_block_ids(w);
  EXPECT_TRUE(w.block_changed[0 + 4 * (0 + 4 * 3)]);
  EXPECT_TRUE(w.block_changed[3 + 4 * (3 + 4 * 3)]);

  work_display_mode = 2;
  EXPECT_EQ(build(w), 1);
  EXPECT_EQ(compiled_set(), marked);
  EXPECT_EQ(ListRecorder::compiled().size(), marked.size());
  EXPECT_EQ(build(w), 0);  // once
  EXPECT_TRUE(ListRecorder::compiled().empty());
}

// Style 1 draws every rectangle and triangle as a coloured line loop; styles 2-5 the end points of
// their grids into the point list, each cell of 2n entries giving n start and n end points, at the
// point size of the zoom when the list was built.
TEST_F(BlockMesh, WireAndEndPointStyles) {
  const double box[6] = {0, 0, 0, 4, 3, 2};  // 5 x 4 x 3 lines
  WorkModel& w = make_box(box, 1.0);
  mesh_mode = 1;
  ASSERT_EQ(build(w), 1);
  EXPECT_EQ(DrawRecorder::count(DrawRecorder::MATERIAL), 0);
  EXPECT_GT(DrawRecorder::count(DrawRecorder::BEGIN), 0);
  for (const auto& c : DrawRecorder::calls)
    if (c.kind == DrawRecorder::BEGIN) {
      EXPECT_EQ(c.primitive, uint32_t(DRAW_LINE_LOOP));
    }
  EXPECT_EQ(DrawRecorder::count(DrawRecorder::COLOUR), DrawRecorder::count(DrawRecorder::BEGIN));

  // A slot through the X lines at y = 1, z = 1: that line holds 4 entries.
  double pos[4] = {0, 1.5, 2.5, 4};
  uint8_t attr[4] = {0, 0, 0, 0};
  int32_t vals[4] = {0, 0, 0, 0};
  ASSERT_EQ(work_store_grid_cell(w, GRID_X, 1, 1, pos, attr, vals, 4), 1);
  const int64_t x_entries = 2 * w.cells_x + 2, y_entries = 2 * w.cells_y, z_entries = 2 * w.cells_z;

  struct Row {
    int32_t style;
    double zoom;
    float size;
    int64_t red, light_red, green, light_green, blue, light_blue;
  } rows[] = {
      {2, 1.0, 2.0f, x_entries / 2, x_entries / 2, 0, 0, 0, 0},
      {3, 10.0, 5.0f, 0, 0, y_entries / 2, y_entries / 2, 0, 0},
      {4, 3.0, 2.0f, 0, 0, 0, 0, z_entries / 2, z_entries / 2},
      {5, 1.0, 2.0f, x_entries / 2, x_entries / 2, y_entries / 2, y_entries / 2, z_entries / 2, z_entries / 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.style);
    mesh_mode = r.style;
    view_zoom = r.zoom;
    view_raise_dirty(work_list_dirty[0]);
    ASSERT_EQ(build(w), 1);
    EXPECT_EQ(ListRecorder::compiled(), std::vector<uint32_t>{uint32_t(point_marker_list_id)});
    ASSERT_FALSE(DrawRecorder::calls.empty());
    EXPECT_EQ(DrawRecorder::calls[0].kind, DrawRecorder::POINT_SIZE);
    EXPECT_EQ(DrawRecorder::calls[0].rgba[0], r.size);
    int64_t n[6] = {};
    for (const auto& c : DrawRecorder::calls) {
      if (c.kind != DrawRecorder::COLOUR) continue;
      for (int k = 0; k < 6; ++k)
        if (c.rgba[0] == end_point_colours[k][0] && c.rgba[1] == end_point_colours[k][1] &&
            c.rgba[2] == end_point_colours[k][2])
          ++n[k];
    }
    EXPECT_EQ(n[0], r.red);
    EXPECT_EQ(n[1], r.light_red);
    EXPECT_EQ(n[2], r.green);
    EXPECT_EQ(n[3], r.light_green);
    EXPECT_EQ(n[4], r.blue);
    EXPECT_EQ(n[5], r.light_blue);
    EXPECT_EQ(DrawRecorder::count(DrawRecorder::VERTEX), r.red + r.light_red + r.green + r.light_green + r.blue + r.light_blue);
  }
  // The zoom changes; the list keeps its point size until it is rebuilt.
  view_zoom = 20.0;
  EXPECT_EQ(build(w), 0);
  EXPECT_TRUE(DrawRecorder::calls.empty());
}

// The work and the base shape built in one frame: list 33 in the base colour, the work's lists in
// the work colour, before and after.
TEST_F(BlockMesh, BaseShapeTakesItsColourAndTheWorkKeepsItsOwn) {
  const double box[6] = {0, 0, 0, 10, 10, 10};
  WorkModel& w = make_box(box, 1.0);
  base_shape_model.level_count = 1;
  ASSERT_EQ(work_create_box(base_shape_model, box, 1.0), 1);
  base_shape_display = 1;
  work_rgba = RgbaColour{1.0f, 0.0f, 0.0f, 1.0f};
  base_shape_rgba = RgbaColour{0.0f, 0.0f, 1.0f, 1.0f};
  view_raise_dirty(base_shape_list_dirty);
  ListRecorder::calls.clear();
  DrawRecorder::calls.clear();
  ASSERT_EQ(view_build_work_lists(w, block_list_ids[0], 0), 1);  // the frame's order: work, then 33
  view_update_fixed_lists();
  const uint32_t list33 = view_fixed_list_id(FIXED_LIST_BASE_SHAPE);
  EXPECT_TRUE(ListRecorder::lists.count(list33));
  int64_t base = 0, work = 0;
  for (const auto& c : DrawRecorder::calls) {
    if (c.kind != DrawRecorder::MATERIAL) continue;
    if (c.list == list33) {
      EXPECT_EQ(c.rgba[2], 1.0f);
      ++base;
    } else {
      EXPECT_EQ(c.rgba[0], 1.0f);
      ++work;
    }
  }
  EXPECT_GT(base, 0);
  EXPECT_GT(work, 0);
  EXPECT_EQ(work_rgba.r, 1.0f);
  for (int32_t b = 0; b < w.block_count; ++b) w.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  ASSERT_EQ(build(w), 1);
  for (const auto& c : DrawRecorder::calls)
    if (c.kind == DrawRecorder::MATERIAL) {
      EXPECT_EQ(c.rgba[0], 1.0f);
    }
}

// A work placed a quarter turn about Z and shifted: the corner block's rectangles have their
// normals turned and their corners turned and shifted, then divided by the display scale.
TEST_F(BlockMesh, APlacedWorkTurnsNormalsAndPlacesVertices) {
  WorkModel& w = work_models[0];
  w.level_count = 1;
  const double box[6] = {0, 0, 0, 20, 20, 20};
  const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 50, 30};  // X -> Y, Y -> -X
  ASSERT_EQ(work_create_box_placed(w, box, placement, 1.0), 1);
  ASSERT_EQ(view_prepare_mesh_tables(w), 1);
  int32_t r[6];
  block_range(w, 0, 0, 0, r);
  ASSERT_EQ(view_build_block_mesh(w, 0, r[0], r[1], r[2], r[3], r[4], r[5], BASE + 34), 3);
  view_free_mesh_tables();
  std::vector<std::array<double, 3>> normals, vertices;
  for (const auto& c : DrawRecorder::calls) {
    if (c.kind == DrawRecorder::NORMAL) normals.push_back({c.v[0], c.v[1], c.v[2]});
    if (c.kind == DrawRecorder::VERTEX) vertices.push_back({c.v[0] * S, c.v[1] * S, c.v[2] * S});
  }
  // (x, y, z) -> (-y, x, z): the z-min normal stays, y-min (0, -1, 0) becomes (1, 0, 0), x-min
  // (-1, 0, 0) becomes (0, -1, 0).
  const std::vector<std::array<double, 3>> expected_normals = {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}};
  ASSERT_EQ(normals.size(), 3u);
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(normals[k][c], expected_normals[k][c], 1e-12);
  // The z-min rectangle: corners c0 (5, 5), c1 (5, 0), c2 (0, 0), c3 (0, 5) drawn c0 c1 c3 c2 c3 c1.
  const double work_corners[6][2] = {{5, 5}, {5, 0}, {0, 5}, {0, 0}, {0, 5}, {5, 0}};
  ASSERT_GE(vertices.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    const double x = work_corners[k][0], y = work_corners[k][1];
    EXPECT_NEAR(vertices[k][0], -y + 100, 1e-9) << k;
    EXPECT_NEAR(vertices[k][1], x + 50, 1e-9) << k;
    EXPECT_NEAR(vertices[k][2], 0 + 30, 1e-9) << k;
  }
}

// A paint or a command that a message pump dispatches while the lists are rebuilt waits: the
// paint returns at once (no list is opened inside another), the command is dispatched after the
// rebuild, and one repaint follows.
int32_t pumps = 0;
std::vector<std::pair<int32_t, intptr_t>> dispatched;
int32_t repaints = 0;
int32_t nested_rebuild_depth = 0;
void reentrant_pump() {
  ++pumps;
  nested_rebuild_depth = view_rebuild_depth();
  view_render_frame(work_models[0], block_list_ids[0]);  // a paint: deferred before any GL call
  if (pumps == 1) {
    EXPECT_EQ(view_defer_command(32872, 0), 1);  // the style command: it changes every block
    EXPECT_EQ(view_defer_command(40001, 7), 1);
  }
}
void record_dispatch(int32_t id, intptr_t lparam) {
  EXPECT_EQ(view_rebuild_depth(), 0);
  dispatched.push_back({id, lparam});
}
void record_repaint() { ++repaints; }

TEST_F(BlockMesh, NoReentrantPaintOrCommandRunsDuringARebuild) {
  const double box[6] = {0, 0, 0, 20, 20, 20};
  WorkModel& w = make_box(box, 1.0);
  pumps = repaints = 0;
  dispatched.clear();
  view_rebuild_pump = reentrant_pump;
  view_deferred_command_handler = record_dispatch;
  view_repaint_request = record_repaint;
  EXPECT_EQ(view_defer_paint(), 0);  // nothing runs: paint now
  EXPECT_EQ(view_defer_command(1, 0), 0);
  ASSERT_EQ(build(w), 1);
  EXPECT_GT(pumps, 64);  // once per block and per row of cells
  EXPECT_EQ(nested_rebuild_depth, 1);
  EXPECT_EQ(ListRecorder::compiled().size(), 56u);  // no list compiled twice or inside another
  EXPECT_EQ(dispatched, (std::vector<std::pair<int32_t, intptr_t>>{{32872, 0}, {40001, 7}}));
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(view_rebuild_depth(), 0);
}

// Mesh tables that cannot be allocated: one message, every mark kept, the flag raised again and
// the existing lists left as they are; the next try with memory rebuilds every marked block.
TEST_F(BlockMesh, TablesThatCannotBeAllocatedKeepTheBlocksMarked) {
  const double box[6] = {0, 0, 0, 20, 20, 20};
  WorkModel& w = make_box(box, 1.0);
  ASSERT_EQ(build(w), 1);
  const std::set<uint32_t> built = ListRecorder::lists;
  cut_pocket(w, 2.5, 2.5, 3.5, 3.5, 17.5, 3.0, 2);
  const std::vector<uint8_t> marks(w.block_changed, w.block_changed + w.block_count);
  const int messages = plat_message_count();
  for (int64_t countdown : {0, 5}) {
    SCOPED_TRACE(countdown);
    mesh_alloc_failure_countdown = countdown;
    view_raise_dirty(work_list_dirty[0]);
    EXPECT_EQ(build(w), VIEW_LISTS_NO_MEMORY);
    EXPECT_TRUE(ListRecorder::compiled().empty());
    EXPECT_TRUE(DrawRecorder::calls.empty());
    for (const auto& c : ListRecorder::calls) EXPECT_NE(c.kind, ListRecorder::DELETE);
    EXPECT_EQ(ListRecorder::lists, built);
    EXPECT_TRUE(std::equal(marks.begin(), marks.end(), w.block_changed));
    EXPECT_TRUE(view_is_dirty(work_list_dirty[0]));
  }
  EXPECT_EQ(plat_message_count(), messages + 1);  // reported once
  std::set<uint32_t> expected;
  for (int32_t b = 0; b < w.block_count; ++b)
    if (marks[b]) expected.insert(static_cast<uint32_t>(block_list_ids[0][b]));
  EXPECT_EQ(build(w), 1);
  EXPECT_EQ(compiled_set(), expected);
  for (int32_t b = 0; b < w.block_count; ++b) EXPECT_EQ(w.block_changed[b], 0);
}

}  // namespace

}  // namespace block_mesh_test
