// The Delete key in the real main window under Xvfb: the sample's block split by a slot, seen from
// above; Delete with the cursor over the left half removes that half, C brings it back (the frames
// kept as screenshots). While a long work edit runs, the menus are greyed, commands, drops and
// view keys are refused, and Escape reaches the edit as its request.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_drop.h"
#include "app/app_main.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/long_edit_guard.h"
#include "view/display_lists.h"
#include "view/picking.h"
#include "view/view_input_state.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workfiles/xyz_cut.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"
#include "workfiles/piece_selection.h"

namespace piece_delete_gui_test {

namespace {

using namespace gui_test;

// Filled while the session runs inside app_main's event loop and turned into test failures only
// after app_main returns. Recording a miss does not stop the session, so it still reaches the
// command that ends it.
std::vector<std::string> failures;
// Guards against an empty pass: if the hook were never called, failures would stay empty and the
// test would look successful.
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

// Every entry of the work as (grid, column, row, position) for comparing states.
std::vector<std::vector<double>> entries_of(const WorkModel& w) {
  std::vector<std::vector<double>> out;
  const int32_t n[3] = {w.nx, w.ny, w.nz};
  for (int grid : {GRID_X, GRID_Y, GRID_Z}) {
    // Columns and rows run along the other two axes in cyclic order: grid X has columns in Y and
    // rows in Z, grid Y columns in Z and rows in X, grid Z columns in X and rows in Y. x_of relies
    // on the same order.
    const int ca = (grid + 1) % 3, ra = (grid + 2) % 3;
    const int32_t* counts = grid == GRID_X ? w.x_counts : grid == GRID_Y ? w.y_counts : w.z_counts;
    const double* positions = grid == GRID_X ? w.x_positions : grid == GRID_Y ? w.y_positions : w.z_positions;
    const int32_t capacity = grid == GRID_X ? w.capacity_x : grid == GRID_Y ? w.capacity_y : w.capacity_z;
    for (int32_t r = 0; r < n[ra]; ++r)
      for (int32_t c = 0; c < n[ca]; ++c) {
        // Cells are numbered row by row: with 101 columns, column 3 of row 2 is cell 205. The row
        // is widened before the product, so a large grid does not overflow 32 bits.
        const int64_t cell = c + int64_t{r} * n[ca];
        const double* p = work_cell_positions(positions, counts, cell, capacity);
        for (int32_t e = 0; e < counts[cell]; ++e) out.push_back({double(grid), double(c), double(r), p[e]});
      }
  }
  return out;
}

// The x of an entry in work coordinates.
double x_of(const WorkModel& w, const std::vector<double>& e) {
  // Only a grid X entry holds x as its position. On grid Y the x index is the row, e[2]; on grid Z
  // it is the column, e[1]; both are looked up in coords_x.
  const int grid = int(e[0]);
  if (grid == GRID_X) return e[3];
  if (grid == GRID_Y) return w.coords_x[int(e[2])];
  return w.coords_x[int(e[1])];
}

// The slot's two walls in X, set by define_split_block and read by delete_session to choose the
// pixel to delete at and to work out which entries must survive.
double slot_lo = 0, slot_hi = 0;

void define_split_block() {
  WorkModel& work = work_models[0];
  // At least two levels whatever the setting says, because the session expects Delete to move to a
  // new undo level and C to return to the old one.
  work.level_count = std::max<int32_t>(undo_level_count, 2);
  // Low corner first, then high corner. Each axis is sorted on its own, since the stock corners
  // may be given in either order.
  const double box[6] = {std::min(stock_min_corner[0], stock_max_corner[0]), std::min(stock_min_corner[1], stock_max_corner[1]),
                         std::min(stock_min_corner[2], stock_max_corner[2]), std::max(stock_min_corner[0], stock_max_corner[0]),
                         std::max(stock_min_corner[1], stock_max_corner[1]), std::max(stock_min_corner[2], stock_max_corner[2])};
  expect(work_create_box(work, box, 1.0) == 1, "block created");
  // A slot through the block across X's middle.
  const double mid = (box[0] + box[3]) / 2;
  slot_lo = mid - 2.4;
  slot_hi = mid + 2.4;
  // The slot reaches 1 past the block on both sides in Y and Z, so no bridge is left and the
  // halves are separate pieces. For a block from X0 to X100 the middle is 50 and the slot runs
  // from 47.6 to 52.4.
  const double lo[3] = {slot_lo, box[1] - 1, box[2] - 1}, hi[3] = {slot_hi, box[4] + 1, box[5] + 1};
  xyz_cut_remove_range = 1;
  xyz_cut_in_work_coordinates = 0;
  expect(workedit_cut_xyz(work, lo, hi) == 1, "slot cut");
  work_bind_grid_views(work);
  expect(view_alloc_block_list_ids(work, &block_list_ids[0]) == 1, "block ids");
  view_update_point_marker_list_id(work);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  work_defined = 1;
  machine_display_mode = 0;
  tool_display_mode = 0;
  work_display_mode = 1;
  base_shape_display = 0;
  coordinate_axes_display = 0;
  rotation_centre_display = 0;
  view_code = 0;
  rotary_type = ROTARY_NONE;
  machine_position = AxisPosition{{0, 0, 0, 0, 0}};
  // The longest edge becomes one display unit, and the rotation centre is the box's middle in
  // those units. A block of 100 x 80 x 50 with its corner at zero gives scale 100 and centre (0.5,
  // 0.4, 0.25).
  display_scale = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
  for (int i = 0; i < 3; ++i) view_rotation_centre[i] = (box[i] + box[i + 3]) / 2.0 / display_scale;
  view_fit_zoom = 1.0;
  view_zoom = 1.0;
  view_angle_a = 30;
  view_angle_b = 60;
  view_update_angle_sines();
}

// Looks one level below the menu bar and passes over separators. Returns null when there is no
// menu bar or nothing is enabled, which the caller has to allow for.
QAction* first_enabled_item() {
  if (main_menu == nullptr) return nullptr;
  for (QAction* top : main_menu->actions())
    if (top->menu() != nullptr)
      for (QAction* a : top->menu()->actions())
        if (!a->isSeparator() && a->isEnabled()) return a;
  return nullptr;
}

// Called through app_loop_started_hook once the event loop runs. Both ways out dispatch command
// 105, since the test waits for app_main to return. The steps build on each other: the entries,
// level and frame taken before the first Delete are the reference for the undo check.
void delete_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  auto* v = dynamic_cast<ViewWidget*>(view_window);
  if (v == nullptr) {
    expect(false, "the view is a GL widget");
    app_dispatch_command(105, 0);
    return;
  }
  main_window->activateWindow();
  expect(active(main_window), "main window active");
  v->setFocus();
  expect(wait_for([v] { return v->hasFocus(); }), "the view has the keyboard");
  define_split_block();
  QTest::keyClick(v, Qt::Key_0);  // seen from above
  v->repaint_now();
  WorkModel& work = work_models[0];
  const auto before = entries_of(work);
  const int32_t level = work.current_level;
  const QImage split = v->grabFramebuffer();
  save_artifact(split, "piece_delete_0_split_xcb.png");

