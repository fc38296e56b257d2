// A new user's first hour: the real program and its main window on a copy of the bundled samples,
// driven by a macro script (select the bundled program, run it to the end, reset, run again) under
// the test's X display. The frames are kept in artifacts/ of the build folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_test_support.h"

namespace {

int run_shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

int64_t differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int64_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace

TEST(FirstHourWalk, BundledProgramRunsCleanAndTheSecondRunDrawsTheSameWork) {
  // Only with a real X display (the Xvfb pass): the offscreen platform draws no GL view.
  const char* screenshots = std::getenv("ZORVEK_SCREENSHOT");
  if (screenshots == nullptr || std::string(screenshots) != "1") GTEST_SKIP() << "needs the Xvfb pass";
  SampleFolder folder;
  std::filesystem::copy_file(std::string(ZORVEK_RESOURCES_DIR) + "/zorvek5.mes", "zorvek5.mes");
  std::ofstream("walk.mac") << "SAVE_IMAGE start.png\n"
                               "SELECT_NCDATA job_default.nc\n"
                               "CUT(REAL)\n"
                               "SAVE_IMAGE run1.png\n"
                               "UNDO\n"
                               "SAVE_IMAGE reset.png\n"
                               "CUT(REAL)\n"
                               "SAVE_IMAGE run2.png\n"
                               "EXIT\n";
  const int rc = run_shell(std::string(ZORVEK_EXE) + " zorvek.ini walk.mac > out.txt 2> err.txt");
  std::filesystem::create_directories(ZORVEK_ARTIFACT_DIR);
  for (const char* name : {"start.png", "run1.png", "reset.png", "run2.png"}) {
    std::error_code ec;
    std::filesystem::copy_file(name, std::filesystem::path(ZORVEK_ARTIFACT_DIR) / (std::string("first_hour_") + name),
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  ASSERT_EQ(rc, 0) << folder.read("out.txt") << folder.read("err.txt");
  EXPECT_NE(folder.read("out.txt").find("finished without alarm"), std::string::npos) << folder.read("out.txt");
  const QImage start("start.png"), run1("run1.png"), reset("reset.png"), run2("run2.png");
  ASSERT_FALSE(run1.isNull() || reset.isNull() || run2.isNull());
  // The view's middle shows the work, not the table or the background beside it.
  const QRgb beside = run1.pixel(run1.width() / 20, run1.height() / 2);
  const QRgb middle = run1.pixel(run1.width() / 2, run1.height() / 2 - run1.height() / 10);
  EXPECT_NE(middle, beside) << "the middle of the finished frame is not the work";
  // The run changed the work's picture; the second run after the reset draws it exactly again.
  EXPECT_GT(differing(run1, reset), 1000);
  EXPECT_EQ(differing(run1, run2), 0);
}

namespace {

// The text of the summary line that starts with key ("Result: ...", "Removed volume: ...").
std::string summary_line(const std::string& out, const std::string& key) {
  const size_t at = out.find(key);
  if (at == std::string::npos) return "(no " + key + ")";
  return out.substr(at, out.find('\n', at) - at);
}

}  // namespace

TEST(FirstHourWalk, FiveAxisJobEndsTheSameInTheWindowAndUnattended) {
  const char* screenshots = std::getenv("ZORVEK_SCREENSHOT");
  if (screenshots == nullptr || std::string(screenshots) != "1") GTEST_SKIP() << "needs the Xvfb pass";
  SampleFolder folder;
  const std::string set = "unattended/mill5.ini unattended/mill3.ttl unattended/mill3.ctl table_5axis.mtl ";
  std::filesystem::copy_file("unattended/job_5axis.nc", "job_5axis.nc");
  std::ofstream("five.mac") << "SELECT_NCDATA job_5axis.nc\nCUT(REAL)\nSAVE_IMAGE five.png\nEXIT\n";
  // The window: the visible run with its frames, as a user starts it.
  ASSERT_EQ(run_shell(std::string(ZORVEK_EXE) + " " + set + "five.mac > window.txt 2> window_err.txt"), 0)
      << folder.read("window.txt") << folder.read("window_err.txt");
  std::filesystem::create_directories(ZORVEK_ARTIFACT_DIR);
  std::error_code ec;
  std::filesystem::copy_file("five.png", std::filesystem::path(ZORVEK_ARTIFACT_DIR) / "first_hour_five_axis.png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  // Unattended: no display, the batch path.
  ASSERT_EQ(run_shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(ZORVEK_EXE) + " " + set +
                      "job_5axis.nc -X50 > batch.txt 2> batch_err.txt"),
            0)
      << folder.read("batch.txt") << folder.read("batch_err.txt");
  const std::string window = folder.read("window.txt"), batch = folder.read("batch.txt");
  EXPECT_EQ(summary_line(window, "Result: "), "Result: finished without alarm") << window;
  EXPECT_EQ(summary_line(window, "Result: "), summary_line(batch, "Result: ")) << window << batch;
  EXPECT_EQ(summary_line(window, "Removed volume: "), summary_line(batch, "Removed volume: ")) << window << batch;
  EXPECT_EQ(summary_line(window, "Machining time: "), summary_line(batch, "Machining time: ")) << window << batch;
}
