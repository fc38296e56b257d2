// The tool display (see tool_display.h).
#include "dialogs/tool_display.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QCursor>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>

#include <atomic>
#include <cmath>

#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "dialogs/dialog_services.h"
#include "dialogs/tool_display_layout.h"
#include "dialogs/tool_display_painting.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/editor_link.h"
#include "simulation/position_update.h"
#include "simulation/run_threads.h"
#include "simulation/status_texts.h"
#include "view/view_input_state.h"

namespace {

// Turns clicks, wheel turns and button presses into changes of the standby tool number and keeps
// the window's picture in step. A turn sets the tool numbers and calls paint_request, which has
// render draw into frame_; paintEvent copies that image to the window and adds the two rotate
// fields. Three timers spread turns over time: one for a held field, one for a cell click, one for
// "1-st". Handlers that start a turn first test the run state and whether another movement is
// active, and the timer ticks test the run state again, since a run may begin between two ticks.
constexpr int32_t WALK_STEP_MS = 100;
constexpr int32_t FIRST_STEP_MS = 50;
// The same grey that dlg_paint_rotate_field fills with, so the rotate fields blend into the window
// face.
const QColor kFace(240, 240, 240);

// The tool numbers and records may be read: no run and no worker thread.
bool state_readable() { return run_mode.load(std::memory_order_acquire) == 0 && !sim_thread_running(THREAD_WORKER); }

// Not the exact opposite of state_readable: when run_mode is 0 but the worker thread still runs,
// both return false.
bool run_on() { return run_mode.load(std::memory_order_acquire) != 0; }

// An installed hook decides alone; view_drag_active counts only without one.
bool view_busy() {
  if (dialog_services.view_busy != nullptr) return dialog_services.view_busy() != 0;
  return view_drag_active != 0;
}

void play_tool_change(int32_t synchronous) {
  if (sound_enabled && dialog_services.play_tool_change_sound != nullptr) dialog_services.play_tool_change_sound(synchronous);
}

}  // namespace

