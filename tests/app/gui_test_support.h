// Small helpers the windowed tests share: the platform check, kept screenshots, the background
// colour, colour comparison and waiting on the event loop for a condition, a window state or the
// events already posted.
#pragma once

#include "view/colour_tables.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>


namespace gui_test {

// True under Xvfb (the xcb platform), where the view really draws.
inline bool on_xcb() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Saves the image as name in the artifacts folder; false when it is empty or cannot be written.
inline bool save_artifact(const QImage& image, const std::string& name) {
  std::filesystem::create_directories(ZORVEK_ARTIFACT_DIR);
  const std::string path = std::string(ZORVEK_ARTIFACT_DIR) + "/" + name;
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

// The view's background colour as the frame shows it.
inline QRgb background() {
  return qRgb(static_cast<int>(std::lround(background_rgba.r * 255)), static_cast<int>(std::lround(background_rgba.g * 255)),
              static_cast<int>(std::lround(background_rgba.b * 255)));
}

inline bool near_rgb(QRgb a, QRgb b, int tol) {
  return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol && std::abs(qBlue(a) - qBlue(b)) <= tol;
}

inline std::string rgb_text(QRgb c) {
  return "(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)) + ")";
}

// How long a test waits for an event before it counts it as missing: far longer than any event
// takes on a loaded machine or in a sanitizer build; a passing test never waits it out.
constexpr int deadline_ms = 60000;
// How long a test waits for a whole run of a program in the window to end: a sanitizer build on a
// loaded machine draws every frame of it in software.
constexpr int run_deadline_ms = 600000;

// Runs the event loop until pred holds or ms have passed; the last answer of pred.
template <typename Pred>
bool wait_for(Pred pred, int ms = deadline_ms) {
  const QDeadlineTimer deadline(ms);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    QTest::qWait(5);
  }
  return true;
}

// Waits until the window is exposed, or active.
inline bool exposed(QWidget* w) { return w != nullptr && QTest::qWaitForWindowExposed(w, deadline_ms); }
inline bool active(QWidget* w) { return w != nullptr && QTest::qWaitForWindowActive(w, deadline_ms); }

// Runs the event loop until every event posted before the call has been handled (repaint
// requests included, which are posted at low priority), and those that they post in turn, `rounds`
// deep: what a posted command does, or must not do, is done then.
inline bool flush_posted(int rounds = 3) {
  struct Marker : QObject {
    bool ran = false;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      ran = true;
      return true;
    }
  };
  for (int i = 0; i < rounds; ++i) {
    Marker marker;  // its event goes with it should the wait give up
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    if (!wait_for([&marker] { return marker.ran; })) return false;
  }
  return true;
}

// Waits until the window's GL view, when it has one, has its context, and the paints asked for
// so far have been handled.
inline bool view_up(QWidget* window) {
  QOpenGLWidget* gl = window != nullptr ? window->findChild<QOpenGLWidget*>() : nullptr;
  return (gl == nullptr || wait_for([gl] { return gl->isValid(); })) && flush_posted();
}

// Resizes (moves) a top-level window and waits until the window has its new size (place); the
// window's own resize (move) handling has run then.
inline bool resize_window(QWidget* w, const QSize& size) {
  w->resize(size);
  return wait_for([w, size] { return w->size() == size; }) && flush_posted();
}
inline bool move_window(QWidget* w, const QPoint& place) {
  w->move(place);
  return wait_for([w, place] { return w->pos() == place; }) && flush_posted();
}

}  // namespace gui_test
