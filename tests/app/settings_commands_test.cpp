// The definition-file, display and settings commands through the dispatcher, without a window:
// each switch and mode with its check mark in the menu, the mesh mode cycle, the path points
// refused during a run, the image command with and without the macro's path, the definition
// files read by menu (dialog) and by drop (stored path), and the settings dialogs each command
// opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QMenuBar>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_drop.h"
#include "app/app_file_dialogs.h"
#include "app/app_menus.h"
#include "app/app_settings_commands.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/view_settings.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/macro_script.h"
#include "simulation/run_control.h"
#include "view/display_lists.h"
#include "view/gl_host.h"
#include "workmodel/work_model.h"

namespace settings_commands_test {

namespace {

const std::string kSamples = ZORVEK_SAMPLES_DIR;

// Filled in the order in which commands ask for dialogs. A test clears it just before the command
// it checks, so the size and first entry speak for that command alone.
std::vector<int32_t> opened_templates;
// Stands in for the dialog runner: the template id is noted and 1 returned at once, so no dialog
// opens and no test waits for an answer.
int32_t record_template(int32_t template_id) {
  opened_templates.push_back(template_id);
  return 1;
}
// Tells a command that asked for a file from one that used a stored path. The count runs on
// through a test, so later checks compare with the total so far.
int32_t chooser_calls = 0;
// Leaves the request untouched and returns 0, which the commands under test take as a cancelled
// dialog.
int32_t cancel_chooser(QWidget*, FileDialogRequest&) {
  ++chooser_calls;
  return 0;
}

// Each test gets a fresh fixture, and the member initialisers copy the globals while it is
// constructed. That is before SetUp overwrites some of them, so a newly saved global belongs here
// and not in SetUp.
struct SettingsCommands : ::testing::Test {
  // Every switch and mode these commands change, put back afterwards.
  int32_t sound = sound_enabled, points = construction_points, axes = coordinate_axes_display;
  int32_t perspective = perspective_view, rotation = real_rotation, rapid = real_rapid, optimize = optimize_drawing;
  int32_t tool_visible = tool_display_visible, stop = block_stop_mode, tcp = tcp_mode, tcp_default = tcp_mode_default;
  int32_t mesh = mesh_mode, tool_mode = tool_display_mode, english = ui_english, path = path_display;
  std::string ttl = tool_table_path, image = image_file_path;
  std::unique_ptr<QMenuBar> menu;

