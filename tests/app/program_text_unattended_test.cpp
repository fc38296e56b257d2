// How the text of NC programs written elsewhere is read, through the unattended path of the real
// executable on a copy of the samples: ";" comments, lower-case words, inch input, line ends of
// old files, stray NUL bytes, the line and character that a refusal names, a tool number outside
// the table, and a program that moves nothing. One row per program: the text, the controller and
// options, the exit code, the Result line, a text that the automation log and standard error hold
// exactly once, a text the verification report holds, and the removed volume.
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
  const char* result;   // the whole Result line
  const char* log;      // held exactly once by zorvek.log and standard error ("" checks nothing)
  const char* report;   // held by verify.txt ("" checks nothing)
  double removed;       // mm^3 of the summary (negative: removed); NAN checks nothing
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

const std::string kLine5 = "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX10.\nG0 Z5.\nX30. Y5. $40.\nM30\n";

// The slot of the sample's tool from X0 to X10, 1 mm deep, and from X0 to X20.
constexpr double kSlot10 = -62.25;
constexpr double kSlot20 = -107.25;

const ProgramRow kRows[] = {
    {"text after a semicolon is a comment", "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nX20. ; comment X100.\nG0 Z5.\nM30\n",
     "hanuc.ctl", "-X50", 0, "Result: finished without alarm", "", "", kSlot20},
    {"a comment line after an arc names no arc centre",
     "G0 X0. Y0. Z5.\nG1 Z-1. F100.\nG3 X10. Y0. I5. J0.\n; Kreis\nG0 Z5.\nM30\n", "hanuc.ctl", "-X50", 0,
     "Result: finished without alarm", "", "", -51.75},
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
     "hanuc.ctl", "-X50 -VA", 0, "Result: finished without alarm", "Tool number 212 lies outside the tool table", "",
     kSlot10},
    {"a NUL byte in a line is passed over", std::string("G0 X0. Y0. Z5.\nG1 Z-1. F100.\0\nX10.\nG0 Z5.\nM30\n", 45),
     "hanuc.ctl", "-X50", 0, "Result: finished without alarm", "", "", kSlot10},
    {"carriage returns alone end lines", "G0 X0. Y0. Z5.\rG1 Z-1. F100.\rX10.\rG0 Z5.\rM30\r", "hanuc.ctl", "-X50", 0,
     "Result: finished without alarm", "", "", kSlot10},
};

TEST(ProgramTextUnattended, ProgramsFromOutsideReadAsTheirControllersWrite) {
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
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 ") +
                                ZORVEK_EXE + " zorvek.ini atc.ttl " + row.controller + " oguma.mtl prog.nc " +
                                row.options + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = read_file(folder.path() / "out.txt");
    const std::string log = read_file(folder.path() / "zorvek.log") + read_file(folder.path() / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == row.exit_code) << status << out << log;
    EXPECT_EQ(result_line(out), row.result) << out << log;
    if (row.log[0] != '\0') EXPECT_EQ(count_of(log, row.log), 1u) << log;
    if (row.report[0] != '\0') EXPECT_NE(read_file(folder.path() / "verify.txt").find(row.report), std::string::npos);
    if (!std::isnan(row.removed)) {
      const std::string label = "Removed volume (mm3, negative when material was removed): ";
      const size_t v = out.find(label);
      EXPECT_NE(v, std::string::npos) << out;
      if (v != std::string::npos)
        EXPECT_NEAR(std::atof(out.c_str() + v + label.size()), row.removed, 0.02 * std::fabs(row.removed) + 0.01) << out;
    }
  }
}

}  // namespace
