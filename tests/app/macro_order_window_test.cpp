// A macro script run in the window does what a user would, in the script's order: selecting a
// program leaves the stock as it is (none stays none), and what a KEY starts (F5's cut and show
// result) is over before the script's next command runs; a window closed while the script waits
// for its run ends the script with it.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_layout.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/work_save_command.h"
#include "definitions/settings.h"
#include "nc/program_file.h"
#include "run/run_state.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "simulation/status_texts.h"
#include "workmodel/work_model.h"
#include "main_window_session.h"

namespace macro_order_window_test {

namespace {

using namespace gui_test;

// The script has ended: its cell says so and its thread is gone (nothing of it runs into the next
// session).
bool macro_complete() {
  return status_bar_labels[STATUS_BAR_PART_COUNT - 1]->property("full_text").toString() == QStringLiteral("Complete Macro") &&
         sim_thread_running(THREAD_AUTOMATION) == 0;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The current work's extent as "xmin ymin zmin xmax ymax zmax", or "none".
std::string work_extent() {
  if (work_defined == 0) return "none";
  const WorkModel& w = work_models[current_work_index];
  std::string t;
  for (const double v : {w.extent_min[0], w.extent_min[1], w.extent_min[2], w.extent_max[0], w.extent_max[1], w.extent_max[2]})
    t += std::to_string(v) + " ";
  return t;
}

}  // namespace

// SELECT_NCDATA with no stock leaves none (the panel says so), with a stock leaves that stock; a
// program named a second time changes nothing either.
TEST(MacroOrderWindow, SelectingAProgramKeepsTheStockAsItIs) {
  struct Case {
    const char* script;
    bool stock;
  };
  for (const Case& c : {Case{"SELECT_NCDATA job_default.nc\nSELECT_NCDATA face_default.nc\n", false},
                        Case{"SELECT_NCDATA job_default.nc\nCUT(RESULT)\nUNDO\nSELECT_NCDATA face_default.nc\n", true}}) {
    SCOPED_TRACE(c.script);
    sim_reset_state();  // no macro cell of the case before
    SampleFolder folder;
    folder.draw_every(50);
    use_english_captions();
    std::ofstream("select.mac") << c.script;
    static bool with_stock;
    with_stock = c.stock;
    const int rc = run_main_window(
        [] {
          check(wait_for(macro_complete), "the macro completes");
          check(std::string(nc_file_path).find("face_default.nc") != std::string::npos,
                std::string("the last program is selected: ") + nc_file_path);
          if (!with_stock) {
            check(work_defined == 0, "no stock was defined: " + work_extent());
            check(panel_cells[PANEL_CELL_WORK_VALUE + 1].text.find("undefined") != std::string::npos,
                  "the panel's work rows say undefined: " + panel_cells[PANEL_CELL_WORK_VALUE + 1].text);
          } else {
            // The stock of the settings, as the CUT defined it (its cut undone).
            const double* lo = stock_min_corner;
            const double* hi = stock_max_corner;
            const WorkModel& w = work_models[current_work_index];
            bool same = work_defined != 0;
            for (int k = 0; k < 3 && same; ++k)
              same = std::fabs(w.extent_min[k] - std::min(lo[k], hi[k])) < 1e-6 &&
                     std::fabs(w.extent_max[k] - std::max(lo[k], hi[k])) < 1e-6;
            check(same, "the stock of the settings stays: " + work_extent());
          }
        },
        {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "select.mac"});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
  }
}

// KEY F5 (to the view) and KEY F (to the main window, no command) run in their place: the work the
// next SAVE_WORK writes is the work after F5's whole run, as the window holds it at the end, and
// not the stock saved before the key.
TEST(MacroOrderWindow, AKeysRunIsOverBeforeTheNextCommand) {
  SampleFolder folder;
  folder.draw_every(50);
  use_english_captions();
  const std::filesystem::path before = folder.path() / "before.dme", after = folder.path() / "after.dme",
                              end = folder.path() / "end.dme";
  // The CUT defines the stock, UNDO takes its cut back: the stock is saved before the key.
  std::ofstream("key.mac") << "SELECT_NCDATA face_default.nc\nCUT(RESULT)\nUNDO\nSAVE_WORK \"" << before.string()
                           << "\"\nKEY F5\nKEY F\nSAVE_WORK \"" << after.string() << "\"\n";
  static std::string end_path;
  end_path = end.string();
  const int rc = run_main_window(
      [] {
        check(wait_for(macro_complete, run_deadline_ms), "the macro completes");
        check(wait_for([] { return run_mode == 0; }, run_deadline_ms), "no run is left going");
        check(work_defined != 0 && app_save_work(1, end_path) == 1, "the work saved at the end");
      },
      {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "key.mac"});
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
  const std::string stock = file_text(before), saved = file_text(after), at_end = file_text(end);
  ASSERT_FALSE(stock.empty() || at_end.empty()) << "the stock and the end's work are saved";
  EXPECT_TRUE(stock != at_end) << "F5's run cut the stock";
  EXPECT_TRUE(saved == at_end) << "SAVE_WORK after the key wrote the work after the key's run (" << saved.size()
                               << " bytes against " << at_end.size() << (saved == stock ? ", the stock's" : "") << ")";
}

// The window closed while the script's cut holds at M00: the script learns that its run was
// aborted and breaks off at its next line before the program returns, rather than waiting on a
// call the ended event loop no longer serves (the shut-down then waited out its bound, left the
// thread running and freed the tables under it). A CONTINUE after the run does not take it on:
// nothing after the window's close runs (here an outside program that would leave a mark).
TEST(MacroOrderWindow, ClosingTheWindowDuringTheScriptsCutEndsTheScriptWithIt) {
  SampleFolder folder;
  use_english_captions();
  const std::filesystem::path mark = folder.path() / "mark.sh";
  std::ofstream(mark) << "#!/bin/sh\ntouch '" << (folder.path() / "ran").string() << "'\n";
  std::filesystem::permissions(mark, std::filesystem::perms::owner_all);
  std::ofstream("held.nc") << "%\nG90 G54 G00 X0 Y0 Z50.\nM00\nG01 X10. F500\nM30\n%\n";
  std::ofstream("held.mac") << "SELECT_NCDATA held.nc\nCUT(REAL)\nCONTINUE\nEXEC \"" << mark.string() << "\"\n";
  run_main_window([] { check(wait_for([] { return blink_timer_running != 0; }, run_deadline_ms), "the cut holds at M00"); },
                  {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "held.mac"});
  EXPECT_EQ(sim_status_macro_text(), "Break Macro: CONTINUE");
  EXPECT_EQ(sim_thread_running(THREAD_AUTOMATION), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "ran"));
}

}  // namespace macro_order_window_test
