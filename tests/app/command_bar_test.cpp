// The view command bar in the real main window. Under Xvfb: each of the 21 buttons is clicked on
// the sample block and leaves the view exactly as its key typed into the view does (angles, zoom,
// centre, perspective, display modes, undo level, zoom box, one repaint), with key_from_command_bar
// set during the call for 19 buttons and not for C and B; Enter on the bar gives the view the focus
// without a key; a screenshot of the bar is kept. On both platforms: the captions are the caption
// slots from creation on, Japanese by default and English with the caption file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_captions.h"
#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "dialogs/command_bar.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "sample_block.h"
#include "run/command_line_flags.h"
#include "view/mouse_navigation.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"
#include "app/panel/panel_widget.h"
#include "platform/shell_values.h"

namespace command_bar_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

QPushButton* button(int32_t slot) {
  return command_bar_window == nullptr ? nullptr
                                       : command_bar_window->findChild<QPushButton*>(QStringLiteral("command_bar_button_%1").arg(slot));
}

// Every key press reaches the view's focus hook: what key_from_command_bar said there.
void (*app_take_focus)() = nullptr;
int32_t focus_calls = 0;
int32_t flag_during_key = -1;
void recording_take_focus() {
  ++focus_calls;
  flag_during_key = key_from_command_bar;
  if (app_take_focus != nullptr) app_take_focus();
}

// What a key leaves in the view.
struct ViewValues {
  double a, b, zoom, centre[3];
  int32_t perspective, work_mode, tool_mode, machine_mode, level, zoom_box, repaints;
  bool operator==(const ViewValues& o) const {
    return a == o.a && b == o.b && zoom == o.zoom && centre[0] == o.centre[0] && centre[1] == o.centre[1] &&
           centre[2] == o.centre[2] && perspective == o.perspective && work_mode == o.work_mode && tool_mode == o.tool_mode &&
           machine_mode == o.machine_mode && level == o.level && zoom_box == o.zoom_box && repaints == o.repaints;
  }
  std::string text() const {
    return "a " + std::to_string(a) + " b " + std::to_string(b) + " zoom " + std::to_string(zoom) + " centre " +
           std::to_string(centre[0]) + "," + std::to_string(centre[1]) + "," + std::to_string(centre[2]) + " persp " +
           std::to_string(perspective) + " modes " + std::to_string(work_mode) + std::to_string(tool_mode) +
           std::to_string(machine_mode) + " level " + std::to_string(level) + " zoom box " + std::to_string(zoom_box) +
           " repaints " + std::to_string(repaints);
  }
};

ViewValues values_now(int32_t repaints_before) {
  return {view_angle_a, view_angle_b, view_zoom, {view_rotation_centre[0], view_rotation_centre[1], view_rotation_centre[2]},
          perspective_view, work_display_mode, tool_display_mode, machine_display_mode, work_models[0].current_level,
          view_zoom_box_armed, view_repaint_count - repaints_before};
}

// The view as the run of steps starts it.
struct ViewStart {
  double a, b, zoom, fit, centre[3];
  int32_t perspective, work_mode, tool_mode, machine_mode;
  void take() {
    *this = {view_angle_a, view_angle_b, view_zoom, view_fit_zoom, {view_rotation_centre[0], view_rotation_centre[1], view_rotation_centre[2]},
             perspective_view, work_display_mode, tool_display_mode, machine_display_mode};
  }
  void restore() const {
    view_angle_a = a;
    view_angle_b = b;
    view_zoom = zoom;
    view_fit_zoom = fit;
    for (int i = 0; i < 3; ++i) view_rotation_centre[i] = centre[i];
    perspective_view = perspective;
    work_display_mode = work_mode;
    tool_display_mode = tool_mode;
    machine_display_mode = machine_mode;
    view_ctrl_key_down = 0;
    view_update_angle_sines();
  }
};

// After Z the zoom box is armed and the bar hidden: disarm it and show the bar again.
void disarm_zoom_box() {
  view_zoom_box_armed = 0;
  if (command_bar_window != nullptr && !command_bar_window->isVisible()) command_bar_window->show();
  QApplication::processEvents();
}

void check_captions(const char* language) {
  const std::string l = std::string(language) + ": ";
  expect(command_bar_window != nullptr, l + "bar created");
  if (command_bar_window == nullptr) return;
  expect(command_bar_window->windowTitle() == QString::fromUtf8(command_bar_captions[0].c_str()), l + "title from slot 0");
  for (int32_t slot = 1; slot <= COMMAND_BAR_BUTTON_COUNT; ++slot) {
    QPushButton* b = button(slot);
    expect(b != nullptr && b->text() == QString::fromUtf8(command_bar_captions[slot].c_str()),
           l + "caption of slot " + std::to_string(slot));
  }
}

