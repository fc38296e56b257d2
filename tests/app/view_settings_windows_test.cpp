// The windows of the view and settings dialogs: each opens over its model with the English texts
// and under Xvfb leaves a screenshot in the artifacts folder; scroll bars and typed fields keep
// what the user did through repaints; OK stores, a refused expand rate keeps the dialog open. In
// the running program (Xvfb) a new work transparency and a new work colour show in the very next
// frame, and the tool and machine tables take their new alphas at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_dialog_windows.h"
#include "app/app_layout.h"
#include "app/app_main.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "dialogs/dialog_window.h"
#include "dialogs/settings_dialog_windows.h"
#include "dialogs/view_settings_windows.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_input_state.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "view/view_window_state.h"
#include "workmodel/work_model.h"

// Defined only while the work mesher is still the placeholder that draws nothing.
extern int32_t block_mesh_stub_result __attribute__((weak));

namespace view_settings_windows_test {

namespace {

using namespace gui_test;

// Fixture for the dialogs opened without the main program. The dialogs write to process-wide
// globals, so the member initialisers copy these when gtest constructs the fixture for a test,
// before SetUp, and TearDown writes them back. A test that changes a further global needs it added
// on both sides.
struct ViewSettingsWindows : testing::Test {
  int32_t english = ui_english;
  double rate = expand_rate;
  float tools[PROCESS_TOOL_SETTING_COUNT] = {};
  // The index is the only link between a saved value and its global: modes and alphas both run in
  // the order work, base, tool, machine, and TearDown reads them back by the same positions.
  int32_t modes[4] = {work_display_mode, base_shape_display, tool_display_mode, machine_display_mode};
  float alphas[4] = {work_alpha, base_alpha, tool_alpha, machine_alpha};
  int32_t follow[2] = {auto_resize_flags[0], auto_resize_flags[1]};
  uint8_t switches[CTL_BLOCK_SKIP_SWITCHES] = {};
  int32_t skip_active = optional_block_skip_active;
  // Must list the same eight globals in the same order as the pointer table in TearDown, because
  // they are restored by index.
  int32_t startup[8] = {restore_window_placement,    command_bar_visible,      tool_display_visible,
                        save_work_colour_on_exit,    save_tool_colour_on_exit, save_machine_colour_on_exit,
                        save_line_colour_on_exit,    save_background_colour_on_exit};
  void SetUp() override {
    ui_english = 1;
    // The two array settings are copied here with memcpy, since a plain array member cannot be
    // initialised from another array.
    std::memcpy(tools, process_tool_settings, sizeof tools);
    std::memcpy(switches, optional_block_skip_switches, sizeof switches);
    record_messages();
  }
  // Runs after a failed assertion too, so a test that stops halfway still leaves the globals as it
  // found them. The colour conversion comes after the alphas are back, so whatever it derives from
  // them uses the restored values.
  void TearDown() override {
    ui_english = english;
    expand_rate = rate;
    std::memcpy(process_tool_settings, tools, sizeof tools);
    work_display_mode = modes[0];
    base_shape_display = modes[1];
    tool_display_mode = modes[2];
    machine_display_mode = modes[3];
    work_alpha = alphas[0];
    base_alpha = alphas[1];
    tool_alpha = alphas[2];
    machine_alpha = alphas[3];
    auto_resize_flags[0] = follow[0];
    auto_resize_flags[1] = follow[1];
    std::memcpy(optional_block_skip_switches, switches, sizeof switches);
    optional_block_skip_active = skip_active;
    // Pointers to the globals behind startup, entry for entry; reordering one list without the
    // other would restore values into the wrong switches.
    int32_t* s[8] = {&restore_window_placement, &command_bar_visible, &tool_display_visible, &save_work_colour_on_exit,
                     &save_tool_colour_on_exit, &save_machine_colour_on_exit, &save_line_colour_on_exit,
                     &save_background_colour_on_exit};
    for (int i = 0; i < 8; ++i) *s[i] = startup[i];
    view_convert_applied_colours();
    plat_set_message_handler(nullptr);
  }
  // A repaint and a round of the event loop: what the window shows must not change.
  static void repaint_all(QWidget* w) {
    // The two paint paths of Qt are both taken: repaint() paints at once inside the call, while
    // update() only posts a request that the following processEvents() delivers.
    w->repaint();
    QApplication::processEvents();
    w->update();
    QApplication::processEvents();
  }
};

TEST_F(ViewSettingsWindows, DisplayWindowScrollsAndKeepsItsLevelsThroughRepaints) {
  // The two alphas start differently on purpose of the checks below: 0.5 lies on a level of the
  // ten-step bar, 0.35 lies between levels 3 and 4. The second shows whether a bar that nobody
  // moved writes its coarser value back.
  tool_alpha = 0.5f;
  work_alpha = 0.35f;
  tool_display_mode = 1;
  DisplayVisibilityDialog d;
  dlg_setup_display_visibility(d);
  std::unique_ptr<DialogWindow> w(dlg_build_display_visibility_window(d, nullptr));
  // The lambda acts on the open window, and the final true goes with an expected result of 1, the
  // OK path. An ASSERT inside the lambda returns from the lambda alone, so the checks after show()
  // still run.
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Display ON/OFF/Semitransparent");
                  expect_whole_title(win);
                  EXPECT_FALSE(win->windowFlags() & Qt::WindowStaysOnTopHint);
                  std::vector<std::string> titles;
                  for (QGroupBox* g : win->findChildren<QGroupBox*>()) titles.push_back(g->title().toStdString());
                  EXPECT_EQ(titles, (std::vector<std::string>{"Work  (Always A key)", "Basic Work  (Always ^ key)",
                                                              "Tool  (Always T key)", "Machine  (Always Q key)"}));
                  // Widgets are found by object name: level_ plus the group number for a bar,
                  // choice_ plus the control id and the option number for a radio button. Renaming
                  // them in the window builder makes these lookups return null.
                  auto* work_bar = win->findChild<QScrollBar*>(QStringLiteral("level_%1").arg(DISPLAY_GROUP_WORK));
                  auto* tool_bar = win->findChild<QScrollBar*>(QStringLiteral("level_%1").arg(DISPLAY_GROUP_TOOL));
                  ASSERT_NE(work_bar, nullptr);
                  ASSERT_NE(tool_bar, nullptr);
                  // An alpha of 0.35 has no exact place on a bar of 0 to 10 and is shown as level
                  // 3.
                  EXPECT_EQ(work_bar->value(), 3);
                  EXPECT_EQ(tool_bar->maximum(), 10);
                  keep(win, "display_visibility_xcb.png");
                  // Two steps to the left on the tool's bar, then Transparency.
                  tool_bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
                  // The bar starts at level 5 for the alpha 0.5; the single step and the page step
                  // take off one level each, which gives 3. The model is checked as well as the
                  // bar, since OK stores from the dialog's data.
                  tool_bar->triggerAction(QAbstractSlider::SliderPageStepSub);
                  EXPECT_EQ(dlg_display_level(d, DISPLAY_GROUP_TOOL), 3);
                  EXPECT_EQ(tool_bar->value(), 3);
                  auto* transparent = win->findChild<QRadioButton*>(QStringLiteral("choice_%1_2").arg(DISPLAY_ID_MODE + DISPLAY_GROUP_TOOL));
                  ASSERT_NE(transparent, nullptr);
                  EXPECT_EQ(transparent->text().toStdString(), "Transparency");
                  // Option 2 of the tool's group, which is why tool_display_mode is expected to be
                  // 2 after OK.
                  transparent->click();
                  repaint_all(win);
                  EXPECT_EQ(tool_bar->value(), 3);
                  EXPECT_TRUE(transparent->isChecked());
                  EXPECT_EQ(work_bar->value(), 3);
                },
                true),
            1);
  // Level 3 of 10 is stored as alpha 0.3, and the tool's colour table must carry it as soon as the
  // dialog has ended, with no further call from the test.
  EXPECT_EQ(tool_display_mode, 2);
  EXPECT_FLOAT_EQ(tool_alpha, 0.3f);
  EXPECT_FLOAT_EQ(tool_top_rgba.a, 0.3f);
  EXPECT_EQ(work_alpha, 0.35f);  // untouched: not moved to a level
}

