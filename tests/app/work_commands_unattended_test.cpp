// The work commands in unattended runs of the real executable: a rotation from the command line
// leaves a snapped placement in the saved work, and difference painting asked for by the command
// line or a macro without a work or a base shape says so and ends with the failure code.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_test_support.h"
#include "app/app_automation.h"
#include "platform/shell_values.h"
#include "workfiles/workfile.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_commands_unattended_test {

namespace {

const std::string kSamples = ZORVEK_SAMPLES_DIR;
// The sample set's files as they are written in the command lines of the runs.
const std::string kSamplesWord = shell_word(kSamples);
const std::string kTables = kSamplesWord + "/unattended/mill3.ini " + kSamplesWord + "/unattended/mill3.ttl " +
                            kSamplesWord + "/unattended/mill3_vice.ctl " + kSamplesWord + "/oguma.mtl ";

struct WorkCommandsUnattended : ::testing::Test {
  std::filesystem::path dir;
  std::filesystem::path previous;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zorvek_work_commands_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(kSamples + "/job_default.nc", dir / "job.nc");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    work_free(work_models[0]);
    work_models[0] = WorkModel{};
    work_defined = 0;
  }
  // Runs zorvek without a display with the arguments.
  int run(const std::string& args) {
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    const int status = std::system((env + "timeout 120 '" ZORVEK_EXE "' " + args + " > out.txt 2> err.txt").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

}  // namespace

TEST_F(WorkCommandsUnattended, CommandLineRotationSavesASnappedPlacement) {
  ASSERT_EQ(run(kTables + "job.nc -X50 -Ow.dme"), 0) << read("err.txt");
  struct Case {
    const char* option;
    double x_image[3], y_image[3];
  } cases[] = {{"-XRZ90", {0, 1, 0}, {-1, 0, 0}}, {"-XRZ360", {1, 0, 0}, {0, 1, 0}}, {"-XRX-90", {1, 0, 0}, {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_EQ(run(kTables + "w.dme " + c.option + " -Oturned.dme"), 0) << read("err.txt");
    ASSERT_EQ(workfile_load_work((dir / "turned.dme").string()), 1);
    const WorkModel& w = work_models[0];
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(w.placement[k], c.x_image[k]) << k;  // exact: snapped before saving
      EXPECT_EQ(w.placement[3 + k], c.y_image[k]) << k;
    }
    work_free(work_models[0]);
    work_models[0] = WorkModel{};
  }
}

TEST_F(WorkCommandsUnattended, DifferencePaintingWithoutAWorkOrABaseShapeFails) {
  ASSERT_EQ(run(kTables + "job.nc -X50 -Ow.dme"), 0) << read("err.txt");
  // The command line: a work but no base shape.
  EXPECT_EQ(run(kTables + "w.dme -XD+0.1h -Odiff.dme"), APP_EXIT_AUTOMATION_FAILED) << read("out.txt");
  EXPECT_NE((read("err.txt") + read("out.txt")).find("no base shape"), std::string::npos) << read("err.txt");
  // A macro: a base shape named but no work.
  std::ofstream("diff.mac") << "SELECT_BASIC_MODEL " + kSamples + "/models/table.stl\nDIFF +0.1h\nSAVE_WORK diff.dme\n";
  const int code = run(kTables + "diff.mac");
  EXPECT_EQ(code, APP_EXIT_AUTOMATION_FAILED) << read("out.txt") << read("err.txt");
  EXPECT_NE((read("err.txt") + read("out.txt")).find("no work"), std::string::npos) << read("err.txt") << read("out.txt");
}

// A macro's UNDO in a run without a display takes the work back to before the cut, as the window's
// key C does: the work saved after it is the stock the run started on, the one saved before it the
// cut work.
TEST_F(WorkCommandsUnattended, MacroUndoWithoutADisplaySavesTheWorkBeforeTheCut) {
  std::ofstream("undo.mac") << "SELECT_NCDATA job.nc\nCUT(RESULT)\nSAVE_WORK cut.dme\nUNDO\nSAVE_WORK undone.dme\n";
  ASSERT_EQ(run(kTables + "undo.mac"), 0) << read("out.txt") << read("err.txt");
  const std::string out = read("out.txt");
  const size_t at = out.find("Stock volume (mm3): ");
  ASSERT_NE(at, std::string::npos) << out;
  const double stock = std::atof(out.c_str() + at + 20);
  ASSERT_GT(stock, 0.0) << out;
  double volume[2] = {};
  const char* names[2] = {"cut.dme", "undone.dme"};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(workfile_load_work((dir / names[k]).string()), 1) << names[k];
    work_defined = 1;
    work_bind_grid_views(work_models[0]);
    volume[k] = app_work_material_volume();
    work_free(work_models[0]);
    work_models[0] = WorkModel{};
    work_defined = 0;
  }
  EXPECT_LT(volume[0], stock - 1000.0) << "the run cut";
  EXPECT_NEAR(volume[1], stock, 1e-6 * stock) << "the work before the cut";
}

}  // namespace work_commands_unattended_test
