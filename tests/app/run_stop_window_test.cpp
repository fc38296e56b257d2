// Where a stopped run leaves the machine, in the main window: under the alarm box the head, the
// panel's axis rows and the block line show the stop; after the box (and at once after an Escape)
// the run's start with the program's name; the view's I key shows the stop again and a second I
// the start. And an unattended run through the window (-X50) passes its block stops but holds when
// the user clicks STOP, and goes on when resumed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/app_commands.h"
#include "app/app_file_dialogs.h"
#include "app/app_main.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "gui_test_support.h"
#include "machine/kinematics.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/worker_state.h"
#include "view/frame_renderer.h"

namespace run_stop_window_test {

namespace {

using gui_test::wait_for;

std::vector<std::string> failures;
bool session_ran = false;
std::string chosen_program;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

int32_t choose_program(QWidget*, FileDialogRequest& r) {
  r.path = chosen_program;
  r.chosen_index = 2;
  return 1;
}

// T1 to X30 Y20 Z5, a cut to X40, then line 8: an alarm (a zero feed) or a stop (M00).
std::string program(const char* line8) {
  return std::string("%\nO0001\nN10 G90 G17 G40 G49 G80\nN20 T1 M6\nN30 G54 G0 X30. Y20. S4000 M3\nN40 G43 H1 Z5.\n"
                     "N50 G1 X40. F300.\n") + line8 + "\nN70 M30\n%\n";
}

// What the window shows: the tool tip of the drawn head, the panel's axis rows, the block line.
struct Shown {
  double head[3], panel[3];
  std::string label, block;
};

Shown shown_now() {
  Shown s;
  FrameInputs in;
  view_read_frame_inputs(in);
  double axis[3];
  kin_tool_tip_from_machine_axes(in.machine_position, s.head, axis);
  for (int32_t k = 0; k < 3; ++k) s.panel[k] = std::atof(panel_cells[PANEL_CELL_AXIS_VALUE + k].text.c_str());
  s.label = panel_cells[PANEL_CELL_BLOCK_LABEL].text;
  s.block = panel_cells[PANEL_CELL_BLOCK_TEXT].text;
  return s;
}


// One state of the table: where the tool is and what the block line says.
struct Expected {
  std::string moment;
  AxisPosition at;
  std::string label, block;
};

// The drawn head's tool tip less the program position, as the machine and the work offset in
// force place them (taken from the positions with no run on, which are computed together).
double head_less_program[3] = {};
void take_head_offset() {
  double tip[3], axis[3];
  kin_tool_tip_from_machine_axes(machine_position, tip, axis);
  for (int32_t k = 0; k < 3; ++k) head_less_program[k] = tip[k] - program_position[k];
}

std::string text_of(const Shown& s) {
  char b[256];
  std::snprintf(b, sizeof b, "head %.3f %.3f %.3f, panel %.3f %.3f %.3f, ", s.head[0] - head_less_program[0],
                s.head[1] - head_less_program[1], s.head[2] - head_less_program[2], s.panel[0],
                s.panel[1], s.panel[2]);
  return b + s.label + "|" + s.block;
}

bool shows(const Shown& s, const Expected& e) {
  for (int32_t k = 0; k < 3; ++k)
    if (std::fabs(s.head[k] - head_less_program[k] - e.at[k]) > 1e-3 || std::fabs(s.panel[k] - e.at[k]) > 1e-3)
      return false;
  return s.label == e.label && s.block == e.block;
}

void expect_shown(const Expected& e) {
  Shown last;
  const bool ok = wait_for([&] {
    last = shown_now();
    return shows(last, e);
  });
  char want[128];
  std::snprintf(want, sizeof want, "%.3f %.3f %.3f ", e.at[0], e.at[1], e.at[2]);
  expect(ok, e.moment + ": shows " + text_of(last) + "; expected " + want + e.label + "|" + e.block);
}

// The window as the screen shows it, kept in the artifacts (under Xvfb, where the view draws).
void keep_screen(const std::string& name) {
  gui_test::flush_posted();  // the repaints asked for so far reach the screen first
  const QRect f = main_window->frameGeometry();
  const QImage shot = main_window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).toImage();
  expect(gui_test::save_artifact(shot, "run_stop_" + name), "kept " + name);
}

// Under the alarm box: what the window shows then.
std::vector<Shown> under_box;
void note_box(int, const std::string&, const std::string&) { under_box.push_back(shown_now()); }

void stop_session() {
  if (main_window == nullptr) return;
  session_ran = true;
  ui_english = 1;
  app_set_file_chooser(choose_program);
  expect(QTest::qWaitForWindowExposed(main_window, 30000), "the window is shown");
  tool_display_mode = 1;  // the I key needs the tool drawn
  const AxisPosition stop{{40.0, 20.0, 5.0, 0.0, 0.0}};
  struct Run {
    const char* name;
    const char* line8;
    int32_t block_stop;  // 1: hold at M00, then Escape
  };
  for (const Run& run : {Run{"alarm", "N60 G1 Y30. F0", 0}, Run{"escape", "N60 M00", 1}}) {
    chosen_program = (std::filesystem::current_path() / (std::string(run.name) + ".nc")).string();
    std::ofstream(chosen_program, std::ios::binary) << program(run.line8);
    app_dispatch_command(32771, 0);
    const AxisPosition start = program_position;
    const std::string name = nc_file_path;
    under_box.clear();
    plat_set_message_handler(note_box);
    block_stop_mode = run.block_stop;
    app_dispatch_command(32774, 0);
    if (run.block_stop) {
      expect(wait_for([] { return blink_timer_running != 0 || run_mode == 0; }, gui_test::run_deadline_ms) &&
                 run_mode != 0,
             "the run holds at M00");
      QTest::keyClick(main_window, Qt::Key_Escape);
    }
    expect(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, gui_test::run_deadline_ms),
           std::string(run.name) + ": the run ended");
    block_stop_mode = 0;
    plat_set_message_handler(nullptr);
    const Expected at_stop{"", stop, "\t\t8:", run.line8};
    take_head_offset();  // T1 in G54, in every state below
    if (!run.block_stop) {
      expect(under_box.size() == 1, "one alarm box");
      if (!under_box.empty()) expect(shows(under_box[0], at_stop), "under the alarm box: " + text_of(under_box[0]));
    } else {
      expect(under_box.empty(), "no box after an Escape");
    }
    const Expected states[] = {{"after the stop", start, "\tNcdata\t", name},
                               {"after I", stop, at_stop.label, at_stop.block},
                               {"after I again", start, "\tNcdata\t", name}};
    for (const Expected& state : states) {
      if (&state != &states[0]) QTest::keyClick(view_window, Qt::Key_I);
      expect_shown(Expected{std::string(run.name) + ", " + state.moment, state.at, state.label, state.block});
      if (gui_test::on_xcb()) keep_screen(std::string(run.name) + "_" + std::to_string(&state - states) + ".png");
    }
  }
  // A clean run forgets the kept stop: the I key then shows where this run started, with the block
  // line of the start (the program, as the stops above show it), not the stop of the runs before;
  // a second I shows the end with its last block again.
  chosen_program = (std::filesystem::current_path() / "clean.nc").string();
  std::ofstream(chosen_program, std::ios::binary) << program("N60 G1 Y30.");
  app_dispatch_command(32771, 0);
  const AxisPosition clean_start = program_position;
  app_dispatch_command(32774, 0);
  expect(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, gui_test::run_deadline_ms),
         "clean: the run ended");
  const Shown clean_end = shown_now();
  expect(clean_end.label == "\t\t8:" && clean_end.block == "N60 G1 Y30.",
         "clean: the run ends on its last move: " + text_of(clean_end));
  QTest::keyClick(view_window, Qt::Key_I);
  expect_shown(Expected{"clean, after I", clean_start, "\tNcdata\t", std::string(nc_file_path)});
  QTest::keyClick(view_window, Qt::Key_I);
  expect_shown(Expected{"clean, after I again", AxisPosition{{40.0, 30.0, 5.0, 0.0, 0.0}}, clean_end.label,
                        clean_end.block});
  app_reset_file_dialogs();
  app_dispatch_command(105, 0);
}

