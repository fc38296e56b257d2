// A newcomer in the real main window on a copy of the bundled samples with English captions, under
// Xvfb (the offscreen platform draws no GL view): the first steps — select the sample job, define
// the stock or let the program fit one, run, run again, Ctrl+P, save, exit — and what each must
// show: the tool hanging from the spindle where it cuts, the stock held by the sample machine's
// vice, a new stock and its extent at once, the whole work framed after the view was turned, and a
// run on no work that says so and how to define one. Every frame is kept in artifacts/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <sys/wait.h>

#include "app/app_commands.h"
#include "app/app_desktop_open.h"
#include "app/app_dialog_windows.h"
#include "app/app_layout.h"
#include "app/app_file_dialogs.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_small_commands.h"
#include "app/app_work_transform.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_format.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "app/view_widget.h"
#include "view/view_input_state.h"
#include "app_test_support.h"
#include "definitions/display_flags.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "dialogs/dialog_model.h"
#include "dialogs/work_definition_dialogs.h"
#include "dialogs/work_operation_dialogs.h"
#include "dialogs/xyz_cut_dialog.h"
#include "gui_test_support.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "nc/program_file.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/automation_log.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "simulation/worker_state.h"
#include "view/frame_renderer.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace newcomer_window_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;
std::string chosen_file;
std::vector<std::string> opened_images;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

void keep(const QImage& image, const std::string& name) { expect(save_artifact(image, "newcomer_" + name), "kept " + name); }

int32_t choose_file(QWidget*, FileDialogRequest& r) {
  r.path = chosen_file;
  r.chosen_index = 1;
  return 1;
}
// The definition dialogs answered with OK on what they show (the settings' stock).
int32_t press_ok(int32_t) { return 1; }

ViewWidget* view() { return dynamic_cast<ViewWidget*>(view_window); }

// The view's frame as it is drawn now.
QImage frame() {
  view()->grabFramebuffer();
  return view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

// The frame with one display switch set to value for the grab.
QImage frame_with(int32_t& display_switch, int32_t value) {
  const int32_t kept = display_switch;
  display_switch = value;
  view_raise_dirty(tool_lists_dirty);
  QImage f = frame();
  display_switch = kept;
  view_raise_dirty(tool_lists_dirty);
  return f;
}

// The window as the screen shows it (what the user sees, not a fresh drawing).
QImage screen_shot() {
  QApplication::processEvents();
  const QRect f = main_window->frameGeometry();
  return main_window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).toImage();
}

struct Pixels {
  int64_t count = 0;
  QRect box;
};

// The pixels that differ between two frames of one view.
Pixels differing(const QImage& a, const QImage& b) {
  Pixels p;
  if (a.size() != b.size()) return p;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!near_rgb(a.pixel(x, y), b.pixel(x, y), 6)) {
        ++p.count;
        p.box |= QRect(x, y, 1, 1);
      }
  return p;
}

QPointF project(double x, double y, double z) {
  const double p[3] = {x, y, z};
  double depth = 0.0, pixel[2] = {0.0, 0.0};
  view_project_to_screen(p, &depth, pixel);
  return {pixel[0], pixel[1]};
}

std::string text_of(const QRect& r) {
  return "(" + std::to_string(r.left()) + "," + std::to_string(r.top()) + ")-(" + std::to_string(r.right()) + "," +
         std::to_string(r.bottom()) + ")";
}

void select_program(const std::string& name, int32_t command) {
  chosen_file = (std::filesystem::current_path() / name).string();
  app_set_file_chooser(choose_file);
  app_dispatch_command(command, 0);
  expect(std::string(nc_file_path) == chosen_file, "program selected: " + std::string(nc_file_path));
}

// Work > Define by Two Points with the stock the dialog shows (the settings' INITIAL SIZE).
void define_sample_stock() {
  const AppDialogRunner kept = app_dialog_runner;
  app_dialog_runner = press_ok;
  app_dispatch_command(32787, 0);
  app_dialog_runner = kept;
  expect(work_defined == 1 && work_models[0].nx > 0, "the sample stock defined");
}

// Runs one command of the Run menu to its end.
void run_to_end(int32_t command) {
  app_dispatch_command(command, 0);
  expect(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, run_deadline_ms), "the run ended");
}

// The tool seen in a frame: the pixels that change when the tool is hidden, and where the current
// tool's tip is drawn against where the kinematics put it (the cut). In the tip's column the
// lowest tool pixel lies at the projected tip (a tip in a pocket shows at most the cut's depth
// higher), and tool pixels rise above it. The other layout tools stand beside it.
void expect_tool_at_its_tip(const std::string& moment, bool must_be_seen = true) {
  const QImage shown = frame_with(tool_display_mode, 1), hidden = frame_with(tool_display_mode, 0);
  keep(shown, "tool_" + moment + ".png");
  double tip[3], axis[3];
  kin_tool_tip_from_machine_axes(machine_position, tip, axis);
  const QPointF at = project(tip[0], tip[1], tip[2]);
  const bool seen = shown.rect().adjusted(4, 4, -4, -4).contains(at.toPoint());
  if (!must_be_seen && !seen) return;
  const Pixels tool = differing(shown, hidden);
  int lowest = -1, above = 0;
  for (int x = static_cast<int>(at.x()) - 2; x <= static_cast<int>(at.x()) + 2; ++x)
    for (int y = 0; y < shown.height(); ++y)
      if (shown.rect().contains(x, y) && !near_rgb(shown.pixel(x, y), hidden.pixel(x, y), 6)) {
        lowest = std::max(lowest, y);
        above += y < at.y() ? 1 : 0;
      }
  const std::string where = moment + ": tool pixels " + std::to_string(tool.count) + " in " + text_of(tool.box) +
                            ", lowest in the tip's column " + std::to_string(lowest) + ", tip (" + std::to_string(tip[0]) +
                            ", " + std::to_string(tip[1]) + ", " + std::to_string(tip[2]) + ") at (" +
                            std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
  expect(seen, "the tip is in the view " + where);
  const int64_t area = int64_t{shown.width()} * shown.height();
  expect(tool.count > area / 2000, "the tool is drawn " + where);
  expect(lowest >= 0 && std::fabs(lowest - at.y()) <= shown.height() * 0.04, "the tool's lowest pixel at its tip " + where);
  expect(above > 5 * 10, "the tool rises above its tip " + where);
}

// The tool and its holder drawn over the stock, as the view shows them zoomed out (as S does): the
// pixels that change when the tool is hidden cover a fair patch of the view (a tool drawn at another
// scale than the machine shrinks into the spindle).
void expect_tool_drawn(const std::string& moment) {
  const double zoom = view_zoom;
  view_zoom = zoom * 0.5;
  // The lists as the command left them (no rebuild asked for here); hiding the tool only skips its list.
  const QImage shown = frame();
  tool_display_mode = 0;
  const QImage hidden = frame();
  tool_display_mode = 1;
  view_zoom = zoom;
  keep(shown, "tool_" + moment + ".png");
  const Pixels tool = differing(shown, hidden);
  const int64_t area = int64_t{shown.width()} * shown.height();
  expect(tool.count > area / 400,
         moment + ": the tool and holder drawn: " + std::to_string(tool.count) + " pixels in " + text_of(tool.box));
}