TEST_F(ViewSettingsWindows, TypedFieldsSurviveRepaintsAndOtherEdits) {
  ToolParametersDialog d;
  dlg_setup_tool_parameters(d);
  std::unique_ptr<DialogWindow> w(dlg_build_tool_parameters_window(d, nullptr));
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Tool Parameter");
                  EXPECT_TRUE(win->windowFlags() & Qt::WindowStaysOnTopHint);
                  auto* grinder = win->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(PROCESS_TOOL_ID_FIRST + 2));
                  auto* hera = win->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(PROCESS_TOOL_ID_FIRST + 7));
                  ASSERT_NE(grinder, nullptr);
                  ASSERT_NE(hera, nullptr);
                  // The test sets no value for this field, so it relies on the setting in force
                  // being 1, shown with two decimals.
                  EXPECT_EQ(grinder->text().toStdString(), "1.00");
                  bool labelled = false;
                  // The ampersand marks the shortcut letter and is part of what QLabel::text()
                  // returns, so it belongs in the comparison.
                  for (QLabel* l : win->findChildren<QLabel*>()) labelled = labelled || l->text() == QStringLiteral("Spatula Width(&R):");
                  EXPECT_TRUE(labelled);
                  keep(win, "tool_parameters_xcb.png");
                  grinder->setFocus();
                  // Selecting the old text first makes the typed keys replace it; otherwise they
                  // would be inserted beside the 1.00.
                  grinder->selectAll();
                  QTest::keyClicks(grinder, "0.333");
                  repaint_all(win);
                  // Three decimals are typed into a field that first showed two. A repaint that
                  // refilled the field from the stored number in its opening format would turn
                  // 0.333 into 0.33 and be noticed here.
                  EXPECT_EQ(grinder->text().toStdString(), "0.333");
                  hera->selectAll();
                  QTest::keyClicks(hera, "2");
                  repaint_all(win);
                  // Editing the second field must not refill the first one, whose text has not
                  // been stored yet.
                  EXPECT_EQ(grinder->text().toStdString(), "0.333");
                  EXPECT_EQ(hera->text().toStdString(), "2");
                },
                true),
            1);
  // The field's offset from PROCESS_TOOL_ID_FIRST is also the index of its setting. The comparison
  // is exact, so the typed text must arrive as the same float as the literal, not rounded to the
  // two decimals of the display.
  EXPECT_EQ(process_tool_settings[2], 0.333f);
  EXPECT_EQ(process_tool_settings[7], 2.0f);
}