// The block line and the Max and Min rows of the panel after a run.
struct Ended {
  std::string label, block, extent[6];
};
Ended ended_now() {
  Ended e;
  e.label = panel_cells[PANEL_CELL_BLOCK_LABEL].text;
  e.block = panel_cells[PANEL_CELL_BLOCK_TEXT].text;
  for (int32_t k = 0; k < 6; ++k) e.extent[k] = panel_cells[PANEL_CELL_WORK_VALUE + 1 + k].text;
  return e;
}
std::string text_of(const Ended& e) {
  std::string t = e.label + "|" + e.block + "|";
  for (const std::string& x : e.extent) t += x + " ";
  return t;
}
bool same(const Ended& a, const Ended& b) {
  if (a.label != b.label || a.block != b.block) return false;
  for (int32_t k = 0; k < 6; ++k)
    if (a.extent[k] != b.extent[k]) return false;
  return true;
}

int32_t press_ok(int32_t) { return 1; }
int32_t delete_work(int32_t) {
  work_ignored = 2;
  return 1;
}

void run_to_end(int32_t command, const std::string& what) {
  app_dispatch_command(command, 0);
  expect(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, gui_test::run_deadline_ms),
         what + ": the run ended");
  gui_test::flush_posted();
}

// The block line names the program, as at a run's start (the panel's cells, as painted).
void expect_program_named(const std::string& what) {
  Ended now;
  const bool ok = wait_for([&] {
    now = ended_now();
    return now.label == "\tNcdata\t" && now.block == nc_file_path;
  });
  expect(ok, what + ": the block line names the program: " + text_of(now));
}

