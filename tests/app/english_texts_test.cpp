// The English texts of the dialogs, opened from the main window on the bundled samples with the
// English caption file: plain English words, every label mnemonic ("&D") taking the keyboard to
// its field instead of showing the "&", and no two controls of a dialog sharing a mnemonic.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_dialog_windows.h"
#include "app/app_menus.h"
#include "app/app_small_commands.h"
#include "dialogs/work_load_dialogs.h"
#include "dialogs/work_load_windows.h"
#include "main_window_session.h"

namespace english_texts_test {

namespace {

using namespace gui_test;

// Words of broken English that no caption may hold.
const char* const kBroken[] = {"Penki", "penki", "Directtion", "Motlora", "temporaly", "temporary logic", "Deg)",
                               "Hera ", "Runnning"};

// The pitch dialog's own English texts, each shown as it stands.
const char* const kPitchTexts[] = {"Work Pitch(&D) :",  "Moving Pitch(&T) :", "Auto Setting(&W)",
                                   "( Maximum(&N) :",   "Under ,",            "Minimum Pitch(&E) :",
                                   "Auto Setting(&M)", "( Rate per Work Pitch(&R) :"};

// Every text a user reads in w: the title, labels, buttons, group titles and a file dialog's types.
std::vector<QString> texts_of(QWidget* w) {
  std::vector<QString> out{w->windowTitle()};
  for (QLabel* l : w->findChildren<QLabel*>()) out.push_back(l->text());
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) out.push_back(b->text());
  for (QGroupBox* g : w->findChildren<QGroupBox*>()) out.push_back(g->title());
  if (auto* f = qobject_cast<QFileDialog*>(w))
    for (const QString& s : f->nameFilters()) out.push_back(s);
  return out;
}

void check_texts(QWidget* w, const std::string& what) {
  for (const QString& t : texts_of(w))
    for (const char* bad : kBroken)
      check(!t.contains(QString::fromUtf8(bad)), what + ": \"" + t.toStdString() + "\" holds \"" + bad + "\"");
  if (qobject_cast<QFileDialog*>(w) != nullptr) return;  // the toolkit's own controls
  // A label's "&" is a mnemonic only with a buddy; otherwise the user sees the "&".
  std::map<int, std::string> mnemonics;
  auto take = [&](const QString& text, const std::string& name) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (key.isEmpty()) return;
    const auto [at, fresh] = mnemonics.emplace(key[0].toCombined(), name);
    check(fresh, what + ": \"" + name + "\" and \"" + at->second + "\" share the key " + key.toString().toStdString());
  };
  for (QLabel* l : w->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(w) || QKeySequence::mnemonic(l->text()).isEmpty()) continue;
    check(l->buddy() != nullptr, what + ": label \"" + l->text().toStdString() + "\" shows its \"&\"");
    take(l->text(), l->text().toStdString());
  }
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(w)) take(b->text(), b->text().toStdString());
  for (QGroupBox* g : w->findChildren<QGroupBox*>())
    if (g->isVisibleTo(w)) take(g->title(), g->title().toStdString());
}

void texts_session() {
  app_dialog_runner = app_run_dialog_window;
  define_block_work();  // the work operations ask for their values only with a work there
  const struct {
    int32_t id;
    const char* what;
    const char* shot;
  } commands[] = {
      {138, "pitch", "english_pitch.png"},           {32788, "offset", "english_offset.png"},
      {32820, "pen removal", "english_pen_removal.png"}, {32893, "difference paint", "english_difference.png"},
      {32779, "colours", "english_colours.png"},     {32907, "movie", "english_movie.png"},
      {32826, "rotate", "english_rotate.png"},       {32786, "work save", "english_work_save.png"},
  };
  for (const auto& c : commands) {
    bool seen = false;
    when_modal<QDialog>([&](QDialog* d) {
      seen = true;
      check(qobject_cast<QMessageBox*>(d) == nullptr, std::string(c.what) + ": a message instead of the dialog");
      check_texts(d, c.what);
      if (c.id == 138) {
        const std::vector<QString> shown = texts_of(d);
        for (const char* text : kPitchTexts)
          check(std::find(shown.begin(), shown.end(), QString::fromUtf8(text)) != shown.end(),
                std::string("pitch: the text \"") + text + "\" is shown");
      }
      keep(d, c.shot);
      d->reject();
    });
    app_dispatch_command(c.id, 0);
    check(seen, std::string(c.what) + " dialog opened");
  }
  // The read settings of an STL work, asked when one is loaded.
  WorkReadSettingsDialog model;
  dlg_setup_work_read_settings(model, WORK_READ_SETTINGS_STL);
  std::unique_ptr<DialogWindow> w(dlg_build_work_read_settings_window(model, main_window));
  show(w.get(), [](DialogWindow* win) {
    check_texts(win, "STL read settings");
    keep(win, "english_stl_read_settings.png");
  });
  app_dialog_runner = app_dialog_not_available;
}

}  // namespace

TEST(EnglishTexts, DialogsSpeakPlainEnglishWithWorkingMnemonics) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(texts_session), 0);
  app_dialog_runner = app_dialog_not_available;
}

}  // namespace english_texts_test
