// Every line of a macro script shows what it changed before the script goes on, with nothing else
// happening in the window (no mouse, no resize, no later line, no end of the script): the check
// marks of the menus follow what a controller file read sets (its stop position and tool centre
// control) and what a key line switched, and the title names what the lines read. The script holds
// after its lines (an EXEC that waits for a file), so the window is looked at while the script is
// still running. A controller file read without a script (dropped on the window, read as the
// menu reads it) is checked in the menus as well. A dialog open while a line loads a work shows the
// pitch the work brought, and its OK keeps it.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <fstream>
#include <string>
#include <vector>

#include "app/app_dialog_windows.h"
#include "app/app_drop.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "dialogs/pitch_dialog.h"
#include "definitions/view_settings.h"
#include "gui_test_support.h"
#include "main_window_session.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "simulation/sim_reset.h"
#include "simulation/status_texts.h"
#include "workmodel/work_model.h"

namespace script_line_shown_window_test {

namespace {

using gui_test::wait_for;

// The sample controller with another line put in place of one of its own.
std::string controller_with(const SampleFolder& folder, const std::string& from, const std::string& to) {
  std::string text = folder.read("hanuc.ctl");
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The checked items of a menu group, by command id.
std::string checked_of(int32_t first, int32_t last) {
  std::string out;
  for (int32_t id = first; id <= last; ++id) {
    QAction* a = app_find_menu_action(main_menu, id);
    if (a != nullptr && a->isChecked()) out += (out.empty() ? "" : ",") + std::to_string(id);
  }
  return out.empty() ? "none" : out;
}

struct Case {
  const char* lines;
  // What the window must show once the lines ran; what it shows goes into what.
  bool (*shown)(std::string& what);
};

// The stop position of the Run menu is the one the controller read names (NONE .. DEFINE give
// 32853 .. 32857), and the tool centre control's the one it gives (NO, TYPE1, TYPE2: 32897 ..).
bool stop_and_tcp_checks(std::string& what, int32_t stop_mode, int32_t tcp) {
  const std::string stop = checked_of(32853, 32857), centre = checked_of(32897, 32899);
  what = "stop position " + stop + " (the file's " + std::to_string(block_stop_mode) + "), tool centre control " +
         centre + " (the file's " + std::to_string(tcp_mode) + ")";
  return block_stop_mode == stop_mode && tcp_mode == tcp && stop == std::to_string(32853 + stop_mode) &&
         centre == std::to_string(32897 + tcp);
}

const Case kCases[] = {
    // osp.ctl stops at M01 too; hanuc.ctl at M00 (NORMAL), with no tool centre control.
    {"LOAD_CTL osp.ctl\n", [](std::string& what) { return stop_and_tcp_checks(what, 2, 0); }},
    {"LOAD_CTL osp.ctl\nLOAD_CTL hanuc.ctl\n", [](std::string& what) { return stop_and_tcp_checks(what, 1, 0); }},
    {"LOAD_CTL single_tcp.ctl\n", [](std::string& what) { return stop_and_tcp_checks(what, 3, 1); }},
    // A machine file read reads its controller again, and the machine named last is the one shown.
    {"LOAD_CTL single_tcp.ctl\nLOAD_MTL head_5axis.mtl\n",
     [](std::string& what) {
       const bool checks = stop_and_tcp_checks(what, 3, 1);
       const std::string title = main_window->windowTitle().toStdString();
       what += ", title " + title;
       return checks && title == sim_main_title_text() && title.find("head_5axis") != std::string::npos;
     }},
    // The path display a key line switched on is checked; the next program switches it off.
    {"SELECT_NCDATA job_default.nc\nKEY F6\n",
     [](std::string& what) {
       what = "path display " + checked_of(32777, 32777) + " (" + std::to_string(path_display) + ")";
       return path_display == 1 && checked_of(32777, 32777) == "32777";
     }},
    {"SELECT_NCDATA job_default.nc\nKEY F6\nSELECT_NCDATA face_default.nc\n",
     [](std::string& what) {
       what = "path display " + checked_of(32777, 32777) + " (" + std::to_string(path_display) + ")";
       return path_display == 0 && checked_of(32777, 32777) == "none";
     }},
};

}  // namespace

TEST(ScriptLineShown, WhatAControllerReadSetsIsCheckedInTheMenusAtOnce) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines);
    SampleFolder folder;
    gui_test::use_english_captions();
    std::ofstream(folder.path() / "single_tcp.ctl")
        << controller_with(folder, "STOP OPTION=NORMAL", "STOP OPTION=SINGLE\nTOOL CENTER CONTROL=TYPE1");
    // The script waits at its start until the test watches, and after the lines until the test
    // has looked at what they left.
    std::ofstream(folder.path() / "set.mac") << "EXEC sh start.sh\n" << c.lines << "EXEC sh hold.sh\n";
    std::ofstream(folder.path() / "start.sh") << "while [ ! -e start ]; do sleep 0.05; done\n";
    std::ofstream(folder.path() / "hold.sh") << "while [ ! -e go ]; do sleep 0.05; done\n";
    def_reset_state();
    sim_reset_state();
    static const Case* current;
    current = &c;
    const int rc = gui_test::run_main_window([] {
      QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
      const auto macro_at = [macro](const char* text) {
        return wait_for([macro, text] { return macro->property("full_text").toString() == QLatin1String(text); });
      };
      gui_test::check(macro_at("Running macro: EXEC sh start.sh"), "the macro waits at its start");
      const std::string before = checked_of(32853, 32857) + " / " + checked_of(32897, 32899);
      std::ofstream("start") << "";
      // The script is at its second hold once the lines ran; nothing but the lines has acted since.
      gui_test::check(macro_at("Running macro: EXEC sh hold.sh") && gui_test::flush_posted(), "the macro ran to its hold");
      std::string what;
      const bool shown = current->shown(what);
      gui_test::check(shown, "the menus show what the lines did: " + what + " (before them: " + before + ")");
      const std::string title = main_window->windowTitle().toStdString();
      gui_test::check(title == sim_main_title_text(), "the title is the state's: " + title + ", not " + sim_main_title_text());
      std::ofstream("go") << "";
      gui_test::check(macro_at("Complete Macro"), "the macro completed");
    }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "set.mac"});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
  }
}