// The order matters: the size comes first, then the gap and ring layout made from it, then the
// layout reset, and only then place_buttons, which reads both the cells and tool_display_enlarged.
ToolDisplayDialog::ToolDisplayDialog(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("tool_display"));
  setModal(false);
  setWindowTitle(ui_english ? QStringLiteral("Tool Display") : QString::fromUtf8("工具表示"));
  // Qt no longer clears the background before a paint, so paintEvent has to cover the whole client
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(TOOL_DISPLAY_CLIENT_WIDTH, TOOL_DISPLAY_CLIENT_HEIGHT);
  normal_client_ = size();
  // Taken once from the initial height; every later layout, enlarged or not, is made with this
  // same gap.
  gap_ = dlg_tool_ring_gap(TOOL_DISPLAY_CLIENT_HEIGHT);
  dlg_tool_ring_layout(TOOL_DISPLAY_CLIENT_WIDTH, TOOL_DISPLAY_CLIENT_HEIGHT, gap_, layout_);
  dlg_reset_tool_display_layout();
  tool_picture_mode = 0;

  struct ButtonText {
    const char* name;
    const char* english;
    const char* japanese;
  };
  // The order fixes the meaning of the index in buttons_ and normal_buttons_: the click
  // connections and place_buttons rely on it.
  static const ButtonText texts[3] = {
      {"button_1016", "1-st", "先頭"}, {"button_1015", "Editor", "編集"}, {"button_1017", "Change", "変更"}};
  for (int32_t i = 0; i < 3; ++i) {
    buttons_[i] = new QPushButton(ui_english ? QString::fromUtf8(texts[i].english) : QString::fromUtf8(texts[i].japanese), this);
    buttons_[i]->setObjectName(QString::fromUtf8(texts[i].name));
    // Without focus or auto-default the buttons take no keys, so key presses reach the dialog's
    // keyPressEvent.
    buttons_[i]->setFocusPolicy(Qt::NoFocus);
    buttons_[i]->setAutoDefault(false);
  }
  connect(buttons_[0], &QPushButton::clicked, this, [this] { first_pocket(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { open_in_editor(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { change_tool_table(); });
  place_buttons();
  for (int32_t i = 0; i < 3; ++i) normal_buttons_[i] = buttons_[i]->geometry();

  repeat_timer_.setTimerType(Qt::PreciseTimer);
  connect(&repeat_timer_, &QTimer::timeout, this, [this] { repeat_tick(); });
  walk_timer_.setInterval(WALK_STEP_MS);
  connect(&walk_timer_, &QTimer::timeout, this, [this] { walk_tick(); });
  first_timer_.setInterval(FIRST_STEP_MS);
  connect(&first_timer_, &QTimer::timeout, this, [this] { first_tick(); });
}

// The enlarged font is kept after the display shrinks, so its existence alone does not select it;
// the enlarged flag must be set too.
const QFont& ToolDisplayDialog::text_font() const { return tool_display_enlarged && enlarged_font_made_ ? enlarged_font_ : font(); }

// The buttons sit in the band between the rows, under cells 2, 1 and 0.
void ToolDisplayDialog::place_buttons() {
  const RingRect& f = layout_.forward_field;
  const int32_t w = f.width() + 2, h = f.height() + 2;
  for (int32_t i = 0; i < 3; ++i) {
    // Index 0 goes under cell 2 and index 2 under cell 0. All three share one y: level with the
    // forward field when enlarged, else 2 pixels below cell 2. Enlarged buttons keep their saved
    // normal height.
    const int32_t x = layout_.cells[2 - i].left + 3;
    const int32_t y = tool_display_enlarged ? f.top - 1 : layout_.cells[2].bottom + 2;
    buttons_[i]->setGeometry(x, y, w, tool_display_enlarged ? normal_buttons_[i].height() : h);
  }
}

void ToolDisplayDialog::paint_request(int32_t request) {
  render(request);
  update();
}

// Brings frame_ up to date for request. A new image has undefined pixels, so a size change turns
// any request into a full one. Full means clearing to the face colour and then drawing picture and
// ring, because dlg_paint_tool_display draws the picture only for the two picture requests and
// would treat TOOL_PAINT_FULL as ring only.
void ToolDisplayDialog::render(int32_t request) {
  if (silent_mode) return;
  const QSize want = size();
  if (frame_.size() != want) {
    frame_ = QImage(want, QImage::Format_RGB32);
    request = TOOL_PAINT_FULL;
  }
  QPainter painter(&frame_);
  if (request == TOOL_PAINT_FULL) {
    painter.fillRect(frame_.rect(), kFace);
    request = TOOL_PAINT_PICTURE_AND_RING;
  }
  // Filled only when the picture is drawn; after a ring-only request it stays empty and the window
  // title is left as it is.
  std::string caption;
  const std::string* labels = dialog_services.tool_parameter_labels;
  // Kept as a snapshot: during a run open_in_editor reads shown_ instead of the live value.
  shown_ = dlg_read_tool_display_state();
  dlg_paint_tool_display(painter, layout_, request, shown_, text_font(), labels, &caption);
  painter.end();
  if (!caption.empty() && caption != caption_) {
    caption_ = caption;
    setWindowTitle(QString::fromStdString(caption_));
  }
}

void ToolDisplayDialog::paintEvent(QPaintEvent*) {
  // Outside a run every paint draws the magazine as it is now (a table read or a selection elsewhere
  // only asks for a paint); during one the picture of the last handshake is shown as it is.
  if (state_readable()) render(TOOL_PAINT_FULL);
  QPainter painter(this);
  if (frame_.isNull()) painter.fillRect(rect(), kFace);
  else painter.drawImage(0, 0, frame_);
  // With a 700 x 230 image in an 800 x 300 window, the first fill covers the right 100 columns
  // over the full height and the second the lower 70 rows. If the window is smaller than the
  // image, the rectangles have no positive extent and nothing is filled.
  if (frame_.size() != size()) {
    // Uncovered parts of a window grown during a run.
    painter.fillRect(QRect(frame_.width(), 0, width() - frame_.width(), height()), kFace);
    painter.fillRect(QRect(0, frame_.height(), width(), height() - frame_.height()), kFace);
  }
  // The fields are drawn on the window and not into frame_, so a press or release shows with a
  // plain update(), even while the image must not be redrawn. They use the normal font also when
  // enlarged.
  const QFont& f = font();
  dlg_paint_rotate_field(painter, layout_.forward_field, ">>", repeat_.direction > 0, f);
  dlg_paint_rotate_field(painter, layout_.back_field, "<<", repeat_.direction < 0, f);
}

// Only the cell rectangles follow the new size here; the buttons are moved by toggle_enlarged, and
// the image is replaced by the next render.
void ToolDisplayDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  dlg_tool_ring_layout(width(), height(), gap_, layout_);
}

// During a run the worker may define a tool from a comment: the mark is then the one last drawn.
bool ToolDisplayDialog::input_refused() const { return run_on() || tool_from_comment != 0; }

// Moves the standby pocket by one step and lets block_tool_number follow it. The pocket count is
// worked out anew each time, so a changed highest_magazine_number counts from the next step on.
void ToolDisplayDialog::step(int32_t direction) {
  const int32_t pockets = dlg_tool_ring_pockets(highest_magazine_number);
  standby_tool_number = dlg_tool_ring_step(standby_tool_number, direction, pockets);
  block_tool_number = standby_tool_number;
  paint_request(TOOL_PAINT_RING);
}

void ToolDisplayDialog::mousePressEvent(QMouseEvent* e) {
  // A click during a walk is dropped, since it would overwrite the direction and the remaining
  // steps of that walk.
  if (e->button() != Qt::LeftButton || input_refused() || walking()) return;
  const QPoint at = e->position().toPoint();
  const ToolRingHit hit = dlg_tool_ring_hit(layout_, at.x(), at.y());
  switch (hit.kind) {
    case RING_HIT_PICTURE:
      tool_picture_mode = (tool_picture_mode + 1) % 3;
      paint_request(TOOL_PAINT_PICTURE);
      break;
    case RING_HIT_UPPER:
    case RING_HIT_LOWER:
      walk_direction_ = hit.kind == RING_HIT_UPPER ? -1 : 1;
      walk_left_ = hit.steps;
      // The first step is taken at once and the timer does the rest: for hit.steps 3, this call
      // leaves 2, and the ticks after 100 and 200 ms finish. With a single step the timer is never
      // started.
      walk_tick();
      if (walk_left_ > 0) walk_timer_.start();
      break;
    case RING_HIT_FORWARD:
    case RING_HIT_BACK:
      // Set before the step, so that the paint it asks for shows the field sunken. A direction
      // other than 0 also locks out the wheel and "1-st" until end_repeat.
      repeat_.direction = hit.kind == RING_HIT_FORWARD ? 1 : -1;
      repeat_.ticks = 0;
      step(repeat_.direction);
      repeat_timer_.start(TOOL_RING_FIRST_TICK_MS);
      break;
    case RING_HIT_CENTRE:
      make_standby_current();
      break;
    default:
      break;
  }
}

// One step of a cell click's walk. A run that starts meanwhile drops the remaining steps instead
// of resuming them later.
void ToolDisplayDialog::walk_tick() {
  if (run_on() || walk_left_ <= 0) {
    walk_timer_.stop();
    walk_left_ = 0;
    return;
  }
  step(walk_direction_);
  if (--walk_left_ <= 0) walk_timer_.stop();
}

void ToolDisplayDialog::repeat_tick() {
  if (repeat_.direction == 0 || run_on()) {
    end_repeat();
    return;
  }
  int32_t interval = repeat_timer_.interval();
  // The helper counts the tick, may change interval, and returns the step to take, or 0 for none
  // on this tick. The timer is restarted only for a changed interval, as start() begins the wait
  // afresh.
  const int32_t s = dlg_tool_ring_repeat_tick(repeat_, interval);
  if (interval != repeat_timer_.interval()) repeat_timer_.start(interval);
  if (s != 0) step(s);
}

void ToolDisplayDialog::end_repeat() {
  repeat_timer_.stop();
  repeat_ = ToolRingRepeat{};
  update();
}

void ToolDisplayDialog::mouseReleaseEvent(QMouseEvent* e) {
  // Run state is not asked here, so a hold that was under way when a run began still ends on
  // release.
  if (e->button() == Qt::LeftButton && repeat_.direction != 0) end_repeat();
}

void ToolDisplayDialog::mouseMoveEvent(QMouseEvent* e) {
  if (repeat_.direction == 0 || input_refused()) return;
  const QPoint at = e->position().toPoint();
  const RingRect& field = repeat_.direction > 0 ? layout_.forward_field : layout_.back_field;
  // Leaving the field ends the hold for good; moving back in does not resume it, a new press is
  // needed.
  if (!field.contains(at.x(), at.y())) end_repeat();
}

void ToolDisplayDialog::wheelEvent(QWheelEvent* e) {
  e->accept();
  if (input_refused() || view_busy() || walking() || repeat_.direction != 0) return;
  const int32_t delta = e->angleDelta().y();
  if (delta == 0) return;  // a sideways scroll
  const int32_t pockets = dlg_tool_ring_pockets(highest_magazine_number);
  // The same sequence as step, except that the wheel delta decides how far the ring turns.
  standby_tool_number = dlg_tool_ring_wheel(standby_tool_number, delta, pockets);
  block_tool_number = standby_tool_number;
  paint_request(TOOL_PAINT_RING);
}

// A hold at a block is part of a run, which refuses the click already; the worker's mark of a held
// block outlives a run aborted at its hold, so it is not asked here.
void ToolDisplayDialog::make_standby_current() {
  if (run_on()) return;
  const int32_t s = standby_tool_number;
  // The range test must come before the index into tool_entries. Only a defined value of exactly 1
  // is accepted, whereas paint_ring draws the tool for any value other than 0.
  if (s == current_tool_number || !tool_magazine_in_range(s) || tool_entries[s].defined != 1) return;
  current_tool_number = start_tool_number = s;
  tool_select_current(s, work_pitch);
  play_tool_change(1);
  // The ring is redrawn along with the picture, so the "Used" mark moves to the new pocket as
  // well.
  paint_request(TOOL_PAINT_PICTURE);
  // The lists' flags are raised and the position updated before the repaint hook is called, so a
  // repaint made in it already finds them changed.
  view_raise_dirty(tool_lists_dirty);
  for (DirtyFlag& f : tool_list_dirty_flags) view_raise_dirty(f);
  view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD]);
  view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD1]);
  view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD2]);
  sim_update_current_position();
  if (dialog_services.repaint_view != nullptr) dialog_services.repaint_view();
}

