// A block stock given on the command line ("-D(...)") under Xvfb (xcb): once the automation has
// defined it, the view draws the block, not only the panel's extent: the pixel where the block's
// centre projects shows the work colour, where the machine's table showed before the fix.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "view/colour_tables.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace stock_view_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

// The stock of the command line below: 100 x 80 x 20 mm from the origin.
const double kBlockCentre[3] = {50.0, 40.0, 10.0};

// The work colour as the lit top face shows it: within the light's brightening or shading of it.
bool work_coloured(QRgb pixel) {
  const QRgb work = qRgb(static_cast<int>(work_rgba.r * 255), static_cast<int>(work_rgba.g * 255),
                         static_cast<int>(work_rgba.b * 255));
  return near_rgb(pixel, work, 40);
}

void stock_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  auto* v = dynamic_cast<ViewWidget*>(view_window);
  expect(v != nullptr, "the view is a GL widget");
  // The automation starts at the first paint, defines the block and ends with the window open.
  const bool defined = wait_for([] { return work_defined != 0 && sim_thread_running(THREAD_AUTOMATION) == 0; });
  expect(defined, "the command line's stock defined");
  if (v == nullptr || !defined) {
    main_window->close();
    return;
  }
  // No repaint is asked for here: the frame is what the window shows after the definition. The
  // block lies where the sample machine's vice stands: the machine is hidden, the block is checked.
  machine_display_mode = 0;
  expect(view_up(main_window), "the view up");
  flush_posted();
  v->grabFramebuffer();  // a throw-away grab first
  const QImage frame = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  expect(save_artifact(frame, "view_command_line_stock_xcb.png"), "screenshot kept");
  double depth = 0.0, pixel[2] = {0.0, 0.0};
  view_project_to_screen(kBlockCentre, &depth, pixel);
  const QPoint centre(static_cast<int>(pixel[0]), static_cast<int>(pixel[1]));
  expect(frame.rect().contains(centre), "the block's centre projects into the view at (" + std::to_string(pixel[0]) +
                                            ", " + std::to_string(pixel[1]) + ")");
  if (frame.rect().contains(centre)) {
    const QRgb at = frame.pixel(centre);
    expect(work_coloured(at),
           "work colour at the block's centre: " + rgb_text(at) + ", work " +
               rgb_text(qRgb(int(work_rgba.r * 255), int(work_rgba.g * 255), int(work_rgba.b * 255))));
  }
  main_window->close();
}

struct StockViewTest : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    record_messages();
    // Run-wide state left by an earlier window test (a batch run's flags) must not steer this one.
    sim_reset_state();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    work_free_tool_dexels();
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
};

TEST_F(StockViewTest, CommandLineBlockIsDrawnWhenTheWindowOpens) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  app_loop_started_hook = stock_session;
  std::vector<std::string> words{"zorvek", "-D(100,80,20,0,0,0)"};
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(app_main(static_cast<int>(words.size()), argv.data()), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace

}  // namespace stock_view_test