struct NewcomerWindow : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    opened_images.clear();
    record_messages();
    sim_reset_state();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    app_reset_file_dialogs();
    app_reset_nc_select();
    plat_set_shell_open_handler(nullptr);
    nc_file_path[0] = '\0';
    work_free_tool_dexels();
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
  // The window as the README's third command opens it: in a copy of the samples with the English
  // captions beside them, no argument.
  void open_window(AppLoopHook session) {
    SampleFolder folder;
    folder.draw_every(50);  // the frames looked at come after runs and at holds
    std::filesystem::copy_file(std::string(ZORVEK_RESOURCES_DIR) + "/zorvek5.mes", "zorvek5.mes");
    app_loop_started_hook = session;
    char name[] = "zorvek";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app_main(1, argv), 0);
    EXPECT_TRUE(session_ran);
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
  // The window opened again and again in one copy of the samples, as a user comes back to it: each
  // session starts from what the last one wrote at exit.
  void open_sessions(std::initializer_list<std::pair<const char*, AppLoopHook>> sessions) {
    SampleFolder folder;
    folder.draw_every(50);  // the frames looked at come after runs and at holds
    std::filesystem::copy_file(std::string(ZORVEK_RESOURCES_DIR) + "/zorvek5.mes", "zorvek5.mes");
    for (const auto& [name, session] : sessions) {
      SCOPED_TRACE(name);
      failures.clear();
      session_ran = false;
      app_loop_started_hook = session;
      char program[] = "zorvek";
      char* argv[] = {program, nullptr};
      EXPECT_EQ(app_main(1, argv), 0);
      EXPECT_TRUE(session_ran);
      for (const std::string& f : failures) ADD_FAILURE() << f;
      TearDown();
      SetUp();
    }
  }
};

int32_t say_yes(const std::string&, const std::string&) { return 1; }

bool window_ready() {
  session_ran = true;
  app_set_question_handler(say_yes);  // a question answered as the user would: yes
  // The sample settings show the work, the tool and the machine.
  work_display_mode = tool_display_mode = machine_display_mode = 1;
  const bool ready = QTest::qWaitForWindowExposed(main_window, 30000) && view() != nullptr;
  expect(ready, "the window and its view are shown");
  if (!ready) app_dispatch_command(105, 0);
  return ready;
}

// ---- The tool -----------------------------------------------------------------------------------

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The panel's axis rows show the position once painted.
void expect_panel_shows(const AxisPosition& at, const std::string& what) {
  auto panel_shows = [&at] {
    for (int32_t k = 0; k < 3; ++k) {
      const std::string& text = panel_cells[PANEL_CELL_AXIS_VALUE + k].text;
      if (text.empty() || std::fabs(std::atof(text.c_str()) - at[k]) > 1e-3) return false;
    }
    return true;
  };
  expect(wait_for(panel_shows), what + ": " + panel_cells[PANEL_CELL_AXIS_VALUE].text + " " +
                                    panel_cells[PANEL_CELL_AXIS_VALUE + 1].text + " " +
                                    panel_cells[PANEL_CELL_AXIS_VALUE + 2].text);
}

// After a run stopped (alarm or Escape): the position is where it stopped, and the panel's axis
// rows show it once painted.
void expect_stopped_at(const AxisPosition& at, const std::string& moment) {
  std::string where = moment + ": program position";
  for (int32_t k = 0; k < 3; ++k) where += " " + std::to_string(program_position[k]);
  where += ", expected";
  for (int32_t k = 0; k < 3; ++k) where += " " + std::to_string(at[k]);
  bool same = true;
  for (int32_t k = 0; k < 3; ++k) same = same && std::fabs(program_position[k] - at[k]) < 1e-6;
  expect(same, where);
  panel_widget->update();
  expect_panel_shows(at, moment + ": the panel shows it");
}

// With the run started block by block: resumes it block by block until it holds where T1 cuts
// below the stock's top. False when the run ended first.
bool hold_where_tool_one_cuts() {
  for (int step = 0; step < 60; ++step) {
    if (!wait_for([] { return blink_timer_running != 0 || run_mode == 0; }, 60000) || run_mode == 0) return false;
    double tip[3], axis[3];
    kin_tool_tip_from_machine_axes(machine_position, tip, axis);
    if (tip[2] < work_models[0].extent_max[2] - 1.0 && current_tool_number == 1) return true;
    sim_resume_run();
  }
  return false;
}

void tool_session() {
  if (!window_ready()) return;
  select_program("job_default.nc", 32771);
  define_sample_stock();
  // The Define puts the head on the new control point: the panel's axis rows follow by themselves,
  // not only at a later repaint.
  expect_panel_shows(program_position, "after the Define the panel shows the new control point");
  expect(current_tool_number == 1 && tool_gauge_length > current_tool_length, "T1 with its holder in the spindle");
  expect_tool_drawn("after_define");
  expect_tool_at_its_tip("before_run", false);
  // Block by block to the first block that cuts below the stock's top (the pocket's plunge).
  block_stop_mode = 3;
  app_dispatch_command(32774, 0);
  bool cutting = hold_where_tool_one_cuts();
  expect(cutting, "the run held where T1 cuts");
  if (cutting) expect_tool_at_its_tip("during_run");
  // The progress bar lies over its cell as the cells stand now, no cell's text beside or under it.
  expect(progress_bars[0] != nullptr && progress_bars[0]->isVisible() &&
             progress_bars[0]->geometry() == status_bar_labels[0]->geometry(),
         "the progress bar covers its cell exactly: bar " +
             text_of(progress_bars[0] != nullptr ? progress_bars[0]->geometry() : QRect()) + ", cell " +
             text_of(status_bar_labels[0]->geometry()));
  block_stop_mode = 0;
  sim_resume_run();
  expect(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, run_deadline_ms), "the run ended");
  expect_tool_at_its_tip("after_run");
  // Escape while the run is held where it cuts: the tool goes back to where the run started, drawn
  // and in the panel; the I key shows where it stopped.
  const AxisPosition second_start = program_position;
  block_stop_mode = 3;
  app_dispatch_command(32774, 0);
  cutting = hold_where_tool_one_cuts();
  block_stop_mode = 0;
  expect(cutting, "the second run held where T1 cuts");
  const AxisPosition held = sim_read_snapshot().program_position;
  QTest::keyClick(main_window, Qt::Key_Escape);
  expect(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, run_deadline_ms), "Escape ended the run");
  expect_stopped_at(second_start, "after Escape");
  expect_tool_at_its_tip("after_escape", false);
  QTest::keyClick(view(), Qt::Key_I);
  expect_stopped_at(held, "after Escape and I");
  expect_tool_at_its_tip("after_escape_i");
  QTest::keyClick(view(), Qt::Key_I);
  // An alarm: a G1 with F0 in the pocket ends the run there, after the block before it.
  std::ofstream("job_f0.nc") << read_file("job_default.nc").replace(read_file("job_default.nc").find("N150 Y40."), 9,
                                                                    "N150 G1 Y40. F0");
  select_program("job_f0.nc", 32771);
  record_messages();  // the alarm's box answered at once
  const AxisPosition third_start = program_position;
  run_to_end(32774);
  expect(!recorded_messages.empty(), "the zero feed is an alarm");
  expect_stopped_at(third_start, "after the alarm");
  QTest::keyClick(view(), Qt::Key_I);
  expect_stopped_at(AxisPosition{{70.0, 20.0, -3.0, 0.0, 0.0}}, "after the alarm and I");
  expect_tool_at_its_tip("after_alarm_i");
  QTest::keyClick(view(), Qt::Key_I);
  app_dispatch_command(105, 0);
}

TEST_F(NewcomerWindow, ToolHangsFromTheSpindleWhereItCutsBeforeDuringAndAfterARun) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  open_window(tool_session);
}

