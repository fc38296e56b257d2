// The windowed program as a whole: start-up, the main window with its menu tree in both languages,
// the dispatch of every command id, the plug-in items' own ids, and a clean close that writes the
// settings back (not in batch). Runs under whatever Qt platform the test run names (offscreen, or
// xcb under Xvfb, which also saves a screenshot).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/app_files.h"
#include "app/app_captions.h"
#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_menu_table.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "platform/platform.h"
#include "app/app_file_dialogs.h"
#include "app/app_layout.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/plugin_slots.h"
#include "simulation/position_swap.h"
#include "simulation/run_control.h"
#include "gui_test_support.h"

namespace main_window_test {

namespace {

std::string text_of(QAction* a) { return a != nullptr ? a->text().toStdString() : std::string("<missing>"); }

// What a hook saw, checked by the test after app_main returned.
struct Seen {
  bool window = false;
  std::vector<std::string> failures;
};
Seen seen;

void expect(bool ok, const std::string& what) {
  if (!ok) seen.failures.push_back(what);
}

void wait_shown() {
  expect(gui_test::exposed(main_window), "window exposed");
  expect(gui_test::flush_posted(), "posted events handled");
}

// Every popup, nested popup and item of the table is on the bar in table order, with its id and the
// caption that `caption_of` gives for its table entry.
template <typename CaptionOf>
void check_menu_tree(CaptionOf caption_of) {
  expect(main_menu != nullptr, "menu bar");
  if (main_menu == nullptr) return;
  std::vector<QAction*> flat;  // popups, nested popups and items in menu order, separators too
  for (QAction* top : main_menu->actions()) {
    flat.push_back(top);
    for (QAction* a : top->menu()->actions()) {
      flat.push_back(a);
      if (a->menu() != nullptr) {
        for (QAction* b : a->menu()->actions()) flat.push_back(b);
        flat.push_back(nullptr);  // end of the nested popup
      }
    }
    flat.push_back(nullptr);  // end of the popup
  }
  size_t k = 0;
  for (int32_t i = 0; i < app_menu_entry_count; ++i, ++k) {
    const MenuEntry& e = app_menu_entries[i];
    // Plug-in items inserted into the machining popup are not table entries.
    while (k < flat.size() && flat[k] != nullptr && flat[k]->data().toInt() >= APP_CMD_PLUGIN_FIRST &&
           flat[k]->data().toInt() < APP_CMD_PLUGIN_FIRST + PLUGIN_SIM_MAX)
      ++k;
    if (k >= flat.size()) {
      expect(false, "menu shorter than the table at entry " + std::to_string(i));
      return;
    }
    QAction* a = flat[k];
    const std::string where = "entry " + std::to_string(i);
    switch (e.kind) {
      case MENU_END: expect(a == nullptr, where + ": end of popup"); break;
      case MENU_SEPARATOR: expect(a != nullptr && a->isSeparator(), where + ": separator"); break;
      case MENU_POPUP:
      case MENU_SUBMENU:
        expect(a != nullptr && a->menu() != nullptr, where + ": popup");
        expect(text_of(a) == caption_of(i), where + ": popup caption " + text_of(a));
        break;
      case MENU_ITEM:
        expect(a != nullptr && a->data().toInt() == e.id, where + ": id " + std::to_string(e.id));
        expect(text_of(a) == caption_of(i), where + ": caption " + text_of(a) + " for " + std::to_string(e.id));
        break;
    }
  }
}

// All ids the window dispatches, exit (105) excluded.
std::vector<int32_t> every_command_id() {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < app_menu_entry_count; ++i)
    if (app_menu_entries[i].kind == MENU_ITEM && app_menu_entries[i].id != 105) ids.push_back(app_menu_entries[i].id);
  for (int32_t i = 0; i < app_extra_command_count; ++i) ids.push_back(app_extra_command_ids[i]);
  for (int32_t i = 0; i < PLUGIN_SIM_MAX; ++i) ids.push_back(APP_CMD_PLUGIN_FIRST + i);
  return ids;
}

bool checked(int32_t id) {
  QAction* a = app_find_menu_action(main_menu, id);
  return a != nullptr && a->isCheckable() && a->isChecked();
}

void save_screenshot(const char* name) {
  namespace fs = std::filesystem;
  fs::create_directories(ZORVEK_ARTIFACT_DIR);
  const std::string path = std::string(ZORVEK_ARTIFACT_DIR) + "/" + name;
  QPixmap shot;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // What the X server shows: the main window with its docked windows.
    const QRect f = main_window->frameGeometry();
    shot = main_window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height());
  } else {
    shot = main_window->grab();
  }
  expect(!shot.isNull() && shot.save(QString::fromStdString(path), "PNG"), "screenshot " + path);
}

