// The model behind a settings dialog: the working copies of the settings it edits, the texts of
// its number fields, which controls are enabled, and OK and Cancel. The QDialog front-end
// (dialog_window.h) only shows the model and passes the user's edits to it, so that a dialog's
// logic runs and is tested without widgets.
//
// How a dialog uses it:
//   DialogModel m;
//   m.title_en = "Expand Rate"; m.title_ja = "拡大／縮小率の設定"; m.topmost = 1;
//   dlg_bind_number(m, 1001, &expand_rate, "%8.3f");      // a number field
//   dlg_bind_choice(m, 1002, &perspective_view);           // a radio group or a check box
//   m.rules = [](DialogModel& m, int32_t id) { ... };       // enable rules, linked values
//   m.check = [](DialogModel& m) { ... return 1; };         // validation on OK (optional)
//   m.apply = [](DialogModel& m) { ... };                    // follow-up after storing (optional)
//   then dlg_open, the user's edits (dlg_set_text, dlg_set_choice, dlg_toggle, dlg_leave_field),
//   and dlg_ok or dlg_cancel; the front-end does all of this in DialogWindow::run.
//
// Opening copies every bound setting into its working copy and writes every field's text; the
// edits change only the working copies and texts; OK reads every field (the number reading of
// dialog_numbers.h), asks `check`, and only then copies the working copies into the settings and
// calls `apply`; Cancel drops them. Controls that act at once (a button that rewrites a file, an
// automatic switch) are the dialog's own business and keep their effect after Cancel.
//
// Threads: UI thread only (the settings it stores are the UI thread's to write). Allocates the
// model's value list and field texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a bound value is.
enum DialogValueKind : int32_t {
  DLG_VALUE_CHOICE = 0,   // int32: a radio group (0, 1, 2, ...) or a check box (0 or 1)
  DLG_VALUE_INTEGER = 1,  // int32 shown in an integer field ("%d", "%10d")
  DLG_VALUE_DOUBLE = 2,   // double shown in a number field ("%8.3f", ...)
  DLG_VALUE_FLOAT = 3,    // float shown in a number field: read as a double, stored rounded
};

// One edited value. Fields are the kinds other than DLG_VALUE_CHOICE.
struct DialogValue {
  int32_t id = 0;             // control id: the field, or the whole radio group, or the check box
  int32_t kind = DLG_VALUE_CHOICE;
  void* setting = nullptr;    // the real setting (int32_t*, double* or float*); null: dialog-only
  double copy = 0.0;          // the working copy
  const char* format = "";    // fields: the display format
  std::string text;           // fields: the text the field shows
  int32_t expression = 0;     // fields: 1 when leaving the field evaluates its arithmetic
  int32_t enabled = 1;        // 0 greys the control(s) of this id
  int32_t coordinate_choice = 0;  // choices: 1 for the machine / workpiece coordinate pair
  int32_t typed = 0;          // fields: 1 once the user typed into it since its text was last written
};

// What a dialog shows of what can change while it is open (a macro script's lines run while a
// modal dialog waits): dlg_reload_open_dialogs (dialog_window.h) opens such a dialog again.
enum DialogShows : int32_t {
  DLG_SHOWS_DEFINITIONS = 1,     // values of the controller, machine or tool table file read
  DLG_SHOWS_SCRIPT_SETTINGS = 2,  // settings a script line sets (the pitches, the check modes)
};

struct DialogModel {
  // Window title in both languages (null: none) and whether the window stays on top.
  const char* title_en = nullptr;
  const char* title_ja = nullptr;
  int32_t topmost = 0;
  // DialogShows flags: what is read or set under the open dialog makes it show the values anew.
  int32_t shows = 0;
  std::vector<DialogValue> values;
  // The dialog's own rules, run after dlg_open (with id 0) and after every edit of a control (with
  // its id): enable or disable controls, change linked working copies. May be empty.
  std::function<void(DialogModel& model, int32_t id)> rules;
  // Validation on OK, after the fields are read: return 1 to accept; to refuse, show the warning
  // with dlg_show_warning (dialog_texts.h) and return 0 — the dialog stays open and nothing is
  // stored. Empty: every input is accepted.
  std::function<int32_t(DialogModel& model)> check;
  // The dialog's follow-up after the working copies are stored (repaint flags, file rewrites,
  // recalculations). May be empty.
  std::function<void(DialogModel& model)> apply;
  // -1 while open (or before opening), then 1 after OK and 0 after Cancel.
  int32_t result = -1;
};

