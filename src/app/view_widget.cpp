// The 3-D view widget (see view_widget.h).
#include "app/view_widget.h"

#include <GL/gl.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QProcess>
#include <QPalette>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include "app/app_base_shape.h"
#include "app/app_capture.h"
#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_run.h"
#include "app/app_resources.h"
#include "definitions/controller.h"
#include "dialogs/view_settings_windows.h"
#include "app/app_keys.h"
#include "app/main_window.h"
#include "app/app_sounds.h"
#include "app/view_pick_ui.h"
#include "app/view_popup_items.h"
#include "app/panel/panel.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "run/editor_line.h"
#include "platform/platform.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "run/long_edit_guard.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_capture.h"
#include "view/frame_renderer.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/piece_removal.h"
#include "view/rebuild_guard.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"
#include "view/view_transform.h"
#include "view/view_window_state.h"
#include "workmodel/work_model.h"
#include "simulation/editor_link.h"

int32_t right_button_down = 0;
int32_t pick_kind = 0;
int32_t mode4_click = 0;
int32_t popup_menu_open = 0;
int32_t origin_popup_shown = 0;
int32_t wheel_zoom_busy = 0;
int32_t view_repaint_count = 0;
int32_t view_gl_ready = 0;

namespace {

// Tick of the last wheel message (milliseconds of the monotonic clock).
uint32_t wheel_tick = 0;

uint32_t now_ms() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Every GL call of the view runs with its own context current.
#ifndef NDEBUG
void assert_current(QOpenGLWidget* w) {
  Q_ASSERT(w->context() != nullptr && QOpenGLContext::currentContext() == w->context());
}
#else
void assert_current(QOpenGLWidget*) {}
#endif

// Says once per process that the view cannot draw; the rest of the program keeps working.
void report_cannot_draw(const char* why) {
  if (view_cannot_draw_reported) return;
  view_cannot_draw_reported = 1;
  const std::string en = std::string("The 3-D view cannot draw: ") + why + ". Everything else keeps working.";
  const std::string ja = std::string("3D表示を描画できません: ") + why + "。他の機能は使えます。";
  // Shown after the GL callback has returned, never from inside it.
  QTimer::singleShot(0, [en, ja]() {
    plat_show_message(PLAT_MESSAGE_WARNING, "3D View", "3D表示", en.c_str(), ja.c_str());
  });
}

// The cursor of each mouse mode.
CursorSlot mode_cursor_slot(int32_t mode) {
  switch (mode) {
    case 1: return CURSOR_BOX_ARMED_250;
    case 2: return CURSOR_BOX_251;
    case 3: return CURSOR_BOX_252;
    case 4: return CURSOR_BOX_253;
    case 5: return CURSOR_BOX_254;
    case 6: return CURSOR_241;
    case 7: return CURSOR_246;
    case 8: return CURSOR_PICK_248;
    case 9: return CURSOR_249;
    case 12: return CURSOR_ZOOM_243;
    case 13: return CURSOR_PAN_245;
    case 14: return CURSOR_BOX_257;
    default: return CURSOR_ROTATE_247;
  }
}

void set_view_cursor(int32_t mode) {
  if (view_window == nullptr) return;
  const QCursor* c = cursor_handles[mode_cursor_slot(mode)];
  view_window->setCursor(c != nullptr ? *c : QCursor(Qt::ArrowCursor));
}

ViewWidget* the_view() { return dynamic_cast<ViewWidget*>(view_window); }

// The capture reads the view's own framebuffer with its context current.
int32_t capture_begin(void* owner, int32_t* width, int32_t* height) {
  auto* v = static_cast<ViewWidget*>(owner);
  if (v->context() == nullptr || !v->context()->isValid()) return 0;
  v->makeCurrent();
  const qreal ratio = v->devicePixelRatioF();
  *width = static_cast<int32_t>(v->width() * ratio);
  *height = static_cast<int32_t>(v->height() * ratio);
  if (*width > 0 && *height > 0) return 1;
  v->doneCurrent();
  return 0;
}
void capture_end(void* owner) { static_cast<ViewWidget*>(owner)->doneCurrent(); }

// Window services of the view keys.
void key_post_command(int32_t id) { app_post_command(id); }
void key_busy_cursor() {
  if (cursor_handles[CURSOR_WAIT] != nullptr) app_set_cursor(cursor_handles[CURSOR_WAIT]);
}
void key_take_focus() {
  if (view_window != nullptr && !view_window->hasFocus()) view_window->setFocus(Qt::OtherFocusReason);
}
void key_menu_checks() { app_update_menu_checks(main_menu); }
void key_refresh_positions() {
  if (panel_widget != nullptr) app_panel_poll();
}
void key_refresh_work_extent() {
  panel_build_work_extent();
  app_panel_flush();
}
void key_stop_spin() {
  if (ViewWidget* v = the_view()) v->spin_timer.stop();
  spin_active = 0;
  app_set_mode_cursor();
}
void key_arm_zoom_box() {
  if (command_bar_visible && command_bar_window != nullptr) command_bar_window->hide();
  if (tool_display_visible && tool_display_window != nullptr) tool_display_window->hide();
  // The armed box's cursor until the press starts the box.
  if (view_window != nullptr) view_window->setCursor(QCursor(Qt::CrossCursor));
}
int32_t key_main_window_in_front() {
  return main_window != nullptr && QApplication::activeWindow() == main_window ? 1 : 0;
}
int32_t key_copy_view() {
  const int32_t r = app_copy_view_to_clipboard();
  if (r != 1)
    plat_show_message(PLAT_MESSAGE_ERROR, "Copy", "コピー", "The view image could not be copied to the clipboard.",
                      "表示画像をクリップボードにコピーできませんでした。");
  return r;
}
void key_second_instance(const char* program, const char* parameters, const char* folder) {
  const QString path = QFileInfo(QString::fromLocal8Bit(program)).absoluteFilePath();
  if (!QProcess::startDetached(path, QProcess::splitCommand(QString::fromLocal8Bit(parameters)),
                               QString::fromLocal8Bit(folder)))
    plat_show_message(PLAT_MESSAGE_ERROR, "ZORVEK", "ZORVEK", "A second ZORVEK could not be started.",
                      "ZORVEKをもう一つ起動できませんでした。");
}
const char* key_base_shape_path() { return base_shape_path.c_str(); }
int32_t key_load_base_shape(const char* path) { return app_load_base_shape(path != nullptr ? path : ""); }

}  // namespace

