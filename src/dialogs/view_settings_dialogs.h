// The models of the small view and settings dialogs: display on, off or semitransparent with the
// transparency levels of the work, the base shape, the tool and the machine; the expand rate of the
// view; the start-up state; optional block skip; the sizes of the special process tools; whether
// the command bar and the tool display follow the main window; and the texts of the control-origin
// information box. Each edits working copies, stores them on OK and leaves everything as it was on
// Cancel.
//
// Plain C++, no toolkit. UI thread only. Allocates the models' values.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/dialog_model.h"
#include "run/axis_position.h"

// ---------------------------------------------------------------------------------------------
// Display on, off and semitransparent
// ---------------------------------------------------------------------------------------------

// The four groups in the dialog's order.
enum DisplayGroup : int32_t {
  DISPLAY_GROUP_WORK = 0,
  DISPLAY_GROUP_BASE_SHAPE = 1,
  DISPLAY_GROUP_TOOL = 2,
  DISPLAY_GROUP_MACHINE = 3,
  DISPLAY_GROUP_COUNT = 4
};
// Control ids: the radio group of a group's mode (0 off, 1 on, 2 semitransparent) and its level.
constexpr int32_t DISPLAY_ID_MODE = 2601;   // + DisplayGroup
constexpr int32_t DISPLAY_ID_LEVEL = 2611;  // + DisplayGroup: the scroll bar, 0 (clear) to 10 (solid)
constexpr int32_t DISPLAY_LEVEL_MAX = 10;

struct DisplayGroupTexts {
  const char* en;
  const char* ja;
};
extern const DisplayGroupTexts display_group_texts[DISPLAY_GROUP_COUNT];

// What a scroll bar did.
enum DisplayScrollAction : int32_t {
  DISPLAY_SCROLL_LINE_LEFT = 0,
  DISPLAY_SCROLL_LINE_RIGHT,
  DISPLAY_SCROLL_PAGE_LEFT,
  DISPLAY_SCROLL_PAGE_RIGHT,
  DISPLAY_SCROLL_THUMB_RELEASED,  // the thumb was let go at `position`
  DISPLAY_SCROLL_OTHER,           // anything else: ignored
};

struct DisplayVisibilityDialog {
  DialogModel model;
  // The levels the dialog opened with (the alphas x 10, truncated): a group's alpha is stored again
  // only when its level differs from the one shown at opening, so an alpha between two levels
  // (0.35 from the settings file) survives an OK that touched nothing.
  int32_t opened_levels[DISPLAY_GROUP_COUNT] = {};
};

// The level an alpha opens at: alpha x 10, truncated (a float alpha a hair below its tenth, 0.7f,
// still counts as its level).
int32_t dlg_display_level_of(float alpha);
// Binds the four modes and levels. On OK, for each group whose mode or level changed: a new level
// stores alpha = level / 10 and refreshes the group's colour tables (dialog_services), and the
// display lists of the group are marked for rebuilding; the work and base shape store a chosen
// semitransparent mode as on (alpha 1) or off (alpha 0) at the ends of the scale.
void dlg_setup_display_visibility(DisplayVisibilityDialog& dialog);
// A scroll bar's action on group g; the new level is the working copy of DISPLAY_ID_LEVEL + g.
void dlg_display_scroll(DisplayVisibilityDialog& dialog, int32_t group, int32_t action, int32_t position);
int32_t dlg_display_level(const DisplayVisibilityDialog& dialog, int32_t group);

// ---------------------------------------------------------------------------------------------
// Expand rate, start-up state, optional block skip, process tools, window follow
// ---------------------------------------------------------------------------------------------

constexpr int32_t EXPAND_RATE_ID = 2621;
struct ExpandRateDialog {
  DialogModel model;
};
// One field, "%4.2f" of expand_rate. OK refuses a rate that is not a finite number above 0 (the W
// key multiplies the zoom by it, the S key divides by it) with a warning; the dialog stays open.
void dlg_setup_expand_rate(ExpandRateDialog& dialog);

// The eight check boxes in the dialog's order: restore_window_placement, command_bar_visible,
// tool_display_visible, then the five save_*_colour_on_exit switches.
constexpr int32_t STARTUP_ID_FIRST = 2631;  // + index 0-7
constexpr int32_t STARTUP_CHECK_COUNT = 8;
struct StartupCheckTexts {
  const char* en;
  const char* ja;
};
extern const StartupCheckTexts startup_check_texts[STARTUP_CHECK_COUNT];
struct StartupStateDialog {
  DialogModel model;
};
// OK stores the eight values only: the command bar and the tool display are neither shown nor
// hidden by it.
void dlg_setup_startup_state(StartupStateDialog& dialog);

// The check box of switch n (1-9) is BLOCK_SKIP_ID_FIRST + n - 1.
constexpr int32_t BLOCK_SKIP_ID_FIRST = 2641;
constexpr int32_t BLOCK_SKIP_CHECK_COUNT = 9;
struct OptionalBlockSkipDialog {
  DialogModel model;
};
// Switches 1-9 of optional_block_skip_switches on working copies; OK stores them (switch 0, the
// interpreter's own, is carried through unchanged) and sets optional_block_skip_active to 1 when
// any of 1-9 is on, else 0.
void dlg_setup_optional_block_skip(OptionalBlockSkipDialog& dialog);
const char* dlg_block_skip_caption(int32_t switch_number);

// The field of process_tool_settings[i] is PROCESS_TOOL_ID_FIRST + i.
constexpr int32_t PROCESS_TOOL_ID_FIRST = 2651;
constexpr int32_t PROCESS_TOOL_FIELD_COUNT = 8;
struct ProcessToolFieldTexts {
  const char* en;
  const char* ja;
};
extern const ProcessToolFieldTexts process_tool_field_texts[PROCESS_TOOL_FIELD_COUNT];
struct ToolParametersDialog {
  DialogModel model;
};
// Eight "%4.2f" fields, stored rounded to single precision on OK.
void dlg_setup_tool_parameters(ToolParametersDialog& dialog);

// The Yes (1) / No (0) groups of auto_resize_flags[0] (follow a resize) and [1] (follow a move).
constexpr int32_t WINDOW_FOLLOW_ID_RESIZE = 2661;
constexpr int32_t WINDOW_FOLLOW_ID_MOVE = 2662;
struct WindowFollowDialog {
  DialogModel model;
};
void dlg_setup_window_follow(WindowFollowDialog& dialog);

// ---------------------------------------------------------------------------------------------
// The control-origin information box
// ---------------------------------------------------------------------------------------------

struct ControlOriginTexts {
  std::string first_line;   // "Control Basis Point is"
  std::string second_line;  // same as, or different from, the machine's origin
  std::string axis_labels[3];
  std::string values[3];    // "%9.3f" of X, Y and Z
  std::string last_line;    // "in Machine Coordinate."
};
// The box's texts for the active work offset, in the user's language.
ControlOriginTexts dlg_control_origin_texts(const AxisPosition& offset);
