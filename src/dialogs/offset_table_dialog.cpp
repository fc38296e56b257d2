// The tool offset table dialog's model (see offset_table_dialog.h).
#include "dialogs/offset_table_dialog.h"

#include <cstdio>

#include "definitions/controller.h"
#include "dialogs/dialog_numbers.h"

int32_t modify_controller_file = 1;

namespace {

constexpr const char* FIELD_FORMAT = "%9.3f";

float* stored_offsets(int32_t kind) { return kind == 0 ? radius_offsets : length_offsets; }
float* stored_wear(int32_t kind) { return kind == 0 ? radius_wear_offsets : length_wear_offsets; }

int32_t code_of(int32_t page, int32_t row) { return page * TOOL_OFFSET_PAGE_ROWS + row + 1; }

// Shows the working values of the shown page: labels, fields and which of them are enabled.
void show_page(ToolOffsetDialog& d) {
  DialogModel& m = d.model;
  const int32_t wear = dlg_tool_offset_wear_shown();
  for (int32_t r = 0; r < TOOL_OFFSET_PAGE_ROWS; ++r) {
    const int32_t code = code_of(d.page, r);
    const int32_t offset_id = TOOL_OFFSET_ID_OFFSET_FIRST + r, wear_id = TOOL_OFFSET_ID_WEAR_FIRST + r;
    if (code >= TOOL_OFFSET_ENTRY_COUNT) {
      // Code 1000 does not exist.
      d.row_labels[r].clear();
      d.row_enabled[r] = 0;
      dlg_value(m, offset_id)->text.clear();
      dlg_value(m, wear_id)->text.clear();
      dlg_set_enabled(m, offset_id, 0);
      dlg_set_enabled(m, wear_id, 0);
      continue;
    }
    char label[16];
    std::snprintf(label, sizeof label, "%c%02d", d.kind == 0 ? 'D' : 'H', code);
    d.row_labels[r] = label;
    d.row_enabled[r] = 1;
    dlg_set_copy(m, offset_id, d.offsets[static_cast<size_t>(code)]);
    dlg_set_enabled(m, offset_id, 1);
    if (wear) {
      dlg_set_copy(m, wear_id, d.wear[static_cast<size_t>(code)]);
    } else {
      dlg_value(m, wear_id)->text.clear();
    }
    dlg_set_enabled(m, wear_id, wear);
  }
}

// Takes the shown page's fields (the number reading) into the working arrays; code 1000 and, below
// FANUC-C, the wear fields are skipped.
void read_page(ToolOffsetDialog& d) {
  DialogModel& m = d.model;
  const int32_t wear = dlg_tool_offset_wear_shown();
  for (int32_t r = 0; r < TOOL_OFFSET_PAGE_ROWS; ++r) {
    const int32_t code = code_of(d.page, r);
    if (code >= TOOL_OFFSET_ENTRY_COUNT) continue;
    d.offsets[static_cast<size_t>(code)] = static_cast<float>(dlg_read_field(m, TOOL_OFFSET_ID_OFFSET_FIRST + r));
    if (wear) d.wear[static_cast<size_t>(code)] = static_cast<float>(dlg_read_field(m, TOOL_OFFSET_ID_WEAR_FIRST + r));
  }
}

void open(ToolOffsetDialog& d) {
  const float* offsets = stored_offsets(d.kind);
  const float* wear = stored_wear(d.kind);
  d.offsets.assign(offsets, offsets + TOOL_OFFSET_ENTRY_COUNT);
  d.wear.assign(wear, wear + TOOL_OFFSET_ENTRY_COUNT);
  d.page = 0;
  d.rewrite_result = 0;
  dlg_value(d.model, TOOL_OFFSET_ID_MODIFY_CTL)->copy = modify_controller_file == 1 ? 1.0 : 0.0;
  show_page(d);
}

void apply(ToolOffsetDialog& d) {
  read_page(d);
  const int32_t wear = dlg_tool_offset_wear_shown();
  float* offsets = stored_offsets(d.kind);
  float* stored_wear_values = stored_wear(d.kind);
  bool changed = false;
  if (modify_controller_file == 1) {
    for (int32_t c = 1; c < TOOL_OFFSET_ENTRY_COUNT && !changed; ++c) {
      if (d.offsets[static_cast<size_t>(c)] != offsets[c]) changed = true;
      if (wear && d.wear[static_cast<size_t>(c)] != stored_wear_values[c]) changed = true;
    }
  }
  for (int32_t c = 0; c < TOOL_OFFSET_ENTRY_COUNT; ++c) {
    offsets[c] = d.offsets[static_cast<size_t>(c)];
    if (wear) stored_wear_values[c] = d.wear[static_cast<size_t>(c)];
  }
  if (changed) d.rewrite_result = ctl_write_tool_offsets(d.kind == 0 ? 0 : 1);
}

void release(ToolOffsetDialog& d) {
  d.offsets.clear();
  d.offsets.shrink_to_fit();
  d.wear.clear();
  d.wear.shrink_to_fit();
}

}  // namespace

