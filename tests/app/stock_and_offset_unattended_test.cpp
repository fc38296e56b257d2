// Work offsets and the stock fitted to a program, through the unattended path of the real executable
// on a copy of the samples: a work offset selected without a move moves no axis, and the stock that
// -X5 fits around a program's cuts with the samples' WORK MARGIN is really cut. One row per
// program: the text, the controller and options, the exit code, the Result line, a text the
// automation log holds exactly once, a text the verification report holds, and the removed volume.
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
  const char* log;      // held exactly once by zorvek.log ("" checks nothing)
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

// hanuc.ctl's G55 lies 520 mm below G54: a machine that followed it would leave the Z stroke.
const std::string kG55AtTheEnd = "G54 G0 X0. Y0. Z10.\nG55\nM30\n";

// A 1 mm deep slot of the D10 end mill from X0 to X50 on the stock fitted with the samples'
// margins (X and Y the tool radius, 1 mm above the cut): 50 x 10 plus the two half circles,
// 578.5 mm3, of which the dexel grid of pitch 1 counts 519 (its side lines lie on the slot's walls).
const std::string kSlotAtZMinus5 = "T1 M6\nG0 X0. Y0. Z5.\nG1 Z-5. F100.\nX50.\nG0 Z5.\nM30\n";

const ProgramRow kRows[] = {
    {"a work offset selected without a move moves no axis (cut on the settings' stock)", kG55AtTheEnd,
     "hanuc.ctl", "-X50 -VA", 0, "Result: finished without alarm", "", "", 0.0},
    {"a work offset selected without a move moves no axis (cut on the fitted stock)", kG55AtTheEnd, "hanuc.ctl",
     "-X5", 0, "Result: finished without alarm", "", "", 0.0},
    {"the fitted stock lies around the program's cuts and above them", kSlotAtZMinus5, "hanuc.ctl", "-X5", 0,
     "Result: finished without alarm", "", "", -519.0},
};

TEST(StockAndOffsetUnattended, OffsetsMoveNothingAndTheFittedStockIsCut) {
  SampleFolder folder;
  for (const ProgramRow& row : kRows) {
    SCOPED_TRACE(row.what);
    for (const char* name : {"zorvek.log", "verify.txt"}) std::filesystem::remove(folder.path() / name);
    std::ofstream(folder.path() / "prog.nc", std::ios::binary) << row.program;
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 ") +
                                ZORVEK_EXE + " zorvek.ini atc.ttl " + row.controller + " oguma.mtl prog.nc " +
                                row.options + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = read_file(folder.path() / "out.txt"), log = read_file(folder.path() / "zorvek.log");
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), row.exit_code) << out << read_file(folder.path() / "err.txt");
    EXPECT_EQ(result_line(out), row.result) << out << log;
    if (row.log[0] != '\0') EXPECT_EQ(count_of(log, row.log), 1u) << log;
    if (row.report[0] != '\0') EXPECT_NE(read_file(folder.path() / "verify.txt").find(row.report), std::string::npos);
    if (!std::isnan(row.removed)) {
      const std::string label = "Removed volume (mm3, negative when material was removed): ";
      const size_t v = out.find(label);
      ASSERT_NE(v, std::string::npos) << out;
      const double removed = std::atof(out.c_str() + v + label.size());
      EXPECT_NEAR(removed, row.removed, 0.02 * std::fabs(row.removed) + 0.01) << out;
    }
  }
}

}  // namespace
