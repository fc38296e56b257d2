// The batch meshing of changed blocks (blocks meshed side by side into vertex arrays, lists compiled
// in block order) against the block mesher drawn call by call, on the recording tables: every list
// holds the same vertices with the same normals in the same colours, the same blocks are compiled
// and counted, and a cut after an undo push recompiles only the marked blocks at the new level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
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
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/gl_draw.h"
#include "view/surface/block_mesh.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "view/work_lists.h"
#include "workmodel/work_model.h"

namespace block_batch_test {

namespace {

constexpr uint32_t BASE = 9000;

using workdisplay::cut_pocket;
using workdisplay::make_box;

// The recorder with vertex arrays: every array vertex is recorded as its normal and its vertex.
void record_arrays(uint32_t primitive, const float* vertices, const float* normals, int32_t count) {
  DrawRecorder::push(DrawRecorder::BEGIN, primitive);
  for (int32_t k = 0; k < count; ++k) {
    const double n[3] = {normals[3 * k], normals[3 * k + 1], normals[3 * k + 2]};
    const double v[3] = {vertices[3 * k], vertices[3 * k + 1], vertices[3 * k + 2]};
    DrawRecorder::push(DrawRecorder::NORMAL, 0, nullptr, 0, n);
    DrawRecorder::push(DrawRecorder::VERTEX, 0, nullptr, 0, v);
  }
  DrawRecorder::push(DrawRecorder::END);
}
const GlDrawCalls arrays_table = {DrawRecorder::begin,  DrawRecorder::end,    DrawRecorder::material,
                                  DrawRecorder::colour, DrawRecorder::normal, DrawRecorder::vertex,
                                  DrawRecorder::point_size, record_arrays};

// One drawn vertex as the list keeps it: colour, normal and position in single precision.
using ListVertex = std::array<float, 10>;

// The vertices of every list compiled in the recording, by list id.
std::map<uint32_t, std::vector<ListVertex>> list_vertices() {
  std::map<uint32_t, std::vector<ListVertex>> out;
  float rgba[4] = {0, 0, 0, 0};
  double normal[3] = {0, 0, 0};
  for (const auto& c : DrawRecorder::calls) {
    if (c.kind == DrawRecorder::MATERIAL)
      for (int k = 0; k < 4; ++k) rgba[k] = c.rgba[k];
    if (c.kind == DrawRecorder::NORMAL)
      for (int k = 0; k < 3; ++k) normal[k] = c.v[k];
    if (c.kind == DrawRecorder::VERTEX) {
      EXPECT_NE(c.list, 0u);
      out[c.list].push_back(ListVertex{rgba[0], rgba[1], rgba[2], rgba[3], static_cast<float>(normal[0]),
                                       static_cast<float>(normal[1]), static_cast<float>(normal[2]),
                                       static_cast<float>(c.v[0]), static_cast<float>(c.v[1]),
                                       static_cast<float>(c.v[2])});
    }
  }
  return out;
}

class BlockBatch : public ::testing::Test {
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
    display_scale = 10.0;
    work_display_mode = 1;
    mesh_mode = 0;
    pen_rgbas[1] = RgbaColour{0.0f, 0.0f, 1.0f, 1.0f};
    pen_rgbas[2] = RgbaColour{0.0f, 1.0f, 0.0f, 1.0f};
    work_rgba = RgbaColour{0.5f, 0.5f, 0.5f, 0.5f};
    paint_rgba = RgbaColour{1.0f, 0.5f, 0.0f, 1.0f};
  }
  void TearDown() override {
    DrawRecorder::uninstall();
    ListRecorder::uninstall();
    work_model_reset();
    view_reset_state();
    sim_reset_state();
    def_reset_state();
  }
  // Rebuilds every block of the current level through the given draw table.
  static void rebuild_all(WorkModel& w, const GlDrawCalls* table) {
    for (int32_t b = 0; b < w.block_count; ++b) w.block_changed[b] = 1;
    ListRecorder::calls.clear();
    DrawRecorder::calls.clear();
    view_gl_draw_calls = table;
    ASSERT_EQ(view_rebuild_work_blocks(w, block_list_ids[0], 0), 1);
    view_gl_draw_calls = &DrawRecorder::table;
  }
};

// Pockets in two pens (painted, pen 2 switched off, or the work placed): both ways draw the same
// lists.
TEST_F(BlockBatch, ArraysHoldWhatTheCallByCallMesherDraws) {
  struct Case {
    const char* name;
    bool paint;
    bool pen2_off;
    bool placed;
    int32_t arrays_failure_job;  // -1 none
  } cases[] = {
      {"two pens", false, false, false, -1},
      {"painted", true, false, false, -1},
      {"pen 2 off", false, true, false, -1},
      {"placed", false, false, true, -1},
      // Out of memory part way through the arrays of the corner block (after its first rectangle)
      // and of a later block: they are drawn again, whole, call by call.
      {"corner arrays out of memory", false, false, false, 0},
      {"later arrays out of memory", false, false, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_model_reset();
    WorkModel& w = work_models[0];
    w.level_count = 1;
    const double box[6] = {0, 0, 0, 24, 18, 12};
    if (c.placed) {
      const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 50, 30};
      ASSERT_EQ(work_create_box_placed(w, box, placement, 0.5), 1);
      ASSERT_EQ(view_alloc_block_list_ids(w, &block_list_ids[0]), 1);
      view_update_point_marker_list_id(w);
      work_defined = 1;
    } else {
      make_box(box, 0.5);
    }
    cut_pocket(w, 4.3, 3.7, 11.6, 13.9, 7.3, 4.0, 3);
    cut_pocket(w, 13.2, 5.1, 19.4, 9.8, 9.1, 3.0, 2);
    if (c.paint) work_paint_all(w);
    pen_colour_flags[0][2] = c.pen2_off ? 0 : 1;
    ASSERT_GT(w.block_count, 8);

    rebuild_all(w, &DrawRecorder::table);
    const std::vector<uint32_t> one_by_one_compiled = ListRecorder::compiled();
    const auto one_by_one = list_vertices();
    const std::vector<int32_t> one_by_one_counts(view_block_mesh_counts(w, 0), view_block_mesh_counts(w, 0) + w.block_count);
    int64_t vertices = 0;
    for (const auto& [id, v] : one_by_one) vertices += static_cast<int64_t>(v.size());
    EXPECT_GT(vertices, 1000);

    mesh_arrays_failure_job = c.arrays_failure_job;
    rebuild_all(w, &arrays_table);
    mesh_arrays_failure_job = -1;
    EXPECT_EQ(ListRecorder::compiled(), one_by_one_compiled);  // in block order
    const auto batched = list_vertices();
    EXPECT_EQ(batched.size(), one_by_one.size());
    for (const auto& [id, v] : one_by_one) {
      const auto it = batched.find(id);
      ASSERT_NE(it, batched.end()) << id;
      EXPECT_TRUE(it->second == v) << "list " << id << ": " << it->second.size() << " against " << v.size();
    }
    for (int32_t b = 0; b < w.block_count; ++b) {
      EXPECT_EQ(view_block_mesh_counts(w, 0)[b], one_by_one_counts[static_cast<size_t>(b)]) << b;
      EXPECT_EQ(w.block_changed[b], 0) << b;
    }
    // Triangles only and nothing drawn outside a list.
    for (const auto& call : DrawRecorder::calls) {
      if (call.kind == DrawRecorder::BEGIN) {
        EXPECT_EQ(call.primitive, uint32_t(DRAW_TRIANGLES));
      }
      EXPECT_NE(call.list, 0u);
    }

    // A single changed block (its cell layers shared out instead of whole blocks) draws its list
    // the same way too.
    const auto busiest = std::max_element(one_by_one.begin(), one_by_one.end(), [](const auto& x, const auto& y) {
      return x.second.size() < y.second.size();
    });
    const int32_t b = static_cast<int32_t>(busiest->first - block_list_ids[0][0]);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, w.block_count);
    w.block_changed[b] = 1;
    ListRecorder::calls.clear();
    DrawRecorder::calls.clear();
    view_gl_draw_calls = &arrays_table;
    ASSERT_EQ(view_rebuild_work_blocks(w, block_list_ids[0], 0), 1);
    view_gl_draw_calls = &DrawRecorder::table;
    EXPECT_EQ(ListRecorder::compiled(), std::vector<uint32_t>{busiest->first});
    const auto single = list_vertices();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single.begin()->second == busiest->second);
    view_free_block_list_ids(w, &block_list_ids[0]);
  }
}

