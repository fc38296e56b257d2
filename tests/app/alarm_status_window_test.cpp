// What the window keeps of a stop once its box is closed. A run ended by an alarm (a rapid into the
// stock, an overtravel) is back at its start after the box, the block line naming the program: the
// status bar keeps the Result line with the alarm's line and block, and the alarm below it, and a
// second run stops at the same line. Report Output and Select and Define Optimum Work of a program
// the check refuses name the line and block in their box, as a refused run does, and the status bar
// says that no report was written (no stock fitted) and why.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_commands.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app_test_support.h"
#include "definitions/definitions_reset.h"
#include "gui_test_support.h"
#include "main_window_session.h"
#include "sample_block.h"
#include "simulation/sim_reset.h"

namespace alarm_status_window_test {

namespace {

using gui_test::wait_for;

// A pass beside the sample stock, then the block of the case as line 9.
std::string program_with(const std::string& line9) {
  return "%\nO100\nG90 G54 G17 G21\nT1 M6\nS3000 M3\nG43 H1 G0 X-60. Y0. Z10.\nG0 Z-3.\nG1 X-30. F500\n" + line9 +
         "\nG0 Z50.\nM30\n%\n";
}

}  // namespace

TEST(AlarmStatusWindow, ARunEndedByAnAlarmKeepsItsLineBlockAndReasonInTheStatusBarAfterTheBox) {
  struct Case {
    const char* block;   // line 9
    const char* result;  // the summary's Result words
    const char* reason;  // the alarm
  };
  const Case cases[] = {
      {"G0 X20.", "ended by an alarm", "The tool was dameged. (G00 interference)"},
      {"G1 Y-400.", "overtravel", "Over Stroke of Y-axis!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    SampleFolder folder;
    folder.draw_every(50);  // what is looked at comes after the stop
    gui_test::use_english_captions();
    std::ofstream(folder.path() / "alarm.nc", std::ios::binary) << program_with(c.block);
    def_reset_state();
    sim_reset_state();
    static std::string program, boxes;
    static std::string statuses[2];
    program = (folder.path() / "alarm.nc").string();
    boxes.clear();
    statuses[0].clear();
    statuses[1].clear();
    const int rc = gui_test::run_main_window([] {
      app_select_nc_program(program, 1, 0);
      gui_test::check(define_sample_block(), "the sample stock");
      // The same run twice: the user goes on after the box, and the run stops where it did.
      for (std::string& status : statuses) status = gui_test::real_cut_reading_boxes(boxes);
    }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"});
    EXPECT_EQ(rc, 0);
    EXPECT_NE(boxes.find(c.reason), std::string::npos) << boxes;
    const std::string expected = std::string("Result: ") + c.result + " (line 9: " + c.block + ")\n" + c.reason;
    for (const std::string& status : statuses) EXPECT_EQ(status.rfind(expected, 0), 0u) << status;
  }
}

TEST(AlarmStatusWindow, ReportOutputAndOptimumStockOfARefusedProgramNameItsLineAndSayWhatWasNotDone) {
  struct Refusal {
    const char* name;
    const char* controller;
    const char* program;
    const char* where;   // what the box and the status bar name
    const char* reason;  // the interpreter's message
  };
  const Refusal cases[] = {
      {"q_quoted.nc", "hanuc.ctl",
       "%\nO0010\nG90 G17 G21\nT1 M6\nG54 G0 X-10. Y0 S3000 M3\nG43 H1 Z10.\nG1 Z-0.5 F300\nX110.\n"
       "N70 Y6.5 \"NEXT PASS\"\nX-10.\nG0 Z10.\nM30\n%\n",
       "NC error 4, line 9: N70 Y6.5 \"NEXT PASS\"", "10\"\"\" - Invalid Character!"},
      {"q_bignum.nc", "hanuc.ctl",
       "%\nO0010\nG90 G17 G21\nT1 M6\nG54 G0 X-10. Y0 S3000 M3\nG43 H1 Z10.\nG1 Z-0.5 F300\nX110.\n"
       "N70 Y123456789012.\nX-10.\nG0 Z10.\nM30\n%\n",
       "NC error 11, line 9: N70 Y123456789012.", "5\"Y\" - Number out of range!"},
      // The check ends where the program does: the GOTO is named by its own line.
      {"q_goto.min", "osp.ctl",
       "(FACE MILL)\nN1 G15 H1\nN2 T15 M6\nN3 G0 X-30. Y10. S2000 M3\nN4 G56 H15 Z10.\nN5 G1 Z-0.5 F300.\n"
       "N6 GOTO N99\nN7 X130.\nN8 G0 Z10.\nN9 M5\nN10 M2\n",
       "NC error 12, line 7: N6 GOTO N99", "GOTO of line 7 - Target N99 not found after it!"},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.name);
    SampleFolder folder;
    gui_test::use_english_captions();
    std::ofstream(folder.path() / r.name, std::ios::binary) << r.program;
    std::filesystem::remove(folder.path() / "verify.txt");
    def_reset_state();
    sim_reset_state();
    static std::string program, boxes[2], status[2];
    static int work_after_fit;
    program = (folder.path() / r.name).string();
    for (int i = 0; i < 2; ++i) boxes[i].clear(), status[i].clear();
    work_after_fit = -1;
    const int rc = gui_test::run_main_window([] {
      app_select_nc_program(program, 1, 0);
      gui_test::read_next_box(boxes[0]);
      app_dispatch_command(32773, 0);  // NC Data > Report Output
      gui_test::check(wait_for([] {
                        status[0] = gui_test::status_message();
                        return status[0].rfind("Report not written", 0) == 0;
                      }),
                      "the status bar says no report was written");
      // NC Data > Select and Define Optimum Work: the same refusal, and no stock.
      gui_test::read_next_box(boxes[1]);
      app_select_nc_program(program, 1, 1);
      gui_test::check(wait_for([] {
                        status[1] = gui_test::status_message();
                        return status[1].rfind("No stock fitted", 0) == 0;
                      }),
                      "the status bar says no stock was fitted");
      work_after_fit = work_defined;
    }, {"zorvek.ini", "atc.ttl", r.controller, "oguma.mtl"});
    EXPECT_EQ(rc, 0);
    const char* const what[2] = {"Report not written: ", "No stock fitted: "};
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(boxes[i].find(r.where) != std::string::npos && boxes[i].find(r.reason) != std::string::npos &&
                  boxes[i].find(r.name) != std::string::npos)
          << boxes[i];
      EXPECT_EQ(status[i], what[i] + std::string(r.where) + "\n" + r.reason);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "verify.txt"));
    EXPECT_EQ(work_after_fit, 0);
  }
}

}  // namespace alarm_status_window_test