void ToolDisplayDialog::first_pocket() {
  if (input_refused() || walking() || repeat_.direction != 0) return;
  first_tick();
  // Nothing is left for the timer once both numbers are 1. With standby 1 and block 5, the call
  // above skips the move, sets block to 1, and no timer starts.
  if (standby_tool_number != 1 || block_tool_number != 1) first_timer_.start();
}

// One step of "1-st". Unlike step, it leaves block_tool_number alone until the standby pocket has
// arrived; the second test sees the value just moved, so arrival and finish fall in the same tick.
void ToolDisplayDialog::first_tick() {
  if (run_on()) {
    first_timer_.stop();
    return;
  }
  const int32_t pockets = dlg_tool_ring_pockets(highest_magazine_number);
  if (standby_tool_number > 1) {
    standby_tool_number = dlg_tool_ring_toward_first(standby_tool_number, pockets);
    paint_request(TOOL_PAINT_RING);
  }
  if (standby_tool_number <= 1) {
    block_tool_number = 1;
    first_timer_.stop();
  }
}

void ToolDisplayDialog::open_in_editor() {
  // During a run the worker may change tool_from_comment, so the value of the last drawn state is
  // used instead.
  if (run_on() ? shown_.from_comment != 0 : tool_from_comment != 0) return;
  // An editor that could not be started for the holder file (said then) is not tried again.
  if (holder_file_loaded == 1 && editor_launch(ttl_editor_path, holder_file_path) != 1) return;
  editor_launch(ttl_editor_path, tool_table_path);
}

