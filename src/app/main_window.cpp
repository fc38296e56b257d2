// The main window (see main_window.h).
#include "app/main_window.h"
#include "app/app_main.h"
#include "app/app_window_events.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QBoxLayout>
#include <QLayout>
#include <QStatusBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/app_automation.h"
#include "app/app_captions.h"
#include "app/app_commands.h"
#include "app/app_desktop_open.h"
#include "app/app_dialog_services.h"
#include "app/app_drop.h"
#include "app/app_keys.h"
#include "app/app_long_edit.h"
#include "app/app_timers.h"
#include "app/panel/panel_clicks.h"
#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/app_run.h"
#include "app/app_sounds.h"
#include "app/view_popup_items.h"
#include "app/view_widget.h"
#include "app/panel/panel.h"
#include "dialogs/command_bar.h"
#include "dialogs/tool_display.h"
#include "dialogs/tool_display_layout.h"
#include "platform/platform.h"
#include "app/app_layout.h"
#include "app/panel/panel_widget.h"
#include "definitions/settings.h"
#include "definitions/table_reload.h"
#include "definitions/tools.h"
#include "platform/os_info.h"
#include "platform/panel_layout.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "platform/window_placement.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "simulation/macro_script.h"
#include "app/editor_start.h"
#include "run/editor_line.h"
#include "run/editor_line.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_slots.h"
#include "simulation/run_threads.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "run/status_display.h"
#include "simulation/editor_link.h"

MainWindow* main_window = nullptr;
QWidget* view_window = nullptr;
QWidget* command_bar_window = nullptr;
QWidget* tool_display_window = nullptr;
QStatusBar* status_bar = nullptr;
QLabel* status_bar_labels[STATUS_BAR_PART_COUNT] = {};
QProgressBar* progress_bars[2] = {};
QMenuBar* main_menu = nullptr;
QMenu* view_popup_menu = nullptr;
int32_t main_window_created = 0;
int32_t table_watch_state = 0;
int32_t no_menu_switch = 0;
int32_t title_progress_mode = 0;
int32_t status_bar_height = 0;
int32_t frame_half_width = 0;
int32_t dock_shift = 0;
int32_t tool_display_dock_shift = 0;
AppRect view_rect = {PANEL_COLUMN_WIDTH, PANEL_TOP_ROW_HEIGHT, PANEL_COLUMN_WIDTH, PANEL_TOP_ROW_HEIGHT};
int32_t status_bar_edges[STATUS_BAR_PART_COUNT] = {};
AppTableWatch app_table_watch = cfg_watch_table_files;

namespace {

// The client area: the information panel, holding the view; its first paint hands over to the
// automation thread.
class ClientArea : public PanelWidget {
 public:
  explicit ClientArea(QWidget* parent) : PanelWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    PanelWidget::paintEvent(event);
    if (!painted_) {
      painted_ = true;
      // The tool-change sound greets the first paint, once per process.
      static bool greeted = false;
      if (!greeted && silent_mode == 0) {
        greeted = true;
        app_play_sound(SOUND_TOOLCHG, PLAT_SOUND_SYNC);
      }
      if (silent_mode == 0) app_automation_hand_over();
    }
    // After the paint, not inside it: a reload may tell the user with a message box.
    if (!watch_pending_) {
      watch_pending_ = true;
      QTimer::singleShot(0, this, [this] {
        watch_pending_ = false;
        app_watch_table_files();
      });
    }
  }

  // Clicks and the wheel over the panel (the view handles its own).
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    // The press grabs the mouse implicitly until the release (no explicit grab: a message box of
    // the press must get the mouse).
    if (event->button() == Qt::LeftButton) {
      app_panel_left_down(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
      app_main_right_button();
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    app_panel_left_up();
  }
  void wheelEvent(QWheelEvent* event) override {
    app_main_wheel(event->angleDelta().y());
    event->accept();
  }
  // A key released in the view stays the view's (the main window's release handling is its own).
  void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }

 private:
  bool painted_ = false;
  bool watch_pending_ = false;
};