TEST_F(ViewSettingsWindows, ExpandRateWindowRefusesZeroAndStaysOpen) {
  expand_rate = 5.0;
  ExpandRateDialog d;
  dlg_setup_expand_rate(d);
  std::unique_ptr<DialogWindow> w(dlg_build_expand_rate_window(d, nullptr));
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Expand Rate");
                  expect_whole_title(win);
                  auto* field = win->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(EXPAND_RATE_ID));
                  ASSERT_NE(field, nullptr);
                  EXPECT_EQ(field->text().toStdString(), "5.00");
                  keep(win, "expand_rate_xcb.png");
                  field->selectAll();
                  QTest::keyClicks(field, "0");
                  // Calls the OK path from inside the session to see the refusal: the window stays
                  // visible, one message is recorded, the stored rate is still 5 and the typed 0
                  // remains for the user to correct.
                  win->accept();
                  EXPECT_TRUE(win->isVisible());
                  EXPECT_EQ(recorded_messages.size(), 1u);
                  EXPECT_EQ(expand_rate, 5.0);
                  EXPECT_EQ(field->text().toStdString(), "0");
                  field->selectAll();
                  // Replaces the refused 0 with a valid rate, so the OK that show() gives after
                  // the lambda can close the window and store 2.
                  QTest::keyClicks(field, "2");
                },
                true),
            1);
  EXPECT_EQ(expand_rate, 2.0);
}