void ToolDisplayDialog::change_tool_table() {
  if (run_on()) {
    // The worker cuts with the tools of this table.
    plat_show_message(PLAT_MESSAGE_INFO, "Change", "変更", "The tool table cannot be changed during a run.",
                      "加工中は工具テーブルを変更できません。");
    return;
  }
  // Without a chooser, or with any result other than 1, the present table stays and nothing is
  // repainted.
  if (dialog_services.choose_tool_table == nullptr || dialog_services.choose_tool_table() != 1) return;
  ttl_read_tool_table();
  sim_update_main_title();
  play_tool_change(0);
  paint_request(TOOL_PAINT_FULL);
}

// Switches between the normal and the enlarged layout. Sizes are worked out for the outer frame,
// while resize() takes the client size, so the non-client part is added to the height and taken
// off both sizes at the end.
void ToolDisplayDialog::toggle_enlarged() {
  if (run_on()) return;
  const QRect frame = frameGeometry();
  const int32_t non_client_w = frame.width() - width(), non_client_h = frame.height() - height();
  if (!tool_display_enlarged) {
    normal_client_ = size();
    for (int32_t i = 0; i < 3; ++i) normal_buttons_[i] = buttons_[i]->geometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) screen = this->screen();
    const QRect monitor = screen != nullptr ? screen->geometry() : frame;
    int32_t new_width = frame.width();
    const double zoom = dlg_tool_display_zoom(monitor.width(), frame.width(), tool_dialog_zoom_rate, new_width);
    int32_t x = monitor.left();
    const int32_t right_edge = frame.x() + frame.width();
    // Starts at the monitor's left edge but moves right if the window would otherwise end short of
    // its old right edge. With left 0, an old right edge of 1900 and a new width of 1500, x
    // becomes 400.
    if (x + new_width < right_edge) x = right_edge - new_width;
    const int32_t new_height = static_cast<int32_t>(std::floor(height() * zoom + non_client_h + 0.5));
    // Set before place_buttons and the repaint, which choose enlarged positions, font and number
    // box by these values.
    tool_display_enlarged = 1;
    tool_display_zoom = zoom;
    tool_text_column_width = dlg_zoomed_size(TOOL_TEXT_COLUMN_WIDTH_BASE, zoom);
    tool_text_line_height = dlg_zoomed_size(TOOL_TEXT_LINE_HEIGHT_BASE, zoom);
    int32_t y = frame.y();
    // Given a docked bottom, the window grows upwards from it; without the hook the top edge stays
    // where it was.
    if (dialog_services.tool_display_docked_bottom != nullptr) y = dialog_services.tool_display_docked_bottom() - new_height;
    if (!enlarged_font_made_) {
      enlarged_font_ = font();
      // Made at the first enlargement and reused afterwards. A 12 pixel font at zoom 2.0 gives 24
      // - 1 = 23 pixels; the lower limit of 1 is there because setPixelSize needs a positive size.
      enlarged_font_.setPixelSize(std::max(1, dlg_zoomed_size(QFontInfo(font()).pixelSize(), zoom) - 1));
      enlarged_font_made_ = true;
    }
    move(x, y);
    resize(std::max(1, new_width - non_client_w), std::max(1, new_height - non_client_h));
    // Laid out here as well as in resizeEvent, so that place_buttons has the new cells whenever
    // that event arrives.
    dlg_tool_ring_layout(width(), height(), gap_, layout_);
    place_buttons();
    for (QPushButton* b : buttons_) b->setFont(enlarged_font_);
    QCursor::setPos(x + new_width / 2, y + 10);
  } else {
    dlg_reset_tool_display_layout();
    resize(normal_client_);
    dlg_tool_ring_layout(width(), height(), gap_, layout_);
    for (int32_t i = 0; i < 3; ++i) {
      buttons_[i]->setGeometry(normal_buttons_[i]);
      buttons_[i]->setFont(font());
    }
    // Only the size is restored above; the position is left to this hook.
    if (dialog_services.place_docked_windows != nullptr) dialog_services.place_docked_windows();
  }
  // With a worker thread still active the image is not redrawn, and update() only shows the old
  // one.
  if (state_readable()) paint_request(TOOL_PAINT_FULL);
  update();
}

