// The QDialog front-end of a dialog model (dialog_model.h): it builds controls bound to the model's
// ids, shows the model in them, and hands the user's edits, OK and Cancel to the model. A dialog
// lays the controls out itself (any Qt layout); the logic stays in its model.
//
//   DialogModel m;  ... bind the values, set the rules ...
//   DialogWindow w(m, owner);
//   auto* grid = new QGridLayout(&w);
//   grid->addWidget(w.label("Rate", "倍率"), 0, 0);
//   grid->addWidget(w.number_field(1001), 0, 1);
//   grid->addWidget(w.ok_cancel_buttons(), 1, 0, 1, 2);
//   if (w.run() == 1) { ... the settings are stored ... }
//
// A modal dialog runs with QDialog::exec over its model; a modeless one is a tool window
// (dlg_make_modeless); a topmost one stays on top (Qt::WindowStaysOnTopHint). Warnings go through
// the message sink (dialog_texts.h).
//
// Threads: UI thread only. Allocates the window and its controls (Qt children of the window).
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

#include "dialogs/dialog_model.h"

class QCheckBox;
class QFont;
class QString;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class DialogWindow : public QDialog {
 public:
  // The model must outlive the window. owner: the window that opens the dialog.
  DialogWindow(DialogModel& model, QWidget* owner);
  DialogModel& model() { return model_; }

  // Controls bound to the model. The texts are English / Japanese pairs (dlg_text).
  // A number field of a bound field id; typing goes to dlg_set_text, leaving it to dlg_leave_field.
  QLineEdit* number_field(int32_t id);
  // The radio button of `value` in the choice `id`; checked while the working copy is value.
  QRadioButton* radio_button(int32_t id, int32_t value, const char* en, const char* ja);
  // The check box of the choice `id`; checked while the working copy is not 0.
  QCheckBox* check_box(int32_t id, const char* en, const char* ja);
  QLabel* label(const char* en, const char* ja);
  QGroupBox* group_box(const char* en, const char* ja);
  // "&OK" and "&CANCEL" (the same in both languages), OK the default button.
  QDialogButtonBox* ok_cancel_buttons();

  // Every bound control follows the model: field texts, check states and enabled states.
  void refresh();
  // Called at the end of every refresh (at opening and after every edit): controls the dialog
  // keeps itself (static texts, plain buttons) follow the model here. May be empty.
  std::function<void()> after_refresh;
  // Opens the model (dlg_open), takes its title and topmost flag, shows the controls and runs the
  // dialog modally. 1 after OK (the settings stored), 0 after Cancel or closing.
  int32_t run();

  // OK: the model decides (dlg_ok); a refused OK keeps the dialog open. Cancel drops the edits.
  void accept() override;
  void reject() override;

  // While run() waits: the model is opened again (the settings as they stand now into the working
  // copies; what was typed and not yet confirmed is dropped) and shown, then after_reopen runs
  // (a paged dialog goes back to the page it showed). May be empty.
  void reopen();
  std::function<void()> after_reopen;

 private:
  struct Bound {
    QWidget* widget;
    int32_t id;
    int32_t value;  // radio buttons: the value they stand for
    int32_t kind;   // 0 field, 1 radio button, 2 check box
  };
  DialogModel& model_;
  std::vector<Bound> bound_;
};

// Opens again every dialog whose run() waits and whose model shows any of `what` (DialogShows
// flags), so that it shows what a file read or a script line under it changed, and OK stores
// that, not the values it was opened with. Returns how many were opened again.
int32_t dlg_reopen_open_dialogs(int32_t what);

// Makes a dialog a modeless tool window (no modality, a small frame, owned by its parent).
void dlg_make_modeless(QDialog* dialog);
// The width a window needs for the window manager to show its whole title (a bold face beside the
// frame's icon and buttons), for the window's font.
int dlg_title_width(const QString& title, const QFont& font);
// Widens a window that is not yet shown to dlg_title_width (its laid-out size otherwise); call after
// its title and controls are set.
void dlg_fit_title(QWidget* window);
// Keeps a window on top of the other windows (1) or not (0); call before it is shown.
void dlg_set_topmost(QWidget* window, int32_t topmost);
