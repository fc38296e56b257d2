// The path-display commands 32777 and 32778 through the dispatcher, without a window: the toggle
// with its check mark and list rebuild when no run is on, Shift leaving out the rapid moves, and
// during a run the toggle of a path list that already exists, refused when the list is missing or
// the NC file was written again since the path was drawn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QMenuBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_commands.h"
#include "app/app_menus.h"
#include "app/app_path_display.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "definitions/display_flags.h"
#include "definitions/view_settings.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "simulation/path_replay.h"
#include "view/display_lists.h"
#include "view/gl_lists.h"

namespace path_display_command_test {

namespace {

// A stand-in for the view's list calls: which ids count as compiled lists, and what was asked.
uint32_t compiled_list = 0;
int32_t is_list_calls = 0;
const GlListCalls fake_lists = {
    [](int32_t) -> uint32_t { return 0; },
    [](uint32_t) {},
    [] {},
    [](uint32_t, int32_t) {},
    [](uint32_t id) -> int32_t {
      ++is_list_calls;
      return id != 0 && id == compiled_list ? 1 : 0;
    },
    [](uint32_t) {},
};

struct PathDisplayCommand : ::testing::Test {
  int32_t shown = path_display, shown_linear = path_display_linear, hide_rapid = path_hide_rapid;
  int64_t written = nc_file_write_time;
  uint32_t base = display_list_base;
  const GlListCalls* calls = view_gl_list_calls;
  std::string program = nc_file_path;
  std::unique_ptr<QMenuBar> menu;
  std::filesystem::path file;

  void SetUp() override {
    record_messages();
    silent_mode = 1;
    menu = std::make_unique<QMenuBar>();
    app_build_main_menu(menu.get());
    main_menu = menu.get();
    path_display = 0;
    path_display_linear = 0;
    path_hide_rapid = 0;
    view_take_dirty(tool_path_list_dirty);
    view_take_dirty(second_path_list_dirty);
    file = std::filesystem::temp_directory_path() / ("zorvek_path_display_" + std::to_string(::getpid()) + ".nc");
    std::ofstream(file) << "%\nO0001\nG0 X0 Y0 Z10\nG1 X50 F500\nM30\n%\n";
    std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", file.string().c_str());
    compiled_list = 0;
    is_list_calls = 0;
    view_gl_list_calls = &fake_lists;
    display_list_base = 1000;
  }
  void TearDown() override {
    run_mode.store(0);
    main_menu = nullptr;
    menu.reset();
    silent_mode = 0;
    path_display = shown;
    path_display_linear = shown_linear;
    path_hide_rapid = hide_rapid;
    nc_file_write_time = written;
    display_list_base = base;
    view_gl_list_calls = calls;
    view_take_dirty(tool_path_list_dirty);
    view_take_dirty(second_path_list_dirty);
    std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", program.c_str());
    std::filesystem::remove(file);
    plat_set_message_handler(nullptr);
  }
  bool checked(int32_t id) const {
    QAction* a = app_find_menu_action(main_menu, id);
    return a != nullptr && a->isChecked();
  }
};

struct Kind {
  int32_t id;
  int32_t* display;
  int32_t* other;
  DirtyFlag* rebuild;
  DirtyFlag* other_rebuild;
  int32_t list;
};

const Kind kKinds[] = {
    {32777, &path_display, &path_display_linear, &tool_path_list_dirty, &second_path_list_dirty, FIXED_LIST_TOOL_PATH},
    {32778, &path_display_linear, &path_display, &second_path_list_dirty, &tool_path_list_dirty, FIXED_LIST_SECOND_PATH},
};

TEST_F(PathDisplayCommand, IdleToggleRebuildsTheListWhenSwitchedOn) {
  for (const Kind& k : kKinds) {
    for (int32_t shift : {0, 1}) {
      SCOPED_TRACE("command " + std::to_string(k.id) + ", shift " + std::to_string(shift));
      *k.display = 0;
      *k.other = 0;
      path_hide_rapid = 1 - shift;
      EXPECT_EQ(app_path_display_command(k.id, shift), 0);
      EXPECT_EQ(*k.display, 1);
      EXPECT_EQ(*k.other, 0);
      EXPECT_TRUE(checked(k.id));
      EXPECT_FALSE(checked(k.id == 32777 ? 32778 : 32777));
      EXPECT_TRUE(view_take_dirty(*k.rebuild));
      EXPECT_FALSE(view_is_dirty(*k.other_rebuild));
      EXPECT_EQ(path_hide_rapid, shift);
      // Switched off: no rebuild, and the rapid-move choice of the shown path stays.
      EXPECT_EQ(app_path_display_command(k.id, 1 - shift), 0);
      EXPECT_EQ(*k.display, 0);
      EXPECT_FALSE(checked(k.id));
      EXPECT_FALSE(view_is_dirty(*k.rebuild));
      EXPECT_EQ(path_hide_rapid, shift);
    }
  }
  EXPECT_EQ(is_list_calls, 0);
}

TEST_F(PathDisplayCommand, DispatcherTakesBothCommands) {
  EXPECT_EQ(app_command_is_handled(32777), 1);
  EXPECT_EQ(app_command_is_handled(32778), 1);
  EXPECT_EQ(app_dispatch_command(32777, 0), 0);
  EXPECT_EQ(path_display, 1);
  EXPECT_EQ(app_dispatch_command(32778, 0), 0);
  EXPECT_EQ(path_display_linear, 1);
  EXPECT_TRUE(checked(32777) && checked(32778));
  EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
}

TEST_F(PathDisplayCommand, DuringARunOnlyAnExistingListOfTheUnchangedFileIsToggled) {
  struct Case {
    const char* what;
    bool compiled;
    bool file_unchanged;
    bool toggles;
  };
  const Case cases[] = {
      {"list drawn from this file", true, true, true},
      {"no list", false, true, false},
      {"file written again since", true, false, false},
  };
  run_mode.store(2);
  for (const Kind& k : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", command " + std::to_string(k.id));
      *k.display = 0;
      path_hide_rapid = 0;
      compiled_list = c.compiled ? view_fixed_list_id(k.list) : 0;
      nc_file_write_time = plat_file_time(nc_file_path) + (c.file_unchanged ? 0 : 1);
      EXPECT_EQ(app_dispatch_command(k.id, 0), 0);
      EXPECT_EQ(*k.display, c.toggles ? 1 : 0);
      EXPECT_EQ(checked(k.id), c.toggles);
      // The path is never replayed under a run, and the rapid-move choice is the one it was drawn with.
      EXPECT_FALSE(view_is_dirty(*k.rebuild));
      EXPECT_EQ(path_hide_rapid, 0);
      if (c.toggles) {
        app_path_display_command(k.id, 1);
        EXPECT_EQ(*k.display, 0);
        EXPECT_EQ(path_hide_rapid, 0);
      }
    }
  }
  // Not even the list is asked about for a changed file.
  is_list_calls = 0;
  compiled_list = view_fixed_list_id(FIXED_LIST_TOOL_PATH);
  nc_file_write_time = plat_file_time(nc_file_path) + 1;
  app_dispatch_command(32777, 0);
  EXPECT_EQ(is_list_calls, 0);
}

}  // namespace

}  // namespace path_display_command_test
