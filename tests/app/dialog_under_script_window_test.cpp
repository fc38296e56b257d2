// A modal dialog left open while a macro script reads a controller file or sets a pitch or the
// check modes: the dialog shows what the script's line read or set as soon as the line has run, and
// its OK stores that, never the values it was opened with (an OK that wrote the old offsets back
// would also have rewritten the offset memories of the controller file just read).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <fstream>
#include <sstream>
#include <string>

#include "app/app_dialog_windows.h"
#include "app/app_settings_commands.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "dialogs/check_settings_dialogs.h"
#include "dialogs/dialog_window.h"
#include "dialogs/offset_table_dialog.h"
#include "dialogs/pitch_dialog.h"
#include "dialogs/view_settings_dialogs.h"
#include "dialogs/work_coordinates_dialog.h"
#include "gui_test_support.h"
#include "main_window_session.h"
#include "simulation/sim_reset.h"
#include "simulation/status_texts.h"

namespace dialog_under_script_window_test {

namespace {

using gui_test::wait_for;

// The samples' controller with other offsets and switches: D01 7.25 where it holds 5, D21 3.5 where
// it holds none, G54 at X-40 where -50, block skip switches 1 and 3 where 1.
std::string other_controller(const SampleFolder& folder) {
  std::string text = folder.read("hanuc.ctl");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"MEMORY D01= 5.000000", "MEMORY D01= 7.250000"},
                                 {"MEMORY G54= (-50,", "MEMORY G54= (-40,"},
                                 {"MEMORY D01=", "MEMORY D21= 3.500000,0.000000\nMEMORY D01="},
                                 {"OPTIONAL BLOCK SKIP=1", "OPTIONAL BLOCK SKIP=1,3"}}) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

std::string field_text(QDialog* d, int32_t id) {
  auto* field = d->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(id));
  return field != nullptr ? field->text().trimmed().toStdString() : "(no field " + std::to_string(id) + ")";
}

// Whether the button at `place` (from 0, top down) of a group of the check dialog is checked.
bool checked(QDialog* d, int32_t id, int32_t place) {
  auto* button = d->findChild<QAbstractButton*>(QStringLiteral("check_%1_%2").arg(id).arg(place));
  return button != nullptr && button->isChecked();
}

struct Case {
  const char* lines;       // the script's lines run while the dialog is open
  void (*prepare)(QDialog* d);  // what the user did in the dialog before (may be null)
  int32_t template_id;     // the dialog
  int32_t offset_mode;     // the offset dialog's kind (0 D, 1 H)
  // What the dialog shows of the values the lines read or set ("" before the lines ran).
  std::string (*shown)(QDialog* d);
  const char* shown_after;
  // The settings after the dialog's OK: the lines' values, or what holds the old ones.
  bool (*stored)(std::string& what);
};