// ---- A run on no work ---------------------------------------------------------------------------

// The regions the panel has painted since the last clear.
struct PanelPaints : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

bool extent_rows_painted(const QRegion& painted) {
  for (int32_t k = 1; k <= 6; ++k) {
    const PanelRect& r = panel_cells[PANEL_CELL_WORK_VALUE + k].rect;
    if (!painted.contains(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)))) return false;
  }
  return true;
}

// The Work items that need a work (and difference painting, with no base shape): greyed.
void expect_work_items_greyed(const std::string& when) {
  for (int32_t id : {32905, 32786, 32826, 32827, 32788, 32906, 32789, 32790, 32820, 32851, 32893}) {
    const QAction* a = app_find_menu_action(main_menu, id);
    expect(a != nullptr && !a->isEnabled(), when + ": item " + std::to_string(id) + " greyed");
  }
}

std::string status_text(int32_t part) { return status_bar_labels[part]->property("full_text").toString().toStdString(); }

// The panel repaints the Max and Min rows with no work's values, with no click.
void expect_extent_rows_cleared(PanelPaints& paints, const std::string& what) {
  expect(wait_for([&] {
           if (!extent_rows_painted(paints.painted)) return false;
           if (panel_cells[PANEL_CELL_WORK_VALUE + 1].text.find("undefined") != std::string::npos) return true;
           paints.painted = QRegion();
           return false;
         }),
         what + ": the panel repaints the Max and Min rows without the work: " + panel_cells[PANEL_CELL_WORK_VALUE + 1].text);
}

void no_work_session() {
  if (!window_ready()) return;
  expect(work_defined == 0, "the window opens with no stock");
  expect_work_items_greyed("at start-up");
  select_program("job_default.nc", 32771);
  run_to_end(32774);
  expect_work_items_greyed("after a run on no work");
  const std::string status = status_text(0);
  keep(screen_shot(), "no_work_run.png");
  // What happened first; the cell shows the whole text.
  expect(status.rfind("No work is defined", 0) == 0, "the status bar says first that the run had no work: " + status);
  for (const char* how : {"Work > Define by Two Points", "NC Data > Select and Define Optimum Work"})
    expect(status.find(how) != std::string::npos, std::string("the status bar names ") + how + ": " + status);
  expect(status_bar_labels[0]->text().toStdString() == status && status_bar_labels[0]->isVisible(),
         "the status cell shows the whole notice: " + status_bar_labels[0]->text().toStdString());
  std::ifstream log(macro_log_path());
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  expect(logged.find("job_default.nc - No work is defined: the run cut nothing. Define one with Work > Define by Two Points") !=
             std::string::npos,
         "the log says so on one line: " + logged);
  // A work defined: the notice goes at once, before any run.
  define_sample_stock();
  expect(status_text(0).find("No work") == std::string::npos, "the notice goes with the Define: " + status_text(0));
  // A clean run says how it ended, in the words of the unattended summary.
  run_to_end(32774);
  expect(status_text(0) == "Result: finished without alarm", "the status bar says how the run ended: " + status_text(0));
  keep(screen_shot(), "clean_run.png");
  // A work loaded, then defined and saved: the load's texts do not come back.
  chosen_file = (std::filesystem::current_path() / "step_block.stl").string();
  app_set_file_chooser(choose_file);
  const AppDialogRunner kept = app_dialog_runner;
  app_dialog_runner = press_ok;
  app_dispatch_command(32784, 0);
  app_dialog_runner = kept;
  expect(status_text(0) != "Read End", "the load ends with its last word: " + status_text(0));
  expect(main_window->windowTitle().contains(QStringLiteral("/step_block.stl(")),
         "the title names the loaded work: " + main_window->windowTitle().toStdString());
  define_sample_stock();
  expect(status_text(0) != "Read End", "no load text after the Define: " + status_text(0));
  // The defined stock is no longer the file's work: the title names the program alone.
  expect(!main_window->windowTitle().contains(QStringLiteral("step_block")),
         "the title after the Define: " + main_window->windowTitle().toStdString());
  chosen_file = (std::filesystem::current_path() / "no_work_walk.dme").string();
  app_dispatch_command(32786, 0);
  expect(std::filesystem::exists(chosen_file), "the work saved");
  expect(status_text(0) != "Read End", "no load text after the Save: " + status_text(0));
  // Deleted: the panel's extent rows follow at once.
  PanelPaints paints;
  panel_widget->installEventFilter(&paints);
  app_dialog_runner = [](int32_t) {
    work_ignored = 2;  // "delete" chosen in the dialog
    return 1;
  };
  app_dispatch_command(32905, 0);
  app_dialog_runner = kept;
  expect(work_defined == 0, "the work deleted");
  expect_extent_rows_cleared(paints, "deleted");
  panel_widget->removeEventFilter(&paints);
  expect_work_items_greyed("after the delete");
  app_dispatch_command(105, 0);
}

TEST_F(NewcomerWindow, RunOnNoWorkSaysSoAndHowToDefineOne) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  open_window(no_work_session);
}

// ---- The stock in the vice ----------------------------------------------------------------------

void held_stock_session() {
  if (!window_ready()) return;
  select_program("job_default.nc", 32771);
  define_sample_stock();
  const QImage machine = frame_with(tool_display_mode, 0);
  keep(machine, "held_stock.png");
  // Under the stock, down to the table, the view meets faces that look to the front (the vice's),
  // not the table top seen through a gap: the table top is one flat colour under the directional
  // light, taken on the table in front of the stock.
  const double* lo = work_models[0].extent_min;
  const double* hi = work_models[0].extent_max;
  const double mid_x = 0.5 * (lo[0] + hi[0]);
  const double table = -300.0;  // the table top in machine Z (the machine's home is Z0)
  QPoint clear(-1, -1);
  for (const QPointF& p : {project(lo[0] - 120.0, lo[1], table), project(hi[0] + 120.0, lo[1], table),
                           project(mid_x, lo[1] - 80.0, table), project(lo[0] - 120.0, hi[1], table)})
    if (!machine.rect().contains(clear)) clear = p.toPoint();
  expect(machine.rect().contains(clear), "the table beside the stock is in the view");
  if (!machine.rect().contains(clear)) return app_dispatch_command(105, 0), void();
  const QRgb table_top = machine.pixel(clear);
  int32_t samples = 0, held = 0;
  // The vice's bed under the stock's front edge, then what stands between the bed and the stock.
  for (const auto& [y, z0, z1] : {std::tuple<double, double, double>{lo[1] - 10.0, 5.0, 25.0}, {lo[1] + 5.0, 35.0, 60.0}})
    for (double z = z0; z <= z1; z += 2.5) {
      const QPoint p = project(mid_x, y, table + z).toPoint();
      if (!machine.rect().contains(p)) continue;
      ++samples;
      held += near_rgb(machine.pixel(p), table_top, 6) ? 0 : 1;
    }
  expect(samples >= 8, "the space under the stock is in the view: " + std::to_string(samples) + " points");
  expect(held * 10 >= samples * 8, "something stands under the stock: " + std::to_string(held) + " of " +
                                       std::to_string(samples) + " points differ from the table top " + rgb_text(table_top));
  app_dispatch_command(105, 0);
}

TEST_F(NewcomerWindow, SampleMachineHoldsTheStockInItsVice) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  open_window(held_stock_session);
}

// ---- A new work on the screen at once -----------------------------------------------------------

