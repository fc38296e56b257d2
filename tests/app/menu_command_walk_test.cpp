// Every command of the main menu and every other command the window dispatches, walked through the
// dispatcher without a work and again with one: each is handled, none says that it is not there
// yet (bar the few whose dialogs are still on their way), and none blocks. Every dialog it opens
// is the real window, cancelled as soon as it runs; file dialogs are cancelled, messages and shell
// openings recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_dialog_windows.h"
#include "app/app_file_dialogs.h"
#include "app/app_menu_table.h"
#include "app/app_menus.h"
#include "app/app_sounds.h"
#include "app/app_settings_commands.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "platform/shell_open.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/plugin_slots.h"
#include "workfiles/work_load_settings.h"
#include "workmodel/work_model.h"

namespace menu_command_walk_test {

namespace {


std::vector<int32_t> opened_templates;
std::vector<std::string> shell_opened;

// The real dialog window of the template, cancelled as soon as it is up (and any modal window it
// opens in turn).
int32_t cancel_real_dialog(int32_t template_id) {
  opened_templates.push_back(template_id);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  closer.start(5);
  return app_run_dialog_window(template_id);
}

int32_t cancel_chooser(QWidget*, FileDialogRequest&) { return 0; }
void record_shell_open(const std::string& path) { shell_opened.push_back(path); }

bool says_not_available(const std::vector<std::string>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const std::string& m) { return m.find("is not available yet") != std::string::npos; });
}

// Every id of the table in menu order, then the commands that are not menu items, then the
// simulation plug-in items.
std::vector<int32_t> all_command_ids() {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < app_menu_entry_count; ++i)
    if (app_menu_entries[i].kind == MENU_ITEM) ids.push_back(app_menu_entries[i].id);
  for (int32_t i = 0; i < app_extra_command_count; ++i) ids.push_back(app_extra_command_ids[i]);
  for (int32_t i = 0; i < PLUGIN_SIM_MAX; ++i) ids.push_back(APP_CMD_PLUGIN_FIRST + i);
  return ids;
}

struct MenuCommandWalk : ::testing::Test {
  // What the commands switch, put back afterwards.
  int32_t english = ui_english, sound = sound_enabled, points = construction_points, axes = coordinate_axes_display;
  int32_t perspective = perspective_view, rotation = real_rotation, rapid = real_rapid, optimize = optimize_drawing;
  int32_t tool_visible = tool_display_visible, stop = block_stop_mode, tcp = tcp_mode, tcp_default = tcp_mode_default;
  int32_t mesh = mesh_mode, tool_mode = tool_display_mode, path = path_display, bar = command_bar_visible;
  bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
  std::unique_ptr<QMenuBar> menu;

  void SetUp() override {
    // A cancelled dialog may be the last window shown: closing it must not end the event loops.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    record_messages();
    opened_templates.clear();
    shell_opened.clear();
    ui_english = 1;
    silent_mode = 0;
    sound_enabled = 0;
    nc_file_path[0] = '\0';
    work_model_reset();
    work_defined = 0;
    workfile_reset_load_settings();
    menu = std::make_unique<QMenuBar>();
    app_build_main_menu(menu.get());
    main_menu = menu.get();
    app_set_file_chooser(cancel_chooser);
    plat_set_shell_open_handler(record_shell_open);
    app_dialog_runner = cancel_real_dialog;
  }
  void TearDown() override {
    main_menu = nullptr;
    menu.reset();
    app_dialog_runner = app_dialog_not_available;
    plat_set_shell_open_handler(nullptr);
    app_reset_file_dialogs();
    preset_file_pending = 0;
    work_defined = 0;
    work_model_reset();
    workfile_reset_load_settings();
    ui_english = english;
    sound_enabled = sound;
    app_reset_sounds();  // the sound switch read the sounds of no folder of a later test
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
    path_display = path;
    command_bar_visible = bar;
    QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
  }

  // Dispatches every command once; returns the ids that said they are not available.
  std::vector<int32_t> walk() {
    std::vector<int32_t> refused;
    for (int32_t id : all_command_ids()) {
      // Exit closes the main window and ends the program; its own tests drive it.
      if (id == 105) continue;
      SCOPED_TRACE("command " + std::to_string(id));
      recorded_messages.clear();
      EXPECT_TRUE(app_command_is_handled(id));
      EXPECT_NE(app_dispatch_command(id, 0), APP_COMMAND_UNHANDLED);
      if (says_not_available(recorded_messages)) refused.push_back(id);
    }
    return refused;
  }

  void expect_only_waiting(const std::vector<int32_t>& refused) {
    for (int32_t id : refused) ADD_FAILURE() << "command " << id << " answers that it is not available";
  }
};

}  // namespace

TEST_F(MenuCommandWalk, NoCommandIsMissingWithoutAWork) {
  expect_only_waiting(walk());
  // Runs, the report and the editor ask for a program first; nothing was opened in the shell but
  // the help page.
  for (const std::string& p : shell_opened) EXPECT_EQ(p, help_file_path);
}

TEST_F(MenuCommandWalk, NoCommandIsMissingWithAWork) {
  WorkModel& w = work_models[current_work_index];
  w.level_count = 2;
  const double box[6] = {0, 0, 0, 10, 6, 4};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  work_defined = 1;
  opened_templates.clear();
  expect_only_waiting(walk());
  // The work commands reached their dialogs: rotate, move, offset, XYZ cut, delete, pen colours.
  for (int32_t t : {280, 224, 201, 216, 281, 219})
    EXPECT_NE(std::find(opened_templates.begin(), opened_templates.end(), t), opened_templates.end()) << t;
}

TEST_F(MenuCommandWalk, IdsOutsideTheTableGoToTheDefaultProcedure) {
  for (int32_t id : {32780, 32785, 32770, 32954, 32960, APP_CMD_PLUGIN_FIRST + PLUGIN_SIM_MAX}) {
    EXPECT_FALSE(app_command_is_handled(id)) << id;
    EXPECT_EQ(app_dispatch_command(id, 0), APP_COMMAND_UNHANDLED) << id;
  }
  EXPECT_TRUE(recorded_messages.empty());
}

}  // namespace menu_command_walk_test
