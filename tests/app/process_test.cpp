// The zorvek executable as a batch caller sees it: without a display it runs the unattended check;
// with a display it cannot reach it exits non-zero with a message on standard error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "app_test_support.h"

namespace process_test {

namespace {
int run_shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}
}  // namespace

TEST(Process, WithoutADisplayTheUnattendedCheckRuns) {
  SampleFolder folder;
  const int rc = run_shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" ZORVEK_EXE "' > out.txt 2> err.txt");
  EXPECT_EQ(rc, 0) << folder.read("err.txt");
  EXPECT_NE(folder.read("out.txt").find("Test pass:"), std::string::npos) << folder.read("out.txt");
}

TEST(Process, UnreachableDisplayIsAFailureWithAMessage) {
  SampleFolder folder;
  const int rc = run_shell("env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=:9876 '" ZORVEK_EXE "' > out.txt 2> err.txt");
  EXPECT_EQ(rc, 2);
  EXPECT_NE(folder.read("err.txt").find("the main window cannot be created"), std::string::npos) << folder.read("err.txt");
}

}  // namespace process_test
