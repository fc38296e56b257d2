// Small helpers the windowed tests share: the platform check, kept screenshots, the background
// colour, colour comparison and waiting on the event loop for a condition.
#pragma once

#include "view/colour_tables.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>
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

// Runs the event loop until pred holds or ms have passed; the last answer of pred.
template <typename Pred>
bool wait_for(Pred pred, int ms = 30000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (pred()) return true;
    QTest::qWait(5);
  }
  return pred();
}

}  // namespace gui_test