// After the command: the view draws a frame and the panel repaints the Max and Min rows, with no
// click; the screen then shows the work at its middle and the rows show its extent.
void expect_shown_at_once(PanelPaints& paints, int32_t frames_before, const std::string& what) {
  expect(wait_for([&] { return view_repaint_count > frames_before; }), what + ": the view draws the new work");
  // The rows painted with the new work's values (a paint while the old work was thrown away shows
  // them undefined).
  auto shows_value = [] {
    const std::string& max_x = panel_cells[PANEL_CELL_WORK_VALUE + 1].text;
    return !max_x.empty() && max_x.find("undefined") == std::string::npos;
  };
  expect(wait_for([&] {
           if (!extent_rows_painted(paints.painted)) return false;
           if (shows_value()) return true;
           paints.painted = QRegion();
           return false;
         }),
         what + ": the panel repaints the Max and Min rows with the work's extent: " +
             panel_cells[PANEL_CELL_WORK_VALUE + 1].text);
  const QImage shot = screen_shot();
  keep(shot, what + ".png");
}

// The answer of the work operation's dialog in the walk below.
std::function<int32_t(int32_t)> operation_answer;

void new_work_session() {
  if (!window_ready()) return;
  PanelPaints paints;
  panel_widget->installEventFilter(&paints);
  QApplication::processEvents();
  // Defined: Work > Define by Two Points.
  paints.painted = QRegion();
  int32_t frames = view_repaint_count;
  define_sample_stock();
  expect_shown_at_once(paints, frames, "defined");
  // Loaded: Work > Load with the stepped block of the samples.
  paints.painted = QRegion();
  frames = view_repaint_count;
  chosen_file = (std::filesystem::current_path() / "step_block.stl").string();
  app_set_file_chooser(choose_file);
  const AppDialogRunner kept = app_dialog_runner;
  app_dialog_runner = press_ok;  // the STL read settings, as they stand
  app_dispatch_command(32784, 0);
  app_dialog_runner = kept;
  expect(work_defined == 1 && work_models[0].nx > 0, "the stepped block loaded");
  expect_shown_at_once(paints, frames, "loaded");
  // Replaced: the optimum stock of a program, after the question, asked in a box titled by the
  // command with the question above the program's path.
  paints.painted = QRegion();
  frames = view_repaint_count;
  app_set_question_handler(nullptr);
  std::string box_title, box_text, box_detail;
  QTimer answer;  // looks for the box while its own event loop runs
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->button(QMessageBox::Yes) == nullptr) return;
    box_title = box->windowTitle().toStdString();
    box_text = box->text().toStdString();
    box_detail = box->informativeText().toStdString();
    box->button(QMessageBox::Yes)->click();
  });
  answer.start();
  select_program("job_default.nc", 32772);
  answer.stop();
  app_set_question_handler(say_yes);
  expect(box_title == "Select and Define Optimum Work" && box_text == "Do you update the work?" &&
             box_detail == chosen_file,
         "the question box: title \"" + box_title + "\", text \"" + box_text + "\", detail \"" + box_detail + "\"");
  expect_shown_at_once(paints, frames, "replaced");
  // The work operations of the Work menu, each with its dialog answered: the rows follow each one
  // at once, painted with the changed work's extent.
  const AppDialogRunner dialogs = app_dialog_runner;
  using Typing = std::vector<std::pair<int32_t, std::string>>;
  auto operation = [](int32_t kind, Typing typing) {
    return [kind, typing](int32_t) {
      DialogModel m;
      dlg_setup_work_operation(m, kind);
      dlg_open(m);
      for (const auto& [id, text] : typing) {
        const DialogValue* v = dlg_value(m, id);
        if (v != nullptr && v->kind == DLG_VALUE_CHOICE) dlg_set_choice(m, id, std::stoi(text));
        else dlg_set_text(m, id, text);
      }
      return dlg_ok(m);
    };
  };
  double lo[3], hi[3];
  work_get_extent(work_models[current_work_index], lo, hi);
  const std::string cut_height = std::to_string(hi[2] - 2.0);
  struct Step {
    const char* name;
    int32_t command;
    std::function<int32_t(int32_t)> answer;
  };
  const std::vector<Step> steps = {
      {"rotated", APP_CMD_ROTATE_WORK,
       operation(WORK_OPERATION_ROTATE, {{WORKOP_ID_ROTATION_AXIS, "2"}, {WORKOP_ID_ROTATION_ANGLE, "90"}})},
      {"moved", APP_CMD_MOVE_WORK,
       operation(WORK_OPERATION_MOVE, {{WORKOP_ID_MOVE_X, "20"}, {WORKOP_ID_MOVE_X + 1, "-10"}, {WORKOP_ID_MOVE_X + 2, "0"}})},
      {"offset", APP_CMD_OFFSET_WORK,
       operation(WORK_OPERATION_OFFSET, {{WORKOP_ID_OFFSET_DIRECTION, "1"}, {WORKOP_ID_OFFSET_DISTANCE, "3"}})},
      {"xyz_cut", APP_CMD_XYZ_CUT,
       [cut_height](int32_t) {
         XyzCutDialog d;
         dlg_setup_xyz_cut(d);
         dlg_open(d.model);
         dlg_set_text(d.model, XYZ_ID_MAX_Z, cut_height);
         return dlg_ok(d.model);
       }},
  };
  // The rows as the panel writes them from the work (MaxX, MaxY, MaxZ, MinX, MinY, MinZ).
  auto work_rows = [] {
    double lo[3], hi[3];
    if (extent_in_work_coordinates) panel_get_work_extent(work_models[current_work_index], lo, hi);
    else work_get_extent(work_models[current_work_index], lo, hi);
    std::vector<std::string> rows;
    for (const double* ends : {hi, lo})
      for (int32_t k = 0; k < 3; ++k) rows.push_back(panel_format_length(length_unit_divisor, ends[k]));
    return rows;
  };
  auto shown_rows = [] {
    std::vector<std::string> rows;
    for (int32_t k = 1; k <= 6; ++k) rows.push_back(panel_cells[PANEL_CELL_WORK_VALUE + k].text);
    return rows;
  };
  // The rows whose text changed have been painted since the command (the others may stay as they are).
  auto changed_rows_painted = [&shown_rows, &paints](const std::vector<std::string>& before) {
    const std::vector<std::string> now = shown_rows();
    for (int32_t k = 1; k <= 6; ++k) {
      if (now[k - 1] == before[k - 1]) continue;
      const PanelRect& r = panel_cells[PANEL_CELL_WORK_VALUE + k].rect;
      if (!paints.painted.contains(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)))) return false;
    }
    return true;
  };
  for (const Step& step : steps) {
    const std::vector<std::string> before = work_rows(), before_shown = shown_rows();
    paints.painted = QRegion();
    operation_answer = step.answer;
    app_dialog_runner = [](int32_t template_id) { return operation_answer(template_id); };
    app_dispatch_command(step.command, 0);
    app_dialog_runner = dialogs;
    expect(work_rows() != before, std::string(step.name) + ": the operation changed the work's extent");
    expect(wait_for([&] { return shown_rows() == work_rows() && changed_rows_painted(before_shown); }),
           std::string(step.name) + ": the panel repaints the Max and Min rows with the work's extent (MaxX " +
               panel_cells[PANEL_CELL_WORK_VALUE + 1].text + ", work " + work_rows()[0] + ")");
    keep(screen_shot(), std::string("extent_") + step.name + ".png");
  }
  panel_widget->removeEventFilter(&paints);
  app_dispatch_command(105, 0);
}

TEST_F(NewcomerWindow, NewWorkAndItsExtentAreShownWithoutAClick) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  open_window(new_work_session);
}

