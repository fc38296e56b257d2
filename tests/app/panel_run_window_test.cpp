// The information panel's block line and axis values during runs from the main window: a run held
// inside a called sub-program shows the sub-program's name as the label and the line number in
// front of the block, back in the main program the line number again; a run held under
// cylindrical interpolation shows the circumference axis as its angle and the radius in the CR cell,
// and the status bar's mode cell follows G7.1 and its cancel while a run goes. A machine file read
// from the menu moves the drawn machine and tool where the new machine puts the programmed point;
// the rotary rows name the machine's own axes however its file came in.
#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_file_dialogs.h"
#include "app/app_layout.h"
#include "app/app_main.h"
#include "app/app_run.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "app_test_support.h"
#include "main_window_session.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "simulation/position_update.h"
#include "view/frame_renderer.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "gui_test_support.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/run_state.h"
#include "simulation/run_control.h"
#include "simulation/sim_reset.h"

namespace panel_run_window_test {

namespace {

using gui_test::wait_for;

std::vector<std::string> failures;
std::string chosen_program;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

int32_t choose_program(QWidget*, FileDialogRequest& r) {
  r.path = chosen_program;
  r.chosen_index = 2;
  return 1;
}

const std::string& cell(int32_t id) { return panel_cells[id].text; }

std::string value(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "\t\t%9.3f", x);
  return b;
}

// Selects the program from the menu and starts a real cut that holds at M00.
void select_and_run(const std::string& name, const char* text) {
  chosen_program = (std::filesystem::current_path() / name).string();
  std::ofstream(chosen_program, std::ios::binary) << text;
  app_dispatch_command(32771, 0);
  expect(std::string(nc_file_path) == chosen_program, "selected " + name);
  block_stop_mode = 1;  // hold at M00
  app_dispatch_command(32774, 0);
  expect(run_mode == 1, "real cut started for " + name);
}

bool held() { return blink_timer_running != 0; }

// The status bar's mode cell as each redraw of a run leaves it.
std::vector<std::string> mode_cell_texts;
void (*window_redraw)() = nullptr;
void note_mode_cell() {
  if (window_redraw) window_redraw();
  app_apply_status_display();
  const std::string text = status_bar_labels[6]->text().toStdString();
  if (mode_cell_texts.empty() || mode_cell_texts.back() != text) mode_cell_texts.push_back(text);
}

void resume_until_held_or_ended() {
  QTest::keyClick(main_window, Qt::Key_G);
  expect(wait_for([] { return held() || run_mode == 0; }), "held again or ended");
}

void panel_session() {
  if (main_window == nullptr) return;
  session_ran = true;
  record_messages();
  ui_english = 1;
  app_set_file_chooser(choose_program);

  // A main program that holds, calls the file O1000 (which holds on its line 3) and holds again
  // after it.
  std::ofstream("O1000", std::ios::binary) << "O1000\nG01 X10. F500\nM00\nG01 X20.\nM99\n";
  select_and_run("calls_sub.nc", "%\nG90 G54 G00 X0 Y0 Z50.\nM00\nM198 P1000\nM00\nM30\n%\n");
  expect(wait_for(held), "held in the main program");
  expect(cell(PANEL_CELL_BLOCK_LABEL) == "\t\t3:", "main program label: " + cell(PANEL_CELL_BLOCK_LABEL));
  expect(cell(PANEL_CELL_BLOCK_TEXT) == "M00", "main program block: " + cell(PANEL_CELL_BLOCK_TEXT));
  resume_until_held_or_ended();
  expect(cell(PANEL_CELL_BLOCK_LABEL) == "\t\tO1000", "sub-program label: " + cell(PANEL_CELL_BLOCK_LABEL));
  expect(cell(PANEL_CELL_BLOCK_TEXT) == "       3:M00", "sub-program block: " + cell(PANEL_CELL_BLOCK_TEXT));
  expect(cell(PANEL_CELL_AXIS_VALUE) == value(10.0), "X in the sub-program: " + cell(PANEL_CELL_AXIS_VALUE));
  resume_until_held_or_ended();
  expect(cell(PANEL_CELL_BLOCK_LABEL) == "\t\t5:", "back in the main program: " + cell(PANEL_CELL_BLOCK_LABEL));
  expect(cell(PANEL_CELL_BLOCK_TEXT) == "M00", "main program block again: " + cell(PANEL_CELL_BLOCK_TEXT));
  resume_until_held_or_ended();
  expect(wait_for([] { return run_mode == 0; }, gui_test::run_deadline_ms), "first run ended");

  // Cylindrical interpolation about the Y axis (G19) on a radius of 20: 10 mm along the
  // circumference is 10 / (20 pi / 180) degrees.
  select_and_run("cylinder.nc",
                 "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG19\nG07.1 C20.\nG01 Y10. F200\nM00\nG07.1 C0\nM30\n%\n");
  expect(wait_for(held), "held under cylindrical interpolation");
  expect(cell(PANEL_CELL_AXIS_LABEL + 1) == panel_axis_labels[8][1], "angle label: " + cell(PANEL_CELL_AXIS_LABEL + 1));
  expect(cell(PANEL_CELL_AXIS_LABEL + 4) == "\tCR", "radius label: " + cell(PANEL_CELL_AXIS_LABEL + 4));
  const double degrees = 10.0 / (20.0 * M_PI / 180.0);
  expect(cell(PANEL_CELL_AXIS_VALUE + 1) == value(degrees), "angle: " + cell(PANEL_CELL_AXIS_VALUE + 1));
  expect(cell(PANEL_CELL_AXIS_VALUE + 4) == value(20.0), "radius: " + cell(PANEL_CELL_AXIS_VALUE + 4));
  resume_until_held_or_ended();
  expect(wait_for([] { return run_mode == 0; }, gui_test::run_deadline_ms), "second run ended");

  // The status bar's mode cell follows G7.1 and its cancel while the run goes, without a hold: the
  // texts shown at the run's redraws, each once in their order.
  block_stop_mode = 0;
  mode_cell_texts.clear();
  window_redraw = run_window_hooks.redraw;
  run_window_hooks.redraw = note_mode_cell;
  chosen_program = (std::filesystem::current_path() / "cylinder_on_off.nc").string();
  std::ofstream(chosen_program, std::ios::binary)
      << "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG19\nG07.1 C20.\nG01 Y10. F200\nG07.1 C0\nG00 Z20.\nM30\n%\n";
  app_dispatch_command(32771, 0);
  app_dispatch_command(32774, 0);
  expect(wait_for([] { return run_mode == 0; }, gui_test::run_deadline_ms), "third run ended");
  run_window_hooks.redraw = window_redraw;
  expect(mode_cell_texts == std::vector<std::string>{"Normal", "Cylindrical(C-Z)", "Normal"},
         "mode cell during the run: " + [] {
           std::string all;
           for (const std::string& t : mode_cell_texts) all += "[" + t + "]";
           return all;
         }());
  for (const std::string& m : recorded_messages) failures.push_back("unexpected message: " + m);
  block_stop_mode = 0;
  app_reset_file_dialogs();
  app_dispatch_command(105, 0);
}

}  // namespace