const Case kCases[] = {
    // The D codes' second page (D21-D40) shown: it stays shown with the values read.
    {"LOAD_CTL other.ctl\n",
     [](QDialog* d) {
       if (auto* tabs = d->findChild<QTabBar*>()) tabs->setCurrentIndex(1);
     },
     234, 0, [](QDialog* d) { return field_text(d, TOOL_OFFSET_ID_OFFSET_FIRST); }, "3.500",
     [](std::string& what) {
       std::ifstream file("other.ctl");
       std::stringstream text;
       text << file.rdbuf();
       what = "D01 " + std::to_string(radius_offsets[1]) + ", D21 " + std::to_string(radius_offsets[21]);
       return radius_offsets[1] == 7.25f && radius_offsets[21] == 3.5f &&
              text.str().find("MEMORY D01= 7.25") != std::string::npos;
     }},
    {"LOAD_CTL other.ctl\n", nullptr, 236,  0,
     [](QDialog* d) {
       auto on = [d](int32_t n) {
         auto* box = d->findChild<QAbstractButton*>(QStringLiteral("check_%1").arg(BLOCK_SKIP_ID_FIRST + n - 1));
         return box != nullptr && box->isChecked();
       };
       return std::string(on(1) ? "1" : "") + (on(3) ? "3" : "");
     },
     "13",
     [](std::string& what) {
       what = std::to_string(optional_block_skip_switches[1]) + std::to_string(optional_block_skip_switches[3]);
       return what == "11";
     }},
    {"LOAD_CTL other.ctl\n", nullptr, 263, 0, [](QDialog* d) { return field_text(d, dlg_work_coordinates_field(0, 0)); },
     "-40.000",
     [](std::string& what) {
       what = "G54 X " + std::to_string(work_offsets[1][0]);
       return work_offsets[1][0] == -40.0;
     }},
    {"SET_PITCH 2.5,0.75\n", nullptr, 139, 0,
     [](QDialog* d) { return field_text(d, PITCH_ID_WORK) + " " + field_text(d, PITCH_ID_MOVE); }, "2.500 0.750",
     [](std::string& what) {
       what = std::to_string(initial_work_pitch) + " " + std::to_string(move_pitch_length);
       return initial_work_pitch == 2.5 && move_pitch_length == 0.75 && work_pitch_auto == 0 && move_pitch_auto == 0;
     }},
    {"SET_INTERFERENCE_CHECK YSYS\n", nullptr, 272, 0,
     [](QDialog* d) {
       return std::string(checked(d, CUTTING_CHECK_ID_RAPID, 1) && checked(d, CUTTING_CHECK_ID_HOLDER, 4) &&
                                  checked(d, CUTTING_CHECK_ID_LENGTH, 2) && checked(d, CUTTING_CHECK_ID_BOTTOM, 3)
                              ? "YSYS"
                              : "other modes");
     },
     "YSYS",
     [](std::string& what) {
       what = std::to_string(rapid_check_mode) + std::to_string(holder_check_mode) + std::to_string(length_check_mode) +
              std::to_string(bottom_check_mode);
       return what == "1423";
     }},
};

const Case* current = nullptr;

TEST(DialogUnderScript, ADialogOpenWhileAScriptReadsOrSetsShowsAndKeepsWhatTheLineGave) {
  const int32_t kept_mode = app_offset_dialog_mode;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.lines) + " under template " + std::to_string(c.template_id));
    SampleFolder folder;
    gui_test::use_english_captions();
    std::ofstream(folder.path() / "other.ctl") << other_controller(folder);
    // The script waits at its start until the dialog is open, and at its end until the test has
    // closed the dialog.
    std::ofstream(folder.path() / "set.mac") << "EXEC sh start.sh\n" << c.lines << "EXEC sh hold.sh\n";
    std::ofstream(folder.path() / "start.sh") << "while [ ! -e start ]; do sleep 0.05; done\n";
    std::ofstream(folder.path() / "hold.sh") << "while [ ! -e go ]; do sleep 0.05; done\n";
    def_reset_state();
    sim_reset_state();
    current = &c;
    app_offset_dialog_mode = c.offset_mode;
    const int rc = gui_test::run_main_window([] {
      QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
      const auto macro_at = [macro](const char* text) {
        return wait_for([macro, text] { return macro->property("full_text").toString() == QLatin1String(text); });
      };
      gui_test::check(macro_at("Running macro: EXEC sh start.sh"), "the macro waits at its start");
      std::string before, after;
      gui_test::when_modal<QDialog>([&](QDialog* d) {
        if (current->prepare != nullptr) current->prepare(d);
        before = current->shown(d);
        std::ofstream("start") << "";
        gui_test::check(macro_at("Running macro: EXEC sh hold.sh"), "the script's lines ran under the dialog");
        const bool shown = wait_for([&] { return (after = current->shown(d)) == current->shown_after; });
        gui_test::check(shown, "the open dialog shows " + std::string(current->shown_after) + ", not " + after +
                                   " (it showed " + before + " before the lines ran)");
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("ok"));
        gui_test::check(ok != nullptr, "the dialog has its OK");
        if (ok != nullptr) ok->click();
        if (d->isVisible()) d->reject();
      });
      const int32_t accepted = app_run_dialog_window(current->template_id);
      gui_test::check(accepted == 1, "the dialog closed with its OK");
      std::string what;
      const bool kept = current->stored(what);
      gui_test::check(kept, "OK kept what the script's lines gave: " + what);
      std::ofstream("go") << "";
      gui_test::check(macro_at("Complete Macro"), "the macro completed");
    }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "set.mac"});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
  }
  app_offset_dialog_mode = kept_mode;
  current = nullptr;
}

}  // namespace

}  // namespace dialog_under_script_window_test