// ---- Framing ------------------------------------------------------------------------------------

// The work alone (machine and tool hidden) against the empty view: whole, clear of every edge by
// a margin, and in the middle.
void expect_work_framed(const std::string& what) {
  const int32_t machine = machine_display_mode, tool = tool_display_mode;
  machine_display_mode = 0;
  tool_display_mode = 0;
  const QImage shown = frame_with(work_display_mode, 1), empty = frame_with(work_display_mode, 0);
  machine_display_mode = machine;
  tool_display_mode = tool;
  keep(frame(), what + ".png");
  const Pixels work = differing(shown, empty);
  const QRect r = shown.rect();
  const std::string where = what + ": work " + text_of(work.box) + " in " + text_of(r);
  expect(work.count > int64_t{r.width()} * r.height() / 20, where + " is too small");
  const int mx = r.width() / 40, my = r.height() / 40;
  expect(work.box.left() >= mx && work.box.top() >= my && work.box.right() <= r.right() - mx &&
             work.box.bottom() <= r.bottom() - my,
         where + " reaches the view's edge");
  const QPoint c = work.box.center();
  expect(std::abs(c.x() - r.width() / 2) <= r.width() / 10 && std::abs(c.y() - r.height() / 2) <= r.height() / 10,
         where + " is off the middle");
}

void framing_session() {
  if (!window_ready()) return;
  // The view turned first, as a user turns it; then the program with its fitted stock.
  view_angle_a = 200.0;
  view_angle_b = 20.0;
  view_update_angle_sines();
  select_program("job_default.nc", 32772);
  expect_work_framed("fit_after_turn");
  // Turned again, then the run; F fits the work at the end.
  view_angle_a = 330.0;
  view_angle_b = 75.0;
  view_update_angle_sines();
  run_to_end(32774);
  QTest::keyClick(view(), Qt::Key_F);
  expect_work_framed("fit_key_after_run");
  // The default framing of the sample stock (R: the home angles).
  define_sample_stock();
  QTest::keyClick(view(), Qt::Key_R);
  expect_work_framed("fit_home");
  app_dispatch_command(105, 0);
}

TEST_F(NewcomerWindow, TurnedViewFitsTheWholeWorkWithAMargin) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  open_window(framing_session);
}

// ---- The whole first hour -----------------------------------------------------------------------

// A right click in the view opens its popup: three named items, each with its own picture and a
// tooltip; "Measure" is chosen by the keyboard, as a user may.
void choose_from_view_popup() {
  bool shown = false;
  QObject::connect(view_popup_menu, &QMenu::aboutToShow, view_popup_menu, [&shown] {
    QTimer::singleShot(0, view_popup_menu, [&shown] {
      shown = true;
      keep(view_popup_menu->grab().toImage(), "view_popup.png");
      QAction* measure = nullptr;
      std::vector<QImage> pictures;
      for (QAction* a : view_popup_menu->actions()) {
        if (a->isSeparator()) continue;
        const std::string name = a->text().toStdString();
        const QImage picture = a->icon().pixmap(QSize(32, 32)).toImage();
        expect(!name.empty() && std::isalpha(static_cast<unsigned char>(name[0])), "a popup item named: " + name);
        expect(!a->toolTip().isEmpty() && a->toolTip() != a->text(), "a tooltip for " + name);
        expect(!picture.isNull() && std::find(pictures.begin(), pictures.end(), picture) == pictures.end(),
               "a picture of its own for " + name);
        pictures.push_back(picture);
        if (name == "Measure") measure = a;
      }
      expect(pictures.size() == 3 && view_popup_menu->toolTipsVisible(), "three items with tooltips");
      expect(measure != nullptr, "a Measure item");
      if (measure == nullptr) {
        view_popup_menu->close();
        return;
      }
      view_popup_menu->setActiveAction(measure);
      QTest::keyClick(view_popup_menu, Qt::Key_Return);
    });
  }, Qt::SingleShotConnection);
  const QPoint inside(view()->width() / 2, view()->height() / 2);
  QTest::mousePress(view(), Qt::RightButton, Qt::NoModifier, inside);
  QTest::mouseRelease(view(), Qt::RightButton, Qt::NoModifier, inside);
  expect(shown, "the popup opened");
  expect(mouse_mode == 1, "Measure chose the measuring mode: " + std::to_string(mouse_mode));
  app_dispatch_command(257, 0);
}

// The panel's rotary rows as they read now.
std::string rotary_labels() {
  return panel_cells[PANEL_CELL_AXIS_LABEL + 3].text + panel_cells[PANEL_CELL_AXIS_LABEL + 4].text;
}

// The frame draws the machine where the machine file just read puts the programmed point, as a
// Define would put it, not where the previous machine stood (after a run the frames take the
// position the worker published last).
void expect_machine_follows_the_file(const std::string& file) {
  AxisPosition axes{};
  sim_machine_axes_of(program_position, axes);
  FrameInputs drawn;
  view_read_frame_inputs(drawn);
  double off = 0.0;
  for (int k = 0; k < 5; ++k) off = std::max(off, std::fabs(axes[k] - drawn.machine_position[k]));
  expect(off < 1e-9, "the machine drawn after reading " + file + " is off by " + std::to_string(off));
}

// Then the 5-axis sample's files through Setting Files: the title names each file as it is read.
// The head machine first: the panel's rotary rows name its own axes, C (about Z) and B (about Y),
// with the letters the sample controller programs them by (A and C).
void load_five_axis_files() {
  // A programmed swivel angle that the 3-axis machine has no axis for: on the head machine it tilts
  // the head, which stands elsewhere than the 3-axis spindle over the same tool tip.
  program_position[4] = 30.0;
  sim_update_current_position();
  chosen_file = (std::filesystem::current_path() / "head_5axis.mtl").string();
  app_set_file_chooser(choose_file);
  app_dispatch_command(32783, 0);
  expect(wait_for([] { return rotary_labels() == "\tC(A)\tB(C)"; }),
         "the head machine's rotary rows: " + rotary_labels());
  expect_machine_follows_the_file("head_5axis.mtl");
  program_position[4] = 0.0;
  sim_update_current_position();
  struct Step {
    int32_t command;
    const char* file;
    const char* files_named;
  };
  for (const Step& step : {Step{32783, "table_5axis.mtl", "(atc,hanuc,table_5axis)"},
                           Step{32782, "unattended/mill3.ctl", "(atc,mill3,table_5axis)"},
                           Step{32781, "unattended/mill3.ttl", "(mill3,mill3,table_5axis)"}}) {
    chosen_file = (std::filesystem::current_path() / step.file).string();
    app_set_file_chooser(choose_file);
    app_dispatch_command(step.command, 0);
    const std::string title = main_window->windowTitle().toStdString();
    expect(title.find(step.files_named) != std::string::npos && title.find(machine_name) != std::string::npos &&
               std::string(machine_name).find("5-axis") != std::string::npos,
           std::string("the title after ") + step.file + ": " + title);
    expect_machine_follows_the_file(step.file);
  }
  // The trunnion's axes are A and C, as the controllers name them.
  expect(wait_for([] { return rotary_labels() == "\tA\tC"; }), "the trunnion's rotary rows: " + rotary_labels());
  keep(screen_shot(), "five_axis_files.png");
}

