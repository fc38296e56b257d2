// The main window's title names the loaded work file, whichever way it came: named on the command
// line, chosen from the menu or dropped on the window. A refused file and a failed read leave the
// title (and the work) as they were.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_file_dialogs.h"
#include "app/app_main.h"
#include "app/main_window.h"
#include "app/work_load_command.h"
#include "simulation/sim_reset.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace work_title_test {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> failures;
std::string folder_path;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

// A block of the given height as a DME file.
void write_block(const std::string& path, double height) {
  WorkModel w;
  w.level_count = 1;
  const double box[6] = {0, 0, 0, 12, 9, height};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  std::string image;
  const double inverse[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, shift[3] = {0, 0, 0};
  workfile_encode_dme(w, 0, 0, inverse, shift, image);
  work_free(w);
  std::ofstream(path, std::ios::binary) << image;
}

std::string title() { return main_window->windowTitle().toStdString(); }

// The title's work part: "/" and the file name, in front of the table names.
bool title_names(const std::string& file) {
  return title().find("/" + file + "(") != std::string::npos;
}

int32_t choose_menu_file(QWidget*, FileDialogRequest& r) {
  r.path = folder_path + "/menu.dme";
  r.chosen_index = 1;
  return 1;
}

void drop_on_window(const std::string& file) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  const QPoint at = main_window->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(main_window, &enter);
  QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(main_window, &e);
}

void title_session() {
  if (main_window == nullptr) return;
  session_ran = true;
  record_messages();
  expect(gui_test::wait_for([] { return title_names("start.dme"); }),
         "the command line's work in the title: " + title());
  app_set_file_chooser(choose_menu_file);
  app_dispatch_command(APP_CMD_LOAD_WORK, 0);
  expect(gui_test::wait_for([] { return title_names("menu.dme"); }), "the menu's work in the title: " + title());
  expect(work_defined == 1 && work_models[current_work_index].extent_max[2] == 6.0, "the menu's work loaded");
  drop_on_window(folder_path + "/dropped.dme");
  expect(gui_test::wait_for([] { return title_names("dropped.dme"); }), "the dropped work in the title: " + title());
  // A file that cannot be read is refused before the work is touched: the work and the title stay.
  recorded_messages.clear();
  drop_on_window(folder_path + "/missing.dme");
  expect(!recorded_messages.empty(), "the missing file is refused with a message");
  expect(title_names("dropped.dme") && title().find("missing") == std::string::npos,
         "the title still names the loaded work: " + title());
  expect(work_defined == 1 && work_models[current_work_index].extent_max[2] == 7.0, "the dropped work stays");
  // A file that is no work fails in its reading; the work and the title stay as they were.
  recorded_messages.clear();
  drop_on_window(folder_path + "/broken.dme");
  expect(!recorded_messages.empty(), "the broken file is refused with a message");
  expect(work_defined == 1 && work_models[current_work_index].extent_max[2] == 7.0,
         "the dropped work stays after the failed read");
  expect(title_names("dropped.dme") && title().find("broken") == std::string::npos,
         "the title still names the loaded work: " + title());
  app_reset_file_dialogs();
  app_dispatch_command(105, 0);
}

}  // namespace

TEST(WorkTitle, TheTitleNamesTheWorkFromTheCommandLineTheMenuAndADrop) {
  SampleFolder folder;
  folder_path = folder.path().string();
  write_block(folder_path + "/start.dme", 5.0);
  write_block(folder_path + "/menu.dme", 6.0);
  write_block(folder_path + "/dropped.dme", 7.0);
  std::ofstream(folder_path + "/broken.dme", std::ios::binary) << "not a work file";
  failures.clear();
  session_ran = false;
  // A fresh start: no run or thread state of an earlier window in this process.
  sim_reset_state();
  app_loop_started_hook = title_session;
  std::vector<std::string> words{"zorvek", "-D" + folder_path + "/start.dme"};
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(app_main(static_cast<int>(words.size()), argv.data()), 0);
  app_loop_started_hook = nullptr;
  plat_set_message_handler(nullptr);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
  work_model_reset();
  work_defined = 0;
}

}  // namespace work_title_test
