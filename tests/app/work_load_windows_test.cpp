// The windows of the dialogs a work load asks (read settings in their STL, DMF and DME forms,
// reverse and rotation on load): each opens over its model in English, shows the model, and under
// Xvfb leaves a screenshot in the artifacts folder. And a work file dropped on the main window
// loads through the load command.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_drop.h"
#include "app/app_main.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/work_replace.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/import_transform.h"
#include "definitions/settings.h"
#include "dialogs/dialog_window.h"
#include "dialogs/work_load_windows.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "workfiles/work_load_settings.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace work_load_windows_test {

namespace {

using gui_test::keep;
using gui_test::show;

struct WorkLoadWindows : testing::Test {
  int32_t english = ui_english;
  AxisPosition offset = active_work_offset;
  void SetUp() override {
    ui_english = 1;
    record_messages();
    cfg_reset_import_transform();
    workfile_reset_load_settings();
    active_work_offset = AxisPosition{};
    active_work_offset[0] = 10.0;
  }
  void TearDown() override {
    ui_english = english;
    active_work_offset = offset;
    cfg_reset_import_transform();
    workfile_reset_load_settings();
    plat_set_message_handler(nullptr);
  }
  static QLineEdit* field(DialogWindow* w, int32_t id) { return w->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(id)); }
  static int visible_radios(DialogWindow* w) {
    int n = 0;
    for (QRadioButton* b : w->findChildren<QRadioButton*>())
      if (!b->isHidden()) ++n;
    return n;
  }
};

}  // namespace

TEST_F(WorkLoadWindows, ReadSettingsWindowsInTheirThreeForms) {
  import_scale_axes[1] = 1;
  import_scale_factors[1] = 2.5;
  struct Case {
    int32_t form;
    const char* title;
    const char* file;
    bool stl;
  } cases[] = {{WORK_READ_SETTINGS_STL, "Setting to read STL", "work_read_settings_stl_xcb.png", true},
               {WORK_READ_SETTINGS_DMF, "Setting to read DMF", "work_read_settings_dmf_xcb.png", false},
               {WORK_READ_SETTINGS_DME, "Setting to read DME", "work_read_settings_dme_xcb.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WorkReadSettingsDialog d;
    dlg_setup_work_read_settings(d, c.form);
    std::unique_ptr<DialogWindow> w(dlg_build_work_read_settings_window(d, nullptr));
    EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
                EXPECT_EQ(win->windowTitle().toStdString(), c.title);
                EXPECT_EQ(field(win, READSET_ID_RATE_X + 1) != nullptr, c.stl);
                if (c.stl) {
                  EXPECT_EQ(field(win, READSET_ID_RATE_X + 1)->text().toStdString(), " 2.50000");
                  EXPECT_TRUE(field(win, READSET_ID_RATE_X + 1)->isEnabled());
                  EXPECT_FALSE(field(win, READSET_ID_RATE_X)->isEnabled());
                }
                // Two coordinate buttons, and in the STL form the seven logic buttons.
                EXPECT_EQ(visible_radios(win), c.stl ? 9 : 2);
                keep(win, c.file);
              }),
              0);
  }
}

