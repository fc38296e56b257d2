// The tool display in the real window: shown by its menu command, it draws the sample tool table's
// ring; a centre click makes the standby tool current (sound, view), clicks and the wheel turn the
// ring except during a run or with a tool from an NC comment, held fields repeat, "1-st" walks to
// pocket 1, the caption double-click enlarges it, and during a cut of a two-tool program the
// display follows the tool change. Under Xvfb it leaves English screenshots in the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <fstream>
#include <string>
#include <vector>

#include "app/app_captions.h"
#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "dialogs/dialog_services.h"
#include "dialogs/tool_display.h"
#include "dialogs/tool_display_layout.h"
#include "gui_test_support.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/position_update.h"
#include "view/view_reset.h"
#include "workmodel/work_model.h"

namespace tool_display_window_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

int tool_change_sounds = 0;
void count_sound(int32_t) { ++tool_change_sounds; }

QPoint middle(const RingRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

void click(ToolDisplayDialog* d, const RingRect& r) { QTest::mouseClick(d, Qt::LeftButton, {}, middle(r)); }

void wheel(ToolDisplayDialog* d, int delta) {
  const QPointF at = middle(d->layout().cells[TOOL_RING_CENTRE_CELL]);
  QWheelEvent e(at, d->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(d, &e);
}

void keep(const char* name) {
  if (!on_xcb()) return;
  flush_posted();
  // What the X server shows: the main window with its docked tool display.
  const QRect f = main_window->frameGeometry().united(tool_display_window->frameGeometry());
  const QPixmap shot = main_window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height());
  expect(save_artifact(shot.toImage(), name), std::string("screenshot ") + name);
}

void keep_display(ToolDisplayDialog* d, const char* name) {
  if (!on_xcb()) return;
  flush_posted();
  const QRect f = d->frameGeometry();
  const QPixmap shot = d->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height());
  expect(save_artifact(shot.toImage(), name), std::string("screenshot ") + name);
}

std::string text(int32_t n) { return std::to_string(n); }