void app_install_view_key_hooks() {
  ViewKeyHooks& h = view_key_hooks;
  h.post_command = key_post_command;
  h.repaint_now = app_view_repaint;
  h.launch_editor = [](const char* program, const char* file) { return editor_launch(program, file); };
  h.set_busy_cursor = key_busy_cursor;
  h.restore_mode_cursor = app_set_mode_cursor;
  h.set_mode_cursor_of = set_view_cursor;
  h.take_focus = key_take_focus;
  h.show_status = app_apply_status_display;
  h.update_menu_checks = key_menu_checks;
  h.refresh_positions = key_refresh_positions;
  h.refresh_work_extent = key_refresh_work_extent;
  h.stop_spin = key_stop_spin;
  h.arm_zoom_box = key_arm_zoom_box;
  h.main_window_in_front = key_main_window_in_front;
  h.copy_view_to_clipboard = key_copy_view;
  h.open_view_image = app_open_view_image;
  h.start_second_instance = key_second_instance;
  h.base_shape_path = key_base_shape_path;
  h.load_base_shape = key_load_base_shape;
  h.centre_at_cursor = app_view_centre_at_mouse;
  h.remove_separated_piece = app_view_remove_piece_at_mouse;
}

int32_t app_view_key_code(int32_t key, int32_t native_scan_code, int32_t shift_down) {
  // Shift with a key of the digit row counts as the digit (7 with Shift turns the elevation too);
  // the characters that the keys name themselves stay what they are.
  if (shift_down && (key < '0' || key > '9') && key != '@' && key != '^' && QGuiApplication::platformName() == QLatin1String("xcb") &&
      native_scan_code >= 10 && native_scan_code <= 19)
    return native_scan_code == 19 ? '0' : '1' + (native_scan_code - 10);
  return key;
}