TEST_F(ViewSettingsWindows, SmallSettingsWindowsStoreOnOk) {
  // Start-up state: the command bar's switch is stored without showing the bar.
  command_bar_visible = 0;
  StartupStateDialog s;
  dlg_setup_startup_state(s);
  std::unique_ptr<DialogWindow> sw(dlg_build_startup_state_window(s, nullptr));
  EXPECT_EQ(show(
                sw.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Initial Condition");
                  EXPECT_EQ(win->findChildren<QCheckBox*>().size(), 8);
                  // The second box, at offset 1, belongs to command_bar_visible, which is also the
                  // second entry of the fixture's startup list. It starts cleared, so one click
                  // turns it on.
                  auto* bar = win->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(STARTUP_ID_FIRST + 1));
                  ASSERT_NE(bar, nullptr);
                  EXPECT_EQ(bar->text().toStdString(), "Command Menu");
                  keep(win, "startup_state_xcb.png");
                  bar->click();
                },
                true),
            1);
  EXPECT_EQ(command_bar_visible, 1);
  // Optional block skip.
  std::memset(optional_block_skip_switches, 0, sizeof optional_block_skip_switches);
  OptionalBlockSkipDialog b;
  dlg_setup_optional_block_skip(b);
  std::unique_ptr<DialogWindow> bw(dlg_build_optional_block_skip_window(b, nullptr));
  EXPECT_EQ(show(
                bw.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Optional Block Skip");
                  expect_whole_title(win);
                  // The boxes count from 0 but the switches are indexed by their block-skip
                  // number: offset 4 is the box "/5" and is stored in
                  // optional_block_skip_switches[5].
                  auto* five = win->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(BLOCK_SKIP_ID_FIRST + 4));
                  ASSERT_NE(five, nullptr);
                  EXPECT_EQ(five->text().toStdString(), "/5");
                  five->click();
                  keep(win, "optional_block_skip_xcb.png");
                },
                true),
            1);
  EXPECT_EQ(optional_block_skip_switches[5], 1);
  EXPECT_EQ(optional_block_skip_active, 1);
  // Window follow: Cancel keeps the flags.
  auto_resize_flags[0] = auto_resize_flags[1] = 1;
  WindowFollowDialog f;
  dlg_setup_window_follow(f);
  std::unique_ptr<DialogWindow> fw(dlg_build_window_follow_window(f, nullptr));
  // Without the final true the window ends with result 0, the Cancel path. The click on No below
  // would clear the move flag if it were stored, so a flag still at 1 afterwards proves that the
  // choice was dropped.
  EXPECT_EQ(show(fw.get(),
                 [&](DialogWindow* win) {
                   EXPECT_EQ(win->windowTitle().toStdString(), "Resize Work by Resizing Window");
                   expect_whole_title(win);
                   auto* no = win->findChild<QRadioButton*>(QStringLiteral("choice_%1_0").arg(WINDOW_FOLLOW_ID_MOVE));
                   ASSERT_NE(no, nullptr);
                   EXPECT_EQ(no->text().toStdString(), "No");
                   no->click();
                   keep(win, "window_follow_xcb.png");
                 }),
            0);
  EXPECT_EQ(auto_resize_flags[1], 1);
}

// The box is opened without a modal loop: the call returns with the window already visible, and
// the test owns it through the unique_ptr. It must therefore outlive its own closing, because
// isVisible() is read after the click.
TEST_F(ViewSettingsWindows, ControlOriginBoxShowsTheOffsetAndClosesAtAClick) {
  AxisPosition offset{};
  offset[2] = 5.0;
  std::unique_ptr<QWidget> box(dlg_open_control_origin_box(nullptr, QPoint(100, 100), offset));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
  // Looks up a label by object name and returns a marker text for a missing one, so that the
  // comparison fails with a readable message instead of dereferencing null.
  auto text = [&](const char* name) {
    auto* l = box->findChild<QLabel*>(QString::fromLatin1(name));
    return l != nullptr ? l->text().toStdString() : std::string("(none)");
  };
  EXPECT_EQ(text("origin_first_line"), "Control Basis Point is");
  EXPECT_EQ(text("origin_second_line"), "different from Machine One.");
  // The value is padded to nine characters with three decimals: 5.0 becomes four spaces and
  // "5.000".
  EXPECT_EQ(text("origin_value_z"), "    5.000");
  EXPECT_EQ(text("origin_last_line"), "in Machine Coordinate.");
  keep(box.get(), "control_origin_xcb.png");
  QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(box->isVisible());
}

