// The frame's order of calls and the transform under which each list is drawn, for each rotary
// configuration, with the table held still or not, a LAYOUT1 tool and a turning spin. The lists are
// recorded, not drawn; the transforms are read from the headless context at each list call and
// compared with the kinematic chain composed here.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "view/surface/block_mesh.h"
#include "view_test_support.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/sim_reset.h"
#include "simulation/turning_spin.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_host.h"
#include "view/gl_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace frame_renderer_test {

namespace {

// Follows the list numbering apart from the geometry: compiles an empty list for every block and
// returns stub_result.
int32_t stub_result = 1;
int32_t stub_mesher(const WorkModel&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t id) {
  if (stub_result > 0) {
    if (view_is_list(id)) view_delete_lists(id, 1);
    view_new_list(id);
    view_end_list();
  }
  return stub_result;
}

constexpr uint32_t BASE = 500;
// Column-major, as GL keeps it; GL holds its matrices in floats, so they are compared to 1e-5.
using Matrix = std::array<double, 16>;

Matrix identity() {
  Matrix m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}
Matrix operator*(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}
Matrix translate(double x, double y, double z) {
  Matrix m = identity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}
// Right-handed rotation by degrees about a unit axis (Rodrigues).
Matrix rotate(double degrees, const double d[3]) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1.0 - c;
  const double x = d[0], y = d[1], z = d[2];
  Matrix m = identity();
  m[0] = t * x * x + c;     m[4] = t * x * y - s * z; m[8] = t * x * z + s * y;
  m[1] = t * x * y + s * z; m[5] = t * y * y + c;     m[9] = t * y * z - s * x;
  m[2] = t * x * z - s * y; m[6] = t * y * z + s * x; m[10] = t * z * z + c;
  return m;
}
constexpr double S = 100.0;  // display scale
Matrix turn(const double p[3], double degrees, const double d[3]) {
  return translate(p[0] / S, p[1] / S, p[2] / S) * rotate(degrees, d) * translate(-p[0] / S, -p[1] / S, -p[2] / S);
}

struct ListCall {
  int32_t number;
  Matrix modelview;
  Matrix projection;
};
std::vector<ListCall> list_calls;

void record_call(uint32_t id) {
  ListCall c{static_cast<int32_t>(id - BASE), {}, {}};
  glGetDoublev(GL_MODELVIEW_MATRIX, c.modelview.data());
  glGetDoublev(GL_PROJECTION_MATRIX, c.projection.data());
  list_calls.push_back(c);
}
const GlListCalls recording = {ListRecorder::gen, ListRecorder::begin, ListRecorder::end,
                               ListRecorder::erase, ListRecorder::is, record_call};

// The machine of every case: X and Y moved by the table, Z by the head; first rotary axis about X,
// second about Z with a negative sign.
const double P[3] = {10, 20, 30};      // first table pivot
const double Q[3] = {10, 20, 50};      // second table pivot
const double HP[3] = {0, 0, 200};      // head pivot
const double HPO[3] = {0, 50, 300};    // first head pivot of HEAD machines
const double D1[3] = {1, 0, 0};
const double D2[3] = {0, 0, 1};
const double Z_AXIS[3] = {0, 0, 1};

class FrameRenderer : public ::testing::Test {
 protected:
  GlHost host;
  void SetUp() override {
    def_reset_state();
    sim_reset_state();
    kin_reset();
    view_reset_state();
    view_block_mesher = stub_mesher;
    OPEN_GL_HOST_OR_SKIP(host, 64, 64);
    ListRecorder::install(BASE);
    ASSERT_EQ(view_reserve_display_lists(), 1);
    view_gl_list_calls = &recording;
    view_set_window_size(64, 64);
    view_angle_a = view_angle_b = 0.0;
    view_update_angle_sines();
    display_scale = S;
    rotary_axis_signs[0] = 1;
    rotary_axis_signs[1] = -1;
    for (int i = 0; i < 3; ++i) {
      rotary_axis1_direction[i] = D1[i];
      rotary_axis2_direction[i] = D2[i];
      table_position[i] = P[i];
      table_second_axis_pivot[i] = Q[i];
      head_position[i] = HP[i];
      head_position_plus_offset[i] = HPO[i];
      base_tool_direction[i] = Z_AXIS[i];
    }
    table_moved_axes[0] = table_moved_axes[1] = 1;
    table_moved_axes[2] = 0;
    machine_position = AxisPosition{{100, 50, -20, 30, 45}};
    spindle_angle = 90.0;
    machine_display_mode = tool_display_mode = work_display_mode = 1;
    coordinate_axes_display = 1;
    path_display = 1;
    path_display_linear = 0;
  }
  void TearDown() override {
    ListRecorder::uninstall();
    view_gl_host_close(host);
    work_model_reset();
    stub_result = 1;
    view_reset_state();
    kin_reset();
    sim_reset_state();
    def_reset_state();
  }
  void render() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection();
    glMatrixMode(GL_MODELVIEW);
    list_calls.clear();
    view_render_frame(work_models[0], block_list_ids[0]);
  }
  static std::vector<int32_t> numbers() {
    std::vector<int32_t> out;
    for (const ListCall& c : list_calls) out.push_back(c.number);
    return out;
  }
  static void expect_matrix(int32_t number, const Matrix& expected) {
    int found = 0;
    for (const ListCall& c : list_calls) {
      if (c.number != number) continue;
      ++found;
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(c.modelview[k], expected[k], 1e-5) << "list " << number << " entry " << k;
    }
    EXPECT_EQ(found, 1) << "list " << number;
  }
};

