// A macro script run in the window shows its state in the status bar's macro cell (the last one):
// the command that runs, each in turn, then "Complete Macro"; the first cell keeps what the run
// and the commands say and never takes a macro text run together with a script line. The cells
// stand side by side within the bar as in any other window: the run's progress bar over the first
// cell only, the percentage beside it, and each text whole where the bar has room for it, in a
// narrower window too.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QStatusBar>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_layout.h"
#include "app/main_window.h"
#include "main_window_session.h"

namespace macro_status_cells_test {

namespace {

using namespace gui_test;

// Every text a status cell is given, in order (the cell keeps its whole text in "full_text").
class CellTexts : public QObject {
 public:
  std::vector<std::string> macro_cell, first_cell;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DynamicPropertyChange) {
      const std::string text = watched->property("full_text").toString().toStdString();
      std::vector<std::string>& texts = watched == status_bar_labels[STATUS_BAR_PART_COUNT - 1] ? macro_cell : first_cell;
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
    return false;
  }
};

CellTexts* texts = nullptr;

bool holds(const std::vector<std::string>& v, const std::string& text) {
  for (const std::string& s : v)
    if (s == text) return true;
  return false;
}

// What the status bar shows wrong at one look: cells that overlap or leave the bar, a progress bar
// over the percentage, a macro cell whose text is cut although the bar holds it whole.
std::vector<std::string> layout_faults;

void look_at_the_bar() {
  if (status_bar == nullptr || !status_bar->isVisible()) return;
  auto fault = [](const std::string& what) {
    if (layout_faults.size() < 20) layout_faults.push_back(what);
  };
  QLabel* last = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
  for (int32_t k = 0; k + 1 < STATUS_BAR_PART_COUNT; ++k) {
    const QRect a = status_bar_labels[k]->geometry(), b = status_bar_labels[k + 1]->geometry();
    if (a.right() >= b.left())
      fault("cells " + std::to_string(k) + " and " + std::to_string(k + 1) + " overlap: " +
            std::to_string(a.right()) + " >= " + std::to_string(b.left()));
  }
  if (last->geometry().right() >= status_bar->width())
    fault("the macro cell leaves the bar: " + std::to_string(last->geometry().right()));
  if (progress_bars[0] != nullptr && progress_bars[0]->isVisible() &&
      progress_bars[0]->geometry().right() >= status_bar_labels[1]->geometry().left())
    fault("the progress bar covers the percentage cell");
  const QString full = last->property("full_text").toString();
  if (full.startsWith(QStringLiteral("Running macro:")) && last->text() != full)
    fault("the macro cell cuts \"" + full.toStdString() + "\" to \"" + last->text().toStdString() + "\"");
}

// The fixed cells' texts as shown, then as given.
std::string fixed_cells() {
  std::string t;
  for (int32_t k = 1; k + 1 < STATUS_BAR_PART_COUNT; ++k)
    t += "\n  \"" + status_bar_labels[k]->text().toStdString() + "\" of \"" +
         status_bar_labels[k]->property("full_text").toString().toStdString() + "\"";
  return t;
}

std::string joined(const std::vector<std::string>& v) {
  std::string t;
  for (const std::string& s : v) t += "\n  \"" + s + "\"";
  return t;
}

}  // namespace

