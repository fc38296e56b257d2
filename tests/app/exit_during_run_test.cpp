// Closing the main window while a run is on: the window closes at once, but the simulation worker
// has been stopped and joined before the window goes (and with it the view, the tool profile and
// the plug-ins the worker uses); the run ends as an aborted run, its files closed.
#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <cstdio>
#include <string>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "gui_test_support.h"
#include "nc/program_file.h"
#include "run/run_state.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"

namespace exit_during_run_test {

namespace {

struct Seen {
  bool session = false;
  bool running_at_close = false;
  int worker_at_destruction = -1;
  int run_mode_at_destruction = -1;
};
Seen seen;

void close_during_run() {
  seen.session = true;
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "job_default.nc");
  block_stop_mode = 0;
  app_dispatch_command(32774, 0);  // real cut: the view follows every step
  gui_test::wait_for([] { return sim_thread_running(THREAD_WORKER) != 0; });
  gui_test::flush_posted();  // the worker's first requests to the window handled
  seen.running_at_close = sim_thread_running(THREAD_WORKER) != 0 && run_mode > 0;
  QObject::connect(main_window, &QObject::destroyed, [] {
    seen.worker_at_destruction = sim_thread_exists(THREAD_WORKER);
    seen.run_mode_at_destruction = run_mode;
  });
  main_window->close();
}

TEST(ExitDuringRun, TheWorkerIsJoinedBeforeTheWindowGoes) {
  SampleFolder folder;
  seen = Seen{};
  app_loop_started_hook = close_during_run;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  app_loop_started_hook = nullptr;
  ASSERT_TRUE(seen.session);
  EXPECT_TRUE(seen.running_at_close) << "the run had ended before the close: nothing was tested";
  EXPECT_EQ(seen.worker_at_destruction, 0);
  EXPECT_EQ(seen.run_mode_at_destruction, 0);
  EXPECT_EQ(sim_thread_exists(THREAD_WORKER), 0);
}

}  // namespace

}  // namespace exit_during_run_test
