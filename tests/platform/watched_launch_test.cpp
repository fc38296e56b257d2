// Watched starts of desktop programs: a program that cannot be started or that fails after its
// start is reported with the reason; the desktop's text editor is found through the text/plain
// entry whatever the file's own type.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/watched_launch.h"

namespace watched_launch_test {

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path path;
  explicit Scratch(const char* name)
      : path(fs::temp_directory_path() / ("zorvek_launch_" + std::string(name) + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void write_script(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
}

// An environment variable set for one test and put back after it.
struct EnvSet {
  std::string name;
  std::string old;
  bool had;
  EnvSet(const char* n, const std::string& value) : name(n) {
    const char* v = std::getenv(n);
    had = v != nullptr;
    if (had) old = v;
    setenv(n, value.c_str(), 1);
  }
  ~EnvSet() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

std::mutex lock;
std::condition_variable heard;
std::vector<PlatLaunchFailure> failures;

void record(const PlatLaunchFailure& f) {
  std::lock_guard<std::mutex> guard(lock);
  failures.push_back(f);
  heard.notify_all();
}

}  // namespace

TEST(WatchedLaunch, FailuresAreToldWithTheirReason) {
  Scratch dir("fail");
  failures.clear();
  plat_set_launch_failure_handler(record);
  PlatLaunchFailure f;
  // Not there at all: said at once.
  EXPECT_FALSE(plat_launch_watched({"no-such-program-zorvek", "a.nc"}, 7, &f));
  EXPECT_EQ(f.command, "no-such-program-zorvek");
  EXPECT_EQ(f.target, "a.nc");
  EXPECT_EQ(f.reason, "not found");
  EXPECT_EQ(f.tag, 7);
  {
    // Nor where a folder of PATH may not be searched (a user's PATH that kept another user's folder).
    const fs::path locked = dir.path / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::none);
    EnvSet path("PATH", locked.string() + ":/usr/bin:/bin");
    EXPECT_FALSE(plat_launch_watched({"no-such-program-zorvek", "a.nc"}, 7, &f));
    EXPECT_EQ(f.reason, "not found");
    fs::permissions(locked, fs::perms::owner_all);
  }
  // An opener that finds no program for the file: its code and its last word on standard error.
  const fs::path opener = dir.path / "opener";
  write_script(opener, "echo 'first line' >&2\necho \"opener: no method available for opening '$1'\" >&2\nexit 3");
  EXPECT_TRUE(plat_launch_watched({opener.string(), "job.nc"}, 1, &f));
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(heard.wait_for(guard, std::chrono::seconds(60), [] { return !failures.empty(); }));
    EXPECT_EQ(failures[0].command, opener.string());
    EXPECT_EQ(failures[0].target, "job.nc");
    EXPECT_EQ(failures[0].tag, 1);
    EXPECT_EQ(failures[0].reason, "ended with code 3: opener: no method available for opening 'job.nc'");
  }
  plat_set_launch_failure_handler(nullptr);
}

TEST(WatchedLaunch, TextEditorIsTheDesktopsProgramForPlainText) {
  Scratch dir("text");
  const fs::path bin = dir.path / "bin", apps = dir.path / "data" / "applications";
  fs::create_directories(bin);
  fs::create_directories(apps);
  const fs::path editor = bin / "fake-editor";
  write_script(editor, "exit 0");
  const fs::path answer = dir.path / "answer";
  // xdg-mime answers with what the answer file holds.
  write_script(bin / "xdg-mime", "[ \"$1 $2 $3\" = 'query default text/plain' ] || exit 2\ncat '" + answer.string() + "'");
  EnvSet path("PATH", bin.string() + ":/usr/bin:/bin");
  EnvSet data("XDG_DATA_HOME", (dir.path / "data").string());
  EnvSet dirs("XDG_DATA_DIRS", (dir.path / "none").string());
  const std::string file = "/tmp/a folder/job_default.nc";
  const std::string e = editor.string();
  // The editor's path as an Exec line writes it: quoted, since the scratch folder may hold a blank.
  const std::string q = "\"" + e + "\"";
  struct Case {
    const char* what;
    std::string entry_name;  // what xdg-mime prints
    std::string exec;        // the entry's Exec line ("" writes no entry)
    std::vector<std::string> expected;
  } cases[] = {
      {"a file list code", "fake.desktop", q + " %F", {e, file}},
      {"a URL code with an option", "fake.desktop", q + " --new-window %U", {e, "--new-window", file}},
      {"no code: the file last", "fake.desktop", q + " -n", {e, "-n", file}},
      {"codes that stand for nothing", "fake.desktop", q + " %i %c %k %f", {e, file}},
      {"a quoted word and a literal percent", "fake.desktop", q + " \"two words\" 100%% %f", {e, "two words", "100%", file}},
      {"no program for plain text", "", "", {}},
      {"an entry that is not there", "gone.desktop", "", {}},
      {"a program that is not there", "fake.desktop", "/no/such/editor %f", {}},
  };
  for (const Case& c : cases) {
    std::ofstream(answer) << c.entry_name << (c.entry_name.empty() ? "" : "\n");
    fs::remove(apps / "fake.desktop");
    if (!c.exec.empty())
      std::ofstream(apps / "fake.desktop") << "[Desktop Entry]\nName=Fake\nExec=" << c.exec
                                           << "\n\n[Desktop Action new]\nExec=other %f\n";
    EXPECT_EQ(plat_text_editor_command(file), c.expected) << c.what;
  }
}

}  // namespace watched_launch_test