// Whether two frames are drawn from the same switches, positions and tool (member by member:
// the padding between them is no input).
static bool same_frame_inputs(const FrameInputs& a, const FrameInputs& b) {
  const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return same(a.machine_position.v, b.machine_position.v) && same(a.spindle_angle, b.spindle_angle) &&
         a.spin_step == b.spin_step && a.spin_axis == b.spin_axis && a.cut_enabled == b.cut_enabled &&
         a.current_tool == b.current_tool && a.layout_offset_set == b.layout_offset_set &&
         same(a.layout_offset, b.layout_offset) && a.tool_display_mode == b.tool_display_mode &&
         a.machine_display_mode == b.machine_display_mode && a.work_display_mode == b.work_display_mode &&
         a.base_shape_display == b.base_shape_display && a.mesh_mode == b.mesh_mode &&
         a.coordinate_axes_display == b.coordinate_axes_display &&
         a.rotation_centre_display == b.rotation_centre_display && a.path_display == b.path_display &&
         a.path_display_linear == b.path_display_linear && a.picked_point_marker == b.picked_point_marker &&
         a.zoom_box_dragging == b.zoom_box_dragging && a.fix_table_linear == b.fix_table_linear &&
         a.fix_table_rotary == b.fix_table_rotary;
}

// The list rebuild flags now, one byte each, in ViewWidget::fresh_dirty_'s order.
static std::array<uint8_t, 20 + CFG_UNDO_MAX + 1> dirty_flags_now() {
  std::array<uint8_t, 20 + CFG_UNDO_MAX + 1> d{};
  size_t k = 0;
  for (const DirtyFlag& f : list_dirty_flags) d[k++] = view_is_dirty(f) ? 1 : 0;
  for (const DirtyFlag& f : tool_list_dirty_flags) d[k++] = view_is_dirty(f) ? 1 : 0;
  for (const DirtyFlag* f : {&axis_triad_dirty, &coordinate_axes_dirty, &tool_lists_dirty, &tool_path_list_dirty,
                             &second_path_list_dirty, &base_shape_list_dirty})
    d[k++] = view_is_dirty(*f) ? 1 : 0;
  k = 20;
  const size_t levels = work_list_dirty.size();
  for (size_t l = 0; l < levels && k < d.size(); ++l) d[k++] = view_is_dirty(work_list_dirty.level[l]) ? 1 : 0;
  return d;
}

void app_view_repaint() {
  if (ViewWidget* v = the_view()) v->repaint_now();
  else if (view_window != nullptr) view_window->update();
}

void app_view_centre_at_mouse(int32_t pan) {
  if (view_window == nullptr) return;
  const QPoint p = view_window->mapFromGlobal(QCursor::pos());
  view_centre_at_cursor(p.x(), p.y(), pan);
}

void app_view_remove_piece_at_mouse() {
  if (view_window == nullptr || !work_defined || run_mode != 0) return;
  const QPoint p = view_window->mapFromGlobal(QCursor::pos());
  const bool keep = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
  if (view_remove_separated_piece(p.x(), p.y(), keep ? 1 : 0) == 1) {
    view_changed = 1;
    app_view_repaint();
    // The piece's material no longer bounds the work: the panel's Max and Min rows follow.
    key_refresh_work_extent();
  }
}

int32_t app_wheel_steps(int32_t delta, int32_t reverse) {
  int32_t n;
  if (delta > 120 || delta < -120)
    n = delta / 120;
  else
    n = delta < 1 ? -1 : 1;
  return reverse ? -n : n;
}

int32_t app_view_mode_command(int32_t id, int32_t ctrl_down) {
  static const int32_t modes[] = {8, 9, 1, 2, 3, 4, 5, 6, 7, 11, 0, 0, 0, 14};  // 248 ... 261
  if (id < 248 || id > 261) return 0;
  const int32_t mode = modes[id - 248];
  if (mode == 0) return 1;  // 258-260: ignored
  mouse_mode = mode;
  set_view_cursor(mode);
  popup_menu_open = 0;
  if (id <= 256) {
    // A new pick mode starts a new measurement.
    if (!ctrl_down) measure_point_count = 0;
    panel_build_point_row();
    if (main_window != nullptr && main_window->centralWidget() != nullptr) main_window->centralWidget()->update();
  }
  return 1;
}

