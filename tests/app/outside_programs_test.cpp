// Programs of the kinds that come from outside (CAM output, shop programs, other controllers'
// examples), each cut down to the few blocks that matter, run as a user runs them: the real
// executable without a display in a copy of the sample folder with the sample definition files.
// One row per program: the text, the controller and options, the exit code, the Result line, a text
// that the automation log and standard error hold exactly once (a clean run's log names no line
// when it is empty), a text the verification report holds, and the removed volume.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_test_support.h"

namespace {

struct ProgramRow {
  const char* what;
  std::string program;  // written as it stands (binary)
  const char* controller;
  const char* options;
  int exit_code;
  const char* result;  // the whole Result line
  const char* log;     // held exactly once by zorvek.log and standard error
  const char* report;  // held by verify.txt ("" checks nothing)
  double removed;      // mm^3 of the summary (negative: removed); NAN checks nothing
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string result_line(const std::string& out) {
  const size_t at = out.find("Result: ");
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('\n', at) - at);
}

const char* const kClean = "Result: finished without alarm";
const char* const kDamaged = "Result: ended by an alarm";

// The sample stock of -X50 has its top at work Z0 with X0 Y0 on it; that of -D(...) is cut by
// tool 1 (a 10 mm flat end mill) at a move pitch of 1 mm.
const char* const kSlotStock = "-D(43.868,44.268,100,-44.132,-45.732,80) -X50";
const std::string kStop = "G0 X0. Y0. Z5.\nM00\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n";
const std::string kSlotBack = "T1 M6\nG0 X20. Y30. Z5.\nG1 Z-2. F100.\nX80.\nG0 Z5.\nX39.868\n";
const std::string kLine5 = "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nX30. Y5. $40.\nM30\n";
// hanuc.ctl's G55 lies 520 mm below G54: a machine that followed it would leave the Z stroke.
const std::string kG55AtTheEnd = "G54 G0 X0. Y0. Z10.\nG55\nM30\n";

// Tool 1 from the left of the -X50 stock along Y30: a rapid 0.02 mm below its top, and a slot 5 mm
// deep cut at feed followed by a rapid back along it 0.02 mm off its centre.
const std::string kSkim = "T1 M6\nG54 G0 X-10. Y30. S3000 M3\nG43 H1 Z10.\nG0 Z-0.02\nG0 X110.\nG0 Z10.\nM30\n";
const std::string kWall =
    "T1 M6\nG54 G0 X-10. Y30. S3000 M3\nG43 H1 Z10.\nG1 Z-5. F300\nX110.\nG0 Y30.02\nG0 X-10.\nG0 Z10.\nM30\n";

// The slots of the sample's tool 1 mm deep from X0 to X10 and to X20.
constexpr double kSlot10 = -62.25;
constexpr double kSlot20 = -107.25;

const ProgramRow kRows[] = {
    // Nobody is there to resume a run held at a program stop: batch modes and the headless host go on.
    {"M00, batch", kStop, "hanuc.ctl", "-X50", 0, kClean, "", "", kSlot10},
    {"M0 in a motion block, batch and silent", "G0 X0. Y0. Z5.\nG1 Z-1. F100. M0\nX10.\nG0 Z5.\nM30\n", "hanuc.ctl",
     "-X60", 0, kClean, "", "", kSlot10},
    {"M00, cut and show result without a display", kStop, "hanuc.ctl", "-X30", 0, kClean, "", "", kSlot10},
    // A tool whose end stops in the plane of the top face touches it: nothing is removed or met.
    {"rapid down to the top face", "G0 X0. Y0.\nZ0.\nG1 Z-1. F100.\nX20.\nG0 Z10.\nM30\n", "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSlot20},
    {"contour on the top face", "G0 X-60. Y-60. Z5.\nZ0.\nG1 X60. F1000.\nY60.\nX-60.\nY-60.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", 0.0},
    // The walls of a cut stand a few micrometres inside the tool's radius between its steps: a
    // rapid back into the slot meets no material, one 0.05 mm into its floor or wall does.
    {"rapid back into the tool's own slot", kSlotBack + "Z-2.\nM30\n", "hanuc.ctl", kSlotStock, 0, kClean, "", "",
     -1356.0},
    {"rapid 0.05 mm into the slot's floor", kSlotBack + "Z-2.05\nM30\n", "hanuc.ctl", kSlotStock, 0, kDamaged,
     "(7) - The tool was dameged. (G00 interference)", "", -1359.8},
    {"rapid 0.05 mm into the slot's wall", kSlotBack + "Z-1.\nY30.05\nM30\n", "hanuc.ctl", kSlotStock, 0, kDamaged,
     "(8) - The tool was dameged. (G00 interference)", "", -1356.0},
    // What a rapid may meet is only what the tool's own feed steps left inside their sweep: not the
    // top face under a flat end it skims (the feed never went there), nor a wall 0.02 mm past the
    // sweep of the pass that cut it (the pass's steps fall on the lines across it and leave none).
    {"rapid skimming 0.02 mm through the top face", kSkim, "hanuc.ctl", "-X50", 0, kDamaged,
     "(5) - The tool was dameged. (G00 interference)", "", -0.05},
    {"rapid 0.02 mm into the wall of the slot it cut", kWall, "hanuc.ctl", "-X50", 0, kDamaged,
     "(7) - The tool was dameged. (G00 interference)", "", -4502.5},
    // How the text is read.
    {"text after a semicolon is a comment", "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20. ; comment X100.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50", 0, kClean, "", "", kSlot20},
    {"a comment line after an arc names no arc centre",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nG3 X10. Y0. I5. J0.\n; Kreis\nG0 Z5.\nM30\n", "hanuc.ctl", "-X50", 0, kClean, "",
     "", -51.75},
    {"lower-case words are refused at their line and letter", "g0 x0 y0 z5\ng1 z-1 f100\nx10\nm30\n", "hanuc.ctl",
     "-X50", 0, "Result: NC error (NC error 4)", "(1) - 1\"g\" - Invalid Character!", "", 0.0},
    {"a program that moves nothing did not finish clean", "(setup only)\nG90 G54\nM30\n", "hanuc.ctl", "-X50", 0,
     "Result: no move read", "", "", 0.0},
    {"inch input is an alarm in the summary, the log and the report",
     "G20\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nM30\n", "hanuc.ctl", "-X50 -VA", 0,
     "Result: finished with NC alarms", "line 1: G20 inch input is not supported", "line 1: G20 inch input", kSlot10},
    {"a refusal of the data check names its line", "G0 X0. Y0. Z5.\nG1 Z-1.\nX10.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5",
     0, "Result: no run (NC error 2)", "(2) - Zero Feedrate!", "", NAN},
    {"the character check of the data check names line and character", kLine5, "check.ctl", "-X5", 0,
     "Result: no run (NC error 4)", "(5) - 10\"$\" - Invalid Character!", "", NAN},
    {"the character check of the run names line and character", kLine5, "check.ctl", "-X50", 0,
     "Result: NC error (NC error 4)", "(5) - 10\"$\" - Invalid Character!", "", kSlot10},
    {"a tool outside the table is reported once", "T212 M6\nG0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50 -VA", 0, kClean, "Tool number 212 lies outside the tool table", "", kSlot10},
    {"a NUL byte in a line is passed over", std::string("G0 X0. Y0. Z5.\nG1 Z-1. F100.\0\nX10.\nG0 Z5.\nM30\n", 45),
     "hanuc.ctl", "-X50", 0, kClean, "", "", kSlot10},
    {"carriage returns alone end lines", "G0 X0. Y0. Z5.\rG1 Z-1. F100.\rX10.\rG0 Z5.\rM30\r", "hanuc.ctl", "-X50", 0,
     kClean, "", "", kSlot10},
    // A work offset selected without a move moves no axis, and the stock fitted by -X5 with the
    // samples' WORK MARGIN (X and Y the tool radius, 1 mm above the cuts) is really cut: a 1 mm deep
    // slot from X0 to X50 is 578.5 mm3, of which the dexel grid of pitch 1 counts 519 (its side
    // lines lie on the slot's walls).
    {"a work offset selected without a move moves no axis (the settings' stock)", kG55AtTheEnd, "hanuc.ctl",
     "-X50 -VA", 0, kClean, "", "", 0.0},
    {"a work offset selected without a move moves no axis (the fitted stock)", kG55AtTheEnd, "hanuc.ctl", "-X5", 0,
     kClean, "", "", 0.0},
    {"the fitted stock lies around the program's cuts and above them",
     "T1 M6\nG0 X0. Y0. Z5.\nG1 Z-5. F100.\nX50.\nG0 Z5.\nM30\n", "hanuc.ctl", "-X5", 0, kClean, "", "", -519.0},
};

}  // namespace

TEST(OutsidePrograms, RunUnattendedToTheirResult) {
  SampleFolder folder;
  // A controller with the character check on (the sample's list: capitals, blank and signs).
  std::string controller = folder.read("hanuc.ctl");
  const size_t at = controller.find("CODE CHECK=NO");
  ASSERT_NE(at, std::string::npos);
  controller.replace(at, 13, "CODE CHECK=YES");
  std::ofstream(folder.path() / "check.ctl", std::ios::binary) << controller;

  for (const ProgramRow& row : kRows) {
    SCOPED_TRACE(row.what);
    for (const char* name : {"zorvek.log", "verify.txt"}) std::filesystem::remove(folder.path() / name);
    std::ofstream(folder.path() / "prog.nc", std::ios::binary) << row.program;
    // A run that waits for a person is stopped after a bound far above its own time.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 ") +
                          ZORVEK_EXE + " zorvek.ini atc.ttl " + row.controller + " oguma.mtl prog.nc";
    std::istringstream options(row.options);
    for (std::string word; options >> word;) command += " '" + word + "'";
    command += " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 124) {
      ADD_FAILURE() << "the run did not end by itself: " << command;
      continue;
    }
    const std::string out = read_file(folder.path() / "out.txt");
    const std::string run_log = read_file(folder.path() / "zorvek.log");
    const std::string log = run_log + read_file(folder.path() / "err.txt");
    EXPECT_EQ(WEXITSTATUS(status), row.exit_code) << out << log;
    EXPECT_EQ(result_line(out), row.result) << out << log;
    if (row.log[0] != '\0') {
      EXPECT_EQ(count_of(log, row.log), 1u) << log;
    } else if (std::string(row.result) == kClean) {
      EXPECT_EQ(run_log.find(") - "), std::string::npos) << run_log;
    }
    if (row.report[0] != '\0') EXPECT_NE(read_file(folder.path() / "verify.txt").find(row.report), std::string::npos);
    if (!std::isnan(row.removed)) {
      const std::string label = "Removed volume (mm3, negative when material was removed): ";
      const size_t v = out.find(label);
      EXPECT_NE(v, std::string::npos) << out;
      if (v != std::string::npos)
        EXPECT_NEAR(std::atof(out.c_str() + v + label.size()), row.removed, 0.001 * std::fabs(row.removed) + 0.01)
            << out;
    }
  }
}