TEST_F(FrameRenderer, EachMachineDrawsItsListsThroughItsKinematicChain) {
  const Matrix V = translate(0, 0, -4);  // view transform at angles 0, zoom 1, centre 0
  const Matrix T = translate(-1.0, -0.5, 0.0);  // table side: minus X and Y
  const Matrix H = translate(0.0, 0.0, -0.2);   // head side: plus Z
  const Matrix spindle = rotate(90.0, Z_AXIS);
  const double a1 = 1 * 30.0, a2 = -1 * 45.0;
  const double mix = -1 * (0 * 10 + 45.0);
  struct Case {
    const char* name;
    int32_t type;
    std::vector<int32_t> order;
  } cases[] = {
      {"TABLE", ROTARY_TABLE, {1, 21, 25, 26, 27, 2, 31, 11, 18, 4}},
      {"HEAD", ROTARY_HEAD, {1, 21, 25, 27, 2, 31, 11, 18, 19, 4}},
      {"MIX", ROTARY_MIX, {1, 21, 25, 27, 2, 31, 11, 18, 4}},
      {"NONE", ROTARY_NONE, {1, 21, 2, 31, 11, 4}},
  };
  for (const Case& c : cases) {
    for (int fixed = 0; fixed <= 1; ++fixed) {
      SCOPED_TRACE(std::string(c.name) + (fixed ? " table held still" : ""));
      rotary_type = c.type;
      view_fix_table_linear = view_fix_table_rotary = static_cast<uint8_t>(fixed);
      render();
      EXPECT_EQ(numbers(), c.order);
      // The overlay: identity model-view and projection.
      ASSERT_FALSE(list_calls.empty());
      EXPECT_EQ(list_calls[0].modelview, identity());
      EXPECT_EQ(list_calls[0].projection, identity());

      Matrix hold = identity();
      if (fixed && c.type == ROTARY_TABLE) hold = turn(Q, a2, D2) * turn(P, a1, D1);
      if (fixed && c.type == ROTARY_MIX) hold = turn(P, mix, D2);
      if (fixed) hold = hold * translate(1.0, 0.5, 0.0);
      const Matrix table_side = V * hold * T;
      expect_matrix(21, table_side);
      Matrix last_table = table_side;
      if (c.type == ROTARY_TABLE) {
        expect_matrix(25, table_side * turn(P, -a1, D1));
        last_table = table_side * turn(P, -a1, D1) * turn(Q, -a2, D2);
        expect_matrix(26, last_table);
        expect_matrix(27, last_table);
      } else if (c.type == ROTARY_MIX) {
        last_table = table_side * turn(P, -mix, D2);
        expect_matrix(25, last_table);
        expect_matrix(27, last_table);
      } else if (c.type == ROTARY_HEAD) {
        expect_matrix(25, table_side);
        expect_matrix(27, table_side);
      }
      expect_matrix(2, last_table);
      expect_matrix(31, last_table);

      const Matrix head_side = V * hold * H;
      expect_matrix(11, head_side);
      Matrix tool = head_side;
      if (c.type == ROTARY_HEAD) {
        expect_matrix(18, head_side * turn(HPO, 30.0, D1));
        tool = head_side * turn(HPO, 30.0, D1) * turn(HP, -45.0, D2);
        expect_matrix(19, tool);
      } else if (c.type == ROTARY_MIX) {
        tool = head_side * turn(HP, 30.0, D1);
        expect_matrix(18, tool);
      } else if (c.type == ROTARY_TABLE) {
        expect_matrix(18, head_side);
      }
      expect_matrix(4, tool * spindle);
      // Side offsets in millimetres: X and Y on the table, Z on the head.
      EXPECT_DOUBLE_EQ(table_side_offset_mm[0], -100.0);
      EXPECT_DOUBLE_EQ(table_side_offset_mm[1], -50.0);
      EXPECT_DOUBLE_EQ(table_side_offset_mm[2], 0.0);
      EXPECT_DOUBLE_EQ(head_side_offset_mm[0], 0.0);
      EXPECT_DOUBLE_EQ(head_side_offset_mm[2], -20.0);
    }
  }
}

