// A new user's first hour: the real program and its main window on a copy of the bundled samples,
// driven by a macro script (select the bundled program, run it to the end, reset, run again) under
// the test's X display. The frames are kept in artifacts/ of the build folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_test_support.h"

namespace first_hour_walk_test {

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
  folder.draw_every(50);  // the frames looked at come after the runs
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
  const int rc = run_shell(std::string("'" ZORVEK_EXE "'") + " zorvek.ini walk.mac > out.txt 2> err.txt");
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

// The text of the summary line that starts with key ("Result: ...", "Removed volume (...").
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
  folder.draw_every(50);  // the frames looked at come after the runs
  const std::string set = "unattended/mill5.ini unattended/mill3.ttl unattended/mill3.ctl table_5axis.mtl ";
  std::filesystem::copy_file("unattended/job_5axis.nc", "job_5axis.nc");
  std::ofstream("five.mac") << "SELECT_NCDATA job_5axis.nc\nCUT(REAL)\nSAVE_IMAGE five.png\nEXIT\n";
  // The window: the visible run with its frames, as a user starts it.
  ASSERT_EQ(run_shell(std::string("'" ZORVEK_EXE "'") + " " + set + "five.mac > window.txt 2> window_err.txt"), 0)
      << folder.read("window.txt") << folder.read("window_err.txt");
  std::filesystem::create_directories(ZORVEK_ARTIFACT_DIR);
  std::error_code ec;
  std::filesystem::copy_file("five.png", std::filesystem::path(ZORVEK_ARTIFACT_DIR) / "first_hour_five_axis.png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  // Unattended: no display, the batch path.
  ASSERT_EQ(run_shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string("'" ZORVEK_EXE "'") + " " + set +
                      "job_5axis.nc -X50 > batch.txt 2> batch_err.txt"),
            0)
      << folder.read("batch.txt") << folder.read("batch_err.txt");
  const std::string window = folder.read("window.txt"), batch = folder.read("batch.txt");
  EXPECT_EQ(summary_line(window, "Result: "), "Result: finished without alarm") << window;
  EXPECT_EQ(summary_line(window, "Result: "), summary_line(batch, "Result: ")) << window << batch;
  EXPECT_NE(window.find("Removed volume ("), std::string::npos) << window;
  EXPECT_EQ(summary_line(window, "Removed volume ("), summary_line(batch, "Removed volume (")) << window << batch;
  EXPECT_EQ(summary_line(window, "Machining time: "), summary_line(batch, "Machining time: ")) << window << batch;
}