// The caption lies outside the client area, so its double-click arrives as a non-client event and
// not in the mouse handlers.
bool ToolDisplayDialog::event(QEvent* e) {
  if (e->type() == QEvent::NonClientAreaMouseButtonDblClick) {
    toggle_enlarged();
    return true;
  }
  return QDialog::event(e);
}

void ToolDisplayDialog::keyPressEvent(QKeyEvent* e) {
  // Escape closes it as its close box does (the menu check follows); no key presses a button.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  e->ignore();
}

// All three timers stop first, so no tick turns the ring behind a closed window, and the visible
// flag is cleared before the hook runs.
void ToolDisplayDialog::closeEvent(QCloseEvent* e) {
  end_repeat();
  walk_timer_.stop();
  first_timer_.stop();
  tool_display_visible = 0;
  if (dialog_services.tool_display_closed != nullptr) dialog_services.tool_display_closed();
  QDialog::closeEvent(e);
}

QWidget* dlg_create_tool_display(QWidget* owner) { return new ToolDisplayDialog(owner); }

int32_t dlg_tool_display_serve_request(QWidget* display) {
  auto* d = dynamic_cast<ToolDisplayDialog*>(display);
  // Tested before the exchange, so a request made while the display is hidden or silent stays
  // pending.
  if (d == nullptr || !d->isVisible() || silent_mode) return 0;
  // Reads and clears in one step: a request raised after it is kept for the next call. A value
  // other than 1 or 2 is cleared too, but reported as 0.
  const int32_t request = tool_display_repaint_requested.exchange(0, std::memory_order_acq_rel);
  if (request == 1) d->paint_request(TOOL_PAINT_FULL);
  else if (request == 2) d->paint_request(TOOL_PAINT_RING);
  else return 0;
  return request;
}