// ----- the running program -----

std::vector<std::string> failures;
// Set by colour_session when there are no pixels to compare. The pixel checks are then passed
// over, while the checks of modes, alphas and colour tables still count.
std::string skip_reason;
// Tells a session that found no failures from one that was never started; both would leave the
// failure list empty.
bool session_ran = false;

// Collects a failure instead of stopping, and the test reports the list after app_main has
// returned. The session goes on after a failed check, so a pointer checked here still needs its
// own null test before use.
void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

// Acts on the modal dialog the command opens, then ends it with OK.
void on_next_dialog(std::function<void(QWidget*)> act) {
  // Has to be called before the command that opens the dialog. The dispatch does not come back
  // until the dialog has ended, so the timer fires inside the dialog's own event loop. The action
  // is captured by value because it outlives this call.
  QTimer::singleShot(50, [act] {
    QWidget* w = QApplication::activeModalWidget();
    // When Qt reports no modal widget, a visible top-level DialogWindow is taken instead. The cast
    // below is unchecked, so the command used with this helper must open a DialogWindow.
    if (w == nullptr) {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && dynamic_cast<DialogWindow*>(top) != nullptr) w = top;
    }
    expect(w != nullptr, "the dialog opened");
    if (w == nullptr) return;
    act(w);
    static_cast<DialogWindow*>(w)->accept();
  });
}

// Sum of the absolute differences of the three channels, from 0 to 765. For example (10, 20, 30)
// against (40, 10, 30) gives 30 + 10 + 0 = 40.
int distance(QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)); }

// A 100 x 80 x 40 mm block seen from above, centred in the view; only the work shown.
void show_block() {
  // The order matters: the box is created before list ids are allocated for it, and every block is
  // then marked as changed before the list is raised as dirty, so that the next frame rebuilds the
  // whole block.
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 100, 80, 40};
  expect(work_create_box(work, box, 1.0) == 1, "block created");
  expect(view_alloc_block_list_ids(work, &block_list_ids[0]) == 1, "block ids");
  view_update_point_marker_list_id(work);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  work_defined = 1;
  machine_display_mode = 0;
  tool_display_mode = 0;
  work_display_mode = 1;
  // Half opacity while the work is still in mode 1, drawn solid. It is also the starting point of
  // the level bar in colour_session: level 5, from which three steps lead to 0.2.
  work_alpha = 0.5f;
  base_shape_display = 0;
  coordinate_axes_display = 0;
  rotation_centre_display = 0;
  perspective_view = 0;
  mesh_mode = 0;
  machine_position = AxisPosition{{0, 0, 0, 0, 0}};
  view_code = 0;
  view_angle_a = 0;
  view_angle_b = 0;
  // The view works with stored sines of the angles, so they are updated after both angles have
  // been set.
  view_update_angle_sines();
  view_raise_dirty(axis_triad_dirty);
  rotary_type = ROTARY_NONE;
  display_scale = 100.0;
  // The block's middle in display units, that is millimetres divided by display_scale: 50, 40 and
  // 20 mm over 100 give 0.5, 0.4 and 0.2. This puts the block under the centre pixel that the
  // session samples.
  view_rotation_centre[0] = 0.5;
  view_rotation_centre[1] = 0.4;
  view_rotation_centre[2] = 0.2;
  view_zoom = 1.0;
}