// The face of the sample job: Cut and Show Result ends as Real Cut does; every Define (and a
// Delete) leaves the block line naming the program, not the last block of the run before.
void result_session() {
  if (main_window == nullptr) return;
  session_ran = true;
  ui_english = 1;
  app_set_file_chooser(choose_program);
  expect(QTest::qWaitForWindowExposed(main_window, 30000), "the window is shown");
  record_messages();
  chosen_program = (std::filesystem::current_path() / "face.nc").string();
  std::ofstream(chosen_program, std::ios::binary)
      << "%\nO0100\nN10 G90 G17 G40 G49 G80\nN20 T15 M6\nN30 G54 G0 X-30. Y10. S2000 M3\nN40 G43 H15 Z10.\n"
         "N50 G1 Z0. F4000.\nN60 X130.\nN70 Y50.\nN80 X-30.\nN90 G0 Z50.\nN100 M30\n%\n";
  app_dispatch_command(32771, 0);
  const AppDialogRunner kept = app_dialog_runner;
  app_dialog_runner = press_ok;
  app_dispatch_command(32787, 0);
  expect(work_defined == 1, "the sample stock is defined");
  // The settings' INITIAL SIZE: Z from -230 to -200.
  expect(wait_for([] { return ended_now().extent[2] == "\t\t -200.000"; }), "the stock's MaxZ: " + text_of(ended_now()));
  const Ended fresh = ended_now();
  run_to_end(32774, "real cut");
  const Ended real = ended_now();
  expect(real.label == "\t\t11:" && real.block == "N90 G0 Z50.", "real cut ends on its last move: " + text_of(real));
  expect(real.extent[2] != fresh.extent[2], "the face lowers MaxZ: " + text_of(fresh) + " / " + text_of(real));
  for (int32_t id : {32787, 32911, 32896}) {
    app_dispatch_command(id, 0);
    expect_program_named("Define " + std::to_string(id));
    app_dispatch_command(32787, 0);
    run_to_end(32775, "skip cut after " + std::to_string(id));
  }
  app_dispatch_command(32787, 0);
  const Ended defined{"\tNcdata\t", nc_file_path, {fresh.extent[0], fresh.extent[1], fresh.extent[2],
                                                   fresh.extent[3], fresh.extent[4], fresh.extent[5]}};
  expect(wait_for([&] { return same(ended_now(), defined); }),
         "Define: the fresh stock's rows: " + text_of(ended_now()));
  run_to_end(32776, "cut and show result");
  expect(same(ended_now(), real), "Cut and Show Result ends as Real Cut: " + text_of(ended_now()) + " / " +
                                      text_of(real));
  if (gui_test::on_xcb()) keep_screen("result_mode_end.png");
  app_dialog_runner = delete_work;
  app_dispatch_command(32905, 0);
  expect(work_defined == 0, "the work is deleted");
  expect_program_named("Delete");
  for (const std::string& m : recorded_messages) failures.push_back("unexpected message: " + m);
  app_dialog_runner = kept;
  app_reset_file_dialogs();
  app_dispatch_command(105, 0);
}

