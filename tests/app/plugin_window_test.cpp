// The plug-ins in the running program: plug-ins of our own found in the plug-in folder name their
// menu items and the NC dialog's filter in the chosen language, and command 32813 starts the
// editor (a stub script that records its argv) with the expanded argument list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_commands.h"
#include "app/app_file_dialogs.h"
#include "app/app_files.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app_test_support.h"
#include "definitions/settings.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shared_library.h"
#include "run/plugin_exports.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_slots.h"
#include "gui_test_support.h"

namespace plugin_window_test {

namespace fs = std::filesystem;

namespace {

// Carries data both ways: the test fills in the three paths before app_main, and the session fills
// in the rest. Results are kept as plain text and numbers, so they can be checked after the window
// has closed.
struct PluginSeen {
  bool window = false;
  std::string menu;
  std::string filters;
  int32_t sync_available = 0;
  std::string argv;
  fs::path argv_file;
  fs::path script;
  fs::path nc;
};
// Global because the loop hook is a plain function without parameters.
PluginSeen plugin_seen;

void plugin_session() {
  PluginSeen& s = plugin_seen;
  s.window = main_window != nullptr;
  if (!s.window) return;
  gui_test::flush_posted();
  s.menu = app_menu_dump(main_menu);
  // One line per filter, description and patterns parted by a bar, so a single text search checks
  // both together.
  for (const FileFilterEntry& f : app_nc_dialog_filters("")) s.filters += f.description + "|" + f.patterns + "\n";
  s.sync_available = sync_exchange_available;
  // Command 32813 with the program read directly: the stub editor records its argv.
  editor_program_path = s.script.string();
  // The placeholders stand in reverse order on purpose of the check: %2 becomes the line and %1
  // the file. With nc_line_number 0 the stub receives -l, 1 and the program's path.
  editor_option = "-l %2 %1";
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s", s.nc.string().c_str());
  nc_program_selected = 1;
  reader_plugin_index = -1;
  nc_line_number = 0;
  app_dispatch_command(APP_CMD_EDIT_NC, 0);
  // Waits for the marker, not for argv.txt itself: the shell creates that file empty before the
  // loop writes to it, so its existence does not mean it is complete.
  gui_test::wait_for([&s] { return fs::exists(s.argv_file.string() + ".done"); });
  std::ifstream in(s.argv_file);
  std::stringstream text;
  text << in.rdbuf();
  s.argv = text.str();
  nc_program_selected = 0;
  main_window->close();
}

}  // namespace

TEST(PluginWindow, PluginsNameTheirItemsAndTheEditorGetsItsArguments) {
  SampleFolder folder;
  // The blanks in this folder, the script and the program name are part of the test: a path split
  // at a blank would show up as an extra line in the recorded arguments.
  const fs::path plugins = folder.path() / "plug ins";
  fs::create_directories(plugins);
  // Each built library is copied under the base name the program is expected to look for.
  const struct {
    const char* base;
    const char* built;
  } libraries[] = {{"zoread", "reader_bull"}, {"zosim", "sim_plugin"}, {"zomod", "mod_plugin"},
                   {"zonccom", "nccom_plugin"}, {"zosync", "sync_plugin"}};
  for (const auto& l : libraries)
    fs::copy_file(fs::path(ZORVEK_TEST_PLUGIN_DIR) / (std::string(l.built) + ".so"), plugins / (std::string(l.base) + ".so"));
  plat_library_folder = plugins.string() + "/";
  plugin_seen = PluginSeen{};
  plugin_seen.argv_file = folder.path() / "argv.txt";
  plugin_seen.script = folder.path() / "stub editor.sh";
  plugin_seen.nc = folder.path() / "my part.nc";
  {
    std::ofstream script(plugin_seen.script);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << plugin_seen.argv_file.string()
           << "'\ntouch '" << plugin_seen.argv_file.string() << ".done'\n";
  }
  // A newly written file has no execute permission. The stream is closed by the block above, which
  // matters because Linux refuses to run a file still open for writing.
  fs::permissions(plugin_seen.script, fs::perms::owner_all);
  std::ofstream(plugin_seen.nc) << "G0 X0\n";

  app_loop_started_hook = plugin_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  // Hook and folder are cleared before the first ASSERT, which may leave the test early and would
  // otherwise pass them on to later tests.
  app_loop_started_hook = nullptr;
  plat_library_folder.clear();

  ASSERT_TRUE(plugin_seen.window);
  // Japanese interface: the plug-ins' Japanese names, the simulation item with its key.
  EXPECT_NE(plugin_seen.menu.find("32961\tProbe cycle (ja) or F8キー [off]\n"), std::string::npos) << plugin_seen.menu;
  EXPECT_NE(plugin_seen.menu.find("32951\tSmooth work (ja) [off]\n"), std::string::npos) << plugin_seen.menu;
  EXPECT_NE(plugin_seen.menu.find("32931\tzonccom.dllの無効化(&N)"), std::string::npos) << plugin_seen.menu;
  EXPECT_NE(plugin_seen.filters.find("Test reader (ja)|*.A;*.B\n"), std::string::npos) << plugin_seen.filters;
  EXPECT_EQ(plugin_seen.sync_available, 1);
  EXPECT_EQ(plugin_seen.argv, "-l\n1\n" + plugin_seen.nc.string() + "\n");
  // Unloaded after the event loop.
  for (const PluginKindTable& t : plugin_table)
    for (const PluginSlot& s : t.slot) EXPECT_EQ(s.library, nullptr);
  // Reset only after the loop above, so that the loop sees the slots as app_main left them.
  plugin_reset_slots();
  plugin_reset_table();
}

}  // namespace plugin_window_test