QRgb centre_pixel(ViewWidget* v) {
  // Paints first, so that the sample shows the settings as they are now and not an earlier frame.
  // The conversion to RGB32 leaves the alpha channel out of the later comparisons.
  v->repaint_now();
  const QImage shot = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  return shot.pixel(shot.width() / 2, shot.height() / 2);
}

void colour_session() {
  // Runs from app_loop_started_hook, inside app_main's event loop. Both ways out dispatch command
  // 105, after which the test expects app_main to return 0; a new early return needs the same
  // dispatch.
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  expect(view_up(main_window), "the view up");
  auto* v = dynamic_cast<ViewWidget*>(view_window);
  expect(v != nullptr, "the view is a GL widget");
  if (v == nullptr) {
    app_dispatch_command(105, 0);
    return;
  }
  // Tests the address, not the value: a weak symbol that no object file defines has a null
  // address, so a non-null one means that the placeholder mesher is linked in.
  if (&block_mesh_stub_result != nullptr) skip_reason = "the work mesher draws nothing yet: no pixels to compare";
  show_block();
  const QRgb solid = centre_pixel(v);
  expect(save_artifact(v->grabFramebuffer(), "view_work_solid_xcb.png"), "kept the solid work");
  expect(skip_reason.empty() == false || distance(solid, background()) > 30, "the work drawn " + rgb_text(solid));

  // The work semitransparent at level 2, the tool and machine alphas moved as well: one OK.
  on_next_dialog([](QWidget* w) {
    auto* transparent = w->findChild<QRadioButton*>(QStringLiteral("choice_%1_2").arg(DISPLAY_ID_MODE + DISPLAY_GROUP_WORK));
    expect(transparent != nullptr, "work's Transparency button");
    if (transparent != nullptr) transparent->click();
    for (int g : {DISPLAY_GROUP_WORK, DISPLAY_GROUP_TOOL, DISPLAY_GROUP_MACHINE}) {
      auto* bar = w->findChild<QScrollBar*>(QStringLiteral("level_%1").arg(g));
      expect(bar != nullptr, "level bar");
      if (bar == nullptr) continue;
      // Three page steps of one level each take a bar from 5 to 2, hence the alphas of 0.2
      // expected below. The tool and machine bars need the same starting level for that.
      for (int i = 0; i < 3; ++i) bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    }
  });
  // Returns only after the timer's action has accepted the dialog, so the results can be read on
  // the next line.
  app_dispatch_command(32900, 0);
  expect(work_display_mode == 2, "work stored semitransparent");
  expect(std::fabs(work_alpha - 0.2f) < 1e-6f, "work alpha 0.2");
  expect(std::fabs(work_rgba.a - 0.2f) < 1e-6f && std::fabs(pen_rgbas[3].a - 0.2f) < 1e-6f, "work and pen tables at 0.2");
  expect(std::fabs(tool_side_rgba.a - 0.2f) < 1e-6f, "tool table at 0.2");
  expect(std::fabs(table_rgba.a - 0.2f) < 1e-6f && std::fabs(head_rgba.a - 0.2f) < 1e-6f, "machine tables at 0.2");
  // The path colours do not take part in the work, tool and machine alphas, and must come out of
  // the same conversion opaque.
  expect(top_path_rgba.a == 1.0f, "path colours stay opaque");
  // The check below allows 0.3 of the solid distance plus 6. With a solid work 300 away from the
  // background, a blend at 0.2 lies near 60 and passes the limit of 96, while a stale blend at 0.5
  // would lie near 150 and fail.
  const QRgb clear = centre_pixel(v);
  expect(save_artifact(v->grabFramebuffer(), "view_work_semitransparent_xcb.png"), "kept the semitransparent work");
  // Blended at 0.2 the work keeps a fifth of its distance from the background (a list left with
  // the old alpha of 0.5 would keep half of it).
  expect(!skip_reason.empty() || distance(clear, background()) * 10 <= distance(solid, background()) * 3 + 60,
         "the work fades to a fifth: solid " + rgb_text(solid) + ", now " + rgb_text(clear) + ", background " +
             rgb_text(background()));

  // A new work colour from the colour dialog shows in the next frame, with the work's alpha.
  dlg_colour_chooser = [](QWidget*, int32_t* colour) {
    *colour = 0x0000FF;  // pure red (0x00BBGGRR)
    // Stands in for the user's OK in the colour chooser, with the colour already written through
    // the pointer.
    return int32_t{1};
  };
  // Back to the solid mode for the colour check; work_alpha keeps its 0.2, which the colour table
  // must still carry after the recolouring.
  work_display_mode = 1;
  on_next_dialog([](QWidget* w) {
    auto* button = w->findChild<QPushButton*>(QStringLiteral("colour_button_%1").arg(dlg_colour_button_of_slot(COLOUR_WORK)));
    expect(button != nullptr, "work colour button");
    if (button != nullptr) button->click();
  });
  app_dispatch_command(32779, 0);
  // Removes the replacement chooser at once, because the pointer is global and would otherwise
  // answer later dialogs too.
  dlg_colour_chooser = nullptr;
  expect(applied_colours[COLOUR_WORK] == 0x0000FF, "work colour applied");
  // The low byte of the stored colour is red, so 0x0000FF must become r = 1 and g = 0 in the
  // table.
  expect(work_rgba.r == 1.0f && work_rgba.g == 0.0f && std::fabs(work_rgba.a - 0.2f) < 1e-6f, "work table red at the work's alpha");
  const QRgb red = centre_pixel(v);
  expect(save_artifact(v->grabFramebuffer(), "view_work_red_xcb.png"), "kept the red work");
  expect(!skip_reason.empty() || (qRed(red) > qGreen(red) + 40 && qRed(red) > qBlue(red) + 40), "the work drawn red: " + rgb_text(red));
  app_dispatch_command(105, 0);
}

