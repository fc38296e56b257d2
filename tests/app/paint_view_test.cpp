// Painting and difference painting as the view shows them under Xvfb (xcb): a block stock of the
// command line is painted all over, stripped of its paint, and then painted by its difference to a
// base shape half its height. The pixel where the block's top centre projects shows the paint colour,
// then the work colour, then the paint colour again; the last frame is kept as a screenshot.
// Without a window: a second base shape replaces the first and its cached difference reference, and
// with one undo level difference painting keeps no level.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_base_shape.h"
#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/work_replace.h"
#include "app/app_small_commands.h"
#include "app/app_work_paint.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "definitions/settings.h"
#include "definitions/work_operation_values.h"
#include "dialogs/dialog_model.h"
#include "dialogs/work_operation_dialogs.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workfiles/difference_paint.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace paint_view_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;
std::string base_shape_file;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

QRgb rgb_of(const RgbaColour& c) {
  return qRgb(static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255));
}

// A closed box as a text STL: twelve triangles, normals outward.
void write_box_stl(const std::string& path, const double lo[3], const double hi[3]) {
  std::ofstream out(path);
  out << "solid box\n";
  auto corner = [&](int c) { return std::vector<double>{(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]}; };
  // Each face as two triangles of corner indices, counter-clockwise seen from outside.
  const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                            {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (const auto& f : faces) {
    out << " facet normal 0 0 0\n  outer loop\n";
    for (int v : f) {
      const std::vector<double> p = corner(v);
      out << "   vertex " << p[0] << " " << p[1] << " " << p[2] << "\n";
    }
    out << "  endloop\n endfacet\n";
  }
  out << "endsolid box\n";
}

int32_t difference_dialog_ok(int32_t template_id) {
  if (template_id != 271) return 0;
  DialogModel m;
  dlg_setup_work_operation(m, WORK_OPERATION_DIFFERENCE);
  dlg_open(m);
  dlg_set_choice(m, WORKOP_ID_AREA, 1);
  dlg_set_choice(m, WORKOP_ID_COLOUR, 0);
  dlg_set_text(m, WORKOP_ID_MARGIN, "0.1");
  dlg_set_text(m, WORKOP_ID_WIDTH, "0");
  return dlg_ok(m);
}

// The colour at the block's top centre after the view has drawn the current state.
QRgb top_centre(ViewWidget* v, const char* artifact) {
  // The block lies where the sample machine's vice stands: the machine is hidden, the block seen.
  machine_display_mode = 0;
  view_window->update();
  flush_posted();
  v->grabFramebuffer();  // a throw-away grab first
  const QImage frame = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  if (artifact != nullptr) expect(save_artifact(frame, artifact), "screenshot kept");
  const double top[3] = {50.0, 40.0, 20.0};
  double depth = 0.0, pixel[2] = {0.0, 0.0};
  view_project_to_screen(top, &depth, pixel);
  const QPoint at(static_cast<int>(pixel[0]), static_cast<int>(pixel[1]));
  expect(frame.rect().contains(at), "the top centre projects into the view");
  return frame.rect().contains(at) ? frame.pixel(at) : 0;
}

void paint_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  auto* v = dynamic_cast<ViewWidget*>(view_window);
  expect(v != nullptr, "the view is a GL widget");
  const bool defined = wait_for([] { return work_defined != 0 && sim_thread_running(THREAD_AUTOMATION) == 0; });
  std::string said;
  for (const std::string& m : recorded_messages) said += m + "; ";
  expect(defined, "the command line's stock defined (messages: " + said + ")");
  if (v == nullptr || !defined) {
    main_window->close();
    return;
  }
  const int32_t silent = silent_mode;
  silent_mode = 0;
  app_dispatch_command(APP_CMD_PAINT_WORK, 0);
  QRgb c = top_centre(v, nullptr);
  expect(near_rgb(c, rgb_of(paint_rgba), 40), "paint colour after painting: " + rgb_text(c) + ", paint " + rgb_text(rgb_of(paint_rgba)));
  app_dispatch_command(APP_CMD_REMOVE_PAINT, 0);
  c = top_centre(v, nullptr);
  expect(near_rgb(c, rgb_of(work_rgba), 40), "work colour after stripping: " + rgb_text(c) + ", work " + rgb_text(rgb_of(work_rgba)));
  // The base shape is the lower half of the block: the upper half differs on the plus side.
  expect(app_load_base_shape(base_shape_file) == 1, "base shape loaded");
  app_dialog_runner = difference_dialog_ok;
  app_dispatch_command(32893, 0);
  c = top_centre(v, "view_paint_difference_xcb.png");
  expect(near_rgb(c, rgb_of(paint_rgba), 40),
         "paint colour after difference painting: " + rgb_text(c) + ", paint " + rgb_text(rgb_of(paint_rgba)));
  app_dialog_runner = app_dialog_not_available;
  silent_mode = silent;
  main_window->close();
}

