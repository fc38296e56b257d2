// A machine and controller file read by a macro are drawn at once, without a window manager and
// whatever else repaints: the panel's rotary rows as they stand on the screen name the new
// machine's axes, and the view on the screen shows the new machine. What the screen shows is
// grabbed from the display and compared with what the panel and the view paint afresh from the
// state; a read that changed the state but asked for no repaint leaves the old picture there.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QScreen>

#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "gui_test_support.h"
#include "main_window_session.h"
#include "simulation/sim_reset.h"
#include "simulation/status_texts.h"

namespace definition_read_window_test {

namespace {

using gui_test::wait_for;

std::string rotary_rows() {
  return panel_cells[PANEL_CELL_AXIS_LABEL + 3].text + panel_cells[PANEL_CELL_AXIS_LABEL + 4].text;
}

// The panel's axis label cells, in the panel's pixels.
QRect axis_label_rect() {
  QRect r;
  for (int k = 0; k < 5; ++k) {
    const PanelRect& c = panel_cells[PANEL_CELL_AXIS_LABEL + k].rect;
    r |= QRect(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
  }
  return r;
}

// What the display shows of widget w's rectangle r (w's pixels), from the main window on screen.
QImage on_screen(QWidget* w, const QRect& r) {
  const QPoint at = w->mapTo(main_window, r.topLeft());
  QScreen* screen = main_window->screen();
  if (screen == nullptr) return QImage();
  return screen->grabWindow(main_window->winId(), at.x(), at.y(), r.width(), r.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The share of pixels of a and b (same size) that differ by more than tol in a channel; 1 when the
// sizes differ.
double differing_share(const QImage& a, const QImage& b, int tol) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  int64_t differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!gui_test::near_rgb(a.pixel(x, y), b.pixel(x, y), tol)) ++differ;
  return static_cast<double>(differ) / (static_cast<double>(a.width()) * a.height());
}

}  // namespace

// The sample macro's LOAD_MTL head_5axis.mtl and LOAD_CTL hanuc.ctl, started on the three-axis
// sample machine: the rows read C(A) and B(C) on the screen, and the view on the screen is the one
// drawn for the head machine.
TEST(DefinitionReadWindow, AMacrosLoadsAreDrawnAtOnceInThePanelAndTheView) {
  SampleFolder folder;
  gui_test::use_english_captions();
  std::ofstream(folder.path() / "load.mac") << "LOAD_MTL head_5axis.mtl\nLOAD_CTL hanuc.ctl\n";
  def_reset_state();
  sim_reset_state();
  const int rc = gui_test::run_main_window([] {
    QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
    gui_test::check(wait_for([macro] {
                      return rotary_rows() == "\tC(A)\tB(C)" &&
                             macro->property("full_text").toString() == QStringLiteral("Complete Macro");
                    }),
                    "the macro ran and the rows name the head machine's axes: " + rotary_rows());
    gui_test::check(rotary_type == ROTARY_HEAD, "the head machine is read");
    // The rows as the display shows them are the rows painted from the state now.
    const QRect rows = axis_label_rect();
    gui_test::check(!rows.isEmpty(), "the axis label cells are placed");
    QImage shown, fresh;
    const bool rows_drawn = wait_for([&] {
      fresh = panel_widget->grab(rows).toImage().convertToFormat(QImage::Format_RGB32);
      shown = on_screen(panel_widget, rows);
      return !fresh.isNull() && shown == fresh;
    });
    if (!rows_drawn) {
      gui_test::save_artifact(shown, "definition_read_rows_shown.png");
      gui_test::save_artifact(fresh, "definition_read_rows_fresh.png");
    }
    gui_test::check(rows_drawn, "the panel's axis rows on the screen are the head machine's C(A) and B(C)");
    // The view draws only under a display server; there, the screen shows the frame the view
    // draws for the head machine now (a frame of the three-axis machine differs in its parts).
    if (!gui_test::on_xcb()) return;
    auto* gl = main_window->findChild<QOpenGLWidget*>();
    gui_test::check(gl != nullptr && gui_test::view_up(main_window), "the view is up");
    if (gl == nullptr) return;
    const QRect middle(gl->width() / 8, gl->height() / 8, gl->width() * 3 / 4, gl->height() * 3 / 4);
    double share = 1.0;
    const bool view_drawn = wait_for([&] {
      fresh = gl->grabFramebuffer().copy(middle).convertToFormat(QImage::Format_RGB32);
      shown = on_screen(gl, middle);
      share = differing_share(shown, fresh, 8);
      return share < 0.002;
    });
    if (!view_drawn) {
      gui_test::save_artifact(shown, "definition_read_view_shown.png");
      gui_test::save_artifact(fresh, "definition_read_view_fresh.png");
    }
    gui_test::check(view_drawn, "the view on the screen is the head machine's frame (" + std::to_string(share * 100) +
                                    " % of its pixels differ)");
  }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "load.mac"});
  EXPECT_EQ(rc, 0);
}

// A start that names no file, or only the settings, reads the folder's machine, controller and
// tool table as a start that names them does: the title names them and the status cells show the
// work offset, the mode, the basic model and the display flags from the start, with no load after
// it to publish them.
TEST(DefinitionReadWindow, AStartNamingNoFilesShowsTheTitleAndStatusCellsOfWhatItRead) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"zorvek.ini"}}) {
    SCOPED_TRACE(args.empty() ? "no argument" : args[0]);
    SampleFolder folder;
    gui_test::use_english_captions();
    def_reset_state();
    sim_reset_state();
    const int rc = gui_test::run_main_window([] {
      auto cell = [](int k) { return status_bar_labels[k]->property("full_text").toString().toStdString(); };
      const std::string title = "OGUMA V-500 3-axis vertical machining center - Not Selected(atc,hanuc,oguma) Check-";
      gui_test::check(wait_for([&] { return main_window->windowTitle().toStdString().rfind(title, 0) == 0; }),
                      "the title names the machine and the files read: " + main_window->windowTitle().toStdString());
      gui_test::check(cell(0) == "Ready" && cell(5) == "Workpiece(G54)" && cell(6) == "Normal" &&
                          cell(7) == "Basic:NONE" && cell(8).rfind("Disp", 0) == 0,
                      "the status cells: " + cell(0) + " | " + cell(5) + " | " + cell(6) + " | " + cell(7) + " | " +
                          cell(8));
    }, args);
    EXPECT_EQ(rc, 0);
  }
}

