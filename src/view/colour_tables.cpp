// RGBA colour tables and the applying of the working colour set; see colour_tables.h.
#include "view/colour_tables.h"

#include "view/display_lists.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/display_flags.h"
#include "workmodel/work_model.h"

// As globals these tables start at zero, alpha included, and hold usable colours only after a
// conversion from applied_colours.
RgbaColour work_rgba;
RgbaColour pen_rgbas[15];
RgbaColour paint_rgba;
RgbaColour base_shape_rgba;
RgbaColour top_path_rgba;
RgbaColour cut_path_rgba;
RgbaColour construction_rgba;
RgbaColour tool_top_rgba;
RgbaColour tool_side_rgba;
RgbaColour arbor_rgba;
RgbaColour head_rgba;
RgbaColour head_axis_rgba;
RgbaColour head_axes_rgba;
RgbaColour head1_rgba;
RgbaColour head2_rgba;
RgbaColour table_rgba;
RgbaColour table_axis_rgba;
RgbaColour table1_rgba;
RgbaColour table2_rgba;
RgbaColour vice_rgba;
RgbaColour basic_model_rgba;
// The one table with a start value: opaque black, which serves as clear colour before the first
// conversion.
RgbaColour background_rgba = {0.0f, 0.0f, 0.0f, 1.0f};

namespace {

// Marks every display block of the current work changed and raises the rebuild flag of its
// current undo level.
void mark_work_lists() {
  WorkModel& work = work_models[current_work_index];
  // A record without a mark array has nothing to mark; its level flag is still raised below.
  if (work.block_changed != nullptr)
    for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_update_point_marker_list_id(work);
  // A negative level counts as level 0, and a level beyond the flag array raises nothing.
  const size_t level = static_cast<size_t>(work.current_level < 0 ? 0 : work.current_level);
  if (level < work_list_dirty.size()) view_raise_dirty(work_list_dirty[level]);
}

// The rebuild flags that a change of the colour in slot raises (null ends the list).
void raise_flags_of(int32_t slot) {
  // Work, pens, paint and background have no case here. view_apply_colour_settings marks the work
  // itself for the first three, and the background raises no list flag.
  switch (slot) {
    case COLOUR_BASE: view_raise_dirty(base_shape_list_dirty); break;
    case COLOUR_TOP_PATH: view_raise_dirty(tool_path_list_dirty); break;
    case COLOUR_TOP_PATH2: view_raise_dirty(second_path_list_dirty); break;
    // Both path lists are replayed through the same sink, which can pick the construction colour,
    // so both must be rebuilt.
    case COLOUR_CONSTRUCTION:
      view_raise_dirty(tool_path_list_dirty);
      view_raise_dirty(second_path_list_dirty);
      break;
    case COLOUR_TOOL_TOP:
    case COLOUR_TOOL_SIDE:
    // Tool top, side and arbor share one flag, because a single builder makes the tool lists.
    case COLOUR_ARBOR: view_raise_dirty(tool_lists_dirty); break;
    case COLOUR_HEAD:
    case COLOUR_HEAD_CARRIAGE1:
    case COLOUR_HEAD_CARRIAGE2: view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD]); break;
    case COLOUR_HEAD1: view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD1]); break;
    case COLOUR_HEAD2: view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD2]); break;
    case COLOUR_TABLE:
    case COLOUR_TABLE_CARRIAGE: view_raise_dirty(list_dirty_flags[VIEW_LIST_TABLE]); break;
    case COLOUR_TABLE1: view_raise_dirty(list_dirty_flags[VIEW_LIST_TABLE1]); break;
    case COLOUR_TABLE2: view_raise_dirty(list_dirty_flags[VIEW_LIST_TABLE2]); break;
    case COLOUR_VICE: view_raise_dirty(list_dirty_flags[VIEW_LIST_VICES]); break;
    case COLOUR_BASIC: view_raise_dirty(list_dirty_flags[VIEW_LIST_BASIC]); break;
    default: break;
  }
}

}  // namespace

void view_colour_to_rgba(int32_t colour, float alpha, RgbaColour& out) {
  // Red is in the lowest byte: 0x000080FF gives r = 255 / 255 = 1, g = 128 / 255 = 0.502 and b =
  // 0. Bits above the third byte are masked off.
  out.r = static_cast<float>(colour & 0xFF) / 255.0f;
  out.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  out.b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  out.a = alpha;
}

RgbaColour* view_colour_table_of(int32_t slot) {
  // Relies on the 15 pen slots being consecutive: COLOUR_PEN1 + 2 maps to pen_rgbas[2], which is
  // pen 3.
  if (slot >= COLOUR_PEN1 && slot < COLOUR_PEN1 + 15) return &pen_rgbas[slot - COLOUR_PEN1];
  switch (slot) {
    case COLOUR_WORK: return &work_rgba;
    case COLOUR_PENKI: return &paint_rgba;
    case COLOUR_BASE: return &base_shape_rgba;
    case COLOUR_TOP_PATH: return &top_path_rgba;
    case COLOUR_TOP_PATH2: return &cut_path_rgba;
    case COLOUR_CONSTRUCTION: return &construction_rgba;
    case COLOUR_TOOL_TOP: return &tool_top_rgba;
    case COLOUR_TOOL_SIDE: return &tool_side_rgba;
    case COLOUR_ARBOR: return &arbor_rgba;
    case COLOUR_HEAD_CARRIAGE1: return &head_axis_rgba;
    case COLOUR_HEAD_CARRIAGE2: return &head_axes_rgba;
    case COLOUR_HEAD: return &head_rgba;
    case COLOUR_HEAD1: return &head1_rgba;
    case COLOUR_HEAD2: return &head2_rgba;
    case COLOUR_TABLE_CARRIAGE: return &table_axis_rgba;
    case COLOUR_TABLE: return &table_rgba;
    case COLOUR_TABLE1: return &table1_rgba;
    case COLOUR_TABLE2: return &table2_rgba;
    case COLOUR_VICE: return &vice_rgba;
    case COLOUR_BASIC: return &basic_model_rgba;
    case COLOUR_BACKGROUND: return &background_rgba;
    default: return nullptr;
  }
}