TEST(PanelRunWindow, BlockLineAndAxisValuesFollowSubProgramsAndCylindricalInterpolation) {
  SampleFolder folder;
  // The five-axis round table, so that the cylindrical interpolation has its rotary axis.
  std::stringstream ini;
  ini << std::ifstream(folder.path() / "zorvek.ini", std::ios::binary).rdbuf();
  std::string settings = ini.str();
  const size_t k = settings.find("MACHINE_TABLE=");
  ASSERT_NE(k, std::string::npos);
  settings.replace(k, settings.find_first_of("\r\n", k) - k, "MACHINE_TABLE=table_5axis.mtl");
  std::ofstream(folder.path() / "zorvek.ini", std::ios::binary) << settings;
  failures.clear();
  session_ran = false;
  const int32_t english = ui_english;
  app_loop_started_hook = panel_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  app_loop_started_hook = nullptr;
  plat_set_message_handler(nullptr);
  ui_english = english;
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

namespace {

int32_t choose_head_machine(QWidget*, FileDialogRequest& r) {
  r.path = (std::filesystem::current_path() / "head_5axis.mtl").string();
  r.chosen_index = 1;
  return 1;
}

}  // namespace

// Settings that leave TOOL BASE POINT empty: the head machine takes ARBOR-TOP, where the programmed
// point is the holder's top, so the tool hangs a tool length lower than on the 3-axis machine. Read
// from the menu, the machine file puts the drawn machine there at once, not at the next Define.
TEST(PanelRunWindow, AMachineFileReadFromTheMenuMovesTheDrawnMachineAtOnce) {
  SampleFolder folder;
  std::string settings = folder.read("zorvek.ini");
  const size_t k = settings.find("TOOL BASE POINT=BOTTOM");
  ASSERT_NE(k, std::string::npos);
  settings.replace(k, 22, "TOOL BASE POINT=");
  std::ofstream(folder.path() / "zorvek.ini", std::ios::binary) << settings;
  // A fresh start: an earlier window of this process read a TOOL BASE POINT that an empty one keeps.
  def_reset_state();
  sim_reset_state();
  const int rc = gui_test::run_main_window([] {
    FrameInputs before;
    view_read_frame_inputs(before);
    app_set_file_chooser(choose_head_machine);
    app_dispatch_command(32783, 0);
    app_reset_file_dialogs();
    AxisPosition expected{};
    sim_machine_axes_of(program_position, expected);
    FrameInputs after;
    view_read_frame_inputs(after);
    gui_test::check(std::fabs(expected[2] - before.machine_position[2]) > 50.0,
                    "the head machine puts the spindle elsewhere: " + std::to_string(expected[2]) + " against " +
                        std::to_string(before.machine_position[2]));
    for (int a = 0; a < 5; ++a)
      gui_test::check(std::fabs(after.machine_position[a] - expected[a]) < 1e-9,
                      "axis " + std::to_string(a) + " drawn at " + std::to_string(after.machine_position[a]) +
                          ", the head machine puts it at " + std::to_string(expected[a]));
  }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"});
  EXPECT_EQ(rc, 0);
}

namespace {

std::string rotary_rows() {
  return panel_cells[PANEL_CELL_AXIS_LABEL + 3].text + panel_cells[PANEL_CELL_AXIS_LABEL + 4].text;
}

}  // namespace

// The panel's rotary rows name the head machine's own axes, C about Z and B about Y, with the
// letters the sample controller programs them by (A and C), however the machine file came in: on
// the command line, from the settings file, and read by a macro before and after a controller file.
TEST(PanelRunWindow, RotaryRowsNameTheMachinesOwnAxesHoweverItsFileCameIn) {
  SampleFolder folder;
  gui_test::use_english_captions();
  std::string settings = folder.read("zorvek.ini");
  const size_t k = settings.find("MACHINE_TABLE=oguma.mtl");
  ASSERT_NE(k, std::string::npos);
  settings.replace(k, 23, "MACHINE_TABLE=head_5axis.mtl");
  std::ofstream(folder.path() / "head.ini", std::ios::binary) << settings;
  std::ofstream(folder.path() / "load.mac") << "LOAD_MTL head_5axis.mtl\nLOAD_CTL hanuc.ctl\n";
  const std::vector<std::vector<std::string>> starts = {
      {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "load.mac"},
      {"zorvek.ini", "atc.ttl", "hanuc.ctl", "head_5axis.mtl"},
      {"head.ini"}};
  for (const std::vector<std::string>& args : starts) {
    def_reset_state();
    sim_reset_state();
    static std::string started;
    started = args.back();
    const int rc = gui_test::run_main_window([] {
      QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
      gui_test::check(wait_for([macro] {
                        return rotary_rows() == "\tC(A)\tB(C)" &&
                               (started != "load.mac" ||
                                macro->property("full_text").toString() == QStringLiteral("Complete Macro"));
                      }),
                      "started with " + started + ", the rotary rows read " + rotary_rows() +
                          ", the macro cell " + macro->property("full_text").toString().toStdString());
    }, args);
    EXPECT_EQ(rc, 0) << args.back();
  }
}

}  // namespace panel_run_window_test