void ring_session(ToolDisplayDialog* d) {
  const int32_t pockets = highest_magazine_number;
  expect(pockets == 15, "the sample table's 15 pockets: " + text(pockets));
  const ToolRingLayout& l = d->layout();
  // A centre click on a defined pocket that is not in the spindle makes it current, and the view
  // draws the new tool. The tool stands low enough to be seen.
  current_tool_number = 15;
  tool_select_current(15, work_pitch);
  const int32_t shown_tool = tool_display_mode;
  tool_display_mode = 1;
  program_position = AxisPosition{{20, 0, 60, 0, 0}};
  sim_update_current_position();
  auto* view = dynamic_cast<ViewWidget*>(view_window);
  QImage before;
  if (view != nullptr && on_xcb()) {
    view->repaint_now();
    before = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  }
  standby_tool_number = 2;
  d->paint_request(2);
  tool_change_sounds = 0;
  // The mark of a block held by an earlier run, aborted at its hold, does not block the selection.
  pause_held_block = 1;
  click(d, l.cells[TOOL_RING_CENTRE_CELL]);
  if (view != nullptr && on_xcb()) {
    view->repaint_now();
    const QImage after = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
      for (int x = 0; x < std::min(before.width(), after.width()); ++x) changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    expect(changed > 50, "the view shows the new tool: " + text(changed) + " pixels changed");
  }
  pause_held_block = 0;
  expect(current_tool_number == 2, "centre click: tool 2 current, not " + text(current_tool_number));
  expect(current_tool.type == tool_entries[2].type && current_tool.diameter == tool_entries[2].diameter,
         "the selection copied tool 2");
  expect(tool_change_sounds == 1, "one tool-change sound: " + text(tool_change_sounds));
  expect(d->windowTitle().contains(QString::fromUtf8("Ball end mill R3")), "caption names tool 2: " + d->windowTitle().toStdString());
  keep("tool_display_centre_click_xcb.png");
  // Again on the tool in the spindle, and on an empty pocket: nothing, no sound.
  click(d, l.cells[TOOL_RING_CENTRE_CELL]);
  tool_entries[3].defined = 0;
  standby_tool_number = 3;
  click(d, l.cells[TOOL_RING_CENTRE_CELL]);
  tool_entries[3].defined = 1;
  expect(current_tool_number == 2 && tool_change_sounds == 1, "no change on the current or an empty pocket");
  tool_display_mode = shown_tool;

  // Clicks in the rows walk the ring one pocket per 100 ms: cell 0 is five back.
  standby_tool_number = 3;
  click(d, l.cells[0]);
  expect(d->walking() == 1 && standby_tool_number == 2, "first step at once: " + text(standby_tool_number));
  expect(wait_for([d] { return d->walking() == 0; }), "walk ends");
  expect(standby_tool_number == 13 && block_tool_number == 13, "five back from 3 of 15: " + text(standby_tool_number));
  click(d, l.cells[6]);
  expect(standby_tool_number == 14 && d->walking() == 0, "one forward: " + text(standby_tool_number));

  // The wheel: one notch back, two forward past the end stops at 1.
  wheel(d, -120);
  expect(standby_tool_number == 13, "wheel back: " + text(standby_tool_number));
  wheel(d, 240);
  expect(standby_tool_number == 15, "wheel two forward: " + text(standby_tool_number));
  wheel(d, 240);
  expect(standby_tool_number == 1, "wheel past N gives 1: " + text(standby_tool_number));

  // A held ">>": a step at the press, more while held, none after the release.
  standby_tool_number = 5;
  QTest::mousePress(d, Qt::LeftButton, {}, middle(l.forward_field));
  expect(standby_tool_number == 6 && d->repeat().direction == 1, "press steps once");
  expect(wait_for([] { return standby_tool_number > 6; }), "the held field repeats");
  QTest::mouseRelease(d, Qt::LeftButton, {}, middle(l.forward_field));
  const int32_t released = standby_tool_number;
  expect(released > 6 && released <= 12, "held field repeats: " + text(released));
  expect(d->repeating() == 0 && flush_posted(), "no repeat after the release");
  expect(standby_tool_number == released && d->repeat().direction == 0, "release stops the repeat");

  // "1-st" from 10 of 15 turns up through 15 to 1 (15 - 10 < 10).
  standby_tool_number = 10;
  block_tool_number = 10;
  auto* first = d->findChild<QPushButton*>(QStringLiteral("button_1016"));
  expect(first != nullptr && first->text() == "1-st", "1-st button");
  if (first != nullptr) QTest::mouseClick(first, Qt::LeftButton);
  expect(standby_tool_number == 11, "1-st first step up: " + text(standby_tool_number));
  expect(wait_for([d] { return d->walking() == 0; }), "1-st ends");
  expect(standby_tool_number == 1 && block_tool_number == 1, "1-st lands on 1: " + text(standby_tool_number));

  // During a run and with a tool from an NC comment nothing turns the ring or selects a tool.
  for (int k = 0; k < 2; ++k) {
    if (k == 0) run_mode = 1;
    else tool_from_comment = 1;
    standby_tool_number = 4;
    click(d, l.cells[4]);
    click(d, l.cells[TOOL_RING_CENTRE_CELL]);
    wheel(d, 120);
    QTest::mousePress(d, Qt::LeftButton, {}, middle(l.forward_field));
    QTest::mouseRelease(d, Qt::LeftButton, {}, middle(l.forward_field));
    if (first != nullptr) QTest::mouseClick(first, Qt::LeftButton);
    expect(standby_tool_number == 4 && current_tool_number == 2 && d->walking() == 0,
           std::string(k == 0 ? "run" : "comment tool") + ": ring unchanged, standby " + text(standby_tool_number));
    run_mode = 0;
    tool_from_comment = 0;
  }
  // The worker's request is taken once and drawn: 2 the ring, 1 everything; none leaves it alone.
  struct Serve {
    int32_t request, served;
  } serves[] = {{2, 2}, {1, 1}, {0, 0}, {7, 0}};
  for (const Serve& v : serves) {
    tool_display_repaint_requested.store(v.request);
    expect(dlg_tool_display_serve_request(d) == v.served, "served " + text(v.request));
    expect(tool_display_repaint_requested.load() == 0, "request taken " + text(v.request));
  }
  // A hidden display leaves the request for later.
  d->hide();
  tool_display_repaint_requested.store(2);
  expect(dlg_tool_display_serve_request(d) == 0 && tool_display_repaint_requested.load() == 2, "hidden: kept");
  tool_display_repaint_requested.store(0);
  d->show();
  exposed(d);
  d->paint_request(0);
}

