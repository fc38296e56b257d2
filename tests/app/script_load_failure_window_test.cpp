// A script's load whose file is not there is shown in the window, where a user watching it looks:
// the status bar's first part names the file and what went wrong (no box, which would hold the
// script up with nobody to answer it), and the script goes on with its next line to its end.
#include <gtest/gtest.h>

#include <QLabel>
#include <fstream>
#include <string>

#include "app/app_automation.h"
#include "app/app_layout.h"
#include "app/main_window.h"
#include "definitions/settings.h"
#include "run/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "main_window_session.h"

namespace script_load_failure_window_test {

namespace {

using namespace gui_test;

QString status_part(int32_t part) { return status_bar_labels[part]->property("full_text").toString(); }

// The script has ended: its cell says so and its thread is gone.
bool macro_complete() {
  return status_part(STATUS_BAR_PART_COUNT - 1) == QStringLiteral("Complete Macro") &&
         sim_thread_running(THREAD_AUTOMATION) == 0 && sim_thread_running(THREAD_MACRO) == 0;
}

}  // namespace

// Each load command of a script, naming a file that does not exist: the failure stands in the
// status bar with the file's name, and the line after it still runs (its work pitch is taken).
TEST(ScriptLoadFailureWindow, AFailedLoadIsShownAndTheScriptGoesOn) {
  struct Case {
    const char* line;
    const char* missing;
    const char* what;  // a word of the text shown
  };
  for (const Case& c : {Case{"LOAD_TTL", "missing.ttl", "tool table"}, Case{"LOAD_CTL", "missing.ctl", "controller file"},
                        Case{"LOAD_MTL", "missing.mtl", "machine file"}, Case{"LOAD_WORK", "missing.dme", "Work data"},
                        Case{"SELECT_NCDATA", "missing.nc", "NC data"}}) {
    SCOPED_TRACE(c.line);
    sim_reset_state();
    SampleFolder folder;
    use_english_captions();
    std::ofstream("load.mac") << c.line << " " << c.missing << "\nSET_WORK_PITCH 0.75\n";
    static const Case* current;
    current = &c;
    const int rc = run_main_window(
        [] {
          check(wait_for(macro_complete), "the macro completes");
          const std::string shown = status_part(0).toStdString();
          check(shown.find(current->missing) != std::string::npos && shown.find(current->what) != std::string::npos,
                std::string("the status bar names the failed load: \"") + shown + "\"");
          check(initial_work_pitch == 0.75, "the line after the failed load ran: work pitch " +
                                                std::to_string(initial_work_pitch));
          check(QApplication::activeModalWidget() == nullptr, "no box waits for an answer");
        },
        {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "load.mac"});
    // The run's end says it failed as well, in its summary and its exit code.
    EXPECT_EQ(rc, APP_EXIT_AUTOMATION_FAILED);
  }
}

}  // namespace script_load_failure_window_test
