// A macro script run in the window shows its state in the status bar's macro cell (the last one):
// the command that runs, each in turn, then "Complete Macro"; the first cell keeps what the run
// and the commands say and never takes a macro text run together with a script line.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_layout.h"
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
  CellTexts watch;
  texts = &watch;
  const int rc = run_main_window(
      [] {
        status_bar_labels[0]->installEventFilter(texts);
        status_bar_labels[STATUS_BAR_PART_COUNT - 1]->installEventFilter(texts);
        check(wait_for([] { return holds(texts->macro_cell, "Complete Macro"); }, 600000), "the macro cell reads Complete Macro");
        status_bar_labels[0]->removeEventFilter(texts);
        status_bar_labels[STATUS_BAR_PART_COUNT - 1]->removeEventFilter(texts);
      },
      {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", "cells.mac"});
  texts = nullptr;
  EXPECT_EQ(rc, 0);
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

}  // namespace macro_status_cells_test