TEST(MacroStatusCells, TheMacroCellFollowsEachCommandAndEndsComplete) {
  SampleFolder folder;
  use_english_captions();
  std::ofstream("cells.mac") << "SELECT_NCDATA face_default.nc\nCUT(REAL)\nUNDO\nSAVE_WORK after_undo.dme\n";
  layout_faults.clear();
  CellTexts watch;
  texts = &watch;
  const int rc = run_main_window(
      [] {
        status_bar_labels[0]->installEventFilter(texts);
        status_bar_labels[STATUS_BAR_PART_COUNT - 1]->installEventFilter(texts);
        check(wait_for(
                  [] {
                    look_at_the_bar();
                    return holds(texts->macro_cell, "Complete Macro");
                  },
                  600000),
              "the macro cell reads Complete Macro");
        status_bar_labels[0]->removeEventFilter(texts);
        status_bar_labels[STATUS_BAR_PART_COUNT - 1]->removeEventFilter(texts);
        // A narrower window: the empty cells give way first, so the offset, mode and display cells
        // still show their whole texts, and nothing overlaps.
        main_window->resize(800, main_window->height());
        check(wait_for([] {
                look_at_the_bar();
                if (main_window->width() != 800) return false;
                for (int32_t k = 1; k + 1 < STATUS_BAR_PART_COUNT; ++k)
                  if (status_bar_labels[k]->text() != status_bar_labels[k]->property("full_text").toString())
                    return false;
                return true;
              }),
              "the fixed cells show their whole texts in a window 800 pixels wide: " + fixed_cells());
      },
      {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "cells.mac"});
  texts = nullptr;
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(layout_faults.empty()) << "status bar:" << joined(layout_faults);
  // The commands after the run, each shown while it runs, in their order.
  const std::vector<std::string> expected = {"Running macro: UNDO", "Running macro: SAVE_WORK after_undo.dme",
                                             "Complete Macro"};
  size_t at = 0;
  for (const std::string& s : watch.macro_cell)
    if (at < expected.size() && s == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "macro cell texts:" << joined(watch.macro_cell);
  for (const std::string& s : watch.first_cell)
    EXPECT_EQ(s.find("Macro"), std::string::npos) << "first cell texts:" << joined(watch.first_cell);
}

namespace {

// At each width from 1000 pixels down to 600: no fixed cell's text is cut while an empty cell keeps
// more than a sliver, and the macro cell's text, when there is one, is whole. What is wrong, or "".
std::string cut_beside_room(bool macro) {
  std::string faults;
  for (int width = 1000; width >= 600; width -= 50) {
    if (!resize_window(main_window, QSize(width, main_window->height()))) return "the window kept its width";
    std::string roomy;
    for (int32_t k = 1; k + 1 < STATUS_BAR_PART_COUNT; ++k)
      if (status_bar_labels[k]->property("full_text").toString().isEmpty() &&
          status_bar_labels[k]->width() > STATUS_EMPTY_CELL_LEAST)
        roomy += " " + std::to_string(k) + " (" + std::to_string(status_bar_labels[k]->width()) + " px)";
    for (int32_t k = 0; k + 1 < STATUS_BAR_PART_COUNT; ++k) {
      const QString full = status_bar_labels[k]->property("full_text").toString();
      if (!roomy.empty() && status_bar_labels[k]->text() != full)
        faults += "\n  at " + std::to_string(width) + " px cell " + std::to_string(k) + " cuts \"" + full.toStdString() +
                  "\" to \"" + status_bar_labels[k]->text().toStdString() + "\" beside the empty cells" + roomy;
    }
    QLabel* last = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
    if (macro && last->text() != QStringLiteral("Complete Macro"))
      faults += "\n  at " + std::to_string(width) + " px the macro cell shows \"" + last->text().toStdString() + "\"";
  }
  return faults;
}

}  // namespace

// A window after a macro and one that ran a program, narrowed step by step to 600 pixels: the
// empty cells lend their room before any text is cut, and "Complete Macro" stays readable.
TEST(MacroStatusCells, EmptyCellsLendTheirRoomBeforeAnyTextIsCutDownTo600Pixels) {
  SampleFolder folder;
  use_english_captions();
  std::ofstream("run.mac") << "SELECT_NCDATA face_default.nc\nCUT(REAL)\n";
  for (const bool macro : {true, false}) {
    static bool with_macro;
    with_macro = macro;
    // The macro runs a program; the plain run is the same with the macro cell then cleared, as a
    // window that never ran a macro has it.
    const int rc = run_main_window(
        [] {
          QLabel* last = status_bar_labels[STATUS_BAR_PART_COUNT - 1];
          check(wait_for([last] { return last->property("full_text").toString() == QStringLiteral("Complete Macro"); },
                         600000),
                "the macro completes");
          if (!with_macro) app_set_status_text(STATUS_BAR_PART_COUNT - 1, QString());
          const std::string faults = cut_beside_room(with_macro);
          check(faults.empty(), std::string(with_macro ? "after a macro:" : "after a run:") + faults);
        },
        {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "run.mac"});
    EXPECT_EQ(rc, 0);
  }
}

}  // namespace macro_status_cells_test