// With the table held still on a TABLE machine the work (drawn under the table chain) keeps its
// place on the screen whatever the rotary angles, while the head side turns the other way.
TEST_F(FrameRenderer, TableHeldStillKeepsTheWorkInPlaceWhileTheHeadTurns) {
  rotary_type = ROTARY_TABLE;
  view_fix_table_linear = view_fix_table_rotary = 1;
  render();
  const Matrix work_at_start = list_calls[5].modelview;  // list 2, under the full table chain
  ASSERT_EQ(list_calls[5].number, 2);
  machine_position = AxisPosition{{-40, 70, 10, -75, 120}};
  render();
  ASSERT_EQ(list_calls[5].number, 2);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(list_calls[5].modelview[k], work_at_start[k], 1e-5);
  const Matrix V = translate(0, 0, -4);
  const Matrix hold = turn(Q, -120.0, D2) * turn(P, -75.0, D1) * translate(-0.4, 0.7, 0.0);
  expect_matrix(11, V * hold * translate(0, 0, 0.1));
}

// A LAYOUT1 current tool shifts the head side and the tool by minus its offset; the millimetre
// offsets that picking reads stay those of the machine.
TEST_F(FrameRenderer, LayoutToolShiftsTheHeadSide) {
  rotary_type = ROTARY_NONE;
  current_tool_number = 5;
  tool_layout_flags[5] = 1;
  tool_layout_positions[5][0] = 5.0;
  tool_layout_positions[5][1] = 0.0;
  tool_layout_positions[5][2] = 10.0;
  render();
  const Matrix head = translate(0, 0, -4) * translate(-0.05, 0.0, -0.3);
  expect_matrix(11, head);
  expect_matrix(4, head * rotate(90.0, Z_AXIS));
  EXPECT_DOUBLE_EQ(head_side_offset_mm[2], -20.0);
  EXPECT_DOUBLE_EQ(head_side_offset[2], -0.3);
  tool_layout_flags[5] = 0;
}

// During a turning operation the spinning axis turns the table side 10 degrees per tick on top of
// the programmed angle; the head side does not spin.
TEST_F(FrameRenderer, TurningSpinTurnsTheTableSide) {
  struct Case {
    int32_t type;
    int32_t axis;
    int32_t step;
    int32_t list;
    double p_angle;  // about the pivot and direction below
    const double* pivot;
    const double* direction;
  } cases[] = {
      {ROTARY_TABLE, 3, 3, 25, -(30.0 + 30.0), P, D1},
      {ROTARY_TABLE, 3, 0, 25, -30.0, P, D1},
      {ROTARY_MIX, 4, 7, 25, -(-1 * (70.0 + 45.0)), P, D2},
  };
  const Matrix table_side = translate(0, 0, -4) * translate(-1.0, -0.5, 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    rotary_type = c.type;
    spin_axis = c.axis;
    spin_step = c.step;
    render();
    expect_matrix(c.list, table_side * turn(c.pivot, c.p_angle, c.direction));
    expect_matrix(18, translate(0, 0, -4) * translate(0, 0, -0.2) *
                          (c.type == ROTARY_MIX ? turn(HP, 30.0, D1) : identity()));
  }
}

TEST_F(FrameRenderer, LightZeroIsPlacedByViewCode) {
  struct Case {
    int32_t code;
    float x, y, z;
  } cases[] = {{0, 0.5f, 0.5f, 1}, {1, -0.5f, 0.5f, 1}, {2, 0.5f, 0.5f, 1}, {3, -0.5f, 0.5f, 1},
               {10, 1, 0.5f, 0.5f}, {11, 0.5f, -1, 0.5f}, {12, 1, 0.5f, 0.5f}, {13, 0.5f, -1, 0.5f},
               {14, 0.5f, 0.5f, 1}, {20, 0.5f, 0.5f, 1}, {23, 0.5f, 0.5f, 1}, {29, 0.5f, 0.5f, 1},
               {30, -0.5f, -1, 0.5f}, {33, -0.5f, -1, 0.5f}, {40, 0.5f, 0.5f, 1}, {43, 0.5f, 0.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("view code " + std::to_string(c.code));
    view_code = c.code;
    render();
    float p[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, p);
    EXPECT_FLOAT_EQ(p[0], c.x);
    EXPECT_FLOAT_EQ(p[1], c.y);
    EXPECT_FLOAT_EQ(p[2], c.z);
    EXPECT_FLOAT_EQ(p[3], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_LIGHT0) && glIsEnabled(GL_CULL_FACE) &&
                glIsEnabled(GL_DEPTH_TEST));
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[14], 0.0);  // left at identity
  }
}