  void SetUp() override {
    record_messages();
    recorded_messages.clear();
    opened_templates.clear();
    chooser_calls = 0;
    ui_english = 1;
    silent_mode = 1;
    sound_enabled = 0;
    work_model_reset();
    work_defined = 0;
    menu = std::make_unique<QMenuBar>();
    app_build_main_menu(menu.get());
    // The global only borrows the menu bar; the fixture's unique_ptr owns it.
    main_menu = menu.get();
    app_set_file_chooser(cancel_chooser);
    app_dialog_runner = record_template;
  }
  void TearDown() override {
    // Cleared before the menu bar is destroyed, so the global never points at a deleted object.
    main_menu = nullptr;
    menu.reset();
    run_mode.store(0);
    app_dialog_runner = app_dialog_not_available;
    app_reset_file_dialogs();
    preset_file_pending = 0;
    path_preset = 0;
    silent_mode = 0;
    work_defined = 0;
    work_model_reset();
    sound_enabled = sound;
    construction_points = points;
    coordinate_axes_display = axes;
    perspective_view = perspective;
    real_rotation = rotation;
    real_rapid = rapid;
    optimize_drawing = optimize;
    tool_display_visible = tool_visible;
    block_stop_mode = stop;
    tcp_mode = tcp;
    tcp_mode_default = tcp_default;
    mesh_mode = mesh;
    tool_display_mode = tool_mode;
    ui_english = english;
    path_display = path;
    tool_table_path = ttl;
    image_file_path = image;
  }
  // An id that is not in the menu gives false, just like an unchecked one, so a false result alone
  // does not prove that the command is there.
  bool checked(int32_t id) const {
    QAction* a = app_find_menu_action(main_menu, id);
    return a != nullptr && a->isChecked();
  }
  // A missing id also gives false here. The tests that expect a greyed command therefore also
  // expect the same id to be enabled in another state.
  bool enabled(int32_t id) const {
    QAction* a = app_find_menu_action(main_menu, id);
    return a != nullptr && a->isEnabled();
  }
  // The menu dump's line of a command.
  std::string dump_line(int32_t id) const {
    const std::string dump = app_menu_dump(main_menu);
    const std::string key = std::to_string(id) + "\t";
    // The id also matches as the tail of a longer number, so a hit counts only at the start of the
    // dump or after a space or line break. For 32794, a hit inside 132794 follows a 1 and is
    // passed over.
    for (size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1))
      if (at == 0 || dump[at - 1] == ' ' || dump[at - 1] == '\n') return dump.substr(at, dump.find('\n', at) - at);
    // An absent command gives an empty line. That fails a search for the check mark but passes a
    // test that the mark is missing.
    return "";
  }
};

TEST_F(SettingsCommands, SwitchesToggleTheirFlagAndCheckMark) {
  struct Case {
    int32_t id;
    int32_t* flag;
    bool in_menu;
  } cases[] = {
      {32794, &sound_enabled, true},        {32800, &construction_points, true},
      {32828, &coordinate_axes_display, true}, {32901, &perspective_view, true},
      {32902, &real_rotation, true},           {32908, &real_rapid, true},
      {32879, &optimize_drawing, true},       {32816, &tool_display_visible, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    *c.flag = 0;
    // The flag was written directly, so the menu has to be brought into step by hand. No such call
    // follows the dispatches below: the command itself must refresh its mark.
    app_update_menu_checks(main_menu);
    ASSERT_EQ(app_dispatch_command(c.id, 0), 0);
    EXPECT_EQ(*c.flag, 1);
    if (c.in_menu) {
      EXPECT_TRUE(checked(c.id));
      EXPECT_NE(dump_line(c.id).find("[x]"), std::string::npos) << dump_line(c.id);
    }
    ASSERT_EQ(app_dispatch_command(c.id, 0), 0);
    EXPECT_EQ(*c.flag, 0);
    if (c.in_menu) {
      EXPECT_EQ(dump_line(c.id).find("[x]"), std::string::npos) << dump_line(c.id);
    }
  }
  // The streamed text is evaluated only when the expectation fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
}

TEST_F(SettingsCommands, StopAndToolCentrePointModesAreExclusive) {
  // The five ids are consecutive and the mode is the distance from the first, so 32855 must give
  // mode 2. The inner loop checks that the other four marks are off.
  for (int32_t id = 32853; id <= 32857; ++id) {
    SCOPED_TRACE(id);
    app_dispatch_command(id, 0);
    EXPECT_EQ(block_stop_mode, id - 32853);
    for (int32_t other = 32853; other <= 32857; ++other) EXPECT_EQ(checked(other), other == id) << other;
  }
  // The same scheme with three ids, but each command must set the default along with the current
  // mode: 32898 gives 1 in both.
  for (int32_t id = 32897; id <= 32899; ++id) {
    SCOPED_TRACE(id);
    app_dispatch_command(id, 0);
    EXPECT_EQ(tcp_mode, id - 32897);
    EXPECT_EQ(tcp_mode_default, id - 32897);
    for (int32_t other = 32897; other <= 32899; ++other) EXPECT_EQ(checked(other), other == id) << other;
  }
}

TEST_F(SettingsCommands, MeshModeCyclesThroughSixAndRebuildsTheWork) {
  const double box[6] = {0, 0, 0, 20, 10, 5};
  WorkModel& work = work_models[current_work_index];
  work.level_count = 1;
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  work_defined = 1;
  // Starting at 4 makes the wrap come early: the six steps give 5, 0, 1, 2, 3 and 4, so each mode
  // is reached once.
  mesh_mode = 4;
  for (int32_t step = 1; step <= 6; ++step) {
    // The block marks and the list's dirty mark are cleared before each step, so what is found
    // afterwards was set by this one dispatch and not left from the step before.
    for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 0;
    view_take_dirty(work_list_dirty[static_cast<size_t>(work.current_level)]);
    app_dispatch_command(32872, 0);
    EXPECT_EQ(mesh_mode, (4 + step) % 6);
    EXPECT_TRUE(view_is_dirty(work_list_dirty[static_cast<size_t>(work.current_level)]));
    for (int32_t b = 0; b < work.block_count; ++b) EXPECT_EQ(work.block_changed[b], 1) << b;
  }
  EXPECT_EQ(mesh_mode, 4);
}

TEST_F(SettingsCommands, PathPointsAreRefusedDuringARun) {
  path_display = 1;
  construction_points = 0;
  view_take_dirty(tool_path_list_dirty);
  run_mode.store(1);
  // The test sets the run mode directly instead of starting a run, so the menus must be greyed by
  // hand.
  app_disable_menus_for_run(main_menu);
  EXPECT_FALSE(enabled(32800));
  // A refused command returns 0 like an accepted one. Only the unchanged flag and the list that
  // stays unmarked show the refusal.
  EXPECT_EQ(app_dispatch_command(32800, 0), 0);
  EXPECT_EQ(construction_points, 0);
  EXPECT_FALSE(view_is_dirty(tool_path_list_dirty));
  run_mode.store(0);
  app_enable_all_menus(main_menu);
  EXPECT_TRUE(enabled(32800));
  app_dispatch_command(32800, 0);
  EXPECT_EQ(construction_points, 1);
  EXPECT_TRUE(view_is_dirty(tool_path_list_dirty));
}

TEST_F(SettingsCommands, SaveImageActsOnlyOnTheMacrosPath) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder, and
  // remove_all clears what an earlier run with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("zorvek_save_image_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  image_file_path = (dir / "view1").string();
  // Without the preset the command must write nothing, even though a usable path is already
  // stored.
  path_preset = 0;
  EXPECT_EQ(app_dispatch_command(32889, 0), 0);
  EXPECT_TRUE(fs::is_empty(dir));
  GlHost probe;
  // A small host is opened only to learn whether drawing without a window works here. Where it
  // does not, the saving half is skipped and the test rests on the refusal above.
  const bool headless = view_gl_host_open(probe, 4, 4) == GL_HOST_OK;
  view_gl_host_close(probe);
  if (headless) {
    // No view window: the frame is drawn headless and saved with the extension added.
    path_preset = 1;
    EXPECT_EQ(app_dispatch_command(32889, 0), 0);
    // The command uses up the preset, so a further save needs it set again.
    EXPECT_EQ(path_preset, 0);
    EXPECT_TRUE(fs::exists(dir / "view1.PNG")) << (recorded_messages.empty() ? "" : recorded_messages.back());
  }
  fs::remove_all(dir);
}

TEST_F(SettingsCommands, ToolTableByMenuAndByDrop) {
  SampleFolder folder;
  tool_display_mode = 1;
  // The menu with its dialog cancelled: nothing is read.
  tool_table_path = "unchanged.ttl";
  app_dispatch_command(32781, 0);
  EXPECT_EQ(chooser_calls, 1);
  EXPECT_EQ(tool_table_path, "unchanged.ttl");
  // The controller and machine dialogs cancelled: nothing either.
  const std::string ctl = controller_file_path, mtl = machine_file_path;
  app_dispatch_command(32782, 0);
  app_dispatch_command(32783, 0);
  // One call from the tool table command and one from each of these two.
  EXPECT_EQ(chooser_calls, 3);
  EXPECT_EQ(controller_file_path, ctl);
  EXPECT_EQ(machine_file_path, mtl);
  // A dropped tool table: read from its path without a dialog, the preset flag cleared.
  view_take_dirty(tool_lists_dirty);
  const std::string dropped = (folder.path() / "atc.ttl").string();
  EXPECT_EQ(app_drop_files({dropped}, 0), 1);
  // Still 3, so the drop read the file without asking for one.
  EXPECT_EQ(chooser_calls, 3);
  EXPECT_EQ(tool_table_path, dropped);
  EXPECT_EQ(tool_table_loaded, 1);
  EXPECT_EQ(preset_file_pending, 0);
  EXPECT_TRUE(view_is_dirty(tool_lists_dirty));
  ASSERT_FALSE(drop_actions.empty());
  EXPECT_EQ(drop_actions[0], "TTL");
}

TEST_F(SettingsCommands, DialogCommandsOpenTheirTemplates) {
  // Pairs each command id with the template it must open. Two commands share template 234 and are
  // told apart by the offset dialog mode, 0 for 32841 and 1 for 32842.
  const std::map<int32_t, int32_t> templates = {
      {32779, 218}, {32819, 217}, {32900, 279}, {32812, 162}, {32841, 234}, {32842, 234},
      {32884, 263}, {32852, 236}, {32894, 272}, {32912, 287}, {32907, 284}};
  for (const auto& [id, template_id] : templates) {
    SCOPED_TRACE(id);
    opened_templates.clear();
    app_dispatch_command(id, 0);
    // Must stop the test on failure, because the next line reads the first entry.
    ASSERT_EQ(opened_templates.size(), 1u);
    EXPECT_EQ(opened_templates[0], template_id);
    if (id == 32841 || id == 32842) {
      EXPECT_EQ(app_offset_dialog_mode, id == 32841 ? 0 : 1);
    }
  }
}

TEST_F(SettingsCommands, OffsetDialogsAreRefusedDuringARun) {
  // The dialogs write the tables the worker reads: neither the menu, a panel button nor a macro
  // opens them while a run or its clean-up is on.
  for (int32_t cleanup : {0, 1}) {
    SCOPED_TRACE(cleanup);
    // Only one condition is on in each pass: run mode 2 first, then the clean-up with the run mode
    // at 0. Each must refuse the dialogs by itself.
    if (cleanup) abort_cleanup_active = 1;
    else run_mode.store(2);
    app_disable_menus_for_run(main_menu);
    for (int32_t id : {32841, 32842, 32884}) {
      SCOPED_TRACE(id);
      EXPECT_FALSE(enabled(id));
      opened_templates.clear();
      // Dispatched although the menu entry is greyed, since callers other than the menu reach the
      // dispatcher directly and it has to refuse on its own.
      EXPECT_EQ(app_dispatch_command(id, 0), 0);
      EXPECT_TRUE(opened_templates.empty());
    }
    run_mode.store(0);
    abort_cleanup_active = 0;
    app_enable_all_menus(main_menu);
    for (int32_t id : {32841, 32842, 32884}) EXPECT_TRUE(enabled(id)) << id;
  }
  opened_templates.clear();
  // Once both conditions are off the same command opens its dialog, so the empty lists above came
  // from the refusal and not from a runner that records nothing.
  app_dispatch_command(32884, 0);
  EXPECT_EQ(opened_templates, std::vector<int32_t>{263});
}

TEST_F(SettingsCommands, HomePageIsGreyedWithoutAnAddress) {
  const std::string kept = app_home_page;
  app_home_page.clear();
  app_update_menu_checks(main_menu);
  EXPECT_FALSE(enabled(32821));
  EXPECT_EQ(app_dispatch_command(32821, 0), 0);
  app_home_page = "https://example.invalid/zorvek";
  app_update_menu_checks(main_menu);
  EXPECT_TRUE(enabled(32821));
  // The fixture does not save this global, so the test puts it back itself. The checks above are
  // all EXPECTs, which do not return early, so a failed one still reaches this line.
  app_home_page = kept;
}

}  // namespace

}  // namespace settings_commands_test
