// NC program selection in the real main window: command 32772 through the dispatch with the NC
// dialog answered by the test, the run commands enabled in the menu, the fitted stock in the view
// (under Xvfb the frame and the window are kept as screenshots), a cancelled dialog, and a batch
// run whose NC program is missing closing the window once with a failure exit code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_automation.h"
#include "app/app_files.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app/work_replace.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "app/app_commands.h"
#include "app/app_file_dialogs.h"
#include "app/nc_select.h"
#include "app/panel/panel_widget.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "simulation/automation.h"
#include "simulation/automation_log.h"
#include "simulation/run_control.h"
#include "view/colour_tables.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

extern int32_t block_mesh_stub_result __attribute__((weak));

namespace nc_select_window_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;
std::string chosen_program;
int32_t close_events = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

int32_t choose_program(QWidget*, FileDialogRequest& r) {
  r.path = chosen_program;
  r.chosen_index = 2;
  return 1;
}
int32_t cancel(QWidget*, FileDialogRequest&) { return 0; }
int32_t say_yes(const std::string&, const std::string&) { return 1; }

bool enabled(int32_t id) {
  QAction* a = app_find_menu_action(main_menu, id);
  return a != nullptr && a->isEnabled();
}

void keep(const QImage& image, const std::string& name) { expect(save_artifact(image, name), "kept " + name); }

void fit_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  record_messages();
  for (int32_t id : {32773, 32774, 32775, 32776, 32777, 32778, 32813}) expect(!enabled(id), "greyed before " + std::to_string(id));
  // Sample settings: pitch 1, no margins. The program cuts a 40 x 30 pocket outline at Z-5, with
  // its top at the program's Z0: X 0..40 -> nx 41, Y 0..30 -> ny 31, Z -15..0 -> nz 16, shifted by
  // the sample controller's G54 offset (-50, -30, -200) to where the tool cuts.
  for (float& m : work_margins) m = 0.0f;
  work_pitch_auto = 0;
  initial_work_pitch = work_pitch = 1.0;
  app_set_file_chooser(choose_program);
  app_set_question_handler(say_yes);
  path_display = 1;
  // The view turns about the work's middle (the sample machine names its own view centre).
  const int32_t machine_centre = machine_view_center_set;
  machine_view_center_set = 0;
  expect(app_dispatch_command(32772, 0) == 0, "32772 handled");
  machine_view_center_set = machine_centre;
  expect(std::string(nc_file_path) == chosen_program, "program selected");
  expect(nc_error_code == 0, "no NC error");
  for (int32_t id : {32773, 32774, 32775, 32776, 32777, 32778, 32813}) expect(enabled(id), "enabled " + std::to_string(id));
  expect(path_display == 0, "path display off");
  const WorkModel& w = work_models[0];
  expect(w.nx == 41 && w.ny == 31 && w.nz == 16, "cells " + std::to_string(w.nx) + " " + std::to_string(w.ny) + " " + std::to_string(w.nz));
  const double lo[3] = {-50, -30, -215}, hi[3] = {-10, 0, -200};
  for (int32_t k = 0; k < 3; ++k)
    expect(std::fabs(stock_min_corner[k] - lo[k]) < 1e-9 && std::fabs(stock_max_corner[k] - hi[k]) < 1e-9,
           "corner " + std::to_string(k));
  // The largest extent: |min Z| = 215.
  expect(std::fabs(display_scale - 215.0) < 1e-9, "display scale " + std::to_string(display_scale));
  expect(work_defined == 1 && enabled(32786) == true, "work menus enabled");

  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto* v = dynamic_cast<ViewWidget*>(view_window);
    expect(v != nullptr, "GL view");
    if (v != nullptr) {
      // The stock sits on the table top: the machine and the tool are hidden to show it.
      machine_display_mode = 0;
      tool_display_mode = 0;
      v->repaint_now();
      flush_posted();
      const QImage frame = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
      keep(frame, "fitted_stock_view_xcb.png");
      if (&block_mesh_stub_result == nullptr) {
        // The stock around the rotation centre covers the middle of the view.
        const QRgb bg = qRgb(int(std::lround(background_rgba.r * 255)), int(std::lround(background_rgba.g * 255)),
                             int(std::lround(background_rgba.b * 255)));
        const QRgb c = frame.pixel(frame.width() / 2, frame.height() / 2);
        expect(std::abs(qRed(c) - qRed(bg)) + std::abs(qGreen(c) - qGreen(bg)) + std::abs(qBlue(c) - qBlue(bg)) > 12,
               "the stock is drawn at the view's centre");
      }
    }
    const QRect f = main_window->frameGeometry();
    keep(main_window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).toImage(), "fitted_stock_window_xcb.png");
  }

  // A cancelled dialog: the path display goes off again, the program stays.
  app_set_file_chooser(cancel);
  path_display = 1;
  app_dispatch_command(32771, 0);
  expect(path_display == 0, "cancel switches the path display off");
  expect(std::string(nc_file_path) == chosen_program, "program kept after cancel");
  app_dispatch_command(105, 0);
}

struct CloseCounter : QObject {
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) ++close_events;
    return false;
  }
};
CloseCounter* counter = nullptr;

void missing_batch_session() {
  session_ran = true;
  counter = new CloseCounter;
  main_window->installEventFilter(counter);
  automation_run_mode = 5;
  app_select_nc_program("missing_program.nc", 0);
}

struct NcSelectWindow : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    close_events = 0;
    silent_mode = 0;
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    app_reset_file_dialogs();
    app_reset_nc_select();
    automation_run_mode = 0;
    automation_failure.clear();
    nc_error_code = 0;
    nc_file_path[0] = '\0';
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
    delete counter;
    counter = nullptr;
  }
  int run(AppLoopHook hook) {
    app_loop_started_hook = hook;
    char name[] = "zorvek";
    char* argv[] = {name, nullptr};
    return app_main(1, argv);
  }
};

TEST_F(NcSelectWindow, FitStockCommandEnablesTheRunAndShowsTheStock) {
  SampleFolder folder;
  chosen_program = (folder.path() / "pocket.nc").string();
  std::ofstream(chosen_program) << "G90G0X0Y0Z50.\nG1Z-5.F300\nX40.\nY30.\nX0\nY0\nG0Z50.\nM30\n";
  EXPECT_EQ(run(fit_session), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST_F(NcSelectWindow, MissingProgramInBatchClosesOnceWithAFailureCode) {
  SampleFolder folder;
  EXPECT_EQ(run(missing_batch_session), APP_EXIT_AUTOMATION_FAILED);
  EXPECT_TRUE(session_ran);
  EXPECT_EQ(close_events, 1);
  EXPECT_EQ(nc_error_code, 101);
  std::ifstream in(macro_log_path());
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  const size_t first = log.find("missing_program.nc");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("missing_program.nc", first + 1), std::string::npos) << log;
}

}  // namespace

}  // namespace nc_select_window_test