namespace {

bool lit(QRgb c) { return qRed(c) > 8 || qGreen(c) > 8 || qBlue(c) > 8; }

// What a frame shows of the work: the frame drawn with the machine hidden holds only the work (and
// thin lines: the coordinate axes, the axis triad), so the work is every pixel that is drawn there
// together with its neighbours two pixels away (a line one pixel wide falls out).
struct WorkInFrame {
  int64_t pixels = 0;   // work pixels
  int64_t covered = 0;  // work pixels drawn differently with the machine shown
  QRect box;            // bounding box of the work pixels
};

WorkInFrame work_in_frame(const QImage& with_machine, const QImage& work_alone) {
  WorkInFrame w;
  if (with_machine.size() != work_alone.size()) return w;
  const int d = 2;
  for (int y = d; y < work_alone.height() - d; ++y)
    for (int x = d; x < work_alone.width() - d; ++x) {
      if (!lit(work_alone.pixel(x, y)) || !lit(work_alone.pixel(x - d, y)) || !lit(work_alone.pixel(x + d, y)) ||
          !lit(work_alone.pixel(x, y - d)) || !lit(work_alone.pixel(x, y + d)))
        continue;
      ++w.pixels;
      w.covered += with_machine.pixel(x, y) != work_alone.pixel(x, y);
      w.box |= QRect(x, y, 1, 1);
    }
  return w;
}

// The view a new user gets of the work, on a sample set: at the start (the fresh stock), after the
// run and after "fit" (F, after zooming in with W) the work is seen whole, in the middle of the
// view, large enough, and nothing of the machine stands in front of it. Each frame is taken twice,
// with the machine shown and hidden (Q); the tool is hidden (T), as it stands over the work.
void expect_work_seen_whole(const std::string& name, const std::string& arguments, const std::string& source) {
  SampleFolder folder;
  folder.draw_every(50);  // the frames looked at come after the runs
  std::filesystem::copy_file(std::string(ZORVEK_RESOURCES_DIR) + "/zorvek5.mes", "zorvek5.mes");
  const std::string program = std::filesystem::path(source).filename().string();
  if (program != source) std::filesystem::copy_file(source, program);
  // Q hides the machine; two more presses bring it back (semitransparent, then shown).
  auto frame_pair = [](const std::string& frame) {
    return "SAVE_IMAGE " + frame + ".png\nKEY Q\nSAVE_IMAGE " + frame + "_alone.png\nKEY Q\nKEY Q\n";
  };
  std::ofstream("view.mac") << "KEY T\nSELECT_NCDATA " << program << "\nCUT(REAL)\nUNDO\n"
                            << frame_pair("start") << "CUT(REAL)\n"
                            << frame_pair("run") << "KEY W\nKEY F\n"
                            << frame_pair("fit") << "EXIT\n";
  // The settings and definition files as a user names them when starting the window.
  const int rc = run_shell(std::string("'" ZORVEK_EXE "'") + " " + arguments + " view.mac > out.txt 2> err.txt");
  std::filesystem::create_directories(ZORVEK_ARTIFACT_DIR);
  for (const char* frame : {"start", "start_alone", "run", "run_alone", "fit", "fit_alone"}) {
    std::error_code ec;
    std::filesystem::copy_file(std::string(frame) + ".png",
                               std::filesystem::path(ZORVEK_ARTIFACT_DIR) / ("first_hour_view_" + name + "_" + frame + ".png"),
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  ASSERT_EQ(rc, 0) << folder.read("out.txt") << folder.read("err.txt");
  for (const std::string frame : {"start", "run", "fit"}) {
    SCOPED_TRACE(frame);
    const QImage shown((frame + ".png").c_str()), alone((frame + "_alone.png").c_str());
    ASSERT_FALSE(shown.isNull() || alone.isNull());
    const WorkInFrame w = work_in_frame(shown, alone);
    const int64_t area = int64_t{shown.width()} * shown.height();
    // A good share of the view is the work ...
    EXPECT_GT(w.pixels, area / 20) << w.pixels << " work pixels of " << area;
    // ... none of it hidden by the machine ...
    EXPECT_LE(w.covered, w.pixels / 200) << w.covered << " of " << w.pixels << " work pixels behind the machine";
    // ... seen whole (clear of the view's edges) and in the middle of the view.
    EXPECT_TRUE(w.box.adjusted(-8, -8, 8, 8).intersected(shown.rect()) == w.box.adjusted(-8, -8, 8, 8))
        << "the work reaches the view's edge";
    EXPECT_TRUE(QRect(shown.width() / 3, shown.height() / 3, shown.width() / 3, shown.height() / 3)
                    .contains(w.box.center()))
        << "the work is not in the middle of the view";
  }
}

}  // namespace

TEST(FirstHourWalk, DefaultSetShowsTheWholeWorkWithNothingOfTheMachineInFront) {
  const char* screenshots = std::getenv("ZORVEK_SCREENSHOT");
  if (screenshots == nullptr || std::string(screenshots) != "1") GTEST_SKIP() << "needs the Xvfb pass";
  expect_work_seen_whole("default", "zorvek.ini", "job_default.nc");
}

TEST(FirstHourWalk, FiveAxisSetShowsTheWholeWorkWithNothingOfTheMachineInFront) {
  const char* screenshots = std::getenv("ZORVEK_SCREENSHOT");
  if (screenshots == nullptr || std::string(screenshots) != "1") GTEST_SKIP() << "needs the Xvfb pass";
  expect_work_seen_whole("five_axis", "unattended/mill5.ini unattended/mill3.ttl unattended/mill3.ctl table_5axis.mtl",
                         "unattended/job_5axis.nc");
}

}  // namespace first_hour_walk_test
