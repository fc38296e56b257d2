/*
 * Checks that applying edited colours converts each changed one into its RGBA table and raises the
 * rebuild flags of the display lists that use it, and no others. Each test edits the working set,
 * calls view_apply_colour_settings, then compares the applied set, the tables and the names of the
 * raised flags with what it expects. All of this state is global, so the fixture resets it around
 * each test, and the loops bring the working set and flags back to a known start before each case.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_reset.h"
#include "workmodel/work_model.h"

namespace colour_tables_test {


namespace {

// Every rebuild flag a colour may raise, by name.
struct NamedFlag {
  const char* name;
  // Points at the global flag itself, so clear_flags lowers the real flag and not a copy.
  DirtyFlag* flag;
};
// raised_flags and clear_flags both walk this list, so a flag left out of it is neither checked
// nor lowered between cases.
std::vector<NamedFlag> all_flags() {
  return {{"work", &work_list_dirty[0]},
          {"tool path", &tool_path_list_dirty},
          {"second path", &second_path_list_dirty},
          {"base shape", &base_shape_list_dirty},
          {"tool", &tool_lists_dirty},
          {"head", &list_dirty_flags[VIEW_LIST_HEAD]},
          {"head1", &list_dirty_flags[VIEW_LIST_HEAD1]},
          {"head2", &list_dirty_flags[VIEW_LIST_HEAD2]},
          {"table", &list_dirty_flags[VIEW_LIST_TABLE]},
          {"table1", &list_dirty_flags[VIEW_LIST_TABLE1]},
          {"table2", &list_dirty_flags[VIEW_LIST_TABLE2]},
          {"vice", &list_dirty_flags[VIEW_LIST_VICES]},
          {"basic", &list_dirty_flags[VIEW_LIST_BASIC]},
          {"carriages", &list_dirty_flags[VIEW_LIST_CARRIAGES]},
          {"axis triad", &axis_triad_dirty},
          {"coordinate axes", &coordinate_axes_dirty}};
}
// Returning a set of names lets one comparison catch both a missing flag and an extra one, and a
// failure prints the names.
std::set<std::string> raised_flags() {
  std::set<std::string> out;
  for (const NamedFlag& f : all_flags())
    if (view_is_dirty(*f.flag)) out.insert(f.name);
  return out;
}
void clear_flags() {
  for (const NamedFlag& f : all_flags()) f.flag->store(0);
}

class ColourTables : public ::testing::Test {
 protected:
  void SetUp() override {
    def_reset_state();
    view_reset_state();
    // The four alphas differ from each other and from the 1.0 expected for paths and background,
    // so a colour converted with another group's alpha fails.
    work_alpha = 0.25f;
    base_alpha = 0.5f;
    tool_alpha = 0.75f;
    machine_alpha = 0.125f;
    // Runs after the alphas are set, so the tables start out holding them.
    view_convert_applied_colours();
    view_revert_working_colours();
    // Comes last, so a test sees only the flags raised by its own calls.
    clear_flags();
  }
  void TearDown() override {
    // SetUp does not reset the work models, so this also cleans up when an ASSERT leaves the pen
    // test before its own reset.
    work_model_reset();
    view_reset_state();
    def_reset_state();
  }
};

TEST_F(ColourTables, ConvertsBbggrrToRgbaWithTheGivenAlpha) {
  RgbaColour c{};
  view_colour_to_rgba(0x00336699, 0.4f, c);  // red 0x99, green 0x66, blue 0x33
  EXPECT_FLOAT_EQ(c.r, 153.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 102.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 51.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 0.4f);
}

// Each colour: its table gets the new value with the alpha of its group, and exactly its lists'
// flags rise, whether or not their display is on (a hidden list then rebuilds when shown).
TEST_F(ColourTables, ApplyingAChangedColourConvertsItAndRaisesExactlyItsLists) {
  struct Case {
    int32_t slot;
    RgbaColour* table;
    float alpha;
    std::set<std::string> flags;
  } cases[] = {
      {COLOUR_WORK, &work_rgba, 0.25f, {"work"}},
      {COLOUR_PEN1 + 0, &pen_rgbas[0], 0.25f, {"work"}},
      {COLOUR_PEN1 + 14, &pen_rgbas[14], 0.25f, {"work"}},
      {COLOUR_PENKI, &paint_rgba, 0.25f, {"work"}},
      {COLOUR_BASE, &base_shape_rgba, 0.5f, {"base shape"}},
      {COLOUR_TOP_PATH, &top_path_rgba, 1.0f, {"tool path"}},
      {COLOUR_TOP_PATH2, &cut_path_rgba, 1.0f, {"second path"}},
      {COLOUR_CONSTRUCTION, &construction_rgba, 1.0f, {"tool path", "second path"}},
      {COLOUR_TOOL_TOP, &tool_top_rgba, 0.75f, {"tool"}},
      {COLOUR_TOOL_SIDE, &tool_side_rgba, 0.75f, {"tool"}},
      {COLOUR_ARBOR, &arbor_rgba, 0.75f, {"tool"}},
      {COLOUR_HEAD, &head_rgba, 0.125f, {"head"}},
      {COLOUR_HEAD_CARRIAGE1, &head_axis_rgba, 0.125f, {"head"}},
      {COLOUR_HEAD_CARRIAGE2, &head_axes_rgba, 0.125f, {"head"}},
      {COLOUR_HEAD1, &head1_rgba, 0.125f, {"head1"}},
      {COLOUR_HEAD2, &head2_rgba, 0.125f, {"head2"}},
      {COLOUR_TABLE, &table_rgba, 0.125f, {"table"}},
      {COLOUR_TABLE_CARRIAGE, &table_axis_rgba, 0.125f, {"table"}},
      {COLOUR_TABLE1, &table1_rgba, 0.125f, {"table1"}},
      {COLOUR_TABLE2, &table2_rgba, 0.125f, {"table2"}},
      {COLOUR_VICE, &vice_rgba, 0.125f, {"vice"}},
      {COLOUR_BASIC, &basic_model_rgba, 0.125f, {"basic"}},
      {COLOUR_BACKGROUND, &background_rgba, 1.0f, {}},
  };
  for (int32_t shown = 0; shown <= 1; ++shown) {
    for (const Case& c : cases) {
      SCOPED_TRACE("slot " + std::to_string(c.slot) + (shown ? " shown" : " hidden"));
      path_display = path_display_linear = shown;
      tool_display_mode = machine_display_mode = base_shape_display = shown;
      view_revert_working_colours();
      clear_flags();
      // Adding shown to blue makes the second pass differ from the first. Slot 5 would give (15,
      // 195, 15) hidden and (15, 195, 16) shown; with equal values the second pass would find
      // nothing changed and raise no flag.
      const int32_t value = cfg_colour_rgb(10 + c.slot, 200 - c.slot, 3 * c.slot + shown);
      working_colours[c.slot] = value;
      view_apply_colour_settings();
      EXPECT_EQ(applied_colours[c.slot], value);
      EXPECT_FLOAT_EQ(c.table->r, (10 + c.slot) / 255.0f);
      EXPECT_FLOAT_EQ(c.table->g, (200 - c.slot) / 255.0f);
      EXPECT_FLOAT_EQ(c.table->b, (3 * c.slot + shown) / 255.0f);
      EXPECT_FLOAT_EQ(c.table->a, c.alpha);
      EXPECT_EQ(raised_flags(), c.flags);
    }
  }
}

// SetUp leaves the working and applied sets equal, so applying has no difference to act on.
TEST_F(ColourTables, AnUnchangedSetRaisesNothing) {
  const RgbaColour before = tool_top_rgba;
  view_apply_colour_settings();
  EXPECT_TRUE(raised_flags().empty());
  EXPECT_FLOAT_EQ(tool_top_rgba.r, before.r);
}

// The first digit of a pen shows its surfaces (work lists); the second its path segments.
TEST_F(ColourTables, PenFlagDigitsRaiseTheWorkOrThePath) {
  WorkModel& work = work_models[current_work_index];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 20, 20, 20};
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  // More than one block is needed for the count below to tell marking every block from marking a
  // single one.
  ASSERT_GT(work.block_count, 1);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 0;
  struct Case {
    int32_t digit;
    int32_t pen;
    std::set<std::string> flags;
  } cases[] = {{1, 3, {"tool path"}}, {0, 3, {"work"}}, {1, 0, {"tool path"}}, {0, 15, {"work"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.digit) + " of pen " + std::to_string(c.pen));
    view_revert_working_colours();
    clear_flags();
    working_pen_colour_flags[c.digit][c.pen] = 0;
    view_apply_colour_settings();
    EXPECT_EQ(pen_colour_flags[c.digit][c.pen], 0);
    EXPECT_EQ(raised_flags(), c.flags);
    int32_t marked = 0;
    for (int32_t b = 0; b < work.block_count; ++b) marked += work.block_changed[b];
    // Surfaces are coloured per block, so digit 0 must mark them all: 20 intervals per axis in
    // blocks of 5 give 4 x 4 x 4 = 64. Digit 1 must leave the sum at 0.
    EXPECT_EQ(marked, c.digit == 0 ? work.block_count : 0);
    for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 0;
    // Puts the flag back so the next case differs from the applied set in one entry only. This
    // apply can mark blocks again, hence the second clearing; the rebuild flags are lowered at the
    // top of the loop.
    working_pen_colour_flags[c.digit][c.pen] = 1;
    view_apply_colour_settings();
    for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 0;
  }
  work_model_reset();
}

}  // namespace

}  // namespace colour_tables_test