void first_hour_session() {
  if (!window_ready()) return;
  plat_set_shell_open_handler([](const std::string& path) { opened_images.push_back(path); });
  // The command bar and the tool display (Display menu) dock beside the window, hiding nothing of
  // it: not the status bar, the panel or the view.
  if (command_bar_visible == 0) app_dispatch_command(213, 0);
  if (tool_display_visible == 0) app_dispatch_command(32816, 0);
  expect(exposed(command_bar_window) && exposed(tool_display_window), "the docked windows shown");
  auto docked_clear = [] {
    if (command_bar_window == nullptr || tool_display_window == nullptr) return false;
    const QRect f = main_window->frameGeometry(), b = command_bar_window->frameGeometry(),
                t = tool_display_window->frameGeometry();
    return !b.intersects(f) && !t.intersects(f) && !b.intersects(t);
  };
  const bool clear = wait_for(docked_clear);
  {
    const QRect all = main_window->frameGeometry()
                          .united(command_bar_window != nullptr ? command_bar_window->frameGeometry() : QRect())
                          .united(tool_display_window != nullptr ? tool_display_window->frameGeometry() : QRect());
    keep(main_window->screen()->grabWindow(0, all.x(), all.y(), all.width(), all.height()).toImage(), "docked.png");
  }
  expect(clear, "the docked windows stand clear of the main window: window " + text_of(main_window->frameGeometry()) +
                    ", bar " + text_of(command_bar_window ? command_bar_window->frameGeometry() : QRect()) +
                    ", tool display " + text_of(tool_display_window ? tool_display_window->frameGeometry() : QRect()));
  // The menus in one spelling, each key shown once (in the shortcut column), the base shape named
  // as its dialog names it, and the sound and the optimised drawing as checked Display items.
  const std::string menus = app_menu_dump(main_menu);
  for (const char* british : {"Colour", "Centre"})
    expect(menus.find(british) == std::string::npos, std::string("the menus spell ") + british + ":\n" + menus);
  for (int32_t id : {32776, 32777, 32778, 801}) {
    QAction* a = app_find_menu_action(main_menu, id);
    expect(a != nullptr && !a->shortcut().isEmpty() && !a->text().contains(a->shortcut().toString()),
           "the key of " + std::to_string(id) + " shown once: " + (a != nullptr ? a->text().toStdString() : "none"));
  }
  QAction* base = app_find_menu_action(main_menu, 32851);
  expect(base != nullptr && base->text().remove('&').startsWith(QStringLiteral("Basic Model")),
         "Base Shape named as its dialog: " + (base != nullptr ? base->text().toStdString() : "none"));
  for (int32_t id : {32794, 32879}) {
    QAction* a = app_find_menu_action(main_menu, id);
    expect(a != nullptr && a->isCheckable() && app_menu_popup(main_menu, 4)->actions().contains(a),
           "a checked Display item " + std::to_string(id));
  }
  const int32_t sound = sound_enabled;
  if (QAction* a = app_find_menu_action(main_menu, 32794)) {
    a->trigger();
    expect(sound_enabled == (sound == 0 ? 1 : 0) && a->isChecked() == (sound_enabled != 0), "Sounds switches the sound");
    a->trigger();
  }
  select_program("job_default.nc", 32771);
  define_sample_stock();
  run_to_end(32774);
  run_to_end(32774);
  // The title: the check letters stand apart from the files.
  const std::string title = main_window->windowTitle().toStdString();
  expect(title.find(") Check-") != std::string::npos, "the title separates the check letters: " + title);
  // Ctrl+P: the view as a PNG, opened for the user.
  main_window->activateWindow();
  expect(QTest::qWaitForWindowActive(main_window, 30000), "the window is active");
  view()->setFocus();
  QTest::keyClick(view(), Qt::Key_P, Qt::ControlModifier);
  expect(wait_for([] { return !opened_images.empty(); }), "Ctrl+P opened the view's picture");
  if (!opened_images.empty()) {
    const QImage picture(QString::fromStdString(opened_images.back()));
    expect(!picture.isNull(), "the picture reads back");
    keep(picture, "first_hour_ctrl_p.png");
  }
  // The cut and held stock with the tool over it.
  expect_tool_at_its_tip("first_hour_end");
  choose_from_view_popup();
  // Save the work, then leave.
  const size_t messages = recorded_messages.size();
  chosen_file = (std::filesystem::current_path() / "first_hour.dme").string();
  app_set_file_chooser(choose_file);
  app_dispatch_command(32786, 0);
  expect(std::filesystem::exists(chosen_file), "the work saved");
  for (size_t i = messages; i < recorded_messages.size(); ++i) failures.push_back("message: " + recorded_messages[i]);
  load_five_axis_files();
  app_dispatch_command(105, 0);
}

TEST_F(NewcomerWindow, FirstHourCutsTheHeldStockWithTheToolInSight) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  open_window(first_hour_session);
}

// ---- Later sessions ------------------------------------------------------------------------------

// The README's steps in three sessions in one copied folder. The window writes the last stock back
// into zorvek.ini at exit, so that Define offers it in the next session: after an STL load and after
// an optimum stock the user types the sample stock's corners, and the steps give the same cut work.
// On the way: the view turned after a run keeps the Result, the reports and saves name their files,
// an editor that cannot be started says so, and the docked windows follow a shrunk window.

// The sample stock's corners as Work > Define by Two Points takes them (machine coordinates).
constexpr double sample_corners[6] = {-50.0, -30.0, -230.0, 50.0, 30.0, -200.0};
// What the Define dialog offered when it opened, and the corners to type in (none: OK as it is).
double offered_corners[6];
const double* corners_to_type = nullptr;

int32_t define_dialog_as_typed(int32_t template_id) {
  bool looked = false;
  QTimer look;  // finds the dialog while its own event loop runs
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* ok = dialog != nullptr ? dialog->findChild<QPushButton*>(QStringLiteral("ok")) : nullptr;
    if (looked || ok == nullptr) return;
    looked = true;
    for (int32_t i = 0; i < 6; ++i) {
      auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(WORKDEF_ID_MIN_X + i));
      offered_corners[i] = field != nullptr ? field->text().trimmed().toDouble() : std::nan("");
      if (field == nullptr || corners_to_type == nullptr) continue;
      field->selectAll();
      QTest::keyClicks(field, QString::number(corners_to_type[i]));
    }
    keep(dialog->grab().toImage(), corners_to_type != nullptr ? "later_define_typed.png" : "later_define.png");
    ok->click();
  });
  look.start();
  return app_run_dialog_window(template_id);
}

// Work > Define by Two Points through its window; the corners it offered are kept.
void define_in_dialog(const double* typed) {
  corners_to_type = typed;
  const AppDialogRunner kept = app_dialog_runner;
  app_dialog_runner = define_dialog_as_typed;
  app_dispatch_command(32787, 0);
  app_dialog_runner = kept;
  corners_to_type = nullptr;
  expect(work_defined == 1 && work_models[0].nx > 0, "Define made a work");
}

std::string corners_text(const double* c) {
  std::string t;
  for (int32_t i = 0; i < 6; ++i) t += (i == 0 ? "(" : ", ") + std::to_string(c[i]);
  return t + ")";
}

bool same_corners(const double* a, const double* b) {
  for (int32_t i = 0; i < 6; ++i)
    if (!(std::fabs(a[i] - b[i]) < 1e-6)) return false;
  return true;
}

// Saves the work as name through Work > Save: the status bar names the file with its whole path.
void save_work_as(const std::string& name) {
  chosen_file = (std::filesystem::current_path() / name).string();
  app_set_file_chooser(choose_file);
  app_dispatch_command(32786, 0);
  expect(std::filesystem::exists(chosen_file), "the work saved as " + name);
  expect(status_text(0) == "Work saved: " + chosen_file, "the status bar names the saved work: " + status_text(0));
}