int32_t placement_provider(void* window, PlatWindowPlacement& placement) {
  if (window == nullptr || window != static_cast<void*>(main_window) || main_window == nullptr) return -1;
  QRect r = main_window->normalGeometry().isValid() ? main_window->normalGeometry() : main_window->geometry();
  // The position saved is the frame's top left corner (the title bar's, under a window manager) and
  // the size the client area's, as the next start places the window: a session without a window
  // manager (frame and client alike) followed by one with it keeps the title bar on the screen.
  r.translate(main_window->frameGeometry().topLeft() - main_window->geometry().topLeft());
  placement.left = r.x();
  placement.top = r.y();
  placement.right = r.x() + r.width();
  placement.bottom = r.y() + r.height();
  placement.minimised = main_window->isMinimized() ? 1 : 0;
  placement.show_command = main_window->isMaximized() ? 3 : main_window->isMinimized() ? 2 : 1;
  return 1;
}

void measure_frame() {
  if (main_window == nullptr) return;
  const int32_t fw = main_window->frameGeometry().width() - main_window->geometry().width();
  frame_half_width = fw > 0 ? fw / 2 : 0;
  if (desktop_composition) app_docked_offsets(os_version_code, frame_half_width, dock_shift, tool_display_dock_shift);
}

AppRect outer_rect(const QRect& r) { return AppRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The outer size of a docked window that is to be shown (an empty size for one that is hidden). A
// window the window manager has not framed yet is taken with the frame the main window has.
QSize docked_size(const QWidget* w) {
  const int32_t shown = w == command_bar_window ? command_bar_visible : tool_display_visible;
  if (w == nullptr || shown == 0) return QSize(0, 0);
  const QSize outer = w->frameGeometry().size();
  if (outer != w->size() || main_window == nullptr) return outer;
  return outer + (main_window->frameGeometry().size() - main_window->size());
}

// The screen's room for the main window and its docked windows.
AppRect screen_room() {
  QScreen* screen = main_window->screen() != nullptr ? main_window->screen() : QGuiApplication::primaryScreen();
  return outer_rect(screen != nullptr ? screen->availableGeometry() : main_window->frameGeometry());
}

// The 3-D view's rectangle on the screen for a main window whose frame stands at f: right of the
// panel, below the block line, above the status bar.
AppRect view_on_screen(const QRect& f) {
  const QWidget* client = main_window->centralWidget();
  if (client == nullptr) return AppRect{0, 0, 0, 0};
  const AppRect r = app_view_rect(client->width(), client->height(), 0);
  const QPoint origin = client->mapToGlobal(QPoint(0, 0)) + (f.topLeft() - main_window->frameGeometry().topLeft());
  return AppRect{origin.x() + r.left, origin.y() + r.top, origin.x() + r.right, origin.y() + r.bottom};
}

// Where the command bar and the tool display stand when docked: beside the main window's lower-right
// corner, hiding nothing of it; over the view's lower-right corner (never over the panel, nor one
// over the other, where the view leaves room) only when the screen has no room beside the window;
// over the window's corner, standing on a status bar of the height, when the view is too small.
void docked_places(int32_t bar_height, QPoint& command_bar, QPoint& tool_display, QRect f = QRect()) {
  if (!f.isValid()) f = main_window->frameGeometry();
  const QSize cb = docked_size(command_bar_window);
  const QSize td = docked_size(tool_display_window);
  int32_t cx, cy, tx, ty;
  const AppRect screen = screen_room();
  if (app_docked_beside(screen, outer_rect(f), cb.width(), cb.height(), td.width(), td.height(), cx, cy, tx, ty) == 0 &&
      app_docked_over_view(screen, view_on_screen(f), cb.width(), cb.height(), td.width(), td.height(), cx, cy, tx,
                           ty) == 0)
    app_docked_positions(f.x() + f.width(), f.y() + f.height(), frame_half_width, bar_height, cb.width(), cb.height(),
                         td.width(), td.height(), dock_shift, tool_display_dock_shift, cx, cy, tx, ty);
  command_bar = QPoint(cx, cy);
  tool_display = QPoint(tx, ty);
}

// The room a status cell's frame, margins and indent take beside its text.
int status_chrome(const QLabel* label) {
  const QMargins m = label->contentsMargins();
  const int indent = label->indent() >= 0 ? label->indent()
                     : label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
  return 2 * label->frameWidth() + m.left() + m.right() + 2 * label->margin() + indent;
}

// The width of a text's longest line.
int text_width(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// The width a status cell needs to show its whole text (0 for no text).
int status_need(const QLabel* label) {
  const QString full = label->property("full_text").toString();
  if (full.isEmpty()) return 0;
  return text_width(label->fontMetrics(), full) + status_chrome(label) + 1;
}

// frame: where the main window stands, or is about to stand after a move it asked for (its own
// frame geometry when not given).
void place_docked_windows(const QRect& frame = QRect()) {
  if (main_window == nullptr || no_menu_switch) return;
  QPoint cb, td;
  docked_places(status_bar_height, cb, td, frame);
  if (command_bar_window != nullptr) command_bar_window->move(cb);
  if (tool_display_window != nullptr && !tool_display_enlarged) tool_display_window->move(td);
}

// A docked window's frame is known only once the window manager has framed it: at its first
// exposure after being shown it takes its docked place again with its real outer size.
class DockedWindowWatch : public QObject {
 public:
  explicit DockedWindowWatch(QWidget* window) : QObject(window), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && main_window != nullptr) {
      placed_ = false;
      shown_at_ = main_window->frameGeometry();
      // The native window exists once the window is shown: its exposure tells that the frame is
      // there. (Asking for the native window before the showing would make the widget native ahead
      // of its time, which leaves the main window's own painting without its GL surface.)
      if (!watching_native_ && window_->windowHandle() != nullptr) {
        window_->windowHandle()->installEventFilter(this);
        watching_native_ = true;
      }
    }
    if (watched != window_ && event->type() == QEvent::Expose && !placed_ && window_->isVisible()) {
      placed_ = true;
      // Only while the main window stands where it stood at the showing: a move since is the
      // window-follow settings' to answer.
      const QRect shown_at = shown_at_;
      QTimer::singleShot(0, main_window, [shown_at] {
        if (main_window == nullptr) return;
        if (main_window->frameGeometry() == shown_at) place_docked_windows();
        // What the window showed under a docked window's earlier place is drawn again.
        main_window->update();
        if (status_bar != nullptr) status_bar->update();
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  bool watching_native_ = false;
  bool placed_ = false;
  QRect shown_at_;
};

void watch_docked_window(QWidget* w) {
  if (w == nullptr) return;
  auto* watch = new DockedWindowWatch(w);
  w->installEventFilter(watch);
}

// When the docked windows fit nowhere beside the main window, the window moves (not past the
// screen's edges) so that they fit below it; a maximised or full-screen window stays. Returns the
// frame the window is moving to (an invalid one when it stays).
QRect make_room_for_docked_windows() {
  if (main_window->isMaximized() || main_window->isFullScreen() || main_window->isMinimized()) return QRect();
  const QSize cb = docked_size(command_bar_window), td = docked_size(tool_display_window);
  if (cb.isEmpty() && td.isEmpty()) return QRect();
  const AppRect screen = screen_room(), window = outer_rect(main_window->frameGeometry());
  int32_t cx, cy, tx, ty, dx = 0, dy = 0;
  if (app_docked_beside(screen, window, cb.width(), cb.height(), td.width(), td.height(), cx, cy, tx, ty) != 0)
    return QRect();
  if (app_docked_room_move(screen, window, cb.width(), cb.height(), td.width(), td.height(), dx, dy) != 1 ||
      (dx == 0 && dy == 0))
    return QRect();
  // The move is the window manager's to carry out: the docked windows take their places by the
  // window's new frame at once, not by the old one until the move has been made.
  const QRect target = main_window->frameGeometry().translated(dx, dy);
  main_window->move(main_window->pos() + QPoint(dx, dy));
  return target;
}

// The status bar's height follows the height of its texts (the fonts that draw them, a text of
// two lines), without a resize of the window. Docked windows over the window's corner (no room
// beside it) stand on it: one still at its docked place moves with the bar's top; one the user has
// moved away stays where it is.
void status_bar_height_changed() {
  if (main_window == nullptr || status_bar == nullptr || status_bar->height() == status_bar_height) return;
  QPoint cb, td;
  docked_places(status_bar_height, cb, td);
  const bool bar_docked = command_bar_window != nullptr && command_bar_window->pos() == cb;
  const bool display_docked = tool_display_window != nullptr && tool_display_window->pos() == td;
  status_bar_height = status_bar->height();
  if (no_menu_switch) return;
  docked_places(status_bar_height, cb, td);
  if (bar_docked) command_bar_window->move(cb);
  if (display_docked) tool_display_window->move(td);
}

// The progress bars lie over their cells as the cells stand now (part 0, the left half of part 2):
// a cell that narrowed must not leave a bar over its neighbour's text, nor one that widened show
// its own text beside the bar.
void place_progress_bars() {
  if (status_bar_labels[0] == nullptr || status_bar_labels[2] == nullptr) return;
  if (progress_bars[0] != nullptr) progress_bars[0]->setGeometry(status_bar_labels[0]->geometry());
  if (progress_bars[1] != nullptr) {
    const QRect p2 = status_bar_labels[2]->geometry();
    progress_bars[1]->setGeometry(p2.x(), p2.y(), p2.width() / 2, p2.height());
  }
}

void show_status_text(QLabel* label);

// Tells the status bar's resizes to the docking.
class StatusBarWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == status_bar) status_bar_height_changed();
    // The cells under the progress bars take them along wherever the bar's layout puts them.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        (watched == status_bar_labels[0] || watched == status_bar_labels[2]))
      place_progress_bars();
    // The last cell's text is cut to the width the bar's layout gave it.
    if (event->type() == QEvent::Resize && watched == status_bar_labels[STATUS_BAR_PART_COUNT - 1]) {
      show_status_text(status_bar_labels[STATUS_BAR_PART_COUNT - 1]);
    }
    return false;
  }
};

// Shows a status cell's whole text when it fits; otherwise the text is cut with an ellipsis and the
// tooltip gives it whole: a fixed cell's at its start (the end names the offset, the file, the
// state), the last cell's, which takes the rest of the bar, in its middle ("Running macro: SEL...
// job.nc" keeps what runs and its file).
void show_status_text(QLabel* label) {
  const QString full = label->property("full_text").toString();
  const QFontMetrics metrics = label->fontMetrics();
  const bool fixed = label->minimumWidth() == label->maximumWidth();
  const int room = (fixed ? label->maximumWidth() : label->width()) - status_chrome(label);
  const bool fits = text_width(metrics, full) <= room;
  QStringList lines = full.split(QLatin1Char('\n'));
  if (!fits)
    for (QString& line : lines)
      line = metrics.elidedText(line, fixed ? Qt::ElideLeft : Qt::ElideMiddle, std::max(room, 0));
  label->setText(lines.join(QLatin1Char('\n')));
  label->setToolTip(fits ? QString() : full);
}

// The width the bar's own rows take beside the cells along layout l: margins, spacers, the size
// grip where it is shown and the spacing between the items that take room. 0 for a column.
int32_t layout_overhead(QLayout* l) {
  auto* box = qobject_cast<QBoxLayout*>(l);
  if (box == nullptr) return 0;
  const bool row = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
  const QMargins m = box->contentsMargins();
  int32_t total = row ? m.left() + m.right() : 0, shown = 0;
  const int32_t spacing = box->spacing() >= 0 ? box->spacing() : 6;
  for (int i = 0; i < box->count(); ++i) {
    QLayoutItem* item = box->itemAt(i);
    const bool cell = item->widget() != nullptr &&
                      std::find(std::begin(status_bar_labels), std::end(status_bar_labels), item->widget()) !=
                          std::end(status_bar_labels);
    int32_t w = 0;
    if (item->layout() != nullptr) w = layout_overhead(item->layout());
    else if (item->spacerItem() != nullptr) w = item->spacerItem()->sizeHint().width();
    else if (!cell && item->widget() != nullptr && !item->isEmpty())
      w = std::max(item->widget()->width(), item->widget()->sizeHint().width());
    if (!item->isEmpty()) ++shown;
    total = row ? total + w : std::max(total, w);
  }
  if (row && shown > 1) total += spacing * (shown - 1);
  return total;
}

// Sizes the fixed status cells to the bar's split, widened to their texts where the bar has room
// (see app_status_cell_widths), and shows their texts.
void fit_status_cells(int32_t window_width) {
  constexpr int32_t n = STATUS_BAR_PART_COUNT - 1;
  int32_t split[n], need[n], width[n];
  int32_t left = 0, splits = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t w = status_bar_edges[k] - left;
    split[k] = w > 4 ? w - 4 : 1;
    need[k] = status_need(status_bar_labels[k]);
    left = status_bar_edges[k];
    splits += split[k];
  }
  // The last cell keeps a few characters' room, and its text what the others leave or lend it. The
  // cells grow as far as a bar that leaves 4 pixels after each cell and a size grip in its corner
  // allows; a text in the last cell (a macro's command) borrows as well what the bar's layout really
  // takes beyond that (its spacing, margins and grip), so that it is not cut at the bar's end.
  QLabel* last = status_bar_labels[n];
  const int32_t grip = status_bar != nullptr && status_bar->isSizeGripEnabled() ? last->fontMetrics().height() : 0;
  const int32_t least = 4 * status_chrome(last);
  const int32_t taken = 4 * (n + 1) + grip;
  const int32_t overhead =
      status_bar != nullptr && status_bar->layout() != nullptr ? layout_overhead(status_bar->layout()) : taken;
  const int32_t text = status_need(last);
  app_status_cell_widths(split, need, window_width - splits - taken - least,
                         text > 0 ? std::max(text - least, 0) + std::max(overhead - taken, 0) : 0, width);
  bool resized = false;
  for (int32_t k = 0; k < n; ++k)
    if (status_bar_labels[k]->minimumWidth() != width[k] || status_bar_labels[k]->maximumWidth() != width[k]) {
      status_bar_labels[k]->setFixedWidth(width[k]);
      resized = true;
    }
  // The cells move at once, not at the next layout pass: a widened cell must not cover its neighbour.
  if (resized && status_bar != nullptr && status_bar->layout() != nullptr) status_bar->layout()->activate();
  for (QLabel* l : status_bar_labels) show_status_text(l);
  place_progress_bars();
}

}  // namespace