TEST_F(WorkLoadWindows, ReverseAndRotationWindows) {
  work_file_kind = WORK_LOAD_KIND_STL;
  {
    LoadReverseDialog d;
    dlg_setup_load_reverse(d);
    std::unique_ptr<DialogWindow> w(dlg_build_load_reverse_window(d, nullptr));
    EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
                EXPECT_EQ(win->windowTitle().toStdString(), "Reverse Setting");
                auto* ok = win->findChild<QPushButton*>(QStringLiteral("ok"));
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(ok->text().toStdString(), "GO(&G)");
                for (QCheckBox* b : win->findChildren<QCheckBox*>()) EXPECT_FALSE(b->isEnabled());
                keep(win, "load_reverse_xcb.png");
              }),
              0);
  }
  struct Case {
    int32_t kind;
    int radios;
    const char* file;
  } cases[] = {{WORK_LOAD_KIND_STL, 3, "load_rotation_stl_xcb.png"}, {WORK_LOAD_KIND_DMF, 2, "load_rotation_dmf_xcb.png"}};
  for (const Case& c : cases) {
    work_file_kind = c.kind;
    LoadRotationDialog d;
    dlg_setup_load_rotation(d);
    std::unique_ptr<DialogWindow> w(dlg_build_load_rotation_window(d, nullptr));
    EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
                EXPECT_EQ(win->windowTitle().toStdString(), "Rotary Method");
                EXPECT_EQ(visible_radios(win), c.radios);
                EXPECT_EQ(field(win, LOADROT_ID_ANGLE)->text().toStdString(), "  90.000");
                keep(win, c.file);
              }),
              0);
  }
}

// ---- A dropped work file -----------------------------------------------------------------------
namespace {

std::vector<std::string> drop_failures;
std::vector<int32_t> drop_dialogs;
int32_t answer_ok(int32_t template_id) {
  drop_dialogs.push_back(template_id);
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

void drop_session() {
  if (main_window == nullptr) return;
  auto expect = [](bool ok, const std::string& what) {
    if (!ok) drop_failures.push_back(what);
  };
  namespace fs = std::filesystem;
  app_dialog_runner = answer_ok;
  record_messages();
  // A block saved as DME, then dropped: the same work comes back, no dialog without a moved table.
  WorkModel& w = work_models[current_work_index];
  w = WorkModel{};
  w.level_count = 1;
  const double box[6] = {0, 0, 0, 12, 9, 5};
  expect(work_create_box(w, box, 1.0) == 1, "block");
  work_defined = 1;
  const std::string dme = (fs::current_path() / "dropped.dme").string();
  expect(workfile_save_current_work(dme, 0) == 1, "saved");
  std::string before;
  const double inverse[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, shift[3] = {0, 0, 0};
  workfile_encode_dme(w, 0, 0, inverse, shift, before);
  app_discard_current_work();
  work_models[current_work_index] = WorkModel{};
  work_defined = 0;
  drop_on_window(dme);
  std::string after;
  workfile_encode_dme(work_models[current_work_index], 0, 0, inverse, shift, after);
  expect(drop_actions == std::vector<std::string>({"WORK"}), "routed as a work");
  expect(work_defined == 1 && after == before, "the dropped DME loaded entry for entry");
  expect(loaded_work_path == dme && preset_file_pending == 0, "path kept, preset cleared");
  expect(drop_dialogs.empty(), "no read settings for a DME on an unmoved table");
  expect(recorded_messages.empty(), "no message");
  if (gui_test::on_xcb()) {
    gui_test::flush_posted();
    expect(gui_test::save_artifact(main_window->grab().toImage(), "work_drop_xcb.png"), "screenshot kept");
  }
  // A dropped STL asks its read settings (answered OK) and loads.
  std::ofstream("drop.stl") << "solid c\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 4 0 0\n"
                               "   vertex 0 4 0\n  endloop\n endfacet\nendsolid c\n";
  stl_read_dialog = 1;
  drop_on_window((fs::current_path() / "drop.stl").string());
  expect(drop_dialogs == std::vector<int32_t>({282}), "STL read settings asked");
  app_dialog_runner = app_dialog_not_available;
  app_dispatch_command(105, 0);
}

}  // namespace

TEST(WorkLoadDrop, ADroppedWorkFileLoadsThroughTheLoadCommand) {
  SampleFolder folder;
  drop_failures.clear();
  drop_dialogs.clear();
  app_loop_started_hook = drop_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  app_loop_started_hook = nullptr;
  plat_set_message_handler(nullptr);
  for (const std::string& f : drop_failures) ADD_FAILURE() << f;
}

}  // namespace work_load_windows_test