// NC Data > Select and Real Cut to its end: the status bar says the run finished without alarm.
void run_the_job(const std::string& when) {
  run_to_end(32774);
  expect(status_text(0) == "Result: finished without alarm", when + ": " + status_text(0));
}

std::vector<std::string> shell_opened;

// The README's unattended commands in the copied samples folder: the words after the program (a
// command run in a subshell, "(cd ... && ...)", without its closing parenthesis).
std::vector<std::string> readme_unattended_commands() {
  const std::string prefix = "cd ~/zorvek-samples && env -u DISPLAY \"$OLDPWD/build/zorvek\" ";
  std::istringstream lines(read_file(ZORVEK_RESOURCES_DIR "/../README.md"));
  std::vector<std::string> commands;
  for (std::string line; std::getline(lines, line);) {
    const bool subshell = line.rfind("(" + prefix, 0) == 0;
    if (subshell) line.erase(0, 1);
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string words = line.substr(prefix.size());
    if (subshell && !words.empty() && words.back() == ')') words.pop_back();
    commands.push_back(words);
  }
  return commands;
}

// The Result and Removed volume lines of each README unattended command, run here without a display.
std::vector<std::string> readme_unattended_results() {
  std::vector<std::string> results;
  for (const std::string& words : readme_unattended_commands()) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string("'" ZORVEK_EXE "'") + " " +
                                words + " > readme_run.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = read_file("readme_run.txt");
    std::string lines = words + (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (failed)") + ":";
    for (const char* key : {"Result: ", "Removed volume ("}) {
      const size_t at = out.find(key);
      lines += " " + (at == std::string::npos ? std::string("(none)") : out.substr(at, out.find('\n', at) - at));
    }
    results.push_back(lines);
  }
  return results;
}
std::vector<std::string> first_readme_results;

// Session 1: the README's steps, the view turned after the run, Report Output, the editors, Save,
// the docked windows and a shrunk window; then an STL work loaded before the window is closed.
void first_session() {
  if (!window_ready()) return;
  plat_set_shell_open_handler([](const std::string& path) { shell_opened.push_back(path); });
  select_program("job_default.nc", 32771);
  define_in_dialog(nullptr);
  expect(same_corners(offered_corners, sample_corners), "Define offers the sample stock: " + corners_text(offered_corners));
  run_the_job("the first run");
  expect(!app_find_menu_action(main_menu, 32821)->isEnabled(), "Help > Go to Home Page stays greyed after a run");
  // The README's unattended commands on the fresh copy.
  first_readme_results = readme_unattended_results();
  expect(first_readme_results.size() >= 2, "the README names its unattended commands");
  // XZ (key 8) turns the view; how the run ended stays on the status bar.
  const double a = view_angle_a, b = view_angle_b;
  const int32_t frames = view_repaint_count;
  view()->setFocus();
  QTest::keyClick(view(), Qt::Key_8);
  expect(view_angle_a != a || view_angle_b != b, "key 8 turned the view");
  expect(wait_for([frames] { return view_repaint_count > frames; }), "the turned view is drawn");
  expect(status_text(0) == "Result: finished without alarm", "the Result stays after a view change: " + status_text(0));
  keep(screen_shot(), "later_result_after_xz.png");
  // Report Output: the sample form lies in the folder; the status bar names the report.
  app_dispatch_command(32773, 0);
  const std::string report = (std::filesystem::current_path() / "verify.txt").string();
  expect(status_text(0) == "Report written: " + report, "the status bar names the report: " + status_text(0));
  const std::string verify = read_file("verify.txt");
  expect(verify.find("is not found") == std::string::npos && verify.find("Tools used:") != std::string::npos,
         "the report follows the sample form:\n" + verify);
  // The samples name the desktop's opener as editor; one that cannot be started says so, naming it.
  expect(editor_program_path == "xdg-open" && ttl_editor_path == "xdg-open", "the samples' editor: " + editor_program_path);
  const std::string kept_editor = editor_program_path, kept_ttl = ttl_editor_path;
  editor_program_path = ttl_editor_path = "no-such-editor-zorvek";
  record_messages();
  app_dispatch_command(32813, 0);
  expect(status_text(0).find("\"no-such-editor-zorvek\" could not be started") != std::string::npos,
         "NC Data > Edit with Editor says the editor could not be started: " + status_text(0));
  expect(recorded_messages.size() == 1 && recorded_messages[0].find("no-such-editor-zorvek") != std::string::npos &&
             recorded_messages[0].find("job_default.nc") != std::string::npos,
         "a message names the editor and the file: " + (recorded_messages.empty() ? "none" : recorded_messages[0]));
  record_messages();
  QTest::keyClick(view(), Qt::Key_F2);  // the holder file and the tool table in their editor
  expect(recorded_messages.size() == 1 && recorded_messages[0].find("no-such-editor-zorvek") != std::string::npos,
         "F2 says once that the editor could not be started: " + std::to_string(recorded_messages.size()) + " " +
             (recorded_messages.empty() ? "none" : recorded_messages[0]));
  editor_program_path = kept_editor;
  ttl_editor_path = kept_ttl;
  // An ordinary desktop's opener that types .nc as data: xdg-open exits with 3 and says why on
  // standard error, and xdg-mime names no program for plain text. The editor command and a file
  // handed to the desktop's opener say so, naming the command and the reason.
  {
    const std::filesystem::path bin = std::filesystem::current_path() / "fake_desktop";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    std::ofstream(bin / "xdg-mime") << "#!/bin/sh\nexit 0\n";
    for (const char* name : {"xdg-open", "xdg-mime"})
      std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    const char* was = std::getenv("PATH");
    const std::string old_path = was != nullptr ? was : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    record_messages();
    app_dispatch_command(32813, 0);
    expect(wait_for([] { return status_text(0).find("The editor \"xdg-open\" failed: ended with code 3") != std::string::npos; }),
           "NC Data > Edit with Editor says the opener failed: " + status_text(0));
    expect(wait_for([] { return !recorded_messages.empty(); }) &&
               recorded_messages[0].find("\"xdg-open\"") != std::string::npos &&
               recorded_messages[0].find("job_default.nc: ended with code 3: xdg-open: no method available") != std::string::npos,
           "a message names the command, the file and the reason: " +
               (recorded_messages.empty() ? std::string("none") : recorded_messages[0]));
    keep(screen_shot(), "later_editor_failed.png");
    // The report (as Report Output hands it on; F1 hands the help page the same way).
    record_messages();
    app_open_with_desktop("verify.txt");
    expect(wait_for([] { return status_text(0).find("\"xdg-open\" failed, ended with code 3") != std::string::npos; }) &&
               status_text(0).find("verify.txt") != std::string::npos,
           "the report's opener failing is said, with the file: " + status_text(0));
    expect(wait_for([] { return !recorded_messages.empty(); }) &&
               recorded_messages[0].find("no method available") != std::string::npos,
           "and a message gives the reason: " + (recorded_messages.empty() ? std::string("none") : recorded_messages[0]));
    setenv("PATH", old_path.c_str(), 1);
  }
  save_work_as("first_session.dme");
  // The docked windows beside the window, then the window shrunk to 640x480 where their row is wider
  // than the window and there is no room on either side of it: they follow its corner, below it.
  const QRect normal = main_window->geometry();
  const QPoint place = main_window->pos();
  if (command_bar_visible == 0) app_dispatch_command(213, 0);
  if (tool_display_visible == 0) app_dispatch_command(32816, 0);
  expect(exposed(command_bar_window) && exposed(tool_display_window), "the docked windows shown");
  auto docked_clear = [] {
    const QRect f = main_window->frameGeometry(), b = command_bar_window->frameGeometry(),
                t = tool_display_window->frameGeometry();
    return !b.intersects(f) && !t.intersects(f) && !b.intersects(t);
  };
  auto docked_text = [] {
    return "window " + text_of(main_window->frameGeometry()) + ", bar " + text_of(command_bar_window->frameGeometry()) +
           ", tool display " + text_of(tool_display_window->frameGeometry());
  };
  if (command_bar_window != nullptr && tool_display_window != nullptr) {
    expect(wait_for(docked_clear), "the docked windows beside the window: " + docked_text());
    const QRect screen = main_window->screen()->availableGeometry();
    const QSize bar = command_bar_window->frameGeometry().size(), tools = tool_display_window->frameGeometry().size();
    const int row = bar.width() + tools.width(), widest = std::max(bar.width(), tools.width());
    const int outer = 640 + main_window->frameGeometry().width() - main_window->width();
    // Left of the row's width from the screen's edge, and too far right for the column beside it.
    const int x = std::max(screen.left(), screen.left() + (row - outer + screen.width() - outer - widest) / 2);
    expect(move_window(main_window, QPoint(x, screen.top() + 40)), "the window moved");
    expect(resize_window(main_window, QSize(640, 480)), "the window shrunk to 640x480");
    expect(wait_for(docked_clear), "the docked windows beside the shrunk window: " + docked_text());
    const QRect all = main_window->frameGeometry()
                          .united(command_bar_window->frameGeometry())
                          .united(tool_display_window->frameGeometry());
    keep(main_window->screen()->grabWindow(0, all.x(), all.y(), all.width(), all.height()).toImage(),
         "later_docked_640x480.png");
    // The window centred on the screen, as a window manager places a new one, where no side has
    // room for the docked windows: after a 640x480 round trip and after a drag down they stand over
    // the view, off the panel and off each other.
    auto off_panel = [] {
      const QWidget* client = main_window->centralWidget();
      const QRect panel(client->mapToGlobal(QPoint(0, 0)), QSize(PANEL_COLUMN_WIDTH, client->height()));
      const QRect b = command_bar_window->frameGeometry(), t = tool_display_window->frameGeometry();
      return !b.intersects(panel) && !t.intersects(panel) && !b.intersects(t);
    };
    const QPoint centred = screen.center() - QPoint(normal.width() / 2, normal.height() / 2);
    expect(resize_window(main_window, normal.size()) && move_window(main_window, centred), "the window centred");
    expect(wait_for(off_panel), "the docked windows off the panel after a 640x480 round trip: " + docked_text());
    keep(main_window->screen()->grabWindow(0).toImage(), "later_docked_centred.png");
    expect(move_window(main_window, centred + QPoint(0, 150)), "the window dragged down");
    expect(wait_for(off_panel), "the docked windows off the panel after a drag down: " + docked_text());
    keep(main_window->screen()->grabWindow(0).toImage(), "later_docked_dragged_down.png");
    app_dispatch_command(213, 0);
    app_dispatch_command(32816, 0);
    expect(resize_window(main_window, normal.size()) && move_window(main_window, place), "the window back as it was");
  }
  // The stepped STL block loaded: the window writes it back as the stock at exit.
  chosen_file = (std::filesystem::current_path() / "step_block.stl").string();
  app_set_file_chooser(choose_file);
  const AppDialogRunner kept = app_dialog_runner;
  app_dialog_runner = press_ok;  // the STL read settings, as they stand
  app_dispatch_command(32784, 0);
  app_dialog_runner = kept;
  expect(work_defined == 1 && !same_corners(stock_min_corner, sample_corners), "the stepped block loaded");
  app_dispatch_command(105, 0);
}