void japanese_session() {
  seen.window = main_window != nullptr && main_window_created == 1;
  if (!seen.window) return;
  wait_shown();
  record_messages();
  expect(ui_english == 0, "Japanese interface");
  check_menu_tree([](int32_t i) { return std::string(app_menu_entries[i].caption); });
  // The simulation plug-ins' items: their own ids at positions 6 and 7 of the machining popup.
  QMenu* machining = app_menu_popup(main_menu, 2);
  expect(machining != nullptr && machining->actions().size() > 7, "machining popup");
  if (machining != nullptr && machining->actions().size() > 7) {
    expect(machining->actions()[6]->data().toInt() == APP_CMD_PLUGIN_FIRST, "plug-in 0 id");
    expect(text_of(machining->actions()[6]) == "Probe or F8キー", "plug-in 0 caption");
    expect(machining->actions()[7]->data().toInt() == APP_CMD_PLUGIN_FIRST + 1, "plug-in 1 id");
    expect(text_of(machining->actions()[7]) == "Sync or F9キー", "plug-in 1 caption");
  }
  expect(text_of(app_find_menu_action(main_menu, 32901)) == "遠近感(&@)", "perspective keeps 32901");
  expect(text_of(app_find_menu_action(main_menu, 32902)) == "回転動作実加工モード(&A)", "rotary real cut keeps 32902");

  // Check marks follow the flags.
  expect(checked(32853 + block_stop_mode), "stop mode mark");
  expect(checked(213) == (command_bar_visible != 0), "command bar mark");
  expect(checked(32897 + (tcp_mode > 1 ? 2 : tcp_mode)), "tool centre point mark");
  // No work, no NC program: their items are greyed.
  expect(!app_find_menu_action(main_menu, 32786)->isEnabled(), "save greyed without a work");
  expect(!app_find_menu_action(main_menu, 32774)->isEnabled(), "real cut greyed without a program");

  // The window's parts.
  expect(status_bar != nullptr && status_bar->isVisible(), "status bar");
  for (int32_t k = 0; k < STATUS_BAR_PART_COUNT; ++k) expect(status_bar_labels[k] != nullptr, "status part");
  expect(view_window != nullptr && view_window->geometry().topLeft() == QPoint(140, 15), "view placement");
  expect(view_window != nullptr && view_window->width() > 0 && view_window->height() > 0, "view size");

  // Alt+"/" reaches the version command (not built yet: its notice) from the view area.
  recorded_messages.clear();
  main_window->activateWindow();
  expect(gui_test::active(main_window), "window active");
  QTest::keyClick(view_window, Qt::Key_Slash, Qt::AltModifier);
  expect(recorded_messages.size() == 1 && recorded_messages[0].find("103") != std::string::npos,
         "Alt+/ sends 104 (its dialog, template 103)");

  // Plug-in items do not toggle what 32901 and 32902 toggle.
  const int32_t perspective = perspective_view, rotary = real_rotation;
  expect(app_dispatch_command(APP_CMD_PLUGIN_FIRST, 0) == 0, "plug-in 0 dispatched");
  expect(app_dispatch_command(APP_CMD_PLUGIN_FIRST + 1, 0) == 0, "plug-in 1 dispatched");
  expect(perspective_view == perspective && real_rotation == rotary, "plug-in ids leave the switches alone");
  expect(app_dispatch_command(32901, 0) == 0 && perspective_view == (perspective ? 0 : 1), "32901 perspective");
  expect(checked(32901) == (perspective_view != 0), "perspective mark follows");
  expect(app_dispatch_command(32902, 0) == 0 && real_rotation == (rotary ? 0 : 1), "32902 rotary");
  expect(app_dispatch_command(32856, 0) == 0 && block_stop_mode == 3 && checked(32856) && !checked(32853), "single block");
  expect(app_dispatch_command(32899, 0) == 0 && tcp_mode == 2 && checked(32899) && !checked(32897), "tcp type 2");

  // Every id is dispatched; an unlisted id goes to default processing.
  recorded_messages.clear();
  int32_t handled = 0;
  for (int32_t id : every_command_id()) {
    const int32_t rc = app_dispatch_command(id, 0);
    expect(rc == 0, "command " + std::to_string(id) + " handled");
    handled += rc == 0 ? 1 : 0;
  }
  expect(handled > 80, "every id dispatched");
  for (int32_t id : {32780, 32785, 32954, 32960, 32964, 1}) expect(app_dispatch_command(id, 0) == APP_COMMAND_UNHANDLED, "unlisted " + std::to_string(id));
  bool japanese_notice = false;
  for (const std::string& m : recorded_messages) japanese_notice |= m.find("まだ使えません") != std::string::npos;
  expect(japanese_notice, "not-available notice in Japanese");
  // 213 (command bar) was toggled once above: the write-back shows it.
  expect(command_bar_visible == 1 && command_bar_window != nullptr && command_bar_window->isVisible(), "command bar shown");
  gui_test::flush_posted();
  if (std::getenv("ZORVEK_SCREENSHOT") != nullptr) save_screenshot("main_window_xcb.png");
  else save_screenshot("main_window_offscreen.png");
  app_dispatch_command(105, 0);
}

