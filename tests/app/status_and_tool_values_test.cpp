// Readable texts of the main window on the bundled samples: the status cells widen to their texts
// where the bar has room (a text that still does not fit is cut and given whole in the tooltip),
// and the tool display's length and diameter values stand clear of the holder lines beneath them.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <filesystem>
#include <string>

#include "app/app_layout.h"
#include "app/app_menus.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "dialogs/tool_display.h"
#include "dialogs/tool_display_layout.h"
#include "main_window_session.h"
#include "platform/panel_layout.h"
#include "run/current_position.h"

namespace status_and_tool_values_test {

namespace {

using namespace gui_test;

int need_of(const QLabel* cell, const QString& text) {
  // The text, the frame on both sides and the cell's indent of half an "x".
  return cell->fontMetrics().horizontalAdvance(text) + 2 * cell->frameWidth() + cell->fontMetrics().horizontalAdvance(QLatin1Char('x'));
}

void status_session() {
  QLabel* offset_cell = status_bar_labels[5];
  const QString offset = QStringLiteral("Workpiece(G54)");
  const QString percent = QStringLiteral("100.0%");
  const QString saved = QStringLiteral("View image saved: ") +
                        QString::fromStdString((std::filesystem::current_path() / "work-samples" / "tmp.png").string());
  // A window whose even split gives the middle cells less than the offset's text needs.
  const int width = status_bar_parts[1] + 8 * (need_of(offset_cell, offset) * 3 / 4 + 4);
  main_window->resize(width, 700);
  check(wait_for([width] { return main_window->width() == width; }), "window resized");
  app_set_status_text(0, saved);
  app_set_status_text(1, percent);
  app_set_status_text(5, offset);
  check(status_bar_edges[5] - status_bar_edges[4] - 4 < need_of(offset_cell, offset),
        "the split alone would cut the offset cell (the check's premise)");
  // The cells show what they hold, whole or in the tooltip, and nothing runs past a cell.
  check(wait_for([offset_cell, offset] { return offset_cell->text() == offset; }),
        "offset cell whole: " + offset_cell->text().toStdString());
  check(offset_cell->toolTip().isEmpty(), "no tooltip for a whole text");
  check(status_bar_labels[1]->text() == percent, "progress cell whole: " + status_bar_labels[1]->text().toStdString());
  check(status_bar_labels[0]->text() == saved || status_bar_labels[0]->toolTip() == saved,
        "message cell whole or in its tooltip: " + status_bar_labels[0]->text().toStdString());
  for (int32_t k = 0; k < STATUS_BAR_PART_COUNT; ++k) {
    QLabel* cell = status_bar_labels[k];
    check(cell->fontMetrics().horizontalAdvance(cell->text()) <= cell->contentsRect().width(),
          "cell " + std::to_string(k) + " holds its text: " + cell->text().toStdString());
  }
  // Side by side, none covering the next.
  const auto apart = [] {
    for (int32_t k = 0; k + 1 < STATUS_BAR_PART_COUNT; ++k)
      if (status_bar_labels[k]->geometry().right() >= status_bar_labels[k + 1]->geometry().left()) return false;
    return true;
  };
  check(apart(), "the cells stand side by side at once");
  check(wait_for(apart), "the cells stand side by side");
  // The bar still fits the window.
  check(wait_for([] { return status_bar_labels[STATUS_BAR_PART_COUNT - 1]->geometry().right() <= status_bar->width(); }),
        "the last cell stays inside the bar");
  keep(main_window, "status_cells.png");
  keep(status_bar, "status_bar.png");
}

// Pixels of the length value's magenta (strong ones only: the text's edges blend into black).
bool magenta(QRgb c) { return qRed(c) > 150 && qBlue(c) > 150 && qGreen(c) < 80; }
// Pixels of a grey or white drawing line.
bool line(QRgb c) {
  return qRed(c) > 60 && std::abs(qRed(c) - qGreen(c)) < 24 && std::abs(qGreen(c) - qBlue(c)) < 24;
}

void values_session() {
  if (!tool_display_visible) app_dispatch_command(32816, 0);
  auto* d = dynamic_cast<ToolDisplayDialog*>(tool_display_window);
  check(d != nullptr, "tool display shown");
  if (d == nullptr) return;
  check(QTest::qWaitForWindowExposed(d, 30000), "tool display exposed");
  // The sample's end mill D10 on the BT40 holder in the spindle: the big picture shows it.
  current_tool_number = 1;
  tool_select_current(1, work_pitch);
  d->paint_request(0);
  d->repaint();
  const QImage image = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const RingRect& p = d->layout().picture;
  int text = 0, touched = 0;
  for (int y = p.top + 1; y < p.bottom - 1; ++y)
    for (int x = p.left + 1; x < p.right - 1; ++x) {
      if (!magenta(image.pixel(x, y))) continue;
      ++text;
      bool near_line = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near_line = near_line || line(image.pixel(x + dx, y + dy));
      touched += near_line;
    }
  check(text > 0, "the length value is drawn in the picture");
  check(touched == 0, "a line of the picture runs through the length value at " + std::to_string(touched) + " of " +
                          std::to_string(text) + " pixels");
  keep(d, "tool_display_values.png");
}

}  // namespace

TEST(ReadableTexts, StatusCellsHoldTheirTexts) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(status_session), 0);
}

TEST(ReadableTexts, ToolValuesStandClearOfTheHolder) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(values_session), 0);
}

}  // namespace status_and_tool_values_test