// A machine read alone (no controller read after it to rewrite the status bar) shows the new
// machine in the status cells at once: the display flags name a head's rotary parts ("Disp|◎|" on
// the head machine) and the cells are those the state gives, whichever machine was read last.
TEST(DefinitionReadWindow, AMachineReadAloneRewritesTheStatusCells) {
  for (const char* script : {"LOAD_MTL head_5axis.mtl\n", "LOAD_MTL head_5axis.mtl\nLOAD_MTL oguma.mtl\n"}) {
    SCOPED_TRACE(script);
    SampleFolder folder;
    gui_test::use_english_captions();
    std::ofstream(folder.path() / "machine.mac") << script;
    def_reset_state();
    sim_reset_state();
    const int rc = gui_test::run_main_window([] {
      auto cell = [](int k) { return status_bar_labels[k]->property("full_text").toString().toStdString(); };
      QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
      gui_test::check(wait_for([macro] { return macro->property("full_text").toString() == QStringLiteral("Complete Macro"); }),
                      "the macro ran");
      const std::string flags = sim_display_flags_text();
      gui_test::check(cell(8) == flags, "the display flags cell \"" + cell(8) + "\" is the state's \"" + flags + "\"");
      gui_test::check((rotary_type == ROTARY_HEAD) == (flags.size() > 1 && flags.back() == '|'),
                      "the flags name a head machine's rotary parts: " + flags);
      gui_test::check(cell(5) == sim_work_offset_text() && cell(6) == sim_plane_mode_text(),
                      "the offset and mode cells: " + cell(5) + " | " + cell(6));
      gui_test::check(main_window->windowTitle().toStdString() == sim_main_title_text(),
                      "the title: " + main_window->windowTitle().toStdString());
    }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "machine.mac"});
    EXPECT_EQ(rc, 0);
  }
}

}  // namespace definition_read_window_test
