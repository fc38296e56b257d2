// What a macro reads (a machine and controller file, a work, a program) is drawn at once, without
// a window manager and whatever else repaints: the panel's rotary rows and work rows as they stand
// on the screen name the new machine's axes and the work's extent, the title names the files, and
// the view on the screen shows the new machine and work. What the screen shows is grabbed from the
// display and compared with what the panel and the view paint afresh from the state; a read that
// changed the state but asked for no repaint leaves the old picture there.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QScreen>

#include <fstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/view_settings.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "gui_test_support.h"
#include "main_window_session.h"
#include "simulation/sim_reset.h"
#include "simulation/status_texts.h"
#include "workmodel/work_model.h"

namespace definition_read_window_test {

namespace {

using gui_test::wait_for;

std::string rotary_rows() {
  return panel_cells[PANEL_CELL_AXIS_LABEL + 3].text + panel_cells[PANEL_CELL_AXIS_LABEL + 4].text;
}

QRect cell_rect(int k) {
  const PanelRect& c = panel_cells[k].rect;
  return QRect(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
}

// The panel's axis label cells, in the panel's pixels.
QRect axis_label_rect() {
  QRect r;
  for (int k = 0; k < 5; ++k) r |= cell_rect(PANEL_CELL_AXIS_LABEL + k);
  return r;
}

// The panel's work rows (pitch, the work's Max and Min), in the panel's pixels.
QRect work_rows_rect() {
  QRect r;
  for (int k = 0; k < 7; ++k) r |= cell_rect(PANEL_CELL_WORK_VALUE + k);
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

// A macro on the three-axis sample machine reads the head machine and its controller, a work and
// a program: the rows read C(A) and B(C) and the work rows the work's extent on the screen, the
// title names the program and the work, and the view on the screen is the frame drawn for that
// state now. Then the program's path is drawn (F6) and another program is selected as the macro's
// SELECT_NCDATA selects it, once after the path's frame is on the screen and once at once, before
// it is: the selection switches the path display off, and the view draws again without the old
// program's path.
TEST(DefinitionReadWindow, AMacrosLoadsAreDrawnAtOnceInThePanelAndTheView) {
  SampleFolder folder;
  gui_test::use_english_captions();
  std::ofstream(folder.path() / "load.mac") << "LOAD_MTL head_5axis.mtl\nLOAD_CTL hanuc.ctl\nLOAD_WORK step_block.stl\n"
                                               "SELECT_NCDATA job_default.nc\n";
  def_reset_state();
  sim_reset_state();
  const std::string first = (folder.path() / "job_default.nc").string();
  const std::string second = (folder.path() / "face_default.nc").string();
  const int rc = gui_test::run_main_window([&first, &second] {
    QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
    gui_test::check(wait_for([macro] {
                      return rotary_rows() == "\tC(A)\tB(C)" &&
                             macro->property("full_text").toString() == QStringLiteral("Complete Macro");
                    }),
                    "the macro ran and the rows name the head machine's axes: " + rotary_rows());
    gui_test::check(rotary_type == ROTARY_HEAD, "the head machine is read");
    const std::string title = main_window->windowTitle().toStdString();
    gui_test::check(title == sim_main_title_text() && title.find("job_default.nc") != std::string::npos &&
                        title.find("step_block") != std::string::npos,
                    "the title names the program and the work: " + title);
    gui_test::check(work_defined != 0 && panel_cells[PANEL_CELL_WORK_VALUE + 1].text != "undefined",
                    "the work rows give the work's extent: " + panel_cells[PANEL_CELL_WORK_VALUE + 1].text);
    // The rows as the display shows them are the rows painted from the state now.
    for (const QRect& rows : {axis_label_rect(), work_rows_rect()}) {
      gui_test::check(!rows.isEmpty(), "the panel's cells are placed");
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
      gui_test::check(rows_drawn, "the panel's rows on the screen are those of the head machine and the work");
    }
    // The view draws only under a display server; there, the screen shows the frame the view
    // draws for the state now (taken from the screen first: a frame drawn for the test's own grab
    // would be on the screen at the window's next composition).
    if (!gui_test::on_xcb()) return;
    auto* gl = main_window->findChild<QOpenGLWidget*>();
    gui_test::check(gl != nullptr && gui_test::view_up(main_window), "the view is up");
    if (gl == nullptr) return;
    const QRect middle(gl->width() / 8, gl->height() / 8, gl->width() * 3 / 4, gl->height() * 3 / 4);
    auto view_shows_its_frame = [&](const char* artifact) {
      double share = 1.0;
      QImage shown, fresh;
      const bool drawn = wait_for([&] {
        shown = on_screen(gl, middle);
        fresh = gl->grabFramebuffer().copy(middle).convertToFormat(QImage::Format_RGB32);
        share = differing_share(shown, fresh, 8);
        return share < 0.002;
      });
      if (!drawn) {
        gui_test::save_artifact(shown, std::string(artifact) + "_shown.png");
        gui_test::save_artifact(fresh, std::string(artifact) + "_fresh.png");
      }
      gui_test::check(drawn, std::string("the view on the screen is its frame of the state now (") +
                                 std::to_string(share * 100) + " % of its pixels differ)");
    };
    view_shows_its_frame("definition_read_view");
    // The path shown (F6), then a program selected: once the path's frame is on the screen, and
    // at once, before it is.
    for (const bool path_on_screen : {true, false}) {
      app_dispatch_command(32777, 0);
      gui_test::check(path_display == 1, "F6 shows the program's path");
      if (path_on_screen) view_shows_its_frame("definition_read_path_view");
      const int32_t frames = view_repaint_count;
      const std::string& next = path_on_screen ? second : first;
      gui_test::check(app_select_nc_program(next, 0, 0) == 0 && path_display == 0 &&
                          main_window->windowTitle().toStdString() == sim_main_title_text(),
                      "the next program is selected and its path is not shown");
      gui_test::check(wait_for([frames] { return view_repaint_count > frames; }),
                      "the view draws again once the next program is selected");
      view_shows_its_frame(path_on_screen ? "definition_read_next_view" : "definition_read_next_at_once_view");
    }
  }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "load.mac"});
  // The next test starts with no program and no work.
  app_reset_nc_select();
  nc_file_path[0] = '\0';
  nc_error_code = 0;
  work_model_reset();
  work_defined = 0;
  EXPECT_EQ(rc, 0);
}

// What a script line sets without reading a definition file is shown at once too, with no run or
// read after it to publish it: the check modes in the title's check letters, the work pitch in the
// panel's pitch row as the screen shows it, a basic model named in the status bar's basic cell with
// the difference painting offered, and a second model named after a painting is the one the next
// painting reads (the shape read from the first is gone).
std::string title_letters_at;

TEST(DefinitionReadWindow, WhatAScriptLineSetsIsShownAtOnce) {
  struct Case {
    const char* script;
    bool (*shown)(std::string& what);
  };
  const Case cases[] = {
      // The title takes the letters while the line runs, not at a later line or repaint.
      {"SELECT_NCDATA job_default.nc\nSET_INTERFERENCE_CHECK YYYY\n",
       [](std::string& what) {
         what = main_window->windowTitle().toStdString() + ", first with the letters at \"" + title_letters_at + "\"";
         return main_window->windowTitle().toStdString() == sim_main_title_text() &&
                main_window->windowTitle().endsWith(QStringLiteral("Check-YYYY")) &&
                title_letters_at == "Running macro: SET_INTERFERENCE_CHECK YYYY";
       }},
      {"SET_PITCH 2.5\n",
       [](std::string& what) {
         what = panel_cells[PANEL_CELL_WORK_VALUE].text;
         QImage shown, fresh;
         const bool on_screen_now = wait_for([&] {
           fresh = panel_widget->grab(work_rows_rect()).toImage().convertToFormat(QImage::Format_RGB32);
           shown = on_screen(panel_widget, work_rows_rect());
           return !fresh.isNull() && shown == fresh;
         });
         if (!on_screen_now) what += " (the screen shows other rows)";
         return on_screen_now && what.find("Pitch:2.500") != std::string::npos;
       }},
      {"LOAD_WORK step_block.stl\nSELECT_BASIC_MODEL models/table.stl\n",
       [](std::string& what) {
         what = status_bar_labels[7]->property("full_text").toString().toStdString();
         QAction* difference = app_find_menu_action(main_menu, 32893);
         if (difference == nullptr || !difference->isEnabled()) what += " (no difference painting offered)";
         return what == "Basic:table.stl" && difference != nullptr && difference->isEnabled();
       }},
      {"LOAD_WORK step_block.stl\nSELECT_BASIC_MODEL step_block.stl\nDIFF\nSELECT_BASIC_MODEL models/table.stl\n",
       [](std::string& what) {
         what = status_bar_labels[7]->property("full_text").toString().toStdString() + ", " + base_shape_path +
                ", the shape read has " + std::to_string(base_shape_model.nx) + " columns";
         return base_shape_path.find("table.stl") != std::string::npos && base_shape_model.nx == 0 &&
                what.rfind("Basic:table.stl", 0) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SampleFolder folder;
    gui_test::use_english_captions();
    // The script waits at its start until the test watches the title, and at its end until the
    // test has looked: nothing after the lines it checks (the script's end) publishes anything.
    std::ofstream(folder.path() / "set.mac") << "EXEC sh start.sh\n" << c.script << "EXEC sh hold.sh\n";
    std::ofstream(folder.path() / "start.sh") << "while [ ! -e start ]; do sleep 0.05; done\n";
    std::ofstream(folder.path() / "hold.sh") << "while [ ! -e go ]; do sleep 0.05; done\n";
    title_letters_at.clear();
    def_reset_state();
    sim_reset_state();
    static const Case* current;
    current = &c;
    const int rc = gui_test::run_main_window([] {
      QLabel* macro = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
      const auto macro_at = [macro](const char* text) {
        return wait_for([macro, text] { return macro->property("full_text").toString() == QLatin1String(text); });
      };
      gui_test::check(macro_at("Running macro: EXEC sh start.sh"), "the macro waits at its start");
      // The macro cell when the title first reads the letters the script sets.
      QObject::connect(main_window, &QWidget::windowTitleChanged, main_window, [macro](const QString& title) {
        if (title_letters_at.empty() && title.endsWith(QStringLiteral("Check-YYYY")))
          title_letters_at = macro->property("full_text").toString().toStdString();
      });
      std::ofstream("start") << "";
      gui_test::check(macro_at("Running macro: EXEC sh hold.sh"), "the macro ran to its hold");
      std::string what;
      const bool shown = current->shown(what);
      gui_test::check(shown, "what the script set is shown: " + what);
      std::ofstream("go") << "";
      gui_test::check(macro_at("Complete Macro"), "the macro completed");
    }, {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "set.mac"});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(recorded_messages.empty()) << recorded_messages.front();
  }
  base_shape_path.clear();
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
