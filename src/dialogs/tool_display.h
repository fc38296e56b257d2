// The tool display: a modeless tool window docked at the lower right of the main window. It shows the
// magazine as a ring of eleven pocket cells around the standby pocket, a large picture of the tool in
// the spindle with its parameter fields, and the buttons "1-st", "Editor" and "Change". The ring turns
// by cell clicks, by the held ">>" and "<<" fields, by the wheel and by "1-st"; a click on the centre
// cell makes the standby tool current; a double-click on the caption enlarges the whole display.
//
// UI thread only. The display keeps its picture in an image that is drawn only where the tool numbers
// and records cannot change under it: outside a run, or when the application serves the worker's
// repaint request at its redraw handshake (the worker waits there). During a run every paint of the
// window shows that image, and no click, wheel or button turns the ring.
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <string>

#include "dialogs/tool_display_painting.h"
#include "dialogs/tool_ring.h"

class QPushButton;

class ToolDisplayDialog : public QDialog {
 public:
  explicit ToolDisplayDialog(QWidget* owner);

  // Draws request (ToolDisplayPaintRequest) into the kept picture from the magazine state as it is
  // now, and schedules the window's paint. The caller makes sure the worker does not write meanwhile.
  void paint_request(int32_t request);
  // Toggles the enlarged layout (the caption double-click); nothing during a run.
  void toggle_enlarged();
  // Button actions as the buttons run them.
  void first_pocket();
  void open_in_editor();
  void change_tool_table();

  const ToolRingLayout& layout() const { return layout_; }
  const QImage& picture() const { return frame_; }
  const ToolRingRepeat& repeat() const { return repeat_; }
  // 1 while a cell click or "1-st" is still walking the ring.
  int32_t walking() const { return walk_timer_.isActive() || first_timer_.isActive() ? 1 : 0; }
  // 1 while a held field repeats its step.
  int32_t repeating() const { return repeat_timer_.isActive() ? 1 : 0; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void render(int32_t request);
  bool input_refused() const;
  void step(int32_t direction);
  void end_repeat();
  void repeat_tick();
  void walk_tick();
  void first_tick();
  void make_standby_current();
  void place_buttons();
  const QFont& text_font() const;

  ToolRingLayout layout_;
  int32_t gap_ = 0;
  QImage frame_;
  ToolDisplayState shown_;  // the magazine state the picture shows
  std::string caption_;
  ToolRingRepeat repeat_;
  QTimer repeat_timer_;  // the held field's ticks
  QTimer walk_timer_;    // a cell click's steps, 100 ms apart
  QTimer first_timer_;   // the steps of "1-st", 50 ms apart
  int32_t walk_direction_ = 0;
  int32_t walk_left_ = 0;
  QPushButton* buttons_[3] = {nullptr, nullptr, nullptr};  // 1016 "1-st", 1015 "Editor", 1017 "Change"
  QSize normal_client_;
  QRect normal_buttons_[3];
  QFont enlarged_font_;
  bool enlarged_font_made_ = false;
};

// Initial client size of the tool display.
constexpr int32_t TOOL_DISPLAY_CLIENT_WIDTH = 700;
constexpr int32_t TOOL_DISPLAY_CLIENT_HEIGHT = 230;

// The modeless tool display owned by the main window; returns the new window, not yet shown.
QWidget* dlg_create_tool_display(QWidget* owner);

// Serves the worker's repaint request (tool_display_repaint_requested: 1 a full picture, 2 the ring
// only) for display. Call it only while the worker cannot write the tool numbers: at the redraw
// handshake, at a hold, or with no run. Returns the request served (0 none).
int32_t dlg_tool_display_serve_request(QWidget* display);