// The message box the window shows (from a timer of the window's thread, so that it is found
// inside the box's own event loop): its text, whether the window's thread built it, and whether the
// run's worker waited for it.
struct BoxSeen {
  std::string text;
  bool window_thread = false, worker_waiting = false;
};
std::vector<BoxSeen> boxes_seen;
void answer_boxes() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  BoxSeen seen;
  seen.text = box->text().toStdString();
  seen.window_thread = box->thread() == QCoreApplication::instance()->thread() &&
                       QThread::currentThread() == QCoreApplication::instance()->thread();
  seen.worker_waiting = run_mode != 0 && sim_thread_running(THREAD_WORKER) != 0;
  boxes_seen.push_back(seen);
  box->accept();
}

std::string status_text() { return status_bar_labels[0]->property("full_text").toString().toStdString(); }

// A tool that the table does not define, met by a run started from the menu: the warning is a
// message box of the window's thread while the worker waits; the code not read and the tool are
// listed in the log, which the status bar's Result names.
void warning_session() {
  if (main_window == nullptr) return;
  session_ran = true;
  ui_english = 1;
  app_set_file_chooser(choose_program);
  expect(QTest::qWaitForWindowExposed(main_window, 30000), "the window is shown");
  chosen_program = (std::filesystem::current_path() / "t150.nc").string();
  std::ofstream(chosen_program, std::ios::binary)
      << "%\nG90 G54 G0 X0. Y0. Z50.\nG13 I5. D2 F100.\nT150 M6\nG0 X10.\nM30\n%\n";
  app_dispatch_command(32771, 0);
  const AppDialogRunner kept = app_dialog_runner;
  app_dialog_runner = press_ok;
  app_dispatch_command(32787, 0);
  app_dialog_runner = kept;
  expect(work_defined == 1, "the sample stock is defined");
  boxes_seen.clear();
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, answer_boxes);
  boxes.start(5);
  app_dispatch_command(32774, 0);
  expect(wait_for([] { return run_mode == 0 && !sim_thread_running(THREAD_WORKER); }, gui_test::run_deadline_ms),
         "the run ended");
  boxes.stop();
  expect(boxes_seen.size() == 1, "one box: " + std::to_string(boxes_seen.size()));
  if (!boxes_seen.empty()) {
    expect(boxes_seen[0].text.find("Tool number 150 is not defined") != std::string::npos,
           "the box warns of T150: " + boxes_seen[0].text);
    expect(boxes_seen[0].window_thread, "the box is the window thread's");
    expect(boxes_seen[0].worker_waiting, "the worker waits for the box");
  }
  const std::string log = (std::filesystem::current_path() / "zorvek.log").lexically_normal().string();
  expect(wait_for([&] { return status_text() == "Result: finished without alarm\n2 notes listed in " + log; }),
         "the Result says where the notes are: " + status_text());
  std::stringstream written;
  written << std::ifstream(log, std::ios::binary).rdbuf();
  for (const char* line : {"t150.nc - not read: G13 (line 3)", "t150.nc - T150 is not defined in the tool table"})
    expect(written.str().find(line) != std::string::npos, std::string("the log lists ") + line + ": " + written.str());
  if (gui_test::on_xcb()) keep_screen("notes_in_status_bar.png");
  app_reset_file_dialogs();
  app_dispatch_command(105, 0);
}

