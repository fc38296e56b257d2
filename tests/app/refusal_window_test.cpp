// A program the interpreter refuses, run in the window, says where and why as the unattended run
// does: the box gives the reason with the NC error's number, the line and its block; the status bar
// after it the Result line with the same; the log the program's line with the reason, as an
// unattended run writes it. One program per refusal: a quoted text, a lower-case word, a number
// no word holds, and (OSP dialect) a GOTO whose target never comes, each after a first pass that
// cuts.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app_test_support.h"
#include "definitions/definitions_reset.h"
#include "gui_test_support.h"
#include "main_window_session.h"
#include "simulation/sim_reset.h"

namespace refusal_window_test {

namespace {

struct Refusal {
  const char* name;
  const char* controller;
  const char* bad_line;  // the block the interpreter refuses
  int line;              // its line in the program
  int error;             // the NC error's number
  const char* reason;    // the interpreter's message
};

// A face-milling pass, then the refused block as line 9, then more passes.
std::string program_with(const Refusal& r) {
  if (std::string(r.controller) == "osp.ctl")
    return "(FACE MILL - OSP DIALECT)\nN1 G15 H1\nN2 T15 M6\nN3 G0 X-30. Y10. S2000 M3\nN4 G56 H15 Z10.\n"
           "N5 G1 Z-0.5 F300.\n" + std::string(r.bad_line) + "\nN7 X130.\nN8 G0 Z10.\nN9 M5\nN10 M2\n";
  return "%\nO0010 (FACE MILL)\nN10 G90 G17 G21 G40 G49 G80\nN20 T1 M6\nN30 G54 G0 X-10. Y0 S3000 M3\n"
         "N40 G43 H1 Z10.\nN50 G1 Z-0.5 F300\nN60 X110.\n" + std::string(r.bad_line) +
         "\nN80 X-10.\nN90 G0 Z10.\nN100 M30\n%\n";
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(RefusalWindow, ARefusedProgramSaysItsLineBlockErrorAndReasonInTheBoxTheStatusBarAndTheLog) {
  const Refusal cases[] = {
      {"r_quoted.nc", "hanuc.ctl", "N70 Y6.5 \"NEXT PASS\"", 9, 4, "10\"\"\" - Invalid Character!"},
      {"r_lower.nc", "hanuc.ctl", "N70 y6.5", 9, 4, "5\"y\" - Invalid Character!"},
      {"r_bignum.nc", "hanuc.ctl", "N70 Y123456789012.", 9, 11, "5\"Y\" - Number out of range!"},
      {"r_goto.min", "osp.ctl", "N6 GOTO N99", 7, 12, "GOTO of line 7 - Target N99 not found after it!"},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.name);
    SampleFolder folder;
    folder.draw_every(50);  // what is looked at comes after the refusal
    gui_test::use_english_captions();
    std::ofstream(folder.path() / r.name, std::ios::binary) << program_with(r);
    def_reset_state();
    sim_reset_state();
    static std::string status, program, boxes;
    static bool with_stock;
    with_stock = std::string(r.controller) != "osp.ctl";
    status.clear();
    boxes.clear();
    program = (folder.path() / r.name).string();
    const int rc = gui_test::run_main_window([] {
      // NC Data > Select (the path as a dropped file gives it), then Run > Real Cut; the box that
      // tells the refusal is read and closed.
      app_select_nc_program(program, 1, 0);
      // A block of stock for the default dialect's programs (the OSP program's rapids run where
      // the small block stands: it runs on no work).
      if (with_stock) gui_test::define_block_work();
      status = gui_test::real_cut_reading_boxes(boxes);
    }, {"zorvek.ini", "atc.ttl", r.controller, "oguma.mtl"});
    EXPECT_EQ(rc, 0);
    const std::string where = "NC error " + std::to_string(r.error) + ", line " + std::to_string(r.line) + ": " + r.bad_line;
    // The box: the reason, where and the program.
    EXPECT_TRUE(boxes.find(r.reason) != std::string::npos && boxes.find(where) != std::string::npos &&
                boxes.find(r.name) != std::string::npos)
        << "no box gives \"" << r.reason << "\" and \"" << where << "\":" << boxes;
    // The status bar after it: the unattended summary's words, where, and the reason.
    EXPECT_EQ(status.rfind("Result: NC error (" + where + ")", 0), 0u) << status;
    EXPECT_NE(status.find(r.reason), std::string::npos) << status;
    // The log: the program's line and the reason, as the unattended run writes them.
    // (A GOTO's refusal is logged at the line the program ended on; its message names the GOTO's.)
    const std::string log = read_file(folder.path() / "zorvek.log");
    const std::string logged = r.error == 12 ? std::string(") - ") + r.reason
                                             : std::string(r.name) + "(" + std::to_string(r.line) + ") - " + r.reason;
    EXPECT_NE(log.find(logged), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("/") + r.name + "("), std::string::npos) << log;
  }
}

}  // namespace refusal_window_test