  // A pixel over the left half: the pick there finds the work left of the slot.
  QPoint over_left(-1, -1);
  // Walks left from the middle in steps of 4 pixels until a pick hits the work more than 3 beyond
  // the slot's wall; with the wall at 47.6 the point must lie below 44.6. The margin keeps the
  // cursor clear of the edge. The x of -1 means not found yet and ends the loop once replaced.
  for (int x = v->width() / 2; x > 0 && over_left.x() < 0; x -= 4) {
    double point[3];
    DexelSegmentRef ref{};
    if (view_pick_surface_point(x, v->height() / 2, point, &ref) == 1 && point[0] < slot_lo - 3)
      over_left = QPoint(x, v->height() / 2);
  }
  expect(over_left.x() >= 0, "a pixel over the left half");

  // Delete over empty space does nothing.
  QCursor::setPos(v->mapToGlobal(QPoint(2, 2)));
  // Delete acts at the cursor, so the pending move is handled before the key is sent.
  QApplication::processEvents();
  QTest::keyClick(v, Qt::Key_Delete);
  expect(entries_of(work) == before && work.current_level == level, "Delete over empty space changes nothing");

  QCursor::setPos(v->mapToGlobal(over_left));
  QApplication::processEvents();
  QTest::keyClick(v, Qt::Key_Delete);
  v->repaint_now();
  const auto after = entries_of(work);
  // Expected survivors, kept in the order of the first snapshot, so the comparison covers order as
  // well as values. A grid X cell holding 0, 47.6, 52.4 and 100 keeps the last two; >= is needed
  // to keep the slot's right wall itself.
  std::vector<std::vector<double>> right;
  for (const auto& e : before)
    if (x_of(work, e) >= slot_hi) right.push_back(e);
  expect(after == right, "Delete removes exactly the left half (" + std::to_string(after.size()) + " entries left, " +
                             std::to_string(right.size()) + " expected)");
  expect(work.current_level != level, "the removal is a new undo level");
  const QImage removed = v->grabFramebuffer();
  save_artifact(removed, "piece_delete_1_left_half_removed_xcb.png");
  expect(removed != split, "the frame shows the removal");
  expect(recorded_messages.empty(), "no message");