int32_t app_view_wanted() {
  if (silent_mode) return 0;
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ? 0 : 1;
}

QSurfaceFormat app_view_surface_format() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setVersion(2, 1);
  f.setRedBufferSize(8);
  f.setGreenBufferSize(8);
  f.setBlueBufferSize(8);
  f.setAlphaBufferSize(0);
  f.setDepthBufferSize(24);  // 32 bits are asked for where the driver has them; 24 everywhere
  f.setStencilBufferSize(0);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return f;
}

QWidget* app_create_view_area(QWidget* parent) {
  app_install_view_key_hooks();
  app_install_capture_hooks();
  if (app_view_wanted()) return new ViewWidget(parent);
  // No view: a plain field in the background colour.
  QWidget* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("view_window"));
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  const int32_t c = applied_colours[COLOUR_BACKGROUND];
  pal.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  w->setPalette(pal);
  return w;
}

ViewWidget::ViewWidget(QWidget* parent) : QOpenGLWidget(parent) {
  setObjectName(QStringLiteral("view_window"));
  setFormat(app_view_surface_format());
  // A frame drawn by repaint_now must survive until the widget is composed: Qt's default clears
  // the framebuffer before every paint once it has been composed, and paintGL then skips the
  // drawing of a fresh frame. Every frame clears the framebuffer itself.
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
  setAcceptDrops(true);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The widget's framebuffer takes whatever the driver grants; the OPENGL BUFFER setting is kept
  // for the settings file but has nothing to choose here.
  (void)opengl_buffer_mode;
  spin_timer.setInterval(10);
  QObject::connect(&spin_timer, &QTimer::timeout, this, [this]() {
    view_spin_step();
    view_changed = 1;
    repaint_now();
  });
  wheel_timer.setInterval(25);
  QObject::connect(&wheel_timer, &QTimer::timeout, this, [this]() {
    const uint32_t now = now_ms();
    if (static_cast<uint32_t>(now - wheel_tick) <= 50) return;
    wheel_timer.stop();
    wheel_tick = 0;
    wheel_zoom_busy = 0;
    view_changed = 1;
    repaint_now();
  });
  lathe_spin_timer.setInterval(10);
  QObject::connect(&lathe_spin_timer, &QTimer::timeout, this, []() {
    const int32_t s = spin_step.load(std::memory_order_relaxed) + 1;
    spin_step.store(s > 35 ? 0 : s, std::memory_order_relaxed);
  });
  mouse_mode = 11;
  // The colour tables from the colours the definitions applied at start-up.
  view_convert_applied_colours();
  // The frame guard's hooks: a paint deferred during a rebuild is asked for again, a command
  // deferred during one is dispatched afterwards.
  view_repaint_request = []() {
    if (view_window != nullptr) view_window->update();
  };
  view_deferred_command_handler = [](int32_t id, intptr_t lparam) { app_dispatch_command(id, lparam); };
  // Captures (clipboard, images, movie frames) read this view.
  view_capture_set_target(ViewCaptureTarget{capture_begin, capture_end, this});
  // The rotation centre asked for by the definitions, the run and the F and R keys.
  view_rotation_centre_handler = view_compute_rotation_centre;
}

// The context (and every list in it) is about to go: the next one starts from scratch.
static void view_context_going() {
  view_gl_ready = 0;
  view_context_lost();
}

ViewWidget::~ViewWidget() {
  view_repaint_request = nullptr;
  view_deferred_command_handler = nullptr;
  view_capture_set_target(ViewCaptureTarget{});
  view_rotation_centre_handler = nullptr;
  close_origin_popup();
  // The lists die with the context.
  view_gl_ready = 0;
  display_list_base = 0;
}

