// The main window: menu, information panel column, view area, ten-part status bar with its two
// progress bars, and the docked command bar and tool display. Creation, layout on resize and move,
// the first paint's automation hand-over, and destruction (settings written back unless in batch).
// UI thread only; the window and its children are Qt objects owned by the window.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <cstdint>

#include "app/app_layout.h"
#include "app/panel/panel_widget.h"

class MainWindow;
class QDropEvent;

extern MainWindow* main_window;
extern QWidget* view_window;          // the 3-D view (a plain field in unattended runs)
extern QWidget* command_bar_window;   // docked command bar (nullptr when not created)
extern QWidget* tool_display_window;  // docked tool display (nullptr when not created)
extern QStatusBar* status_bar;
extern QLabel* status_bar_labels[STATUS_BAR_PART_COUNT];
extern QProgressBar* progress_bars[2];
extern QMenuBar* main_menu;           // nullptr with the no-menu switch
extern QMenu* view_popup_menu;
extern int32_t main_window_created;   // set as the last step of creation
extern int32_t table_watch_state;     // 0 before creation ends, then 1
extern int32_t no_menu_switch;        // command line N: no menu, no docked windows
extern int32_t title_progress_mode;   // progress in the title while minimised
extern int32_t status_bar_height;
extern int32_t frame_half_width;
extern int32_t dock_shift;
extern int32_t tool_display_dock_shift;
extern AppRect view_rect;
extern int32_t status_bar_edges[STATUS_BAR_PART_COUNT];

class MainWindow : public QMainWindow {
 public:
  MainWindow();
  ~MainWindow() override;
  // Lays the children out for the current client size (the resize handling).
  void layout_children();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  bool destroyed_ = false;
};

// Creates and shows the main window; 1 on success, 0 when it could not be created.
int32_t app_create_main_window();
// Shows or hides the command bar and the tool display after their switches, at their docked place.
void app_show_docked_windows();
// The first paint (first size message in silent mode): resumes the automation thread once.
void app_automation_hand_over();
// A drop on the main window or the view: the dropped local files are routed (app_drop.h).
void app_handle_drop(QDropEvent* event);
// Status bar part 0 text (the others are written by the run's status routine).
void app_set_status_text(int32_t part, const QString& text);
// The reload watch of the table files, called on activation, after paints, on a move or resize and
// after a run or data check that held a reload back. Only in watch state 1 (2 while it runs), never
// while a macro script drives the loads. The watch itself is replaceable (tests count its calls).
void app_watch_table_files();
using AppTableWatch = int32_t (*)();
extern AppTableWatch app_table_watch;