void dlg_setup_tool_offset_table(ToolOffsetDialog& d, int32_t kind) {
  d.kind = kind == 0 ? 0 : 1;
  d.model = DialogModel{};
  DialogModel& m = d.model;
  if (d.kind == 0) {
    m.title_en = "Setting of D-CODE";
    m.title_ja = "工具径補正値(D-CODE)設定";
  } else {
    m.title_en = "Setting of H-CODE";
    m.title_ja = "工具長補正値(H-CODE)設定";
  }
  m.topmost = 1;
  m.shows = DLG_SHOWS_DEFINITIONS;  // the controller's offsets and G10 mode
  // The check box acts at once; the fields stand for the shown page and keep no setting of their
  // own (OK stores the working arrays). They are single-precision fields, as the tables are.
  dlg_bind_choice(m, TOOL_OFFSET_ID_MODIFY_CTL, nullptr);
  for (int32_t r = 0; r < TOOL_OFFSET_PAGE_ROWS; ++r) {
    dlg_bind_number(m, TOOL_OFFSET_ID_OFFSET_FIRST + r, static_cast<float*>(nullptr), FIELD_FORMAT);
    dlg_bind_number(m, TOOL_OFFSET_ID_WEAR_FIRST + r, static_cast<float*>(nullptr), FIELD_FORMAT);
  }
  ToolOffsetDialog* self = &d;
  m.rules = [self](DialogModel& model, int32_t id) {
    if (id == 0) {
      open(*self);
    } else if (id == TOOL_OFFSET_ID_MODIFY_CTL) {
      modify_controller_file = dlg_choice(model, TOOL_OFFSET_ID_MODIFY_CTL) != 0 ? 1 : 0;
    }
  };
  m.apply = [self](DialogModel&) {
    apply(*self);
    release(*self);
  };
}

std::string dlg_tool_offset_tab_label(int32_t page) {
  char text[16];
  const int32_t code = page * TOOL_OFFSET_PAGE_ROWS + 1;
  std::snprintf(text, sizeof text, page < 5 ? "%02d" : "%d", code);
  return text;
}

int32_t dlg_tool_offset_wear_shown() { return g10_mode >= TOOL_OFFSET_WEAR_G10_MODE ? 1 : 0; }

int32_t dlg_tool_offset_select_page(ToolOffsetDialog& d, int32_t page) {
  if (d.offsets.size() != static_cast<size_t>(TOOL_OFFSET_ENTRY_COUNT)) return 0;  // not open
  if (dlg_typed_numbers_fit(d.model) != 1) return 0;
  read_page(d);
  d.page = page < 0 ? 0 : page >= TOOL_OFFSET_PAGE_COUNT ? TOOL_OFFSET_PAGE_COUNT - 1 : page;
  show_page(d);
  return 1;
}
