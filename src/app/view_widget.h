// The 3-D view in the main window: a QOpenGLWidget with a compatibility-profile context that draws
// every frame through the frame renderer into its own framebuffer, follows size changes, rebuilds
// every display list when its context is recreated, and turns mouse buttons, the wheel, keys, the
// mouse-mode commands and dropped files into the view's actions. Only windowed runs create it; an
// unattended run (or Qt's offscreen platform) keeps a plain view area.
//
// Threads: UI thread only; every GL call runs in paintGL, initializeGL, resizeGL or after
// makeCurrent(). Allocates: the widget, its context and framebuffer (Qt), its timers and the
// control-origin box while shown.
#pragma once

#include <QOpenGLWidget>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>

#include "definitions/settings.h"
#include "view/frame_renderer.h"
#include "view/mouse_navigation.h"
#include "view/view_input_state.h"
#include "app/panel/panel_widget.h"

// Mouse and wheel state of the view (UI thread). The cursor, the drag's steps and ticks and
// view_changed are the view's navigation state (view/mouse_navigation.h); the mouse mode, the drag
// marks and the Ctrl mark are the view's input state (view/view_input_state.h).
extern int32_t right_button_down;
extern int32_t pick_kind;            // 0, or 1/2 while the left button is held in mode 8/9
extern int32_t mode4_click;
extern int32_t popup_menu_open;      // 1 after the popup opened, until the next mode command or left press
extern int32_t origin_popup_shown;
extern int32_t wheel_zoom_busy;      // 1 while the wheel-settle timer is pending
extern int32_t view_repaint_count;   // frames drawn by the view (paintGL calls)
extern int32_t view_gl_ready;        // 1 while the view has a context with its display lists reserved

class ViewWidget : public QOpenGLWidget {
 public:
  explicit ViewWidget(QWidget* parent);
  ~ViewWidget() override;
  // Repaints now (the synchronous repaint of the spin, wheel and drag steps).
  void repaint_now();
  // Timers of the view: the flick spin, the wheel settle and the turning spin.
  QTimer spin_timer;
  QTimer wheel_timer;
  QTimer lathe_spin_timer;
  // The control-origin information box while it is open.
  // The box hides itself at a click inside it; the view deletes it at its next closing event.
  QPointer<QWidget> origin_popup_window;

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void context_going();
  // One frame of the view with the context current (paintGL or after makeCurrent).
  void draw_frame();
  void manage_turning_spin();
  void close_origin_popup();
  void set_zoom_box_cursor(const QPoint& p);
  void open_origin_popup(const QPoint& at);
  bool context_connected_ = false;
  bool frame_fresh_ = false;
  // What the frame drawn by repaint_now was drawn from (switches, positions, tool) and the list
  // rebuild flags standing after it (the machine parts', the tools', the paths', the work levels').
  FrameInputs fresh_inputs_{};
  std::array<uint8_t, 20 + CFG_UNDO_MAX + 1> fresh_dirty_{};
};

// The surface format of the view: desktop OpenGL, compatibility profile, depth buffer, double
// buffered (OPENGL BUFFER is read but the widget always draws into its own framebuffer).
QSurfaceFormat app_view_surface_format();
// Makes the view area: the GL view in a windowed run, a plain field otherwise.
QWidget* app_create_view_area(QWidget* parent);
// 1 when this run shows a GL view (windowed, not silent, on a platform with windows).
int32_t app_view_wanted();
// Draws the view now (before returning), so that a redraw request of the worker is answered by a
// finished frame; a plain view area is just updated.
void app_view_repaint();
// Wheel delta to zoom steps: n = d / 120 for |d| > 120, else -1 for d < 1 and +1 otherwise;
// negated with WHEEL ZOOM = REVERSE.
int32_t app_wheel_steps(int32_t delta, int32_t reverse);
// Installs the window services of the view keys (view_key_hooks).
void app_install_view_key_hooks();
// The key code the view keys take for a key event: Shift with a digit-row key gives the digit
// (on X11, by its scan code), except for the characters @ and ^ that the keys name themselves.
int32_t app_view_key_code(int32_t key, int32_t native_scan_code, int32_t shift_down);
// The view keys' services at the mouse cursor (view pixels from the cursor's screen position):
// centring the view there (pan 1: over empty space the centre moves to the cursor), and the
// removal (Shift: keeping) of the separated piece under it. Nothing without a view.
void app_view_centre_at_mouse(int32_t pan);
void app_view_remove_piece_at_mouse();
// A mouse-mode command 248-261: sets the mode and its cursor (258-260 are ignored); 1 when handled.
int32_t app_view_mode_command(int32_t id, int32_t ctrl_down);