void enlarge_session(ToolDisplayDialog* d) {
  const QSize normal = d->size();
  keep_display(d, "tool_display_xcb.png");
  d->toggle_enlarged();
  expect(wait_for([&] { return d->width() > normal.width(); }) && flush_posted(), "the enlarged size taken");
  expect(tool_display_enlarged == 1, "enlarged");
  expect(tool_display_zoom >= 1.0 && tool_display_zoom <= tool_dialog_zoom_rate, "zoom within the rate: " + std::to_string(tool_display_zoom));
  expect(d->width() > normal.width(), "wider when enlarged");
  expect(tool_text_line_height == static_cast<int32_t>(std::floor(15 * tool_display_zoom + 0.5)), "text lines scaled");
  keep_display(d, "tool_display_enlarged_xcb.png");
  // Ignored during a run.
  run_mode = 1;
  d->toggle_enlarged();
  run_mode = 0;
  expect(tool_display_enlarged == 1, "no toggle during a run");
  d->toggle_enlarged();
  expect(wait_for([&] { return d->size() == normal; }) && flush_posted(), "the normal size taken");
  expect(tool_display_enlarged == 0 && d->size() == normal, "normal size again");
}

// A cut of a program with two tools: the caption follows the spindle from the face mill (T15) to
// the end mill (T1) while the run is on.
void cut_session(ToolDisplayDialog* d) {
  {
    // The first two tools of the sample job: face with T15, pocket with T1.
    std::ifstream job("job_default.nc");
    std::ofstream nc("two_tools.nc");
    std::string line;
    while (std::getline(job, line)) {
      if (line.rfind("N190", 0) == 0) {
        nc << "N360 G0 Z50.\nN370 M30\n%\n";
        break;
      }
      nc << line << "\n";
    }
  }
  // The tools' lengths agree with the program's length offsets and the run starts high above; the
  // sample machine's strokes do not reach the sample offsets, so no overtravel check for this cut.
  tool_shift[15] = length_offsets[15];
  tool_shift[1] = length_offsets[1];
  program_position = AxisPosition{{0, 0, 400, 0, 0}};
  const int32_t strokes = stroke_config_count;
  stroke_config_count = 0;
  current_tool_number = 15;
  tool_select_current(15, work_pitch);
  d->paint_request(0);
  struct Seen {
    std::string title;
    int32_t running;
  };
  auto seen = std::make_shared<std::vector<Seen>>();
  const QMetaObject::Connection c = QObject::connect(d, &QWidget::windowTitleChanged, d, [seen](const QString& t) {
    seen->push_back({t.toStdString(), run_mode.load() != 0 ? 1 : 0});
  });
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "two_tools.nc");
  block_stop_mode = 0;
  app_dispatch_command(32774, 0);
  expect(run_mode == 1, "real cut started");
  expect(wait_for([] { return run_mode == 0; }, 180000), "cut ended");
  QObject::disconnect(c);
  stroke_config_count = strokes;
  bool second_tool_during_run = false;
  for (const Seen& s : *seen)
    if (s.running && s.title.find("Flat end mill D10") != std::string::npos) second_tool_during_run = true;
  std::string all;
  for (const Seen& s : *seen) all += "[" + s.title + (s.running ? " (run)" : "") + "] ";
  expect(second_tool_during_run, "the caption showed the end mill (T1) during the run: " + all);
  keep_display(d, "tool_display_after_cut_xcb.png");
}

void session() {
  if (main_window == nullptr) return;
  expect(exposed(main_window), "window exposed");
  record_messages();
  ui_english = 1;
  app_apply_english_tool_labels();
  if (!tool_display_visible) app_dispatch_command(32816, 0);
  auto* d = dynamic_cast<ToolDisplayDialog*>(tool_display_window);
  expect(d != nullptr && tool_display_visible == 1, "tool display shown");
  if (d != nullptr) {
    expect(exposed(d), "tool display exposed");
    dialog_services.play_tool_change_sound = count_sound;
    const int32_t sounds = sound_enabled;
    sound_enabled = 1;
    ring_session(d);
    sound_enabled = sounds;
    enlarge_session(d);
    cut_session(d);
    // The close box hides it and clears the switch.
    d->close();
    expect(tool_display_visible == 0 && !d->isVisible(), "closed");
  }
  for (const std::string& m : recorded_messages) failures.push_back("unexpected message: " + m);
  app_dispatch_command(105, 0);
}

}  // namespace

TEST(ToolDisplayWindow, RingTurnsSelectsEnlargesAndFollowsACut) {
  SampleFolder folder;
  folder.draw_every(50);  // the cut is followed by the caption, not by its frames
  failures.clear();
  const int32_t english = ui_english;
  // A fresh start: the view and the work as the program starts them, whatever earlier tests left.
  work_model_reset();
  work_defined = 0;
  view_reset_state();
  app_loop_started_hook = session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  app_loop_started_hook = nullptr;
  plat_set_message_handler(nullptr);
  ui_english = english;
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace tool_display_window_test
