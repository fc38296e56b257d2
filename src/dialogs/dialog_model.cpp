// The model behind a settings dialog (see dialog_model.h).
#include "dialogs/dialog_model.h"

#include <cmath>
#include <limits>
#include <string>

#include "dialogs/dialog_coordinates.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/dialog_texts.h"

namespace {

bool is_field(const DialogValue& v) { return v.kind != DLG_VALUE_CHOICE; }

// An int32 from a working copy (choices and integer fields only ever hold whole numbers; a NaN or
// an out-of-range copy is held to the range instead of being undefined).
int32_t as_int32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// A float from a working copy: rounded to single precision, held to the float range (a double past
// it has no float, and converting it would be undefined).
float as_float(double v) {
  constexpr double most = std::numeric_limits<float>::max();
  if (v > most) return std::numeric_limits<float>::max();
  if (v < -most) return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

void write_text(DialogValue& v) {
  if (v.kind == DLG_VALUE_INTEGER) v.text = dlg_format_integer(v.format, as_int32(v.copy));
  else if (is_field(v)) v.text = dlg_format_number(v.format, v.copy);
}

// The value of a number field's text: its expression for an expression field, else the number
// reading.
double text_value(const DialogValue& v) {
  if (!v.expression) return dlg_read_number(v.text.c_str());
  double value = 0.0;
  dlg_parse_value_expression(v.text.c_str(), &value);
  return value;
}

void read_text(DialogValue& v) {
  if (v.kind == DLG_VALUE_INTEGER) v.copy = dlg_read_integer(v.text.c_str());
  else if (is_field(v)) v.copy = text_value(v);
}

// A typed number a field takes: finite and below the limit (NaN fails both tests).
bool typed_number_fits(double value) { return std::fabs(value) < DIALOG_TYPED_NUMBER_LIMIT; }

// The field's text for a message: at most what the number reading sees, blanks around it dropped.
std::string shown_text(const std::string& text) {
  std::string s = text.substr(0, static_cast<size_t>(DIALOG_FIELD_MAX_CHARS));
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

void bind(DialogModel& model, int32_t id, int32_t kind, void* setting, const char* format) {
  DialogValue v;
  v.id = id;
  v.kind = kind;
  v.setting = setting;
  v.format = format != nullptr ? format : "";
  if (DialogValue* old = dlg_value(model, id)) *old = v;
  else model.values.push_back(v);
}

void load(DialogValue& v) {
  if (v.setting == nullptr) return;
  switch (v.kind) {
    case DLG_VALUE_CHOICE:
    case DLG_VALUE_INTEGER: v.copy = *static_cast<int32_t*>(v.setting); break;
    case DLG_VALUE_DOUBLE: v.copy = *static_cast<double*>(v.setting); break;
    case DLG_VALUE_FLOAT: v.copy = *static_cast<float*>(v.setting); break;
  }
}

void store(const DialogValue& v) {
  if (v.setting == nullptr) return;
  switch (v.kind) {
    case DLG_VALUE_CHOICE:
    case DLG_VALUE_INTEGER: *static_cast<int32_t*>(v.setting) = as_int32(v.copy); break;
    case DLG_VALUE_DOUBLE: *static_cast<double*>(v.setting) = v.copy; break;
    case DLG_VALUE_FLOAT: *static_cast<float*>(v.setting) = as_float(v.copy); break;
  }
}

void run_rules(DialogModel& model, int32_t id) {
  if (model.rules) model.rules(model, id);
}

}  // namespace

void dlg_bind_choice(DialogModel& model, int32_t id, int32_t* setting) { bind(model, id, DLG_VALUE_CHOICE, setting, ""); }
void dlg_bind_integer(DialogModel& model, int32_t id, int32_t* setting, const char* format) {
  bind(model, id, DLG_VALUE_INTEGER, setting, format);
}
void dlg_bind_number(DialogModel& model, int32_t id, double* setting, const char* format) {
  bind(model, id, DLG_VALUE_DOUBLE, setting, format);
}
void dlg_bind_number(DialogModel& model, int32_t id, float* setting, const char* format) {
  bind(model, id, DLG_VALUE_FLOAT, setting, format);
}
void dlg_bind_numbers(DialogModel& model, int32_t first_id, double* settings, int32_t count, const char* format) {
  for (int32_t i = 0; i < count; ++i) dlg_bind_number(model, first_id + i, settings != nullptr ? settings + i : nullptr, format);
}
void dlg_bind_numbers(DialogModel& model, int32_t first_id, float* settings, int32_t count, const char* format) {
  for (int32_t i = 0; i < count; ++i) dlg_bind_number(model, first_id + i, settings != nullptr ? settings + i : nullptr, format);
}

void dlg_bind_coordinate_choice(DialogModel& model, int32_t id, int32_t* setting) {
  bind(model, id, DLG_VALUE_CHOICE, setting, "");
  dlg_value(model, id)->coordinate_choice = 1;
}

void dlg_mark_expression(DialogModel& model, int32_t id) {
  DialogValue* v = dlg_value(model, id);
  if (v != nullptr && is_field(*v)) v->expression = 1;
}

void dlg_open(DialogModel& model) {
  model.result = -1;
  for (DialogValue& v : model.values) {
    load(v);
    write_text(v);
    v.typed = 0;
    v.enabled = v.coordinate_choice ? dlg_coordinate_choice_enabled() : 1;
  }
  run_rules(model, 0);
}

int32_t dlg_ok(DialogModel& model) {
  for (DialogValue& v : model.values) read_text(v);
  if (dlg_typed_numbers_fit(model) != 1) return 0;
  if (model.check && model.check(model) != 1) return 0;
  for (const DialogValue& v : model.values) store(v);
  if (model.apply) model.apply(model);
  model.result = 1;
  return 1;
}

int32_t dlg_cancel(DialogModel& model) {
  model.result = 0;
  return 0;
}

void dlg_set_choice(DialogModel& model, int32_t id, int32_t value) {
  DialogValue* v = dlg_value(model, id);
  if (v == nullptr || v->kind != DLG_VALUE_CHOICE) return;
  v->copy = value;
  run_rules(model, id);
}

void dlg_toggle(DialogModel& model, int32_t id) {
  DialogValue* v = dlg_value(model, id);
  if (v == nullptr || v->kind != DLG_VALUE_CHOICE) return;
  v->copy = v->copy != 0.0 ? 0.0 : 1.0;
  run_rules(model, id);
}

void dlg_set_text(DialogModel& model, int32_t id, const std::string& text) {
  DialogValue* v = dlg_value(model, id);
  if (v == nullptr || !is_field(*v)) return;
  v->text = text;
  v->typed = 1;
  run_rules(model, id);
}

void dlg_leave_field(DialogModel& model, int32_t id) {
  DialogValue* v = dlg_value(model, id);
  if (v == nullptr || !is_field(*v) || !v->expression) return;
  double value = 0.0;
  dlg_parse_value_expression(v->text.c_str(), &value);
  // "inf" in the field would read back as 0: the typed text stays for OK to refuse.
  if (!std::isfinite(value)) return;
  v->copy = v->kind == DLG_VALUE_INTEGER ? as_int32(value) : value;
  write_text(*v);
  run_rules(model, id);
}

DialogValue* dlg_value(DialogModel& model, int32_t id) {
  for (DialogValue& v : model.values)
    if (v.id == id) return &v;
  return nullptr;
}

const DialogValue* dlg_value(const DialogModel& model, int32_t id) {
  for (const DialogValue& v : model.values)
    if (v.id == id) return &v;
  return nullptr;
}

double dlg_copy(const DialogModel& model, int32_t id) {
  const DialogValue* v = dlg_value(model, id);
  return v != nullptr ? v->copy : 0.0;
}

int32_t dlg_choice(const DialogModel& model, int32_t id) { return as_int32(dlg_copy(model, id)); }

double dlg_read_field(DialogModel& model, int32_t id) {
  DialogValue* v = dlg_value(model, id);
  if (v == nullptr) return 0.0;
  read_text(*v);
  return v->copy;
}

void dlg_set_copy(DialogModel& model, int32_t id, double value) {
  DialogValue* v = dlg_value(model, id);
  if (v == nullptr) return;
  v->copy = v->kind == DLG_VALUE_DOUBLE || v->kind == DLG_VALUE_FLOAT ? value : as_int32(value);
  write_text(*v);
  v->typed = 0;
}

void dlg_set_enabled(DialogModel& model, int32_t id, int32_t enabled) {
  if (DialogValue* v = dlg_value(model, id)) v->enabled = enabled != 0 ? 1 : 0;
}

int32_t dlg_typed_numbers_fit(DialogModel& model) {
  for (const DialogValue& v : model.values) {
    if (!is_field(v) || v.kind == DLG_VALUE_INTEGER || !v.typed || !v.enabled) continue;
    // A float field's value is tested as it is stored: 999999999 rounds to 1e9 in single precision.
    const double value = text_value(v);
    if (typed_number_fits(v.kind == DLG_VALUE_FLOAT && std::isfinite(value) ? as_float(value) : value)) continue;
    const std::string text = shown_text(v.text);
    const std::string en = "Too large a number: \"" + text + "\". A field takes a number of at most nine whole digits.";
    const std::string ja = "数値が大きすぎます: \"" + text + "\"。入力できるのは整数部が9桁までの数値です。";
    dlg_show_warning(en.c_str(), ja.c_str());
    return 0;
  }
  return 1;
}