// The same read without a script: the controller file dropped on the window.
TEST(ScriptLineShown, ADroppedControllerIsCheckedInTheMenusAtOnce) {
  SampleFolder folder;
  gui_test::use_english_captions();
  std::ofstream(folder.path() / "single_tcp.ctl")
      << controller_with(folder, "STOP OPTION=NORMAL", "STOP OPTION=SINGLE\nTOOL CENTER CONTROL=TYPE1");
  def_reset_state();
  sim_reset_state();
  const std::string dropped = (folder.path() / "single_tcp.ctl").string();
  const int rc = gui_test::run_main_window([&dropped] {
    std::string what;
    const bool start_checked = stop_and_tcp_checks(what, 1, 0);
    gui_test::check(start_checked, "the start's controller is checked: " + what);
    app_drop_files({dropped}, 0);
    const bool drop_checked = stop_and_tcp_checks(what, 3, 1);
    gui_test::check(drop_checked, "the dropped controller is checked: " + what);
  }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"});
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
}

// A work loaded by a script line brings its own pitch: a pitch dialog open meanwhile shows it, and
// its OK keeps it (an OK that wrote the pitch it was opened with back would give the next stock and
// the moving pitch the old work's pitch).
TEST(ScriptLineShown, AnOpenPitchDialogShowsThePitchOfAWorkTheScriptLoads) {
  SampleFolder folder;
  gui_test::use_english_captions();
  // The script first makes a work of pitch 0.5 and sets the pitch back to 1, then waits until the
  // dialog is open, loads that work and waits until the test has closed the dialog.
  std::ofstream(folder.path() / "set.mac") << "SET_PITCH 0.5\nLOAD_WORK step_block.stl\nSAVE_WORK half.dme\nSET_PITCH 1\n"
                                              "EXEC sh start.sh\nLOAD_WORK half.dme\nEXEC sh hold.sh\n";
  std::ofstream(folder.path() / "start.sh") << "while [ ! -e start ]; do sleep 0.05; done\n";
  std::ofstream(folder.path() / "hold.sh") << "while [ ! -e go ]; do sleep 0.05; done\n";
  def_reset_state();
  sim_reset_state();
  const int rc = gui_test::run_main_window([] {
    QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
    const auto macro_at = [macro](const char* text) {
      return wait_for([macro, text] { return macro->property("full_text").toString() == QLatin1String(text); });
    };
    gui_test::check(macro_at("Running macro: EXEC sh start.sh"), "the macro waits at its start");
    gui_test::when_modal<QDialog>([&macro_at](QDialog* d) {
      auto* field = d->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(PITCH_ID_WORK));
      const auto shown = [field] { return field != nullptr ? field->text().trimmed().toStdString() : "(no field)"; };
      const std::string before = shown();
      std::ofstream("start") << "";
      gui_test::check(macro_at("Running macro: EXEC sh hold.sh"), "the script loaded the work under the dialog");
      const bool follows = wait_for([&shown] { return shown() == "0.500"; });
      gui_test::check(follows, "the open dialog shows the loaded work's pitch 0.500, not " + shown() + " (it showed " +
                                   before + " before)");
      if (auto* ok = d->findChild<QPushButton*>(QStringLiteral("ok"))) ok->click();
      if (d->isVisible()) d->reject();
    });
    gui_test::check(app_run_dialog_window(139) == 1, "the dialog closed with its OK");
    const bool kept = initial_work_pitch == 0.5 && work_pitch == 0.5;
    gui_test::check(kept, "OK kept the loaded work's pitch: " + std::to_string(initial_work_pitch) + ", the work's " +
                              std::to_string(work_pitch));
    std::ofstream("go") << "";
    gui_test::check(macro_at("Complete Macro"), "the macro completed");
  }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "set.mac"});
  work_model_reset();
  work_defined = 0;
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
}

}  // namespace script_line_shown_window_test