struct PaintViewTest : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    // A fresh run: no run-control or automation state left by an earlier unattended test.
    sim_reset_state();
    record_messages();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    app_dialog_runner = app_dialog_not_available;
    work_free_tool_dexels();
    work_model_reset();
    work_defined = 0;
    app_clear_base_shape(0);
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
};

TEST_F(PaintViewTest, PaintStripAndDifferenceShowTheirColoursOnTheTop) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  base_shape_file = (folder.path() / "half_block.stl").string();
  const double lo[3] = {0, 0, 0}, hi[3] = {100, 80, 10};
  write_box_stl(base_shape_file, lo, hi);
  app_loop_started_hook = paint_session;
  std::vector<std::string> words{"zorvek", "-D(100,80,20,0,0,0)"};
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(app_main(static_cast<int>(words.size()), argv.data()), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace

namespace {

// A 40 x 30 x 20 block at pitch 1 with two undo levels, and base shapes in a scratch folder.
struct BaseShapeCommands : testing::Test {
  int32_t undo = undo_level_count, silent = silent_mode, english = ui_english, import = import_in_work_coordinates;
  void SetUp() override {
    record_messages();
    ui_english = 1;
    silent_mode = 0;
    import_in_work_coordinates = 0;  // the shapes are in machine coordinates, whatever ran before
    work_model_reset();
    app_clear_base_shape(0);
    WorkModel& w = work_models[current_work_index];
    w.level_count = 2;
    const double box[6] = {0, 0, 0, 40, 30, 20};
    ASSERT_EQ(work_create_box(w, box, 1.0), 1);
    // Its table of display lists, as defining a work in the window makes it: a table left by an
    // earlier test may hold fewer levels than this work.
    ASSERT_EQ(view_alloc_block_list_ids(w, &block_list_ids[view_work_record_index(w)]), 1);
    work_defined = 1;
    app_dialog_runner = difference_dialog_ok;
  }
  void TearDown() override {
    app_dialog_runner = app_dialog_not_available;
    app_clear_base_shape(0);
    work_model_reset();
    work_defined = 0;
    undo_level_count = undo;
    silent_mode = silent;
    ui_english = english;
    import_in_work_coordinates = import;
    plat_set_message_handler(nullptr);
  }
  static std::string box_file(const SampleFolder& folder, const char* name, double top) {
    const std::string path = (folder.path() / name).string();
    const double lo[3] = {0, 0, 0}, hi[3] = {40, 30, top};
    write_box_stl(path, lo, hi);
    return path;
  }
};

}  // namespace

TEST_F(BaseShapeCommands, ASecondBaseShapeFreesTheFirstAndItsCachedReference) {
  SampleFolder folder;
  undo_level_count = 1;
  ASSERT_EQ(app_load_base_shape(box_file(folder, "low.stl", 10)), 1);
  double lo[3], hi[3];
  work_get_extent(base_shape_model, lo, hi);
  EXPECT_NEAR(hi[2], 10.0, 1.0);
  app_dispatch_command(32893, 0);
  ASSERT_GT(difference_reference.nx, 0);  // built and cached by the painting
  // With one undo level the painting kept no level.
  EXPECT_EQ(work_models[current_work_index].current_level, 0);
  EXPECT_EQ(work_models[current_work_index].highest_level, 0);

  ASSERT_EQ(app_load_base_shape(box_file(folder, "high.stl", 15)), 1);
  EXPECT_EQ(difference_reference.nx, 0);  // the reference of the first shape is gone
  work_get_extent(base_shape_model, lo, hi);
  EXPECT_NEAR(hi[2], 15.0, 1.0);
  EXPECT_EQ(base_shape_title, "high.stl");
  // With two undo levels the painting keeps one.
  undo_level_count = 2;
  app_dispatch_command(32893, 0);
  EXPECT_EQ(work_models[current_work_index].current_level, 1);
  EXPECT_TRUE(recorded_messages.empty());
}

TEST_F(BaseShapeCommands, MovingTheWorkThrowsTheBaseShapeAwayAndSaysSo) {
  SampleFolder folder;
  ASSERT_EQ(app_load_base_shape(box_file(folder, "low.stl", 10)), 1);
  silent_mode = 1;
  work_move_shift[0] = 1.0;
  app_dispatch_command(32827, 0);
  work_move_shift[0] = 0.0;
  EXPECT_EQ(base_shape_model.nx, 0);
  EXPECT_TRUE(base_shape_path.empty());
  ASSERT_EQ(recorded_messages.size(), 1u);
  EXPECT_NE(recorded_messages[0].find("Please respecify Basic Model"), std::string::npos) << recorded_messages[0];
}

}  // namespace paint_view_test