// The command bar follows a move of the main window only while the second window-follow flag is
// set, and a resize only while the first is. Docked, it stands below the main window's lower-right
// corner (the screen has room there), hiding nothing of the window, and stays there when the status
// bar's texts make that taller or lower.
void follow_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  if (command_bar_visible == 0) app_dispatch_command(213, 0);
  expect(command_bar_window != nullptr && exposed(command_bar_window), "the command bar shown");
  if (command_bar_window == nullptr || status_bar == nullptr) {
    expect(status_bar != nullptr, "a status bar");
    app_dispatch_command(105, 0);
    return;
  }
  auto docked_below = [] {
    // QRect's right() and bottom() name the last pixel inside, hence the + 1: a window from row 0
    // with a height of 600 has bottom 599, and the bar's top belongs on row 600, touching without
    // overlap.
    const QRect b = command_bar_window->frameGeometry(), f = main_window->frameGeometry();
    return !b.intersects(f) && b.right() == f.right() && b.top() == f.bottom() + 1;
  };
  auto where = [] {
    const QRect b = command_bar_window->frameGeometry(), f = main_window->frameGeometry();
    return " (bar " + std::to_string(b.left()) + "," + std::to_string(b.top()) + "-" + std::to_string(b.right()) + "," +
           std::to_string(b.bottom()) + ", window " + std::to_string(f.left()) + "," + std::to_string(f.top()) + "-" +
           std::to_string(f.right()) + "," + std::to_string(f.bottom()) + ")";
  };
  // Polled, since the window system places the windows in its own time and the bar may arrive some
  // events later.
  expect(wait_for(docked_below), "the docked bar stands below the window's lower-right corner" + where());
  const QPoint step(40, 30);
  auto_resize_flags[0] = auto_resize_flags[1] = 0;
  const QPoint bar = command_bar_window->pos();
  expect(move_window(main_window, main_window->pos() + step), "the window moved");
  expect(command_bar_window->pos() == bar, "no follow of a move with the flag off");
  expect(resize_window(main_window, main_window->size() + QSize(40, 30)), "the window resized");
  expect(command_bar_window->pos() == bar, "no follow of a resize with the flag off");
  // By now the unfollowed move and resize have shifted the window's corner by (80, 60) in all.
  // After the next move the bar must stand at the corner again, so adding just the last step of
  // (40, 30) to its old position would not pass.
  auto_resize_flags[1] = 1;
  expect(move_window(main_window, main_window->pos() + step), "the window moved again");
  expect(wait_for(docked_below), "the bar follows a move back to its docked place" + where());
  auto_resize_flags[0] = 1;
  expect(resize_window(main_window, main_window->size() - QSize(40, 30)), "the window resized again");
  expect(wait_for(docked_below), "the bar follows a resize" + where());

  // A status text of two lines makes the status bar taller, without a resize of the window: the
  // docked bar stays where it is, clear of it; a bar moved away stays where it was put.
  auto_resize_flags[0] = auto_resize_flags[1] = 0;
  const int32_t last = STATUS_BAR_PART_COUNT - 1;
  const QString one_line = status_bar_labels[last]->property("full_text").toString();
  const int one_line_height = status_bar->height();
  const QPoint docked = command_bar_window->pos();
  app_set_status_text(last, QStringLiteral("first line\nsecond line"));
  // Once the height has changed, the posted events are worked off as well, so that a late move of
  // the bar would already have happened when its position is read.
  expect(wait_for([&] { return status_bar->height() > one_line_height; }) && flush_posted(),
         "two lines make the status bar taller");
  expect(command_bar_window->pos() == docked && docked_below(), "the docked bar stays below the window" + where());
  app_set_status_text(last, one_line);
  expect(wait_for([&] { return status_bar->height() == one_line_height; }), "one line: the status bar as before");
  // A place up and to the left of the docked one. With both follow flags still 0, the taller
  // status bar gives no reason to pull the bar back from there.
  const QPoint away = command_bar_window->pos() - QPoint(200, 150);
  command_bar_window->move(away);
  app_set_status_text(last, QStringLiteral("first line\nsecond line"));
  expect(wait_for([&] { return status_bar->height() > one_line_height; }) && flush_posted(), "taller again");
  expect(command_bar_window->pos() == away, "a bar moved away stays there");
  app_set_status_text(last, one_line);
  app_dispatch_command(105, 0);
}

