// The view command bar: a small modeless tool window of 21 buttons docked at the main window's
// lower right corner that gives mouse access to the view's keys (initial view, fit, zoom box,
// enlarge, shrink, the view directions, 15-degree turns, upper and lower side, redraw,
// perspective, restore and save of the work). It keeps no state: a button is one key press handed
// to the view's key entry, which has finished with it when the click returns. Enter on the bar
// gives the view the keyboard focus. Its title and captions are the caption slots of the
// application (dialog_services.h), read once when the bar is created.
//
// Threads: UI thread only. Allocates the window and its buttons (Qt children of the window).
#pragma once

#include <QWidget>
#include <cstdint>

constexpr int32_t COMMAND_BAR_BUTTON_COUNT = 21;

// A button: the key it sends (the view's key code: an upper-case letter, a digit or '@') and
// whether the key is marked as the bar's (key_from_command_bar: the view then does not centre at
// the mouse cursor). Button i has caption slot i + 1.
struct CommandBarButton {
  int32_t key;
  int32_t from_command_bar;
};
extern const CommandBarButton command_bar_buttons[COMMAND_BAR_BUTTON_COUNT];

// The click of caption slot `slot` (1-21): the key goes to view_key_down with Shift and Ctrl as
// held now, with key_from_command_bar 1 during the call for the marked buttons (0 afterwards).
// Other slots do nothing.
void dlg_command_bar_click(int32_t slot);

// Creates the bar owned by owner, titled with caption slot 0; not shown, and it does not take the
// focus when shown. The buttons are named "command_bar_button_<slot>".
QWidget* dlg_create_command_bar(QWidget* owner);