void open_window(void (*session)(), const std::vector<std::string>& args) {
  SampleFolder folder;
  folder.draw_every(50);  // what is looked at comes after the runs and at their stops
  failures.clear();
  session_ran = false;
  const int32_t english = ui_english;
  app_loop_started_hook = session;
  std::vector<std::string> words{"zorvek"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  EXPECT_EQ(app_main(static_cast<int>(words.size()), argv.data()), 0);
  app_loop_started_hook = nullptr;
  plat_set_message_handler(nullptr);
  ui_english = english;
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

// The unattended run through the window: STOP is clicked as the run starts (from the window's
// run-start service, so that a fast run cannot end first), G once it holds.
int32_t holds_seen = 0;
bool stop_clicked = false;
RunWindowHooks window_hooks;
void click_stop_at_run_start(int32_t running) {
  if (window_hooks.set_menus_for_run) window_hooks.set_menus_for_run(running);
  if (!running || stop_clicked) return;
  stop_clicked = true;
  const PanelRect r = panel_cells[PANEL_CELL_RUN_STOP].rect;
  QTest::mouseClick(panel_widget, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

void batch_session() {
  if (main_window == nullptr) return;
  session_ran = true;
  expect(run_mode == 0, "the session comes before the unattended run");
  window_hooks = run_window_hooks;
  run_window_hooks.set_menus_for_run = click_stop_at_run_start;
  expect(QTest::qWaitForWindowExposed(main_window, 30000), "the window is shown");
  const bool held = wait_for([] {
    return worker_paused.load() != 0 || (stop_clicked && run_mode == 0) || !main_window->isVisible();
  }, gui_test::run_deadline_ms) && worker_paused.load() != 0;
  expect(stop_clicked, "the unattended run started");
  expect(held, "STOP holds the -X50 run");
  if (!held) return;
  // The hold stays: the window shows it until the user goes on.
  expect(wait_for([] { return blink_timer_running != 0; }), "the hold is shown");
  expect(gui_test::flush_posted() && worker_paused.load() != 0 && run_mode != 0, "the run still holds");
  ++holds_seen;
  QTest::keyClick(main_window, Qt::Key_G);
  expect(worker_paused.load() == 0, "G resumes it");
  // The run goes on to its end; the unattended run then closes the window itself.
}

}  // namespace

TEST(RunStopWindow, StopIsShownUnderTheBoxThenTheStartAndTheIKeySwapsBetweenThem) {
  open_window(stop_session, {});
}

TEST(RunStopWindow, CutAndShowResultEndsAsRealCutAndEveryDefineNamesTheProgram) {
  open_window(result_session, {});
}

TEST(RunStopWindow, WorkerWarningIsShownByTheWindowAndTheNotesAreListedInTheLog) {
  open_window(warning_session, {});
}

TEST(RunStopWindow, UnattendedRunThroughTheWindowHoldsAtStopAndGoesOn) {
  // An unattended run is the program's first and only session: it runs in a process of its own
  // (this test program again, with this test alone), not after the sessions of other tests.
  if (std::getenv("ZORVEK_RUN_STOP_CHILD") == nullptr) {
    // This process's own program through its link in /proc, which holds even when a build has
    // replaced the file since the process started (its path then names the new one, or nothing).
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX ZORVEK_RUN_STOP_CHILD=1 '" + self +
                                "' --gtest_filter=RunStopWindow.UnattendedRunThroughTheWindowHoldsAtStopAndGoesOn";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return;
  }
  // Single block and M00 pass unheld in the unattended run; STOP holds it.
  std::string text = "%\nG90 G54 G0 X0. Y0. Z50.\nM00\n";
  for (int i = 1; i <= 40; ++i) text += "G1 X" + std::to_string(i % 2 ? 40 : 0) + ". F2000.\n";
  text += "M30\n%\n";
  holds_seen = 0;
  stop_clicked = false;
  {
    SampleFolder folder;
    std::ofstream("batch.nc", std::ios::binary) << text;
    failures.clear();
    session_ran = false;
    app_loop_started_hook = batch_session;
    std::vector<std::string> words{"zorvek", "zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl",
                                   (folder.path() / "batch.nc").string(), "-X50"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    EXPECT_EQ(app_main(static_cast<int>(words.size()), argv.data()), 0);
    app_loop_started_hook = nullptr;
    plat_set_message_handler(nullptr);
    EXPECT_TRUE(session_ran);
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_NE(folder.read("zorvek.log").find("batch.nc"), std::string::npos);
  }
  EXPECT_EQ(holds_seen, 1);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace run_stop_window_test