// Fixture for the tests that run the whole program through app_main. It installs the real dialog
// runner, so that dispatched commands open windows, and TearDown puts the refusing one back for
// other tests.
struct ViewSettingsColours : testing::Test {
  int32_t work_colour = applied_colours[COLOUR_WORK];
  void SetUp() override {
    failures.clear();
    skip_reason.clear();
    session_ran = false;
    silent_mode = 0;
    record_messages();
    app_dialog_runner = app_run_dialog_window;
  }
  void TearDown() override {
    // Cleared first of all, so that a later app_main in the same process does not start this
    // session again. The saved work colour is put back before the working colours are reverted, so
    // that the revert sees the restored one.
    app_loop_started_hook = nullptr;
    app_dialog_runner = app_dialog_not_available;
    applied_colours[COLOUR_WORK] = work_colour;
    view_revert_working_colours();
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
};

TEST_F(ViewSettingsColours, NewAlphasAndColoursShowInTheNextFrame) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  app_loop_started_hook = colour_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
  // A skip is reported only when nothing failed, so a missing mesher does not hide a wrong alpha
  // or colour table.
  if (!skip_reason.empty() && failures.empty()) GTEST_SKIP() << skip_reason;
}

}  // namespace

namespace {

TEST_F(ViewSettingsColours, DockedWindowsFollowOnlyWhenAsked) {
  if (!on_xcb()) GTEST_SKIP() << "window moves need a display server (xcb under Xvfb)";
  SampleFolder folder;
  // The fixture does not save the follow flags or the bar's visibility, so this test keeps them
  // itself and restores them once app_main has returned.
  const int32_t follow[2] = {auto_resize_flags[0], auto_resize_flags[1]};
  const int32_t bar = command_bar_visible;
  app_loop_started_hook = follow_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  auto_resize_flags[0] = follow[0];
  auto_resize_flags[1] = follow[1];
  command_bar_visible = bar;
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace

}  // namespace view_settings_windows_test