void ViewWidget::repaint_now() {
  if (!isVisible() || context() == nullptr || !context()->isValid()) {
    repaint();
    return;
  }
  // Drawn now into the widget's framebuffer; the window shows it at its next composition.
  makeCurrent();
  draw_frame();
  doneCurrent();
  frame_fresh_ = true;
  fresh_inputs_ = FrameInputs{};
  view_read_frame_inputs(fresh_inputs_);
  fresh_dirty_ = dirty_flags_now();
  update();
}

void ViewWidget::context_going() { view_context_going(); }

void ViewWidget::initializeGL() {
  QOpenGLContext* ctx = context();
  if (ctx != nullptr && !context_connected_) {
    // The context also goes while QOpenGLWidget's destructor runs, after this class's part is
    // gone: the handler touches only the view's own state, never this object.
    QObject::connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, []() { view_context_going(); });
    context_connected_ = true;
  }
  // A new context: nothing of an earlier one survives.
  frame_fresh_ = false;
  view_context_lost();
  view_gl_ready = 0;
  if (ctx == nullptr || !ctx->isValid() || ctx->isOpenGLES()) {
    report_cannot_draw("no desktop OpenGL context");
    return;
  }
  assert_current(this);
  if (view_reserve_display_lists() != 1) {
    report_cannot_draw("no display lists");
    return;
  }
  view_gl_ready = 1;
}

void ViewWidget::resizeGL(int w, int h) {
  frame_fresh_ = false;  // a new framebuffer holds no frame
  const qreal ratio = devicePixelRatioF();
  view_window_resized(static_cast<int32_t>(w * ratio), static_cast<int32_t>(h * ratio));
  if (view_gl_ready) {
    assert_current(this);
    view_clear();
  }
}

void ViewWidget::paintGL() {
  if (frame_fresh_) {
    frame_fresh_ = false;
    // The framebuffer holds the frame that repaint_now drew. During a run the run draws the next
    // one itself; otherwise a command may have changed what the view shows after that frame and
    // before this composition (a program selected right after its path was drawn switches the
    // path off, a file read raises the rebuild of its lists): the frame is drawn again when what
    // it is drawn from has changed since or a list is to be built that was not.
    FrameInputs now{};
    view_read_frame_inputs(now);
    const std::array<uint8_t, 20 + CFG_UNDO_MAX + 1> dirty = dirty_flags_now();
    bool raised = false;
    for (size_t k = 0; k < dirty.size(); ++k) raised = raised || (dirty[k] != 0 && fresh_dirty_[k] == 0);
    if (run_mode.load(std::memory_order_relaxed) != 0 || (same_frame_inputs(now, fresh_inputs_) && !raised)) return;
  }
  draw_frame();
}

