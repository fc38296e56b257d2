// The colour settings dialog's model: the 36 colour buttons of the display's colours (work, the 15
// pens, paint, base shape, paths, tool, machine parts, vice, basic model, background), which of
// them the current machine has (a button is removed, greyed or available), and the two check
// boxes that draw the top path and the tool's cutting edge in the pen colour instead of their own.
// Picks go into the working colour set (definitions/colour_sets.h); OK applies it through the
// view's colour tables, so that only the colours that changed raise their lists; Cancel applies
// nothing and the next opening starts again from the applied set.
//
// Plain C++, no toolkit: the colour chooser is a callback the window hands in. UI thread only.
// Allocates the model's values.
#pragma once

#include <cstdint>
#include <functional>

#include "dialogs/dialog_model.h"

constexpr int32_t COLOUR_DIALOG_BUTTON_COUNT = 36;
constexpr int32_t COLOUR_DIALOG_CUSTOM_COUNT = 16;

// Control ids: the two check boxes (checked: the pen colour is used) and the buttons, one id each
// (COLOUR_DIALOG_ID_BUTTON + button index), whose enabled state the model keeps.
enum ColourDialogId : int32_t {
  COLOUR_DIALOG_ID_TOP_PATH_PEN = 2101,
  COLOUR_DIALOG_ID_TOOL_TOP_PEN = 2102,
  COLOUR_DIALOG_ID_BUTTON = 2110,
};

// What the machine leaves of a button.
enum ColourButtonState : int32_t {
  COLOUR_BUTTON_REMOVED = -1,  // neither the button nor its swatch exists
  COLOUR_BUTTON_GREYED = 0,
  COLOUR_BUTTON_AVAILABLE = 1,
};

// One button: its texts and the colour slot (definitions/colours.h) it picks.
struct ColourButtonEntry {
  const char* en;
  const char* ja;
  int32_t slot;
};
// The buttons in the dialog's order.
extern const ColourButtonEntry colour_dialog_buttons[COLOUR_DIALOG_BUTTON_COUNT];

// The chooser's custom colours, kept for the whole process (all white at start).
extern int32_t colour_dialog_custom_colours[COLOUR_DIALOG_CUSTOM_COUNT];

struct ColourSettingsDialog {
  DialogModel model;
  // Working colour modes: 1 SPECIFIED (the slot's own colour), 0 PEN COLOR.
  int32_t top_path_mode = 1;
  int32_t tool_top_mode = 1;
  int32_t button_state[COLOUR_DIALOG_BUTTON_COUNT] = {};
  // 1 when the swatch is filled with the slot's colour; 0 keeps the default background.
  int32_t swatch_painted[COLOUR_DIALOG_BUTTON_COUNT] = {};
};

// Binds the model; dlg_open (or DialogWindow::run) reverts the working colours to the applied set,
// copies the two modes and lays the buttons out for the machine.
void dlg_setup_colour_settings(ColourSettingsDialog& dialog);

// The colour chooser: starts from *colour, and on 1 has written the chosen colour into it; 0 when
// cancelled.
using ColourChooser = std::function<int32_t(int32_t* colour)>;
// A click on button `button` (or on its swatch): the chooser runs with the slot's working colour and
// a chosen colour is stored in the working set. 1 when a colour was chosen, 0 when the chooser was
// cancelled or the button is removed, greyed or out of range.
int32_t dlg_colour_pick(ColourSettingsDialog& dialog, int32_t button, const ColourChooser& choose);
// The working colour a swatch shows (0x00BBGGRR).
int32_t dlg_colour_of_button(int32_t button);
// The button of a colour slot, or -1.
int32_t dlg_colour_button_of_slot(int32_t slot);