// After an undo push, a cut recompiles exactly the marked blocks into the next band of ids; the
// old level keeps its lists.
TEST_F(BlockBatch, ACutRecompilesOnlyTheMarkedBlocksAtTheNewLevel) {
  view_gl_draw_calls = &arrays_table;
  const double box[6] = {0, 0, 0, 20, 20, 20};
  WorkModel& w = make_box(box, 1.0, 2);
  ListRecorder::calls.clear();
  ASSERT_EQ(view_build_work_lists(w, block_list_ids[0], 0), 1);
  EXPECT_EQ(ListRecorder::compiled().size(), 56u);  // every block on the outside
  const std::vector<int32_t> level0(block_list_ids[0], block_list_ids[0] + 64);

  ASSERT_EQ(work_undo_push(w), 1);
  view_copy_block_list_ids(w, block_list_ids[0]);
  view_update_point_marker_list_id(w);
  cut_pocket(w, 2.5, 2.5, 3.5, 3.5, 17.5, 3.0, 2);
  std::set<uint32_t> moved;
  for (int32_t b = 0; b < w.block_count; ++b)
    if (w.block_changed[b]) moved.insert(static_cast<uint32_t>(level0[static_cast<size_t>(b)] + 1000));
  ASSERT_FALSE(moved.empty());
  EXPECT_LT(moved.size(), 56u);
  view_raise_dirty(work_list_dirty[1]);
  ListRecorder::calls.clear();
  ASSERT_EQ(view_build_work_lists(w, block_list_ids[0], 0), 1);
  const std::vector<uint32_t> compiled = ListRecorder::compiled();
  EXPECT_EQ(std::set<uint32_t>(compiled.begin(), compiled.end()), moved);
  EXPECT_EQ(compiled.size(), moved.size());
  EXPECT_TRUE(std::equal(level0.begin(), level0.end(), block_list_ids[0]));
  for (int32_t b = 0; b < w.block_count; ++b)
    if (view_block_mesh_counts(w, 0)[b] > 0) {
      EXPECT_TRUE(ListRecorder::lists.count(uint32_t(level0[size_t(b)]))) << b;
    }
  view_gl_draw_calls = &DrawRecorder::table;
}

}  // namespace

}  // namespace block_batch_test