void buttons_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  auto* v = dynamic_cast<ViewWidget*>(view_window);
  if (v == nullptr) {
    expect(false, "the view is a GL widget");
    app_dispatch_command(105, 0);
    return;
  }
  if (!command_bar_visible) app_dispatch_command(213, 0);
  QWidget* bar = command_bar_window;
  expect(bar != nullptr && exposed(bar), "command bar shown");
  if (bar == nullptr) {
    app_dispatch_command(105, 0);
    return;
  }
  check_captions("Japanese");
  expect(button(4) != nullptr && button(4)->text() == QString::fromUtf8("拡大(&W)"), "W button in Japanese");
  expect(bar->findChild<QWidget*>(QStringLiteral("command_bar_separator")) != nullptr, "separator before restore and save");
  expect((bar->windowFlags() & Qt::WindowStaysOnTopHint) == 0 && (bar->windowFlags() & Qt::WindowType_Mask) == Qt::Tool,
         "a tool window, not topmost");
  expect(!bar->isModal(), "modeless");
  main_window->activateWindow();
  expect(active(main_window), "main window active");
  expect(define_sample_block(), "block created");
  v->repaint_now();
  flush_posted();
  save_artifact(bar->grab().toImage(), "command_bar_xcb.png");

  app_take_focus = view_key_hooks.take_focus;
  view_key_hooks.take_focus = recording_take_focus;
  // The cursor away from the view: typed keys do not centre at it either.
  QCursor::setPos(v->mapToGlobal(QPoint(-40, -40)));
  QApplication::processEvents();
  ViewStart start;
  start.take();
  ViewValues clicked[COMMAND_BAR_BUTTON_COUNT], typed[COMMAND_BAR_BUTTON_COUNT];
  for (int32_t slot = 1; slot <= COMMAND_BAR_BUTTON_COUNT; ++slot) {
    const CommandBarButton& want = command_bar_buttons[slot - 1];
    const std::string k = std::string("button ") + static_cast<char>(want.key) + ": ";
    QPushButton* b = button(slot);
    expect(b != nullptr && b->isEnabled(), k + "enabled");
    if (b == nullptr) continue;
    const int32_t calls = focus_calls, repaints = view_repaint_count;
    flag_during_key = -1;
    QTest::mouseClick(b, Qt::LeftButton);
    clicked[slot - 1] = values_now(repaints);
    expect(focus_calls == calls + 1, k + "one key handled");
    expect(flag_during_key == want.from_command_bar, k + "key_from_command_bar " + std::to_string(flag_during_key) + " during the key");
    expect(key_from_command_bar == 0, k + "key_from_command_bar 0 afterwards");
    if (want.key == 'Z') disarm_zoom_box();
  }
  // The same keys typed into the view, from the same start: a new block without saved levels.
  work_model_reset();
  expect(define_sample_block(), "block made again");
  start.restore();
  v->repaint_now();
  v->setFocus();
  for (int32_t slot = 1; slot <= COMMAND_BAR_BUTTON_COUNT; ++slot) {
    const CommandBarButton& want = command_bar_buttons[slot - 1];
    const int32_t repaints = view_repaint_count;
    flag_during_key = -1;
    QTest::keyClick(v, static_cast<Qt::Key>(want.key));
    typed[slot - 1] = values_now(repaints);
    expect(flag_during_key == 0, std::string("typed ") + static_cast<char>(want.key) + ": not from the bar");
    if (want.key == 'Z') disarm_zoom_box();
  }
  for (int32_t i = 0; i < COMMAND_BAR_BUTTON_COUNT; ++i)
    expect(clicked[i] == typed[i], std::string("button ") + static_cast<char>(command_bar_buttons[i].key) +
                                       " as its key: clicked " + clicked[i].text() + " / typed " + typed[i].text());
  expect(clicked[2].zoom_box == 1 && clicked[3].zoom == clicked[2].zoom * expand_rate && clicked[20].level == 1,
         "Z arms the zoom box, W enlarges, B saves a level");

  // Enter on the bar: the view gets the keyboard, no key is handled.
  bar->activateWindow();
  expect(active(bar), "bar active");
  button(1)->setFocus();
  const int32_t calls = focus_calls, tail = view_key_tail_count;
  QTest::keyClick(button(1), Qt::Key_Return);
  expect(wait_for([&] { return v->hasFocus(); }), "Enter gives the view the focus");
  expect(focus_calls == calls && view_key_tail_count == tail, "Enter sends no key");
  expect(bar->isVisible(), "the bar stays open");
  QTest::keyClick(bar, Qt::Key_Escape);
  expect(bar->isVisible(), "Escape does not close the bar");
  view_key_hooks.take_focus = app_take_focus;
  app_dispatch_command(105, 0);
}

void english_session() {
  session_ran = true;
  flush_posted();
  if (!command_bar_visible) app_dispatch_command(213, 0);
  check_captions("English");
  expect(command_bar_window != nullptr && command_bar_window->windowTitle() == QStringLiteral("Menu"), "English title");
  expect(button(3) != nullptr && button(3)->text() == QStringLiteral("Zoom(&Z)"), "English Z button");
  expect(button(21) != nullptr && button(21)->text() == QStringLiteral("Save(&B)"), "English B button");
  if (on_xcb() && command_bar_window != nullptr && exposed(command_bar_window))
    save_artifact(command_bar_window->grab().toImage(), "command_bar_english_xcb.png");
  // Hidden and shown again, the bar is the same window with the same captions.
  QWidget* bar = command_bar_window;
  app_dispatch_command(213, 0);
  app_dispatch_command(213, 0);
  expect(command_bar_window == bar && bar->isVisible(), "the same bar shown again");
  check_captions("English, shown again");
  app_dispatch_command(105, 0);
}

struct CommandBarTest : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    silent_mode = 0;
    record_messages();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    app_reset_captions();
    plat_set_message_handler(nullptr);
  }
  void run(void (*session)()) {
    app_loop_started_hook = session;
    char name[] = "zorvek";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app_main(1, argv), 0);
    EXPECT_TRUE(session_ran);
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
};

TEST_F(CommandBarTest, EachButtonDoesWhatItsKeyDoesInTheView) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  run(buttons_session);
}

TEST_F(CommandBarTest, EnglishCaptionsFromCreationOn) {
  SampleFolder folder;
  std::filesystem::copy_file(ZORVEK_RESOURCES_DIR "/zorvek5.mes", folder.path() / "zorvek5.mes");
  run(english_session);
}

}  // namespace

}  // namespace command_bar_test