double optimum_corners[6];

// Session 2: Define offers the STL block; the sample corners typed give the first session's cut
// work. Then the optimum stock of the program, written back at exit.
void second_session() {
  if (!window_ready()) return;
  plat_set_shell_open_handler([](const std::string& path) { shell_opened.push_back(path); });
  select_program("job_default.nc", 32771);
  define_in_dialog(sample_corners);
  expect(!same_corners(offered_corners, sample_corners), "Define offers the last stock, the STL block's: " +
                                                              corners_text(offered_corners));
  expect(std::fabs(work_models[0].extent_min[2] + 230.0) < 1e-6 && std::fabs(work_models[0].extent_max[2] + 200.0) < 1e-6,
         "the typed corners give the sample stock");
  run_the_job("the run after the STL session");
  save_work_as("second_session.dme");
  expect(read_file("second_session.dme") == read_file("first_session.dme"), "the same cut work as in the first session");
  select_program("job_default.nc", 32772);
  for (int32_t k = 0; k < 3; ++k) {
    optimum_corners[k] = stock_min_corner[k];
    optimum_corners[k + 3] = stock_max_corner[k];
  }
  expect(!same_corners(optimum_corners, sample_corners), "the optimum stock: " + corners_text(optimum_corners));
  app_dispatch_command(105, 0);
}

// Session 3: Define offers the optimum stock as it was fitted; the sample corners typed give the
// sample stock the first session cut, on the same grid.
void third_session() {
  if (!window_ready()) return;
  select_program("job_default.nc", 32771);
  define_in_dialog(sample_corners);
  expect(same_corners(offered_corners, optimum_corners), "Define offers the optimum stock as fitted: " +
                                                             corners_text(offered_corners) + " against " +
                                                             corners_text(optimum_corners));
  const WorkModel& w = work_models[0];
  const double box[6] = {w.extent_min[0], w.extent_min[1], w.extent_min[2], w.extent_max[0], w.extent_max[1], w.extent_max[2]};
  expect(same_corners(box, sample_corners) && w.pitch == 1.0, "the typed corners give the sample stock: " + corners_text(box));
  keep(screen_shot(), "later_third_session.png");
  // After the sessions wrote other stocks into the settings (the optimum stock of the second one
  // into zorvek.ini; the 5-axis window step writes its own into unattended/mill5.ini), the README's
  // unattended commands still give the figures they gave on the fresh copy.
  {
    std::ifstream in("unattended/mill5.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("\nINITIAL SIZE=");
    if (at != std::string::npos) text.replace(at + 1, text.find('\n', at + 1) - at - 1, "INITIAL SIZE=(-40,-40,0,40,40,30)");
    std::ofstream("unattended/mill5.ini", std::ios::binary) << text;
  }
  expect(read_file("zorvek.ini").find("INITIAL SIZE=(-50,-30,70,50,30,100)") == std::string::npos,
         "the sessions left another stock in zorvek.ini");
  const std::vector<std::string> later = readme_unattended_results();
  expect(later == first_readme_results, "the README's unattended commands give the same after the window sessions:\n" +
                                            [&] {
                                              std::string t;
                                              for (size_t i = 0; i < later.size(); ++i)
                                                t += later[i] + "\n  against " +
                                                     (i < first_readme_results.size() ? first_readme_results[i] : "") + "\n";
                                              return t;
                                            }());
  app_dispatch_command(105, 0);
}


TEST_F(NewcomerWindow, ReadmeStepsGiveTheSameCutWorkInLaterSessions) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  open_sessions({{"the first session", first_session}, {"after the STL load", second_session},
                 {"after the optimum stock", third_session}});
}

}  // namespace

}  // namespace newcomer_window_test
