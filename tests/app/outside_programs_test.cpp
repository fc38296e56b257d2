// Programs of the kinds that come from outside (CAM output, shop programs, other controllers'
// examples), each cut down to the few blocks that matter, run as a user runs them: the real
// executable without a display in a copy of the sample folder with the sample definition files.
// Each row gives the program, the options, the Result line, the alarm the automation log names
// (none when empty) and the removed volume the summary prints.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kSamples = ZORVEK_SAMPLES_DIR;

struct OutsideProgram {
  const char* what;
  const char* program;  // the blocks, one per line
  const char* options;  // after the sample definition files and the program
  const char* result;   // the summary's line, after "Result: "
  const char* alarm;    // a text the automation log's entry holds; "" when it must name no line
  double removed;       // the summary's removed volume (mm3)
};

// The sample stock of -X50 has its top at work Z0 with X0 Y0 on it; that of -D(...) is cut here by
// tool 1 (a 10 mm flat end mill) at a move pitch of 1 mm. Rows of other kinds of program follow.
const char* const kSlotStock = "-D(43.868,44.268,100,-44.132,-45.732,80) -X50";
const OutsideProgram kPrograms[] = {
    // Nobody is there to resume a run held at a program stop: batch modes and the headless host go on.
    {"M00, batch", "G0 X0. Y0. Z5.\nM00\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n", "-X50", "finished without alarm", "",
     -62.25},
    {"M0 in a motion block, batch and silent", "G0 X0. Y0. Z5.\nG1 Z-1. F100. M0\nX10.\nG0 Z5.\nM30\n", "-X60",
     "finished without alarm", "", -62.25},
    {"M00, cut and show result without a display", "G0 X0. Y0. Z5.\nM00\nG1 Z-1. F100.\nX10.\nG0 Z5.\nM30\n", "-X30",
     "finished without alarm", "", -62.25},
    // A tool whose end stops in the plane of the top face touches it: nothing is removed or met.
    {"rapid down to the top face", "G0 X0. Y0.\nZ0.\nG1 Z-1. F100.\nX20.\nG0 Z10.\nM30\n", "-X50",
     "finished without alarm", "", -107.25},
    {"contour on the top face", "G0 X-60. Y-60. Z5.\nZ0.\nG1 X60. F1000.\nY60.\nX-60.\nY-60.\nG0 Z5.\nM30\n", "-X50",
     "finished without alarm", "", 0.0},
    // The walls of a cut stand a few micrometres inside the tool's radius between its steps: a
    // rapid back into the slot meets no material, one 0.05 mm into its floor or wall does.
    {"rapid back into the tool's own slot", "T1 M6\nG0 X20. Y30. Z5.\nG1 Z-2. F100.\nX80.\nG0 Z5.\nX39.868\nZ-2.\nM30\n",
     kSlotStock, "finished without alarm", "", -1356.0},
    {"rapid 0.05 mm into the slot's floor",
     "T1 M6\nG0 X20. Y30. Z5.\nG1 Z-2. F100.\nX80.\nG0 Z5.\nX39.868\nZ-2.05\nM30\n", kSlotStock, "ended by an alarm",
     "(7) - The tool was dameged. (G00 interference)", -1359.8},
    {"rapid 0.05 mm into the slot's wall",
     "T1 M6\nG0 X20. Y30. Z5.\nG1 Z-2. F100.\nX80.\nG0 Z5.\nX39.868\nZ-1.\nY30.05\nM30\n", kSlotStock,
     "ended by an alarm", "(8) - The tool was dameged. (G00 interference)", -1356.0},
};

class OutsidePrograms : public ::testing::Test {
protected:
  std::filesystem::path dir;
  std::filesystem::path previous;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("zorvek_outside_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(kSamples, dir, std::filesystem::copy_options::recursive);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

}  // namespace

TEST_F(OutsidePrograms, RunUnattendedToTheirResult) {
  for (const OutsideProgram& p : kPrograms) {
    SCOPED_TRACE(p.what);
    std::filesystem::remove(dir / "zorvek.log");
    std::ofstream(dir / "prog.nc", std::ios::binary) << p.program;
    // A run that waits for a person is stopped after a bound far above its own time.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 ") +
                          ZORVEK_EXE + " zorvek.ini atc.ttl hanuc.ctl oguma.mtl prog.nc";
    std::istringstream options(p.options);
    for (std::string word; options >> word;) command += " '" + word + "'";
    command += " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 124) {
      ADD_FAILURE() << "the run did not end by itself: " << command;
      continue;
    }
    const std::string out = read("out.txt");
    const std::string log = read("zorvek.log");
    EXPECT_NE(out.find(std::string("Result: ") + p.result + "\n"), std::string::npos) << out << read("err.txt");
    if (*p.alarm != 0) {
      EXPECT_NE(log.find(p.alarm), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find(") - "), std::string::npos) << log;
    }
    const std::string label = "Removed volume (mm3, negative when material was removed): ";
    const size_t at = out.find(label);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NEAR(std::atof(out.c_str() + at + label.size()), p.removed, 0.01) << out;
  }
}