void app_set_status_text(int32_t part, const QString& text) {
  if (part < 0 || part >= STATUS_BAR_PART_COUNT || status_bar_labels[part] == nullptr) return;
  if (status_bar_labels[part]->property("full_text").toString() == text) return;
  status_bar_labels[part]->setProperty("full_text", text);
  if (main_window != nullptr && status_bar_edges[STATUS_BAR_PART_COUNT - 2] > 0) fit_status_cells(main_window->width());
  else show_status_text(status_bar_labels[part]);
}

void app_watch_table_files() {
  if (table_watch_state != 1 || main_window_created == 0 || app_table_watch == nullptr) return;
  table_watch_state = 2;
  app_table_watch();
  if (table_watch_state == 2) table_watch_state = 1;
}

void app_automation_hand_over() {
  if (automation_thread_pending == 0) return;
  automation_thread_pending = 0;
  if (main_window_created) sim_resume_thread(THREAD_AUTOMATION);
}

void app_show_docked_windows() {
  if (main_window == nullptr || silent_mode || no_menu_switch) return;
  if (command_bar_visible && command_bar_window == nullptr) {
    command_bar_window = dlg_create_command_bar(main_window);
    watch_docked_window(command_bar_window);
  }
  if (tool_display_visible && tool_display_window == nullptr) {
    tool_display_window = dlg_create_tool_display(main_window);
    tool_display_window->setFont(panel_font());
    watch_docked_window(tool_display_window);
  }
  place_docked_windows(make_room_for_docked_windows());
  if (command_bar_window != nullptr) command_bar_window->setVisible(command_bar_visible != 0);
  if (tool_display_window != nullptr) tool_display_window->setVisible(tool_display_visible != 0);
}

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("main_window"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  main_window = this;
  plat_set_window_placement_provider(placement_provider);
  app_install_dialog_services();
  // The plug-ins accept or refuse and name themselves in the chosen language.
  plugin_init_all(ui_english ? 1 : 0);
  app_install_editor_link(this);
  // Menu: built-in captions, then the caption file's, then the plug-in items, then the marks.
  if (!no_menu_switch) {
    main_menu = menuBar();
    main_menu->setObjectName(QStringLiteral("main_menu"));
    app_build_main_menu(main_menu);
    app_set_english_captions(main_menu);
    app_add_plugin_menu_items(main_menu);
    app_update_menu_checks(main_menu);
    QObject::connect(main_menu, &QMenuBar::hovered, [](QAction*) { app_main_menu_select(); });
  } else {
    app_close_caption_file();
  }
  // The start position, before the panel shows it.
  app_set_start_position();
  app_install_table_reload_hooks();
  ClientArea* client = new ClientArea(this);
  setCentralWidget(client);
  if (!silent_mode) {
    view_popup_menu = new QMenu(this);
    app_fill_view_popup_menu(view_popup_menu);
    status_bar = statusBar();
    status_bar->setObjectName(QStringLiteral("status_bar"));
    status_bar->setSizeGripEnabled(true);
    auto* watch = new StatusBarWatch(status_bar);
    status_bar->installEventFilter(watch);
    for (int32_t k = 0; k < STATUS_BAR_PART_COUNT; ++k) {
      status_bar_labels[k] = new QLabel(status_bar);
      status_bar_labels[k]->setObjectName(QStringLiteral("status_part_%1").arg(k));
      status_bar_labels[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      status_bar->addWidget(status_bar_labels[k], k == STATUS_BAR_PART_COUNT - 1 ? 1 : 0);
    }
    // The last cell takes the rest of the bar, never more: a long text (a macro's command) is cut
    // to it rather than pushing the fixed cells under one another.
    status_bar_labels[STATUS_BAR_PART_COUNT - 1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_bar_labels[0]->installEventFilter(watch);
    status_bar_labels[2]->installEventFilter(watch);
    status_bar_labels[STATUS_BAR_PART_COUNT - 1]->installEventFilter(watch);
    for (int32_t i = 0; i < 2; ++i) {
      progress_bars[i] = new QProgressBar(status_bar);
      progress_bars[i]->setObjectName(i == 0 ? QStringLiteral("ProgressBar") : QStringLiteral("ProgressBar2"));
      progress_bars[i]->setTextVisible(false);
      progress_bars[i]->hide();
    }
    sim_status_set_part(0, ui_english ? "Ready" : "レディ");
  } else {
    setStatusBar(nullptr);
  }
  view_window = app_create_view_area(client);
  // Accelerators of every window of the program: Alt+"?" and Alt+"/" open the version dialog.
  for (const char* keys : {"Alt+?", "Alt+/"}) {
    QShortcut* s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
    s->setContext(Qt::ApplicationShortcut);
    s->setObjectName(QStringLiteral("accelerator_104"));
    QObject::connect(s, &QShortcut::activated, []() { app_dispatch_command(104, 0); });
  }
  table_watch_state = 1;
  main_window_created = 1;
  app_install_run_hooks();
  // The title and the status bar name the files read and the modes from the first paint on, however
  // the program was started (with no file on the command line no load publishes them).
  sim_update_main_title();
  sim_update_status_bar();
  app_apply_status_display();
  app_install_long_edit_hook();
  app_install_desktop_opener();
}

MainWindow::~MainWindow() {
  if (main_window != this) return;  // a window closed earlier, deleted late: the globals are another's
  app_remove_run_hooks();
  app_remove_long_edit_hook();
  app_remove_desktop_opener();
  main_window = nullptr;
  plat_set_window_placement_provider(nullptr);
  view_window = nullptr;
  command_bar_window = nullptr;
  tool_display_window = nullptr;
  status_bar = nullptr;
  for (QLabel*& l : status_bar_labels) l = nullptr;
  progress_bars[0] = progress_bars[1] = nullptr;
  main_menu = nullptr;
  view_popup_menu = nullptr;
  main_window_created = 0;
  table_watch_state = 0;
}

void MainWindow::layout_children() {
  QWidget* client = centralWidget();
  if (client == nullptr) return;
  // The status bar sits below the client area: the client's own height is the panel's height.
  status_bar_height = status_bar != nullptr ? status_bar->height() : 0;
  view_rect = app_view_rect(client->width(), client->height(), 0);
  if (view_window != nullptr)
    view_window->setGeometry(view_rect.left, view_rect.top, view_rect.right - view_rect.left, view_rect.bottom - view_rect.top);
  if (status_bar != nullptr) {
    app_status_bar_edges(status_bar_parts[0] > 0 ? status_bar_parts[0] : 120,
                         status_bar_parts[1] > 0 ? status_bar_parts[1] : 240, width(), status_bar_edges);
    fit_status_cells(width());
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (silent_mode) {
    app_automation_hand_over();
    return;
  }
  measure_frame();
  if (isMinimized()) {
    title_progress_mode = 1;
    return;
  }
  layout_children();
  if (auto_resize_flags[0]) place_docked_windows();
  title_progress_mode = 0;
  if (macro_running == 0) app_watch_table_files();
  app_resize_started();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (isMinimized() || silent_mode) return;
  measure_frame();
  if (auto_resize_flags[1]) place_docked_windows();
  if (macro_running == 0) app_watch_table_files();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) title_progress_mode = isMinimized() ? 1 : 0;
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && macro_running == 0) app_watch_table_files();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int32_t shift = (mods & Qt::ShiftModifier) ? 1 : 0;
  // The key as the view's entry names it (Shift with a digit-row key counts as the digit).
  const int32_t key = app_view_key_code(event->key(), static_cast<int32_t>(event->nativeScanCode()), shift);
  if (app_main_key_down(key, shift, (mods & Qt::ControlModifier) ? 1 : 0)) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  app_main_key_up(event->key());
  QMainWindow::keyReleaseEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) { app_handle_drop(event); }

void app_handle_drop(QDropEvent* event) {
  if (event->mimeData() == nullptr || !event->mimeData()->hasUrls()) return;
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  app_drop_files(paths, (event->modifiers() & Qt::ControlModifier) ? 1 : 0);
}

bool MainWindow::focusNextPrevChild(bool next) {
  // Tab changes the mode of a running run instead of moving the focus.
  if (run_mode > 0) return false;
  return QMainWindow::focusNextPrevChild(next);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (destroyed_) {
    event->accept();
    return;
  }
  destroyed_ = true;
  // From here the window serves a macro script no more: a script whose run this close ends breaks
  // off at its next line instead of running it (a CONTINUE, an outside program) before the loop
  // has ended.
  app_end_window_calls();
  // A close during a run closes at once, but the worker is stopped and joined first: it uses the
  // tool profile, the plug-ins and the work this close and the shut-down free. The run then ends as
  // an aborted run does, which closes its report, log and result files. A worker that does not end
  // within the bound keeps what it uses.
  bool worker_gone = true;
  if (sim_thread_exists(THREAD_WORKER)) {
    worker_gone = sim_stop_worker(app_thread_join_bound_ms) == 1;
    if (worker_gone && (run_mode != 0 || abort_cleanup_active != 0)) sim_end_run();
  }
  // Destruction: settings back to the file unless in batch, the plug-ins' FREE, then quit.
  if (!silent_mode) {
    // A failed read or write is told by the writer itself, with the file's path.
    if (cfg_save_settings(this) == -1)
      plat_show_message(PLAT_MESSAGE_ERROR, "Settings", "設定", "The settings file could not be written.",
                        "設定ファイルを書き込めませんでした。");
    if (worker_gone) tool_free_profile();
  }
  if (editor_close_at_exit && editor_window != 0) editor_send_command(editor_kind);
  if (worker_gone) plugin_free_all();
  if (command_bar_window != nullptr) command_bar_window->close();
  if (tool_display_window != nullptr) tool_display_window->close();
  event->accept();
  QCoreApplication::exit(0);
}

int32_t app_create_main_window() {
  if (QGuiApplication::primaryScreen() == nullptr) return 0;
  MainWindow* w = new MainWindow();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const bool given = command_line_flags.window_rect_given != 0;
  const bool asked = restore_window_placement != 0 || given;
  const int32_t monitors = static_cast<int32_t>(QGuiApplication::screens().size());
  plat_set_monitor_count(monitors);
  // The command line's -(x,y,w,h) places the window (the saved placement is then not read); else
  // the placement saved at the last exit when the settings ask for it.
  const int32_t* const saved_rect[4] = {&saved_window_x, &saved_window_y, &saved_window_width, &saved_window_height};
  int32_t rect[4];
  for (int i = 0; i < 4; ++i) rect[i] = given ? command_line_flags.window_rect[i] : *saved_rect[i];
  const bool placed =
      asked && !app_saved_placement_rejected(monitors, screen.width(), screen.height(), rect[0], rect[1], rect[2], rect[3]);
  if (placed) {
    // x, y are the window's top left corner on the screen, its frame's under a window manager (the
    // command line's, and the saved placement's as the window saves it at exit): the title bar
    // stays on the screen to be grabbed. The width and height are the client area's.
    w->resize(rect[2], rect[3]);
    w->move(rect[0], rect[1]);
  } else {
    w->resize(1000, 700);
  }
  if (silent_mode) {
    w->showMinimized();
  } else if (asked && !given && saved_show_command == 3) {
    w->showMaximized();
  } else {
    w->show();
  }
  if (w->winId() == 0 || w->windowHandle() == nullptr) {
    delete w;
    return 0;
  }
  w->layout_children();
  app_show_docked_windows();
  return 1;
}