// Binding, before dlg_open. A setting may be null for a value the dialog keeps for itself (a mode
// switch that is never stored). An id is bound once; binding it again replaces the first binding.
void dlg_bind_choice(DialogModel& model, int32_t id, int32_t* setting);
void dlg_bind_integer(DialogModel& model, int32_t id, int32_t* setting, const char* format);
void dlg_bind_number(DialogModel& model, int32_t id, double* setting, const char* format);
void dlg_bind_number(DialogModel& model, int32_t id, float* setting, const char* format);
// A whole array (the offset tables): count fields with the ids first_id, first_id + 1, ...
void dlg_bind_numbers(DialogModel& model, int32_t first_id, double* settings, int32_t count, const char* format);
void dlg_bind_numbers(DialogModel& model, int32_t first_id, float* settings, int32_t count, const char* format);
// The usual coordinate choice (0 machine, 1 workpiece coordinates): a choice that dlg_open
// disables while both systems coincide (dlg_coordinate_choice_enabled, dialog_coordinates.h).
void dlg_bind_coordinate_choice(DialogModel& model, int32_t id, int32_t* setting);
// Marks a bound field as an expression field ("12.5*2", dlg_parse_value_expression).
void dlg_mark_expression(DialogModel& model, int32_t id);

// Opening: settings into working copies, every field's text written, every value enabled (a
// coordinate choice only when the two systems differ), then the rules with id 0. result becomes -1.
void dlg_open(DialogModel& model);
// OK: reads every field into its working copy (an expression field as its expression); when a
// typed number does not fit (dlg_typed_numbers_fit) or `check` refuses, returns 0 and the dialog
// stays open with nothing stored. Otherwise stores every working copy with a setting (floats
// rounded to single precision, held to the float range), calls `apply`, sets result 1 and
// returns 1.
int32_t dlg_ok(DialogModel& model);
// Cancel: nothing is stored; result 0; returns 0.
int32_t dlg_cancel(DialogModel& model);

// The user's edits; each runs the rules with the control's id. Unknown ids and edits of a kind
// that does not fit the value are ignored.
void dlg_set_choice(DialogModel& model, int32_t id, int32_t value);  // a radio button clicked
void dlg_toggle(DialogModel& model, int32_t id);                      // a check box clicked
void dlg_set_text(DialogModel& model, int32_t id, const std::string& text);  // a field typed in
// Leaving a field: an expression field is evaluated, stored in its working copy and written again
// in its format; other fields keep their text (they are read on OK). An expression whose result is
// not finite ("1e300*1e300", "1/1e-320") keeps its text as typed, for OK to refuse.
void dlg_leave_field(DialogModel& model, int32_t id);

// The working copies as a dialog's rules read and write them. dlg_value is null for an unknown id.
DialogValue* dlg_value(DialogModel& model, int32_t id);
const DialogValue* dlg_value(const DialogModel& model, int32_t id);
// The working copy of a value (0 for an unknown id), and of a choice as an int32.
double dlg_copy(const DialogModel& model, int32_t id);
int32_t dlg_choice(const DialogModel& model, int32_t id);
// Reads a field's text now (the number reading) into its working copy and returns it.
double dlg_read_field(DialogModel& model, int32_t id);
// Sets a working copy; a field's text is written again in its format.
void dlg_set_copy(DialogModel& model, int32_t id, double value);
void dlg_set_enabled(DialogModel& model, int32_t id, int32_t enabled);

// Whether every enabled number field (not an integer field) that the user typed into reads a
// finite number below DIALOG_TYPED_NUMBER_LIMIT (an expression field's result, else the number
// reading; a float field's value as rounded to single precision): 1, or 0 after a warning that names the first field's text. A value the dialog wrote
// itself (the setting it opened with, a linked value) is not tested. dlg_ok asks it before `check`;
// a dialog with pages asks it before it reads a page's fields away.
int32_t dlg_typed_numbers_fit(DialogModel& model);