// The frame rebuilds what was raised and only that: a changed cut switch rebuilds the tool; a path
// colour changed while the path was hidden is rebuilt once when the path is shown.
TEST_F(FrameRenderer, RaisedListsAreRebuiltOnceBeforeDrawing) {
  current_tool.defined = 1;  // an undefined tool has no list 4
  render();
  ListRecorder::calls.clear();
  render();
  EXPECT_TRUE(ListRecorder::compiled().empty());
  cut_enabled = 1 - cut_enabled_drawn;
  ListRecorder::calls.clear();
  render();
  render();
  EXPECT_EQ(ListRecorder::compiled(), std::vector<uint32_t>{BASE + FIXED_LIST_TOOL});
  // Switched back while the tool is hidden: rebuilt once, when it is shown.
  cut_enabled = 1 - cut_enabled;
  tool_display_mode = 0;
  ListRecorder::calls.clear();
  render();
  EXPECT_TRUE(ListRecorder::compiled().empty());
  tool_display_mode = 1;
  render();
  render();
  EXPECT_EQ(ListRecorder::compiled(), std::vector<uint32_t>{BASE + FIXED_LIST_TOOL});

  path_display = 0;
  view_revert_working_colours();
  working_colours[COLOUR_TOP_PATH] = cfg_colour_rgb(0, 255, 255);
  view_apply_colour_settings();
  ListRecorder::calls.clear();
  render();
  render();
  EXPECT_TRUE(ListRecorder::compiled().empty());
  path_display = 1;
  view_raise_dirty(tool_path_list_dirty);  // the path command raises it as it shows the path
  render();
  render();
  EXPECT_EQ(ListRecorder::compiled(), std::vector<uint32_t>{BASE + FIXED_LIST_TOOL_PATH});
  EXPECT_FLOAT_EQ(top_path_rgba.g, 1.0f);

  // The machine hidden, its table colour changed, then shown again without a raise (as the key
  // that shows the machine does): the table list is rebuilt once, in the new colour.
  machine_display_mode = 0;
  view_revert_working_colours();
  working_colours[COLOUR_TABLE] = cfg_colour_rgb(255, 0, 0);
  view_apply_colour_settings();
  ListRecorder::calls.clear();
  render();
  EXPECT_TRUE(ListRecorder::compiled().empty());
  machine_display_mode = 1;
  render();
  render();
  // The table builder compiles the table and its three axis lists together.
  const std::vector<uint32_t> table = {BASE + FIXED_LIST_TABLE, BASE + FIXED_LIST_TABLE_X, BASE + FIXED_LIST_TABLE_Y,
                                       BASE + FIXED_LIST_TABLE_Z};
  EXPECT_EQ(ListRecorder::compiled(), table);
  EXPECT_FLOAT_EQ(table_rgba.r, 1.0f);
}

// The work: its raised level is rebuilt in style 0 or 1 and every block with a surface is drawn in
// block order, under the table chain; style 2 and above draws the point list instead.
TEST_F(FrameRenderer, WorkBlocksAreRebuiltWhenRaisedAndDrawnInBlockOrder) {
  rotary_type = ROTARY_TABLE;
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 20, 20, 20};
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  ASSERT_EQ(work.block_count, 64);
  ASSERT_EQ(view_alloc_block_list_ids(work, &block_list_ids[0]), 1);
  view_update_point_marker_list_id(work);
  work_defined = 1;
  render();  // not raised: nothing of the work is built or drawn
  for (const ListCall& c : list_calls) EXPECT_LT(c.number, 34);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  ListRecorder::calls.clear();
  render();
  EXPECT_EQ(ListRecorder::compiled().size(), 64u);
  std::vector<int32_t> drawn;
  for (const ListCall& c : list_calls)
    if (c.number >= 34) {
      drawn.push_back(c.number - 34);
      expect_matrix(c.number, list_calls[5].modelview);  // as list 2: the whole table chain
    }
  std::vector<int32_t> blocks(64);
  for (int32_t b = 0; b < 64; ++b) blocks[b] = b;
  EXPECT_EQ(drawn, blocks);
  mesh_mode = 2;
  render();
  drawn.clear();
  for (const ListCall& c : list_calls)
    if (c.number >= 34) drawn.push_back(c.number - 34);
  EXPECT_EQ(drawn, std::vector<int32_t>{0});  // the point list: block 0's id of the level
  view_free_block_list_ids(work, &block_list_ids[0]);
}

}  // namespace

}  // namespace frame_renderer_test