  QTest::keyClick(v, Qt::Key_C);
  v->repaint_now();
  expect(entries_of(work) == before && work.current_level == level, "C brings the half back");
  const QImage undone = v->grabFramebuffer();
  save_artifact(undone, "piece_delete_2_undone_xcb.png");
  expect(undone == split, "the frame after C is the split block's again");

  // A long edit running: menus greyed; commands, drops and keys refused; Escape is its request.
  QAction* item = first_enabled_item();
  expect(item != nullptr, "an enabled menu item");
  expect(long_edit_begin("test edit") == 1, "guard taken");
  expect(item == nullptr || !item->isEnabled(), "menu items greyed during a long edit");
  const int32_t shown = tool_display_visible;
  app_dispatch_command(32816, 0);
  expect(tool_display_visible == shown, "a command is refused");
  expect(app_drop_files({"/nonexistent/work.dmf"}, 0) == 0, "a drop is refused");
  QCursor::setPos(v->mapToGlobal(over_left));
  QApplication::processEvents();
  QTest::keyClick(v, Qt::Key_Delete);
  // Sent to the main window too, so the refusal is checked for both widgets that can receive the
  // key.
  QTest::keyClick(main_window, Qt::Key_Delete);
  expect(entries_of(work) == before, "Delete is refused");
  QTest::keyClick(v, Qt::Key_Escape);
  expect(long_edit_escape_requested() == 1, "Escape reaches the edit through the event loop");
  // The guard has to be released before the closing command 105, since commands are refused while
  // it is held.
  long_edit_end();
  expect(item == nullptr || item->isEnabled(), "menu items restored");
  app_dispatch_command(105, 0);
}

// The window, work and view live in globals that outlast a test, so results are cleared before
// each run, and the hook, work model, view state and message handler are put back afterwards.
struct PieceDeleteWindowTest : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    silent_mode = 0;
    record_messages();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
};

TEST_F(PieceDeleteWindowTest, DeleteRemovesTheHalfUnderTheCursorAndCBringsItBack) {
  // Skipping comes before the sample folder and the hook are set up, so on other platforms the
  // application is never started.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  app_loop_started_hook = delete_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace

}  // namespace piece_delete_gui_test