void ViewWidget::draw_frame() {
  // A paint that arrives during a frame or a list rebuild is drawn once that has ended.
  if (view_defer_paint()) return;
  ++view_repaint_count;
  title_progress_mode = 0;
  if (view_gl_ready) {
    assert_current(this);
    view_clear();
    view_render_frame(work_models[current_work_index], block_list_ids[current_work_index]);
    glFinish();
  } else if (context() != nullptr && context()->isValid()) {
    // No lists: the background alone.
    glClearColor(background_rgba.r, background_rgba.g, background_rgba.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  manage_turning_spin();
}

void ViewWidget::manage_turning_spin() {
  const bool table_like = rotary_type == ROTARY_TABLE || rotary_type == ROTARY_MIX;
  const bool lathe = table1_kind == PART_KIND_LATHE || table2_kind == PART_KIND_LATHE || lathe1_mode || lathe2_mode;
  const bool wanted = run_mode == 1 && table_like && lathe;
  if (!lathe_spin_timer.isActive()) {
    if (wanted) lathe_spin_timer.start();
    return;
  }
  const bool stop = table_like ? !lathe : run_mode != 1;
  if (stop) {
    lathe_spin_timer.stop();
    spin_step.store(0, std::memory_order_relaxed);
  }
}

void ViewWidget::close_origin_popup() {
  if (origin_popup_window != nullptr) {
    origin_popup_window->close();
    delete origin_popup_window;
    origin_popup_window = nullptr;
  }
  origin_popup_shown = 0;
}

void ViewWidget::open_origin_popup(const QPoint& at) {
  close_origin_popup();
  origin_popup_window = dlg_open_control_origin_box(this, mapToGlobal(at), active_work_offset);
  origin_popup_shown = 1;
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (event->button() == Qt::LeftButton) {
    if (origin_popup_window != nullptr && origin_popup_window->isVisible()) {
      close_origin_popup();
      return;
    }
    close_origin_popup();
    if (popup_menu_open) {
      popup_menu_open = 0;
      return;
    }
    if (view_zoom_box_armed) {
      // A press while the box is dragged is ignored.
      if (!zoom_box_dragging) {
        view_zoom_box_press(p.x(), p.y());
        set_zoom_box_cursor(p);
      }
      return;
    }
    grabMouse();
    last_cursor_point[0] = p.x();
    last_cursor_point[1] = p.y();
    if (spin_timer.isActive()) {
      spin_timer.stop();
      spin_active = 0;
      app_set_mode_cursor();
    }
    if (mouse_mode > 10 && mouse_mode != 14) {
      if ((event->buttons() & Qt::RightButton) && right_button_down && move_switch_rbuttondown == 1)
        mouse_mode = 13;
      else if (ctrl && view_ctrl_key_down)
        mouse_mode = 12;
      else if (move_switch_rbuttondown == 1)
        mouse_mode = 11;
    }
    switch (mouse_mode) {
      case 11:
      case 12:
      case 13:
        set_view_cursor(mouse_mode);
        view_drag_active = 1;
        drag_rotation_steps = 0;
        break;
      case 14:
        set_view_cursor(mouse_mode);
        view_region_drag = 1;
        break;
      case 1:
        set_view_cursor(1);
        app_view_measure_pick(p.x(), p.y(), shift ? 1 : 0);
        break;
      case 4: mode4_click = 1; break;
      case 5: app_view_path_pick(p.x(), p.y()); break;
      case 8: pick_kind = 1; break;
      case 9:
        pick_kind = 2;
        app_view_plain_pick(p.x(), p.y());
        break;
      default: break;
    }
    return;
  }
  if (event->button() == Qt::RightButton) {
    if (pick_kind == 1 || pick_kind == 2) {
      pick_kind = pick_kind == 1 ? 2 : 1;
      set_view_cursor(pick_kind == 1 ? 8 : 9);
      return;
    }
    right_button_down = 1;
    if (view_drag_active && mouse_mode > 10) {
      if (move_switch_rbuttondown == 1)
        mouse_mode = 13;
      else
        mouse_mode = mouse_mode == 11 ? 13 : 11;
      set_view_cursor(mouse_mode);
      return;
    }
    close_origin_popup();
    last_cursor_point[0] = p.x();
    last_cursor_point[1] = p.y();
    if (std::abs(p.x()) + std::abs(p.y()) < 20) {
      open_origin_popup(p);
      return;
    }
    pick_kind = 0;
    mode4_click = 0;
    popup_menu_open = 1;
    if (view_popup_menu != nullptr) {
      app_mark_view_popup_mode(view_popup_menu, mouse_mode);
      QAction* chosen = view_popup_menu->exec(mapToGlobal(p));
      if (chosen != nullptr) app_view_mode_command(chosen->data().toInt(), ctrl ? 1 : 0);
    }
  }
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    right_button_down = 0;
    if (origin_popup_window != nullptr && origin_popup_window->isVisible()) {
      close_origin_popup();
      return;
    }
    if (!view_drag_active) {
      if (mouse_mode > 10 && mouse_mode != 14 && move_switch_rbuttondown == 1) mouse_mode = 11;
    } else if (view_ctrl_key_down) {
      mouse_mode = 12;
      set_view_cursor(mouse_mode);
    } else if (move_switch_rbuttondown == 1) {
      mouse_mode = 11;
      set_view_cursor(mouse_mode);
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (pick_kind > 0) pick_kind = 0;
  // The region drag ends with the button that started it.
  view_region_drag = 0;
  if (zoom_box_dragging) {
    if (cursor_handles[CURSOR_WAIT] != nullptr) setCursor(*cursor_handles[CURSOR_WAIT]);
    // A box below 5 x 5 pixels stays armed and follows the cursor.
    if (view_zoom_box_release(p.x(), p.y(), width(), height()) == 1) {
      repaint_now();
      set_view_cursor(mouse_mode);
      // The floating windows that the Z key hid come back.
      if (command_bar_visible && command_bar_window != nullptr) command_bar_window->show();
      if (tool_display_visible && tool_display_window != nullptr) tool_display_window->show();
      setFocus(Qt::OtherFocusReason);
    } else {
      set_zoom_box_cursor(p);
    }
    return;
  }
  if (view_drag_active) {
    view_drag_active = 0;
    mouse_mode = 11;
    releaseMouse();
    app_set_mode_cursor();
    set_view_cursor(mouse_mode);
    // A fast rotate drag flicks the view into spinning.
    if (view_drag_release(now_ms()) == 1) {
      spin_active = 1;
      app_set_mode_cursor();
      spin_timer.start();
    }
    return;
  }
  if (sound_enabled) {
    plat_stop_sound();
    if (mode4_click) app_play_sound(SOUND_PAPEROKU, PLAT_SOUND_ASYNC);
  }
  mode4_click = 0;
  releaseMouse();
  app_set_mode_cursor();
}

void ViewWidget::set_zoom_box_cursor(const QPoint& p) {
  // One of four corner cursors by where the cursor lies against the first corner.
  const bool right = p.x() > zoom_box_corners[0][0], below = p.y() > zoom_box_corners[0][1];
  static const Qt::CursorShape shapes[2][2] = {{Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
                                               {Qt::SizeBDiagCursor, Qt::SizeFDiagCursor}};
  setCursor(QCursor(zoom_box_dragging ? shapes[right][below] : Qt::CrossCursor));
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (view_zoom_box_armed) {
    if (zoom_box_dragging) {
      view_zoom_box_move(p.x(), p.y());
      repaint_now();
    }
    set_zoom_box_cursor(p);
    return;
  }
  if (view_drag_active) {
    if (!(event->buttons() & Qt::LeftButton)) {
      mouse_mode = 11;
      set_view_cursor(mouse_mode);
      return;
    }
    // The mode for this move: the right button pans, Ctrl zooms, else rotate.
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool rbuttondown = move_switch_rbuttondown == 1;
    if ((event->buttons() & Qt::RightButton) && right_button_down && rbuttondown)
      mouse_mode = 13;
    else if (ctrl && (rbuttondown || mouse_mode == 11))
      mouse_mode = 12;
    else if (!ctrl && (rbuttondown || mouse_mode == 12))
      mouse_mode = 11;
    // Moves too small to count change nothing: no frame for them.
    if (view_drag_step(mouse_mode, p.x(), p.y(), now_ms()) == 1) repaint_now();
    set_view_cursor(mouse_mode);
    return;
  }
  if (!wheel_zoom_busy && !hasFocus()) setFocus(Qt::MouseFocusReason);
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
  const int32_t delta = event->angleDelta().y();
  view_zoom_steps(app_wheel_steps(delta, wheel_reverse));
  wheel_tick = now_ms();
  if (!wheel_timer.isActive()) {
    wheel_zoom_busy = 1;
    wheel_timer.start();
  }
  event->accept();
}

void ViewWidget::keyPressEvent(QKeyEvent* event) {
  if (long_edit_active()) {
    // A long work edit runs: the view's keys are refused, Escape asks the edit to stop.
    if (event->key() == app_escape_qt_key()) long_edit_request_escape();
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  const int32_t shift = (held & Qt::ShiftModifier) ? 1 : 0;
  const int32_t ctrl = (held & Qt::ControlModifier) ? 1 : 0;
  view_key_down(app_view_key_code(event->key(), static_cast<int32_t>(event->nativeScanCode()), shift), shift, ctrl);
}

void ViewWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ViewWidget::dropEvent(QDropEvent* event) {
  // Dropped files are the main window's business (handed over directly: a Drop event sent on
  // would come back to this widget, the drag's current target).
  if (main_window != nullptr) app_handle_drop(event);
}