// Must agree with the slot ranges of the three group converters below. A slot moved to another
// alpha group has to move in both places, or a change of that alpha misses it.
float view_colour_alpha_of(int32_t slot) {
  if (slot >= COLOUR_WORK && slot <= COLOUR_PENKI) return work_alpha;
  switch (slot) {
    case COLOUR_BASE: return base_alpha;
    case COLOUR_TOOL_TOP:
    case COLOUR_TOOL_SIDE:
    case COLOUR_ARBOR: return tool_alpha;
    case COLOUR_HEAD_CARRIAGE1:
    case COLOUR_HEAD_CARRIAGE2:
    case COLOUR_HEAD:
    case COLOUR_HEAD1:
    case COLOUR_HEAD2:
    case COLOUR_TABLE_CARRIAGE:
    case COLOUR_TABLE:
    case COLOUR_TABLE1:
    case COLOUR_TABLE2:
    case COLOUR_VICE:
    case COLOUR_BASIC: return machine_alpha;
    default: return 1.0f;  // paths, construction lines, background
  }
}

// Only refreshes the tables and raises no rebuild flags, so lists that are already compiled keep
// their old colours until something else raises them.
void view_convert_applied_colours() {
  for (int32_t slot = 0; slot < COLOUR_SLOT_COUNT; ++slot)
    if (RgbaColour* t = view_colour_table_of(slot)) view_colour_to_rgba(applied_colours[slot], view_colour_alpha_of(slot), *t);
}

namespace {

// Both ends are included. The callers pass the first and last slot of a group, so the order of the
// slot constants matters; slots without a table are skipped.
void convert_slots(int32_t first, int32_t last) {
  for (int32_t slot = first; slot <= last; ++slot)
    if (RgbaColour* t = view_colour_table_of(slot)) view_colour_to_rgba(applied_colours[slot], view_colour_alpha_of(slot), *t);
}

}  // namespace

void view_convert_pen_sets() { convert_slots(COLOUR_WORK, COLOUR_PENKI); }
void view_convert_tool_colours() { convert_slots(COLOUR_TOOL_TOP, COLOUR_ARBOR); }
void view_convert_machine_colours() { convert_slots(COLOUR_HEAD_CARRIAGE1, COLOUR_BASIC); }

// Finds changes by comparing the working set with the applied set, slot by slot. Each change is
// copied to the applied set, which makes a second call with the same working set do nothing. Work
// and pens are handled first because they also carry switches.
void view_apply_colour_settings() {
  // Work colour and pens: the colour with its surface switch (first digit) redraws the work; the
  // path switch (second digit) redraws the tool path.
  for (int32_t pen = 0; pen < PEN_COLOUR_COUNT; ++pen) {
    const int32_t slot = pen == 0 ? COLOUR_WORK : COLOUR_PEN1 + pen - 1;
    // The colour and its surface switch are tested together, since either one changes how the work
    // is drawn. Several changed pens mark the work several times, which has no further effect.
    if (working_colours[slot] != applied_colours[slot] || working_pen_colour_flags[0][pen] != pen_colour_flags[0][pen]) {
      mark_work_lists();
      applied_colours[slot] = working_colours[slot];
      // The table pointer is used without a null test, so each slot of this loop must be known to
      // view_colour_table_of.
      view_colour_to_rgba(applied_colours[slot], work_alpha, *view_colour_table_of(slot));
      pen_colour_flags[0][pen] = working_pen_colour_flags[0][pen];
    }
    // Tested separately from the colour, so that switching only the path use of a pen leaves the
    // work blocks alone.
    if (working_pen_colour_flags[1][pen] != pen_colour_flags[1][pen]) {
      pen_colour_flags[1][pen] = working_pen_colour_flags[1][pen];
      view_raise_dirty(tool_path_list_dirty);
    }
  }
  // Every further colour, the paint colour and the background among them.
  for (int32_t slot = COLOUR_PENKI; slot < COLOUR_SLOT_COUNT; ++slot) {
    // Unchanged slots are skipped before any flag is raised, so a change to one colour rebuilds
    // only the lists tied to it.
    if (working_colours[slot] == applied_colours[slot]) continue;
    // The paint colour has no case in raise_flags_of, so the work is marked here.
    if (slot == COLOUR_PENKI) mark_work_lists();
    raise_flags_of(slot);
    // The copy has to come before the conversion, which reads the applied value. Slots without a
    // table are still copied, so they compare equal next time.
    applied_colours[slot] = working_colours[slot];
    if (RgbaColour* t = view_colour_table_of(slot)) view_colour_to_rgba(applied_colours[slot], view_colour_alpha_of(slot), *t);
  }
}

void view_reset_colour_tables() { view_convert_applied_colours(); }