void english_session() {
  seen.window = main_window != nullptr;
  if (!seen.window) return;
  wait_shown();
  record_messages();
  expect(ui_english == 1, "English interface");
  // The start position is what the view's I key swaps with until a program is selected.
  bool same = saved_position_state.tool_number >= 0;
  for (int32_t k = 0; k < 5; ++k) same = same && saved_position_state.program_position[k] == program_position[k];
  expect(same, "start position kept for the I key");
  // The captions of the shipped file, in table order.
  FILE* f = std::fopen(ZORVEK_RESOURCES_DIR "/zorvek5.mes", "rb");
  CaptionFileContents c;
  app_read_caption_file(f, static_cast<size_t>(app_menu_caption_count()), c);
  std::fclose(f);
  std::map<int32_t, std::string> by_entry;
  size_t n = 0;
  for (int32_t i = 0; i < app_menu_entry_count; ++i) {
    const int32_t k = app_menu_entries[i].kind;
    if (k == MENU_POPUP || k == MENU_SUBMENU || k == MENU_ITEM) by_entry[i] = n < c.menu_captions.size() ? c.menu_captions[n++] : "";
  }
  check_menu_tree([&](int32_t i) { return by_entry[i]; });
  expect(text_of(app_find_menu_action(main_menu, 32901)) == "Perspective (&@)", "perspective in English");
  expect(!app_find_menu_action(main_menu, 32786)->isEnabled(), "greyed item stays greyed in English");
  expect(command_bar_captions[0] == "Menu" && command_bar_captions[3] == "Zoom(&Z)", "command bar captions");
  expect(tool_parameter_labels[0] == "Dia", "tool labels");
  // The status cells keep the bar's split; a text that does not fit is cut at its start with an
  // ellipsis and given whole in the tooltip, one that fits is shown whole.
  expect(gui_test::resize_window(main_window, QSize(1600, 1000)), "resized to 1600 x 1000");
  QLabel* offset_cell = status_bar_labels[5];
  // Whole when the cell's font gives the text room in the cell (an indent of half an x aside), else
  // cut with the whole text in the tooltip.
  const QString offset_text = QStringLiteral("Workpiece(G54)");
  auto shown_as_it_fits = [offset_cell, offset_text] {
    const QFontMetrics m = offset_cell->fontMetrics();
    const int room = offset_cell->contentsRect().width() - 2 * offset_cell->margin() - m.horizontalAdvance(QLatin1Char('x')) / 2;
    if (m.horizontalAdvance(offset_text) <= room)
      return offset_cell->text() == offset_text && offset_cell->toolTip().isEmpty();
    return offset_cell->text() != offset_text && offset_cell->toolTip() == offset_text;
  };
  app_set_status_text(5, offset_text);
  expect(shown_as_it_fits(), "offset cell whole at 1600 px: " + offset_cell->text().toStdString());
  // Longer than the whole bar: the empty cells lend it room, and it is still cut.
  const QString long_text = QStringLiteral("Workpiece(G54)") +
                            QStringLiteral(" and a great deal more than any cell holds").repeated(6) +
                            QStringLiteral(" (P48)");
  app_set_status_text(5, long_text);
  const QString shown = offset_cell->text();
  expect(offset_cell->toolTip() == long_text, "long text whole in the tooltip");
  expect(shown != long_text && shown.endsWith(QStringLiteral("(P48)")) &&
             offset_cell->fontMetrics().horizontalAdvance(shown) <= offset_cell->contentsRect().width(),
         "long text cut to the cell: " + shown.toStdString());
  // A narrow window cuts the short text too; widened again it shows it whole.
  app_set_status_text(5, QStringLiteral("Workpiece(G54)"));
  expect(gui_test::resize_window(main_window, QSize(800, 1000)), "resized to 800 x 1000");
  expect(offset_cell->text() == QStringLiteral("Workpiece(G54)") || offset_cell->toolTip() == QStringLiteral("Workpiece(G54)"),
         "offset cell readable when narrow: " + offset_cell->text().toStdString());
  expect(gui_test::resize_window(main_window, QSize(1600, 1000)), "resized to 1600 x 1000");
  expect(shown_as_it_fits(), "whole again when wide: " + offset_cell->text().toStdString());
  app_dispatch_command(104, 0);
  expect(!recorded_messages.empty() && recorded_messages.back().find("is not available yet") != std::string::npos,
         "not-available notice in English");
  app_dispatch_command(105, 0);
}

void short_file_session() {
  seen.window = main_window != nullptr;
  if (!seen.window) return;
  wait_shown();
  expect(text_of(main_menu->actions()[0]) == "&NC Data", "first caption from the file");
  expect(text_of(app_find_menu_action(main_menu, 32771)) == "&Select", "second caption from the file");
  expect(text_of(app_find_menu_action(main_menu, 32772)) == "選択して最適被切削材定義(&W)", "missing caption keeps built-in");
  expect(text_of(main_menu->actions()[1]) == "被切削材(&W)", "missing popup caption keeps built-in");
  expect(command_bar_captions[0] == "メニュー", "command bar title keeps built-in");
  app_dispatch_command(105, 0);
}

void silent_session() {
  seen.window = main_window != nullptr;
  if (!seen.window) return;
  expect(gui_test::wait_for([] { return main_window->isMinimized(); }), "minimised in batch");
  expect(status_bar == nullptr && command_bar_window == nullptr && tool_display_window == nullptr, "no bars in batch");
  app_dispatch_command(213, 0);
  main_window->close();
}

struct WindowTest : testing::Test {
  // The every-command pass cycles the mesh mode: the tests after this one draw with the one before.
  int32_t kept_mesh_mode = mesh_mode;
  void SetUp() override {
    seen = Seen{};
    plugin_reset_slots();
    silent_mode = 0;
    // The file commands among every command: their dialogs are answered with cancel.
    app_set_file_chooser([](QWidget*, FileDialogRequest&) { return int32_t{0}; });
  }
  void TearDown() override {
    mesh_mode = kept_mesh_mode;
    app_loop_started_hook = nullptr;
    plugin_reset_slots();
    silent_mode = 0;
    plat_set_message_handler(nullptr);
    app_reset_file_dialogs();
  }
  int run(AppLoopHook hook) {
    app_loop_started_hook = hook;
    char name[] = "zorvek";
    char* argv[] = {name, nullptr};
    return app_main(1, argv);
  }
};

std::string save_section_value(const std::string& ini, const std::string& key) {
  const size_t s = ini.find("[Save]");
  const size_t k = ini.find("\n" + key + "=", s);
  if (s == std::string::npos || k == std::string::npos) return "";
  const size_t b = k + key.size() + 2;
  return ini.substr(b, ini.find_first_of("\r\n", b) - b);
}

}  // namespace

TEST_F(WindowTest, JapaneseMenusEveryCommandAndSettingsWrittenBackAtClose) {
  SampleFolder folder;
  plugin_sim_menu_captions[0] = "Probe";
  plugin_sim_menu_captions[1] = "Sync";
  plugin_sim_menu_count = 2;
  const std::string before = save_section_value(folder.read("zorvek.ini"), "VIEW_P");
  ASSERT_EQ(before, "0");
  EXPECT_EQ(run(japanese_session), 0);
  EXPECT_TRUE(seen.window);
  for (const std::string& f : seen.failures) ADD_FAILURE() << f;
  EXPECT_EQ(main_window, nullptr);
  // Every command includes the runs: one the close stopped has been ended, not left on.
  EXPECT_EQ(run_mode.load(), 0);
  EXPECT_EQ(abort_cleanup_active, 0);
  EXPECT_EQ(save_section_value(folder.read("zorvek.ini"), "VIEW_P"), "1");
}

TEST_F(WindowTest, EnglishCaptionFileGivesEnglishMenus) {
  SampleFolder folder;
  std::filesystem::copy_file(ZORVEK_RESOURCES_DIR "/zorvek5.mes", folder.path() / "zorvek5.mes");
  EXPECT_EQ(run(english_session), 0);
  EXPECT_TRUE(seen.window);
  for (const std::string& f : seen.failures) ADD_FAILURE() << f;
}

TEST_F(WindowTest, ShortCaptionFileKeepsBuiltInTextsForTheRest) {
  SampleFolder folder;
  std::ofstream(folder.path() / "zorvek5.mes") << "# two captions only\n[&NC Data]\n &Select\n";
  EXPECT_EQ(run(short_file_session), 0);
  EXPECT_TRUE(seen.window);
  for (const std::string& f : seen.failures) ADD_FAILURE() << f;
}

TEST_F(WindowTest, BatchRunWritesNoSettings) {
  SampleFolder folder;
  const std::string before = folder.read("zorvek.ini");
  silent_mode = 1;
  EXPECT_EQ(run(silent_session), 0);
  EXPECT_TRUE(seen.window);
  for (const std::string& f : seen.failures) ADD_FAILURE() << f;
  EXPECT_EQ(folder.read("zorvek.ini"), before);
}

}  // namespace main_window_test
